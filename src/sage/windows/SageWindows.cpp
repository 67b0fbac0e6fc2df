/*
 * Registers a factory for each of the two windows; the factories hold ctx by reference, so it must
 * outlive the registry.
 */
#include "sage/windows/SageWindows.h"

#include "sage/windows/ExportContactsWindow.h"
#include "sage/windows/SageContactsWindow.h"
#include "ui/AppContext.h"
#include "ui/WindowRegistry.h"

void registerSageWindows(AppContext& ctx)
{
    WindowRegistry& reg = *ctx.windows;
    reg.registerWindow(kSageContactsName, [&ctx] { return new SageContactsWindow(ctx); });
    reg.registerWindow(kExportContactsName, [&ctx] { return new ExportContactsWindow(ctx); });
}
