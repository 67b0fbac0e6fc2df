/*
 * Turns a stop request into three signals: a flag to read, a descriptor for poll() and a call to
 * the registered interrupt.
 */
#include "core/db/WaitBound.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

WaitBound::WaitBound(int silenceMs) : m_silenceMs(silenceMs > 0 ? silenceMs : 0)
{
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

WaitBound::~WaitBound()
{
    if (m_wake >= 0)
        ::close(m_wake);
}

void WaitBound::stop()
{
    if (m_stopped.exchange(true, std::memory_order_acq_rel))
        return;
    if (m_wake >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof one);
    }
    // The flag is set before this lock is taken, so an interrupt registered during a stop is
    // called here, by onStop(), or by both.
    std::lock_guard<std::mutex> held(m_lock);
    if (m_interrupt)
        m_interrupt();
}

void WaitBound::onStop(std::function<void()> interrupt)
{
    std::lock_guard<std::mutex> held(m_lock);
    m_interrupt = std::move(interrupt);
    if (m_interrupt && stopped())
        m_interrupt();
}

QString WaitBound::silenceText(int silenceMs)
{
    // Rounds up to whole seconds: 1500 ms gives 2499 / 1000 = 2.
    return QStringLiteral("The database server sent nothing for %1 seconds.").arg((silenceMs + 999) / 1000);
}

QString WaitBound::stoppedText() { return QStringLiteral("The read was stopped before it ended."); }
