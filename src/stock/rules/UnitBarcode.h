#pragma once

#include "core/db/Database.h"

#include <optional>

// A barcode names one unit: the one in stock, or the one that left stock and has not come back
// (sold, on its way back to its customer, or released with no sale). A unit that comes back comes
// back as itself, through its return or its card's Restock; a new unit under its barcode would be
// a second unit of that name, and a later return would be booked against whichever sale it found.
// Every road that writes a new unit's barcode gives it through giveNewUnitBarcode.
namespace stock {

// Where the unit that carries a barcode is.
struct BarcodeHolder {
    enum class Where {
        InStock,    // on `line`
        Sold,       // on `order`, to `customer` (the order's account as stored)
        GoingBack,  // sold, waiting on the return despatch `despatchNo` of return `returnNo`
        Released,   // released on its card with no sale (lost, faulty)
    };
    Where where = Where::InStock;
    qint64 line = 0;
    qint64 order = 0;
    QString customer;
    qint64 returnNo = 0;
    qint64 despatchNo = 0;
};

// The unit a new unit would share `barcode` with; nullopt when none does. The rows of a multi-item
// line (its order lines, each a quantity on one order) are no units and are passed over, as the
// barcode's unique index passes them over.
Result<std::optional<BarcodeHolder>> barcodeHolder(Database& db, const QString& barcode);

// Why a new unit may not carry `barcode`, saying where the unit that carries it is:
// "The barcode LAP-0001 is already in stock on line 3.",
// "LAP-0001 was sold on order 1 to OBRIEN: a unit that comes back is taken in through a return.",
// the despatch and return a unit going back waits on, or the card's Restock of a released one.
QString barcodeHeldMessage(const QString& barcode, const BarcodeHolder& holder);

// Writes `barcode` on the new unit `unitId`, which the caller's transaction has just written,
// unless a unit in stock or out and not back carries it: then nothing is written and the answer is
// that unit, for the caller to undo its work and say barcodeHeldMessage. A unit another
// workstation gave the same barcode meanwhile is found by the database's own rule (one unit of a
// barcode in stock) as this one is written: the answer is an error of kind Again, and the work,
// made again from its start (inTransactionWithRetries), then finds that unit here.
Result<std::optional<BarcodeHolder>> giveNewUnitBarcode(Database& db, qint64 unitId, const QString& barcode);

}  // namespace stock
