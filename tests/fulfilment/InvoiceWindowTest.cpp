/*
 * Drives the invoice window as a user would, with mouse clicks, typing and dialog answers queued
 * beforehand, and then compares what the window shows with what the database holds and what was
 * asked, opened or printed. A test inserts its rows, sets the session, calls open() and usually
 * goes on through openInvoice() to the detail tab. The e-mail and printing fixtures build on the
 * first one and add the company and customer rows their documents need. The scripted services
 * record each question in turn, so the order of the queued answers and the positions read from
 * ui.asked follow the order of the dialogs.
 */
#include "fulfilment/InvoiceRows.h"
#include "fulfilment/windows/InvoiceWindow.h"
#include "fulfilment/windows/InvoiceWindows.h"
#include "returns/windows/ReturnDetailsWindow.h"
#include "returns/windows/ReturnWindows.h"
#include "sales/rules/CardVault.h"
#include "shell/windows/ShellWindows.h"
#include "core/db/Values.h"
#include "support/AppFixture.h"
#include "support/LocaleText.h"
#include "support/KeptPictures.h"
#include "support/ListRead.h"
#include "support/PdfText.h"
#include "support/StandInDesktop.h"
#include "ui/RowSetModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QPrinter>
#include <QPointer>
#include <QTimer>
#include <QUrlQuery>

namespace {

// Base of the fixtures below. The helpers look widgets up by object name, so renaming a widget in
// the window breaks tests at run time, not when they are compiled.
class InvoiceWindowTest : public AppFixture {
protected:
    // Holds on to the rows helper of the base fixture, which exists by now because base classes
    // are constructed before members.
    InvoiceRows inv{rows};

