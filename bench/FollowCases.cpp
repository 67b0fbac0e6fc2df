// How a workstation follows the others: its kept lists offered and read again on a notice, and
// the longest its window thread stops while it hears what another workstation committed with a
// window open (a 5 ms timer on the thread times the gaps between its ticks, from the moment the
// other's work is committed until the change is in place on this workstation).
#include "bench/BenchCases.h"
#include "bench/Elsewhere.h"
#include "bench/Following.h"

#include "contacts/windows/ContactListWindow.h"
#include "contacts/windows/ContactWindows.h"
#include "fulfilment/windows/InvoiceWindow.h"
#include "fulfilment/windows/InvoiceWindows.h"
#include "purchasing/windows/PurchaseOrderEditor.h"
#include "returns/windows/ReturnWindows.h"
#include "sage/windows/SageWindows.h"
#include "sales/windows/SalesWindows.h"
#include "purchasing/windows/PurchasingWindows.h"
#include "stock/rules/StockBrowser.h"
#include "stock/windows/StockWindows.h"
#include "ui/KeptWait.h"
#include "ui/RowSetModel.h"

#include "core/db/NamedKeys.h"
#include "core/db/RowTable.h"
#include "core/db/Values.h"

#include <QAbstractItemView>
#include <QAbstractTableModel>
#include <QApplication>
#include <QCompleter>
#include <QComboBox>
#include <QDateTime>
#include <QFocusEvent>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <tuple>

