#pragma once

// Number texts for tests that run under any locale: a test writes an amount as it reads in an
// English window ("1,234.50") and gets it as a box shows it and reads it back in the locale the
// test runs under ("1.234,50" in German, "1 234,50" in French). A test never reads its own
// expectations with the default locale.
#include <QLocale>
#include <QRegularExpression>
#include <QString>

// `english`, written with "," for grouping and "." for decimals, in the form of `locale`.
inline QString inLocale(const QString& english, const QLocale& locale = QLocale())
{
    QString out;
    for (const QChar c : english) {
        if (c == QLatin1Char(','))
            out += locale.groupSeparator();
        else if (c == QLatin1Char('.'))
            out += locale.decimalPoint();
        else if (c == QLatin1Char('-'))
            out += locale.negativeSign();
        else
            out += c;
    }
    return out;
}
inline QString inLocale(const char* english, const QLocale& locale = QLocale())
{
    return inLocale(QString::fromUtf8(english), locale);
}

// `englishText` with each amount in it matched by `amount` (its first capture the whole digits,
// its second the two decimals) put in the form of `locale`, and `other` applied to the rest.
template <typename Other>
QString withAmountsInLocale(const QString& englishText, const QRegularExpression& amount, const QLocale& locale,
                            Other other)
{
    QString out;
    qsizetype at = 0;
    for (auto it = amount.globalMatch(englishText); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += englishText.mid(at, m.capturedStart() - at);
        out += other(inLocale(m.captured(1) + QLatin1Char('.') + m.captured(2), locale));
        at = m.capturedEnd();
    }
    return out + englishText.mid(at);
}

// A text of an English document ("Goods Total 1,200.00 VAT Total 36.75"), each amount in it (digits,
// grouped or not, a point and two decimals) in the form of `locale`.
inline QString amountsInLocale(const QString& englishText, const QLocale& locale = QLocale())
{
    static const QRegularExpression amount(QStringLiteral("\\b([0-9][0-9,]*)\\.([0-9]{2})\\b"));
    return withAmountsInLocale(englishText, amount, locale, [](const QString& a) { return a; });
}

// A pattern written for an English document ("Goods Total\\s+1,200\\.00"), each amount in it
// (digits, grouped or not, an escaped point and two decimals) in the form of `locale`.
inline QRegularExpression inLocalePattern(const QString& englishPattern, const QLocale& locale = QLocale())
{
    static const QRegularExpression amount(QStringLiteral("\\b([0-9][0-9,]*)\\\\\\.([0-9]{2})\\b"));
    return QRegularExpression(withAmountsInLocale(englishPattern, amount, locale,
                                                  [](const QString& a) { return QRegularExpression::escape(a); }));
}

// The user's locale for one test.
class LocaleScope {
public:
    explicit LocaleScope(const QLocale& l) { QLocale::setDefault(l); }
    ~LocaleScope() { QLocale::setDefault(m_before); }
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;

private:
    QLocale m_before;
};

// For rule tests whose box texts are written as an English user types them ("12.50"): the user's
// locale is English for the test, whatever the machine's. Window tests write their texts with
// inLocale instead, so that they run under the machine's locale.
struct EnglishUser {
    LocaleScope englishUser{QLocale(QLocale::English, QLocale::UnitedKingdom)};
};
