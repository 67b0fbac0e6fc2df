// Several workstations working on the same stock at once, each a process with its own
// connection to one PostgreSQL server, for a fixed time: despatch scans, allocations to sales
// orders and goods-in of a multi-item line, all on one line or each workstation on a line of its
// own. Every combination asked for is run several times, the rounds one after the other so that
// a busy moment of the machine falls on all of them alike. Prints for each combination the
// medians of its runs (throughput, median and 99th percentile of one action), the worst action,
// the machine's load, and whether the lines' stored counters equal a count of their units at the
// end of every run; then the goals, each met or missed.
//
//   orvanta-workstations --db postgresql://... [--case scan,allocate,goodsin] [--processes 1,4,8]
//                        [--lines one,own] [--runs R] [--seconds S] [--units U] [--durable]
//
// The server's fsync and synchronous_commit are printed with the figures; --durable refuses a
// server that does not wait for a commit to reach the disk, as an office's server does. The
// database is one the seed generator made; each run adds its own lines (copies of the largest
// line, U units each, 10,000 unless told) and leaves them behind.

#include "bench/PlainNumbers.h"

#include "core/Money.h"
#include "core/Session.h"
#include "core/db/Database.h"
#include "goodsin/rules/StockLineActions.h"
#include "sales/rules/SalesOrders.h"
#include "stock/rules/StockCounters.h"
#include "stock/rules/StockLine.h"
#include "stock/rules/StockMovements.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <tuple>

namespace {

using Clock = std::chrono::steady_clock;

// Ends the process with status 2, which keeps a run that could not be made apart from status 1,
// what runSeries returns when counters were off. std::exit does not unwind the stack, so an open
// transaction is not committed; the server rolls it back when the connection drops.
[[noreturn]] void fail(const QString& what)
{
    std::fprintf(stderr, "orvanta-workstations: %s\n", qPrintable(what));
    std::exit(2);
}

// Hands a good result straight through, so a call can be checked and used in one expression; a
// failed one ends the process with `what` in front of the error's text. Callers that need no
// value, such as the commit in makeLines, still wrap the call so that a failure cannot pass
// unseen.
template <class R>
R must(R r, const char* what)
{
    if (!r)
        fail(QStringLiteral("%1: %2").arg(QLatin1String(what), r.error().description));
    return r;
}

// Used by the series and again by each worker process, since a connection cannot be shared between
// processes. A file database is turned away. If a worker fails here it prints no figures, and
// runOnce then ends the whole series.
std::unique_ptr<Database> connect(const QString& where)
{
    auto target = ConnectionTarget::parse(where);
    if (!target || target->isFile())
        fail(QStringLiteral("--db must name a PostgreSQL database"));
    DbError err;
    auto db = Database::open(*target, &err);
    if (!db)
        fail(err.description);
    return db;
}

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 0);
}

// The first column of the first row, or an invalid value when there is no row.
QVariant scalarOf(Database& db, const QString& sql, const QVariantList& params, const char* what)
{
    auto r = must(db.selectRaw(sql, params), what);
    return r->isEmpty() ? QVariant() : r->rows[0][0];
}

// ---- the lines a run works on

struct RunLines {
    // Position k here is the k in the barcodes of that line's units, so the two must stay in step.
    QList<qint64> codes;
    QString barcodePrefix;  // unit i of line k is prefix + k + "-" + i
};

// Text of a column list without the row's own key.
QString columnsOf(Database& db, const QString& table, const QStringList& leaveOut)
{
    // LIMIT 0 brings back the column names without any rows, so the copies made from them follow
    // the table as it is in this database.
    auto r = must(db.selectRaw(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(table)), "columns");
    QStringList cols;
    for (const QString& c : r->columns)
        if (!leaveOut.contains(c, Qt::CaseInsensitive))
            cols << c;
    return cols.join(QLatin1String(", "));
}

