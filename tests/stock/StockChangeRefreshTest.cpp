// Committed stock changes announced for some lines: the stock window reads those lines again and
// shows exactly what a whole refresh would show.
#include "StockUiTest.h"

#include <QItemSelectionModel>

namespace {

// Everything the list shows: captions, rows with their cells and colours, the selection, and
// which grid is in view.
QStringList shown(StockMainWindow* w)
{
    untilListed(w);
    DataGrid* g = w->findChild<DataGrid*>(QStringLiteral("batchGrid"));
    DataGrid* s = w->findChild<DataGrid*>(QStringLiteral("grdSearch"));
    RowSetModel* m = g->rows();
    QStringList out;
    QStringList headers;
    for (int c = 0; c < m->columnCount(); ++c)
        headers << m->headerData(c, Qt::Horizontal).toString();
    out << headers.join('|');
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->data(m->index(r, c)).toString();
        // The colour is read from the first cell and stands for the whole row. A row without one
        // gives an invalid QColor, whose name is still a fixed text, so two snapshots of it
        // compare equal.
        cells << m->data(m->index(r, 0), Qt::BackgroundRole).value<QColor>().name();
        // True only when every cell of the row is selected, so a selection that shrank to one cell
        // counts as a difference.
        cells << (g->selectionModel()->isRowSelected(r, {}) ? QStringLiteral("selected") : QString());
        out << cells.join('|');
    }
    out << QStringLiteral("current %1").arg(g->currentRowIndex());
    // Both grids' visibility is part of the snapshot, so a refresh that switched from the search
    // results back to the list would be noticed.
    out << QStringLiteral("list %1, search %2").arg(g->isVisible()).arg(s->isVisible());
    return out;
}

// Batch codes of the lines stored by open(). The cases are built before any line exists, so they
// name a line by pointer to member and the test reads the code from it later.
struct Lines {
    qint64 a = 0, b = 0, c = 0, hidden = 0, tablet = 0;
};

struct ChangeCase {
    const char* name;
    bool sales;                                    // a Sales user, who sees only lines with units
    // A plain function pointer, so the lambdas in the table can capture nothing and reach the
    // database and the lines through their arguments.
    void (*change)(Database&, const Lines&);       // what the other window wrote
    std::vector<qint64 Lines::*> announced;        // the lines its work says it changed
    bool sortFirst = false;                        // the user sorted the list by a header
    bool searchShown = false;                      // search results were in view
};

// Writes to the table behind the window's back: no notice is sent until announce() is called. The
// column name is put into the text because names cannot be bound, while the value and the code
// are. A failed assertion here leaves this function only, and the test runs on with the failure
// recorded.
void set(Database& db, const char* column, const QVariant& v, qint64 code)
{
    auto r = db.selectRaw(QStringLiteral("UPDATE stock_batch SET %1 = ? WHERE Batch_Code = ?").arg(QLatin1String(column)),
                          {v, code});
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
}

class StockChangeRefresh : public StockUiTest, public ::testing::WithParamInterface<ChangeCase> {
protected:
    Lines lines;
    StockMainWindow* w = nullptr;

    // The work that changed these lines commits, and the connection announces them.
    void announce(const std::vector<qint64>& codes)
    {
        // The rows were written by set() before this. The transaction carries just the notices, so
        // codes given in one call are announced as the lines of one piece of work.
        Transaction tx(t.db());
        for (qint64 code : codes)
            t->notices().stockLineChanged(code);
        ASSERT_TRUE(tx.commit().ok());
    }

    // Stores the lines and picks the user before the window is opened, so its first list already
    // shows them.
    void open(bool sales)
    {
        useCategories({"LAPTOP", "TABLET"});
        lines.a = rows.stockLine({{"Manufacturer", "ACER"}, {"Quantity_available", 2}});
        lines.b = rows.stockLine({{"Manufacturer", "DELL"}, {"Quantity_available", 1}, {"Reorder", "TRUE"}});
        lines.c = rows.stockLine({{"Manufacturer", "HP"}, {"Quantity_available", 3}, {"Cost_Price", "1234.5"}});
        // No units, so a Sales list leaves it out until its quantity rises above 0.
        lines.hidden = rows.stockLine({{"Manufacturer", "BENQ"}, {"Quantity_available", 0}});
        // Belongs to the tab that is not in view; a notice about it must leave the LAPTOP list as
        // it was.
        lines.tablet = rows.stockLine({{"Category", "TABLET"}, {"Quantity_available", 1}});
        if (sales)
            asSales();
        else
            asAdmin();
        w = openStock();
        clickTab(w, "LAPTOP");
        DataGrid* g = grid(w, "batchGrid");
        // A selected line lets the snapshots show whether the selection stays with its line or has
        // to go when that line leaves the list.
        selectRow(g, rowOf(g, lines.c));
    }
};

}  // namespace

