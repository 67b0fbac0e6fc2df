// The despatch windows as a despatcher uses them: the list, claiming, the items window, the
// scanning dialog, completion and part despatch, and the despatch details of a unit.
#include "DespatchFixture.h"
#include "fulfilment/windows/DespatchDetailsWindow.h"
#include "fulfilment/windows/DespatchItemsWindow.h"
#include "fulfilment/windows/DespatchListWindow.h"
#include "support/ListRead.h"
#include "fulfilment/windows/DespatchScanDialog.h"
#include "fulfilment/windows/DespatchWindows.h"
#include "stock/windows/StockWindows.h"
#include "support/AppFixture.h"
#include "support/Child.h"
#include "support/KeptPictures.h"
#include "support/TypedKeys.h"
#include "ui/RowSetModel.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>

namespace {

// Drives the real windows against a test database, with a scripted user interface answering their
// questions. Tests check both sides: what the windows show and what the tables hold afterwards.
class DespatchWindows : public AppFixture {
protected:
    // Lists the tax code as soon as the test object is built, before SetUp. The database it uses
    // belongs to the base class and therefore exists by then.
    DespatchFixture f{t.db()};
    qint64 line = 0;
    qint64 order = 0;
    qint64 despatchNo = 0;

    void SetUp() override
    {
        AppFixture::SetUp();
        // ANNA holds the despatch right but is no administrator; the override test replaces this
        // session with one that is.
        ctx.session = DespatchFixture::user("ANNA");
        registerDespatchWindows(ctx);
        // The opening balance of 1000.00 is what the later balance checks count from. The order's
        // gross of 240.00 differs from what its units bill, which makes it visible which of the
        // two was charged.
        f.customer("C001", "1000.00");
        line = f.rows().stockLine();
        order = f.order("C001", "240.00");
        despatchNo = f.despatchOf(order, "C001");
    }

    static void click(QWidget* w, const char* name) { QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton); }

    // Waits until the rows have been read, because the grid cannot be searched for a despatch
    // before that.
    DespatchListWindow* openList()
    {
        auto* list = qobject_cast<DespatchListWindow*>(windows.open(kDespatchListName));
        EXPECT_NE(list, nullptr);
        untilListed(list);
        return list;
    }
    // Opens the list's row of the despatch, as a double-click does.
    DespatchItemsWindow* openDespatch(qint64 number)
    {
        // The row is found by despatch number, since several tests have more than one despatch in
        // the list. Null comes back when no items window is loaded afterwards, for instance after
        // a refused claim.
        DespatchListWindow* list = openList();
        DataGrid* g = child<DataGrid>(list, "DespatchListGrd");
        for (int r = 0; r < g->rows()->rowCount(); ++r)
            if (g->rows()->value(r, "Despatch_No").toLongLong() == number)
                list->openRow(r);
        return windows.find<DespatchItemsWindow>(kDespatchItemsName);
    }
    // Reads one column from the grid's model from top to bottom, so comparisons also check the
    // order of the rows.
    static QStringList column(DataGrid* g, int c)
    {
        QStringList out;
        for (int r = 0; r < g->rows()->rowCount(); ++r)
            out << g->rows()->value(r, c).toString();
        return out;
    }
    // Types a code as a keyboard-wedge scanner does: its characters, then Enter.
    static void scan(QWidget* target, const QString& code)
    {
        // The keys go to the widget as real key events, so the dialog's own handling of typed
        // characters is tested and not just its matching.
        QTest::keyClicks(target, code);
        QTest::keyClick(target, Qt::Key_Return);
    }
    QString unitStatus(const QString& barcode)
    {
        return f.value("SELECT Status FROM stock_items WHERE Barcode_No = ?", {barcode}).toString();
    }
    // Null as long as nobody has claimed the despatch.
    QVariant despatcher(qint64 d) { return f.value("SELECT Despatcher FROM despatch WHERE Despatch_No = ?", {d}); }
};

