// How long the window's thread stops at most from a press that shows a list (a window opened from
// the menu, a tab chosen, a "..." dropped down, a line double-clicked) until the whole list is shown
// in it: every row in its grid, every entry in its box, nothing read aside still under way and no
// note saying so. A 5 ms timer on the thread times the gaps between its ticks (bench::followed), on
// this workstation with its lists kept, each run on windows opened afresh.
//
// Beside each row its floor, timed the same way in the same run: the same rows (the texts the
// program's lists showed at their first showing) put into a plain table model and painted in a plain
// view, which is the least the window's thread must do to show them.
#include "bench/BenchCases.h"
#include "bench/Following.h"

#include "contacts/windows/ContactCard.h"
#include "contacts/windows/ContactWindows.h"
#include "fulfilment/windows/DespatchWindows.h"
#include "fulfilment/windows/InvoiceWindows.h"
#include "purchasing/windows/PurchasingWindows.h"
#include "returns/windows/ReturnWindows.h"
#include "sage/windows/SageWindows.h"
#include "sales/windows/SalesWindows.h"
#include "stock/windows/StockMainWindow.h"
#include "stock/windows/StockWindows.h"
#include "ui/AsideList.h"
#include "ui/KeptWait.h"
#include "ui/RowSetModel.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>

namespace bench {

namespace {

// The target of every such row: a pause a user does not notice.
constexpr double kShownMs = 100;

// One press that shows a list: the window it shows it in (by its registered name), the widgets the
// list fills (a grid, a box, a list dropped down; by their object names), what is done first
// (untimed, on a workstation whose windows are all closed) and the press itself.
struct ShownRow {
    std::string name;
    std::string words;
    QString window;
    QStringList lists;
    std::function<void(Workstation&)> before;
    std::function<void(Workstation&)> press;
};

// ---- what a list shows

QAbstractItemModel* modelOf(const QWidget* list)
{
    if (auto* box = qobject_cast<const QComboBox*>(list))
        return box->model();
    if (auto* view = qobject_cast<const QAbstractItemView*>(list))
        return view->model();
    return nullptr;
}

// The column a box or a list offers; -1 for a grid, which shows every column.
int columnOf(const QWidget* list)
{
    if (auto* box = qobject_cast<const QComboBox*>(list))
        return box->modelColumn();
    if (auto* view = qobject_cast<const QListView*>(list))
        return view->modelColumn();
    return -1;
}

// Whether something of the window is still on its way: a list read aside, or a note over a widget
// saying that it is being read (or read again).
bool onItsWay(const QWidget* window, const QList<const QWidget*>& lists)
{
    if (ui::AsideListBase::anyReading(window))
        return true;
    for (const QWidget* list : lists)
        if (!ui::waitNote(const_cast<QWidget*>(list)).isEmpty())
            return true;
    const auto notes = window->findChildren<QLabel*>(QStringLiteral("overNote"));
    return std::any_of(notes.begin(), notes.end(), [](const QLabel* n) { return !n->isHidden(); });
}

// The row's lists, as they stand, when its window is open and shows them all; empty otherwise.
QList<const QWidget*> listsShown(Workstation& w, const ShownRow& row)
{
    const QWidget* window = w.windows.find(row.window);
    if (!window || !window->isVisible())
        return {};
    QList<const QWidget*> lists;
    for (const QString& name : row.lists) {
        const auto* list = window->findChild<QWidget*>(name);
        if (!list || !list->isVisible() || !modelOf(list))
            return {};
        lists << list;
    }
    return onItsWay(window, lists) ? QList<const QWidget*>{} : lists;
}

// Waits, turning the event loop, until the window is open and nothing of it is on its way.
void settled(Workstation& w, const QString& name)
{
    followed([] { return true; }, [&] {
        const QWidget* window = w.windows.find(name);
        return window && !onItsWay(window, {});
    });
}

// What one list showed, as texts: its rows, the columns it shows of them, and the size of its widget.
struct Texts {
    int rows = 0;
    int columns = 0;
    QStringList headers;
    std::vector<QString> cells;  // row after row
    QSize size;
};

Texts textsOf(const QWidget* list)
{
    const QAbstractItemModel* model = modelOf(list);
    const int only = columnOf(list);
    const int first = only < 0 ? 0 : only;
    Texts t;
    t.rows = model->rowCount();
    t.columns = only < 0 ? model->columnCount() : 1;
    for (int c = 0; c < t.columns; ++c)
        t.headers << model->headerData(first + c, Qt::Horizontal).toString();
    t.cells.reserve(size_t(t.rows) * size_t(t.columns));
    for (int r = 0; r < t.rows; ++r)
        for (int c = 0; c < t.columns; ++c)
            t.cells.push_back(model->index(r, first + c).data().toString());
    // A box's entries are seen in its drop-down, a list's in itself.
    t.size = only < 0 || qobject_cast<const QListView*>(list) ? list->size().expandedTo({260, 160}) : QSize(330, 300);
    return t;
}

// What a row's first showing gave: the count of each of its lists (the whole list, which each run
// waits for) and their texts (what its floor shows).
struct FirstShowing {
    std::vector<int> counts;
    std::vector<Texts> texts;
};

void closeAll(Workstation& w)
{
    w.closeWindows();
    w.catchUp();
}

const FirstShowing& firstShowing(const ShownRow& row)
{
    static std::map<std::string, FirstShowing> seen;
    auto it = seen.find(row.name);
    if (it != seen.end())
        return it->second;
    Workstation& w = workstation();
    closeAll(w);
    row.before(w);
    QList<const QWidget*> lists;
    followed(
        [] { return true; },
        [&] {
            lists = listsShown(w, row);
            return !lists.isEmpty() && std::all_of(lists.begin(), lists.end(), [](const QWidget* l) {
                return modelOf(l)->rowCount() > 0;
            });
        },
        [&] { row.press(w); });
    lists = listsShown(w, row);
    if (lists.isEmpty())
        throw std::runtime_error(row.name + ": the list was shown and then taken away");
    FirstShowing first;
    for (const QWidget* list : lists) {
        first.texts.push_back(textsOf(list));
        first.counts.push_back(first.texts.back().rows);
    }
    closeAll(w);
    return seen.emplace(row.name, std::move(first)).first->second;
}

// How many rows each list of the row holds just now, shown or not; -1 for one that is not there.
std::vector<int> countsNow(Workstation& w, const ShownRow& row)
{
    const QWidget* window = w.windows.find(row.window);
    std::vector<int> counts;
    for (const QString& name : row.lists) {
        const auto* list = window ? window->findChild<QWidget*>(name) : nullptr;
        counts.push_back(list && modelOf(list) ? modelOf(list)->rowCount() : -1);
    }
    return counts;
}

// Each run: the press, until every list of the row is shown whole: nothing of it on its way, and
// each list holding as many rows as at its first showing, or (the books changed since, by another
// row's work) rows other than it held before the press.
void programShown(benchmark::State& state, const ShownRow& row)
{
    const FirstShowing& first = firstShowing(row);
    Workstation& w = workstation();
    for (auto _ : state) {
        closeAll(w);
        row.before(w);
        const std::vector<int> before = countsNow(w, row);
        auto whole = [&] {
            const QList<const QWidget*> lists = listsShown(w, row);
            if (lists.size() != int(first.counts.size()))
                return false;
            for (int i = 0; i < lists.size(); ++i) {
                const int n = modelOf(lists[i])->rowCount();
                if (n == 0 || (n != first.counts[size_t(i)] && n == before[size_t(i)]))
                    return false;
            }
            return true;
        };
        const Pause pause = followed([] { return true; }, whole, [&] { row.press(w); });
        state.SetIterationTime(pause.longestMs / 1000.0);
        closeAll(w);
    }
    if (w.services.failed)
        state.SkipWithError("a window showed a message");
}

// ---- the floor: the same texts in a plain model, painted in a plain view

class PlainRows : public QAbstractTableModel {
public:
    void show(const Texts& t, std::vector<QString> cells)
    {
        beginResetModel();
        m_columns = t.columns;
        m_headers = t.headers;
        m_cells = std::move(cells);
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() || m_columns == 0 ? 0 : int(m_cells.size() / size_t(m_columns));
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_columns; }
    QVariant data(const QModelIndex& i, int role) const override
    {
        if (role != Qt::DisplayRole || !i.isValid())
            return {};
        return m_cells[size_t(i.row()) * size_t(m_columns) + size_t(i.column())];
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole)
            return m_headers.value(section);
        return QAbstractTableModel::headerData(section, o, role);
    }

private:
    int m_columns = 0;
    QStringList m_headers;
    std::vector<QString> m_cells;
};

struct PlainList {
    PlainRows model;
    QTableView view;
};

void floorShown(benchmark::State& state, const ShownRow& row)
{
    const FirstShowing& first = firstShowing(row);
    std::vector<std::unique_ptr<PlainList>> plain;
    for (const Texts& t : first.texts) {
        plain.push_back(std::make_unique<PlainList>());
        plain.back()->view.setModel(&plain.back()->model);
        plain.back()->view.resize(t.size);
        plain.back()->view.show();
    }
    QApplication::processEvents();
    for (auto _ : state) {
        // The texts are made before the press, as the program makes them on the reading thread.
        std::vector<std::vector<QString>> cells;
        for (const Texts& t : first.texts)
            cells.push_back(t.cells);
        const Pause pause = followed([] { return true; }, {}, [&] {
            for (size_t i = 0; i < plain.size(); ++i) {
                plain[i]->model.show(first.texts[i], std::move(cells[i]));
                plain[i]->view.repaint();
            }
        });
        state.SetIterationTime(pause.longestMs / 1000.0);
        for (size_t i = 0; i < plain.size(); ++i)
            plain[i]->model.show(first.texts[i], {});
    }
}

// ---- the presses

template <class W = QWidget>
W* opened(Workstation& w, const QString& window)
{
    auto* open = w.windows.find<W>(window);
    if (!open)
        throw std::runtime_error("the window " + window.toStdString() + " is not open");
    return open;
}

void click(Workstation& w, const QString& window, const char* button)
{
    auto* b = opened(w, window)->findChild<QPushButton*>(QLatin1String(button));
    if (!b)
        throw std::runtime_error(std::string("no button ") + button);
    b->click();
}

// A tab of the window's tab bar chosen, as a click on it chooses it.
void chooseTab(Workstation& w, const QString& window, int index)
{
    auto* tabs = opened(w, window)->findChild<QTabBar*>();
    if (!tabs)
        throw std::runtime_error("the window " + window.toStdString() + " has no tabs");
    tabs->setCurrentIndex(index);
}

int categoryTab(Workstation& w, const QString& category)
{
    const int tab = int(w.cache->categoryList.indexOf(category));
    if (tab < 0)
        throw std::runtime_error("no tab for the category " + category.toStdString());
    return tab;
}

void openCategory(Workstation& w, const QString& category)
{
    w.navigator->openStockCategory(categoryTab(w, category), Right::Stock);
    settled(w, kStockWindowName);
}

// The line of the most units chosen in the stock window open on its category.
void chooseBigLine(Workstation& w)
{
    openCategory(w, ctx().made.bigLineCategory);
    auto* grid = opened(w, kStockWindowName)->findChild<DataGrid*>(QStringLiteral("batchGrid"));
    for (int r = 0; r < grid->rows()->rowCount(); ++r)
        if (grid->rows()->value(r, 0).toLongLong() == ctx().made.bigLineCode) {
            grid->setCurrentIndex(grid->rows()->index(r, 0));
            return;
        }
    throw std::runtime_error("the stock window does not list the line of the most units");
}

// A return without a customer, made once (New Return) for the runs to open.
qint64 returnWithoutCustomer(Workstation& w)
{
    static qint64 made = 0;
    if (made == 0) {
        w.navigator->openNewReturn();
        auto* number = opened(w, kReturnRecordName)->findChild<QLineEdit*>(QStringLiteral("txtReturnNo"));
        made = number ? number->text().toLongLong() : 0;
        closeAll(w);
        if (made == 0)
            throw std::runtime_error("no new return was made");
    }
    return made;
}

void nothing(Workstation&) {}

std::vector<ShownRow> rows()
{
    const QString customer = QStringLiteral("Customer");
    const QString supplier = QStringLiteral("Supplier");
    return {
        {"ShownStockAll", "the stock window's Show All pressed, on an ordinary category: every line", kStockWindowName,
         {"batchGrid"}, [](Workstation& w) { openCategory(w, ctx().made.sampleCategory); },
         [](Workstation& w) { click(w, kStockWindowName, "chkShowAll"); }},
        {"ShownStockLargestCategory", "the stock window opened on its largest category from the Stock menu",
         kStockWindowName, {"batchGrid"}, nothing,
         [](Workstation& w) { w.navigator->openStockCategory(largestCategory().tab, Right::Stock); }},
        {"ShownUnitList", "the unit list of the line of the most units, double-clicked in the stock window",
         kUnitListName, {"ItemListGrd"}, chooseBigLine,
         [](Workstation& w) {
             auto* stock = opened<StockMainWindow>(w, kStockWindowName);
             stock->DoubleClicker(stock->findChild<DataGrid*>(QStringLiteral("batchGrid")));
         }},
        {"ShownPurchaseOrders", "the purchase-order list's Complete tab chosen", kOrderListName, {"POGrd"},
         [](Workstation& w) {
             w.navigator->openPurchaseOrders();
             settled(w, kOrderListName);
         },
         [](Workstation& w) { chooseTab(w, kOrderListName, 1); }},
        {"ShownInvoices", "the invoice window opened from the toolbar: every invoice, its customer box",
         kInvoiceWindowName, {"InvoiceGrd", "cboCustomer"}, nothing, [](Workstation& w) { w.navigator->openInvoices(); }},
        {"ShownDespatches", "the despatch list's Complete tab chosen: its despatches, its customer box",
         kDespatchListName, {"DespatchListGrd", "cboCustomer"},
         [](Workstation& w) {
             w.navigator->openDespatch();
             settled(w, kDespatchListName);
         },
         [](Workstation& w) { chooseTab(w, kDespatchListName, 1); }},
        {"ShownSalesOrders", "the sales-order window opened from the toolbar: every pending order", kSalesOrderName,
         {"SalesOrderGrd"}, nothing, [](Workstation& w) { w.navigator->openSalesOrders(); }},
        {"ShownReturns", "the returns list's Complete tab chosen", kReturnsListName, {"returnsListGrd"},
         [](Workstation& w) {
             w.navigator->openReturns();
             settled(w, kReturnsListName);
         },
         [](Workstation& w) { chooseTab(w, kReturnsListName, 1); }},
        {"ShownCredits", "the credit list's Uploaded tab chosen", kCreditListName, {"creditsListGrd"},
         [](Workstation& w) {
             w.navigator->openCredits();
             settled(w, kCreditListName);
         },
         [](Workstation& w) { chooseTab(w, kCreditListName, 2); }},
        {"CustomerListOpen", "the customer list opened, every customer shown and offered in its name box",
         kContactListName, {"contactsGrd", "cboCustomer"}, nothing,
         [customer](Workstation& w) { w.navigator->openContacts(customer); }},
        {"ShownSupplierList", "the supplier list opened, every supplier shown and offered in its name box",
         kContactListName, {"contactsGrd", "cboCustomer"}, nothing,
         [supplier](Workstation& w) { w.navigator->openContacts(supplier); }},
        {"ShownOrderCustomers", "a new sales order's customer \"...\" pressed: every customer offered", kSalesOrderName,
         {"custLst_0"},
         [](Workstation& w) {
             w.navigator->openSalesOrders();
             settled(w, kSalesOrderName);
             click(w, kSalesOrderName, "cbtNewSO");
             settled(w, kSalesOrderName);
         },
         [](Workstation& w) { click(w, kSalesOrderName, "findCustCbt_0"); }},
        {"ShownOrderSupplier", "the purchase order's supplier \"...\" pressed: every supplier offered", kOrderEditorName,
         {"lstSupplier"},
         [](Workstation& w) {
             w.windows.open(kOrderEditorName);
             settled(w, kOrderEditorName);
         },
         [](Workstation& w) { click(w, kOrderEditorName, "cbtSupplier"); }},
        {"ShownNewCreditCustomers", "New Credit opened: every customer offered in its box", kNewCreditName, {"cboCust"},
         nothing, [](Workstation& w) { w.navigator->openNewCredit(); }},
        {"ShownReturnCustomers", "a return without a customer opened: every customer offered in its box",
         kReturnRecordName, {"cboCust"}, [](Workstation& w) { returnWithoutCustomer(w); },
         [](Workstation& w) { w.navigator->openReturnRecord(returnWithoutCustomer(w)); }},
        {"ShownContactCard", "a customer's card opened from the list: every customer offered in its name box",
         kContactCardName, {"cboAccountName"}, nothing,
         [customer](Workstation& w) {
             auto* card = w.windows.window<ContactCard>(kContactCardName);
             if (card && card->openExisting(customer, w.account))
                 w.windows.open(kContactCardName);
         }},
        {"ShownLedgerExport", "the ledger export opened: every customer's number offered to leave out",
         kExportContactsName, {"lstKeep"}, nothing, [](Workstation& w) { w.windows.open(kExportContactsName); }},
    };
}

Target shownTarget(const std::string& words)
{
    Target t{0, kShownMs, "", words + ": longest pause of the window's thread",
             true};
    t.iterations = 1;
    return t;
}

}  // namespace

void registerShownCases()
{
    static const std::vector<ShownRow> all = rows();
    for (const ShownRow& row : all)
        pair(row.name, shownTarget(row.words), [&row](benchmark::State& s) { programShown(s, row); },
             [&row](benchmark::State& s) { floorShown(s, row); });
}

}  // namespace bench
