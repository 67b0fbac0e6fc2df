#pragma once

#include "core/Money.h"
#include "core/db/Database.h"

#include <QStringList>

// What a sales order on account at 20 % VAT, without carriage, is worth: as its row stores it and
// as its items make it.

// "Net VAT Gross" as the order's row stores them.
inline QString storedTotals(Database& db, qint64 orderNo)
{
    auto r = db.selectRaw(QStringLiteral("SELECT Net, Tax, Gross FROM sales_order WHERE Sales_Order_No = ?"), {orderNo});
    if (!r || r->isEmpty())
        return QStringLiteral("<no order>");
    return QStringList{Money::fromVariant(r->rows[0][0]).toString2(), Money::fromVariant(r->rows[0][1]).toString2(),
                       Money::fromVariant(r->rows[0][2]).toString2()}
        .join(' ');
}

// What the order's items make, worked out here: each price to two places times its quantity, 20 %
// VAT on the net, no carriage or surcharge.
inline QString totalsOfItsUnits(Database& db, qint64 orderNo)
{
    auto r = db.selectRaw(QStringLiteral("SELECT Sales_Price, Quantity, Multi_Item FROM stock_items WHERE Sales_Order_No = ?"),
                          {orderNo});
    if (!r)
        return QStringLiteral("<no items>");
    MaybeMoney net = Money();
    for (const auto& row : r->rows) {
        const bool multi = row[2].toString().trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
        net = net + roundCurrency(Money::fromVariant(row[0]), 2) * (multi ? row[1].toLongLong() : 1);
    }
    const MaybeMoney vat = moneyAtRate(*net, *Money::fromInt(20));
    return QStringList{net->toString2(), vat->toString2(), (net + vat)->toString2()}.join(' ');
}
