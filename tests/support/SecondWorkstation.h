#pragma once

#include "core/db/Database.h"
#include "support/ServerWait.h"

#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

// The number by which another connection sees what the session of `db` waits for: the server's
// own on PostgreSQL (0 when it does not answer), the program's own for a connection on a file.
inline qint64 backendOf(Database& db)
{
    if (!db.dialect().isPostgres())
        return db.writerNumber();
    auto pid = db.selectRaw(QStringLiteral("SELECT pg_backend_pid()"));
    return pid && !pid->isEmpty() ? pid->rows[0][0].toLongLong() : 0;
}

// Asks `waits` every few milliseconds until it says yes or `over` says the wait is over (at most
// 30 s of asking, a guard against a session that never comes to wait).
inline void untilSo(const std::function<bool()>& waits, const std::function<bool()>& over)
{
    for (int asked = 0; !over() && asked < 3000; ++asked) {
        if (waits())
            return;
        QThread::msleep(10);
    }
}

// Asks the server (on a connection of its own) whether the session `backend` waits for a lock;
// on a file, asks the program whether its connection so numbered waits for another's write.
inline std::function<bool()> waitingOf(const ConnectionTarget& target, qint64 backend, std::shared_ptr<Database>& monitor)
{
    if (!target.isFile() && backend != 0) {
        DbError err;
        monitor = openWaitingForTheServer(target, &err);
    }
    if (target.isFile())
        return [backend] { return Database::waitsForAnotherWriter(backend); };
    if (!monitor)
        return [] { return true; };
    return [&monitor, backend] {
        auto r = monitor->selectRaw(
            QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ? AND wait_event_type = 'Lock'"), {backend});
        return r && !r->isEmpty() && r->rows[0][0].toLongLong() > 0;
    };
}

// Returns once the session `backend` waits for a lock (on a file: for another's write), or once
// `finished` says its work ended without waiting. A loaded machine that is slow to get there
// only makes this slower.
inline void untilTheOtherWaits(const ConnectionTarget& target, qint64 backend, const std::atomic<bool>& finished)
{
    std::shared_ptr<Database> monitor;
    const std::function<bool()> waits = waitingOf(target, backend, monitor);
    untilSo(waits, [&finished] { return bool(finished); });
}

// Returns once the session `waiter` waits for a lock the session `holder` holds, as the server
// names who blocks whom. On a file, where one connection holds the write at a time, once `waiter`
// waits for it.
inline void untilWaitingFor(const ConnectionTarget& target, qint64 waiter, qint64 holder)
{
    if (target.isFile()) {
        untilSo([waiter] { return Database::waitsForAnotherWriter(waiter); }, [] { return false; });
        return;
    }
    std::unique_ptr<Database> monitor;
    if (waiter != 0 && holder != 0) {
        DbError err;
        monitor = openWaitingForTheServer(target, &err);
    }
    if (!monitor)
        return;
    const QString blocked =
        QStringLiteral("SELECT COUNT(*) WHERE CAST(? AS INTEGER) = ANY(pg_blocking_pids(CAST(? AS INTEGER)))");
    untilSo(
        [&] {
            auto r = monitor->selectRaw(blocked, {holder, waiter});
            return r && !r->isEmpty() && r->rows[0][0].toLongLong() > 0;
        },
        [] { return false; });
}

// A second workstation at the same moment: `work` runs on a thread with a connection of its own
// to `target`. The constructor returns once that connection is open (or could not be opened, and
// then `work` does not run and whatever result the caller set aside for it says "not run").
class TheOther {
public:
    TheOther(const ConnectionTarget& target, std::function<void(Database&)> work) : m_target(target)
    {
        std::atomic<bool> started{false};
        m_thread = std::thread([this, &started, work = std::move(work)] {
            DbError err;
            auto db = openWaitingForTheServer(m_target, &err);
            if (db)
                m_backend = backendOf(*db);
            started = true;
            if (db)
                work(*db);
            m_finished = true;
        });
        while (!started)
            QThread::msleep(5);
    }
    ~TheOther() { join(); }
    TheOther(const TheOther&) = delete;
    TheOther& operator=(const TheOther&) = delete;

    // Returns once the other waits for a lock this workstation holds, or has finished.
    void untilItWaits() const { untilTheOtherWaits(m_target, m_backend, m_finished); }
    bool finished() const { return m_finished; }
    // The number by which its session is seen waiting (see backendOf).
    qint64 backend() const { return m_backend; }
    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    ConnectionTarget m_target;
    std::atomic<qint64> m_backend{0};
    std::atomic<bool> m_finished{false};
    std::thread m_thread;
};

// `theirs` runs on a second workstation while `mine` holds its transaction open; `mine` commits
// once the other waits for what it holds, and the call returns when the other has finished.
// False when `mine` could not commit.
inline bool whileHolding(const ConnectionTarget& target, Transaction& mine,
                         const std::function<void(Database&)>& theirs)
{
    TheOther other(target, theirs);
    other.untilItWaits();
    const bool committed = mine.commit().ok();
    other.join();
    return committed;
}
