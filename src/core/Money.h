#pragma once

#include <QLocale>
#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>
#include <optional>

class Money;
// An amount, or nothing when a step left the range of amounts (see Money::kMaxUnits).
using MaybeMoney = std::optional<Money>;

// A money amount held exactly as a whole number of ten-thousandths, never outside
// ±99,999,999,999.9999. The bound keeps every amount exact on both engines (SQLite keeps
// NUMERIC columns as doubles, which lose the fourth decimal above about 10^12) and leaves
// room in 64 bits for a sum or a product to be checked before it is made.
//
// Everything that can leave the range answers MaybeMoney (std::optional): reading text or a
// double, sums, differences, products, rounding. nullopt passes through further arithmetic,
// so a chain of steps is checked once, at its end. There is no operation that wraps.
//
// Doubles appear only inside the one rounding routine, which every amount that needs rounding
// goes through (text with more than four decimals, doubles, roundCurrency, the two-place texts).
class Money {
public:
    static constexpr qint64 kScale = 10000;
    static constexpr qint64 kMaxUnits = 999'999'999'999'999;  // 99,999,999,999.9999
    // "±99,999,999,999.9999", for messages about the range.
    static QString rangeText() { return QStringLiteral("\u00B199,999,999,999.9999"); }

    constexpr Money() = default;
    static constexpr MaybeMoney fromUnits(qint64 tenThousandths);
    static constexpr MaybeMoney fromInt(qint64 whole);
    // The nearest ten-thousandth of a double by the rounding routine; nullopt for NaN, infinity
    // or an amount out of range.
    static MaybeMoney fromDouble(double value);
    // Numeric text as the user types it: blanks around it, a sign, digits with the locale's
    // grouping separator only between groups of three before the decimal separator, one decimal
    // separator, an exponent ("1.5e3"). Anything else, and amounts out of range, give nullopt.
    // More than four decimals are rounded by the rounding routine. "12,5" is not a number in an
    // English locale (the comma groups thousands); in a German one it is 12.5.
    static MaybeMoney parse(const QString& text, const QLocale& locale = QLocale());
    // Whether the text is a number in the form parse reads, whether or not its amount lies in the
    // range: parse gives nullopt for both, and a number too large is told otherwise than text
    // that is no number at all.
    static bool isNumberText(const QString& text, const QLocale& locale = QLocale());
    // A value read from the database: integer, double or decimal text (as the engines give it,
    // never grouped or in the user's locale). Null and junk give 0. A number beyond the range
    // gives 0 too, and is an error: read by a work that writes, it refuses the work's commit (see
    // beyondrange below); read otherwise, it is handed to errors::report, naming the number (those
    // read in one turn of the event loop together, in one report once it turns).
    static Money fromVariant(const QVariant& value);

    constexpr qint64 units() const { return m_units; }
    double toDouble() const { return double(m_units) / double(kScale); }
    constexpr bool isZero() const { return m_units == 0; }

    // "1234.50": two places, a point, no grouping (CSV, SQL values).
    QString toString2() const;
    // The same text written into `out` (room for kTwoPlacesRoom characters), for a file of many
    // amounts where a string for each costs more than the file's writing; its length.
    static constexpr int kTwoPlacesRoom = 24;
    int writeTwoPlaces(char* out) const;
    // The same in the user's locale ("1234,50" in German): what a price box shows and reads back.
    QString toString2(const QLocale& locale) const;
    // "#,###,##0.00" in the user's locale ("1,234.50" in English, "1.234,50" in German): what the
    // grids, the printed and e-mailed documents and the totals boxes show, and what the strict
    // reading of a box (numbox::read) takes back.
    QString toGrouped(const QLocale& locale = QLocale()) const;
    // Exact decimal text with four places, the form in which amounts are bound to SQL.
    QString toSqlText() const;
    // The shortest exact decimal text: a point, no grouping, no trailing zeros ("50", "49.5").
    QString toPlainText() const;
    QVariant toSql() const { return QVariant(toSqlText()); }

    // The range is symmetric: a negated amount is always an amount.
    constexpr Money operator-() const { return Money(-m_units); }
    constexpr auto operator<=>(const Money&) const = default;

private:
    constexpr explicit Money(qint64 units) : m_units(units) {}
    qint64 m_units = 0;
};

constexpr MaybeMoney Money::fromUnits(qint64 tenThousandths)
{
    if (tenThousandths > kMaxUnits || tenThousandths < -kMaxUnits)
        return std::nullopt;
    return Money(tenThousandths);
}

