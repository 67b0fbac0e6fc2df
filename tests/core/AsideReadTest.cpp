// A list read on a connection of its own: handed over through the event loop, stopped rather than
// waited for when nobody needs it any more, and given up in words when the server sends nothing.
#include "core/AsideRead.h"
#include "core/db/WaitBound.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// A statement that runs until it is stopped, on either engine.
const char* kEndless = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c";

// Set by a read once its statement is about to run, so that the test stops it while it runs.
struct Started {
    std::mutex lock;
    std::condition_variable said;
    bool started = false;

    void now()
    {
        std::lock_guard<std::mutex> held(lock);
        started = true;
        said.notify_all();
    }
    void await()
    {
        std::unique_lock<std::mutex> held(lock);
        said.wait(held, [this] { return started; });
    }
};

using Read = kept::AsideRead<qint64>;

std::function<Result<qint64>(Database&)> endless(Started& started, std::atomic<int>& ended)
{
    return [&started, &ended](Database& db) -> Result<qint64> {
        started.now();
        auto r = db.selectRaw(QString::fromLatin1(kEndless));
        ++ended;
        if (!r)
            return r.error();
        return r->rows[0][0].toLongLong();
    };
}

}  // namespace

TEST(AsideRead, TheEndOfItsOwnerStopsAReadThatWouldNeverEnd)
{
    TestDatabase t;
    Started started;
    std::atomic<int> ended{0};
    bool told = false;
    {
        Read read;
        read.start(t.target(), 0, endless(started, ended), [&](quint64) { told = true; });
        started.await();
        // Leaving the scope stops the read: the program's exit does not wait for it.
    }
    EXPECT_EQ(ended.load(), 1) << "the statement was stopped, and its thread ended";
    QCoreApplication::processEvents();
    EXPECT_FALSE(told) << "a read its owner let go of is told to nobody";
}

TEST(AsideRead, TheServerEndsTheStatementOfAReadLetGoOf)
{
    TestDatabase t;
    if (!t.isPostgres())
        GTEST_SKIP() << "a database file has no server to run on for nobody";
    Started started;
    std::atomic<int> ended{0};
    {
        Read read;
        read.start(t.target(), 0, endless(started, ended), [](quint64) {});
        started.await();
        // The statement is under way on the server before its read is let go of.
        for (bool running = false; !running;) {
            auto r = t.db().selectRaw(
                QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE application_name = ? AND state = 'active' "
                               "AND query = ?"),
                {QStringLiteral("orvanta:%1 reader").arg(t.target().schemaName), QString::fromLatin1(kEndless)});
            ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
            running = r->rows[0][0].toLongLong() == 1;
        }
    }
    EXPECT_EQ(ended.load(), 1);
    // Left running, it would fill the server's disk with its temporary rows until the server stops.
    for (qint64 running = 1; running > 0;) {
        auto r = t.db().selectRaw(
            QStringLiteral("SELECT count(*) FROM pg_stat_activity, pg_sleep(0.05) WHERE application_name = ? AND "
                           "query = ?"),
            {QStringLiteral("orvanta:%1 reader").arg(t.target().schemaName), QString::fromLatin1(kEndless)});
        ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
        running = r->rows[0][0].toLongLong();
    }
}

TEST(AsideRead, AReadStartedInPlaceOfAnotherStopsItAndOnlyTheNewOneIsTold)
{
    TestDatabase t;
    Started started;
    std::atomic<int> ended{0};
    QList<quint64> told;
    Read read;
    const quint64 first = read.start(t.target(), 0, endless(started, ended), [&](quint64 n) { told << n; });
    started.await();
    const quint64 second = read.start(
        t.target(), 0, [](Database&) -> Result<qint64> { return qint64(7); }, [&](quint64 n) { told << n; });
    while (!read.arrived() || told.isEmpty())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(told, QList<quint64>{second});
    EXPECT_NE(first, second);
    auto r = read.take();
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(*r, 7);
    // The first one's thread ends once its stopped statement does: it is let go of as it tells so.
    while (ended.load() < 1)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents();
    EXPECT_EQ(told, QList<quint64>{second});
}

