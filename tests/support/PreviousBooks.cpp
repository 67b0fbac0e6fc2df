/*
 * Fills a database with saved books read from a JSON file. The schema is first brought to the
 * version the file names, because the rows fit the tables of that version. One transaction then
 * empties and refills the tables and moves the key counters on; a step that fails returns its
 * error before the commit.
 */
#include "support/PreviousBooks.h"

#include "core/db/Schema.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

DbError failure(const QString& why) { return DbError::make(0, QStringLiteral("previous books: ") + why); }

// The engines' own counters of new keys follow the keys the books brought along (SQLite's
// AUTOINCREMENT follows by itself).
Status followKeys(Database& db)
{
    if (!db.dialect().isPostgres())
        return okStatus();
    auto keys = db.selectRaw(QStringLiteral("SELECT table_name, column_name FROM information_schema.columns "
                                            "WHERE table_schema = current_schema() AND is_identity = 'YES'"));
    if (!keys)
        return keys.error();
    for (const auto& k : keys->rows) {
        const QString table = k.value(0).toString(), column = k.value(1).toString();
        // With `false`, the value set is itself the next key handed out: a highest key of 41 gives
        // 42, an empty table gives 1. Otherwise a new row could be given a key that a loaded row
        // has.
        auto s = db.selectRaw(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), "
                                             "COALESCE(MAX(%2), 0) + 1, false) FROM %1")
                                  .arg(table, column));
        if (!s)
            return s.error();
    }
    return okStatus();
}

}  // namespace

Result<PreviousBooks> loadPreviousBooks(Database& db, const QString& name)
{
    QFile f(QStringLiteral(ORVANTA_PREVIOUS_BOOKS "/%1.json").arg(name));
    if (!f.open(QIODevice::ReadOnly))
        return failure(f.fileName() + QStringLiteral(" cannot be read"));
    const QJsonObject books = QJsonDocument::fromJson(f.readAll()).object();
    const int schemaVersion = books.value(QStringLiteral("schema")).toInt();
    if (auto s = schema::migrateTo(db, schemaVersion); !s)
        return s.error();
    PreviousBooks out;
    for (auto [key, numbers] : {std::pair{"orders", &out.orders}, std::pair{"returns", &out.returns}}) {
        const QJsonObject named = books.value(QLatin1String(key)).toObject();
        for (auto it = named.begin(); it != named.end(); ++it)
            numbers->insert(it.key(), it.value().toInteger());
    }

    Transaction tx(db);
    if (!tx.ok())
        return tx.error();
    for (const QJsonValue& t : books.value(QStringLiteral("tables")).toArray()) {
        const QJsonObject table = t.toObject();
        const QString name = table.value(QStringLiteral("table")).toString();
        // These two keep what the migration left in them.
        if (name == QLatin1String("schema_version") || name == QLatin1String("users"))
            continue;
        // Rows already there would mix with the loaded ones or clash with their keys.
        if (auto s = db.execRaw(QStringLiteral("DELETE FROM %1").arg(name)); !s)
            return s.error();
        QStringList columns, marks;
        for (const QJsonValue& c : table.value(QStringLiteral("columns")).toArray()) {
            columns << c.toString();
            marks << QStringLiteral("?");
        }
        const QString insert =
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(name, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        for (const QJsonValue& r : table.value(QStringLiteral("rows")).toArray()) {
            QVariantList values;
            // A value in the file has to be a string or null: toString() gives no text for a JSON
            // number. Null stays apart from an empty text.
            for (const QJsonValue& v : r.toArray())
                values << (v.isNull() ? QVariant() : QVariant(v.toString()));
            if (auto s = db.selectRaw(insert, values); !s)
                return failure(name + QStringLiteral(": ") + s.error().description);
        }
    }
    // Comes after the last insert, since it reads the highest key of each table.
    if (auto s = followKeys(db); !s)
        return s.error();
    if (auto s = tx.commit(); !s)
        return s.error();
    return out;
}
