#include "core/TextHelpers.h"

#include <cmath>
#include <limits>

namespace text {

QString quoteSql(const QString& s)
{
    QString r = s;
    r.replace(QLatin1Char('\''), QStringLiteral("''"));
    return r;
}

QString quoteEncrypted(const QString& s) { return quoteSql(s); }

QString stripCommas(const QString& s)
{
    QString r = s;
    r.remove(QLatin1Char(','));
    return r;
}

QString trimCarriage(const QString& s)
{
    if (s.endsWith(QLatin1String("\r\n")))
        return s.left(s.size() - 2);
    if (s.endsWith(QLatin1Char('\n')) || s.endsWith(QLatin1Char('\r')))
        return s.left(s.size() - 1);
    return s;
}

QString trimBlanks(const QString& s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s[b] == QLatin1Char(' '))
        ++b;
    while (e > b && s[e - 1] == QLatin1Char(' '))
        --e;
    const QString r = s.mid(b, e - b);
    return r.isNull() ? QStringLiteral("") : r;
}

bool isKeyEdge(QChar c)
{
    switch (c.unicode()) {
    case 0x200B:  // zero-width space
    case 0x200C:  // zero-width non-joiner
    case 0x200D:  // zero-width joiner
    case 0x2060:  // word joiner
    case 0xFEFF:  // byte-order mark, or zero-width no-break space
        return true;
    default: return c.isSpace();
    }
}

QStringView trimKeyView(QStringView s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && isKeyEdge(s[b]))
        ++b;
    while (e > b && isKeyEdge(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

QString trimKey(const QString& s)
{
    const QString r = trimKeyView(s).toString();
    return r.isNull() ? QStringLiteral("") : r;
}

bool sameKey(const QString& a, const QString& b) { return trimKey(a) == trimKey(b); }

const QString& spaceCharacters()
{
    // Every one lies in the first plane.
    static const QString spaces = [] {
        QString s;
        for (char32_t c = 0; c <= 0xFFFF; ++c)
            if (QChar::isSpace(c))
                s += QChar(char16_t(c));
        return s;
    }();
    return spaces;
}

const QString& keyEdgeCharacters()
{
    static const QString edges = spaceCharacters() + QString::fromUtf16(u"\u200B\u200C\u200D\u2060\uFEFF");
    return edges;
}

namespace {

char32_t nextLowered(QStringView s, qsizetype& at)
{
    char32_t c = s[at++].unicode();
    if (QChar::isHighSurrogate(c) && at < s.size() && s[at].isLowSurrogate())
        c = QChar::surrogateToUcs4(char16_t(c), s[at++].unicode());
    return QChar::toLower(c);
}

}  // namespace

int compareLowered(QStringView a, QStringView b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t x = nextLowered(a, i);
        const char32_t y = nextLowered(b, j);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (i < a.size())
        return 1;
    return j < b.size() ? -1 : 0;
}

QString spaceToUnderscore(const QString& s)
{
    QString r = s;
    r.replace(QLatin1Char(' '), QLatin1Char('_'));
    return r;
}

QString guardFormula(const QString& s)
{
    static const QString formulaStarts = QStringLiteral("=+-@");
    if (!s.isEmpty() && formulaStarts.contains(s.front()))
        return QLatin1Char('\'') + s;
    return s;
}

QString csvQuoted(const QString& s)
{
    QString r = s;
    r.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + r + QLatin1Char('"');
}

bool isTrue(const QVariant& v)
{
    if (v.isNull())
        return false;
    return v.toString().trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
}

std::optional<bool> parseFlag(const QVariant& v)
{
    const QString t = v.toString().trimmed();
    if (t.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

namespace {

// A double as a whole number: truncated toward zero, held to the 64-bit range at either end
// (so a number too large for it still sorts after every other, and an id of it finds no row).
// Not a number at all reads as 0.
qint64 wholeOf(double d)
{
    // 2^63 is exact as a double; every double below it and at or above -2^63 fits.
    constexpr double kTop = 9223372036854775808.0;
    if (std::isnan(d))
        return 0;
    if (d >= kTop)
        return std::numeric_limits<qint64>::max();
    if (d < -kTop)
        return std::numeric_limits<qint64>::min();
    return qint64(d);
}

}  // namespace

qint64 num(const QVariant& v)
{
    if (v.isNull())
        return 0;
    const int type = v.typeId();
    if (type == QMetaType::Double || type == QMetaType::Float) {
        // A stored number of one's own: rounded to the nearest whole, as it always was read.
        return wholeOf(std::round(v.toDouble()));
    }
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (ok)
        return n;
    const double d = v.toString().trimmed().toDouble(&ok);
    if (ok)
        return wholeOf(d);
    // A number written with more digits than a double holds reads as infinity, not as junk.
    return std::isinf(d) ? wholeOf(d) : 0;
}

QString dateNumber(const QDateTime& moment)
{
    const double days = double(QDate(1899, 12, 30).daysTo(moment.date()))
        + moment.time().msecsSinceStartOfDay() / 86400000.0;
    return QString::number(days, 'g', 15);
}

QString changedElsewhereMessage(const QString& record)
{
    return QStringLiteral("%1 has been changed elsewhere since this window opened it "
                          "(on another workstation or in another window).\n"
                          "Please open it again to see the changes.")
        .arg(record);
}

}  // namespace text
