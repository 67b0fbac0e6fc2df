#pragma once

// PostgreSQL straight on libpq: each run is one prepared execution whose whole result comes in
// one answer, read in place. Private to the core library; nothing outside it sees libpq-fe.h.
#ifndef ORVANTA_CORE_PRIVATE
#error "core/db/NativePostgres.h is private to the core library: use core/db/Database.h"
#endif

#include "core/db/Backend.h"

#include <QByteArray>
#include <QStringList>
#include <libpq-fe.h>
#include <functional>
#include <memory>
#include <vector>

namespace dbimpl {

struct PgResultFree {
    void operator()(PGresult* r) const { PQclear(r); }
};
using PgResult = std::unique_ptr<PGresult, PgResultFree>;

// A statement the server keeps prepared for the connection under `name`.
struct PgStatement {
    QByteArray name;
    QByteArray text;  // with the server's $1, $2 ... markers
    int parameters = 0;
    QStringList columns;  // as the stored layout spells them, read at the first run
    std::vector<Oid> types;  // the server's type of each column, read with them
    bool columnsRead = false;
};

// One run: the whole result, held by the run itself, so other statements may run while its
// rows are read.
class PgRun : public Run {
public:
    PgRun(PgResult result, std::shared_ptr<PgStatement> st);

    bool next() override { return ++m_row < m_rows; }
    DbError error() const override { return {}; }
    int columnCount() const override { return PQnfields(m_res.get()); }
    QString columnName(int i) const override { return m_st->columns.value(i); }
    QVariant value(int i) const override;
    QString text(int i) const override;
    TypedCell cell(int i) const override;
    void readCells(TypedCell* cells, int n) const override;
    qint64 rowsAffected() const override;
    qint64 rowsKnown() const override { return m_rows; }

private:
    void fill(int i, TypedCell& c) const;
    Oid type(int i) const { return size_t(i) < m_st->types.size() ? m_st->types[size_t(i)] : 0; }

    PgResult m_res;
    std::shared_ptr<PgStatement> m_st;
    int m_row = -1;
    int m_rows = 0;
};

class PostgresBackend : public Backend {
public:
    explicit PostgresBackend(const ConnectionTarget& target);
    ~PostgresBackend() override;

    bool isOpen() const override { return m_conn != nullptr; }
    Status open(bool create, bool* created) override;
    void close() override;
    Status renew() override;
    bool ended() override;
    Result<std::unique_ptr<Run>> run(const QString& sql, const QVariantList& params) override;
    Status prepare(const QString& sql) override;
    Status control(const QString& sql) override;
    Status hold(const QString& sql) override;
    bool dropHeld(const QString& opening) override;
    void discardHeld() override { m_held.clear(); }
    int cachedStatements() const override { return m_cache.size(); }
    void outsideTransaction() override;
    void* handle() const override { return m_conn; }
    void setBound(std::shared_ptr<WaitBound> bound) override { m_bound = std::move(bound); }

private:
    void adopt(PGconn* conn);
    // Under a bound: the session opened without waiting in libpq, each wait the bound's.
    PGconn* connectBounded(DbError* error);
    // Under a bound, before libpq hands over a result: waits until it can without blocking. When the
    // bound ends the wait (silence, or stopped) the session is let go and `error` says which; false.
    bool awaitAnswer(DbError* error);
    // Under a bound: the results of what was sent, waited for as awaitAnswer waits; the first of
    // them, as PQexec would give it.
    Result<PgResult> boundedResult();
    // A statement sent and its answer taken: `send` and the bounded wait where the connection has a
    // bound, else libpq's own blocking call.
    Result<PgResult> answerOf(const std::function<int()>& send, const std::function<PGresult*()>& blocking);
    std::shared_ptr<PgStatement> made(const QString& sql);
    // Runs `st` with the values bound, sending what is held (and the statement's first
    // preparation) ahead of it in one round trip. `prepared`: the server now keeps `st`.
    Result<PgResult> pipelined(const PgStatement& st, bool prepare, const std::vector<const char*>& values,
                               const std::vector<int>& lengths, const std::vector<int>& formats, bool* prepared);
    DbError failure(const PGresult* res) const;
    void retire(const std::shared_ptr<PgStatement>& st);

    ConnectionTarget m_target;
    std::shared_ptr<WaitBound> m_bound;  // a connection that reads aside
    PGconn* m_conn = nullptr;
    bool m_farewell = false;  // the server said it ends the session
    StatementCache<PgStatement> m_cache;
    quint64 m_named = 0;
    // Transaction control waiting to travel ahead of the next statement.
    std::vector<QByteArray> m_held;
    // Statements let go of inside a transaction: a DEALLOCATE there would fail once a statement
    // of the transaction has failed. Sent once no transaction is open.
    std::vector<QByteArray> m_retired;
};

// A session on the target's server, set up as the program's sessions are; `role` (empty for a
// workstation's main session) sets a session that is no workstation of its own apart. Null with
// `error` set when it could not be opened.
PGconn* connectPostgres(const ConnectionTarget& target, const QByteArray& role, DbError* error);
// The same session begun without waiting for it (libpq's PQconnectPoll carries it on); null with
// `error` set when it could not even be begun.
PGconn* startConnectingPostgres(const ConnectionTarget& target, const QByteArray& role, DbError* error);

// What the server says to a session outside any statement, read with the session's other input
// (PQisBusy, PQnotifies, ...), is dropped, but for its farewell: `*farewell` is set once the server
// has said that it ends the session (a fast shutdown, a session ended by an administrator), which
// may come a moment before the end of the stream does.
void keepFarewell(PGconn* conn, bool* farewell);

// The server's $n markers in place of the statement's "?" ones (those inside quotes kept); the
// count of markers in `count`.
QByteArray serverMarkers(const QString& sql, int* count);

}  // namespace dbimpl
