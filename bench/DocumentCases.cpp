#include "bench/BenchCases.h"

#include "core/LookupCache.h"
#include "core/db/Database.h"
#include "core/db/RowTable.h"
#include "fulfilment/rules/DespatchClaim.h"
#include "fulfilment/rules/InvoiceList.h"
#include "fulfilment/windows/DespatchListWindow.h"
#include "fulfilment/windows/InvoiceWindow.h"
#include "purchasing/rules/PurchaseOrder.h"
#include "purchasing/windows/PurchaseOrderList.h"
#include "returns/rules/Credits.h"
#include "returns/rules/ReturnsList.h"
#include "returns/windows/CreditListWindow.h"
#include "returns/windows/ReturnsListWindow.h"
#include "sales/rules/SalesOrders.h"
#include "sales/windows/SalesOrderWindow.h"
#include "ui/AppContext.h"
#include "ui/RowSetModel.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QTabBar>
#include <cstdio>
#include <memory>

namespace bench {

namespace {

using floorapi::Row;

// The order list of an administrator without a filter: every order the business has taken.
const NamedQuery kEveryOrder{"SalesOrderListCmd", "every order",
                             "SELECT Sales_Order_No, Customer_No, Order_Date, Time, Sales_Person, Gross, Status "
                             "FROM sales_order"};
const NamedQuery kEveryDespatch{"DespatchListCmd", "every despatch", "SELECT * FROM despatch"};
const NamedQuery kEveryInvoice{"InvoiceCmd", "every invoice", "SELECT * FROM invoice"};
const NamedQuery kEveryReturn{"ReturnsListCmd", "every return", "SELECT * FROM return_s"};
const NamedQuery kEveryCredit{"CreditsListCmd", "every credit", "SELECT * FROM credits"};
const NamedQuery kEveryPurchaseOrder{"POListCmd", "every purchase order", "SELECT * FROM purchase_order"};
const NamedQuery kEveryInvoiceLine{"InvItemsListCmd", "every invoice line", "SELECT * FROM invoice_items"};

// The grid of every order opened: its rows read into the grid's model and, when asked, the grid
// painted.
void openGrid(DataGrid& grid, const NamedQuery& q, bool paint = true)
{
    auto rows = RowTable::read(ctx().db->cursor(q));
    if (!rows)
        return;
    grid.rows()->setRows(std::move(*rows));
    if (paint)
        grid.repaint();
}

DataGrid& orderGrid()
{
    static DataGrid* grid = [] {
        auto* g = new DataGrid;
        g->resize(1000, 700);
        g->show();
        QApplication::processEvents();
        atEnd().push_back([g] { delete g; });
        return g;
    }();
    return *grid;
}

void programOrders(benchmark::State& state, bool paint)
{
    DataGrid& grid = orderGrid();
    for (auto _ : state) {
        grid.rows()->clear();
        openGrid(grid, kEveryOrder, paint);
        if (grid.rows()->rowCount() == 0)
            state.SkipWithError("no orders listed");
    }
}

// A floor's list: its rows read into one table (see floorapi::Table), as each run of a window's
// list reads them afresh.
void floorList(benchmark::State& state, const char* sql, const std::vector<floorapi::Param>& params,
               const char* kinds)
{
    for (auto _ : state) {
        floorapi::Table rows = floorapi::readTable(*ctx().floor, sql, params, kinds);
        benchmark::DoNotOptimize(rows.rows());
    }
}

// An order's columns: number, customer, date, time, sales person, gross, status.
const char* const kOrderKinds = "isdssms";

void floorOrders(benchmark::State& state)
{
    floorList(state, "SELECT Sales_Order_No, Customer_No, Order_Date, Time, Sales_Person, Gross, Status FROM sales_order",
              {}, kOrderKinds);
}

// Every row of each document table in a grid of its own, held at once: what the lists still
// to come will hold, and what the process holds with them open.
void reportDocumentGrids()
{
    struct Table {
        const char* name;
        const NamedQuery* query;
    };
    static const Table tables[] = {
        {"sales orders", &kEveryOrder},         {"despatches", &kEveryDespatch},
        {"invoices", &kEveryInvoice},           {"returns", &kEveryReturn},
        {"credit notes", &kEveryCredit},        {"purchase orders", &kEveryPurchaseOrder},
        {"invoice lines", &kEveryInvoiceLine},
    };
    // The grid of every order in a process that holds nothing else: the bench's own process
    // also holds the floor's connection and what earlier measurements left in its heap.
    {
        QProcess probe;
        probe.start(QCoreApplication::applicationFilePath(),
                    QStringList(ctx().databaseArguments) << QStringLiteral("--memory-probe"));
        const bool done = probe.waitForFinished(600000) && probe.exitCode() == 0;
        const QString said = QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
        const QRegularExpressionMatch resident =
            QRegularExpression(QStringLiteral("process ([0-9.]+) MB resident")).match(said);
        if (done && resident.hasMatch()) {
            extraReport().push_back(
                QStringLiteral("grid of every sales order open, in a process of its own: %1").arg(said).toStdString());
            checks().push_back({"grid of every sales order open, in a process of its own: resident",
                                resident.captured(1).toDouble(), "MB", 150});
        } else {
            extraReport().push_back("grid of every sales order open, in a process of its own: the probe failed");
            checks().push_back({"grid of every sales order open, in a process of its own (the probe failed)", 0, "MB", 0});
        }
    }
    // For comparison: the same orders as a RowSet of QVariants, the form every grid held before.
    {
        const long before = memoryKiB("VmRSS");
        auto rows = ctx().db->select(kEveryOrder);
        const long held = memoryKiB("VmRSS");
        if (rows)
            extraReport().push_back(QStringLiteral("every sales order as a RowSet of QVariants: %1 rows, %2 MB")
                                        .arg(rows->size())
                                        .arg((held - before) / 1024.0, 0, 'f', 1)
                                        .toStdString());
    }
    const long start = memoryKiB("VmRSS");
    QStringList parts;
    std::vector<std::unique_ptr<DataGrid>> open;
    for (const Table& t : tables) {
        open.push_back(std::make_unique<DataGrid>());
        DataGrid* grid = open.back().get();
        grid->resize(1000, 700);
        grid->show();
        QElapsedTimer timer;
        timer.start();
        openGrid(*grid, *t.query);
        const qint64 ms = timer.elapsed();
        parts << QStringLiteral("%1 %2 rows in %3 ms, %4 MB")
                     .arg(QLatin1String(t.name))
                     .arg(grid->rows()->rowCount())
                     .arg(ms)
                     .arg(grid->rows()->table().bytes() / 1048576.0, 0, 'f', 1);
    }
    extraReport().push_back(("document grids, each every row of its table (all held at once): " + parts.join("; "))
                                .toStdString());
    extraReport().push_back(QStringLiteral("with all of them open: process %1 MB resident (%2 MB more), peak %3 MB")
                                .arg(memoryKiB("VmRSS") / 1024.0, 0, 'f', 1)
                                .arg((memoryKiB("VmRSS") - start) / 1024.0, 0, 'f', 1)
                                .arg(memoryKiB("VmHWM") / 1024.0, 0, 'f', 1)
                                .toStdString());
}

// ---- the returns list and the credit list, each on its longest tab

const QString kReturnsTab = QStringLiteral("Complete");
const int kReturnsTabIndex = 1;
const QString kCreditsTab = QStringLiteral("Uploaded");
const int kCreditsTabIndex = 2;

// The list's rows read by its own rule into a grid's model, as its window does at each refresh
// (the window keeps its model from one refresh to the next).
template <class Read>
void programDocumentList(benchmark::State& state, Read read)
{
    RowSetModel model;
    for (auto _ : state) {
        auto rows = read();
        if (!rows || rows->isEmpty()) {
            state.SkipWithError("nothing listed");
            break;
        }
        model.setRows(std::move(*rows));
        benchmark::DoNotOptimize(model.rowCount());
    }
}

void floorReturns(benchmark::State& state)
{
    floorList(state,
              "SELECT Return_No, RMA_No, Engineer, Customer_No, Return_Date, Status, Despatch_No, Invoice_No, Priority "
              "FROM return_s WHERE Status = ? ORDER BY Return_No",
              {floorapi::Param::of(kReturnsTab.toStdString())}, "iissdsiis");
}

void floorCredits(benchmark::State& state)
{
    floorList(state,
              "SELECT Credit_No, RMA_No, Return_No, Credit_Date, Net, Tax, Customer_No FROM credits WHERE Status = ? "
              "ORDER BY Credit_No",
              {floorapi::Param::of(kCreditsTab.toStdString())}, "iiidmms");
}

// The list windows themselves, open as on a workstation, each showing its longest tab.
struct ListWindows {
    AppContext app;
    std::unique_ptr<ReturnsListWindow> returnsList;
    std::unique_ptr<CreditListWindow> creditList;
};

ListWindows& listWindows()
{
    static ListWindows* w = [] {
        auto* made = new ListWindows;
        made->app.db = ctx().db;
        made->app.session = adminUser();
        made->returnsList = std::make_unique<ReturnsListWindow>(made->app);
        made->creditList = std::make_unique<CreditListWindow>(made->app);
        made->returnsList->show();
        made->creditList->show();
        QApplication::processEvents();
        atEnd().push_back([made] { delete made; });
        return made;
    }();
    return *w;
}

// The tab chosen again (its list read and shown afresh) and the window painted.
template <class Window>
void programListWindow(benchmark::State& state, Window& window, int tab)
{
    for (auto _ : state) {
        window.selectTab(tab);
        window.repaint();
        QApplication::processEvents();
    }
}

// What one row of a list's table holds on its longest tab: the figure stays the same as
// history grows (compare a run on a small database with one on a large one).
void reportListMemory()
{
    auto perRow = [](Result<RowTable> rows) {
        if (!rows || rows->isEmpty())
            return QStringLiteral("–");
        return QStringLiteral("%1 rows, %2 bytes a row")
            .arg(rows->size())
            .arg(double(rows->bytes()) / rows->size(), 0, 'f', 0);
    };
    extraReport().push_back(QStringLiteral("returns list, %1 tab: %2; credit list, %3 tab: %4")
                                .arg(kReturnsTab, perRow(returns::listReturns(*ctx().db, kReturnsTab)), kCreditsTab,
                                     perRow(credit::creditsWithStatus(*ctx().db, kCreditsTab)))
                                .toStdString());
}


// ---- the order, despatch, invoice and purchase-order lists, as their windows read them

// The order list's search that lists the most: every pending order whose customer has an
// e-mail address at the seed's domain (all of them do).
const QString kOrderEmailCondition = QStringLiteral("@example");
const QString kDespatchPending = QStringLiteral("Pending");
const QString kDespatchComplete = QStringLiteral("Complete");

// The floor of the order list: the pending orders, their number first, with every column the
// grid shows (an administrator's, with the time).
void floorPendingOrders(benchmark::State& state)
{
    floorList(state,
              "SELECT Sales_Order_No, Customer_No, Order_Date, Time, Sales_Person, Gross, Status FROM sales_order "
              "WHERE Status = 'Pending' ORDER BY Sales_Order_No",
              {}, kOrderKinds);
}

// The same orders narrowed to the customers whose e-mail address holds the condition.
void floorOrdersByEmail(benchmark::State& state)
{
    floorList(state,
              "SELECT s.Sales_Order_No, s.Customer_No, s.Order_Date, s.Time, s.Sales_Person, s.Gross, s.Status FROM "
              "sales_order s JOIN contacts c ON s.Customer_No = c.Account_No AND c.Status = 'Customer' WHERE s.Status "
              "= 'Pending' AND c.Email LIKE ? ORDER BY s.Sales_Order_No",
              {floorapi::Param::of(std::string(1, '%').append(kOrderEmailCondition.toStdString()).append(1, '%'))},
              kOrderKinds);
}

void floorDespatches(benchmark::State& state, const QString& status)
{
    floorList(state,
              "SELECT Time, Despatch_No, Invoice_No, Sales_Order_No, Status, Despatch_Date, Customer_No, Despatcher "
              "FROM despatch WHERE Status = ? ORDER BY Despatch_No DESC",
              {floorapi::Param::of(status.toStdString())}, "siiisdss");
}

// Every invoice of an order, with what it billed and what of that is outstanding, the newest
// number first.
void floorInvoices(benchmark::State& state)
{
    floorList(state,
              "SELECT i.Invoice_No, i.Billed, i.Sales_Order_No, i.Company_Name, i.Customer_No, i.Invoice_Date, "
              "i.Status, COALESCE(i.Billed, 0) - COALESCE(i.Settled, 0) FROM invoice i JOIN sales_order s ON "
              "i.Sales_Order_No = s.Sales_Order_No ORDER BY i.Invoice_No DESC",
              {}, "imissdsm");
}

// The orders of one status, newest first; a pending one is marked overdue when its delivery
// day has passed.
void floorPurchaseOrders(benchmark::State& state, const QString& status)
{
    const std::vector<floorapi::Param> p{floorapi::Param::of(status.toStdString())};
    const QDate d = QDate::currentDate();
    const long long today = (d.year() * 100LL + d.month()) * 100 + d.day();
    const bool mark = status == purchasing::kPending;
    floorapi::Conn& f = *ctx().floor;
    for (auto _ : state) {
        // The nine columns and the mark.
        floorapi::Table rows(10);
        f.each(
            "SELECT PO_No, PO_Date, Supplier_No, Net, Tax, Gross, Currency, Checked, Delivery_Date FROM purchase_order "
            "WHERE Status = ? ORDER BY PO_No DESC",
            p, [&](const Row& r) { rows.reserve(floorapi::Conn::rowsKnown(r), 48); },
            [&](const Row& r) {
                const floorapi::Stamp delivery = r.date(8);
                rows.number(r.i(0));
                rows.number(r.date(1));
                rows.text(r.s(2));
                rows.number(r.money(3));
                rows.number(r.money(4));
                rows.number(r.money(5));
                rows.text(r.s(6));
                rows.text(r.s(7));
                rows.number(delivery);
                rows.number(mark && delivery != 0 && delivery / 1000000 < today);
            });
        benchmark::DoNotOptimize(rows.rows());
    }
}

// The lists' windows, open as on a workstation with the start-up lists loaded; each is made
// when a case first asks for it.
struct DocumentWindows {
    AppContext app;
    std::unique_ptr<LookupCache> cache;
    std::unique_ptr<SalesOrderWindow> orders;
    std::unique_ptr<DespatchListWindow> despatches;
    std::unique_ptr<InvoiceWindow> invoices;
    std::unique_ptr<PurchaseOrderList> purchaseOrders;
};

DocumentWindows& documentWindows()
{
    static DocumentWindows* w = [] {
        auto* made = new DocumentWindows;
        made->app.db = ctx().db;
        made->app.session = adminUser();
        made->cache = std::make_unique<LookupCache>(*ctx().db);
        for (auto& step : made->cache->startupSteps())
            step.run();
        made->cache->awaitWholeReads();  // the contacts, read aside, in place before any row is timed
        made->app.cache = made->cache.get();
        atEnd().push_back([made] { delete made; });
        return made;
    }();
    return *w;
}

// The window opened as the menu opens it: made (its list read on the way), shown and painted.
// How long that took the first time is printed after the table.
template <class W>
W& shown(std::unique_ptr<W>& window)
{
    if (!window) {
        QElapsedTimer timer;
        timer.start();
        window = std::make_unique<W>(documentWindows().app);
        window->show();
        window->repaint();
        QApplication::processEvents();
        checks().push_back({QStringLiteral("window \"%1\" opened, its list read and painted")
                                .arg(window->windowTitle())
                                .toStdString(),
                            timer.nsecsElapsed() / 1e6, "ms", 300});
    }
    return *window;
}

// The window's list read and shown afresh (`list`), then the window painted.
template <class W, class List>
void programWindowList(benchmark::State& state, std::unique_ptr<W>& slot, List list)
{
    W& window = shown(slot);
    for (auto _ : state) {
        list(window);
        window.repaint();
        QApplication::processEvents();
    }
}

// A tab chosen as a click on it does: listed afresh even when it is the one shown.
void chooseTab(QWidget& window, const char* tabBar, int index, const std::function<void()>& refresh)
{
    auto* tabs = window.findChild<QTabBar*>(QLatin1String(tabBar));
    if (tabs->currentIndex() == index)
        refresh();
    else
        tabs->setCurrentIndex(index);
}

// The order window's search: the e-mail field, "like", the condition, Search clicked.
void searchOrdersByEmail(SalesOrderWindow& window)
{
    window.findChild<QComboBox*>(QStringLiteral("CboFieldName"))->setCurrentIndex(1);
    window.findChild<QComboBox*>(QStringLiteral("CboOperator"))->setCurrentIndex(0);
    window.findChild<QLineEdit*>(QStringLiteral("txtCondition"))->setText(kOrderEmailCondition);
    window.findChild<QPushButton*>(QStringLiteral("CmdSearch"))->click();
}

// What one row of each list's table holds: compare a run on a small database with one on a
// large one to see it stay the same as history grows.
void reportDocumentListMemory()
{
    auto perRow = [](const Result<RowTable>& rows) {
        if (!rows)
            return QStringLiteral("–");
        const RowTable& t = *rows;
        if (t.isEmpty())
            return QStringLiteral("no rows");
        return QStringLiteral("%1 rows, %2 bytes a row").arg(t.size()).arg(double(t.bytes()) / t.size(), 0, 'f', 0);
    };
    Database& db = *ctx().db;
    const Session admin = adminUser();
    extraReport().push_back(
        QStringLiteral("order list: %1; its e-mail search: %2; despatch list, Pending: %3, Complete: %4; invoice list: "
                       "%5; purchase-order list, Pending: %6, Complete: %7")
            .arg(perRow(sales::orderList(db, admin, QStringLiteral("ALL"))),
                 perRow(sales::searchOrders(db, admin, sales::SearchField::Email, sales::SearchOperator::Like,
                                            kOrderEmailCondition)),
                 perRow(despatch::listDespatches(db, kDespatchPending)),
                 perRow(despatch::listDespatches(db, kDespatchComplete)), perRow(invoices::allInvoices(db)),
                 perRow(purchasing::listOrders(db, purchasing::kPending)),
                 perRow(purchasing::listOrders(db, purchasing::kComplete)))
            .toStdString());
}

void registerListsOfTheTrade()
{
    reportDocumentListMemory();
    const Session admin = adminUser();
    pair("OrderList", {1.3, 0, "", "the order list (every pending order) read into the grid's model"},
         [admin](benchmark::State& s) {
             programDocumentList(s, [&] { return sales::orderList(*ctx().db, admin, QStringLiteral("ALL")); });
         },
         floorPendingOrders);
    pair("OrderListWindow", {0, 300, "OrderList", "the order list in its window (Refresh), painted"},
         [](benchmark::State& s) {
             programWindowList(s, documentWindows().orders, [](SalesOrderWindow& w) { w.SetSOList(); });
         });
    pair("OrderSearch", {1.3, 0, "", "the order list's e-mail search matching every customer, read into the grid's model"},
         [admin](benchmark::State& s) {
             programDocumentList(s, [&] {
                 return sales::searchOrders(*ctx().db, admin, sales::SearchField::Email, sales::SearchOperator::Like,
                                            kOrderEmailCondition);
             });
         },
         floorOrdersByEmail);
    pair("OrderSearchWindow", {0, 300, "OrderSearch", "the order list's e-mail search in its window, painted"},
         [](benchmark::State& s) { programWindowList(s, documentWindows().orders, searchOrdersByEmail); });
    for (const auto& [tabName, tabIndex] : {std::pair{kDespatchPending, 0}, std::pair{kDespatchComplete, 1}}) {
        const QString tab = tabName;
        const int index = tabIndex;
        const std::string name = "DespatchList" + tab.toStdString();
        const std::string words = "the despatch list's " + tab.toStdString() + " tab";
        pair(name, {1.3, 0, "", words + " read into the grid's model"},
             [tab](benchmark::State& s) {
                 programDocumentList(s, [&] { return despatch::listDespatches(*ctx().db, tab); });
             },
             [tab](benchmark::State& s) { floorDespatches(s, tab); });
        pair(name + "Window", {0, 300, name, words + " in its window, painted"},
             [index](benchmark::State& s) {
                 programWindowList(s, documentWindows().despatches, [index](DespatchListWindow& w) { w.selectTab(index); });
             });
    }
    pair("InvoiceList", {1.3, 0, "", "the invoice list (every invoice, newest first) read into the grid's model"},
         [](benchmark::State& s) { programDocumentList(s, [] { return invoices::allInvoices(*ctx().db); }); },
         floorInvoices);
    pair("InvoiceListWindow", {0, 300, "InvoiceList", "the invoice list in its window (Refresh), painted"},
         [](benchmark::State& s) {
             programWindowList(s, documentWindows().invoices, [](InvoiceWindow& w) { w.SetInvList(); });
         });
    for (const auto& [tabName, tabIndex] : {std::pair{purchasing::kPending, 0}, std::pair{purchasing::kComplete, 1}}) {
        const QString tab = tabName;
        const int index = tabIndex;
        const std::string name = "PurchaseOrderList" + tab.toStdString();
        const std::string words = "the purchase-order list's " + tab.toStdString() + " tab" +
                                  (index == 0 ? " (overdue orders marked)" : "");
        pair(name, {1.3, 0, "", words + " read into the grid's model"},
             [tab](benchmark::State& s) {
                 programDocumentList(s, [&] { return purchasing::listOrders(*ctx().db, tab); });
             },
             [tab](benchmark::State& s) { floorPurchaseOrders(s, tab); });
        pair(name + "Window", {0, 300, name, words + " in its window, painted"},
             [index](benchmark::State& s) {
                 programWindowList(s, documentWindows().purchaseOrders, [index](PurchaseOrderList& w) {
                     chooseTab(w, "TabStrip1", index, [&w] { w.RefreshList(); });
                 });
             });
    }
}

}  // namespace

int memoryProbe(Database& db)
{
    DataGrid grid;
    grid.resize(1000, 700);
    grid.show();
    QApplication::processEvents();
    auto rows = RowTable::read(db.cursor(kEveryOrder));
    if (!rows)
        return 1;
    grid.rows()->setRows(std::move(*rows));
    grid.repaint();
    QApplication::processEvents();
    std::printf("%d rows, process %.1f MB resident, peak %.1f MB\n", grid.rows()->rowCount(),
                memoryKiB("VmRSS") / 1024.0, memoryKiB("VmHWM") / 1024.0);
    return 0;
}

void registerDocumentCases()
{
    reportDocumentGrids();
    reportListMemory();
    registerListsOfTheTrade();
    pair("ReturnsList", {1.3, 0, "", "the returns list (its Complete tab) read into the grid's model"},
         [](benchmark::State& s) {
             programDocumentList(s, [] { return returns::listReturns(*ctx().db, kReturnsTab); });
         },
         floorReturns);
    pair("ReturnsListWindow", {0, 300, "ReturnsList", "the returns list's Complete tab in its window, painted"},
         [](benchmark::State& s) { programListWindow(s, *listWindows().returnsList, kReturnsTabIndex); });
    pair("CreditList", {1.3, 0, "", "the credit list (its Uploaded tab) read into the grid's model"},
         [](benchmark::State& s) {
             programDocumentList(s, [] { return credit::creditsWithStatus(*ctx().db, kCreditsTab); });
         },
         floorCredits);
    pair("CreditListWindow", {0, 300, "CreditList", "the credit list's Uploaded tab in its window, painted"},
         [](benchmark::State& s) { programListWindow(s, *listWindows().creditList, kCreditsTabIndex); });
    pair("EveryOrderList", {1.3, 0, "", "every sales order read into the grid's model"},
         [](benchmark::State& s) { programOrders(s, false); }, floorOrders);
    pair("EveryOrderGrid", {0, 300, "EveryOrderList", "grid of every sales order opened (read, model, painted)"},
         [](benchmark::State& s) { programOrders(s, true); });
}

}  // namespace bench