namespace bench {

namespace {

void failedIfSaid(benchmark::State& state)
{
    if (workstation().services.failed)
        state.SkipWithError("a window showed a message");
}

// ---- the kept lists

// The purchase-order editor's supplier "..." pressed open and closed: the kept contacts offered.
void programSupplierPress(benchmark::State& state)
{
    Workstation& w = workstation();
    PurchaseOrderEditor editor(w.app);
    editor.show();
    QApplication::processEvents();
    auto* press = editor.findChild<QPushButton*>(QStringLiteral("cbtSupplier"));
    for (auto _ : state) {
        press->click();
        QApplication::processEvents();  // the list laid out and painted
        press->click();
        QApplication::processEvents();
    }
    failedIfSaid(state);
}

// Another workstation's notice naming one contact: that contact's row read again.
void programContactNotice(benchmark::State& state)
{
    Workstation& w = workstation();
    const QString notice = QStringLiteral("{\"c\":[\"Customer\"],\"a\":[\"%1\"]}").arg(w.account);
    for (auto _ : state)
        w.db->notices().heard(notice);
    failedIfSaid(state);
}

// Another workstation's notice naming 500 customers, the customer list open: what hearing it
// costs the window's thread (their rows read in one statement and put in place in the kept
// contacts, the list's name box and the list). Each run puts the same rows in place again.
void programContactNotice500(benchmark::State& state)
{
    Workstation& w = workstation();
    w.navigator->openContacts(QStringLiteral("Customer"));
    QApplication::processEvents();
    const RowSetModel* listed =
        w.windows.find(kContactListName)->findChild<DataGrid*>(QStringLiteral("contactsGrd"))->rows();
    QJsonArray accounts;
    for (int r = 0; r < std::min(500, listed->rowCount()); ++r)
        accounts.append(listed->value(r, 0).toString().trimmed());
    const QString notice = QString::fromUtf8(
        QJsonDocument(QJsonObject{{"c", QJsonArray{"Customer"}}, {"a", accounts}}).toJson(QJsonDocument::Compact));
    for (auto _ : state) {
        w.db->notices().heard(notice);
        state.PauseTiming();
        QApplication::processEvents();  // what it left queued, between the runs
        state.ResumeTiming();
    }
    w.closeWindows();
    failedIfSaid(state);
}

// A notice that named no contact (a ledger import too long to name them): the whole list again.
void programContactNoticeWhole(benchmark::State& state)
{
    Workstation& w = workstation();
    for (auto _ : state)
        w.db->notices().heard(QStringLiteral("{\"c\":[\"Customer\"],\"all\":true}"));
    failedIfSaid(state);
}

// The invoice window opened (its list, its customers, the names of invoices without one) and
// closed.
void programInvoiceWindow(benchmark::State& state)
{
    Workstation& w = workstation();
    for (auto _ : state) {
        auto window = std::make_unique<InvoiceWindow>(w.app);
        window->show();
        QApplication::processEvents();
    }
    failedIfSaid(state);
}

// A customer list opened as the toolbar opens it on a workstation just started, its contacts still
// being read aside, until it shows every customer and its name box offers them: the longest pause
// of the window's thread meanwhile. (Opened with the contacts kept: ShownCases.cpp.)
void programCustomerListOpenAtStart(benchmark::State& state)
{
    Workstation& w = workstation();
    for (auto _ : state) {
        w.catchUp();
        auto starting = std::make_unique<LookupCache>(*w.db);
        for (auto& step : starting->startupSteps())
            if (auto s = step.run(); !s)
                throw std::runtime_error(("start-up step " + step.caption + ": " + s.error().description).toStdString());
        w.app.cache = starting.get();
        auto shown = [&] {
            auto* list = qobject_cast<ContactListWindow*>(w.windows.find(kContactListName));
            auto* names = list ? list->findChild<QComboBox*>(QStringLiteral("cboCustomer")) : nullptr;
            return names && !list->reading() && starting->contactsState() == LookupCache::ReadState::In
                && ui::waitNote(names).isEmpty() && names->count() > 0;
        };
        const Pause pause =
            followed([] { return true; }, shown, [&] { w.navigator->openContacts(QStringLiteral("Customer")); });
        state.SetIterationTime(pause.longestMs / 1000.0);
        state.PauseTiming();
        w.closeWindows();
        w.app.cache = w.cache.get();
        starting.reset();
        state.ResumeTiming();
    }
    failedIfSaid(state);
}

// The invoice window's first opening as its toolbar button opens it: the invoices without a name
// looked at, the list and the customers read, the window painted. `lockHeldElsewhere`: another
// workstation's work holds the write lock meanwhile. The window is closed after each run, untimed.
void programInvoiceFirstOpening(benchmark::State& state, bool lockHeldElsewhere)
{
    Workstation& w = workstation();
    std::unique_ptr<Transaction> held;
    if (lockHeldElsewhere) {
        // What other rows billed is named first, untimed: the opening measured is the one that
        // finds nothing to write, which a write under way elsewhere must not hold up. (One with
        // names to write waits for the lock, as it must.)
        w.catchUp();
        w.navigator->openInvoices();
        w.closeWindows();
    }
    if (lockHeldElsewhere)
        otherWorkstation().run([&](Database& db) {
            held = std::make_unique<Transaction>(db);
            if (!held->ok() || !db.selectRaw("UPDATE invoice SET Delivery_Reference = Delivery_Reference WHERE "
                                             "Invoice_No = (SELECT MAX(Invoice_No) FROM invoice)"))
                throw std::runtime_error("the other workstation could not begin its work");
        });
    w.catchUp();
    for (auto _ : state) {
        w.navigator->openInvoices();
        if (QWidget* window = w.windows.find(kInvoiceWindowName))
            window->repaint();
        QApplication::processEvents();
        state.PauseTiming();
        w.closeWindows();
        state.ResumeTiming();
    }
    if (held)
        otherWorkstation().run([&](Database&) {
            held->rollback();
            held.reset();
        });
    failedIfSaid(state);
}

// ---- another workstation commits, this one follows with a window open

// How long after the other's commit each row's change was in place on this workstation, told
// after the table beside the longest pause the table gives.
void tellInPlace(const std::string& row, const Pause& pause)
{
    struct Times {
        std::vector<double> ms;
        size_t line = 0;
    };
    static std::map<std::string, Times> times;
    auto [it, added] = times.try_emplace(row);
    Times& t = it->second;
    if (added) {
        t.line = extraReport().size();
        extraReport().emplace_back();
    }
    t.ms.push_back(pause.inPlaceMs);
    const auto [lo, hi] = std::minmax_element(t.ms.begin(), t.ms.end());
    char figures[96];
    std::snprintf(figures, sizeof figures, "%.0f ms (median of %zu runs; %.0f–%.0f ms)", median(t.ms), t.ms.size(),
                  *lo, *hi);
    extraReport()[t.line] = row + ": in place on this workstation " + figures + " after the other's commit";
}

// A contact's name no run has written before, so that it shows only once this run's work is
// followed.
QString freshContactName()
{
    static int run = 0;
    return QStringLiteral("ACCOUNTS %1-%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(++run);
}

// One run: this workstation up to date with the window of `open` open; `before` looks at what it
// shows; `commit` done on the other workstation while this one waits; then followed until `heard`
// holds and `inPlace` (if given) says this workstation shows what the database now holds. The
// run's figure is the longest pause of the window thread. The window is closed after it, however
// the run ended.
Pause oneRun(benchmark::State& state, const std::string& row, const std::function<void(Workstation&)>& open,
             const std::function<void(Database&)>& commit, const std::function<bool(const Hearing&)>& heard,
             const std::function<bool()>& inPlace = {}, const std::function<void()>& before = {})
{
    Workstation& w = workstation();
    struct Closing {
        Workstation& w;
        ~Closing() { w.closeWindows(); }
    } closing{w};
    w.catchUp();
    open(w);
    QApplication::processEvents();
    if (before)
        before();
    Hearing hearing(w.db->notices());
    otherWorkstation().run(commit);
    const Pause pause = followed([&] { return heard(hearing); }, inPlace);
    state.SetIterationTime(pause.longestMs / 1000.0);
    tellInPlace(row, pause);
    return pause;
}

// The customer list as the toolbar opens it, once it has read its rows (on a connection of its own):
// what a user sees before another workstation's work is followed into it.
void untilCustomersListed(Workstation& w)
{
    auto reading = [&] {
        auto* list = qobject_cast<ContactListWindow*>(w.windows.find(kContactListName));
        return list && list->reading();
    };
    while (reading())
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
}
void openCustomers(Workstation& w)
{
    w.navigator->openContacts(QStringLiteral("Customer"));
    untilCustomersListed(w);
}
void openPurchaseOrders(Workstation& w)
{
    w.navigator->openPurchaseOrders();
    untilReadAside(w.windows.find(kOrderListName));
}
void openInvoices(Workstation& w) { w.navigator->openInvoices(); }

DataGrid* gridOf(Workstation& w, const QString& window, const char* grid)
{
    QWidget* open = w.windows.find(window);
    auto* g = open ? open->findChild<DataGrid*>(QLatin1String(grid)) : nullptr;
    if (!g)
        throw std::runtime_error("the window " + window.toStdString() + " shows no list");
    return g;
}

// The customer list's grid: the customers by number (its key column) and their contact's name.
constexpr int kAccountColumn = 0;
constexpr int kContactNameColumn = 2;
DataGrid* customerGrid(Workstation& w) { return gridOf(w, kContactListName, "contactsGrd"); }

// The customer list filtered to one name, as a user looks a customer up: the name typed into its
// box and Enter pressed.
void openCustomersNamed(Workstation& w, const QString& name)
{
    openCustomers(w);
    QWidget* window = w.windows.find(kContactListName);
    window->findChild<QComboBox*>(QStringLiteral("cboCustomer"))->setEditText(name);
    QMetaObject::invokeMethod(window, "RefreshList");
    untilCustomersListed(w);
}

// The name of a customer, as stored.
QString customerName(Workstation& w, const QString& accountNo)
{
    for (const ContactRow& c : w.cache->contactsNumbered(accountNo))
        if (c.status == QLatin1String("Customer"))
            return QString(c.accountName).replace(QStringLiteral("''"), QStringLiteral("'"));
    throw std::runtime_error("no customer is kept of the account " + accountNo.toStdString());
}

// A row of an open list, found by its key before the other commits, so that what it shows can be
// asked again and again at the cost of one row.
struct ListedRow {
    DataGrid* grid = nullptr;
    int row = -1;
    QString key;

    static ListedRow find(DataGrid* grid, int keyColumn, const QString& key)
    {
        for (int r = 0; r < grid->rows()->rowCount(); ++r)
            if (grid->rows()->table().text(r, keyColumn).trimmed() == key)
                return {grid, r, key};
        throw std::runtime_error("the open list does not show " + key.toStdString());
    }
    QVariant value(int column) const { return grid->rows()->value(row, column); }
};

void followCardSaved(benchmark::State& state)
{
    Workstation& w = workstation();
    for (auto _ : state) {
        const QString name = freshContactName();
        ListedRow listed;
        oneRun(
            state, "FollowCardSaved", openCustomers,
            [&](Database& db) { elsewhere::saveCard(db, w.account, name); },
            [&](const Hearing& h) { return h.contactNamed(w.account) || h.allContacts(); },
            [&] { return w.keptContactShows(w.account, name) && listed.value(kContactNameColumn).toString() == name; },
            [&] { listed = ListedRow::find(customerGrid(w), kAccountColumn, w.account); });
    }
    failedIfSaid(state);
}

// The same with the customer list filtered to that customer's name.
void followCardSavedFiltered(benchmark::State& state)
{
    Workstation& w = workstation();
    const QString name = customerName(w, w.account);
    for (auto _ : state) {
        const QString contact = freshContactName();
        ListedRow listed;
        oneRun(
            state, "FollowCardSavedFiltered", [&](Workstation& ws) { openCustomersNamed(ws, name); },
            [&](Database& db) { elsewhere::saveCard(db, w.account, contact); },
            [&](const Hearing& h) { return h.contactNamed(w.account) || h.allContacts(); },
            [&] {
                return w.keptContactShows(w.account, contact) && listed.value(kContactNameColumn).toString() == contact;
            },
            [&] { listed = ListedRow::find(customerGrid(w), kAccountColumn, w.account); });
    }
    failedIfSaid(state);
}

// A ledger import of `count` customers on the other workstation; `named` says whether its notice
// is to name them (or to be too long to, and say "all contacts"). The import writes the first
// customers by number, the rows the customer list shows first: the last of them is watched. A
// notice that names none leaves the open list to be read at its next use, so then only the kept
// contacts are watched.
void followImport(benchmark::State& state, const std::string& row, int count, bool named)
{
    Workstation& w = workstation();
    for (auto _ : state) {
        const QString name = freshContactName();
        QStringList accounts;
        ListedRow last;
        bool all = false;
        oneRun(
            state, row, openCustomers, [&](Database& db) { accounts = elsewhere::importLedger(db, count, name); },
            [&](const Hearing& h) {
                all = h.allContacts();
                return all || (!accounts.isEmpty() && h.contactNamed(accounts.last()));
            },
            [&] {
                return w.keptContactShows(last.key, name)
                    && (!named || last.value(kContactNameColumn).toString() == name);
            },
            [&] {
                DataGrid* grid = customerGrid(w);
                last = {grid, std::min(count, grid->rows()->rowCount()) - 1, {}};
                last.key = last.value(kAccountColumn).toString().trimmed();
            });
        if (accounts.isEmpty() || accounts.last() != last.key)
            throw std::runtime_error("the import did not end with the customer the list shows " + std::to_string(count)
                                     + "th");
        if (named && all)
            throw std::runtime_error("the import's notice did not name its " + std::to_string(accounts.size())
                                     + " customers");
        if (!named && !all)
            throw std::runtime_error("the import's notice named its " + std::to_string(accounts.size())
                                     + " customers: the books hold too few customers for a notice too long to "
                                       "name them");
    }
    failedIfSaid(state);
}

// PostgreSQL: the contacts table made afresh and filled in one statement, as the books loaded into
// a new database fill it, with the server's automatic analysis off for it: the planner has no
// statistics for it, as on the day the books were loaded, until it is swapped back for the table
// it copies (the changes made meanwhile go with the copy).
class UnanalysedContacts {
public:
    explicit UnanalysedContacts(Database& db) : m_db(db)
    {
        must("CREATE TABLE contacts_fresh (LIKE contacts INCLUDING ALL) WITH (autovacuum_enabled = false)");
        must("INSERT INTO contacts_fresh SELECT * FROM contacts");
        must("ALTER TABLE contacts RENAME TO contacts_analysed");
        must("ALTER TABLE contacts_fresh RENAME TO contacts");
        must("SELECT setval(pg_get_serial_sequence('contacts', 'id'), (SELECT max(id) FROM contacts))");
        auto stats = m_db.selectRaw(QStringLiteral(
            "SELECT (SELECT count(*) FROM pg_stats WHERE schemaname = current_schema() AND tablename = 'contacts'), "
            "(SELECT reltuples FROM pg_class WHERE oid = 'contacts'::regclass)"));
        if (!stats || stats->isEmpty() || stats->rows[0][0].toLongLong() != 0)
            throw std::runtime_error("the contacts table made afresh has statistics");
        m_reltuples = stats->rows[0][1].toDouble();
    }
    ~UnanalysedContacts()
    {
        m_db.execRaw(QStringLiteral("DROP TABLE contacts"));
        m_db.execRaw(QStringLiteral("ALTER TABLE contacts_analysed RENAME TO contacts"));
    }
    UnanalysedContacts(const UnanalysedContacts&) = delete;
    UnanalysedContacts& operator=(const UnanalysedContacts&) = delete;
    // What the server holds of its size without statistics (-1: never counted).
    double reltuples() const { return m_reltuples; }

private:
    void must(const char* sql)
    {
        if (auto s = m_db.selectRaw(QString::fromLatin1(sql)); !s)
            throw std::runtime_error("the contacts made afresh: " + s.error().description.toStdString());
    }
    Database& m_db;
    double m_reltuples = 0;
};

// A ledger import of 500 customers on the other workstation (one notice names them), the customer
// list filtered to the name of the last of them, on a contacts table the server has no statistics
// for.
void followImportFilteredUnanalysed(benchmark::State& state)
{
    Workstation& w = workstation();
    const UnanalysedContacts fresh(*ctx().db);
    // The customers the import writes: the first 500 by number. The last of them is looked up.
    auto last = w.db->selectRaw(QStringLiteral("SELECT Account_No FROM contacts WHERE Status = 'Customer' "
                                               "ORDER BY Account_No LIMIT 1 OFFSET 499"));
    if (!last || last->isEmpty())
        throw std::runtime_error("fewer than 500 customers");
    const QString account = last->rows[0][0].toString().trimmed();
    const QString name = customerName(w, account);
    for (auto _ : state) {
        const QString contact = freshContactName();
        QStringList accounts;
        ListedRow listed;
        oneRun(
            state, "FollowImport500FilteredUnanalysed", [&](Workstation& ws) { openCustomersNamed(ws, name); },
            [&](Database& db) { accounts = elsewhere::importLedger(db, 500, contact); },
            [&](const Hearing& h) { return h.allContacts() || (!accounts.isEmpty() && h.contactNamed(accounts.last())); },
            [&] { return w.keptContactShows(account, contact) && listed.value(kContactNameColumn).toString() == contact; },
            [&] { listed = ListedRow::find(customerGrid(w), kAccountColumn, account); });
        if (accounts.isEmpty() || accounts.last() != account)
            throw std::runtime_error("the import did not end with the customer the list is filtered to");
    }
    extraReport().push_back("FollowImport500FilteredUnanalysed: the contacts made afresh had no statistics (reltuples "
                            + std::to_string(qint64(fresh.reltuples())) + ")");
    failedIfSaid(state);
}

}  // namespace

// ---- the stock window: a whole category's lines named

const CategoryLines& largestCategory()
{
    static CategoryLines c;
    if (c.codes.isEmpty()) {
        auto top = ctx().db->selectRaw(QStringLiteral(
            "SELECT Category FROM stock_batch WHERE Status IS NULL OR Status <> 'Deleted' GROUP BY Category "
            "ORDER BY count(*) DESC, Category LIMIT 1"));
        if (!top || top->isEmpty())
            throw std::runtime_error("no stock lines");
        c.category = top->rows[0][0].toString();
        auto codes = ctx().db->selectRaw(QStringLiteral("SELECT Batch_Code FROM stock_batch WHERE Category = ? AND "
                                                        "(Status IS NULL OR Status <> 'Deleted') ORDER BY Batch_Code"),
                                         {c.category});
        if (!codes)
            throw std::runtime_error(codes.error().description.toStdString());
        for (const auto& r : codes->rows)
            c.codes << r[0].toLongLong();
        c.tab = int(workstation().cache->categoryList.indexOf(c.category));
        extraReport().push_back(QStringLiteral("StockLinesNamed, StockCategoryNotice: the category %1, %2 lines")
                                    .arg(c.category)
                                    .arg(c.codes.size())
                                    .toStdString());
    }
    return c;
}

namespace {

// The administrator's named-lines statement as it was before the server placed the rows: the same
// columns and conditions, in no order, with nothing read beside each line.
const NamedQuery NamedLinesBefore{
    "StockBatchCmd", "Admin, named lines, earlier text",
    "SELECT Batch_Code AS Batchcode, Manufacturer, Model_Name, Model_Specification, Quantity_available AS Qty, "
    "Allocated, Faulty, Cost_Price, Multi_Item, Stock_Code, Location, CASE WHEN reorder = 'true' AND "
    "quantity_available <= reorder_level THEN 1 ELSE 0 END AS At_Reorder_Level FROM stock_batch WHERE (Category = ?) "
    "AND (Status IS NULL OR Status <> 'Deleted') AND Batch_Code IN (SELECT value FROM json_each(?))",
    "SELECT Batch_Code AS Batchcode, Manufacturer, Model_Name, Model_Specification, Quantity_available AS Qty, "
    "Allocated, Faulty, Cost_Price, Multi_Item, Stock_Code, Location, CASE WHEN reorder = 'true' AND "
    "quantity_available <= reorder_level THEN 1 ELSE 0 END AS At_Reorder_Level FROM stock_batch WHERE (Category = ?) "
    "AND (Status IS NULL OR Status <> 'Deleted') AND Batch_Code IN (SELECT CAST(k AS BIGINT) FROM "
    "json_array_elements_text(CAST(? AS JSON)) AS named(k))"};

// The named-lines statement of the administrator's list, every line of the category named.
void programNamedLines(benchmark::State& state)
{
    const CategoryLines& c = largestCategory();
    const stock::ListChoice choice = stock::chooseList(adminUser(), SalesPickContext{}, false);
    for (auto _ : state) {
        auto rows = stock::loadListLines(*ctx().db, choice, c.category, c.codes);
        if (!rows || rows->size() != c.codes.size()) {
            state.SkipWithError("the named lines were not read");
            return;
        }
        benchmark::DoNotOptimize(rows->size());
    }
}

// The earlier text, read the same way.
void earlierNamedLines(benchmark::State& state)
{
    const CategoryLines& c = largestCategory();
    for (auto _ : state) {
        auto rows = RowTable::read(ctx().db->cursor(NamedLinesBefore, {c.category, namedkeys::numbers(c.codes)}));
        if (!rows || rows->size() != c.codes.size()) {
            state.SkipWithError("the named lines were not read");
            return;
        }
        benchmark::DoNotOptimize(rows->size());
    }
}

// Another workstation's notice naming every line of the category, the stock window open on it:
// the lines read and put in place among the listed ones. Each run puts the same lines in place again.
void programCategoryNotice(benchmark::State& state)
{
    Workstation& w = workstation();
    const CategoryLines& c = largestCategory();
    w.navigator->openStockCategory(c.tab, Right::Stock);
    untilReadAside(w.windows.find(kStockWindowName));
    QJsonArray codes;
    for (qint64 code : c.codes)
        codes.append(code);
    const QString notice =
        QString::fromUtf8(QJsonDocument(QJsonObject{{"s", codes}}).toJson(QJsonDocument::Compact));
    for (auto _ : state) {
        w.db->notices().heard(notice);
        state.PauseTiming();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    untilReadAside(w.windows.find(kStockWindowName));
    const int listed =
        w.windows.find(kStockWindowName)->findChild<DataGrid*>(QStringLiteral("batchGrid"))->rows()->rowCount();
    w.closeWindows();
    if (listed != c.codes.size())
        state.SkipWithError("the stock window does not list the category's lines");
    failedIfSaid(state);
}

// A customer in the middle of the list deleted on the other workstation, as its card's Delete does.
void followContactDeleted(benchmark::State& state)
{
    Workstation& w = workstation();
    for (auto _ : state) {
        ListedRow gone;
        int listed = 0;
        auto keptAsCustomer = [&] {
            const QVector<ContactRow> kept = w.cache->contactsNumbered(gone.key);
            return std::any_of(kept.begin(), kept.end(),
                               [](const ContactRow& c) { return c.status == QLatin1String("Customer"); });
        };
        oneRun(
            state, "FollowContactDeleted", openCustomers, [&](Database& db) { elsewhere::deleteCustomer(db, gone.key); },
            [&](const Hearing& h) { return h.contactNamed(gone.key) || h.allContacts(); },
            [&] {
                const RowSetModel* rows = gone.grid->rows();
                return !keptAsCustomer() && rows->rowCount() == listed - 1
                    && rows->value(gone.row, kAccountColumn).toString().trimmed() != gone.key;
            },
            [&] {
                DataGrid* grid = customerGrid(w);
                listed = grid->rows()->rowCount();
                int middle = listed / 2;
                if (grid->rows()->value(middle, kAccountColumn).toString().trimmed() == w.account)
                    ++middle;
                gone = {grid, middle, grid->rows()->value(middle, kAccountColumn).toString().trimmed()};
                if (listed < 3 || !keptAsCustomer())
                    throw std::runtime_error("too few customers to delete one");
            });
    }
    failedIfSaid(state);
}

// ---- a customer added elsewhere while every box and list of the kept names is open

// An account number no run has used before (eight characters at most, as the card takes them).
QString freshAccount()
{
    static int run = 0;
    const qint64 n = (QDateTime::currentSecsSinceEpoch() % 100000) * 100 + (++run % 100);
    return QStringLiteral("Z%1").arg(n, 7, 10, QLatin1Char('0'));
}

// The kept names shown as a user has them while working: the customer list with its name box
// offering the names, a new sales order with its list of customers dropped down, New Credit's
// customer box, and the export's two lists of customers' numbers.
void openEveryNameBox(Workstation& w)
{
    openCustomers(w);
    QMetaObject::invokeMethod(w.windows.find(kContactListName), "PopContactCombo");
    w.navigator->openSalesOrders();
    QWidget* order = w.windows.find(kSalesOrderName);
    if (!order)
        throw std::runtime_error("the sales order window did not open");
    for (const char* press : {"cbtNewSO", "findCustCbt_0"}) {
        auto* button = order->findChild<QPushButton*>(QLatin1String(press));
        if (!button)
            throw std::runtime_error(std::string("the sales order window has no ") + press);
        button->click();
    }
    w.navigator->openNewCredit();
    w.windows.open(kExportContactsName);
    QApplication::processEvents();
}

// What a run leaves: the customer added is kept and listed (the customer list holds one more row).
struct Added {
    QString account;
    int listed = 0;
};

// One customer added on the other workstation, followed by this one with every name box open.
Pause followAdded(Workstation& w, const std::function<bool(const Added&)>& inPlace)
{
    Added added{freshAccount(), 0};
    w.catchUp();
    if (w.windows.find(kContactListName))
        added.listed = customerGrid(w)->rows()->rowCount();
    Hearing hearing(w.db->notices());
    const QString name = freshContactName();
    otherWorkstation().run([&](Database& db) { elsewhere::addCustomer(db, added.account, name); });
    return followed([&] { return hearing.contactNamed(added.account) || hearing.allContacts(); },
                    [&] { return w.keeps(added.account) && inPlace(added); });
}

// The windows stay open from run to run, as a user keeps them while the other workstations work.
void customerAddedEverythingOpen(benchmark::State& state, bool cpu)
{
    Workstation& w = workstation();
    struct Closing {
        Workstation& w;
        ~Closing() { w.closeWindows(); }
    } closing{w};
    w.catchUp();
    openEveryNameBox(w);
    // Found once: asked at every tick, a search through the windows would be the run's own work.
    const RowSetModel* listed = customerGrid(w)->rows();
    for (auto _ : state) {
        const Pause pause = followAdded(w, [&](const Added& a) { return listed->rowCount() == a.listed + 1; });
        state.SetIterationTime((cpu ? pause.cpuMs : pause.longestMs) / 1000.0);
        if (!cpu)
            tellInPlace("CustomerAddedEverythingOpen", pause);
    }
    failedIfSaid(state);
}

// A table of plain values, as the customer list shows its rows: a model that only hands out what
// it holds.
class PlainTable : public QAbstractTableModel {
public:
    PlainTable(QVector<QVariantList> rows, QStringList headers) : m_rows(std::move(rows)), m_headers(std::move(headers)) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_headers.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        return role == Qt::DisplayRole ? m_rows[index.row()].value(index.column()) : QVariant();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        return orientation == Qt::Horizontal && role == Qt::DisplayRole ? QVariant(m_headers.value(section)) : QVariant();
    }
    void insertAt(int row, QVariantList values)
    {
        beginInsertRows({}, row, row);
        m_rows.insert(row, std::move(values));
        endInsertRows();
    }

private:
    QVector<QVariantList> m_rows;
    QStringList m_headers;
};

// The customer list's table as it stands open: its rows, its columns and their widths, its rows'
// height and its size, shown over a plain table of the same values.
std::unique_ptr<QTableView> plainCustomerTable(Workstation& w, std::unique_ptr<PlainTable>& model)
{
    openCustomers(w);
    const DataGrid* grid = customerGrid(w);
    const RowSetModel* listed = grid->rows();
    QVector<QVariantList> rows;
    rows.reserve(listed->rowCount());
    for (int r = 0; r < listed->rowCount(); ++r) {
        QVariantList row;
        for (int c = 0; c < listed->columnCount(); ++c)
            row << listed->index(r, c).data();
        rows << row;
    }
    QStringList headers;
    for (int c = 0; c < listed->columnCount(); ++c)
        headers << listed->headerData(c, Qt::Horizontal).toString();
    model = std::make_unique<PlainTable>(std::move(rows), headers);
    auto table = std::make_unique<QTableView>();
    table->setModel(model.get());
    table->verticalHeader()->setVisible(false);
    table->verticalHeader()->setMinimumSectionSize(1);
    table->verticalHeader()->setDefaultSectionSize(grid->verticalHeader()->defaultSectionSize());
    for (int c = 0; c < listed->columnCount(); ++c)
        table->setColumnWidth(c, grid->columnWidth(c));
    table->resize(grid->size());
    w.closeWindows();
    table->show();
    return table;
}

// Its floor: the same customer added with no window open, and as many lists shown over a plain
// model of the customers' names as the program shows over the kept names (the new order's list
// and the export's list of numbers), each name put in where the kept names put it. With
// `withTable`, the customer list's table too, over a plain table of its rows, the new customer's
// row (its neighbour's values) put in where its name stands.
void floorCustomerAddedPlain(benchmark::State& state, bool withTable)
{
    Workstation& w = workstation();
    w.closeWindows();
    w.catchUp();
    std::unique_ptr<PlainTable> tableModel;
    std::unique_ptr<QTableView> table;
    if (withTable)
        table = plainCustomerTable(w, tableModel);
    const KeptContacts& kept = w.cache->contactList;
    const auto customer = KeptContacts::Kind::Customer;
    QStringList names;
    names.reserve(kept.nameCount(customer));
    for (int row = 0; row < kept.nameCount(customer); ++row)
        names << KeptContacts::shownName(kept.named(customer, row));
    QStringListModel plain(names);
    std::vector<std::unique_ptr<QListView>> lists;
    for (int i = 0; i < 2; ++i) {
        auto list = std::make_unique<QListView>();
        list->setUniformItemSizes(true);
        list->setModel(&plain);
        list->resize(300, 160);
        list->show();
        lists.push_back(std::move(list));
    }
    QApplication::processEvents();
    const auto put = QObject::connect(w.cache.get(), &LookupCache::contactRowsRead, [&](const QStringList& accounts) {
        for (const QString& account : accounts)
            if (const int row = w.cache->contactList.nameRowOfNumber(customer, account); row >= 0) {
                plain.insertRow(row);
                plain.setData(plain.index(row), KeptContacts::shownName(w.cache->contactList.named(customer, row)));
                if (tableModel) {
                    const int at = std::min(row, tableModel->rowCount());
                    QVariantList values;
                    for (int c = 0; c < tableModel->columnCount(); ++c)
                        values << tableModel->index(std::max(0, at - 1), c).data();
                    tableModel->insertAt(at, values);
                }
            }
    });
    for (auto _ : state) {
        const int before = plain.rowCount();
        const Pause pause = followAdded(w, [&](const Added&) { return plain.rowCount() == before + 1; });
        state.SetIterationTime(pause.cpuMs / 1000.0);
    }
    QObject::disconnect(put);
}

// A delivery date no run has written before, some years ahead (no order is overdue by it).
QDate freshDeliveryDate()
{
    static int run = 0;
    return QDate(2040, 1, 1).addDays(++run);
}

// The purchase-order list's columns: the number and the delivery date.
constexpr int kOrderNoColumn = 0;
constexpr int kDeliveryColumn = 8;

// `saves` purchase-order saves on the other workstation, the newest pending orders saved in turn,
// each with a new delivery date: in place once the kept orders and the open list show it.
void followOrderSaves(benchmark::State& state, const std::string& row, int saves)
{
    Workstation& w = workstation();
    const QVector<qint64> pending = elsewhere::pendingOrders(*w.db, saves);
    if (pending.isEmpty())
        throw std::runtime_error("no pending purchase order with a line");
    QVector<qint64> numbers;
    for (int i = 0; i < saves; ++i)
        numbers << pending[i % pending.size()];
    const QSet<qint64> named(pending.begin(), pending.end());
    auto dateOf = [](const QVariant& v) { return sqlvalue::toDate(v); };
    for (auto _ : state) {
        const QDate date = freshDeliveryDate();
        QVector<ListedRow> listed;
        auto kept = [&](qint64 poNo) {
            const auto po = w.cache->poNumList.find(poNo);
            return po && dateOf((*po)[1]) == date;
        };
        oneRun(
            state, row, openPurchaseOrders, [&](Database& db) { elsewhere::saveOrders(db, numbers, date); },
            [&](const Hearing& h) { return h.documentsNamed(ChangeNotices::Document::PurchaseOrder, named); },
            [&] {
                return std::all_of(listed.begin(), listed.end(), [&](const ListedRow& r) {
                    return dateOf(r.value(kDeliveryColumn)) == date && kept(r.key.toLongLong());
                });
            },
            [&] {
                DataGrid* grid = gridOf(w, kOrderListName, "POGrd");
                for (qint64 poNo : pending)
                    listed << ListedRow::find(grid, kOrderNoColumn, QString::number(poNo));
            });
    }
    failedIfSaid(state);
}

void followInvoiceBilled(benchmark::State& state)
{
    Workstation& w = workstation();
    for (auto _ : state) {
        qint64 invoice = 0;
        auto listed = [&] {
            auto* window = w.windows.find(kInvoiceWindowName);
            auto* grid = window ? window->findChild<DataGrid*>(QStringLiteral("InvoiceGrd")) : nullptr;
            // The list is newest first.
            return grid && grid->rows()->rowCount() > 0 && grid->rows()->value(0, 0).toLongLong() == invoice;
        };
        oneRun(
            state, "FollowInvoiceBilled", openInvoices,
            [&](Database& db) { invoice = elsewhere::billAnInvoice(db, ctx().made.despatchBarcode); },
            [&](const Hearing& h) { return h.documentsNamed(ChangeNotices::Document::Invoice, {invoice}); }, listed);
    }
    failedIfSaid(state);
}

// The customer list's name box at its first use (the keyboard given to it) after a notice that
// named no contacts had the contacts read whole aside: every customer's name sorted into it on
// the window's thread.
void programNameBoxAfterAll(benchmark::State& state)
{
    Workstation& w = workstation();
    for (auto _ : state) {
        state.PauseTiming();
        w.catchUp();
        openCustomers(w);
        auto* box = w.windows.find(kContactListName)->findChild<QComboBox*>(QStringLiteral("cboCustomer"));
        w.db->notices().heard(QStringLiteral("{\"c\":[\"Customer\"],\"all\":true}"));
        // The read aside put in place, as the event loop would once it ends.
        w.cache->awaitWholeReads();
        QApplication::processEvents();
        state.ResumeTiming();
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(box, &in);
        state.PauseTiming();
        benchmark::DoNotOptimize(box->count());
        w.closeWindows();
        state.ResumeTiming();
    }
    failedIfSaid(state);
}

// The box working as the user has it: its window active, the keyboard in it.
void typingInto(QComboBox* box)
{
    QWidget* window = box->window();
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    box->setFocus();
    QApplication::processEvents();
}

// One key typed into the line of `box`, as the keyboard types it.
void typeKey(QComboBox* box, const QString& key)
{
    const int code = key.at(0).toUpper().unicode();
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, key);
    QApplication::sendEvent(box->lineEdit(), &press);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, key);
    QApplication::sendEvent(box->lineEdit(), &release);
}

// The letters a run types, each the first of some kept customer's name (or number): a key that
// nothing begins with completes nothing, and is not the key a user types.
QStringList begunLetters(const std::function<bool(const QString&)>& begins)
{
    QStringList out;
    for (QChar letter : QStringLiteral("ABCDEFGHKLMNPRSTW"))
        if (begins(QString(letter)))
            out << QString(letter);
    if (out.isEmpty())
        throw std::runtime_error("no kept customer begins with any of the letters typed");
    return out;
}
QStringList namesBegunLetters(Workstation& w)
{
    return begunLetters([&](const QString& letter) {
        return w.cache->contactList.nameRowStartingWith(KeptContacts::Kind::Customer, letter) >= 0;
    });
}

// A key typed in the customer list's name box, the box working as the user has it: the box
// completes the text to the first name that begins with it. Each run types one of `keys` into an
// empty box; with `completes`, some name begins with each, and the box must have completed one.
void programNameBoxKey(benchmark::State& state, const QStringList& given, bool completes)
{
    Workstation& w = workstation();
    const QStringList keys = given.isEmpty() ? namesBegunLetters(w) : given;
    openCustomers(w);
    auto* box = w.windows.find(kContactListName)->findChild<QComboBox*>(QStringLiteral("cboCustomer"));
    typingInto(box);
    int next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        box->lineEdit()->clear();
        const QString key = keys.at(next++ % keys.size());
        state.ResumeTiming();
        typeKey(box, key);
    }
    if (completes && box->lineEdit()->text().size() < 2)
        state.SkipWithError("the box completed nothing");
    w.closeWindows();
    failedIfSaid(state);
}

