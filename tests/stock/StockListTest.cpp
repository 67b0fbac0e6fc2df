// The stock window's list: what each kind of user sees, the reorder colouring, the filter lists,
// reselection after a refresh and failures.
#include "StockUiTest.h"

#include "support/LocaleText.h"
#include "ui/ErrorBox.h"

#include <QHeaderView>

namespace {

// Joins the captions with blanks. The names use underscores, so the joined text can still be told
// apart column by column.
QString headersOf(DataGrid* g)
{
    QStringList h;
    for (int c = 0; c < g->rows()->columnCount(); ++c)
        h << g->rows()->headerData(c, Qt::Horizontal).toString();
    return h.join(QLatin1Char(' '));
}

// The column order matters as well as the names: the cases below give the places of Cost_Price and
// of the hidden column as indexes into these lists, counted from 0. Here Cost_Price is 7 and
// Multi_Item is 8.
const char* const kAdminHeaders =
    "Batchcode Manufacturer Model_Name Model_Specification Qty Allocated Faulty Cost_Price Multi_Item Stock_Code Location";
const char* const kNormalHeaders =
    "Batchcode Manufacturer Model_Name Model_Specification Qty Faulty Cost_Price Multi_Item Location";
const char* const kEngineerSalesHeaders =
    "Batchcode Manufacturer Model_Name Model_Specification Qty Faulty Cost_Price Multi_Item Stock_Code Location";
const char* const kEngineerHeaders =
    "Batchcode Manufacturer Model_Name Model_Specification Qty Allocated Faulty Multi_Item Stock_Code Location";

// One kind of user and window state, with the lines and columns that it should lead to.
struct ListCase {
    const char* name;
    bool admin, bookingIn, sales, showAll, picking;
    // The letters given to the lines in the test body, joined by commas.
    const char* lines;    // the lines listed, in order
    const char* headers;
    int moneyColumn;      // -1: Cost_Price not shown
    // The one column that must be hidden; the test expects each of the others to be visible.
    int hiddenColumn;
};

class StockListRights : public StockUiTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(StockListRights, EachKindOfUserSeesTheirLinesAndColumns)
{
    const ListCase& c = GetParam();
    useCategories({"DESKTOP", "LAPTOP"});
    // Turns batch codes back into letters, so that a failure names the lines instead of numbers
    // that depend on the database.
    QMap<qint64, QString> label;
    auto line = [&](const char* name, const char* category, int qty, int allocated, int faulty,
                    const char* status = "Complete") {
        label[rows.stockLine({{"Category", category}, {"Quantity_available", qty}, {"Allocated", allocated},
                              {"Faulty", faulty}, {"Status", status}, {"Cost_Price", "1234.5"}})] = name;
    };
    // A has stock available, B is only allocated and C is empty. D is deleted although its counter
    // says 3. E and F are in the other category, and F has faulty items only.
    line("A", "LAPTOP", 2, 0, 0);
    line("B", "LAPTOP", 0, 1, 0);
    line("C", "LAPTOP", 0, 0, 0);
    line("D", "LAPTOP", 3, 0, 0, "Deleted");
    line("E", "DESKTOP", 1, 0, 0);
    line("F", "DESKTOP", 0, 0, 2);
    user(c.admin, c.bookingIn, c.sales);
    // The rights and the picking mode are in place before the window opens.
    ctx.pick.singleItemMode = c.picking;

    StockMainWindow* w = openStock();
    clickTab(w, "LAPTOP");
    if (c.showAll)
        click(w, "chkShowAll");

