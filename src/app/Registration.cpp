/*
 * Passes the one AppContext to each subsystem's register function in turn. OrvantaRun calls this
 * in its constructor, once the registry and navigator are set.
 */
#include "app/Registration.h"

#include "ui/AppContext.h"
#include "contacts/windows/ContactWindows.h"
#include "fulfilment/windows/DespatchWindows.h"
#include "sage/windows/SageWindows.h"
#include "labels/windows/LabelWindows.h"
#include "shell/windows/ShellWindows.h"
#include "sales/windows/SalesWindows.h"
#include "stock/windows/StockWindows.h"
#include "goodsin/windows/GoodsInWindows.h"
#include "purchasing/windows/PurchasingWindows.h"
#include "fulfilment/windows/InvoiceWindows.h"
#include "returns/windows/ReturnWindows.h"

void registerAllWindows(AppContext& ctx)
{
    // The database pointer and the lookup cache are put into ctx only later in the start, so
    // registering must not use them.
    registerShellWindows(ctx);
    registerStockWindows(ctx);
    registerContactWindows(ctx);
    registerGoodsInWindows(ctx);
    registerPurchasingWindows(ctx);
    registerInvoiceWindows(ctx);
    registerDespatchWindows(ctx);
    registerSageWindows(ctx);
    registerSalesWindows(ctx);
    registerLabelWindows(ctx);
    registerReturnWindows(ctx);
    // Each subsystem adds its windows here.
}
