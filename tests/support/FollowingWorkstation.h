#pragma once

#include "core/LookupCache.h"
#include "core/db/Database.h"
#include "support/ServerWait.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <memory>

// A workstation started as the program starts one: its connection to `target`, checked as
// `checks` says, following the other workstations, and its kept lists' start-up run (the contacts
// read aside, not awaited). A failure to start is a fatal failure of the test.
inline void startFollowing(const ConnectionTarget& target, const ServerChecks& checks, std::unique_ptr<Database>& db,
                           std::unique_ptr<LookupCache>& kept)
{
    DbError e;
    db = openWaitingForTheServer(target, &e);
    ASSERT_NE(db, nullptr) << e.description.toStdString();
    db->setServerChecks(checks);
    ASSERT_TRUE(followWaitingForTheServer(*db).ok());
    kept = std::make_unique<LookupCache>(*db);
    for (auto& step : kept->startupSteps())
        ASSERT_TRUE(step.run().ok()) << step.caption.toStdString();
}

// A workstation whose windows opened under the checks an office uses, held from now on to a
// test's quick `checks`. Its first reads (a list, and what is named beside it) may take longer
// than quick checks allow on a busy machine, and a read failed there would be the first failure
// told, not the one under test: nothing may have been told by now.
inline void fromNowOnChecked(Database& db, const ServerChecks& checks, const QStringList& told)
{
    ASSERT_TRUE(told.isEmpty()) << told.join(QLatin1Char('\n')).toStdString();
    db.setServerChecks(checks);
}
