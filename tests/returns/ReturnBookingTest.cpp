#include "core/Money.h"
#include "returns/ReturnRows.h"
#include "returns/rules/ReturnBooking.h"
#include "support/SecondWorkstation.h"
#include "support/TestDatabase.h"
#include "support/UserHolding.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

using returns::BookingRefusal;

class Booking : public ::testing::Test {
protected:
    TestDatabase t;
    Rows rows{t.db()};
    ReturnRows r{rows};
    const Session ann = userHolding(QStringLiteral("ANN"), int(Right::Returns));

    qint64 returnedCount(qint64 returnNo)
    {
        auto n = t->selectRaw("SELECT COUNT(*) FROM returned_items WHERE Return_No = ?", {returnNo});
        return n->rows[0][0].toLongLong();
    }
    QVariant header(qint64 returnNo, const char* column) { return rows.valueOf("return_s", "Return_No", returnNo, column); }
    QVariant released(qint64 id, const char* column) { return rows.valueOf("released_items", "id", id, column); }
    // Nothing of a booking on the return or the unit.
    void expectNothingWritten(qint64 returnNo, qint64 unit, const QVariant& headerCustomer = {})
    {
        EXPECT_EQ(returnedCount(returnNo), 0);
        EXPECT_TRUE(released(unit, "Return_No").isNull());
        EXPECT_EQ(header(returnNo, "Customer_No"), headerCustomer);
    }
};

// ---------------------------------------------------------------- the sale a unit belongs to

enum class ReturnOf { Nothing, ThisSale, AnotherSale, AnotherInvoiceOnly };

struct SaleCase {
    const char* name;
    bool unitCarriesInvoice;
    ReturnOf returnOf;
    BookingRefusal refusal;
};

class BookingAgainstTheSale : public Booking, public ::testing::WithParamInterface<SaleCase> {};

TEST_P(BookingAgainstTheSale, TakesAUnitOnlyAgainstItsOwnOrderAndInvoice)
{
    const SaleCase& c = GetParam();
    rows.contact("C1");
    const auto s = r.sale("C1");
    const auto other = r.sale("C2");
    const qint64 unit = r.sold(s, "U1", c.unitCarriesInvoice ? QVariantMap{{"Invoice_No", s.invoice}} : QVariantMap{});
    QVariantMap head;
    if (c.returnOf == ReturnOf::ThisSale)
        head = {{"Sales_Order_No", s.order}, {"Invoice_No", s.invoice}, {"Customer_No", "C1"}};
    else if (c.returnOf == ReturnOf::AnotherSale)
        head = {{"Sales_Order_No", other.order}, {"Invoice_No", other.invoice}, {"Customer_No", "C2"}};
    else if (c.returnOf == ReturnOf::AnotherInvoiceOnly)
        head = {{"Invoice_No", other.invoice}, {"Customer_No", "C2"}};
    const qint64 ret = r.pendingReturn(head);

    auto booked = returns::bookUnit(t.db(), ann, {ret, "U1", std::nullopt, ""});
    ASSERT_TRUE(booked.ok()) << booked.error().description.toStdString();
    EXPECT_EQ(booked->refusal, c.refusal);
    if (c.refusal != BookingRefusal::None) {
        expectNothingWritten(ret, unit, head.value("Customer_No"));
        return;
    }
    EXPECT_EQ(returnedCount(ret), 1);
    EXPECT_EQ(released(unit, "Return_No").toLongLong(), ret);
    EXPECT_EQ(header(ret, "Customer_No").toString(), "C1");
    EXPECT_EQ(header(ret, "Sales_Order_No").toLongLong(), s.order);
    EXPECT_EQ(header(ret, "Despatch_No").toLongLong(), s.despatch);
    EXPECT_EQ(header(ret, "Invoice_No").toLongLong(), s.invoice);
    EXPECT_EQ(booked->unit.salesPerson, "ANN");
}

