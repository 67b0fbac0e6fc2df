#pragma once

#include <QString>

struct AppContext;

// The purchasing windows, by the names the window registry knows them by.
inline const QString kOrderListName = QStringLiteral("POMainFrm");
inline const QString kOrderEditorName = QStringLiteral("POrderFrm");
inline const QString kOrderLineName = QStringLiteral("POItemFrm");

// Registers the purchase-order list, the editor and the line window.
void registerPurchasingWindows(AppContext& ctx);
