#include "core/Money.h"

#include <QLocale>
#include <cmath>

Money Money::fromDouble(double value)
{
    return fromUnits(qint64(std::llround(value * double(kScale))));
}

std::optional<Money> Money::parse(const QString& text)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    if (t.isEmpty())
        return std::nullopt;
    bool negative = false;
    int i = 0;
    if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) {
        negative = t[0] == QLatin1Char('-');
        ++i;
    }
    qint64 whole = 0;
    qint64 frac = 0;
    int fracDigits = 0;
    bool anyDigit = false;
    bool roundUp = false;
    for (; i < t.size() && t[i].isDigit(); ++i) {
        whole = whole * 10 + t[i].digitValue();
        anyDigit = true;
        if (whole > 922337203685477LL)
            return std::nullopt;
    }
    if (i < t.size() && t[i] == QLatin1Char('.')) {
        ++i;
        for (; i < t.size() && t[i].isDigit(); ++i) {
            anyDigit = true;
            if (fracDigits < 4) {
                frac = frac * 10 + t[i].digitValue();
                ++fracDigits;
            } else if (fracDigits == 4) {
                roundUp = t[i].digitValue() >= 5;
                ++fracDigits;
            }
        }
    }
    if (i < t.size() && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        // Scientific notation (a double printed by a driver): go through the double.
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        return fromDouble(d);
    }
    if (!anyDigit || i != t.size())
        return std::nullopt;
    while (fracDigits < 4) {
        frac *= 10;
        ++fracDigits;
    }
    qint64 units = whole * kScale + frac + (roundUp ? 1 : 0);
    return fromUnits(negative ? -units : units);
}

Money Money::fromVariant(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return fromInt(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(value.toDouble());
    default:
        return parse(value.toString()).value_or(Money{});
    }
}

static QString fixed(qint64 units, int places, bool grouped)
{
    // units are ten-thousandths; round half away from zero to `places` decimals.
    const bool negative = units < 0;
    quint64 u = negative ? quint64(-units) : quint64(units);
    quint64 div = 1;
    for (int i = places; i < 4; ++i)
        div *= 10;
    u = (u + div / 2) / div;
    quint64 scale = 1;
    for (int i = 0; i < places; ++i)
        scale *= 10;
    const quint64 whole = u / scale;
    const quint64 frac = u % scale;
    QString w = QString::number(whole);
    if (grouped) {
        for (int pos = w.size() - 3; pos > 0; pos -= 3)
            w.insert(pos, QLatin1Char(','));
    }
    QString result = (negative && u != 0) ? QStringLiteral("-") + w : w;
    if (places > 0)
        result += QLatin1Char('.') + QString::number(frac).rightJustified(places, QLatin1Char('0'));
    return result;
}

QString Money::toString2() const { return fixed(m_units, 2, false); }
QString Money::toGrouped() const { return fixed(m_units, 2, true); }
QString Money::toSqlText() const { return fixed(m_units, 4, false); }

double roundCurrencyDouble(double value, int places)
{
    static const double powers[] = {1.0, 10.0, 100.0, 1000.0, 10000.0};
    const double p = places >= 0 && places <= 4 ? powers[places] : std::pow(10.0, places);
    const double x = value * p;
    const double sign = value > 0 ? 1.0 : (value < 0 ? -1.0 : 0.0);
    double r = std::trunc(x + 0.5 * sign);
    if (x - std::floor(x) == 0.5 && value < 0)
        r -= sign;  // an exact negative half goes up, toward plus infinity
    return r / p;
}

Money roundCurrency(Money value, int places)
{
    return Money::fromDouble(roundCurrencyDouble(value.toDouble(), places));
}

QString formatGridMoney(const QString& cellText)
{
    if (cellText.trimmed().isEmpty())
        return cellText;
    const auto m = Money::parse(cellText);
    if (!m)
        return cellText;
    return m->toGrouped();
}
