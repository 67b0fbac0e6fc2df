/*
 * Feeds sales::computeTotals with order lines and pricing given as text and compares nine
 * resulting figures, as two-decimal text, with the expected strings. One parameterised test runs
 * the whole table, so a further case is just another TotalsCase row. A separate test covers an
 * amount too large to total, which must come back as no result.
 */
#include "sales/rules/OrderTotals.h"

#include <gtest/gtest.h>

namespace {

// The text must be a valid amount with a dot as decimal separator, because the parse result is
// dereferenced unchecked.
Money m(const char* text) { return *Money::parse(QString::fromLatin1(text), QLocale::c()); }

struct TotalsCase {
    const char* name;
    QVector<sales::TotalsLine> lines;
    const char* carriage;
    const char* rate;
    const char* payment;
    const char* percent;
    // net, sales VAT, carriage VAT, Surcharge box, surcharge VAT, surcharge with VAT, all VAT, gross, margin
    std::array<const char*, 9> expected;
};

class Totals : public ::testing::TestWithParam<TotalsCase> {};

TEST_P(Totals, AreExactToThePenny)
{
    const TotalsCase& c = GetParam();
    sales::TotalsInput in;
    in.lines = c.lines;
    in.carriage = m(c.carriage);
    in.salesRatePercent = in.carriageRatePercent = m(c.rate);
    in.paymentType = QString::fromLatin1(c.payment);
    in.surchargePercent = m(c.percent);
    const auto t = sales::computeTotals(in);
    ASSERT_TRUE(t);
    // The order must match the expected array, since the two are compared by position and a
    // failure names only the index, counted from 0.
    const std::array<Money, 9> got{t->net, t->salesVat, t->carriageVat, t->surchargeNet, t->surchargeVat,
                                   t->surchargeTotal, t->totalVat, t->gross, t->margin};
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i].toString2(), QString::fromLatin1(c.expected[i])) << "figure " << i;
}

// Net is 100 + 3 × 10 = 130 and cost 60 + 3 × 4 = 72, hence the margin of 58 expected below, which
// carriage and surcharge leave unchanged.
const QVector<sales::TotalsLine> kExample{{false, m("100"), m("60"), 1}, {true, m("10"), m("4"), 3}};

// By credit card the surcharge is 2 % of 168.00 (130 net, 26 VAT, 10 carriage, 2 carriage VAT), so
// 3.36; with its VAT of 0.59 it adds 3.95 to the gross. In HalfPennyGoesUp 17.5 % of 0.10 is
// 0.0175, which becomes 0.02; the negative case mirrors it.
INSTANTIATE_TEST_SUITE_P(
    Orders, Totals,
    ::testing::Values(
        TotalsCase{"WorkedExampleByCreditCard", kExample, "10", "20", "CREDIT CARD", "2",
                   {"130.00", "26.00", "2.00", "3.36", "0.59", "3.95", "28.59", "171.95", "58.00"}},
        TotalsCase{"WorkedExampleInCash", kExample, "10", "20", "CASH", "2",
                   {"130.00", "26.00", "2.00", "0.00", "0.00", "0.00", "28.00", "168.00", "58.00"}},
        TotalsCase{"DebitCardIsNotCharged", kExample, "10", "20", "Debit Card", "2",
                   {"130.00", "26.00", "2.00", "0.00", "0.00", "0.00", "28.00", "168.00", "58.00"}},
        TotalsCase{"CreditInAnyCaseIsCharged", kExample, "10", "20", "credit card", "2",
                   {"130.00", "26.00", "2.00", "3.36", "0.59", "3.95", "28.59", "171.95", "58.00"}},
        TotalsCase{"NoUnitsOnlyCarriage", {}, "10", "20", "CASH", "0",
                   {"0.00", "0.00", "2.00", "0.00", "0.00", "0.00", "2.00", "12.00", "0.00"}},
        TotalsCase{"EmptyPriceCountsNothing", {{false, Money(), Money(), 1}, {false, m("5"), m("1"), 1}}, "0", "20",
                   "CASH", "0", {"5.00", "1.00", "0.00", "0.00", "0.00", "0.00", "1.00", "6.00", "4.00"}},
        TotalsCase{"SeventeenAndAHalfOfAHundred", {{false, m("100"), m("0"), 1}}, "0", "17.5", "CASH", "0",
                   {"100.00", "17.50", "0.00", "0.00", "0.00", "0.00", "17.50", "117.50", "100.00"}},
        TotalsCase{"HalfPennyGoesUp", {{false, m("0.10"), m("0"), 1}}, "0", "17.5", "CASH", "0",
                   {"0.10", "0.02", "0.00", "0.00", "0.00", "0.00", "0.02", "0.12", "0.10"}},
        TotalsCase{"NegativeLineOfACredit", {{false, m("-0.10"), m("0"), 1}}, "0", "17.5", "CASH", "0",
                   {"-0.10", "-0.02", "0.00", "0.00", "0.00", "0.00", "-0.02", "-0.12", "-0.10"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Totals, AnAmountBeyondTheRangeGivesNoTotals)
{
    sales::TotalsInput in;
    // The price alone still fits a Money; only the product with the quantity, 199,999,999,998,
    // goes beyond the range.
    in.lines = {{true, *Money::fromInt(99'999'999'999), Money(), 2}};
    EXPECT_FALSE(sales::computeTotals(in));
}

}  // namespace
