#include "shell/rules/Rights.h"

#include <QHash>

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
    int left = value;
    for (const RightDef& r : all()) {
        if (left <= 0)
            break;
        const int bit = int(r.bit);
        if (left / bit == 1) {
            d.keys << r.key;
            d.held |= bit;
            if (r.bit == Right::BookingIn)
                d.bookingIn = true;
            if (r.bit == Right::Sales)
                d.sales = true;
        }
        left %= bit;
    }
    return d;
}

namespace {

// Windows that only a right opens; a window needs any one of the rights listed.
const QHash<QString, int>& guarded()
{
    static const QHash<QString, int> map{
        {QStringLiteral("ContactsFrm"), int(Right::Customer) | int(Right::Supplier)},
        {QStringLiteral("SalesOrderFrm"), int(Right::Sales)},
        {QStringLiteral("InvoiceFrm"), int(Right::Invoices)},
        {QStringLiteral("POMainFrm"), int(Right::Purchases)},
        // The sales order takes its units from the stock window, and booking in works on it too.
        {QStringLiteral("stockMainFrm"), int(Right::Stock) | int(Right::Sales) | int(Right::BookingIn)},
        {QStringLiteral("returnsFrm"), int(Right::Returns)},
        {QStringLiteral("creditsFrm"), int(Right::Credits)},
        {QStringLiteral("ReportBuilderFrm"), int(Right::Reports)},
        {QStringLiteral("DespatchFrm"), int(Right::Despatch)},
    };
    return map;
}

bool isShellWindow(const QString& w)
{
    return w == QLatin1String("MainMenuFrm") || w == QLatin1String("frmLogin") || w == QLatin1String("frmSplash")
        || w == QLatin1String("frmProgress");
}

}  // namespace

bool mayOpen(const QString& window, const Session& session, const std::function<bool()>& usersExist)
{
    if (isShellWindow(window))
        return true;
    if (window == QLatin1String("frmOptions"))
        return session.adminUser || (!session.loggedIn() && usersExist && !usersExist());
    if (!session.loggedIn())
        return false;
    const auto it = guarded().constFind(window);
    if (it == guarded().constEnd())
        return true;
    return (session.heldRights & *it) != 0;
}

}  // namespace rights
