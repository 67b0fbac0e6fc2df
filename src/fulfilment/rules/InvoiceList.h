#pragma once

#include "core/LookupCache.h"
#include "core/db/Database.h"
#include "core/db/RowTable.h"

#include <QStringList>

// The invoice window's list: every invoice with what it bills (its Gross column) and what of that
// is outstanding, or one customer's.
namespace invoices {

// Columns of the list, in the order shown.
enum ListColumn {
    ListInvoiceNo,
    ListGross,
    ListOrderNo,
    ListCompanyName,
    ListCustomerNo,
    ListInvoiceDate,
    ListStatus,
    ListOutstanding,
};

// Every invoice whose order exists, newest invoice number first. In every list below the invoice's
// date is a date, whichever engine read it.
Result<RowTable> allInvoices(Database& db);
// The invoices of one account number (compared trimmed, letter case aside), newest date first.
Result<RowTable> invoicesOf(Database& db, const QString& customerNo);
// The rows of those lists of the named invoices only, in one statement: an invoice the list would
// not show (another customer's, one whose order is gone, one deleted) is not among them.
Result<RowTable> namedInvoices(Database& db, const QList<qint64>& invoiceNos);
Result<RowTable> namedInvoicesOf(Database& db, const QString& customerNo, const QList<qint64>& invoiceNos);
// Each account number that has an invoice, trimmed, once (numbers that differ only in letter case
// are two entries), in account order.
Result<QStringList> invoiceCustomers(Database& db);

// Writes the cached customer's name into every invoice still without one: the first "Customer"
// contact whose account number equals the invoice's trimmed one exactly. The contacts are read
// again first when an invoice's account is not among them at all. An invoice whose customer is
// not found stays without a name and is tried again next time. The names found are written in one
// transaction, and none is started when there is none to write; answers how many invoices were
// named.
Result<int> fillCompanyNames(Database& db, LookupCache& contacts);
// The same in two steps, so that a window's thread need not wait for the first: the invoices
// still without a name (Invoice_No, Customer_No), read where it suits; then those of them that
// the kept contacts name, written, answering the invoices named.
Result<RowSet> invoicesWithoutCompanyName(Database& db);
// Of the invoices still without a name, only those whose account a customer holds in the database
// (a prospect's or a deleted customer's stay without one for good): read aside at every opening of
// the invoice window, it hands the window's thread only invoices it may name, however many others
// lack a name.
Result<RowSet> invoicesToName(Database& db);
Result<QList<qint64>> nameInvoices(Database& db, LookupCache& contacts, const RowSet& unnamed);

}  // namespace invoices
