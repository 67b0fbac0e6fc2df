// A unit brought back on a return of an order before that order billed it, at 0.00, and billed by
// the order afterwards. Order O of OBRIEN bills U0 (100.00) on a part despatch; its remainder (U1)
// is given back and cancelled, so O is pending again. U5, released LOST on its card, comes back on a
// return beside U0 and is booked against O at 0.00: O never billed it. It is put back in stock, O
// takes it and bills it (50.00), and OBRIEN brings it back on a return of O: the earlier return
// took back none of O's billing of it, so this one is booked and credits what O billed.
#include "BilledAfterItsReturn.h"

namespace {

using namespace billedafter;

// U5 starts released LOST on its card.
class ReturnedBeforeItWasBilled : public BilledAfterItsReturn {
protected:
    void SetUp() override
    {
        BilledAfterItsReturn::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        releaseOnItsCard(QStringLiteral("LOST"));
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
