#pragma once

#include "core/db/Database.h"

#include <QMetaObject>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace kept {

// A list read whole on a connection of its own, on a thread of its own, so that the window's
// thread goes on while a large list is read; what it read is handed back through the event loop.
template <class Rows>
class AsideRead {
public:
    AsideRead() = default;
    AsideRead(const AsideRead&) = delete;
    AsideRead& operator=(const AsideRead&) = delete;
    ~AsideRead()
    {
        if (m_worker.joinable())
            m_worker.join();
        if (m_disposer.joinable())
            m_disposer.join();
    }

    bool running() const { return m_worker.joinable(); }
    // Whether the read started as `start` is still the one running, not yet taken.
    bool runningAs(quint64 start) const { return running() && start == m_started; }

    // Starts the read: `read` runs on the new connection; `done`, with the read's number, on
    // `context`'s thread once it has ended (not at all when `context` is gone by then).
    void start(const ConnectionTarget& target, std::function<Result<Rows>(Database&)> read, QObject* context,
               std::function<void(quint64)> done)
    {
        const quint64 started = ++m_started;
        m_worker = std::thread([this, target, read = std::move(read), context, done = std::move(done), started] {
            DbError e;
            std::unique_ptr<Database> db = Database::open(target, &e);
            m_result.emplace(db ? read(*db) : Result<Rows>(e));
            db.reset();
            QMetaObject::invokeMethod(context, [done, started] { done(started); }, Qt::QueuedConnection);
        });
    }
    // Waits for the read to end and hands over what it read, or the error that stopped it.
    Result<Rows> take()
    {
        m_worker.join();
        Result<Rows> r = std::move(*m_result);
        m_result.reset();
        return r;
    }
    // Rows a list let go of, freed on a thread of their own: a large list takes a while to free.
    void dispose(Rows rows)
    {
        if (m_disposer.joinable())
            m_disposer.join();
        m_disposer = std::thread([rows = std::move(rows)]() mutable { Rows gone = std::move(rows); });
    }

private:
    std::thread m_worker;
    std::optional<Result<Rows>> m_result;  // written by the worker, read once it is joined
    quint64 m_started = 0;
    std::thread m_disposer;
};

}  // namespace kept
