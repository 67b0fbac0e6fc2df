#pragma once

#include "core/Money.h"
#include "core/db/DbError.h"

#include <QDateTime>
#include <QString>

class Database;

// Every statement that moves a customer's balance, each inside the caller's transaction: what an
// invoice bills lowers it, what a payment or a credit note gives back raises it. The customer is
// the contact of the account whose type is 'Customer'. A customer that is not there (its contact
// deleted since the order was taken) is refused with customerNotFoundMessage(), so the work the
// statement belongs to writes nothing: no billing is reported as done that debits nobody, and no
// payment or credit is written against nobody. A move that would take the balance beyond the
// range of amounts (Money::rangeText) is refused likewise, with balanceBeyondRangeMessage(): a
// balance stored beyond it could be read by nobody, nor corrected on the card.
namespace contacts {

// "The customer <account> was not found."
QString customerNotFoundMessage(const QString& accountNo);
// "The balance of the customer <account> would go beyond the range of amounts
// (±99,999,999,999.9999): <balance> less <amount>. Nothing was written." (plus, for a move up).
QString balanceBeyondRangeMessage(const QString& accountNo, Money balance, Money move);

// What an invoice bills: the balance goes down by `amount`.
Status debitCustomer(Database& db, const QString& accountNo, Money amount);
// What a credit note gives back: the balance goes up by `amount`.
Status creditCustomer(Database& db, const QString& accountNo, Money amount);
// What a payment settles: the balance goes up by `amount`, and the payment is dated `paidOn`.
Status creditPayment(Database& db, const QString& accountNo, Money amount, const QDateTime& paidOn);

}  // namespace contacts
