/*
 * Gives the window registry a factory for each of three despatch windows and ties the list to the
 * Despatch right.
 */
#include "fulfilment/windows/DespatchWindows.h"
#include "core/Session.h"

#include "fulfilment/windows/DespatchDetailsWindow.h"
#include "fulfilment/windows/DespatchItemsWindow.h"
#include "fulfilment/windows/DespatchListWindow.h"
#include "ui/AppContext.h"
#include "ui/WindowRegistry.h"

void registerDespatchWindows(AppContext& ctx)
{
    WindowRegistry& reg = *ctx.windows;
    // The factories hold ctx by reference and run later, so it must outlive the registry's use of
    // them.
    reg.registerWindow(kDespatchListName, [&ctx] { return new DespatchListWindow(ctx); });
    reg.guardWindow(kDespatchListName, int(Right::Despatch));
    reg.registerWindow(kDespatchItemsName, [&ctx] { return new DespatchItemsWindow(ctx); });
    reg.registerWindow(kDespatchDetailsName, [&ctx] { return new DespatchDetailsWindow(ctx); });
}
