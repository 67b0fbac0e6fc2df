/*
 * Lists the stock lines of one category, runs filters and searches whose results take the list's
 * place in a second grid, and opens the line that is double-clicked. A tab, Show All or Refresh
 * leads to RefreshList, which starts a read and leaves the rows to showList; a search goes through
 * showResults in the same way. Show All, the selected category and the choice last listed are the
 * shared state that decides whether a committed change can be put into the standing rows or needs
 * a whole read. Without a database the readers are not created, so the methods that fill grids and
 * boxes test for them first.
 */
#include "stock/windows/StockMainWindow.h"

#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/Navigator.h"
#include "ui/OwedRead.h"
#include "core/LookupCache.h"
#include "ui/RowSetModel.h"
#include "core/TextHelpers.h"
#include "ui/UiServices.h"
#include "ui/WindowHelpers.h"
#include "ui/WindowRegistry.h"
#include "stock/rules/StockLine.h"
#include "stock/windows/PrintList.h"
#include "stock/windows/StockWindows.h"
#include "stock/windows/UnitListWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>

using namespace stock;

namespace {

// The design's minimum size, 11950 x 6400 twips.
constexpr int kMinWidth = 797;
constexpr int kMinHeight = 427;

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    return namedButton(parent, name, caption);
}

// The box is sized by a minimum of eight characters and not by its entries, so a long
// specification loaded later does not push the layout wider.
QComboBox* filterCombo(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(8);
    return c;
}

}  // namespace

