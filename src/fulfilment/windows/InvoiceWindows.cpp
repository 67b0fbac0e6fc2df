/*
 * Registers the invoice window's factory and its guarding right under one name; the captured
 * context must outlive the registration.
 */
#include "fulfilment/windows/InvoiceWindows.h"
#include "core/Session.h"

#include "fulfilment/windows/InvoiceWindow.h"
#include "ui/AppContext.h"
#include "ui/WindowRegistry.h"

void registerInvoiceWindows(AppContext& ctx)
{
    ctx.windows->registerWindow(kInvoiceWindowName, [&ctx] { return new InvoiceWindow(ctx); });
    ctx.windows->guardWindow(kInvoiceWindowName, int(Right::Invoices));
}
