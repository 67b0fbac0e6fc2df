#include "app/Registration.h"

#include "data/AppContext.h"
#include "stock/StockWindows.h"

void registerAllWindows(AppContext& ctx)
{
    (void)ctx;
    // Each subsystem adds its windows here: registerShellWindows(ctx); registerStockWindows(ctx); ...
    registerStockWindows(ctx);
}
