// A unit's own actions (the unit card's Update, Release and Restock) and works over several of the
// same units (Delete Item, Cancel Order, a despatch's completion), two workstations of each kind at
// once on one PostgreSQL server, each on a connection of its own, for a while; beside them one
// workstation sells bundles made of the same lines, one takes the orders holding them off or
// despatches them, and one changes what the bundles sold are made of in the bundle window. Every
// work takes its rows in the one order, and a work made again starts afresh, so the server never
// stops one of them for a deadlock: no action is told "try again", the server's log names no
// deadlock of theirs, and every line's counters and every bundle's quantity still equal a recount
// at the end. While they run, a watch compares the stored quantity of each bundle with what its
// parts make, again and again: a bundle shown in the bundle window beside a sale stores what the
// parts make once the sale is in. The unit card and a unit's own allocation change a line without
// the bundles made of it (only a bundle's sale and items coming off an order recount those), so a
// bundle made of one of their lines is left out of that comparison.
// A run goes on until every kind of work has happened a few times, however slowly a busy machine
// lets the workstations go, and for at least ORVANTA_LOCK_SECONDS (3 unless set); a kind that has
// not happened after many rounds of its workstation ends the run, and is named. ORVANTA_LOCK_RUNS
// sets how many runs there are (scripts/races.sh: three of at least 30 s; CI: one).
// ORVANTA_TEST_PG_LOG names the server's log (scripts/test.sh and races.sh set it); without it the
// log is not read.
#include "Integrity.h"
#include "core/Session.h"
#include "fulfilment/DespatchFixture.h"
#include "fulfilment/rules/DespatchCompletion.h"
#include "goodsin/rules/Bundles.h"
#include "sales/rules/SalesOrders.h"
#include "stock/rules/StockCounters.h"
#include "stock/rules/StockLine.h"
#include "stock/rules/UnitActions.h"
#include "support/Rows.h"
#include "support/SecondWorkstation.h"
#include "support/ServerWait.h"
#include "support/TestDatabase.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <semaphore>
#include <thread>

namespace {

int fromEnvironment(const char* name, int otherwise)
{
    const int asked = qEnvironmentVariableIntValue(name);
    return asked > 0 ? asked : otherwise;
}

const Session kAdmin{0, QStringLiteral("ADMIN"), QStringLiteral("AD"), true};

// What the workstations did, and every failure that was not a plain refusal.
struct Tally {
    std::atomic<int> cardActions{0}, works{0}, bundlesSold{0}, bundleWorks{0}, bundleChanges{0}, busy{0};
    std::atomic<int> watched{0};  // bundles compared with their parts while the works ran
    // The rounds each kind of workstation made, whether or not its work went through or found
    // anything to work on (a unit card action is a round of its own).
    std::atomic<int> worksRounds{0}, sellerRounds{0}, bundleWorksRounds{0}, windowRounds{0}, watchRounds{0};
    std::atomic<bool> over{false};  // the run has ended: every workstation stops
    std::atomic<int> gone{0};       // workstations that stopped before the run ended (a failure says why)
    QMutex mutex;
    QStringList failures;
    QStringList sightings;  // a bundle seen stored unlike its parts
    int sighted = 0;
    QSet<qint64> sessions;  // the server's numbers of the workstations' sessions

    // Whether the work went through; a refusal (a unit gone, on an order, taken by the other) is
    // an answer the user reads, and counts as neither.
    template <class T>
    bool through(const Result<T>& r, const char* what)
    {
        if (r.ok())
            return true;
        if (r.error().kind == DbError::Kind::Refused)
            return false;
        if (r.error().kind == DbError::Kind::Busy)
            ++busy;
        QMutexLocker lock(&mutex);
        if (failures.size() < 20)
            failures << QStringLiteral("%1: %2").arg(QLatin1String(what), r.error().description);
        return false;
    }
};

class LockOrder : public ::testing::Test {
protected:
    TestDatabase t;
    Rows rows{t.db()};
    DespatchFixture fx{t.db()};
    qint64 lines[2] = {0, 0};
    static constexpr qint64 kCables = 1000000;
    static constexpr qint64 kDocks = 2000000;
    qint64 cables = 0, docks = 0;
    // Two bundles of a unit of the lines and a cable, and the desk kit of a dock and a cable, made
    // only of lines that the unit card and a unit's allocation leave alone.
    goodsin::NewBundle bundles[3];

    void SetUp() override
    {
        if (!t.isPostgres())
            GTEST_SKIP() << "SQLite writers take the whole database one after the other";
        rows.insert(QStringLiteral("company_details"), {{"Name", "ACME TRADING"}});
        fx.customer(QStringLiteral("C1"), QStringLiteral("1000000.00"));
    }

