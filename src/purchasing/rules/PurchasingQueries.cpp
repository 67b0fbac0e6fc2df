/*
 * Holds the SQL behind the purchasing rules as named statements, in three groups: the order's
 * header, its lines, and what the printed document needs. Values are bound by position, so a
 * caller must follow the order of the question marks, which differs between statements that look
 * alike. Header and lines are separate tables joined by PO_No, so completing or deleting an order
 * takes statements on both. Reads of the same kind share one column list, which keeps their result
 * columns in the same order.
 */
#include "purchasing/rules/PurchasingQueries.h"

#include "core/db/NamedKeys.h"

namespace q {

namespace {
// Used by the plain read and the locking read, so one reader of the columns can serve both. It
// must stay above them, because constants in a source file are initialised from top to bottom.
const QString kHeaderColumns = QStringLiteral(
    "PO_No, PO_Date, Delivery_Date, Supplier_No, Status, Checked, Net, Tax, Carriage_Net, Carriage_Tax, Gross, "
    "Currency, Payment_Type, Payment_Terms, Ordered_By, Notes, Surcharge, Surcharge_Percent, Surcharge_Amount, "
    "Tax_Code, CarrTax_Code, Sales_Order_No, Direct");
// Shared by the read of all lines of an order and the read of a single line.
const QString kLineColumns = QStringLiteral(
    "id, PO_No, Category, SubCategory, Stock_Code, Manufacturer, Model_No, Specification, Quantity, Unit_Price, "
    "Total_Price, Received");
}  // namespace

// ---- the order's header
const NamedQuery PoCreate{"POrderCmd", "new",
                          "INSERT INTO purchase_order (Ordered_By, PO_Date, Status) VALUES (?, ?, 'Pending') "
                          "RETURNING PO_No"};
// Takes no lock, so the row may change before a later write.
const NamedQuery PoHeader{"SelPOrderCmd", "view", "SELECT " + kHeaderColumns + " FROM purchase_order WHERE PO_No = ?"};
// Number and status are enough to tell whether the order exists and is still pending.
const NamedQuery PoLock{"SelPOrderCmd", "lock", "SELECT PO_No, Status FROM purchase_order WHERE PO_No = ?{FOR_UPDATE}"};
const NamedQuery PoLockHeader{"SelPOrderCmd", "lock and read",
                              "SELECT " + kHeaderColumns + " FROM purchase_order WHERE PO_No = ?{FOR_UPDATE}"};
// Binds 19 values, the order number last. A tax code bound as NULL keeps the stored code through
// COALESCE, while an empty text would overwrite it. Status and Checked are left alone.
const NamedQuery PoSave{"SelPOrderCmd", "save",
                        "UPDATE purchase_order SET PO_Date = ?, Delivery_Date = ?, Supplier_No = ?, Net = ?, Tax = ?, "
                        "Carriage_Net = ?, Carriage_Tax = ?, Gross = ?, Currency = ?, Payment_Type = ?, "
                        "Payment_Terms = ?, Ordered_By = ?, Notes = ?, Surcharge = ?, Surcharge_Percent = ?, "
                        "Surcharge_Amount = ?, Tax_Code = COALESCE(?, Tax_Code), "
                        "CarrTax_Code = COALESCE(?, CarrTax_Code) WHERE PO_No = ?"};
// Binds the order number three times. The conditions sit in the update itself: with lines marked
// 'TRUE', ' true ' and NULL, the NULL one blocks it and no row changes. A count of 0 does not say
// which condition failed.
const NamedQuery PoComplete{"POrderCmd", "complete",
                            "UPDATE purchase_order SET Status = 'Complete', Checked = 'TRUE' "
                            "WHERE PO_No = ? AND Status = 'Pending' "
                            "AND EXISTS (SELECT 1 FROM purchase_order_items WHERE PO_No = ?) "
                            "AND NOT EXISTS (SELECT 1 FROM purchase_order_items WHERE PO_No = ? "
                            "AND (Received IS NULL OR UPPER(TRIM(Received)) <> 'TRUE'))"};
// Has no condition on the status, so it works before or after PoComplete within a transaction.
const NamedQuery PoCompletedTotals{"POrderCmd", "completed totals",
                                   "UPDATE purchase_order SET Net = ?, Tax = ?, Carriage_Net = ?, Carriage_Tax = ?, "
                                   "Gross = ?, Surcharge_Amount = ? WHERE PO_No = ?"};
const NamedQuery PoDeleteLines{"POItemsCmd", "delete order",
                               "DELETE FROM purchase_order_items WHERE PO_No = ?"};
const NamedQuery PoDeleteHeader{"POrderCmd", "delete", "DELETE FROM purchase_order WHERE PO_No = ?"};
// A macro rather than a QString, so that the literals join with the ORV_AMONG pieces while
// compiling.
#define ORV_PO_LIST \
    "SELECT PO_No, PO_Date, Supplier_No, Net, Tax, Gross, Currency, Checked, Delivery_Date FROM purchase_order WHERE Status = ?"
const NamedQuery PoList{"POListCmd", "", ORV_PO_LIST " ORDER BY PO_No DESC"};
// The same, of the orders a notice named only.
const NamedQuery PoListNamed{"POListCmd", "named orders", ORV_PO_LIST " AND " ORV_AMONG("PO_No") " ORDER BY PO_No DESC",
                             ORV_PO_LIST " AND " ORV_AMONG_NUMBERS_PG("PO_No") " ORDER BY PO_No DESC"};
#undef ORV_PO_LIST
const NamedQuery PoOfSalesOrder{"POItemsCmd", "sales order",
                                "SELECT PO_No FROM purchase_order WHERE Sales_Order_No = ? ORDER BY PO_No"};

// ---- the order's lines
const NamedQuery PoLines{"POItemsListCmd", "",
                         "SELECT " + kLineColumns + " FROM purchase_order_items WHERE PO_No = ? ORDER BY id"};
const NamedQuery PoLine{"GetPOItemCmd", "", "SELECT " + kLineColumns + " FROM purchase_order_items WHERE id = ?"};
const NamedQuery PoOfLine{"GetPOItemCmd", "order", "SELECT PO_No FROM purchase_order_items WHERE id = ?"};
// Stock_Code comes before SubCategory and Model_No before Manufacturer here, the reverse of
// PoLineUpdate, so the two cannot share one list of bound values. The fixed 'FALSE' makes a new
// line block completion until it is received.
const NamedQuery PoLineAdd{"POItemsCmd", "add",
                           "INSERT INTO purchase_order_items (PO_No, Category, Stock_Code, SubCategory, Model_No, "
                           "Manufacturer, Specification, Quantity, Unit_Price, Total_Price, Received) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'FALSE') RETURNING id"};
// Leaves Received and PO_No as stored; the line's id is the tenth value.
const NamedQuery PoLineUpdate{"POItemsCmd", "update",
                              "UPDATE purchase_order_items SET Category = ?, SubCategory = ?, Stock_Code = ?, "
                              "Manufacturer = ?, Model_No = ?, Specification = ?, Quantity = ?, Unit_Price = ?, "
                              "Total_Price = ? WHERE id = ?"};
const NamedQuery PoLineDelete{"POItemsCmd", "delete", "DELETE FROM purchase_order_items WHERE id = ?"};
// Asks for order and line together, so a line id that belongs to another order finds nothing.
const NamedQuery PoLineReceived{"POItemsCmd", "received",
                                "SELECT Received FROM purchase_order_items WHERE PO_No = ? AND id = ?"};
const NamedQuery PoLineSetReceived{"POItemsCmd", "receive",
                                   "UPDATE purchase_order_items SET Received = ? WHERE PO_No = ? AND id = ?"};

// ---- the document
const NamedQuery PoCompany{"CompanyCmd", "purchase order",
                           "SELECT Name, Street_1, Street_2, Town, County, Country, Post_Code, Tel, Fax, Email, VAT_No, "
                           "Purchase_Disclaimer FROM company_details ORDER BY id LIMIT 1"};
const NamedQuery PoContactByIdref{"GetContactsCmd", "purchase order",
                                  "SELECT Account_Name, Street, Street_1, Town, County, Country, Post_Code, Phone_No, "
                                  "Fax, Email, Contact_Name FROM contacts WHERE IDREF = ?"};
const NamedQuery PoSalesOrder{"GetSalesOrderCmd", "purchase order",
                              "SELECT Customer_No, Delivery_Address FROM sales_order WHERE Sales_Order_No = ?"};
// When a sales order has several invoices, the one that sorts first by Invoice_No is taken.
const NamedQuery PoInvoiceOfOrder{"InvoiceCmd", "purchase order",
                                  "SELECT Invoice_No FROM invoice WHERE Sales_Order_No = ? ORDER BY Invoice_No LIMIT 1"};

}  // namespace q
