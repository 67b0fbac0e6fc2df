#pragma once

#include <QString>

struct AppContext;

// The windows of goods-in, by the names the window registry knows them by.
inline const QString kStockLineWindowName = QStringLiteral("AddStockFrm");
inline const QString kSpecBuilderName = QStringLiteral("specFrm");

// Registers the stock-line window. (The specification builder is a dialog made for each opening.)
void registerGoodsInWindows(AppContext& ctx);