// Follows a claim through its whole life: opening the despatch writes the user's name into the
// row, and closing the window without completing clears it again.
TEST_F(DespatchWindows, OpeningAPendingDespatchClaimsItAndShowsItsUnits)
{
    f.unitOn(line, order, despatchNo, "U1", true);
    f.unitOn(line, order, despatchNo, "U2", false);

    DespatchItemsWindow* items = openDespatch(despatchNo);
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(despatcher(despatchNo).toString(), "ANNA");
    EXPECT_EQ(items->windowTitle(), "Pending");
    EXPECT_EQ(child<QLineEdit>(items, "txtDespatcher")->text(), "ANNA");
    EXPECT_EQ(child<QLineEdit>(items, "txtSalesOrderNo")->text(), QString::number(order));
    EXPECT_EQ(child<QLineEdit>(items, "txtCustomerNo")->text(), "C001");
    // The fixture's despatch row has no date, so the window must supply one; the test asks just
    // that the field is filled.
    EXPECT_FALSE(child<QLineEdit>(items, "txtDespatchDate")->text().isEmpty());
    // Override is for administrators, and ANNA is none.
    EXPECT_TRUE(child<QPushButton>(items, "cbtOverride")->isHidden());
    EXPECT_EQ(column(child<DataGrid>(items, "DesBatchItemsGrd"), 0), QStringList({"U1", "U2"}));
    keptPictures::keep(items, QStringLiteral("despatch-items"));

    click(items, "cbtClose");
    EXPECT_TRUE(despatcher(despatchNo).isNull()) << "closing gives the claim back";
}


// A line without a barcode: the look-up asks for the code and opens what the answer names.
TEST_F(DespatchWindows, ADoubleClickOnALineWithoutABarcodeHasTheLookUpAskForTheCode)
{
    // The unit card opened at the end belongs to the stock windows, which SetUp does not register.
    registerStockWindows(ctx);
    f.unitOn(line, order, despatchNo, "", false);
    f.unitOn(line, order, despatchNo, "U2", false);
    DespatchItemsWindow* items = openDespatch(despatchNo);
    ASSERT_NE(items, nullptr);
    auto* grid = child<DataGrid>(items, "DesBatchItemsGrd");
    // Found by the content of its first column, so the test does not depend on where the grid
    // sorts such a line.
    const int row = int(column(grid, 0).indexOf(""));
    ASSERT_GE(row, 0);
    ui.answerInput(QStringLiteral("U2"));
    // visualRect gives coordinates within the viewport, and the viewport is what receives mouse
    // events in an item view, so the clicks below are sent there and not to the grid itself.
    const QRect r = grid->visualRect(grid->rows()->index(row, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    ASSERT_EQ(ui.count("input"), 1);
    EXPECT_EQ(ui.asked.last().text, "Scan the Unit's Barcode or Type in the Serial Number");
    EXPECT_EQ(ui.asked.last().title, "Lookup Item");
    EXPECT_TRUE(windows.isLoaded(kUnitCardName));
}

TEST_F(DespatchWindows, AnotherUsersClaimIsRefusedWithItsName)
{
    // The claim is written straight to the table, as if BOB had opened the despatch elsewhere.
    t->selectRaw("UPDATE despatch SET Despatcher = 'BOB' WHERE Despatch_No = ?", {despatchNo});
    DespatchItemsWindow* items = openDespatch(despatchNo);
    // Both outcomes count as refused: the window was not left loaded, or it is loaded but not
    // shown.
    EXPECT_TRUE(items == nullptr || !items->isVisible());
    EXPECT_TRUE(ui.saw("This Sales Order is being processed by BOB"));
    EXPECT_EQ(despatcher(despatchNo).toString(), "BOB");
}

TEST_F(DespatchWindows, ScanningListsEachUnitOnceAndCompleteMarksThemPicked)
{
    f.unitOn(line, order, despatchNo, "U1", false);
    f.unitOn(line, order, despatchNo, "U2", false);
    // Gives a barcode that exists in stock but on another order's despatch, so the scan must be
    // refused because of the despatch and not because the code is unknown.
    const qint64 otherOrder = f.order("C001");
    f.unitOn(line, otherOrder, f.despatchOf(otherOrder, "C001"), "ELSE", false);
    DespatchItemsWindow* items = openDespatch(despatchNo);
    ASSERT_NE(items, nullptr);

    QStringList listed;
    // The click on cbtScanItems does not return until the modal dialog closes. The work inside the
    // dialog is therefore queued beforehand and runs in the dialog's own event loop; without it
    // nothing would press Complete and the test would hang.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<DespatchScanDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        QWidget* list = child<QListWidget>(dialog, "lstDespatchItems");
        scan(list, "NOPE");   // a wrong code
        scan(list, "ELSE");   // a unit of another order
        scan(list, "U1");
        scan(list, "U1");     // the same unit twice
        // Types "U3", removes the 3 and adds a 2, so the code entered is "U2". It shows that
        // Backspace corrects the code being typed.
        QTest::keyClicks(list, "U3");
        QTest::keyClick(list, Qt::Key_Backspace);
        QTest::keyClicks(list, "2");
        QTest::keyClick(list, Qt::Key_Return);
        // Copied while the dialog is still open, since Complete ends it.
        listed = dialog->listed();
        keptPictures::keep(dialog, QStringLiteral("despatch-scan"));
        click(dialog, "cbtComplete");
    });
    click(items, "cbtScanItems");

    EXPECT_EQ(listed, QStringList({"U1", "U2"}));
    EXPECT_EQ(unitStatus("U1"), "Picked");
    EXPECT_EQ(unitStatus("U2"), "Picked");
    EXPECT_EQ(unitStatus("ELSE"), "In Stock");
    EXPECT_EQ(f.value("SELECT Item_Picker FROM stock_items WHERE Barcode_No = 'U1'").toString(), "ANNA");
    // Column 7 shows the unit's status. The grid has to be read again after the dialog, or it
    // would still show "In Stock".
    EXPECT_EQ(column(child<DataGrid>(items, "DesBatchItemsGrd"), 7), QStringList({"Picked", "Picked"}));
}

