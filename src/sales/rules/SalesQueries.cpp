/*
 * Holds the SQL behind the sales order as constants, where an entry pairs a command name and a
 * short use label with its statement. Values are bound to the question marks by position, so
 * changing the order of columns or conditions changes what a caller has to bind. Several writes
 * carry Status = 'Pending' in their condition and change no row once the order has left that
 * status, while others go by the order number alone. The list and search statements are put
 * together from macros, first as pairs with and without the Time column, then again narrowed to
 * named orders.
 */
#include "sales/rules/SalesQueries.h"

#include "core/db/NamedKeys.h"

namespace sq {

// ---- the order row

const NamedQuery OrderInsert{"SalesOrderStatusCmd", "new order",
                             "INSERT INTO sales_order (Order_Date, Sales_Person, Status, Tax_Code, CarrTax_Code) "
                             "VALUES (?, ?, 'Pending', ?, ?) RETURNING Sales_Order_No"};
const NamedQuery OrderRow{"GetSalesOrderCmd", "order", "SELECT * FROM sales_order WHERE Sales_Order_No = ?"};
const NamedQuery OrderStatus{"SalesOrderCmd", "status", "SELECT Status FROM sales_order WHERE Sales_Order_No = ?"};
// COALESCE fills a code that is NULL and keeps one that is set: an order with a carriage code but
// no tax code gets the default for the tax code alone. The condition leaves an order with both
// codes untouched. The defaults are bound first, tax before carriage, then the order number.
const NamedQuery OrderRepairTaxCodes{
    "GetSalesOrderCmd", "default tax codes",
    "UPDATE sales_order SET Tax_Code = COALESCE(Tax_Code, ?), CarrTax_Code = COALESCE(CarrTax_Code, ?) "
    "WHERE Sales_Order_No = ? AND (Tax_Code IS NULL OR CarrTax_Code IS NULL)"};
// Thirteen values are bound: twelve for the columns in this order, then the order number. The text
// ends inside its WHERE clause, so a further condition can be joined on. The casts fix the two
// rates at four decimals, so 0.123456 is stored as 0.1235.
#define ORV_TOTALS                                                                                            \
    "UPDATE sales_order SET Tax_Code = ?, CarrTax_Code = ?, Net = ?, Tax = ?, Carriage_Net = ?, Carriage_Tax = ?, "  \
    "Gross = ?, Margin = ?, Surcharge = ?, Surcharge_Percent = ?, Tax_Rate = CAST(? AS NUMERIC(19,4)), "          \
    "CarrTax_Rate = CAST(? AS NUMERIC(19,4)) WHERE Sales_Order_No = ?"
// With the status condition joined on, an order that was handed over matches no row and keeps its
// totals; the statement still succeeds, with nothing changed. It takes the same thirteen values in
// the same order as the variant without the condition.
const NamedQuery OrderTotalsUpdate{"GetSalesOrderCmd", "totals", ORV_TOTALS " AND Status = 'Pending'"};
// Save stores the totals whatever the order's status: its items no longer change once it is
// handed over, but carriage, tax codes and surcharge still may until they are billed.
const NamedQuery OrderTotalsSave{"GetSalesOrderCmd", "saved totals", ORV_TOTALS};
#undef ORV_TOTALS
// What the rates of an order's totals come from: a 'Pending' order without an invoice is priced
// afresh, any other keeps the rates it was handed over with.
const NamedQuery OrderRates{
    "GetSalesOrderCmd", "rates",
    "SELECT Status, Tax_Code, Tax_Rate, CarrTax_Code, CarrTax_Rate, (SELECT COUNT(*) FROM invoice i "
    "WHERE i.Sales_Order_No = sales_order.Sales_Order_No) FROM sales_order WHERE Sales_Order_No = ?"};
// The count gives one row even without an invoice, so a caller reads 0 rather than an empty
// result.
const NamedQuery OrderInvoiced{"GetSalesOrderCmd", "invoiced",
                               "SELECT COUNT(*) FROM invoice WHERE Sales_Order_No = ?"};
// Address and notes are written as bound, so a NULL clears them, unlike in the hand-over
// statement, where a NULL keeps the stored text.
const NamedQuery OrderCustomerUpdate{
    "GetSalesOrderCmd", "customer",
    "UPDATE sales_order SET Customer_No = ?, Delivery_Address = ?, Notes = ? "
    "WHERE Sales_Order_No = ? AND Status = 'Pending'"};
// A NULL address keeps the stored one, but the other columns take what is bound, so a NULL for the
// notes erases them. There is no status condition: the order number alone decides which row is
// written.
const NamedQuery OrderHeaderSave{
    "GetSalesOrderCmd", "save",
    "UPDATE sales_order SET Delivery_Address = COALESCE(?, Delivery_Address), Notes = ?, Currency = ?, "
    "Sales_Person = ?, Order_Date = ?, Customer_No = ?, Payment_Type = ?, Ref_No = ? "
    "WHERE Sales_Order_No = ?"};
// A NULL for a card field leaves that field as stored, so a partial entry does not wipe the rest.
// Security_Code is the exception: it is emptied on each run, and no value can be bound for it.
const NamedQuery OrderCardSave{
    "GetSalesOrderCmd", "card",
    "UPDATE sales_order SET Card_Type = COALESCE(?, Card_Type), Card_Holder = COALESCE(?, Card_Holder), "
    "Issue_No = COALESCE(?, Issue_No), Valid_Date = COALESCE(?, Valid_Date), Expire_Date = COALESCE(?, Expire_Date), "
    "Issuing_Bank = COALESCE(?, Issuing_Bank), Security_Code = NULL WHERE Sales_Order_No = ?"};
// Kept apart from the other card fields so that those can be saved without touching the number.
// There is no COALESCE here: a NULL bound to it would erase the stored number.
const NamedQuery OrderCardNumberSave{"GetSalesOrderCmd", "card number",
                                     "UPDATE sales_order SET Card_Details = ? WHERE Sales_Order_No = ?"};
// The header and the new status are written in one statement, so the order cannot change status
// without them. As the row must still be 'Pending', a second hand-over of the same order changes
// nothing, which shows in the number of rows changed.
const NamedQuery OrderHandOverHeader{
    "GetSalesOrderCmd", "hand-over",
    "UPDATE sales_order SET Delivery_Address = COALESCE(?, Delivery_Address), Notes = COALESCE(?, Notes), "
    "Currency = ?, Sales_Person = ?, Customer_No = ?, Payment_Type = ?, Status = 'In Despatch' "
    "WHERE Sales_Order_No = ? AND Status = 'Pending'"};
// An order past 'Pending' is not deleted, and that is no SQL error: it shows as zero rows deleted.
const NamedQuery OrderDelete{"SalesOrderCmd", "delete",
                             "DELETE FROM sales_order WHERE Sales_Order_No = ? AND Status = 'Pending'"};
// The order number is bound three times, once for each count. One despatch, no invoice and two
// purchase orders give 3; a result of 0 means that none of the three tables refers to the order.
const NamedQuery OrderPaperwork{
    "SalesOrderCmd", "paperwork",
    "SELECT (SELECT COUNT(*) FROM despatch WHERE Sales_Order_No = ?) + (SELECT COUNT(*) FROM invoice WHERE "
    "Sales_Order_No = ?) + (SELECT COUNT(*) FROM purchase_order WHERE Sales_Order_No = ?)"};
const NamedQuery OrderSalesPersons{"GetSalesOrderCmd", "sales persons",
                                   "SELECT DISTINCT Sales_Person FROM sales_order ORDER BY Sales_Person"};

// ---- the order list and its search

// The list reads straight into the grid's table, so a user who is not an administrator gets a
// statement without the Time column rather than a column taken out of the rows afterwards.
#define ORV_LIST_COLUMNS(time)                                                                    \
    "SELECT sales_order.Sales_Order_No, sales_order.Customer_No, sales_order.Order_Date, " time \
    "sales_order.Sales_Person, sales_order.Gross, sales_order.Status "
// Kept out of the condition macros because the named-order statements have to place one more
// condition before the sort.
#define ORV_ORDER " ORDER BY sales_order.Sales_Order_No"
// Ends after a complete condition, so a search can join its own with AND.
#define ORV_PENDING "FROM sales_order WHERE sales_order.Status = 'Pending'"
// Stops right after the column, so each search supplies its operator and placeholder. The address
// comes from the contact, and the inner join drops an order whose customer has no contact with the
// status 'Customer'.
#define ORV_EMAIL                                                                                         \
    "FROM sales_order JOIN contacts ON sales_order.Customer_No = contacts.Account_No "                    \
    "AND contacts.Status = 'Customer' WHERE sales_order.Status = 'Pending' AND contacts.Email "
// An administrator's statement and another user's, from one text.
#define ORV_LIST(use, rest)                                                         \
    {{"SalesOrderListCmd", use, ORV_LIST_COLUMNS("sales_order.Time, ") rest},    \
     {"SalesOrderListCmd", use ", without time", ORV_LIST_COLUMNS("") rest}}

// The macro expands to a braced list of two entries, which is why no equals sign follows the
// array. Here their use labels become "pending" and "pending, without time".
const NamedQuery OrderList[2] ORV_LIST("pending", ORV_PENDING ORV_ORDER);
const NamedQuery OrderListOfPerson[2] ORV_LIST("pending of a sales person",
                                               ORV_PENDING " AND sales_order.Sales_Person = ?" ORV_ORDER);
// The exclamation mark lets a pattern hold a literal wildcard: 10!%% finds numbers that begin with
// 10%. A caller has to put it before each %, _ and ! that is meant literally.
const NamedQuery SearchCustomerLike[2] ORV_LIST("customer no LIKE",
                                                ORV_PENDING " AND sales_order.Customer_No LIKE ? ESCAPE '!'" ORV_ORDER);
const NamedQuery SearchCustomerEqual[2] ORV_LIST("customer no =", ORV_PENDING " AND sales_order.Customer_No = ?" ORV_ORDER);
// The comparison is strict, here and in the search below it, so an order with exactly the bound
// customer number appears in neither.
const NamedQuery SearchCustomerAbove[2] ORV_LIST("customer no >", ORV_PENDING " AND sales_order.Customer_No > ?" ORV_ORDER);
const NamedQuery SearchCustomerBelow[2] ORV_LIST("customer no <", ORV_PENDING " AND sales_order.Customer_No < ?" ORV_ORDER);
const NamedQuery SearchEmailLike[2] ORV_LIST("email LIKE", ORV_EMAIL "LIKE ? ESCAPE '!'" ORV_ORDER);
const NamedQuery SearchEmailEqual[2] ORV_LIST("email =", ORV_EMAIL "= ?" ORV_ORDER);
const NamedQuery SearchEmailAbove[2] ORV_LIST("email >", ORV_EMAIL "> ?" ORV_ORDER);
const NamedQuery SearchEmailBelow[2] ORV_LIST("email <", ORV_EMAIL "< ?" ORV_ORDER);

// The same, of the orders a notice named only: the list's own conditions and its numbers.
#define ORV_NAMED_ONLY(time, rest, among) ORV_LIST_COLUMNS(time) rest " AND " among("sales_order.Sales_Order_No") ORV_ORDER
// An entry carries two statements that differ in how they state the set of order numbers. The
// helper macro is handed over by name and expands once ORV_NAMED_ONLY puts the column after it.
// The set stands behind the search's own condition, hence the search value is bound before the
// numbers.
#define ORV_NAMED(use, rest)                                                                                       \
    {{"SalesOrderListCmd", use ", named orders", ORV_NAMED_ONLY("sales_order.Time, ", rest, ORV_AMONG),            \
      ORV_NAMED_ONLY("sales_order.Time, ", rest, ORV_AMONG_NUMBERS_PG)},                                          \
     {"SalesOrderListCmd", use ", without time, named orders", ORV_NAMED_ONLY("", rest, ORV_AMONG),               \
      ORV_NAMED_ONLY("", rest, ORV_AMONG_NUMBERS_PG)}}

// These conditions repeat those of the lists above. A condition changed there has to be changed
// here too, or an order read again by its number could be shown or dropped differently from the
// full list.
const NamedQuery OrderListNamed[2] ORV_NAMED("pending", ORV_PENDING);
const NamedQuery OrderListOfPersonNamed[2] ORV_NAMED("pending of a sales person", ORV_PENDING " AND sales_order.Sales_Person = ?");
const NamedQuery SearchCustomerLikeNamed[2] ORV_NAMED("customer no LIKE", ORV_PENDING " AND sales_order.Customer_No LIKE ? ESCAPE '!'");
const NamedQuery SearchCustomerEqualNamed[2] ORV_NAMED("customer no =", ORV_PENDING " AND sales_order.Customer_No = ?");
const NamedQuery SearchCustomerAboveNamed[2] ORV_NAMED("customer no >", ORV_PENDING " AND sales_order.Customer_No > ?");
const NamedQuery SearchCustomerBelowNamed[2] ORV_NAMED("customer no <", ORV_PENDING " AND sales_order.Customer_No < ?");
const NamedQuery SearchEmailLikeNamed[2] ORV_NAMED("email LIKE", ORV_EMAIL "LIKE ? ESCAPE '!'");
const NamedQuery SearchEmailEqualNamed[2] ORV_NAMED("email =", ORV_EMAIL "= ?");
const NamedQuery SearchEmailAboveNamed[2] ORV_NAMED("email >", ORV_EMAIL "> ?");
const NamedQuery SearchEmailBelowNamed[2] ORV_NAMED("email <", ORV_EMAIL "< ?");

#undef ORV_NAMED
#undef ORV_NAMED_ONLY
#undef ORV_LIST
#undef ORV_LIST_COLUMNS
#undef ORV_ORDER
#undef ORV_PENDING
#undef ORV_EMAIL

// ---- the order's items

const NamedQuery OrderItems{
    "SOItemsListCmd", "items",
    "SELECT id, Multi_Item, Barcode_No, Manufacturer, Model_Name, Specification, Unit_Price, Sales_Price, Quantity, "
    "Supplier_No, Batch_Code, Direct FROM stock_items WHERE Sales_Order_No = ? ORDER BY id"};
// The order number beside the id makes an item of another order come back as no row. {FOR_UPDATE}
// is a mark in the text, not SQL, standing where the row lock goes.
const NamedQuery OrderItem{
    "StockItemCheckCmd", "order item",
    "SELECT id, Batch_Code, Multi_Item, Quantity, Barcode_No, Sales_Price, Specification, Supplier_No "
    "FROM stock_items WHERE id = ? AND Sales_Order_No = ?{FOR_UPDATE}"};
// Reads the price of the stock line, not the one kept on the single unit in stock_items.
const NamedQuery ItemLineMinimum{"StockBatchCheckCmd", "minimum price",
                                 "SELECT Batch_Code, Sales_Price FROM stock_batch WHERE Batch_Code = ?"};
// A unit that has left the order in the meantime matches no row and keeps its price. The
// specification, notes and supplier updates below are guarded in the same way.
const NamedQuery ItemPriceUpdate{"StockItemCheckCmd", "price",
                                 "UPDATE stock_items SET Sales_Price = ? WHERE id = ? AND Sales_Order_No = ?"};
// The price the order's invoice lists the unit at, when it lists it.
const NamedQuery ItemBilledPrice{"SoldItemsCmd", "billed price",
                                 "SELECT Sales_Price FROM invoice_items WHERE Sales_Order_No = ? AND Barcode_No = ? "
                                 "ORDER BY id LIMIT 1"};
const NamedQuery ItemSpecUpdate{"StockItemCheckCmd", "spec text",
                                "UPDATE stock_items SET Specification = ? WHERE id = ? AND Sales_Order_No = ?"};
const NamedQuery ItemNotesRead{"StockItemCheckCmd", "notes",
                               "SELECT Notes FROM stock_items WHERE id = ? AND Sales_Order_No = ?"};
const NamedQuery ItemNotesUpdate{"StockItemCheckCmd", "notes update",
                                 "UPDATE stock_items SET Notes = ? WHERE id = ? AND Sales_Order_No = ?"};
const NamedQuery ItemSupplierUpdate{"StockItemCheckCmd", "supplier",
                                    "UPDATE stock_items SET Supplier_No = ? WHERE id = ? AND Sales_Order_No = ?"};
// Order, despatch and the Allocated flag are cleared together: the allocation below accepts a unit
// only when the flag is 'FALSE'. The statement goes by id alone, so whether the unit belongs to
// the order has to be settled beforehand.
const NamedQuery ItemFree{
    "StockItemCheckCmd", "free",
    "UPDATE stock_items SET Allocated = 'FALSE', Sales_Order_No = NULL, Despatch_No = NULL WHERE id = ?"};
// The Multi_Item condition keeps a single barcoded unit from being deleted, even if its id is
// passed by mistake.
const NamedQuery ItemDelete{"StockItemCheckCmd", "delete order line", "DELETE FROM stock_items WHERE id = ? AND Multi_Item = 'TRUE'"};
const NamedQuery LineDirectLock{"StockBatchCheckCmd", "direct",
                                "SELECT Direct FROM stock_batch WHERE Batch_Code = ?{FOR_UPDATE}"};

// ---- adding stock

const NamedQuery UnitForOrder{
    "StockItemCheckCmd", "unit for order",
    "SELECT id, Batch_Code, Allocated, Sales_Price, Sales_Order_No FROM stock_items "
    "WHERE Barcode_No = ? AND (Multi_Item IS NULL OR Multi_Item <> 'TRUE')"};
// The flag is tested and set in one statement, so of two orders reaching for the same unit the
// second changes no row. A unit whose flag is NULL does not match either.
const NamedQuery UnitAllocate{
    "StockItemCheckCmd", "allocate to order",
    "UPDATE stock_items SET Sales_Order_No = ?, Allocated = 'TRUE', Sales_Price = ? WHERE id = ? AND Allocated = 'FALSE'"};
// A line without a price, or with a price of 0, takes the bound one; a line already priced at 5
// keeps its 5.
const NamedQuery LinePriceWhenNone{
    "StockBatchCheckCmd", "price when none",
    "UPDATE stock_batch SET Sales_Price = ? WHERE Batch_Code = ? AND (Sales_Price IS NULL OR Sales_Price = 0)"};

// ---- the hand-over

const NamedQuery DirectItemCount{"StockItemCheck2Cmd", "direct items",
                                 "SELECT COUNT(*) FROM stock_items WHERE Sales_Order_No = ? AND Direct = 'TRUE'"};
// Direct may be NULL, and a comparison with NULL is not true, so without the first test those
// items would be missed. With it this count and the direct one add up to the whole order: of five
// items with two 'TRUE', this gives 3.
const NamedQuery DespatchItemCount{
    "StockCounterCmd", "items to despatch",
    "SELECT COUNT(*) AS mycount FROM stock_items WHERE Sales_Order_No = ? AND (Direct IS NULL OR Direct <> 'TRUE')"};
// Returns barcodes instead of a count, so that the items can be named. Direct items are left out,
// as in the count above.
const NamedQuery DespatchItemsWithoutSupplier{
    "StockCounterCmd", "items to despatch without a supplier",
    "SELECT Barcode_No FROM stock_items WHERE Sales_Order_No = ? AND (Direct IS NULL OR Direct <> 'TRUE') "
    "AND (Supplier_No IS NULL OR TRIM(Supplier_No) = '') ORDER BY id"};
// Hands back the new despatch number, which the stamping statement below needs, so the insert has
// to come first.
const NamedQuery DespatchInsert{
    "NewDespatchCmd", "hand-over",
    "INSERT INTO despatch (Sales_Order_No, Customer_No, Status, Sales_Person, Time) "
    "VALUES (?, ?, 'Pending', ?, ?) RETURNING Despatch_No"};
// The units the hand-over puts on the despatch, taken by id once the order is held, as every work
// over several units takes them: written in the order the server meets them, they could be taken
// the other way round from a work that holds units by id without their order (Options' change of
// every price, the unit list's Update of a line).
const NamedQuery DespatchStampUnits{
    "StockCounterCmd", "units to stamp",
    "SELECT id FROM stock_items WHERE Sales_Order_No = ? AND (Direct IS NULL OR Direct <> 'TRUE') "
    "ORDER BY id{FOR_UPDATE}"};
// The condition has to stay the same as in the statement that locks the units; if it were wider,
// rows would be written that had not been taken in id order. The despatch number is bound first,
// then the order number.
const NamedQuery DespatchStamp{
    "StockCounterCmd", "stamp despatch",
    "UPDATE stock_items SET Despatch_No = ? WHERE Sales_Order_No = ? AND (Direct IS NULL OR Direct <> 'TRUE')"};

// ---- the customer

const NamedQuery CustomerNotes{"SelContactCmd", "customer notes", "SELECT Notes FROM contacts WHERE IDREF = ?"};

}  // namespace sq
