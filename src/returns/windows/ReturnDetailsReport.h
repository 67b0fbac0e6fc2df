#pragma once

#include "report/Report.h"
#include "returns/rules/ReturnDetailsData.h"

// The printed return details "RetDetailsRpt": the title, the return's number, customer, date and
// notes and the column headings at the head of every page, then one block per returned unit with
// its fault report under it.
report::Report returnDetailsReport(const returns::PrintedReturn& ret);
