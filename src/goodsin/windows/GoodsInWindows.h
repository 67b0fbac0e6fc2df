#pragma once

#include <QString>

struct AppContext;

// The windows of goods-in, by the names the window registry knows them by.
inline const QString kStockLineWindowName = QStringLiteral("AddStockFrm");
inline const QString kSpecBuilderName = QStringLiteral("specFrm");
inline const QString kBookInWindowName = QStringLiteral("BookInFrm");
inline const QString kBundleWindowName = QStringLiteral("FrmBundle");

// Registers the stock-line window, the book-in window and the bundle window. (The spec builder is a dialog made for each opening.)
void registerGoodsInWindows(AppContext& ctx);
