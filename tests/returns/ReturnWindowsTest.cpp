/*
 * Drives the returns record and new credit windows as a user would, by clicks, typed text and
 * queued answers, and then checks the boxes, the messages and the database rows. The fixture seeds
 * one customer, a tax code and a billed sale of two lines, and puts in a navigator that really
 * opens the windows under test but only records the crossings leading out of them. Questions are
 * modal, so a test queues its answers before the click that raises them. Windows delete themselves
 * late, so deferred deletes are delivered by hand before a test looks for a closed window.
 */
#include "core/Money.h"
#include "core/Quantity.h"
#include "returns/ReturnRows.h"
#include "returns/windows/NewCreditWindow.h"
#include "returns/windows/ReturnDetailsWindow.h"
#include "returns/windows/ReturnWindows.h"
#include "support/AppFixture.h"
#include "support/Child.h"
#include "support/KeptPictures.h"
#include "support/TestIsolation.h"
#include "ui/RowSetModel.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// The crossings to the other returns and credit windows, as the return windows make them.
class RecordingNavigator : public AppNavigator {
public:
    using AppNavigator::AppNavigator;
    // Crossings in the order they were made, one line of text for each. Tests compare the whole
    // list, so an unexpected crossing fails them as surely as a missing one.
    QStringList calls;
    // The overrides do not call the base, so no further window opens and nothing prints. The
    // openings that are not overridden, such as openNewReturn, keep the base behaviour.
    void openReturnedUnit(qint64 n, const QString& barcode) override { calls << QStringLiteral("unit %1 %2").arg(n).arg(barcode); }
    void refreshReturnsList() override { calls << QStringLiteral("returns list"); }
    void printCreditNote(QWidget*, qint64 n, bool withItems) override
    {
        calls << QStringLiteral("credit note %1%2").arg(n).arg(withItems ? " with items" : "");
    }
    void printReturnDetails(QWidget*, qint64 n) override { calls << QStringLiteral("return details %1").arg(n); }
};

// The sale has U1, a single unit at 100.00, and M1, a multi-item line of 5 at 50.00. With tax at
// 17.5 and a starting balance of -500.00, these are the figures behind the expected totals in the
// tests.
class ReturnWindows : public AppFixture {
protected:
    RecordingNavigator nav{ctx};
    ReturnRows r{rows};
    ReturnRows::Sale sale;

