#include "core/db/NativePostgres.h"

#include "core/db/ConnectBound.h"
#include "core/db/Schema.h"
#include "core/db/ValueTable.h"
#include "core/db/Values.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <cerrno>
#include <optional>
#include <poll.h>

namespace dbimpl {

namespace {

// The server's numbers of the types read here. Types an extension makes (the schema's citext)
// are numbered from FirstNormal on, differently in each database: their values are text.
enum : Oid {
    Bool = 16, Bytea = 17, Int8 = 20, Int2 = 21, Int4 = 23, Text = 25, ObjectId = 26, Float4 = 700,
    Float8 = 701, BpChar = 1042, VarChar = 1043, Date = 1082, Time = 1083, Timestamp = 1114,
    TimestampTz = 1184, Numeric = 1700, FirstNormal = 16384
};

bool isText(Oid type) { return type == Text || type == BpChar || type == VarChar || type >= FirstNormal; }

// A whole number's text, as the server writes it: a sign and digits.
qint64 wholeOf(const char* t)
{
    const bool negative = *t == '-';
    quint64 n = 0;
    for (t += negative ? 1 : 0; *t >= '0' && *t <= '9'; ++t)
        n = n * 10 + quint64(*t - '0');
    return negative ? qint64(0 - n) : qint64(n);
}

// "-1234.5000": an amount column's text in the form value() gives it, in ten-thousandths.
bool amountOf(const char* t, int size, qint64* units)
{
    int i = t[0] == '-' ? 1 : 0;
    const int point = size - 5;
    // Fourteen whole digits at most, so that the ten-thousandths fit.
    if (point <= i || point - i > 14 || t[point] != '.')
        return false;
    qint64 n = 0;
    for (int k = i; k < size; ++k) {
        if (k == point)
            continue;
        if (t[k] < '0' || t[k] > '9')
            return false;
        n = n * 10 + (t[k] - '0');
    }
    if (i && n == 0)
        return false;
    *units = i ? -n : n;
    return true;
}

// A timestamp's text as its wall-clock digits: "yyyy-MM-dd HH:mm:ss", with a fraction of a
// second (kept to the millisecond) or an offset after it.
std::optional<sqlvalue::WallClock> wallClockOf(const char* t, int size)
{
    if (size <= 19)
        return sqlvalue::parseWallClock(t, size);
    auto w = sqlvalue::parseWallClock(t, 19);
    if (!w || t[19] != '.')
        return w;
    int ms = 0, digits = 0;
    for (int k = 20; k < size && t[k] >= '0' && t[k] <= '9'; ++k, ++digits)
        if (digits < 3)
            ms = ms * 10 + (t[k] - '0');
    for (; digits < 3; ++digits)
        ms *= 10;
    w->msecs += ms;
    return w;
}

QVariant realOf(const char* t, int size)
{
    bool ok = false;
    const double x = QByteArray::fromRawData(t, size).toDouble(&ok);
    if (ok)
        return QVariant(x);
    if (qstricmp(t, "NaN") == 0)
        return QVariant(std::numeric_limits<double>::quiet_NaN());
    if (qstricmp(t, "Infinity") == 0)
        return QVariant(std::numeric_limits<double>::infinity());
    if (qstricmp(t, "-Infinity") == 0)
        return QVariant(-std::numeric_limits<double>::infinity());
    return QVariant();
}

QByteArray realText(double x)
{
    if (std::isnan(x))
        return QByteArrayLiteral("NaN");
    if (std::isinf(x))
        return x > 0 ? QByteArrayLiteral("Infinity") : QByteArrayLiteral("-Infinity");
    return QByteArray::number(x, 'g', QLocale::FloatingPointShortest);
}

// The server's warnings go to the error report of the statement that caused them, not to stderr.
void quietNotices(void*, const char*) {}

QString trimmed(const char* message) { return QString::fromUtf8(message).trimmed(); }

}  // namespace

QByteArray serverMarkers(const QString& sql, int* count)
{
    QString out;
    out.reserve(sql.size() + 16);
    int n = 0;
    QChar quote;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('?')) {
            out += QLatin1Char('$') + QString::number(++n);
            continue;
        }
        out += c;
    }
    *count = n;
    return out.toUtf8();
}

