#pragma once

#include "core/db/Database.h"

#include <optional>

// A barcode names one unit: the one in stock, or the one that left stock and has not come back
// (sold, on its way back to its customer, or released with no sale). A unit that comes back comes
// back as itself, through its return or its card's Restock; a new unit under its barcode would be
// a second unit of that name, and a later return would be booked against whichever sale it found.
// Nor may a unit share the barcode of an order line (a quantity of a line counted by quantity, on
// its order or sold): the unit's road in or out would find the order line. Every road that writes
// a new unit's or order line's barcode gives it through giveNewUnitBarcode.
namespace stock {

// Where the unit that carries a barcode is.
struct BarcodeHolder {
    enum class Where {
        InStock,    // on `line`
        Sold,       // on `order`, to `customer` (the order's account as stored)
        GoingBack,  // sold, waiting on the return despatch `despatchNo` of return `returnNo`
        Released,   // released on its card with no sale (lost, faulty)
        OrderLine,  // a quantity of `line` on `order` (0: none), in stock or sold
    };
    Where where = Where::InStock;
    qint64 line = 0;
    qint64 order = 0;
    QString customer;
    qint64 returnNo = 0;
    qint64 despatchNo = 0;
};

// A barcode as it is written and looked up, from the text typed or scanned: without the white space
// of every kind and the characters that show as nothing (a byte-order mark, a zero-width space) at
// either end, as every key (text::trimKey), so that it is the barcode its label shows, its sold row
// and every look-up by it read. Such characters alone are no barcode: "".
QString unitBarcodeText(const QString& typed);

// The unit or order line a new unit would share `barcode` with; nullopt when none does. A unit is
// named before an order line of the same barcode.
Result<std::optional<BarcodeHolder>> barcodeHolder(Database& db, const QString& barcode);

// Why a new unit may not carry `barcode`, saying where the unit that carries it is:
// "The barcode LAP-0001 is already in stock on line 3.",
// "LAP-0001 was sold on order 1 to OBRIEN: a unit that comes back is taken in through a return.",
// the despatch and return a unit going back waits on, the card's Restock of a released one, or the
// order line and its order.
QString barcodeHeldMessage(const QString& barcode, const BarcodeHolder& holder);

// The barcode the program makes for the row `unitId` of line `batchCode`: 57 and 255 give "57-FF".
QString automaticBarcode(qint64 batchCode, qint64 unitId);

// Whether a barcode the program makes itself is recorded in the barcode table (its counter of the
// numbers it has made) when it is its first choice. A barcode made in place of a held first choice
// is always recorded: its number is drawn from that table.
enum class RecordMade { No, Yes };

struct GivenBarcode {
    QString barcode;                      // the barcode written, or the typed one refused
    std::optional<BarcodeHolder> holder;  // where the unit that carries the refused barcode is
};

// Gives the row `unitId` of line `batchCode`, which the caller's transaction has just written, its
// barcode. A barcode typed or scanned (`typed`, read by unitBarcodeText) is written unless a unit
// or order line carries it (barcodeHolder): then nothing is written and the answer names the
// holder, for the caller to undo its work and say barcodeHeldMessage. With no barcode typed the
// program makes one: the line's code, "-" and the row's id in hexadecimal; where something carries
// that one already (a unit typed in under it), the line's code, "-" and a number drawn from the
// barcode table in hexadecimal, which that table records, until one is free. A unit another
// workstation gave the same barcode meanwhile is found by the database's own rule (one unit of a
// barcode in stock) as this one is written: the answer is an error of kind Again, and the work,
// made again from its start (inTransactionWithRetries), then finds that unit here.
Result<GivenBarcode> giveNewUnitBarcode(Database& db, qint64 unitId, qint64 batchCode, const QString& typed,
                                        RecordMade record);

}  // namespace stock
