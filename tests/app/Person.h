#pragma once

#include "core/Session.h"

// A user of the program with every right: an administrator or not, by name.
inline Session person(const char* name, bool admin)
{
    Session s;
    s.currentUser = QLatin1String(name);
    s.userInitials = s.currentUser.left(2);
    s.adminUser = admin;
    s.heldRights = 0xFFF;
    s.toolbarValue = 0xFFF;
    s.salesRight = true;
    s.bookingInRight = true;
    return s;
}
