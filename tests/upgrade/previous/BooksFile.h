// The books of a database written out as the rows of every table (text, null kept null, in key
// order), with the schema they were made at and the documents a test names: what
// support/PreviousBooks.h loads into a database of either engine. Made on SQLite only.
#pragma once

#include "core/db/Database.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <gtest/gtest.h>

inline void writeBooksFile(Database& db, const QString& name, int schema, const QMap<QString, qint64>& orders,
                           const QMap<QString, qint64>& returns)
{
    const QString path = qEnvironmentVariable("ORVANTA_PREVIOUS_BOOKS", QStringLiteral(".")) + QLatin1Char('/') + name;
    auto tables = db.selectRaw(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT "
                                              "LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"));
    ASSERT_TRUE(tables.ok());
    QJsonArray out;
    for (const auto& t : tables->rows) {
        const QString table = t.value(0).toString();
        auto columns = db.selectRaw(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table});
        ASSERT_TRUE(columns.ok());
        QJsonArray names;
        QStringList list;
        for (const auto& c : columns->rows) {
            names.append(c.value(0).toString());
            list << c.value(0).toString();
        }
        auto rows = db.selectRaw(QStringLiteral("SELECT %1, rowid FROM %2 ORDER BY 1").arg(list.join(", "), table));
        ASSERT_TRUE(rows.ok());
        // A version may drop a byte-order mark at the start of a text as it reads it: such texts
        // are read again with a point in front, and written whole.
        QMap<std::pair<qint64, int>, QString> whole;
        for (int c = 0; c < list.size(); ++c) {
            auto marked = db.selectRaw(QStringLiteral("SELECT rowid, '.' || %1 FROM %2 WHERE typeof(%1) = 'text' "
                                                      "AND substr(%1, 1, 1) = char(65279)")
                                           .arg(list[c], table));
            ASSERT_TRUE(marked.ok());
            for (const auto& m : marked->rows)
                whole.insert({m.value(0).toLongLong(), c}, m.value(1).toString().mid(1));
        }
        QJsonArray data;
        for (const auto& r : rows->rows) {
            QJsonArray row;
            const qint64 rowid = r.value(list.size()).toLongLong();
            for (int c = 0; c < list.size(); ++c) {
                const QVariant& v = r.value(c);
                row.append(v.isNull() ? QJsonValue() : QJsonValue(whole.value({rowid, c}, v.toString())));
            }
            data.append(row);
        }
        out.append(QJsonObject{{"table", table}, {"columns", names}, {"rows", data}});
    }
    const auto named = [](const QMap<QString, qint64>& numbers) {
        QJsonObject o;
        for (auto it = numbers.begin(); it != numbers.end(); ++it)
            o.insert(it.key(), it.value());
        return o;
    };
    QJsonObject books{{"schema", schema}, {"orders", named(orders)}, {"tables", out}};
    if (!returns.isEmpty())
        books.insert("returns", named(returns));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    // A byte-order mark is written as its escape: a reader of the file drops one at the start of a
    // text written as it is.
    f.write(QJsonDocument(books).toJson(QJsonDocument::Indented).replace("\xEF\xBB\xBF", "\\ufeff"));
}
