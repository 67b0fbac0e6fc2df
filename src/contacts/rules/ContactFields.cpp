/*
 * Turns text typed for a contact into its stored form and key, proposes a free account number, and
 * tests numbers, phones, e-mail addresses and dates. The stored forms are built on the typed ones,
 * so a box and the saved value follow one rule. The proposal reads only the rows and the draw
 * handed to it, so the caller decides both which numbers count as taken and how endings are drawn.
 * The tests answer without changing the text, and phone numbers go through the numeric one.
 */
#include "contacts/rules/ContactFields.h"

#include "core/TextHelpers.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

namespace contacts {

// ---------------------------------------------------------------- kinds and keys

QStringList contactTypes()
{
    return {QStringLiteral("Customer"), QStringLiteral("Supplier"), QStringLiteral("Prospect")};
}

QStringList creditTermsOf(const QString& type)
{
    // "30 days" has a small d in every list.
    if (type == QLatin1String("Customer"))
        return {QStringLiteral("Upfront"), QStringLiteral("Agreed"), QStringLiteral("7 Days"), QStringLiteral("10 Days"),
                QStringLiteral("21 Days"), QStringLiteral("30 days"), QStringLiteral("COD")};
    if (type == QLatin1String("Supplier"))
        return {QStringLiteral("Wire"), QStringLiteral("TT"), QStringLiteral("COD"), QStringLiteral("30 days"),
                QStringLiteral("Agreed")};
    if (type == QLatin1String("Prospect"))
        return {QStringLiteral("COD"), QStringLiteral("30 days"), QStringLiteral("Agreed")};
    return {};
}

QString idref(const QString& accountNo, const QString& type)
{
    return text::trimKey(accountNo) + type.trimmed().toUpper();
}

// ---------------------------------------------------------------- typing

QString accountNameAsTyped(const QString& text) { return text::stripCommas(text).toUpper(); }

QString accountNumberAsTyped(const QString& text) { return text.toUpper(); }

// Trimmed last, so a blank left at the end by a removed comma goes too: "Smith ," is stored as
// "SMITH".
QString storedAccountName(const QString& text) { return accountNameAsTyped(text).trimmed(); }

QString storedAccountNumber(const QString& text) { return text::trimKey(accountNumberAsTyped(text)); }

QString storedText(const QString& text) { return text::stripCommas(text).trimmed(); }

// ---------------------------------------------------------------- account-number proposal

DrawFn randomDraw()
{
    // The upper bound is exclusive, so this draws 1 to 99 and the ending stays within two digits.
    return [] { return int(QRandomGenerator::global()->bounded(1, 100)); };
}

QString proposeAccountNumber(const QString& name, const KeptContacts& cached, const DrawFn& draw)
{
    QString candidate;
    for (const QChar c : name.trimmed()) {
        const ushort u = c.unicode();
        // Accented letters are skipped, not converted: "Zoë Ltd" gives "ZOLTD".
        const bool ascii = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
        if (!ascii)
            continue;
        candidate += c.toUpper();
        if (candidate.size() == kMaxNumberLength)
            break;
    }
    if (candidate.isEmpty())
        return {};

    // The database compares account numbers without regard to case, and so does this test.
    QSet<QString> taken;
    for (const ContactRow& row : cached)
        taken.insert(row.accountNo.toUpper());
    if (!taken.contains(candidate))
        return candidate;

    // Two places are kept for the ending, so the result stays within eight characters: "SMITHJOH"
    // becomes "SMITHJ07" for a draw of 7. A stem shorter than six is used whole, "LI" giving
    // "LI07".
    const QString stem = candidate.left(kMaxNumberLength - 2);
    auto ending = [&](int n) { return stem + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    // A few drawn endings keep two people who type the same name apart; then every ending is
    // tried once, so the search ends when all of them are taken.
    constexpr int kDraws = 8;
    for (int i = 0; i < kDraws; ++i) {
        // The draw comes from the caller, so it is held to 1 to 99; a 0 would give the ending
        // "01".
        const QString next = ending(std::clamp(draw(), 1, 99));
        if (!taken.contains(next))
            return next;
    }
    for (int n = 1; n <= 99; ++n)
        if (!taken.contains(ending(n)))
            return ending(n);
    return {};
}

// ---------------------------------------------------------------- tests of the boxes

bool isNumericText(const QString& text, const QLocale& locale)
{
    // Escaped because a separator may be a full stop, which unescaped would match any character.
    const QString group = QRegularExpression::escape(locale.groupSeparator());
    const QString decimal = QRegularExpression::escape(locale.decimalPoint());
    // A sign; a whole part either plain or grouped in threes; decimals; an exponent.
    const QRegularExpression numeric(
        QStringLiteral("^[+-]?(?:\\d{1,3}(?:%1\\d{3})+|\\d*)(?:%2\\d*)?(?:[eE][+-]?\\d+)?$").arg(group, decimal));
    const QString t = text.trimmed();
    // The pattern alone would accept "+", "." or "e5", since its whole part and decimals may be
    // empty. A digit is therefore demanded before the exponent.
    const QString mantissa = t.section(QRegularExpression(QStringLiteral("[eE]")), 0, 0);
    bool anyDigit = false;
    for (const QChar c : mantissa)
        anyDigit = anyDigit || c.isDigit();
    return anyDigit && numeric.match(t).hasMatch();
}

bool validPhone(const QString& text, bool required)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return !required;
    t.remove(QLatin1Char('+'));
    // Plus signs alone are not an empty box: they fail even when no number is required.
    if (t.isEmpty())
        return false;
    return isNumericText(t);
}

bool validEmail(const QString& text)
{
    if (text.trimmed().isEmpty())
        return true;
    if (text.contains(QLatin1Char('"')) || text.contains(QLatin1String("..")))
        return false;
    // Tested on the text as typed: a blank before or after the address makes it invalid.
    static const QString forbidden = QStringLiteral("!#$%^&*()=+{}[]|\\;:'/?>,< ");
    for (const QChar c : text)
        if (forbidden.contains(c))
            return false;
    // Covers both a missing "@" (-1) and one with nothing before it (0).
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    if (at <= 0)
        return false;
    const QString domain = text.mid(at + 1);
    if (domain.contains(QLatin1Char('@')))
        return false;
    // Only the first full stop is looked at: "a@b." fails because it ends the domain, "a@.b"
    // because it begins it.
    const qsizetype dot = domain.indexOf(QLatin1Char('.'));
    if (dot < 0 || dot == domain.size() - 1)
        return false;
    return dot > 0;
}

QString dateText(const QDate& date) { return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

std::optional<QDate> parseDateText(const QString& text)
{
    const QString t = text.trimmed();
    // The day comes first in both forms, so "5/3/2024" is 5 March; a day that does not exist, such
    // as 31/02/2024, matches neither and gives no date.
    for (const char* format : {"dd/MM/yyyy", "d/M/yyyy"}) {
        const QDate d = QDate::fromString(t, QLatin1String(format));
        if (d.isValid())
            return d;
    }
    return std::nullopt;
}

}  // namespace contacts
