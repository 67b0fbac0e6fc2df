#include "core/db/ValueTable.h"

#include "core/Money.h"
#include "core/db/Values.h"

#include <QByteArray>
#include <QStringDecoder>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <ctime>

namespace dbvalue {

namespace {

const QString kDateTimeForm = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// "yyyy-MM-dd HH:mm:ss" by hand: the stored form, with no zone involved.
QString storedForm(const QDate& d, const QTime& t, bool withTime)
{
    char buf[24];
    int n = 0;
    auto put = [&](int value, int digits) {
        for (int i = digits - 1; i >= 0; --i) {
            buf[n + i] = char('0' + value % 10);
            value /= 10;
        }
        n += digits;
    };
    put(d.year(), 4);
    buf[n++] = '-';
    put(d.month(), 2);
    buf[n++] = '-';
    put(d.day(), 2);
    if (withTime) {
        buf[n++] = ' ';
        put(t.hour(), 2);
        buf[n++] = ':';
        put(t.minute(), 2);
        buf[n++] = ':';
        put(t.second(), 2);
    }
    return QString::fromLatin1(buf, n);
}

// PostgreSQL text cannot hold a NUL character, and libpq ends a value's text at one; SQLite
// would keep it and hand back a text that ends there. Only a paste brings one in: it is dropped
// on both engines, so both store the same text.
QVariant withoutNul(const QString& s, const QVariant& unchanged)
{
    if (!s.contains(QChar(0)))
        return unchanged.isValid() ? unchanged : QVariant(s);
    QString kept = s;
    kept.remove(QChar(0));
    return QVariant(kept);
}

}  // namespace

QVariant bindable(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QVariant();
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return QVariant(v.toLongLong());
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        return QVariant(qint64(v.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return QVariant(v.toDouble());
    case QMetaType::Bool:
        return QVariant(v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.isValid() ? QVariant(storedForm(dt.date(), dt.time(), true)) : QVariant();
    }
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        return d.isValid() ? QVariant(storedForm(d, {}, false)) : QVariant();
    }
    case QMetaType::QTime: {
        const QTime t = v.toTime();
        return t.isValid() ? QVariant(t.toString(QStringLiteral("HH:mm:ss"))) : QVariant();
    }
    case QMetaType::QByteArray:
        return v;
    case QMetaType::QString:
        return withoutNul(v.toString(), v);
    default:
        if (v.metaType() == QMetaType::fromType<Money>())
            return QVariant(v.value<Money>().toSqlText());
        return withoutNul(v.toString(), {});
    }
}

Declared declaredFromSqlite(const char* declType)
{
    if (!declType)
        return Declared::Other;
    if (qstrnicmp(declType, "TIMESTAMP", 9) == 0)
        return Declared::DateTime;
    if (qstrnicmp(declType, "NUMERIC", 7) == 0)
        return Declared::Decimal;
    // SQLite's own rules of affinity, in its order: a type naming INT is a whole number first.
    const QByteArray upper = QByteArray(declType).toUpper();
    if (upper.contains("INT"))
        return Declared::Other;
    if (upper.contains("CHAR") || upper.contains("CLOB") || upper.contains("TEXT"))
        return Declared::Text;
    return Declared::Other;
}

QString decimalText(qint64 units)
{
    char buf[32];
    int n = 0;
    const bool negative = units < 0;
    quint64 u = negative ? quint64(0) - quint64(units) : quint64(units);
    // Digits from the right: four places, the point, then the whole part.
    for (int i = 0; i < 4; ++i) {
        buf[n++] = char('0' + u % 10);
        u /= 10;
    }
    buf[n++] = '.';
    do {
        buf[n++] = char('0' + u % 10);
        u /= 10;
    } while (u);
    if (negative)
        buf[n++] = '-';
    QString s(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        s[i] = QLatin1Char(buf[n - 1 - i]);
    return s;
}

QVariant integer(qint64 n, Declared d)
{
    if (d != Declared::Decimal)
        return QVariant(n);
    constexpr qint64 largest = std::numeric_limits<qint64>::max() / Money::kScale;
    if (n > largest || n < -largest)
        return QVariant(QString::number(n) + QStringLiteral(".0000"));
    return QVariant(decimalText(n * Money::kScale));
}

QVariant real(double x, Declared d)
{
    if (d == Declared::Decimal && std::isfinite(x))
        return QVariant(decimalText(qint64(std::llround(x * double(Money::kScale)))));
    return QVariant(x);
}

QVariant text(const QString& s, Declared d)
{
    if (d == Declared::DateTime) {
        const QDateTime dt = sqlvalue::toDateTime(s);
        if (dt.isValid())
            return QVariant(dt);
    }
    return QVariant(s);
}

}  // namespace dbvalue

// ---------------------------------------------------------------- dates

namespace sqlvalue {

std::optional<WallClock> parseWallClock(const char* s, qsizetype size)
{
    // Each digit checked as it is taken: a byte that is no digit leaves 10 or more.
    auto digit = [&](int i) { return unsigned(static_cast<unsigned char>(s[i]) - '0'); };
    auto two = [&](int i, bool* ok) {
        const unsigned hi = digit(i), lo = digit(i + 1);
        *ok = *ok && hi < 10 && lo < 10;
        return int(hi * 10 + lo);
    };
    if ((size != 10 && size != 19) || s[4] != '-' || s[7] != '-')
        return std::nullopt;
    bool ok = true;
    const int y = two(0, &ok) * 100 + two(2, &ok), mo = two(5, &ok), d = two(8, &ok);
    int h = 0, mi = 0, se = 0;
    if (size == 19) {
        if ((s[10] != ' ' && s[10] != 'T') || s[13] != ':' || s[16] != ':')
            return std::nullopt;
        h = two(11, &ok);
        mi = two(14, &ok);
        se = two(17, &ok);
    }
    if (!ok)
        return std::nullopt;
    // Checked and counted here rather than by QDate's calendar, which long lists felt: the
    // Gregorian day number of the date (QDate's own numbering; there is no year 0).
    static constexpr int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > monthDays[mo - 1] + (mo == 2 && leap) || h > 23 || mi > 59
        || se > 59)
        return std::nullopt;
    const int a = (14 - mo) / 12;
    const qint64 yy = qint64(y) + 4800 - a;
    const int mm = mo + 12 * a - 3;
    const qint64 day = d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
    return WallClock{QDate::fromJulianDay(day), ((h * 60 + mi) * 60 + se) * 1000};
}

QDateTime toDateTime(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    const QString s = v.toString().trimmed();
    // The form the program stores, read by hand: the generic parser is slow on long lists.
    auto digits = [&](int from, int count, int* out) {
        int n = 0;
        for (int i = from; i < from + count; ++i) {
            const QChar c = s.at(i);
            if (!c.isDigit())
                return false;
            n = n * 10 + c.digitValue();
        }
        *out = n;
        return true;
    };
    if ((s.size() == 10 || s.size() == 19) && s.at(4) == QLatin1Char('-') && s.at(7) == QLatin1Char('-')) {
        int y, mo, d, h = 0, mi = 0, se = 0;
        const bool time = s.size() == 19;
        if (digits(0, 4, &y) && digits(5, 2, &mo) && digits(8, 2, &d)
            && (!time || ((s.at(10) == QLatin1Char(' ') || s.at(10) == QLatin1Char('T')) && digits(11, 2, &h)
                          && digits(14, 2, &mi) && digits(17, 2, &se)))) {
            const QDateTime dt(QDate(y, mo, d), QTime(h, mi, se));
            if (dt.isValid())
                return dt;
        }
    }
    for (const char* f : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz",
                          "yyyy-MM-ddTHH:mm:ss.zzz", "yyyy-MM-dd"}) {
        const QDateTime dt = QDateTime::fromString(s, QLatin1String(f));
        if (dt.isValid())
            return dt;
    }
    return {};
}

QDate toDate(const QVariant& v) { return toDateTime(v).date(); }

QString text(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    if (v.typeId() == QMetaType::QDateTime)
        return dbvalue::bindable(v).toString();
    return v.toString();
}

QString fromStoredUtf8(const char* utf8, qsizetype size)
{
    const bool marked = size >= 3 && static_cast<unsigned char>(utf8[0]) == 0xEF &&
                        static_cast<unsigned char>(utf8[1]) == 0xBB && static_cast<unsigned char>(utf8[2]) == 0xBF;
    if (!marked)
        return QString::fromUtf8(utf8, size);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(utf8, size));
}

void settleLocalTimeZone()
{
    if (qEnvironmentVariableIsSet("TZ"))
        return;
    // The zone file glibc falls back on when TZ is unset; Qt reads this value as the system zone.
    ::setenv("TZ", ":/etc/localtime", 0);
    ::tzset();
}

}  // namespace sqlvalue
