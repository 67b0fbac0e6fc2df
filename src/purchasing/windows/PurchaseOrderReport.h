#pragma once

#include "purchasing/rules/PoPrint.h"
#include "report/Report.h"

#include <QByteArray>

// The printed purchase order "PurchaseOrderRpt": company and supplier blocks and the order's
// numbers on the first page, the column headings and the payment and totals footer on every page,
// one band per line.
report::Report purchaseOrderReport(const purchasing::PrintedOrder& order, const QByteArray& logo);
