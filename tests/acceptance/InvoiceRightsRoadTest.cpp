// Who marks an invoice paid and changes the returns made against it, on every road that opens the
// invoice window: the toolbar's invoice list, the contact card's Get Invoice, and the item look-up's
// unit card through Goods Out and the despatch details. The users are made on the options window's
// User page and log in as an office's users do.
#include "RoadFixture.h"

#include "contacts/windows/ContactWindows.h"
#include "fulfilment/rules/InvoiceActions.h"
#include "fulfilment/windows/DespatchWindows.h"
#include "fulfilment/windows/InvoiceWindow.h"
#include "fulfilment/windows/InvoiceWindows.h"
#include "returns/windows/ReturnDetailsWindow.h"
#include "returns/windows/ReturnWindows.h"
#include "shell/windows/OptionsWindow.h"
#include "shell/windows/ShellWindows.h"
#include "stock/windows/StockWindows.h"
#include "support/FaultBox.h"
#include "support/KeptPictures.h"
#include "support/ServerWait.h"
#include "ui/RowSetModel.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <vector>

namespace {

// Runs each test along one path: SetUp sells stock and keeps the invoice number in sold and the
// balance in owed, logInAs swaps the session's user, and invoiceBy walks one road to the invoice
// window. The test then acts on that window and compares widget states with what the database
// holds afterwards. logInAs has to come before invoiceBy, because the road must be walked by the
// user under test. Three parameterised suites share this: marking paid, marking paid after the
// right was withdrawn, and changing a return opened from the invoice.
enum class Road { InvoiceList, ContactCard, DespatchDetails };

// The check boxes of the User page, by the right each gives.
enum Box { Customers = 0, Invoices = 3, Stock = 5, Returns = 7, ItemCheck = 10 };

// Names are written in upper case: logInAs types them in lower case and then expects the session
// to hold exactly this spelling, so DAVE is typed as dave and compared as DAVE.
struct User {
    const char* name;  // "" stays the administrator who set the office up
    // Holds Box values, which are the numbers in the Check1_N widget names and not the values kept
    // in the users table.
    std::vector<int> boxes;
    bool admin = false;
};

class InvoiceRightsRoad : public RoadFixture {
protected:
    // Filled by SetUp while the administrator is still logged in; sold.invoice is the number that
    // every road must end on.
    Sold sold;
    QString owed;  // the customer's balance once the invoice was raised

    void SetUp() override
    {
        RoadFixture::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function, so it has to be asked for
        // here before selling on a half-built fixture.
        if (HasFatalFailure())
            return;
        sold = sellEverything(1);
        ASSERT_GT(sold.invoice, 0);
        owed = balance();
        // A balance of 0.00 would make "unchanged" and "settled by the payment" look alike, and
        // the balance checks of the tests would prove nothing.
        ASSERT_NE(owed, "0.00");
    }

    QString balance() { return money("SELECT Balance FROM contacts WHERE Account_No = 'OBRIEN' AND Status = 'Customer'"); }
    QString invoiceColumn(const char* column)
    {
        // A column name can't be bound as a parameter, so it is spliced into the text while the
        // invoice number is bound. Callers pass fixed column names.
        return value(QStringLiteral("SELECT %1 FROM invoice WHERE Invoice_No = ?").arg(QLatin1String(column)),
                     {sold.invoice})
            .toString()
            .trimmed();
    }

