#pragma once

#include <QEvent>
#include <QObject>

#include <functional>

// Runs `seen` for each event of `type` that `watched` receives, before `watched` handles it; it
// watches for as long as `watched` lives, and goes with it.
class EventSeen : public QObject {
public:
    EventSeen(QObject* watched, QEvent::Type type, std::function<void()> seen)
        : QObject(watched), m_type(type), m_seen(std::move(seen))
    {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == m_type)
            m_seen();
        return QObject::eventFilter(o, e);
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_seen;
};
