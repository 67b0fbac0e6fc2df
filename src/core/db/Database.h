#pragma once

#include "core/db/ChangeNotices.h"
#include "core/db/DbError.h"
#include "core/db/Dialect.h"
#include "core/db/NamedQuery.h"
#include "core/db/Values.h"

#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

// Where the database is: the one line of database.ini. A file path opens SQLite; a
// "postgresql://user@host:port/dbname" URI opens PostgreSQL (password from ~/.pgpass).
struct ConnectionTarget {
    Engine engine = Engine::SQLite;
    QString filePath;
    QString host;
    int port = 5432;
    QString databaseName;
    QString userName;
    // PostgreSQL schema to work in (tests and tools only; never read from database.ini).
    QString schemaName;

    static std::optional<ConnectionTarget> parse(const QString& line, QString* why = nullptr);
    static ConnectionTarget sqliteFile(const QString& path);
    bool isFile() const { return engine == Engine::SQLite; }
    QString toLine() const;
};

// A snapshot of rows: column names as the stored layout spells them, and the values.
class RowSet {
public:
    QStringList columns;
    QVector<QVector<QVariant>> rows;

    int size() const { return int(rows.size()); }
    bool isEmpty() const { return rows.isEmpty(); }
    int column(const QString& name) const;  // without regard to case; -1 when absent
    QVariant value(int row, const QString& col) const;
    QString text(int row, const QString& col) const;  // Null as ""
};

class Database;
class OtherWorkstations;
class WaitBound;

// One statement a connection ran, as a watcher sees it (Database::statementsRun): its text, its
// values, and how many rows were read from it.
struct StatementSeen {
    QString sql;
    QVariantList params;
    qint64 rows = 0;
    QString key;  // the named statement's key, "command/use"; empty for a statement of plain text
};

// How a workstation on a server watches the server while it follows the other workstations: a
// round trip on its listening connection every `checkEveryMs`, one left unanswered for
// `answerWithinMs` counting the listener as lost (a server or a network that went silent is so
// found within their sum); a lost listener, and a lost session that a work found the server not
// answering for, are tried again after `tryAgainMs`.
struct ServerChecks {
    int checkEveryMs = 10000;
    int answerWithinMs = 10000;
    int tryAgainMs = 5000;
};

// One cell of a cursor's current row as what its column holds, read straight from the engine
// (no QVariant), for the compact tables of long lists. `Other` carries what value() gives, for
// values of no such kind (reals outside an amount column, blobs, dates of another form, ...).
struct TypedCell {
    enum class Kind : quint8 { Null, Whole, Amount, DateTime, Text, Other };
    Kind kind = Kind::Null;
    qint64 number = 0;            // Whole: the number; Amount: ten-thousandths
    sqlvalue::WallClock clock;    // DateTime: the stored digits
    const char* utf8 = nullptr;   // Text: the engine's bytes, valid until the cursor moves on
    qsizetype size = 0;
    QVariant other;               // Other
};

namespace dbimpl {
class Backend;
class Run;
}  // namespace dbimpl

// A forward-only reader over one statement's rows, for work that streams (exports, counts). Other
// statements may run on the connection while it reads.
class Cursor {
public:
    Cursor();
    Cursor(Cursor&&) noexcept;
    Cursor& operator=(Cursor&&) noexcept;
    ~Cursor();

    // False at the end of the rows, and on a failure: error() then tells which.
    bool next();
    const DbError& error() const { return m_error; }
    QVariant value(int i) const;
    QVariant value(const QString& name) const;
    // A column as text ("" for Null), without going through a QVariant where the engine can.
    QString text(int i) const;
    int columnCount() const;
    QStringList columns() const;
    // How many rows there are, where the engine has them all at hand before the first is read
    // (PostgreSQL); -1 where it does not (SQLite reads them as they are asked for).
    qint64 rowsKnown() const;
    // For long lists: a column of the current row as what it holds, without a QVariant; a date
    // as its digits (no zone work), an amount column's value in ten-thousandths whenever that
    // is exactly what value() would give as text.
    TypedCell cell(int i) const;
    // The first `n` cells of the current row at once (as cell() reads each): for a long list,
    // into cells kept from row to row.
    void cells(TypedCell* out, int n) const;

private:
    friend class Database;
    std::unique_ptr<dbimpl::Run> m_run;
    DbError m_error;
    Database* m_db = nullptr;
    // While a watcher records the statements: its record, and this statement's place in it.
    std::shared_ptr<QVector<StatementSeen>> m_watch;
    qsizetype m_watchedAt = -1;
};

