#pragma once

#include "core/db/Database.h"
#include "core/db/WaitBound.h"

#include <QCoreApplication>
#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace kept {

// The reads aside held back, by what they read: a test holds one to see what the windows do while
// it is under way, on either engine, and lets it go. A read is held before it reaches the database,
// once it has read and before what it read is handed over (then whatever is written meanwhile is
// newer than what it hands over), or after it was handed over, before its thread ends. Nothing in
// the program holds a read.
class AsideHolds {
public:
    enum class At { Start, Read, Handed };
    static void hold(const QString& what, At at = At::Start)
    {
        std::lock_guard<std::mutex> lock(state().lock);
        state().held[int(at)].insert(what);
        state().came[int(at)].remove(what);
    }
    // Lets go of `what`, wherever it is held.
    static void letGo(const QString& what)
    {
        {
            std::lock_guard<std::mutex> lock(state().lock);
            for (auto& held : state().held)
                held.remove(what);
        }
        state().letGo.notify_all();
    }
    // How many reads of `what` have come to `at` since it was last held there, whether they are
    // still held or were let go since.
    static int cameTo(const QString& what, At at)
    {
        std::lock_guard<std::mutex> lock(state().lock);
        return state().came[int(at)].value(what);
    }
    // On a read's own thread: returns once `what` is not held at `at`, or its read is stopped. A
    // read that comes to a hold on the program's main thread passes it: whoever would let it go runs
    // there.
    static void passWhenLetGo(const QString& what, At at, const WaitBound& bound)
    {
        std::unique_lock<std::mutex> lock(state().lock);
        State& s = state();
        if (!s.held[int(at)].contains(what))
            return;
        ++s.came[int(at)][what];
        if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
            return;
        // A stop comes from the bound, which wakes nobody here: it is looked at now and then.
        while (s.held[int(at)].contains(what) && !bound.stopped())
            s.letGo.wait_for(lock, std::chrono::milliseconds(20));
    }

private:
    struct State {
        std::mutex lock;
        std::condition_variable letGo;
        QSet<QString> held[3];
        QHash<QString, int> came[3];
    };
    static State& state()
    {
        static State s;
        return s;
    }
};

// A list read whole on a connection of its own, on a thread of its own, so that the window's
// thread goes on while a large list is read; what it read is handed back through the event loop,
// never waited for. The connection is opened under a WaitBound: a server that sends nothing for
// `silenceMs` ends the read in failure, and a read nobody needs any more (another started in its
// place, the list's owner gone, the program's exit) is stopped at once rather than waited for.
template <class Rows>
class AsideRead {
public:
    // `what` names the list read, as a test holds it (AsideHolds).
    explicit AsideRead(QString what = {}) : m_what(std::move(what)) {}
    AsideRead(const AsideRead&) = delete;
    AsideRead& operator=(const AsideRead&) = delete;
    // Every read still under way is stopped; its thread ends as soon as it sees that.
    ~AsideRead()
    {
        if (m_current)
            m_gone.push_back(std::move(m_current));
        for (auto& read : m_gone)
            read->bound->stop();
        for (auto& read : m_gone)
            if (read->worker.joinable())
                read->worker.join();
    }

    // A read started and not taken yet.
    bool running() const { return m_current != nullptr; }
    // Whether the read started as `start` is still the one running, not yet taken.
    bool runningAs(quint64 start) const { return m_current && m_current->number == start; }
    // The read running has ended, and take() hands over what it read at once.
    bool arrived() const { return m_current && m_current->ended.load(std::memory_order_acquire); }

