#pragma once

// The engines behind the Database facade. Private to the core library.
#ifndef ORVANTA_CORE_PRIVATE
#error "core/db/Backend.h is private to the core library: use core/db/Database.h"
#endif

#include "core/db/Database.h"
#include "core/db/WaitBound.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

namespace dbimpl {

// A statement text with nothing to run in it (blanks, comments, a lone semicolon) is the caller's
// mistake: either engine answers it with this error rather than with no statement at all.
inline DbError nothingToRun()
{
    return DbError::make(0, QStringLiteral("The statement is empty: there is nothing to run."));
}

// One run of a prepared statement with its values bound. The rows come one at a time; a
// statement that writes has done its work once next() returned false without an error.
class Run {
public:
    virtual ~Run() = default;
    // The next row; false at the end and on a failure, which error() then holds.
    virtual bool next() = 0;
    virtual DbError error() const = 0;
    virtual int columnCount() const = 0;
    // As the statement or the stored layout spells it.
    virtual QString columnName(int i) const = 0;
    // The value of the current row, in the forms of the value table.
    virtual QVariant value(int i) const = 0;
    // As sqlvalue::text(value(i)), without the detour where the engine has the text at hand.
    virtual QString text(int i) const { return sqlvalue::text(value(i)); }
    // A value of the current row as what it holds (see TypedCell); by default through value().
    virtual TypedCell cell(int i) const
    {
        TypedCell c;
        c.other = value(i);
        if (c.other.isValid() && !c.other.isNull())
            c.kind = TypedCell::Kind::Other;
        return c;
    }
    // The first `n` cells of the current row into `cells`, which may hold an earlier row's.
    virtual void readCells(TypedCell* cells, int n) const
    {
        for (int i = 0; i < n; ++i)
            cells[i] = cell(i);
    }
    // Rows the statement changed, once it has run to its end.
    virtual qint64 rowsAffected() const = 0;
    // How many rows the statement gives, where the engine has them all before the first is read;
    // -1 where it does not.
    virtual qint64 rowsKnown() const { return -1; }
};

// One connection of one engine. Statements are prepared once and kept in a bounded cache, so
// a statement the program runs again costs one execution and nothing more.
class Backend {
public:
    virtual ~Backend() = default;

    virtual bool isOpen() const = 0;
    // Opens the connection (again) with the settings it was made with. `created`: the SQLite
    // file was made by this call.
    virtual Status open(bool create, bool* created) = 0;
    virtual void close() = 0;
    // A new session with the settings this one was opened with, in its place; the session it
    // replaces is let go only once the new one is there. By default closed and opened again.
    virtual Status renew()
    {
        close();
        return open(false, nullptr);
    }
    // Whether the session the connection had is gone (a server's session ended by the server or
    // by the network), found from what already reached this end, without asking the server; never
    // for a connection closed on purpose, nor on an engine with no server.
    virtual bool ended() { return false; }

    // Prepares `sql` (or takes it from the cache), binds `params` and starts it.
    virtual Result<std::unique_ptr<Run>> run(const QString& sql, const QVariantList& params) = 0;
    // Prepares `sql` without running it, keeping it for its first run.
    virtual Status prepare(const QString& sql) = 0;
    // Runs text that takes no values: transaction control and our own schema statements.
    virtual Status control(const QString& sql) = 0;
    // Transaction control that may wait and travel ahead of the next statement or control text
    // (one round trip for both); a failure of held text is the failure of what it travelled
    // with. By default it is sent at once.
    virtual Status hold(const QString& sql) { return control(sql); }
    // True when `opening`, held earlier, is held still: nothing has been sent since, so the work
    // it opened ran no statement. It is dropped with everything held after it.
    virtual bool dropHeld(const QString& opening)
    {
        Q_UNUSED(opening);
        return false;
    }
    // Drops everything held: the work it belongs to is being rolled back.
    virtual void discardHeld() {}

    virtual int cachedStatements() const = 0;
    // The outermost transaction has ended: work that must wait for it may run now.
    virtual void outsideTransaction() {}
    // The engine's own connection (PostgreSQL's PGconn), for tools that watch the wire.
    virtual void* handle() const { return nullptr; }
    // Where the connection waits inside the program for another's write (SQLite): its number
    // for Database::waitsForAnotherWriter (0 where the server keeps the waits), and how long it
    // waits before the database counts as busy.
    virtual qint64 writerNumber() const { return 0; }
    virtual void setWriteWait(int ms) { Q_UNUSED(ms); }
    // The bound of a connection that reads aside (see WaitBound), set before it is opened.
    virtual void setBound(std::shared_ptr<WaitBound> bound) = 0;
};

std::unique_ptr<Backend> makeSqlite(const ConnectionTarget& target);
// Whether the SQLite connection numbered `writerNumber` waits at this moment for another's write.
bool sqliteWaitsForAnotherWriter(qint64 writerNumber);
int sqliteWritersWaiting();
std::unique_ptr<Backend> makePostgres(const ConnectionTarget& target);

// The prepared statements of one connection by their text, the least recently used going first
// once there are more than `capacity`. A statement still running keeps its own reference, so
// one that goes out of the cache lives until its run is over.
template <class Prepared>
class StatementCache {
public:
    explicit StatementCache(int capacity) : m_capacity(capacity) {}

    std::shared_ptr<Prepared> find(const QString& sql)
    {
        auto it = m_index.find(sql);
        if (it == m_index.end())
            return nullptr;
        m_order.splice(m_order.begin(), m_order, it->second);
        return it->second->second;
    }

    // Keeps `p` as the most recently used; the statement that had to make room, if any.
    std::shared_ptr<Prepared> insert(const QString& sql, std::shared_ptr<Prepared> p)
    {
        if (auto it = m_index.find(sql); it != m_index.end()) {
            m_order.erase(it->second);
            m_index.erase(it);
        }
        m_order.emplace_front(sql, std::move(p));
        m_index.emplace(sql, m_order.begin());
        if (int(m_order.size()) <= m_capacity)
            return nullptr;
        std::shared_ptr<Prepared> out = std::move(m_order.back().second);
        m_index.erase(m_order.back().first);
        m_order.pop_back();
        return out;
    }

    std::shared_ptr<Prepared> remove(const QString& sql)
    {
        auto it = m_index.find(sql);
        if (it == m_index.end())
            return nullptr;
        std::shared_ptr<Prepared> out = std::move(it->second->second);
        m_order.erase(it->second);
        m_index.erase(it);
        return out;
    }

    void clear()
    {
        m_index.clear();
        m_order.clear();
    }
    // Empties the cache, handing its statements over.
    std::vector<std::shared_ptr<Prepared>> takeAll()
    {
        std::vector<std::shared_ptr<Prepared>> out;
        out.reserve(m_order.size());
        for (Entry& e : m_order)
            out.push_back(std::move(e.second));
        clear();
        return out;
    }
    int size() const { return int(m_order.size()); }

private:
    using Entry = std::pair<QString, std::shared_ptr<Prepared>>;
    int m_capacity;
    std::list<Entry> m_order;  // most recently used first
    std::unordered_map<QString, typename std::list<Entry>::iterator> m_index;
};

}  // namespace dbimpl
