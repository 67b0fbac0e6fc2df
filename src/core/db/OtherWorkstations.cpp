#include "core/db/OtherWorkstations.h"

#include "core/db/Database.h"
#include "core/db/NativePostgres.h"

#include <QSocketNotifier>

#include <cerrno>
#include <poll.h>
#include <utility>

namespace {

// How many notices the SQLite log keeps: a workstation that has not looked for longer (asleep,
// or the log trimmed under it) reads every kept list again instead.
constexpr qint64 kLogKept = 1000;
// How often a SQLite workstation looks at the log while it is idle, besides before each use of a
// kept list.
constexpr int kPollMs = 1000;
// The listener's question to the server: any answer at all says that the server still hears it.
constexpr const char* kQuestion = "SELECT 1";

// A notifier is let go of later: it may be the one whose signal is being answered.
void letGo(std::unique_ptr<QSocketNotifier>& notifier)
{
    if (!notifier)
        return;
    notifier->setEnabled(false);
    notifier.release()->deleteLater();
}

// SQLite has no server to notify (its notices go to the log): its text only keeps the statement
// valid on both engines.
const NamedQuery NotifyOthers{"ChangeNoticeCmd", "notify", "SELECT ?, ?",
                              "SELECT pg_notify(CAST(? AS TEXT), CAST(? AS TEXT))"};
const NamedQuery DataVersion{"ChangeNoticeCmd", "data version", "PRAGMA data_version", "SELECT 0"};
const NamedQuery LogNotice{"ChangeNoticeCmd", "log", "INSERT INTO change_log (Notice) VALUES (?) RETURNING id"};
const NamedQuery TrimLog{"ChangeNoticeCmd", "trim", "DELETE FROM change_log WHERE id <= ?"};
const NamedQuery LogSince{"ChangeNoticeCmd", "since", "SELECT id, Notice FROM change_log WHERE id > ? ORDER BY id"};
const NamedQuery LogStart{"ChangeNoticeCmd", "start", "SELECT COALESCE(MIN(id), 0), COALESCE(MAX(id), 0) FROM change_log"};

}  // namespace

OtherWorkstations::OtherWorkstations(Database& db) : m_db(db)
{
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &OtherWorkstations::catchUp);
    m_answerDue.setSingleShot(true);
    m_again.setSingleShot(true);
    connect(&m_check, &QTimer::timeout, this, &OtherWorkstations::ask);
    connect(&m_answerDue, &QTimer::timeout, this, [this] {
        if (m_connecting)
            giveUpConnecting();
        else
            unanswered();
    });
    connect(&m_again, &QTimer::timeout, this, &OtherWorkstations::connectAgain);
    checksChanged();
}

OtherWorkstations::~OtherWorkstations()
{
    m_socket.reset();
    m_connectingSocket.reset();
    if (m_listener)
        PQfinish(m_listener);
    if (m_connecting)
        PQfinish(m_connecting);
}

void OtherWorkstations::checksChanged()
{
    const ServerChecks& checks = m_db.serverChecks();
    m_check.setInterval(checks.checkEveryMs);
    m_answerDue.setInterval(checks.answerWithinMs);
    m_again.setInterval(checks.tryAgainMs);
}

// One channel per schema: the workstations of one set of books hear one another only.
QString OtherWorkstations::channel() const
{
    const QString schema = m_db.target().schemaName;
    return schema.isEmpty() ? QStringLiteral("orvanta_changes") : QStringLiteral("orvanta_changes_") + schema;
}

Status OtherWorkstations::start()
{
    if (m_db.dialect().isPostgres())
        return listen();
    auto r = m_db.select(LogStart);
    if (!r)
        return r.error();
    m_seen = r->rows.value(0).value(1).toLongLong();
    auto v = m_db.scalar(DataVersion);
    if (!v)
        return v.error();
    m_dataVersion = v->toLongLong();
    m_poll.start();
    return okStatus();
}

QByteArray OtherWorkstations::listenText(pg_conn* conn) const
{
    const QByteArray name = channel().toUtf8();
    char* quoted = PQescapeIdentifier(conn, name.constData(), size_t(name.size()));
    const QByteArray text = "LISTEN " + QByteArray(quoted);
    PQfreemem(quoted);
    return text;
}

// The listener of the start, made while the program starts: waited for.
Status OtherWorkstations::listen()
{
    DbError e;
    pg_conn* listener = dbimpl::connectPostgres(m_db.target(), QByteArrayLiteral("listener"), &e);
    if (!listener)
        return e;
    PGresult* res = PQexec(listener, listenText(listener).constData());
    const bool ok = PQresultStatus(res) == PGRES_COMMAND_OK;
    PQclear(res);
    if (!ok) {
        e = DbError::make(0, QString::fromUtf8(PQerrorMessage(listener)).trimmed(), DbError::Kind::Connection);
        PQfinish(listener);
        return e;
    }
    watch(listener);
    return okStatus();
}

