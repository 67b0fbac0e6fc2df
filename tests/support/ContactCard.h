#pragma once

#include "contacts/rules/Contacts.h"

// A contact card as a user fills the fewest boxes of a new one: its kind, account and name, no
// credit and no balance.
inline contacts::CardInput card(const char* type, const char* accountNo, const char* name)
{
    contacts::CardInput c;
    c.type = QLatin1String(type);
    c.accountNo = QLatin1String(accountNo);
    c.accountName = QLatin1String(name);
    c.creditLimit = c.balance = QStringLiteral("0");
    return c;
}
