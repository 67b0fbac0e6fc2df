#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The rows a change notice named, as one bound value: a list's statement restricted to them
// reads any number of them in one statement, with a text that never changes. The keys go as one
// JSON array; each engine reads it as a set of its own.
//
// In a statement's text (SQLite, then PostgreSQL):
//     ORV_AMONG("Invoice_No")                  ORV_AMONG_NUMBERS_PG("Invoice_No")
//     ORV_AMONG("Account_No")                  ORV_AMONG_TEXTS_PG("Account_No")
// A text key compares as its column compares (UNOCASE takes the column's side on SQLite; the
// keys are made citext on PostgreSQL), so a key finds the rows the engine takes for it.
#define ORV_AMONG(column) column " IN (SELECT value FROM json_each(?))"
#define ORV_AMONG_NUMBERS_PG(column) \
    column " IN (SELECT CAST(k AS BIGINT) FROM json_array_elements_text(CAST(? AS JSON)) AS named(k))"
#define ORV_AMONG_TEXTS_PG(column) \
    column " IN (SELECT CAST(k AS CITEXT) FROM json_array_elements_text(CAST(? AS JSON)) AS named(k))"

namespace namedkeys {

// The value bound for the keys.
QString numbers(const QList<qint64>& keys);
QString texts(const QStringList& keys);

}  // namespace namedkeys
