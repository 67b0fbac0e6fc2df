#include "core/db/TextKeys.h"

#include "core/TextHelpers.h"
#include "core/db/NamedQuery.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace textkeys {

namespace {

// The keys come as one JSON array, so that a list of any length is one statement; the engine
// partitions them by the comparison of its text columns (UNOCASE on SQLite, citext on
// PostgreSQL), and each key is answered with the first position of its partition.
const NamedQuery EqualKeys{
    "KeysCompared", "",
    "SELECT CAST(key AS INTEGER), min(CAST(key AS INTEGER)) OVER (PARTITION BY value COLLATE UNOCASE) "
    "FROM json_each(?)",
    "SELECT CAST(n - 1 AS INTEGER), CAST(min(n) OVER (PARTITION BY CAST(k AS CITEXT)) - 1 AS INTEGER) "
    "FROM json_array_elements_text(CAST(? AS JSON)) WITH ORDINALITY AS keys(k, n)"};

}  // namespace

Result<QVector<int>> firstEqualKeys(Database& db, const QStringList& keys)
{
    QVector<int> first(keys.size());
    for (int i = 0; i < keys.size(); ++i)
        first[i] = i;
    if (keys.size() < 2)
        return first;
    const QByteArray list = QJsonDocument(QJsonArray::fromStringList(keys)).toJson(QJsonDocument::Compact);
    auto r = db.select(EqualKeys, {QString::fromUtf8(list)});
    if (!r)
        return r.error();
    for (const auto& row : r->rows) {
        const qint64 at = row.value(0).toLongLong();
        const qint64 firstAt = row.value(1).toLongLong();
        if (at >= 0 && at < keys.size() && firstAt >= 0 && firstAt <= at)
            first[int(at)] = int(firstAt);
    }
    return first;
}

Result<bool> sameKeys(Database& db, const QString& a, const QString& b)
{
    const QString x = text::trimKey(a);
    const QString y = text::trimKey(b);
    if (x == y)
        return true;
    auto first = firstEqualKeys(db, {x, y});
    if (!first)
        return first.error();
    return first->at(1) == 0;
}

}  // namespace textkeys
