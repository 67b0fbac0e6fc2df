#include "app/AllQueries.h"

#include "data/DataQueries.h"
#include "stock/StockQueries.h"

QueryList allNamedQueries()
{
    QueryList all;
    all += q::dataQueries();
    all += q::stockQueries();
    return all;
}
