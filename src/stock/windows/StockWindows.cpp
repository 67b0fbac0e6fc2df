#include "stock/windows/StockWindows.h"
#include "core/Session.h"

#include "ui/AppContext.h"
#include "ui/WindowRegistry.h"
#include "stock/windows/AddUnitWindow.h"
#include "stock/windows/StockMainWindow.h"
#include "stock/windows/StockSearchDialog.h"
#include "stock/windows/UnitCard.h"
#include "stock/windows/UnitListWindow.h"

#include <QMdiArea>
#include <QMdiSubWindow>

void registerStockWindows(AppContext& ctx, const stock::RecountFn& recount)
{
    WindowRegistry& reg = *ctx.windows;
    reg.registerWindow(kStockWindowName, [&ctx, recount] { return new StockMainWindow(ctx, recount); });
    // The sales order takes its units from the stock window, and booking in works on it too.
    reg.guardWindow(kStockWindowName, int(Right::Stock) | int(Right::Sales) | int(Right::BookingIn));
    // The advanced search is a dialog of the stock window, not a child of the main window.
    reg.registerWindow(
        kSearchDialogName, [&ctx] { return new StockSearchDialog(ctx, ctx.windows->find(kStockWindowName)); },
        false);
    reg.registerWindow(kUnitListName, [&ctx, recount] { return new UnitListWindow(ctx, recount); });
    reg.registerWindow(kUnitCardName, [&ctx, recount] { return new UnitCard(ctx, recount); });
    reg.registerWindow(kAddUnitWindowName, [&ctx, recount] { return new AddUnitWindow(ctx, recount); });
}

void placeInMainWindow(QWidget* w, bool fill)
{
    WindowRegistry::placeTopLeft(w);
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    if (fill && sub && sub->mdiArea())
        sub->resize(sub->mdiArea()->viewport()->size());
}