// ---------------------------------------------------------------- one run

PgRun::PgRun(PgResult result, std::shared_ptr<PgStatement> st) : m_res(std::move(result)), m_st(std::move(st))
{
    m_rows = PQntuples(m_res.get());
    if (!m_st->columnsRead) {
        const int n = PQnfields(m_res.get());
        for (int i = 0; i < n; ++i) {
            m_st->columns << schema::canonicalColumn(QString::fromUtf8(PQfname(m_res.get(), i)));
            m_st->types.push_back(PQftype(m_res.get(), i));
        }
        m_st->columnsRead = true;
    }
}

// The forms of the value table, as the rows of the other engine read.
QVariant PgRun::value(int i) const
{
    const PGresult* res = m_res.get();
    if (PQgetisnull(res, m_row, i))
        return QVariant();
    const char* t = PQgetvalue(res, m_row, i);
    const int size = PQgetlength(res, m_row, i);
    switch (type(i)) {
    case Bool:
        // A condition read as a column, as SQLite gives it.
        return QVariant(qint64(t[0] == 't' ? 1 : 0));
    case Int2:
    case Int4:
    case Int8:
    case ObjectId:
        return QVariant(wholeOf(t));
    case Numeric:
        // Exact: an amount is its decimal text, never a double.
        return QVariant(QString::fromLatin1(t, size));
    case Float4:
    case Float8:
        return realOf(t, size);
    case Date:
        return QVariant(QDate::fromString(QString::fromLatin1(t, size), Qt::ISODate));
    case Time:
        return QVariant(QTime::fromString(QString::fromLatin1(t, size), Qt::ISODate));
    case Timestamp:
    case TimestampTz:
        // The stored digits in local time, whatever zone the server would name.
        if (auto w = wallClockOf(t, size))
            return QVariant(w->toDateTime());
        return QVariant(QString::fromLatin1(t, size));
    case Bytea: {
        size_t n = 0;
        unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(t), &n);
        if (!raw)
            return QVariant();
        QByteArray b(reinterpret_cast<const char*>(raw), qsizetype(n));
        PQfreemem(raw);
        return QVariant(b);
    }
    default:
        return QVariant(sqlvalue::fromStoredUtf8(t, size));
    }
}

QString PgRun::text(int i) const
{
    const PGresult* res = m_res.get();
    if (PQgetisnull(res, m_row, i))
        return QString();
    const Oid oid = type(i);
    const char* t = PQgetvalue(res, m_row, i);
    const int size = PQgetlength(res, m_row, i);
    if (isText(oid))
        return sqlvalue::fromStoredUtf8(t, size);
    switch (oid) {
    case Int2:
    case Int4:
    case Int8:
    case Numeric:
        return QString::fromLatin1(t, size);
    case Date:
    case Timestamp:
        // Already the stored form; one with a fraction of a second drops it below.
        if (size == 10 || size == 19)
            return QString::fromLatin1(t, size);
        break;
    default:
        break;
    }
    return Run::text(i);
}

// Each column of the kinds the lists read straight from the result's text; anything else
// through value(). `c` comes in as a Null cell or as the cell of an earlier row (its `other` is
// then left as it was unless this one needs it), so a long list builds no value for a cell.
void PgRun::fill(int i, TypedCell& c) const
{
    using Kind = TypedCell::Kind;
    const PGresult* res = m_res.get();
    c.kind = Kind::Null;
    if (PQgetisnull(res, m_row, i))
        return;
    const char* text = PQgetvalue(res, m_row, i);
    const int size = PQgetlength(res, m_row, i);
    const Oid oid = type(i);
    if (isText(oid)) {
        c.kind = Kind::Text;
        c.utf8 = text;
        c.size = size;
        return;
    }
    switch (oid) {
    case Int2:
    case Int4:
    case Int8:
        c.kind = Kind::Whole;
        c.number = wholeOf(text);
        return;
    case Numeric:
        if (amountOf(text, size, &c.number)) {
            c.kind = Kind::Amount;
            return;
        }
        break;
    case Timestamp:
        if (auto w = sqlvalue::parseWallClock(text, size)) {
            c.kind = Kind::DateTime;
            c.clock = *w;
            return;
        }
        break;
    default:
        break;
    }
    c.other = value(i);
    if (c.other.isValid() && !c.other.isNull())
        c.kind = Kind::Other;
}

