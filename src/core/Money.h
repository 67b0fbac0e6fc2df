#pragma once

#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>
#include <optional>

// A money amount held exactly as a whole number of ten-thousandths.
// All arithmetic on amounts goes through this type; doubles appear only inside
// the one shared rounding routine, which is defined on the double value.
class Money {
public:
    static constexpr qint64 kScale = 10000;

    constexpr Money() = default;
    static constexpr Money fromUnits(qint64 tenThousandths) { Money m; m.m_units = tenThousandths; return m; }
    static constexpr Money fromInt(qint64 whole) { return fromUnits(whole * kScale); }
    // Nearest ten-thousandth of a double (the way a currency value takes a double).
    static Money fromDouble(double value);
    // Parses "1234.5", "-0.125", "1,234.50" (grouping commas allowed), " 12 ". Never uses the locale.
    static std::optional<Money> parse(const QString& text);
    // A value read from the database: integer, double or decimal text. Null and junk give 0.
    static Money fromVariant(const QVariant& value);

    constexpr qint64 units() const { return m_units; }
    double toDouble() const { return double(m_units) / double(kScale); }
    constexpr bool isZero() const { return m_units == 0; }

    // "1234.50": two places, a point, no grouping (boxes, CSV, SQL values).
    QString toString2() const;
    // "1,234.50": the grids' and reports' format "#,###,##0.00".
    QString toGrouped() const;
    // Exact decimal text with four places, the form in which amounts are bound to SQL.
    QString toSqlText() const;
    QVariant toSql() const { return QVariant(toSqlText()); }

    constexpr Money operator+(Money o) const { return fromUnits(m_units + o.m_units); }
    constexpr Money operator-(Money o) const { return fromUnits(m_units - o.m_units); }
    constexpr Money operator-() const { return fromUnits(-m_units); }
    Money& operator+=(Money o) { m_units += o.m_units; return *this; }
    Money& operator-=(Money o) { m_units -= o.m_units; return *this; }
    // Amount times a whole quantity.
    constexpr Money operator*(qint64 n) const { return fromUnits(m_units * n); }
    constexpr auto operator<=>(const Money&) const = default;

private:
    qint64 m_units = 0;
};

// The shared rounding routine: round to `places` decimals, an exact half (decided on the
// double value) going up toward plus infinity.
Money roundCurrency(Money value, int places);
double roundCurrencyDouble(double value, int places);

// "#,###,##0.00" of a cell text; text that is not a number comes back unchanged.
QString formatGridMoney(const QString& cellText);
