#include "core/db/Database.h"

#include "core/ErrorReport.h"
#include "core/Money.h"
#include "core/db/Backend.h"
#include "core/db/OtherWorkstations.h"
#include "core/db/Schema.h"
#include "core/db/WaitBound.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <libpq-fe.h>
#include <utility>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

// ---------------------------------------------------------------- target

ConnectionTarget ConnectionTarget::sqliteFile(const QString& path)
{
    ConnectionTarget t;
    t.engine = Engine::SQLite;
    t.filePath = path;
    return t;
}

std::optional<ConnectionTarget> ConnectionTarget::parse(const QString& line, QString* why)
{
    const QString s = line.trimmed();
    if (s.isEmpty()) {
        if (why)
            *why = QStringLiteral("No database is named.");
        return std::nullopt;
    }
    if (!s.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        && !s.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive))
        return sqliteFile(s);

    const QUrl url(s, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) {
        if (why)
            *why = QStringLiteral("The PostgreSQL address is not valid: %1").arg(s);
        return std::nullopt;
    }
    if (!url.password().isEmpty()) {
        if (why)
            *why = QStringLiteral("database.ini must not hold a password: keep it in ~/.pgpass.");
        return std::nullopt;
    }
    ConnectionTarget t;
    t.engine = Engine::PostgreSQL;
    t.host = url.host();
    t.port = url.port(5432);
    t.userName = url.userName();
    t.databaseName = url.path().mid(1);
    const QUrlQuery query(url);
    if (query.hasQueryItem(QStringLiteral("host")))  // a socket folder: ?host=/run/postgresql
        t.host = query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded);
    if (t.databaseName.isEmpty())
        t.databaseName = t.userName;
    return t;
}

QString ConnectionTarget::toLine() const
{
    if (engine == Engine::SQLite)
        return filePath;
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setUserName(userName);
    url.setHost(host);
    url.setPort(port);
    url.setPath(QLatin1Char('/') + databaseName);
    return url.toString();
}

// ---------------------------------------------------------------- rows

int RowSet::column(const QString& name) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant RowSet::value(int row, const QString& col) const
{
    const int c = column(col);
    if (c < 0 || row < 0 || row >= rows.size())
        return {};
    return rows[row][c];
}

QString RowSet::text(int row, const QString& col) const
{
    const QVariant v = value(row, col);
    return v.isNull() ? QString() : v.toString();
}

Cursor::Cursor() = default;
Cursor::Cursor(Cursor&&) noexcept = default;
Cursor& Cursor::operator=(Cursor&&) noexcept = default;
Cursor::~Cursor() = default;

bool Cursor::next()
{
    if (!m_run)
        return false;
    // A read stopped from another thread ends here, between two rows of an answer already in.
    if (m_db && m_db->m_bound && m_db->m_bound->stopped()) {
        if (!m_error)
            m_error = DbError::make(0, WaitBound::stoppedText(), DbError::Kind::Connection);
        return false;
    }
    if (m_run->next()) {
        if (m_watch && m_watchedAt >= 0 && m_watchedAt < m_watch->size())
            ++(*m_watch)[m_watchedAt].rows;
        return true;
    }
    if (DbError e = m_run->error(); e && !m_error) {
        m_error = e;
        if (m_db)
            m_db->noteFailure();
    }
    return false;
}

QVariant Cursor::value(int i) const { return m_run ? m_run->value(i) : QVariant(); }

QString Cursor::text(int i) const { return m_run ? m_run->text(i) : QString(); }

QVariant Cursor::value(const QString& name) const
{
    const QStringList cols = columns();
    for (int i = 0; i < cols.size(); ++i)
        if (cols[i].compare(name, Qt::CaseInsensitive) == 0)
            return value(i);
    return QVariant();
}

TypedCell Cursor::cell(int i) const
{
    if (m_run)
        return m_run->cell(i);
    return TypedCell();
}

void Cursor::cells(TypedCell* out, int n) const
{
    if (m_run)
        m_run->readCells(out, n);
    else
        std::fill(out, out + n, TypedCell());
}

int Cursor::columnCount() const { return m_run ? m_run->columnCount() : 0; }

qint64 Cursor::rowsKnown() const { return m_run ? m_run->rowsKnown() : -1; }

