#pragma once

#include "fulfilment/rules/InvoicePrint.h"
#include "report/Report.h"

// The printed invoice: the company, the customer and the invoice's numbers on the first page,
// the column captions on every page, one band per invoiced line, and the note, totals and
// disclaimer at the foot of every page.
report::Report invoiceReport(const invoices::PrintedInvoice& invoice);