    void SetUp() override
    {
        AppFixture::SetUp();
        // The recorder has to be in the context before a test opens a window; a crossing made
        // through another navigator would not reach nav.calls.
        ctx.navigator = &nav;
        registerReturnWindows(ctx);
        as(true);
        rows.contact("C1", "Customer", {{"Account_Name", "Brightside Ltd"}, {"Balance", "-500.00"}});
        rows.contact("S1", "Supplier");
        rows.setting("Tax_Code", "T1", "17.5");
        // The contact and tax rows are inserted before the cache is asked for them, so that what
        // it loads here can include them.
        cache.getContacts();
        cache.getTaxCodes();
        sale = r.sale("C1");
        r.sold(sale, "U1", {{"Fault_Report", "SCRATCHED LID"}});
        r.sold(sale, "M1", {{"Multi_Item", "TRUE"}, {"Quantity", 5}, {"Sales_Price", "50.00"}, {"Model_Name", "OPTIPLEX"}});
        r.billed(sale, "U1", "100.00");
        r.billed(sale, "M1", "50.00", 5);
    }
    void TearDown() override
    {
        // Windows are unloaded here, while nav and r still exist: members of this class are
        // destroyed before those of AppFixture.
        windows.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Both users hold the same two rights, so a test that switches between them varies only the
    // name and the administrator flag.
    void as(bool admin)
    {
        ctx.session.currentUser = admin ? QStringLiteral("BOSS") : QStringLiteral("ANN");
        ctx.session.adminUser = admin;
        ctx.session.heldRights = int(Right::Returns) | int(Right::Credits);
    }
    // Null when no returns record is open, which the crediting test relies on to show that the
    // window has gone.
    ReturnDetailsWindow* record() { return windows.find<ReturnDetailsWindow>(kReturnRecordName); }
    static QString box(QWidget* w, const char* name) { return child<QLineEdit>(w, name)->text(); }
    static void click(QWidget* w, const char* name) { QTest::mouseClick(child<QAbstractButton>(w, name), Qt::LeftButton); }
    static DataGrid* units(QWidget* w) { return child<DataGrid>(w, "ItemsGrd"); }
    // The fault box, when it comes up, gets `fault` typed and OK (or is closed without OK).
    static void answerFault(std::optional<QString> fault)
    {
        // Waits for the box to come up (the click itself may run the event loop first); one that
        // never comes is not waited for beyond the test.
        auto* timer = new QTimer(testisolation::armedByThisTest());
        timer->setInterval(5);
        // The timer and the answer are captured by value because answerFault returns before the
        // box exists; the lambda runs later, from the event loop of the modal box.
        QObject::connect(timer, &QTimer::timeout, [timer, fault] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // No dialog yet: the timer keeps running and looks again 5 ms later.
            if (!box)
                return;
            // Stopped before the box is touched, so that a tick during the work below cannot
            // answer a second time. It is deleted later because this code is running from its own
            // signal.
            timer->stop();
            timer->deleteLater();
            EXPECT_EQ(box->objectName(), "frmFault");
            EXPECT_EQ(box->windowTitle(), "Fault Report");
            // No value means closing without OK, while an empty string means OK with nothing
            // typed. Either way the box must be closed, or the click that opened it would never
            // return.
            if (!fault) {
                box->reject();
                return;
            }
            box->findChild<QPlainTextEdit*>("txtFaultReport")->setPlainText(*fault);
            keptPictures::keep(box, QStringLiteral("records-fault"));
            box->findChild<QPushButton*>("OKButton")->click();
        });
        timer->start();
    }
    // For a unit that raises only the barcode question and the fault box. Both answers are set up
    // first, since the click does not return until the questions are over. A multi-item line also
    // asks a quantity, so those tests queue their answers themselves.
    void scan(QWidget* w, const QString& barcode, std::optional<QString> fault)
    {
        ui.answerInput(barcode);
        answerFault(fault);
        click(w, "cbtScan");
    }
    void picture(QWidget* w, const QString& name) { keptPictures::keep(w, QStringLiteral("records-") + name); }
};

TEST_F(ReturnWindows, ANewReturnOpensNumberedWithItsRmaAndAnEmptyGrid)
{
    nav.openNewReturn();
    auto* w = record();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Returns Record");
    // The return has its number, and a stored Pending row, as soon as the window opens and before
    // anything is scanned.
    const qint64 n = w->currentReturnNum();
    ASSERT_GT(n, 0);
    EXPECT_EQ(box(w, "txtReturnNo"), QString::number(n));
    EXPECT_EQ(box(w, "txtRMA"), QString::number(n));
    EXPECT_EQ(box(w, "txtEngineer"), "BOSS");
    EXPECT_FALSE(box(w, "txtReturnDate").isEmpty());
    // The customer can be picked from the combo until a unit is booked; the booking then fixes the
    // customer and a text box takes the combo's place. The list counts 1 because S1 is a supplier
    // and only C1 is a customer.
    EXPECT_TRUE(child<QComboBox>(w, "cboCust")->isVisible());
    EXPECT_FALSE(child<QLineEdit>(w, "txtCustomer")->isVisible());
    EXPECT_EQ(child<QComboBox>(w, "cboCust")->count(), 1);
    EXPECT_EQ(units(w)->rows()->rowCount(), 0);
    EXPECT_FALSE(units(w)->horizontalHeader()->isVisible());
    EXPECT_EQ(rows.valueOf("return_s", "Return_No", n, "Status").toString(), "Pending");
}

// A returned quantity more than a count holds is said in words and asked again; nothing is
// booked while the question is cancelled.
TEST_F(ReturnWindows, AReturnedQuantityBeyondTheCountColumnIsSaidAndAskedAgain)
{
    nav.openNewReturn();
    auto* w = record();
    ASSERT_NE(w, nullptr);
    // Answers are used in order: the barcode, a quantity too large to hold, then a cancel when the
    // quantity is asked again. That makes the three inputs counted below.
    ui.answerInput(QStringLiteral("M1")).answerInput(QStringLiteral("99999999999")).answerInput(std::nullopt);
    click(w, "cbtScan");
    EXPECT_EQ(ui.messages(), QStringList{quantity::tooLargeMessage()});
    EXPECT_EQ(ui.count("input"), 3);
    EXPECT_EQ(units(w)->rows()->rowCount(), 0);
    EXPECT_EQ(rows.count("returned_items"), 0);
}

