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
// How long a workstation whose listener was cut off waits before it connects it again.
constexpr qint64 kListenAgainMs = 30000;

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
}

OtherWorkstations::~OtherWorkstations()
{
    m_socket.reset();
    if (m_listener)
        PQfinish(m_listener);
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

Status OtherWorkstations::listen()
{
    m_socket.reset();
    if (m_listener)
        PQfinish(m_listener);
    DbError e;
    m_listener = dbimpl::connectPostgres(m_db.target(), QByteArrayLiteral("listener"), &e);
    if (!m_listener)
        return e;
    const QByteArray name = channel().toUtf8();
    char* quoted = PQescapeIdentifier(m_listener, name.constData(), size_t(name.size()));
    PGresult* res = PQexec(m_listener, QByteArray("LISTEN " + QByteArray(quoted)).constData());
    PQfreemem(quoted);
    const bool ok = PQresultStatus(res) == PGRES_COMMAND_OK;
    PQclear(res);
    if (!ok) {
        e = DbError::make(0, QString::fromUtf8(PQerrorMessage(m_listener)).trimmed(), DbError::Kind::Connection);
        PQfinish(m_listener);
        m_listener = nullptr;
        return e;
    }
    m_socket = std::make_unique<QSocketNotifier>(qintptr(PQsocket(m_listener)), QSocketNotifier::Read);
    connect(m_socket.get(), &QSocketNotifier::activated, this, &OtherWorkstations::readSocket);
    return okStatus();
}

bool OtherWorkstations::live() const
{
    return !m_db.dialect().isPostgres() || m_listener != nullptr;
}

void OtherWorkstations::catchUp()
{
    if (m_db.dialect().isPostgres()) {
        if (m_listener) {
            readSocket();
        } else if (!m_lost.isValid() || m_lost.hasExpired(kListenAgainMs)) {
            // Tried again now and then only: a server out of reach would hold up the window.
            m_lost.start();
            if (listen().ok()) {
                // The notices sent while the listener was gone are lost: everything kept is read again.
                m_lost.invalidate();
                m_db.notices().heardEverything();
            }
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
    if (!PQconsumeInput(m_listener)) {
        // The server went away: the listener is made again at a later look.
        m_socket.reset();
        PQfinish(m_listener);
        m_listener = nullptr;
        m_lost.start();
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
