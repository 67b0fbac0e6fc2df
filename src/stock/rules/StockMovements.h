#pragma once

#include "core/db/DbError.h"

#include <QDateTime>
#include <QString>
#include <functional>

class Database;

// A unit (or a multi-item order line) leaves stock by moving, row and all, from stock_items to
// released_items, and comes back the other way. Each move is one unit of work: it either
// happens whole or not at all, and joins the caller's transaction when one is open; the unit's
// stock line is announced as changed once the move is committed.
namespace movements {

struct Outcome {
    enum class Kind { Moved, NotFound, Failed };
    Kind kind = Kind::Failed;
    DbError error;  // when Failed
    bool ok() const { return kind == Kind::Moved; }

    // When Moved: the barcode the row now carries (a re-released order line gets "@" and the
    // time appended) and the stock line it belongs to. The move kept that line's counters by
    // the unit it moved and took the line's lock, which the caller's transaction keeps to its
    // end: a recount in the same transaction is counters::recountLockedLine.
    QString storedBarcode;
    qint64 batchCode = 0;
    // When Moved: the id of the row the unit now is in (released_items after a release,
    // stock_items after a return), for a caller that moves it on.
    qint64 rowId = 0;
};

// The moment a move takes as "now" (the suffix below, an empty Entry_Date): the system clock
// unless the caller (a test) hands in its own.
using Clock = std::function<QDateTime()>;
QDateTime systemClock();

// Moves the stock_items row `stockItemId` out of stock: the caller names the row, since order lines
// taken from one multi-item line share its barcode. With `invoiceRow` it is also put on its order's
// invoice items: a unit once per order, its row naming the return it was last booked onto before
// and that return's row of it (none when no return ever took it back); an order line whose barcode
// the order's invoice holds already adds its quantity and value to that row. The caller sets
// status, fault report, picker and the like before. The line's counters lose the unit where it
// counted as the move found it: a caller that changed where the unit counts before the move
// recounts the line after, in the same transaction. A single unit that names no order (the unit
// card's Restock takes a unit off its order) and waits on a return's despatch leaves as sold on the
// sale that return was booked against, when that sale's invoice lists it, so that a later return
// finds it there; it is never put on an invoice again.
// NotFound when the row is no longer in stock.
Outcome releaseStockItem(Database& db, qint64 stockItemId, bool invoiceRow, const Clock& clock = systemClock);
// Moves a unit that goes back to the customer from return `returnNo` out of stock, as sold on the
// sale the return was booked against when it names no order and that sale's invoice lists it. No
// invoice row is written: that sale billed it already.
Outcome releaseToCustomer(Database& db, qint64 stockItemId, qint64 returnNo, const Clock& clock = systemClock);
// The same for a unit that is out of stock already (a released row of no sale, such as a unit
// released on its card) and goes back to the customer from return `returnNo`: the released_items
// row `releasedItemId`, when it is a single unit that names no order, from then on names the sale
// the return was booked against, when that sale's invoice lists it. Nothing else changes.
Status soldOnReturnsSale(Database& db, qint64 releasedItemId, qint64 returnNo);
// Puts a unit still in stock on its order's invoice items as releaseStockItem would, without
// moving it: for an order whose invoice lists units before they go out (a part despatch).
Status invoiceStockItem(Database& db, qint64 stockItemId, const Clock& clock = systemClock);
// Whether the order's invoice has a row for the barcode (the unit was sold on the order, or is on
// its invoice ahead of going out).
Result<bool> onOrderInvoice(Database& db, const QString& barcode, qint64 orderNo);
// A unit sold on an order, come back and credited, is not put on the same order again: the
// order's invoice has its row, so its second sale would go unbilled.
QString soldOnOrderBeforeMessage(const QString& barcode);
// Moves the released_items row `releasedItemId` back into stock, unallocated: the caller names
// the row, since a unit sold, bought back and sold again has a released row for each sale.
// NotFound when the row is no longer among the released units. A unit goes back onto its own line
// while that is a line of units (stock::lineOfUnits); from a removed line or one counted by
// quantity it goes onto the line of units of its model and purchase order that the lists show,
// made as Multi Add makes one when there is none (stock::lineOfUnitsForModel). An order line of a
// multi-item line goes onto the line its quantity goes back to (stock::lineTakingQuantityBack), whose
// counters its caller keeps. A line that is gone refuses the move (Failed, an error of kind Refused
// naming the line) with nothing written, and so does a sold unit that waits on a return's despatch
// to go back to its customer (the message names the despatch and the return): whichever road would
// take it back, it stays sold. The line's counters gain the unit where it counts as it arrives;
// `batchCode` of the outcome is the line it went onto.
Outcome returnItem(Database& db, qint64 releasedItemId, const Clock& clock = systemClock);

// The message a window shows for an outcome that is not Moved ("" for Moved), with an OK
// button under the application title.
QString releaseMessage(const Outcome& o, const QString& barcode);
QString returnMessage(const Outcome& o, const QString& barcode);

// The barcode a re-released multi-item line is stored under: "@" and the time of day hhmmss
// appended to a barcode of up to 22 characters, "@" and mmss to a longer one.
QString suffixedBarcode(const QString& barcode, const QTime& at);


}  // namespace movements
