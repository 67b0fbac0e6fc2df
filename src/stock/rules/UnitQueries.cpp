#include "stock/rules/UnitQueries.h"

#include "core/db/BilledUnits.h"
#include "stock/rules/StockLine.h"

namespace q {

// ---- the look-up
// Each search takes the first row by key, so the same code always opens the same row; among the
// released units, the latest: a unit sold, bought back and sold again opens on its last sale, as
// the unit card shows a released unit. Text is compared as the columns compare it, without
// regard to case; the code is never trimmed.

const NamedQuery LookupUnitBarcode{"StockItemCheckCmd", "look-up barcode",
                                   "SELECT * FROM stock_items WHERE Barcode_No = ? ORDER BY id LIMIT 1"};
const NamedQuery LookupUnitSerial{"StockItemCmd", "look-up serial",
                                  "SELECT * FROM stock_items WHERE Serial_No = ? ORDER BY id LIMIT 1"};
const NamedQuery LookupUnitStockCode{"StockItemCheckCmd", "look-up stock code",
                                     "SELECT * FROM stock_items WHERE Stock_Code = ? ORDER BY id LIMIT 1"};
const NamedQuery LookupLineBatchCode{"StockBatchCheckCmd", "look-up batch code",
                                     "SELECT * FROM stock_batch WHERE Batch_Code = ? ORDER BY id LIMIT 1"};
const NamedQuery LookupLineStockCode{"StockBatchCheckCmd", "look-up stock code",
                                     "SELECT * FROM stock_batch WHERE Stock_Code = ? ORDER BY id LIMIT 1"};
const NamedQuery LookupLineSerial{"StockBatchCheckCmd", "look-up serial",
                                  "SELECT * FROM stock_batch WHERE Serial_No = ? ORDER BY id LIMIT 1"};
const NamedQuery LookupReleasedBarcode{"ReleasedItemCheckCmd", "look-up barcode",
                                       "SELECT * FROM released_items WHERE Barcode_No = ? ORDER BY id DESC LIMIT 1"};
const NamedQuery LookupReleasedSerial{"ReleasedListCmd", "look-up serial",
                                      "SELECT * FROM released_items WHERE Serial_No = ? ORDER BY id DESC LIMIT 1"};

// ---- one unit
// A change to a unit locks the unit's row as it reads its state, before anything takes the
// unit's line (the recount, the counters of a move), as the movements do.

const NamedQuery UnitById{"StockItemCheckCmd", "unit by id", "SELECT * FROM stock_items WHERE id = ?"};
const NamedQuery UnitStateById{"StockItemCheckCmd", "unit state",
                               "SELECT Batch_Code, Allocated, Status, Sales_Order_No, Sales_Price, Fault_Report "
                               "FROM stock_items WHERE id = ?{FOR_UPDATE}"};
// The 'Pending' order the unit is on, read before anything is held: the unit's price is what that
// order is worth, so a change of it holds the order's row before the unit's, as every change of an
// order takes them, and reads this again once it holds the unit.
const NamedQuery UnitPendingOrder{"StockItemCheckCmd", "pending order of a unit",
                                  "SELECT o.Sales_Order_No FROM stock_items u JOIN sales_order o "
                                  "ON o.Sales_Order_No = u.Sales_Order_No WHERE u.id = ? AND o.Status = 'Pending'"};
// Each column is written only when its flag is 1 (its box was changed, and for the optional
// columns given); otherwise it keeps what is stored. A unit its order's invoice lists keeps its
// price.
#define ORV_KEPT_UNLESS(column) column " = CASE WHEN ? = 1 THEN ? ELSE " column " END"
const NamedQuery UnitUpdate{
    "StockItemCheckCmd", "update unit",
    "UPDATE stock_items SET " ORV_KEPT_UNLESS("Manufacturer") ", " ORV_KEPT_UNLESS("Model_Name") ", "
    ORV_KEPT_UNLESS("Fault_Report") ", Cosmetic_Damage = CASE WHEN ? = 1 THEN 'FALSE' ELSE Cosmetic_Damage END, "
    ORV_KEPT_UNLESS("Grade") ", " ORV_KEPT_UNLESS("Sub_Category") ", " ORV_KEPT_UNLESS("Part_Number") ", "
    ORV_KEPT_UNLESS("Interface") ", " ORV_KEPT_UNLESS("Extra1") ", " ORV_KEPT_UNLESS("Extra2") ", "
    ORV_KEPT_UNLESS("Extra3") ", " ORV_KEPT_UNLESS("Extra4") ", " ORV_KEPT_UNLESS("Extra5") ", "
    ORV_KEPT_UNLESS("Condition") ", " ORV_KEPT_UNLESS("Location") ", " ORV_KEPT_UNLESS("Serial_No") ", "
    ORV_KEPT_UNLESS("Specification") ", " ORV_KEPT_UNLESS("Stock_Code") ", "
    "Sales_Price = CASE WHEN ? = 1 AND NOT " + billed::onItsOrderInvoice(QStringLiteral("stock_items")) +
        " THEN ? ELSE Sales_Price END, " ORV_KEPT_UNLESS("Unit_Price") " WHERE id = ?"};
#undef ORV_KEPT_UNLESS
// The price the unit's order's invoice bills it at, when it lists it, with the unit's barcode.
const NamedQuery UnitBilledPrice{"SoldItemsCmd", "billed price of a unit",
                                 "SELECT u.Barcode_No, b.Sales_Price FROM stock_items u JOIN invoice_items b "
                                 "ON b.Sales_Order_No = u.Sales_Order_No AND b.Barcode_No = u.Barcode_No "
                                 "WHERE u.id = ? ORDER BY b.id LIMIT 1"};
const NamedQuery LinePartNumberWhenNone{"StockBatchCheckCmd", "part number when none",
                                        "UPDATE stock_batch SET Part_Number = ? WHERE Batch_Code = ? "
                                        "AND Part_Number IS NULL"};
const NamedQuery UnitMarkReleased{"StockItemCheckCmd", "mark released",
                                  "UPDATE stock_items SET Status = 'Released', Fault_Report = ?, Item_Picker = ?, "
                                  "Condition = ? WHERE id = ?"};
const NamedQuery ReleasedRowExists{"ReleasedItemCheckCmd", "still released",
                                   "SELECT id FROM released_items WHERE id = ?"};
// The released row the restock moves: the one the card shows.
const NamedQuery ReleasedRowById{"ReleasedItemCheckCmd", "restock",
                                 "SELECT id, Batch_Code, Multi_Item FROM released_items WHERE id = ?{FOR_UPDATE}"};
const NamedQuery ReleasedMarkInStock{"ReleasedItemCheckCmd", "mark in stock",
                                     "UPDATE released_items SET Status = 'In Stock' WHERE id = ?"};
const NamedQuery UnitClearOrderLinks{"StockItemCheckCmd", "clear order links",
                                     "UPDATE stock_items SET Sales_Order_No = NULL, Despatch_No = NULL, "
                                     "Invoice_No = NULL WHERE Barcode_No = ? "
                                     "AND (Multi_Item IS NULL OR Multi_Item <> 'TRUE')"};
const NamedQuery UnitBarcode{"StockItemCheckCmd", "unit barcode", "SELECT Barcode_No FROM stock_items WHERE id = ?"};
// Only a unit that is not allocated is taken: of two workstations allocating one unit, the
// second changes no row. A price is written only over a price of 0 or none.
const NamedQuery UnitAllocate{
    "StockItemCheckCmd", "allocate",
    "UPDATE stock_items SET Sales_Order_No = ?, Allocated = 'TRUE', "
    "Sales_Price = CASE WHEN ? = 1 AND (Sales_Price IS NULL OR Sales_Price = 0) THEN ? ELSE Sales_Price END "
    "WHERE id = ? AND (Allocated IS NULL OR Allocated <> 'TRUE')"};

// ---- Goods Out

const NamedQuery GoodsOutUnit{"StockItemCheckCmd", "goods out",
                              "SELECT Item_Picker, Despatch_No, Sales_Order_No, Invoice_No FROM stock_items "
                              "WHERE Barcode_No = ? ORDER BY id LIMIT 1"};
const NamedQuery GoodsOutReleased{"ReleasedItemCheckCmd", "goods out",
                                  "SELECT Item_Picker, Despatch_No, Sales_Order_No FROM released_items "
                                  "WHERE Barcode_No = ? ORDER BY id DESC LIMIT 1"};
const NamedQuery GoodsOutUnitRow{"StockItemCheckCmd", "goods out of a row",
                                 "SELECT Item_Picker, Despatch_No, Sales_Order_No, Invoice_No FROM stock_items WHERE id = ?"};
const NamedQuery GoodsOutReleasedRow{"ReleasedItemCheckCmd", "goods out of a row",
                                     "SELECT Item_Picker, Despatch_No, Sales_Order_No FROM released_items WHERE id = ?"};
const NamedQuery GoodsOutCustomer{"GetInvSOCmd", "", "SELECT Customer_No FROM sales_order WHERE Sales_Order_No = ?"};
const NamedQuery GoodsOutInvoice{"GetSOInvCmd", "", "SELECT Invoice_No FROM invoice WHERE Sales_Order_No = ?"};
const NamedQuery GoodsOutDespatch{"GetDespatchCmd", "",
                                  "SELECT Despatch_Date, Despatcher FROM despatch WHERE Despatch_No = ?"};

// ---- adding units to a line

const NamedQuery AddUnitSerialInLine{"StockItemCmd", "serial in line",
                                     "SELECT id FROM stock_items WHERE Batch_Code = ? AND Serial_No = ? LIMIT 1"};
// A new unit has no barcode until its row has a key: the automatic barcode is made from it.
const NamedQuery AddUnitInsert{
    "StockItemCmd", "add unit",
    "INSERT INTO stock_items (Category, Manufacturer, Model_Name, Serial_No, Specification, Stock_Code, Status, "
    "Location, Engineer, Fault_Report, Cosmetic_Damage, PO_No, Supplier_No, Sales_Price, Sub_Category, Part_Number, "
    "Interface, Unit_Price, Grade, Condition, Allocated, Batch_Code, Entry_Date, Quantity, Multi_Item, Direct, "
    "Extra1, Extra2, Extra3, Extra4, Extra5) "
    "VALUES (?, ?, ?, ?, ?, ?, 'In Stock', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'FALSE', ?, ?, 1, 'FALSE', 'FALSE', "
    "?, ?, ?, ?, ?) RETURNING id"};
const NamedQuery BarcodeNumber{"BarcodeCmd", "number", "UPDATE barcode SET Barcode = ? WHERE ID = ?"};
const NamedQuery AddUnitSetBarcode{"StockItemCmd", "set barcode", "UPDATE stock_items SET Barcode_No = ? WHERE id = ?"};
// A unit goes only onto a line of units (stock::lineOfUnits). Add is refused on any other line;
// Multi Add passes it over and makes a line of units instead.
// 1 for a line of units, 0 for any other, with the line's status; no row when the line is not
// there. The line is held until the unit is on it.
const NamedQuery AddUnitLine{"StockBatchCheckCmd", "line of units",
                             "SELECT CASE WHEN " + stock::lineOfUnits() + " THEN 1 ELSE 0 END, Status "
                             "FROM stock_batch WHERE Batch_Code = ?{FOR_UPDATE}"};
// SQLite's write transaction already holds the whole database; PostgreSQL takes a lock of its own
// for the transaction's life.
const NamedQuery LineMakeGuard{"StockBatchCmd", "line guard", "SELECT 1",
                               "SELECT pg_advisory_xact_lock(CAST(20483 AS BIGINT))"};
// The line of units of a model that takes more of its units: the line asked for when it is one of
// the model and order, else the first of the model, specification and order, as book-in's Multiple
// Add finds one.
#define ORV_MODEL_LINE(order)                                                                             \
    "SELECT Batch_Code, Quantity_available, Faulty FROM stock_batch WHERE Manufacturer = ? AND Model_Name = ? " \
    "AND " order " AND (Batch_Code = ? OR Model_Specification = ?) AND " + stock::lineOfUnits() +          \
        " ORDER BY CASE WHEN Batch_Code = ? THEN 0 ELSE 1 END, id LIMIT 1{FOR_UPDATE}"
const NamedQuery MultiAddLine{"StockBatchCmd", "multi add line", ORV_MODEL_LINE("PO_No = ?")};
const NamedQuery MultiAddLineNoOrder{"StockBatchCmd", "multi add line without order", ORV_MODEL_LINE("PO_No IS NULL")};
#undef ORV_MODEL_LINE
const NamedQuery MultiAddNewLine{
    "StockBatchCmd", "multi add new line",
    "INSERT INTO stock_batch (Model_Name, Manufacturer, Model_Specification, Category, PO_No, Supplier, Cost_Price, "
    "Sales_Price, Quantity_available, Allocated, Faulty, Status, Multi_Item, Direct, Reorder, Reorder_Level) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 'Pending', 'FALSE', 'FALSE', 'FALSE', 0) RETURNING id"};
const NamedQuery MultiAddNewLineCode{"StockBatchCmd", "multi add line code",
                                     "UPDATE stock_batch SET Batch_Code = id WHERE id = ?"};

}  // namespace q