// The road of a return: two units booked (one a multi-item line), credited with carriage, the
// credit note printed, the return complete and the balance raised by the gross.
TEST_F(ReturnWindows, UnitsAreBookedByScanningAndTheReturnIsCreditedInOneAction)
{
    nav.openNewReturn();
    auto* w = record();
    ASSERT_NE(w, nullptr);
    const qint64 n = w->currentReturnNum();
    // Typed in lower case on purpose: the unit is still found, and is later reported as U1.
    scan(w, "u1", QStringLiteral("NO POWER"));
    // The word "two" is not a number, so the quantity is asked again and the 2 is taken.
    ui.answerInput(QStringLiteral("M1")).answerInput(QStringLiteral("two")).answerInput(QStringLiteral("2"));
    // OK with an empty fault still books the unit, with a message that it will not be marked as
    // faulty.
    answerFault(QString());
    click(w, "cbtScan");
    EXPECT_TRUE(ui.saw("This machine will not be marked as Faulty"));
    ASSERT_EQ(units(w)->rows()->rowCount(), 2);
    EXPECT_EQ(units(w)->rows()->value(1, "Quantity").toLongLong(), 2);
    EXPECT_EQ(box(w, "txtCustomerNo"), "C1");
    EXPECT_EQ(box(w, "txtCustomer"), "Brightside Ltd");
    EXPECT_TRUE(child<QLineEdit>(w, "txtCustomer")->isVisible());
    EXPECT_FALSE(child<QComboBox>(w, "cboCust")->isVisible());
    EXPECT_EQ(box(w, "txtSalesPerson"), "ANN");
    EXPECT_EQ(box(w, "txtInvoiceNo"), QString::number(sale.invoice));
    picture(w, "return-record");

    // The click goes to the viewport because that is where a Qt item view receives its mouse
    // events, and visualRect gives viewport coordinates.
    QTest::mouseClick(units(w)->viewport(), Qt::LeftButton, {}, units(w)->visualRect(units(w)->model()->index(0, 0)).center());
    // The fault recorded at the sale comes first and the one typed at the scan follows it
    // directly, with no separator.
    EXPECT_EQ(child<QPlainTextEdit>(w, "txtFault")->toPlainText(), "SCRATCHED LIDNO POWER");
    emit units(w)->rowDoubleClicked(0);
    EXPECT_EQ(nav.calls.last(), QStringLiteral("unit %1 U1").arg(n));

    ui.answer(ui::Answer::Yes).answerInput(QStringLiteral("10"));
    click(w, "cbtCredit");
    auto credit = t->selectRaw("SELECT Credit_No, Gross FROM credits WHERE Return_No = ?", {n});
    ASSERT_EQ(credit->size(), 1);
    // U1 at 100.00, two of M1 at 50.00 and carriage of 10.00 make 210.00; 17.5% tax adds 36.75,
    // giving 246.75.
    EXPECT_EQ(Money::fromVariant(credit->value(0, "Gross")).toString2(), "246.75");
    // Skips the unit crossing made by the double click above, leaving the credit note as the only
    // crossing of the crediting itself.
    EXPECT_EQ(nav.calls.mid(1),
              QStringList{QStringLiteral("credit note %1 with items").arg(credit->value(0, "Credit_No").toLongLong())});
    EXPECT_EQ(rows.valueOf("return_s", "Return_No", n, "Status").toString(), "Complete");
    auto balance = t->selectRaw("SELECT Balance FROM contacts WHERE Account_No = 'C1'");
    // -500.00 raised by the gross of 246.75.
    EXPECT_EQ(Money::fromVariant(balance->value(0, "Balance")).toString2(), "-253.25");
    // A window closed with deleteLater stays findable until its deferred delete is delivered, and
    // no event loop runs here to do that.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(record(), nullptr);
}

