// A unit an order billed after a return took it back at 0.00, whose later return is deleted once
// the order has billed it. U5 was sold to C3 on O3 and given back to C3 on its card. Return r1 of O
// took it back beside U0, at 0.00 since O never billed it, was credited, and U5 went back into stock
// from the credit note. Released LOST on its card, U5 came back on r2 of C3's O3, and the card's
// Restock put it back. O took it and billed it (50.00), so r2 was its last return when O billed it.
// r2 is then deleted. OBRIEN brings U5 back on a return of O: r1 took back none of O's billing of
// it, whatever became of r2, so it is booked, and the credit gives back what O billed.
#include "BilledAfterItsReturn.h"

#include "core/db/Schema.h"
#include "returns/rules/ReturnsList.h"
#include "returns/rules/TakenBack.h"
#include "support/SecondWorkstation.h"

namespace {

using namespace billedafter;

const QString kOther = QStringLiteral("C3");

// What r2 became before it was deleted, and whether a second workstation brings U5 back while it
// is being deleted.
enum class Later { Open, Completed };
enum class Workstations { One, TheBookingWaitsForTheDelete };

struct DeletedCase {
    const char* name;
    Later later;
    Workstations workstations;
};

class ReturnDeletedAfterTheBilling : public BilledAfterItsReturn, public ::testing::WithParamInterface<DeletedCase> {
protected:
    qint64 otherOrder = 0, laterReturn = 0;

    void SetUp() override
    {
        BilledAfterItsReturn::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        rows.contact(kOther, QStringLiteral("Customer"), {{"Balance", "0.00"}});
        // U5 sold to C3 on O3 and billed, then given back to C3 on its card.
        auto o = sales::createOrder(t.db(), user, QStringLiteral("T1"), kNow);
        ASSERT_TRUE(o.ok());
        otherOrder = *o;
        ASSERT_TRUE(sales::setCustomer(t.db(), user, otherOrder, kOther, {}, {}).ok());
        allocate("U5", otherOrder);
        despatchWith(handOver(otherOrder, kOther), {}, despatch::CompletionMode::Override);
        restockOnItsCard();
        releaseOnItsCard(QStringLiteral("BACK TO C3"));

        // r1 of O takes back U0 and U5, U5 at 0.00; credited, U5 back in stock from the note.
        auto booked = returnOfO(firstReturn, {QStringLiteral("U0"), QStringLiteral("U5")});
        ASSERT_TRUE(booked.ok() && booked->ok()) << (booked ? int(booked->refusal) : -1);
        ASSERT_EQ(money("SELECT Sales_Price FROM returned_items WHERE Return_No = ? AND Barcode_No = 'U5'", {firstReturn}),
                  "0.00");
        returnToStock(credit(firstReturn).creditNo, "U5");

        // Lost again, U5 comes back on r2 of C3's O3; the card puts it back.
        releaseOnItsCard(QStringLiteral("LOST"));
        auto onLater = returnOf(t.db(), laterReturn, {QStringLiteral("U5")}, {}, otherOrder, kOther);
        ASSERT_TRUE(onLater.ok() && onLater->ok()) << (onLater ? int(onLater->refusal) : -1);
        ASSERT_EQ(onLater->unit.salesOrderNo, otherOrder);
        restockOnItsCard();
        orderBillsU5();
    }

