#include "sales/windows/SalesWindows.h"
#include "core/Session.h"

#include "sales/windows/SalesOrderWindow.h"
#include "ui/AppContext.h"
#include "ui/WindowRegistry.h"

void registerSalesWindows(AppContext& ctx)
{
    ctx.windows->registerWindow(kSalesOrderName, [&ctx] { return new SalesOrderWindow(ctx); });
    ctx.windows->guardWindow(kSalesOrderName, int(Right::Sales));
}