    DataGrid* g = grid(w, "batchGrid");
    QStringList listed;
    // A code that is not in the map gives an empty label, so an unexpected line shows up as a gap
    // in the joined text.
    for (qint64 code : codes(g))
        listed << label.value(code);
    EXPECT_EQ(listed.join(','), QString::fromLatin1(c.lines));
    EXPECT_EQ(headersOf(g), QString::fromLatin1(c.headers));
    for (int col = 0; col < g->rows()->columnCount(); ++col)
        EXPECT_EQ(g->isColumnHidden(col), col == c.hiddenColumn) << "column " << col;
    const int cost = g->rows()->columnIndex("Cost_Price");
    if (c.moneyColumn >= 0) {
        EXPECT_EQ(cost, c.moneyColumn);
        EXPECT_EQ(cell(g, 0, cost), inLocale("1,234.50"));  // as a totals box shows an amount
    } else if (cost >= 0) {
        // Cost_Price can be among the columns without being shown to this user. It is then the
        // hidden column and does not carry the grouped amount.
        EXPECT_NE(cell(g, 0, cost), inLocale("1,234.50"));
    }
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('|').toStdString();
}

// Administrators see the empty line C, and with show all also the deleted D. A sales user needs
// something available, so B and F are left out. Booking in alone lists a line when one of its
// counters is above nought. Together with sales, show all has no effect unless the user is
// picking, which gives the normal list. Where booking in uses show all, the hidden column 7 is
// Cost_Price and Multi_Item stays visible.
INSTANTIATE_TEST_SUITE_P(
    Variants, StockListRights,
    ::testing::Values(
        ListCase{"AdminCategory", true, false, false, false, false, "A,B,C", kAdminHeaders, 7, 8},
        ListCase{"AdminShowAllHasDeletedAndEmptyLines", true, false, false, true, false, "A,B,C,D,E,F", kAdminHeaders, 7, 8},
        ListCase{"SalesCategory", false, false, true, false, false, "A", kNormalHeaders, 6, 7},
        ListCase{"SalesShowAllEveryCategory", false, false, true, true, false, "A,E", kNormalHeaders, 6, 7},
        ListCase{"NoRightsSeesNormalWithCostsGrouped", false, false, false, false, false, "A", kNormalHeaders, 6, 7},
        ListCase{"BookingInSalesIgnoresShowAll", false, true, true, true, false, "A", kEngineerSalesHeaders, 6, 7},
        ListCase{"BookingInSalesPickingSeesNormal", false, true, true, true, true, "A,E", kNormalHeaders, 6, 7},
        ListCase{"BookingInAnyCounter", false, true, false, false, false, "A,B", kEngineerHeaders, -1, 7},
        ListCase{"BookingInShowAllHidesCost", false, true, false, true, false, "A,B,E,F", kAdminHeaders, -1, 7},
        ListCase{"BookingInPickingSeesNormal", false, true, false, false, true, "A", kNormalHeaders, 6, 7}),
    [](const auto& info) { return std::string(info.param.name); });

using StockListWindow = StockUiTest;

// A user without the Sales right reads the cost prices as every grid shows an amount, in the
// grouped form of the user's locale, and a header click sorts them by their values.
struct CostLocale {
    const char* name;
    QLocale::Language language;
    QLocale::Country country;
};

class CostPricesWithoutTheSalesRight : public StockUiTest, public ::testing::WithParamInterface<CostLocale> {};

TEST_P(CostPricesWithoutTheSalesRight, AreShownGroupedAndSortedByTheirValues)
{
    // Set before the window is opened, so that the amounts are formatted and compared in the same
    // locale.
    const LocaleScope locale(QLocale(GetParam().language, GetParam().country));
    useCategories({"LAPTOP"});
    // Sorted as text these would stay in this order, since 1 comes before 2, 3 and 9. Sorted by
    // value 3 comes first and 1299.9 last, so the click tells the two apart.
    for (const char* cost : {"1299.9", "25", "3", "999"})
        rows.stockLine({{"Category", "LAPTOP"}, {"Quantity_available", 1}, {"Cost_Price", cost}});
    user(false, false, false);
    StockMainWindow* w = openStock();
    clickTab(w, "LAPTOP");
    DataGrid* g = grid(w, "batchGrid");
    // Looked up before the click, because sorting changes the caption to "> Cost_Price".
    const int cost = g->rows()->columnIndex("Cost_Price");
    ASSERT_GE(cost, 0);
    ASSERT_FALSE(g->isColumnHidden(cost));
    auto column = [&] {
        QStringList out;
        for (int r = 0; r < g->rows()->rowCount(); ++r)
            out << cell(g, r, cost);
        return out.join(QLatin1Char(' '));
    };
    // The expected text is written in English form and converted to the locale of the case; in
    // German 1,299.90 reads 1.299,90.
    EXPECT_EQ(column(), amountsInLocale("1,299.90 25.00 3.00 999.00"));

    QHeaderView* header = g->horizontalHeader();
    // The click goes to the middle of the section, on the header's viewport, where the mouse
    // events of a scrolling widget arrive. It stays clear of the section edges, where a drag would
    // resize the column.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(cost) + header->sectionSize(cost) / 2, header->height() / 2));
    EXPECT_EQ(g->rows()->headerData(cost, Qt::Horizontal).toString(), "> Cost_Price");
    EXPECT_EQ(column(), amountsInLocale("3.00 25.00 999.00 1,299.90"));
}

INSTANTIATE_TEST_SUITE_P(Locales, CostPricesWithoutTheSalesRight,
                         ::testing::Values(CostLocale{"English", QLocale::English, QLocale::UnitedKingdom},
                                           CostLocale{"German", QLocale::German, QLocale::Germany}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StockListWindow, NothingIsListedBeforeATabIsChosenAndAnEmptyCategoryShowsNoHeader)
{
    useCategories({"EMPTY", "LAPTOP"});
    // No category is given, so the line takes the default of Rows, which is LAPTOP.
    rows.stockLine({{"Quantity_available", 1}});
    asAdmin();
    StockMainWindow* w = openStock();
    DataGrid* g = grid(w, "batchGrid");
    EXPECT_EQ(g->rows()->rowCount(), 0);

    clickTab(w, "LAPTOP");
    EXPECT_EQ(g->rows()->rowCount(), 1);
    clickTab(w, "EMPTY");
    EXPECT_EQ(g->rows()->rowCount(), 0);
    // The columns of the LAPTOP list go as well as its rows, so no header is left over from the
    // tab before.
    EXPECT_EQ(g->rows()->columnCount(), 0);
    EXPECT_TRUE(ui.messages().isEmpty());
}

// Tabs are chosen by their place in the category list, here 0 for DESKTOP and 1 for LAPTOP.
// Choosing the current tab again has to read the list anew.
TEST_F(StockListWindow, ACategoryIsChosenByCodeAlsoWhenItsTabIsAlreadySelected)
{
    useCategories({"DESKTOP", "LAPTOP"});
    const qint64 desk = rows.stockLine({{"Category", "DESKTOP"}, {"Quantity_available", 1}});
    const qint64 lap = rows.stockLine({{"Quantity_available", 1}});
    asAdmin();
    StockMainWindow* w = openStock();
    w->selectCategoryTab(0);
    EXPECT_EQ(codes(grid(w, "batchGrid")), QList<qint64>{desk});
    w->selectCategoryTab(1);
    EXPECT_EQ(w->selectedCategory(), "LAPTOP");
    EXPECT_EQ(codes(grid(w, "batchGrid")), QList<qint64>{lap});

    // Added directly in the database, so the open window can learn of it only by reading again.
    const qint64 added = rows.stockLine({{"Quantity_available", 1}});
    w->selectCategoryTab(1);
    EXPECT_EQ(codes(grid(w, "batchGrid")), (QList<qint64>{lap, added}));
}

// The name is both the caption of the tab and the value the list is filtered by, so the apostrophe
// has to survive both uses.
TEST_F(StockListWindow, ACategoryNameWithAnApostropheIsListed)
{
    useCategories({"O'NEIL PARTS"});
    const qint64 code = rows.stockLine({{"Category", "O'NEIL PARTS"}, {"Quantity_available", 1}});
    asSales();
    StockMainWindow* w = openStock();
    clickTab(w, "O'NEIL PARTS");
    EXPECT_EQ(codes(grid(w, "batchGrid")), QList<qint64>{code});
}

// A line is red when its reorder flag is on and its available quantity is not above the level: 2
// against 2 is red, 3 against 2 is not. With the flag off, 1 against 2 stays plain. The flag is
// read without regard to case.
TEST_F(StockListWindow, LinesAtOrBelowTheirReorderLevelArePaintedRedInEveryCell)
{
    useCategories({"LAPTOP"});
    const qint64 atLevel = rows.stockLine({{"Reorder", "TRUE"}, {"Quantity_available", 2}, {"Reorder_Level", 2}});
    const qint64 above = rows.stockLine({{"Reorder", "TRUE"}, {"Quantity_available", 3}, {"Reorder_Level", 2}});
    const qint64 off = rows.stockLine({{"Reorder", "FALSE"}, {"Quantity_available", 1}, {"Reorder_Level", 2}});
    const qint64 lowerCase = rows.stockLine({{"Reorder", "true"}, {"Quantity_available", 0}, {"Reorder_Level", 5}});
    // The lower-case line has nothing in stock, and the category list shows such a line to
    // administrators.
    asAdmin();
    StockMainWindow* w = openStock();
    clickTab(w, "LAPTOP");
    DataGrid* g = grid(w, "batchGrid");
    // Returns whether the row is red and fails if only some of its cells are. A cell without paint
    // has no background value at all, so a different colour counts as neither.
    auto painted = [&](qint64 code) {
        const int r = rowOf(g, code);
        bool all = true, none = true;
        for (int c = 0; c < g->rows()->columnCount(); ++c) {
            const QVariant bg = g->rows()->data(g->rows()->index(r, c), Qt::BackgroundRole);
            const bool red = bg.value<QColor>() == QColor(255, 0, 0);
            all = all && red;
            none = none && !bg.isValid();
        }
        EXPECT_TRUE(all || none) << "line " << code << " painted in part";
        return all;
    };
    EXPECT_TRUE(painted(atLevel));
    EXPECT_TRUE(painted(lowerCase));
    EXPECT_FALSE(painted(above));
    EXPECT_FALSE(painted(off));
    // The text of a red row takes the palette's colour for highlighted text.
    EXPECT_EQ(g->rows()->data(g->rows()->index(rowOf(g, atLevel), 1), Qt::ForegroundRole).value<QColor>(),
              QApplication::palette().color(QPalette::HighlightedText));
}

TEST_F(StockListWindow, RefreshSelectsTheSameLineAgainWhereverItNowStands)
{
    useCategories({"LAPTOP"});
    rows.stockLine({{"Manufacturer", "B"}, {"Quantity_available", 1}});
    const qint64 chosen = rows.stockLine({{"Manufacturer", "C"}, {"Quantity_available", 1}});
    asAdmin();
    StockMainWindow* w = openStock();
    clickTab(w, "LAPTOP");
    DataGrid* g = grid(w, "batchGrid");
    clickRow(g, rowOf(g, chosen));
    // The list is ordered by manufacturer, so B is in row 0 and the chosen C in row 1.
    ASSERT_EQ(g->currentRowIndex(), 1);

    // A sorts before both and pushes the chosen line down to row 2. Selecting by row number would
    // land on B instead.
    rows.stockLine({{"Manufacturer", "A"}, {"Quantity_available", 1}});
    click(w, "cbtRefresh");
    EXPECT_EQ(g->currentRowIndex(), 2);
    EXPECT_EQ(g->rows()->value(g->currentRowIndex(), 0).toLongLong(), chosen);
}

TEST_F(StockListWindow, TheHiddenColumnStaysHiddenWhenTheWindowIsResized)
{
    useCategories({"LAPTOP"});
    rows.stockLine({{"Quantity_available", 1}});
    asAdmin();
    StockMainWindow* w = openStock();
    clickTab(w, "LAPTOP");
    DataGrid* g = grid(w, "batchGrid");
    const int multi = g->rows()->columnIndex("Multi_Item");
    ASSERT_TRUE(g->isColumnHidden(multi));
    w->resize(1400, 700);
    // Lets the pending resize work run first, since laying out the columns again is what could
    // bring the hidden one back.
    QCoreApplication::processEvents();
    EXPECT_TRUE(g->isColumnHidden(multi));
    EXPECT_GT(g->columnWidth(3), g->columnWidth(1));  // the model spec text column takes the widest share
}

// A name is listed when one of its lines in the category has a counter above nought. The two
// spellings of DELL become one entry, the null name gives none and ACER has no stock.
TEST_F(StockListWindow, TheManufacturerListHoldsEachTrimmedNameOnceAndShowAllDoesNotRefillIt)
{
    useCategories({"LAPTOP", "TABLET"});
    rows.stockLine({{"Manufacturer", "HP"}, {"Quantity_available", 1}});
    rows.stockLine({{"Manufacturer", " DELL "}, {"Faulty", 1}});
    rows.stockLine({{"Manufacturer", "DELL"}, {"Allocated", 1}});
    rows.stockLine({{"Manufacturer", QVariant()}, {"Quantity_available", 1}});
    rows.stockLine({{"Manufacturer", "ACER"}});  // nothing in stock
    rows.stockLine({{"Manufacturer", "APPLE"}, {"Category", "TABLET"}, {"Quantity_available", 1}});
    asAdmin();
    StockMainWindow* w = openStock();
    clickTab(w, "LAPTOP");
    auto* manu = child<QComboBox>(w, "cboManu");
    auto items = [&] {
        QStringList out;
        for (int i = 0; i < manu->count(); ++i)
            out << manu->itemText(i);
        return out;
    };
    EXPECT_EQ(items(), (QStringList{"DELL", "HP"}));
    EXPECT_TRUE(ui.messages().isEmpty());

    // Show all widens the lines listed but leaves the names alone. Only the refresh reads them
    // again, and that brings in APPLE from the other category.
    click(w, "chkShowAll");
    EXPECT_EQ(items(), (QStringList{"DELL", "HP"}));
    click(w, "cbtRefresh");
    EXPECT_EQ(items(), (QStringList{"APPLE", "DELL", "HP"}));
}

TEST_F(StockListWindow, ChoosingAFilterShowsTheMatchingLinesAndTheModelsOfThatManufacturer)
{
    useCategories({"LAPTOP"});
    const qint64 d1 = rows.stockLine({{"Manufacturer", "DELL"}, {"Model_Name", "XPS"}, {"Quantity_available", 1},
                                      {"Sub_Category", "ULTRA"}});
    const qint64 d2 = rows.stockLine({{"Manufacturer", "DELL"}, {"Model_Name", "LATITUDE"}, {"Faulty", 1}});
    rows.stockLine({{"Manufacturer", "HP"}, {"Model_Name", "ELITE"}, {"Quantity_available", 1}});
    asAdmin();
    StockMainWindow* w = openStock();
    clickTab(w, "LAPTOP");
    choose(child<QComboBox>(w, "cboManu"), "DELL");

    // The matches have a grid of their own, which takes the place of the list while a filter is in
    // use.
    DataGrid* results = grid(w, "grdSearch");
    EXPECT_TRUE(results->isVisible());
    EXPECT_FALSE(grid(w, "batchGrid")->isVisible());
    QList<qint64> found = codes(results);
    // Sorted before comparing, so the check does not depend on the order of the matches.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (QList<qint64>{d1, d2}));
    auto* models = child<QComboBox>(w, "cboModel");
    // Only DELL's two models are offered; ELITE belongs to HP.
    EXPECT_EQ(models->count(), 2);
    EXPECT_EQ(models->itemText(0), "LATITUDE");
    EXPECT_EQ(child<QComboBox>(w, "cboSubCat")->itemText(0), "ULTRA");

    // The model is applied on top of the manufacturer chosen before, which leaves the XPS alone.
    choose(models, "XPS");
    EXPECT_EQ(codes(results), QList<qint64>{d1});

    click(w, "cbtRefresh");  // back to the list
    EXPECT_TRUE(grid(w, "batchGrid")->isVisible());
    EXPECT_FALSE(results->isVisible());
}

TEST_F(StockListWindow, AFailingListIsReportedWithTheStepItReached)
{
    useCategories({"LAPTOP"});
    asAdmin();
    StockMainWindow* w = openStock();
    // Renamed only after the window has opened, so that the failure falls on the tab's reading of
    // the lines.
    ASSERT_TRUE(t->execRaw("ALTER TABLE stock_batch RENAME TO stock_batch_gone").ok());
    clickTab(w, "LAPTOP");
    // The list and its filter list are read aside, each on a connection of its own: each tells
    // its own failure, in whichever order they fail.
    QStringList told = ui.messages();
    ASSERT_EQ(told.size(), 2) << told.join('\n').toStdString();
    // After sorting, PopFilterCombo comes before RefreshList whichever failed first.
    std::sort(told.begin(), told.end());
    EXPECT_TRUE(told.first().startsWith("Error in stockMainFrm.PopFilterCombo : ")) << told.first().toStdString();
    EXPECT_TRUE(told.last().startsWith("Error in stockMainFrm.RefreshList : ")) << told.last().toStdString();
    EXPECT_TRUE(ui.statusHistory.contains("Admin"));
}

// A tab caption and whether the window should treat it as the bundle tab.
struct TabCase {
    const char* category;
    bool bundleTab;
};
class StockListBundleTab : public StockUiTest, public ::testing::WithParamInterface<TabCase> {};

// The caption is compared with regard to case, so a category written Bundle is an ordinary one.
TEST_P(StockListBundleTab, OnlyTheTabCaptionedBUNDLEIsTheBundleTab)
{
    useCategories({GetParam().category});
    asAdmin();
    StockMainWindow* w = openStock();
    clickTab(w, GetParam().category);
    EXPECT_EQ(w->bundleTab(), GetParam().bundleTab);
}

INSTANTIATE_TEST_SUITE_P(Captions, StockListBundleTab,
                         ::testing::Values(TabCase{"BUNDLE", true}, TabCase{"Bundle", false}),
                         [](const auto& info) { return std::string(info.param.category); });

TEST_F(StockListWindow, CloseForgetsShowAllAndClosesTheAdvancedSearch)
{
    useCategories({"LAPTOP"});
    asAdmin();
    StockMainWindow* w = openStock();
    click(w, "chkShowAll");
    click(w, "cbtAdvanced");
    ASSERT_TRUE(windows.isLoaded(kSearchDialogName));
    click(w, "closeCbt");
    // Closed windows are destroyed through deferred deletion, which is carried out here at once.
    // Until then they could still count as loaded, and w must not be used afterwards.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(windows.isLoaded(kStockWindowName));
    EXPECT_FALSE(windows.isLoaded(kSearchDialogName));

    // The reopened window has to start with show all off, both in its own state and in the
    // checkbox the user sees.
    StockMainWindow* again = openStock();
    EXPECT_FALSE(again->showAll());
    EXPECT_FALSE(child<QAbstractButton>(again, "chkShowAll")->isChecked());
}

}  // namespace
