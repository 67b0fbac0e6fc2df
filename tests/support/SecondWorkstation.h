#pragma once

#include "core/db/Database.h"

#include <QThread>

#include <atomic>
#include <functional>
#include <thread>

// A second workstation at the same moment: `theirs` runs on a connection of its own to `target`
// while `mine` holds its transaction open. `mine` commits once the other has had time to reach
// its wait for what `mine` holds, and the call returns when the other has finished. False when
// `mine` could not commit. When the other cannot connect, `theirs` does not run and whatever
// result the caller set aside for it says "not run".
inline bool whileHolding(const ConnectionTarget& target, Transaction& mine,
                         const std::function<void(Database&)>& theirs)
{
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    std::atomic<qint64> backend{0};
    std::thread other([&] {
        DbError err;
        auto db = Database::open(target, &err);
        if (db && target.engine == Engine::PostgreSQL)
            if (auto pid = db->selectRaw(QStringLiteral("SELECT pg_backend_pid()")); pid && !pid->isEmpty())
                backend = pid->rows[0][0].toLongLong();
        started = true;
        if (db)
            theirs(*db);
        finished = true;
    });
    while (!started)
        QThread::msleep(5);
    // PostgreSQL shows when the other waits for a lock: commit then, however slow a loaded
    // machine is to get there. SQLite shows no such thing, so the other gets a moment.
    std::unique_ptr<Database> monitor;
    if (backend != 0) {
        DbError err;
        monitor = Database::open(target, &err);
    }
    if (monitor) {
        const QString waiting = QStringLiteral(
            "SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ? AND wait_event_type = 'Lock'");
        for (int waited = 0; !finished && waited < 30000; waited += 10) {
            auto r = monitor->selectRaw(waiting, {backend.load()});
            if (r && !r->isEmpty() && r->rows[0][0].toLongLong() > 0)
                break;
            QThread::msleep(10);
        }
    } else {
        QThread::msleep(300);
    }
    const bool committed = mine.commit().ok();
    other.join();
    return committed;
}
