// A unit brought back on a return of an order before that order billed it, at 0.00, and billed by
// the order afterwards. Order O of OBRIEN bills U0 (100.00) on a part despatch; its remainder (U1)
// is given back and cancelled, so O is pending again. U5, released LOST on its card, comes back on a
// return beside U0 and is booked against O at 0.00: O never billed it. It is put back in stock, O
// takes it and bills it (50.00), and OBRIEN brings it back on a return of O: the earlier return
// took back none of O's billing of it, so this one is booked and credits what O billed.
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

namespace {

const QDateTime kNow(QDate(2026, 3, 2), QTime(10, 15));
const QDate kToday = kNow.date();
const QString kCustomer = QStringLiteral("OBRIEN");

// How the return that took U5 back at 0.00 puts it back in stock before O takes it.
enum class PutBack {
    FromTheCreditNote,  // credited at once, then the credit note's Return to Stock
    OnTheReturn,        // the returned-unit window's Repair and Restock; credited once O has billed U5
};

class ReturnedBeforeItWasBilled : public ::testing::Test {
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

        auto lost = stock::releaseUnit(t.db(), user, unitInStock("U5"), QStringLiteral("LOST"), QStringLiteral("GOOD"),
                                       false, stock::recountLine);
        ASSERT_TRUE(lost.ok()) << lost.error().description.toStdString();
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

