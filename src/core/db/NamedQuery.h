#pragma once

#include "core/db/Dialect.h"

#include <QString>
#include <QVector>

// One named, parameterised statement. `command` is the name the stored layout gives the
// command; `use` tells apart the statements one command runs for different callers.
// Parameters are positional "?" markers and every value is bound: the text of a statement never
// changes at run time, so each engine keeps it prepared. Identifiers never vary except through
// the fixed lists of the callers. `pgSql`, when given, replaces `sql` on PostgreSQL.
//
// A statement is defined once, at namespace scope, in the rules (or core/db) that run it:
//     const NamedQuery StockLineRow{"StockBatchCheckCmd", "line", "SELECT * FROM stock_batch WHERE Batch_Code = ?"};
// and registers itself, so the check that prepares every statement against the schema finds it
// without a list to keep. It cannot be copied; one made on the stack would leave the register
// again when it goes, but statements are never made on the fly.
class NamedQuery {
public:
    NamedQuery(const char* command, const char* use, const QString& sql, const QString& pgSql = {});
    ~NamedQuery();
    NamedQuery(const NamedQuery&) = delete;
    NamedQuery& operator=(const NamedQuery&) = delete;

    const char* command() const { return m_command; }
    const char* use() const { return m_use; }
    // "command/use", or the command alone when it has one statement.
    const QString& key() const { return m_key; }
    // The text the engine runs, its engine tokens resolved.
    const QString& text(Engine engine) const { return engine == Engine::PostgreSQL ? m_pgText : m_sqliteText; }

private:
    const char* m_command;
    const char* m_use;
    QString m_key;
    QString m_sqliteText;
    QString m_pgText;
};

using QueryList = QVector<const NamedQuery*>;

// Every statement defined in the program's libraries that are linked in, ordered by key.
QueryList allNamedQueries();
// The statement of this key; null when there is none.
const NamedQuery* findNamedQuery(const QString& key);
