#pragma once

#include "core/db/ChangeNotices.h"
#include "core/db/DbError.h"
#include "core/db/NamedQuery.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>
#include <optional>

enum class Engine { SQLite, PostgreSQL };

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

// What differs between the two engines, answered in one place.
class Dialect {
public:
    explicit Dialect(Engine e) : m_engine(e) {}
    Engine engine() const { return m_engine; }
    bool isPostgres() const { return m_engine == Engine::PostgreSQL; }

    QString textType() const;      // text that compares without regard to case
    QString idType() const;        // an AutoNumber key
    QString intType() const { return QStringLiteral("INTEGER"); }
    QString moneyType() const { return QStringLiteral("NUMERIC(19,4)"); }
    QString dateTimeType() const;
    QString blobType() const;
    QString beginWrite() const;    // a transaction that will write
    // Replaces the engine tokens of a statement text: {FOR_UPDATE}.
    QString resolve(const QString& sql) const;

private:
    Engine m_engine;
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

namespace nativesql {
class Statement;
}

// A forward-only reader over one statement's rows, for work that streams (exports, counts).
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
    // A column as text ("" for Null), without going through a QVariant.
    QString text(int i) const;
    int columnCount() const;
    QStringList columns() const;

private:
    friend class Database;
    std::unique_ptr<QSqlQuery> m_q;
    std::unique_ptr<nativesql::Statement> m_native;
    DbError m_error;
    Database* m_db = nullptr;
};

// One connection to the database. Every statement runs with bound parameters through
// one of the calls below; each call prepares and runs its own query.
class Database {
public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens the database. A SQLite file that does not exist is created only when `create`
    // is true. Nothing is migrated here: see Schema::migrate.
    static std::unique_ptr<Database> open(const ConnectionTarget& target, DbError* error, bool create = false);

    Engine engine() const { return m_dialect.engine(); }
    const Dialect& dialect() const { return m_dialect; }
    const ConnectionTarget& target() const { return m_target; }
    QSqlDatabase handle() const;
    bool isOpen() const;
    void close();
    // Closes and opens the connection again (a new session with the same settings).
    Status reconnect();
    // Opens the connection when it was closed.
    Status ensureOpen();

    QString sqlFor(const NamedQuery& q) const;

    Result<RowSet> select(const NamedQuery& q, const QVariantList& params = {});
    Result<Cursor> cursor(const NamedQuery& q, const QVariantList& params = {});
    // First column of the first row; an invalid QVariant when there is no row.
    Result<QVariant> scalar(const NamedQuery& q, const QVariantList& params = {});
    // Rows affected.
    Result<qint64> exec(const NamedQuery& q, const QVariantList& params = {});
    // An INSERT ... RETURNING <key>: the new row's key.
    Result<qint64> insert(const NamedQuery& q, const QVariantList& params = {});
    // Statement text of our own (migrations, tests). No values may be pasted into it.
    Status execRaw(const QString& sql);
    Result<RowSet> selectRaw(const QString& sql, const QVariantList& params = {});
    // Prepares without running (the test that checks every statement against the schema).
    Status prepareOnly(const NamedQuery& q);

    int transactionDepth() const { return m_depth; }
    // What the committed work of this connection changed (see ChangeNotices).
    ChangeNotices& notices() { return m_notices; }

private:
    friend class Transaction;
    Database(const ConnectionTarget& t, const QString& name);
    friend class nativesql::Statement;
    Status afterConnect(bool created);
    // The statements themselves; the public calls record a failure inside a transaction.
    Result<RowSet> selectImpl(const NamedQuery& q, const QVariantList& params);
    Result<RowSet> selectRawImpl(const QString& sql, const QVariantList& params);
    Result<Cursor> cursorImpl(const NamedQuery& q, const QVariantList& params);
    Result<QVariant> scalarImpl(const NamedQuery& q, const QVariantList& params);
    Result<qint64> execImpl(const NamedQuery& q, const QVariantList& params);
    Result<qint64> insertImpl(const NamedQuery& q, const QVariantList& params);
    Status execControl(const QString& sql);
    template <class R>
    R noted(R r);
    friend class Cursor;
    void noteCursorFailure();
    QVector<bool> m_failed;  // per open transaction level: one of its statements failed
    Result<std::unique_ptr<QSqlQuery>> run(const QString& sql, const QVariantList& params);
    static QVariant bindable(const QVariant& v);

    ConnectionTarget m_target;
    Dialect m_dialect;
    QString m_name;
    int m_depth = 0;
    // SQLite only: statements prepared once and kept for the connection's life.
    std::unique_ptr<nativesql::Statement> takeStatement(const QString& sql, DbError* error);
    std::unique_ptr<nativesql::Statement> takeStatement(const NamedQuery& q, DbError* error);
    struct StatementCache;
    std::unique_ptr<StatementCache> m_cache;
    ChangeNotices m_notices;
};

// One unit of work: BEGIN IMMEDIATE on SQLite (BEGIN on PostgreSQL), or a savepoint when a
// transaction is already open on the connection. Rolled back unless committed.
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

private:
    Database& m_db;
    DbError m_error;
    int m_level = 0;
    bool m_open = false;
};

// Date and time values as the program binds and reads them.
namespace sqlvalue {
QVariant dateTime(const QDateTime& dt);
QVariant date(const QDate& d);
QDateTime toDateTime(const QVariant& v);
QDate toDate(const QVariant& v);
}  // namespace sqlvalue
