/*
 * Decides what a user may do by the rights stored in the users table at the moment of asking, not
 * by those the session was opened with. The checks go through actingUser, which reads the row and
 * rebuilds the session's rights from its number; requireRight turns a missing right into a refusal
 * with a message. Nothing is kept between calls, so each check of a signed-in user costs one
 * query.
 */
#include "core/db/StoredRights.h"

#include "core/TextHelpers.h"
#include "core/db/NamedQuery.h"

namespace storedrights {

namespace {

const NamedQuery UserRightsNow{"UserCmd", "rights now", "SELECT admin, toolbar_value FROM users WHERE id = ?"};

// Must stay in descending order of value: heldRightsOf hands each remainder on, and a larger bit
// placed after a smaller one would never be found.
constexpr Right kHighestFirst[] = {Right::Customer, Right::Supplier, Right::Sales,     Right::Invoices,
                                   Right::Purchases, Right::Stock,   Right::BookingIn, Right::Returns,
                                   Right::Credits,   Right::Reports, Right::ItemCheck, Right::Despatch};

}  // namespace

// Takes the number apart by division. With bits 4, 2 and 1, say, 6 gives 4 and 2, but 9 gives only
// 1, since 9 / 4 is 2 and not 1. Zero or less holds nothing.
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
    // No stored user to look up, so the session's own rights stand.
    if (user.userId <= 0)
        return user;
    auto r = db.select(UserRightsNow, {user.userId});
    if (!r)
        return r.error();
    Session now = user;
    // A user whose row is gone loses everything: not an administrator, and no rights.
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

QString nameOf(Right right)
{
    switch (right) {
    case Right::Customer: return QStringLiteral("Customers");
    case Right::Supplier: return QStringLiteral("Suppliers");
    case Right::Sales: return QStringLiteral("Sales");
    case Right::Invoices: return QStringLiteral("Invoices");
    case Right::Purchases: return QStringLiteral("Purchases");
    case Right::Stock: return QStringLiteral("Stock");
    case Right::BookingIn: return QStringLiteral("Booking In");
    case Right::Returns: return QStringLiteral("Returns");
    case Right::Credits: return QStringLiteral("Credits");
    case Right::Reports: return QStringLiteral("Reports");
    case Right::ItemCheck: return QStringLiteral("Item Check");
    case Right::Despatch: return QStringLiteral("Despatch");
    }
    return QString();
}

// `what` completes the sentence, so it starts with a verb and has no full stop.
QString onlyWithRight(Right right, const QString& what)
{
    return QStringLiteral("Only a user with the %1 right can %2.").arg(nameOf(right), what);
}

Status requireRight(Database& db, const Session& user, Right road, const QString& what)
{
    auto may = mayUse(db, user, road);
    if (!may)
        return may.error();
    // Kind::Refused lets a caller tell a missing right from a failed query, whose error is passed
    // on above.
    if (!*may)
        return DbError::make(0, onlyWithRight(road, what), DbError::Kind::Refused);
    return okStatus();
}

}  // namespace storedrights
