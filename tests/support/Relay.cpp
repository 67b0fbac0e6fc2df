/*
 * Stands between a database client and its server on a loopback port and passes bytes both ways,
 * until told to disturb a connection. One thread, in run(), owns the connections and moves their
 * bytes; the other methods change settings under the mutex and call apply(), which wakes that
 * thread and waits until it has taken them up. Silencing, holding, refusing and cutting off pick a
 * connection by a text in the first bytes its client sent, so that text has to cross the relay
 * unencrypted.
 */
#include "support/Relay.h"

#include <QtEndian>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

// Enough of a connection's first bytes to hold a session's start (after the request for
// encryption that comes before it).
constexpr qsizetype kOpeningKept = 4096;

// Tries the addresses of the host in turn and answers the first socket that connects, which the
// caller then owns, or -1 when none does.
int connectTo(const ConnectionTarget& server)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const QByteArray host = server.host.toUtf8(), port = QByteArray::number(server.port);
    if (getaddrinfo(host.constData(), port.constData(), &hints, &found) != 0)
        return -1;
    int fd = -1;
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    return fd;
}

// send() may take only part of the data, so the rest is offered again. MSG_NOSIGNAL turns a write
// to a closed connection into an error instead of a signal that would end the test program.
bool writeAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

}  // namespace

// One client connection and the server connection opened for it. Both are opened and closed
// together, so `client` alone tells whether the pipe is open.
struct Relay::Pipe {
    int client = -1;
    int server = -1;
    QByteArray opening;   // the first bytes the workstation sent
    bool silent = false;
    bool held = false;
    QByteArray toServer;  // what the workstation sent while the connection was held
    bool dropping = false;  // the server's answer is being read and dropped
    QByteArray answer;

    void close()
    {
        if (client >= 0)
            ::close(client);
        if (server >= 0)
            ::close(server);
        // With -1 in both, a second close() does nothing and open() answers false.
        client = server = -1;
    }
    bool open() const { return client >= 0; }
};

Relay::Relay(const ConnectionTarget& server) : m_server(server)
{
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The port is left at 0, so the system picks a free one at bind(); getsockname() then tells
    // which.
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), size) != 0
        || ::listen(m_listen, 16) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("the relay cannot listen on the loopback");
    m_port = ntohs(address.sin_port);
    m_wake = ::eventfd(0, EFD_CLOEXEC);
    m_thread = std::thread([this] { run(); });
}

Relay::~Relay()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    const quint64 one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof one);
    // The thread polls both descriptors, so it has to end before they are closed.
    m_thread.join();
    ::close(m_listen);
    ::close(m_wake);
}

ConnectionTarget Relay::target() const
{
    ConnectionTarget t = m_server;
    t.host = QStringLiteral("127.0.0.1");
    t.port = m_port;
    return t;
}

// Call it without the mutex, which it takes itself. Each call gets a number; the thread may take
// up several changes in one pass, so having seen 4 also ends the wait for 3.
void Relay::apply()
{
    std::unique_lock lock(m_mutex);
    const quint64 set = ++m_set;
    const quint64 one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof one);
    m_taken.wait(lock, [&] { return m_seen >= set; });
}

// A silenced connection stays open but is no longer read in either direction, and it stays silent
// for good.
void Relay::silence(const QByteArray& text)
{
    {
        std::lock_guard lock(m_mutex);
        m_silenced << text;
    }
    apply();
}

void Relay::hold(const QByteArray& text)
{
    {
        std::lock_guard lock(m_mutex);
        m_held << text;
    }
    apply();
}

// The bytes kept back have been sent on, or their connection closed, by the time this returns.
void Relay::release(const QByteArray& text)
{
    {
        std::lock_guard lock(m_mutex);
        m_held.removeAll(text);
    }
    apply();
}

void Relay::refuse(const QByteArray& text)
{
    {
        std::lock_guard lock(m_mutex);
        m_refused << text;
    }
    apply();
}

void Relay::admit(const QByteArray& text)
{
    {
        std::lock_guard lock(m_mutex);
        m_refused.removeAll(text);
    }
    apply();
}

int Relay::sessionsRefused()
{
    std::lock_guard lock(m_mutex);
    return m_turnedAway;
}

// The text is taken out again once the matching connections are closed, so a later session with
// the same text gets through.
void Relay::cutOff(const QByteArray& text)
{
    {
        std::lock_guard lock(m_mutex);
        m_cutOff << text;
    }
    apply();
    std::lock_guard lock(m_mutex);
    m_cutOff.removeAll(text);
}

void Relay::cut()
{
    {
        std::lock_guard lock(m_mutex);
        m_cut = true;
    }
    apply();
}

void Relay::reopen()
{
    {
        std::lock_guard lock(m_mutex);
        m_cut = false;
    }
    apply();
}

int Relay::sessionsHeldAtStart()
{
    std::lock_guard lock(m_mutex);
    return m_heldAtStart;
}

void Relay::loseTheAnswerTo(const QByteArray& bytes)
{
    {
        std::lock_guard lock(m_mutex);
        m_loseAnswerTo = bytes;
    }
    apply();
}

