/*
 * Joins the named-query lists of seven sources into one QueryList, appended in a fixed order; a
 * list that is not appended here stays out of the result.
 */
#include "app/AllQueries.h"

#include "core/db/DataQueries.h"
#include "stock/rules/StockDataQueries.h"
#include "returns/rules/ReturnsQueries.h"
#include "settings/rules/SettingsQueries.h"
#include "shell/rules/ShellQueries.h"
#include "stock/rules/StockListExport.h"
#include "stock/rules/StockQueries.h"

QueryList allNamedQueries()
{
    QueryList all;
    all += q::dataQueries();
    all += q::stockDataQueries();
    all += stocklist::stockListQueries();
    all += q::returnsQueries();
    all += q::settingsQueries();
    all += q::shellQueries();
    all += q::stockQueries();
    return all;
}
