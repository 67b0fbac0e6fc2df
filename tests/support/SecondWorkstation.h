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
    std::thread other([&] {
        DbError err;
        auto db = Database::open(target, &err);
        started = true;
        if (db)
            theirs(*db);
    });
    while (!started)
        QThread::msleep(5);
    QThread::msleep(300);
    const bool committed = mine.commit().ok();
    other.join();
    return committed;
}
