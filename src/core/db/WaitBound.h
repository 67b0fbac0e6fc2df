#pragma once

#include <QString>
#include <atomic>
#include <functional>
#include <mutex>

// The bound of a connection that reads a long list aside (kept::AsideRead), while the window's
// thread goes on without it. Every wait of such a connection for its server (the session's
// opening, each answer) ends in failure once nothing has come for `silenceMs`: a network or a
// proxy that stops passing bytes without closing the connection is given up by the program
// itself, where the system would wait for ever. A slow link goes on as long as bytes come. And
// every wait (those, a file another program holds, a statement under way) ends at once in failure
// when stop() is called, from any thread: nothing waits for a read nobody needs any more, the
// program's exit included.
class WaitBound {
public:
    // 0: no bound on silence, only stop().
    explicit WaitBound(int silenceMs);
    ~WaitBound();
    WaitBound(const WaitBound&) = delete;
    WaitBound& operator=(const WaitBound&) = delete;

    // From any thread.
    void stop();
    bool stopped() const { return m_stopped.load(std::memory_order_acquire); }
    int silenceMs() const { return m_silenceMs; }
    // A descriptor that poll() finds readable once stop() has been called.
    int wakeDescriptor() const { return m_wake; }
    // What ends a statement under way on the connection (SQLite's interrupt), set while the
    // connection is open; an empty function once it is closed. Called at once when stopped already.
    void onStop(std::function<void()> interrupt);

    // What a wait so ended fails with.
    static QString silenceText(int silenceMs);
    static QString stoppedText();

private:
    const int m_silenceMs;
    int m_wake = -1;
    std::atomic<bool> m_stopped{false};
    std::mutex m_lock;  // around m_interrupt, which stop() calls from another thread
    std::function<void()> m_interrupt;
};
