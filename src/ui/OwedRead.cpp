#include "ui/OwedRead.h"

#include <QEvent>
#include <QMdiSubWindow>
#include <QWidget>

OwedRead::OwedRead(QWidget* window, std::function<void()> read)
    : QObject(window), m_window(window), m_read(std::move(read))
{
    m_window->installEventFilter(this);
    watchFrame();
}

bool OwedRead::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::ParentChange:
        case QEvent::Show: watchFrame(); break;
        // A window of its own; a window in the main window's area is activated by its frame (it
        // is also told when the whole program comes to the front, which is no choice of it).
        case QEvent::WindowActivate:
            if (m_window->isWindow())
                activated();
            break;
        default: break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void OwedRead::watchFrame()
{
    auto* frame = qobject_cast<QMdiSubWindow*>(m_window->parentWidget());
    if (frame == m_frame)
        return;
    if (m_frame)
        disconnect(m_frame, nullptr, this, nullptr);
    m_frame = frame;
    if (m_frame)
        connect(m_frame, &QMdiSubWindow::windowStateChanged, this,
                [this](Qt::WindowStates before, Qt::WindowStates now) {
                    if (!(before & Qt::WindowActive) && (now & Qt::WindowActive))
                        activated();
                });
}

void OwedRead::activated()
{
    if (!m_owed)
        return;
    m_owed = false;
    m_read();
}
