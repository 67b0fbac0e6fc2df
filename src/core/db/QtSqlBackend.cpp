// PostgreSQL through Qt SQL. Private to the core library.
#include "core/db/Backend.h"
#include "core/db/Schema.h"
#include "core/db/ValueTable.h"

#include <QAtomicInt>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <cstring>
#include <libpq-fe.h>
#include <vector>

namespace dbimpl {

namespace {

QAtomicInt s_connectionCounter;

DbError errorOf(const QSqlError& e)
{
    static const Dialect dialect(Engine::PostgreSQL);
    DbError r;
    const QString code = e.nativeErrorCode();
    bool numeric = false;
    const qint64 n = code.toLongLong(&numeric);
    r.number = numeric ? n : 0;
    QString text = e.databaseText().trimmed();
    if (text.isEmpty())
        text = e.text().trimmed();
    if (!e.driverText().isEmpty() && !text.contains(e.driverText()) && e.databaseText().isEmpty())
        text = e.driverText() + QStringLiteral(": ") + text;
    r.description = numeric || code.isEmpty() ? text : QStringLiteral("[%1] %2").arg(code, text);
    r.kind = dialect.classify(code, text);
    // The driver knows a lost connection even when the server sent no code.
    if (e.type() == QSqlError::ConnectionError && r.kind == DbError::Kind::Other)
        r.kind = DbError::Kind::Connection;
    return r;
}

// A statement the server keeps prepared (PREPARE once; each run is one EXECUTE). Letting the
// query go costs a DEALLOCATE, so that waits until no transaction is open.
struct QtStatement {
    explicit QtStatement(const QSqlDatabase& db) : q(db)
    {
        q.setForwardOnly(true);
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    }
    QSqlQuery q;
    int parameters = 0;
    bool inUse = false;
    QStringList columns;  // as the stored layout spells them, read at the first run
    bool columnsRead = false;
};

using Retired = std::vector<std::shared_ptr<QtStatement>>;

// The "?" markers of a statement text, those inside quotes left out.
int markers(const QString& sql)
{
    int n = 0;
    QChar quote;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('?')) {
            ++n;
        }
    }
    return n;
}

class QtRun;
// The run whose rows are still coming from the server: the next statement sent ends them.
using Streaming = std::shared_ptr<QtRun*>;

class QtRun : public Run {
public:
    QtRun(std::shared_ptr<QtStatement> st, std::weak_ptr<Retired> retireTo, Streaming streaming)
        : m_st(std::move(st)), m_retireTo(std::move(retireTo)), m_streaming(std::move(streaming))
    {
        *m_streaming = this;
        m_st->inUse = true;
        if (!m_st->columnsRead) {
            const QSqlRecord rec = m_st->q.record();
            for (int i = 0; i < rec.count(); ++i)
                m_st->columns << schema::canonicalColumn(rec.fieldName(i));
            m_st->columnsRead = true;
        }
    }
    ~QtRun() override
    {
        stopStreaming();
        m_st->inUse = false;
        if (auto retired = m_retireTo.lock())
            retired->push_back(std::move(m_st));
    }

    bool next() override
    {
        m_resultRead = false;
        if (m_error)
            return false;
        if (m_st->q.next())
            return true;
        if (m_st->q.lastError().isValid())
            m_error = errorOf(m_st->q.lastError());
        stopStreaming();
        return false;
    }

    // Another statement went to the server before this run's rows were all read: the driver
    // drops the rest, which must not pass for the end of the rows.
    void cutShort()
    {
        m_error = DbError::make(0, QStringLiteral("The rows were not all read before the next statement ran."));
        stopStreaming();
    }
    DbError error() const override { return m_error; }
    int columnCount() const override { return int(m_st->columns.size()); }
    QString columnName(int i) const override { return m_st->columns.value(i); }
    QVariant value(int i) const override { return dbvalue::fromQt(m_st->q.value(i)); }
    TypedCell cell(int i) const override;
    qint64 rowsAffected() const override { return m_st->q.numRowsAffected(); }

private:
    void stopStreaming()
    {
        if (*m_streaming == this)
            *m_streaming = nullptr;
    }

    const PGresult* current() const;

    std::shared_ptr<QtStatement> m_st;
    std::weak_ptr<Retired> m_retireTo;  // set for a statement outside the cache
    Streaming m_streaming;
    DbError m_error;
    // The libpq result holding the current row, found once a row.
    mutable bool m_resultRead = false;
    mutable const PGresult* m_result = nullptr;
    mutable int m_row = 0;
};

