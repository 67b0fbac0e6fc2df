#include "contacts/rules/CustomerBalance.h"

#include "core/TextHelpers.h"
#include "core/db/Database.h"
#include "core/db/NamedQuery.h"
#include "core/db/StoredRights.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace contacts {
namespace {

// The balance is read under the row's lock and written as the sum the program made of it, so the
// check of the range is made on what is written: a workstation moving the same balance meanwhile
// waits for this work and then reads its result.
const NamedQuery CustomerBalanceHeld{"ContactsCmd", "customer balance held",
                                     "SELECT id, Balance FROM contacts WHERE Account_No = ? AND Status = 'Customer'"
                                     "{FOR_UPDATE}"};
const NamedQuery CustomerBalanceMoved{"ContactsCmd", "customer balance moved",
                                      "UPDATE contacts SET Balance = CAST(? AS NUMERIC(19,4)) WHERE id = ?"};
const NamedQuery PaymentCredit{"ContactsCmd", "payment",
                               "UPDATE contacts SET Last_Payment = ?, Balance = CAST(? AS NUMERIC(19,4)) WHERE id = ?"};

const NamedQuery ContactBalanceTyped{"ContactsCmd", "typed balance", "UPDATE contacts SET Balance = ? WHERE IDREF = ?"};

DbError refusal(const QString& text) { return DbError::make(0, text, DbError::Kind::Refused); }

// An amount of a message grouped with a decimal point, as the range beside it is written whatever
// the workstation's settings, or whole to its ten-thousandths when it has more than two places, so
// that it never reads rounded.
QString shown(Money m) { return m.units() % 100 == 0 ? m.toGrouped(QLocale::c()) : m.toPlainText(); }

// The farthest a balance is read: NUMERIC(19,4) keeps numbers past what 64 bits hold as
// ten-thousandths, and one that far out is taken as this, still beyond the range, so that no move
// takes it within it by mistake.
constexpr double kWidestUnits = 9.0e18;

// Exact decimal text ("-119999999999.98") in ten-thousandths; nullopt for any other form, and for
// one too long to be sure of 64 bits (the double below takes it).
std::optional<qint64> unitsOfDecimalText(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^\\s*([-+]?)(\\d{1,14})(?:\\.(\\d{0,4})0*)?\\s*$"));
    const auto m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const qint64 whole = m.captured(2).toLongLong();
    const qint64 fraction = m.captured(3).leftJustified(4, QLatin1Char('0')).toLongLong();
    const qint64 units = whole * Money::kScale + fraction;
    return m.captured(1) == QLatin1String("-") ? -units : units;
}

// Ten-thousandths of a double, beyond the range too.
qint64 unitsOfDouble(double x)
{
    const double units = std::round(x * double(Money::kScale));
    if (std::isnan(units))
        return 0;
    return qint64(std::clamp(units, -kWidestUnits, kWidestUnits));
}

// An amount of a message beyond the range, grouped as shown() groups one within it.
QString shownUnits(qint64 units)
{
    if (const MaybeMoney m = Money::fromUnits(units))
        return shown(*m);
    const qint64 whole = units / Money::kScale;
    qint64 fraction = units % Money::kScale;
    if (fraction < 0)
        fraction = -fraction;
    QString decimals = QString::number(fraction).rightJustified(4, QLatin1Char('0'));
    if (fraction % 100 == 0)
        decimals.chop(2);
    else
        while (decimals.endsWith(QLatin1Char('0')))
            decimals.chop(1);
    QString digits = QString::number(whole < 0 ? -whole : whole);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return (units < 0 ? QStringLiteral("-") : QString()) + digits + QLatin1Char('.') + decimals;
}

// Moves the balance of the customer of `accountNo` by `amount` (down for a bill, up for a payment
// or a credit); a payment also dates the customer's last payment.
Status moveBalance(Database& db, const QString& accountNo, Money amount, bool down, const QDateTime* paidOn)
{
    const QString account = text::trimKey(accountNo);
    return inTransaction(db, [&]() -> Status {
        auto held = db.select(CustomerBalanceHeld, {account});
        if (!held)
            return held.error();
        if (held->isEmpty())
            return refusal(customerNotFoundMessage(account));
        const QVariant id = held->value(0, QStringLiteral("id"));
        // Read whole, beyond the range too: what is held to the range is what is written.
        const qint64 before = storedBalanceUnits(held->value(0, QStringLiteral("Balance")));
        const Money move = down ? -amount : amount;
        const MaybeMoney after = Money::fromUnits(before + move.units());
        if (!after)
            return refusal(balanceBeyondRangeMessage(account, before, move));
        auto changed = paidOn ? db.exec(PaymentCredit, {*paidOn, after->toSql(), id})
                              : db.exec(CustomerBalanceMoved, {after->toSql(), id});
        if (!changed)
            return changed.error();
        // The row was held a moment ago: a statement that changed nothing stands for nothing.
        if (*changed == 0)
            return refusal(customerNotFoundMessage(account));
        return okStatus();
    });
}

}  // namespace