// A code scanned with a blank or a no-break space at either end takes the unit of the code without
// them, by its barcode or by its line's code; a code that matches nothing is still dropped unsaid.
struct ScannedWithBlanks {
    const char* name;
    const char* before;  // UTF-8
    const char* after;
    // True types the number of the stock line, which the dialog takes like a batch code; false
    // types the barcode U1.
    bool byLineCode;
};

// Lets GoogleTest print the case by name instead of as raw bytes. It is found through the
// argument's type, so it has to stay in the same namespace as the struct.
void PrintTo(const ScannedWithBlanks& c, std::ostream* os) { *os << c.name; }

// The window fixture is already a test class, so the parameter is added as an interface rather
// than through a second test base.
class DespatchScannedWithBlanks : public DespatchWindows, public ::testing::WithParamInterface<ScannedWithBlanks> {};

TEST_P(DespatchScannedWithBlanks, TakesTheUnitOfTheCodeWithoutThem)
{
    f.unitOn(line, order, despatchNo, "U1", false);
    DespatchItemsWindow* items = openDespatch(despatchNo);
    ASSERT_NE(items, nullptr);
    // For a blank before the barcode this gives " U1", which must take the same unit as "U1".
    const QString code = QString::fromUtf8(GetParam().before) +
                         (GetParam().byLineCode ? QString::number(line) : QStringLiteral("U1")) +
                         QString::fromUtf8(GetParam().after);

    QStringList listed, said, status;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<DespatchScanDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        QWidget* list = child<QListWidget>(dialog, "lstDespatchItems");
        // Drops whatever was said while the windows opened, so that the messages read below stem
        // from the two scans.
        ui.clear();
        // Comes first so that a rejected code is also shown to leave nothing behind that would
        // spoil the next scan.
        typeKeys(list, QString::fromUtf8("\u00A0NOPE "));  // matches nothing
        QTest::keyClick(list, Qt::Key_Return);
        typeKeys(list, code);
        QTest::keyClick(list, Qt::Key_Return);
        listed = dialog->listed();
        said = ui.messages();
        click(dialog, "cbtComplete");
    });
    click(items, "cbtScanItems");

    EXPECT_EQ(listed, QStringList{"U1"});
    EXPECT_EQ(said, QStringList{});
    EXPECT_EQ(unitStatus("U1"), "Picked");
}

