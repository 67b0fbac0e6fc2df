#pragma once

class QWidget;
struct AppContext;

// The stock list CSV: asks where to save it, writes it and opens it in the report viewer.
namespace stocklist {
void exportStockList(AppContext& ctx, QWidget* parent);
}