TEST_F(ReturnWindows, CancellingAnyQuestionOfTheBookingWritesNothing)
{
    nav.openNewReturn();
    auto* w = record();
    ASSERT_NE(w, nullptr);
    scan(w, "U1", std::nullopt);                    // the fault box closed without OK
    ui.answerInput(QStringLiteral("M1")).answerInput(std::nullopt);
    click(w, "cbtScan");                            // the quantity cancelled: no fault box comes
    // Here 0 answers the barcode question, not the quantity. It ends the scan silently: the only
    // message expected below is the one for NOPE.
    ui.answerInput(QStringLiteral("0"));
    click(w, "cbtScan");
    ui.answerInput(QStringLiteral("NOPE"));
    click(w, "cbtScan");
    EXPECT_EQ(ui.messages(), QStringList{"This Unit was not found in the Sold items database!"});
    EXPECT_EQ(ui.lastMessage()->title, "Invalid Unit");
    EXPECT_EQ(rows.count("returned_items"), 0);
    // A booking fills in the customer from the sale, so a null here shows that the header was left
    // alone as well as the items.
    EXPECT_TRUE(rows.valueOf("return_s", "Return_No", w->currentReturnNum(), "Customer_No").isNull());
}

TEST_F(ReturnWindows, AStoredReturnShowsItsHeaderAndTheButtonsItsStatusAllows)
{
    const qint64 pending = r.pendingReturn({{"Customer_No", "C1"}, {"Sales_Order_No", sale.order}, {"RMA_No", 5}});
    rows.insert("returned_items", {{"Return_No", pending}, {"Barcode_No", "U1"}, {"Quantity", 1}});
    const qint64 done = r.pendingReturn({{"Status", "Complete"}, {"Notes", "Boxed"}});
    // Set before the record opens. ANN holds the Credits right but is no administrator, and the
    // credit button is shown to her disabled.
    as(false);
    nav.openReturnRecord(pending);
    auto* w = record();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(box(w, "txtRMA"), "5");
    EXPECT_EQ(box(w, "txtCustomer"), "Brightside Ltd");
    EXPECT_EQ(box(w, "txtSalesPerson"), "ANN");
    EXPECT_EQ(box(w, "txtInvoiceNo"), QString::number(sale.invoice));
    // A return without notes shows this hint in the notes box itself.
    EXPECT_EQ(child<QPlainTextEdit>(w, "txtNotes")->toPlainText(), "(Click Save button after editing Notes)");
    EXPECT_EQ(units(w)->rows()->rowCount(), 1);
    EXPECT_TRUE(child<QPushButton>(w, "cbtScan")->isVisible());
    EXPECT_FALSE(child<QPushButton>(w, "cbtCredit")->isEnabled());

    nav.openReturnRecord(done);
    // The same window is reused for the second return, so the RMA number and the grid rows of the
    // first must be cleared, not merely overwritten.
    EXPECT_EQ(record(), w);
    EXPECT_EQ(box(w, "txtRMA"), "");
    EXPECT_EQ(units(w)->rows()->rowCount(), 0);
    EXPECT_EQ(child<QPlainTextEdit>(w, "txtNotes")->toPlainText(), "Boxed");
    for (const char* hidden : {"cbtScan", "cbtCredit", "cbtComplete", "cbtSave", "cbtUpdate"})
        EXPECT_FALSE(child<QPushButton>(w, hidden)->isVisible()) << hidden;
    for (const char* shown : {"cmdPrint", "cbtClose"})
        EXPECT_TRUE(child<QPushButton>(w, shown)->isVisible()) << shown;
    click(w, "cmdPrint");
    EXPECT_EQ(nav.calls, QStringList{QStringLiteral("return details %1").arg(done)});
}