// The driver hands its libpq result over (named after the typedef or the struct); it holds the
// current row alone while the rows stream in, or every row.
const PGresult* QtRun::current() const
{
    if (m_resultRead)
        return m_result;
    m_resultRead = true;
    m_result = nullptr;
    const QSqlResult* r = m_st->q.result();
    const QVariant h = r ? r->handle() : QVariant();
    const char* type = h.typeName();
    if (!type || (std::strcmp(type, "PGresult*") != 0 && std::strcmp(type, "pg_result*") != 0))
        return nullptr;
    const PGresult* res = *static_cast<PGresult* const*>(h.constData());
    const int rows = res ? PQntuples(res) : 0;
    const int row = rows == 1 ? 0 : m_st->q.at();
    if (row < 0 || row >= rows)
        return nullptr;
    m_result = res;
    m_row = row;
    return m_result;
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

// Each column of the kinds the lists read straight from the driver's text; anything else
// through value().
TypedCell QtRun::cell(int i) const
{
    using Kind = TypedCell::Kind;
    // The server's type numbers of the columns read here. Types an extension makes (the schema's
    // citext) are numbered from FirstNormal on, differently in each database; the driver reads
    // every one of them as text.
    enum : Oid { Int8 = 20, Int2 = 21, Int4 = 23, Text = 25, BpChar = 1042, VarChar = 1043, Timestamp = 1114,
                 Numeric = 1700, FirstNormal = 16384 };
    const PGresult* res = current();
    if (!res)
        return Run::cell(i);
    TypedCell c;
    if (PQgetisnull(res, m_row, i))
        return c;
    const char* text = PQgetvalue(res, m_row, i);
    const int size = PQgetlength(res, m_row, i);
    const Oid type = PQftype(res, i);
    if (type >= FirstNormal) {
        c.kind = Kind::Text;
        c.utf8 = text;
        c.size = size;
        return c;
    }
    switch (type) {
    case Int2:
    case Int4:
    case Int8:
        c.kind = Kind::Whole;
        c.number = std::strtoll(text, nullptr, 10);
        return c;
    case Text:
    case BpChar:
    case VarChar:
        c.kind = Kind::Text;
        c.utf8 = text;
        c.size = size;
        return c;
    case Numeric:
        if (amountOf(text, size, &c.number)) {
            c.kind = Kind::Amount;
            return c;
        }
        break;
    case Timestamp:
        if (auto w = sqlvalue::parseWallClock(text, size)) {
            c.kind = Kind::DateTime;
            c.clock = *w;
            return c;
        }
        break;
    default:
        break;
    }
    return Run::cell(i);
}

class QtSqlBackend : public Backend {
public:
    explicit QtSqlBackend(const ConnectionTarget& target)
        : m_target(target),
          m_name(QStringLiteral("orvanta-%1").arg(s_connectionCounter.fetchAndAddRelaxed(1) + 1)),
          m_cache(Database::kStatementCacheSize)
    {
        addConnection();
    }

    ~QtSqlBackend() override
    {
        dropConnection();
    }

    bool isOpen() const override { return handle().isOpen(); }

    Status open(bool, bool* created) override
    {
        if (created)
            *created = false;
        QSqlDatabase db = handle();
        if (db.isOpen())
            return okStatus();
        if (!db.open()) {
            DbError e = errorOf(db.lastError());
            e.kind = DbError::Kind::Connection;
            return e;
        }
        control(QStringLiteral("SET client_min_messages TO WARNING"));
        if (!m_target.schemaName.isEmpty()) {
            static const QRegularExpression ident(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
            if (!ident.match(m_target.schemaName).hasMatch())
                return DbError::make(0, QStringLiteral("Not a schema name: %1").arg(m_target.schemaName));
            if (auto s = control(QStringLiteral("SET search_path TO %1, public").arg(m_target.schemaName)); !s)
                return s;
        }
        return okStatus();
    }

    void close() override
    {
        dropConnection();
        addConnection();
    }

    Result<std::unique_ptr<Run>> run(const QString& sql, const QVariantList& params) override
    {
        bool kept = false;
        auto st = statement(sql, &kept);
        if (!st)
            return st.error();
        QSqlQuery& q = (*st)->q;
        endStreaming();
        if (const int wanted = (*st)->parameters; params.size() != wanted) {
            if (!kept)
                retire(std::move(*st));
            return DbError::make(0, QStringLiteral("The statement takes %1 values; %2 were given.")
                                        .arg(wanted)
                                        .arg(params.size()));
        }
        for (int i = 0; i < params.size(); ++i)
            q.bindValue(i, dbvalue::bindable(params[i]));
        if (!q.exec()) {
            DbError e = errorOf(q.lastError());
            // A table changed under a kept statement ("cached plan must not change result
            // type"): the next run prepares it again.
            if (kept && e.description.contains(QLatin1String("cached plan"), Qt::CaseInsensitive))
                retire(m_cache.remove(sql));
            if (!kept)
                retire(std::move(*st));
            return e;
        }
        return std::unique_ptr<Run>(std::make_unique<QtRun>(
            std::move(*st), kept ? std::weak_ptr<Retired>() : std::weak_ptr<Retired>(m_retired), m_streaming));
    }

    Status prepare(const QString& sql) override
    {
        bool kept = false;
        auto st = statement(sql, &kept);
        if (!st)
            return st.error();
        if (!kept)
            retire(std::move(*st));
        return okStatus();
    }

    Status control(const QString& sql) override
    {
        // Sent as it is, in one round trip: nothing is prepared, nothing to let go afterwards.
        endStreaming();
        if (!m_control)
            m_control = std::make_unique<QSqlQuery>(handle());
        if (!m_control->exec(sql))
            return errorOf(m_control->lastError());
        return okStatus();
    }

    int cachedStatements() const override { return m_cache.size(); }

    void outsideTransaction() override
    {
        if (!m_retired->empty()) {
            endStreaming();
            m_retired->clear();
        }
    }

private:
    QSqlDatabase handle() const { return QSqlDatabase::database(m_name, false); }

    void addConnection()
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        db.setHostName(m_target.host);
        db.setPort(m_target.port);
        db.setDatabaseName(m_target.databaseName);
        db.setUserName(m_target.userName);
        db.setConnectOptions(QStringLiteral("connect_timeout=5;application_name=orvanta"));
    }

    // The server forgets a session's prepared statements when the session ends. The kept ones go
    // once the driver has gone with the connection, so none of them sends a DEALLOCATE of its own
    // (which a lost connection would only answer with a warning each).
    void dropConnection()
    {
        endStreaming();
        m_control.reset();
        std::vector<std::shared_ptr<QtStatement>> kept = m_cache.takeAll();
        Retired retired = std::move(*m_retired);
        m_retired->clear();
        {
            QSqlDatabase db = handle();
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }

    // The kept statement of this text, prepared on its first use. `kept` false: the kept one is
    // busy (a statement run inside its own reader) and this one is for one run.
    Result<std::shared_ptr<QtStatement>> statement(const QString& sql, bool* kept)
    {
        QSqlDatabase db = handle();
        if (!db.isOpen())
            return DbError::make(0, QStringLiteral("The database is not open."), DbError::Kind::Connection);
        std::shared_ptr<QtStatement> found = m_cache.find(sql);
        if (found && !found->inUse) {
            *kept = true;
            return found;
        }
        endStreaming();
        auto made = std::make_shared<QtStatement>(db);
        if (!made->q.prepare(sql))
            return errorOf(made->q.lastError());
        made->parameters = markers(sql);
        *kept = !found;
        if (!found)
            retire(m_cache.insert(sql, made));
        return made;
    }

    void endStreaming()
    {
        if (*m_streaming)
            (*m_streaming)->cutShort();
    }

    void retire(std::shared_ptr<QtStatement> st)
    {
        if (st)
            m_retired->push_back(std::move(st));
    }

    ConnectionTarget m_target;
    QString m_name;
    StatementCache<QtStatement> m_cache;
    // Statements let go of inside a transaction: a DEALLOCATE there would fail once a statement
    // of the transaction has failed. Cleared once no transaction is open.
    std::shared_ptr<Retired> m_retired = std::make_shared<Retired>();
    std::unique_ptr<QSqlQuery> m_control;
    Streaming m_streaming = std::make_shared<QtRun*>(nullptr);
};

}  // namespace

std::unique_ptr<Backend> makeQtSql(const ConnectionTarget& target)
{
    return std::make_unique<QtSqlBackend>(target);
}

}  // namespace dbimpl
