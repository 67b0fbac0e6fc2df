#pragma once

#include "core/db/NamedQuery.h"
#include "sales/rules/OrderDocument.h"  // the company, customer and logo statements

// The statements of the invoice window, its actions and its documents, by the name of the
// command they stand for.
namespace q {

// The invoice list (InvoiceCmd): every invoice, newest number first; one customer's, newest date first.
extern const NamedQuery InvoiceListAll;
extern const NamedQuery InvoiceListOfCustomer;
extern const NamedQuery InvoiceListAllNamed;
extern const NamedQuery InvoiceListOfCustomerNamed;
// The account numbers that have invoices (GetInvoiceCmd).
extern const NamedQuery InvoiceCustomerNumbers;
// Invoices still without the customer's name, those of them a customer may name, and the name
// written in (InvoiceCustNamesCmd).
extern const NamedQuery InvoicesWithoutCompanyName;
extern const NamedQuery InvoicesToName;
extern const NamedQuery InvoiceCompanyNameUpdate;

// The shown invoice: its order (GetInvSOCmd), its invoice row (GetSOInvCmd), its lines (InvItemsListCmd).
extern const NamedQuery InvoiceOrderRow;
extern const NamedQuery InvoiceRowOfOrder;
extern const NamedQuery InvoiceItemsOfOrder;

// Upload marking and the date (FindInvoiceCmd, InvoiceCmd).
extern const NamedQuery InvoiceStatusUpdate;
extern const NamedQuery InvoiceStatusRow;
extern const NamedQuery InvoiceDateUpdate;

// The returns made against the invoice (RetInvoiceCmd) and one return (ReturnsCmd).
extern const NamedQuery InvoiceReturnNumbers;
extern const NamedQuery InvoiceReturnExists;

// What the documents read: the company (CompanyCmd), the customer (ContactsCmd), the lines
// (InvItemsCmd, SoldItemsCmd), the order's customer, payment type, notes and currency (SOCmd).
extern const NamedQuery InvoiceDocumentLines;
extern const NamedQuery InvoiceDocumentOrder;
extern const NamedQuery InvoiceDocumentInvoice;

}  // namespace q
