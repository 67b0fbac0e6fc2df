#pragma once

#include <QString>

struct AppContext;

// The windows of goods-in, by the names the window registry knows them by.
inline const QString kStockLineWindowName = QStringLiteral("AddStockFrm");
inline const QString kSpecBuilderName = QStringLiteral("specFrm");
inline const QString kBookInWindowName = QStringLiteral("BookInFrm");

// Registers the stock-line window and the book-in window. (The spec builder is a dialog made for each opening.)
void registerGoodsInWindows(AppContext& ctx);
