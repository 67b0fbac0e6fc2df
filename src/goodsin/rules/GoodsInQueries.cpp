/*
 * Holds SQL for the purchase order lists, booking units in, and changing or removing stock lines.
 * Values bind by position, so a caller must follow each statement's own column order, which
 * differs between similar statements. A new line is inserted as 'Pending', LineComplete then gives
 * it its batch code, and its units are written carrying that code. The statements marked
 * {FOR_UPDATE} belong in the same transaction as the writes that depend on them. Removing a line
 * only changes its Status, so queries on stock_batch have to leave such rows out themselves.
 */
#include "goodsin/rules/GoodsInQueries.h"

#include "stock/rules/StockLine.h"

namespace q {

// A value already there affects no row instead of failing, so the row count tells new from known;
// learnSpecValues adds these counts up. The clause acts through a unique constraint on the table.
const NamedQuery SpecLearnValue{"StockAttributesListCmd", "learn",
                                "INSERT INTO category_attributes (category, attribute, value) VALUES (?, ?, ?) "
                                "ON CONFLICT DO NOTHING"};

// The item with the lowest id decides, whatever categories the later items have; an order without
// items gives no row.
const NamedQuery PoFirstCategory{"POItemsCmd", "first category",
                                 "SELECT Category FROM purchase_order_items WHERE PO_No = ? ORDER BY id LIMIT 1"};
// Repeats are kept: items from makers A, B and A give three rows in that order, so a list of
// distinct names has to drop the second A itself.
const NamedQuery PoManufacturers{"POItemsCmd", "manufacturers",
                                 "SELECT Manufacturer FROM purchase_order_items WHERE PO_No = ? AND Category = ? "
                                 "ORDER BY id"};
// The manufacturer comes with each model, so models of the same name from two makers can be told
// apart.
const NamedQuery PoModels{"POItemsCmd", "models",
                          "SELECT Manufacturer, Model_No FROM purchase_order_items WHERE PO_No = ? AND Category = ? "
                          "ORDER BY id"};
const NamedQuery PoLinePrice{"POItemsCmd", "cost price",
                             "SELECT Unit_Price, Specification, Quantity, Stock_Code, SubCategory "
                             "FROM purchase_order_items WHERE PO_No = ? AND Manufacturer = ? AND Category = ? "
                             "AND Model_No = ? ORDER BY id LIMIT 1"};
// Lines that were removed are hidden here as everywhere else.
const NamedQuery LineManufacturers{"POItemsCmd", "line manufacturers",
                                   "SELECT Manufacturer FROM stock_batch WHERE Category = ? AND " +
                                       stock::lineShown() + " ORDER BY id"};

// ---- barcode numbers
// The drawn row is told apart by its key, which the insert returns: the user's name only marks it
// while the number is being given.

const NamedQuery BarcodeDraw{"BarcodeCmd", "draw", "INSERT INTO barcode (Barcode) VALUES (?) RETURNING ID"};

// ---- booking in

const NamedQuery BookInSerialTaken{"StockItemCmd", "book-in serial",
                                   "SELECT id FROM stock_items WHERE Manufacturer = ? AND Model_Name = ? "
                                   "AND Serial_No = ? LIMIT 1"};
// A unit goes only onto a line of units (stock::lineOfUnits).
// The line is held until the booking commits, before its new unit is written: a removal of the
// line waits and then finds the unit, and a line removed while the booking waited for it no longer
// answers, so the unit goes onto a new line.
const NamedQuery BookInLine{"StockBatchCmd", "book-in line",
                            "SELECT Batch_Code FROM stock_batch WHERE Model_Specification = ? AND Manufacturer = ? "
                            "AND Model_Name = ? AND PO_No = ? AND " + stock::lineOfUnits() +
                                " ORDER BY id LIMIT 1{FOR_UPDATE}"};
// The counts start at 0 because no unit exists yet; they have to be raised as units are added. The
// model is bound before the manufacturer here, the reverse of BookInLine. The returned id is what
// LineComplete needs next.
const NamedQuery BookInNewLine{
    "StockBatchCmd", "book-in new line",
    "INSERT INTO stock_batch (Category, Model_Name, Manufacturer, Model_Specification, Supplier, Stock_Code, "
    "Sub_Category, Part_Number, Interface, PO_No, Sales_Price, Cost_Price, Status, Quantity_available, Allocated, "
    "Faulty, Multi_Item, Direct, Reorder, Reorder_Level) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'Pending', 0, 0, 0, 'FALSE', 'FALSE', 'FALSE', 0) RETURNING id"};
// The batch code is the row's own id, so it can only be set after the insert: row 512 becomes
// batch 512. Until this runs, a search by batch code does not find the new line.
const NamedQuery LineComplete{"StockBatchCmd", "complete line",
                              "UPDATE stock_batch SET Batch_Code = id, Status = 'Complete' WHERE id = ?"};
// One row is one physical unit, hence the fixed quantity of 1. Allocated and Sales_Order_No are
// bound together with the rest, so a unit can be booked in already belonging to a sales order; the
// two must agree, since LineUnitsOnOrder takes either one as a sign of an order.
const NamedQuery BookInUnit{
    "StockItemCmd", "book-in unit",
    "INSERT INTO stock_items (Category, Manufacturer, Model_Name, Serial_No, Specification, Stock_Code, Status, "
    "Quantity, Multi_Item, Direct, Location, Engineer, Fault_Report, Cosmetic_Damage, PO_No, Supplier_No, "
    "Sales_Price, Sub_Category, Part_Number, Interface, Unit_Price, Grade, Condition, Allocated, Batch_Code, "
    "Entry_Date, Extra1, Extra2, Extra3, Extra4, Extra5, Sales_Order_No) "
    "VALUES (?, ?, ?, ?, ?, ?, 'In Stock', 1, 'FALSE', 'FALSE', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
    "?, ?, ?, ?, ?) RETURNING id"};
// Any purchase order's line of units of the model takes the units.
const NamedQuery MultipleAddLine{"StockBatchCmd", "multiple add line",
                                 "SELECT Batch_Code, Cost_Price, Sales_Price, Faulty, Quantity_available FROM stock_batch "
                                 "WHERE Model_Specification = ? AND Manufacturer = ? AND Model_Name = ? "
                                 "AND " + stock::lineOfUnits() + " ORDER BY id LIMIT 1{FOR_UPDATE}"};
// No purchase order, supplier or cost price is set, which fits MultipleAddLine: it finds a line by
// specification, manufacturer and model alone.
const NamedQuery MultipleAddNewLine{
    "StockBatchCmd", "multiple add new line",
    "INSERT INTO stock_batch (Model_Name, Manufacturer, Model_Specification, Category, Faulty, Quantity_available, "
    "Allocated, Sales_Price, Status, Multi_Item, Direct, Reorder, Reorder_Level) "
    "VALUES (?, ?, ?, ?, 0, 0, 0, ?, 'Pending', 'FALSE', 'FALSE', 'FALSE', 0) RETURNING id"};
// Unlike BookInUnit, the unit always starts unallocated and names no sales order, and the unit
// price is bound before the sales price.
const NamedQuery MultipleAddUnit{
    "StockItemCmd", "multiple add unit",
    "INSERT INTO stock_items (Category, Manufacturer, Model_Name, Serial_No, Specification, Status, Quantity, "
    "Multi_Item, Direct, Location, Engineer, Fault_Report, Cosmetic_Damage, PO_No, Supplier_No, Unit_Price, "
    "Sales_Price, Grade, Condition, Allocated, Batch_Code, Entry_Date) "
    "VALUES (?, ?, ?, ?, ?, 'In Stock', 1, 'FALSE', 'FALSE', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'FALSE', ?, ?) "
    "RETURNING id"};

// ---- the stock-line window

const NamedQuery SaveMultiLine{
    "StockBatchCmd", "save multi-item line",
    "INSERT INTO stock_batch (Model_Name, Manufacturer, Model_Specification, Category, Quantity_available, "
    "Allocated, Faulty, Supplier, PO_No, Location, Sub_Category, Part_Number, Serial_No, Sales_Price, Cost_Price, "
    "Stock_Code, Status, Multi_Item, Reorder, Reorder_Level, Condition, Direct) "
    "VALUES (?, ?, ?, ?, 0, 0, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'Pending', 'TRUE', ?, ?, ?, ?) RETURNING id"};
// One row stands for the whole quantity: five units on an order make one row with Quantity 5, not
// five rows. The row stays 'In Stock'; Allocated and the order number are what tie it to the
// order.
const NamedQuery OrderLineInsert{
    "StockItemCmd", "order line",
    "INSERT INTO stock_items (Category, Manufacturer, Model_Name, Serial_No, Specification, Status, Location, "
    "Engineer, Fault_Report, Cosmetic_Damage, PO_No, Supplier_No, Sales_Price, Unit_Price, Grade, Condition, "
    "Sales_Order_No, Allocated, Batch_Code, Entry_Date, Quantity, Multi_Item, Direct) "
    "VALUES (?, ?, ?, ?, ?, 'In Stock', ?, ?, 'none', 'FALSE', ?, ?, ?, ?, 'A', 'NEW', ?, 'TRUE', ?, ?, ?, 'TRUE', ?) "
    "RETURNING id"};
// Each column keeps its stored value when its flag is 0: its box was left alone, or an optional
// box left empty.
const NamedQuery LineUpdate{
    "StockBatchCmd", "update line",
    "UPDATE stock_batch SET Model_Specification = CASE WHEN ? = 1 THEN ? ELSE Model_Specification END, "
    "Location = CASE WHEN ? = 1 THEN ? ELSE Location END, "
    "Manufacturer = CASE WHEN ? = 1 THEN ? ELSE Manufacturer END, "
    "Model_Name = CASE WHEN ? = 1 THEN ? ELSE Model_Name END, "
    "Category = CASE WHEN ? = 1 THEN ? ELSE Category END, "
    "Cost_Price = CASE WHEN ? = 1 THEN ? ELSE Cost_Price END, "
    "Sales_Price = CASE WHEN ? = 1 THEN ? ELSE Sales_Price END, "
    "Reorder = CASE WHEN ? = 1 THEN 'TRUE' ELSE Reorder END, "
    "Reorder_Level = CASE WHEN ? = 1 THEN ? ELSE Reorder_Level END, "
    "Serial_No = CASE WHEN ? = 1 THEN ? ELSE Serial_No END, "
    "Sub_Category = CASE WHEN ? = 1 THEN ? ELSE Sub_Category END, "
    "Stock_Code = CASE WHEN ? = 1 THEN ? ELSE Stock_Code END, "
    "Part_Number = CASE WHEN ? = 1 THEN ? ELSE Part_Number END, "
    "Template = CASE WHEN ? = 1 THEN ? ELSE Template END, "
    "Condition = CASE WHEN ? = 1 THEN ? ELSE Condition END "
    "WHERE Batch_Code = ? AND (Status IS NULL OR Status <> 'Deleted')"};
// An existence test: one row back means at least one unit is tied to an order, by its order number
// or by its Allocated mark, and no row means none is.
const NamedQuery LineUnitsOnOrder{"StockItemCmd", "units on order",
                                  "SELECT id FROM stock_items WHERE Batch_Code = ? "
                                  "AND (Sales_Order_No IS NOT NULL OR Allocated = 'TRUE') LIMIT 1"};
// The Null test is needed because Null <> 'Deleted' is not true in SQL, so a line without a status
// would otherwise be passed over. Removing a line a second time affects no row, which lets the
// caller notice it.
const NamedQuery LineMarkDeleted{"StockBatchCmd", "remove line",
                                 "UPDATE stock_batch SET Status = 'Deleted' WHERE id = ? AND Batch_Code = ? "
                                 "AND (Status IS NULL OR Status <> 'Deleted')"};
// Replaces the template outright, without the flag that LineUpdate uses to keep a stored value.
const NamedQuery LineTemplate{"StockBatchCmd", "template",
                              "UPDATE stock_batch SET Template = ? WHERE Batch_Code = ?"};

// Null counts read as 0 so they can be added to. Read them through this before writing new ones:
// with 10 available and two workstations each adding 3, the second waits, reads 13 and writes 16;
// without the hold both could write 13.
const NamedQuery LineCountsLock{"StockBatchCheckCmd", "counts",
                                "SELECT COALESCE(Quantity_available, 0), COALESCE(Allocated, 0) FROM stock_batch "
                                "WHERE Batch_Code = ?{FOR_UPDATE}"};

}  // namespace q