// Copies of the largest line: unit lines whose units are on an order awaiting despatch (scan)
// or free (allocate), or multi-item lines without units (goods-in).
RunLines makeLines(Database& db, const QString& kind, int count, int units)
{
    // Largest by number of rows in stock_items, not by any stored quantity.
    const QVariant big = scalarOf(db,
                                  QStringLiteral("SELECT Batch_Code FROM stock_items GROUP BY Batch_Code "
                                                 "ORDER BY COUNT(*) DESC LIMIT 1"),
                                  {}, "largest line");
    // The pattern for the new units. It has to be on a sales order because the scan case keeps its
    // order number. The check below holds for all three kinds, goods-in too, though that one
    // copies no units.
    const QVariant templ = scalarOf(db,
                                    QStringLiteral("SELECT id FROM stock_items WHERE Batch_Code = ? AND Allocated = "
                                                   "'TRUE' AND Sales_Order_No IS NOT NULL ORDER BY id LIMIT 1"),
                                    {big}, "template unit");
    if (!templ.isValid())
        fail(QStringLiteral("the largest line has no unit on an order"));
    RunLines out;
    out.barcodePrefix = QStringLiteral("WS%1-").arg(QDateTime::currentMSecsSinceEpoch() % 100000000);
    const QString batchCols = columnsOf(db, QStringLiteral("stock_batch"), {QStringLiteral("id")});
    const QString unitCols = columnsOf(db, QStringLiteral("stock_items"), {QStringLiteral("id")});
    const bool multi = kind == QLatin1String("goodsin");
    const bool free = kind == QLatin1String("allocate");
    // One transaction around all the lines, so a failure part of the way leaves none of them
    // behind.
    Transaction tx(db);
    for (int k = 0; k < count; ++k) {
        const qint64 c =
            scalarOf(db, QStringLiteral("SELECT COALESCE(MAX(Batch_Code), 0) + 1 FROM stock_batch"), {}, "new code")
                .toLongLong();
        // The SELECT list starts as the plain column names, and those that must differ are swapped
        // for literals; the columns left alone are copied from the largest line. The INSERT list
        // stays untouched, so both lists keep the same order. The \b marks stop a name from
        // matching inside a longer one.
        QString select = batchCols;
        select.replace(QRegularExpression(QStringLiteral("\\bBatch_Code\\b")), QString::number(c));
        select.replace(QRegularExpression(QStringLiteral("\\bMulti_Item\\b")),
                       multi ? QStringLiteral("'TRUE'") : QStringLiteral("'FALSE'"));
        // Counters start at zero. A unit line is recounted once its units are in, while a goods-in
        // line stays at zero, which lets countersExact compare its final quantity directly with
        // the number of additions.
        for (const char* counter : {"Quantity_available", "Allocated", "Faulty"})
            select.replace(QRegularExpression(QStringLiteral("\\b%1\\b").arg(QLatin1String(counter))),
                           QStringLiteral("0"));
        must(db.selectRaw(QStringLiteral("INSERT INTO stock_batch (%1) SELECT %2 FROM stock_batch WHERE Batch_Code = ?")
                              .arg(batchCols, select),
                          {big}),
             "line");
        out.codes << c;
        if (multi)
            continue;
        QString unit = unitCols;
        const QString prefix = out.barcodePrefix + QString::number(k) + QLatin1Char('-');
        // Swaps one column name in the SELECT list for an SQL expression, the same way as for the
        // line above.
        auto put = [&](const char* col, const QString& value) {
            unit.replace(QRegularExpression(QStringLiteral("\\b%1\\b").arg(QLatin1String(col))), value);
        };
        // g runs from 0 to units - 1 in the INSERT below, so the template row is multiplied into
        // `units` rows, numbered as runWorker counts its index. With 3 units the barcodes end in
        // 0, 1 and 2.
        put("Barcode_No", QStringLiteral("'%1' || g").arg(prefix));
        put("Serial_No", QStringLiteral("'%1' || g").arg(prefix));
        put("Batch_Code", QString::number(c));
        put("Multi_Item", QStringLiteral("'FALSE'"));
        // Location and condition are fixed rather than copied, because countersExact leaves out
        // INTERNAL units and counts FAULTY ones apart. The new units thus all start as available
        // (allocate) or all as allocated (scan).
        put("Location", QStringLiteral("'SHELF'"));
        put("Condition", QStringLiteral("'NEW'"));
        put("Allocated", free ? QStringLiteral("'FALSE'") : QStringLiteral("'TRUE'"));
        // For a scan the template's order number stays, so all the copied units are on that one
        // order.
        if (free)
            put("Sales_Order_No", QStringLiteral("NULL"));
        must(db.selectRaw(QStringLiteral("INSERT INTO stock_items (%1) SELECT %2 FROM stock_items, "
                                         "generate_series(0, %3) AS g WHERE id = ?")
                              .arg(unitCols, unit)
                              .arg(units - 1),
                          {templ}),
             "units");
        // The units came in by plain SQL while the line's counters were written as zero, so they
        // are brought into step before the work starts.
        must(counters::checkItemQty(db, c), "recount");
    }
    // The workers have connections of their own and see only committed rows, so this must come
    // before they are started.
    must(tx.commit(), "commit");
    // Fresh planner statistics after a large insert, so that the first queries of a run are not
    // planned on the old picture of the table.
    must(db.execRaw(QStringLiteral("ANALYZE stock_items")), "analyze");
    return out;
}

