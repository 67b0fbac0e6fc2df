#pragma once

#include "core/Money.h"
#include "core/Session.h"
#include "core/db/Database.h"
#include "core/db/NamedQuery.h"

#include <QString>
#include <functional>
#include <optional>

// Who may change a sales order and put stock on it. Every rule that changes an order or puts stock
// on it (the order's own changes, a unit of the stock browser or the unit card, a quantity of a
// stock line, a bundle, a unit booked in for the order) holds the order through here, so a road
// that reaches an order some other way (a second window, a typed number, a window reopened on the
// road of another right) meets the same rule as the order list: the Sales right, or the
// administrator mark, as stored when the work runs, and the owner rule. The works of the other
// subsystems that give an order back or change what it holds (a despatch's Cancel Order, a return,
// a credit note's Return to Stock, a card's Restock) do not hold it here: they keep their own right.
// Options' Apply holds the orders it re-prices here, but only an administrator applies, and the
// mark answers for the Sales right, ticked or not.
namespace orders {

inline const QString kOwnerMessage =
    QStringLiteral("Only the order's sales person or an administrator can change this order.");
// "Only a user with the Sales right can change a sales order."
QString noSalesRightMessage();
inline const QString kNoOrderMessage = QStringLiteral("This Sales Order does not exist!");
inline const QString kNotPendingMessage = QStringLiteral("This Sales Order has already been sent for Despatch.");

// The owner rule: an administrator changes every order; anybody else only an order whose trimmed
// sales person is the user's name, letter case aside.
bool mayChange(const Session& user, const QString& salesPerson);

enum class Hold { Held, Missing, NoSalesRight, NotOwner, NotPending };
// Inside a transaction: holds the order's row to the transaction's end and checks that the order
// is there, that the acting user holds the Sales right or the administrator mark as the users
// table has them now (a user whose row is gone holds neither), that the order is the user's to
// change and, with `pendingOnly`, still 'Pending'; the first check that fails is answered.
// Nothing is written.
Result<Hold> holdOrder(Database& db, const Session& user, qint64 orderNo, bool pendingOnly);
// The refusal (Kind::Refused) of a hold that failed, its description the message for the user
// (kNoOrderMessage, noSalesRightMessage, kOwnerMessage, kNotPendingMessage).
DbError holdRefusal(Hold hold);

// The order's sales person and status, its row held.
extern const NamedQuery OrderLock;

// Stores the totals of a 'Pending' order as its own window stores them: worked out from its items
// as they stand and the pricing its row holds (at the settings' card surcharge for an order priced
// at it, atSettingsSurcharge below), inside the caller's work, the order's row held first. Only the sales rules work totals out; a rule they are built on that changes what an
// order's items are sold at (the unit card's Update, Options' price change) is handed theirs
// (sales::storeTotalsAsPriced), so an order's stored totals never lag behind its items.
using StoreTotalsFn = std::function<Status(Database& db, const Session& user, qint64 orderNo)>;
// The same for a work that changes what a 'Pending' order is worth without changing the order as
// its seller (a VAT code listed again): stored whoever works, inside the caller's work, the order's
// row held first; false when the order is not 'Pending' or its totals cannot be worked out, and
// it keeps those it has (sales::storeTotalsAsItStands).
using StoreItsTotalsFn = std::function<Result<bool>(Database& db, qint64 orderNo)>;

// An order paid by credit card (a payment type naming both CARD and CREDIT, letter case aside)
// that has no surcharge percentage of its own (none, or 0) and no invoice is priced at the
// settings' card surcharge: its window shows it so when it opens it, and every work that stores
// its totals stores them so. `percent` is the order's own percentage as its window reads it: none
// when the row keeps a surcharge without a percentage, 0 when it keeps no surcharge at all. An
// order with an invoice keeps the surcharge it stored, which its invoice stands on.
bool atSettingsSurcharge(const QString& paymentType, const std::optional<Money>& percent, bool invoiced);
// The 'Pending' orders priced so, by number: the orders a change of the settings' surcharge
// changes the worth of.
extern const NamedQuery PendingAtSettingsSurcharge;

// Options' Apply of a card surcharge and every work that stores an order's totals at the settings'
// surcharge are put one after the other by the surcharge's own lock (on a server a lock of the
// schema's, which a settings row not written yet holds as well; on a file the write every work
// takes whole). Apply takes it whole, last of all it holds, after its orders, units and lines,
// and then lists again the orders priced at the surcharge; a work that stores totals at it takes
// its share after the order's row and any units and lines it holds. What such a work takes after
// it (the direct items a hand-over sells, and their lines) an Apply cannot be holding: Apply
// holds units and lines only when it re-prices, and then holds that pending order first. So a
// store either waits for an Apply keeping a new surcharge and reads what it keeps, or goes first,
// and the Apply that waited finds the order it priced.
Status holdSurchargeWhole(Database& db);
// The settings' card surcharge (0 when none is kept, or what is kept is no number), read once the
// work holds its share of that lock.
Result<Money> surchargeAsHeld(Database& db);

}  // namespace orders
