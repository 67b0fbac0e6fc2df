#pragma once

#include "core/Session.h"

// A logged-in user as the login leaves one: the name, the rights bits held and the administrator mark.
inline Session userHolding(const QString& name, int rights, bool admin = false)
{
    Session s;
    s.currentUser = name;
    s.userInitials = name.left(2);
    s.adminUser = admin;
    s.toolbarValue = rights;
    s.heldRights = rights;
    return s;
}

// The same of one right: a user who reached a window through that right's road alone.
inline Session userHolding(const QString& name, Right right) { return userHolding(name, int(right)); }
