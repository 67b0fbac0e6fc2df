#include "stock/rules/StockDataQueries.h"

#include "core/db/Schema.h"
#include "stock/rules/StockLine.h"

#include <QStringList>

namespace q {

namespace {

// The unit columns of the stored layout, in its order, and a marker for each.
const QString kUnitColumns = schema::unitColumnList();
const QString kUnitMarks = QStringList(schema::unitColumns().size(), QStringLiteral("?")).join(QStringLiteral(", "));

}  // namespace

// Where a unit `u` counts on its line, by the recount's own tests: a 1 in the counter it counts
// in (available, allocated, faulty), 0 in the others.
#define ORV_UNIT_COUNTS "u.Multi_Item = 'FALSE' AND (u.Location IS NULL OR u.Location <> 'INTERNAL') AND "
#define ORV_UNIT_COUNT_COLUMNS                                                                                  \
    "CASE WHEN " ORV_UNIT_COUNTS "u.Allocated = 'FALSE' AND (u.Condition IS NULL OR u.Condition <> 'FAULTY') " \
    "THEN 1 ELSE 0 END, "                                                                                      \
    "CASE WHEN " ORV_UNIT_COUNTS "u.Allocated = 'TRUE' THEN 1 ELSE 0 END, "                                    \
    "CASE WHEN " ORV_UNIT_COUNTS "u.Allocated = 'FALSE' AND u.Condition = 'FAULTY' THEN 1 ELSE 0 END"

// ---- stock-unit movements
// A move locks the unit's row as it reads it and its line after it: by the counters' change, or,
// for an order line of a multi-item line, before the barcode it is released under is chosen.
// The unit's columns and then where it counts on its line.
const NamedQuery ReleaseFindUnit{"ReleaseStockItem", "unit in stock",
                                 "SELECT id, " + kUnitColumns + ", " ORV_UNIT_COUNT_COLUMNS
                                 " FROM stock_items u WHERE id = ?{FOR_UPDATE}"};
const NamedQuery ReleaseInvoiceRowFind{"ReleaseStockItem", "invoice row",
                                       "SELECT id, Quantity, Value FROM invoice_items "
                                       "WHERE Barcode_No = ? AND Sales_Order_No = ?{FOR_UPDATE}"};
const NamedQuery ReleaseInvoiceRowInsert{
    "ReleaseStockItem", "invoice row insert",
    "INSERT INTO invoice_items (Sales_Order_No, Barcode_No, Manufacturer, Model_Name, Specification, Serial_No, "
    "Unit_Price, Sales_Price, Return_No, Last_Returned_Row, Quantity, Value) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id"};
// A unit is on its order's invoice once: a unit sold on this order before and come back keeps
// the row it has.
const NamedQuery ReleaseInvoiceUnitRow{
    "ReleaseStockItem", "invoice row of a unit",
    "INSERT INTO invoice_items (Sales_Order_No, Barcode_No, Manufacturer, Model_Name, Specification, Serial_No, "
    "Unit_Price, Sales_Price, Return_No, Last_Returned_Row, Quantity, Value) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (Barcode_No, Sales_Order_No) DO NOTHING"};
const NamedQuery InvoiceRowOfBarcode{"SoldItemsCmd", "row of barcode",
                                     "SELECT COUNT(*) FROM invoice_items WHERE Sales_Order_No = ? AND Barcode_No = ?"};
// A unit going back to the customer from a return: the return whose despatch it waits on, and the
// sale that return was booked against, as long as that sale's invoice lists the unit.
const NamedQuery ReturnOfDespatch{"DespatchCmd", "return sent back",
                                  "SELECT Return_No FROM despatch WHERE Despatch_No = ? AND Return = 'TRUE'"};
const NamedQuery SaleOfReturnThatBilled{"ReturnsCmd", "sale of a unit sent back",
                                        "SELECT r.Sales_Order_No FROM return_s r WHERE r.Return_No = ? "
                                        "AND EXISTS (SELECT 1 FROM invoice_items i WHERE i.Sales_Order_No = "
                                        "r.Sales_Order_No AND i.Barcode_No = ?)"};
const NamedQuery ReleasedSoldOnSale{"Released_Items", "sold on the return's sale",
                                    "UPDATE released_items SET Sales_Order_No = ? WHERE id = ? AND Sales_Order_No IS NULL "
                                    "AND (Multi_Item IS NULL OR Multi_Item <> 'TRUE')"};
const NamedQuery ReleasedBarcodeOf{"Released_Items", "barcode", "SELECT Barcode_No FROM released_items WHERE id = ?"};
// The return a unit was last booked onto and its row there, by the returns' own rows: an invoice
// row written now records them, so that a later return can tell the sales that billed the unit
// after that row (returns::billedAfterRow).
const NamedQuery LastReturnOfBarcode{"ReturnedItemsCmd", "last return of a unit",
                                     "SELECT Return_No, id FROM returned_items WHERE Barcode_No = ? ORDER BY id DESC LIMIT 1"};
// An order line's row on the return its stock row names.
const NamedQuery ReturnedRowOfLine{"ReturnedItemsCmd", "row of an order line on its return",
                                   "SELECT MAX(id) FROM returned_items WHERE Return_No = ? AND Barcode_No = ?"};
// A sold unit that waits on a return's despatch to go back to its customer: sent back with a
// despatch note (picked or not) on a despatch that has not gone. A row of a sale is the return's
// when that is the sale the return was booked against; a row of no sale (released on its card
// while the return was open) is whichever return's sends it.
const NamedQuery ReturnDespatchWaiting{
    "ReturnedItemsCheckCmd", "waits on a return despatch",
    "SELECT ri.Return_No, ri.Despatch_No FROM returned_items ri JOIN return_s r ON r.Return_No = ri.Return_No "
    "JOIN despatch d ON d.Despatch_No = ri.Despatch_No AND d.Return_No = ri.Return_No "
    "WHERE ri.Barcode_No = ? AND ri.Status IN ('Returned to Customer', 'Picked') "
    "AND (d.Status IS NULL OR d.Status <> 'Complete') AND (? = 0 OR r.Sales_Order_No = ?) "
    "ORDER BY ri.id DESC LIMIT 1"};
const NamedQuery ReleaseInvoiceRowAdd{"ReleaseStockItem", "invoice row add",
                                      "UPDATE invoice_items SET Quantity = ?, Value = ? WHERE id = ?"};
const NamedQuery ReleasedBarcodeTaken{"ReleaseStockItem", "released barcode taken",
                                      "SELECT COUNT(*) FROM released_items WHERE Barcode_No = ?"};
const NamedQuery ReleasedInsert{"ReleaseStockItem", "released insert",
                                "INSERT INTO released_items (" + kUnitColumns + ") VALUES (" + kUnitMarks
                                    + ") RETURNING id"};
const NamedQuery StockItemDeleteById{"ReleaseStockItem", "stock delete", "DELETE FROM stock_items WHERE id = ?"};
// On PostgreSQL, where every statement is a round trip, the row is written to its new table and
// taken from the old one in one statement: the values, then the old row's id; the answer is the
// new row's id and the number of rows taken (0 when another user moved it first). SQLite runs
// the insert and the delete above (its text here is never run).
#define ORV_MOVE(to, from)                                                                           \
    "WITH moved AS (INSERT INTO " to " (" + kUnitColumns + ") VALUES (" + kUnitMarks                \
        + ") RETURNING id), gone AS (DELETE FROM " from " WHERE id = ? RETURNING id) "              \
          "SELECT (SELECT id FROM moved), (SELECT COUNT(*) FROM gone)"
const NamedQuery ReleasedMove{"ReleaseStockItem", "move", QStringLiteral("SELECT NULL, 0 -- released move"),
                              ORV_MOVE("released_items", "stock_items")};

// A barcode sold, bought back and sold again has a released row for each sale: the way back
// names the row by its id, as the way out does.
const NamedQuery ReturnFindUnit{"ReleasedItemCheckCmd", "ReturnItem",
                                "SELECT id, " + kUnitColumns + " FROM released_items WHERE id = ?{FOR_UPDATE}"};
const NamedQuery StockItemInsert{"ReturnItem", "stock insert",
                                 "INSERT INTO stock_items (" + kUnitColumns + ") VALUES (" + kUnitMarks
                                     + ") RETURNING id"};
const NamedQuery ReleasedDeleteById{"ReturnItem", "released delete", "DELETE FROM released_items WHERE id = ?"};
const NamedQuery ReturnMove{"ReturnItem", "move", QStringLiteral("SELECT NULL, 0 -- return move"),
                            ORV_MOVE("stock_items", "released_items")};
#undef ORV_MOVE


// ---- stock-line counters
// A unit counts for its line when it is a unit (not an order line) and not held for internal
// use; an empty Location or Condition is an ordinary one. The three counters come from one pass
// over the line's units (the index on the columns read answers it without the rows). The
// comparisons stay on the columns themselves so that they keep the columns' case-insensitive
// collation.
#define ORV_COUNTED_UNIT                                                                 \
    "u.Batch_Code = stock_batch.Batch_Code AND u.Multi_Item = 'FALSE' "                  \
    "AND (u.Location IS NULL OR u.Location <> 'INTERNAL')"
const NamedQuery StockCounterRecount{
    "StockCounterCmd", "recount",
    "UPDATE stock_batch SET (Quantity_available, Allocated, Faulty) = (SELECT "
    "COUNT(CASE WHEN u.Allocated = 'FALSE' AND (u.Condition IS NULL OR u.Condition <> 'FAULTY') THEN 1 END), "
    "COUNT(CASE WHEN u.Allocated = 'TRUE' THEN 1 END), "
    "COUNT(CASE WHEN u.Allocated = 'FALSE' AND u.Condition = 'FAULTY' THEN 1 END) "
    "FROM stock_items u WHERE " ORV_COUNTED_UNIT ") "
    "WHERE Batch_Code = ? AND " + stock::lineCountedByUnits()};
// Where one unit counts: its line and a 1 in the counter it counts in. Its row stays locked, so
// what it counts as cannot change before the caller's change of it is done.
const NamedQuery UnitCountOf{"StockCounterCmd", "unit count",
                             "SELECT u.Batch_Code, " ORV_UNIT_COUNT_COLUMNS " FROM stock_items u WHERE u.id = ?{FOR_UPDATE}"};
#undef ORV_UNIT_COUNT_COLUMNS
#undef ORV_UNIT_COUNTS
// The line the recount counts (a line of units) changes by what its units moved.
const NamedQuery CounterAddUnits{
    "StockCounterCmd", "add units",
    "UPDATE stock_batch SET Quantity_available = COALESCE(Quantity_available, 0) + ?, "
    "Allocated = COALESCE(Allocated, 0) + ?, Faulty = COALESCE(Faulty, 0) + ? "
    "WHERE Batch_Code = ? AND " + stock::lineCountedByUnits()};
#undef ORV_COUNTED_UNIT

// A line counted in quantities (stock::lineCountedByQuantity): a multi-item line or a bundle head. Each change tests it in its
// own WHERE, so a line counted from its units never changes by a quantity. Null counts as 0.
#define ORV_COUNTED_LINE ("Batch_Code = ? AND " + stock::lineCountedByQuantity())
#define ORV_ALLOCATED_LESS "Allocated = CASE WHEN COALESCE(Allocated, 0) < ? THEN 0 ELSE COALESCE(Allocated, 0) - ? END"
const NamedQuery CounterAllocate{
    "StockCounterCmd", "allocate",
    "UPDATE stock_batch SET Quantity_available = CASE WHEN Direct = 'TRUE' THEN Quantity_available "
    "ELSE COALESCE(Quantity_available, 0) - ? END, Allocated = COALESCE(Allocated, 0) + ? "
    "WHERE " + ORV_COUNTED_LINE + " AND (Direct = 'TRUE' OR COALESCE(Quantity_available, 0) >= ?)"};
// A bundle head's available count is its bundle quantity, worked out from its parts: stock is
// added to a multi-item line only.
const NamedQuery CounterAddAvailable{
    "StockCounterCmd", "add available",
    "UPDATE stock_batch SET Quantity_available = COALESCE(Quantity_available, 0) + ? "
    "WHERE Batch_Code = ? AND " + stock::lineMultiItem()};
const NamedQuery CounterRestock{
    "StockCounterCmd", "restock",
    "UPDATE stock_batch SET Quantity_available = COALESCE(Quantity_available, 0) + ? WHERE " + ORV_COUNTED_LINE};
const NamedQuery CounterGiveBack{
    "StockCounterCmd", "give back",
    "UPDATE stock_batch SET Quantity_available = CASE WHEN Direct = 'TRUE' THEN Quantity_available "
    "ELSE COALESCE(Quantity_available, 0) + ? END, " ORV_ALLOCATED_LESS " WHERE " + ORV_COUNTED_LINE};
const NamedQuery CounterSell{"StockCounterCmd", "sell",
                             "UPDATE stock_batch SET " ORV_ALLOCATED_LESS " WHERE " + ORV_COUNTED_LINE};
const NamedQuery CounterMarkFaulty{
    "StockCounterCmd", "mark faulty",
    "UPDATE stock_batch SET Faulty = COALESCE(Faulty, 0) + ? WHERE " + ORV_COUNTED_LINE};
const NamedQuery CounterAllocateBundle{
    "StockCounterCmd", "bundle sold",
    "UPDATE stock_batch SET Allocated = COALESCE(Allocated, 0) + 1 WHERE Batch_Code = ? AND COALESCE(Bundle_No, 0) <> 0"};
const NamedQuery CounterLineKind{
    "StockCounterCmd", "kind",
    "SELECT CASE WHEN " + stock::lineCountedByQuantity() + " THEN 1 ELSE 0 END FROM stock_batch WHERE Batch_Code = ?"};
#undef ORV_ALLOCATED_LESS
#undef ORV_COUNTED_LINE

// Only the line's first unit is consulted: when it has no part number the line gets none.
#define ORV_FIRST_UNIT_PART \
    "(SELECT u.Part_Number FROM stock_items u WHERE u.Batch_Code = stock_batch.Batch_Code ORDER BY u.id LIMIT 1)"
const NamedQuery UpdatePartNumbers{"StockItemCheckCmd", "UpdatePartNums",
                                   "UPDATE stock_batch SET Part_Number = " ORV_FIRST_UNIT_PART
                                   " WHERE Part_Number IS NULL AND " ORV_FIRST_UNIT_PART " <> '' "
                                   "RETURNING Batch_Code"};
#undef ORV_FIRST_UNIT_PART

const NamedQuery BundlesUsingLine{"BundleCmd", "bundles using a line",
                                  "SELECT DataName FROM bundle WHERE DataValue = ? ORDER BY id"};
const NamedQuery BundleParts{"BundleCmd", "parts of a bundle", "SELECT DataValue FROM bundle WHERE DataName = ? ORDER BY id"};
const NamedQuery BundlePartAvailable{"StockBatchCheckCmd", "CheckBundleQty",
                                     "SELECT Quantity_available FROM stock_batch WHERE Batch_Code = ?"};
const NamedQuery BundleQtyUpdate{"StockBatchCheckCmd", "bundle quantity",
                                 "UPDATE stock_batch SET Quantity_available = ? WHERE Bundle_No = ?"};

}  // namespace q
