#pragma once

#include "core/db/Database.h"

#include <QString>
#include <functional>
#include <memory>

// Runs `once` until it succeeds (true), or fails (false, its error in the DbError it is given)
// otherwise than by a server that let no session in within the program's own bound
// (kConnectBoundSeconds: the test server short of processor time on a busy machine), or another
// try would outlast the test's supervisor (ORVANTA_TEST_TIMEOUT); the error then goes to `error`.
// Each try again is said through `say` (the test's log when none is given). `onServer`: false on a
// database file, where every failure is given back at once. `beforeAgain`, when given, runs before
// each try again and is not counted in that try's time.
bool whileTheServerLetsNoSessionIn(bool onServer, const std::function<bool(DbError&)>& once, DbError* error,
                                   const std::function<void(const QString&)>& say = {},
                                   const std::function<void()>& beforeAgain = {});
// Lets `ms` of the clock pass, the event loop turning meanwhile.
void waitMs(int ms);

// A work on `db` after its session was lost, done once the session is made again: tried again
// while the server lets no session in within the program's bound (above), each try after the
// program's pause between two tries of a server that did not answer (ServerChecks::tryAgainMs),
// sooner than which the work is refused without the session being tried. `work` gives a Result
// or a Status.
template <class Work>
bool workMakingTheSessionAgain(Database& db, const Work& work, DbError* error)
{
    return whileTheServerLetsNoSessionIn(
        db.target().engine == Engine::PostgreSQL,
        [&](DbError& e) {
            const auto done = work();
            if (!done)
                e = done.error();
            return done.ok();
        },
        error, {}, [&] { waitMs(db.serverChecks().tryAgainMs); });
}

// Opens `target` as Database::open does, for a test, asked again while the server lets no session
// in (above); any other failure is given back at once, in its own words.
std::unique_ptr<Database> openWaitingForTheServer(const ConnectionTarget& target, DbError* error, bool create = false,
                                                  const std::function<void(const QString&)>& say = {});

// The same wait for `db`'s listener of the other workstations (Database::followOtherWorkstations),
// which opens a session of its own.
Status followWaitingForTheServer(Database& db, const std::function<void(const QString&)>& say = {});
