#include "core/db/NamedQuery.h"

#include <algorithm>
#include <vector>

namespace {

// Filled while the program's statics are made (one thread), emptied as they go. Made on first
// use, so it outlives every statement that registered in it.
std::vector<const NamedQuery*>& registry()
{
    static std::vector<const NamedQuery*> r;
    return r;
}

}  // namespace

NamedQuery::NamedQuery(const char* command, const char* use, const QString& sql, const QString& pgSql)
    : m_command(command), m_use(use),
      m_key(use && *use ? QString::fromLatin1(command) + QLatin1Char('/') + QLatin1String(use)
                        : QString::fromLatin1(command)),
      m_sqliteText(Dialect(Engine::SQLite).resolve(sql)),
      m_pgText(Dialect(Engine::PostgreSQL).resolve(pgSql.isEmpty() ? sql : pgSql))
{
    registry().push_back(this);
}

NamedQuery::~NamedQuery()
{
    auto& r = registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

QueryList allNamedQueries()
{
    QueryList all(registry().begin(), registry().end());
    std::sort(all.begin(), all.end(), [](const NamedQuery* a, const NamedQuery* b) { return a->key() < b->key(); });
    return all;
}

const NamedQuery* findNamedQuery(const QString& key)
{
    for (const NamedQuery* q : registry())
        if (q->key() == key)
            return q;
    return nullptr;
}
