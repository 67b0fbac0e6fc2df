// How a workstation follows the others: its kept lists offered and read again on a notice, and
// the longest its window thread stops while it hears what another workstation committed with a
// window open (a 5 ms timer on the thread times the gaps between its ticks, from the moment the
// other's work is committed until the change is in place on this workstation).
#include "bench/BenchCases.h"
#include "bench/Elsewhere.h"
#include "bench/Following.h"

#include "contacts/windows/ContactWindows.h"
#include "fulfilment/windows/InvoiceWindow.h"
#include "fulfilment/windows/InvoiceWindows.h"
#include "purchasing/windows/PurchaseOrderEditor.h"
#include "ui/RowSetModel.h"

#include <QApplication>
#include <QDateTime>
#include <QPushButton>
#include <map>
#include <stdexcept>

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
        QApplication::processEvents();
        press->click();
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

// ---- another workstation commits, this one follows with a window open

// How each row's runs ended, told after the table: with the change in place on this workstation,
// or with it left for the list's next use.
void tellHowItEnded(const std::string& row, const Pause& pause)
{
    struct Ends {
        int inPlace = 0, left = 0;
        size_t line = 0;
    };
    static std::map<std::string, Ends> ends;
    auto [it, added] = ends.try_emplace(row);
    Ends& e = it->second;
    if (added) {
        e.line = extraReport().size();
        extraReport().emplace_back();
    }
    ++(pause.inPlace ? e.inPlace : e.left);
    extraReport()[e.line] = row + ": the change was in place when " + std::to_string(e.inPlace) + " of "
        + std::to_string(e.inPlace + e.left) + " runs ended; left for the list's next use in " + std::to_string(e.left);
}

// A contact's name no run has written before, so that it shows only once this run's work is
// followed.
QString freshContactName()
{
    static int run = 0;
    return QStringLiteral("ACCOUNTS %1-%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(++run);
}

// One run: this workstation up to date with the window of `open` open; `commit` done on the other
// workstation while this one waits; then followed until `heard` holds and `inPlace` (if given).
// The run's figure is the longest pause of the window thread. The window is closed after it,
// however the run ended.
Pause oneRun(benchmark::State& state, const std::string& row, const std::function<void(Workstation&)>& open,
             const std::function<void(Database&)>& commit, const std::function<bool(const Hearing&)>& heard,
             const std::function<bool()>& inPlace = {})
{
    Workstation& w = workstation();
    struct Closing {
        Workstation& w;
        ~Closing() { w.closeWindows(); }
    } closing{w};
    w.catchUp();
    open(w);
    QApplication::processEvents();
    Hearing hearing(w.db->notices());
    otherWorkstation().run(commit);
    const Pause pause = followed([&] { return heard(hearing); }, inPlace);
    state.SetIterationTime(pause.longestMs / 1000.0);
    if (inPlace)
        tellHowItEnded(row, pause);
    return pause;
}

void openCustomers(Workstation& w) { w.navigator->openContacts(QStringLiteral("Customer")); }
void openPurchaseOrders(Workstation& w) { w.navigator->openPurchaseOrders(); }
void openInvoices(Workstation& w) { w.navigator->openInvoices(); }

void followCardSaved(benchmark::State& state)
{
    Workstation& w = workstation();
    for (auto _ : state) {
        const QString name = freshContactName();
        oneRun(
            state, "FollowCardSaved", openCustomers,
            [&](Database& db) { elsewhere::saveCard(db, w.account, name); },
            [&](const Hearing& h) { return h.contactNamed(w.account) || h.allContacts(); },
            [&] { return w.keptContactShows(w.account, name); });
    }
    failedIfSaid(state);
}

// A ledger import of `count` customers on the other workstation; `named` says whether its notice
// is to name them (or to be too long to, and say "all contacts").
void followImport(benchmark::State& state, const std::string& row, int count, bool named)
{
    Workstation& w = workstation();
    for (auto _ : state) {
        const QString name = freshContactName();
        QStringList accounts;
        bool all = false;
        oneRun(
            state, row, openCustomers, [&](Database& db) { accounts = elsewhere::importLedger(db, count, name); },
            [&](const Hearing& h) {
                all = h.allContacts();
                return all || (!accounts.isEmpty() && h.contactNamed(accounts.last()));
            },
            [&] { return !accounts.isEmpty() && w.keptContactShows(accounts.last(), name); });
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

// `saves` purchase-order saves on the other workstation, the newest pending orders saved in turn.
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
    for (auto _ : state) {
        oneRun(
            state, row, openPurchaseOrders, [&](Database& db) { elsewhere::saveOrders(db, numbers); },
            [&](const Hearing& h) { return h.documentsNamed(ChangeNotices::Document::PurchaseOrder, named); });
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
    pair("ContactNoticeWhole", {0, 3000, "", "a notice that names no contact: the whole list read again"},
         programContactNoticeWhole);
    pair("InvoiceWindowOpen", {0, 2000, "", "the invoice window opened, its list and names filled, and closed"},
         programInvoiceWindow);

    pair("FollowCardSaved",
         paused(50, "a customer's card saved on another workstation, the customer list open: longest pause of the "
                    "window's thread"),
         followCardSaved);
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
    // A SQLite workstation reads the log at its next look: what it missed meanwhile comes at once.
    if (!ctx().postgres)
        pair("FollowLogCatchUp900",
             paused(200, "SQLite: 900 purchase-order saves read from the log at the next look, the purchase-order "
                         "list open: longest pause of the window's thread"),
             [](benchmark::State& s) { followOrderSaves(s, "FollowLogCatchUp900", 900); });
}

}  // namespace bench