constexpr MaybeMoney Money::fromInt(qint64 whole)
{
    if (whole > kMaxUnits / kScale || whole < -kMaxUnits / kScale)
        return std::nullopt;
    return Money(whole * kScale);
}

// Checked arithmetic: nullopt when an operand is nullopt or the result is out of range.
MaybeMoney operator+(MaybeMoney a, MaybeMoney b);
MaybeMoney operator-(MaybeMoney a, MaybeMoney b);
// An amount times a whole quantity.
MaybeMoney operator*(MaybeMoney a, qint64 n);

// The rounding routine: round to `places` decimals; the nearest wins, and an exact half
// (decided on the double value, so 1.005 gives 1.00) goes up, toward plus infinity
// (0.125 gives 0.13, -0.125 gives -0.12). nullopt when rounding leaves the range.
MaybeMoney roundCurrency(MaybeMoney value, int places);
double roundCurrencyDouble(double value, int places);
// amount × percent / 100, taken to the nearest ten-thousandth (an exact half goes up) and then
// rounded to two places by the rounding routine; nullopt out of range.
MaybeMoney moneyAtRate(Money amount, Money percent);

// The grouped form (Money::toGrouped) of a cell text (a value as the database gave it); text that
// is not a number comes back unchanged.
QString formatGridMoney(const QString& cellText, const QLocale& locale = QLocale());

// How a document sent outside (an e-mailed invoice or purchase order) marks its amounts in
// `currency`, the document's stored currency code: the pound sign for pounds, in which a document
// that stores no currency is kept, else the code and a blank ("EUR 2.296,22").
QString currencyMark(const QString& currency);

// ---- amounts read beyond the range by a work that writes
// fromVariant cannot fail, so a work must never commit what it built on the 0 it was given for a
// stored number beyond the range: a bill or a total worked out from it would be wrong, and a price
// written back would be lost. The database's outermost transaction tells these calls when its work
// begins and ends on the thread that runs it. What that thread reads beyond the range while a work
// is open is kept for the work, not told on screen; the commit asks for it and refuses. What a work
// that ended otherwise (rolled back for another reason) read is told on screen once the thread's
// last open work ends, as a read outside any work is.
namespace beyondrange {
// A work begins on this thread; the thread's first open work starts with nothing read.
void workBegins();
// What this thread read beyond the range since its first open work began, as the description of
// a refusal that names the amounts and says that nothing was written; empty when nothing was.
// Those amounts are then the refusal's to tell, and are not told on screen as well.
QString refusal();
// The work open on this thread is to be rolled back and made again from its start: what it read
// so far is no event of its own (the next try reads again what it needs), and is not told.
void madeAgain();
// A work ends on this thread (committed or rolled back).
void workEnds();
}  // namespace beyondrange

// ---- numbers in boxes
// Every box that shows an amount, a rate or a percentage is filled by numbox::text and read back by
// numbox::read, both in the user's locale: what the program writes into a box is always what its
// parser reads back, so a box saved untouched keeps its value on every workstation (a German one
// shows and reads "1.234,50", an English one "1,234.50"), and the grids and documents show an
// amount as the totals boxes do (toGrouped). Files, values bound to SQL and stored texts keep the
// decimal point (toString2, toPlainText, toSqlText): other workstations and programs read them.
namespace numbox {

enum class Form {
    TwoPlaces,  // "1234,50": the "0.00" of the boxes
    Grouped,    // "1.234,50": the "#,###,##0.00" of the totals boxes, grids and documents (toGrouped)
    Plain,      // "23,5": the shortest exact form, no grouping, no trailing zeros
    OnePlace,   // "63,5": the "0.0" of the millimetre boxes
};
QString text(Money m, Form form = Form::TwoPlaces, const QLocale& locale = QLocale());
// The strict reading of a box: the locale's decimal separator, its grouping separator only where
// the program puts it (between groups of three) or not at all, a sign, an exponent; nullopt for
// anything else, an empty box and amounts out of range.
MaybeMoney read(const QString& text, const QLocale& locale = QLocale());
// A number kept as decimal text with a point (a tax rate or a surcharge percentage of the
// settings, as every workstation stores it), as a box shows it; text that is no number comes back
// unchanged, so the box's check still refuses it.
QString fromStored(const QString& stored, const QLocale& locale = QLocale());
// A box's number as the decimal text with a point that the settings keep ("2,5" gives "2.5"); an
// empty text when the box holds no number.
QString toStored(const QString& typed, const QLocale& locale = QLocale());

}  // namespace numbox
