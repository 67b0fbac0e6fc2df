#pragma once

// SQLite straight on its C library: the generic driver's per-value overhead dominates long
// lists. Private to the core library; nothing outside it sees sqlite3.h.
#ifndef ORVANTA_CORE_PRIVATE
#error "core/db/NativeSqlite.h is private to the core library: use core/db/Database.h"
#endif

#include "core/db/Backend.h"
#include "core/db/ValueTable.h"

#include <sqlite3.h>
#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace dbimpl {

// A prepared statement of one connection, kept in the cache or made for one run.
struct SqliteStatement {
    SqliteStatement(sqlite3_stmt* s) : stmt(s) {}
    ~SqliteStatement() { sqlite3_finalize(stmt); }
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    sqlite3_stmt* stmt;
    bool inUse = false;
    // The declared kind of each result column, read at the first row.
    std::vector<dbvalue::Declared> declared;
    bool declaredRead = false;
};

// A connection's wait for another connection's write, done by the program in SQLite's stead so
// that another thread can ask whether the connection waits: it begins at the first call of the
// busy handler and ends when the statement that waited has returned.
class WriterWait {
public:
    WriterWait();
    ~WriterWait();
    WriterWait(const WriterWait&) = delete;
    WriterWait& operator=(const WriterWait&) = delete;

    const qint64 number;
    std::atomic<int> limitMs{5000};
    // A connection that reads aside: a stopped read waits no more.
    std::shared_ptr<WaitBound> bound;
    // The busy handler: waits a moment and says whether to try again.
    static int handler(void* self, int calls);
    // The statement that waited has returned (cheap when it never waited).
    void returned()
    {
        if (m_waiting.load(std::memory_order_relaxed))
            end();
    }

private:
    void end();
    std::atomic<bool> m_waiting{false};
};

class SqliteRun : public Run {
public:
    SqliteRun(sqlite3* db, std::shared_ptr<SqliteStatement> st, std::shared_ptr<WriterWait> wait);
    ~SqliteRun() override;

    DbError bind(const QVariantList& params);
    bool next() override;
    DbError error() const override { return m_error; }
    int columnCount() const override { return sqlite3_column_count(m_st->stmt); }
    QString columnName(int i) const override;
    QVariant value(int i) const override;
    QString text(int i) const override;
    TypedCell cell(int i) const override;
    void readCells(TypedCell* cells, int n) const override;
    qint64 rowsAffected() const override { return m_changes; }

private:
    dbvalue::Declared declared(int i) const;
    void fill(int i, dbvalue::Declared d, TypedCell& c) const;

    sqlite3* m_db;
    std::shared_ptr<SqliteStatement> m_st;
    std::shared_ptr<WriterWait> m_wait;
    DbError m_error;
    qint64 m_changes = 0;
    // The UTF-8 of the texts bound, where SQLite reads them until the run ends.
    std::unique_ptr<char[]> m_texts;
};

class SqliteBackend : public Backend {
public:
    explicit SqliteBackend(const ConnectionTarget& target);
    ~SqliteBackend() override;

    bool isOpen() const override { return m_db != nullptr; }
    Status open(bool create, bool* created) override;
    void close() override;
    Result<std::unique_ptr<Run>> run(const QString& sql, const QVariantList& params) override;
    Status prepare(const QString& sql) override;
    Status control(const QString& sql) override;
    int cachedStatements() const override { return m_cache.size(); }
    qint64 writerNumber() const override { return m_wait->number; }
    void setWriteWait(int ms) override { m_wait->limitMs = ms; }
    void setBound(std::shared_ptr<WaitBound> bound) override { m_wait->bound = std::move(bound); }

private:
    Result<std::shared_ptr<SqliteStatement>> statement(const QString& sql);
    Status setUp(bool created);

    ConnectionTarget m_target;
    sqlite3* m_db = nullptr;
    std::shared_ptr<WriterWait> m_wait = std::make_shared<WriterWait>();
    StatementCache<SqliteStatement> m_cache;
    // The statements last found, each by where its text is kept (see statement()). A statement
    // the cache lets go is let go here too.
    struct Recent {
        QString sql;
        std::weak_ptr<SqliteStatement> statement;
    };
    std::array<Recent, 64> m_recent;
};

// The error SQLite reports for `rc` on `db`, classified by the dialect.
DbError sqliteError(sqlite3* db, int rc);

}  // namespace dbimpl
