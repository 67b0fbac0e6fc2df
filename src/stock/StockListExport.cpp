#include "stock/StockListExport.h"

// Placeholder until the stock list export lands.
namespace stocklist {
void exportStockList(AppContext&, QWidget*) {}
}
