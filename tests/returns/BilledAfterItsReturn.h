// Order O of OBRIEN bills U0 (100.00) on a part despatch; its remainder (U1) is given back and
// cancelled, so O is pending again. U5 (50.00, cost 40.00) is in stock: a test takes it out on
// its card, brings it back on a return of O beside U0 (booked at 0.00, since O never billed it),
// puts it back and lets O bill it. The steps are the helpers below.
#pragma once

#include "fulfilment/rules/DespatchClaim.h"
#include "fulfilment/rules/DespatchCompletion.h"
#include "returns/rules/Credits.h"
#include "returns/rules/ReturnBooking.h"
#include "returns/rules/ReturnCredit.h"
#include "returns/rules/ReturnRecord.h"
#include "returns/rules/ReturnedUnit.h"
#include "stock/rules/StockCounters.h"
#include "stock/rules/UnitActions.h"
#include "support/OrderBooks.h"
#include "support/Rows.h"
#include "support/TestDatabase.h"
#include "support/UserHolding.h"

#include <gtest/gtest.h>

namespace billedafter {

inline const QDateTime kNow(QDate(2026, 3, 2), QTime(10, 15));
inline const QDate kToday = kNow.date();
inline const QString kCustomer = QStringLiteral("OBRIEN");

// How the return that took U5 back at 0.00 puts it back in stock before O takes it.
enum class PutBack {
    FromTheCreditNote,  // credited at once, then the credit note's Return to Stock
    OnTheReturn,        // the returned-unit window's Repair and Restock; credited once O has billed U5
};

class BilledAfterItsReturn : public ::testing::Test {
protected:
    TestDatabase t;
    Rows rows{t.db()};
    // An administrator holding every right, who sells, despatches, takes returns and credits them.
    const Session user = userHolding(QStringLiteral("BOSS"), 0xFFF, true);
    qint64 line = 0, order = 0, firstReturn = 0;

    void SetUp() override
    {
        rows.setting(QStringLiteral("Tax_Code"), QStringLiteral("T1"), QStringLiteral("20"));
        rows.contact(kCustomer, QStringLiteral("Customer"), {{"Balance", "0.00"}});
        line = rows.stockLine();
        for (const auto& [barcode, price] : {std::pair{"U0", "100.00"}, {"U1", "10.00"}, {"U5", "50.00"}})
            rows.unit(line, {{"Barcode_No", barcode}, {"Sales_Price", price}, {"Unit_Price", "40.00"},
                             {"Condition", "GOOD"}});
        ASSERT_TRUE(counters::checkItemQty(t.db(), line).ok());

        order = orderbooks::newOrder(t.db(), user);
        allocate("U0");
        allocate("U1");
        despatchWith(handOver(), {"U0"}, despatch::CompletionMode::PartDespatch);
        const qint64 remainder = number("SELECT Despatch_No FROM despatch WHERE Sales_Order_No = ? AND Status = 'Pending'",
                                        {order});
        ASSERT_TRUE(despatch::openDespatch(t.db(), user, remainder, kNow).ok());
        ASSERT_TRUE(despatch::releaseClaim(t.db(), user, remainder).ok());
        ASSERT_TRUE(despatch::cancelOrder(t.db(), user, remainder).ok());
        ASSERT_EQ(text("SELECT Status FROM sales_order WHERE Sales_Order_No = ?", {order}), "Pending");
    }

    QVariant value(const char* sql, const QVariantList& params)
    {
        auto r = t->selectRaw(QLatin1String(sql), params);
        EXPECT_TRUE(r.ok()) << sql;
        return r && !r->isEmpty() ? r->rows[0][0] : QVariant();
    }
    qint64 number(const char* sql, const QVariantList& params) { return value(sql, params).toLongLong(); }
    QString text(const char* sql, const QVariantList& params) { return value(sql, params).toString().trimmed(); }
    QString money(const char* sql, const QVariantList& params) { return Money::fromVariant(value(sql, params)).toString2(); }
    qint64 unitInStock(const char* barcode)
    {
        return number("SELECT id FROM stock_items WHERE Barcode_No = ?", {QLatin1String(barcode)});
    }

    // The unit onto the order (O unless named) at its own price.
    void allocate(const char* barcode, qint64 onto = 0)
    {
        const Money price = Money::fromVariant(value("SELECT Sales_Price FROM stock_items WHERE Barcode_No = ?",
                                                     {QLatin1String(barcode)}));
        auto r = sales::allocateUnit(t.db(), user, Right::Sales, onto ? onto : order, QLatin1String(barcode), price);
        ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    }
    // The order (O unless named) handed over on account for its customer; answers its despatch.
    qint64 handOver(qint64 of = 0, const QString& customer = kCustomer)
    {
        sales::HandOverInput in = orderbooks::onAccount(user);
        in.customerNo = customer;
        auto r = sales::handOver(t.db(), user, of ? of : order, in, orderbooks::taxes(), kNow);
        EXPECT_TRUE(r.ok()) << r.error().description.toStdString();
        return r ? r->despatchNo : 0;
    }
    void despatchWith(qint64 despatchNo, const QStringList& picked, despatch::CompletionMode mode)
    {
        ASSERT_TRUE(orderbooks::completeDespatch(t.db(), user, despatchNo, mode, picked, kNow));
    }
    // O takes U5 from stock and bills it.
    void orderBillsU5()
    {
        allocate("U5");
        despatchWith(handOver(), {}, despatch::CompletionMode::Override);
        ASSERT_EQ(money("SELECT Sales_Price FROM invoice_items WHERE Sales_Order_No = ? AND Barcode_No = 'U5'", {order}),
                  "50.00");
    }
    // U5 taken out of stock on its card, with `cause`.
    void releaseOnItsCard(const QString& cause)
    {
        auto r = stock::releaseUnit(t.db(), user, unitInStock("U5"), cause, QStringLiteral("GOOD"), false,
                                    stock::recountLine);
        ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
        ASSERT_EQ(int(r->outcome), int(stock::UnitChange::Done));
    }
    // The card's Restock of U5's newest released row.
    void restockOnItsCard()
    {
        auto r = stock::restockUnit(t.db(), user,
                                    number("SELECT id FROM released_items WHERE Barcode_No = 'U5' ORDER BY id DESC", {}),
                                    stock::recountLine);
        ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
        ASSERT_EQ(int(r->outcome), int(stock::UnitChange::Done));
    }

