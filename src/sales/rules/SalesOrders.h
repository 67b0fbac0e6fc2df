#pragma once

#include "core/Money.h"
#include "core/Session.h"
#include "core/TextHelpers.h"
#include "core/db/BilledUnits.h"
#include "core/db/Database.h"
#include "core/db/OrderHold.h"
#include "core/db/RowStamp.h"
#include "core/db/RowTable.h"
#include "sales/rules/OrderTotals.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>
#include <optional>

class LookupCache;

// The rules of sales orders: creating and loading an order, its totals, its customer, saving,
// handing over to despatch, removing items and orders, the list and its search. Every rule that
// changes an order locks the order's row first and checks, in its own transaction, that the order
// is there, that the user holds the Sales right (or the administrator mark) as stored now, and
// that the order is still 'Pending' and the user's to change; what it refuses comes back as an
// error of kind Refused whose description is the message for the user.
namespace sales {

using orders::kNoOrderMessage;
using orders::kNotPendingMessage;
using orders::kOwnerMessage;
inline const QString kNoItemsMessage = QStringLiteral("There are no items in the Sales Order!");
inline const QString kTaxSettingsIncompleteMessage =
    QStringLiteral("Tax settings have not been entered. Open the Options menu to complete settings.");
// An item billed on the order's invoice (a despatch's remainder invoiced with it, its despatch
// cancelled since) stays on the order: it is despatched with the order's next hand-over, which
// bills nothing again, and a return and a credit note give the money back once it has come back.
inline QString invoicedItemMessage(const QString& barcode)
{
    return QStringLiteral("Item %1 has been invoiced already and cannot be removed from the Sales Order.\r\n"
                          "Hand the order over again to despatch it: it is not billed a second time. If the "
                          "customer does not keep it, book it back on a return and credit it.")
        .arg(barcode.trimmed());
}

// An item the order's invoice lists keeps the price it lists it at: its despatch bills that price,
// so the order must not show another.
inline QString billedPriceMessage(const QString& barcode, Money billed)
{
    return billed::repriceRefusedMessage(barcode, billed);
}

// Items that would go to despatch without the supplier they came from: a unit leaves stock
// with its supplier, so their despatch could never be completed.
inline QString itemsWithoutSupplierMessage(const QStringList& barcodes)
{
    const bool one = barcodes.size() == 1;
    return (one ? QStringLiteral("Item %1 has no supplier") : QStringLiteral("Items %1 have no supplier"))
               .arg(barcodes.join(QStringLiteral(", "))) +
           QStringLiteral(", and an item cannot leave stock without one.\r\nChoose %1 on the order before handing "
                          "it over.")
               .arg(one ? QStringLiteral("its supplier") : QStringLiteral("the supplier of each"));
}

DbError refusal(const QString& message);
bool isRefusal(const DbError& e);

// The owner rule (core/db/OrderHold.h): an administrator changes every order; anybody else only an
// order whose trimmed sales person is the user's name, letter case aside.
using orders::mayChange;
// Inside a transaction: locks the order's row to its end and checks that the order is there, the
// Sales right held as stored, and the order 'Pending' and the user's to change (orders::holdOrder).
Status lockForChange(Database& db, const Session& user, qint64 orderNo);
// The same lock and checks, whatever the order's status.
Status lockAnyStatus(Database& db, const Session& user, qint64 orderNo);

// ---- tax codes

struct TaxCode {
    QString code;
    Money percent;
};
using TaxTable = QVector<TaxCode>;
// The cached tax codes with their rates read exactly from the stored text.
TaxTable taxTableOf(const LookupCache& cache);
// The same from (code, rate) pairs as the settings hold them.
TaxTable taxTableOf(const QVector<std::array<QVariant, 2>>& codes);
// The rate of a code (trimmed, exact); nullopt when the list does not hold it.
std::optional<Money> rateOf(const TaxTable& taxes, const QString& code);
// "The tax code X is not in the tax list."
QString unknownTaxCodeMessage(const QString& code);

// ---- creating and loading

// A new 'Pending' order of the user with both tax codes the default; its number. Refused
// (storedrights::onlyWithRight) to a user who holds neither the Sales right nor the administrator
// mark as stored, and (kTaxSettingsIncompleteMessage) when there is no default code or the tax
// list as stored holds no rate for it; nothing is written then.
Result<qint64> createOrder(Database& db, const Session& user, const QString& defaultTaxCode, const QDateTime& now);

// One order row as stored.
struct OrderRecord {
    RowSet row;
    QVariant value(const char* column) const { return row.value(0, QLatin1String(column)); }
    QString text(const char* column) const { return row.text(0, QLatin1String(column)); }
    bool isNull(const char* column) const { return value(column).isNull(); }
    Money amount(const char* column) const { return Money::fromVariant(value(column)); }
};
// The order; nullopt when it is not there. A Null tax code is given the default and stored: the
// only thing loading writes.
Result<std::optional<OrderRecord>> loadOrder(Database& db, qint64 orderNo, const QString& defaultTaxCode);

// The order's status, trimmed ("" when there is no such order).
Result<QString> orderStatus(Database& db, qint64 orderNo);

// ---- what a window last saw of the order

inline const QString kChangedElsewhereMessage = text::changedElsewhereMessage(QStringLiteral("This Sales Order"));
// The header columns of an order (customer, addresses, notes, pricing, card data: not the totals
// worked out from them) as a window last read or wrote them. A write through a stamp is refused
// with kChangedElsewhereMessage when a column it writes no longer holds what the stamp says
// (another workstation or another window saved meanwhile), and the stamp then takes what was written. An empty
// stamp checks nothing.
using OrderStamp = RowStamp;
OrderStamp stampOf(const RowSet& orderRow);

// ---- totals

// What the totals are computed from besides the order's lines.
struct Pricing {
    QString taxCode;
    QString carriageTaxCode;
    QString paymentType;
    Money carriage;
    std::optional<Money> surchargePercent;  // nullopt: the box is empty or not a number
};
// What the user is told when an order paid by credit card was stored at the settings' card
// surcharge as the work read it, and that is not the percentage its window showed: another
// workstation applied a new surcharge meanwhile. Both percentages as the boxes show them.
QString surchargeNowMessage(Money shown, Money stored);
// Whether the order is priced at the settings' card surcharge as its row stands
// (orders::atSettingsSurcharge: paid by credit card, no percentage of its own, no invoice) and
// still pending.
Result<bool> atSettingsSurcharge(Database& db, const OrderRecord& o);
// The pricing as the order row holds it (for a window other than the order's own).
Result<Pricing> storedPricing(Database& db, qint64 orderNo);
// The tax codes with their rates as the settings hold them now.
Result<TaxTable> settingsTaxTable(Database& db);
// The lines of the order's items as the grid shows them (prices to two places).
QVector<TotalsLine> totalsLines(const RowSet& items);
// Computes the totals of the order's items under `pricing` and stores them with the tax codes and
// the rates they were worked out with. A 'Pending' order without an invoice is priced at the
// rates of `taxes` (a code it does not list is refused); once handed over or invoiced, an order
// keeps the rates it was handed over with for its codes, whatever the settings say since. Pricing
// at the settings' card surcharge (paid by credit card at a percentage of 0, no invoice) is stored
// at the surcharge the settings keep as this work reads it (orders::surchargeAsHeld), which may
// not be the one the window showed; the answer says the percentage stored, as do saveOrder's and
// handOver's. Refused with kInvoicedMessage when the order's invoice stands on pricing that would
// change. The order is announced only when what is stored changed.
Result<OrderTotals> storeTotals(Database& db, const Session& user, qint64 orderNo, const Pricing& pricing,
                                const TaxTable& taxes, OrderStamp* stamp = nullptr);
// storeTotals under the pricing the order's row holds (the settings' card surcharge for an order
// priced at it: atSettingsSurcharge), read once the row is held, at the rates the settings list
// now: the totals a change of the order's items made outside its window (the unit card's Update,
// Options' Apply) stores, as the order's own window would. A refusal names the order. This is the orders::StoreTotalsFn the stock and settings rules are handed.
Status storeTotalsAsPriced(Database& db, const Session& user, qint64 orderNo);
// The totals a work that is not a change of the order by its seller stores when it changes what a
// 'Pending' order holds or is worth (a despatch's Cancel Order giving the order back, a unit booked
// in for it, a VAT code listed again): worked out from its items as they stand, under the pricing
// its row holds (the settings' card surcharge for an order priced at it), at the rates the settings list now (kept rates for an order with an invoice), as
// the order's own window would, whoever does the work. Inside the caller's work, which holds the
// order's row before its units'. False, with nothing written, for an order that is not 'Pending'
// and for one whose totals cannot be worked out (a code it is priced at is no longer listed, a
// total beyond the range of amounts): it keeps the totals it has, and its window says why when
// opened. The order is announced when what is stored changed.
Result<bool> storeTotalsAsItStands(Database& db, qint64 orderNo);
// The same totals, worked out and not stored (an order's window showing it as loaded); for an
// order handed over with no units left on it (despatched whole, supplied direct), the totals it
// stores, which are the record of what it sold.
Result<OrderTotals> previewTotals(Database& db, qint64 orderNo, const Pricing& pricing, const TaxTable& taxes,
                                  const QVector<TotalsLine>& lines);

// ---- the customer

// Makes the account the order's customer with its delivery address and invoice notes; refused
// with kInvoicedMessage when the order's invoice bills another customer.
Status setCustomer(Database& db, const Session& user, qint64 orderNo, const QString& accountNo,
                   const QString& deliveryAddress, const QString& notes, OrderStamp* stamp = nullptr);
// The notes of a customer ("" when there are none or no such customer).
Result<QString> customerNotes(Database& db, const QString& accountNo);

// ---- saving

// The card number boxes: every "." taken out; the first box that is not four digits fails.
struct CardBoxCheck {
    int failing = -1;           // the index of the first failing box, -1 when all pass
    bool leadingMinus = false;  // it failed for a leading minus sign
    QStringList cleaned;        // the boxes without their points
};
CardBoxCheck checkCardBoxes(const QStringList& boxes);

struct CardEntry {
    bool enabled = false;  // the payment type is a card
    QString cardType, holder, issueNo, validDate, expireDate, bank;
    // What Card_Details is to hold (already sealed by the card vault); nullopt keeps what it holds.
    std::optional<QString> storedNumber;
};

struct SaveInput {
    Pricing pricing;
    QString customerNo;
    QString salesPerson;
    QString currency;
    QDate orderDate;
    QString deliveryAddress;
    QString notes;
    QString refNo;
    QString customerNotes;        // written to the customer when it differs from what was loaded
    QString customerNotesLoaded;  // the customer's notes as the window read them
    CardEntry card;
};
// Stores the header, the card data and the totals of the order, and the customer's notes, in one
// transaction, whatever the order's status; its items and stock are not touched. The time of day
// of the stored order date is kept. An empty surcharge percentage leaves the totals and both
// surcharge columns as stored (nullopt totals), and so does an order handed over with no units
// left on it (its stored totals come back). An order with an invoice keeps what its invoice
// stands on (the customer and the pricing: see keepsWhatIsBilled); a change to any of it refuses
// the whole save with kInvoicedMessage, and every other change is saved. Customer notes typed
// over notes saved elsewhere since the window read them (the customer's card, another order
// window) refuse the whole save with contacts::changedElsewhereMessage().
Result<std::optional<OrderTotals>> saveOrder(Database& db, const Session& user, qint64 orderNo, const SaveInput& in,
                                             const TaxTable& taxes, OrderStamp* stamp = nullptr);

// ---- hand-over

struct HandOverInput {
    Pricing pricing;
    QString customerNo;
    QString paymentType;
    QString currency;
    QString salesPerson;
    QString deliveryAddress;
    QString notes;
    QString defaultTaxCode;  // for a direct supplier without a tax code of its own
};
struct HandOverResult {
    qint64 despatchNo = 0;  // 0 when every item is direct
    QString salesPerson;    // as stored (the user's name when the box was empty)
    QVector<qint64> purchaseOrders;  // raised for the direct items, one per supplier
    qint64 invoiceNo = 0;            // raised for the direct items; 0 when there are none
    OrderTotals totals;              // as stored with the hand-over
};
// Hands the order over in one transaction: the totals and header stored, the order 'In
// Despatch', one 'Pending' despatch row for its items that are not direct and their despatch
// number, and the direct items supplied (see supplyDirect). Only a 'Pending' order is handed
// over, so handing it over twice makes one despatch. Refused with itemsWithoutSupplierMessage
// when an item that is not direct has no supplier.
// Refused with kInvoicedMessage when the order's invoice stands on a customer or pricing that
// would change.
Result<HandOverResult> handOver(Database& db, const Session& user, qint64 orderNo, const HandOverInput& in,
                                const TaxTable& taxes, const QDateTime& now, OrderStamp* stamp = nullptr);

// ---- removing

// Takes the items (by stock_items id) off the order: a unit back to free stock and its line
// recounted, a multi-item line's quantity back to its stock line and the order line deleted.
// Refused whole (invoicedItemMessage) when one of them has a row on the order's invoice: the
// invoice bills it, so the customer would pay for what never leaves.
Status removeItems(Database& db, const Session& user, qint64 orderNo, const QList<qint64>& itemIds);
// Frees every item of the order and deletes it. Only a 'Pending' order without despatch,
// invoice or purchase order rows is deleted.
Status deleteOrder(Database& db, const Session& user, qint64 orderNo);

// ---- the list

// The pending orders, of one sales person unless `salesPerson` is "" or "ALL". The Time column
// is left out for users who are not administrators.
Result<RowTable> orderList(Database& db, const Session& user, const QString& salesPerson);
enum class SearchField { CustomerNo, Email };
enum class SearchOperator { Like, Equal, Above, Below };
// The pending orders by customer number or the customer's e-mail; LIKE finds the text anywhere,
// its wildcards taken literally.
Result<RowTable> searchOrders(Database& db, const Session& user, SearchField field, SearchOperator op,
                              const QString& condition);
// The rows of the list, or of a search, of the named orders only, in one statement: an order the
// list would not show (no longer pending, another sales person's, one the search does not find,
// deleted) is not among them.
Result<RowTable> orderList(Database& db, const Session& user, const QString& salesPerson, const QList<qint64>& orderNos);
Result<RowTable> searchOrders(Database& db, const Session& user, SearchField field, SearchOperator op,
                              const QString& condition, const QList<qint64>& orderNos);
Result<QStringList> salesPersons(Database& db);

// ---- the items

Result<RowSet> orderItems(Database& db, qint64 orderNo);
// "Sales Price cannot be less than set minimum: " & minimum for a user who is not an
// administrator below the line's sale price; billedPriceMessage for an item the order's invoice
// lists at another price.
Status setItemPrice(Database& db, const Session& user, qint64 orderNo, qint64 itemId, Money price);
Status setItemSpecification(Database& db, const Session& user, qint64 orderNo, qint64 itemId, const QString& text);
Result<QString> itemNotes(Database& db, qint64 orderNo, qint64 itemId);
Status setItemNotes(Database& db, const Session& user, qint64 orderNo, qint64 itemId, const QString& notes);
Status setItemSupplier(Database& db, const Session& user, qint64 orderNo, qint64 itemId, const QString& accountNo);

// ---- adding stock

// A unit that can go onto an order: its row, or nullopt when there is no unit of that barcode.
struct UnitOffer {
    qint64 id = 0;
    qint64 batchCode = 0;
    bool free = false;
    std::optional<Money> price;  // nullopt when the unit's price is 0 or Null
};
Result<std::optional<UnitOffer>> unitOffer(Database& db, const QString& barcode);

// The price rule of one use of "Add to Sales Order": a priced unit keeps its price and becomes
// the last price; an unpriced unit takes the last price when the same-price answer was given or a
// last price is known; otherwise it is asked for.
struct PriceState {
    Money last;
    bool same = false;
};
std::optional<Money> settledPrice(const UnitOffer& unit, PriceState& state);

enum class Allocation { Allocated, AlreadyAllocated, Missing };
// Puts the unit on the order at `price`, re-checking in the same transaction that the unit is
// still free and the order still 'Pending' and the user's to change (refused as every change of
// the order is: orders::holdOrder); moves the unit's count on its line from where it counted to
// allocated, and gives a line without a sale price `price`. Refused (storedrights::onlyWithRight),
// nothing written, to a user who no longer holds `road`, the right of the road the unit list was
// opened through, as stored now.
Result<Allocation> allocateUnit(Database& db, const Session& user, Right road, qint64 orderNo, const QString& barcode,
                                Money price);
inline QString alreadyAllocatedMessage(const QString& barcode)
{
    return QStringLiteral("This Item - %1 - has already been allocated to an Order").arg(barcode);
}

}  // namespace sales
