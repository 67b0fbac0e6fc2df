#pragma once

#include "core/db/Database.h"

#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

// The server's own number for the session of `db`, by which another connection sees what that
// session waits for; 0 on SQLite, which has no such thing, or when the server does not answer.
inline qint64 backendOf(Database& db)
{
    if (!db.dialect().isPostgres())
        return 0;
    auto pid = db.selectRaw(QStringLiteral("SELECT pg_backend_pid()"));
    return pid && !pid->isEmpty() ? pid->rows[0][0].toLongLong() : 0;
}

// Returns once the session `backend` waits for a lock, or once `finished` says its work ended
// without waiting (at most 30 s). PostgreSQL shows the wait in pg_stat_activity, watched here on a
// connection of its own, so a loaded machine that is slow to get there only makes this slower.
// SQLite shows no such thing (backend 0): there the other gets a moment to reach its wait.
inline void untilTheOtherWaits(const ConnectionTarget& target, qint64 backend, const std::atomic<bool>& finished)
{
    std::unique_ptr<Database> monitor;
    if (backend != 0) {
        DbError err;
        monitor = Database::open(target, &err);
    }
    if (!monitor) {
        QThread::msleep(300);
        return;
    }
    const QString waiting = QStringLiteral(
        "SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ? AND wait_event_type = 'Lock'");
    for (int waited = 0; !finished && waited < 30000; waited += 10) {
        auto r = monitor->selectRaw(waiting, {backend});
        if (r && !r->isEmpty() && r->rows[0][0].toLongLong() > 0)
            return;
        QThread::msleep(10);
    }
}

// Returns once the session `waiter` waits for a lock the session `holder` holds (at most 30 s),
// as the server names who blocks whom. On SQLite (a session 0) after a moment, as above.
inline void untilWaitingFor(const ConnectionTarget& target, qint64 waiter, qint64 holder)
{
    std::unique_ptr<Database> monitor;
    if (waiter != 0 && holder != 0) {
        DbError err;
        monitor = Database::open(target, &err);
    }
    if (!monitor) {
        QThread::msleep(300);
        return;
    }
    const QString blocked =
        QStringLiteral("SELECT COUNT(*) WHERE CAST(? AS INTEGER) = ANY(pg_blocking_pids(CAST(? AS INTEGER)))");
    for (int waited = 0; waited < 30000; waited += 10) {
        auto r = monitor->selectRaw(blocked, {holder, waiter});
        if (r && !r->isEmpty() && r->rows[0][0].toLongLong() > 0)
            return;
        QThread::msleep(10);
    }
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
            auto db = Database::open(m_target, &err);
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
    // The server's number for its session (0 on SQLite).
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