// One connection to the database, on whichever engine the target names. Every statement runs
// with bound parameters through one of the calls below. Each engine keeps the statements it
// ran prepared for the connection's life, the least recently used of them going once there are
// more than kStatementCacheSize, so a statement run again costs one execution.
class Database {
public:
    static constexpr int kStatementCacheSize = 256;

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens the database. A SQLite file that does not exist is created only when `create`
    // is true. Nothing is migrated here: see Schema::migrate. A connection that reads aside is
    // opened under its `bound` (see WaitBound): its opening and every statement it runs then end
    // in failure when the bound says so.
    static std::unique_ptr<Database> open(const ConnectionTarget& target, DbError* error, bool create = false,
                                          std::shared_ptr<WaitBound> bound = {});

    Engine engine() const { return m_dialect.engine(); }
    const Dialect& dialect() const { return m_dialect; }
    const ConnectionTarget& target() const { return m_target; }
    bool isOpen() const;
    void close();
    // A new session with the same settings in place of this one, which is let go once the new one
    // is there.
    Status reconnect();
    // Opens the connection when it was closed.
    Status ensureOpen();

    QString sqlFor(const NamedQuery& q) const { return q.text(engine()); }

    Result<RowSet> select(const NamedQuery& q, const QVariantList& params = {});
    Result<Cursor> cursor(const NamedQuery& q, const QVariantList& params = {});
    // First column of the first row; an invalid QVariant when there is no row.
    Result<QVariant> scalar(const NamedQuery& q, const QVariantList& params = {});
    // Rows affected.
    Result<qint64> exec(const NamedQuery& q, const QVariantList& params = {});
    // An INSERT ... RETURNING <key>: the new row's key.
    Result<qint64> insert(const NamedQuery& q, const QVariantList& params = {});
    // Statement text of our own (migrations, tests, search statements built from a named base).
    // No values may be pasted into it: the text of a statement must stay the same from run to run.
    Status execRaw(const QString& sql);
    Result<RowSet> selectRaw(const QString& sql, const QVariantList& params = {});
    // Prepares without running (the test that checks every statement against the schema).
    Status prepareOnly(const NamedQuery& q);

    int transactionDepth() const { return m_depth; }
    // What the committed work of this connection changed (see ChangeNotices).
    ChangeNotices& notices() { return m_notices; }
    // From now on the notices of this connection's committed work also reach the other
    // workstations that follow the same database, and theirs are heard here (see
    // OtherWorkstations): a workstation that keeps copies of the tables follows the others.
    Status followOtherWorkstations();
    bool followsOtherWorkstations() const;
    // Whether the connection was set to follow them, heard just now or not (a lost listener).
    bool setToFollow() const { return m_others != nullptr; }
    // Announces what the other workstations committed and this one has not heard yet; nothing
    // when it does not follow them. Never waits for them.
    void catchUp();
    // For the tools that make a workstation hear many notices at once (tests, benchmarks): waits,
    // as long as it takes, until `count` notices of the other workstations have reached this one
    // since its last look, and announces none of them: the next catchUp() announces them together
    // with whatever else has come. On SQLite the log keeps them until that look anyway.
    void awaitNotices(int count);
    // How the server is watched (see ServerChecks); the defaults unless set.
    void setServerChecks(const ServerChecks& checks);
    const ServerChecks& serverChecks() const { return m_checks; }

