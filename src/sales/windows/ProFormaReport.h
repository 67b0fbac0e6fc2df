#pragma once

#include "report/Report.h"
#include "sales/rules/ProForma.h"

// The printed pro-forma invoice: logo, company, customer and the order's numbers on the first
// page, the column captions on every page, one band per item, and the totals, payment and
// disclaimer at the foot of every page.
report::Report proFormaReport(const sales::ProForma& proForma);