// Its floor: the one look-up a key needs, where the key stands among the customers' names sorted
// once beforehand, and whether the name there begins with it.
void floorNameBoxKey(benchmark::State& state, const QStringList& given)
{
    Workstation& w = workstation();
    const QStringList keys = given.isEmpty() ? namesBegunLetters(w) : given;
    QStringList names;
    const KeptContacts& kept = w.cache->contactList;
    for (int row = 0; row < kept.nameCount(KeptContacts::Kind::Customer); ++row)
        names << KeptContacts::shownName(kept.named(KeptContacts::Kind::Customer, row));
    auto before = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; };
    std::sort(names.begin(), names.end(), before);
    int next = 0;
    for (auto _ : state) {
        const QString& typed = keys.at(next++ % keys.size());
        const auto at = std::lower_bound(names.begin(), names.end(), typed, before);
        benchmark::DoNotOptimize(at != names.end() && at->startsWith(typed, Qt::CaseInsensitive));
    }
}

// The customer list's name box left, the focus moved on, with a text typed that no customer's name
// reads: the box looks for the entry the text names (Qt's look-up walked every name to find that
// none does). Each run types the text into the emptied box, then moves the focus on.
const QStringList kReadByNoName{QStringLiteral("~NIEMAND KG"), QStringLiteral("~nobody ltd  ")};
void programNameBoxLeave(benchmark::State& state)
{
    Workstation& w = workstation();
    openCustomers(w);
    QWidget* window = w.windows.find(kContactListName);
    auto* box = window->findChild<QComboBox*>(QStringLiteral("cboCustomer"));
    auto* elsewhere = window->findChild<QAbstractItemView*>();
    typingInto(box);
    int next = 0;
    bool left = true;
    for (auto _ : state) {
        state.PauseTiming();
        box->setFocus();
        box->setCurrentIndex(-1);
        box->lineEdit()->clear();
        for (const QChar key : kReadByNoName.at(next++ % kReadByNoName.size()))
            typeKey(box, QString(key));
        state.ResumeTiming();
        elsewhere->setFocus();
        left = left && !box->hasFocus() && box->currentIndex() < 0;
    }
    if (!left)
        state.SkipWithError("the focus did not leave the box, or the box took an entry");
    w.closeWindows();
    failedIfSaid(state);
}

