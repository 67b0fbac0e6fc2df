#pragma once

#include "ui/AsideList.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QString>
#include <QThread>
#include <QTimer>

#include <condition_variable>
#include <mutex>

// Holds each read of one list read aside (ui::AsideList, named by the words of its note), once
// read, on its reading thread until the test lets it go; counts them. One gate at a time: it holds
// the reads of every window from its making to its end. A read made on the window's thread is
// counted and passes: the test that would let it go runs there, and finds the list in already.
class ReadGate {
public:
    explicit ReadGate(const QString& list) : m_list(list)
    {
        ui::AsideListBase::holdReads([this](const QString& list, Database&) {
            if (list != m_list)
                return;
            std::unique_lock<std::mutex> held(m_lock);
            const int n = ++m_arrived;
            m_said.notify_all();
            if (QThread::currentThread() == QCoreApplication::instance()->thread())
                return;
            ++m_holding;
            m_said.wait(held, [this, n] { return m_open || n <= m_letThrough; });
            --m_holding;
        });
    }
    ~ReadGate()
    {
        open();
        ui::AsideListBase::holdReads({});
    }
    ReadGate(const ReadGate&) = delete;
    ReadGate& operator=(const ReadGate&) = delete;

    // The reads from now on pass; those held go on.
    void open()
    {
        std::lock_guard<std::mutex> held(m_lock);
        m_open = true;
        m_said.notify_all();
    }
    // The first `n` reads pass; later ones are held.
    void letThrough(int n)
    {
        std::lock_guard<std::mutex> held(m_lock);
        m_letThrough = n;
        m_said.notify_all();
    }
    int arrived()
    {
        std::lock_guard<std::mutex> held(m_lock);
        return m_arrived;
    }
    // How many reads it holds just now.
    int holding()
    {
        std::lock_guard<std::mutex> held(m_lock);
        return m_holding;
    }
    // Turns the event loop until the `n`th read has been read and held (or passed). Each turn
    // waits for an event, at most a tick: a read's arrival is counted on its own thread.
    void until(int n)
    {
        QTimer tick;
        tick.start(20);
        while (arrived() < n)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }

private:
    QString m_list;
    std::mutex m_lock;
    std::condition_variable m_said;
    int m_arrived = 0;
    int m_letThrough = 0;
    int m_holding = 0;
    bool m_open = false;
};