    // The base comes first, since registering the windows and setting the session both work on the
    // ctx it prepares. Tests start as an ordinary user; those that need an administrator call
    // as(true) before open().
    void SetUp() override
    {
        AppFixture::SetUp();
        registerInvoiceWindows(ctx);
        as(false);
    }
    void TearDown() override
    {
        windows.unloadAll();
        // No event loop runs between tests, so objects handed to deleteLater() while the windows
        // were unloaded would linger. Sending the deferred deletes here destroys them before the
        // next test starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Both users hold the same Invoices right, so a difference between as(true) and as(false)
    // comes from the administrator flag or the user name and not from the rights.
    void as(bool admin)
    {
        ctx.session.currentUser = admin ? QStringLiteral("BOSS") : QStringLiteral("ANN");
        ctx.session.adminUser = admin;
        ctx.session.heldRights = int(Right::Invoices);
    }
    // The hour is fixed at nine so that the date box has a known time to show: at(5) reads
    // "05/03/2026 09:00:00".
    static QDateTime at(int day) { return QDateTime(QDate(2026, 3, day), QTime(9, 0)); }

    // Contacts and tax codes are fetched through the cache ahead of the window, so a test puts its
    // rows in before calling this. The fixed size gives the clicks by position in openInvoice()
    // the same layout in each run. It returns once the list has finished reading.
    InvoiceWindow* open()
    {
        cache.getContacts();
        cache.getTaxCodes();
        auto* w = qobject_cast<InvoiceWindow*>(windows.open(kInvoiceWindowName));
        EXPECT_NE(w, nullptr);
        if (w)
            w->resize(1000, 640);
        untilListed(w);
        return w;
    }
    template <class T = QWidget>
    static T* child(QWidget* w, const QString& name)
    {
        // The failure is recorded with EXPECT because ASSERT can only be used in a function
        // returning void. The object name is added to the message, since a null pointer alone
        // would not tell which widget was looked for.
        T* c = w->findChild<T*>(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
    static QString box(QWidget* w, const char* name) { return child<QLineEdit>(w, QLatin1String(name))->text(); }
    // The list, once it shows what it was reading.
    static DataGrid* list(QWidget* w)
    {
        untilListed(w);
        return child<DataGrid>(w, QStringLiteral("InvoiceGrd"));
    }
    // Index 0 is the list and index 1 the first detail tab, the one a double-click on a row leads
    // to.
    static int tab(QWidget* w) { return child<QTabBar>(w, QStringLiteral("InvoiceTab"))->currentIndex(); }
    static void click(QWidget* w, const char* name)
    {
        QTest::mouseClick(child<QAbstractButton>(w, QLatin1String(name)), Qt::LeftButton);
    }
    // Reads the invoice numbers from column 0, top to bottom as the grid has them now, so tests
    // can check the order as well as the content.
    static QList<qint64> listed(QWidget* w)
    {
        QList<qint64> out;
        for (int r = 0; r < list(w)->rows()->rowCount(); ++r)
            out << list(w)->rows()->value(r, 0).toLongLong();
        return out;
    }
    // Gives -1 for an invoice that is not in the list, which openInvoice() turns into a readable
    // failure.
    static int rowOf(QWidget* w, qint64 invoiceNo) { return int(listed(w).indexOf(invoiceNo)); }
    // Opens a listed invoice as the user does, by a double-click on its row.
    static void openInvoice(QWidget* w, qint64 invoiceNo)
    {
        DataGrid* g = list(w);
        const int row = rowOf(w, invoiceNo);
        // ASSERT leaves only this helper. The calling test runs on with no invoice opened, so the
        // first failure reported is the one to look at.
        ASSERT_GE(row, 0) << "invoice " << invoiceNo << " not listed";
        const QRect r = g->visualRect(g->rows()->index(row, 1));
        // A plain click goes first so that the row has been pressed before the double-click
        // arrives, as it would with a real mouse.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Reads the balance from the database and not through the cache, so it shows what was stored.
    // Only the Customer row of the account counts. A failed query and an unknown account both give
    // a default Money, which makes a wrong account number in a test look like a wrong balance.
    Money balanceOf(const QString& account)
    {
        auto r = t->selectRaw("SELECT Balance FROM contacts WHERE Account_No = ? AND Status = 'Customer'", {account});
        return r && !r->isEmpty() ? Money::fromVariant(r->rows[0][0]) : Money();
    }
    // Taken from the table and not from txtInvoiceStatus, so a test can tell a status that was
    // written from one that is merely displayed.
    QString statusOf(qint64 invoiceNo) { return rows.valueOf("invoice", "Invoice_No", invoiceNo, "Status").toString(); }
};

// ---------------------------------------------------------------- the list

TEST_F(InvoiceWindowTest, AnEmptyInvoiceTableShowsNothingAndTheDetailTabsStayShut)
{
    auto* w = open();
    // With no invoices the grid has no columns either, not just no rows.
    EXPECT_EQ(list(w)->rows()->columnCount(), 0);
    EXPECT_EQ(child<QComboBox>(w, "cboCustomer")->count(), 0);
    auto* tabs = child<QTabBar>(w, "InvoiceTab");
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    // The click on the second tab must be refused, because no invoice is open for it to show.
    EXPECT_EQ(tab(w), 0);
    EXPECT_EQ(child<QStackedWidget>(w, "")->currentIndex(), 0);
}

TEST_F(InvoiceWindowTest, ACustomerChosenInTheComboFiltersTheListAndRefreshShowsAllAgain)
{
    rows.contact("C1", "Customer", {{"Account_Name", "O'Brien Ltd"}});
    const auto a = inv.sale("C1", at(2));
    const auto b = inv.sale("C2", at(3));
    // Raised last but dated first, which separates the two possible orders. The full list reads c,
    // b, a, the reverse of the order they were raised in; by date, newest first, it would read b,
    // a, c.
    const auto c = inv.sale("C1", at(1));
    auto* w = open();
    EXPECT_EQ(listed(w), (QList<qint64>{c.invoiceNo, b.invoiceNo, a.invoiceNo}));
    // The customer's name was written into the invoices at the window's opening, once.
    EXPECT_EQ(list(w)->rows()->value(rowOf(w, a.invoiceNo), 3).toString(), "O'Brien Ltd");

    auto* combo = child<QComboBox>(w, "cboCustomer");
    // Three invoices but two entries, as C1 has two of them and is offered once.
    EXPECT_EQ(combo->count(), 2);
    combo->setCurrentIndex(combo->findText("C1"));
    // Qt emits activated() only when a user picks an entry, and setCurrentIndex() does not count
    // as that. Without this line the filter would not run.
    emit combo->activated(combo->currentIndex());
    EXPECT_EQ(listed(w), (QList<qint64>{a.invoiceNo, c.invoiceNo}));
    click(w, "cbtRefresh");
    EXPECT_EQ(listed(w).size(), 3);
    // The combo keeps its text although the list is no longer filtered, so the text is no sign of
    // which filter is in force.
    EXPECT_EQ(combo->currentText(), "C1");
}

// ---------------------------------------------------------------- the view

TEST_F(InvoiceWindowTest, OpeningAnInvoiceFillsBothTabsAndCloseGoesBackToTheList)
{
    rows.contact("C1", "Customer", {{"Street", "1 Road"}, {"Town", "Leeds"}, {"Contact_Name", "Jo"}, {"Phone_No", "0113"}});
    rows.setting("Tax_Code", "T1", "17.5");
    // The surcharge of 10.00 includes its tax. At 17.5 per cent it splits into 10.00 / 1.175 =
    // 8.51 net and 1.49 VAT, and 19.25 + 1.49 gives the 20.74 expected as total tax. The gross is
    // not overridden and stays at 129.25, as for a sale without a surcharge.
    const auto s = inv.sale("C1", at(5),
                            {{"Payment_Type", "Credit Card"}, {"Card_Details", "4111111111111234"}, {"Card_Type", "VISA"},
                             {"Security_Code", "737"}, {"Surcharge", "10.00"}, {"Delivery_Address", "Dock 4"}});
    auto* w = open();
    openInvoice(w, s.invoiceNo);
    EXPECT_EQ(tab(w), 1);
    EXPECT_EQ(box(w, "txtInvoiceNo"), QString::number(s.invoiceNo));
    EXPECT_EQ(box(w, "txtSODate"), "05/03/2026 09:00:00");
    EXPECT_EQ(box(w, "txtCustomerNo1"), "C1");
    EXPECT_EQ(box(w, "txtCustomerName"), "C1 LTD");
    // An empty address field keeps its line: the street, a blank, the town, then three more
    // blanks, which makes six lines with five line breaks.
    EXPECT_EQ(child<QPlainTextEdit>(w, "txtAddress")->toPlainText(), "1 Road\n\nLeeds\n\n\n");
    EXPECT_EQ(box(w, "txtTotalsNet"), inLocale("100.00"));
    EXPECT_EQ(box(w, "txtSurcharge"), inLocale("8.51"));
    EXPECT_EQ(box(w, "txtTotalTax"), inLocale("20.74"));
    EXPECT_EQ(box(w, "txtGross"), inLocale("129.25"));
    EXPECT_EQ(child<QLabel>(w, "lblTaxCode")->text(), "Tax Code: T1");
    EXPECT_EQ(box(w, "txtContactName"), "Jo");
    EXPECT_EQ(box(w, "txtInvoiceStatus"), "Complete");
    // The number is stored unsealed here, and its first group is still masked. Only the last four
    // digits are readable, and the security code is left blank although 737 is stored.
    EXPECT_EQ(box(w, "txtCardNo_0"), "****");
    EXPECT_EQ(box(w, "txtCardNo_3"), "1234");
    EXPECT_EQ(box(w, "txtSecurityCode"), "");
    EXPECT_EQ(child<DataGrid>(w, "InvoiceItemsGrd")->rows()->rowCount(), 2);

    click(w, "cbtClose_0");
    EXPECT_EQ(tab(w), 0);
    // Order number 0 stands for no open invoice. Closing goes back to the state of a window just
    // opened, so the detail tab refuses the click below just as it does over an empty table.
    EXPECT_EQ(w->currentOrderNum(), 0);
    EXPECT_EQ(box(w, "txtInvoiceNo"), "");
    auto* tabs = child<QTabBar>(w, "InvoiceTab");
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_EQ(tab(w), 0);
}

TEST_F(InvoiceWindowTest, AnInvoiceShownAfterAnotherShowsNothingOfTheFirst)
{
    const auto a = inv.sale("C1", at(5), {{"Payment_Type", "Credit Card"}, {"Card_Details", "4111111111111234"},
                                          {"Card_Holder", "A HOLDER"}, {"Notes", "Fragile"}});
    // Nulls where the first invoice has values: a loader that skips null fields would leave the
    // first invoice's text standing in these boxes.
    const auto b = inv.sale("C2", at(6), {{"Payment_Type", QVariant()}, {"Notes", QVariant()}, {"Gross", QVariant()}});
    // The two invoices differ in status, so the upload box has to change between them. Unticking
    // that box writes a status when a user does it; if filling it from code had the same effect,
    // statusOf() would show it at the end.
    t->selectRaw("UPDATE invoice SET Status = 'Uploaded', Delivery_Reference = 'R1' WHERE Invoice_No = ?", {a.invoiceNo});
    auto* w = open();
    openInvoice(w, a.invoiceNo);
    ASSERT_EQ(box(w, "txtCardHolder"), "A HOLDER");
    click(w, "cbtClose_0");
    openInvoice(w, b.invoiceNo);
    EXPECT_EQ(box(w, "txtCardHolder"), "");
    EXPECT_EQ(box(w, "txtCardNo_3"), "");
    EXPECT_EQ(child<QPlainTextEdit>(w, "txtNotes")->toPlainText(), "");
    EXPECT_EQ(child<QLabel>(w, "lblPaymentType")->text(), "");
    EXPECT_EQ(box(w, "txtGross"), "0");  // it billed nothing, which reads zero
    EXPECT_EQ(box(w, "txtDelRef"), "");
    // The card fields are enabled by payment type, and an invoice without one counts as not paid
    // by card.
    EXPECT_FALSE(child<QWidget>(w, "fraCard")->isEnabled());
    // Showing invoices writes nothing.
    EXPECT_EQ(statusOf(a.invoiceNo), "Uploaded");
    EXPECT_EQ(statusOf(b.invoiceNo), "Complete");
}

// A card number is stored sealed under the database's card key: the view opens it with this
// workstation's copy of the key, and shows nothing of it where the key is not installed.
struct SealedCardCase {
    const char* name;
    bool keyHere;
    const char* lastGroup;
};

class SealedCardNumber : public InvoiceWindowTest, public ::testing::WithParamInterface<SealedCardCase> {};

TEST_P(SealedCardNumber, ShowsItsLastFourDigitsOnlyWhereTheKeyIs)
{
    // Stands for a place where the window does not look. The key file is written there in the
    // second case, so the number is properly sealed while the key is absent from the roaming
    // folder.
    QTemporaryDir elsewhere;
    const QString keyFile = GetParam().keyHere ? sales::CardVault::keyFilePath(ctx.paths.roaming)
                                               : elsewhere.filePath(QStringLiteral("card.key"));
    auto vault = sales::CardVault::open(t.db(), keyFile);
    // Sealing needs a vault that is ready, so the test stops here if the key could not be set up.
    // A plain number would be masked in the same way and prove nothing about the key.
    ASSERT_TRUE(vault.ok() && vault->ready());
    const auto s = inv.sale("C1", at(5), {{"Payment_Type", "Credit Card"}, {"Card_Details", vault->seal("4111111111119876")}});
    auto* w = open();
    openInvoice(w, s.invoiceNo);
    EXPECT_EQ(box(w, "txtCardNo_0"), "****");
    EXPECT_EQ(box(w, "txtCardNo_2"), "****");
    EXPECT_EQ(box(w, "txtCardNo_3"), GetParam().lastGroup);
    // The one row is there from opening the vault above. A second one would mean that viewing an
    // invoice had set up a key of its own.
    EXPECT_EQ(rows.count("settings"), 1);  // showing the card made no key
}

// The name in each case becomes part of the test name, for which GoogleTest takes only letters,
// digits and underscores. The same holds for the other parameter lists below.
INSTANTIATE_TEST_SUITE_P(Key, SealedCardNumber,
                         ::testing::Values(SealedCardCase{"InstalledHere", true, "9876"},
                                           SealedCardCase{"NotInstalledHere", false, "****"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- payment

TEST_F(InvoiceWindowTest, PaidCreditsTheCustomerOnceEvenWhenAnotherWorkstationWasFirst)
{
    // The balance is exactly two invoices of 129.25 owed, so each payment shows as one step:
    // -258.50 becomes -129.25 after the first, and a wrong second credit would bring it to zero.
    rows.contact("C1", "Customer", {{"Balance", "-258.50"}});
    const auto a = inv.sale("C1", at(5));
    const auto b = inv.sale("C1", at(6));
    auto* w = open();
    openInvoice(w, a.invoiceNo);
    auto* paid = child<QCheckBox>(w, "chkPaid");
    ASSERT_TRUE(paid->isEnabled());
    QTest::mouseClick(paid, Qt::LeftButton);
    EXPECT_TRUE(paid->isChecked());
    // A payment cannot be taken back in this window: once ticked, the box is shut.
    EXPECT_FALSE(paid->isEnabled());
    EXPECT_EQ(balanceOf("C1").toString2(), "-129.25");
    EXPECT_TRUE(ui.messages().isEmpty());

    click(w, "cbtClose_0");
    openInvoice(w, b.invoiceNo);
    // Another workstation marks it paid while it is shown here unpaid.
    auto other = t.openAnother();
    // The second invoice was loaded before this update, so the box on screen is still unticked and
    // open to a click. Only a check against the database at the moment of the click can keep the
    // customer from being credited twice.
    t->selectRaw("UPDATE invoice SET Paid = 'TRUE' WHERE Invoice_No = ?", {b.invoiceNo});
    QTest::mouseClick(paid, Qt::LeftButton);
    EXPECT_EQ(ui.messages(), QStringList{"This Invoice has already been marked as paid."});
    // The refused click also brings the box in line with the database, so the user cannot try
    // again.
    EXPECT_FALSE(paid->isEnabled());
    EXPECT_EQ(balanceOf("C1").toString2(), "-129.25");
}

// ---------------------------------------------------------------- upload and date

TEST_F(InvoiceWindowTest, OnlyAnAdministratorSeesTheUploadControlsAndChangesTheDate)
{
    const auto s = inv.sale("C1", at(5));
    auto* w = open();
    EXPECT_FALSE(child<QWidget>(w, "cbtUpload")->isVisibleTo(w));
    EXPECT_FALSE(child<QWidget>(w, "chkUpload")->isVisibleTo(w));
    openInvoice(w, s.invoiceNo);
    // The double-click that lets an administrator change the date must ask an ordinary user
    // nothing.
    QTest::mouseDClick(child<QLineEdit>(w, "txtSODate"), Qt::LeftButton);
    EXPECT_EQ(ui.count("input"), 0);
}

// The box mirrors the status: ticked means Complete, waiting to be uploaded, and unticked means
// Uploaded. The button goes from the second to the first, and unticking goes back.
TEST_F(InvoiceWindowTest, UploadMarksTheInvoiceCompleteAndUntickingMarksItUploaded)
{
    as(true);
    const auto s = inv.sale("C1", at(5));
    // Sales are raised as Complete, so the status is changed before the window opens to start from
    // the unticked and disabled box.
    t->selectRaw("UPDATE invoice SET Status = 'Uploaded' WHERE Invoice_No = ?", {s.invoiceNo});
    auto* w = open();
    openInvoice(w, s.invoiceNo);
    auto* box = child<QCheckBox>(w, "chkUpload");
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(box->isEnabled());

    click(w, "cbtUpload");
    EXPECT_EQ(statusOf(s.invoiceNo), "Complete");
    EXPECT_EQ(ui.lastMessage()->text, "This Invoice will be Uploaded to Sage\r\nTo cancel uncheck the Upload box");
    EXPECT_EQ(ui.lastMessage()->title, "Confirm Upload");
    EXPECT_TRUE(box->isChecked() && box->isEnabled());
    // Qualified because the local check box named box hides the helper of the same name.
    EXPECT_EQ(InvoiceWindowTest::box(w, "txtInvoiceStatus"), "Complete");

    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(statusOf(s.invoiceNo), "Uploaded");
    // After unticking, the way back is the Upload button alone, as the box shuts itself.
    EXPECT_FALSE(box->isEnabled());
    EXPECT_EQ(InvoiceWindowTest::box(w, "txtInvoiceStatus"), "Uploaded");
}

TEST_F(InvoiceWindowTest, TheUploadBoxOfAWaitingInvoiceCanBeUntickedAtOnceAndOnceDisabledOnlyUploadEnablesIt)
{
    as(true);
    const auto a = inv.sale("C1", at(5));
    const auto c = inv.sale("C1", at(6));
    auto* w = open();
    auto* box = child<QCheckBox>(w, "chkUpload");
    openInvoice(w, a.invoiceNo);
    EXPECT_TRUE(box->isChecked());
    ASSERT_TRUE(box->isEnabled());
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(statusOf(a.invoiceNo), "Uploaded");
    EXPECT_FALSE(box->isEnabled());

    click(w, "cbtClose_0");
    openInvoice(w, c.invoiceNo);
    EXPECT_TRUE(box->isChecked());
    // Ticked because the second invoice is Complete, yet still shut from the first one. Opening an
    // invoice sets the tick but does not enable the box again, so the enabled state carries over
    // from one invoice to the next until Upload is clicked.
    EXPECT_FALSE(box->isEnabled());
    click(w, "cbtUpload");
    EXPECT_TRUE(box->isChecked() && box->isEnabled());
    EXPECT_EQ(statusOf(c.invoiceNo), "Complete");
}

// One answer to the date prompt and its outcome. An empty optional is a cancelled prompt, which
// differs from any text typed.
struct DateCase {
    const char* name;
    // Passed to the prompt as it stands, so it is the raw text of the user and may be no date at
    // all.
    std::optional<QString> typed;
    // Checked against the box and against the stored date alike, so the two cannot drift apart.
    const char* shownAfter;
    const char* message;  // "" for none
};

class DateChange : public InvoiceWindowTest, public ::testing::WithParamInterface<DateCase> {};

TEST_P(DateChange, ByAnAdministratorsDoubleClick)
{
    as(true);
    const auto s = inv.sale("C1", at(5));
    auto* w = open();
    openInvoice(w, s.invoiceNo);
    ui.answerInput(GetParam().typed);
    QTest::mouseDClick(child<QLineEdit>(w, "txtSODate"), Qt::LeftButton);
    // The test stops unless exactly one prompt appeared, because the lines below read ui.asked[0].
    ASSERT_EQ(ui.count("input"), 1);
    EXPECT_EQ(ui.asked[0].text, "Enter changed date:");
    EXPECT_EQ(ui.asked[0].title, "Date Change");
    EXPECT_EQ(box(w, "txtSODate"), QLatin1String(GetParam().shownAfter));
    // Formats the stored value with the window's own function, so that both sides are compared as
    // the same kind of text.
    EXPECT_EQ(invoices::invoiceDateText(rows.valueOf("invoice", "Invoice_No", s.invoiceNo, "Invoice_Date")),
              QLatin1String(GetParam().shownAfter));
    if (*GetParam().message)
        EXPECT_EQ(ui.lastMessage()->text, QLatin1String(GetParam().message));
    else
        EXPECT_TRUE(ui.messages().isEmpty());
}

// The new date is typed without a time and reads back without one, so the old 09:00:00 is not
// carried over. 31/02/2026 has the right form but names no real day; it must be refused and the
// old date kept, not rolled over into March.
INSTANTIATE_TEST_SUITE_P(
    Invoice, DateChange,
    ::testing::Values(DateCase{"NewDate", QStringLiteral("01/04/2026"), "01/04/2026", ""},
                      DateCase{"Cancelled", std::nullopt, "05/03/2026 09:00:00", ""},
                      DateCase{"Unchanged", QStringLiteral("05/03/2026 09:00:00"), "05/03/2026 09:00:00", ""},
                      DateCase{"NotADate", QStringLiteral("31/02/2026"), "05/03/2026 09:00:00",
                               "\"31/02/2026\" is not a date. Please enter the date as dd/mm/yyyy."}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- returns

TEST_F(InvoiceWindowTest, TheReturnsOfTheInvoiceAreListedAndOneOpensInTheReturnRecordWindow)
{
    const auto s = inv.sale("C1", at(5));
    // Returns belong to the invoice through its despatch number, so both rows carry the despatch
    // number of this sale.
    const qint64 r1 =
        rows.insert("return_s", {{"Despatch_No", s.despatchNo}, {"Customer_No", "C1"}, {"Status", "Pending"}});
    const qint64 r2 =
        rows.insert("return_s", {{"Despatch_No", s.despatchNo}, {"Customer_No", "C1"}, {"Status", "Pending"}});
    auto* w = open();
    openInvoice(w, s.invoiceNo);
    auto* combo = child<QComboBox>(w, "CboRetItem");
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentText(), QString::number(r1));
    // The return windows have to be registered before CmdOpen is clicked, as the button opens one
    // of them by name.
    registerReturnWindows(ctx);
    click(w, "CmdOpen");
    EXPECT_TRUE(ui.messages().isEmpty());
    auto* record = windows.find<ReturnDetailsWindow>(kReturnRecordName);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->isVisible());
    EXPECT_EQ(record->currentReturnNum(), r1);
    EXPECT_EQ(record->findChild<QLineEdit*>("txtCustomerNo")->text(), "C1");

    combo->setCurrentIndex(1);
    // The row goes after the combo was filled, so the entry can still be chosen. The button has to
    // look the record up again and not rely on the list it shows.
    t->selectRaw("DELETE FROM return_s WHERE Return_No = ?", {r2});
    click(w, "CmdOpen");
    EXPECT_EQ(ui.messages().value(0), "There is an error with this record. It does not seem to exist!");
    EXPECT_EQ(ui.asked[0].title, "Invalid Record");
    // The returns list shows what is there now.
    EXPECT_EQ(ui.messages().size(), 1);
    auto* list = windows.find(kReturnsListName);
    ASSERT_NE(list, nullptr);
    untilListed(list);
    // Only the first return is left of the two, which shows that the list was read after the
    // deletion.
    EXPECT_EQ(list->findChild<DataGrid*>("returnsListGrd")->rows()->rowCount(), 1);
}

// ---------------------------------------------------------------- e-mail

class InvoiceEmailTest : public InvoiceWindowTest {
protected:
    // Holds the documents a test writes and removes them with the fixture.
    QTemporaryDir out;
    InvoiceRows::Raised s;
    void SetUp() override
    {
        InvoiceWindowTest::SetUp();
        // The ampersand and the angle brackets are there on purpose: both names end up in an HTML
        // document and must come out escaped.
        rows.insert("company_details", {{"Name", "ACME & Co"}, {"Tel", "0113"}});
        rows.contact("C1", "Customer", {{"Account_Name", "<b>Buyer</b>"}, {"Email", "buyer@example.com"}});
        // Raised after the contact, and before any test opens the window.
        s = inv.sale("C1", at(5));
    }
};

TEST_F(InvoiceEmailTest, TheDocumentJustWrittenIsPreviewedAndAttachedToTheCustomersAddress)
{
    const QString path = out.filePath("inv.html");
    auto* w = open();
    openInvoice(w, s.invoiceNo);
    ui.answerFile(path);
    // The answers are used in the order of the questions: preview yes, send yes, change the
    // address no. The text queued next is the subject line.
    ui.answer(ui::Answer::Yes).answer(ui::Answer::Yes).answer(ui::Answer::No);
    ui.answerInput(QStringLiteral("Invoice & receipt?"));
    click(w, "cbtEmail");
    // The first thing asked is where to save, and the suggested name starts with the invoice
    // number.
    EXPECT_TRUE(ui.asked[0].text.startsWith(QStringLiteral("Invoice_%1_").arg(s.invoiceNo)));
    EXPECT_EQ(ui.messages(), (QStringList{"Do you wish to preview the invoice?", "Send the invoice now?",
                                          "Do you wish to alter the Email address buyer@example.com ?"}));
    ASSERT_EQ(ui.openedUrls.size(), 2);
    EXPECT_EQ(ui.openedUrls[0], QUrl::fromLocalFile(path));
    const QUrl link = ui.openedUrls[1];
    EXPECT_EQ(link.path(), "buyer@example.com");
    // The subject holds an ampersand and a question mark, which have a meaning in a link. Left
    // unencoded, the ampersand would end the subject after "Invoice " and the rest would be taken
    // as another item.
    EXPECT_EQ(QUrlQuery(link).queryItemValue("subject", QUrl::FullyDecoded), "Invoice & receipt?");
    EXPECT_EQ(QUrlQuery(link).queryItemValue("Attach", QUrl::FullyDecoded), path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray html = f.readAll();
    EXPECT_TRUE(html.contains("&lt;b&gt;Buyer&lt;/b&gt;"));
    EXPECT_TRUE(html.contains("ACME &amp; Co"));
}

// The Invoice No box takes typing; the document and its file name still carry the number of the
// invoice whose lines and totals they show.
TEST_F(InvoiceEmailTest, TheDocumentCarriesTheOpenInvoicesNumberWhateverTheBoxHolds)
{
    const QString path = out.filePath("inv.html");
    auto* w = open();
    openInvoice(w, s.invoiceNo);
    auto* number = child<QLineEdit>(w, QStringLiteral("txtInvoiceNo"));
    number->selectAll();
    QTest::keyClicks(number, QStringLiteral("778"));
    // Makes sure that the typing really replaced the number; otherwise the check on the document
    // would pass without testing anything.
    ASSERT_EQ(number->text(), "778");
    ui.answerFile(path).answer(ui::Answer::No).answer(ui::Answer::No);
    click(w, "cbtEmail");
    ASSERT_FALSE(ui.asked.isEmpty());
    EXPECT_TRUE(ui.asked[0].text.startsWith(QStringLiteral("Invoice_%1_").arg(s.invoiceNo))) << ui.asked[0].text.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString html = QString::fromLatin1(f.readAll());
    // The label together with its markup ties the number to the right place, as the digits alone
    // could turn up elsewhere in the document. The bracket added below makes it the whole number
    // and not the start of a longer one. A change to the document's markup has to be followed
    // here.
    const QString label = QStringLiteral("<B>Invoice No :</B></FONT><FONT size=2>");
    EXPECT_TRUE(html.contains(label + QString::number(s.invoiceNo) + QLatin1Char('<')));
    EXPECT_FALSE(html.contains(label + QStringLiteral("778")));
    // Writing the document leaves the box as the user typed it.
    EXPECT_EQ(number->text(), "778");
}

// A desktop with nothing that shows HTML: the preview says where the document is, and the
// e-mail goes on.
TEST_F(InvoiceEmailTest, APreviewNothingCanShowTellsWhereTheDocumentIs)
{
    const QString path = out.filePath("inv.html");
    auto* w = open();
    openInvoice(w, s.invoiceNo);
    // Set after the invoice is open, so it affects nothing but what the e-mail button does.
    ui.desktopOpens = false;
    ui.answerFile(path).answer(ui::Answer::Yes);
    click(w, "cbtEmail");
    EXPECT_TRUE(ui.openedUrls.isEmpty());
    EXPECT_EQ(ui.messages().size(), 2) << ui.messages().join('|').toStdString();
    ASSERT_EQ(ui.notices().size(), 1);
    // The order recorded is the save dialog, the preview question, this notice, then the send
    // question. The notice therefore comes between the two questions and does not end the sending.
    EXPECT_EQ(ui.asked[2].kind, "notice");
    EXPECT_TRUE(ui.asked[2].text.startsWith("No program on this desktop opens\n"));
    EXPECT_TRUE(ui.asked[2].text.contains(QDir::toNativeSeparators(path)));
    EXPECT_EQ(ui.asked[2].about, path);
    EXPECT_EQ(ui.asked[2].title, "Preview");
    EXPECT_EQ(ui.messages()[1], "Send the invoice now?");
}

// The desktop's browser and mail program start, then end in failure: the window does not wait
// for them, and as each failure is known the user is told where the document is, in a notice.
TEST_F(InvoiceEmailTest, PreviewAndMailProgramsThatEndInFailureAreToldAfterwards)
{
    const QString path = out.filePath("inv.html");
    auto* w = open();
    openInvoice(w, s.invoiceNo);
    ui.handlersFail = true;
    ui.answerFile(path);
    ui.answer(ui::Answer::Yes).answer(ui::Answer::Yes).answer(ui::Answer::No);
    ui.answerInput(QStringLiteral("Invoice"));
    click(w, "cbtEmail");
    EXPECT_EQ(ui.openedUrls.size(), 2);
    EXPECT_EQ(ui.messages().size(), 3) << ui.messages().join('|').toStdString();
    // Both programs count as started at this point, so there is nothing to tell yet.
    EXPECT_TRUE(ui.notices().isEmpty());

    // The failures arrive as events. They are delivered only here, after the click has returned,
    // and must bring two notices but no further question.
    QCoreApplication::processEvents();
    EXPECT_EQ(ui.messages().size(), 3) << ui.messages().join('|').toStdString();
    ASSERT_EQ(ui.notices().size(), 2) << ui.notices().join('|').toStdString();
    EXPECT_TRUE(ui.notices()[0].startsWith("No program on this desktop opens\n"));
    EXPECT_TRUE(ui.notices()[0].contains(QDir::toNativeSeparators(path)));
    // The last two entries are the notices, in the order the programs were started: the preview
    // first, then the mail.
    EXPECT_EQ(ui.asked[ui.asked.size() - 2].title, "Preview");
    EXPECT_TRUE(ui.notices()[1].startsWith("No mail program could be started"));
    EXPECT_EQ(ui.lastNotice()->title, "Email");
    EXPECT_EQ(ui.lastNotice()->about, path);
}

TEST_F(InvoiceEmailTest, WithoutAMailProgramTheUserIsToldWhereTheDocumentWasWritten)
{
    const QString path = out.filePath("inv.html");
    // Unlike a program that starts and then fails, this is known at once, so the notice is already
    // there when the click returns.
    ui.mailProgram = false;
    auto* w = open();
    openInvoice(w, s.invoiceNo);
    ui.answerFile(path).answer(ui::Answer::No).answer(ui::Answer::Yes).answer(ui::Answer::No);
    ui.answerInput(QStringLiteral("Invoice"));
    click(w, "cbtEmail");
    // The document outlives the failed sending, so the path in the notice leads to a real file.
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(ui.openedUrls.isEmpty());
    ASSERT_NE(ui.lastNotice(), nullptr);
    EXPECT_EQ(ui.lastNotice()->title, "Email");
    EXPECT_TRUE(ui.lastNotice()->text.startsWith("No mail program could be started"));
    EXPECT_TRUE(ui.lastNotice()->text.contains(QDir::toNativeSeparators(path)));
}

// The desktop takes six seconds to say that it has no mail program. The window goes on taking
// events meanwhile; a Return pressed in it then answers nothing yet to be shown, and a notice tells
// the user where the document was written once the desktop has said so. The program's own dialogs.
TEST_F(InvoiceEmailTest, ADesktopThatTakesSixSecondsToNameNoMailProgramHoldsNothingAndIsTold)
{
    const QString path = out.filePath("inv.html");
    auto* w = open();
    openInvoice(w, s.invoiceNo);
    StandInDesktop desktop(out.path());
    desktop.xdgMime(false, 6);
    desktop.program(QStringLiteral("xdg-open"), 0, 0);
    // The real dialogs take the place of the scripted ones for this test, so its answers come from
    // DialogUser and not from ui.
    RealUiServices services;
    DialogUser user;
    user.answerFile(path)
        .answer(QMessageBox::No)    // no preview
        .answer(QMessageBox::Yes)   // send
        .answer(QMessageBox::No)    // keep the address
        .answerInput(QStringLiteral("Invoice"));
    // Waiting until the query has started puts the key press inside the six seconds, while the
    // answer is still outstanding. Pressed earlier, it could be taken by one of the three
    // questions.
    user.pressReturnWhen(w, [&] { return desktop.hasStarted(QStringLiteral("xdg-mime")); });

    click(w, "cbtEmail");
    waitForTheDesktop(desktop);
    EXPECT_TRUE(user.pressedReturn());
    EXPECT_EQ(user.seen, (QStringList{"Do you wish to preview the invoice?", "Do you wish to send the Email?",
                                      "Do you wish to alter the Email address buyer@example.com ?"}));
    // Exactly one notice. Had the key press been kept for it, the notice would have closed before
    // the user could read it.
    ASSERT_EQ(user.noticed.size(), 1);
    EXPECT_TRUE(user.noticed[0].startsWith("No mail program could be started")) << user.noticed[0].toStdString();
    EXPECT_TRUE(user.noticed[0].contains(QDir::toNativeSeparators(path)));
    EXPECT_EQ(desktop.handed(QStringLiteral("xdg-mime")), QStringList{"query default x-scheme-handler/mailto"});
    // The query named no mail program, so the link is not handed on to be opened.
    EXPECT_FALSE(desktop.hasStarted(QStringLiteral("xdg-open")));
    expectTheWindowWentOn(user, desktop, QStringLiteral("xdg-mime"));
}

// ---------------------------------------------------------------- amounts in the user's locale

namespace {

// The three differ in both separators: 1234.50 is 1.234,50 in German, 1,234.50 in English, and in
// French has a comma for the decimals and a narrow no-break space between the thousands.
const QLocale kGerman(QLocale::German, QLocale::Germany);
const QLocale kFrench(QLocale::French, QLocale::France);
const QLocale kEnglish(QLocale::English, QLocale::UnitedKingdom);

// An invoice whose totals run past a thousand, with a card surcharge.
const QVariantMap kLargeOrder = {{"Net", "1234.50"},        {"Tax", "216.04"},      {"Carriage_Net", "1010.00"},
                                 {"Carriage_Tax", "176.75"}, {"Surcharge", "10.00"}, {"Gross", "2647.30"}};

// Holds a pointer to one of the constants above, which live as long as the program does.
struct AmountLocale {
    const char* name;
    const QLocale* locale;
};
// GoogleTest finds this by the namespace of its argument and prints the name in place of the raw
// bytes of the struct.
void PrintTo(const AmountLocale& c, std::ostream* os) { *os << c.name; }

class InvoiceAmountsInLocale : public InvoiceEmailTest, public ::testing::WithParamInterface<AmountLocale> {};

}  // namespace

TEST_P(InvoiceAmountsInLocale, TheAmountBoxesShowTheUsersForm)
{
    const QLocale& l = *GetParam().locale;
    // Set before the window opens, so the window is built and filled under this locale. It shares
    // its scope with the test and ends with it.
    LocaleScope user(l);
    const auto big = inv.sale("C1", at(6), kLargeOrder);
    auto* w = open();
    openInvoice(w, big.invoiceNo);
    // The helper takes the English form and turns it into that of the given locale, so a single
    // literal serves the three cases.
    EXPECT_EQ(box(w, "txtTotalsNet"), inLocale("1,234.50", l));
    EXPECT_EQ(box(w, "txtTotalsVAT"), inLocale("216.04", l));
    EXPECT_EQ(box(w, "txtCarriageNet"), inLocale("1,010.00", l));
    EXPECT_EQ(box(w, "txtCarriageVAT"), inLocale("176.75", l));
    EXPECT_EQ(box(w, "txtSurcharge"), inLocale("8.51", l));
    EXPECT_EQ(box(w, "txtSurVat"), inLocale("1.49", l));
    EXPECT_EQ(box(w, "txtTotalTax"), inLocale("394.28", l));  // 216.04 + 176.75 + 1.49
    // The gross box differs from the others: it has no thousands separator and no closing zero, so
    // German shows 2647,3 beside a net of 1.234,50.
    EXPECT_EQ(box(w, "txtGross"), inLocale("2647.3", l));
    // What a box shows is what the strict reading of a box takes back.
    EXPECT_EQ(numbox::read(box(w, "txtTotalTax"), l), Money::parse(QStringLiteral("394.28"), QLocale::c()));

    click(w, "cbtClose_0");
    // Closing sets the amounts to zero in the user's form, whereas the invoice number becomes
    // blank.
    EXPECT_EQ(box(w, "txtTotalsNet"), inLocale("0.00", l));
}

// The cases belong to the whole suite, so they also run the document test that follows this line.
INSTANTIATE_TEST_SUITE_P(Locales, InvoiceAmountsInLocale,
                         ::testing::Values(AmountLocale{"German", &kGerman}, AmountLocale{"French", &kFrench},
                                           AmountLocale{"English", &kEnglish}),
                         [](const auto& info) { return std::string(info.param.name); });

// The e-mail document shows the amounts as the boxes beside them do; a separator outside the
// document's code page (the French narrow no-break space) is written as a character reference.
TEST_P(InvoiceAmountsInLocale, TheEmailDocumentShowsThemAsTheBoxesDo)
{
    const QLocale& l = *GetParam().locale;
    LocaleScope user(l);
    const auto big = inv.sale("C1", at(6), kLargeOrder);
    ui.mailProgram = false;
    const QString path = out.filePath(QStringLiteral("inv.html"));
    auto* w = open();
    openInvoice(w, big.invoiceNo);
    // Neither preview nor sending is wanted; the file is written before those two questions and is
    // all this test reads.
    ui.answerFile(path).answer(ui::Answer::No).answer(ui::Answer::No);
    click(w, "cbtEmail");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << ui.messages().join('|').toStdString();
    const QByteArray html = f.readAll();
    // Builds the bytes the file should hold: 0x202F is 8239 in decimal, hence the reference, and
    // what remains fits into one byte a character.
    auto written = [&](const char* english) {
        return inLocale(english, l).replace(QStringLiteral("\u202F"), QStringLiteral("&#8239;")).toLatin1();
    };
    // Net, carriage, the card charge, all VAT, the gross.
    for (const char* amount : {"1,234.50", "1,010.00", "8.51", "394.28", "2,647.30"})
        EXPECT_TRUE(html.contains("\xA3" + written(amount) + "</FONT>")) << amount << "\n" << html.toStdString();
}

// Without company details an administrator is taken to the options window's Company page,
// loaded afresh; anyone else is only told.
TEST_F(InvoiceWindowTest, AnEmailWithoutCompanyDetailsTakesAnAdministratorToTheCompanyPage)
{
    as(true);
    registerShellWindows(ctx);
    // No company_details row is inserted, which is why this test uses the plain window fixture and
    // not the e-mail one.
    rows.contact("C1", "Customer", {{"Email", "buyer@example.com"}});
    const auto s = inv.sale("C1", at(5));
    navigator.openOptions();
    QWidget* options = windows.find(kOptionsName);
    ASSERT_NE(options, nullptr);
    auto* name = child<QLineEdit>(options, "txtName");
    // Text that was not saved, put there to show that the page is read again: the database has no
    // company name, so the box must end up empty.
    name->setText("Half typed");
    ASSERT_FALSE(name->isVisibleTo(options));  // the window opens on the Logo page

    auto* w = open();
    openInvoice(w, s.invoiceNo);
    click(w, "cbtEmail");
    // Nothing was queued for a save dialog, and the company message comes first, so the missing
    // details are noticed before a document is written.
    EXPECT_EQ(ui.messages().value(0), "Please fill in your Company Details");
    EXPECT_TRUE(name->isVisibleTo(options));
    EXPECT_EQ(name->text(), "");
}

TEST_F(InvoiceEmailTest, NothingIsSentWhenNoDocumentWasWritten)
{
    auto* w = open();
    openInvoice(w, s.invoiceNo);
    // No file was queued, which the scripted services treat as a cancelled dialog. The fixture has
    // company details, so the flow does get that far.
    click(w, "cbtEmail");  // the save dialog is cancelled
    EXPECT_EQ(ui.messages(), QStringList{"No invoice document was written, so there is nothing to send."});
    EXPECT_TRUE(ui.openedUrls.isEmpty());
}

TEST_F(InvoiceEmailTest, ACustomerWithoutAnAddressIsAskedForOneAndNoEarlierAddressIsKept)
{
    rows.contact("C2", "Customer", {{"Email", QVariant()}});
    const auto other = inv.sale("C2", at(6));
    auto* w = open();
    openInvoice(w, s.invoiceNo);
    ui.answerFile(out.filePath("a.html")).answer(ui::Answer::No).answer(ui::Answer::No);
    // The first invoice goes through the whole button once, so the window has had the buyer's
    // address in hand before the second customer is tried.
    click(w, "cbtEmail");
    click(w, "cbtClose_0");
    openInvoice(w, other.invoiceNo);
    // Forgets the questions of the first round, so that the positions checked below count from the
    // second.
    ui.clear();
    ui.answerFile(out.filePath("b.html")).answer(ui::Answer::No).answer(ui::Answer::Yes);
    // Two prompts in a row: the one for the address is cancelled and the one for the subject gets
    // S.
    ui.answerInput(std::nullopt).answerInput(QStringLiteral("S"));
    click(w, "cbtEmail");
    EXPECT_EQ(ui.messages().value(2), "No Email address is assigned");
    ASSERT_EQ(ui.openedUrls.size(), 1);
    // The part before the question mark is where the recipient would stand. It is empty and does
    // not hold the address of the invoice sent before.
    EXPECT_TRUE(QString::fromLatin1(ui.openedUrls[0].toEncoded()).startsWith("mailto:?subject=S&Attach="));
}

}  // namespace

namespace {

// ---------------------------------------------------------------- printing

// The printer dialog answered with two copies.
class TwoCopiesUi : public ScriptedUi {
public:
    // The base answers the dialog first, as it may set up the printer itself; the copy count is
    // put on top of that and only when the dialog was accepted.
    bool printDialog(QWidget* parent, QPrinter* printer) override
    {
        const bool ok = ScriptedUi::printDialog(parent, printer);
        if (ok)
            printer->setCopyCount(2);
        return ok;
    }
};

// Adds the company and customer details that a printed invoice is expected to show, such as the
// disclaimer and the contact after ATTN.
class InvoicePrintWindowTest : public InvoiceWindowTest {
protected:
    void SetUp() override
    {
        InvoiceWindowTest::SetUp();
        rows.insert("company_details", {{"Name", "ACME Trading"}, {"Street_1", "1 Mill Lane"}, {"Tel", "0113 496 0000"},
                                        {"Invoice_Disclaimer", "Goods remain ours until paid."}});
        rows.contact("C1", "Customer", {{"Account_Name", "Buyer Ltd"}, {"Contact_Name", "Jo"}, {"Town", "Leeds"}});
    }
};

TEST_F(InvoicePrintWindowTest, PrintSendsTheChosenCopiesOfTheInvoiceToThePrinter)
{
    const auto s = inv.sale("C1", at(5), {{"Payment_Type", "Credit Card"}, {"Surcharge", "3.50"},
                                          {"Notes", "Ring ahead"}});
    auto* w = open();
    openInvoice(w, s.invoiceNo);
    // Two copies, as the user chooses them in the printer dialog.
    TwoCopiesUi copiesUi;
    // From here the window's dialogs go to copiesUi, which is local to this test.
    ui::setServices(&copiesUi);
    copiesUi.answerPrint(true);
    click(w, "cbtPrint");
    // Put back before the first ASSERT below, which could leave the test early. Otherwise the
    // services would still point at a local object that is gone.
    ui::setServices(&ui);
    ASSERT_EQ(copiesUi.pdfFiles.size(), 1);
    EXPECT_EQ(pdfPages(copiesUi.pdfFiles[0]).size(), 2);
    // The second page is read, so the test shows that the further copy is a complete invoice and
    // not a blank or cut-off page. On paper the surcharge is the full 3.50 and VAT stays at 19.25,
    // whereas the window splits a surcharge into net and tax.
    const QString text = pdfPages(copiesUi.pdfFiles[0]).value(1);
    for (const char* expected : {"Invoice", "ACME Trading", "Telephone: 0113 496 0000", "ATTN: Jo", "Buyer Ltd", "Leeds",
                                 "Barcode No:", "DELL", "LATITUDE", "50.00", "OFFICE USE: Credit Card Ring ahead",
                                 "Net:", "100.00", "VAT:", "19.25", "Surcharge:", "3.50", "Total", "129.25",
                                 "Goods remain ours until paid."})
        EXPECT_TRUE(text.contains(amountsInLocale(QLatin1String(expected)))) << expected << "\n" << text.toStdString();
    EXPECT_TRUE(text.contains(QString::number(s.invoiceNo)));
    EXPECT_TRUE(ui.messages().isEmpty() && copiesUi.messages().isEmpty());
}

TEST_F(InvoicePrintWindowTest, AnInvoiceWithoutLinesIsNotPrinted)
{
    // Built by hand from an order and an invoice, because sale() would add two lines.
    const qint64 o = inv.order("C1");
    const auto r = inv.invoice(o, "C1", at(5));
    auto* w = open();
    openInvoice(w, r.invoiceNo);
    click(w, "cbtPrint");
    EXPECT_EQ(ui.messages(), QStringList{"Cannot find items!"});
    // The lines are checked before anything is shown, so neither the printer dialog nor a report
    // window has appeared.
    EXPECT_EQ(ui.count("print"), 0);
    EXPECT_EQ(ui.count("report"), 0);
}

// Print shows the invoice in a report window of its normal size that stays open beside the
// invoice window, and prints the copies chosen in the printer dialog, each whole.
TEST_F(InvoicePrintWindowTest, PrintShowsTheInvoiceAndPrintsTheCopiesChosen)
{
    const auto s = inv.sale("C1", at(5));
    auto* w = open();
    openInvoice(w, s.invoiceNo);
    ui.answerPrint(true, 3);
    click(w, "cbtPrint");
    ASSERT_TRUE(ui.messages().isEmpty()) << ui.messages().join(" | ").toStdString();
    ASSERT_EQ(ui.reports.size(), 1);
    // The reference points into ui.reports, so it holds only while no further report is added to
    // that list.
    const ScriptedUi::ShownReport& shown = ui.reports[0];
    EXPECT_EQ(shown.state, ui::ReportState::Normal);
    ASSERT_TRUE(shown.window);
    EXPECT_TRUE(shown.window->isVisible());
    EXPECT_FALSE(shown.window->isModal());
    EXPECT_FALSE(shown.window->windowState().testFlag(Qt::WindowMaximized));
    const QStringList onScreen = pdfPages(shown.pdf);
    ASSERT_EQ(onScreen.size(), 1) << "the window shows one copy";
    EXPECT_TRUE(onScreen[0].contains(QString::number(s.invoiceNo)));

    ASSERT_EQ(ui.pdfFiles.size(), 1);
    const QStringList printed = pdfPages(ui.pdfFiles[0]);
    // Copies come out as pages of a single file, three for the three chosen, while the window
    // above shows just one.
    ASSERT_EQ(printed.size(), 3);
    for (const QString& copy : printed)
        EXPECT_TRUE(copy.contains(QString::number(s.invoiceNo)) && copy.contains(QLatin1String("ACME Trading")));
    keptPictures::keep(shown.window, QStringLiteral("invoice-report-window"));
}

// One report window at a time: the next Print closes the last one before it looks at the
// invoice, also when the dialog is then cancelled; closing the invoice window closes it too.
TEST_F(InvoicePrintWindowTest, TheNextPrintClosesTheReportWindowOfTheLast)
{
    const auto a = inv.sale("C1", at(5));
    const auto b = inv.sale("C1", at(6));
    auto* w = open();
    openInvoice(w, a.invoiceNo);
    // Two answers for three clicks: the third finds none, which counts as a cancelled dialog.
    ui.answerPrint(true).answerPrint(true);
    click(w, "cbtPrint");
    ASSERT_EQ(ui.reports.size(), 1);
    // A QPointer turns null when its window is deleted. The checks below therefore accept a report
    // window that was destroyed as well as one that was only hidden.
    const QPointer<QWidget> first = ui.reports[0].window;
    ASSERT_TRUE(first);

    // Opened straight over the first invoice, without Close in between.
    openInvoice(w, b.invoiceNo);
    click(w, "cbtPrint");
    ASSERT_EQ(ui.reports.size(), 2);
    EXPECT_TRUE(!first || !first->isVisible());
    const QPointer<QWidget> second = ui.reports[1].window;
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->isVisible());
    EXPECT_TRUE(pdfText(ui.reports[1].pdf).contains(QString::number(b.invoiceNo)));

    click(w, "cbtPrint");  // the printer dialog cancelled
    EXPECT_EQ(ui.reports.size(), 2);
    // No new report was made, yet the old one is gone, so it was closed before the dialog was
    // answered.
    EXPECT_TRUE(!second || !second->isVisible());

    ui.answerPrint(true);
    click(w, "cbtPrint");
    ASSERT_EQ(ui.reports.size(), 3);
    const QPointer<QWidget> third = ui.reports[2].window;
    w->close();
    EXPECT_TRUE(!third || !third->isVisible());
}

TEST_F(InvoicePrintWindowTest, TheSelectedInvoicesPrintOneATickAndTheEndIsSaid)
{
    const auto a = inv.sale("C1", at(2));
    const auto b = inv.sale("C1", at(3));
    const qint64 bare = inv.order("C1");
    const auto c = inv.invoice(bare, "C1", at(4));  // no lines
    auto* w = open();
    list(w)->selectAll();
    ui.answerPrint(true);
    click(w, "cbtPrintPending");
    auto* timer = w->findChild<QTimer*>("printSelTimer");
    ASSERT_TRUE(timer && timer->isActive());
    EXPECT_EQ(timer->interval(), 2000);
    // Each tick deals with one invoice. Firing the signal directly runs the connected code at
    // once, so the test need not wait two seconds for each of the three.
    for (int i = 0; i < 3; ++i)
        QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
    EXPECT_FALSE(timer->isActive());
    EXPECT_FALSE(ui.busy());
    ASSERT_EQ(ui.messages().size(), 1);
    // An invoice that cannot be printed does not stop the run. It counts in the total of three and
    // is named at the end with its reason.
    EXPECT_EQ(ui.messages()[0],
              QStringLiteral("2 of 3 invoices printed.\r\nNot printed: %1 (Cannot find items!)").arg(c.invoiceNo));
    const QFileInfo chosen(ui.pdfFiles.value(0));
    for (qint64 n : {a.invoiceNo, b.invoiceNo}) {
        // Every invoice gets its own file beside the one chosen: out.pdf and invoice 7 would give
        // out-7.pdf.
        const QString file = chosen.dir().filePath(QStringLiteral("%1-%2.pdf").arg(chosen.completeBaseName()).arg(n));
        EXPECT_TRUE(pdfText(file).contains(QStringLiteral("Invoice Number"))) << file.toStdString();
    }
    // The pair of zeros as the last entry shows that the progress display is not left standing at
    // the final invoice.
    EXPECT_EQ(ui.progress.last(), qMakePair(0, 0));
}

// A header sort moves the invoices under the user's selection: Print Selected prints the invoice
// the user selected, not the one the sort put at its row.
TEST_F(InvoicePrintWindowTest, AfterAHeaderSortPrintSelectedPrintsTheInvoiceSelected)
{
    const auto a = inv.sale("C1", at(2));
    const auto b = inv.sale("C1", at(3));
    const auto c = inv.sale("C1", at(4));
    auto* w = open();
    ASSERT_EQ(listed(w), (QList<qint64>{c.invoiceNo, b.invoiceNo, a.invoiceNo}));
    // Row 2 is invoice a in the order just checked. After the sort the same row holds c, so a
    // selection remembered by row number would print the wrong one.
    list(w)->selectRowIndex(2);
    QHeaderView* header = list(w)->horizontalHeader();
    const int numberColumn = list(w)->rows()->columnIndex(QStringLiteral("Invoice_No"));
    // The click lands five pixels inside the section's left edge. The position is asked of the
    // header, so it stays right if the columns are moved or widened.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(numberColumn) + 5, 5));
    ASSERT_EQ(listed(w), (QList<qint64>{a.invoiceNo, b.invoiceNo, c.invoiceNo}));

    ui.answerPrint(true);
    click(w, "cbtPrintPending");
    auto* timer = w->findChild<QTimer*>("printSelTimer");
    ASSERT_TRUE(timer && timer->isActive());
    // One tick is enough, as only one invoice is selected.
    QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
    EXPECT_EQ(ui.messages(), QStringList{"1 of 1 invoices printed."});
    const QFileInfo chosen(ui.pdfFiles.value(0));
    auto printed = [&](qint64 n) {
        return chosen.dir().filePath(QStringLiteral("%1-%2.pdf").arg(chosen.completeBaseName()).arg(n));
    };
    const QString text = pdfText(printed(a.invoiceNo));
    EXPECT_TRUE(text.contains(QStringLiteral("Invoice Number")) && text.contains(QString::number(a.invoiceNo)))
        << text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(printed(c.invoiceNo)));
}

// Every amount of the e-mailed invoice carries the currency of its sales order, as the printed
// invoice names it: the pound sign for pounds and for an order that stores no currency, else the
// currency's code.
struct MailedCurrency {
    const char* name;
    QVariant currency;
    const char* mark;  // as the file holds it (Windows-1252)
};

class InvoiceEmailCurrency : public InvoiceWindowTest, public ::testing::WithParamInterface<MailedCurrency> {};

TEST_P(InvoiceEmailCurrency, MarksEveryAmountWithTheOrdersCurrency)
{
    QTemporaryDir out;
    rows.insert("company_details", {{"Name", "ACME"}});
    rows.contact("C1", "Customer", {{"Account_Name", "Buyer"}, {"Email", "buyer@example.com"}});
    const auto s = inv.sale("C1", at(5), {{"Currency", GetParam().currency}});
    const QString path = out.filePath("inv.html");
    auto* w = open();
    openInvoice(w, s.invoiceNo);
    ui.answerFile(path).answer(ui::Answer::No).answer(ui::Answer::No);
    click(w, "cbtEmail");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray html = f.readAll();
    // Two lines of a price and a value each, then the sub total, carriage, card charge, VAT and total.
    EXPECT_EQ(html.count(QByteArray("<FONT size=2>") + GetParam().mark), 9);
    // Counts the pound sign wherever it stands, which also catches one left in front of an amount
    // in another currency or elsewhere in the document.
    EXPECT_EQ(html.count('\xA3'), QByteArray(GetParam().mark) == "\xA3" ? 9 : 0);
}

// A stored code keeps its small letters, so usd is not turned into USD.
INSTANTIATE_TEST_SUITE_P(Orders, InvoiceEmailCurrency,
                         ::testing::Values(MailedCurrency{"Pounds", QStringLiteral("GBP"), "\xA3"},
                                           MailedCurrency{"NoneStored", QVariant(), "\xA3"},
                                           MailedCurrency{"Euros", QStringLiteral("EUR"), "EUR "},
                                           MailedCurrency{"DollarsInSmallLetters", QStringLiteral("usd "), "usd "}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
