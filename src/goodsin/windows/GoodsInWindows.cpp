/*
 * Tells the window registry how to make each goods-in window when its name is asked for.
 */
#include "goodsin/windows/GoodsInWindows.h"

#include "goodsin/windows/BookInWindow.h"
#include "goodsin/windows/BundleWindow.h"
#include "goodsin/windows/StockLineWindow.h"
#include "ui/AppContext.h"
#include "ui/WindowRegistry.h"

void registerGoodsInWindows(AppContext& ctx)
{
    // The factories hold ctx by reference, so it must outlive them.
    ctx.windows->registerWindow(kStockLineWindowName, [&ctx] { return new StockLineWindow(ctx); });
    ctx.windows->registerWindow(kBookInWindowName, [&ctx] { return new BookInWindow(ctx); });
    ctx.windows->registerWindow(kBundleWindowName, [&ctx] { return new BundleWindow(ctx); });
}
