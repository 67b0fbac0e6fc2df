#pragma once

#include <QString>

struct AppContext;
class QWidget;

// The windows of the sales orders, by the names the window registry knows them by.
inline const QString kSalesOrderName = QStringLiteral("SalesOrderFrm");

// Registers the sales order window.
void registerSalesWindows(AppContext& ctx);

// The order list's rule, applied before an order is loaded on every road that opens one: a user
// who is neither an administrator nor the order's sales person is told "You do not have access to
// this order…" over `parent`, and an administrator is asked before another user's pending order.
// True when the order may be opened.
bool mayOpenSalesOrder(AppContext& ctx, QWidget* parent, qint64 orderNo);