// The order matters: the grids and combo boxes must exist before the readers further down, which
// take them as arguments. No list is read in here.
StockMainWindow::StockMainWindow(AppContext& ctx, RecountFn recount, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_recount(std::move(recount))
{
    setWindowTitle(QStringLiteral("Stock"));
    setMinimumSize(kMinWidth, kMinHeight);

    QTabBar* tabs = buildCategoryTabs();
    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 6, 8, 8);
    body->addLayout(buildSearchBar());
    body->addLayout(buildFilters());
    buildGrids();
    body->addWidget(m_batchGrid, 1);
    body->addWidget(m_grdSearch, 1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(tabs);
    outer->addLayout(body, 1);

    // Load: the tabs from the cached categories (the list is filled when a tab is selected),
    // the quick-search fields, Show All off.
    m_building = true;
    // QTabBar makes the first tab added the current one and signals it. m_building keeps that
    // signal from running onTab while the window is still being put together.
    if (m_ctx.cache) {
        for (const QString& category : m_ctx.cache->categoryList) {
            // A single & in a caption marks a shortcut key, so it is doubled for display: "A&B" is
            // set as "A&&B" and shows as A&B. The category as stored goes into the tab's data,
            // which is where onTab takes it from.
            const int i = m_tab->addTab(QString(category).replace(QLatin1Char('&'), QStringLiteral("&&")));
            m_tab->setTabData(i, category);
        }
    }
    m_building = false;
    m_cboSearch->addItems(quickSearchFields());
    m_cboSearch->setCurrentIndex(-1);

    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                          : QRect(0, 0, 1280, 800);
    // Leaves 5 pixels of the free width and 187 of the free height, but does not go below the
    // minimum. With the fallback of 1280 x 800, used when there is no primary screen, the window
    // becomes 1275 x 613.
    resize(std::max(kMinWidth, screen.width() - 5), std::max(kMinHeight, screen.height() - 187));

    // Committed changes to stock lines show in the list: each line changed is read again.
    if (m_ctx.db) {
        m_listRead = new ui::AsideList<ListRead>(*m_ctx.db, m_batchGrid, QStringLiteral("stock lines"),
                                                 [this](const DbError& e) {
                                                     setStatusText(m_listStep);
                                                     reportError(kStockWindowName, QStringLiteral("RefreshList"), e, this);
                                                 });
        // Filters, quick search and advanced search share this reader, so a failure is reported
        // under the module and procedure that showResults stored last.
        m_searchRead = new ui::AsideList<RowTable>(*m_ctx.db, m_grdSearch, QStringLiteral("search results"),
                                                   [this](const DbError& e) {
                                                       reportError(m_searchModule, m_searchProcedure, e, this);
                                                   });
        m_manufacturersRead = new ui::AsideList<QStringList>(
            *m_ctx.db, m_cboManu, QStringLiteral("manufacturers"),
            [this](const DbError& e) { reportError(kStockWindowName, QStringLiteral("PopFilterCombo"), e, this); });
        m_modelsRead = new ui::AsideList<ModelFilters>(
            *m_ctx.db, m_cboModel, QStringLiteral("models"),
            [this](const DbError& e) { reportError(kStockWindowName, QStringLiteral("PopModelFilterCombo"), e, this); });
        m_owed = new OwedRead(this, [this] { RefreshList(); });
        // Dereferences the reader, the owed read and the grid's rows, so it can be built only
        // after all three.
        m_listed = std::make_unique<ui::ListedRowsOf<ListRead, qint64>>(
            *m_listRead, *m_owed, *m_batchGrid->rows(), [this](const QList<qint64>& codes) { return placeLines(codes); },
            [this](const DbError& e) { reportError(kStockWindowName, QStringLiteral("RefreshList"), e, this); });
        connect(&m_ctx.db->notices(), &ChangeNotices::stockChanged, this, &StockMainWindow::refreshLines);
    }
}

// ---------------------------------------------------------------- the window's parts

QTabBar* StockMainWindow::buildCategoryTabs()
{
    m_tab = new QTabBar(this);
    m_tab->setObjectName(QStringLiteral("stockTab"));
    m_tab->setExpanding(false);
    m_tab->setDocumentMode(true);

    connect(m_tab, &QTabBar::currentChanged, this, [this](int i) {
        if (!m_building)
            onTab(i);
    });
    // A click on the current tab changes no index, so currentChanged stays silent and this handler
    // reads the list again. A click on another tab is signalled before the index moves, fails the
    // comparison and is left to currentChanged, which keeps it to one read. The index is -1 for a
    // click beside the tabs.
    connect(m_tab, &QTabBar::tabBarClicked, this, [this](int i) {
        if (i >= 0 && i == m_tab->currentIndex())
            onTab(i);
    });
    return m_tab;
}

QHBoxLayout* StockMainWindow::buildSearchBar()
{
    m_cboSearch = new QComboBox(this);
    m_cboSearch->setObjectName(QStringLiteral("cboSearch"));
    m_cboSearch->setEditable(true);
    m_cboSearch->setInsertPolicy(QComboBox::NoInsert);
    m_cboSearch->setMinimumWidth(137);
    m_txtSearch = new QLineEdit(this);
    m_txtSearch->setObjectName(QStringLiteral("txtSearch"));
    m_txtSearch->setMinimumWidth(137);
    m_cbtSearch = button(this, "cbtSearch", QStringLiteral("Search"));
    m_cbtAdvanced = button(this, "cbtAdvanced", QStringLiteral("Advanced..."));
    m_chkShowAll = button(this, "chkShowAll", QStringLiteral("Show All"));
    m_chkShowAll->setCheckable(true);
    auto* cbtPrintList = button(this, "cbtPrintList", QStringLiteral("Print List"));
    auto* cbtRefresh = button(this, "cbtRefresh", QStringLiteral("Refresh"));
    auto* closeCbt = button(this, "closeCbt", QStringLiteral("Close"));

    auto* top = new QHBoxLayout;
    top->addWidget(m_cboSearch);
    top->addWidget(m_txtSearch);
    top->addWidget(m_cbtSearch);
    top->addWidget(m_cbtAdvanced);
    top->addSpacing(20);
    top->addWidget(m_chkShowAll);
    top->addWidget(cbtPrintList);
    top->addWidget(cbtRefresh);
    top->addWidget(closeCbt);
    top->addStretch(1);

    connect(cbtRefresh, &QPushButton::clicked, this, [this] {
        RefreshList();
        PopFilterCombo();
    });
    // toggled also fires when the state is changed from code, which is why closeWindow blocks the
    // button's signals before it resets it.
    connect(m_chkShowAll, &QPushButton::toggled, this, [this](bool on) {
        m_showAll = on;
        RefreshList();
    });
    connect(closeCbt, &QPushButton::clicked, this, &StockMainWindow::closeWindow);
    connect(cbtPrintList, &QPushButton::clicked, this, [this] {
        // The category as stored: a tab's caption carries mnemonic escapes.
        stocklist::exportStockList(m_ctx, this, {m_showAll, m_selectedCategory});
    });
    connect(m_cbtAdvanced, &QPushButton::clicked, this, &StockMainWindow::openAdvanced);
    connect(m_cbtSearch, &QPushButton::clicked, this, &StockMainWindow::quickSearch);
    connect(m_txtSearch, &QLineEdit::returnPressed, this, &StockMainWindow::quickSearch);
    connect(m_cboSearch, &QComboBox::activated, this, [this] {
        m_txtSearch->setFocus();
        m_txtSearch->selectAll();
    });
    return top;
}

QGridLayout* StockMainWindow::buildFilters()
{
    m_cboManu = filterCombo(this, "cboManu");
    m_cboModel = filterCombo(this, "cboModel");
    m_cboQty = filterCombo(this, "cboQty");
    m_cboSubCat = filterCombo(this, "cboSubCat");
    auto* filters = new QGridLayout;
    filters->setVerticalSpacing(2);
    filters->addWidget(new QLabel(QStringLiteral("Manufacturer:"), this), 0, 0);
    filters->addWidget(new QLabel(QStringLiteral("Model Name:"), this), 0, 1);
    filters->addWidget(new QLabel(QStringLiteral("Specificaton:"), this), 0, 2);
    filters->addWidget(new QLabel(QStringLiteral("Sub Category:"), this), 0, 3);
    filters->addWidget(m_cboManu, 1, 0);
    filters->addWidget(m_cboModel, 1, 1);
    filters->addWidget(m_cboQty, 1, 2);
    filters->addWidget(m_cboSubCat, 1, 3);
    filters->setColumnStretch(0, 2);
    filters->setColumnStretch(1, 2);
    filters->setColumnStretch(2, 5);
    filters->setColumnStretch(3, 2);

    // activated is sent for a choice by the user and not for changes made from code, so refilling
    // these boxes starts no search. A manufacturer also reloads the other three boxes, since their
    // entries depend on it.
    connect(m_cboManu, &QComboBox::activated, this, [this] {
        searcher(FilterColumn::Manufacturer, m_cboManu->currentText());
        PopModelFilterCombo();
    });
    connect(m_cboModel, &QComboBox::activated, this,
            [this] { searcher(FilterColumn::ModelName, m_cboModel->currentText()); });
    connect(m_cboQty, &QComboBox::activated, this,
            [this] { searcher(FilterColumn::ModelSpecification, m_cboQty->currentText()); });
    connect(m_cboSubCat, &QComboBox::activated, this,
            [this] { searcher(FilterColumn::SubCategory, m_cboSubCat->currentText()); });
    return filters;
}

void StockMainWindow::buildGrids()
{
    m_batchGrid = namedGrid(this, "batchGrid");
    m_grdSearch = namedGrid(this, "grdSearch");
    m_grdSearch->hide();
    // A search again that still finds the line selected keeps it selected. The list reselects its
    // line itself (RefreshList), also after a change to one line.
    m_grdSearch->keepSelectionBy({QStringLiteral("Batchcode")});
    // The viewports are watched, not the grids, because the column widths follow the visible area;
    // eventFilter lays the columns out again when it changes.
    for (DataGrid* g : {m_batchGrid, m_grdSearch})
        g->viewport()->installEventFilter(this);

    // The mark is looked up by the batch code in column 0 and not by row number, so the red stays
    // with its line when rows are inserted, removed or sorted.
    m_batchGrid->rows()->setRowColour([this](int row) -> std::optional<QColor> {
        const QVariant code = m_batchGrid->rows()->value(row, 0);
        if (!code.isNull() && m_reorder.contains(text::num(code)))
            return QColor(255, 0, 0);
        return std::nullopt;
    });

    connect(m_batchGrid, &DataGrid::rowDoubleClicked, this, &StockMainWindow::onBatchGridDoubleClick);
    // A search result is opened as a stock line on the BUNDLE tab too; only the list's own
    // double-click tests m_bundleTab.
    connect(m_grdSearch, &DataGrid::rowDoubleClicked, this, [this] { DoubleClicker(m_grdSearch); });
}

// ---------------------------------------------------------------- tabs and the list

void StockMainWindow::selectCategoryTab(int index)
{
    if (index < 0 || index >= m_tab->count())
        return;
    {
        // With the signal blocked and onTab called directly, the list is read once in either case:
        // when the index changes, and when the tab was already current and no signal would come.
        const QSignalBlocker block(m_tab);
        m_tab->setCurrentIndex(index);
    }
    onTab(index);
}

void StockMainWindow::setRoad(Right road)
{
    // Kept because each bundle, stock line and unit list opened from here is given this right.
    m_road = road;
    if (m_ctx.windows)
        m_ctx.windows->carryRight(this, road);
}

// The category has to be set before the two calls at the end, because both copy it into the reads
// they start.
void StockMainWindow::onTab(int index)
{
    m_bundleTab = false;
    ui::BusyCursor busy;
    m_selectedCategory = m_tab->tabData(index).toString();
    m_bundleTab = m_selectedCategory == QLatin1String("BUNDLE");
    RefreshList();
    PopFilterCombo();
}

// Starts a read of the whole list and returns before the rows are in. The choice, the category and
// the selected line are copied into the callbacks, since the members may change while the read is
// under way.
void StockMainWindow::RefreshList()
{
    if (!m_listRead)
        return;
    m_grdSearch->hide();
    m_batchGrid->show();

    // The line that was selected is selected again once the list is in, wherever it then stands.
    qint64 keep = 0;
    if (const int row = m_batchGrid->currentRowIndex(); row >= 0)
        keep = text::num(m_batchGrid->rows()->value(row, 0));

    const ListChoice choice = chooseList(m_ctx.session, m_ctx.pick, m_showAll);
    const QString category = m_selectedCategory;
    // Until the list is in, this workstation's own change to a line reads the list again whole.
    m_listedQuery = nullptr;
    m_listStep = choice.name;
    // The separator character keeps name and category apart in the key: "AB" with "C" and "A" with
    // "BC" would otherwise give the same text.
    m_listed->read(choice.name + QChar(0x1f) + category,
                   [choice, category, keep](Database& on) { return readList(on, choice, category, keep); },
                   [this, choice, category, keep](ListRead read) { showList(choice, category, keep, std::move(read)); });
}

// Puts a finished read on the screen. The row to select must be worked out before the rows are
// moved into the model, because that step uses both the old grid's current row and the new rows.
// The model is then filled before applyLayout, which does nothing on a grid without columns.
void StockMainWindow::showList(const ListChoice& choice, const QString& category, qint64 kept, ListRead read)
{
    UpdatesSuspender freeze(this);
    // A line the user selected while the list was read is the one selected again.
    int keptRow = read.keptRow;
    if (const int row = m_batchGrid->currentRowIndex(); row >= 0) {
        const qint64 now = text::num(m_batchGrid->rows()->value(row, 0));
        if (now != kept)
            keptRow = rowOfLine(read.rows, now);
    }
    showReorder(read);
    RowSetModel* model = m_batchGrid->rows();
    // The money columns belong to the layout shown before and could point at other columns in the
    // new rows; applyLayout sets those of the new layout.
    model->setMoneyColumns({});
    if (read.rows.isEmpty()) {
        model->clear();  // no rows: no header either
    } else {
        model->setRows(std::move(read.rows));
        model->setHeaders(choice.layout.headers);
    }
    // These four record what the grid now holds. refreshLine compares the query and category with
    // the present settings, and placeLines reads single lines by the stored choice so that they
    // fit the columns shown.
    m_listLayout = choice.layout;
    m_listedQuery = choice.query;
    m_listedChoice = choice;
    m_listedCategory = category;

    m_batchGrid->setRowHeightTwips(500);
    applyLayout(m_batchGrid, m_listLayout);
    reselectRow(keptRow);
}

void StockMainWindow::reselect(const QVariant& keep)
{
    if (keep.isNull())
        return;
    reselectRow(listedRowOf(keep.toLongLong()));
}

void StockMainWindow::reselectRow(int row)
{
    // A negative row, as for a line not in the list, leaves focus, selection and scroll position
    // alone.
    if (row < 0)
        return;
    m_batchGrid->setFocus();
    m_batchGrid->selectRowIndex(row);
    m_batchGrid->scrollTo(m_batchGrid->rows()->index(row, 0));
}

int StockMainWindow::listedRowOf(qint64 batchCode) const { return rowOfLine(m_batchGrid->rows()->table(), batchCode); }

// Brings committed changes into the list by one of three routes. Changes from elsewhere, and lines
// named while a read is under way, are handed to follow. A change that names no line during a read
// starts the read again. Otherwise each line is updated at once by refreshLine, and the first one
// it declines leads to a whole read.
void StockMainWindow::refreshLines(const QList<qint64>& batchCodes)
{
    if (!m_listed)
        return;
    // The list under way may have been read before this work committed: the lines are put in
    // place among the rows standing, and again once it is in.
    if (m_ctx.db->notices().elsewhere() || (m_listed->reading() && !batchCodes.isEmpty())) {
        m_listed->follow(batchCodes);
        return;
    }
    // Only an empty list of codes reaches this point during a read. There is no line to put in
    // place, so the whole list is asked for again.
    if (m_listed->reading()) {
        RefreshList();
        return;
    }
    for (qint64 code : batchCodes)
        if (!refreshLine(code)) {
            // The lines stand as they are while the list is read whole.
            m_listed->follow(batchCodes);
            RefreshList();
            return;
        }
}

// Updates or removes one line in the standing rows. It returns false when the line cannot be
// handled alone, and both database reads and all the tests come before the first change to the
// grid, so the caller finds the rows untouched and can read the list whole.
bool StockMainWindow::refreshLine(qint64 batchCode)
{
    // Chosen afresh, because the session, the pick or Show All may have changed since the list was
    // read. The query then differs from m_listedQuery, which is also null while a whole read is
    // under way.
    const ListChoice choice = chooseList(m_ctx.session, m_ctx.pick, m_showAll);
    RowSetModel* model = m_batchGrid->rows();
    // The one-line path keeps to what RefreshList shows: its list, in its order, unsorted.
    if (batchCode <= 0 || choice.query != m_listedQuery || m_listedCategory != m_selectedCategory
        || model->rowCount() == 0 || model->sortState().column >= 0)
        return false;
    auto line = loadListLine(*m_ctx.db, choice, m_selectedCategory, batchCode);
    // If the line could not be read, its error is carried over and the second query is not run.
    auto reorder = line ? atReorderLevel(*m_ctx.db, batchCode) : Result<bool>(line.error());
    if (!line || !reorder)
        return false;  // the whole refresh reports what fails
    const int row = listedRowOf(batchCode);
    const bool listed = line->has_value();
    // A line new to the list, or one whose place in the order changed, needs the whole order.
    auto same = [](const QVariant& a, const QVariant& b) { return a.isNull() ? b.isNull() : !b.isNull() && a == b; };
    // Columns 1 and 2 are manufacturer and model, which come before the batch code in the order. A
    // line renamed from model "X1" to "X2" may have to move and is declined here, while one that
    // changed only in other columns is rewritten where it stands. Two nulls count as equal; a null
    // and a value do not.
    if (listed
        && (row < 0 || !same(model->value(row, 1), (**line).value(1)) || !same(model->value(row, 2), (**line).value(2))))
        return false;
    if (!listed && row >= 0 && model->rowCount() == 1)
        return false;  // the list empties: no header either

    // As in RefreshList, the list comes back to the front, even if search results were showing.
    m_grdSearch->hide();
    m_batchGrid->show();
    QVariant keep;
    if (const int current = m_batchGrid->currentRowIndex(); current >= 0)
        keep = model->value(current, 0);
    if (*reorder)
        m_reorder.insert(batchCode);
    else
        m_reorder.remove(batchCode);
    if (listed)
        model->setRowValues(row, **line);
    else if (row >= 0)
        model->removeRowAt(row);
    // As after a refill: the line that was current is the one row selected, or none is.
    m_batchGrid->clearSelection();
    m_batchGrid->setCurrentIndex({});
    reselect(keep);
    return true;
}

// Reads the given lines in one query and puts them at their sorted place among the rows. m_listed
// calls it for the lines handed to follow. It uses the stored choice and category, not the present
// settings, and returns a failure to its caller instead of reporting it.
Status StockMainWindow::placeLines(const QList<qint64>& batchCodes)
{
    auto rows = loadListLines(*m_ctx.db, m_listedChoice, m_listedCategory, batchCodes);
    if (!rows)
        return rows.error();
    // The reorder flag comes with the lines as an extra column that the list does not show. Its
    // position also serves to cut it off below: with the flag in column 9, columns 0 to 8 are
    // kept.
    const int mark = rows->column(QStringLiteral("At_Reorder_Level"));
    for (int r = 0; r < rows->size(); ++r) {
        const qint64 code = rows->value(r, 0).toLongLong();
        if (rows->value(r, mark).toLongLong() != 0)
            m_reorder.insert(code);
        else
            m_reorder.remove(code);
    }
    RowSetModel* model = m_batchGrid->rows();
    // The lists' order: manufacturer, model, batch code.
    const ListOrder order{{{1}, {2}, {0}}, m_ctx.db->dialect().isPostgres()};
    const auto put =
        m_batchGrid->putRows(0, QVariantList(batchCodes.begin(), batchCodes.end()), *rows, order, listOrder(*m_ctx.db));
    if (!put)
        return put.error();
    if (!*put) {
        // Nothing was listed and nothing is to be added, so the empty grid stays as it is.
        if (rows->isEmpty())
            return okStatus();
        // Nothing was listed: these rows, without their reorder mark, are the whole list.
        if (auto shown = model->setRowsInOrder(rows->leading(mark), order, listOrder(*m_ctx.db)); !shown)
            return shown.error();
        model->setHeaders(m_listLayout.headers);
        m_batchGrid->setRowHeightTwips(500);
        applyLayout(m_batchGrid, m_listLayout);
        return okStatus();
    }
    if (model->rowCount() == 0)
        model->clear();  // no rows: no header either
    return okStatus();
}

// Takes over the reorder marks read with the list. If that part of the read failed, the old marks
// are dropped so that no line stays red on outdated grounds, the error is reported, and showList
// still goes on to show the lines.
void StockMainWindow::showReorder(ListRead& read)
{
    if (!read.reorderFailed) {
        m_reorder = std::move(read.reorder);
        return;
    }
    m_reorder.clear();
    setStatusText(QStringLiteral("Point1"));
    reportError(kStockWindowName, QStringLiteral("GetReorder"), *read.reorderFailed, this);
    setStatusText(QString());
}

void StockMainWindow::applyLayout(DataGrid* grid, const LineGridLayout& layout)
{
    RowSetModel* model = grid->rows();
    // Sizing columns can make a scroll bar come or go, which resizes the viewport and leads back
    // here through eventFilter. m_laying stops that second entry.
    if (model->columnCount() == 0 || m_laying)
        return;
    m_laying = true;
    QSet<int> money;
    if (layout.moneyColumn >= 0)
        money << layout.moneyColumn;
    model->setMoneyColumns(money);
    // The fourth column takes 42 % of the width; the hidden column stays hidden after a resize.
    grid->sizeColumns(4, 0.42, layout.hiddenColumn + 1, 0.003, 0);
    // The layout counts columns from 0 and has a negative number for none, while sizeColumns
    // counts from 1: a hidden column 7 was passed above as 8, and -1 as 0.
    if (layout.hiddenColumn >= 0)
        grid->setColumnHidden(layout.hiddenColumn, true);
    m_laying = false;
}

bool StockMainWindow::eventFilter(QObject* watched, QEvent* e)
{
    // The event is only observed and then passed on, so the grid still handles its own resize.
    if (e->type() == QEvent::Resize) {
        if (watched == m_batchGrid->viewport())
            applyLayout(m_batchGrid, m_listLayout);
        else if (watched == m_grdSearch->viewport())
            applyLayout(m_grdSearch, m_searchLayout);
    }
    return QWidget::eventFilter(watched, e);
}

// ---------------------------------------------------------------- filter lists

void StockMainWindow::PopFilterCombo()
{
    // Reloads the manufacturers alone; the model, specification and sub category boxes are
    // refilled when a manufacturer is chosen.
    if (!m_manufacturersRead)
        return;
    // What the box offered was read for another category, or before this refresh.
    ui::offerEntries(m_cboManu, {});
    m_manufacturersRead->read(
        [showAll = m_showAll, category = m_selectedCategory](Database& on) {
            return manufacturerFilter(on, showAll, category);
        },
        [this](QStringList manufacturers) { ui::offerEntries(m_cboManu, std::move(manufacturers)); });
}

void StockMainWindow::PopModelFilterCombo()
{
    if (!m_modelsRead)
        return;
    // Emptied at once, so that no entry of the previous manufacturer can be picked while the new
    // ones are read. One read then fills all three boxes, which keeps them in step with each
    // other.
    for (QComboBox* box : {m_cboModel, m_cboQty, m_cboSubCat})
        ui::offerEntries(box, {});
    m_modelsRead->read(
        [category = m_selectedCategory, manufacturer = m_cboManu->currentText()](Database& on) {
            return modelFilters(on, category, manufacturer);
        },
        [this](ModelFilters f) {
            ui::offerEntries(m_cboModel, std::move(f.models));
            ui::offerEntries(m_cboQty, std::move(f.specifications));
            ui::offerEntries(m_cboSubCat, std::move(f.subCategories));
        });
}

// ---------------------------------------------------------------- searches

void StockMainWindow::showResults(const SearchStatement& s, const QString& module, const QString& procedure)
{
    if (!m_searchRead)
        return;
    m_batchGrid->hide();
    m_grdSearch->show();
    // Identifies a search by its base statement, tail and parameters. The same search run again
    // keeps its rows until the new ones arrive, while a different one clears the grid so that old
    // hits are not taken for its results. The base goes in by address, so two equal texts at
    // different addresses count as different searches.
    QStringList asked{QString::number(quintptr(s.base)), s.tail};
    for (const QVariant& p : s.params)
        asked << p.toString();
    const QString listing = asked.join(QChar(0x1f));
    if (listing != m_shownSearch)
        m_grdSearch->rows()->clear();
    // Stored before the read starts, because the reader's failure report picks them up from here.
    m_searchModule = module;
    m_searchProcedure = procedure;
    m_searchRead->read(
        [s](Database& on) { return searchTable(on, s); },
        [this, layout = s.layout, listing](RowTable rows) {
            UpdatesSuspender freeze(this);
            // Set together with the rows, so a search that failed does not pass for the one on
            // show.
            m_shownSearch = listing;
            RowSetModel* model = m_grdSearch->rows();
            model->setMoneyColumns({});
            model->setRows(std::move(rows));
            model->setHeaders(layout.headers);
            m_searchLayout = layout;
            applyLayout(m_grdSearch, m_searchLayout);
            m_grdSearch->setRowHeightTwips(500);
        });
}

void StockMainWindow::showRefusal(const SearchRefusal& r)
{
    switch (r.kind) {
    case SearchRefusal::Kind::UnknownField:
        ui::message(this, QStringLiteral("There is no field named %1 in the stock lines.").arg(r.field),
                    ui::Buttons::Ok, ui::Icon::Exclamation, QStringLiteral("Invalid Entry"));
        break;
    case SearchRefusal::Kind::NotANumber:
        ui::message(this, QStringLiteral("%1 must be a number.").arg(r.field), ui::Buttons::Ok,
                    ui::Icon::Exclamation, QStringLiteral("Invalid Entry"));
        break;
    case SearchRefusal::Kind::EmptyValue:
        ui::message(this, QStringLiteral("Empty condition field may return incorrect results.\n"
                                         "Use * symbol for wildcard characters"));
        break;
    case SearchRefusal::Kind::Unsearchable:
        ui::message(this, QStringLiteral("The text to find in %1 holds a character that cannot be searched for.").arg(r.field),
                    ui::Buttons::Ok, ui::Icon::Exclamation, QStringLiteral("Invalid Entry"));
        break;
    case SearchRefusal::Kind::None:
        break;
    }
}

// Each filter searches on its own: the statement gets this column and value with the category and
// Show All, and the choices in the other boxes do not add to it.
void StockMainWindow::searcher(FilterColumn column, const QString& value)
{
    showResults(filterSearch(searchClass(m_ctx.session), m_showAll, m_selectedCategory, column, value),
                kStockWindowName, QStringLiteral("Searcher"));
}

void StockMainWindow::quickSearch()
{
    const QString field = m_cboSearch->currentText();
    const QString text = m_txtSearch->text();
    // An incomplete entry is ignored without a message, and whatever is on show stays.
    if (field.isEmpty() || text.isEmpty())
        return;
    // The namespace has to be written out, since the plain name would find this method first.
    const BuiltSearch b = stock::quickSearch(searchClass(m_ctx.session), m_showAll, m_selectedCategory, field, text);
    if (!b.ok()) {
        showRefusal(b.refusal);
        return;
    }
    showResults(b.statement, kStockWindowName, QStringLiteral("cbtSearch"));
}

// Shown means that the search was handed on, not that rows were found or have arrived. Refused
// means that a message was given and the grids were left as they were.
StockMainWindow::SearchOutcome StockMainWindow::AdvancedSearch(const QVector<SearchCondition>& conditions)
{
    const BuiltSearch b = advancedSearch(searchClass(m_ctx.session), m_showAll, m_selectedCategory, conditions);
    if (!b.ok()) {
        showRefusal(b.refusal);
        return SearchOutcome::Refused;
    }
    // The dialog closes as the search begins; the results, or their failure, come to this window.
    showResults(b.statement, kSearchDialogName, QStringLiteral("cbtGenerate"));
    return SearchOutcome::Shown;
}

void StockMainWindow::openAdvanced()
{
    if (!m_ctx.windows)
        return;
    QWidget* dlg = m_ctx.windows->window(kSearchDialogName);
    if (!dlg)
        return;
    // The offset is counted from the button's top edge, so the dialog starts one button height
    // below the button: with a button 25 pixels high, 50 below its top and 25 below its bottom.
    dlg->move(m_cbtAdvanced->mapToGlobal(QPoint(0, 2 * m_cbtAdvanced->height())));
    dlg->show();
    WindowRegistry::raise(dlg);
}

// ---------------------------------------------------------------- opening a line

void StockMainWindow::onBatchGridDoubleClick()
{
    if (m_bundleTab)
        openBundle();
    else
        DoubleClicker(m_batchGrid);
}

void StockMainWindow::openBundle()
{
    const int row = m_batchGrid->currentRowIndex();
    if (row < 0)
        return;
    const QVariant cell = m_batchGrid->rows()->value(row, 0);
    if (text::str(cell).trimmed().isEmpty())
        return;
    auto bundle = bundleNumber(*m_ctx.db, text::num(cell));
    if (!bundle) {
        reportError(kStockWindowName, QStringLiteral("batchGrid"), bundle.error(), this);
        return;
    }
    // A line without a bundle number opens nothing and gives no message.
    if (*bundle)
        m_ctx.navigator->showBundle(**bundle, m_road);
}

// Opens the current row's line from either grid: a multi-item line in the stock-line window, any
// other in the unit list. The recount comes before loadLine so that the checks on available,
// allocated and faulty units see its result.
void StockMainWindow::DoubleClicker(DataGrid* grd)
{
    const int row = grd->currentRowIndex();
    if (row < 0)
        return;
    const QVariant cell = grd->rows()->value(row, 0);
    if (text::str(cell).trimmed().isEmpty()) {
        ui::message(this, QStringLiteral("Missing BatchCode. Please inform support administrator."));
        return;
    }
    const qint64 batchCode = text::num(cell);
    ui::BusyCursor busy;
    // A failed recount is reported, and the opening goes on with the counters as they are stored.
    if (auto s = m_recount(*m_ctx.db, batchCode); !s)
        reportError(QStringLiteral("OrvantaBas"), QStringLiteral("CheckItemQty"), s.error(), this);

    // From here on the line's own row, with the counters just recounted, decides.
    auto line = loadLine(*m_ctx.db, batchCode);
    if (!line) {
        reportError(kStockWindowName, QStringLiteral("DoubleClicker"), line.error(), this);
        return;
    }
    const int multiColumn = grd->rows()->columnIndex(QStringLiteral("Multi_Item"));
    // The grid's own cell decides only when the line is no longer there. It then picks the
    // message: a multi-item line is reported as not found and this window closes, any other is
    // reported as having no units.
    const bool multiItem = *line ? (*line)->multiItem() : text::isTrue(grd->rows()->value(row, multiColumn));
    if (multiItem) {
        if (!*line) {
            ui::message(this, QStringLiteral("This Batch %1 could not be found!").arg(batchCode), ui::Buttons::Ok,
                        ui::Icon::Critical);
            closeWindow();
            return;
        }
        m_ctx.navigator->openStockLine(batchCode, m_road);
        return;
    }
    if (!*line) {
        ui::message(this, QStringLiteral("There are no units available"), ui::Buttons::Ok, ui::Icon::Exclamation,
                    QStringLiteral("Stock Check"));
        // The unit list of the line opened before does not stay behind as if it were this one.
        if (m_ctx.windows)
            m_ctx.windows->unloadForm(kUnitListName);
        return;
    }
    const LineRecord& l = **line;
    // With 0 available, 2 allocated and 0 faulty the user is asked first. With all three at 0, or
    // with 1 available, the unit list opens without a question.
    if (m_ctx.pick.singleItemMode && l.available() == 0 && (l.allocated() > 0 || l.faulty() > 0)) {
        const auto answer = ui::message(this,
                                        QStringLiteral("There are no Units available, only Allocated and Faulty stock.\n"
                                                       "Do you wish to continue?"),
                                        ui::Buttons::YesNo);
        if (answer != ui::Answer::Yes)
            return;
    }
    if (!m_ctx.windows)
        return;
    auto* list = m_ctx.windows->window<UnitListWindow>(kUnitListName);
    if (!list)
        return;
    // The list is filled before it is opened, so a failed read is reported without bringing the
    // window up.
    if (auto s = list->openLine(l, m_road); !s) {
        reportError(kStockWindowName, QStringLiteral("DoubleClicker"), s.error(), this);
        return;
    }
    m_ctx.windows->open(kUnitListName);
}

// ---------------------------------------------------------------- closing

void StockMainWindow::closeWindow()
{
    m_showAll = false;
    {
        // Without the blocker, resetting the button would run its toggled handler and start a read
        // for a window that is about to close.
        const QSignalBlocker block(m_chkShowAll);
        m_chkShowAll->setChecked(false);
    }
    if (m_ctx.windows)
        m_ctx.windows->unload(this);
    else
        close();
}

void StockMainWindow::closeEvent(QCloseEvent* e)
{
    // The search dialog's results are shown in this window, so the dialog is unloaded along with
    // it.
    if (m_ctx.windows)
        m_ctx.windows->unloadForm(kSearchDialogName);
    e->accept();
}

void StockMainWindow::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Placed on the first showing only, so a window hidden and shown again is not moved from where
    // the user left it.
    if (!m_placed) {
        m_placed = true;
        placeInMainWindow(this, true);
    }
}