// ---- one workstation

struct WorkerArgs {
    QString kind;
    qint64 line = 0;
    QString barcodePrefix;  // its line's
    // The barcode numbers this workstation takes: first, first + stride and so on, below units. On
    // a shared line of 8 workstations, number 3 takes 3, 11, 19; on its own line a workstation
    // takes 0, 1, 2. No two of them reach for the same unit.
    int first = 0, stride = 1, units = 0;
    // Used by the allocate case; 0 for the others.
    qint64 orderNo = 0;
    // Wall-clock milliseconds since the epoch, because separate processes must agree on them. The
    // length of one action is measured on the steady clock instead.
    qint64 startMs = 0, endMs = 0;
};

// Connects first, waits for the common start, then repeats one kind of action until the end time
// or until its units are used up. Figures are held in memory and printed afterwards, so neither
// connecting nor printing falls into the measured time. The output is one head line, then one line
// of microseconds for each action that succeeded; runOnce reads exactly this form.
int runWorker(const QString& where, const WorkerArgs& a)
{
    auto db = connect(where);
    // A session filled in by hand, with the rights that the allocation and goods-in calls below
    // are made under.
    Session user;
    user.currentUser = QStringLiteral("BENCH");
    user.adminUser = true;
    user.bookingInRight = true;
    user.salesRight = true;
    const Money price = *Money::fromInt(100);
    // Naps of 0.2 ms keep the workstations' starts close together without a busy loop. One that is
    // ready late begins at once and has less time to work.
    while (QDateTime::currentMSecsSinceEpoch() < a.startMs)
        QThread::usleep(200);
    QList<qint64> micros;
    int failed = 0, index = a.first;
    bool ranOut = false;
    // The clock is looked at before an action, never during one, so an action begun just before
    // the end is finished and counted.
    while (QDateTime::currentMSecsSinceEpoch() < a.endMs) {
        const QString barcode = a.barcodePrefix + QString::number(index);
        // Goods-in adds to a quantity and uses no barcodes, so it cannot run out.
        if (a.kind != QLatin1String("goodsin") && index >= a.units) {
            ranOut = true;
            break;
        }
        // Moves on before the outcome is known, so a unit that was refused is not tried again.
        index += a.stride;
        const auto t0 = Clock::now();
        bool ok = false;
        if (a.kind == QLatin1String("scan")) {
            // Finding the unit by its barcode is part of the time taken, though it happens before
            // the transaction is opened.
            auto unit = stock::loadUnit(*db, barcode, false);
            if (unit && *unit) {
                Transaction tx(*db);
                auto out = movements::releaseStockItem(*db, (*unit)->value(QStringLiteral("id")).toLongLong(), true);
                // The commit is reached only if the transaction began and the release succeeded;
                // its own result then decides whether the scan counts.
                ok = tx.ok() && out.ok() && tx.commit().ok();
            }
        } else if (a.kind == QLatin1String("allocate")) {
            auto r = sales::allocateUnit(*db, user, Right::Sales, a.orderNo, barcode, price);
            ok = r && *r == sales::Allocation::Allocated;
        } else {
            // Exactly one unit for each success, which is what lets countersExact take the number
            // of finished actions as the expected quantity.
            auto r = goodsin::addToStock(*db, user, Right::BookingIn, a.line, 1);
            ok = r && *r == goodsin::LineChange::Done;
        }
        const auto t1 = Clock::now();
        // A refused action adds to the count of failures but not to the times, so the percentiles
        // and the throughput describe successes alone.
        if (ok)
            micros << std::chrono::duration_cast<std::chrono::microseconds>(t1 - t0).count();
        else
            ++failed;
    }
    // runOnce splits this line at the spaces and reads positions 1, 3 and 5, so the words and
    // their order are fixed. The end is capped at endMs so that a last action running over does
    // not lengthen the run.
    std::printf("failed %d ranout %d end %lld\n", failed, ranOut ? 1 : 0,
                static_cast<long long>(std::min(QDateTime::currentMSecsSinceEpoch(), a.endMs)));
    for (qint64 m : micros)
        std::printf("%lld\n", static_cast<long long>(m));
    return 0;
}

