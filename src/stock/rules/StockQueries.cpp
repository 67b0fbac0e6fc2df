/*
 * Builds the SQL of the stock screens as constant NamedQuery objects, from the stock window's list
 * and its filters and searches down to the reads and writes of one line and its units. The list
 * statements are put together from macros for columns, conditions and order, so the whole-list,
 * one-line and named-lines forms of a variant cannot drift apart. Values go into the ?
 * placeholders by position, so moving a condition changes the order in which a caller must bind.
 * Where a query carries two texts, the first is SQLite's and the second PostgreSQL's. The macros
 * defined here are undefined again after the group that uses them.
 */
#include "stock/rules/StockQueries.h"

#include "core/db/BilledUnits.h"
#include "core/db/NamedKeys.h"
#include "core/db/ServerOrder.h"
#include "stock/rules/StockLine.h"

namespace q {

// ---- the stock window's list (the category is always a bound value)
// Every list but an administrator's Show All shows the lines stock::lineShown takes as shown.
// Each list also has its one-line form: the same columns and conditions for one Batch_Code,
// which a change to one line reads instead of the whole list.

#define ORV_ADMIN_COLUMNS                                                                                      \
    "SELECT Batch_Code AS Batchcode, Manufacturer, Model_Name, Model_Specification, Quantity_available AS Qty, " \
    "Allocated, Faulty, Cost_Price, Multi_Item, Stock_Code, Location"
// Leaves out Allocated and Stock_Code, so positions shift between variants: Faulty is the sixth
// column here but the seventh in the admin list.
#define ORV_NORMAL_COLUMNS                                                                                     \
    "SELECT Batch_Code AS Batchcode, Manufacturer, Model_Name, Model_Specification, Quantity_available AS Qty, " \
    "Faulty, Cost_Price, Multi_Item,  Location"
// The normal columns plus Stock_Code. Allocated stays out, as this variant's condition looks at
// the available quantity alone.
#define ORV_ENGINEER_SALES_COLUMNS                                                                             \
    "SELECT Batch_Code AS Batchcode, Manufacturer, Model_Name, Model_Specification, Quantity_available AS Qty, " \
    "Faulty, Cost_Price, Multi_Item, Stock_Code, Location"
// The same columns in the same order as the admin list; only the conditions tell the two variants
// apart.
#define ORV_ENGINEER_ALL_COLUMNS                                                                               \
    "SELECT Batch_Code AS Batchcode, Manufacturer, Model_Name, Model_Specification, Quantity_available AS Qty, " \
    "Allocated, Faulty, Cost_Price, Multi_Item, Stock_Code , Location"
// The one set without Cost_Price: for this variant the cost is not even read from the table.
#define ORV_ENGINEER_COLUMNS                                                                                   \
    "SELECT Batch_Code AS Batchcode, Manufacturer, Model_Name, Model_Specification, Quantity_available AS Qty, " \
    "Allocated, Faulty, Multi_Item, Stock_Code, Location"
// The conditions are expressions rather than plain literals, because stock::lineShown() supplies
// part of the text at run time. That is why they are joined with + while columns and FROM simply
// stand side by side. The call runs while these namespace-scope constants are initialised, so it
// must not rely on a global of another source file being set up already.
#define ORV_ADMIN_WHERE (" WHERE (Category = ?) AND " + stock::lineShown())
// No category is bound here. A line with 0 available and 3 allocated is left out, though the
// engineer variant below would list it.
#define ORV_NORMAL_ALL_WHERE (" WHERE (Quantity_available > 0) AND " + stock::lineShown())
#define ORV_NORMAL_WHERE (" WHERE (Quantity_available > 0) AND " + stock::lineShown() + " AND (Category = ?)")
#define ORV_ENGINEER_SALES_WHERE (" WHERE (Quantity_available > 0) AND (Category = ?) AND " + stock::lineShown())
// The parentheses round the OR are needed: AND binds tighter, so without them lineShown would
// limit only the Allocated test. A line with 0 available and 2 faulty is listed.
#define ORV_ENGINEER_ALL_WHERE (" WHERE (Quantity_available > 0 OR Faulty > 0 OR Allocated > 0) AND " + stock::lineShown())
#define ORV_ENGINEER_WHERE \
    (" WHERE (Quantity_available > 0 OR Allocated > 0 OR Faulty > 0) AND (Category = ?) AND " + stock::lineShown())
// Batch_Code comes last to settle ties between lines of the same manufacturer and model.
// StockListOrder below ranks by the same three keys, so the two must change together or a line put
// in place singly would land elsewhere than in a fresh list.
#define ORV_LIST_ORDER " ORDER BY Manufacturer, Model_Name, Batch_Code"
// Opens with AND, so it can only follow a text that already has a WHERE. Its value is bound after
// the category, where there is one.
#define ORV_ONE_LINE " AND (Batch_Code = ?)"

#define ORV_FROM " FROM stock_batch"
const NamedQuery StockListAdminShowAll{"StockBatchCmd", "Admin showAll", ORV_ADMIN_COLUMNS ORV_FROM ORV_LIST_ORDER};
// There is no quantity test, unlike in the normal and engineer variants: a line of the category
// with nothing in stock still appears as long as lineShown accepts it.
const NamedQuery StockListAdmin{"StockBatchCmd", "Admin", ORV_ADMIN_COLUMNS ORV_FROM + ORV_ADMIN_WHERE + ORV_LIST_ORDER};
const NamedQuery StockListNormalShowAll{"StockBatchCmd", "normal showAll",
                                        ORV_NORMAL_COLUMNS ORV_FROM + ORV_NORMAL_ALL_WHERE + ORV_LIST_ORDER};
const NamedQuery StockListNormal{"StockBatchCmd", "normal", ORV_NORMAL_COLUMNS ORV_FROM + ORV_NORMAL_WHERE + ORV_LIST_ORDER};
const NamedQuery StockListEngineerSales{"StockBatchCmd", "engineerCheck salesCheck",
                                        ORV_ENGINEER_SALES_COLUMNS ORV_FROM + ORV_ENGINEER_SALES_WHERE + ORV_LIST_ORDER};
const NamedQuery StockListEngineerShowAll{"StockBatchCmd", "engineerCheck showAll",
                                          ORV_ENGINEER_ALL_COLUMNS ORV_FROM + ORV_ENGINEER_ALL_WHERE + ORV_LIST_ORDER};
const NamedQuery StockListEngineer{"StockBatchCmd", "engineerCheck",
                                   ORV_ENGINEER_COLUMNS ORV_FROM + ORV_ENGINEER_WHERE + ORV_LIST_ORDER};

// Has a WHERE of its own because this variant has no condition for ORV_ONE_LINE to follow. The
// batch code is its only bound value.
const NamedQuery StockLineAdminShowAll{"StockBatchCmd", "Admin showAll, one line",
                                       ORV_ADMIN_COLUMNS ORV_FROM " WHERE (Batch_Code = ?)"};
// No row does not have to mean that the batch code is unknown: the line may just fail the list's
// conditions, for instance after a change of category, and then it belongs in that list no more.
const NamedQuery StockLineAdmin{"StockBatchCmd", "Admin, one line",
                                ORV_ADMIN_COLUMNS ORV_FROM + ORV_ADMIN_WHERE + ORV_ONE_LINE};
const NamedQuery StockLineNormalShowAll{"StockBatchCmd", "normal showAll, one line",
                                        ORV_NORMAL_COLUMNS ORV_FROM + ORV_NORMAL_ALL_WHERE + ORV_ONE_LINE};
const NamedQuery StockLineNormal{"StockBatchCmd", "normal, one line",
                                 ORV_NORMAL_COLUMNS ORV_FROM + ORV_NORMAL_WHERE + ORV_ONE_LINE};
const NamedQuery StockLineEngineerSales{"StockBatchCmd", "engineerCheck salesCheck, one line",
                                        ORV_ENGINEER_SALES_COLUMNS ORV_FROM + ORV_ENGINEER_SALES_WHERE + ORV_ONE_LINE};
const NamedQuery StockLineEngineerShowAll{"StockBatchCmd", "engineerCheck showAll, one line",
                                          ORV_ENGINEER_ALL_COLUMNS ORV_FROM + ORV_ENGINEER_ALL_WHERE + ORV_ONE_LINE};
const NamedQuery StockLineEngineer{"StockBatchCmd", "engineerCheck, one line",
                                   ORV_ENGINEER_COLUMNS ORV_FROM + ORV_ENGINEER_WHERE + ORV_ONE_LINE};

// Each list for the lines a notice named, in one statement: its columns, then whether the line
// is at its reorder level (as GetReorder finds it, 1 or 0).
#define ORV_AT_REORDER \
    ", CASE WHEN reorder = 'true' AND quantity_available <= reorder_level THEN 1 ELSE 0 END AS At_Reorder_Level"
// `among` is the name of a macro, expanded here for the Batch_Code column, so one pattern serves
// both databases. `where` stays outside the literals because it may be a string made at run time,
// and it must hold a full WHERE clause since AND follows it.
#define ORV_NAMED_LINES(columns, where, among) \
    QStringLiteral(columns ORV_AT_REORDER ORV_FROM) + where + QStringLiteral(" AND " among("Batch_Code"))
// Makes a query whose two texts differ only in how they test the list of batch codes. The label is
// joined from literals, so "Admin" becomes "Admin, named lines". No ORDER BY is added, so the rows
// come back in no promised order.
#define ORV_NAMED(name, use, columns, where)                                                              \
    const NamedQuery name                                                                                 \
    {                                                                                                     \
        "StockBatchCmd", use ", named lines", ORV_NAMED_LINES(columns, where, ORV_AMONG),                 \
            ORV_NAMED_LINES(columns, where, ORV_AMONG_NUMBERS_PG)                                         \
    }
// Show All has no condition, yet the pattern continues with AND, so a harmless test stands in. It
// drops nothing the list test would have kept, since a NULL batch code is in no list.
ORV_NAMED(StockLinesAdminShowAll, "Admin showAll", ORV_ADMIN_COLUMNS, QStringLiteral(" WHERE (Batch_Code IS NOT NULL)"));
ORV_NAMED(StockLinesAdmin, "Admin", ORV_ADMIN_COLUMNS, ORV_ADMIN_WHERE);
ORV_NAMED(StockLinesNormalShowAll, "normal showAll", ORV_NORMAL_COLUMNS, ORV_NORMAL_ALL_WHERE);
ORV_NAMED(StockLinesNormal, "normal", ORV_NORMAL_COLUMNS, ORV_NORMAL_WHERE);
ORV_NAMED(StockLinesEngineerSales, "engineerCheck salesCheck", ORV_ENGINEER_SALES_COLUMNS, ORV_ENGINEER_SALES_WHERE);
ORV_NAMED(StockLinesEngineerShowAll, "engineerCheck showAll", ORV_ENGINEER_ALL_COLUMNS, ORV_ENGINEER_ALL_WHERE);
ORV_NAMED(StockLinesEngineer, "engineerCheck", ORV_ENGINEER_COLUMNS, ORV_ENGINEER_WHERE);
#undef ORV_NAMED
#undef ORV_NAMED_LINES
#undef ORV_AT_REORDER
#undef ORV_FROM
// How every one of those lists orders lines: by manufacturer, model and batch code (see
// ServerOrder).
const NamedQuery StockListOrder{
    "StockBatchCmd", "order of lines",
    ORV_RANKED(ORV_KEY(0) " COLLATE UNOCASE, " ORV_KEY(1) " COLLATE UNOCASE, " ORV_KEY(2)),
    ORV_RANKED_PG("CAST(" ORV_KEY_PG(0) " AS CITEXT), CAST(" ORV_KEY_PG(1) " AS CITEXT), CAST(" ORV_KEY_PG(2)
                  " AS BIGINT)")};

// The level itself counts: with a reorder level of 5, a line with 5 available is in the set and
// one with 6 is not. ORV_AT_REORDER makes the same test for the named lines, so a change to one
// must be made to the other. Neither category nor lineShown limits the set.
#define ORV_REORDER "Select batch_code from stock_batch where reorder='true' and quantity_available<=reorder_level"
const NamedQuery StockReorderSet{"StockBatchCmd", "GetReorder", ORV_REORDER};
// The answer is whether a row comes back: one when the line is at its level, none otherwise.
const NamedQuery StockReorderLine{"StockBatchCmd", "GetReorder, one line", ORV_REORDER ORV_ONE_LINE};
#undef ORV_REORDER

#undef ORV_ENGINEER_SALES_COLUMNS
#undef ORV_ENGINEER_ALL_COLUMNS
#undef ORV_ENGINEER_COLUMNS
#undef ORV_ADMIN_WHERE
#undef ORV_NORMAL_ALL_WHERE
#undef ORV_NORMAL_WHERE
#undef ORV_ENGINEER_SALES_WHERE
#undef ORV_ENGINEER_ALL_WHERE
#undef ORV_ENGINEER_WHERE
#undef ORV_ONE_LINE
#undef ORV_ADMIN_COLUMNS
#undef ORV_NORMAL_COLUMNS
#undef ORV_LIST_ORDER

// ---- filter lists

// Each manufacturer once as stored, letter case and blanks included (the list trims and merges
// them itself): a few dozen names rather than a row for every line.
#define ORV_FILTER_WHERE " FROM stock_batch WHERE (Quantity_available>0 OR Allocated>0 OR Faulty>0)"
// COLLATE BINARY and ::text set aside the column's case-insensitive comparison. Without them
// DISTINCT would fold 'Abc' and 'ABC' into one and keep either spelling.
const NamedQuery FilterManufacturersShowAll{"AllStockCmd", "manufacturers showAll",
                                            "SELECT DISTINCT Manufacturer COLLATE BINARY" ORV_FILTER_WHERE,
                                            "SELECT DISTINCT Manufacturer::text" ORV_FILTER_WHERE};
// The added category test applies to all three quantities only because ORV_FILTER_WHERE puts its
// OR in parentheses.
const NamedQuery FilterManufacturers{"AllStockCmd", "manufacturers",
                                     "SELECT DISTINCT Manufacturer COLLATE BINARY" ORV_FILTER_WHERE " and (Category = ?)",
                                     "SELECT DISTINCT Manufacturer::text" ORV_FILTER_WHERE " and (Category = ?)"};
#undef ORV_FILTER_WHERE
// One row for each line, repeats included, in the order of id; merging equal models is left to the
// reader of the rows.
const NamedQuery FilterModels{"AllStockCmd", "models",
                              "SELECT Manufacturer, Model_Name, Model_Specification, Sub_Category FROM stock_batch "
                              "WHERE (Quantity_available>0 OR Allocated>0 OR Faulty>0) and (Category = ?) ORDER BY id"};

// ---- searches

// A line or unit with an empty Location or Condition is an ordinary one, as the line counters
// take it: not held for internal use, not faulty. The tests stay on the columns themselves so
// that they keep the columns' case-insensitive collation.
#define ORV_NOT_INTERNAL "(Location IS NULL OR Location <> 'INTERNAL')"
// In SQL, NULL <> 'FAULTY' is NULL and not true, so without the first half a unit with no
// condition would vanish from the lists. The outer parentheses keep the OR whole when it is joined
// with AND.
#define ORV_NOT_FAULTY "(Condition IS NULL OR Condition <> 'FAULTY')"

// Allocated is named Allo here but keeps its own name in the stock window's list, so code that
// reads columns by name cannot serve both unchanged.
#define ORV_FIND_FULL                                                                                          \
    "SELECT Batch_Code AS Batchcode, Manufacturer, Model_Name, Model_Specification, Quantity_available as Qty, " \
    "Allocated as Allo, Faulty, Cost_Price, Multi_Item, Location FROM stock_batch"
#define ORV_FIND_SALES_LOCATION                                                                                \
    "SELECT Batch_Code AS Batchcode, Manufacturer, Model_Name, Model_Specification, Quantity_available as Qty, " \
    "Faulty, Cost_Price, Multi_Item, Location FROM stock_batch"
// Without Location, so the searches built on it cannot show where a line is kept.
#define ORV_FIND_SALES                                                                                         \
    "SELECT Batch_Code AS Batchcode, Manufacturer, Model_Name, Model_Specification, Quantity_available as Qty, " \
    "Faulty, Cost_Price, Multi_Item FROM stock_batch"

// Stops inside the WHERE and has no ORDER BY, so that a search can go on with AND and its own
// conditions.
const NamedQuery FindFullShowAll{"FindStockCmd", "full showAll",
                                 ORV_FIND_FULL " WHERE (Quantity_available > 0 OR Allocated > 0 OR Faulty > 0)"};
// The category's placeholder comes before those a search adds, so it is bound first.
const NamedQuery FindFull{"FindStockCmd", "full",
                          ORV_FIND_FULL " WHERE (Quantity_available > 0 OR Allocated > 0 OR Faulty > 0) AND (Category = ?)"};
const NamedQuery FindSales{"FindStockCmd", "sales", ORV_FIND_SALES " WHERE (Quantity_available > 0) AND (Category = ?)"};
const NamedQuery FindFilterSalesShowAll{
    "FindStockCmd", "filter sales showAll",
    ORV_FIND_SALES_LOCATION " WHERE " ORV_NOT_INTERNAL " AND (Quantity_available > 0)"};
// Differs from the filter search in the Faulty test: a line with 0 available and 2 faulty is found
// here and not there.
const NamedQuery FindQuickSalesShowAll{
    "FindStockCmd", "quick sales showAll",
    ORV_FIND_SALES_LOCATION " WHERE " ORV_NOT_INTERNAL " AND (Quantity_available > 0 OR Faulty > 0)"};
// Has no WHERE, unlike the bases above, so the first condition a search adds has to open one.
// Until then nothing limits quantity or category.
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
// Every column named is written, so the caller must also bind the current value of a field the
// user left alone. The batch code is the ninth value.
const NamedQuery StockLineUpdate{
    "StockBatchCheckCmd", "update line",
    "UPDATE stock_batch SET Manufacturer = ?, Model_Name = ?, Model_Specification = ?, Reorder = ?, "
    "Reorder_Level = ?, Part_Number = ?, Cost_Price = ?, Sales_Price = ? WHERE Batch_Code = ?"};
// {FOR_UPDATE} is a marker and not SQL: it has to be replaced before the statement reaches the
// database. A row lock lasts only as long as its transaction, so this belongs inside one.
const NamedQuery StockLineLock{"StockBatchCheckCmd", "lock line",
                               "SELECT Batch_Code FROM stock_batch WHERE Batch_Code = ?{FOR_UPDATE}"};
// The same hold with the whole row read, so that a save can work from values nobody else changes
// before it commits.
const NamedQuery StockLineHeld{"StockBatchCheckCmd", "line held for a save",
                               "SELECT * FROM stock_batch WHERE Batch_Code = ?{FOR_UPDATE}"};
// Only a line left without units is marked: a unit added meanwhile keeps the line.
const NamedQuery StockLineMarkDeleted{
    "StockBatchCheckCmd", "mark deleted",
    "UPDATE stock_batch SET Status = 'Deleted' WHERE Batch_Code = ? "
    "AND NOT EXISTS (SELECT 1 FROM stock_items WHERE stock_items.Batch_Code = stock_batch.Batch_Code)"};

// ---- the units of a line

#define ORV_UNIT_COLUMNS                                                                                  \
    "SELECT id, Barcode_No, Serial_No, Location, Grade, Condition, Cosmetic_Damage, Allocated, Unit_Price, " \
    "Sales_Price"

// Allocated units are listed too, with their flag among the columns; only the status and the
// condition keep a unit out.
const NamedQuery UnitListSales{"StockItemListCmd", "sales",
                               ORV_UNIT_COLUMNS " FROM stock_items WHERE (Batch_Code = ?) AND (Status = 'In Stock') "
                                                "AND " ORV_NOT_FAULTY " ORDER BY Barcode_No DESC"};
// Has no status test, so units picked or sold that still have a row in stock_items are listed as
// well.
const NamedQuery UnitListAll{"StockItemListCmd", "every unit",
                             ORV_UNIT_COLUMNS " FROM stock_items WHERE (Batch_Code = ?) ORDER BY Barcode_No DESC"};
const NamedQuery UnitListInStock{
    "StockItemListCmd", "in stock",
    ORV_UNIT_COLUMNS " FROM stock_items WHERE (Batch_Code = ?) AND (Status = 'In Stock') ORDER BY id"};
// Only a stored 'FALSE' passes: a NULL flag does not equal it, so such a unit is not listed.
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
// A unit on a sales order keeps the price it is charged at, and so does one its order's invoice
// lists.
const NamedQuery LineUnitsUpdate{
    "StockItemsBatchCmd", "update units",
    "UPDATE stock_items SET Manufacturer = ?, Model_Name = ?, Specification = ?, Part_Number = ?, Unit_Price = ?, "
    "Sales_Price = CASE WHEN Allocated = 'TRUE' OR " + billed::onItsOrderInvoice(QStringLiteral("stock_items")) +
        " THEN Sales_Price ELSE ? END WHERE Batch_Code = ?"};
// Counts exactly the units that LineUnitsRemove leaves in place. The two conditions are opposites
// and must be changed together.
const NamedQuery LineUnitsOnOrders{
    "StockItemsBatchCmd", "units on orders",
    "SELECT COUNT(*) FROM stock_items WHERE Batch_Code = ? "
    "AND (Allocated = 'TRUE' OR Status IN ('Picked', 'Sold'))"};
// The IS NULL tests are needed because NULL <> 'TRUE' is not true, and a unit without a flag would
// otherwise stay. A unit allocated after the count but before this statement also stays, and then
// StockLineMarkDeleted does not mark the line.
const NamedQuery LineUnitsRemove{
    "StockItemsBatchCmd", "remove all",
    "DELETE FROM stock_items WHERE Batch_Code = ? "
    "AND (Allocated IS NULL OR Allocated <> 'TRUE') AND (Status IS NULL OR Status NOT IN ('Picked', 'Sold'))"};

// ---- one unit

const NamedQuery UnitByBarcode{"StockItemCheckCmd", "unit", "SELECT * FROM stock_items WHERE Barcode_No = ?"};
const NamedQuery UnitDetailByBarcode{"StockItemCheckCmd", "unit detail",
                                     "SELECT Specification, Fault_Report FROM stock_items WHERE Barcode_No = ?"};
// Should a barcode have several released rows, the one with the highest id comes first, so a
// caller after the latest takes the first row.
const NamedQuery ReleasedUnitByBarcode{"ReleasedItemCheckCmd", "unit",
                                       "SELECT * FROM released_items WHERE Barcode_No = ? ORDER BY id DESC"};
// Must sort as ReleasedUnitByBarcode does, or the detail could come from another row than the unit
// shown.
const NamedQuery ReleasedUnitDetailByBarcode{
    "ReleasedItemCheckCmd", "unit detail",
    "SELECT Specification, Fault_Report FROM released_items WHERE Barcode_No = ? ORDER BY id DESC"};

// ---- purchase orders

const NamedQuery PurchaseOrderDate{"POrderCmd", "delivery date",
                                   "SELECT PO_No, Delivery_Date FROM purchase_order WHERE PO_No = ?"};

}  // namespace q