TypedCell PgRun::cell(int i) const
{
    TypedCell c;
    fill(i, c);
    return c;
}

void PgRun::readCells(TypedCell* cells, int n) const
{
    for (int i = 0; i < n; ++i)
        fill(i, cells[i]);
}

qint64 PgRun::rowsAffected() const { return std::strtoll(PQcmdTuples(m_res.get()), nullptr, 10); }

// ---------------------------------------------------------------- the connection

PostgresBackend::PostgresBackend(const ConnectionTarget& target)
    : m_target(target), m_cache(Database::kStatementCacheSize)
{
}

PostgresBackend::~PostgresBackend() { close(); }

namespace {

void heardOutsideStatements(void* farewell, const PGresult* res)
{
    const char* severity = PQresultErrorField(res, PG_DIAG_SEVERITY_NONLOCALIZED);
    if (severity && (qstrcmp(severity, "FATAL") == 0 || qstrcmp(severity, "PANIC") == 0))
        *static_cast<bool*>(farewell) = true;
}

}  // namespace

void keepFarewell(PGconn* conn, bool* farewell)
{
    *farewell = false;
    PQsetNoticeReceiver(conn, heardOutsideStatements, farewell);
}

void PostgresBackend::adopt(PGconn* conn)
{
    m_conn = conn;
    keepFarewell(m_conn, &m_farewell);
}

Status PostgresBackend::open(bool, bool* created)
{
    if (created)
        *created = false;
    if (m_conn)
        return okStatus();
    DbError e;
    PGconn* conn = m_bound ? connectBounded(&e) : connectPostgres(m_target, QByteArray(), &e);
    if (!conn)
        return e;
    adopt(conn);
    // A reader is let go of in the middle of a statement (its list not wanted any more, the
    // program's exit): the server is to end the statement once the session is gone, rather than
    // run it to its end for nobody. It looks for a gone client between statements only, unless
    // asked to look while one runs; servers before 14 cannot be asked, nor one on a system that
    // cannot tell (Windows), which refuses the setting: the refusal is let pass, the reader reads
    // all the same. Sent with the first statement, at no round trip of its own.
    if (m_bound && PQserverVersion(m_conn) >= 140000)
        m_held.push_back(QByteArrayLiteral("DO $$BEGIN SET client_connection_check_interval = 1000; "
                                           "EXCEPTION WHEN OTHERS THEN NULL; END$$"));
    return okStatus();
}

namespace {

// Waits for `fd` to be ready for `events`, for the bound's wake, or for the bound's silence to pass:
// 1 ready, 0 silent, -1 stopped.
int waitBounded(const WaitBound& bound, int fd, short events)
{
    for (;;) {
        pollfd p[2] = {{fd, events, 0}, {bound.wakeDescriptor(), POLLIN, 0}};
        const int n = ::poll(p, bound.wakeDescriptor() >= 0 ? 2 : 1, bound.silenceMs() > 0 ? bound.silenceMs() : -1);
        if (bound.stopped())
            return -1;
        if (n < 0 && errno == EINTR)
            continue;
        return n == 0 ? 0 : 1;
    }
}

DbError boundError(const WaitBound& bound, int ready)
{
    return DbError::make(0, ready < 0 ? WaitBound::stoppedText() : WaitBound::silenceText(bound.silenceMs()),
                         DbError::Kind::Connection);
}

}  // namespace

PGconn* PostgresBackend::connectBounded(DbError* error)
{
    // A reader of its workstation, not a workstation of its own.
    PGconn* conn = startConnectingPostgres(m_target, QByteArrayLiteral("reader"), error);
    if (!conn)
        return nullptr;
    for (PostgresPollingStatusType st = PGRES_POLLING_WRITING;;) {
        if (st == PGRES_POLLING_OK)
            return conn;
        if (st == PGRES_POLLING_FAILED) {
            *error = DbError::make(0, trimmed(PQerrorMessage(conn)), DbError::Kind::Connection);
            PQfinish(conn);
            return nullptr;
        }
        const int ready = waitBounded(*m_bound, PQsocket(conn), st == PGRES_POLLING_READING ? POLLIN : POLLOUT);
        if (ready <= 0) {
            *error = boundError(*m_bound, ready);
            PQfinish(conn);
            return nullptr;
        }
        st = PQconnectPoll(conn);
    }
}

