#include "app/AllQueries.h"

#include "data/DataQueries.h"

QueryList allNamedQueries()
{
    QueryList all;
    all += q::dataQueries();
    return all;
}
