/*
 * Remembers the values a window last saw in one row and tells whether a later read of that row
 * still agrees. Both sides are keyed by column name, and the schema's kind for a column chooses
 * how its two values are compared.
 */
#include "core/db/RowStamp.h"

#include "core/Money.h"
#include "core/TextHelpers.h"
#include "core/db/Schema.h"
#include "core/db/Values.h"

namespace {

// One stored value as the window meant it.
bool sameStored(schema::Kind kind, const QVariant& a, const QVariant& b)
{
    switch (kind) {
    case schema::Kind::Money:
    case schema::Kind::Decimal:
        // Null must match Null, so an empty amount never passes for a zero one.
        return a.isNull() == b.isNull() && Money::fromVariant(a) == Money::fromVariant(b);
    case schema::Kind::DateTime:
        return sqlvalue::toDateTime(a) == sqlvalue::toDateTime(b);
    default:
        return text::str(a).trimmed() == text::str(b).trimmed();
    }
}

}  // namespace

RowStamp RowStamp::of(const RowSet& row, const QStringList& columns)
{
    RowStamp s;
    if (row.isEmpty())
        return s;
    for (const QString& c : columns)
        s.columns.insert(c, row.value(0, c));
    return s;
}

void RowStamp::take(const RowStamp& from, const QStringList& columns)
{
    for (const QString& c : columns)
        this->columns.insert(c, from.columns.value(c));
}

// A column missing from either side reads as an invalid QVariant, which counts as Null.
bool RowStamp::heldBy(const RowStamp& now, const QString& table, const QStringList& columns) const
{
    for (const QString& c : columns)
        if (!sameStored(schema::kindOf(table, c), this->columns.value(c), now.columns.value(c)))
            return false;
    return true;
}
