#pragma once

#include "core/Money.h"
#include "core/db/DbError.h"

#include <QString>

class Database;

namespace credit {

// Raises the balance of the customer with account `accountNo` by `amount`: what every kind of
// credit note (from a return, miscellaneous, completed) does to the customer's account, inside
// the caller's transaction. A customer that is not there is refused, so a credit is never
// written against nobody.
Status raiseCustomerBalance(Database& db, const QString& accountNo, Money amount);

}  // namespace credit
