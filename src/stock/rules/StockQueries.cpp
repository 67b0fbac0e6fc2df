#include "stock/rules/StockQueries.h"

namespace q {

// ---- the stock window's list (the category is always a bound value)

#define ORV_ADMIN_COLUMNS                                                                                      \
    "SELECT Batch_Code AS Batchcode, Manufacturer, Model_Name, Model_Specification, Quantity_available AS Qty, " \
    "Allocated, Faulty, Cost_Price, Multi_Item, Stock_Code, Location FROM stock_batch"
#define ORV_NORMAL_COLUMNS                                                                                     \
    "SELECT Batch_Code AS Batchcode, Manufacturer, Model_Name, Model_Specification, Quantity_available AS Qty, " \
    "Faulty, Cost_Price, Multi_Item,  Location FROM stock_batch"
#define ORV_LIST_ORDER " ORDER BY Manufacturer, Model_Name, Batch_Code"

const NamedQuery StockListAdminShowAll{"StockBatchCmd", "Admin showAll", ORV_ADMIN_COLUMNS ORV_LIST_ORDER};
const NamedQuery StockListAdmin{"StockBatchCmd", "Admin",
                                ORV_ADMIN_COLUMNS " WHERE (Category = ?) AND (Status<>'Deleted')" ORV_LIST_ORDER};
const NamedQuery StockListNormalShowAll{
    "StockBatchCmd", "normal showAll",
    ORV_NORMAL_COLUMNS " WHERE (Quantity_available > 0) AND (Status<>'Deleted') " ORV_LIST_ORDER};
const NamedQuery StockListNormal{
    "StockBatchCmd", "normal",
    ORV_NORMAL_COLUMNS " WHERE (Quantity_available > 0) AND (Status<>'Deleted')  AND (Category = ?)" ORV_LIST_ORDER};
const NamedQuery StockListEngineerSales{
    "StockBatchCmd", "engineerCheck salesCheck",
    "SELECT Batch_Code AS Batchcode, Manufacturer, Model_Name, Model_Specification, Quantity_available AS Qty, "
    "Faulty, Cost_Price, Multi_Item, Stock_Code, Location FROM stock_batch "
    "WHERE (Quantity_available > 0) AND (Category = ?) AND (Status<>'Deleted')  " ORV_LIST_ORDER};
const NamedQuery StockListEngineerShowAll{
    "StockBatchCmd", "engineerCheck showAll",
    "SELECT Batch_Code AS Batchcode, Manufacturer, Model_Name, Model_Specification, Quantity_available AS Qty, "
    "Allocated, Faulty, Cost_Price, Multi_Item, Stock_Code , Location FROM stock_batch "
    "WHERE (Quantity_available > 0 OR Faulty > 0 OR Allocated > 0) AND (Status<>'Deleted') " ORV_LIST_ORDER};
const NamedQuery StockListEngineer{
    "StockBatchCmd", "engineerCheck",
    "SELECT Batch_Code AS Batchcode, Manufacturer, Model_Name, Model_Specification, Quantity_available AS Qty, "
    "Allocated, Faulty, Multi_Item, Stock_Code, Location FROM stock_batch "
    "WHERE (Quantity_available > 0 OR Allocated > 0 OR Faulty > 0) AND (Category = ?) AND (Status<>'Deleted') "
    ORV_LIST_ORDER};
const NamedQuery StockReorderSet{
    "StockBatchCmd", "GetReorder",
    "Select batch_code from stock_batch where reorder='true' and quantity_available<=reorder_level"};

#undef ORV_ADMIN_COLUMNS
#undef ORV_NORMAL_COLUMNS
#undef ORV_LIST_ORDER

// ---- filter lists

const NamedQuery FilterManufacturersShowAll{
    "AllStockCmd", "manufacturers showAll",
    "SELECT Manufacturer FROM stock_batch WHERE (Quantity_available>0 OR Allocated>0 OR Faulty>0)"};
const NamedQuery FilterManufacturers{
    "AllStockCmd", "manufacturers",
    "SELECT Manufacturer FROM stock_batch WHERE (Quantity_available>0 OR Allocated>0 OR Faulty>0) and (Category = ?)"};
const NamedQuery FilterModels{"AllStockCmd", "models",
                              "SELECT Manufacturer, Model_Name, Model_Specification, Sub_Category FROM stock_batch "
                              "WHERE (Quantity_available>0 OR Allocated>0 OR Faulty>0) and (Category = ?) ORDER BY id"};

// ---- searches

// A line or unit with an empty Location or Condition is an ordinary one, as the line counters
// take it: not held for internal use, not faulty. The tests stay on the columns themselves so
// that they keep the columns' case-insensitive collation.
#define ORV_NOT_INTERNAL "(Location IS NULL OR Location <> 'INTERNAL')"
#define ORV_NOT_FAULTY "(Condition IS NULL OR Condition <> 'FAULTY')"

#define ORV_FIND_FULL                                                                                          \
    "SELECT Batch_Code AS Batchcode, Manufacturer, Model_Name, Model_Specification, Quantity_available as Qty, " \
    "Allocated as Allo, Faulty, Cost_Price, Multi_Item, Location FROM stock_batch"
#define ORV_FIND_SALES_LOCATION                                                                                \
    "SELECT Batch_Code AS Batchcode, Manufacturer, Model_Name, Model_Specification, Quantity_available as Qty, " \
    "Faulty, Cost_Price, Multi_Item, Location FROM stock_batch"
#define ORV_FIND_SALES                                                                                         \
    "SELECT Batch_Code AS Batchcode, Manufacturer, Model_Name, Model_Specification, Quantity_available as Qty, " \
    "Faulty, Cost_Price, Multi_Item FROM stock_batch"

const NamedQuery FindFullShowAll{"FindStockCmd", "full showAll",
                                 ORV_FIND_FULL " WHERE (Quantity_available > 0 OR Allocated > 0 OR Faulty > 0)"};
const NamedQuery FindFull{"FindStockCmd", "full",
                          ORV_FIND_FULL " WHERE (Quantity_available > 0 OR Allocated > 0 OR Faulty > 0) AND (Category = ?)"};
const NamedQuery FindSales{"FindStockCmd", "sales", ORV_FIND_SALES " WHERE (Quantity_available > 0) AND (Category = ?)"};
const NamedQuery FindFilterSalesShowAll{
    "FindStockCmd", "filter sales showAll",
    ORV_FIND_SALES_LOCATION " WHERE " ORV_NOT_INTERNAL " AND (Quantity_available > 0)"};
const NamedQuery FindQuickSalesShowAll{
    "FindStockCmd", "quick sales showAll",
    ORV_FIND_SALES_LOCATION " WHERE " ORV_NOT_INTERNAL " AND (Quantity_available > 0 OR Faulty > 0)"};
const NamedQuery FindAdvancedFull{
    "FindStockCmd", "advanced full",
    "SELECT Batch_Code AS Batchcode, Manufacturer, Model_Name, Model_Specification, Quantity_available as Qty, "
    "Allocated as Allo, Faulty, Cost_Price, Multi_Item, Stock_Code, Location FROM stock_batch"};
const NamedQuery FindAdvancedSales{"FindStockCmd", "advanced sales", ORV_FIND_SALES};

#undef ORV_FIND_FULL
#undef ORV_FIND_SALES_LOCATION
#undef ORV_FIND_SALES

// ---- one stock line

const NamedQuery StockLineRow{"StockBatchCheckCmd", "line", "SELECT * FROM stock_batch WHERE Batch_Code = ?"};
const NamedQuery StockLineBundleNo{"StockBatchCheckCmd", "bundle number",
                                   "SELECT Bundle_No FROM stock_batch WHERE Batch_Code = ?"};
const NamedQuery StockLineUpdate{
    "StockBatchCheckCmd", "update line",
    "UPDATE stock_batch SET Manufacturer = ?, Model_Name = ?, Model_Specification = ?, Reorder = ?, "
    "Reorder_Level = ?, Part_Number = ?, Cost_Price = ?, Sales_Price = ? WHERE Batch_Code = ?"};
const NamedQuery StockLineLock{"StockBatchCheckCmd", "lock line",
                               "SELECT Batch_Code FROM stock_batch WHERE Batch_Code = ?{FOR_UPDATE}"};
// Only a line left without units is marked: a unit added meanwhile keeps the line.
const NamedQuery StockLineMarkDeleted{
    "StockBatchCheckCmd", "mark deleted",
    "UPDATE stock_batch SET Status = 'Deleted' WHERE Batch_Code = ? "
    "AND NOT EXISTS (SELECT 1 FROM stock_items WHERE stock_items.Batch_Code = stock_batch.Batch_Code)"};

// ---- the units of a line

#define ORV_UNIT_COLUMNS                                                                                  \
    "SELECT id, Barcode_No, Serial_No, Location, Grade, Condition, Cosmetic_Damage, Allocated, Unit_Price, " \
    "Sales_Price"

const NamedQuery UnitListSales{"StockItemListCmd", "sales",
                               ORV_UNIT_COLUMNS " FROM stock_items WHERE (Batch_Code = ?) AND (Status = 'In Stock') "
                                                "AND " ORV_NOT_FAULTY " ORDER BY Barcode_No DESC"};
const NamedQuery UnitListAll{"StockItemListCmd", "every unit",
                             ORV_UNIT_COLUMNS " FROM stock_items WHERE (Batch_Code = ?) ORDER BY Barcode_No DESC"};
const NamedQuery UnitListInStock{
    "StockItemListCmd", "in stock",
    ORV_UNIT_COLUMNS " FROM stock_items WHERE (Batch_Code = ?) AND (Status = 'In Stock') ORDER BY id"};
const NamedQuery UnitListInStockUnallocated{
    "StockItemListCmd", "in stock unallocated",
    ORV_UNIT_COLUMNS " FROM stock_items WHERE (Batch_Code = ?) AND (Status = 'In Stock') AND (Allocated='FALSE') "
                     "ORDER BY id"};
const NamedQuery ReleasedListAdmin{
    "ReleasedItemListCmd", "admin",
    ORV_UNIT_COLUMNS " FROM released_items WHERE (Batch_Code = ?) ORDER BY Barcode_No DESC"};
const NamedQuery ReleasedListOthers{"ReleasedItemListCmd", "others",
                                    ORV_UNIT_COLUMNS " FROM released_items WHERE (Batch_Code = ?) AND (Allocated='FALSE') "
                                                     "AND " ORV_NOT_FAULTY " ORDER BY Barcode_No DESC"};

#undef ORV_UNIT_COLUMNS
#undef ORV_NOT_INTERNAL
#undef ORV_NOT_FAULTY

// ---- every unit row of a line

// The flag and status tests name the columns themselves, never COALESCE(...) of them: SQLite
// compares a function's result byte for byte, so 'True' would not read as allocated there.
// A unit on a sales order keeps the price it is charged at.
const NamedQuery LineUnitsUpdate{
    "StockItemsBatchCmd", "update units",
    "UPDATE stock_items SET Manufacturer = ?, Model_Name = ?, Specification = ?, Part_Number = ?, Unit_Price = ?, "
    "Sales_Price = CASE WHEN Allocated = 'TRUE' THEN Sales_Price ELSE ? END WHERE Batch_Code = ?"};
const NamedQuery LineUnitsOnOrders{
    "StockItemsBatchCmd", "units on orders",
    "SELECT COUNT(*) FROM stock_items WHERE Batch_Code = ? "
    "AND (Allocated = 'TRUE' OR Status IN ('Picked', 'Sold'))"};
const NamedQuery LineUnitsRemove{
    "StockItemsBatchCmd", "remove all",
    "DELETE FROM stock_items WHERE Batch_Code = ? "
    "AND (Allocated IS NULL OR Allocated <> 'TRUE') AND (Status IS NULL OR Status NOT IN ('Picked', 'Sold'))"};

// ---- one unit

const NamedQuery UnitByBarcode{"StockItemCheckCmd", "unit", "SELECT * FROM stock_items WHERE Barcode_No = ?"};
const NamedQuery UnitDetailByBarcode{"StockItemCheckCmd", "unit detail",
                                     "SELECT Specification, Fault_Report FROM stock_items WHERE Barcode_No = ?"};
const NamedQuery ReleasedUnitByBarcode{"ReleasedItemCheckCmd", "unit",
                                       "SELECT * FROM released_items WHERE Barcode_No = ? ORDER BY id DESC"};
const NamedQuery ReleasedUnitDetailByBarcode{
    "ReleasedItemCheckCmd", "unit detail",
    "SELECT Specification, Fault_Report FROM released_items WHERE Barcode_No = ? ORDER BY id DESC"};

// ---- purchase orders

const NamedQuery PurchaseOrderDate{"POrderCmd", "delivery date",
                                   "SELECT PO_No, Delivery_Date FROM purchase_order WHERE PO_No = ?"};
const NamedQuery PurchaseOrderDelivery{"SelPOrderCmd", "delivery",
                                       "SELECT PO_No, Delivery_Date, Supplier_No FROM purchase_order WHERE PO_No = ?"};

}  // namespace q
