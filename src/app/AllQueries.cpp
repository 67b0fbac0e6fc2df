#include "app/AllQueries.h"

#include "data/DataQueries.h"
#include "data/StockDataQueries.h"
#include "shell/ShellQueries.h"
#include "stock/StockListExport.h"
#include "stock/StockQueries.h"

QueryList allNamedQueries()
{
    QueryList all;
    all += q::dataQueries();
    all += q::stockDataQueries();
    all += stocklist::stockListQueries();
    all += q::shellQueries();
    all += q::stockQueries();
    return all;
}
