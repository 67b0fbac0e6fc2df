#pragma once

#include "core/Money.h"
#include "core/Session.h"
#include "core/db/Database.h"
#include "fulfilment/rules/DespatchCompletion.h"
#include "fulfilment/rules/DespatchItems.h"
#include "goodsin/rules/StockLineActions.h"
#include "sales/rules/SalesOrders.h"
#include "support/LocaleText.h"

#include <QStringList>
#include <gtest/gtest.h>

// OBRIEN's sales orders on account at T1 (20 %), without carriage, as the tests of what a pending
// order is worth make and read them.
namespace orderbooks {

inline const QDateTime kOrderTime(QDate(2026, 3, 2), QTime(10, 15));

inline sales::TaxTable taxes() { return sales::TaxTable{{"T1", *Money::fromInt(20)}}; }

// A new order of `seller` for OBRIEN.
inline qint64 newOrder(Database& db, const Session& seller)
{
    auto o = sales::createOrder(db, seller, QStringLiteral("T1"), kOrderTime);
    EXPECT_TRUE(o.ok());
    EXPECT_TRUE(sales::setCustomer(db, seller, *o, QStringLiteral("OBRIEN"), {}, {}).ok());
    return o.valueOr(0);
}

// The unit put on the order at 249.99 (a unit keeps a price it has).
inline void allocate(Database& db, const Session& seller, qint64 on, const char* barcode)
{
    auto r = sales::allocateUnit(db, seller, Right::Sales, on, QLatin1String(barcode), *Money::parse("249.99", QLocale::c()));
    EXPECT_TRUE(r.ok()) << r.error().description.toStdString();
}

// An order line of `quantity` BELKIN H2 cables of the line `cables` at `price` (English form),
// added at `at`; answers its barcode.
inline QString cableLine(Database& db, const Session& seller, qint64 cables, qint64 on, const char* price,
                         int quantity, const QDateTime& at = kOrderTime)
{
    goodsin::OrderLineEntry e;
    e.category = QStringLiteral("CABLES");
    e.manufacturer = QStringLiteral("BELKIN");
    e.model = QStringLiteral("H2");
    e.location = QStringLiteral("BIN 4");
    e.supplier = QStringLiteral("PARTS");
    e.sell = inLocale(price);
    e.cost = inLocale("4.50");
    auto r = goodsin::addLineToOrder(db, seller, Right::Sales, cables, e, quantity, on, at);
    EXPECT_TRUE(r.ok()) << r.error().description.toStdString();
    return r ? r->barcode : QString();
}

// The order's totals as its owner's window stores them.
inline void storeTotals(Database& db, const Session& seller, qint64 on)
{
    sales::Pricing p;
    p.taxCode = p.carriageTaxCode = QStringLiteral("T1");
    p.paymentType = QStringLiteral("Account");
    p.surchargePercent = Money();
    auto r = sales::storeTotals(db, seller, on, p, taxes());
    EXPECT_TRUE(r.ok()) << r.error().description.toStdString();
}

// The order handed over by its seller as its window hands it over: on account at T1, without
// carriage, for OBRIEN.
inline sales::HandOverInput onAccount(const Session& seller)
{
    sales::HandOverInput in;
    in.pricing.taxCode = in.pricing.carriageTaxCode = QStringLiteral("T1");
    in.pricing.paymentType = in.paymentType = QStringLiteral("Account");
    in.pricing.surchargePercent = Money();
    in.customerNo = QStringLiteral("OBRIEN");
    in.currency = QStringLiteral("GBP");
    in.salesPerson = seller.currentUser;
    in.defaultTaxCode = QStringLiteral("T1");
    return in;
}

// The despatch completed by `seller` in `mode` at `at`, the units `picked` (by their barcodes, in
// stock on it) scanned first; false, the failure reported, when it is refused.
inline bool completeDespatch(Database& db, const Session& seller, qint64 despatchNo, despatch::CompletionMode mode,
                             const QStringList& picked = {}, const QDateTime& at = kOrderTime)
{
    QList<qint64> ids;
    for (const QString& barcode : picked) {
        auto id = db.selectRaw(QStringLiteral("SELECT id FROM stock_items WHERE Barcode_No = ?"), {barcode});
        EXPECT_TRUE(id.ok() && !id->isEmpty()) << barcode.toStdString();
        if (id && !id->isEmpty())
            ids << id->rows[0][0].toLongLong();
    }
    if (!ids.isEmpty()) {
        auto marked = despatch::markPicked(db, seller, false, despatchNo, 0, ids);
        EXPECT_TRUE(marked.ok()) << marked.error().description.toStdString();
        if (!marked)
            return false;
    }
    despatch::CompletionRequest req;
    req.despatchNo = despatchNo;
    req.mode = mode;
    req.salesPerson = seller.currentUser;
    req.clock = [at] { return at; };
    auto r = despatch::completeDespatch(db, seller, req);
    EXPECT_TRUE(r.ok()) << r.error().description.toStdString();
    return r.ok();
}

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

}  // namespace orderbooks