// New Credit open, its customers' numbers in its box, the box working as the user has it.
QComboBox* newCreditBox(Workstation& w)
{
    w.navigator->openNewCredit();
    auto* box = w.windows.find(kNewCreditName)->findChild<QComboBox*>(QStringLiteral("cboCust"));
    while (box->count() == 0)
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    typingInto(box);
    return box;
}
QStringList numbersBegunLetters(Workstation& w)
{
    return begunLetters([&](const QString& letter) {
        return !w.cache->contactList.numberRowsStartingWith(KeptContacts::Kind::Customer, letter).empty();
    });
}

// A key typed in New Credit's customer box: the popup offers every customer's number that begins
// with it. Each run types the first letter of some customer's number into an empty box, the
// popup closed.
void programNewCreditKey(benchmark::State& state)
{
    Workstation& w = workstation();
    const QStringList keys = numbersBegunLetters(w);
    QComboBox* box = newCreditBox(w);
    int next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        box->completer()->popup()->hide();
        box->lineEdit()->clear();
        const QString key = keys.at(next++ % keys.size());
        state.ResumeTiming();
        typeKey(box, key);
    }
    if (!box->completer()->popup()->isVisible() || box->completer()->popup()->model()->rowCount() == 0)
        state.SkipWithError("the box offered nothing");
    w.closeWindows();
    failedIfSaid(state);
}

