/*
 * Adds an amount to a customer's stored balance in a single UPDATE, and turns an update that
 * matched no customer row into a refusal.
 */
#include "returns/rules/CustomerBalance.h"

#include "core/db/Database.h"
#include "core/db/NamedQuery.h"

namespace credit {
namespace {

// An empty balance counts as 0, so Null plus 50.00 gives 50.00 rather than staying Null.
const NamedQuery CreditCustomer{"CreditCustomer", "",
                                "UPDATE contacts SET Balance = COALESCE(Balance, 0) + CAST(? AS NUMERIC(19,4)) "
                                "WHERE Account_No = ? AND Status = 'Customer'"};

}  // namespace

Status raiseCustomerBalance(Database& db, const QString& accountNo, Money amount)
{
    auto changed = db.exec(CreditCustomer, {amount.toSql(), accountNo.trimmed()});
    if (!changed)
        return changed.error();
    if (*changed == 0)
        return DbError::make(0, QStringLiteral("The customer %1 was not found.").arg(accountNo.trimmed()),
                             DbError::Kind::Refused);
    return okStatus();
}

}  // namespace credit
