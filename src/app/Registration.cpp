#include "app/Registration.h"

#include "data/AppContext.h"
#include "shell/ShellWindows.h"

void registerAllWindows(AppContext& ctx)
{
    registerShellWindows(ctx);
    // Each subsystem adds its windows here: registerStockWindows(ctx); ...
}
