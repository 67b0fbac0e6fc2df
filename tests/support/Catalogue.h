#pragma once

#include "core/db/Database.h"

#include <QStringList>

// The layout of a database as its engine's own catalogue describes it, one line for each table,
// each column (its type, nullability, default and collation, in the table's order) and each
// index (its uniqueness, its columns with their collations, its condition). Two databases
// with the same lines have the same layout; names of the test's own PostgreSQL schema are left
// out, so two schemas on one server compare alike.
QStringList catalogue(Database& db);

// The lines only one of two catalogues holds, each marked with the side that holds it
// ("only in <aName>: ..."), or a line saying the order differs; empty when the two are equal.
QStringList catalogueDifferences(const QStringList& a, const QString& aName, const QStringList& b,
                                 const QString& bName);
