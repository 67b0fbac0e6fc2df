/*
 * Hands the window registry a factory for each returns and credit window, under its name, and sets
 * the right that guards four of them; the returned unit and credit note windows are registered
 * without a guard here.
 */
#include "returns/windows/ReturnWindows.h"

#include "core/Session.h"
#include "returns/windows/NewCreditWindow.h"
#include "returns/windows/ReturnDetailsWindow.h"
#include "returns/windows/ReturnedUnitWindow.h"
#include "returns/windows/ReturnsListWindow.h"
#include "returns/windows/CreditListWindow.h"
#include "returns/windows/CreditNoteWindow.h"
#include "ui/AppContext.h"
#include "ui/WindowRegistry.h"

void registerReturnWindows(AppContext& ctx)
{
    // The context must already hold its registry, which is dereferenced here. The factories keep a
    // reference to ctx, so it has to outlive them.
    WindowRegistry& reg = *ctx.windows;
    reg.registerWindow(kReturnRecordName, [&ctx] { return new ReturnDetailsWindow(ctx); });
    reg.guardWindow(kReturnRecordName, int(Right::Returns));
    reg.registerWindow(kNewCreditName, [&ctx] { return new NewCreditWindow(ctx); });
    reg.guardWindow(kNewCreditName, int(Right::Credits));
    reg.registerWindow(kReturnsListName, [&ctx] { return new ReturnsListWindow(ctx); });
    reg.guardWindow(kReturnsListName, int(Right::Returns));
    reg.registerWindow(kReturnedUnitName, [&ctx] { return new ReturnedUnitWindow(ctx); });
    reg.registerWindow(kCreditListName, [&ctx] { return new CreditListWindow(ctx); });
    reg.guardWindow(kCreditListName, int(Right::Credits));
    reg.registerWindow(kCreditNoteName, [&ctx] { return new CreditNoteWindow(ctx); });
}