QStringList Cursor::columns() const
{
    QStringList r;
    for (int i = 0; i < columnCount(); ++i)
        r << m_run->columnName(i);
    return r;
}

// ---------------------------------------------------------------- database

Database::Database(const ConnectionTarget& t)
    : m_target(t), m_dialect(t.engine),
      m_backend(t.engine == Engine::SQLite ? dbimpl::makeSqlite(t) : dbimpl::makePostgres(t))
{
}

Database::~Database() { m_others.reset(); }

void* Database::engineHandle() const { return m_backend->handle(); }

Status Database::followOtherWorkstations()
{
    if (m_others)
        return okStatus();
    auto others = std::make_unique<OtherWorkstations>(*this);
    if (auto s = others->start(); !s)
        return s;
    m_others = std::move(others);
    m_notices.setCourier([this](const QString& notice) {
        if (m_others && !notice.isEmpty())
            m_others->tell(notice);
    });
    return okStatus();
}

void Database::catchUp()
{
    if (m_others)
        m_others->catchUp();
}

void Database::awaitNotices(int count)
{
    if (m_others)
        m_others->awaitNotices(count);
}

void Database::setServerChecks(const ServerChecks& checks)
{
    m_checks = checks;
    if (m_others)
        m_others->checksChanged();
}

// ---- a server that goes away

