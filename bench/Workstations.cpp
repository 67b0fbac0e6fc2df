// Several workstations working on the same stock at once, each a process with its own
// connection to one PostgreSQL server, for a fixed time: despatch scans, allocations to sales
// orders and goods-in of a multi-item line, all on one line or each workstation on a line of its
// own. Prints the throughput, the median, 99th percentile and worst time of one action, the
// machine's load, and whether the lines' stored counters equal a count of their units at the end.
//
//   orvanta-workstations --db postgresql://... --case scan|allocate|goodsin --processes N
//                        --lines one|own [--seconds S] [--units U]
//
// The database is one the seed generator made; each run adds its own lines (copies of the
// largest line, U units each, 10,000 unless told) and leaves them behind.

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

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const QString& what)
{
    std::fprintf(stderr, "orvanta-workstations: %s\n", qPrintable(what));
    std::exit(2);
}

template <class R>
R must(R r, const char* what)
{
    if (!r)
        fail(QStringLiteral("%1: %2").arg(QLatin1String(what), r.error().description));
    return r;
}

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
    QList<qint64> codes;
    QString barcodePrefix;  // unit i of line k is prefix + k + "-" + i
};

// Text of a column list without the row's own key.
QString columnsOf(Database& db, const QString& table, const QStringList& leaveOut)
{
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
    const QVariant big = scalarOf(db,
                                  QStringLiteral("SELECT Batch_Code FROM stock_items GROUP BY Batch_Code "
                                                 "ORDER BY COUNT(*) DESC LIMIT 1"),
                                  {}, "largest line");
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
    Transaction tx(db);
    for (int k = 0; k < count; ++k) {
        const qint64 c =
            scalarOf(db, QStringLiteral("SELECT COALESCE(MAX(Batch_Code), 0) + 1 FROM stock_batch"), {}, "new code")
                .toLongLong();
        QString select = batchCols;
        select.replace(QRegularExpression(QStringLiteral("\\bBatch_Code\\b")), QString::number(c));
        select.replace(QRegularExpression(QStringLiteral("\\bMulti_Item\\b")),
                       multi ? QStringLiteral("'TRUE'") : QStringLiteral("'FALSE'"));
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
        auto put = [&](const char* col, const QString& value) {
            unit.replace(QRegularExpression(QStringLiteral("\\b%1\\b").arg(QLatin1String(col))), value);
        };
        put("Barcode_No", QStringLiteral("'%1' || g").arg(prefix));
        put("Serial_No", QStringLiteral("'%1' || g").arg(prefix));
        put("Batch_Code", QString::number(c));
        put("Multi_Item", QStringLiteral("'FALSE'"));
        put("Location", QStringLiteral("'SHELF'"));
        put("Condition", QStringLiteral("'NEW'"));
        put("Allocated", free ? QStringLiteral("'FALSE'") : QStringLiteral("'TRUE'"));
        if (free)
            put("Sales_Order_No", QStringLiteral("NULL"));
        must(db.selectRaw(QStringLiteral("INSERT INTO stock_items (%1) SELECT %2 FROM stock_items, "
                                         "generate_series(0, %3) AS g WHERE id = ?")
                              .arg(unitCols, unit)
                              .arg(units - 1),
                          {templ}),
             "units");
        must(counters::checkItemQty(db, c), "recount");
    }
    must(tx.commit(), "commit");
    must(db.execRaw(QStringLiteral("ANALYZE stock_items")), "analyze");
    return out;
}

// ---- one workstation

struct WorkerArgs {
    QString kind;
    qint64 line = 0;
    QString barcodePrefix;  // its line's
    int first = 0, stride = 1, units = 0;
    qint64 orderNo = 0;
    qint64 startMs = 0, endMs = 0;
};

int runWorker(const QString& where, const WorkerArgs& a)
{
    auto db = connect(where);
    Session user;
    user.currentUser = QStringLiteral("BENCH");
    user.adminUser = true;
    user.bookingInRight = true;
    user.salesRight = true;
    const Money price = *Money::fromInt(100);
    while (QDateTime::currentMSecsSinceEpoch() < a.startMs)
        QThread::usleep(200);
    QList<qint64> micros;
    int failed = 0, index = a.first;
    bool ranOut = false;
    while (QDateTime::currentMSecsSinceEpoch() < a.endMs) {
        const QString barcode = a.barcodePrefix + QString::number(index);
        if (a.kind != QLatin1String("goodsin") && index >= a.units) {
            ranOut = true;
            break;
        }
        index += a.stride;
        const auto t0 = Clock::now();
        bool ok = false;
        if (a.kind == QLatin1String("scan")) {
            auto unit = stock::loadUnit(*db, barcode, false);
            if (unit && *unit) {
                Transaction tx(*db);
                auto out = movements::releaseStockItem(*db, (*unit)->value(QStringLiteral("id")).toLongLong(), true);
                ok = tx.ok() && out.ok() && tx.commit().ok();
            }
        } else if (a.kind == QLatin1String("allocate")) {
            auto r = sales::allocateUnit(*db, a.orderNo, barcode, price);
            ok = r && *r == sales::Allocation::Allocated;
        } else {
            auto r = goodsin::addToStock(*db, user, a.line, 1);
            ok = r && *r == goodsin::LineChange::Done;
        }
        const auto t1 = Clock::now();
        if (ok)
            micros << std::chrono::duration_cast<std::chrono::microseconds>(t1 - t0).count();
        else
            ++failed;
    }
    std::printf("failed %d ranout %d end %lld\n", failed, ranOut ? 1 : 0,
                static_cast<long long>(std::min(QDateTime::currentMSecsSinceEpoch(), a.endMs)));
    for (qint64 m : micros)
        std::printf("%lld\n", static_cast<long long>(m));
    return 0;
}

