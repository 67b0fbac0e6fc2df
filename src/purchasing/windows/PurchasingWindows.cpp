/*
 * Gives the window registry a factory for each purchasing window, so that other code opens them by
 * name.
 */
#include "purchasing/windows/PurchasingWindows.h"
#include "core/Session.h"

#include "purchasing/windows/PurchaseOrderEditor.h"
#include "purchasing/windows/PurchaseOrderLineWindow.h"
#include "purchasing/windows/PurchaseOrderList.h"
#include "ui/AppContext.h"
#include "ui/WindowRegistry.h"

void registerPurchasingWindows(AppContext& ctx)
{
    WindowRegistry& reg = *ctx.windows;
    // The factories keep a reference to `ctx`, which must therefore outlive their use.
    reg.registerWindow(kOrderListName, [&ctx] { return new PurchaseOrderList(ctx); });
    reg.guardWindow(kOrderListName, int(Right::Purchases));
    reg.registerWindow(kOrderEditorName, [&ctx] { return new PurchaseOrderEditor(ctx); });
    reg.registerWindow(kOrderLineName, [&ctx] { return new PurchaseOrderLineWindow(ctx); });
}
