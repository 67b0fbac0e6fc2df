#include "core/Money.h"

#include "core/ErrorReport.h"

#include <QCoreApplication>
#include <QMutex>
#include <QStringList>
#include <charconv>
#include <cmath>

namespace {

double powerOfTen(int places)
{
    static const double powers[] = {1.0, 10.0, 100.0, 1000.0, 10000.0};
    return places >= 0 && places <= 4 ? powers[places] : std::pow(10.0, places);
}

// The rounding rule itself: value × 10^places rounded to a whole number, the nearest winning
// and an exact half of the double going up. Returns that whole number (as a double).
double roundedScaled(double value, int places)
{
    const double x = value * powerOfTen(places);
    const double sign = value > 0 ? 1.0 : (value < 0 ? -1.0 : 0.0);
    double r = std::trunc(x + 0.5 * sign);
    if (x - std::floor(x) == 0.5 && value < 0)
        r -= sign;  // an exact negative half goes up, toward plus infinity
    return r;
}

// An amount rounded to `places` decimals, in ten-thousandths (a whole number held as a double;
// it may lie just outside the range, which the callers check or, for display, accept).
double roundedUnits(qint64 units, int places)
{
    if (places >= 4)
        return double(units);
    return roundedScaled(double(units) / double(Money::kScale), places) * powerOfTen(4 - places);
}

MaybeMoney unitsIfInRange(double units)
{
    if (!(std::fabs(units) <= double(Money::kMaxUnits)))  // NaN fails too
        return std::nullopt;
    return Money::fromUnits(qint64(units));
}

// ---- reading numeric text

// A number read exactly from text: ± digits × 10^exponent.
struct Decimal {
    bool negative = false;
    QByteArray digits;  // without leading zeros; empty for zero
    qint64 exponent = 0;
};

// Separators that print as a space: a user types an ordinary blank for them.
bool isSpaceLike(const QString& s)
{
    return s == QStringLiteral("\u00A0") || s == QStringLiteral("\u202F");
}

std::optional<Decimal> readDecimal(const QString& input, const QLocale& locale)
{
    const QString t = input.trimmed();
    const QStringView v(t);
    const qsizetype n = t.size();
    qsizetype i = 0;
    // Advances over `s` when the text continues with it.
    auto take = [&](const QString& s) {
        if (s.isEmpty() || !v.mid(i).startsWith(s))
            return false;
        i += s.size();
        return true;
    };
    auto takeChar = [&](char c) {
        if (i < n && t[i] == QLatin1Char(c)) {
            ++i;
            return true;
        }
        return false;
    };
    auto takeSign = [&](bool* negative) {
        if (takeChar('-') || take(locale.negativeSign()))
            *negative = true;
        else if (!takeChar('+'))
            take(locale.positiveSign());
    };

    Decimal d;
    takeSign(&d.negative);

    // The whole part: a separator only between groups, the first of one to three digits and
    // every later one of exactly three.
    const QString group = locale.groupSeparator();
    const bool spaceGroups = isSpaceLike(group);
    QByteArray digits;
    bool grouped = false;
    int run = 0;
    for (;;) {
        if (i < n && t[i].isDigit()) {
            digits += char('0' + t[i].digitValue());
            ++run;
            ++i;
        } else if (take(group) || (spaceGroups && takeChar(' '))) {
            if (run == 0 || run > 3 || (grouped && run != 3))
                return std::nullopt;
            grouped = true;
            run = 0;
        } else {
            break;
        }
    }
    if (grouped && run != 3)
        return std::nullopt;

    qint64 fractionDigits = 0;
    if (take(locale.decimalPoint())) {
        while (i < n && t[i].isDigit()) {
            digits += char('0' + t[i].digitValue());
            ++fractionDigits;
            ++i;
        }
    }
    if (digits.isEmpty())
        return std::nullopt;

    qint64 exponent = 0;
    if (takeChar('e') || takeChar('E') || take(locale.exponential())) {
        bool negative = false;
        takeSign(&negative);
        if (i >= n || !t[i].isDigit())
            return std::nullopt;
        while (i < n && t[i].isDigit()) {
            // Beyond a million the amount is out of range or rounds to nothing either way.
            exponent = std::min<qint64>(exponent * 10 + t[i].digitValue(), 1'000'000);
            ++i;
        }
        if (negative)
            exponent = -exponent;
    }
    if (i != n)
        return std::nullopt;

    qsizetype lead = 0;
    while (lead < digits.size() && digits[lead] == '0')
        ++lead;
    d.digits = digits.mid(lead);
    d.exponent = exponent - fractionDigits;
    return d;
}

MaybeMoney fromDecimal(const Decimal& d)
{
    if (d.digits.isEmpty())
        return Money();
    // In ten-thousandths the amount is digits × 10^shift, below 10^(length + shift).
    const qint64 shift = d.exponent + 4;
    const qint64 length = d.digits.size();
    if (length + shift > 15)
        return std::nullopt;  // 10^15 ten-thousandths or more
    if (length + shift < 0)
        return Money();  // less than a tenth of a ten-thousandth
    if (shift >= 0) {
        qint64 units = 0;
        for (char c : d.digits)
            units = units * 10 + (c - '0');
        for (qint64 k = 0; k < shift; ++k)
            units *= 10;
        return Money::fromUnits(d.negative ? -units : units);
    }
    // More than four decimals: the rounding routine decides, on the double value.
    const QByteArray text = (d.negative ? QByteArray("-") : QByteArray()) + d.digits + 'e'
        + QByteArray::number(d.exponent);
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return Money::fromDouble(value);
}

// ---- writing

QString fixed(qint64 units, int places, const QString& group, const QString& point, const QString& minus)
{
    const double rounded = roundedUnits(units, places);
    const bool negative = rounded < 0;
    const quint64 u = quint64(std::fabs(rounded));
    const quint64 whole = u / quint64(Money::kScale);
    quint64 frac = u % quint64(Money::kScale);
    for (int i = places; i < 4; ++i)
        frac /= 10;
    QString w = QString::number(whole);
    if (!group.isEmpty()) {
        for (qsizetype pos = w.size() - 3; pos > 0; pos -= 3)
            w.insert(pos, group);
    }
    QString result = negative ? minus + w : w;
    if (places > 0)
        result += point + QString::number(frac).rightJustified(places, QLatin1Char('0'));
    return result;
}

}  // namespace