// Its floor: where the letter stands among the customers' numbers sorted once beforehand, and
// where those that begin with it end.
void floorNewCreditKey(benchmark::State& state)
{
    Workstation& w = workstation();
    const QStringList keys = numbersBegunLetters(w);
    QStringList numbers;
    const KeptContacts& kept = w.cache->contactList;
    for (int row = 0; row < kept.count(KeptContacts::Order::Numbers, KeptContacts::Kind::Customer); ++row)
        numbers << kept.listed(KeptContacts::Order::Numbers, KeptContacts::Kind::Customer, row).accountNo;
    int next = 0;
    for (auto _ : state) {
        const QString& typed = keys.at(next++ % keys.size());
        const auto from = std::lower_bound(numbers.begin(), numbers.end(), typed);
        const auto to = std::partition_point(from, numbers.end(), [&](const QString& n) { return n.startsWith(typed); });
        benchmark::DoNotOptimize(to - from);
    }
}

// A customer in the middle of the numbers deleted on the other workstation, as its card's Delete
// does, while this workstation's New Credit offers in its popup every number that begins with the
// deleted one's first letter; with `open` false, the floor: the same with no window open.
void followDeletedBesideNewCredit(benchmark::State& state, bool open)
{
    Workstation& w = workstation();
    const auto kind = KeptContacts::Kind::Customer;
    for (auto _ : state) {
        QString gone;
        auto kept = [&] {
            const QVector<ContactRow> of = w.cache->contactsNumbered(gone);
            return std::any_of(of.begin(), of.end(), [](const ContactRow& c) { return c.status == QLatin1String("Customer"); });
        };
        QComboBox* box = nullptr;
        oneRun(
            state, open ? "FollowDeletedNewCreditOpen" : "FollowDeletedNothingOpen",
            [&](Workstation& at) {
                const KeptContacts& list = at.cache->contactList;
                const int middle = list.count(KeptContacts::Order::Numbers, kind) / 2;
                gone = list.listed(KeptContacts::Order::Numbers, kind, middle).accountNo;
                if (gone == at.account)
                    gone = list.listed(KeptContacts::Order::Numbers, kind, middle + 1).accountNo;
                if (!open)
                    return;
                box = newCreditBox(at);
                typeKey(box, gone.left(1));
            },
            [&](Database& db) { elsewhere::deleteCustomer(db, gone); },
            [&](const Hearing& h) { return h.contactNamed(gone) || h.allContacts(); },
            [&] { return !kept() && (!box || box->completer()->popup()->isVisible()); });
    }
    failedIfSaid(state);
}

