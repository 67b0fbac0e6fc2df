#pragma once

#include "core/LookupCache.h"
#include "core/db/ChangeNotices.h"
#include "core/db/Database.h"
#include "support/ServerWait.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <functional>
#include <memory>

// Spins this workstation's event loop until `done` holds: what another workstation committed
// arrives as the program receives it (a server's notice read off the listener's socket; on
// SQLite, the log read at the next look, which this also asks for). The wait has no bound of its
// own: the test program's timeout ends a wait for what never comes.
inline void untilHeard(Database& here, const std::function<bool()>& done)
{
    // A look at the log now and then (SQLite), and a turn of the loop to check `done` again.
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, [&here] { here.catchUp(); });
    look.start();
    here.catchUp();
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// This workstation follows the others from before its lists are read, as the program starts, and
// its contacts, read aside, are in; `other`, another workstation on the same books, follows them
// too. Fatal failures end the calling test's set-up.
inline void startBesideAnother(TestDatabase& t, LookupCache& cache, std::unique_ptr<Database>& other)
{
    ASSERT_TRUE(followWaitingForTheServer(t.db()).ok());
    for (auto& step : cache.startupSteps())
        ASSERT_TRUE(step.run().ok()) << step.caption.toStdString();
    cache.awaitWholeReads();
    other = t.openAnother();
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(followWaitingForTheServer(*other).ok());
}

// Counts in `heard` each notice of documents, contacts or stock that `here` hears from another
// workstation, for as long as `context` lives.
inline void countHeardFromElsewhere(Database& here, QObject* context, int& heard)
{
    auto count = [&here, &heard] {
        if (here.notices().elsewhere())
            ++heard;
    };
    QObject::connect(&here.notices(), &ChangeNotices::documentsChanged, context, count);
    QObject::connect(&here.notices(), &ChangeNotices::contactRowsChanged, context, count);
    QObject::connect(&here.notices(), &ChangeNotices::stockChanged, context, count);
}
