#include "fulfilment/rules/InvoiceQueries.h"

#include "core/db/DataQueries.h"
#include "core/db/NamedKeys.h"

namespace q {

// ---- the list

// The Gross column is what the invoice bills, which its customer was debited (never its order's
// gross, which moves on once part of the order is invoiced); Outstanding what Paid has not
// settled of it.
#define ORV_INVOICE_LIST                                                                                       \
    "SELECT invoice.Invoice_No, invoice.Billed AS Gross, invoice.Sales_Order_No, invoice.Company_Name, "      \
    "invoice.Customer_No, invoice.Invoice_Date, invoice.Status, "                                             \
    "COALESCE(invoice.Billed, 0) - COALESCE(invoice.Settled, 0) AS \"Outstanding\" FROM invoice INNER JOIN "      \
    "sales_order ON invoice.Sales_Order_No = sales_order.Sales_Order_No"

const NamedQuery InvoiceListAll{"InvoiceCmd", "all", ORV_INVOICE_LIST " ORDER BY invoice.Invoice_No DESC"};
const NamedQuery InvoiceListOfCustomer{
    "InvoiceCmd", "customer",
    ORV_INVOICE_LIST " WHERE invoice.Customer_No = ? ORDER BY invoice.Invoice_Date DESC, invoice.Invoice_No DESC"};
// The same lists, of the invoices a notice named only.
const NamedQuery InvoiceListAllNamed{
    "InvoiceCmd", "all, named invoices",
    ORV_INVOICE_LIST " WHERE " ORV_AMONG("invoice.Invoice_No") " ORDER BY invoice.Invoice_No DESC",
    ORV_INVOICE_LIST " WHERE " ORV_AMONG_NUMBERS_PG("invoice.Invoice_No") " ORDER BY invoice.Invoice_No DESC"};
const NamedQuery InvoiceListOfCustomerNamed{
    "InvoiceCmd", "customer, named invoices",
    ORV_INVOICE_LIST " WHERE invoice.Customer_No = ? AND " ORV_AMONG("invoice.Invoice_No")
                     " ORDER BY invoice.Invoice_Date DESC, invoice.Invoice_No DESC",
    ORV_INVOICE_LIST " WHERE invoice.Customer_No = ? AND " ORV_AMONG_NUMBERS_PG("invoice.Invoice_No")
                     " ORDER BY invoice.Invoice_Date DESC, invoice.Invoice_No DESC"};
const NamedQuery InvoiceCustomerNumbers{"GetInvoiceCmd", "customers",
                                        "SELECT Customer_No FROM invoice WHERE Customer_No IS NOT NULL "
                                        "ORDER BY Customer_No, Invoice_No"};
const NamedQuery InvoicesWithoutCompanyName{"InvoiceCustNamesCmd", "rows",
                                            "SELECT Invoice_No, Customer_No FROM invoice WHERE (Company_Name IS NULL) "
                                            "ORDER BY Invoice_No"};
// Those of them a customer may name: one whose account number, trimmed as the kept contacts hold
// it, a contact holds whose status reads "Customer" trimmed and in any letter case (the kept
// contacts then narrow it to the exact word: none they would name is left out). A prospect's
// invoice, or a deleted customer's, is never handed on to be looked up. Each account is found
// through the index on the same expression.
namespace {

QString invoicesToName(Engine engine)
{
    return "SELECT Invoice_No, Customer_No FROM invoice WHERE Company_Name IS NULL AND EXISTS (SELECT 1 FROM "
           "contacts WHERE " + contactNumberKey(engine) + " = "
           + numberKey(engine, QStringLiteral("invoice.Customer_No"))
           + " AND lower(trim(contacts.Status)) = 'customer') ORDER BY Invoice_No";
}

}  // namespace

const NamedQuery InvoicesToName{"InvoiceCustNamesCmd", "rows a customer names", invoicesToName(Engine::SQLite),
                                invoicesToName(Engine::PostgreSQL)};
const NamedQuery InvoiceCompanyNameUpdate{"InvoiceCustNamesCmd", "update",
                                          "UPDATE invoice SET Company_Name = ? WHERE Invoice_No = ? "
                                          "AND Company_Name IS NULL"};

// ---- the shown invoice

const NamedQuery InvoiceOrderRow{
    "GetInvSOCmd", "view",
    "SELECT Sales_Order_No, Customer_No, Sales_Person, Payment_Type, Card_Type, Card_Details, Card_Holder, "
    "Issue_No, Valid_Date, Expire_Date, Issuing_Bank, Surcharge, Gross, Net, Tax, Carriage_Net, Carriage_Tax, "
    "Delivery_Address, Notes, Tax_Code, CarrTax_Code, Currency FROM sales_order WHERE (Sales_Order_No = ?)"};
const NamedQuery InvoiceRowOfOrder{"GetSOInvCmd", "view",
                                   "SELECT Invoice_No, Status, Invoice_Date, Despatch_No, Delivery_Reference "
                                   "FROM invoice WHERE (Sales_Order_No = ?) ORDER BY Invoice_No"};
const NamedQuery InvoiceItemsOfOrder{"InvItemsListCmd", "view",
                                     "SELECT Barcode_No, Manufacturer, Model_Name, Specification, Sales_Price, Quantity "
                                     "FROM invoice_items WHERE (Sales_Order_No = ?) ORDER BY id"};

// ---- payment, upload, date

const NamedQuery InvoiceStatusUpdate{"FindInvoiceCmd", "status",
                                     "UPDATE invoice SET Status = ? WHERE (Invoice_No = ?)"};
const NamedQuery InvoiceStatusRow{"FindInvoiceCmd", "row", "SELECT Status FROM invoice WHERE (Invoice_No = ?)"};
const NamedQuery InvoiceDateUpdate{"InvoiceCmd", "date", "UPDATE invoice SET Invoice_Date = ? WHERE Invoice_No = ?"};

// ---- returns

const NamedQuery InvoiceReturnNumbers{"RetInvoiceCmd", "returns",
                                      "SELECT return_s.Return_No FROM return_s, invoice "
                                      "WHERE return_s.Despatch_No = invoice.Despatch_No "
                                      "AND invoice.Sales_Order_No = ? ORDER BY return_s.Return_No"};
const NamedQuery InvoiceReturnExists{"ReturnsCmd", "invoice", "SELECT Return_No FROM return_s WHERE (Return_No = ?)"};

// ---- documents

const NamedQuery InvoiceDocumentLines{"InvItemsCmd", "invoice",
                                      "SELECT Barcode_No, Manufacturer, Model_Name, Serial_No, Specification, Quantity, "
                                      "Sales_Price, Value FROM invoice_items WHERE Sales_Order_No = ? ORDER BY id"};
const NamedQuery InvoiceDocumentOrder{"SOCmd", "invoice",
                                      "SELECT Customer_No, Payment_Type, Notes, Currency, Ref_No FROM sales_order "
                                      "WHERE (Sales_Order_No = ?)"};
const NamedQuery InvoiceDocumentInvoice{"GetInvoiceNumCmd", "invoice",
                                        "SELECT Invoice_No, Invoice_Date, Delivery_Reference FROM invoice "
                                        "WHERE (Sales_Order_No = ?) ORDER BY Invoice_No"};

}  // namespace q
