#include "core/db/StoredRights.h"

#include "core/TextHelpers.h"
#include "core/db/NamedQuery.h"

namespace storedrights {

namespace {

const NamedQuery UserRightsNow{"UserCmd", "rights now", "SELECT admin, toolbar_value FROM users WHERE id = ?"};

constexpr Right kHighestFirst[] = {Right::Customer, Right::Supplier, Right::Sales,     Right::Invoices,
                                   Right::Purchases, Right::Stock,   Right::BookingIn, Right::Returns,
                                   Right::Credits,   Right::Reports, Right::ItemCheck, Right::Despatch};

}  // namespace

int heldRightsOf(int toolbarValue)
{
    int held = 0;
    int left = toolbarValue;
    for (Right r : kHighestFirst) {
        if (left <= 0)
            break;
        const int bit = int(r);
        if (left / bit == 1)
            held |= bit;
        left %= bit;
    }
    return held;
}

Result<Session> actingUser(Database& db, const Session& user)
{
    if (user.userId <= 0)
        return user;
    auto r = db.select(UserRightsNow, {user.userId});
    if (!r)
        return r.error();
    Session now = user;
    now.adminUser = !r->isEmpty() && text::isTrue(r->value(0, QStringLiteral("admin")));
    now.toolbarValue = r->isEmpty() ? 0 : int(text::num(r->value(0, QStringLiteral("toolbar_value"))));
    now.heldRights = heldRightsOf(now.toolbarValue);
    now.bookingInRight = (now.heldRights & int(Right::BookingIn)) != 0;
    now.salesRight = (now.heldRights & int(Right::Sales)) != 0;
    return now;
}

Result<bool> isAdministrator(Database& db, const Session& user)
{
    auto now = actingUser(db, user);
    if (!now)
        return now.error();
    return now->adminUser;
}

Result<bool> mayUse(Database& db, const Session& user, Right right)
{
    auto now = actingUser(db, user);
    if (!now)
        return now.error();
    return now->mayUse(right);
}

}  // namespace storedrights