MaybeMoney Money::fromDouble(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    return unitsIfInRange(roundedScaled(value, 4));
}

MaybeMoney Money::parse(const QString& text, const QLocale& locale)
{
    const auto d = readDecimal(text, locale);
    if (!d)
        return std::nullopt;
    return fromDecimal(*d);
}

bool Money::isNumberText(const QString& text, const QLocale& locale) { return readDecimal(text, locale).has_value(); }

namespace {

// How many amounts a message names; the rest it counts.
constexpr int kNamedAmounts = 5;

// "an amount stored in the database is" / "3 amounts stored in the database are".
QString storedAmounts(int count)
{
    return count == 1 ? QStringLiteral("an amount stored in the database is")
                      : QStringLiteral("%1 amounts stored in the database are").arg(count);
}

// The first amounts read, and how many more there were.
QString listed(const QStringList& amounts, int count)
{
    return amounts.join(QStringLiteral(", ")) +
           (count > amounts.size() ? QStringLiteral(" and %1 more").arg(count - amounts.size()) : QString());
}

// Stored amounts beyond the range, read since the last report. They are reported together once
// the event loop turns, so a list of a thousand such prices is one error box, not a thousand.
struct BeyondRange {
    QMutex lock;
    QStringList amounts;
    int count = 0;
};

BeyondRange& beyondRange()
{
    static BeyondRange b;
    return b;
}

void reportBeyondRange()
{
    BeyondRange& b = beyondRange();
    QStringList amounts;
    int count = 0;
    {
        QMutexLocker held(&b.lock);
        amounts.swap(b.amounts);
        std::swap(count, b.count);
    }
    if (count == 0)
        return;
    errors::report(QStringLiteral("OrvantaBas"), QStringLiteral("ReadAmount"),
                   DbError::make(6, QStringLiteral("Overflow: %1 beyond the range of amounts (%2) and taken as 0.00: %3")
                                        .arg(storedAmounts(count), Money::rangeText(), listed(amounts, count))));
}

// Queues amounts for the next report; the first of a turn asks for the report.
void toReport(const QStringList& amounts, int count)
{
    BeyondRange& b = beyondRange();
    bool first = false;
    {
        QMutexLocker held(&b.lock);
        first = b.count == 0;
        b.count += count;
        for (const QString& a : amounts)
            if (b.amounts.size() < kNamedAmounts)
                b.amounts << a;
    }
    if (first) {
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, &reportBeyondRange, Qt::QueuedConnection);
        else
            reportBeyondRange();
    }
}

