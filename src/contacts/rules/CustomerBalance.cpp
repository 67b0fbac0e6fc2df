#include "contacts/rules/CustomerBalance.h"

#include "core/TextHelpers.h"
#include "core/db/Database.h"
#include "core/db/NamedQuery.h"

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

DbError refusal(const QString& text) { return DbError::make(0, text, DbError::Kind::Refused); }

// An amount of a message grouped with a decimal point, as the range beside it is written whatever
// the workstation's settings, or whole to its ten-thousandths when it has more than two places, so
// that it never reads rounded.
QString shown(Money m) { return m.units() % 100 == 0 ? m.toGrouped(QLocale::c()) : m.toPlainText(); }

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
        const Money before = Money::fromVariant(held->value(0, QStringLiteral("Balance")));
        const MaybeMoney after = down ? MaybeMoney(before) - amount : MaybeMoney(before) + amount;
        if (!after)
            return refusal(balanceBeyondRangeMessage(account, before, down ? -amount : amount));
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

QString balanceBeyondRangeMessage(const QString& accountNo, Money balance, Money move)
{
    const QString by = move < Money() ? QStringLiteral("less %1").arg(shown(-move))
                                      : QStringLiteral("plus %1").arg(shown(move));
    return QStringLiteral("The balance of the customer %1 would go beyond the range of amounts (%2): %3 %4. "
                          "Nothing was written.")
        .arg(text::trimKey(accountNo), Money::rangeText(), shown(balance), by);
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
