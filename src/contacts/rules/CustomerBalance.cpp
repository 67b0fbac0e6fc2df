#include "contacts/rules/CustomerBalance.h"

#include "core/db/Database.h"
#include "core/db/NamedQuery.h"

namespace contacts {
namespace {

const NamedQuery DebitCustomer{"DebitCustomer", "",
                               "UPDATE contacts SET Balance = COALESCE(Balance, 0) - CAST(? AS NUMERIC(19,4)) "
                               "WHERE Account_No = ? AND Status = 'Customer'"};
const NamedQuery CreditCustomer{"CreditCustomer", "",
                                "UPDATE contacts SET Balance = COALESCE(Balance, 0) + CAST(? AS NUMERIC(19,4)) "
                                "WHERE Account_No = ? AND Status = 'Customer'"};
const NamedQuery PaymentCredit{"ContactsCmd", "payment",
                               "UPDATE contacts SET Last_Payment = ?, "
                               "Balance = COALESCE(Balance, 0) + CAST(? AS NUMERIC(19,4)) "
                               "WHERE Account_No = ? AND Status = 'Customer'"};

// A balance statement stands only when it changed the customer's row.
Status moved(const Result<qint64>& changed, const QString& accountNo)
{
    if (!changed)
        return changed.error();
    if (*changed == 0)
        return DbError::make(0, customerNotFoundMessage(accountNo), DbError::Kind::Refused);
    return okStatus();
}

}  // namespace

QString customerNotFoundMessage(const QString& accountNo)
{
    return QStringLiteral("The customer %1 was not found.").arg(accountNo.trimmed());
}

Status debitCustomer(Database& db, const QString& accountNo, Money amount)
{
    return moved(db.exec(DebitCustomer, {amount.toSql(), accountNo.trimmed()}), accountNo);
}

Status creditCustomer(Database& db, const QString& accountNo, Money amount)
{
    return moved(db.exec(CreditCustomer, {amount.toSql(), accountNo.trimmed()}), accountNo);
}

Status creditPayment(Database& db, const QString& accountNo, Money amount, const QDateTime& paidOn)
{
    return moved(db.exec(PaymentCredit, {paidOn, amount.toSql(), accountNo.trimmed()}), accountNo);
}

}  // namespace contacts