// ---- one run: the workstations started together, their actions gathered

struct Report {
    // Actions of all the workstations together: `done` those that succeeded, `failed` those
    // refused.
    qint64 done = 0, failed = 0;
    qint64 endMs = 0;  // when the last workstation stopped
    bool ranOut = false;
    bool exact = false;
    // `elapsed` is in seconds; the three figures below are in milliseconds.
    double perSecond = 0, elapsed = 0;
    double p50 = 0, p99 = 0, worst = 0;
    // The machine's load before the workers start and after the last has ended.
    double load0 = 0, load1 = 0;
};

// Takes microseconds in ascending order and gives milliseconds. The value is one that was really
// measured, with no interpolation: of 50 times, p = 0.50 picks index 25 and p = 0.99 picks
// int(49.5) = 49, the slowest. The cap keeps p = 1 inside the list.
double percentile(const QList<qint64>& sorted, double p)
{
    if (sorted.isEmpty())
        return 0;
    const int i = std::min<int>(sorted.size() - 1, int(p * sorted.size()));
    return sorted[i] / 1000.0;
}

// Whether every line's stored counters equal a count of its units (a unit line) or what was
// added to it (a multi-item line).
bool countersExact(Database& db, const RunLines& lines, const QString& kind, qint64 added)
{
    if (kind == QLatin1String("goodsin")) {
        qint64 sum = 0;
        for (qint64 c : lines.codes)
            sum += scalarOf(db, QStringLiteral("SELECT Quantity_available FROM stock_batch WHERE Batch_Code = ?"), {c},
                            "stored")
                       .toLongLong();
        return sum == added;
    }
    for (qint64 c : lines.codes) {
        auto stored = must(db.selectRaw(QStringLiteral("SELECT Quantity_available, Allocated, Faulty FROM stock_batch "
                                                       "WHERE Batch_Code = ?"),
                                        {c}),
                           "stored");
        // The three counts stand in the order of the stored columns above, so column i is compared
        // with column i. A CASE without ELSE gives NULL, which COUNT skips. A faulty unit that is
        // allocated counts as allocated, not as faulty.
        auto counted = must(
            db.selectRaw(QStringLiteral(
                             "SELECT COUNT(CASE WHEN Allocated = 'FALSE' AND (Condition IS NULL OR Condition <> "
                             "'FAULTY') THEN 1 END), COUNT(CASE WHEN Allocated = 'TRUE' THEN 1 END), "
                             "COUNT(CASE WHEN Allocated = 'FALSE' AND Condition = 'FAULTY' THEN 1 END) FROM "
                             "stock_items WHERE Batch_Code = ? AND Multi_Item = 'FALSE' AND (Location IS NULL OR "
                             "Location <> 'INTERNAL')"),
                         {c}),
            "count");
        for (int i = 0; i < 3; ++i)
            if (stored->rows[0][i].toLongLong() != counted->rows[0][i].toLongLong())
                return false;
    }
    return true;
}