    // The user made by the administrator on the User page, then logged in in the administrator's place.
    void logInAs(const User& u)
    {
        // The empty name returns before anything is made or logged out, so the administrator's
        // session from SetUp carries on. Such a User has admin = false all the same, which is why
        // the tests read the session and not this field.
        if (!*u.name)
            return;
        menu("mnuMainOptions");
        auto* options = windows().find<OptionsWindow>(kOptionsName);
        ASSERT_NE(options, nullptr);
        options->ClickToolbar(5);
        click(options, "cbtNewUser");
        // Sets all twelve boxes both ways instead of ticking the wanted ones, so nothing the page
        // had ticked beforehand leaks into the new user. For DAVE with {5, 10}, Check1_5 and
        // Check1_10 end ticked and the other ten cleared.
        for (int i = 0; i < 12; ++i)
            child<QCheckBox>(options, QStringLiteral("Check1_%1").arg(i).toLatin1().constData())
                ->setChecked(std::find(u.boxes.begin(), u.boxes.end(), i) != u.boxes.end());
        child<QCheckBox>(options, "adminChk")->setChecked(u.admin);
        type(options, "usernameTxt", QString::fromLatin1(u.name).toLower());
        type(options, "txtInitials", QString::fromLatin1(u.name).left(2));
        type(options, "pwdTxt1", QStringLiteral("Start123"));
        type(options, "pwdTxt2", QStringLiteral("Start123"));
        // Cleared right before the button, so that the check for no messages speaks of adding this
        // user alone.
        ui.clear();
        click(options, "addUserCbt");
        ASSERT_TRUE(ui.messages().isEmpty()) << ui.messages().join('\n').toStdString();

        menu("fileLogout");
        QWidget* login = windows().find(kLoginName);
        ASSERT_NE(login, nullptr);
        type(login, "txtUserName", QString::fromLatin1(u.name).toLower());
        type(login, "txtPassword", QStringLiteral("Start123"));
        click(login, "cmdOK");
        // Confirms the login took effect with the intended mark; otherwise a later refusal or
        // permission could belong to the administrator's session.
        ASSERT_EQ(ctx().session.currentUser, QLatin1String(u.name));
        ASSERT_EQ(ctx().session.adminUser, u.admin);
        ui.clear();
    }

