// A list read on a connection of its own: handed over through the event loop, stopped rather than
// waited for when nobody needs it any more, and given up in words when the server sends nothing.
#include "core/AsideRead.h"
#include "core/db/WaitBound.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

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
