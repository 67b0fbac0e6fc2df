#pragma once

#include "core/Money.h"
#include "core/db/OrderHold.h"
#include "stock/rules/StockLine.h"

#include <QSet>
#include <optional>

// What the unit card does to its unit: correct it, release it from stock or restock it, allocate
// it to the open sales order, and tell where it went. Each change is one unit of work that takes
// the unit's row before its line, as the moves do, and recounts the line (with the recount it is
// handed) before it commits; a unit that has gone meanwhile is reported, never taken for success.
namespace stock {

// Whether the user may correct units and add units to lines (administrators and Booking In users).
bool mayChangeUnits(const Session& user);
// The same inside the work that writes, of the user as the users table holds them now.
Result<bool> mayChangeUnitsNow(Database& db, const Session& user);
// The same, and the user holds `road` as stored now: the right of the road the window that asks
// was opened through.
Result<bool> mayChangeUnitsNow(Database& db, const Session& user, Right road);
// A unit in stock by its row; nullopt when it is not there.
Result<std::optional<UnitRecord>> loadUnitById(Database& db, qint64 unitId);

// ---------------------------------------------------------------- Update

// The card's boxes as the user left them.
struct UnitEdit {
    QString manufacturer, modelName, faultReport, grade, condition, location, stockCode, subCategory, partNumber,
        interface, specification, serialNo, unitPrice, salesPrice;
    QString extras[5];  // the accessory serial numbers, Extra1 .. Extra5
    // The columns (Manufacturer, Sales_Price, Extra1, ...) of the boxes the user changed. A column
    // not among them keeps what is stored: another workstation may have written it since the card
    // showed the unit (an order's price), and a box left alone never carries that back. Unset:
    // every box is saved.
    std::optional<QSet<QString>> changed;
};

// The checks of Update, in the order they run; the first that fails is answered.
enum class UnitEditCheck { Ok, Location, Model, Manufacturer, Specification, Grade, Condition, UnitPrice, SalesPrice };
// Text boxes are checked trimmed: a box of blanks is as empty as an empty one. A price box may be
// empty (it saves 0) but otherwise must hold an amount.
UnitEditCheck checkUnitEdit(const UnitEdit& edit);
// The message of a failed check (title "Invalid Entry"); "" for Ok.
QString unitEditMessage(UnitEditCheck check);
// Grade and condition are told with the information icon, the others with the exclamation.
bool unitEditMessageIsInformation(UnitEditCheck check);
QString unitEditTitle();
// An engineer's report of exactly "None", "none" or "NONE" is saved empty.
QString savedFaultReport(const QString& typed);

enum class UnitChange { Done, NotPermitted, Gone, OnSalesOrder, OrderLine, NoOrder, AlreadyAllocated, SoldOnOrderBefore };

struct UnitChangeResult {
    UnitChange outcome = UnitChange::Done;
    qint64 batchCode = 0;      // the unit's line (Done)
    qint64 salesOrderNo = 0;   // the order the unit is on (OnSalesOrder)
    // Update: the unit's sale price as saved, and, when the price typed was refused because the
    // unit's order's invoice bills it, what the invoice bills it at and the unit's barcode.
    Money salesPrice;
    std::optional<Money> billedPrice;
    QString barcode;
};

// Saves the boxes the user changed (`edit.changed`) into the unit's row (`unitId`, the stock_items
// row the card shows): names, location, serial number, spec text and stock code upper-cased and
// trimmed; sub-category, part number and interface likewise but only when given, the accessory
// serial numbers as typed when given; grade, condition and report as typed (an empty report also
// clears the cosmetic damage flag); prices as amounts. Of two cards that typed into one box, the
// later saved wins. A unit its order's invoice lists keeps its sale price: a price typed other
// than the one shown is refused (billedPrice) and the rest is saved.
// A new sale price of a unit (or order line) on a 'Pending' order changes that order: it is
// refused whole, with orders::holdOrder's message (core/db/OrderHold.h), to a user who may not
// change the order (no Sales right nor administrator mark as stored now, or not the order's sales
// person), and otherwise saved with the order's totals (`storeTotals`) in the same work.
// The other boxes, and a price typed as it is stored, are saved whoever the order's owner is.
// With `giveLinePartNumber` a line without a part number takes the unit's, trimmed. Then the line
// is recounted. Gone when the unit is no longer in stock; NotPermitted for a user who may not
// change units, or who no longer holds `road` (the right of the road the card was opened
// through), as stored now. The edit must pass checkUnitEdit. Run as the connection's outermost work.
Result<UnitChangeResult> updateUnit(Database& db, const Session& user, Right road, qint64 unitId, const UnitEdit& edit,
                                    bool giveLinePartNumber, const RecountFn& recount,
                                    const orders::StoreTotalsFn& storeTotals);

// ---------------------------------------------------------------- Release and Restock

// Whether the unit is still in stock_items.
Result<bool> unitInStock(Database& db, qint64 unitId);
// Whether the released_items row is still among the released units.
Result<bool> unitReleased(Database& db, qint64 releasedItemId);
// Releases the unit from stock: marks it 'Released' with the releasing user as its picker, the
// condition shown on the card and " - RELEASED - " and the cause after its report, moves it to
// the released units (with `sold`, also onto its order's invoice) and recounts its line.
// Administrators only. A unit on an open sales order (allocated and not sold) is refused
// (OnSalesOrder): the order would lose it. Gone when another user released or sold it first.
Result<UnitChangeResult> releaseUnit(Database& db, const Session& user, qint64 unitId, const QString& cause,
                                     const QString& condition, bool sold, const RecountFn& recount);
// Puts the released_items row `releasedItemId` (the one the card shows) back into stock as
// 'In Stock', free of the order, despatch and invoice it left with, and recounts its line: its
// own line, or the line of units movements::returnItem puts it on; a line that is gone is an error
// of kind Refused naming it, with nothing written, and so is a sold unit waiting on a return's
// despatch to go back to its customer, naming the despatch and the return. Administrators only. Gone when it is no longer among the released units; OrderLine for an
// order line of a multi-item line, which the card does not restock (its quantity belongs back on
// its line).
Result<UnitChangeResult> restockUnit(Database& db, const Session& user, qint64 releasedItemId,
                                     const RecountFn& recount);

// ---------------------------------------------------------------- Add to Order

struct UnitOrderState {
    bool allocated = false;
    Money salesPrice;
    bool priceless = false;  // a price of 0 or none
};
// The unit's state for Add to Order; nullopt when it is no longer in stock.
Result<std::optional<UnitOrderState>> unitOrderState(Database& db, qint64 unitId);
// Allocates the unit to the sales order `salesOrderNo`, with `price` as its price when it has
// none (0 or Null), and recounts its line. One conditional update decides: of two workstations
// allocating one unit, the second gets AlreadyAllocated. NoOrder when the order does not exist;
// refused, with the message, when it is no longer 'Pending' or the user may not change it
// (orders::holdOrder: the Sales right as stored, and the owner rule); Gone when the unit is no
// longer in stock. Refused (storedrights::onlyWithRight) to a user who no longer holds `road`, the
// right of the card's road.
Result<UnitChangeResult> allocateToOrder(Database& db, const Session& user, Right road, qint64 unitId,
                                         qint64 salesOrderNo, const std::optional<Money>& price,
                                         const RecountFn& recount);
// A typed price the card takes: an amount above 0. Anything else asks whether to leave it at 0.
std::optional<Money> acceptedSalesPrice(const QString& typed);

// ---------------------------------------------------------------- Goods Out

// Where the unit went: from its row, its order, the order's invoice and its despatch. The row is
// the one the card shows (`rowId` in stock, or with `released` among the released units): a
// barcode sold more than once has a released row for each sale. Without a row, or when that row
// has moved since, the barcode's row in stock, else its latest sale. Numbers are 0 when there is
// none; picker and customer "" when none; the despatch date invalid when none.
struct GoodsOut {
    QString picker;
    qint64 despatchNo = 0;
    qint64 salesOrderNo = 0;
    qint64 invoiceNo = 0;
    QString customer;
    QVariant despatchDate;
};
Result<GoodsOut> goodsOutDetails(Database& db, const QString& barcode, qint64 rowId = 0, bool released = false);

// ---------------------------------------------------------------- texts

// A price as the add-unit window's labels show it: two places ("12.5" gives "12.50"); text that is
// no amount stays as it is.
QString twoPlaces(const QString& amount);

}  // namespace stock
