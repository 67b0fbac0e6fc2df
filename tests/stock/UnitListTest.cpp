// The unit list of a stock line: refresh, Update, Remove All, Add Item, the unit's details and the
// sales-pick popup.
#include "StockUiTest.h"

#include "core/Money.h"
#include "core/TextHelpers.h"
#include "goodsin/rules/BookIn.h"
#include "stock/rules/StockBrowser.h"
#include "support/LocaleText.h"

#include <QCheckBox>
#include <cctype>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>

namespace {

// Drives the unit list window as a user would, by typing into its header, clicking its buttons and
// answering its questions, and checks both what it shows and what the database then holds. SetUp
// makes one line with a free unit, a unit on an order and a released one; open() loads that line
// into the window and the value helpers read the tables back. Answers are queued before the click
// that leads to the question. Other people's work is played by direct statements or on a second
// connection, between the opening and the click or while a question is up.
class UnitList : public StockUiTest {
protected:
    // The batch code of the line made in SetUp; nearly every test opens this line, and lineValue
    // reads it.
    qint64 line = 0;

    void SetUp() override
    {
        StockUiTest::SetUp();
        useCategories({"LAPTOP"});
        // The stored counters agree with the units below: U1 is available and U2 allocated.
        // Columns not given come from the row helper; later tests count on its manufacturer DELL,
        // model LATITUDE and cost price 100.
        line = rows.stockLine({{"Quantity_available", 1}, {"Allocated", 1}, {"PO_No", 5},
                               {"Part_Number", "PN-1"}, {"Model_Specification", "I5, 8GB"}});
        // The unit's specification differs from the line's, so a test can tell which of the two a
        // box shows.
        rows.unit(line, {{"Barcode_No", "U1"}, {"Specification", "I5, 8GB, SSD"}, {"Fault_Report", " SCRATCHED LID "}});
        // U2 is on an order and has a price of its own, 199, which an update of all units must
        // leave alone.
        rows.unit(line, {{"Barcode_No", "U2"}, {"Allocated", "TRUE"}, {"Sales_Price", "199"}, {"Sales_Order_No", 12}});
        // A released unit of the same line: it must be neither listed, counted, updated nor
        // removed.
        rows.releasedUnit(line, {{"Barcode_No", "R1"}});
    }

    // Fills the window first and then shows it. Opening a second time while it is loaded fills the
    // same window again, so pointers from the first call remain good.
    UnitListWindow* open(qint64 code)
    {
        auto l = stock::loadLine(t.db(), code);
        EXPECT_TRUE(l.ok() && l->has_value());
        auto* list = windows.window<UnitListWindow>(kUnitListName);
        EXPECT_TRUE(list->openLine(**l, Right::Stock).ok());
        windows.open(kUnitListName);
        // Clicks and visibility checks need a window that is really on the screen, so this waits
        // for it.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(list));
        return list;
    }
    // Returns the barcodes in the order of the rows, so comparisons with it check the sorting as
    // well.
    QStringList barcodes(UnitListWindow* list)
    {
        DataGrid* g = grid(list, "ItemListGrd");
        QStringList out;
        for (int r = 0; r < g->rows()->rowCount(); ++r)
            out << g->rows()->value(r, 1).toString();
        return out;
    }
    // Gives -1 when the barcode is not listed.
    int rowOfBarcode(UnitListWindow* list, const QString& barcode) { return barcodes(list).indexOf(barcode); }
    QVariant lineValue(const char* column) { return rows.valueOf("stock_batch", "Batch_Code", line, column); }
    // Table and column names cannot be bound as parameters, so they are put into the text, while
    // the barcode is bound. Without such a unit the result is an invalid QVariant, which reads as
    // an empty string.
    QVariant unitValue(const char* table, const QString& barcode, const char* column)
    {
        auto r = t->selectRaw(QStringLiteral("SELECT %1 FROM %2 WHERE Barcode_No = ?").arg(column, table), {barcode});
        return r && !r->isEmpty() ? r->rows[0][0] : QVariant();
    }
    // Works by key presses, which unlike setText respect a read-only box and count as the user's
    // edit. Deleting the selection first means that an empty text leaves the box empty, as the
    // CostEmpty case needs.
    static void type(QWidget* w, const char* name, const QString& text)
    {
        auto* e = child<QLineEdit>(w, name);
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
    }
    // Deferred deletions wait for the event loop, which does not run between the lines of a test,
    // so they are delivered here before the window is looked up. Once this has returned true, the
    // list pointer must not be used again.
    bool closed()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !windows.isLoaded(kUnitListName);
    }
};

TEST_F(UnitList, RefreshListsTheUnitsInStockAndCountsThem)
{
    asAdmin();
    UnitListWindow* list = open(line);
    // Set so that the check after the refresh can show it was cleared.
    list->setReleaseCheck(true);
    rows.unit(line, {{"Barcode_No", "U3"}, {"Condition", "FAULTY"}});
    // The stored counters are not what the header shows after a refresh: the listed units are.
    ASSERT_TRUE(t->selectRaw("UPDATE stock_batch SET Quantity_available = 5, Faulty = 2 WHERE Batch_Code = ?", {line}).ok());
    list->RefreshList();
    // U1 counts as available, U2 as allocated and U3 as faulty, so the header has to show 1, 1, 1
    // where 5 and 2 are stored for available and faulty.
    EXPECT_EQ(barcodes(list), (QStringList{"U1", "U2", "U3"}));
    EXPECT_FALSE(list->releaseCheck());
    EXPECT_EQ(boxText(list, "txtQuantityavailable"), "1");
    EXPECT_EQ(boxText(list, "txtAllocated"), "1");
    EXPECT_EQ(boxText(list, "txtFaulty"), "1");

    asSales();
    list->RefreshList();
    // U2 is on an order and is not listed to a sales user, which takes it out of the allocated
    // count as well.
    EXPECT_EQ(barcodes(list), (QStringList{"U1", "U3"}));
    EXPECT_EQ(boxText(list, "txtQuantityavailable"), "1");
    EXPECT_EQ(boxText(list, "txtAllocated"), "0");  // only unallocated units are listed to them
    EXPECT_EQ(boxText(list, "txtFaulty"), "1");
}

