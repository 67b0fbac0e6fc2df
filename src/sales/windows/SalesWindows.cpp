/*
 * Registers the sales order window under its registry name and decides, from the order as the
 * database holds it, whether the user may open it.
 */
#include "sales/windows/SalesWindows.h"
#include "core/Session.h"

#include "sales/rules/OrderOpening.h"
#include "sales/windows/SalesOrderWindow.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/UiServices.h"
#include "ui/WindowRegistry.h"

void registerSalesWindows(AppContext& ctx)
{
    // The factory captures `ctx` by reference, so the context must outlive the registration.
    ctx.windows->registerWindow(kSalesOrderName, [&ctx] { return new SalesOrderWindow(ctx); });
    ctx.windows->guardWindow(kSalesOrderName, int(Right::Sales));
}

bool mayOpenSalesOrder(AppContext& ctx, QWidget* parent, qint64 orderNo)
{
    // A failed check is shown to the user and counts as a refusal.
    auto check = sales::openingOf(*ctx.db, ctx.session, orderNo);
    if (!check) {
        reportError(kSalesOrderName, QStringLiteral("SalesOrderGrd_DblClick"), check.error(), parent);
        return false;
    }
    switch (check->how) {
    case sales::Opening::Open: return true;
    case sales::Opening::Refused:
        ui::message(parent, sales::noAccessMessage(check->salesPerson), ui::Buttons::Ok, ui::Icon::Exclamation,
                    QStringLiteral("Invalid Request"));
        return false;
    case sales::Opening::AskFirst:
        return ui::message(parent, sales::kStillInProgressQuestion, ui::Buttons::YesNo, ui::Icon::Question,
                           QStringLiteral("Confirm"))
               == ui::Answer::Yes;
    }
    // Reached only when `how` holds none of the three cases; the order then stays closed.
    return false;
}
