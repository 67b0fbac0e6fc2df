#pragma once

#include <QString>

struct AppContext;

// The invoice window, by the name the window registry knows it by.
inline const QString kInvoiceWindowName = QStringLiteral("InvoiceFrm");

void registerInvoiceWindows(AppContext& ctx);
