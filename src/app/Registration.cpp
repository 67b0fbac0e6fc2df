#include "app/Registration.h"

#include "data/AppContext.h"
#include "shell/ShellWindows.h"
#include "stock/StockWindows.h"

void registerAllWindows(AppContext& ctx)
{
    registerShellWindows(ctx);
    registerStockWindows(ctx);
    // Each subsystem adds its windows here.
}
