#pragma once

#include "core/db/Database.h"

#include <sqlite3.h>
#include <unordered_map>

// SQLite statements run straight on the library (the generic driver's per-value overhead
// dominates long lists). Statements are prepared once per connection and reused.
namespace nativesql {

class Statement;

struct Entry {
    sqlite3_stmt* stmt = nullptr;
    bool inUse = false;
    Statement* holder = nullptr;
};

class Statement {
public:
    Statement(sqlite3* db, sqlite3_stmt* stmt, Entry* entry);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    DbError bind(const QVariantList& params);
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step();
    DbError error(int rc) const;
    QVariant value(int i) const;
    QString text(int i) const
    {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i)),
                                 sqlite3_column_bytes(m_stmt, i));
    }
    int columnCount() const { return sqlite3_column_count(m_stmt); }
    QString columnName(int i) const;
    // The statement stops belonging to a cache (its connection is closing).
    void detach() { m_entry = nullptr; }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt;
    Entry* m_entry;  // null: not cached, finalised when done
    // Columns declared as date and time, which come back as QDateTime as from PostgreSQL.
    mutable QVector<bool> m_dateColumns;
    mutable bool m_typesRead = false;
};

DbError errorOf(sqlite3* db, int rc);

}  // namespace nativesql

struct Database::StatementCache {
    sqlite3* db = nullptr;
    std::unordered_map<QString, nativesql::Entry> entries;                  // statements of our own text
    std::unordered_map<const NamedQuery*, nativesql::Entry> namedEntries;   // the named statements
    void clear();
};
