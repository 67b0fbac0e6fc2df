#include "core/Quantity.h"

#include "core/Money.h"

namespace quantity {

namespace {

// The text's number when it is one in `locale`; it may lie beyond the range of amounts, whose
// reading refuses it, so the digits alone are weighed then.
bool beyondIn(const QString& t, const QLocale& locale)
{
    bool ok = false;
    const qint64 whole = locale.toLongLong(t, &ok);
    if (ok)
        return whole > kMost;
    if (!Money::isNumberText(t, locale))
        return false;
    if (const MaybeMoney m = Money::parse(t, locale))
        return m->toDouble() > double(kMost);
    return !t.startsWith(QLatin1Char('-'));  // a number beyond every amount is beyond every count
}

}  // namespace

bool isBeyond(const QString& text, const QLocale& locale)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    return beyondIn(t, locale) || beyondIn(t, QLocale::c());
}

TypedWhole readWhole(const QString& text, const QLocale& locale)
{
    using Reading = TypedWhole::Reading;
    // A digit of another script ("١٢", full-width "１２") counts as the digit it is.
    QString t = text.trimmed();
    for (QChar& c : t)
        if (c.isDigit() && c.unicode() > 0x7F)
            c = QChar(u'0' + c.digitValue());
    if (isBeyond(t, locale))
        return {Reading::TooLarge, 0};
    // Plainly written means digits alone: a comma there is no thousands' mark of the C locale's.
    QLocale plain = QLocale::c();
    plain.setNumberOptions(QLocale::RejectGroupSeparator);
    for (const QLocale& l : {locale, plain}) {
        bool ok = false;
        const qint64 n = l.toLongLong(t, &ok);
        if (ok)
            return fits(n) ? TypedWhole{Reading::Whole, n} : TypedWhole{Reading::NotWhole, 0};
    }
    return {Reading::NotWhole, 0};
}

QString reorderLevelNotWholeMessage() { return QStringLiteral("Re-Order level is not a whole number!"); }

QString tooLargeMessage(const QLocale& locale)
{
    return QStringLiteral("A quantity cannot be more than %1.").arg(locale.toString(kMost));
}

QString reorderLevelTooLargeMessage(const QLocale& locale)
{
    return QStringLiteral("A reorder level cannot be more than %1.").arg(locale.toString(kMost));
}

}  // namespace quantity