    // The lines, units and bundles of one run, new for each run, so that every run starts from
    // the same stock whatever the one before left.
    void stockUp(int run)
    {
        for (qint64& line : lines)
            line = rows.stockLine({{"Sales_Price", "150.00"}});
        // The units alternate between the lines, so a work's units in id order are not in the
        // order of their lines.
        for (int i = 0; i < 8; ++i)
            rows.unit(lines[i % 2], {{"Barcode_No", QStringLiteral("LK-%1-%2").arg(run).arg(i)},
                                     {"Sales_Price", "150.00"},
                                     {"Grade", "A"},
                                     {"Condition", "GOOD"},
                                     {"Status", "In Stock"}});
        for (qint64 line : lines)
            ASSERT_TRUE(counters::checkItemQty(t.db(), line).ok());
        // Two bundles of a unit and a cable: the first made before the cables were booked in, so
        // its own line lies between its parts' lines; the second after all of them.
        bundles[0] = makeBundle(QStringLiteral("OLDER KIT"));
        cables = rows.stockLine({{"Multi_Item", "TRUE"}, {"Quantity_available", kCables}, {"Model_Name", "CABLE"}});
        bundles[1] = makeBundle(QStringLiteral("STARTER KIT"));
        docks = rows.stockLine({{"Multi_Item", "TRUE"}, {"Quantity_available", kDocks}, {"Model_Name", "DOCK"}});
        bundles[2] = makeBundle(QStringLiteral("DESK KIT"));
        for (int k = 0; k < 2; ++k) {
            ASSERT_TRUE(goodsin::addComponent(t.db(), kAdmin, bundles[k].bundleNo, lines[k], 1).ok());
            ASSERT_TRUE(goodsin::addComponent(t.db(), kAdmin, bundles[k].bundleNo, cables, 1).ok());
        }
        ASSERT_TRUE(goodsin::addComponent(t.db(), kAdmin, bundles[2].bundleNo, docks, 1).ok());
        ASSERT_TRUE(goodsin::addComponent(t.db(), kAdmin, bundles[2].bundleNo, cables, 1).ok());
    }

    goodsin::NewBundle makeBundle(const QString& name)
    {
        auto b = goodsin::makeBundle(t.db(), kAdmin, name, QString(), *Money::fromInt(199));
        EXPECT_TRUE(b.ok()) << b.error().description.toStdString();
        return b.valueOr({});
    }

    // The lines counted in quantities as a recount of their order lines makes them: allocated what
    // the orders still hold, and the cables and docks available what was booked in less that and
    // what was sold.
    QStringList quantityFaults()
    {
        QStringList faults;
        auto quantity = [&](const char* table, qint64 line) {
            auto r = t->selectRaw(QStringLiteral("SELECT COALESCE(SUM(Quantity), 0) FROM %1 WHERE Batch_Code = ? "
                                                 "AND Multi_Item = 'TRUE'").arg(QLatin1String(table)),
                                  {line});
            return r && !r->isEmpty() ? r->rows[0][0].toLongLong() : -1;
        };
        // The stored `column` of the line against what its rows make.
        auto check = [&](qint64 line, const char* column, qint64 made) {
            const qint64 stored = rows.valueOf(QStringLiteral("stock_batch"), QStringLiteral("Batch_Code"), line,
                                               QLatin1String(column)).toLongLong();
            if (stored != made)
                faults << QStringLiteral("line %1: %2 %3 stored, its rows make %4").arg(line).arg(stored).arg(column).arg(made);
        };
        for (qint64 line : {cables, docks, bundles[0].batchCode, bundles[1].batchCode, bundles[2].batchCode})
            check(line, "Allocated", quantity("stock_items", line));
        for (const auto& [line, bookedIn] : {std::pair{cables, kCables}, std::pair{docks, kDocks}})
            check(line, "Quantity_available",
                  bookedIn - quantity("stock_items", line) - quantity("released_items", line));
        return faults;
    }

    QString lineList() const { return QStringLiteral("(%1, %2)").arg(lines[0]).arg(lines[1]); }
    QString bundleLines() const
    {
        return QStringLiteral("(%1, %2, %3)").arg(bundles[0].batchCode).arg(bundles[1].batchCode).arg(bundles[2].batchCode);
    }
};

std::unique_ptr<Database> connect(const ConnectionTarget& target, Tally& tally)
{
    DbError err;
    auto db = openWaitingForTheServer(target, &err);
    QMutexLocker lock(&tally.mutex);
    if (!db)
        tally.failures << QStringLiteral("connect: ") + err.description;
    else
        tally.sessions << backendOf(*db);
    return db;
}

// What the server wrote to its log from now on (ORVANTA_TEST_PG_LOG names the file): the server
// tells a deadlock it broke in the log of the session it stopped, whatever that session's program
// made of the error. Other tests may share the server, so only the sessions asked about count.
class ServerLog {
public:
    ServerLog() : m_file(qEnvironmentVariable("ORVANTA_TEST_PG_LOG"))
    {
        if (!m_file.fileName().isEmpty() && m_file.open(QIODevice::ReadOnly))
            m_file.seek(m_file.size());
    }
    bool isRead() const { return m_file.isOpen(); }