TEST_F(ReturnWindows, TheHeaderIsSavedTheRmaSetTheDateCorrectedAndTheReturnCompleted)
{
    const qint64 n = r.pendingReturn({{"Sales_Order_No", sale.order}});
    nav.openReturnRecord(n);
    auto* w = record();
    ASSERT_NE(w, nullptr);
    child<QPlainTextEdit>(w, "txtRetAddress")->setPlainText("Unit 4, Dock Road");
    click(w, "cbtSave");
    EXPECT_EQ(rows.valueOf("return_s", "Return_No", n, "return_address").toString(), "Unit 4, Dock Road");
    // The hint shown in the empty notes box must not be saved as if it were a note.
    EXPECT_TRUE(rows.valueOf("return_s", "Return_No", n, "Notes").isNull());
    // Saving the header must keep the fields it does not edit, such as the order the return
    // belongs to.
    EXPECT_EQ(rows.valueOf("return_s", "Return_No", n, "Sales_Order_No").toLongLong(), sale.order);

    child<QLineEdit>(w, "txtRMA")->setText("R-9");
    click(w, "cbtUpdate");
    EXPECT_EQ(ui.messages().value(0), "The RMA number must be a whole number.");
    child<QLineEdit>(w, "txtRMA")->setText("900");
    click(w, "cbtUpdate");
    EXPECT_EQ(rows.valueOf("return_s", "Return_No", n, "RMA_No").toLongLong(), 900);

    // February has no 31st, so the first answer is refused with a message. The second is read day
    // first: 01/04/2026 is stored as 2026-04-01.
    ui.answerInput(QStringLiteral("31/02/2026")).answerInput(QStringLiteral("01/04/2026"));
    QTest::mouseDClick(child<QLineEdit>(w, "txtReturnDate"), Qt::LeftButton);
    EXPECT_EQ(ui.messages().value(1), "\"31/02/2026\" is not a date. Please enter the date as dd/mm/yyyy.");
    QTest::mouseDClick(child<QLineEdit>(w, "txtReturnDate"), Qt::LeftButton);
    EXPECT_EQ(box(w, "txtReturnDate"), "01/04/2026");
    EXPECT_TRUE(rows.valueOf("return_s", "Return_No", n, "Return_Date").toString().startsWith("2026-04-01"));

    click(w, "cbtComplete");
    EXPECT_EQ(rows.valueOf("return_s", "Return_No", n, "Status").toString(), "Complete");
    EXPECT_FALSE(child<QPushButton>(w, "cbtScan")->isVisible());
    // Completing leaves the window open and makes no crossing; the list is refreshed through the
    // navigator only when Close is clicked.
    EXPECT_TRUE(nav.calls.isEmpty()) << "the returns list hears of it from the work that completed it";
    click(w, "cbtClose");
    EXPECT_EQ(nav.calls, QStringList{"returns list"});
}

TEST_F(ReturnWindows, TheMiscellaneousCreditIsWrittenOnlyByAdd)
{
    nav.openNewCredit();
    auto* w = windows.find<NewCreditWindow>(kNewCreditName);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Credit Note");
    auto* combo = child<QComboBox>(w, "cboCust");
    EXPECT_EQ(combo->count(), 1);
    // The one customer is listed but not preselected, so Add without a choice is refused and
    // writes nothing.
    EXPECT_EQ(combo->currentText(), "");
    click(w, "cbtAdd");
    EXPECT_EQ(ui.messages(), QStringList{"Customer cannot be empty!"});
    EXPECT_EQ(ui.lastMessage()->icon, ui::Icon::Exclamation);
    EXPECT_EQ(rows.count("credits"), 0);

    // The account number is typed into the combo instead of being picked from its list.
    combo->setEditText("C1");
    child<QLineEdit>(w, "txtAmount")->setText("100");
    child<QLineEdit>(w, "txtDescrip")->setText("Goodwill");
    picture(w, "new-credit");
    click(w, "cbtAdd");
    auto credit = t->selectRaw("SELECT Gross, Status FROM credits");
    ASSERT_EQ(credit->size(), 1);
    // The amount typed is net: 100.00 plus 17.5% tax is 117.50.
    EXPECT_EQ(Money::fromVariant(credit->value(0, "Gross")).toString2(), "117.50");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(windows.find(kNewCreditName), nullptr);

    // Opened again and closed without Add: the count stays at the one credit already written.
    nav.openNewCredit();
    click(windows.find(kNewCreditName), "cbtClose");
    EXPECT_EQ(rows.count("credits"), 1);
}

}  // namespace
