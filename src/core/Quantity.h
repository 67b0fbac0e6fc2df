#pragma once

#include <QLocale>
#include <QString>
#include <QtGlobal>

// A count the user types (a quantity ordered, put into stock, sold, returned, bundled) is stored
// in a whole-number column that holds the same on both engines: what PostgreSQL's INTEGER holds.
// SQLite would take more, so the bound is ours to keep, before anything is written.
namespace quantity {

constexpr qint64 kMost = 2'147'483'647;

// Whether `n` fits a count column.
constexpr bool fits(qint64 n) { return n <= kMost && n >= -kMost - 1; }

// Whether the text is a number, in the user's locale or plainly written, larger than a count
// column holds: such a quantity is told so, never taken for no number or for nought. A number
// below nought is left to the box's own refusal of a quantity below 1.
bool isBeyond(const QString& text, const QLocale& locale = QLocale());

// "A quantity cannot be more than 2,147,483,647." with the bound in the user's locale.
QString tooLargeMessage(const QLocale& locale = QLocale());

// "A reorder level cannot be more than 2,147,483,647.": a line's reorder level is such a count too.
QString reorderLevelTooLargeMessage(const QLocale& locale = QLocale());

}  // namespace quantity