bool OtherWorkstations::live() const
{
    return !m_db.dialect().isPostgres() || (m_listener != nullptr && !m_missed && !overdue());
}

void OtherWorkstations::catchUp()
{
    if (m_db.dialect().isPostgres()) {
        if (m_listener)
            readSocket();
        if (!m_listener) {
            // Begun now rather than at the next try, and never waited for.
            connectAgain();
            return;
        }
        if (m_missed && m_db.transactionDepth() == 0) {
            // The lists are never read on a session known gone: it is made again first (and its
            // loss told), or they wait, and are read where they are used meanwhile.
            if (!m_db.sessionReady())
                return;
            if (m_missed)  // not read already while its user was being told
                catchUpEverything();
        }
        return;
    }
    // Inside a transaction the log is this work's own view: it is read once the work is over.
    if (m_db.transactionDepth() == 0)
        readLog();
}

void OtherWorkstations::readSocket()
{
    if (!m_listener)
        return;
    const bool read = PQconsumeInput(m_listener);
    if (read)
        PQisBusy(m_listener);  // what came is taken in: a farewell of the server's too
    if (!read || m_farewell) {
        // The server went away: the listener is made again in the background.
        lose();
        return;
    }
    answered();
    if (m_missed || m_db.sessionLost()) {
        // Everything is read again once this workstation's own session is sound: what came now
        // is part of it.
        m_missed = true;
        m_arrived.clear();
        while (PGnotify* n = PQnotifies(m_listener))
            PQfreemem(n);
        return;
    }
    takeArrived();
    // Everything read at once is one announcement: each kept list and each window reads once
    // for all of it.
    if (!m_arrived.isEmpty())
        m_db.notices().heard(std::exchange(m_arrived, {}));
}

void OtherWorkstations::takeArrived()
{
    auto* own = static_cast<PGconn*>(m_db.engineHandle());
    const int mine = own ? PQbackendPID(own) : 0;
    while (PGnotify* n = PQnotifies(m_listener)) {
        const QString notice = QString::fromUtf8(n->extra);
        const bool fromHere = n->be_pid == mine;
        PQfreemem(n);
        // This workstation's own work was announced here as it committed.
        if (!fromHere)
            m_arrived << notice;
    }
}

void OtherWorkstations::awaitNotices(int count)
{
    // On SQLite the log holds every notice until the next look reads them all.
    while (m_listener && m_arrived.size() < count) {
        pollfd socket{PQsocket(m_listener), POLLIN, 0};
        if (::poll(&socket, 1, -1) < 0 && errno != EINTR)
            return;
        if (!PQconsumeInput(m_listener))
            return;  // lost: the next look finds it so
        takeArrived();
    }
}

void OtherWorkstations::readLog()
{
    auto v = m_db.scalar(DataVersion);
    if (!v)
        return;
    if (v->toLongLong() == m_dataVersion)
        return;  // no other connection has committed since the last look
    m_dataVersion = v->toLongLong();
    auto r = m_db.select(LogSince, {m_seen});
    if (!r || r->isEmpty())
        return;
    if (r->rows[0][0].toLongLong() > m_seen + 1) {
        // Entries were trimmed before this workstation read them.
        m_seen = r->rows.last()[0].toLongLong();
        m_own.clear();
        m_db.notices().heardEverything();
        return;
    }
    // Every entry since the last look is one announcement, however many there are.
    QStringList notices;
    for (const auto& row : r->rows) {
        const qint64 id = row[0].toLongLong();
        m_seen = id;
        if (!m_own.remove(id))
            notices << row[1].toString();
    }
    if (!notices.isEmpty())
        m_db.notices().heard(notices);
}

Status OtherWorkstations::tell(const QString& notice)
{
    if (m_db.dialect().isPostgres()) {
        auto r = m_db.select(NotifyOthers, {channel(), notice});
        return r ? okStatus() : Status(r.error());
    }
    auto id = m_db.insert(LogNotice, {notice});
    if (!id)
        return id.error();
    m_own.insert(*id);
    if (*id > kLogKept)
        if (auto t = m_db.exec(TrimLog, {*id - kLogKept}); !t)
            return t.error();
    return okStatus();
}

// ---------------------------------------------------------------- the listener's health

void OtherWorkstations::watch(pg_conn* listener)
{
    m_listener = listener;
    dbimpl::keepFarewell(m_listener, &m_farewell);
    // The questions asked on it never wait for the network.
    PQsetnonblocking(m_listener, 1);
    m_socket = std::make_unique<QSocketNotifier>(qintptr(PQsocket(m_listener)), QSocketNotifier::Read);
    connect(m_socket.get(), &QSocketNotifier::activated, this, &OtherWorkstations::readSocket);
    m_asked.invalidate();
    m_check.start();
}

bool OtherWorkstations::overdue() const
{
    return m_asked.isValid() && m_asked.hasExpired(m_db.serverChecks().answerWithinMs);
}