    // ---- a server that goes away (PostgreSQL; a file has no session to lose)
    // The session dies with the server (a restart, a network that drops it). A work that finds its
    // session gone before it has sent anything has the session made again first, with the settings
    // the connection was opened with, and goes on; the user is told once that it was lost. A work
    // that cannot have it (the server does not answer) is refused with DbError::lostText(), and so
    // is one whose session went while it was under way, before its COMMIT was sent: the server
    // undid what it wrote. One that lost it while its COMMIT was unanswered is told so
    // (DbError::lostInCommitText()), as is a statement that writes outside a transaction, which is
    // its own COMMIT; nothing makes a work again by itself. Every such error is of kind Connection
    // and names its loss.
    // The statements the connection keeps prepared just now.
    int cachedStatementCount() const;
    // For the tools that watch the wire (tests, benchmarks): the round trips `work` makes to a
    // PostgreSQL server, counted from libpq's trace of this connection; -1 on SQLite and when
    // closed (the work runs all the same).
    int roundTrips(const std::function<void()>& work);
    // For the same tools, on either engine: every statement `work` starts on this connection, in
    // order, with its values, the named statement's key ("command/use"; empty for plain text) and
    // the rows read from it while `work` ran.
    QVector<StatementSeen> statementsRun(const std::function<void()>& work);

    // SQLite's connections wait for one another's writes inside the program, where nothing else
    // can see them: the number this program knows the connection by while it lives (0 on a
    // server, which shows its own sessions' waits), and whether the connection so numbered waits
    // at this moment for another connection's write to end. Asked from any thread.
    qint64 writerNumber() const;
    static bool waitsForAnotherWriter(qint64 writerNumber);
    // How many of this program's connections wait so at this moment.
    static int writersWaiting();
    // How long a statement waits for another connection's write before the database counts as
    // busy (SQLite; 5 s unless set).
    void setWriteWait(int ms);

private:
    friend class Transaction;
    friend class Cursor;
    friend class BulkInsert;
    friend class OtherWorkstations;
    explicit Database(const ConnectionTarget& t);
    // The engine's own connection (PostgreSQL's PGconn); null on SQLite.
    void* engineHandle() const;
    // Whether the session is known gone just now: found without asking the server, from what has
    // reached this end; it is then made again at the next work.
    bool sessionLost();
    // Before an outermost work: the session known gone, or found gone now, is made again; a lost
    // session the server does not give back refuses the work. A session made again before any
    // work was refused for its loss has the loss told (errors::report).
    Status sessionReady();
    // The error of a statement as the caller gets it: a failure that ended the session is the
    // session's loss.
    DbError seen(DbError e);
    void noteLoss();
    DbError lostError(const QString& description);
    // The server answered on another connection: a lost session is tried again at once.
    void serverAnswers();
    // Marks the kept tables that a statement which ran without error writes.
    void markWrites(const QString& sql);
    // Notes a statement being started for the watcher: its place in the record, -1 when nobody
    // watches.
    qsizetype watched(const QString& sql, const QVariantList& params);

    Result<RowSet> selectText(const QString& sql, const QVariantList& params);
    Result<QVariant> scalarText(const QString& sql, const QVariantList& params);
    Result<qint64> execText(const QString& sql, const QVariantList& params);
    // Starts a statement; `watchedAt` gets its place in the watcher's record (-1: none).
    Result<std::unique_ptr<dbimpl::Run>> start(const QString& sql, const QVariantList& params,
                                               qsizetype* watchedAt = nullptr);
    Status control(const QString& sql);
    // A failure inside a transaction keeps that transaction from committing.
    template <class R>
    R noted(R r);
    void noteFailure();
    void noteRun(const NamedQuery& q, const QVariantList& params);

