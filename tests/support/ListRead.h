#pragma once

#include "contacts/windows/ContactListWindow.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QWidget>

// The contact list reads its rows on a connection of its own and shows them through the event
// loop: this turns the loop until the list `w` (when it is one) shows what it was reading. The
// wait has no bound of its own: the test program's timeout ends a wait for what never comes.
inline void untilListed(QWidget* w)
{
    auto* list = qobject_cast<ContactListWindow*>(w);
    while (list && list->reading())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
}
