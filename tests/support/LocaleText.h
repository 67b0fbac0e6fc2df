#pragma once

// Number texts for tests that run under any locale: a test writes an amount as it reads in an
// English window ("1,234.50") and gets it as a box shows it and reads it back in the locale the
// test runs under ("1.234,50" in German, "1 234,50" in French). A test never reads its own
// expectations with the default locale.
#include <QLocale>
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