// Each run one commit elsewhere, followed once: its own figure, the longest pause.
Target paused(double ms, const char* words)
{
    Target t{0, ms, "", words, true};
    t.iterations = 1;
    return t;
}

}  // namespace

void registerFollowCases()
{
    pair("SupplierPress", {0, 100, "", "the purchase order's supplier \"...\" opened and closed, contacts kept"},
         programSupplierPress);
    pair("ContactNotice", {0, 20, "", "another workstation's notice of one contact: its row read again"},
         programContactNotice);
    pair("ContactNotice500",
         {0, 200, "", "another workstation's notice of 500 customers, the customer list open: their rows read again "
                      "and put in place"},
         programContactNotice500);
    pair("ContactNoticeWhole", {0, 3000, "", "a notice that names no contact: the whole list read again"},
         programContactNoticeWhole);
    pair("InvoiceWindowOpen", {0, 2000, "", "the invoice window opened, its list and names filled, and closed"},
         programInvoiceWindow);
    pair("InvoiceFirstOpening",
         {0, 300, "", "the invoice window's first opening from its toolbar button (names looked at, list and "
                      "customers read), painted"},
         [](benchmark::State& s) { programInvoiceFirstOpening(s, false); });
    pair("InvoiceFirstOpeningLockHeld",
         {0, 300, "", "the invoice window's first opening while another workstation's work holds the write lock, "
                      "painted"},
         [](benchmark::State& s) { programInvoiceFirstOpening(s, true); });

    pair("CustomerListOpenAtStart",
         paused(200, "a customer list opened while start-up reads the contacts, until every customer is shown and "
                     "offered: longest pause of the window's thread"),
         programCustomerListOpenAtStart);
    pair("NameBoxKey",
         {0, 5, "", "a key typed in the customer list's name box, the box completing it to the first name that "
                    "begins with it; the floor: one look-up among the names sorted beforehand"},
         [](benchmark::State& s) { programNameBoxKey(s, {}, true); },
         [](benchmark::State& s) { floorNameBoxKey(s, {}); });
    // Keys whose letters a language sorts among others' ("ä" among the names in A, "Æ" as "AE"), and
    // an accent typed apart: no seeded name begins with them, and each is still one look-up.
    for (const auto& [name, key, words] :
         {std::tuple{"NameBoxKeySmallAUmlaut", u"\u00E4", "\"\u00E4\""}, std::tuple{"NameBoxKeySmallOUmlaut", u"\u00F6", "\"\u00F6\""},
          std::tuple{"NameBoxKeyCapitalAE", u"\u00C6", "\"\u00C6\""},
          std::tuple{"NameBoxKeyLoneAcute", u"\u0301", "a lone combining acute (U+0301)"}}) {
        const QStringList keys{QString::fromUtf16(key)};
        pair(name,
             {0, 5, "", std::string("the key ") + words + " typed in the customer list's name box, the box completing it "
                        "to the first name that begins with it; the floor: one look-up among the names sorted beforehand"},
             [keys](benchmark::State& s) { programNameBoxKey(s, keys, false); },
             [keys](benchmark::State& s) { floorNameBoxKey(s, keys); });
    }
    pair("NameBoxLeave",
         {0, 5, "", "the customer list's name box left, the focus moved on, with a text typed that no name reads; the "
                    "floor: one look-up among the names sorted beforehand"},
         programNameBoxLeave, [](benchmark::State& s) { floorNameBoxKey(s, kReadByNoName); });
    pair("NewCreditKey",
         {0, 5, "", "a key typed in New Credit's customer box, its popup offering every customer's number that begins "
                    "with it; the floor: one look-up among the numbers sorted beforehand"},
         programNewCreditKey, floorNewCreditKey);
    pair("FollowDeletedNewCreditOpen",
         paused(5, "a customer deleted on another workstation, New Credit open offering the numbers that begin with "
                   "its first letter: longest pause of the window's thread; the floor: the same with no window open"),
         [](benchmark::State& s) { followDeletedBesideNewCredit(s, true); },
         [](benchmark::State& s) { followDeletedBesideNewCredit(s, false); });
    // Each run one first use: the box is a view of the kept names, so the use itself costs next to
    // nothing, and a run of repetitions would read the whole list again for each.
    Target afterAll{0, 0, "", "the customer list's name box at its first use after a notice that named no contacts: "
                              "every customer's name offered in it"};
    afterAll.iterations = 1;
    pair("NameBoxAfterAll", afterAll, programNameBoxAfterAll);

    pair("FollowCardSaved",
         paused(50, "a customer's card saved on another workstation, the customer list open: longest pause of the "
                    "window's thread"),
         followCardSaved);
    pair("FollowCardSavedFiltered",
         paused(50, "a customer's card saved on another workstation, the customer list filtered to its one name: "
                    "longest pause of the window's thread"),
         followCardSavedFiltered);
    pair("FollowContactDeleted",
         paused(50, "one contact deleted on another workstation, the customer list open: longest pause of the "
                    "window's thread"),
         followContactDeleted);
    pair("CustomerAddedEverythingOpen",
         paused(50, "a customer added on another workstation, the customer list, a new order's list of customers, "
                    "New Credit and the export's lists open: longest pause of the window's thread"),
         [](benchmark::State& s) { customerAddedEverythingOpen(s, false); });
    {
        Target cpu{1.5, 0, "", "the same: the window thread's own processor time; the floor: the customer added with "
                               "no window open and two lists shown over a plain model of the names", true};
        cpu.iterations = 1;
        pair("CustomerAddedEverythingOpenCpu", cpu, [](benchmark::State& s) { customerAddedEverythingOpen(s, true); },
             [](benchmark::State& s) { floorCustomerAddedPlain(s, false); });
        Target shown{1.5, 0, "", "the same; the floor: the customer added with no window open, the two lists and the "
                                 "customer list's table shown over plain models of the names and of the table's rows",
                     true};
        shown.iterations = 1;
        pair("CustomerAddedEverythingOpenCpuShown", shown,
             [](benchmark::State& s) { customerAddedEverythingOpen(s, true); },
             [](benchmark::State& s) { floorCustomerAddedPlain(s, true); });
    }
    pair("FollowImport500",
         paused(200, "a ledger import of 500 customers on another workstation (one notice names them), the customer "
                     "list open: longest pause of the window's thread"),
         [](benchmark::State& s) { followImport(s, "FollowImport500", 500, true); });
    pair("FollowImportAll",
         paused(100, "a ledger import of 1,000 customers on another workstation (too many to name: \"all contacts\"), "
                     "the customer list open: longest pause of the window's thread"),
         [](benchmark::State& s) { followImport(s, "FollowImportAll", 1000, false); });
    pair("FollowOrderSaves20",
         paused(100, "20 purchase orders saved on another workstation, heard together, the purchase-order list open: "
                     "longest pause of the window's thread"),
         [](benchmark::State& s) { followOrderSaves(s, "FollowOrderSaves20", 20); });
    pair("FollowInvoiceBilled",
         paused(50, "a despatch completed on another workstation bills an invoice, the invoice window open: longest "
                    "pause of the window's thread"),
         followInvoiceBilled);
    if (ctx().postgres)
        pair("FollowImport500FilteredUnanalysed",
             paused(200, "PostgreSQL: a ledger import of 500 customers on another workstation (one notice names "
                         "them), the customer list filtered to one name, on a contacts table without statistics: "
                         "longest pause of the window's thread"),
             followImportFilteredUnanalysed);
    pair("StockLinesNamed",
         {1.5, 0, "", "a whole category's lines named, the stock window open: its named-lines statement against the "
                      "earlier text (the floor)"},
         programNamedLines, earlierNamedLines);
    pair("StockCategoryNotice",
         {0, 0, "", "another workstation's notice of a whole category's lines, the stock window open on it: read and "
                    "put in place"},
         programCategoryNotice);
    // A SQLite workstation reads the log at its next look: what it missed meanwhile comes at once.
    if (!ctx().postgres)
        pair("FollowLogCatchUp900",
             paused(200, "SQLite: 900 purchase-order saves read from the log at the next look, the purchase-order "
                         "list open: longest pause of the window's thread"),
             [](benchmark::State& s) { followOrderSaves(s, "FollowLogCatchUp900", 900); });
}

}  // namespace bench
