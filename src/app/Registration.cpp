#include "app/Registration.h"

#include "ui/AppContext.h"
#include "shell/windows/ShellWindows.h"
#include "stock/windows/StockWindows.h"

void registerAllWindows(AppContext& ctx)
{
    registerShellWindows(ctx);
    registerStockWindows(ctx);
    // Each subsystem adds its windows here.
}