    // The invoice window opened on the sold invoice by the road as the user takes it.
    InvoiceWindow* invoiceBy(Road road)
    {
        // Each case only brings the invoice window up and breaks out; finding it and checking its
        // invoice is shared below the switch. A step that finds no window returns nullptr, which
        // the tests assert on.
        switch (road) {
        case Road::InvoiceList: {
            toolbar(QStringLiteral("Invoices"));
            QWidget* w = windows().find(kInvoiceWindowName);
            // EXPECT with an explicit return is used because ASSERT macros need a function
            // returning void, and this one returns the window.
            EXPECT_NE(w, nullptr);
            if (!w)
                return nullptr;
            doubleClickRow(child<DataGrid>(w, "InvoiceGrd"), 0, QString::number(sold.invoice));
            break;
        }
        case Road::ContactCard: {
            toolbar(QStringLiteral("Customer"));
            QWidget* list = windows().find(kContactListName);
            EXPECT_NE(list, nullptr);
            if (!list)
                return nullptr;
            doubleClickRow(child<DataGrid>(list, "contactsGrd"), 0, QStringLiteral("OBRIEN"));
            QWidget* card = windows().find(kContactCardName);
            EXPECT_NE(card, nullptr);
            if (!card)
                return nullptr;
            choose(card, "cmbInvoices", QString::number(sold.invoice));
            click(card, "cbtInvoice");
            break;
        }
        case Road::DespatchDetails: {
            // The barcode is queued before the toolbar click, because the look-up asks for it
            // while that click is still being handled.
            ui.answerInput(QStringLiteral("LAP-0001"));
            toolbar(QStringLiteral("Item Check"));
            QWidget* card = windows().find(kUnitCardName);
            EXPECT_NE(card, nullptr) << ui.messages().join('\n').toStdString();
            if (!card)
                return nullptr;
            click(card, "cbtDespatch");
            QWidget* details = windows().find(kDespatchDetailsName);
            EXPECT_NE(details, nullptr);
            if (!details)
                return nullptr;
            // Makes sure the unit card led to the despatch of the sold invoice before its invoice
            // button is followed.
            EXPECT_EQ(text(details, "txtInvoiceNo").toLongLong(), sold.invoice);
            click(details, "cbtInvoice");
            break;
        }
        }
        auto* w = windows().find<InvoiceWindow>(kInvoiceWindowName);
        EXPECT_NE(w, nullptr) << ui.messages().join('\n').toStdString();
        if (w) {
            // A wrong invoice is recorded as a failure but the window is still returned, so the
            // test goes on and reports its own checks too.
            EXPECT_EQ(w->currentInvoiceNum(), sold.invoice);
        }
        return w;
    }
};

// ---------------------------------------------------------------- Paid

struct PaidCase {
    // Becomes the suffix of the test's name, so it must be unique in the suite and made of
    // letters, digits or underscores. It also goes into the kept picture's name.
    const char* name;
    User user;
    Road road;
    bool mayPay;
};

// WithParamInterface is mixed in, and not TestWithParam, because the fixture already descends from
// the test base class.
class PaidOnEveryRoad : public InvoiceRightsRoad, public ::testing::WithParamInterface<PaidCase> {};

TEST_P(PaidOnEveryRoad, IsForTheInvoicesRightOrTheAdministratorAndUploadAndTheDateForTheAdministrator)
{
    const PaidCase& c = GetParam();
    logInAs(c.user);
    InvoiceWindow* w = invoiceBy(c.road);
    ASSERT_NE(w, nullptr);
    auto* paid = child<QCheckBox>(w, "chkPaid");
    EXPECT_EQ(paid->isEnabled(), c.mayPay);
    keptPictures::keep(w, QStringLiteral("invoice-paid-%1").arg(QLatin1String(c.name)));

    // The user's tick.
    ui.clear();
    // A real mouse click is ignored by a disabled box, whereas setChecked would tick it regardless
    // of the user's rights.
    QTest::mouseClick(paid, Qt::LeftButton);
    if (c.mayPay) {
        EXPECT_TRUE(paid->isChecked());
        // Once paid the box is locked, so the same window offers no way to untick it.
        EXPECT_FALSE(paid->isEnabled());
        EXPECT_EQ(invoiceColumn("Paid"), "TRUE");
        EXPECT_EQ(balance(), "0.00");
        EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('\n').toStdString();
    } else {
        EXPECT_FALSE(paid->isChecked());
        // Compared as "not TRUE" because the test doesn't depend on how an unpaid invoice is
        // stored, be it null or another word.
        EXPECT_NE(invoiceColumn("Paid"), "TRUE");
        EXPECT_EQ(balance(), owed);
        // Whatever road brought the user here, the rule that writes Paid refuses and writes nothing.
        auto r = invoices::markPaid(db(), ctx().session, sold.invoice, QDate::currentDate());
        // Asserted and not merely expected, since the error read on the next lines exists only
        // when the call failed.
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().kind, DbError::Kind::Refused);
        EXPECT_EQ(r.error().description, invoices::kPaidNeedsTheInvoicesRight);
        // Pins the wording as well as the constant: comparing with the constant alone would still
        // pass if its text stopped naming the right.
        EXPECT_TRUE(r.error().description.contains(QLatin1String("Invoices right")));
        EXPECT_NE(invoiceColumn("Paid"), "TRUE");
        EXPECT_EQ(balance(), owed);
    }