// One measurement from start to finish: fresh lines, the worker processes, their output gathered,
// then the counters checked. New lines for every run mean that no run starts with units an earlier
// one has used.
Report runOnce(Database& db, const QString& where, const QString& kind, int processes, bool ownLines, double seconds,
               int units)
{
    const RunLines lines = makeLines(db, kind, ownLines ? processes : 1, units);
    QList<qint64> orders;
    if (kind == QLatin1String("allocate")) {
        // A pending order for each workstation, so that allocations meet on the stock line and not
        // on one order.
        auto r = must(db.selectRaw(QStringLiteral("SELECT Sales_Order_No FROM sales_order WHERE Status = 'Pending' "
                                                  "ORDER BY Sales_Order_No LIMIT ?"),
                                   {processes}),
                      "orders");
        for (const auto& row : r->rows)
            orders << row[0].toLongLong();
        if (orders.size() < processes)
            fail(QStringLiteral("fewer pending orders than workstations"));
    }

    Report all;
    all.load0 = loadAverage().toDouble();
    // The 1.5 seconds give the processes time to start and connect before the common start.
    const qint64 startMs = QDateTime::currentMSecsSinceEpoch() + 1500;
    const qint64 endMs = startMs + qint64(seconds * 1000);
    QList<QProcess*> workers;
    for (int w = 0; w < processes; ++w) {
        const int k = ownLines ? w : 0;
        // The eight values are read back by position in main, so a change of order must be made in
        // both places. They are split at commas, which none of them contains. Without orders,
        // orders.value(w) gives 0.
        QStringList args{QStringLiteral("--db"), where, QStringLiteral("--case"), kind, QStringLiteral("--worker"),
                         QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8")
                             .arg(lines.codes[k])
                             .arg(lines.barcodePrefix + QString::number(k) + QLatin1Char('-'))
                             .arg(ownLines ? 0 : w)
                             .arg(ownLines ? 1 : processes)
                             .arg(units)
                             .arg(orders.value(w))
                             .arg(startMs)
                             .arg(endMs)};
        auto* p = new QProcess;
        // A worker's error messages go straight to this process's stderr, which leaves its stdout
        // holding nothing but the figures.
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(), args);
        workers << p;
    }
    QList<qint64> micros;
    for (QProcess* p : workers) {
        // No time limit. Waiting for one after the other costs nothing in the figures: a worker
        // writes only after its work is over, so one held up by a full pipe has already been
        // timed.
        p->waitForFinished(-1);
        const QList<QByteArray> out = p->readAllStandardOutput().split('\n');
        // Splitting empty output still gives one empty element, so a worker that died before
        // printing is caught by the prefix.
        if (out.isEmpty() || !out[0].startsWith("failed "))
            fail(QStringLiteral("a workstation ended without its figures"));
        const QList<QByteArray> head = out[0].split(' ');
        all.failed += head.value(1).toLongLong();
        all.ranOut = all.ranOut || head.value(3) == "1";
        all.endMs = std::max(all.endMs, head.value(5).toLongLong());
        for (int i = 1; i < out.size(); ++i)
            if (!out[i].isEmpty())
                micros << out[i].toLongLong();
        delete p;
    }
    // Read before the sorting and counting below can add to it.
    all.load1 = loadAverage().toDouble();
    // percentile() and the worst time taken from the end of the list both rely on this order.
    std::sort(micros.begin(), micros.end());
    all.done = micros.size();
    all.exact = countersExact(db, lines, kind, all.done);
    // A run that used up its units before the time was up is timed to its last action.
    all.elapsed = std::max<qint64>(1, all.endMs - startMs) / 1000.0;
    // If the last workstation stopped 3,200 ms after the start with 8,000 actions done, that is
    // 8,000 / 3.2 = 2,500 a second. The floor of 1 ms above keeps the divisor from being zero.
    all.perSecond = all.done / all.elapsed;
    all.p50 = percentile(micros, 0.50);
    all.p99 = percentile(micros, 0.99);
    all.worst = micros.isEmpty() ? 0.0 : micros.last() / 1000.0;
    return all;
}

// ---- the series: every combination, several runs, the goals

// What several workstations must reach: on one line, 8 at least 4 times one workstation's
// throughput; on a line each, at least 6 times; one action's 99th percentile under 50 ms.
constexpr int kGoalWorkstations = 8;
constexpr double kOneLineTimes = 4;
constexpr double kOwnLineTimes = 6;
constexpr double kP99Ms = 50;

// All runs of one setup, in the order of the rounds: runs[i] of two combinations were made in the
// same round, which printGoals uses to pair them.
struct Combination {
    QString kind;
    bool own = false;
    int processes = 1;
    QList<Report> runs;
};

// Sorts its own copy, so the caller's list stays in round order. Rates of 900, 1400, 1000 and 1200
// give (1000 + 1200) / 2 = 1100.
double medianOf(QList<double> v)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// One figure from each run, with the order of the runs kept.
template <class F>
QList<double> each(const Combination& c, F f)
{
    QList<double> v;
    for (const Report& r : c.runs)
        v << f(r);
    return v;
}

