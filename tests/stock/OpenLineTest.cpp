// Opening a stock line from the stock window: onto its units, its released units, the stock-line
// window of a multi-item line or the bundle window.
#include "StockUiTest.h"

#include "goodsin/windows/GoodsInWindows.h"
#include "support/LocaleText.h"

#include <QPlainTextEdit>
#include <QCheckBox>
#include <QImage>

namespace {

// Drives the stock window as a user would: rows are stored, the user's rights set, a category tab
// listed and a line double-clicked. What follows is read from the unit list, from the messages, or
// from the recorded requests for other windows. The order matters, because the list is filled when
// the tab is clicked: tests that need a line to be gone or emptied change the database after that
// and open the row still on show. Others vary the user's rights and compare which units are
// listed.
class OpenLine : public StockUiTest {
protected:
    void SetUp() override
    {
        // The override replaces the base SetUp, so it has to be called by hand, before anything
        // else is set.
        StockUiTest::SetUp();
        useCategories({"BUNDLE", "LAPTOP"});
    }
    // Fills the list from the rows stored so far; rights and rows a test wants on show must be set
    // before this call.
    StockMainWindow* listed(const QString& category = "LAPTOP")
    {
        StockMainWindow* w = openStock();
        clickTab(w, category);
        return w;
    }
    // The barcodes the unit list shows, sorted.
    QStringList barcodes(UnitListWindow* list)
    {
        DataGrid* g = grid(list, "ItemListGrd");
        QStringList out;
        for (int r = 0; r < g->rows()->rowCount(); ++r)
            out << g->rows()->value(r, 1).toString();
        // Sorted so that a comparison does not depend on the order of the grid.
        out.sort();
        return out;
    }
};

// Two double clicks: the first without a selected row must pass in silence, the second hits the
// row whose batch code is null and must report it instead of opening a list.
TEST_F(OpenLine, ALineWithoutABatchCodeIsReportedAndNoRowOpensNothing)
{
    rows.stockLine({{"Batch_Code", QVariant()}, {"Quantity_available", 1}});
    asAdmin();
    StockMainWindow* w = listed();
    DataGrid* g = grid(w, "batchGrid");
    w->DoubleClicker(g);  // nothing selected
    EXPECT_TRUE(ui.messages().isEmpty());

    doubleClickRow(g, rowOf(g, 0));
    EXPECT_EQ(ui.messages(), QStringList{"Missing BatchCode. Please inform support administrator."});
    EXPECT_EQ(unitList(), nullptr);
}

class OpenMultiItem : public OpenLine, public ::testing::WithParamInterface<const char*> {};

// Runs for both spellings of the flag, so "True" has to count as much as "TRUE".
TEST_P(OpenMultiItem, AMultiItemLineOpensInTheStockLineWindow)
{
    const qint64 code = rows.stockLine({{"Multi_Item", GetParam()}, {"Quantity_available", 40}});
    asAdmin();
    StockMainWindow* w = listed();
    openLine(w, code);
    // The navigator of these tests notes what it was asked for, so the request itself is compared,
    // batch code included.
    EXPECT_EQ(nav.asked, QStringList{QStringLiteral("stockLine %1").arg(code)});
    EXPECT_EQ(unitList(), nullptr);
    // The line is recounted exactly once, even though its units are not listed here.
    EXPECT_EQ(recounted, QVector<qint64>{code});
}

INSTANTIATE_TEST_SUITE_P(Flags, OpenMultiItem, ::testing::Values("TRUE", "True"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(OpenLine, AMultiItemLineGoneSinceTheListWasFilledClosesTheStockWindow)
{
    const qint64 code = rows.stockLine({{"Multi_Item", "TRUE"}, {"Quantity_available", 40}});
    asAdmin();
    StockMainWindow* w = listed();
    // Deleted after listing, so the row can still be double-clicked though nothing is stored
    // behind it.
    ASSERT_TRUE(t->selectRaw("DELETE FROM stock_batch WHERE Batch_Code = ?", {code}).ok());
    openLine(w, code);
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("This Batch %1 could not be found!").arg(code)});
    EXPECT_EQ(ui.lastMessage()->icon, ui::Icon::Critical);
    EXPECT_TRUE(nav.asked.isEmpty());
    // A closed window is deleted later, through a posted event. No event loop runs here to deliver
    // it, so it is sent by hand before the window is looked for.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(windows.isLoaded(kStockWindowName));
}

// Unlike the multi-item line above, an ordinary line that has gone gives the same message as one
// without units, and no unit list opens.
TEST_F(OpenLine, ALineGoneSinceTheListWasFilledHasNoUnits)
{
    const qint64 code = rows.stockLine({{"Quantity_available", 1}});
    asSales();
    StockMainWindow* w = listed();
    ASSERT_TRUE(t->selectRaw("DELETE FROM stock_batch WHERE Batch_Code = ?", {code}).ok());
    openLine(w, code);
    EXPECT_EQ(ui.messages(), QStringList{"There are no units available"});
    EXPECT_EQ(ui.lastMessage()->title, "Stock Check");
    EXPECT_EQ(unitList(), nullptr);
}

class PickQuestion : public OpenLine, public ::testing::WithParamInterface<ui::Answer> {};

TEST_P(PickQuestion, PickingALineWithOnlyAllocatedOrFaultyUnitsAsksFirst)
{
    // The counter agrees with the two allocated units stored below.
    const qint64 code = rows.stockLine({{"Allocated", 2}});
    rows.unit(code, {{"Allocated", "TRUE"}});
    rows.unit(code, {{"Allocated", "TRUE"}});
    asAdmin();
    // Turns picking on; without it the line would open unasked, as the test after this one shows.
    ctx.pick.singleItemMode = true;
    StockMainWindow* w = listed();
    // The answer has to be laid ready first, because the question comes up while openLine is still
    // running.
    ui.answer(GetParam());
    UnitListWindow* list = openLine(w, code);
    EXPECT_EQ(ui.messages(), QStringList{"There are no Units available, only Allocated and Faulty stock.\n"
                                         "Do you wish to continue?"});
    EXPECT_EQ(ui.lastMessage()->buttons, ui::Buttons::YesNo);
    // Yes lists both allocated units, No leaves without opening a list.
    if (GetParam() == ui::Answer::Yes) {
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(barcodes(list).size(), 2);
    } else {
        EXPECT_EQ(list, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, PickQuestion, ::testing::Values(ui::Answer::Yes, ui::Answer::No),
                         [](const auto& info) { return info.param == ui::Answer::Yes ? "Yes" : "No"; });

// The counterpart of the question above: a line with only an allocated unit, but no picking under
// way, opens at once.
TEST_F(OpenLine, OutsidePickingNothingIsAsked)
{
    const qint64 code = rows.stockLine({{"Allocated", 1}});
    rows.unit(code, {{"Allocated", "TRUE"}});
    asAdmin();
    EXPECT_NE(openLine(listed(), code), nullptr);
    EXPECT_TRUE(ui.messages().isEmpty());
}

struct UnitsCase {
    const char* name;
    // In the order in which user() takes them.
    bool admin, bookingIn, sales;
    const char* units;       // the units listed, sorted
    const char* allocated;   // the header's allocated count
};
class OpenUnits : public OpenLine, public ::testing::WithParamInterface<UnitsCase> {};

// One line holds a unit of each kind, and only the rights change between cases, so any difference
// in the list comes from the rights.
TEST_P(OpenUnits, ALineWithStockListsTheUnitsTheUserMaySee)
{
    const UnitsCase& c = GetParam();
    // The header is compared with these counters: 1 available, 2 allocated, 1 faulty.
    const qint64 code = rows.stockLine({{"Quantity_available", 1}, {"Allocated", 2}, {"Faulty", 1}});
    rows.unit(code, {{"Barcode_No", "U1"}});
    rows.unit(code, {{"Barcode_No", "U2"}, {"Condition", "FAULTY"}});
    rows.unit(code, {{"Barcode_No", "U3"}, {"Allocated", "TRUE"}});
    // Allocated like U3, but also picked; this tells a user who may see allocated units from one
    // who may see picked ones too.
    rows.unit(code, {{"Barcode_No", "U4"}, {"Allocated", "TRUE"}, {"Status", "Picked"}});
    // Belongs to the line but has been released, so it may appear in none of the cases.
    rows.releasedUnit(code, {{"Barcode_No", "R1"}});
    user(c.admin, c.bookingIn, c.sales);
    UnitListWindow* list = openLine(listed(), code);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(barcodes(list).join(','), QString::fromLatin1(c.units));
    // False marks a list of units in stock; the released list further down expects true.
    EXPECT_FALSE(list->releaseCheck());
    EXPECT_EQ(recounted, QVector<qint64>{code});
    EXPECT_EQ(boxText(list, "txtBatchCode"), QString::number(code));
    EXPECT_EQ(boxText(list, "txtQuantityavailable"), "1");
    // Filled in for one case only, the administrator without other rights; the others expect an
    // empty box.
    EXPECT_EQ(boxText(list, "txtAllocated"), QString::fromLatin1(c.allocated));
    EXPECT_EQ(boxText(list, "txtFaulty"), "1");
    EXPECT_EQ(cell(grid(list, "ItemListGrd"), 0, 9), inLocale("150.00"));
}

// Sales loses the faulty U2 and the picked U4, and holding booking in as well changes nothing.
// Booking in alone sees all four. An administrator alone loses only U4. Without rights the
// allocated U3 and U4 are missing, while the faulty U2 stays.
INSTANTIATE_TEST_SUITE_P(
    Rights, OpenUnits,
    ::testing::Values(UnitsCase{"SalesInStockNotFaulty", false, false, true, "U1,U3", ""},
                      UnitsCase{"BookingInEveryUnit", false, true, false, "U1,U2,U3,U4", ""},
                      UnitsCase{"BookingInWithSalesAsSales", false, true, true, "U1,U3", ""},
                      UnitsCase{"AdminAloneInStock", true, false, false, "U1,U2,U3", "2"},
                      UnitsCase{"NoRightsInStockUnallocated", false, false, false, "U1,U2", ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct ReleasedCase {
    const char* name;
    bool admin;
    const char* units;
};
class OpenReleased : public OpenLine, public ::testing::WithParamInterface<ReleasedCase> {};

TEST_P(OpenReleased, ALineWithEveryCounterAtZeroListsItsReleasedUnits)
{
    // Listed while it had a unit; by the time it is opened its counters read 0.
    const qint64 code = rows.stockLine({{"Quantity_available", 1}});
    // Still stored as a unit in stock, yet it must not be listed: the counters decide which list
    // opens, not the units themselves.
    rows.unit(code, {{"Barcode_No", "U1"}, {"Location", "INTERNAL"}});
    rows.releasedUnit(code, {{"Barcode_No", "R1"}});
    rows.releasedUnit(code, {{"Barcode_No", "R2"}, {"Condition", "FAULTY"}});
    rows.releasedUnit(code, {{"Barcode_No", "R3"}, {"Allocated", "TRUE"}});
    // Booking in is given in both cases, so the administrator's right is the only difference.
    user(GetParam().admin, true, false);
    StockMainWindow* w = listed();
    // Done after listing, so the window has to go by what is stored at the moment of opening and
    // not by the 1 it read earlier.
    ASSERT_TRUE(t->selectRaw("UPDATE stock_batch SET Quantity_available = 0 WHERE Batch_Code = ?", {code}).ok());
    UnitListWindow* list = openLine(w, code);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->releaseCheck());
    // An administrator gets R1, R2 and R3; anyone else loses the faulty R2 and the allocated R3.
    EXPECT_EQ(barcodes(list).join(','), QString::fromLatin1(GetParam().units));
    EXPECT_EQ(boxText(list, "txtQuantityavailable"), "0");
}

INSTANTIATE_TEST_SUITE_P(Rights, OpenReleased,
                         ::testing::Values(ReleasedCase{"AdminEveryReleasedUnit", true, "R1,R2,R3"},
                                           ReleasedCase{"OthersUnallocatedNotFaulty", false, "R1"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first line fills the boxes and the second has nulls in their place, so a box that is skipped
// when its value is null would still show the first line's text.
TEST_F(OpenLine, EveryBoxIsResetSoNothingOfTheLineBeforeStays)
{
    const qint64 first = rows.stockLine({{"Quantity_available", 1}, {"Part_Number", "PN-1"}, {"Stock_Code", "SC-1"},
                                         {"Reorder", "TRUE"}, {"Reorder_Level", 3}, {"Cost_Price", "12.5"},
                                         {"PO_No", 4}, {"Supplier", "SUPP09"}, {"Model_Specification", " I7, 16GB "}});
    rows.unit(first);
    // The nulls are given outright, so that no default of the row helper can fill these columns.
    const qint64 second = rows.stockLine({{"Quantity_available", 1}, {"Part_Number", QVariant()},
                                          {"Stock_Code", QVariant()}, {"Supplier", QVariant()},
                                          {"Cost_Price", QVariant()}, {"Model_Specification", QVariant()}});
    rows.unit(second);
    asAdmin();
    StockMainWindow* w = listed();

    UnitListWindow* list = openLine(w, first);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(boxText(list, "txtPartNo"), "PN-1");
    EXPECT_EQ(boxText(list, "txtStockCode"), "SC-1");
    EXPECT_TRUE(child<QCheckBox>(list, "chkReorder")->isChecked());
    EXPECT_EQ(boxText(list, "txtReorder"), "3");
    // The reorder level can be edited only while the reorder box is ticked; the second line checks
    // the opposite.
    EXPECT_TRUE(child<QLineEdit>(list, "txtReorder")->isEnabled());
    EXPECT_EQ(boxText(list, "txtCostPrice"), inLocale("12.50"));
    EXPECT_EQ(child<QLabel>(list, "lblPoNo")->text(), "4");
    EXPECT_EQ(child<QLabel>(list, "lblSupplier")->text(), "SUPP09");
    // Stored with a blank at either end, shown without them.
    EXPECT_EQ(child<QPlainTextEdit>(list, "txtModelSpecification")->toPlainText(), "I7, 16GB");

    // The same window is used again for the second line, which is why old contents could stay
    // behind.
    EXPECT_EQ(openLine(w, second), list);
    EXPECT_EQ(boxText(list, "txtBatchCode"), QString::number(second));
    EXPECT_EQ(boxText(list, "txtPartNo"), "");
    EXPECT_EQ(boxText(list, "txtStockCode"), "");
    EXPECT_FALSE(child<QCheckBox>(list, "chkReorder")->isChecked());
    EXPECT_FALSE(child<QLineEdit>(list, "txtReorder")->isEnabled());
    // A null price shows as zero and not as an empty box.
    EXPECT_EQ(boxText(list, "txtCostPrice"), inLocale("0.00"));
    EXPECT_EQ(child<QLabel>(list, "lblSupplier")->text(), "");
    EXPECT_EQ(child<QPlainTextEdit>(list, "txtModelSpecification")->toPlainText(), "");
    // Filling the header wrote nothing.
    EXPECT_EQ(rows.valueOf("stock_batch", "Batch_Code", first, "Multi_Item").toString(), "FALSE");
    // The part number box was emptied for the second line; had that change been taken for the
    // user's typing, PN-1 could have been lost from the first.
    EXPECT_EQ(rows.valueOf("stock_batch", "Batch_Code", first, "Part_Number").toString(), "PN-1");
}

// Blanks around the word are ignored but letter case is not: " FAULTY " is painted red, "Faulty"
// is not.
TEST_F(OpenLine, TheConditionOfAFaultyUnitIsPaintedRed)
{
    const qint64 code = rows.stockLine({{"Faulty", 2}});
    rows.unit(code, {{"Barcode_No", "A"}, {"Condition", " FAULTY "}});
    rows.unit(code, {{"Barcode_No", "B"}, {"Condition", "Faulty"}});
    asBookingIn();
    UnitListWindow* list = openLine(listed(), code);
    ASSERT_NE(list, nullptr);
    DataGrid* g = grid(list, "ItemListGrd");
    // The colour drawn in the cell, away from its text.
    const QImage shown = g->viewport()->grab().toImage();
    // Finds the row by its barcode, since the order of the rows is not fixed by the test, and
    // reads one pixel of the given column from the picture.
    auto background = [&](const QString& barcode, int column) {
        for (int r = 0; r < g->rows()->rowCount(); ++r)
            if (g->rows()->value(r, 1).toString() == barcode) {
                const QRect cellRect = g->visualRect(g->rows()->index(r, column));
                // Three pixels in from the bottom right corner: a cell ending at (100, 20) is read
                // at (97, 17), clear of the grid line and of the text.
                return shown.pixelColor(cellRect.bottomRight() - QPoint(3, 3));
            }
        // An invalid colour, equal to no real one, so a missing row A fails the check for red.
        return QColor();
    };
    EXPECT_EQ(background("A", 5), QColor(255, 0, 0));
    EXPECT_NE(background("B", 5), QColor(255, 0, 0));
    // Only the condition's own cell is coloured, not the whole row.
    EXPECT_NE(background("A", 4), QColor(255, 0, 0));
}

// The bundle window is asked for by bundle number, not by batch code.
TEST_F(OpenLine, OnTheBundleTabALineOpensTheBundleWindow)
{
    const qint64 head = rows.stockLine({{"Category", "BUNDLE"}, {"Bundle_No", 3}, {"Quantity_available", 1}});
    const qint64 gone = rows.stockLine({{"Category", "BUNDLE"}, {"Bundle_No", 4}, {"Quantity_available", 1}});
    asAdmin();
    StockMainWindow* w = listed("BUNDLE");
    openLine(w, head);
    EXPECT_EQ(nav.asked, QStringList{"bundle 3"});
    // Bundles are not recounted on opening, unlike the multi-item line and the unit list.
    EXPECT_TRUE(recounted.isEmpty());

    ASSERT_TRUE(t->selectRaw("DELETE FROM stock_batch WHERE Batch_Code = ?", {gone}).ok());
    openLine(w, gone);
    // Still the one request from before: a bundle line that has gone opens nothing and, unlike an
    // ordinary line, gives no message.
    EXPECT_EQ(nav.asked, QStringList{"bundle 3"});
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_EQ(unitList(), nullptr);
}

// With a null bundle number there is nothing to ask the navigator for, so the double click passes
// in silence.
TEST_F(OpenLine, ABundleHeadWithoutABundleNumberOpensNothing)
{
    const qint64 head = rows.stockLine({{"Category", "BUNDLE"}, {"Bundle_No", QVariant()}, {"Quantity_available", 1}});
    asAdmin();
    openLine(listed("BUNDLE"), head);
    EXPECT_TRUE(nav.asked.isEmpty());
    EXPECT_TRUE(ui.messages().isEmpty());
}

// The unit list of the first line is already open when the second line turns out to be gone. It
// has to close, or it would go on showing units of a line other than the one just chosen.
TEST_F(OpenLine, ALineGoneSinceTheListWasFilledClosesTheUnitListOfTheLineBefore)
{
    const qint64 first = rows.stockLine({{"Quantity_available", 1}});
    rows.unit(first);
    const qint64 gone = rows.stockLine({{"Quantity_available", 1}});
    asAdmin();
    StockMainWindow* w = listed();
    ASSERT_NE(openLine(w, first), nullptr);
    ASSERT_TRUE(t->selectRaw("DELETE FROM stock_batch WHERE Batch_Code = ?", {gone}).ok());
    openLine(w, gone);
    EXPECT_EQ(ui.messages(), QStringList{"There are no units available"});
    // Lets the closed list be deleted before it is looked for.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(unitList(), nullptr);
}

TEST_F(OpenLine, ALineFoundBySearchOpensLikeOneOfTheList)
{
    const qint64 code = rows.stockLine({{"Manufacturer", "LENOVO"}, {"Quantity_available", 1}});
    rows.unit(code, {{"Barcode_No", "U1"}});
    asSales();
    StockMainWindow* w = listed();
    auto* combo = child<QComboBox>(w, "cboSearch");
    choose(combo, "Manufacturer");
    // The first letters are enough: "LEN" finds the line of LENOVO.
    QTest::keyClicks(child<QLineEdit>(w, "txtSearch"), "LEN");
    click(w, "cbtSearch");
    DataGrid* results = grid(w, "grdSearch");
    ASSERT_EQ(codes(results), QList<qint64>{code});
    // The results are a grid of their own, and a double click there must lead to the same unit
    // list as one in the batch grid.
    doubleClickRow(results, 0);
    ASSERT_NE(unitList(), nullptr);
    EXPECT_EQ(barcodes(unitList()), QStringList{"U1"});
}

}  // namespace