QString customerNotFoundMessage(const QString& accountNo)
{
    return QStringLiteral("The customer %1 was not found.").arg(text::trimKey(accountNo));
}

QString balanceBeyondRangeMessage(const QString& accountNo, qint64 balance, Money move)
{
    const QString by = move < Money() ? QStringLiteral("less %1").arg(shown(-move))
                                      : QStringLiteral("plus %1").arg(shown(move));
    const QString goes = Money::fromUnits(balance) ? QStringLiteral("go") : QStringLiteral("stay");
    return QStringLiteral("The balance of the customer %1 would %2 beyond the range of amounts (%3): %4 %5. "
                          "Nothing was written.")
        .arg(text::trimKey(accountNo), goes, Money::rangeText(), shownUnits(balance), by);
}

qint64 storedBalanceUnits(const QVariant& stored)
{
    if (!stored.isValid() || stored.isNull())
        return 0;
    switch (stored.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: {
        // Exact as a double up to 2^53 ten-thousandths, nearly a hundred times the range.
        return unitsOfDouble(stored.toDouble());
    }
    default: {
        const QString text = stored.toString();
        if (const auto exact = unitsOfDecimalText(text))
            return *exact;
        bool number = false;
        const double x = QLocale::c().toDouble(text.trimmed(), &number);
        return number ? unitsOfDouble(x) : 0;
    }
    }
}

bool sameBalance(const QVariant& a, const QVariant& b)
{
    return a.isNull() == b.isNull() && storedBalanceUnits(a) == storedBalanceUnits(b);
}

bool mayTypeBalance(const Session& user) { return user.mayUse(Right::Invoices); }

Status balanceRight(Database& db, const Session& user)
{
    auto may = storedrights::mayUse(db, user, Right::Invoices);
    if (!may)
        return may.error();
    return *may ? okStatus() : Status(refusal(kBalanceNeedsTheInvoicesRight));
}

Status writeTypedBalance(Database& db, const QString& key, Money typed)
{
    auto written = db.exec(ContactBalanceTyped, {typed.toSql(), key});
    if (!written)
        return written.error();
    if (*written == 0)
        return refusal(customerNotFoundMessage(key));
    return okStatus();
}

Status debitCustomer(Database& db, const QString& accountNo, Money amount)
{
    return moveBalance(db, accountNo, amount, true, nullptr);
}

Status creditCustomer(Database& db, const QString& accountNo, Money amount)
{
    return moveBalance(db, accountNo, amount, false, nullptr);
}

Status creditPayment(Database& db, const QString& accountNo, Money amount, const QDateTime& paidOn)
{
    return moveBalance(db, accountNo, amount, false, &paidOn);
}

}  // namespace contacts