// ---- the run

struct Report {
    qint64 done = 0, failed = 0;
    qint64 endMs = 0;  // when the last workstation stopped
    bool ranOut = false;
    QList<qint64> micros;
};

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

int runParent(const QString& where, const QString& kind, int processes, bool ownLines, double seconds, int units)
{
    auto db = connect(where);
    const RunLines lines = makeLines(*db, kind, ownLines ? processes : 1, units);
    QList<qint64> orders;
    if (kind == QLatin1String("allocate")) {
        auto r = must(db->selectRaw(QStringLiteral("SELECT Sales_Order_No FROM sales_order WHERE Status = 'Pending' "
                                                   "ORDER BY Sales_Order_No LIMIT ?"),
                                    {processes}),
                      "orders");
        for (const auto& row : r->rows)
            orders << row[0].toLongLong();
        if (orders.size() < processes)
            fail(QStringLiteral("fewer pending orders than workstations"));
    }

    const QString load0 = loadAverage();
    const qint64 startMs = QDateTime::currentMSecsSinceEpoch() + 1500;
    const qint64 endMs = startMs + qint64(seconds * 1000);
    QList<QProcess*> workers;
    for (int w = 0; w < processes; ++w) {
        const int k = ownLines ? w : 0;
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
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(), args);
        workers << p;
    }
    Report all;
    for (QProcess* p : workers) {
        p->waitForFinished(-1);
        const QList<QByteArray> out = p->readAllStandardOutput().split('\n');
        if (out.isEmpty() || !out[0].startsWith("failed "))
            fail(QStringLiteral("a workstation ended without its figures"));
        const QList<QByteArray> head = out[0].split(' ');
        all.failed += head.value(1).toLongLong();
        all.ranOut = all.ranOut || head.value(3) == "1";
        all.endMs = std::max(all.endMs, head.value(5).toLongLong());
        for (int i = 1; i < out.size(); ++i)
            if (!out[i].isEmpty())
                all.micros << out[i].toLongLong();
        delete p;
    }
    const QString load1 = loadAverage();
    std::sort(all.micros.begin(), all.micros.end());
    all.done = all.micros.size();
    const bool exact = countersExact(*db, lines, kind, all.done);
    // A run that used up its units before the time was up is timed to its last action.
    const double elapsed = std::max<qint64>(1, all.endMs - startMs) / 1000.0;
    std::printf("| %s | %s | %d | %lld | %.0f | %.2f | %.2f | %.1f | %lld | %s | %s → %s |%s\n", qPrintable(kind),
                ownLines ? "own line each" : "one line", processes, static_cast<long long>(all.done),
                all.done / elapsed, percentile(all.micros, 0.50), percentile(all.micros, 0.99),
                all.micros.isEmpty() ? 0.0 : all.micros.last() / 1000.0, static_cast<long long>(all.failed),
                exact ? "exact" : "OFF", qPrintable(load0), qPrintable(load1),
                all.ranOut ? qPrintable(QStringLiteral(" (its units ran out after %1 s)").arg(elapsed, 0, 'f', 1)) : "");
    return exact ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.addHelpOption();
    p.addOption({QStringLiteral("db"), QStringLiteral("The PostgreSQL database."), QStringLiteral("uri")});
    p.addOption({QStringLiteral("case"), QStringLiteral("scan, allocate or goodsin."), QStringLiteral("case")});
    p.addOption({QStringLiteral("processes"), QStringLiteral("Workstations (default 1)."), QStringLiteral("n")});
    p.addOption({QStringLiteral("lines"), QStringLiteral("one: all on one line; own: a line each."), QStringLiteral("how")});
    p.addOption({QStringLiteral("seconds"), QStringLiteral("How long they work (default 5)."), QStringLiteral("s")});
    p.addOption({QStringLiteral("units"), QStringLiteral("Units of each line (default 10000)."), QStringLiteral("n")});
    p.addOption({QStringLiteral("worker"), QStringLiteral("(internal) one workstation."), QStringLiteral("args")});
    p.process(app);
    const QString where = p.value(QStringLiteral("db"));
    const QString kind = p.value(QStringLiteral("case"));
    if (!QStringList{QStringLiteral("scan"), QStringLiteral("allocate"), QStringLiteral("goodsin")}.contains(kind))
        fail(QStringLiteral("--case must be scan, allocate or goodsin"));
    if (p.isSet(QStringLiteral("worker"))) {
        const QStringList f = p.value(QStringLiteral("worker")).split(QLatin1Char(','));
        WorkerArgs a;
        a.kind = kind;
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
    const int processes = std::max(1, p.value(QStringLiteral("processes")).toInt());
    const bool own = p.value(QStringLiteral("lines")) == QLatin1String("own");
    const double seconds = p.isSet(QStringLiteral("seconds")) ? p.value(QStringLiteral("seconds")).toDouble() : 5.0;
    const int units = p.isSet(QStringLiteral("units")) ? p.value(QStringLiteral("units")).toInt() : 10000;
    return runParent(where, kind, processes, own, seconds, units);
}