// A listener hears nothing from a server or a network gone silent, and may never be told so:
// a question now and then that goes unanswered tells it.
void OtherWorkstations::ask()
{
    if (!m_listener)
        return;
    if (m_missed && m_db.transactionDepth() == 0 && !m_db.sessionLost())
        catchUpEverything();  // the session was made again by a work since the listener came back
    if (m_asked.isValid()) {
        if (overdue())
            unanswered();
        return;
    }
    if (!PQsendQuery(m_listener, kQuestion) || PQflush(m_listener) < 0) {
        lose();
        return;
    }
    m_asked.start();
    m_answerDue.start();
}

void OtherWorkstations::answered()
{
    while (m_asked.isValid() && !PQisBusy(m_listener)) {
        PGresult* r = PQgetResult(m_listener);
        if (!r) {
            m_asked.invalidate();
            m_answerDue.stop();
            return;
        }
        PQclear(r);
    }
}

// The question's time is up: an answer that came while the window was busy still counts.
void OtherWorkstations::unanswered()
{
    if (!m_asked.isValid())
        return;
    readSocket();
    if (m_listener && m_asked.isValid())
        lose();
}

void OtherWorkstations::lose()
{
    letGo(m_socket);
    if (m_listener)
        PQfinish(m_listener);
    m_listener = nullptr;
    m_asked.invalidate();
    m_answerDue.stop();
    m_check.stop();
    // What was sent from now on until the listener is back never reaches this workstation.
    m_missed = true;
    if (!m_connecting)
        m_again.start();
}

// Made again without waiting for the server: each step of the connection is taken when its
// socket is ready. A server that takes the connection and then says nothing is given up when an
// answer to a question would be overdue, and tried again later.
void OtherWorkstations::connectAgain()
{
    if (m_listener || m_connecting)
        return;
    m_again.stop();
    DbError e;
    m_connecting = dbimpl::startConnectingPostgres(m_db.target(), QByteArrayLiteral("listener"), &e);
    if (!m_connecting) {
        m_again.start();
        return;
    }
    m_listenAsked = false;
    m_listenRefused = false;
    m_answerDue.start();
    connectingStep(PGRES_POLLING_WRITING);
}

void OtherWorkstations::connectingStep(int polling)
{
    auto waitFor = [this](QSocketNotifier::Type type) {
        const qintptr socket = PQsocket(m_connecting);
        if (socket < 0) {
            giveUpConnecting();
            return;
        }
        if (m_connectingSocket && m_connectingSocket->socket() == socket && m_connectingSocket->type() == type)
            return;
        letGo(m_connectingSocket);
        m_connectingSocket = std::make_unique<QSocketNotifier>(socket, type);
        connect(m_connectingSocket.get(), &QSocketNotifier::activated, this, &OtherWorkstations::connectingActivity);
    };
    switch (PostgresPollingStatusType(polling)) {
    case PGRES_POLLING_READING:
        waitFor(QSocketNotifier::Read);
        return;
    case PGRES_POLLING_WRITING:
        waitFor(QSocketNotifier::Write);
        return;
    case PGRES_POLLING_OK:
        PQsetnonblocking(m_connecting, 1);
        if (!PQsendQuery(m_connecting, listenText(m_connecting).constData()) || PQflush(m_connecting) < 0) {
            giveUpConnecting();
            return;
        }
        m_listenAsked = true;
        waitFor(QSocketNotifier::Read);
        return;
    default:
        giveUpConnecting();
        return;
    }
}

void OtherWorkstations::connectingActivity()
{
    if (!m_connecting)
        return;
    if (!m_listenAsked) {
        connectingStep(PQconnectPoll(m_connecting));
        return;
    }
    if (!PQconsumeInput(m_connecting)) {
        giveUpConnecting();
        return;
    }
    while (!PQisBusy(m_connecting)) {
        PGresult* r = PQgetResult(m_connecting);
        if (!r) {
            if (m_listenRefused)
                giveUpConnecting();
            else
                listening();
            return;
        }
        m_listenRefused = m_listenRefused || PQresultStatus(r) != PGRES_COMMAND_OK;
        PQclear(r);
    }
}

void OtherWorkstations::giveUpConnecting()
{
    letGo(m_connectingSocket);
    if (m_connecting)
        PQfinish(m_connecting);
    m_connecting = nullptr;
    m_answerDue.stop();
    m_again.start();
}

void OtherWorkstations::listening()
{
    letGo(m_connectingSocket);
    pg_conn* listener = m_connecting;
    m_connecting = nullptr;
    m_answerDue.stop();
    watch(listener);
    m_db.serverAnswers();
    // A session of this workstation's own that the server ended meanwhile is made again by the
    // next look or work, which tells its user; until then the lists wait for it.
    if (m_db.transactionDepth() == 0 && !m_db.sessionLost())
        catchUpEverything();
}

void OtherWorkstations::catchUpEverything()
{
    // The notices sent while the listener was gone are lost: everything kept is read again.
    m_missed = false;
    m_arrived.clear();  // read again with everything else
    m_db.notices().heardEverything();
}