// How a listed row counts: the words of the list's own faulty painting, exactly as written.
struct CountedRowCase {
    const char* name;
    // QVariant rather than text, because a unit may have no condition at all.
    QVariant allocated, condition;
    // The expected box texts. A row counts in exactly one of the three boxes, so they add up to 1
    // in each case.
    const char* available;
    const char* allocatedShown;
    const char* faulty;
};
class UnitListCountedRow : public UnitList, public ::testing::WithParamInterface<CountedRowCase> {};

TEST_P(UnitListCountedRow, CountsAsTheListShowsIt)
{
    const CountedRowCase& c = GetParam();
    asAdmin();
    // A line of its own, so that U1 and U2 do not join in the counts.
    const qint64 code = rows.stockLine({{"Quantity_available", 1}});
    rows.unit(code, {{"Allocated", c.allocated}, {"Condition", c.condition}});
    UnitListWindow* list = open(code);
    // Right after opening, the header still shows the line's stored counters; only a refresh
    // counts the rows.
    list->RefreshList();
    EXPECT_EQ(boxText(list, "txtQuantityavailable"), QString::fromLatin1(c.available));
    EXPECT_EQ(boxText(list, "txtAllocated"), QString::fromLatin1(c.allocatedShown));
    EXPECT_EQ(boxText(list, "txtFaulty"), QString::fromLatin1(c.faulty));
}