namespace {
// Every loss of a session in the program numbered apart, so that the user is told of each once.
std::atomic<quint64> g_losses{0};

bool writesAlone(const QString& sql)
{
    static const QRegularExpression writes(QStringLiteral("^\\s*(?:INSERT|UPDATE|DELETE|MERGE)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    return writes.match(sql).hasMatch();
}
}  // namespace

void Database::noteLoss()
{
    if (m_loss != 0)
        return;
    m_loss = ++g_losses;
    m_lossTold = false;
}

DbError Database::lostError(const QString& description)
{
    DbError e = DbError::make(0, description, DbError::Kind::Connection);
    e.loss = m_loss;
    m_lossTold = true;
    return e;
}

bool Database::sessionLost()
{
    if (m_loss == 0 && m_backend->ended())
        noteLoss();
    return m_loss != 0;
}

void Database::serverAnswers() { m_lastTry.invalidate(); }

DbError Database::seen(DbError e)
{
    if (e.kind != DbError::Kind::Connection || !m_backend->ended())
        return e;
    noteLoss();
    return lostError(DbError::lostText());
}

Status Database::sessionReady()
{
    if (!sessionLost())
        return okStatus();
    // While the server does not answer it is asked again only now and then: a server out of
    // reach would otherwise hold up the window at every statement a window's work runs.
    if (m_lastTry.isValid() && !m_lastTry.hasExpired(m_checks.tryAgainMs))
        return lostError(DbError::lostText());
    if (!m_backend->renew()) {
        m_lastTry.start();
        return lostError(DbError::lostText());
    }
    const quint64 loss = m_loss;
    const bool told = m_lossTold;
    m_loss = 0;
    m_lossTold = false;
    m_lastTry.invalidate();
    // Nothing under way was lost, but what the other workstations sent meanwhile may have been:
    // the user learns why the lists are read again, once, and the work goes on.
    if (!told) {
        DbError said = DbError::make(0, DbError::madeAgainText(), DbError::Kind::Connection);
        said.loss = loss;
        errors::report(QStringLiteral("OrvantaBas"), QStringLiteral("Reconnect"), said);
    }
    return okStatus();
}

namespace {

// A statement that begins as a query: it changes no table, whatever its text names (a literal, a
// row lock's FOR UPDATE). A statement that writes begins with what it does, or with WITH.
bool onlyReads(const QString& sql)
{
    const QStringView s = QStringView(sql).trimmed();
    return s.startsWith(u"SELECT", Qt::CaseInsensitive) && (s.size() == 6 || !(s[6].isLetterOrNumber() || s[6] == u'_'));
}

}  // namespace

void Database::markWrites(const QString& sql)
{
    if (onlyReads(sql))
        return;
    auto it = m_writes.find(sql);
    if (it == m_writes.end()) {
        // The tables the workstations keep copies of, as the statements that write them name them.
        static const QHash<QString, ChangeNotices::Table> kept{
            {QStringLiteral("settings"), ChangeNotices::Table::Settings},
            {QStringLiteral("categories"), ChangeNotices::Table::Categories},
            {QStringLiteral("sub_cat"), ChangeNotices::Table::SubCategories},
            {QStringLiteral("grade"), ChangeNotices::Table::Grades},
            {QStringLiteral("condition"), ChangeNotices::Table::Conditions},
            {QStringLiteral("stock_attributes"), ChangeNotices::Table::StockAttributes},
            {QStringLiteral("category_attributes"), ChangeNotices::Table::CategoryAttributes},
            {QStringLiteral("users"), ChangeNotices::Table::Users},
            {QStringLiteral("purchase_order"), ChangeNotices::Table::PurchaseOrders},
        };
        static const QRegularExpression writes(QStringLiteral("\\b(?:INSERT\\s+INTO|UPDATE|DELETE\\s+FROM)\\s+\"?(\\w+)"),
                                               QRegularExpression::CaseInsensitiveOption);
        QVector<ChangeNotices::Table> tables;
        for (auto m = writes.globalMatch(sql); m.hasNext();) {
            const auto found = kept.find(m.next().captured(1).toLower());
            if (found != kept.end() && !tables.contains(*found))
                tables.append(*found);
        }
        it = m_writes.insert(sql, tables);
    }
    for (ChangeNotices::Table t : *it)
        m_notices.tableChanged(t);
}

std::unique_ptr<Database> Database::open(const ConnectionTarget& target, DbError* error, bool create,
                                         std::shared_ptr<WaitBound> bound)
{
    std::unique_ptr<Database> d(new Database(target));
    if (bound) {
        d->m_backend->setBound(bound);
        d->m_bound = std::move(bound);
    }
    if (auto s = d->m_backend->open(create, nullptr); !s) {
        if (error)
            *error = s.error();
        return nullptr;
    }
    return d;
}

bool Database::isOpen() const { return m_backend->isOpen(); }

// A workstation whose listener is lost does not follow: its lists are read again where they are
// used, as on a workstation that never followed, until the listener is made again.
bool Database::followsOtherWorkstations() const { return m_others && m_others->live(); }

void Database::close() { m_backend->close(); }

Status Database::reconnect()
{
    if (m_depth > 0)
        return DbError::make(0, QStringLiteral("The connection cannot be renewed inside a transaction."));
    if (auto s = m_backend->renew(); !s)
        return s;
    m_loss = 0;
    m_lossTold = false;
    m_lastTry.invalidate();
    return okStatus();
}

Status Database::ensureOpen()
{
    if (m_backend->isOpen())
        return okStatus();
    return m_backend->open(false, nullptr);
}

int Database::cachedStatementCount() const { return m_backend->cachedStatements(); }

qint64 Database::writerNumber() const { return m_backend->writerNumber(); }

bool Database::waitsForAnotherWriter(qint64 writerNumber) { return dbimpl::sqliteWaitsForAnotherWriter(writerNumber); }

int Database::writersWaiting() { return dbimpl::sqliteWritersWaiting(); }

void Database::setWriteWait(int ms) { m_backend->setWriteWait(ms); }

int Database::roundTrips(const std::function<void()>& work)
{
    auto* conn = static_cast<PGconn*>(m_backend->handle());
    if (!m_dialect.isPostgres() || !conn) {
        work();
        return -1;
    }
    char* buffer = nullptr;
    size_t size = 0;
    FILE* trace = open_memstream(&buffer, &size);
    PQtrace(conn, trace);
    PQsetTraceFlags(conn, PQTRACE_SUPPRESS_TIMESTAMPS);
    work();
    PQuntrace(conn);
    std::fclose(trace);
    // The server ends each answer it owes with ReadyForQuery: one per round trip.
    int n = 0;
    for (const char* p = buffer; (p = std::strstr(p, "\tReadyForQuery")); ++p)
        ++n;
    std::free(buffer);
    return n;
}

QVector<StatementSeen> Database::statementsRun(const std::function<void()>& work)
{
    auto watch = std::make_shared<QVector<StatementSeen>>();
    auto before = std::exchange(m_watch, watch);
    work();
    m_watch = std::move(before);
    if (m_watch)
        *m_watch += *watch;
    return *watch;
}

void Database::noteRun(const NamedQuery& q, const QVariantList&)
{
    if (!m_watch)
        return;
    m_namedKey = q.key();
    m_namedSql = sqlFor(q);
}

qsizetype Database::watched(const QString& sql, const QVariantList& params)
{
    if (!m_watch)
        return -1;
    // The key of the named statement that was about to start, when this is it (a statement the
    // connection runs for itself in between carries none).
    QString key;
    if (sql == m_namedSql)
        key = std::exchange(m_namedKey, QString());
    m_namedSql.clear();
    m_watch->append(StatementSeen{sql, params, 0, key});
    return m_watch->size() - 1;
}

// ---- the statements, the same on every engine

Result<std::unique_ptr<dbimpl::Run>> Database::start(const QString& sql, const QVariantList& params,
                                                     qsizetype* watchedAt)
{
    if (m_bound && m_bound->stopped())
        return DbError::make(0, WaitBound::stoppedText(), DbError::Kind::Connection);
    if (m_depth == 0)
        if (auto s = sessionReady(); !s)
            return s.error();
    const qsizetype at = watched(sql, params);
    if (watchedAt)
        *watchedAt = at;
    if (m_depth == 0) {
        m_backend->outsideTransaction();
    }
    auto r = m_backend->run(sql, params);
    if (!r) {
        DbError e = seen(r.error());
        // A statement that writes outside any transaction commits as it ends: lost unanswered, it
        // may have been stored.
        if (m_depth == 0 && e.loss != 0 && writesAlone(sql))
            e.description = DbError::lostInCommitText();
        return e;
    }
    return r;
}

Result<RowSet> Database::selectText(const QString& sql, const QVariantList& params)
{
    qsizetype at = -1;
    auto r = start(sql, params, &at);
    if (!r)
        return r.error();
    dbimpl::Run& run = **r;
    RowSet rs;
    const int n = run.columnCount();
    rs.columns.reserve(n);
    for (int i = 0; i < n; ++i)
        rs.columns << run.columnName(i);
    while (run.next()) {
        QVector<QVariant> row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row.append(run.value(i));
        rs.rows.append(std::move(row));
    }
    if (at >= 0)
        (*m_watch)[at].rows = rs.size();
    if (DbError e = run.error(); e)
        return e;
    markWrites(sql);
    return rs;
}

Result<QVariant> Database::scalarText(const QString& sql, const QVariantList& params)
{
    qsizetype at = -1;
    auto r = start(sql, params, &at);
    if (!r)
        return r.error();
    dbimpl::Run& run = **r;
    QVariant v;
    if (run.next()) {
        if (at >= 0)
            (*m_watch)[at].rows = 1;
        v = run.value(0);
        // A writing statement runs to its end.
        while (run.next()) {
        }
    }
    if (DbError e = run.error(); e)
        return e;
    markWrites(sql);
    return v;
}

Result<qint64> Database::execText(const QString& sql, const QVariantList& params)
{
    auto r = start(sql, params);
    if (!r)
        return r.error();
    dbimpl::Run& run = **r;
    while (run.next()) {
    }
    if (DbError e = run.error(); e)
        return e;
    markWrites(sql);
    return run.rowsAffected();
}

Status Database::control(const QString& sql)
{
    if (m_depth == 0) {
        if (auto s = sessionReady(); !s)
            return s;
        m_backend->outsideTransaction();
    }
    if (auto s = m_backend->control(sql); !s)
        return seen(s.error());
    return okStatus();
}

// ---- every statement of a transaction must succeed for the transaction to commit

template <class R>
R Database::noted(R r)
{
    if (!r.ok())
        noteFailure();
    return r;
}

void Database::noteFailure()
{
    if (m_depth > 0)
        m_failed[m_depth - 1] = true;
}

Result<RowSet> Database::select(const NamedQuery& q, const QVariantList& params)
{
    noteRun(q, params);
    return noted(selectText(sqlFor(q), params));
}

Result<RowSet> Database::selectRaw(const QString& sql, const QVariantList& params)
{
    return noted(selectText(sql, params));
}

Result<Cursor> Database::cursor(const NamedQuery& q, const QVariantList& params)
{
    noteRun(q, params);
    qsizetype at = -1;
    auto r = noted(start(sqlFor(q), params, &at));
    if (!r)
        return r.error();
    Cursor c;
    c.m_run = std::move(*r);
    c.m_db = this;
    if (at >= 0) {
        c.m_watch = m_watch;
        c.m_watchedAt = at;
    }
    return c;
}

Result<QVariant> Database::scalar(const NamedQuery& q, const QVariantList& params)
{
    noteRun(q, params);
    return noted(scalarText(sqlFor(q), params));
}

Result<qint64> Database::exec(const NamedQuery& q, const QVariantList& params)
{
    noteRun(q, params);
    return noted(execText(sqlFor(q), params));
}

Result<qint64> Database::insert(const NamedQuery& q, const QVariantList& params)
{
    noteRun(q, params);
    auto v = scalarText(sqlFor(q), params);
    if (v && !v->isValid())
        v = DbError::make(0, QStringLiteral("The new row's key was not returned."));
    if (!v)
        return noted(Result<qint64>(v.error()));
    return v->toLongLong();
}

Status Database::execRaw(const QString& sql) { return noted(control(sql)); }

Status Database::prepareOnly(const NamedQuery& q) { return m_backend->prepare(sqlFor(q)); }

// ---------------------------------------------------------------- transactions

// On PostgreSQL the control of nested work (and the BEGIN) waits and travels with the next
// statement, so a level of nesting costs no round trip of its own; work that ran no statement
// sends nothing at all. A held text that fails is the failure of the statement it went with.
namespace {

QString savepoint(int level) { return QStringLiteral("SAVEPOINT orv_sp%1").arg(level); }

}  // namespace

Transaction::Transaction(Database& db) : m_db(db)
{
    m_level = db.m_depth;
    const QString sql = m_level == 0 ? db.dialect().beginWrite() : savepoint(m_level);
    if (m_level == 0) {
        if (auto s = db.sessionReady(); !s) {
            m_error = s.error();
            return;
        }
        db.m_backend->outsideTransaction();
    }
    if (auto s = db.m_backend->hold(sql); !s) {
        m_error = s.error();
        if (m_level > 0)
            db.m_failed[m_level - 1] = true;
        return;
    }
    m_open = true;
    if (m_level == 0)
        beyondrange::workBegins();
    ++db.m_depth;
    db.m_notices.opened();
    if (db.m_failed.size() < db.m_depth)
        db.m_failed.resize(db.m_depth);
    db.m_failed[m_level] = false;
}

Transaction::~Transaction()
{
    if (m_open)
        rollback();
}

Status Transaction::commit()
{
    if (!m_open)
        return m_error.isError() ? Status(m_error)
                                 : Status(DbError::make(0, QStringLiteral("The transaction is not open.")));
    if (m_db.m_failed[m_level]) {
        // A statement of this work failed (PostgreSQL would quietly turn the COMMIT into a rollback).
        rollback();
        if (m_db.m_loss != 0)
            return m_db.lostError(DbError::lostText());
        return DbError::make(0, QStringLiteral("The work was not saved: one of its statements failed."));
    }
    if (m_level == 0) {
        // An amount the work read beyond the range came to it as 0: whatever it wrote from that
        // (a bill, a total, the price itself) must not stay.
        if (const QString read = beyondrange::refusal(); !read.isEmpty()) {
            rollback();
            return DbError::make(6, read);
        }
    }
    if (m_level == 0 && m_db.m_others) {
        // What the work changed reaches the other workstations with it, or not at all.
        if (const QString notice = m_db.m_notices.outgoing(); !notice.isEmpty())
            if (auto s = m_db.m_others->tell(notice); !s) {
                rollback();
                return s;
            }
    }
    dbimpl::Backend& b = *m_db.m_backend;
    const QString opening = m_level == 0 ? m_db.dialect().beginWrite() : savepoint(m_level);
    if (!b.dropHeld(opening)) {
        // A session seen gone before the COMMIT leaves: the server has undone the work.
        if (m_level == 0 && m_db.sessionLost()) {
            rollback();
            return m_db.lostError(DbError::lostText());
        }
        // The outermost COMMIT is sent, so that its answer is known; a savepoint's release waits.
        Status s = m_level == 0 ? b.control(QStringLiteral("COMMIT"))
                                : b.hold(QStringLiteral("RELEASE SAVEPOINT orv_sp%1").arg(m_level));
        if (!s) {
            DbError e = s.error();
            // Lost with the COMMIT unanswered: the server may have stored the work or not. It is
            // never made again from here.
            if (m_level == 0 && e.kind == DbError::Kind::Connection && b.ended()) {
                m_db.noteLoss();
                e = m_db.lostError(DbError::lostInCommitText());
            }
            rollback();
            return e;
        }
    }
    m_open = false;
    --m_db.m_depth;
    if (m_db.m_depth == 0)
        b.outsideTransaction();
    if (m_level == 0)
        beyondrange::workEnds();
    m_db.m_notices.committed();
    return okStatus();
}

void Transaction::toBeMadeAgain()
{
    if (m_open && m_level == 0)
        beyondrange::madeAgain();
}

void Transaction::rollback()
{
    if (!m_open)
        return;
    dbimpl::Backend& b = *m_db.m_backend;
    const QString opening = m_level == 0 ? m_db.dialect().beginWrite() : savepoint(m_level);
    if (!b.dropHeld(opening)) {
        // Whatever is held belongs to this work: sent ahead of the rollback it could only fail.
        b.discardHeld();
        if (m_level == 0) {
            b.control(QStringLiteral("ROLLBACK"));
        } else {
            // Held like the savepoint: a failure of either fails the outer work's next statement.
            b.hold(QStringLiteral("ROLLBACK TO SAVEPOINT orv_sp%1").arg(m_level));
            b.hold(QStringLiteral("RELEASE SAVEPOINT orv_sp%1").arg(m_level));
        }
    }
    m_db.m_failed[m_level] = false;
    m_open = false;
    --m_db.m_depth;
    if (m_db.m_depth == 0)
        b.outsideTransaction();
    if (m_level == 0)
        beyondrange::workEnds();
    m_db.m_notices.rolledBack();
}

// ---------------------------------------------------------------- bulk writes

BulkInsert::BulkInsert(Database& db, const QString& table, const QStringList& columns)
    : m_db(db), m_table(table), m_columns(columns)
{
    // Identifiers come from the stored layout only.
    const schema::Table* t = schema::table(table);
    if (!t || columns.isEmpty()) {
        m_error = DbError::make(0, QStringLiteral("Not a table of the database: %1").arg(table));
        return;
    }
    for (const QString& c : columns) {
        bool found = false;
        for (const schema::Column& known : t->columns)
            found = found || c.compare(QLatin1String(known.name), Qt::CaseInsensitive) == 0;
        if (!found) {
            m_error = DbError::make(0, QStringLiteral("Not a column of %1: %2").arg(table, c));
            return;
        }
    }
    m_rowsPerStatement = db.dialect().rowsPerInsert(int(columns.size()));
}

QString BulkInsert::insertText(int rows) const
{
    const QString one = QLatin1Char('(') + QStringList(m_columns.size(), QStringLiteral("?")).join(QLatin1Char(','))
        + QLatin1Char(')');
    return QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(m_table, m_columns.join(QStringLiteral(", ")))
        + QStringList(rows, one).join(QLatin1Char(','));
}

Status BulkInsert::add(const QVariantList& row)
{
    if (m_error)
        return m_error;
    if (row.size() != m_columns.size())
        return DbError::make(0, QStringLiteral("%1 values for %2 columns of %3")
                                    .arg(row.size())
                                    .arg(m_columns.size())
                                    .arg(m_table));
    m_pending += row;
    if (m_pending.size() / m_columns.size() >= m_rowsPerStatement)
        return finish();
    return okStatus();
}

Status BulkInsert::finish()
{
    if (m_error)
        return m_error;
    const int rows = int(m_pending.size() / m_columns.size());
    if (rows == 0)
        return okStatus();
    auto r = m_db.noted(m_db.execText(insertText(rows), m_pending));
    m_pending.clear();
    if (!r)
        return r.error();
    return okStatus();
}