    // A new return of `customer`'s order `of` (O of OBRIEN unless named) with `barcodes` booked on
    // it, `fault` typed for each.
    Result<returns::BookingCheck> returnOf(Database& db, qint64& returnNo, const QStringList& barcodes,
                                           const QString& fault = {}, qint64 of = 0,
                                           const QString& customer = kCustomer)
    {
        auto opened = returns::createReturn(db, user, kNow);
        if (!opened)
            return opened.error();
        returnNo = *opened;
        returns::HeaderInput header;
        header.customerNo = customer;
        header.salesOrderNo = of ? of : order;
        if (auto saved = returns::saveHeader(db, user, returnNo, header); !saved)
            return saved.error();
        Result<returns::BookingCheck> last = returns::BookingCheck{};
        for (const QString& barcode : barcodes) {
            last = returns::bookUnit(db, user, {returnNo, barcode, std::nullopt, fault});
            if (!last || !last->ok())
                return last;
        }
        return last;
    }
    Result<returns::BookingCheck> returnOfO(qint64& returnNo, const QStringList& barcodes, const QString& fault = {})
    {
        return returnOf(t.db(), returnNo, barcodes, fault);
    }
    returns::CreditOutcome credit(qint64 returnNo)
    {
        auto c = returns::creditReturn(t.db(), user, orderbooks::taxes(), returnNo, std::nullopt, kToday);
        EXPECT_TRUE(c.ok()) << c.error().description.toStdString();
        EXPECT_TRUE(c && c->ok()) << (c ? int(c->refusal) : -1);
        return c.valueOr(returns::CreditOutcome{});
    }
    void returnToStock(qint64 creditNo, const char* barcode)
    {
        auto back = credit::returnCreditItem(t.db(), user, creditNo, QLatin1String(barcode), false);
        ASSERT_TRUE(back.ok()) << back.error().description.toStdString();
        ASSERT_EQ(int(back->outcome), int(credit::StockAction::Done));
    }
    void restockOnTheReturn(qint64 returnNo, const char* barcode)
    {
        returns::OutcomeRequest restock;
        restock.returnNo = returnNo;
        restock.barcode = QLatin1String(barcode);
        restock.outcome = returns::Outcome::Restocked;
        restock.clock = [] { return kNow; };
        auto r = returns::recordOutcome(t.db(), user, restock);
        ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    }
    // "net + VAT; barcode price, ...; margin M" of a credit note.
    QString gives(const returns::CreditOutcome& c)
    {
        QStringList lines;
        auto items = t->selectRaw(QStringLiteral("SELECT barcode_no, sales_price FROM credit_items WHERE credit_no = ? ORDER BY id"),
                                  {c.creditNo});
        EXPECT_TRUE(items.ok());
        if (items)
            for (const auto& row : items->rows)
                lines << row[0].toString().trimmed() + QLatin1Char(' ') + Money::fromVariant(row[1]).toString2();
        const Money margin = Money::fromVariant(value("SELECT Margin FROM credits WHERE Credit_No = ?", {c.creditNo}));
        return QStringLiteral("%1 + %2; %3; margin %4")
            .arg(c.net.toString2(), c.tax.toString2(), lines.join(QStringLiteral(", ")), margin.toString2());
    }
    Money balance(const QString& customer = kCustomer)
    {
        return Money::fromVariant(value("SELECT Balance FROM contacts WHERE Account_No = ?", {customer}));
    }

    // U5 comes back beside U0 at 0.00, goes back into stock as `how` says, and O bills it.
    void upToTheSaleOfU5(PutBack how, QString& firstCredit)
    {
        auto booked = returnOfO(firstReturn, {QStringLiteral("U0"), QStringLiteral("U5")});
        ASSERT_TRUE(booked.ok() && booked->ok()) << (booked ? int(booked->refusal) : -1);
        ASSERT_EQ(booked->unit.salesOrderNo, order) << "U5 of no sale is booked against the return's sale";
        ASSERT_EQ(money("SELECT Sales_Price FROM returned_items WHERE Return_No = ? AND Barcode_No = 'U5'", {firstReturn}),
                  "0.00");
        if (how == PutBack::FromTheCreditNote) {
            const returns::CreditOutcome c = credit(firstReturn);
            firstCredit = gives(c);
            returnToStock(c.creditNo, "U5");
            orderBillsU5();
        } else {
            restockOnTheReturn(firstReturn, "U5");
            orderBillsU5();
            firstCredit = gives(credit(firstReturn));
        }
    }
};

}  // namespace billedafter