    // The deadlocks the server broke since the log was opened by stopping one of `sessions`; a
    // line that names no session (another log_line_prefix) counts whoever it was.
    int deadlocksOf(const QSet<qint64>& sessions)
    {
        static const QByteArray detected("ERROR:  deadlock detected");
        static const QRegularExpression session(QStringLiteral("\\[(\\d+)\\]"));
        int found = 0;
        for (const QByteArray& line : m_file.readAll().split('\n')) {
            const qsizetype at = line.indexOf(detected);
            if (at < 0)
                continue;
            const auto named = session.match(QString::fromUtf8(line.left(at)));
            if (!named.hasMatch() || sessions.contains(named.captured(1).toLongLong()))
                ++found;
        }
        return found;
    }

private:
    QFile m_file;
};

// One of the ids the statement lists, at random; 0 when it lists none.
qint64 anyOf(Database& db, const QString& sql, std::mt19937& random)
{
    auto r = db.selectRaw(sql);
    if (!r || r->isEmpty())
        return 0;
    return r->rows[int(random() % unsigned(r->size()))][0].toLongLong();
}

// What the unit card's Update saves over a unit of the lines.
stock::UnitEdit cardEdit()
{
    stock::UnitEdit edit;
    edit.manufacturer = QStringLiteral("DELL");
    edit.modelName = QStringLiteral("LATITUDE");
    edit.grade = QStringLiteral("A");
    edit.condition = QStringLiteral("GOOD");
    edit.location = QStringLiteral("SHELF 1");
    edit.specification = QStringLiteral("I5 8GB");
    edit.salesPrice = QStringLiteral("150.00");
    return edit;
}

// The unit card's actions on one unit of the lines after another: Update, Release, Restock.
void cardWorkstation(const ConnectionTarget& target, const QString& lineList, Tally& tally, unsigned seed)
{
    auto db = connect(target, tally);
    if (!db)
        return;
    std::mt19937 random(seed);
    const stock::UnitEdit edit = cardEdit();
    const QString inStock = QStringLiteral("SELECT id FROM stock_items WHERE Batch_Code IN %1").arg(lineList);
    const QString released = QStringLiteral("SELECT id FROM released_items WHERE Batch_Code IN %1").arg(lineList);
    while (!tally.over) {
        const unsigned pick = random() % 10;
        if (pick < 4) {
            if (const qint64 id = anyOf(*db, inStock, random))
                tally.through(stock::updateUnit(*db, kAdmin, Right::Stock, id, edit, false, stock::recountLine,
                                                sales::storeTotalsAsPriced),
                              "Update");
        } else if (pick < 6) {
            if (const qint64 id = anyOf(*db, inStock, random))
                tally.through(stock::releaseUnit(*db, kAdmin, id, QStringLiteral("Scrapped"), QStringLiteral("GOOD"),
                                                 false, stock::recountLine),
                              "Release");
        } else if (const qint64 id = anyOf(*db, released, random)) {
            tally.through(stock::restockUnit(*db, kAdmin, id, stock::recountLine), "Restock");
        }
        ++tally.cardActions;
    }
}

enum class Work { DeleteItem, CancelOrder, Despatch };

// The order's items `ids` handed over to despatch, picked, and the despatch completed.
Result<despatch::CompletionOutcome> despatchWhole(Database& db, qint64 order, const QList<qint64>& ids)
{
    Rows mine(db);
    const qint64 despatchNo = mine.insert(QStringLiteral("despatch"), {{"Sales_Order_No", order},
                                                                     {"Customer_No", "C1"},
                                                                     {"Status", "Pending"},
                                                                     {"Sales_Person", "ADMIN"}});
    for (qint64 id : ids)
        mine.update(QStringLiteral("stock_items"), QStringLiteral("id"), id,
                    {{"Despatch_No", despatchNo}, {"Status", "Picked"}});
    mine.update(QStringLiteral("sales_order"), QStringLiteral("Sales_Order_No"), order, {{"Status", "In Despatch"}});
    despatch::CompletionRequest request;
    request.despatchNo = despatchNo;
    request.mode = despatch::CompletionMode::Override;
    request.clock = [] { return DespatchFixture::now(); };
    return despatch::completeDespatch(db, kAdmin, request);
}

qint64 newOrder(Rows& rows)
{
    return rows.insert(QStringLiteral("sales_order"),
                       {{"Customer_No", "C1"}, {"Status", "Pending"}, {"Sales_Person", "ADMIN"}, {"Tax_Code", "T1"},
                        {"CarrTax_Code", "T1"}, {"Payment_Type", "Cash"}, {"Order_Date", DespatchFixture::now()}});
}

QList<qint64> itemsOn(Database& db, qint64 order)
{
    QList<qint64> ids;
    const QString sql = QStringLiteral("SELECT id FROM stock_items WHERE Sales_Order_No = ? ORDER BY id");
    if (auto r = db.selectRaw(sql, {order}))
        for (const auto& row : r->rows)
            ids << row[0].toLongLong();
    return ids;
}

// Works over several units, one kind after the other: up to three free units allocated to an
// order of its own, then taken off it (Delete Item), the order cancelled with them, or despatched.
void ordersWorkstation(const ConnectionTarget& target, const QString& lineList, Tally& tally, unsigned seed)
{
    auto db = connect(target, tally);
    if (!db)
        return;
    Rows mine(*db);
    std::mt19937 random(seed);
    const QString free = QStringLiteral("SELECT Barcode_No FROM stock_items WHERE Allocated = 'FALSE' "
                                        "AND Batch_Code IN %1 ORDER BY id").arg(lineList);
    for (int round = 0; !tally.over; ++round) {
        ++tally.worksRounds;
        const Work work = Work(round % 3);
        auto units = db->selectRaw(free);
        if (!units || units->isEmpty())
            continue;
        const qint64 order = newOrder(mine);
        const int first = int(random() % unsigned(units->size()));
        for (int i = 0; i < 3 && first + i < units->size(); ++i)
            tally.through(sales::allocateUnit(*db, kAdmin, Right::Sales, order, units->rows[first + i][0].toString(), *Money::fromInt(150)),
                          "allocate");
        const QList<qint64> ids = itemsOn(*db, order);
        bool done = false;
        if (work == Work::DeleteItem) {
            done = tally.through(sales::removeItems(*db, kAdmin, order, ids), "Delete Item");
        } else if (work == Work::CancelOrder) {
            done = tally.through(sales::deleteOrder(*db, kAdmin, order), "Cancel Order");
        } else if (!ids.isEmpty()) {
            done = tally.through(despatchWhole(*db, order, ids), "despatch completion");
        }
        if (done)
            ++tally.works;
    }
}

// Bundles sold to orders of their own: one of the two bundles of the units, or both on one order,
// and the desk kit on every other order.
void bundleSeller(const ConnectionTarget& target, const goodsin::NewBundle (&bundles)[3], Tally& tally)
{
    auto db = connect(target, tally);
    if (!db)
        return;
    Rows mine(*db);
    for (int round = 0; !tally.over; ++round) {
        ++tally.sellerRounds;
        const qint64 order = newOrder(mine);
        for (int k = 0; k < 3; ++k) {
            if (k < 2 ? round % 3 != 2 && round % 2 != k : round % 2 != 0)
                continue;
            const Status sold = goodsin::addBundleToOrder(*db, kAdmin, Right::Sales, bundles[k].bundleNo, order, DespatchFixture::now());
            if (tally.through(sold, "Add Bundle to Order"))
                ++tally.bundlesSold;
        }
    }
}

// The bundle window of an administrator, on the bundles the seller sells: "<<" adds the other
// units' line to a bundle of the units and ">>" takes it out again; ">>" takes the docks out of the
// desk kit and "<<" puts them back. Each is followed by the bundle shown afresh (its quantity
// stored as it is shown) and the list of bundles.
void bundleWindow(const ConnectionTarget& target, const goodsin::NewBundle (&bundles)[3], const qint64 (&lines)[2],
                  qint64 docks, Tally& tally)
{
    auto db = connect(target, tally);
    if (!db)
        return;
    for (int round = 0; !tally.over; ++round) {
        ++tally.windowRounds;
        const int k = (round / 2) % 3;
        const qint64 other = k < 2 ? lines[1 - k] : docks;
        const bool add = k < 2 ? round % 2 == 0 : round % 2 == 1;
        const Status changed = add ? goodsin::addComponent(*db, kAdmin, bundles[k].bundleNo, other, 1)
                                   : goodsin::removeComponent(*db, kAdmin, bundles[k].bundleNo, QString::number(other));
        if (tally.through(changed, add ? "<<" : ">>"))
            ++tally.bundleChanges;
        tally.through(goodsin::loadBundle(*db, bundles[k].bundleNo), "the bundle shown");
        tally.through(goodsin::bundleList(*db), "the list of bundles");
    }
}

// Compares, again and again until the run ends, the stored quantity of each bundle of `heads` with
// what its parts make, in one statement, so in one moment of what the workstations committed. A
// bundle made of one of `lineList` is left out: the unit card and a unit's allocation change those
// lines and leave the bundles made of them as they were.
void bundleWatch(const ConnectionTarget& target, const QString& heads, const QString& lineList,
                 Tally& tally)
{
    auto db = connect(target, tally);
    if (!db)
        return;
    const QString ofTheBundle = QStringLiteral("c.DataName = 'Bundle' || CAST(h.Bundle_No AS TEXT)");
    const QString compared =
        QStringLiteral("SELECT h.Batch_Code, h.Quantity_available, "
                       "COALESCE((SELECT MIN(p.Quantity_available) FROM bundle c JOIN stock_batch p "
                       "ON p.Batch_Code = CAST(c.DataValue AS BIGINT) WHERE %1), 0) "
                       "FROM stock_batch h WHERE h.Batch_Code IN %2 "
                       "AND NOT EXISTS (SELECT 1 FROM bundle c WHERE %1 AND CAST(c.DataValue AS BIGINT) IN %3)")
            .arg(ofTheBundle, heads, lineList);
    while (!tally.over) {
        ++tally.watchRounds;
        auto r = db->selectRaw(compared);
        if (!tally.through(r, "the watch of the bundles"))
            return;
        for (const auto& row : r->rows) {
            ++tally.watched;
            if (row[1].toLongLong() == row[2].toLongLong())
                continue;
            QMutexLocker lock(&tally.mutex);
            if (tally.sighted++ < 10)
                tally.sightings << QStringLiteral("bundle line %1: %2 stored, its parts make %3")
                                       .arg(row[0].toLongLong())
                                       .arg(row[1].toLongLong())
                                       .arg(row[2].toLongLong());
        }
        QThread::msleep(2);
    }
}

// The orders holding bundles taken off (Delete Item of every item, Cancel Order) or despatched,
// one kind after the other.
void bundleOrdersWorkstation(const ConnectionTarget& target, const QString& bundleLines, Tally& tally)
{
    auto db = connect(target, tally);
    if (!db)
        return;
    const QString withBundles = QStringLiteral("SELECT MIN(s.Sales_Order_No) FROM stock_items s JOIN sales_order o "
                                               "ON o.Sales_Order_No = s.Sales_Order_No WHERE s.Batch_Code IN %1 "
                                               "AND o.Status = 'Pending'").arg(bundleLines);
    for (int round = 0; !tally.over; ++round) {
        ++tally.bundleWorksRounds;
        auto found = db->selectRaw(withBundles);
        const qint64 order = found && !found->isEmpty() ? found->rows[0][0].toLongLong() : 0;
        if (order == 0) {
            QThread::msleep(2);
            continue;
        }
        bool done = false;
        switch (Work(round % 3)) {
        case Work::DeleteItem:
            done = tally.through(sales::removeItems(*db, kAdmin, order, itemsOn(*db, order)), "Delete Item of bundles");
            break;
        case Work::CancelOrder:
            done = tally.through(sales::deleteOrder(*db, kAdmin, order), "Cancel Order of bundles");
            break;
        case Work::Despatch:
            done = tally.through(despatchWhole(*db, order, itemsOn(*db, order)), "despatch of bundles");
            break;
        }
        if (done)
            ++tally.bundleWorks;
    }
}

// The kinds of work a run must see happen, each counted by what went through and by the rounds its
// workstations made trying.
struct KindOfWork {
    const char* name;
    std::atomic<int> Tally::*done;
    std::atomic<int> Tally::*rounds;
};
const KindOfWork kKindsOfWork[] = {
    {"unit card actions", &Tally::cardActions, &Tally::cardActions},
    {"works over several units", &Tally::works, &Tally::worksRounds},
    {"bundles sold", &Tally::bundlesSold, &Tally::sellerRounds},
    {"works on orders of bundles", &Tally::bundleWorks, &Tally::bundleWorksRounds},
    {"changes of bundles", &Tally::bundleChanges, &Tally::windowRounds},
    {"bundles watched", &Tally::watched, &Tally::watchRounds},
};
// How many times each kind must have happened before a run may end.
constexpr int kAFewTimes = 5;
// The rounds after which a kind that has still not happened so often ends the run: far more than
// any kind takes, whatever the load, since every workstation goes at the pace the server answers.
constexpr int kRoundsToGiveUp = 20000;

// The kinds of work that have not happened a few times yet, each with its count and rounds.
QStringList shortKinds(const Tally& tally)
{
    QStringList out;
    for (const KindOfWork& k : kKindsOfWork)
        if ((tally.*k.done).load() < kAFewTimes)
            out << QStringLiteral("%1: %2 in %3 rounds").arg(QLatin1String(k.name)).arg((tally.*k.done).load())
                       .arg((tally.*k.rounds).load());
    return out;
}

// Whether a kind of work short of a few times has had the rounds to give up on.
bool givenUp(const Tally& tally)
{
    for (const KindOfWork& k : kKindsOfWork)
        if ((tally.*k.done).load() < kAFewTimes && (tally.*k.rounds).load() >= kRoundsToGiveUp)
            return true;
    return false;
}

// A workstation on a thread of its own, counted as gone when it stops before the run has ended.
template <class Station, class... Args>
void start(std::vector<std::thread>& workstations, Tally& tally, Station station, Args... args)
{
    workstations.emplace_back([&tally, station, args...] {
        station(args...);
        if (!tally.over)
            ++tally.gone;
    });
}

TEST_F(LockOrder, AUnitsOwnActionsAndWorksOverSeveralUnitsNeverDeadlock)
{
    const int runs = fromEnvironment("ORVANTA_LOCK_RUNS", 1);
    const int seconds = fromEnvironment("ORVANTA_LOCK_SECONDS", 3);
    for (int run = 0; run < runs; ++run) {
        stockUp(run);
        ASSERT_FALSE(HasFatalFailure());
        Tally tally;
        ServerLog log;
        QElapsedTimer lasted;
        lasted.start();
        const QDeadlineTimer atLeast(qint64(seconds) * 1000);
        std::vector<std::thread> workstations;
        for (unsigned k = 0; k < 2; ++k) {
            start(workstations, tally, cardWorkstation, t.target(), lineList(), std::ref(tally), 17 * run + k);
            start(workstations, tally, ordersWorkstation, t.target(), lineList(), std::ref(tally), 31 * run + k);
        }
        start(workstations, tally, bundleSeller, t.target(), std::cref(bundles), std::ref(tally));
        start(workstations, tally, bundleOrdersWorkstation, t.target(), bundleLines(), std::ref(tally));
        start(workstations, tally, bundleWindow, t.target(), std::cref(bundles), std::cref(lines), docks,
              std::ref(tally));
        start(workstations, tally, bundleWatch, t.target(), bundleLines(), lineList(), std::ref(tally));
        // The run ends once every kind of work has happened a few times and the least time asked
        // for has passed, or once a kind that has not has had the rounds to give up on, or a
        // workstation stopped.
        while (!((shortKinds(tally).isEmpty() && atLeast.hasExpired()) || givenUp(tally) || tally.gone > 0))
            QThread::msleep(5);
        tally.over = true;
        for (auto& w : workstations)
            w.join();

        const int deadlocks = log.deadlocksOf(tally.sessions);
        EXPECT_EQ(shortKinds(tally), QStringList()) << "run " << run + 1 << ": these kinds of work did not happen "
                                                    << kAFewTimes << " times";
        EXPECT_EQ(tally.gone.load(), 0) << "run " << run + 1 << ": workstations stopped before the run ended";
        std::printf("   run %d, %.1f s: %d unit card actions, %d works over several units, %d bundles sold, "
                    "%d works on orders of bundles, %d changes of bundles, %d told to try again, "
                    "%d of %d bundles watched stored unlike their parts, %s\n",
                    run + 1, lasted.elapsed() / 1000.0, tally.cardActions.load(), tally.works.load(), tally.bundlesSold.load(),
                    tally.bundleWorks.load(), tally.bundleChanges.load(), tally.busy.load(), tally.sighted,
                    tally.watched.load(),
                    log.isRead() ? qPrintable(QStringLiteral("%1 deadlocks in the server's log").arg(deadlocks))
                                 : "the server's log not read (ORVANTA_TEST_PG_LOG)");
        EXPECT_EQ(tally.busy.load(), 0) << "run " << run + 1;
        EXPECT_EQ(deadlocks, 0) << "run " << run + 1;
        EXPECT_EQ(tally.failures, QStringList()) << "run " << run + 1;
        EXPECT_GT(tally.works.load(), 0) << "run " << run + 1;
        EXPECT_GT(tally.bundlesSold.load(), 0) << "run " << run + 1;
        EXPECT_GT(tally.bundleWorks.load(), 0) << "run " << run + 1;
        EXPECT_GT(tally.bundleChanges.load(), 0) << "run " << run + 1;
        EXPECT_GT(tally.watched.load(), 0) << "run " << run + 1;
        EXPECT_EQ(tally.sightings, QStringList()) << "run " << run + 1 << ": " << tally.sighted << " in all";
        // The unit card and a unit's allocation change a line without the bundles made of it (only
        // a bundle's sale and items coming off an order recount them); the bundle window recounts
        // a bundle as it shows it, and the check compares what it then shows.
        for (const goodsin::NewBundle& b : bundles)
            EXPECT_TRUE(goodsin::loadBundle(t.db(), b.bundleNo).ok());
        EXPECT_EQ(acceptance::integrityFaults(t.db()), QStringList()) << "run " << run + 1;
        EXPECT_EQ(quantityFaults(), QStringList()) << "run " << run + 1;
    }
}

// ---------------------------------------------------------------- works over every unit of a line

// Another workstation's action on units of a line, caught after it has taken the units `held`
// and before it takes the rest of what it needs: it holds them, lets this workstation start its
// work, waits until that work (on the session `here`) waits for it or has `finished`, then runs
// `action` (which takes those units again, then the rest) and commits. Its error, or why it did
// not run, lands in `failure`.
void actionBeside(const ConnectionTarget& target, const QList<qint64>& held,
                  const std::function<Status(Database&)>& action, qint64 here, const std::atomic<bool>& finished,
                  std::binary_semaphore& holding, QString& failure)
{
    DbError err;
    auto db = openWaitingForTheServer(target, &err);
    if (!db) {
        failure = err.description;
        holding.release();
        return;
    }
    Transaction tx(*db);
    QString take = QStringLiteral("SELECT id FROM stock_items WHERE id = ?");
    if (db->dialect().isPostgres())
        take += QStringLiteral(" FOR UPDATE");
    for (qint64 id : held)
        if (auto r = db->selectRaw(take, {id}); !r || r->isEmpty())
            failure = QStringLiteral("unit %1 was not taken").arg(id);
    holding.release();
    if (!tx.ok() || !failure.isEmpty())
        return;
    untilTheOtherWaits(target, here, finished);
    if (Status done = action(*db); !done) {
        failure = done.error().description;
        return;
    }
    if (auto c = tx.commit(); !c)
        failure = c.error().description;
}

// A line of four units, the second and fourth on a pending order.
class WorkOverALine : public ::testing::Test {
protected:
    TestDatabase t;
    Rows rows{t.db()};
    qint64 line = 0;
    qint64 order = 0;
    QList<qint64> units;  // in id order