    // Upload and the invoice date stay the administrator's, in the window and in the rules.
    const bool admin = ctx().session.adminUser;
    // isVisibleTo asks whether the button would show when the window does, so the answer doesn't
    // depend on the window being on screen.
    EXPECT_EQ(child<QWidget>(w, "cbtUpload")->isVisibleTo(w), admin);
    EXPECT_EQ(child<QWidget>(w, "chkUpload")->isVisibleTo(w), admin);
    if (!admin) {
        // Read before the three attempts, so the comparison at the end shows that neither the
        // window nor the rules wrote anything.
        const QString status = invoiceColumn("Status");
        const QString date = invoiceColumn("Invoice_Date");
        QTest::mouseDClick(child<QLineEdit>(w, "txtSODate"), Qt::LeftButton);
        // The messages were cleared before the tick, so a count of 0 shows that the double-click
        // on the date opened no prompt.
        EXPECT_EQ(ui.count("input"), 0);
        // These rules report a non-administrator as a normal result with the outcome NotAdmin,
        // unlike markPaid, which returns an error of kind Refused. That is why the result is
        // dereferenced here without looking for an error.
        EXPECT_EQ(invoices::markForUpload(db(), ctx().session, sold.invoice)->outcome, invoices::Marking::NotAdmin);
        EXPECT_EQ(invoices::markUploaded(db(), ctx().session, sold.invoice)->outcome, invoices::Marking::NotAdmin);
        EXPECT_EQ(*invoices::changeInvoiceDate(db(), ctx().session, sold.invoice,
                                               QDateTime(QDate(2030, 1, 1), QTime(0, 0))),
                  invoices::Marking::NotAdmin);
        EXPECT_EQ(invoiceColumn("Status"), status);
        EXPECT_EQ(invoiceColumn("Invoice_Date"), date);
    }
    EXPECT_EQ(integrityFaults(), QStringList());
}

// Shared by the paid and the return suites: boxes 5 and 10 let him walk the despatch road, yet
// give neither the Invoices nor the Returns right.
const User kDave{"DAVE", {Stock, ItemCheck}};
const User kCarl{"CARL", {Customers}};

