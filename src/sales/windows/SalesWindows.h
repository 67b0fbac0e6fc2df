#pragma once

#include <QString>

struct AppContext;

// The windows of the sales orders, by the names the window registry knows them by.
inline const QString kSalesOrderName = QStringLiteral("SalesOrderFrm");

// Registers the sales order window.
void registerSalesWindows(AppContext& ctx);
