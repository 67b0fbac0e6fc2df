#include "fulfilment/windows/InvoiceWindows.h"

#include "fulfilment/windows/InvoiceWindow.h"
#include "ui/AppContext.h"
#include "ui/WindowRegistry.h"

void registerInvoiceWindows(AppContext& ctx)
{
    ctx.windows->registerWindow(kInvoiceWindowName, [&ctx] { return new InvoiceWindow(ctx); });
}
