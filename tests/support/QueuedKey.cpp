/*
 * Queues a key's press and release with the window system, then runs events until that queue is
 * empty.
 */
#include "support/QueuedKey.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

void pressThroughTheEventLoop(QWidget* to, Qt::Key key, const QString& text)
{
    to->setFocus();
    // This is null until the native window exists, so the window of `to` has to be created before
    // the call.
    QWindow* window = to->window()->windowHandle();
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(window, type, key,
                                                                                              Qt::NoModifier, text);
    while (QWindowSystemInterface::windowSystemEventsQueued() > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
}