    // Starts a read, in place of one still running (which is stopped and forgotten): `read` runs
    // on the new connection; `done`, with the read's number, on the thread this object was made
    // on, once it has ended (not at all for a read stopped or forgotten by then, nor once this
    // object is gone). The read's number.
    quint64 start(const ConnectionTarget& target, int silenceMs, std::function<Result<Rows>(Database&)> read,
                  std::function<void(quint64)> done)
    {
        stop();
        auto r = std::make_shared<Read>();
        r->number = ++m_started;
        r->bound = std::make_shared<WaitBound>(silenceMs);
        Read* raw = r.get();
        QObject* receiver = &m_receiver;
        r->worker = std::thread([raw, bound = r->bound, target, read = std::move(read), receiver, what = m_what, this] {
            AsideHolds::passWhenLetGo(what, AsideHolds::At::Start, *bound);
            DbError e;
            std::unique_ptr<Database> db = Database::open(target, &e, false, bound);
            raw->result.emplace(db ? read(*db) : Result<Rows>(e));
            db.reset();
            AsideHolds::passWhenLetGo(what, AsideHolds::At::Read, *bound);
            const quint64 number = raw->number;
            raw->ended.store(true, std::memory_order_release);
            // From here on the read may be taken and gone: nothing of it is touched.
            QMetaObject::invokeMethod(receiver, [this, number] { landed(number); }, Qt::QueuedConnection);
            AsideHolds::passWhenLetGo(what, AsideHolds::At::Handed, *bound);
        });
        r->done = std::move(done);
        m_current = std::move(r);
        return m_current->number;
    }
    // Hands over what the read running read, or the error that stopped it, once it has arrived.
    Result<Rows> take()
    {
        std::shared_ptr<Read> r = std::move(m_current);
        if (!r->ended.load(std::memory_order_acquire))
            r->worker.join();  // not arrived yet: taken once its thread has ended
        else
            m_ends.thread(std::move(r->worker));  // only its thread's own end is left
        return std::move(*r->result);
    }
    // The read running is stopped and forgotten: its rows are not wanted any more.
    void stop()
    {
        if (!m_current)
            return;
        m_current->bound->stop();
        m_gone.push_back(std::move(m_current));
    }
    // Rows a list let go of, freed on a thread of their own: a large list takes a while to free.
    void dispose(Rows rows) { m_ends.rows(std::move(rows)); }

private:
    // Where the threads of reads that have ended their work are waited for, and rows let go of are
    // freed, on a thread of its own: the thread that owns the reads never waits for another
    // thread's end, which a busy machine may put off for a while. It goes once all it was handed
    // is done.
    class Ends {
    public:
        Ends() = default;
        Ends(const Ends&) = delete;
        Ends& operator=(const Ends&) = delete;
        ~Ends()
        {
            {
                std::lock_guard<std::mutex> lock(m_lock);
                m_closing = true;
            }
            m_handed.notify_one();
            if (m_thread.joinable())
                m_thread.join();
        }
        void thread(std::thread t) { hand([&] { m_threads.push_back(std::move(t)); }); }
        void rows(Rows r) { hand([&] { m_rows.push_back(std::move(r)); }); }

    private:
        template <class Put>
        void hand(Put put)
        {
            {
                std::lock_guard<std::mutex> lock(m_lock);
                put();
                if (!m_thread.joinable())
                    m_thread = std::thread([this] { run(); });
            }
            m_handed.notify_one();
        }
        void run()
        {
            std::unique_lock<std::mutex> lock(m_lock);
            for (;;) {
                m_handed.wait(lock, [this] { return m_closing || !m_threads.empty() || !m_rows.empty(); });
                if (m_threads.empty() && m_rows.empty())
                    return;
                std::vector<std::thread> threads = std::move(m_threads);
                std::vector<Rows> rows = std::move(m_rows);
                m_threads.clear();
                m_rows.clear();
                lock.unlock();
                for (std::thread& t : threads)
                    t.join();
                rows.clear();
                lock.lock();
            }
        }

        std::mutex m_lock;
        std::condition_variable m_handed;
        std::vector<std::thread> m_threads;
        std::vector<Rows> m_rows;
        bool m_closing = false;
        std::thread m_thread;
    };

    struct Read {
        quint64 number = 0;
        std::shared_ptr<WaitBound> bound;
        std::thread worker;
        std::optional<Result<Rows>> result;  // written by the worker before `ended`
        std::atomic<bool> ended{false};
        std::function<void(quint64)> done;
    };

    // A read's end, heard through the event loop: one forgotten is let go of; the one running is
    // told to its owner.
    void landed(quint64 number)
    {
        auto gone = std::find_if(m_gone.begin(), m_gone.end(), [number](const auto& r) { return r->number == number; });
        if (gone != m_gone.end()) {
            m_ends.thread(std::move((*gone)->worker));
            m_gone.erase(gone);
            return;
        }
        if (m_current && m_current->number == number && m_current->done)
            m_current->done(number);
    }

    // Where the reads' ends are posted: it goes, and what was posted to it with it, only after
    // every thread has ended.
    QObject m_receiver;
    QString m_what;
    std::shared_ptr<Read> m_current;
    std::vector<std::shared_ptr<Read>> m_gone;  // stopped, their threads not yet ended
    quint64 m_started = 0;
    // Declared last, so that it goes first: the threads handed to it have ended their work.
    Ends m_ends;
};

}  // namespace kept
