#pragma once

#include "core/db/Database.h"

#include <QByteArray>
#include <QByteArrayList>

#include <condition_variable>
#include <mutex>
#include <thread>

// The network between this test's workstation and its server: a TCP relay on a thread of its
// own, listening on a loopback port the system chooses, that passes the bytes both ways as they
// come until it is told to fail as networks and servers do.
class Relay {
public:
    explicit Relay(const ConnectionTarget& server);
    ~Relay();
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    // The server, reached through the relay.
    ConnectionTarget target() const;

    // Each of the three below has taken effect when it returns.
    // The connections whose opening words (a session's start, with its application name) hold
    // `text`, those open now and those made from now on, pass no byte more either way and are never
    // closed: a firewall, a NAT or a VPN that drops them without a word.
    void silence(const QByteArray& text);
    // The same connections pass nothing more until release(): a link so slow, for as long as the
    // test likes, that nothing moves on it. What they sent meanwhile then goes on.
    void hold(const QByteArray& text);
    void release(const QByteArray& text);
    // How many sessions hold() has held at their start so far: a workstation's tries to connect
    // counted as they come.
    int sessionsHeldAtStart();
    // The connections whose opening words hold `text`, made from now on until admit(), are closed
    // as their session starts: a server that turns them away. Those open now go on.
    void refuse(const QByteArray& text);
    void admit(const QByteArray& text);
    // How many sessions refuse() has turned away so far.
    int sessionsRefused();
    // The same connections, those open now, are closed at both ends; the server stays up.
    void cutOff(const QByteArray& text);
    // Every connection it passes is closed at both ends, and every new one is closed as it comes,
    // until reopen(): the server has gone down.
    void cut();
    void reopen();
    // The next message from a workstation that holds `bytes` reaches the server; the server's
    // answer to it is read to its end and dropped, and that connection then closed at both ends:
    // the answer is lost on its way back.
    void loseTheAnswerTo(const QByteArray& bytes);

private:
    struct Pipe;
    void run();
    // Wakes the relay's thread to what was set, and returns once it has taken it.
    void apply();

    ConnectionTarget m_server;
    int m_listen = -1;
    int m_port = 0;
    int m_wake = -1;
    std::mutex m_mutex;
    std::condition_variable m_taken;
    quint64 m_set = 0;    // settings made
    quint64 m_seen = 0;   // settings the thread has taken
    bool m_stop = false;
    bool m_cut = false;
    QByteArrayList m_silenced;
    QByteArrayList m_held;
    QByteArrayList m_cutOff;
    QByteArrayList m_refused;
    QByteArray m_loseAnswerTo;
    int m_heldAtStart = 0;
    int m_turnedAway = 0;
    std::thread m_thread;
};
