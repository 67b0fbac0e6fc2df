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

// A whole number typed into a count box that takes any whole number (a reorder level): the number
// in the user's locale, its thousands grouped as the locale groups them ("1.000" is a thousand on
// a German workstation) or not at all, or plainly written. What is no whole number ("12 units",
// "1e30", "1,5") is told so, never read as the number it starts with; a number the column cannot
// hold is told as too large.
struct TypedWhole {
    enum class Reading { Whole, NotWhole, TooLarge } reading = Reading::NotWhole;
    qint64 value = 0;
};
TypedWhole readWhole(const QString& text, const QLocale& locale = QLocale());

// "Re-Order level is not a whole number!"
QString reorderLevelNotWholeMessage();

}  // namespace quantity