QString actionName(const QString& kind)
{
    if (kind == QLatin1String("scan"))
        return QStringLiteral("despatch scan");
    if (kind == QLatin1String("allocate"))
        return QStringLiteral("allocation to a sales order");
    return QStringLiteral("goods-in of a multi-item line");
}

// One row of the table whose header runSeries prints; the twelve columns must match it in order.
// The lowest and highest are dereferenced unchecked, so there must be at least one run, which main
// sees to.
void printRow(const Combination& c)
{
    const QList<double> rates = each(c, [](const Report& r) { return r.perSecond; });
    // Together the two lists hold both load readings of every run, so the range printed covers
    // before and after alike.
    const QList<double> loads = each(c, [](const Report& r) { return std::max(r.load0, r.load1); })
                                + each(c, [](const Report& r) { return std::min(r.load0, r.load1); });
    const auto [lo, hi] = std::minmax_element(rates.begin(), rates.end());
    const auto [loadLo, loadHi] = std::minmax_element(loads.begin(), loads.end());
    qint64 refused = 0;
    int exact = 0, ranOut = 0;
    double worst = 0;
    for (const Report& r : c.runs) {
        refused += r.failed;
        exact += r.exact ? 1 : 0;
        ranOut += r.ranOut ? 1 : 0;
        worst = std::max(worst, r.worst);
    }
    const QString counters = exact == c.runs.size() ? QStringLiteral("exact")
                                                    : QStringLiteral("**OFF** in %1 of %2").arg(c.runs.size() - exact)
                                                          .arg(c.runs.size());
    const QString note = ranOut ? QStringLiteral(" (units used up before the time in %1 of %2 runs; timed to the last "
                                                 "action)")
                                      .arg(ranOut)
                                      .arg(c.runs.size())
                                : QString();
    std::printf("| %s | %s | %d | %lld | %.0f | %.0f–%.0f | %.2f | %.2f | %.1f | %lld | %s%s | %.1f–%.1f |\n",
                qPrintable(actionName(c.kind)), c.own ? "own line each" : "one line", c.processes,
                static_cast<long long>(c.runs.size()), medianOf(rates), *lo, *hi,
                medianOf(each(c, [](const Report& r) { return r.p50; })),
                medianOf(each(c, [](const Report& r) { return r.p99; })), worst, static_cast<long long>(refused),
                qPrintable(counters), qPrintable(note), *loadLo, *loadHi);
}

// The goals of one action, from the medians of its runs; the runs that kept each goal are
// counted beside (run i of many workstations against run i of one, made one after the other).
int printGoals(const QString& kind, const std::map<std::tuple<QString, bool, int>, Combination>& done)
{
    int missed = 0;
    // One workstation on the shared line is the base for both throughput goals, since runSeries
    // does not run a single workstation on a line of its own.
    const auto one = done.find({kind, false, 1});
    auto ratioGoal = [&](bool own, double times) {
        const QString what = QStringLiteral("%1: %2 workstations %3, throughput against one workstation's")
                                 .arg(actionName(kind))
                                 .arg(kGoalWorkstations)
                                 .arg(own ? QStringLiteral("on a line each") : QStringLiteral("on one line"));
        const auto many = done.find({kind, own, kGoalWorkstations});
        // A goal whose combinations were not asked for is shown as not run and does not count as
        // missed.
        if (one == done.end() || many == done.end()) {
            std::printf("| %s | not run | ≥ %.0f× | | |\n", qPrintable(what), times);
            return;
        }
        const QList<double> base = each(one->second, [](const Report& r) { return r.perSecond; });
        const QList<double> rates = each(many->second, [](const Report& r) { return r.perSecond; });
        // The medians decide: 300 a second alone and 1,350 with eight give 4.5, which meets the
        // goal of 4 but not that of 6. The tiny lower bound avoids a division by zero.
        const double ratio = medianOf(rates) / std::max(1e-9, medianOf(base));
        int kept = 0;
        // Compares the runs round by round. A round whose base did nothing counts as not kept.
        for (qsizetype i = 0; i < std::min(base.size(), rates.size()); ++i)
            kept += base[i] > 0 && rates[i] / base[i] >= times ? 1 : 0;
        const bool met = ratio >= times;
        missed += met ? 0 : 1;
        std::printf("| %s | %.1f× | ≥ %.0f× | %d of %lld | %s |\n", qPrintable(what), ratio, times, kept,
                    static_cast<long long>(std::min(base.size(), rates.size())), met ? "met" : "**missed**");
    };
    ratioGoal(false, kOneLineTimes);
    ratioGoal(true, kOwnLineTimes);
    // The slowest combination's median 99th percentile.
    double p99 = 0;
    int runs = 0, kept = 0;
    for (const auto& [key, c] : done) {
        if (std::get<0>(key) != kind)
            continue;
        // The highest of the medians decides the goal, while the runs counted beside it are those
        // of all this action's combinations.
        p99 = std::max(p99, medianOf(each(c, [](const Report& r) { return r.p99; })));
        for (const Report& r : c.runs) {
            ++runs;
            kept += r.p99 < kP99Ms ? 1 : 0;
        }
    }
    const bool met = p99 < kP99Ms;
    missed += met ? 0 : 1;
    std::printf("| %s: one action's 99th percentile, the slowest combination | %.2f ms | < %.0f ms | %d of %d | %s |\n",
                qPrintable(actionName(kind)), p99, kP99Ms, kept, runs, met ? "met" : "**missed**");
    return missed;
}

