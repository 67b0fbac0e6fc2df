#pragma once

#include "core/Session.h"
#include "core/db/Database.h"

// What the acting user may do, as the users table holds it at the moment of the work. The rights
// and the administrator mark a session took at its login can be taken away on another workstation
// while the user works on; every rule that checks a right or the mark asks here, inside the work
// that writes, so what was taken away is refused on the very work that would use it.
namespace storedrights {

// The rights bits a stored rights value holds, read as the toolbar reads it: from 2048 down, a bit
// is held when the value left divided by it is exactly 1, so a value of 4096 or more holds no
// Customer right and the remainder drops everything from 2048 up.
int heldRightsOf(int toolbarValue);

// Inside the caller's work: the user of `user` with the administrator mark and the rights value
// read again from the user's row, and what follows from them (heldRights, bookingInRight,
// salesRight) worked out again. A user whose row is gone holds nothing and is no administrator. A
// session of no stored user (nobody logged in, the first use of an empty database) is answered as
// it is: no row stands behind it to have changed.
Result<Session> actingUser(Database& db, const Session& user);

// The two questions the rules ask, answered from the stored row as actingUser reads it.
Result<bool> isAdministrator(Database& db, const Session& user);
Result<bool> mayUse(Database& db, const Session& user, Right right);

// ---- the right of a road
// A window is opened through a road (a guarded list, another window, a toolbar's popup) whose
// right it carries; the rules behind its buttons ask for that right, so what the user may do in
// the window is what the road gave, as stored now.

// The right as the users page and the toolbar name it: "Customers", "Booking In", ...
QString nameOf(Right right);
// "Only a user with the <right> right can <what>.": the refusal of a work whose road's right the
// acting user no longer holds.
QString onlyWithRight(Right right, const QString& what);
// Inside the caller's work: nothing when the acting user, as the stored row has it, may use
// `road` (an administrator may use any); else refused (Kind::Refused) with onlyWithRight(road,
// what). A user whose row is gone may use none.
Status requireRight(Database& db, const Session& user, Right road, const QString& what);

// Inside the caller's work: `work()` when the user is an administrator as the stored row has it,
// else `refused` and nothing done.
template <typename Outcome, typename Work>
Result<Outcome> asAdministrator(Database& db, const Session& user, Outcome refused, Work&& work)
{
    auto admin = isAdministrator(db, user);
    if (!admin)
        return admin.error();
    if (!*admin)
        return refused;
    return work();
}

// One work for an administrator: the mark read in it, then `work()` in the same transaction.
template <typename Outcome, typename Work>
Result<Outcome> inAdministratorsWork(Database& db, const Session& user, Outcome refused, Work&& work)
{
    return inTransaction(db, [&]() -> Result<Outcome> { return asAdministrator(db, user, refused, work); });
}

}  // namespace storedrights