    // O's customer brings U5 back on a new return of O, on `db`.
    Result<returns::BookingCheck> bringU5Back(Database& db, qint64& returnNo)
    {
        return returnOf(db, returnNo, {QStringLiteral("U5")});
    }
};

TEST_P(ReturnDeletedAfterTheBilling, LeavesTheUnitReturnableOnTheOrderThatBilledIt)
{
    const DeletedCase& c = GetParam();
    if (c.later == Later::Completed) {
        auto done = returns::completeReturn(t.db(), user, laterReturn, std::nullopt);
        ASSERT_TRUE(done.ok() && *done == returns::Completion::Completed);
    }

    qint64 back = 0;
    std::optional<Result<returns::BookingCheck>> booked;
    if (c.workstations == Workstations::One) {
        ASSERT_TRUE(returns::deleteReturn(t.db(), user, laterReturn).ok());
        booked = bringU5Back(t.db(), back);
    } else {
        Transaction deleting(t.db());
        ASSERT_TRUE(deleting.ok());
        ASSERT_TRUE(returns::deleteReturn(t.db(), user, laterReturn).ok());
        ASSERT_TRUE(whileHolding(t.target(), deleting, [&](Database& db) { booked = bringU5Back(db, back); }));
    }
    EXPECT_EQ(number("SELECT COUNT(*) FROM return_s WHERE Return_No = ?", {laterReturn}), 0);

    ASSERT_TRUE(booked.has_value());
    ASSERT_TRUE(booked->ok()) << booked->error().description.toStdString();
    ASSERT_TRUE((*booked)->ok()) << returns::bookingMessage((*booked)->refusal).text.toStdString();
    EXPECT_EQ((*booked)->unit.salesOrderNo, order);
    EXPECT_EQ((*booked)->unit.returnedBefore, 0);

    const Money before = balance();
    const returns::CreditOutcome credited = credit(back);
    EXPECT_EQ(gives(credited), "50.00 + 10.00; U5 50.00; margin -10.00");
    EXPECT_EQ((MaybeMoney(balance()) - before)->toString2(), "60.00");

    // O billed U5 once, and that has come back.
    qint64 again = 0;
    auto refused = returnOfO(again, {QStringLiteral("U5")});
    ASSERT_TRUE(refused.ok()) << refused.error().description.toStdString();
    EXPECT_EQ(returns::bookingMessage(refused->refusal).text, "There are more items returned than items sold");
    EXPECT_EQ(number("SELECT COUNT(*) FROM returned_items WHERE Return_No = ?", {again}), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Returns, ReturnDeletedAfterTheBilling,
    ::testing::Values(DeletedCase{"LeftOpen", Later::Open, Workstations::One},
                      DeletedCase{"Completed", Later::Completed, Workstations::One},
                      DeletedCase{"LeftOpenWhileAnotherWorkstationBringsItBack", Later::Open,
                                  Workstations::TheBookingWaitsForTheDelete}),
    [](const ::testing::TestParamInfo<DeletedCase>& i) { return std::string(i.param.name); });

// Books of the version before, whose invoice rows name the return each unit was last booked onto
// when its sale billed it. Order 7 billed U0 before return 1 took it back, and U5 after return 1
// took it back at 0.00 and return 2 took it back once more; return 2 has been deleted since. Order
// 8 billed U7 after return 3 took it back, and order 9 billed U8, which return 3, named by its
// stock row, never held. Upgraded, each row knows the returned rows its sale billed after: return 1
// took back order 7's billing of U0 and none of U5.
TEST(ReturnsBeforeTheUpgrade, EachInvoiceRowKnowsTheReturnedRowsItsSaleBilledAfter)
{
    TestDatabase t(false);
    ASSERT_TRUE(schema::migrateTo(t.db(), 20).ok());
    Rows rows(t.db());
    rows.insert("return_s", {{"Return_No", 1}, {"Status", "Complete"}, {"Customer_No", "OBRIEN"}, {"Sales_Order_No", 7}});
    rows.insert("return_s", {{"Return_No", 3}, {"Status", "Pending"}, {"Customer_No", "C3"}, {"Sales_Order_No", 8}});
    rows.insert("returned_items", {{"id", 1}, {"Return_No", 1}, {"Barcode_No", "U0"}, {"Quantity", 1}});
    rows.insert("returned_items", {{"id", 2}, {"Return_No", 1}, {"Barcode_No", "U5"}, {"Quantity", 1}});
    rows.insert("returned_items", {{"id", 4}, {"Return_No", 3}, {"Barcode_No", "U7"}, {"Quantity", 1}});
    const struct {
        qint64 order;
        const char* barcode;
        QVariant named;           // the return the invoice row names
        const char* billedAfter;  // the returned row it knows once upgraded
    } billed[] = {{7, "U0", QVariant(), "-"}, {7, "U5", 2, "2"}, {8, "U7", 3, "4"}, {9, "U8", 3, "-"}};
    for (const auto& b : billed)
        rows.insert("invoice_items", {{"Sales_Order_No", b.order}, {"Barcode_No", b.barcode}, {"Return_No", b.named},
                                      {"Quantity", 1}, {"Value", "50.00"}});

    ASSERT_TRUE(schema::migrate(t.db()).ok());
    for (const auto& b : billed) {
        auto r = t->selectRaw(QStringLiteral("SELECT Last_Returned_Row FROM invoice_items WHERE Sales_Order_No = ? "
                                             "AND Barcode_No = ?"),
                              {b.order, QLatin1String(b.barcode)});
        ASSERT_TRUE(r.ok() && !r->isEmpty()) << b.barcode;
        const QVariant row = r->rows[0][0];
        EXPECT_EQ(row.isNull() ? QStringLiteral("-") : row.toString(), b.billedAfter) << b.barcode;
    }
    EXPECT_TRUE(returns::tookBackFromItsSale(t.db(), 1, QStringLiteral("U0")).valueOr(false));
    EXPECT_FALSE(returns::tookBackFromItsSale(t.db(), 1, QStringLiteral("U5")).valueOr(true));
}

}  // namespace