// What the works open on this thread read beyond the range. Per thread, because a connection
// belongs to the thread that runs its work: another workstation's reads are its own.
struct WorkReads {
    int openWorks = 0;
    int count = 0;
    QStringList amounts;  // the first kNamedAmounts
    bool refused = false;  // a commit refused with them
};

WorkReads& workReads()
{
    thread_local WorkReads w;
    return w;
}

// A stored number that no amount can hold: read as 0 by the caller, and an error that names it,
// for the open work to refuse with or, outside any work, for the report.
Money readBeyondRange(const QString& stored)
{
    WorkReads& w = workReads();
    if (w.openWorks == 0) {
        toReport({stored}, 1);
        return {};
    }
    ++w.count;
    if (w.amounts.size() < kNamedAmounts)
        w.amounts << stored;
    return {};
}

}  // namespace

Money Money::fromVariant(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong: {
        const auto m = fromInt(value.toLongLong());
        return m ? *m : readBeyondRange(value.toString());
    }
    case QMetaType::ULongLong:
        if (value.toULongLong() > quint64(kMaxUnits))
            return readBeyondRange(value.toString());
        return fromInt(qint64(value.toULongLong())).value_or(Money());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double x = value.toDouble();
        const auto m = fromDouble(x);
        if (m)
            return *m;
        return std::isfinite(x) ? readBeyondRange(QString::number(x, 'f', 4)) : Money();
    }
    default: {
        const QString text = value.toString();
        if (const auto m = parse(text, QLocale::c()))
            return *m;
        // Text that is a number, only too large for an amount, is no junk.
        bool number = false;
        const double x = QLocale::c().toDouble(text.trimmed(), &number);
        return number && std::isfinite(x) ? readBeyondRange(text.trimmed()) : Money();
    }
    }
}

namespace beyondrange {

void workBegins()
{
    WorkReads& w = workReads();
    // A number read before the work began (a window's list) is no part of it.
    if (w.openWorks++ == 0)
        w = WorkReads{1, 0, {}, false};
}

QString refusal()
{
    WorkReads& w = workReads();
    if (w.count == 0)
        return {};
    w.refused = true;
    return QStringLiteral("Overflow: %1 beyond the range of amounts (%2): %3. Nothing was written.")
        .arg(storedAmounts(w.count), Money::rangeText(), listed(w.amounts, w.count));
}

void madeAgain()
{
    WorkReads& w = workReads();
    if (w.openWorks > 0)
        w = WorkReads{w.openWorks, 0, {}, false};
}

void workEnds()
{
    WorkReads& w = workReads();
    if (w.openWorks == 0 || --w.openWorks > 0)
        return;
    // A work that ended for another reason is told what it read as any read is.
    if (w.count > 0 && !w.refused)
        toReport(w.amounts, w.count);
    w = WorkReads{};
}

}  // namespace beyondrange

QString Money::toString2() const
{
    char text[kTwoPlacesRoom];
    return QString::fromLatin1(text, writeTwoPlaces(text));
}

int Money::writeTwoPlaces(char* out) const
{
    // As fixed() writes two places, digit for digit.
    const double rounded = roundedUnits(m_units, 2);
    const quint64 u = quint64(std::fabs(rounded));
    char* at = out;
    if (rounded < 0)
        *at++ = '-';
    at = std::to_chars(at, out + kTwoPlacesRoom - 3, u / quint64(kScale)).ptr;
    const quint64 cents = u % quint64(kScale) / 100;
    *at++ = '.';
    *at++ = char('0' + cents / 10);
    *at++ = char('0' + cents % 10);
    return int(at - out);
}
QString Money::toString2(const QLocale& locale) const { return numbox::text(*this, numbox::Form::TwoPlaces, locale); }
QString Money::toGrouped(const QLocale& locale) const
{
    return fixed(m_units, 2, locale.groupSeparator(), locale.decimalPoint(), locale.negativeSign());
}
QString Money::toSqlText() const { return fixed(m_units, 4, QString(), QStringLiteral("."), QStringLiteral("-")); }