INSTANTIATE_TEST_SUITE_P(
    Codes, DespatchScannedWithBlanks,
    ::testing::Values(ScannedWithBlanks{"BarcodeWithABlankBefore", " ", "", false},
                      ScannedWithBlanks{"BarcodeWithABlankAfter", "", " ", false},
                      ScannedWithBlanks{"BarcodeWithANoBreakSpaceBefore", "\u00A0", "", false},
                      ScannedWithBlanks{"BarcodeWithANoBreakSpaceAfter", "", "\u00A0", false},
                      ScannedWithBlanks{"LineCodeWithABlankBefore", " ", "", true},
                      ScannedWithBlanks{"LineCodeWithABlankAfter", "", " ", true},
                      ScannedWithBlanks{"LineCodeWithANoBreakSpaceBefore", "\u00A0", "", true},
                      ScannedWithBlanks{"LineCodeWithANoBreakSpaceAfter", "", "\u00A0", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DespatchWindows, AWrongQuantityOfAMultiItemLineMarksNothing)
{
    // Units of such a line are counted rather than scanned one by one: Complete asks for the
    // quantity and compares it with the 5 stored on the unit.
    const qint64 multi = f.rows().stockLine({{"Multi_Item", "TRUE"}});
    f.unitOn(line, order, despatchNo, "U1", false);
    f.unitOn(multi, order, despatchNo, "M1", false, {{"Multi_Item", "TRUE"}, {"Quantity", 5}});
    // Built directly and not run as a modal dialog, so the clicks return at once and no timer is
    // needed. A row holds id, barcode, batch code and the picked flag; after the rows come false
    // for a sale, the despatch and a return number of 0.
    DespatchScanDialog dialog(ctx, {{f.number("SELECT id FROM stock_items WHERE Barcode_No = 'U1'"), "U1", "", false},
                                    {f.number("SELECT id FROM stock_items WHERE Barcode_No = 'M1'"), "M1", "", false}},
                              false, despatchNo, 0);
    dialog.scanCode("U1");
    dialog.scanCode("M1");
    ui.answerInput(QStringLiteral("4 boxes"));
    click(&dialog, "cbtComplete");

    // The message repeats the answer as it was typed, "4 boxes", and not a number read from it.
    EXPECT_TRUE(ui.saw("Quantities are incorrect!\r\nThere should be 5 of DELL LATITUDE not 4 boxes"));
    EXPECT_EQ(ui.asked[0].text, "Enter Quantity of DELL LATITUDE M1");
    // U1 was scanned correctly and still stays unpicked: one wrong quantity keeps the whole list
    // from being marked.
    EXPECT_EQ(unitStatus("U1"), "In Stock");
    EXPECT_EQ(unitStatus("M1"), "In Stock");

    // The dialog is still open with both units listed, so the second attempt needs just a new
    // answer and no new scans.
    ui.answerInput(QStringLiteral("5"));
    click(&dialog, "cbtComplete");
    EXPECT_EQ(unitStatus("M1"), "Picked");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// A fully picked order asks a single question, the delivery reference. The apostrophe in the
// answer must arrive in the invoice unchanged.
TEST_F(DespatchWindows, CompletingRaisesTheInvoiceWithItsReferenceAndShowsTheCompleteTab)
{
    f.unitOn(line, order, despatchNo, "U1", true);
    DespatchItemsWindow* items = openDespatch(despatchNo);
    ASSERT_NE(items, nullptr);

    ui.answerInput(QStringLiteral("O'Brien 42"));
    click(items, "cbtComplete");

    EXPECT_TRUE(ui.saw("This Order has been successfully fulfilled."));
    EXPECT_EQ(f.value("SELECT Delivery_Reference FROM invoice WHERE Sales_Order_No = ?", {order}).toString(), "O'Brien 42");
    EXPECT_EQ(f.value("SELECT Despatcher FROM despatch WHERE Despatch_No = ?", {despatchNo}).toString(), "ANNA");
    // One unit at 150.00 plus 20 % tax bills 180.00, and 1000.00 less 180.00 leaves 820.00.
    // Charging the order's gross of 240.00 instead would leave 760.00.
    EXPECT_EQ(f.balance("C001").toString2(), "820.00");
    // Completion closes the items window and turns the list to its second tab, where the finished
    // despatch now belongs.
    EXPECT_FALSE(windows.isLoaded(kDespatchItemsName));
    auto* list = windows.find<DespatchListWindow>(kDespatchListName);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(child<QTabBar>(list, "DespatchTab")->currentIndex(), 1);
    keptPictures::keep(list, QStringLiteral("despatch-list"));
}

// Runs the same despatch twice. Answering No has to leave it untouched, or the second run could
// not complete it with both units still in place.
TEST_F(DespatchWindows, UnpickedUnitsOfferAPartDespatchAndNoChangesNothing)
{
    f.unitOn(line, order, despatchNo, "U1", true);
    f.unitOn(line, order, despatchNo, "U2", false);
    DespatchItemsWindow* items = openDespatch(despatchNo);
    ASSERT_NE(items, nullptr);

    ui.answer(ui::Answer::No);
    click(items, "cbtComplete");
    EXPECT_TRUE(ui.saw("Some Items have not been Picked and Scanned yet! Do you wish to part despatch?"));
    EXPECT_EQ(f.rows().count("invoice"), 0);

    // Queued in the order they are asked for: Yes to the part despatch, Ok to the notice about the
    // remaining items, then an empty delivery reference.
    ui.answer(ui::Answer::Yes).answer(ui::Answer::Ok).answerInput(QString());
    click(items, "cbtComplete");
    EXPECT_TRUE(ui.saw("Remaining items will be entered to a new pending Despatch Record\n\nClick OK to continue"));
    EXPECT_TRUE(ui.saw("This Order has been successfully fulfilled."));
    // The new row for the remaining units is marked with "part despatch" in place of a
    // despatcher's name, which sets it apart from a despatch claimed by a user.
    EXPECT_EQ(f.number("SELECT COUNT(*) FROM despatch WHERE Status = 'Pending' AND Despatcher = 'part despatch'"), 1);
    EXPECT_EQ(unitStatus("U2"), "In Stock");
    // The invoice lists both units from the part despatch on, and bills them: 360.00.
    EXPECT_EQ(f.balance("C001").toString2(), "640.00");
}

// One of two picked units is broken, so the completion fails although U1 is in order. No invoice
// may remain and the balance must stay at 1000.00: a completion takes effect as a whole or not at
// all.
TEST_F(DespatchWindows, AFailedCompletionIsShownAndNeverReportedAsSuccess)
{
    f.unitOn(line, order, despatchNo, "U1", true);
    const qint64 broken = f.unitOn(line, order, despatchNo, "U2", true);
    t->selectRaw("UPDATE stock_items SET Category = NULL WHERE id = ?", {broken});
    DespatchItemsWindow* items = openDespatch(despatchNo);
    ASSERT_NE(items, nullptr);

    click(items, "cbtComplete");
    ASSERT_NE(ui.lastMessage(), nullptr);
    EXPECT_TRUE(ui.lastMessage()->text.startsWith("Error in DespatchItemsFrm.cbtComplete"));
    EXPECT_FALSE(ui.saw("This Order has been successfully fulfilled."));
    // The window stays open with the status unchanged, so the user can see that the despatch is
    // still pending.
    EXPECT_TRUE(items->isVisible());
    EXPECT_EQ(child<QLineEdit>(items, "txtStatus")->text(), "Pending");
    EXPECT_EQ(f.rows().count("invoice"), 0);
    EXPECT_EQ(f.balance("C001").toString2(), "1000.00");
}

// A unit whose stored price no amount can hold came to the completion as 0: the despatcher is
// told, once, which price it was and that nothing was written, and never that the order was
// fulfilled.
TEST_F(DespatchWindows, APriceBeyondTheRangeIsToldOnceAndNothingIsBilled)
{
    // Lies above the largest amount of 99,999,999,999.9999, so it cannot be read as an amount. The
    // digits also serve below to pick out the messages about this price.
    f.unitOn(line, order, despatchNo, "U1", true, {{"Sales_Price", "124995000123.7451"}});
    DespatchItemsWindow* items = openDespatch(despatchNo);
    ASSERT_NE(items, nullptr);
    // Lets messages still queued from opening the window appear and then clears them, so that the
    // count below covers the completion alone.
    QCoreApplication::processEvents();
    ui.clear();

    click(items, "cbtComplete");
    // A second message might be queued rather than shown at once. Handling the waiting events
    // first makes sure it would be counted.
    QCoreApplication::processEvents();
    const QStringList told = ui.messages().filter(QStringLiteral("124995000123.7451"));
    ASSERT_EQ(told.size(), 1) << ui.messages().join('|').toStdString();
    EXPECT_TRUE(told[0].startsWith("Error in DespatchItemsFrm.cbtComplete")) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains("Overflow: an amount stored in the database is beyond the range of amounts "
                                 "(\u00B199,999,999,999.9999): 124995000123.7451. Nothing was written."))
        << told[0].toStdString();
    EXPECT_EQ(f.rows().count("invoice"), 0);
    EXPECT_EQ(f.balance("C001").toString2(), "1000.00");
    // The unit was picked before the attempt and must still be so, which shows that the stock row
    // was not touched either.
    EXPECT_EQ(unitStatus("U1"), "Picked");
    ASSERT_FALSE(ui.saw("This Order has been successfully fulfilled."));
    EXPECT_EQ(child<QLineEdit>(items, "txtStatus")->text(), "Pending");
}

TEST_F(DespatchWindows, AnAdministratorsOverrideSendsUnpickedUnits)
{
    // Has to be set before the despatch is opened, as Override is shown or hidden according to the
    // user.
    ctx.session = DespatchFixture::user("BOSS", true);
    f.unitOn(line, order, despatchNo, "U1", false);
    DespatchItemsWindow* items = openDespatch(despatchNo);
    ASSERT_NE(items, nullptr);
    ASSERT_FALSE(child<QPushButton>(items, "cbtOverride")->isHidden());

    click(items, "cbtOverride");
    EXPECT_FALSE(ui.saw("Some Items have not been Picked and Scanned yet! Do you wish to part despatch?"));
    EXPECT_TRUE(ui.saw("This Order has been successfully fulfilled."));
    // The unit was the only one in stock. Once sent it is no longer in stock_items at all, rather
    // than kept there with another status.
    EXPECT_EQ(f.rows().count("stock_items"), 0);
}

// Undoes the handover completely: the order is pending again, the picked unit is back "In Stock",
// and the despatch row is deleted, not just marked.
TEST_F(DespatchWindows, CancelOrderSendsTheOrderBackToPending)
{
    f.unitOn(line, order, despatchNo, "U1", true);
    DespatchItemsWindow* items = openDespatch(despatchNo);
    ASSERT_NE(items, nullptr);
    click(items, "cbtCancel");
    EXPECT_TRUE(ui.saw("This Order has been returned to Sales Pending"));
    EXPECT_EQ(f.value("SELECT Status FROM sales_order WHERE Sales_Order_No = ?", {order}).toString(), "Pending");
    EXPECT_EQ(unitStatus("U1"), "In Stock");
    EXPECT_EQ(f.rows().count("despatch"), 0);
}

// The list was turned to its Complete tab while the despatch was open: Cancel Order brings it
// back to Pending, which lists what is left to despatch.
TEST_F(DespatchWindows, CancelOrderTurnsTheListToItsPendingTab)
{
    f.unitOn(line, order, despatchNo, "U1", true);
    // Stays pending when the first despatch is cancelled, so the Pending tab has exactly one row
    // left to show.
    const qint64 other = f.despatchOf(f.order("C001"), "C001");
    f.despatchOf(f.order("C001"), "C001", {{"Status", "Complete"}});
    DespatchItemsWindow* items = openDespatch(despatchNo);
    ASSERT_NE(items, nullptr);
    DespatchListWindow* list = windows.find<DespatchListWindow>(kDespatchListName);
    ASSERT_NE(list, nullptr);
    auto* tabs = child<QTabBar>(list, "DespatchTab");
    tabs->setCurrentIndex(1);
    // Changing the tab reads the list anew; without waiting, the grid could still hold the pending
    // rows.
    untilListed(list);
    auto* grid = child<DataGrid>(list, "DespatchListGrd");
    // Makes sure the Complete tab was really showing before the cancellation, as the check for the
    // first tab would otherwise prove nothing. Column 4 is the status.
    ASSERT_EQ(column(grid, 4), QStringList{"Complete"});

    click(items, "cbtCancel");
    untilListed(list);
    EXPECT_EQ(tabs->currentIndex(), 0);
    // Column 1 is the despatch number. Comparing the whole column shows both that the other
    // despatch is listed and that the cancelled one is gone.
    EXPECT_EQ(column(grid, 1), QStringList{QString::number(other)});
    EXPECT_FALSE(windows.isLoaded(kDespatchItemsName));
}

TEST_F(DespatchWindows, AReturnDespatchShowsItsReturnNumberAndCannotBeCancelled)
{
    // Return 31 is given as a plain number on the despatch and on its item; that shared number and
    // the despatch number tie the two rows together.
    const qint64 back = f.rows().insert("despatch", {{"Return_No", 31}, {"Return", "TRUE"}, {"Customer_No", "C001"},
                                                     {"Status", "Pending"}});
    f.rows().insert("returned_items", {{"Return_No", 31}, {"Barcode_No", "R1"}, {"Manufacturer", "DELL"}, {"Despatch_No", back}});
    DespatchItemsWindow* items = openDespatch(back);
    ASSERT_NE(items, nullptr);
    EXPECT_TRUE(items->returnTrue());
    // Sales and returns share one window: for a return the caption changes, the return number gets
    // its own field and the sales order field is hidden. Cancel is disabled, since there is no
    // sales order to send back.
    EXPECT_EQ(child<QLabel>(items, "lblFieldLabel_6")->text(), "Return No:");
    EXPECT_EQ(child<QLineEdit>(items, "txtRetNum")->text(), "31");
    EXPECT_TRUE(child<QLineEdit>(items, "txtSalesOrderNo")->isHidden());
    EXPECT_FALSE(child<QPushButton>(items, "cbtCancel")->isEnabled());
    EXPECT_EQ(column(child<DataGrid>(items, "DesBatchItemsGrd"), 0), QStringList({"R1"}));
}

TEST_F(DespatchWindows, DespatchDetailsOfAUnitOnAPendingDespatch)
{
    auto* details = qobject_cast<DespatchDetailsWindow*>(windows.open(kDespatchDetailsName));
    ASSERT_NE(details, nullptr);
    // Stands for a unit that is on a despatch but not yet invoiced: the invoice number is "0"
    // while the despatch has a real number.
    details->fill({.txtInvoiceNo = "0",
                   .txtDespatchNo = QString::number(despatchNo),
                   .txtDespatchDate = "",
                   .txtSalesOrderNo = QString::number(order)});

    click(details, "cbtInvoice");
    ASSERT_NE(ui.lastMessage(), nullptr);
    EXPECT_EQ(ui.lastMessage()->text, "This Item has not been Despatched yet");
    EXPECT_EQ(ui.lastMessage()->title, "Invalid Request");

    // Compared with the count taken just before and not with 0, because the invoice button has
    // already shown a message.
    const int before = ui.count("message");
    click(details, "cbtSalesOrder");
    EXPECT_EQ(ui.count("message"), before) << "the order of a unit on a despatch is not opened from here";

    // The date is checked before the order is looked at, so the same button that did nothing a
    // moment ago now reports the bad date.
    details->fill({.txtDespatchDate = "not a date"});
    click(details, "cbtSalesOrder");
    EXPECT_EQ(ui.lastMessage()->text, "Dispatch Date must be a date format");
    EXPECT_EQ(ui.lastMessage()->title, "Dispatch date forma");
}

// With "0" for the despatch as well, both buttons answer differently than above: the invoice
// button reports the missing despatch number, and the order button now speaks up and points to the
// invoice.
TEST_F(DespatchWindows, DespatchDetailsOfAUnitOnNoDespatch)
{
    auto* details = qobject_cast<DespatchDetailsWindow*>(windows.open(kDespatchDetailsName));
    ASSERT_NE(details, nullptr);
    details->fill({.txtInvoiceNo = "0", .txtDespatchNo = "0", .txtSalesOrderNo = QString::number(order)});
    click(details, "cbtInvoice");
    EXPECT_EQ(ui.lastMessage()->text, "No dispatch number");
    click(details, "cbtSalesOrder");
    EXPECT_EQ(ui.lastMessage()->text, "This Sales Order is complete. Please check the associated Invoice");
}

}  // namespace
