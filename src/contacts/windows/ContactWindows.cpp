/*
 * Tells the window registry how to make the contact list and the contact card, and opens the list
 * for one kind of contact in a window made afresh.
 */
#include "contacts/windows/ContactWindows.h"
#include "core/Session.h"

#include "contacts/windows/ContactCard.h"
#include "contacts/windows/ContactListWindow.h"
#include "core/LookupCache.h"
#include "ui/AppContext.h"
#include "ui/UiServices.h"
#include "ui/WindowHelpers.h"
#include "ui/WindowRegistry.h"

void registerContactWindows(AppContext& ctx)
{
    WindowRegistry& reg = *ctx.windows;
    reg.registerWindow(kContactListName, [&ctx] { return new ContactListWindow(ctx); });
    // Either right opens the window here; setContactType() then has it carry the right of its own
    // kind.
    reg.guardWindow(kContactListName, int(Right::Customer) | int(Right::Supplier));
    reg.registerWindow(kContactCardName, [&ctx] { return new ContactCard(ctx); });
}

void openContactList(AppContext& ctx, const QString& contactType)
{
    ui::BusyCursor busy;
    // One contact list at a time: a list of another kind closes first.
    ctx.windows->unloadForm(kContactListName);
    auto* list = qobject_cast<ContactListWindow*>(ctx.windows->open(kContactListName));
    if (!list)
        return;
    UpdatesSuspender lock(list);
    // The kind comes first, as the names offered and the rows read below both depend on it.
    list->setContactType(contactType);
    list->offerNames();
    list->RefreshList();
    WindowRegistry::placeTopLeft(list);
}