    ConnectionTarget m_target;
    Dialect m_dialect;
    std::unique_ptr<dbimpl::Backend> m_backend;
    int m_depth = 0;
    QVector<bool> m_failed;  // per open transaction level: one of its statements failed
    ChangeNotices m_notices;
    QHash<QString, QVector<ChangeNotices::Table>> m_writes;  // by statement text
    std::unique_ptr<OtherWorkstations> m_others;              // gone before the connection
    std::shared_ptr<QVector<StatementSeen>> m_watch;          // while statementsRun() records
    QString m_namedKey, m_namedSql;                           // the named statement about to start
    ServerChecks m_checks;
    quint64 m_loss = 0;        // the loss of the session lived with now (0: none)
    bool m_lossTold = false;   // a work was refused for it, and its user told
    QElapsedTimer m_lastTry;   // since a try to make the lost session again failed
    std::shared_ptr<WaitBound> m_bound;  // a connection that reads aside: what ends its waits
};

// One unit of work: BEGIN IMMEDIATE on SQLite (BEGIN on PostgreSQL), or a savepoint when a
// transaction is already open on the connection. Rolled back unless committed. The outermost
// commit is refused (rolled back, error 6 naming the amounts) when the work read a stored amount
// beyond the range, which it was given as 0 (see beyondrange in core/Money.h).
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool ok() const { return !m_error.isError(); }
    const DbError& error() const { return m_error; }
    Status commit();
    void rollback();
    // The outermost work is to be rolled back and made again from its start (its error is of kind
    // Again): the amounts it read beyond the range are read again by the next try, and are not
    // told for this one.
    void toBeMadeAgain();

private:
    Database& m_db;
    DbError m_error;
    int m_level = 0;
    bool m_open = false;
};

// Runs `work` (returning Status or Result<T>) as one transaction: committed when it returns a
// value, rolled back when it returns an error or the transaction cannot start or commit. The
// answer is the work's, or the error of the step that failed. A refusal the work returns as a
// value is committed with whatever the work wrote before it: refuse with an error (e.g. Kind::
// Refused) when rows written before the refusal must not stay.
template <class Work>
auto inTransaction(Database& db, Work&& work) -> std::invoke_result_t<Work&>
{
    using R = std::invoke_result_t<Work&>;
    Transaction tx(db);
    if (!tx.ok())
        return R(tx.error());
    R r = work();
    if (!r.ok()) {
        if (r.error().kind == DbError::Kind::Again)
            tx.toBeMadeAgain();
        return r;
    }
    if (auto c = tx.commit(); !c)
        return R(c.error());
    return r;
}

// How many times inTransactionWithRetries runs a work before it gives up.
constexpr int kWorkTries = 50;

// Runs `work` as inTransaction does and, whenever it answers an error of kind Again, rolls the
// whole transaction back and runs the work again from its start, in a transaction of its own. A
// savepoint would not do: PostgreSQL keeps a session that already waits for a row the work took
// waiting for the whole transaction, and the work's next try could then wait for that session.
// Inside an open transaction nothing can be made again here, and the Again goes to the caller:
// the outermost work must be run this way. After kWorkTries tries the answer is Busy.
template <class Work>
auto inTransactionWithRetries(Database& db, Work&& work) -> std::invoke_result_t<Work&>
{
    using R = std::invoke_result_t<Work&>;
    if (db.transactionDepth() > 0)
        return inTransaction(db, work);
    for (int attempt = 0; attempt < kWorkTries; ++attempt) {
        R r = inTransaction(db, work);
        if (r.ok() || r.error().kind != DbError::Kind::Again)
            return r;
    }
    return R(DbError::make(0, DbError::busyText(), DbError::Kind::Busy));
}

// Many rows into one table of the stored layout, as fast as the engine takes them (the seed
// generator, bulk imports): on SQLite one kept INSERT run per row, on PostgreSQL many rows to a
// statement. The table and columns must be of the layout. Run it inside a transaction; rows
// still held are written by finish().
class BulkInsert {
public:
    BulkInsert(Database& db, const QString& table, const QStringList& columns);
    Status add(const QVariantList& row);
    Status finish();

private:
    QString insertText(int rows) const;

    Database& m_db;
    QString m_table;
    QStringList m_columns;
    int m_rowsPerStatement = 1;
    QVariantList m_pending;
    DbError m_error;
};
