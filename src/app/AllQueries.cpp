#include "app/AllQueries.h"

#include "data/DataQueries.h"
#include "shell/ShellQueries.h"

QueryList allNamedQueries()
{
    QueryList all;
    all += q::dataQueries();
    all += q::shellQueries();
    return all;
}