bool PostgresBackend::awaitAnswer(DbError* error)
{
    if (!m_bound)
        return true;
    while (m_conn && PQisBusy(m_conn)) {
        const int ready = waitBounded(*m_bound, PQsocket(m_conn), POLLIN);
        if (ready <= 0) {
            *error = boundError(*m_bound, ready);
            // What the session was answering is not wanted any more, and the session cannot be
            // used before the answer has come: it is let go.
            close();
            return false;
        }
        if (!PQconsumeInput(m_conn))
            return true;  // the failure comes with the result
    }
    return true;
}

Result<PgResult> PostgresBackend::answerOf(const std::function<int()>& send, const std::function<PGresult*()>& blocking)
{
    if (!m_bound)
        return PgResult(blocking());
    if (!send())
        return failure(nullptr);
    return boundedResult();
}

Result<PgResult> PostgresBackend::boundedResult()
{
    PgResult first;
    for (;;) {
        DbError e;
        if (!awaitAnswer(&e))
            return e;
        PGresult* r = PQgetResult(m_conn);
        if (!r)
            break;
        if (!first)
            first.reset(r);
        else
            PQclear(r);
    }
    return first;
}

namespace {

// What libpq is given to open a session of the program: the texts, and the keys and values that
// point into them.
struct SessionParameters {
    QByteArray host, port, dbname, user, applicationName, options;
    std::vector<const char*> keys, values;
};

bool sessionParameters(const ConnectionTarget& target, const QByteArray& role, SessionParameters& p, DbError* error)
{
    // Settings every session starts with, sent with the connection itself: warnings only, dates
    // in ISO form, and a schema of its own for tests and tools. A session made again after the
    // server went away gets them the same way.
    p.options = QByteArrayLiteral("-c client_min_messages=warning -c datestyle=ISO");
    if (!target.schemaName.isEmpty()) {
        static const QRegularExpression ident(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
        if (!ident.match(target.schemaName).hasMatch()) {
            *error = DbError::make(0, QStringLiteral("Not a schema name: %1").arg(target.schemaName));
            return false;
        }
        p.options += " -c search_path=" + target.schemaName.toLatin1() + ",public";
    }
    p.host = target.host.toUtf8();
    p.port = QByteArray::number(target.port);
    p.dbname = target.databaseName.toUtf8();
    p.user = target.userName.toUtf8();
    // The program's sessions carry its name, so that an upgrade can count the workstations still
    // connected; those of a schema of its own (tests, tools) carry the schema too, and count only
    // among themselves. A session with a role of its own (a workstation's listener) is not
    // counted: its workstation is, by its main session; nor is one that reads a list aside.
    p.applicationName = target.schemaName.isEmpty() ? QByteArrayLiteral("orvanta")
                                                    : "orvanta:" + target.schemaName.toLatin1();
    if (!role.isEmpty())
        p.applicationName += " " + role;
    // The password comes from where libpq looks for it (~/.pgpass, PGPASSWORD), never from here.
    // A server that goes away without a word (its host lost, a firewall or a VPN that drops the
    // connection) is found by the system within half a minute, rather than after the quarter of an
    // hour its defaults take: an idle session is probed after 10 s, every 5 s, three times; data
    // sent and not acknowledged for 25 s ends the session.
    static const QByteArray kConnectBound = QByteArray::number(kConnectBoundSeconds);
    p.keys = {"host", "port", "dbname", "connect_timeout", "application_name", "client_encoding", "options",
              "keepalives", "keepalives_idle", "keepalives_interval", "keepalives_count", "tcp_user_timeout"};
    p.values = {p.host.constData(), p.port.constData(), p.dbname.constData(), kConnectBound.constData(),
                p.applicationName.constData(), "UTF8", p.options.constData(), "1", "10", "5", "3", "25000"};
    if (!p.user.isEmpty()) {
        p.keys.push_back("user");
        p.values.push_back(p.user.constData());
    }
    p.keys.push_back(nullptr);
    p.values.push_back(nullptr);
    return true;
}

}  // namespace

PGconn* connectPostgres(const ConnectionTarget& target, const QByteArray& role, DbError* error)
{
    SessionParameters p;
    if (!sessionParameters(target, role, p, error))
        return nullptr;
    PGconn* conn = PQconnectdbParams(p.keys.data(), p.values.data(), 0);
    if (!conn) {
        *error = DbError::make(0, QStringLiteral("Out of memory while connecting."), DbError::Kind::Connection);
        return nullptr;
    }
    if (PQstatus(conn) != CONNECTION_OK) {
        *error = DbError::make(0, trimmed(PQerrorMessage(conn)), DbError::Kind::Connection);
        PQfinish(conn);
        return nullptr;
    }
    PQsetNoticeProcessor(conn, quietNotices, nullptr);
    return conn;
}

PGconn* startConnectingPostgres(const ConnectionTarget& target, const QByteArray& role, DbError* error)
{
    SessionParameters p;
    if (!sessionParameters(target, role, p, error))
        return nullptr;
    PGconn* conn = PQconnectStartParams(p.keys.data(), p.values.data(), 0);
    if (!conn) {
        *error = DbError::make(0, QStringLiteral("Out of memory while connecting."), DbError::Kind::Connection);
        return nullptr;
    }
    if (PQstatus(conn) == CONNECTION_BAD) {
        *error = DbError::make(0, trimmed(PQerrorMessage(conn)), DbError::Kind::Connection);
        PQfinish(conn);
        return nullptr;
    }
    PQsetNoticeProcessor(conn, quietNotices, nullptr);
    return conn;
}

Status PostgresBackend::renew()
{
    DbError e;
    PGconn* conn = connectPostgres(m_target, QByteArray(), &e);
    if (!conn)
        return e;
    // What the old session held (its prepared statements, held text) went with it.
    close();
    adopt(conn);
    return okStatus();
}

bool PostgresBackend::ended()
{
    if (!m_conn)
        return false;
    // A session the server ended while it was idle has its last words waiting on the socket (the
    // server's farewell, then the end of the stream): what waits is read, as far as it goes now.
    // A session with nothing waiting counts as alive until a statement finds otherwise.
    for (int look = 0; look < 8 && PQstatus(m_conn) == CONNECTION_OK && !m_farewell; ++look) {
        pollfd p{PQsocket(m_conn), POLLIN, 0};
        if (p.fd < 0 || ::poll(&p, 1, 0) <= 0)
            break;
        if (!PQconsumeInput(m_conn))
            break;
        PQisBusy(m_conn);  // reads what came: a farewell reaches heard()
    }
    return PQstatus(m_conn) == CONNECTION_BAD || m_farewell;
}

// The server forgets a session's prepared statements when the session ends: none is let go.
void PostgresBackend::close()
{
    m_cache.clear();
    m_held.clear();
    m_retired.clear();
    if (m_conn) {
        PQfinish(m_conn);
        m_conn = nullptr;
    }
}

DbError PostgresBackend::failure(const PGresult* res) const
{
    static const Dialect dialect(Engine::PostgreSQL);
    if (res && PQresultStatus(res) == PGRES_EMPTY_QUERY)
        return nothingToRun();
    const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    const char* primary = res ? PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const QString code = QString::fromLatin1(state);
    QString text = primary ? trimmed(primary) : res ? trimmed(PQresultErrorMessage(res)) : QString();
    if (text.isEmpty() && m_conn)
        text = trimmed(PQerrorMessage(m_conn));
    DbError e;
    bool numeric = false;
    const qint64 n = code.toLongLong(&numeric);
    e.number = numeric ? n : 0;
    e.description = numeric || code.isEmpty() ? text : QStringLiteral("[%1] %2").arg(code, text);
    e.kind = dialect.classify(code, text);
    if (e.kind == DbError::Kind::Busy)
        e.description = DbError::busyText();
    // libpq knows a lost connection even when the server sent no code.
    if (e.kind == DbError::Kind::Other && (!m_conn || PQstatus(m_conn) == CONNECTION_BAD))
        e.kind = DbError::Kind::Connection;
    return e;
}

void PostgresBackend::retire(const std::shared_ptr<PgStatement>& st)
{
    if (st)
        m_retired.push_back(st->name);
}

void PostgresBackend::outsideTransaction()
{
    if (m_retired.empty() || !m_conn || PQtransactionStatus(m_conn) != PQTRANS_IDLE)
        return;
    QByteArray sql;
    for (const QByteArray& name : m_retired)
        sql += "DEALLOCATE " + name + ';';
    m_retired.clear();
    PQclear(PQexec(m_conn, sql.constData()));
}

std::shared_ptr<PgStatement> PostgresBackend::made(const QString& sql)
{
    auto st = std::make_shared<PgStatement>();
    st->name = "orv" + QByteArray::number(++m_named);
    st->text = serverMarkers(sql, &st->parameters);
    return st;
}

Result<std::unique_ptr<Run>> PostgresBackend::run(const QString& sql, const QVariantList& params)
{
    if (!m_conn)
        return DbError::make(0, QStringLiteral("The database is not open."), DbError::Kind::Connection);
    std::shared_ptr<PgStatement> st = m_cache.find(sql);
    const bool kept = st != nullptr;
    if (!kept)
        st = made(sql);
    if (params.size() != st->parameters)
        return DbError::make(0, QStringLiteral("The statement takes %1 values; %2 were given.")
                                    .arg(st->parameters)
                                    .arg(params.size()));
    // Values go as text the server reads by the parameter's type; bytes as they are.
    std::vector<QByteArray> data(size_t(params.size()));
    std::vector<const char*> values(size_t(params.size()), nullptr);
    std::vector<int> lengths(size_t(params.size()), 0), formats(size_t(params.size()), 0);
    for (int i = 0; i < params.size(); ++i) {
        const QVariant v = dbvalue::bindable(params[i]);
        const size_t k = size_t(i);
        switch (v.typeId()) {
        case QMetaType::LongLong:
            data[k] = QByteArray::number(v.toLongLong());
            break;
        case QMetaType::Double:
            data[k] = realText(v.toDouble());
            break;
        case QMetaType::QByteArray:
            data[k] = v.toByteArray();
            formats[k] = 1;
            break;
        case QMetaType::QString:
            data[k] = v.toString().toUtf8();
            break;
        default:
            continue;  // Null
        }
        // A text's bytes end with a NUL of their own; bytes of an empty array need a pointer too.
        values[k] = data[k].isNull() ? "" : data[k].constData();
        lengths[k] = int(data[k].size());
    }
    bool prepared = kept;
    Result<PgResult> r = pipelined(*st, !kept, values, lengths, formats, &prepared);
    if (!kept && prepared)
        retire(m_cache.insert(sql, st));
    if (!r) {
        DbError e = r.error();
        // A table changed under a kept statement ("cached plan must not change result type"):
        // the next run prepares it again.
        if (kept && e.description.contains(QLatin1String("cached plan"), Qt::CaseInsensitive))
            retire(m_cache.remove(sql));
        return e;
    }
    return std::unique_ptr<Run>(std::make_unique<PgRun>(std::move(*r), std::move(st)));
}

// One round trip: what is held, the statement's preparation on its first run, and its
// execution go together; the first of them that fails is the run's failure (the server skips
// the rest).
Result<PgResult> PostgresBackend::pipelined(const PgStatement& st, bool prepare, const std::vector<const char*>& values,
                                            const std::vector<int>& lengths, const std::vector<int>& formats,
                                            bool* prepared)
{
    const int n = int(values.size());
    if (m_held.empty() && !prepare) {
        auto answer = answerOf(
            [&] { return PQsendQueryPrepared(m_conn, st.name.constData(), n, values.data(), lengths.data(), formats.data(), 0); },
            [&] { return PQexecPrepared(m_conn, st.name.constData(), n, values.data(), lengths.data(), formats.data(), 0); });
        if (!answer)
            return answer.error();
        PgResult res = std::move(*answer);
        const ExecStatusType s = res ? PQresultStatus(res.get()) : PGRES_FATAL_ERROR;
        if (s != PGRES_TUPLES_OK && s != PGRES_COMMAND_OK)
            return failure(res.get());
        return res;
    }
    std::vector<QByteArray> held = std::move(m_held);
    m_held.clear();
    if (!PQenterPipelineMode(m_conn))
        return failure(nullptr);
    bool sent = true;
    for (const QByteArray& h : held)
        sent = sent && PQsendQueryParams(m_conn, h.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    if (prepare)
        sent = sent && PQsendPrepare(m_conn, st.name.constData(), st.text.constData(), 0, nullptr);
    sent = sent && PQsendQueryPrepared(m_conn, st.name.constData(), n, values.data(), lengths.data(), formats.data(), 0);
    sent = sent && PQpipelineSync(m_conn);
    const int asked = int(held.size()) + (prepare ? 1 : 0) + 1;
    std::vector<PgResult> answers(static_cast<size_t>(asked));
    DbError bounded;
    // Under a bound each result is waited for as the bound allows; a session it let go has none.
    auto next = [&]() -> PGresult* { return awaitAnswer(&bounded) ? PQgetResult(m_conn) : nullptr; };
    if (sent) {
        for (PgResult& a : answers)
            while (PGresult* r = next()) {
                if (!a)
                    a.reset(r);
                else
                    PQclear(r);
            }
        while (PGresult* r = next()) {
            const bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
            PQclear(r);
            if (sync)
                break;
        }
    }
    if (bounded)
        return bounded;
    DbError error = sent ? DbError() : failure(nullptr);
    PQexitPipelineMode(m_conn);
    if (prepare)
        *prepared = answers[held.size()] && PQresultStatus(answers[held.size()].get()) == PGRES_COMMAND_OK;
    for (const PgResult& a : answers) {
        if (error)
            break;
        const ExecStatusType s = a ? PQresultStatus(a.get()) : PGRES_FATAL_ERROR;
        if (s != PGRES_TUPLES_OK && s != PGRES_COMMAND_OK && s != PGRES_PIPELINE_ABORTED)
            error = failure(a.get());
    }
    if (error)
        return error;
    return std::move(answers.back());
}

Status PostgresBackend::prepare(const QString& sql)
{
    if (!m_conn)
        return DbError::make(0, QStringLiteral("The database is not open."), DbError::Kind::Connection);
    if (m_cache.find(sql))
        return okStatus();
    std::shared_ptr<PgStatement> st = made(sql);
    PgResult res(PQprepare(m_conn, st->name.constData(), st->text.constData(), 0, nullptr));
    if (!res || PQresultStatus(res.get()) != PGRES_COMMAND_OK)
        return failure(res.get());
    retire(m_cache.insert(sql, st));
    return okStatus();
}

Status PostgresBackend::control(const QString& sql)
{
    if (!m_conn)
        return DbError::make(0, QStringLiteral("The database is not open."), DbError::Kind::Connection);
    // Blank text sent behind held control would pass unnoticed as the answer to what it followed.
    if (sql.trimmed().isEmpty())
        return nothingToRun();
    // Sent as it is, with whatever is held ahead of it, in one round trip: nothing is prepared.
    QByteArray text;
    for (const QByteArray& h : m_held)
        text += h + "; ";
    m_held.clear();
    text += sql.toUtf8();
    auto answer = answerOf([&] { return PQsendQuery(m_conn, text.constData()); },
                           [&] { return PQexec(m_conn, text.constData()); });
    if (!answer)
        return answer.error();
    const PgResult res = std::move(*answer);
    const ExecStatusType s = res ? PQresultStatus(res.get()) : PGRES_FATAL_ERROR;
    if (s != PGRES_TUPLES_OK && s != PGRES_COMMAND_OK)
        return failure(res.get());
    return okStatus();
}

Status PostgresBackend::hold(const QString& sql)
{
    if (!m_conn)
        return DbError::make(0, QStringLiteral("The database is not open."), DbError::Kind::Connection);
    m_held.push_back(sql.toUtf8());
    return okStatus();
}

bool PostgresBackend::dropHeld(const QString& opening)
{
    const QByteArray text = opening.toUtf8();
    for (size_t i = m_held.size(); i-- > 0;)
        if (m_held[i] == text) {
            m_held.resize(i);
            return true;
        }
    return false;
}

std::unique_ptr<Backend> makePostgres(const ConnectionTarget& target)
{
    return std::make_unique<PostgresBackend>(target);
}

}  // namespace dbimpl
