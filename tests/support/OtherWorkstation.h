#pragma once

#include "core/db/Database.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <functional>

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