    void SetUp() override
    {
        line = rows.stockLine({{"Sales_Price", "150.00"}});
        for (int i = 0; i < 4; ++i)
            units << rows.unit(line, {{"Barcode_No", QStringLiteral("LU-%1").arg(i)},
                                      {"Sales_Price", "150.00"},
                                      {"Grade", "A"},
                                      {"Condition", "GOOD"},
                                      {"Status", "In Stock"}});
        ASSERT_TRUE(counters::checkItemQty(t.db(), line).ok());
        order = newOrder(rows);
        for (int i : {1, 3})
            ASSERT_TRUE(sales::allocateUnit(t.db(), kAdmin, Right::Sales, order, QStringLiteral("LU-%1").arg(i), *Money::fromInt(150)).ok());
    }

    // The unit list's Update of every unit of the line.
    Status updateEveryUnit(Database& db)
    {
        auto loaded = stock::loadLine(db, line);
        if (!loaded)
            return loaded.error();
        stock::LineEdit edit;
        edit.manufacturer = QStringLiteral("HP");
        edit.modelName = QStringLiteral("ELITEBOOK");
        edit.costPrice = *Money::fromInt(90);
        edit.salesPrice = *Money::fromInt(175);
        auto r = stock::updateLine(db, kAdmin, line, edit, true, **loaded);
        if (!r)
            return r.error();
        return *r == stock::EditOutcome::Done ? okStatus() : DbError::make(0, QStringLiteral("not updated"));
    }

