#pragma once

#include "core/db/NamedQuery.h"

// The statements of the item look-up, the unit card's actions and the adding of units to a line.
namespace q {

// The look-up's searches, in their order: units in stock, stock lines, released units.
extern const NamedQuery LookupUnitBarcode;      // StockItemCheckCmd
extern const NamedQuery LookupUnitSerial;       // StockItemCmd
extern const NamedQuery LookupUnitStockCode;    // StockItemCheckCmd
extern const NamedQuery LookupLineBatchCode;    // StockBatchCheckCmd
extern const NamedQuery LookupLineStockCode;    // StockBatchCheckCmd
extern const NamedQuery LookupLineSerial;       // StockBatchCheckCmd
extern const NamedQuery LookupReleasedBarcode;  // ReleasedItemCheckCmd
extern const NamedQuery LookupReleasedSerial;   // ReleasedListCmd

// One unit by its row (StockItemCheckCmd, ReleasedItemCheckCmd).
extern const NamedQuery UnitById;
extern const NamedQuery UnitStateById;           // the unit's line, order state and price, locked
extern const NamedQuery UnitPendingOrder;        // the 'Pending' order the unit is on, if any
extern const NamedQuery UnitUpdate;
extern const NamedQuery UnitBilledPrice;         // SoldItemsCmd: what its order's invoice bills it at
extern const NamedQuery LinePartNumberWhenNone;  // StockBatchCheckCmd
extern const NamedQuery UnitMarkReleased;
extern const NamedQuery ReleasedRowExists;
extern const NamedQuery ReleasedRowById;         // the released row the restock moves
extern const NamedQuery ReleasedMarkInStock;
extern const NamedQuery UnitClearOrderLinks;
extern const NamedQuery UnitBarcode;        // GetInvSOCmd
extern const NamedQuery UnitAllocate;

// Goods Out (StockItemCheckCmd, ReleasedItemCheckCmd, GetInvSOCmd, GetSOInvCmd, GetDespatchCmd).
extern const NamedQuery GoodsOutUnit;
extern const NamedQuery GoodsOutReleased;
extern const NamedQuery GoodsOutUnitRow;
extern const NamedQuery GoodsOutReleasedRow;
extern const NamedQuery GoodsOutCustomer;
extern const NamedQuery GoodsOutInvoice;
extern const NamedQuery GoodsOutDespatch;

// Adding units to a line (StockItemCmd, StockBatchCmd).
extern const NamedQuery AddUnitSerialInLine;
extern const NamedQuery AddUnitInsert;
// A new unit's or order line's barcode is written through stock::giveNewUnitBarcode (UnitBarcode.h).
extern const NamedQuery AddUnitSetBarcode;
// A row of the barcode table, the counter of the numbers the program draws, given its number.
extern const NamedQuery BarcodeNumber;
extern const NamedQuery AddUnitLine;
// Finding or making the line of units of a model runs under one guard, whoever makes it (book-in,
// Multi Add, a unit put back), so two workstations taking units of one model at once make one line.
extern const NamedQuery LineMakeGuard;
extern const NamedQuery MultiAddLine;
extern const NamedQuery MultiAddLineNoOrder;
extern const NamedQuery MultiAddNewLine;
extern const NamedQuery MultiAddNewLineCode;

}  // namespace q
