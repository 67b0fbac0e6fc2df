#pragma once

#include "core/db/NamedQuery.h"

// The statements of the stock-unit movements, the stock-line counters and the bundle
// quantities, by the name of the command (or procedure) they stand for.
namespace q {

// Stock-unit movements.
extern const NamedQuery ReleaseFindUnit;        // ReleaseStockItem: the unit in stock by id, locked
extern const NamedQuery ReleaseInvoiceRowFind;  // ReleaseStockItem: the order's invoice row of the barcode
extern const NamedQuery ReleaseInvoiceRowInsert;
extern const NamedQuery ReleaseInvoiceUnitRow;  // ReleaseStockItem: a unit's invoice row, unless it has one
extern const NamedQuery ReleaseInvoiceRowAdd;
extern const NamedQuery InvoiceRowOfBarcode;
extern const NamedQuery ReturnOfDespatch;       // DespatchCmd: the return a return despatch sends back
extern const NamedQuery SaleOfReturnThatBilled; // ReturnsCmd: the return's sale, when it billed the barcode
extern const NamedQuery ReleasedSoldOnSale;     // Released_Items: a released unit of no sale, sold on a sale
extern const NamedQuery ReleasedBarcodeOf;      // Released_Items: a released row's barcode
extern const NamedQuery LastReturnOfBarcode;    // ReturnedItemsCmd: the return a unit was last booked onto, and its row
extern const NamedQuery ReturnedRowOfLine;      // ReturnedItemsCmd: an order line's row on the return it names
extern const NamedQuery ReturnDespatchWaiting;  // ReturnedItemsCheckCmd: the return despatch a sold unit waits on
extern const NamedQuery ReleasedBarcodeTaken;   // ReleaseStockItem: a released row with this barcode
extern const NamedQuery ReleasedInsert;
extern const NamedQuery StockItemDeleteById;
extern const NamedQuery ReleasedMove;           // ReleaseStockItem: insert and delete in one (PostgreSQL)
extern const NamedQuery ReturnFindUnit;         // ReleasedItemCheckCmd: the released row by id, locked
extern const NamedQuery StockItemInsert;
extern const NamedQuery ReleasedDeleteById;
extern const NamedQuery ReturnMove;             // ReturnItem: insert and delete in one (PostgreSQL)

// Stock-line counters and bundle quantities.
extern const NamedQuery StockCounterRecount;    // StockCounterCmd
extern const NamedQuery UnitCountOf;            // StockCounterCmd: where one unit counts, locked
extern const NamedQuery CounterAddUnits;        // StockCounterCmd: a line of units by what they moved
extern const NamedQuery UpdatePartNumbers;      // StockBatchCheckCmd / StockItemCheckCmd
extern const NamedQuery BundlesUsingLine;       // BundleCmd
extern const NamedQuery BundleParts;            // BundleCmd
extern const NamedQuery BundlePartAvailable;    // StockBatchCheckCmd
extern const NamedQuery BundleQtyUpdate;
extern const NamedQuery CounterAllocate;        // StockCounterCmd: changes by a quantity
extern const NamedQuery CounterAddAvailable;
extern const NamedQuery CounterRestock;
extern const NamedQuery CounterGiveBack;
extern const NamedQuery CounterSell;
extern const NamedQuery CounterMarkFaulty;
extern const NamedQuery CounterAllocateBundle;
extern const NamedQuery CounterLineKind;

}  // namespace q