// Pairs a refused and an allowed user on both the contact card and the despatch road, so a
// difference comes from the rights and not from the road. ADA has Customers only to reach the
// card; her administrator mark is what permits Paid.
INSTANTIATE_TEST_SUITE_P(
    Invoices, PaidOnEveryRoad,
    ::testing::Values(PaidCase{"StockAndItemCheckThroughTheDespatchDetails", kDave, Road::DespatchDetails, false},
                      PaidCase{"CustomersThroughTheContactCard", kCarl, Road::ContactCard, false},
                      PaidCase{"InvoicesThroughTheDespatchDetails", {"INGA", {Invoices, Stock, ItemCheck}},
                               Road::DespatchDetails, true},
                      PaidCase{"InvoicesThroughTheInvoiceList", {"INGA", {Invoices}}, Road::InvoiceList, true},
                      PaidCase{"AdministratorWithoutInvoicesThroughTheContactCard", {"ADA", {Customers}, true},
                               Road::ContactCard, true},
                      PaidCase{"AdministratorThroughTheDespatchDetails", {"", {}}, Road::DespatchDetails, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- a right taken away meanwhile

struct TakenAwayCase {
    const char* name;
    User user;
    bool demoted;  // the administrator mark taken away; otherwise the Invoices right
    Road road;
};

class PaidAfterTheRightWasTakenAway : public InvoiceRightsRoad,
                                      public ::testing::WithParamInterface<TakenAwayCase> {};

// The user opens the invoice while allowed to mark it paid; the administrator on the other
// workstation then takes the right away. Paid, still offered by the window, is refused as it is to
// anybody without the right, and the customer's balance does not move.
TEST_P(PaidAfterTheRightWasTakenAway, IsRefusedAndTheBalanceStays)
{
    const TakenAwayCase& c = GetParam();
    logInAs(c.user);
    InvoiceWindow* w = invoiceBy(c.road);
    ASSERT_NE(w, nullptr);
    auto* paid = child<QCheckBox>(w, "chkPaid");
    // The case only means something if the window offered Paid at first, so a box already disabled
    // stops the test here.
    ASSERT_TRUE(paid->isEnabled());

    DbError err;
    // The change goes through a second connection to the same database, as from another
    // workstation, so the open window and the session of the logged-in user are not told of it.
    auto other = openWaitingForTheServer(db().target(), &err);
    ASSERT_NE(other, nullptr) << err.description.toStdString();
    const qint64 userId = ctx().session.userId;
    // Subtracting removes the right only from a user who has it; for one without it the value
    // would be taken out of the other rights. A case with demoted = false therefore needs Invoices
    // among its boxes. The amount is Right::Invoices, not the box number 3.
    const auto taken = c.demoted
                           ? other->selectRaw(QStringLiteral("UPDATE users SET admin = 'FALSE' WHERE id = ?"), {userId})
                           : other->selectRaw(QStringLiteral("UPDATE users SET toolbar_value = toolbar_value - ? "
                                                             "WHERE id = ?"),
                                              {int(Right::Invoices), userId});
    ASSERT_TRUE(taken.ok()) << taken.error().description.toStdString();

    ui.clear();
    QTest::mouseClick(paid, Qt::LeftButton);
    EXPECT_FALSE(paid->isChecked());
    // Compares the whole list, so the refusal must appear exactly once and with no other message
    // beside it.
    EXPECT_EQ(ui.messages(), QStringList{invoices::kPaidNeedsTheInvoicesRight});
    EXPECT_NE(invoiceColumn("Paid"), "TRUE");
    EXPECT_EQ(balance(), owed);
    EXPECT_EQ(integrityFaults(), QStringList());
}

// Each user is left with nothing that permits Paid: NEU had only the Invoices right, and ADA
// without the administrator mark keeps only Customers.
INSTANTIATE_TEST_SUITE_P(
    Invoices, PaidAfterTheRightWasTakenAway,
    ::testing::Values(TakenAwayCase{"InvoicesRightUnticked", {"NEU", {Invoices}}, false, Road::InvoiceList},
                      TakenAwayCase{"AdministratorDemoted", {"ADA", {Customers}, true}, true, Road::ContactCard}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the return it opens

struct ReturnCase {
    const char* name;
    User user;
    Road road;
    bool mayChange;
};

// Adds a return to the sold invoice during SetUp, so that the invoice window has one to open by
// the time the user logs in.
class ReturnFromTheInvoice : public InvoiceRightsRoad, public ::testing::WithParamInterface<ReturnCase> {
protected:
    qint64 ret = 0;

    // The laptop returned without a fault on a return record the administrator made.
    void SetUp() override
    {
        InvoiceRightsRoad::SetUp();
        if (HasFatalFailure())
            return;
        ReturnDetailsWindow* record = newReturn();
        ASSERT_NE(record, nullptr);
        ret = record->currentReturnNum();
        // Both answers, the barcode and the empty fault, are queued before the scan button is
        // clicked, because the scan asks for them as it runs.
        ui.answerInput(QStringLiteral("LAP-0001"));
        answerFault(QString());
        click(record, "cbtScan");
        ASSERT_EQ(number("SELECT COUNT(*) FROM returned_items WHERE Return_No = ?", {ret}), 1)
            << ui.messages().join('\n').toStdString();
        // Closes the administrator's windows, so that a return record found later under the same
        // name is one the user opened.
        windows().unloadAll();
        ui.clear();
    }
    QString returnColumn(const char* column)
    {
        const QVariant v =
            value(QStringLiteral("SELECT %1 FROM return_s WHERE Return_No = ?").arg(QLatin1String(column)), {ret});
        // Null gets a visible marker, which keeps a column that was never written apart from one
        // saved as empty text. The refused cases rely on this for Notes.
        return v.isNull() ? QStringLiteral("<null>") : v.toString().trimmed();
    }
    QString unitStatus()
    {
        const QVariant v = value("SELECT Status FROM returned_items WHERE Return_No = ?", {ret});
        // Null and blank both come back empty here, as the test only asks whether the unit has
        // been given a status at all.
        return v.isNull() ? QString() : v.toString().trimmed();
    }
};

TEST_P(ReturnFromTheInvoice, IsChangedOnlyByTheReturnsRightOrTheAdministrator)
{
    const ReturnCase& c = GetParam();
    logInAs(c.user);
    InvoiceWindow* w = invoiceBy(c.road);
    ASSERT_NE(w, nullptr);
    // The invoice window must already have the return selected, since the open button is clicked
    // without choosing one.
    ASSERT_EQ(child<QComboBox>(w, "CboRetItem")->currentText(), QString::number(ret));
    click(w, "CmdOpen");
    auto* record = windows().find<ReturnDetailsWindow>(kReturnRecordName);
    ASSERT_NE(record, nullptr) << ui.messages().join('\n').toStdString();
    ASSERT_EQ(record->currentReturnNum(), ret);
    // Checks the buttons' state first; the clicks further down then show that the database agrees
    // with it.
    for (const char* b : {"cbtSave", "cbtUpdate", "cbtScan", "cbtComplete"})
        EXPECT_EQ(child<QPushButton>(record, b)->isEnabled(), c.mayChange) << b;
    // Credit stays the administrator's.
    EXPECT_EQ(child<QPushButton>(record, "cbtCredit")->isEnabled(), ctx().session.adminUser);
    keptPictures::keep(record, QStringLiteral("return-from-invoice-%1").arg(QLatin1String(c.name)));

    // The returned unit, opened from the record: put back into stock.
    DataGrid* grid = child<DataGrid>(record, "ItemsGrd");
    // The column is looked up by its name, so reordering the grid's columns doesn't break the
    // double-click.
    doubleClickRow(grid, grid->rows()->columnIndex(QStringLiteral("Barcode_No")), QStringLiteral("LAP-0001"));
    QWidget* unit = windows().find(kReturnedUnitName);
    ASSERT_NE(unit, nullptr);
    for (const char* b : {"cmdUpdate", "cbtRestock", "cbtRepair", "cbtReturnCustomer", "cbtSupplier"})
        EXPECT_EQ(child<QPushButton>(unit, b)->isEnabled(), c.mayChange) << b;
    // Queued ahead of the click so that the restocking question, where it is asked, is answered
    // with Yes.
    ui.answer(ui::Answer::Yes);
    QTest::mouseClick(child<QPushButton>(unit, "cbtRestock"), Qt::LeftButton);
    // One comparison covers both outcomes: with mayChange true the status must be filled, with
    // false it must still be empty.
    EXPECT_EQ(unitStatus().isEmpty(), !c.mayChange) << ui.messages().join('\n').toStdString();
    windows().unloadForm(kReturnedUnitName);

    // The record's notes saved, then the return completed.
    auto* notes = child<QPlainTextEdit>(record, "txtNotes");
    notes->setFocus();
    // Selecting everything makes the typed text replace the old notes. Typing by key events also
    // respects a read-only box, which setting the text directly would not.
    notes->selectAll();
    QTest::keyClicks(notes, QStringLiteral("CALLED BACK"));
    // Saved before completing, so the notes are stored while the return is still pending. For a
    // user without the right both clicks land on disabled buttons and do nothing.
    QTest::mouseClick(child<QPushButton>(record, "cbtSave"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(record, "cbtComplete"), Qt::LeftButton);
    EXPECT_EQ(returnColumn("Notes"), c.mayChange ? QStringLiteral("CALLED BACK") : QStringLiteral("<null>"));
    EXPECT_EQ(returnColumn("Status"), c.mayChange ? QStringLiteral("Complete") : QStringLiteral("Pending"));
    EXPECT_EQ(integrityFaults(), QStringList());
}

// RITA may change the return without being administrator, which separates mayChange from the
// credit button; ADA may change it with the administrator mark and no Returns box.
INSTANTIATE_TEST_SUITE_P(
    Returns, ReturnFromTheInvoice,
    ::testing::Values(ReturnCase{"StockAndItemCheckThroughTheDespatchDetails", kDave, Road::DespatchDetails, false},
                      ReturnCase{"CustomersThroughTheContactCard", kCarl, Road::ContactCard, false},
                      ReturnCase{"ReturnsThroughTheDespatchDetails", {"RITA", {Returns, Stock, ItemCheck}},
                                 Road::DespatchDetails, true},
                      ReturnCase{"AdministratorWithoutReturnsThroughTheContactCard", {"ADA", {Customers}, true},
                                 Road::ContactCard, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
