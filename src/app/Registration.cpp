#include "app/Registration.h"

#include "data/AppContext.h"

void registerAllWindows(AppContext& ctx)
{
    (void)ctx;
    // Each subsystem adds its windows here: registerShellWindows(ctx); registerStockWindows(ctx); ...
}
