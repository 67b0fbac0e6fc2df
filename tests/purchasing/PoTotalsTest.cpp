/*
 * Checks the arithmetic of purchase order totals without a database. Each table row pairs a
 * TotalsInput with the five amounts expected from computeTotals, compared as two-decimal text.
 * Separate tests cover totals too large for Money and the payment types that allow a surcharge.
 */
#include "purchasing/rules/PoTotals.h"

#include <gtest/gtest.h>

namespace {

using purchasing::computeTotals;
using purchasing::TotalsInput;

// The text must be a valid amount with a decimal point, since the parse result is dereferenced
// unchecked.
Money m(const char* text) { return *Money::parse(QString::fromLatin1(text), QLocale::c()); }

struct TotalsCase {
    const char* name;
    TotalsInput in;
    const char *net, *tax, *carriageTax, *surcharge, *gross;
};

class PurchaseOrderTotals : public ::testing::TestWithParam<TotalsCase> {};

TEST_P(PurchaseOrderTotals, FollowTheLinesRatesCarriageAndSurcharge)
{
    const TotalsCase& c = GetParam();
    const auto t = computeTotals(c.in);
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->net.toString2(), c.net);
    EXPECT_EQ(t->tax.toString2(), c.tax);
    EXPECT_EQ(t->carriageTax.toString2(), c.carriageTax);
    EXPECT_EQ(t->surcharge.toString2(), c.surcharge);
    EXPECT_EQ(t->gross.toString2(), c.gross);
}

// Each input gives lines as quantity and price, then the VAT rate, carriage VAT rate, carriage,
// surcharge switch and surcharge percent. Prices are rounded first: 3 x 1.004 gives 3.00, not
// 3.01. Half pennies round up: 5% of 0.10 is 0.005, so 0.01. The surcharge is taken on everything
// else, VAT and carriage included: 2.5% of 129.25 is 3.23, making 132.48.
INSTANTIATE_TEST_SUITE_P(
    Orders, PurchaseOrderTotals,
    ::testing::Values(
        TotalsCase{"OneLineWithVat", {{{1000, m("1.00")}}, 17.5, 17.5, Money(), false, 0},
                   "1000.00", "175.00", "0.00", "0.00", "1175.00"},
        TotalsCase{"SurchargeOnTheVatInclusiveTotal", {{{1000, m("1.00")}}, 17.5, 17.5, Money(), true, 2},
                   "1000.00", "175.00", "0.00", "23.50", "1198.50"},
        TotalsCase{"CarriageVatWorkedOutEveryTime", {{{1, m("100")}}, 17.5, 17.5, m("10"), false, 0},
                   "100.00", "17.50", "1.75", "0.00", "129.25"},
        TotalsCase{"CarriageAndSurcharge", {{{1, m("100")}}, 17.5, 17.5, m("10"), true, 2.5},
                   "100.00", "17.50", "1.75", "3.23", "132.48"},
        TotalsCase{"PriceRoundedBeforeTheProduct", {{{3, m("1.004")}}, 0, 0, Money(), false, 0},
                   "3.00", "0.00", "0.00", "0.00", "3.00"},
        TotalsCase{"SeveralLinesAndHalfPennyVat", {{{3, m("19.99")}, {1, m("0.03")}}, 17.5, 5, m("0.10"), false, 0},
                   "60.00", "10.50", "0.01", "0.00", "70.61"},
        TotalsCase{"NoLinesLeavesOnlyTheCarriage", {{}, 17.5, 20, m("10"), false, 0},
                   "0.00", "0.00", "2.00", "0.00", "12.00"},
        TotalsCase{"SurchargeOfNothingAddsNothing", {{{1, m("50")}}, 0, 0, Money(), true, 0},
                   "50.00", "0.00", "0.00", "0.00", "50.00"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PurchaseOrderTotalsRange, TotalsBeyondMoneyAreNone)
{
    // A thousand million items at 1000.00 come to 10^12, which must give no totals at all instead
    // of a wrapped or cut-off figure.
    TotalsInput in{{{1'000'000'000, m("1000")}}, 17.5, 17.5, Money(), false, 0};
    EXPECT_FALSE(computeTotals(in).has_value());
}

TEST(PurchaseOrderSurcharge, OnlyCardPaymentsAllowOne)
{
    EXPECT_TRUE(purchasing::paymentAllowsSurcharge("Credit Card"));
    // Lower case on purpose: the payment type is matched whatever its case.
    EXPECT_TRUE(purchasing::paymentAllowsSurcharge("debit card"));
    EXPECT_FALSE(purchasing::paymentAllowsSurcharge("Cash"));
}

}  // namespace