    // The unit list's Remove All.
    Status removeEveryUnit(Database& db)
    {
        auto r = stock::removeAllUnits(db, kAdmin, line);
        if (!r)
            return r.error();
        return *r == stock::EditOutcome::Done ? okStatus() : DbError::make(0, QStringLiteral("not removed"));
    }

    // `mine` on this workstation while another runs `theirs`, which has taken `held` already.
    // Answers why mine failed ("" when it went through) and checks that theirs went through.
    QString besideAnother(const QList<qint64>& held, const std::function<Status(Database&)>& theirs,
                          const std::function<Status()>& mine)
    {
        std::binary_semaphore holding{0};
        QString failure;
        std::atomic<bool> finished{false};
        std::thread other(actionBeside, t.target(), held, theirs, backendOf(t.db()), std::cref(finished),
                          std::ref(holding), std::ref(failure));
        holding.acquire();
        const Status done = mine();
        finished = true;
        other.join();
        EXPECT_EQ(failure, QString()) << "the other workstation's action";
        return done.ok() ? QString() : done.error().description;
    }

    QStringList unitNames()
    {
        auto r = t->selectRaw("SELECT Manufacturer, Model_Name FROM stock_items WHERE Batch_Code = ? ORDER BY id", {line});
        QStringList out;
        if (r)
            for (const auto& row : r->rows)
                out << row[0].toString() + QLatin1Char(' ') + row[1].toString();
        return out;
    }
};

// The unit card's Update of a unit, or Delete Item or Cancel Order of the units on the order,
// beside the unit list's Update of every unit of their line.
enum class UnitsAction { CardUpdate, DeleteItem, CancelOrder };
struct BesideCase {
    const char* name;
    UnitsAction action;
};
class LineUpdateBesideUnits : public WorkOverALine, public ::testing::WithParamInterface<BesideCase> {};

// The Update waits for the units the other action holds before it takes their line, so the
// server stops neither: the action goes through, the Update then writes every unit of the line,
// and the counters still equal a count of the units.
TEST_P(LineUpdateBesideUnits, NeitherIsToldToTryAgainAndTheUpdateReachesEveryUnit)
{
    const UnitsAction action = GetParam().action;
    const QList<qint64> held = action == UnitsAction::CardUpdate ? QList<qint64>{units[2]}
                                                                 : QList<qint64>{units[1], units[3]};
    const auto theirs = [&](Database& db) -> Status {
        if (action == UnitsAction::DeleteItem)
            return sales::removeItems(db, kAdmin, order, held);
        if (action == UnitsAction::CancelOrder)
            return sales::deleteOrder(db, kAdmin, order);
        auto r = stock::updateUnit(db, kAdmin, Right::Stock, held.first(), cardEdit(), false, stock::recountLine,
                                   sales::storeTotalsAsPriced);
        return r ? okStatus() : Status(r.error());
    };
    EXPECT_EQ(besideAnother(held, theirs, [&] { return updateEveryUnit(t.db()); }), QString());
    EXPECT_EQ(unitNames(), QStringList(4, QStringLiteral("HP ELITEBOOK")));
    EXPECT_EQ(acceptance::countersOf(t.db(), line),
              action == UnitsAction::CardUpdate ? QStringLiteral("2/2/0") : QStringLiteral("4/0/0"));
    EXPECT_EQ(acceptance::integrityFaults(t.db()), QStringList());
}

INSTANTIATE_TEST_SUITE_P(LockOrder, LineUpdateBesideUnits,
                         ::testing::Values(BesideCase{"TheUnitCardsUpdate", UnitsAction::CardUpdate},
                                           BesideCase{"DeleteItem", UnitsAction::DeleteItem},
                                           BesideCase{"CancelOrder", UnitsAction::CancelOrder}),
                         [](const auto& info) { return std::string(info.param.name); });

// Remove All on one workstation while another's Update of every unit of the same line has taken
// the first unit. The server keeps a changed row where it finds room, so the first unit now lies
// after the second: a delete that took the units as it found them would hold the second while
// it waited for the first, which the Update holds and then wants the second. Both take them in
// id order: the Update finishes, and Remove All then deletes every free unit.
TEST_F(WorkOverALine, RemoveAllBesideAnUpdateOfEveryUnitNeitherIsToldToTryAgain)
{
    ASSERT_TRUE(t->selectRaw("UPDATE stock_items SET Barcode_No = 'LU-0A' WHERE id = ?", {units[0]}).ok());
    ASSERT_TRUE(sales::deleteOrder(t.db(), kAdmin, order).ok());
    const auto removeAll = [&] { return removeEveryUnit(t.db()); };
    EXPECT_EQ(besideAnother({units[0]}, [&](Database& db) { return updateEveryUnit(db); }, removeAll), QString());
    EXPECT_EQ(unitNames(), QStringList());
    EXPECT_EQ(acceptance::countersOf(t.db(), line), QStringLiteral("0/0/0"));
    EXPECT_EQ(acceptance::integrityFaults(t.db()), QStringList());
}

// A unit booked into the line while the unit list's Update of every unit, or Remove All, takes
// the line's units: the booking recounts the line, so the work finds the unit once it holds the
// line, lets everything go and starts again, taking the new unit first. It reaches that unit too.
enum class LineWork { UpdateEveryUnit, RemoveAll };
struct BookedCase {
    const char* name;
    LineWork work;
};
class LineWorkBesideABooking : public WorkOverALine, public ::testing::WithParamInterface<BookedCase> {};

TEST_P(LineWorkBesideABooking, ReachesTheUnitBookedInMeanwhile)
{
    const LineWork work = GetParam().work;
    if (work == LineWork::RemoveAll) {
        ASSERT_TRUE(sales::deleteOrder(t.db(), kAdmin, order).ok());
    }
    Transaction booking(t.db());
    ASSERT_TRUE(booking.ok());
    rows.unit(line, {{"Barcode_No", "LU-4"}, {"Sales_Price", "150.00"}, {"Grade", "A"}, {"Condition", "GOOD"},
                     {"Status", "In Stock"}});
    ASSERT_TRUE(counters::checkItemQty(t.db(), line).ok());

    std::optional<Status> done;
    EXPECT_TRUE(whileHolding(t.target(), booking, [&](Database& db) {
        done = work == LineWork::UpdateEveryUnit ? updateEveryUnit(db) : removeEveryUnit(db);
    }));

    ASSERT_TRUE(done.has_value());
    EXPECT_TRUE(done->ok()) << done->error().description.toStdString();
    if (work == LineWork::UpdateEveryUnit) {
        EXPECT_EQ(unitNames(), QStringList(5, QStringLiteral("HP ELITEBOOK")));
        EXPECT_EQ(acceptance::countersOf(t.db(), line), QStringLiteral("3/2/0"));
    } else {
        EXPECT_EQ(unitNames(), QStringList());
        EXPECT_EQ(acceptance::countersOf(t.db(), line), QStringLiteral("0/0/0"));
    }
    EXPECT_EQ(acceptance::integrityFaults(t.db()), QStringList());
}

INSTANTIATE_TEST_SUITE_P(LockOrder, LineWorkBesideABooking,
                         ::testing::Values(BookedCase{"UpdateOfEveryUnit", LineWork::UpdateEveryUnit},
                                           BookedCase{"RemoveAll", LineWork::RemoveAll}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
