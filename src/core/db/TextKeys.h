#pragma once

#include "core/db/Database.h"

#include <QStringList>
#include <QVector>

// Keys compared as the database compares them. A text column (Dialect::textType) compares without
// regard to letter case by the engine's own rules, and the engines' rules differ: PostgreSQL's
// citext lower-cases by the database's locale, so "İX01" is "IX01" there, while SQLite's UNOCASE
// keeps the two apart. A unique key (a contact's IDREF) is unique by that comparison, so the
// program asks the engine itself which keys it takes for one rather than guessing with Qt's rules.
namespace textkeys {

// For each key of the list, the position of the first key of the list that the database takes
// for the same (its own position when no key before it is); the keys are compared as they are
// given, trimmed or not.
Result<QVector<int>> firstEqualKeys(Database& db, const QStringList& keys);
// Whether the database takes two keys for one, each trimmed as every key is (text::trimKey).
Result<bool> sameKeys(Database& db, const QString& a, const QString& b);

}  // namespace textkeys
