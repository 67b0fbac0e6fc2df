#pragma once

#include "stock/rules/StockListExport.h"

class QWidget;
struct AppContext;

namespace stocklist {

// The stock window's "Print List": asks where to save the list, writes the lines of `scope` (the
// window's Show All and its selected category) and opens it in the report viewer.
void exportStockList(AppContext& ctx, QWidget* parent, const Scope& scope);

}  // namespace stocklist