QString setting(Database& db, const char* name)
{
    return scalarOf(db, QStringLiteral("SELECT setting FROM pg_settings WHERE name = ?"), {QString::fromLatin1(name)},
                    "server setting")
        .toString();
}

int runSeries(const QString& where, const QStringList& kinds, const QList<int>& counts, const QList<bool>& lineModes,
              int runs, double seconds, int units, bool durable)
{
    auto db = connect(where);
    const QString fsync = setting(*db, "fsync");
    const QString syncCommit = setting(*db, "synchronous_commit");
    // Both are needed: with fsync off the server does not force its writes to disk, and with
    // synchronous_commit off a commit returns before its log is flushed.
    const bool durableServer = fsync == QLatin1String("on") && syncCommit == QLatin1String("on");
    if (durable && !durableServer)
        fail(QStringLiteral("--durable: the server runs with fsync %1 and synchronous_commit %2; a durable run needs "
                            "both on")
                 .arg(fsync, syncCommit));
    std::printf("server: fsync %s, synchronous_commit %s (%s); %d runs of each, %g s each, lines of %d units; load "
                "average (1 min) %s at the start\n\n",
                qPrintable(fsync), qPrintable(syncCommit),
                durableServer ? "each commit waits for the disk" : "commits do not wait for the disk", runs, seconds,
                units, qPrintable(loadAverage()));

    // In rounds: every combination once, then again, so that the machine's load moves on all alike.
    std::map<std::tuple<QString, bool, int>, Combination> done;
    // The map sorts by its key, so this list keeps the order asked for on the command line, for
    // the rounds and the table.
    std::vector<std::tuple<QString, bool, int>> order;
    for (const QString& kind : kinds)
        for (bool own : lineModes)
            for (int n : counts) {
                if (own && n == 1)
                    continue;  // one workstation on a line of its own is the one-line run
                order.emplace_back(kind, own, n);
                done[order.back()] = Combination{kind, own, n, {}};
            }
    bool allExact = true;
    for (int round = 0; round < runs; ++round)
        for (const auto& key : order) {
            Report r = runOnce(*db, where, std::get<0>(key), std::get<2>(key), std::get<1>(key), seconds, units);
            allExact = allExact && r.exact;
            done[key].runs << r;
            // Progress goes to stderr, so stdout can be saved as the finished report.
            std::fprintf(stderr, "round %d: %s, %s, %d: %.0f a second\n", round + 1,
                         qPrintable(actionName(std::get<0>(key))), std::get<1>(key) ? "own" : "one", std::get<2>(key),
                         r.perSecond);
        }

    std::printf("| action | lines | workstations | runs | per second | range | p50 ms | p99 ms | worst ms | refused | "
                "counters | load average |\n|---|---|---:|---:|---:|---|---:|---:|---:|---:|---|---|\n");
    for (const auto& key : order)
        printRow(done[key]);
    std::printf("\n| goal | figure | target | runs that kept it | |\n|---|---:|---|---:|---|\n");
    int missed = 0;
    for (const QString& kind : kinds)
        missed += printGoals(kind, done);
    std::printf("\ntargets missed: %d; load average (1 min) %s at the end\n", missed, qPrintable(loadAverage()));
    // The exit status tells of the counters alone; missed goals are printed but do not change it.
    return allExact ? 0 : 1;
}

