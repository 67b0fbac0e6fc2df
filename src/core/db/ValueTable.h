#pragma once

// The one table of value conversions both engine backends use (see core/db/Values.h).
#ifndef ORVANTA_CORE_PRIVATE
#error "core/db/ValueTable.h is private to the core library: use core/db/Values.h"
#endif

#include <QString>
#include <QVariant>

namespace dbvalue {

// ---- binding

// The form a bound value takes on either engine: an invalid QVariant (Null), qint64, double,
// QString or QByteArray. Nothing else reaches a backend.
QVariant bindable(const QVariant& v);

// ---- reading

// What a column was declared as, where the engine tells: decides how its values come back.
// Text: a column of text affinity, which holds nothing but text and Null.
enum class Declared { Other, Decimal, DateTime, Text };
// From SQLite's declared type of a result column (null for an expression).
Declared declaredFromSqlite(const char* declType);

// A whole number read from a column.
QVariant integer(qint64 n, Declared d);
// A real number read from a column (SQLite keeps NUMERIC values with a fraction as REAL).
QVariant real(double x, Declared d);
// Text read from a column; a date-and-time column's text becomes a QDateTime.
QVariant text(const QString& s, Declared d);

// Exact decimal text with four places, as NUMERIC(19,4) reads on PostgreSQL.
QString decimalText(qint64 tenThousandths);

}  // namespace dbvalue