// The order of the tests is what matters: the exact word TRUE makes a unit allocated, whatever its
// condition; otherwise the condition, trimmed, must be FAULTY in capitals; everything else is
// available. So " FAULTY " counts as faulty, but "Faulty" and an allocation of "True" leave the
// unit available.
INSTANTIATE_TEST_SUITE_P(
    Rows, UnitListCountedRow,
    ::testing::Values(CountedRowCase{"Free", "FALSE", "GOOD", "1", "0", "0"},
                      CountedRowCase{"Allocated", "TRUE", "GOOD", "0", "1", "0"},
                      CountedRowCase{"AllocatedAndFaultyIsAllocated", "TRUE", "FAULTY", "0", "1", "0"},
                      CountedRowCase{"AllocatedAsWordIsNot", "True", "GOOD", "1", "0", "0"},
                      CountedRowCase{"FaultyWithBlanksAround", "FALSE", " FAULTY ", "0", "0", "1"},
                      CountedRowCase{"FaultyInSmallLettersIsNot", "FALSE", "Faulty", "1", "0", "0"},
                      CountedRowCase{"WithoutCondition", "FALSE", QVariant(), "1", "0", "0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UnitList, ARefreshWithNoUnitListedKeepsTheCounters)
{
    asAdmin();
    UnitListWindow* list = open(line);
    // Only the units go; the line itself with its counters stays.
    ASSERT_TRUE(t->selectRaw("DELETE FROM stock_items WHERE Batch_Code = ?", {line}).ok());
    list->RefreshList();
    EXPECT_TRUE(barcodes(list).isEmpty());
    // With no row to count from, the header keeps the 1 and 1 it had at opening and does not fall
    // to 0.
    EXPECT_EQ(boxText(list, "txtQuantityavailable"), "1");
    EXPECT_EQ(boxText(list, "txtAllocated"), "1");
    EXPECT_EQ(boxText(list, "txtFaulty"), "0");
}

TEST_F(UnitList, RefreshWithoutALineClosesTheWindow)
{
    // The window is loaded, but openLine was never called, so it has no line to list.
    auto* list = windows.window<UnitListWindow>(kUnitListName);
    list->RefreshList();
    EXPECT_TRUE(closed());
}

TEST_F(UnitList, ARefreshKeepsHeaderEditsNotYetSaved)
{
    asAdmin();
    UnitListWindow* list = open(line);
    type(list, "txtModelName", "ASPIRE");
    type(list, "txtPartNo", "PN-7");
    auto* spec = child<QPlainTextEdit>(list, "txtModelSpecification");
    spec->setPlainText("I7, 16GB");
    // Something new for the refresh to fetch: with U3 there are two free units, U1 and U3, and U2
    // stays allocated.
    rows.unit(line, {{"Barcode_No", "U3"}});
    ASSERT_TRUE(t->selectRaw("UPDATE stock_batch SET Quantity_available = 2 WHERE Batch_Code = ?", {line}).ok());

    list->RefreshList();
    EXPECT_EQ(barcodes(list), (QStringList{"U1", "U2", "U3"}));
    EXPECT_EQ(boxText(list, "txtQuantityavailable"), "2");
    // The refresh takes the rows and counters afresh but must not load the line's stored texts
    // over what was typed.
    EXPECT_EQ(boxText(list, "txtModelName"), "ASPIRE");
    EXPECT_EQ(boxText(list, "txtPartNo"), "PN-7");
    EXPECT_EQ(spec->toPlainText(), "I7, 16GB");
}

struct AllocatedCase {
    const char* name;
    bool admin, bookingIn, sales;
    const char* atOpening;
    const char* afterRefresh;
};
class UnitListAllocated : public UnitList, public ::testing::WithParamInterface<AllocatedCase> {};

// The opener shows the line's allocated count to administrators only; a refresh counts the units
// the user is listed, whoever it is.
TEST_P(UnitListAllocated, TheAllocatedCountAtOpeningAndAfterARefresh)
{
    const AllocatedCase& c = GetParam();
    user(c.admin, c.bookingIn, c.sales);
    UnitListWindow* list = open(line);
    EXPECT_EQ(boxText(list, "txtAllocated"), QString::fromLatin1(c.atOpening));
    list->RefreshList();
    EXPECT_EQ(boxText(list, "txtAllocated"), QString::fromLatin1(c.afterRefresh));
}

// Booking-in and sales users both start with an empty box. The refresh tells them apart: the first
// are listed U2 and count 1, the second are not and count 0.
INSTANTIATE_TEST_SUITE_P(Rights, UnitListAllocated,
                         ::testing::Values(AllocatedCase{"Administrator", true, false, false, "1", "1"},
                                           AllocatedCase{"BookingIn", false, true, false, "", "1"},
                                           AllocatedCase{"Sales", false, false, true, "", "0"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct AnnouncedCase {
    const char* name;
    bool lineShown;  // the work changed the line the unit list shows
    bool newLine;    // and the new line
    bool unitListRefreshed;
    bool newLineListed;  // the stock window reads only the lines announced
};
class UnitListAnnounced : public UnitList, public ::testing::WithParamInterface<AnnouncedCase> {};

TEST_P(UnitListAnnounced, ACommittedStockChangeReachesTheStockWindowAndTheUnitList)
{
    const AnnouncedCase& c = GetParam();
    asAdmin();
    StockMainWindow* stockWindow = openStock();
    // The stock window shows a category's lines only once its tab is chosen, and the checks below
    // read that grid.
    clickTab(stockWindow, "LAPTOP");
    UnitListWindow* list = open(line);
    // What the opener lists is in before the work below begins.
    untilListed(list);
    // Work on this connection books a unit into the line and a new line in, and says which
    // lines it changed.
    Transaction tx(t.db());
    // U3 is stored in every case, whether or not its line is announced. A case without an
    // announcement can thus show that the list stays as it was.
    rows.unit(line, {{"Barcode_No", "U3"}});
    ASSERT_TRUE(t->selectRaw("UPDATE stock_batch SET Quantity_available = 2 WHERE Batch_Code = ?", {line}).ok());
    const qint64 newLine = rows.stockLine({{"Manufacturer", "HP"}, {"Quantity_available", 1}});
    if (c.lineShown)
        t->notices().stockLineChanged(line);
    if (c.newLine)
        t->notices().stockLineChanged(newLine);
    // The change has been announced but not committed, and nothing may show it yet: a rollback
    // could still undo it.
    ASSERT_FALSE(codes(grid(stockWindow, "batchGrid")).contains(newLine));
    ASSERT_TRUE(tx.commit().ok());

    // The checks follow the commit directly, with no waiting, so the windows must have been
    // refreshed by the time commit returns.
    DataGrid* g = grid(stockWindow, "batchGrid");
    EXPECT_EQ(codes(g).contains(newLine), c.newLineListed);
    if (c.lineShown) {
        EXPECT_EQ(cell(g, rowOf(g, line), g->rows()->columnIndex("Qty")), "2");
    }
    if (c.unitListRefreshed) {
        EXPECT_EQ(barcodes(list), (QStringList{"U1", "U2", "U3"}));
        EXPECT_EQ(boxText(list, "txtQuantityavailable"), "2");
    } else {
        // U3 is in the database by now, but the line shown was not announced, so the window has no
        // cause to read it again.
        EXPECT_EQ(barcodes(list), (QStringList{"U1", "U2"}));  // as the opener listed them
        EXPECT_EQ(boxText(list, "txtQuantityavailable"), "1");
    }
}

// AnotherLine and TheLineShown each announce one of two changed lines; the other one must then
// stay unread, although it was changed in the same transaction.
INSTANTIATE_TEST_SUITE_P(Lines, UnitListAnnounced,
                         ::testing::Values(AnnouncedCase{"BothLines", true, true, true, true},
                                           AnnouncedCase{"TheLineShown", true, false, true, false},
                                           AnnouncedCase{"AnotherLine", false, true, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UnitList, OnlyAdministratorsMayUpdateAndEditPrices)
{
    asSales();
    UnitListWindow* list = open(line);
    EXPECT_FALSE(child<QWidget>(list, "cbtUpdate")->isVisible());
    EXPECT_TRUE(child<QLineEdit>(list, "txtCostPrice")->isReadOnly());
    EXPECT_TRUE(child<QLineEdit>(list, "txtBatchCode")->isReadOnly());
    asAdmin();
    // Opening again applies the new rights to the window already loaded, so `list` is still the
    // right pointer.
    open(line);
    EXPECT_TRUE(child<QWidget>(list, "cbtUpdate")->isVisible());
    EXPECT_FALSE(child<QLineEdit>(list, "txtCostPrice")->isReadOnly());
    // The batch code identifies the line and stays closed even to an administrator.
    EXPECT_TRUE(child<QLineEdit>(list, "txtBatchCode")->isReadOnly());
}

// Each case has one bad price and one good one; the reason and the box that is reset belong to the
// bad one.
struct PriceCase {
    const char* name;
    const char* cost;
    const char* sales;
    const char* reason;
    const char* reset;  // the box set to "0.00"
};
class UnitListPrices : public UnitList, public ::testing::WithParamInterface<PriceCase> {};

TEST_P(UnitListPrices, AnEmptyOrNonNumericPriceStopsTheUpdate)
{
    const PriceCase& c = GetParam();
    // The locale is fixed because it decides how a comma in a price is read, and several cases
    // turn on that.
    LocaleScope english(QLocale(QLocale::English, QLocale::UnitedKingdom));
    asAdmin();
    UnitListWindow* list = open(line);
    // A valid change alongside the bad price: the manufacturer must still be DELL at the end,
    // which shows that nothing of the form was saved.
    type(list, "txtManufacturer", "ACER");
    type(list, "txtCostPrice", c.cost);
    type(list, "txtSalesPrice", c.sales);
    click(list, "cbtUpdate");
    // This is the only message, so the prices are checked before the question about the units is
    // asked.
    EXPECT_EQ(ui.messages(), QStringList{QString::fromLatin1(c.reason) + "\nNo changes recorded"});
    EXPECT_EQ(boxText(list, c.reset), inLocale("0.00"));
    EXPECT_EQ(lineValue("Manufacturer").toString(), "DELL");
}

// In British English the comma separates groups of three digits, so "12,5" and "1,2,3" are refused
// rather than read as 125 and 123. 1e20 is a number in itself, but beyond what an amount can hold,
// and gets the same message.
INSTANTIATE_TEST_SUITE_P(Checks, UnitListPrices,
                         ::testing::Values(PriceCase{"CostEmpty", "", "150", "Cost Price is empty!", "txtCostPrice"},
                                           PriceCase{"CostNotANumber", "12a", "150", "Cost Price is not a number!", "txtCostPrice"},
                                           PriceCase{"SalesEmpty", "100", "", "Sales Price is empty!", "txtSalesPrice"},
                                           PriceCase{"SalesNotANumber", "100", "1.2.3", "Sales Price is not a number!", "txtSalesPrice"},
                                           PriceCase{"CommaIsNoDecimalPoint", "12,5", "150", "Cost Price is not a number!", "txtCostPrice"},
                                           PriceCase{"GroupsOfOne", "100", "1,2,3", "Sales Price is not a number!", "txtSalesPrice"},
                                           PriceCase{"BeyondTheRange", "1e20", "150", "Cost Price is not a number!", "txtCostPrice"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The line's texts are expected trimmed and its prices as amounts, while the units keep what they
// had.
TEST_F(UnitList, UpdateAnsweredNoSavesTheLineOnly)
{
    asAdmin();
    UnitListWindow* list = open(line);
    type(list, "txtManufacturer", " ACER ");
    type(list, "txtModelName", "ASPIRE ");
    auto* spec = child<QPlainTextEdit>(list, "txtModelSpecification");
    // The apostrophe would end a text literal in SQL, so this also shows that the value reaches
    // the table whole.
    spec->setPlainText("I7, O'NEIL EDITION ");
    type(list, "txtPartNo", " PN-9 ");
    type(list, "txtCostPrice", inLocale("90"));
    type(list, "txtSalesPrice", inLocale("140.5"));
    type(list, "txtReorder", "7");  // Re-Order is not ticked: the level is not kept
    ui.answer(ui::Answer::No);
    click(list, "cbtUpdate");

    EXPECT_EQ(ui.messages(), QStringList{"Do you wish to set the changes for all items in this Batch?"});
    EXPECT_EQ(lineValue("Manufacturer").toString(), "ACER");
    EXPECT_EQ(lineValue("Model_Name").toString(), "ASPIRE");
    EXPECT_EQ(lineValue("Model_Specification").toString(), "I7, O'NEIL EDITION");
    EXPECT_EQ(lineValue("Part_Number").toString(), "PN-9");
    // Amounts are compared, not texts, so the number of decimals the database returns does not
    // matter.
    EXPECT_EQ(Money::fromVariant(lineValue("Cost_Price")), Money::fromInt(90));
    // The expected amount is read in the C locale, so it is 140.5 whatever the machine's decimal
    // sign.
    EXPECT_EQ(Money::fromVariant(lineValue("Sales_Price")), *Money::parse("140.5", QLocale::c()));
    EXPECT_FALSE(text::isTrue(lineValue("Reorder")));
    EXPECT_EQ(lineValue("Reorder_Level").toLongLong(), 0);
    // Answered No, the update must not reach the units: U1 still has the old manufacturer.
    EXPECT_EQ(unitValue("stock_items", "U1", "Manufacturer").toString(), "DELL");
    // The window shows what was saved.
    EXPECT_EQ(boxText(list, "txtManufacturer"), "ACER");
    EXPECT_EQ(spec->toPlainText(), "I7, O'NEIL EDITION");
}

TEST_F(UnitList, PricesAreShownAndReadInTheUsersLocale)
{
    asAdmin();
    {
        // The inner block ends the German locale, so the part after it runs with British English
        // alone.
        LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
        UnitListWindow* list = open(line);
        EXPECT_EQ(boxText(list, "txtCostPrice"), "100,00");
        // In German the point groups and the comma is the decimal sign, so this is 1234.5.
        type(list, "txtSalesPrice", "1.234,5");
        ui.answer(ui::Answer::No);
        click(list, "cbtUpdate");
        // The cost price was not touched, yet it is read back from the box: "100,00" must give 100
        // again and not 10000.
        EXPECT_EQ(Money::fromVariant(lineValue("Cost_Price")), Money::fromInt(100));
        EXPECT_EQ(Money::fromVariant(lineValue("Sales_Price")), Money::parse("1234.5", QLocale::c()));
    }
    LocaleScope english(QLocale(QLocale::English, QLocale::UnitedKingdom));
    UnitListWindow* list = open(line);
    // Shown with two decimals and no group sign, although a typed price may have one, as the next
    // line does.
    EXPECT_EQ(boxText(list, "txtSalesPrice"), "1234.50");
    type(list, "txtCostPrice", "1,099.99");
    ui.answer(ui::Answer::No);
    click(list, "cbtUpdate");
    EXPECT_EQ(Money::fromVariant(lineValue("Cost_Price")), Money::parse("1099.99", QLocale::c()));
}

// The line's cost price goes to the units as Unit_Price, and its sales price to those not on an
// order.
TEST_F(UnitList, UpdateAnsweredYesSavesEveryUnitButThePriceOfAUnitOnAnOrder)
{
    asAdmin();
    UnitListWindow* list = open(line);
    type(list, "txtModelName", "ASPIRE");
    type(list, "txtCostPrice", inLocale("90"));
    type(list, "txtSalesPrice", inLocale("140.50"));
    // With the box ticked the level is kept, in contrast to the update above, where 7 was typed
    // without the tick.
    QTest::mouseClick(child<QCheckBox>(list, "chkReorder"), Qt::LeftButton);
    type(list, "txtReorder", "4");
    ui.answer(ui::Answer::Yes);
    click(list, "cbtUpdate");

    EXPECT_TRUE(text::isTrue(lineValue("Reorder")));
    EXPECT_EQ(lineValue("Reorder_Level").toLongLong(), 4);
    EXPECT_EQ(unitValue("stock_items", "U1", "Model_Name").toString(), "ASPIRE");
    EXPECT_EQ(Money::fromVariant(unitValue("stock_items", "U1", "Unit_Price")), Money::fromInt(90));
    EXPECT_EQ(Money::fromVariant(unitValue("stock_items", "U1", "Sales_Price")), *Money::parse("140.5", QLocale::c()));
    EXPECT_EQ(unitValue("stock_items", "U2", "Model_Name").toString(), "ASPIRE");
    EXPECT_EQ(Money::fromVariant(unitValue("stock_items", "U2", "Unit_Price")), Money::fromInt(90));
    // U2 took the new model and cost, but its sales price stays at 199 because it is on an order.
    EXPECT_EQ(Money::fromVariant(unitValue("stock_items", "U2", "Sales_Price")), Money::fromInt(199));
    // R1 belongs to the same line, but it has been released and keeps its old model.
    EXPECT_EQ(unitValue("released_items", "R1", "Model_Name").toString(), "LATITUDE");
}

TEST_F(UnitList, UpdateOfALineRemovedMeanwhileWritesNothing)
{
    asAdmin();
    UnitListWindow* list = open(line);
    // Only the line goes; its units remain, so a half-done update could still be seen on U1.
    ASSERT_TRUE(t->selectRaw("DELETE FROM stock_batch WHERE Batch_Code = ?", {line}).ok());
    type(list, "txtModelName", "ASPIRE");
    ui.answer(ui::Answer::Yes);
    click(list, "cbtUpdate");
    // The question was asked and answered first, so the refusal is the last message and not the
    // only one.
    EXPECT_EQ(ui.messages().last(), "Batch was not found!");
    EXPECT_EQ(ui.lastMessage()->icon, ui::Icon::Critical);
    EXPECT_EQ(unitValue("stock_items", "U1", "Model_Name").toString(), "LATITUDE");
}

// Another workstation raised the line's price (on the units not on an order too, as its own
// Update answered Yes does) after this list was opened: a save of a new model name here would put
// the old price back on the line and, answered Yes, on those units. It is refused, writes nothing
// and keeps what the user typed; opened again, the list shows the new price and saves.
class UnitListStale : public UnitList, public ::testing::WithParamInterface<bool> {};

TEST_P(UnitListStale, ASaveOverAPriceRaisedElsewhereIsRefused)
{
    // The refusal has to hold for either answer, so the whole test runs once with each.
    const ui::Answer allUnits = GetParam() ? ui::Answer::Yes : ui::Answer::No;
    asAdmin();
    UnitListWindow* list = open(line);
    auto other = t.openAnother();
    ASSERT_TRUE(other->selectRaw("UPDATE stock_batch SET Sales_Price = 175 WHERE Batch_Code = ?", {line}).ok());
    // The same units an Update answered Yes would reprice; U2 is allocated and left out.
    ASSERT_TRUE(other->selectRaw("UPDATE stock_items SET Sales_Price = 175 "
                                 "WHERE Batch_Code = ? AND Allocated = 'FALSE'", {line}).ok());
    type(list, "txtModelName", "ASPIRE");
    ui.answer(allUnits);
    click(list, "cbtUpdate");

    // Comparing with the rule's own message text keeps the test in step with its wording.
    EXPECT_EQ(ui.messages().last(), stock::lineChangedElsewhereMessage());
    EXPECT_EQ(lineValue("Model_Name").toString(), "LATITUDE");
    EXPECT_EQ(Money::fromVariant(lineValue("Sales_Price")), Money::fromInt(175));
    EXPECT_EQ(unitValue("stock_items", "U1", "Model_Name").toString(), "LATITUDE");
    EXPECT_EQ(Money::fromVariant(unitValue("stock_items", "U1", "Sales_Price")), Money::fromInt(175));
    EXPECT_FALSE(closed());
    EXPECT_EQ(boxText(list, "txtModelName"), "ASPIRE");

    // Opening again reads the line as it is now, which also discards the typed model; hence it is
    // typed once more below.
    list = open(line);
    EXPECT_EQ(boxText(list, "txtSalesPrice"), inLocale("175.00"));
    type(list, "txtModelName", "ASPIRE");
    ui.answer(allUnits);
    click(list, "cbtUpdate");
    EXPECT_EQ(lineValue("Model_Name").toString(), "ASPIRE");
    EXPECT_EQ(Money::fromVariant(lineValue("Sales_Price")), Money::fromInt(175));
    // Only the Yes run passes the model on to U1. Its price is 175 either way, from the other
    // workstation or from this save.
    EXPECT_EQ(unitValue("stock_items", "U1", "Model_Name").toString(), GetParam() ? "ASPIRE" : "LATITUDE");
    EXPECT_EQ(Money::fromVariant(unitValue("stock_items", "U1", "Sales_Price")), Money::fromInt(175));
    // The list goes on from what it saved: a second save is no save over another's.
    type(list, "txtSalesPrice", inLocale("180.00"));
    // Each of the three saves asks its question anew and needs an answer of its own.
    ui.answer(allUnits);
    click(list, "cbtUpdate");
    EXPECT_EQ(Money::fromVariant(lineValue("Sales_Price")), Money::fromInt(180));
}

INSTANTIATE_TEST_SUITE_P(Units, UnitListStale, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "AllUnits" : "LineOnly"); });

// The unit card of this workstation gave the line a part number and the list shows it again: the
// list's next save is not a save over another's.
TEST_F(UnitList, ASaveAfterTheUnitCardCorrectedTheLineGoesAhead)
{
    asAdmin();
    UnitListWindow* list = open(line);
    // Stands in for the unit card's own correction, made on the connection of this workstation.
    ASSERT_TRUE(t->selectRaw("UPDATE stock_batch SET Part_Number = 'PN-2', Manufacturer = 'HP' WHERE Batch_Code = ?",
                             {line}).ok());
    // Reading the line again makes its present values the ones the next save is compared with.
    ASSERT_TRUE(list->reloadLine().ok());
    EXPECT_EQ(boxText(list, "txtPartNo"), "PN-2");
    type(list, "txtModelName", "ELITEBOOK");
    ui.answer(ui::Answer::No);
    click(list, "cbtUpdate");
    // Only the question appears, with no refusal after it.
    EXPECT_EQ(ui.messages(), QStringList{"Do you wish to set the changes for all items in this Batch?"});
    EXPECT_EQ(lineValue("Model_Name").toString(), "ELITEBOOK");
    // HP came in with the reload, and the save must not put DELL back.
    EXPECT_EQ(lineValue("Manufacturer").toString(), "HP");
}

// The parameter is a stored specification with blanks or line ends at its edges, which a save of
// edited text would trim.
class UnitListSpecification : public UnitList, public ::testing::WithParamInterface<const char*> {};

TEST_P(UnitListSpecification, AnUnchangedSpecificationSurvivesUpdatesAsStored)
{
    const QString stored = QString::fromLatin1(GetParam());
    ASSERT_TRUE(t->selectRaw("UPDATE stock_batch SET Model_Specification = ? WHERE Batch_Code = ?", {stored, line}).ok());
    asAdmin();
    UnitListWindow* list = open(line);
    // Saved twice, because the second save starts from what the first one left and could lose what
    // the first had kept.
    for (int i = 0; i < 2; ++i) {
        ui.answer(ui::Answer::Yes);
        click(list, "cbtUpdate");
        // The text box holds a line end as a single newline, so writing its text back as it stands
        // would change values stored with a carriage return. Both the line and the unit have to
        // receive the stored form.
        EXPECT_EQ(lineValue("Model_Specification").toString(), stored) << "update " << i + 1;
        EXPECT_EQ(unitValue("stock_items", "U1", "Specification").toString(), stored) << "update " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Endings, UnitListSpecification,
                         ::testing::Values("I5, 8GB\r\n", "I5\r\n8GB\r\n", "I5, 8GB ", " I5, 8GB \r\n"),
                         [](const auto& info) {
                             // Builds a test name from the value, since the test library does not
                             // accept blanks or punctuation in names. "I5, 8GB " becomes I5_B8GBB:
                             // the comma gives an underscore and each blank a B. Names must differ
                             // within the suite, so a new value needs a name of its own. The cast
                             // is needed because isalnum is undefined for negative characters.
                             std::string n;
                             for (const char* p = info.param; *p; ++p)
                                 n += std::isalnum(static_cast<unsigned char>(*p)) ? *p
                                      : *p == '\r' ? 'R' : *p == '\n' ? 'N' : *p == ' ' ? 'B' : '_';
                             return n;
                         });

// The line ends within the text are kept; those at its end go, as they do on every road that
// finds a line by its model details.
TEST_F(UnitList, AnEditedSpecificationKeepsTheStoredLineEnds)
{
    ASSERT_TRUE(t->selectRaw("UPDATE stock_batch SET Model_Specification = ? WHERE Batch_Code = ?",
                             {QStringLiteral("I5\r\n8GB"), line}).ok());
    asAdmin();
    UnitListWindow* list = open(line);
    // The box gives plain newlines. The inner one has to be stored as the carriage return and
    // newline the line had before, and the last one dropped.
    child<QPlainTextEdit>(list, "txtModelSpecification")->setPlainText("I7\n16GB\n");
    ui.answer(ui::Answer::No);
    click(list, "cbtUpdate");
    EXPECT_EQ(lineValue("Model_Specification").toString(), "I7\r\n16GB");
}

// The model details typed with a Return at its end (the box takes several lines) are stored as
// every road that finds a line reads them: the filter finds the line by them, and Multiple Add of the
// model joins it.
TEST_F(UnitList, ASpecificationTypedWithAReturnIsStoredTrimmedAndFoundByFilterAndMultipleAdd)
{
    asAdmin();
    UnitListWindow* list = open(line);
    auto* spec = child<QPlainTextEdit>(list, "txtModelSpecification");
    spec->selectAll();
    QTest::keyClick(spec, Qt::Key_Delete);
    QTest::keyClicks(spec, "i5, 8GB");
    // Adds an empty last line to the box, so its text ends in a line end that the user hardly
    // sees.
    QTest::keyClick(spec, Qt::Key_Return);
    type(list, "txtManufacturer", " DELL ");
    ui.answer(ui::Answer::No);
    click(list, "cbtUpdate");
    EXPECT_EQ(lineValue("Model_Specification").toString(), "i5, 8GB");
    EXPECT_EQ(lineValue("Manufacturer").toString(), "DELL");

    auto filters = stock::modelFilters(t.db(), QStringLiteral("LAPTOP"), QStringLiteral("DELL"));
    ASSERT_TRUE(filters.ok());
    // The filter must offer the text without the line end, as this same value is used for the
    // search below.
    EXPECT_EQ(filters->specifications, QStringList{"i5, 8GB"});
    // Searches with the value taken from the filter list, as a user choosing it would, and not
    // with a text written here.
    auto found = stock::runSearch(t.db(), stock::filterSearch(stock::SearchClass::Full, false, QStringLiteral("LAPTOP"),
                                                              stock::FilterColumn::ModelSpecification,
                                                              filters->specifications.value(0)));
    ASSERT_TRUE(found.ok());
    // Fatal, because the check after it reads row 0.
    ASSERT_EQ(found->size(), 1);
    EXPECT_EQ(found->value(0, QStringLiteral("Batchcode")).toLongLong(), line);

    goodsin::BookInEntry e;
    e.category = QStringLiteral("LAPTOP");
    // The maker and model are in small letters while the line has capitals; the units must join
    // the line all the same.
    e.manufacturer = QStringLiteral("dell");
    e.model = QStringLiteral("latitude");
    e.specification = QStringLiteral("i5, 8GB");
    e.location = QStringLiteral("SHELF 1");
    e.grade = QStringLiteral("A");
    e.condition = QStringLiteral("GOOD");
    auto added = goodsin::multipleAdd(t.db(), ctx.session, e, 2, QDateTime::currentDateTime(), {});
    ASSERT_TRUE(added.ok());
    // The two units went onto the line edited above and did not start a second one.
    EXPECT_FALSE(added->newLine);
    EXPECT_EQ(added->batchCode, line);
}

TEST_F(UnitList, AReorderLevelThatIsNoWholeNumberStopsTheUpdate)
{
    asAdmin();
    UnitListWindow* list = open(line);
    // Without the tick the level is not kept, so the box is ticked to make the level matter.
    QTest::mouseClick(child<QCheckBox>(list, "chkReorder"), Qt::LeftButton);
    type(list, "txtReorder", "4.5");
    click(list, "cbtUpdate");
    // The only message: the update stops before the question about the units.
    EXPECT_EQ(ui.messages(), QStringList{"Re-Order level is not a whole number!\nNo changes recorded"});
    EXPECT_FALSE(text::isTrue(lineValue("Reorder")));
}

// ---------------------------------------------------------------- Remove All

struct RemoveCase {
    const char* name;
    // The first answer is for removing the units, the second for deleting the line as well. After
    // a No to the first the second question is not reached, so that case queues a single answer.
    QList<ui::Answer> answers;
    bool unitsRemoved;
    // A deleted line stays in the table and only changes its status to Deleted, which is why the
    // test reads the status and does not count lines.
    const char* status;
};
class RemoveAll : public UnitList, public ::testing::WithParamInterface<RemoveCase> {};

TEST_P(RemoveAll, RemovesTheUnitsInStockAndOnAskingTheLine)
{
    const RemoveCase& c = GetParam();
    // U2 is taken off its order, since a single allocated unit would have the removal refused.
    ASSERT_TRUE(t->selectRaw("UPDATE stock_items SET Allocated = 'FALSE' WHERE Barcode_No = 'U2'").ok());
    asAdmin();
    StockMainWindow* stockWindow = openStock();
    clickTab(stockWindow, "LAPTOP");
    choose(child<QComboBox>(stockWindow, "cboManu"), "DELL");  // the window shows search results
    UnitListWindow* list = open(line);
    for (ui::Answer a : c.answers)
        ui.answer(a);
    click(list, "cbtRemove");

    EXPECT_EQ(rows.count("stock_items"), c.unitsRemoved ? 0 : 2);
    // R1 was released before and is no part of the stock being removed.
    EXPECT_EQ(rows.count("released_items"), 1);
    EXPECT_EQ(lineValue("Status").toString(), QString::fromLatin1(c.status));
    EXPECT_EQ(ui.asked.first().title, "Confirm Delete");
    if (c.unitsRemoved) {
        // The line is handed on for recounting exactly once, and only when units were really
        // removed.
        EXPECT_EQ(recounted, QVector<qint64>{line});
        EXPECT_EQ(ui.messages().last(), "Successfully deleted");
        // The window has nothing left to show, so it closes whether or not the line was kept.
        EXPECT_TRUE(closed());
        EXPECT_TRUE(grid(stockWindow, "batchGrid")->isVisible());  // refreshed back to the list
    } else {
        EXPECT_FALSE(closed());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RemoveAll,
    ::testing::Values(RemoveCase{"No", {ui::Answer::No}, false, "Complete"},
                      RemoveCase{"YesThenKeepTheLine", {ui::Answer::Yes, ui::Answer::No}, true, "Complete"},
                      RemoveCase{"YesThenDeleteTheLine", {ui::Answer::Yes, ui::Answer::Yes}, true, "Deleted"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UnitList, RemoveAllIsRefusedWhileAUnitIsOnAnOrder)
{
    asAdmin();
    UnitListWindow* list = open(line);
    ui.answer(ui::Answer::Yes);
    click(list, "cbtRemove");
    // U2 alone is on an order, yet U1 stays too: it is all units or none.
    EXPECT_EQ(ui.messages().last(), "Items of this Stock Batch are allocated to sales orders.\nNo changes recorded");
    EXPECT_EQ(rows.count("stock_items"), 2);
    EXPECT_TRUE(recounted.isEmpty());
    EXPECT_FALSE(closed());
}

TEST_F(UnitList, RemoveAllSeesAnAllocationMadeOnAnotherWorkstationAfterTheListWasShown)
{
    // Both units are free when the list is shown, so nothing on the screen speaks against the
    // removal.
    ASSERT_TRUE(t->selectRaw("UPDATE stock_items SET Allocated = 'FALSE' WHERE Barcode_No = 'U2'").ok());
    asAdmin();
    UnitListWindow* list = open(line);
    auto other = t.openAnother();
    // Made on a second connection after the opening. The removal therefore has to look at the
    // database and not at the rows the list holds.
    ASSERT_TRUE(other->selectRaw("UPDATE stock_items SET Allocated = 'TRUE' WHERE Barcode_No = 'U1'").ok());
    ui.answer(ui::Answer::Yes);
    click(list, "cbtRemove");
    EXPECT_EQ(rows.count("stock_items"), 2);
    EXPECT_EQ(ui.lastMessage()->title, "Invalid Option");
}

struct RaceCase {
    const char* name;
    // A plain function pointer, so the cases can only use lambdas without captures; the connection
    // and the line are passed in for that reason.
    void (*meanwhile)(Database& other, qint64 line);  // on another workstation, while the question is up
    const char* message;
    const char* status;  // the line's afterwards ("" when it has gone)
    bool listStaysOpen;
};
class RemoveAllRace : public UnitList, public ::testing::WithParamInterface<RaceCase> {};

TEST_P(RemoveAllRace, TheLineIsMarkedDeletedOnlyWhenItIsStillThereWithoutUnits)
{
    const RaceCase& c = GetParam();
    ASSERT_TRUE(t->selectRaw("UPDATE stock_items SET Allocated = 'FALSE' WHERE Barcode_No = 'U2'").ok());
    asAdmin();
    UnitListWindow* list = open(line);
    auto other = t.openAnother();
    // Called while a question is up, before its answer is given. The text is compared so that the
    // change comes at the second question, when the units have been removed but the line has not
    // yet been marked.
    ui.whileAsked = [&](const ScriptedUi::Asked& a) {
        if (a.text.startsWith("Do you wish to delete the Stock Line?"))
            c.meanwhile(*other, line);
    };
    ui.answer(ui::Answer::Yes).answer(ui::Answer::Yes);
    click(list, "cbtRemove");

    EXPECT_FALSE(ui.saw("Successfully deleted"));
    EXPECT_EQ(ui.messages().last(), QString::fromLatin1(c.message));
    EXPECT_EQ(lineValue("Status").toString(), QString::fromLatin1(c.status));
    // This delivers the pending deletion, so the list may be read afterwards only in the case
    // where it stays open.
    EXPECT_EQ(closed(), !c.listStaysOpen);
    if (c.listStaysOpen) {
        // U1 and U2 do not come back: refusing to delete the line does not undo the removal of the
        // units.
        EXPECT_EQ(barcodes(list), QStringList{"U9"});  // the unit added meanwhile
    }
}

// The two ways the line can change under the question: it has a unit again, or it is not there to
// be marked. Only the first leaves something to show, so only then does the window stay.
INSTANTIATE_TEST_SUITE_P(
    Meanwhile, RemoveAllRace,
    ::testing::Values(
        RaceCase{"AUnitWasAdded",
                 [](Database& other, qint64 code) { Rows(other).unit(code, {{"Barcode_No", "U9"}}); },
                 "Items were added to this Stock Batch meanwhile.\nThe Stock Line was not deleted.", "Complete", true},
        RaceCase{"TheLineHasGone",
                 [](Database& other, qint64 code) {
                     // A fatal assertion here leaves only the lambda; the test itself runs on to
                     // its own checks.
                     ASSERT_TRUE(other.selectRaw("DELETE FROM stock_batch WHERE Batch_Code = ?", {code}).ok());
                 },
                 "Batch was not found!", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UnitList, OnlyAnAdministratorCanRemoveAll)
{
    asBookingIn();
    UnitListWindow* list = open(line);
    click(list, "cbtRemove");
    // Neither a question nor a refusal is shown; the click simply has no effect.
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_EQ(rows.count("stock_items"), 2);
}

// ---------------------------------------------------------------- Add Item

TEST_F(UnitList, AddItemNeedsBookingInOrAdministrator)
{
    // A sales user may open the list, but unlike with Remove All, the refused click is answered
    // with a message.
    asSales();
    UnitListWindow* list = open(line);
    click(list, "cbtAddItem");
    EXPECT_EQ(ui.messages(), QStringList{"You do not have privileges to add stock"});
    EXPECT_EQ(ui.lastMessage()->title, "Access Restricted");
    EXPECT_EQ(ui.lastMessage()->icon, ui::Icon::Information);
}

TEST_F(UnitList, AddItemHandsTheLineToTheAddUnitWindow)
{
    // The order the line names by its PO_No; its delivery date is the one the add window is
    // expected to show.
    rows.insert("purchase_order", {{"PO_No", 5}, {"Delivery_Date", QDateTime(QDate(2026, 3, 2), QTime(0, 0))},
                                   {"Supplier_No", "SUPP01"}});
    // A null part number has to arrive as an empty label, and the subcategory is set so that its
    // label has something to show.
    ASSERT_TRUE(t->selectRaw("UPDATE stock_batch SET Part_Number = NULL, Sub_Category = 'ULTRA' WHERE Batch_Code = ?", {line}).ok());
    asBookingIn();
    UnitListWindow* list = open(line);
    click(list, "cbtAddItem");
    ASSERT_EQ(nav.asked, QStringList{"addUnit"});
    const ui::AddUnitLabels& labels = nav.unitLabels;
    EXPECT_EQ(labels.lblBatch, QString::number(line));
    EXPECT_EQ(labels.lblManufacturer, "DELL");
    EXPECT_EQ(labels.lblSubCategory, "ULTRA");
    EXPECT_EQ(labels.lblPartNumber, "");
    // The cost is handed over as text in the user's format, with two decimals.
    EXPECT_EQ(labels.lblCost, inLocale("100.00"));
    EXPECT_EQ(labels.lblEngineer, "TESTER");
    EXPECT_EQ(labels.lblstatus, "In Stock");
    EXPECT_EQ(labels.lblDate, QLocale().toString(QDate(2026, 3, 2), QLocale::ShortFormat));
    // The list gives way to the add window once the line has been handed over.
    EXPECT_TRUE(closed());
}

TEST_F(UnitList, AddItemKeepsTheListWhenTheAddUnitWindowIsNotThere)
{
    // The request is still recorded, but no window answers it. The list must then stay, or the
    // user would be left with neither.
    nav.addUnitWindow = false;
    asAdmin();
    UnitListWindow* list = open(line);
    click(list, "cbtAddItem");
    EXPECT_EQ(nav.asked, QStringList{"addUnit"});
    EXPECT_FALSE(closed());
}

TEST_F(UnitList, AddItemForALineRemovedMeanwhileSaysSo)
{
    asAdmin();
    UnitListWindow* list = open(line);
    // The list still shows the line, so the message proves that Add Item reads it again at the
    // click.
    ASSERT_TRUE(t->selectRaw("DELETE FROM stock_batch WHERE Batch_Code = ?", {line}).ok());
    click(list, "cbtAddItem");
    EXPECT_EQ(ui.messages(), QStringList{"Batch was not found!"});
    EXPECT_FALSE(closed());
}

TEST_F(UnitList, WhilePickingForAnOrderAddItemIsOff)
{
    asAdmin();
    ctx.pick.singleItemMode = true;
    // Picking is looked at when the list is opened, so each change of the mode needs another open,
    // which also has to turn the button on again.
    EXPECT_FALSE(child<QWidget>(open(line), "cbtAddItem")->isEnabled());
    ctx.pick.singleItemMode = false;
    EXPECT_TRUE(child<QWidget>(open(line), "cbtAddItem")->isEnabled());
}

// ---------------------------------------------------------------- the grid

TEST_F(UnitList, ClickingAUnitShowsItsSpecificationAndReportBesideTheLines)
{
    asAdmin();
    UnitListWindow* list = open(line);
    DataGrid* g = grid(list, "ItemListGrd");
    clickRow(g, rowOfBarcode(list, "U1"));
    EXPECT_EQ(child<QPlainTextEdit>(list, "txtUnitSpecification")->toPlainText(), "I5, 8GB, SSD");
    EXPECT_EQ(child<QPlainTextEdit>(list, "txtFault")->toPlainText(), "SCRATCHED LID");
    // The line's own specification has a separate box and must not be replaced by the unit's.
    EXPECT_EQ(child<QPlainTextEdit>(list, "txtModelSpecification")->toPlainText(), "I5, 8GB");

    // U2 is sold and moves out of stock while the list is shown.
    ASSERT_TRUE(t->selectRaw("DELETE FROM stock_items WHERE Barcode_No = 'U2'").ok());
    // The list is not refreshed, so its row for U2 now points to a unit that is found only among
    // the released ones.
    rows.releasedUnit(line, {{"Barcode_No", "U2"}, {"Specification", "SOLD SPEC"}, {"Fault_Report", QVariant()}});
    clickRow(g, rowOfBarcode(list, "U2"));
    // The flag tells that the details shown came from a released unit.
    EXPECT_TRUE(list->releaseCheck());
    EXPECT_EQ(child<QPlainTextEdit>(list, "txtUnitSpecification")->toPlainText(), "SOLD SPEC");
    // The missing report has to empty the box, which still held U1's text from the click before.
    EXPECT_EQ(child<QPlainTextEdit>(list, "txtFault")->toPlainText(), "");
}

TEST_F(UnitList, WhilePickingARightClickOnTheSelectionOffersAddToSalesOrder)
{
    asAdmin();
    UnitListWindow* list = open(line);
    DataGrid* g = grid(list, "ItemListGrd");
    auto* menu = child<QMenu>(list, "mnuAddStock");
    EXPECT_EQ(menu->title(), "AddStockPop");

    // The clicked row is selected and current, so the only thing that keeps the menu away is that
    // no picking is going on.
    g->selectRowIndex(0);
    clickRow(g, 0, Qt::RightButton);
    EXPECT_FALSE(menu->isVisible());  // not picking

    ctx.pick.singleItemMode = true;
    // Moving the current row can narrow the selection to that row, so everything is selected again
    // afterwards. Both rows are then selected and row 1 is the current one.
    g->selectAll();
    g->setCurrentIndex(g->rows()->index(1, 0));
    g->selectAll();
    clickRow(g, 0, Qt::RightButton);  // not the current row
    EXPECT_FALSE(menu->isVisible());
    clickRow(g, 1, Qt::RightButton);
    EXPECT_TRUE(menu->isVisible());
    // The right click must not reduce the selection to the clicked row, since the order is to get
    // both units.
    EXPECT_EQ(g->selectionModel()->selectedRows().size(), 2);

    child<QAction>(menu, "mnuAdd")->trigger();
    // Triggering the action from code does not close the popup, so it is hidden by hand.
    menu->hide();
    // The order is asked for once, with the line's code and the selected barcodes in list order,
    // joined by a comma: U1,U2.
    EXPECT_EQ(nav.asked, QStringList{QStringLiteral("salesOrder %1 %2").arg(line).arg(barcodes(list).join(','))});
}

}  // namespace