// "1, 4,,8" gives 1, 4 and 8. Text that is no number reads as 0 and, like anything below 1,
// becomes 1.
QList<int> counts(const QString& list)
{
    QList<int> out;
    for (const QString& n : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out << std::max(1, n.trimmed().toInt());
    return out;
}

}  // namespace

// The same program plays two parts: started by hand it runs the series, and with --worker, as
// runOnce starts it, it is a single workstation.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::plainNumbers();
    QCommandLineParser p;
    p.addHelpOption();
    p.addOption({QStringLiteral("db"), QStringLiteral("The PostgreSQL database."), QStringLiteral("uri")});
    p.addOption({QStringLiteral("case"), QStringLiteral("scan, allocate, goodsin, or several with commas (default all)."),
                 QStringLiteral("cases")});
    p.addOption({QStringLiteral("processes"), QStringLiteral("Workstations, several with commas (default 1,4,8)."),
                 QStringLiteral("n")});
    p.addOption({QStringLiteral("lines"), QStringLiteral("one: all on one line; own: a line each (default one,own)."),
                 QStringLiteral("how")});
    p.addOption({QStringLiteral("runs"), QStringLiteral("Runs of each combination (default 3)."), QStringLiteral("n")});
    p.addOption({QStringLiteral("seconds"), QStringLiteral("How long they work (default 5)."), QStringLiteral("s")});
    p.addOption({QStringLiteral("units"), QStringLiteral("Units of each line (default 10000)."), QStringLiteral("n")});
    p.addOption({QStringLiteral("durable"), QStringLiteral("Refuse a server whose commits do not wait for the disk.")});
    p.addOption({QStringLiteral("worker"), QStringLiteral("(internal) one workstation."), QStringLiteral("args")});
    p.process(app);
    const QString where = p.value(QStringLiteral("db"));
    const QStringList known{QStringLiteral("scan"), QStringLiteral("allocate"), QStringLiteral("goodsin")};
    const QStringList kinds = p.isSet(QStringLiteral("case"))
        ? p.value(QStringLiteral("case")).split(QLatin1Char(','), Qt::SkipEmptyParts)
        : known;
    for (const QString& kind : kinds)
        if (!known.contains(kind))
            fail(QStringLiteral("--case must be scan, allocate or goodsin"));
    // Has to come before the series is set up, or a worker would start workers of its own. The
    // positions are those written by runOnce, which also passes a single kind in --case.
    if (p.isSet(QStringLiteral("worker"))) {
        const QStringList f = p.value(QStringLiteral("worker")).split(QLatin1Char(','));
        WorkerArgs a;
        a.kind = kinds.value(0);
        a.line = f.value(0).toLongLong();
        a.barcodePrefix = f.value(1);
        a.first = f.value(2).toInt();
        a.stride = f.value(3).toInt();
        a.units = f.value(4).toInt();
        a.orderNo = f.value(5).toLongLong();
        a.startMs = f.value(6).toLongLong();
        a.endMs = f.value(7).toLongLong();
        return runWorker(where, a);
    }
    const QList<int> processes = counts(p.isSet(QStringLiteral("processes")) ? p.value(QStringLiteral("processes"))
                                                                             : QStringLiteral("1,4,8"));
    QList<bool> lineModes;
    const QString lines = p.isSet(QStringLiteral("lines")) ? p.value(QStringLiteral("lines")) : QStringLiteral("one,own");
    for (const QString& how : lines.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (how != QLatin1String("one") && how != QLatin1String("own"))
            fail(QStringLiteral("--lines must be one, own or both"));
        // True stands for a line each, false for one shared line.
        lineModes << (how == QLatin1String("own"));
    }
    // At least one run, also when the text is no number; printRow depends on it.
    const int runs = p.isSet(QStringLiteral("runs")) ? std::max(1, p.value(QStringLiteral("runs")).toInt()) : 3;
    const double seconds = p.isSet(QStringLiteral("seconds")) ? p.value(QStringLiteral("seconds")).toDouble() : 5.0;
    const int units = p.isSet(QStringLiteral("units")) ? p.value(QStringLiteral("units")).toInt() : 10000;
    return runSeries(where, kinds, processes, lineModes, runs, seconds, units, p.isSet(QStringLiteral("durable")));
}