TEST_P(StockChangeRefresh, ShowsWhatAWholeRefreshShows)
{
    const ChangeCase& k = GetParam();
    open(k.sales);
    DataGrid* g = grid(w, "batchGrid");
    // The partial refresh has to keep to the order the user chose, not the list's usual one.
    if (k.sortFirst)
        g->rows()->headerClicked(4);
    // A search puts the results grid in front, so the announced change arrives while the list
    // itself is out of view.
    if (k.searchShown) {
        w->findChild<QComboBox*>(QStringLiteral("cboSearch"))->setCurrentText(QStringLiteral("Manufacturer"));
        w->findChild<QLineEdit*>(QStringLiteral("txtSearch"))->setText(QStringLiteral("HP"));
        click(w, "cbtSearch");
        ASSERT_TRUE(grid(w, "grdSearch")->isVisible());
    }
    k.change(t.db(), lines);
    std::vector<qint64> codes;
    for (qint64 Lines::*line : k.announced)
        codes.push_back(lines.*line);
    announce(codes);
    // Must be taken before RefreshList, which reads the whole list again and would cover up
    // whatever the partial refresh got wrong.
    const QStringList afterChange = shown(w);

    w->RefreshList();
    EXPECT_EQ(afterChange, shown(w));
    // The refresh happens without the user asking, so it may not raise a message.
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('|').toStdString();
}

// Line b has 1 unit: a reorder level of 4 puts it below its level, and 9 units take it above
// again. ACER becoming ZOTAC moves line a from the front of the list to its end, and BENQ, once it
// has a unit, enters between ACER and DELL. The last two flags are positional: the first sorts the
// list, the second brings up search results.
INSTANTIATE_TEST_SUITE_P(
    Changes, StockChangeRefresh,
    ::testing::Values(
        ChangeCase{"ACounterChanges", false,
                   [](Database& db, const Lines& l) { set(db, "Quantity_available", 7, l.b); }, {&Lines::b}},
        ChangeCase{"ALineReachesItsReorderLevel", false,
                   [](Database& db, const Lines& l) { set(db, "Reorder_Level", 4, l.b); }, {&Lines::b}},
        ChangeCase{"ALineLeavesItsReorderLevel", false,
                   [](Database& db, const Lines& l) {
                       set(db, "Reorder_Level", 4, l.b);
                       set(db, "Quantity_available", 9, l.b);
                   },
                   {&Lines::b}},
        ChangeCase{"ALineLeavesTheSalesList", true,
                   [](Database& db, const Lines& l) { set(db, "Quantity_available", 0, l.a); }, {&Lines::a}},
        ChangeCase{"TheSelectedLineLeavesTheSalesList", true,
                   [](Database& db, const Lines& l) { set(db, "Quantity_available", 0, l.c); }, {&Lines::c}},
        ChangeCase{"ALineComesIntoTheSalesList", true,
                   [](Database& db, const Lines& l) { set(db, "Quantity_available", 1, l.hidden); }, {&Lines::hidden}},
        ChangeCase{"ALineMovesInTheOrder", false,
                   [](Database& db, const Lines& l) { set(db, "Manufacturer", "ZOTAC", l.a); }, {&Lines::a}},
        ChangeCase{"ALineOfAnotherCategory", false,
                   [](Database& db, const Lines& l) { set(db, "Quantity_available", 5, l.tablet); }, {&Lines::tablet}},
        ChangeCase{"TwoLinesInOneWork", false,
                   [](Database& db, const Lines& l) {
                       set(db, "Quantity_available", 5, l.a);
                       set(db, "Reorder_Level", 4, l.b);
                       set(db, "Quantity_available", 6, l.c);
                   },
                   {&Lines::a, &Lines::b, &Lines::c}},
        ChangeCase{"OneOfTwoLinesComesIntoTheSalesList", true,
                   [](Database& db, const Lines& l) {
                       set(db, "Quantity_available", 5, l.a);
                       set(db, "Quantity_available", 1, l.hidden);
                   },
                   {&Lines::a, &Lines::hidden}},
        ChangeCase{"AListSortedByAHeader", false,
                   [](Database& db, const Lines& l) { set(db, "Quantity_available", 5, l.a); }, {&Lines::a}, true},
        ChangeCase{"SearchResultsInView", false,
                   [](Database& db, const Lines& l) { set(db, "Quantity_available", 5, l.c); }, {&Lines::c}, false,
                   true}),
    [](const auto& info) { return std::string(info.param.name); });

using StockChangeOneLine = StockChangeRefresh;

// Runs on the same fixture but without a case, so nothing here may call GetParam.
TEST_F(StockChangeOneLine, OnlyTheAnnouncedLineIsReadAgain)
{
    // Both a and b are changed in the database but only b is announced. Line a must go on showing
    // its old 2 although 8 is stored; a whole refresh would show 8 and fail here.
    open(false);
    DataGrid* g = grid(w, "batchGrid");
    const int qty = g->rows()->columnIndex(QStringLiteral("Qty"));
    set(t.db(), "Quantity_available", 8, lines.a);
    set(t.db(), "Quantity_available", 9, lines.b);
    announce({lines.b});
    EXPECT_EQ(cell(g, rowOf(g, lines.a), qty), QStringLiteral("2"));
    EXPECT_EQ(cell(g, rowOf(g, lines.b), qty), QStringLiteral("9"));
    // The first column holds the batch code, so this checks that the current row is still line c
    // and not just the same position.
    EXPECT_EQ(g->rows()->value(g->currentRowIndex(), 0).toLongLong(), lines.c);
}