namespace {

// Four places without the zeros at the end, and without the point when nothing follows it.
QString shortest(qint64 units, const QString& point, const QString& minus)
{
    QString t = fixed(units, 4, QString(), point, minus);
    while (t.endsWith(QLatin1Char('0')))
        t.chop(1);
    if (t.endsWith(point))
        t.chop(point.size());
    return t;
}

}  // namespace

QString Money::toPlainText() const { return shortest(m_units, QStringLiteral("."), QStringLiteral("-")); }

namespace numbox {

QString text(Money m, Form form, const QLocale& locale)
{
    switch (form) {
    case Form::TwoPlaces: return fixed(m.units(), 2, QString(), locale.decimalPoint(), locale.negativeSign());
    case Form::Grouped: return m.toGrouped(locale);
    case Form::Plain: return shortest(m.units(), locale.decimalPoint(), locale.negativeSign());
    case Form::OnePlace: return fixed(m.units(), 1, QString(), locale.decimalPoint(), locale.negativeSign());
    }
    return {};
}

MaybeMoney read(const QString& text, const QLocale& locale) { return Money::parse(text, locale); }

QString fromStored(const QString& stored, const QLocale& locale)
{
    const MaybeMoney m = Money::parse(stored, QLocale::c());
    return m ? text(*m, Form::Plain, locale) : stored;
}

QString toStored(const QString& typed, const QLocale& locale)
{
    const MaybeMoney m = read(typed, locale);
    return m ? m->toPlainText() : QString();
}

}  // namespace numbox

MaybeMoney operator+(MaybeMoney a, MaybeMoney b)
{
    if (!a || !b)
        return std::nullopt;
    return Money::fromUnits(a->units() + b->units());  // both within 10^15: no overflow here
}

MaybeMoney operator-(MaybeMoney a, MaybeMoney b)
{
    if (!a || !b)
        return std::nullopt;
    return Money::fromUnits(a->units() - b->units());
}

MaybeMoney operator*(MaybeMoney a, qint64 n)
{
    qint64 units = 0;
    if (!a || __builtin_mul_overflow(a->units(), n, &units))
        return std::nullopt;
    return Money::fromUnits(units);
}

double roundCurrencyDouble(double value, int places) { return roundedScaled(value, places) / powerOfTen(places); }

MaybeMoney moneyAtRate(Money amount, Money percent)
{
    // amount.units × percent.units / (100 × 10^4) ten-thousandths, exactly, then to the nearest.
    const __int128 product = static_cast<__int128>(amount.units()) * percent.units();
    const __int128 divisor = 100 * Money::kScale;
    __int128 q = product / divisor;
    const __int128 r = product % divisor;
    // The half rule of the rounding routine: the nearest wins, an exact half goes up.
    if (r != 0) {
        const __int128 twice = 2 * (r < 0 ? -r : r);
        if (product > 0 && twice >= divisor)
            ++q;
        else if (product < 0 && twice > divisor)
            --q;
    }
    if (q > Money::kMaxUnits || q < -Money::kMaxUnits)
        return std::nullopt;
    return roundCurrency(Money::fromUnits(static_cast<qint64>(q)), 2);
}

MaybeMoney roundCurrency(MaybeMoney value, int places)
{
    if (!value)
        return std::nullopt;
    return unitsIfInRange(roundedUnits(value->units(), places));
}

QString currencyMark(const QString& currency)
{
    const QString code = currency.trimmed();
    if (code.isEmpty() || code.compare(QLatin1String("GBP"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("\u00A3");
    return code + QLatin1Char(' ');
}

QString formatGridMoney(const QString& cellText, const QLocale& locale)
{
    if (cellText.trimmed().isEmpty())
        return cellText;
    const auto m = Money::parse(cellText, QLocale::c());
    if (!m)
        return cellText;
    return m->toGrouped(locale);
}