    // The unit onto O at its own price.
    void allocate(const char* barcode)
    {
        const Money price = Money::fromVariant(value("SELECT Sales_Price FROM stock_items WHERE Barcode_No = ?",
                                                     {QLatin1String(barcode)}));
        auto r = sales::allocateUnit(t.db(), user, Right::Sales, order, QLatin1String(barcode), price);
        ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    }
    qint64 handOver()
    {
        auto r = sales::handOver(t.db(), user, order, orderbooks::onAccount(user), orderbooks::taxes(), kNow);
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

    // A new return of O by OBRIEN with `barcodes` booked on it, `fault` typed for each.
    Result<returns::BookingCheck> returnOfO(qint64& returnNo, const QStringList& barcodes, const QString& fault = {})
    {
        auto opened = returns::createReturn(t.db(), user, kNow);
        if (!opened)
            return opened.error();
        returnNo = *opened;
        returns::HeaderInput header;
        header.customerNo = kCustomer;
        header.salesOrderNo = order;
        if (auto saved = returns::saveHeader(t.db(), user, returnNo, header); !saved)
            return saved.error();
        Result<returns::BookingCheck> last = returns::BookingCheck{};
        for (const QString& barcode : barcodes) {
            last = returns::bookUnit(t.db(), user, {returnNo, barcode, std::nullopt, fault});
            if (!last || !last->ok())
                return last;
        }
        return last;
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
    Money balance() { return Money::fromVariant(value("SELECT Balance FROM contacts WHERE Account_No = ?", {kCustomer})); }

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

struct PutBackCase {
    const char* name;
    PutBack how;
};

class ReturnedBeforeItWasBilledPutBack : public ReturnedBeforeItWasBilled,
                                         public ::testing::WithParamInterface<PutBackCase> {};

TEST_P(ReturnedBeforeItWasBilledPutBack, TheOrderThatBilledItSinceTakesItBackAtWhatItBilled)
{
    QString firstCredit;
    upToTheSaleOfU5(GetParam().how, firstCredit);
    EXPECT_EQ(firstCredit, "100.00 + 20.00; U0 100.00, U5 0.00; margin -60.00")
        << "the first return gave nothing back for U5, and took back no sale of it";

    qint64 second = 0;
    auto booked = returnOfO(second, {QStringLiteral("U5")});
    ASSERT_TRUE(booked.ok()) << booked.error().description.toStdString();
    ASSERT_TRUE(booked->ok()) << returns::bookingMessage(booked->refusal).text.toStdString();
    EXPECT_EQ(booked->unit.salesOrderNo, order);
    EXPECT_EQ(booked->unit.returnedBefore, 0);

    const Money before = balance();
    const returns::CreditOutcome c = credit(second);
    EXPECT_EQ(gives(c), "50.00 + 10.00; U5 50.00; margin -10.00");
    EXPECT_EQ(c.gross.toString2(), "60.00");
    EXPECT_EQ((MaybeMoney(balance()) - before)->toString2(), "60.00");
}

INSTANTIATE_TEST_SUITE_P(Returns, ReturnedBeforeItWasBilledPutBack,
                         ::testing::Values(PutBackCase{"FromTheCreditNote", PutBack::FromTheCreditNote},
                                           PutBackCase{"OnTheReturnAndCreditedOnceBilled", PutBack::OnTheReturn}),
                         [](const ::testing::TestParamInfo<PutBackCase>& i) { return std::string(i.param.name); });

// The unit card puts U5 back in stock while the first return holds it with nothing recorded, and O
// bills it. That return, whichever window acts for it, leaves alone the unit O billed: what O's
// customer holds, the return never took back from O.
struct FirstReturnCase {
    const char* name;
    bool credited;  // the credit note's Return to Stock; else the open return's Repair and Restock
};

class FirstReturnAfterTheCard : public ReturnedBeforeItWasBilled,
                                public ::testing::WithParamInterface<FirstReturnCase> {};

TEST_P(FirstReturnAfterTheCard, LeavesTheUnitTheOrderBilledSince)
{
    auto booked = returnOfO(firstReturn, {QStringLiteral("U0"), QStringLiteral("U5")});
    ASSERT_TRUE(booked.ok() && booked->ok()) << (booked ? int(booked->refusal) : -1);
    const qint64 creditNo = GetParam().credited ? credit(firstReturn).creditNo : 0;
    auto back = stock::restockUnit(t.db(), user, number("SELECT id FROM released_items WHERE Barcode_No = 'U5'", {}),
                                   stock::recountLine);
    ASSERT_TRUE(back.ok() && back->outcome == stock::UnitChange::Done);
    orderBillsU5();

    if (GetParam().credited) {
        auto put = credit::returnCreditItem(t.db(), user, creditNo, QStringLiteral("U5"), false);
        ASSERT_TRUE(put.ok()) << put.error().description.toStdString();
        EXPECT_EQ(int(put->outcome), int(credit::StockAction::NotReleased));
    } else {
        returns::OutcomeRequest restock;
        restock.returnNo = firstReturn;
        restock.barcode = QStringLiteral("U5");
        restock.outcome = returns::Outcome::Restocked;
        restock.clock = [] { return kNow; };
        auto r = returns::recordOutcome(t.db(), user, restock);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().description, QStringLiteral("Item U5 has been sold on Sales Order %1 since, so it cannot be "
                                                        "dealt with on Return No %2.")
                                             .arg(order)
                                             .arg(firstReturn));
    }
    EXPECT_EQ(number("SELECT Sales_Order_No FROM released_items WHERE Barcode_No = 'U5'", {}), order);
    EXPECT_EQ(number("SELECT COUNT(*) FROM stock_items WHERE Barcode_No = 'U5'", {}), 0);
    EXPECT_EQ(text("SELECT Status FROM returned_items WHERE Return_No = ? AND Barcode_No = 'U5'", {firstReturn}), "");
}

INSTANTIATE_TEST_SUITE_P(Returns, FirstReturnAfterTheCard,
                         ::testing::Values(FirstReturnCase{"CreditNotesReturnToStock", true},
                                           FirstReturnCase{"ReturnedUnitsRestock", false}),
                         [](const ::testing::TestParamInfo<FirstReturnCase>& i) { return std::string(i.param.name); });

// The return of O's billing gave 50.00 back: U5 brought back on O once more, without O billing it
// again, is refused with nothing written.
TEST_F(ReturnedBeforeItWasBilled, ReturnedAgainWithoutBeingBilledAgainIsRefused)
{
    QString firstCredit;
    upToTheSaleOfU5(PutBack::FromTheCreditNote, firstCredit);
    qint64 second = 0;
    auto booked = returnOfO(second, {QStringLiteral("U5")});
    ASSERT_TRUE(booked.ok() && booked->ok()) << (booked ? int(booked->refusal) : -1);
    credit(second);

    qint64 third = 0;
    auto again = returnOfO(third, {QStringLiteral("U5")});
    ASSERT_TRUE(again.ok()) << again.error().description.toStdString();
    EXPECT_EQ(again->refusal, returns::BookingRefusal::MoreThanSold);
    EXPECT_EQ(returns::bookingMessage(again->refusal).text, "There are more items returned than items sold");
    EXPECT_EQ(number("SELECT COUNT(*) FROM returned_items WHERE Return_No = ?", {third}), 0);
    EXPECT_EQ(number("SELECT Return_No FROM released_items WHERE Barcode_No = 'U5'", {}), second);
}

// The first return found a fault on U5 before O sold it, and U5 went back into stock FAULTY: O
// sold it so. Brought back on O with no fault, it goes back as O sold it.
TEST_F(ReturnedBeforeItWasBilled, AFaultFoundBeforeTheOrderSoldItIsHowItSoldIt)
{
    auto booked = returnOfO(firstReturn, {QStringLiteral("U5")}, QStringLiteral("NO POWER"));
    ASSERT_TRUE(booked.ok() && booked->ok()) << (booked ? int(booked->refusal) : -1);
    returnToStock(credit(firstReturn).creditNo, "U5");
    ASSERT_EQ(text("SELECT Condition FROM stock_items WHERE Barcode_No = 'U5'", {}), "FAULTY");
    orderBillsU5();
    ASSERT_EQ(text("SELECT Condition FROM released_items WHERE Barcode_No = 'U5'", {}), "FAULTY");

    qint64 second = 0;
    auto again = returnOfO(second, {QStringLiteral("U5")});
    ASSERT_TRUE(again.ok() && again->ok()) << (again ? int(again->refusal) : -1);
    returnToStock(credit(second).creditNo, "U5");
    EXPECT_EQ(text("SELECT Condition FROM stock_items WHERE Barcode_No = 'U5'", {}), "FAULTY");
    EXPECT_EQ(countersOf(t.db(), line), "0/0/1") << "U5 counts as faulty on its line";
}

}  // namespace
