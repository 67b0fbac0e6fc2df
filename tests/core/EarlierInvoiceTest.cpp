#include "core/db/EarlierInvoice.h"
#include "support/GtestQt.h"

#include <gtest/gtest.h>

namespace {

Money a(const char* text) { return *Money::parse(QLatin1String(text), QLocale::c()); }

struct SplitCase {
    const char* name;
    const char* billed;
    const char* rowsNet;
    const char* taxCode;  // the order's codes as last saved
    const char* carriageTaxCode;
    const char* carriage;
    const char* orderNet;  // the order's stored net and VAT
    const char* orderTax;
    // goods net, VAT, carriage, carriage VAT, surcharge, surcharge VAT; codes and rates
    const char* parts;
    const char* pricing;
    schema::SplitRule rule;
    const char* cardSurcharge = nullptr;  // per cent, paid by card
};

class SplitOfAnEarlierInvoice : public ::testing::TestWithParam<SplitCase> {};

// The settings list T0 at 0 %, T1 at 20 % and T5 at 5 %.
TEST_P(SplitOfAnEarlierInvoice, GivesThePartsOfWhatItBilledAndTheRateItBilledThemAt)
{
    const SplitCase& c = GetParam();
    schema::EarlierInvoice in;
    in.billed = a(c.billed);
    in.rowsNet = a(c.rowsNet);
    in.taxCode = QLatin1String(c.taxCode);
    in.carriageTaxCode = QLatin1String(c.carriageTaxCode);
    in.paymentType = c.cardSurcharge ? QStringLiteral("Credit Card") : QStringLiteral("Account");
    in.surchargePercent = c.cardSurcharge ? a(c.cardSurcharge) : Money();
    in.carriage = a(c.carriage);
    in.orderNet = a(c.orderNet);
    in.orderTax = a(c.orderTax);
    const auto s = schema::splitEarlierInvoice(in, {{"T0", a("0")}, {"T1", a("20")}, {"T5", a("5")}});
    QStringList parts;
    for (Money m : {s.goodsNet, s.goodsTax, s.carriageNet, s.carriageTax, s.surcharge, s.surchargeTax})
        parts << m.toString2();
    EXPECT_EQ(parts.join(' '), QLatin1String(c.parts));
    EXPECT_EQ(QStringLiteral("%1 %2 %3 %4").arg(s.taxCode, s.taxRate.toPlainText(), s.carriageTaxCode,
                                                s.carriageTaxRate.toPlainText()),
              QLatin1String(c.pricing));
    EXPECT_EQ(s.rule, c.rule);
    const MaybeMoney sum = MaybeMoney(s.goodsNet) + s.goodsTax + s.carriageNet + s.carriageTax + s.surcharge;
    EXPECT_EQ(sum, MaybeMoney(in.billed));
}

using R = schema::SplitRule;
INSTANTIATE_TEST_SUITE_P(
    Rules, SplitOfAnEarlierInvoice,
    ::testing::Values(
        // Billed at T1 (20 %), saved with T0 since: the order's codes no longer give what it billed.
        SplitCase{"CodesChangedSinceItBilled", "132.00", "100.00", "T0", "T0", "10.00", "100.00", "0.00",
                  "100.00 20.00 10.00 2.00 0.00 0.00", "T1 20 T1 20", R::OneRate},
        // Billed at 15 % before T1 was set to 20 %: goods and carriage share the order's code.
        SplitCase{"RateChangedSinceItBilled", "126.50", "100.00", "T1", "T1", "10.00", "100.00", "15.00",
                  "100.00 15.00 10.00 1.50 0.00 0.00", "T1 15 T1 15", R::OneRate},
        // Billed at T1 while it was 15 %, the goods saved with T0 since: 15 % is no code's rate now,
        // and the nearest that charges VAT is T1's, never T0 beside VAT.
        SplitCase{"RecodedAndRateChangedSince", "124.20", "100.00", "T0", "T1", "8.00", "100.00", "0.00",
                  "100.00 15.00 8.00 1.20 0.00 0.00", "T1 15 T1 15", R::OneRate},
        // One rate for both before a carriage code of its own: 16 % goods beside 5 % carriage
        // reproduce it too.
        SplitCase{"OneRateBeforeACarriageOnItsOwnCode", "126.50", "100.00", "T1", "T0", "10.00", "100.00", "20.00",
                  "100.00 15.00 10.00 1.50 0.00 0.00", "T1 15 T1 15", R::OneRate},
        // 2 % of 126.50 is 2.53, with 0.44 VAT at 17.5 %.
        SplitCase{"ByCardAtARateChangedSince", "129.47", "100.00", "T1", "T1", "10.00", "100.00", "20.00",
                  "100.00 15.00 10.00 1.50 2.97 0.44", "T1 15 T1 15", R::OneRate, "2"},
        // 0.09 VAT on 0.50 is every rate from 17 % to 18.9 %: the whole one nearest the middle.
        SplitCase{"SeveralRatesFit", "0.59", "0.50", "T1", "T1", "0", "0.50", "0.10",
                  "0.50 0.09 0.00 0.00 0.00 0.00", "T1 18 T1 18", R::OneRate},
        // Rows below nothing: the rates are tried one by one rather than by halving.
        SplitCase{"RowsBelowNothing", "-115.00", "-100.00", "T1", "T1", "0", "-100.00", "-15.00",
                  "-100.00 -15.00 0.00 0.00 0.00 0.00", "T1 15 T1 15", R::OneRate},
        // Nothing changed since it billed: the order's own codes, before one rate no code has
        // (one rate on both gives each too: 16 % 145.00, 15 % 431.24 and 9.19, 17 % 58.50).
        SplitCase{"CarriageOnACodeOfItsOwn", "130.00", "100.00", "T1", "T0", "10.00", "100.00", "20.00",
                  "100.00 20.00 10.00 0.00 0.00 0.00", "T1 20 T0 0", R::TwoRates},
        SplitCase{"ALeadWithItsCarriageAtNoTax", "145.00", "100.00", "T1", "T0", "25.00", "100.00", "20.00",
                  "100.00 20.00 25.00 0.00 0.00 0.00", "T1 20 T0 0", R::TwoRates},
        SplitCase{"ALaptopWithItsCarriageAtFivePerCent", "431.24", "249.99", "T1", "T5", "125.00", "249.99", "50.00",
                  "249.99 50.00 125.00 6.25 0.00 0.00", "T1 20 T5 5", R::TwoRates},
        SplitCase{"ACableWithItsCarriageAtNoTax", "9.19", "5.99", "T1", "T0", "2.00", "5.99", "1.20",
                  "5.99 1.20 2.00 0.00 0.00 0.00", "T1 20 T0 0", R::TwoRates},
        SplitCase{"GoodsWithTheirCarriageAtFivePerCent", "58.50", "40.00", "T1", "T5", "10.00", "40.00", "8.00",
                  "40.00 8.00 10.00 0.50 0.00 0.00", "T1 20 T5 5", R::TwoRates},
        // 5 % on both gives 4.20 too: the order's own codes go before any other listed rate.
        SplitCase{"OwnCodesBeforeAnotherListedRateForBoth", "4.20", "1.00", "T1", "T0", "3.00", "1.00", "0.20",
                  "1.00 0.20 3.00 0.00 0.00 0.00", "T1 20 T0 0", R::TwoRates},
        // Billed at T1 with its carriage at T5, saved with T0 since: two listed rates go before
        // the goods at 20.5 %, which no code has, with the carriage at its own code's none.
        SplitCase{"RecodedSinceItsCarriageBilledOnACodeOfItsOwn", "130.50", "100.00", "T0", "T0", "10.00", "100.00",
                  "0.00", "100.00 20.00 10.00 0.50 0.00 0.00", "T1 20 T5 5", R::TwoRates},
        // Billed at T1, saved with T5 since: 0.10 VAT on 0.50 is every rate from 19 % to 20.9 %,
        // of which T1's is listed.
        SplitCase{"TenPenceOnFiftyPence", "0.60", "0.50", "T5", "T5", "0", "0.50", "0.03",
                  "0.50 0.10 0.00 0.00 0.00 0.00", "T1 20 T1 20", R::OneRate},
        // Given its order's gross when billed figures were first kept; no rows of its own.
        SplitCase{"OrderFiguresAddUp", "60.00", "0", "T1", "T1", "0", "50.00", "10.00",
                  "50.00 10.00 0.00 0.00 0.00 0.00", "T1 20 T1 20", R::OrderFigures},
        // Nothing reproduces it: the carriage at the order's rate, the rest goods.
        SplitCase{"NothingAddsUp", "50.00", "0", "T1", "T1", "10.00", "70.00", "14.00",
                  "31.67 6.33 10.00 2.00 0.00 0.00", "T1 20 T1 20", R::Remainder}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

}  // namespace