TEST(AsideRead, AServerThatSendsNothingEndsTheReadInWords)
{
    TestDatabase t;
    if (!t.isPostgres())
        GTEST_SKIP() << "a database file has no server to fall silent";
    bool told = false;
    Read read;
    read.start(
        t.target(), 200,
        [](Database& db) -> Result<qint64> {
            auto r = db.selectRaw(QStringLiteral("SELECT 1 FROM pg_sleep(600)"));
            if (!r)
                return r.error();
            return qint64(r->size());
        },
        [&](quint64) { told = true; });
    while (!told)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    auto r = read.take();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().description, WaitBound::silenceText(200));
    EXPECT_EQ(r.error().kind, DbError::Kind::Connection);
}

namespace {

// What the thread that owns a read did, and what another thread did, in the order they did it.
struct Steps {
    std::mutex lock;
    std::condition_variable said;
    std::vector<std::string> done;

    void note(const std::string& step)
    {
        std::lock_guard<std::mutex> held(lock);
        done.push_back(step);
        said.notify_all();
    }
    // Waits until `step` was noted; a guard against a hang only, the order is what is looked at.
    void awaitStep(const std::string& step)
    {
        std::unique_lock<std::mutex> held(lock);
        said.wait_for(held, std::chrono::seconds(60),
                      [&] { return std::find(done.begin(), done.end(), step) != done.end(); });
    }
    std::vector<std::string> seen()
    {
        std::lock_guard<std::mutex> held(lock);
        return done;
    }
};

// Rows whose freeing lasts until the test lets it end.
struct SlowToFree {
    std::shared_ptr<std::atomic<bool>> mayEnd;
    SlowToFree() = default;
    explicit SlowToFree(std::shared_ptr<std::atomic<bool>> gate) : mayEnd(std::move(gate)) {}
    SlowToFree(SlowToFree&&) = default;
    SlowToFree& operator=(SlowToFree&&) = default;
    ~SlowToFree()
    {
        while (mayEnd && !mayEnd->load())
            std::this_thread::yield();
    }
};

}  // namespace

// On a busy machine a thread that has handed its rows over may wait a while for a processor to
// end on: the window's thread takes the rows without waiting for that.
TEST(AsideRead, ItsRowsAreTakenWithoutWaitingForItsThreadToEnd)
{
    TestDatabase t;
    const QString what = QStringLiteral("a read whose thread ends late");
    kept::AsideHolds::hold(what, kept::AsideHolds::At::Handed);
    Steps steps;
    std::thread other([&] {
        steps.awaitStep("taken");
        steps.note("its thread let end");
        kept::AsideHolds::letGo(what);
    });
    {
        Read read(what);
        std::optional<Result<qint64>> taken;
        read.start(
            t.target(), 0, [](Database&) -> Result<qint64> { return qint64(7); },
            [&](quint64) {
                taken.emplace(read.take());
                steps.note("taken");
            });
        while (!taken)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        ASSERT_TRUE(taken->ok());
        EXPECT_EQ(**taken, 7);
        EXPECT_EQ(kept::AsideHolds::cameTo(what, kept::AsideHolds::At::Handed), 1);
        other.join();
    }
    EXPECT_EQ(steps.seen(), (std::vector<std::string>{"taken", "its thread let end"}));
}

// Rows let go of are freed aside; a list let go of while an earlier one is still being freed does
// not wait for it.
TEST(AsideRead, RowsLetGoOfDoNotWaitForThoseLetGoOfBefore)
{
    auto mayEnd = std::make_shared<std::atomic<bool>>(false);
    Steps steps;
    std::thread other([&] {
        steps.awaitStep("the second handed over");
        steps.note("the first let end");
        mayEnd->store(true);
    });
    {
        kept::AsideRead<SlowToFree> read;
        read.dispose(SlowToFree(mayEnd));
        steps.note("the first handed over");
        read.dispose(SlowToFree());
        steps.note("the second handed over");
        other.join();
    }
    EXPECT_EQ(steps.seen(),
              (std::vector<std::string>{"the first handed over", "the second handed over", "the first let end"}));
}
