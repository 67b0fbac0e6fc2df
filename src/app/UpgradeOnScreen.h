#pragma once

#include "core/db/DbError.h"
#include "core/db/Schema.h"

#include <functional>

class Database;

// What the start-up shows while it upgrades the database: nothing for the first two seconds,
// which most upgrades take no more than, then, as the status text, "Upgrading the database: n of
// N invoices done" while it turns the earlier invoices into billings, renewed as the count moves
// on, and "Upgrading the database" in every other step. Called on the windows' thread, with the
// upgrade's last report whenever there is news and again every so often while nothing comes (a
// statement that runs long). `now` is a clock in milliseconds (a steady one unless given).
schema::UpgradeProgress upgradeProgressDisplay(std::function<qint64()> now = {});

// Brings `db` up to the latest schema as schema::migrate does, on a thread of its own, while this
// thread (the windows') turns its event loop, user input held back: the splash is painted whatever
// statement the upgrade is in, for however long it runs, and nothing else of the program runs
// until the upgrade has ended. The connection goes to the upgrade's thread with it and comes back
// when that thread has ended; this thread does not touch it meanwhile. The works of the upgrade
// begin and end on its thread, so the amounts they read beyond the range are kept for them there,
// and refuse their commits there. `shown` hears how far the upgrade has come on this thread: each
// report as it comes (the last count of the invoices always), and the latest again every tenth of
// a second while no other comes. `heard` hears each report on the upgrade's own thread, once
// `shown` has been told of it. The answer is migrate's (a refusal, a failure), for this thread to
// tell the user through the UI services.
Status migrateBesideTheWindows(Database& db, const schema::UpgradeProgress& shown,
                               const schema::UpgradeProgress& heard = {});
