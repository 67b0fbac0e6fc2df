#pragma once

#include "core/Money.h"
#include "core/Session.h"
#include "core/db/DbError.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

class Database;

// Every statement that moves a customer's balance, each inside the caller's transaction: what an
// invoice bills lowers it, what a payment or a credit note gives back raises it. The customer is
// the contact of the account whose type is 'Customer'. A customer that is not there (its contact
// deleted since the order was taken) is refused with customerNotFoundMessage(), so the work the
// statement belongs to writes nothing: no billing is reported as done that debits nobody, and no
// payment or credit is written against nobody. A balance is written only within the range of
// amounts (Money::rangeText): a move that would take it beyond, or leave it beyond where an
// earlier version stored it, is refused likewise, with balanceBeyondRangeMessage(); a balance
// stored beyond it could be read by nobody. A move that brings such a balance back within the
// range is taken: the balance is read whole, beyond the range too, and only what is written is
// held to it.
namespace contacts {

// "The customer <account> was not found."
QString customerNotFoundMessage(const QString& accountNo);
// "The balance of the customer <account> would go beyond the range of amounts
// (±99,999,999,999.9999): <balance> less <amount>. Nothing was written." (plus, for a move up;
// "would stay beyond" when the balance already lies beyond it). `balance` in ten-thousandths, as
// storedBalanceUnits reads it: the one amount beyond the range the refusal names.
QString balanceBeyondRangeMessage(const QString& accountNo, qint64 balance, Money move);

// A balance as stored, in ten-thousandths, read whole also when it lies beyond the range of
// amounts, without refusing the work that reads it (as Money::fromVariant would): the work may
// bring it back. Null and text that is no number are 0, as fromVariant gives them.
qint64 storedBalanceUnits(const QVariant& stored);

// ---- the balance typed on the contact card
// A balance typed on the card moves money as a payment does: only a user with the Invoices right
// or an administrator types one, as the users table holds their rights at the moment of the save.
inline const QString kBalanceNeedsTheInvoicesRight =
    QStringLiteral("Only a user with the Invoices right or an administrator can change a balance.");
// Whether the session's user may type a balance (the card's box; the rule asks balanceRight).
bool mayTypeBalance(const Session& user);
// Inside the caller's work: refused (Kind::Refused, kBalanceNeedsTheInvoicesRight) unless the
// acting user may type a balance now.
Status balanceRight(Database& db, const Session& user);
// Whether two stored balances are the same amount, beyond the range too (the card's check that
// the balance a typed one replaces is still the one it showed).
bool sameBalance(const QVariant& a, const QVariant& b);
// Inside the caller's work, which holds the contact's row: writes the balance typed on the card of
// the contact of `key` (its IDREF). A typed balance lies within the range and replaces one beyond
// it. Refused with customerNotFoundMessage() when no row was written.
Status writeTypedBalance(Database& db, const QString& key, Money typed);

// What an invoice bills: the balance goes down by `amount`.
Status debitCustomer(Database& db, const QString& accountNo, Money amount);
// What a credit note gives back: the balance goes up by `amount`.
Status creditCustomer(Database& db, const QString& accountNo, Money amount);
// What a payment settles: the balance goes up by `amount`, and the payment is dated `paidOn`.
Status creditPayment(Database& db, const QString& accountNo, Money amount, const QDateTime& paidOn);

}  // namespace contacts