INSTANTIATE_TEST_SUITE_P(
    Returns, BookingAgainstTheSale,
    ::testing::Values(SaleCase{"UnitWithoutInvoiceOnANewReturn", false, ReturnOf::Nothing, BookingRefusal::None},
                      SaleCase{"UnitWithInvoiceOnANewReturn", true, ReturnOf::Nothing, BookingRefusal::None},
                      SaleCase{"UnitWithoutInvoiceOfTheReturnsSale", false, ReturnOf::ThisSale, BookingRefusal::None},
                      SaleCase{"UnitWithTheReturnsInvoice", true, ReturnOf::ThisSale, BookingRefusal::None},
                      SaleCase{"UnitOfAnotherOrder", false, ReturnOf::AnotherSale, BookingRefusal::OtherSale},
                      SaleCase{"UnitWithInvoiceOfAnotherOrder", true, ReturnOf::AnotherSale, BookingRefusal::OtherSale},
                      SaleCase{"ReturnOnAnotherInvoiceOnly", false, ReturnOf::AnotherInvoiceOnly,
                               BookingRefusal::OtherSale}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- a sold unit of no sale

// U1's sold row names no sale: a version before this one sent it back to the customer that way
// after the unit card's Restock had taken it off its order, or it was released on its card. A sale
// whose invoice billed it to the return's customer is the sale it is booked against, with every
// test of that sale, and its row names that sale from then on; while the return names nobody, the
// customer is the one the unit's last return named (who had it back last), never another whose
// sale is newer, and anyone's only when no return ever named it. Else it is booked against the
// return's sale, which gives nothing back for it.
enum class BilledOn { Nothing, TheSale, AnotherCustomersSale, AnEarlierSaleAndTheSale, TheSaleThenAnotherCustomers };
enum class Onto { ANewReturn, TheSalesReturn, AnotherSalesReturn };
// The return that last took U1 back and gave it back repaired: none, C1's of the sale, or C2's.
enum class LastReturn { None, TheCustomers, AnotherCustomers };

struct NoSaleCase {
    const char* name;
    BilledOn billed;
    Onto onto;
    bool creditedBefore;  // an earlier return of the sale gave U1 back
    BookingRefusal refusal;
    const char* bookedOn;  // "sale", "other" or "-": the sale the row names afterwards
    const char* price;     // what it is taken back at
    LastReturn last = LastReturn::None;
};

class BookingAUnitOfNoSale : public Booking, public ::testing::WithParamInterface<NoSaleCase> {};

TEST_P(BookingAUnitOfNoSale, BooksItOnTheSaleThatBilledItToTheCustomer)
{
    const NoSaleCase& c = GetParam();
    rows.contact("C1");
    rows.contact("C2");
    const auto earlier = r.sale("C1");
    const auto s = r.sale("C1");
    const auto other = r.sale("C2");
    const auto more = r.sale("C1");  // another sale of C1's, which never sold U1
    const qint64 unit = r.sold(s, "U1", {{"Sales_Order_No", QVariant()}, {"Despatch_No", QVariant()}});
    if (c.billed == BilledOn::AnEarlierSaleAndTheSale)
        r.billed(earlier, "U1", "80.00");
    if (c.billed == BilledOn::TheSale || c.billed == BilledOn::AnEarlierSaleAndTheSale ||
        c.billed == BilledOn::TheSaleThenAnotherCustomers)
        r.billed(s, "U1", "100.00");
    if (c.billed == BilledOn::AnotherCustomersSale || c.billed == BilledOn::TheSaleThenAnotherCustomers)
        r.billed(other, "U1", "120.00");
    if (c.last != LastReturn::None) {
        const bool theirs = c.last == LastReturn::TheCustomers;
        const qint64 back = r.pendingReturn({{"Status", "Complete"},
                                             {"Sales_Order_No", theirs ? s.order : other.order},
                                             {"Customer_No", theirs ? "C1" : "C2"}});
        rows.insert("returned_items", {{"Return_No", back}, {"Barcode_No", "U1"}, {"Quantity", 1}, {"Status", "Repaired"}});
    }
    if (c.creditedBefore) {
        const qint64 back = r.pendingReturn({{"Status", "Complete"}, {"Sales_Order_No", s.order}, {"Customer_No", "C1"}});
        rows.insert("returned_items", {{"Return_No", back}, {"Barcode_No", "U1"}, {"Quantity", 1}});
        rows.insert("credits", {{"Return_No", back}, {"Status", "Complete"}, {"Sales_Order_No", s.order}});
    }
    QVariantMap head;
    if (c.onto == Onto::TheSalesReturn)
        head = {{"Sales_Order_No", s.order}, {"Invoice_No", s.invoice}, {"Customer_No", "C1"}};
    else if (c.onto == Onto::AnotherSalesReturn)
        head = {{"Sales_Order_No", more.order}, {"Invoice_No", more.invoice}, {"Customer_No", "C1"}};
    const qint64 ret = r.pendingReturn(head);

    auto booked = returns::bookUnit(t.db(), ann, {ret, "U1", std::nullopt, ""});
    ASSERT_TRUE(booked.ok()) << booked.error().description.toStdString();
    EXPECT_EQ(booked->refusal, c.refusal);
    const QString bookedOn = QLatin1String(c.bookedOn);
    const QVariant soldOn = released(unit, "Sales_Order_No");
    EXPECT_EQ(soldOn.isNull()                      ? QStringLiteral("-")
              : soldOn.toLongLong() == s.order     ? QStringLiteral("sale")
              : soldOn.toLongLong() == other.order ? QStringLiteral("other")
                                                   : soldOn.toString(),
              bookedOn);
    if (c.refusal != BookingRefusal::None) {
        expectNothingWritten(ret, unit, head.value("Customer_No"));
        return;
    }
    const qint64 bookedAgainst = bookedOn == "other"                                ? other.order
                                 : c.onto == Onto::TheSalesReturn || bookedOn == "sale" ? s.order
                                                                                        : more.order;
    EXPECT_EQ(header(ret, "Sales_Order_No").toLongLong(), bookedAgainst);
    EXPECT_EQ(header(ret, "Customer_No").toString(), bookedOn == "other" ? "C2" : "C1");
    auto price = t->selectRaw("SELECT Sales_Price FROM returned_items WHERE Return_No = ?", {ret});
    EXPECT_EQ(Money::fromVariant(price->value(0, "Sales_Price")).toString2(), c.price);
}

INSTANTIATE_TEST_SUITE_P(
    Returns, BookingAUnitOfNoSale,
    ::testing::Values(
        NoSaleCase{"BilledOnANewReturn", BilledOn::TheSale, Onto::ANewReturn, false, BookingRefusal::None, "sale",
                   "100.00"},
        NoSaleCase{"BilledOnThatSalesReturn", BilledOn::TheSale, Onto::TheSalesReturn, false, BookingRefusal::None,
                   "sale", "100.00"},
        NoSaleCase{"BilledOnAnotherSalesReturn", BilledOn::TheSale, Onto::AnotherSalesReturn, false,
                   BookingRefusal::OtherSale, "-", ""},
        NoSaleCase{"BilledAndCreditedBefore", BilledOn::TheSale, Onto::ANewReturn, true,
                   BookingRefusal::MoreThanSold, "-", ""},
        NoSaleCase{"BilledTwiceTakesTheLaterSale", BilledOn::AnEarlierSaleAndTheSale, Onto::ANewReturn, false,
                   BookingRefusal::None, "sale", "100.00"},
        // Billed to another customer, or never billed: the return's sale, which billed it nothing.
        NoSaleCase{"BilledToAnotherCustomerOnlyOnAReturnOfTheCustomer", BilledOn::AnotherCustomersSale,
                   Onto::AnotherSalesReturn, false, BookingRefusal::None, "-", "0.00"},
        NoSaleCase{"NeverBilledOnAReturnOfTheCustomer", BilledOn::Nothing, Onto::AnotherSalesReturn, false,
                   BookingRefusal::None, "-", "0.00"},
        NoSaleCase{"NeverBilledOnANewReturn", BilledOn::Nothing, Onto::ANewReturn, false, BookingRefusal::NoSalesOrder,
                   "-", ""},
        // Sold to C1, given back to C1 by their return, then billed to C2 on a newer sale (the
        // unit went to C2 and C1 had it back later): a return naming nobody books it on C1's sale.
        NoSaleCase{"GivenBackToTheCustomerAfterAnotherCustomersNewerSale", BilledOn::TheSaleThenAnotherCustomers,
                   Onto::ANewReturn, false, BookingRefusal::None, "sale", "100.00", LastReturn::TheCustomers},
        // Given back last by C2's return: C2's sale, although C1's is there too.
        NoSaleCase{"GivenBackLastToAnotherCustomer", BilledOn::TheSaleThenAnotherCustomers, Onto::ANewReturn, false,
                   BookingRefusal::None, "other", "120.00", LastReturn::AnotherCustomers},
        // No return ever named anyone: the newest sale that billed it, whoever's it is.
        NoSaleCase{"NoReturnNamedAnyoneTakesTheNewestSale", BilledOn::TheSaleThenAnotherCustomers, Onto::ANewReturn,
                   false, BookingRefusal::None, "other", "120.00"},
        // The last return named C1, whose sales never billed it: nobody else's sale is taken.
        NoSaleCase{"GivenBackToACustomerWhoseSaleNeverBilledIt", BilledOn::AnotherCustomersSale, Onto::ANewReturn,
                   false, BookingRefusal::NoSalesOrder, "-", "", LastReturn::TheCustomers}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- quantities

struct QuantityCase {
    const char* name;
    bool multiItem;
    qint64 sold;
    qint64 returnedEarlier;  // on a completed return of the same sale
    qint64 typed;
    BookingRefusal refusal;
    // What became of what the earlier return took back: the status it recorded (nullptr: none),
    // the state of the return despatch it went on (nullptr: none), and whether it was credited.
    const char* earlierStatus = nullptr;
    const char* earlierDespatch = nullptr;
    bool earlierCredited = false;
};

class BookingQuantity : public Booking, public ::testing::WithParamInterface<QuantityCase> {};

TEST_P(BookingQuantity, NeverReturnsMoreThanWasSoldAcrossTheSalesReturns)
{
    const QuantityCase& c = GetParam();
    rows.contact("C1");
    const auto s = r.sale("C1");
    const qint64 unit =
        r.sold(s, "MULTI-1", {{"Multi_Item", c.multiItem ? "TRUE" : "FALSE"}, {"Quantity", c.sold}});
    if (c.returnedEarlier > 0) {
        const qint64 earlier = r.pendingReturn({{"Status", "Complete"}, {"Sales_Order_No", s.order}});
        QVariantMap returned{{"Return_No", earlier}, {"Barcode_No", "MULTI-1"}, {"Quantity", c.returnedEarlier}};
        if (c.earlierStatus)
            returned.insert("Status", c.earlierStatus);
        if (c.earlierDespatch)
            returned.insert("Despatch_No", rows.insert("despatch", {{"Return_No", earlier}, {"Return", "TRUE"},
                                                                    {"Status", c.earlierDespatch}}));
        rows.insert("returned_items", returned);
        if (c.earlierCredited)
            rows.insert("credits", {{"Return_No", earlier}, {"Status", "Complete"}, {"Sales_Order_No", s.order}});
    }
    const qint64 ret = r.pendingReturn();

    auto booked = returns::bookUnit(t.db(), ann, {ret, "MULTI-1", c.typed, ""});
    ASSERT_TRUE(booked.ok()) << booked.error().description.toStdString();
    EXPECT_EQ(booked->refusal, c.refusal);
    if (c.refusal != BookingRefusal::None) {
        expectNothingWritten(ret, unit);
        return;
    }
    auto stored = t->selectRaw("SELECT Quantity FROM returned_items WHERE Return_No = ?", {ret});
    ASSERT_EQ(stored->size(), 1);
    EXPECT_EQ(stored->rows[0][0].toLongLong(), c.multiItem ? c.typed : c.sold);
}

INSTANTIATE_TEST_SUITE_P(
    Returns, BookingQuantity,
    ::testing::Values(QuantityCase{"ThreeOfFive", true, 5, 0, 3, BookingRefusal::None},
                      QuantityCase{"SevenOfFive", true, 5, 0, 7, BookingRefusal::MoreThanSold},
                      QuantityCase{"NoneOfFive", true, 5, 0, 0, BookingRefusal::ReturnedZero},
                      QuantityCase{"NegativeOfFive", true, 5, 0, -1, BookingRefusal::Negative},
                      QuantityCase{"OneOfNoneSold", true, 0, 0, 1, BookingRefusal::MoreThanSold},
                      QuantityCase{"NoneOfNoneSold", true, 0, 0, 0, BookingRefusal::SoldZero},
                      QuantityCase{"TheRestAfterAnEarlierReturn", true, 5, 4, 1, BookingRefusal::None},
                      QuantityCase{"MoreThanTheRestAfterAnEarlierReturn", true, 5, 4, 2, BookingRefusal::MoreThanSold},
                      QuantityCase{"SingleUnitReturnsWhatWasSold", false, 1, 0, 0, BookingRefusal::None},
                      QuantityCase{"SingleUnitAlreadyReturned", false, 1, 1, 0, BookingRefusal::MoreThanSold},
                      // What the customer holds again, and no credit gave back, comes back again.
                      QuantityCase{"AllAfterTwoWereRepairedForTheCustomer", true, 5, 2, 5, BookingRefusal::None,
                                   "Repaired"},
                      QuantityCase{"AllAfterTwoWentBackOnADespatch", true, 5, 2, 5, BookingRefusal::None,
                                   "Returned to Customer", "Complete"},
                      QuantityCase{"SingleUnitRepairedAndSentBack", false, 1, 1, 0, BookingRefusal::None,
                                   "Returned to Customer", "Complete"},
                      // What has not reached the customer, or was put back, is still returned.
                      QuantityCase{"NotTwoOnADespatchThatHasNotGone", true, 5, 2, 4, BookingRefusal::MoreThanSold,
                                   "Returned to Customer", "Pending"},
                      QuantityCase{"NotTwoBeingPickedToGoBack", true, 5, 2, 4, BookingRefusal::MoreThanSold, "Picked",
                                   "Pending"},
                      // Sent back by an earlier version, which kept no despatch on the returned row.
                      QuantityCase{"NotTwoSentBackOnADespatchNotKnown", true, 5, 2, 4, BookingRefusal::MoreThanSold,
                                   "Returned to Customer"},
                      QuantityCase{"NotTwoRestocked", true, 5, 2, 4, BookingRefusal::MoreThanSold, "Restocked"},
                      QuantityCase{"NotTwoSentToTheSupplier", true, 5, 2, 4, BookingRefusal::MoreThanSold,
                                   "Returned to Supplier"},
                      // A credit gave them back once: held again or not, they are not given back twice.
                      QuantityCase{"NotTwoCreditedThoughRepairedForTheCustomer", true, 5, 2, 4,
                                   BookingRefusal::MoreThanSold, "Repaired", nullptr, true},
                      QuantityCase{"TheRestAfterTwoCreditedAndSentBack", true, 5, 2, 3, BookingRefusal::None,
                                   "Returned to Customer", "Complete", true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the other refusals

TEST_F(Booking, AUnitAlreadyOnTheReturnIsFoundWhateverItsLetterCase)
{
    rows.contact("C1");
    const auto s = r.sale("C1");
    r.sold(s, "ab-12");
    const qint64 ret = r.pendingReturn();
    ASSERT_TRUE(returns::bookUnit(t.db(), ann, {ret, "ab-12", {}, ""})->ok());
    auto again = returns::checkBooking(t.db(), ret, " AB-12 ");
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->refusal, BookingRefusal::Duplicate);
    EXPECT_EQ(returns::bookingMessage(again->refusal).title, "Info");
}

TEST_F(Booking, AUnitOnAnotherOpenReturnOfTheSaleIsRefusedAndCanBeReturnedAgainAfterASecondSale)
{
    rows.contact("C1");
    const auto first = r.sale("C1");
    const qint64 unit = r.sold(first, "U1");
    const qint64 open = r.pendingReturn();
    ASSERT_TRUE(returns::bookUnit(t.db(), ann, {open, "U1", {}, ""})->ok());
    const qint64 ret = r.pendingReturn();
    auto refused = returns::bookUnit(t.db(), ann, {ret, "U1", {}, ""});
    ASSERT_TRUE(refused.ok());
    EXPECT_EQ(refused->refusal, BookingRefusal::OnOpenReturn);
    EXPECT_EQ(refused->otherReturnNo, open);
    EXPECT_EQ(returns::bookingMessage(refused->refusal, open).text,
              QStringLiteral("This unit is already booked on return %1, which is still open.").arg(open));

    // Restocked and sold again: the unit's new sale has had nothing back yet.
    t->selectRaw("UPDATE return_s SET Status = 'Complete' WHERE Return_No = ?", {open});
    t->selectRaw("DELETE FROM released_items WHERE id = ?", {unit});
    const auto second = r.sale("C1");
    r.sold(second, "U1");
    auto again = returns::bookUnit(t.db(), ann, {ret, "U1", {}, ""});
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->refusal, BookingRefusal::None);
    EXPECT_EQ(header(ret, "Sales_Order_No").toLongLong(), second.order);
}

TEST_F(Booking, UnsoldUnitsCompleteReturnsAndSalesWithoutAnOrderAreRefused)
{
    rows.contact("C1");
    const qint64 ret = r.pendingReturn();
    EXPECT_EQ(returns::bookUnit(t.db(), ann, {ret, "NOPE", {}, ""})->refusal, BookingRefusal::NotSold);

    const qint64 orphan = rows.releasedUnit(rows.stockLine(), {{"Barcode_No", "ORPHAN"}, {"Quantity", 1}});
    EXPECT_EQ(returns::bookUnit(t.db(), ann, {ret, "ORPHAN", {}, ""})->refusal, BookingRefusal::NoSalesOrder);
    expectNothingWritten(ret, orphan);

    const auto s = r.sale("C1");
    r.sold(s, "U1");
    const qint64 done = r.pendingReturn({{"Status", "Complete"}});
    EXPECT_EQ(returns::bookUnit(t.db(), ann, {done, "U1", {}, ""})->refusal, BookingRefusal::ReturnComplete);
    EXPECT_EQ(returns::bookUnit(t.db(), ann, {ret + 100, "U1", {}, ""})->refusal, BookingRefusal::ReturnMissing);
}

// ---------------------------------------------------------------- the fault report

TEST_F(Booking, AReportedFaultFollowsTheUnitsReportAndMarksItFaulty)
{
    rows.contact("C1");
    const auto s = r.sale("C1");
    const qint64 unit = r.sold(s, "U1", {{"Fault_Report", "SCRATCHED LID"}, {"Model_Name", " O'BRIEN 5 "}});
    const qint64 quiet = r.sold(s, "U2", {{"Fault_Report", "OLD"}});
    const qint64 ret = r.pendingReturn();
    ASSERT_TRUE(returns::bookUnit(t.db(), ann, {ret, "U1", {}, "NO POWER, it's dead"})->ok());
    ASSERT_TRUE(returns::bookUnit(t.db(), ann, {ret, "U2", {}, ""})->ok());

    EXPECT_EQ(released(unit, "Fault_Report").toString(), "SCRATCHED LIDNO POWER, it's dead");
    EXPECT_EQ(released(unit, "Condition").toString(), "FAULTY");
    EXPECT_EQ(released(quiet, "Fault_Report").toString(), "OLD");
    EXPECT_EQ(released(quiet, "Condition").toString(), "GOOD");
    EXPECT_EQ(released(quiet, "Return_No").toLongLong(), ret);
    auto stored = t->selectRaw("SELECT Fault_Report, Model_Name, Customer_No, Sales_Price, Batch_Code FROM returned_items "
                               "WHERE Return_No = ? ORDER BY id", {ret});
    ASSERT_EQ(stored->size(), 2);
    EXPECT_EQ(stored->text(0, "Fault_Report"), "SCRATCHED LIDNO POWER, it's dead");
    EXPECT_EQ(stored->text(0, "Model_Name"), "O'BRIEN 5");
    EXPECT_EQ(stored->text(0, "Customer_No"), "C1");
    EXPECT_EQ(stored->text(1, "Fault_Report"), "");
    EXPECT_FALSE(stored->value(0, "Batch_Code").isNull());
}

// ---------------------------------------------------------------- all or nothing

TEST_F(Booking, AFailureAfterTheHeaderAndTheUnitWereWrittenLeavesNothing)
{
    rows.contact("C1");
    const auto s = r.sale("C1");
    const qint64 unit = r.sold(s, "U1");
    const qint64 ret = r.pendingReturn();
    // The returned row cannot be written: the booking fails at its last step.
    ASSERT_TRUE(t->execRaw("ALTER TABLE returned_items DROP COLUMN Batch_Code").ok());
    auto other = t.openAnother();
    auto booked = returns::bookUnit(*other, ann, {ret, "U1", {}, "BROKEN"});
    EXPECT_FALSE(booked.ok());
    expectNothingWritten(ret, unit);
    EXPECT_EQ(released(unit, "Condition").toString(), "GOOD");
    EXPECT_TRUE(header(ret, "Sales_Order_No").isNull());
}

// ---------------------------------------------------------------- two workstations

TEST_F(Booking, TwoWorkstationsBookingTheSameUnitOntoTwoReturnsOfItsSaleHaveOneWinner)
{
    rows.contact("C1");
    const auto s = r.sale("C1");
    r.sold(s, "U1");
    const qint64 here = r.pendingReturn();
    const qint64 there = r.pendingReturn();
    auto other = t.openAnother();
    ASSERT_TRUE(other);
    // Both scan the unit and pass the checks before either books it.
    EXPECT_TRUE(returns::checkBooking(t.db(), here, "U1")->ok());
    EXPECT_TRUE(returns::checkBooking(*other, there, "U1")->ok());
    auto first = returns::bookUnit(t.db(), ann, {here, "U1", {}, ""});
    auto second = returns::bookUnit(*other, ann, {there, "U1", {}, ""});
    ASSERT_TRUE(first.ok() && second.ok()) << second.error().description.toStdString();
    EXPECT_EQ(first->refusal, BookingRefusal::None);
    EXPECT_EQ(second->refusal, BookingRefusal::OnOpenReturn);
    EXPECT_EQ(returnedCount(here) + returnedCount(there), 1);
}

// The customer sends back again a unit an earlier return repaired for them: two workstations book
// it onto two new returns at one moment. The second waits for the first, then finds it on the
// first's return, still open.
TEST_F(Booking, TwoWorkstationsBookingAUnitTheCustomerHoldsAgainHaveOneWinner)
{
    rows.contact("C1");
    const auto s = r.sale("C1");
    r.sold(s, "U1");
    const qint64 earlier = r.pendingReturn({{"Status", "Complete"}, {"Sales_Order_No", s.order}});
    rows.insert("returned_items",
                {{"Return_No", earlier}, {"Barcode_No", "U1"}, {"Quantity", 1}, {"Status", "Repaired"}});
    const qint64 here = r.pendingReturn();
    const qint64 there = r.pendingReturn();

    Transaction mine(t.db());
    ASSERT_TRUE(mine.ok());
    auto first = returns::bookUnit(t.db(), ann, {here, "U1", {}, ""});
    ASSERT_TRUE(first.ok()) << first.error().description.toStdString();
    ASSERT_EQ(first->refusal, BookingRefusal::None);
    std::optional<Result<returns::BookingCheck>> second;
    ASSERT_TRUE(whileHolding(t.target(), mine,
                             [&](Database& db) { second = returns::bookUnit(db, ann, {there, "U1", {}, ""}); }));

    ASSERT_TRUE(second.has_value() && second->ok()) << second->error().description.toStdString();
    EXPECT_EQ((*second)->refusal, BookingRefusal::OnOpenReturn);
    EXPECT_EQ((*second)->otherReturnNo, here);
    EXPECT_EQ(returnedCount(here), 1);
    EXPECT_EQ(returnedCount(there), 0);
}

TEST_F(Booking, TwoWorkstationsBookingTheSameUnitOntoOneReturnHaveOneWinner)
{
    rows.contact("C1");
    const auto s = r.sale("C1");
    r.sold(s, "U1");
    const qint64 ret = r.pendingReturn();
    auto other = t.openAnother();
    ASSERT_TRUE(other);
    EXPECT_TRUE(returns::checkBooking(t.db(), ret, "U1")->ok());
    EXPECT_TRUE(returns::checkBooking(*other, ret, "u1")->ok());
    EXPECT_EQ(returns::bookUnit(t.db(), ann, {ret, "U1", {}, ""})->refusal, BookingRefusal::None);
    EXPECT_EQ(returns::bookUnit(*other, ann, {ret, "u1", {}, ""})->refusal, BookingRefusal::Duplicate);
    EXPECT_EQ(returnedCount(ret), 1);
}

}  // namespace
