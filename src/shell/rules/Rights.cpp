/*
 * Turns a rights value into the toolbar buttons it gives and decides whether a window may open.
 * One fixed table pairs the bits with their keys and captions: find searches it and decode walks
 * it, so its order is the order of the decoded keys. mayOpen leaves the table aside and tests the
 * session's held bits directly.
 */
#include "shell/rules/Rights.h"

#include "core/db/StoredRights.h"

namespace rights {

const QVector<RightDef>& all()
{
    static const QVector<RightDef> table{
        {Right::Customer, QStringLiteral("Customer"), QStringLiteral("Customers")},
        {Right::Supplier, QStringLiteral("Supplier"), QStringLiteral("Suppliers")},
        {Right::Sales, QStringLiteral("Sales"), QStringLiteral("Sales")},
        {Right::Invoices, QStringLiteral("Invoices"), QStringLiteral("Invoices")},
        {Right::Purchases, QStringLiteral("Purchases"), QStringLiteral("Purchases")},
        {Right::Stock, QStringLiteral("Stock"), QStringLiteral("Stock")},
        {Right::BookingIn, QStringLiteral("Booking In"), QStringLiteral("Booking In")},
        {Right::Returns, QStringLiteral("Returns"), QStringLiteral("Returns")},
        {Right::Credits, QStringLiteral("Credits"), QStringLiteral("Credits")},
        {Right::Reports, QStringLiteral("Reports"), QStringLiteral("Reports")},
        {Right::ItemCheck, QStringLiteral("Item Check"), QStringLiteral("Item Check")},
        {Right::Despatch, QStringLiteral("Despatch"), QStringLiteral("Despatch")},
    };
    return table;
}

// The pointer leads into the static table and stays valid for the run; an unknown key, or one in
// other capitals, gives null.
const RightDef* find(const QString& key)
{
    for (const RightDef& r : all())
        if (r.key == key)
            return &r;
    return nullptr;
}

Decoded decode(int value)
{
    Decoded d;
    d.held = storedrights::heldRightsOf(value);
    for (const RightDef& r : all())
        if ((d.held & int(r.bit)) != 0)
            d.keys << r.key;
    d.bookingIn = (d.held & int(Right::BookingIn)) != 0;
    d.sales = (d.held & int(Right::Sales)) != 0;
    return d;
}

namespace {

bool isShellWindow(const QString& w)
{
    return w == QLatin1String("MainMenuFrm") || w == QLatin1String("frmLogin") || w == QLatin1String("frmSplash")
        || w == QLatin1String("frmProgress");
}

}  // namespace

bool mayOpen(const QString& window, int guard, const Session& session, const std::function<bool()>& usersExist)
{
    if (isShellWindow(window))
        return true;
    // `guard` plays no part here. A missing `usersExist` counts as a refusal.
    if (window == QLatin1String("frmOptions"))
        return session.adminUser || (!session.loggedIn() && usersExist && !usersExist());
    if (!session.loggedIn())
        return false;
    // One shared bit is enough: with guard 6, held rights of 2 give 2 and open the window, while 8
    // gives 0.
    return guard == 0 || (session.heldRights & guard) != 0;
}

}  // namespace rights
