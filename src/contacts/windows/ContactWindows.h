#pragma once

#include <QString>

struct AppContext;

// The windows of the contacts, by the names the window registry knows them by.
inline const QString kContactListName = QStringLiteral("ContactsFrm");
inline const QString kContactCardName = QStringLiteral("contactDetailsFrm");

// Registers the contact list and the contact card.
void registerContactWindows(AppContext& ctx);

// Opens the contact list of one kind ("Customer", "Supplier", "Prospect"), closing a list of
// another kind first, with the cached contacts read again (contacts added on other workstations
// appear) and the whole kind listed. Nothing when the user may not open the list.
void openContactList(AppContext& ctx, const QString& contactType);