// Each pass copies the settings, applies them to the open pipes, reports them as taken, then
// sleeps in poll() until a socket or a wake-up needs it. The mutex is never held during socket
// work.
void Relay::run()
{
    std::vector<Pipe> pipes;
    char buffer[65536];
    for (;;) {
        bool stop = false, cut = false;
        QByteArrayList silenced, held, cutOff, refused;
        quint64 set = 0;
        {
            std::lock_guard lock(m_mutex);
            stop = m_stop;
            cut = m_cut;
            silenced = m_silenced;
            held = m_held;
            cutOff = m_cutOff;
            refused = m_refused;
            set = m_set;
        }
        if (stop)
            break;
        auto holds = [](const QByteArrayList& texts, const Pipe& p) {
            return std::any_of(texts.begin(), texts.end(), [&](const QByteArray& s) { return p.opening.contains(s); });
        };
        for (Pipe& p : pipes) {
            if (cut || holds(cutOff, p))
                p.close();
            p.silent = p.silent || holds(silenced, p);
            p.held = holds(held, p);
            // What was kept back goes out before the client is read again, so the server gets the
            // bytes in their order.
            if (!p.held && !p.toServer.isEmpty() && p.open()) {
                if (!writeAll(p.server, p.toServer.constData(), p.toServer.size()))
                    p.close();
                p.toServer.clear();
            }
        }
        std::erase_if(pipes, [](const Pipe& p) { return !p.open(); });
        {
            // Set only after the pipes were changed: a caller in apply() returns to find its
            // change in force.
            std::lock_guard lock(m_mutex);
            m_seen = set;
        }
        m_taken.notify_all();

        std::vector<pollfd> fds{{m_wake, POLLIN, 0}, {m_listen, POLLIN, 0}};
        std::vector<std::pair<size_t, bool>> owners;  // pipe, and whether the fd is its client's
        for (size_t i = 0; i < pipes.size(); ++i) {
            if (pipes[i].silent || pipes[i].held)
                continue;
            fds.push_back({pipes[i].client, POLLIN, 0});
            owners.emplace_back(i, true);
            fds.push_back({pipes[i].server, POLLIN, 0});
            owners.emplace_back(i, false);
        }
        if (::poll(fds.data(), fds.size(), -1) < 0)
            continue;
        // Reading sets the counter back to zero; left unread, it would make every later poll()
        // return at once.
        if (fds[0].revents) {
            quint64 n = 0;
            [[maybe_unused]] const ssize_t r = ::read(m_wake, &n, sizeof n);
        }
        if (fds[1].revents & POLLIN) {
            const int client = ::accept(m_listen, nullptr, nullptr);
            if (client >= 0) {
                // While cut, a new connection is still accepted, then closed straight away.
                const int server = cut ? -1 : connectTo(m_server);
                if (server < 0) {
                    ::close(client);
                } else {
                    Pipe p;
                    p.client = client;
                    p.server = server;
                    pipes.push_back(p);
                }
            }
        }
        // The first two entries of `fds` are the wake-up and the listener, hence k + 2. Pipes
        // accepted just now sit at the end and closed ones are erased only after this loop, so the
        // indexes still hold.
        for (size_t k = 0; k < owners.size(); ++k) {
            const pollfd& f = fds[k + 2];
            Pipe& p = pipes[owners[k].first];
            if (!f.revents || !p.open() || p.silent)
                continue;
            const ssize_t n = ::recv(f.fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                p.close();
                continue;
            }
            const QByteArray data(buffer, qsizetype(n));
            if (owners[k].second) {
                if (p.opening.size() < kOpeningKept) {
                    p.opening += data;
                    for (const QByteArray& s : silenced)
                        p.silent = p.silent || p.opening.contains(s);
                    if (p.silent)
                        continue;  // the session's start goes no further
                    // The whole opening is searched, not just this chunk, as the text may arrive
                    // in pieces.
                    if (holds(refused, p)) {
                        {
                            std::lock_guard lock(m_mutex);
                            ++m_turnedAway;
                        }
                        p.close();
                        continue;
                    }
                    if (holds(held, p)) {
                        if (!p.held) {
                            std::lock_guard lock(m_mutex);
                            ++m_heldAtStart;
                        }
                        p.held = true;
                        p.toServer += data;  // goes on once released
                        continue;
                    }
                }
                {
                    std::lock_guard lock(m_mutex);
                    // An empty text stands for nothing to lose, since it would be found in any
                    // chunk. Clearing it makes the loss happen once; the query itself still goes
                    // to the server below.
                    if (!m_loseAnswerTo.isEmpty() && data.contains(m_loseAnswerTo)) {
                        m_loseAnswerTo.clear();
                        p.dropping = true;
                    }
                }
                if (!writeAll(p.server, data.constData(), data.size()))
                    p.close();
                continue;
            }
            if (!p.dropping) {
                if (!writeAll(p.client, data.constData(), data.size()))
                    p.close();
                continue;
            }
            // The answer ends with the server's "ready for the next query": once it has come, the
            // server has done the work, and the workstation has heard none of it.
            p.answer += data;
            while (p.answer.size() >= 5) {
                // The length counts its own four bytes but not the type byte before it: a 'Z'
                // message has length 5 and takes 6 bytes. A message not yet complete waits for the
                // next chunk.
                const qsizetype length = qFromBigEndian<quint32>(p.answer.constData() + 1);
                if (p.answer.size() < 1 + length)
                    break;
                const char type = p.answer[0];
                p.answer.remove(0, 1 + length);
                if (type == 'Z') {
                    p.close();
                    break;
                }
            }
        }
        std::erase_if(pipes, [](const Pipe& p) { return !p.open(); });
    }
    for (Pipe& p : pipes)
        p.close();
}
