#pragma once

#include "stock/rules/StockListExport.h"

class QWidget;
struct AppContext;

namespace stocklist {

// The stock window's "Print List": asks where to save the list, writes it and opens it in the
// report viewer. The scope is read from the window's `chkShowAll` and its selected category.
void exportStockList(AppContext& ctx, QWidget* parent);
void exportStockList(AppContext& ctx, QWidget* parent, const Scope& scope);

}  // namespace stocklist
