#pragma once

#include "ui/AsideList.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>
#include <algorithm>

// A list window reads its lists on a connection of its own and shows them through the event
// loop: this turns the loop until every list of `w` (a window, or a widget in one) shows what it
// was reading. The wait has no bound of its own: the test program's timeout ends a wait for what
// never comes.
inline void untilListed(QWidget* w)
{
    if (!w)
        return;
    QWidget* top = w;
    while (top->parentWidget() && !top->findChild<ui::AsideListBase*>())
        top = top->parentWidget();
    // A window closed by what the test did (its list read then stopped) reads nothing more.
    const QPointer<QWidget> window(top);
    auto anyReading = [&window] {
        if (!window)
            return false;
        const auto lists = window->findChildren<ui::AsideListBase*>();
        return std::any_of(lists.begin(), lists.end(), [](const ui::AsideListBase* l) { return l->reading(); });
    };
    while (anyReading())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
}
