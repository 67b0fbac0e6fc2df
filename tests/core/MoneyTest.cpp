#include "core/Money.h"

#include <gtest/gtest.h>

struct RoundCase {
    const char* value;
    int places;
    const char* expected;
};

class RoundCurrencyTest : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundCurrencyTest, MatchesTheSharedRoutine)
{
    const RoundCase& c = GetParam();
    const Money v = *Money::parse(QString::fromLatin1(c.value));
    EXPECT_EQ(roundCurrency(v, c.places), *Money::parse(QString::fromLatin1(c.expected))) << c.value;
}

INSTANTIATE_TEST_SUITE_P(Vectors, RoundCurrencyTest,
                         ::testing::Values(RoundCase{"2.675", 2, "2.68"}, RoundCase{"0.175", 2, "0.18"},
                                           RoundCase{"1.005", 2, "1.00"}, RoundCase{"10.175", 2, "10.18"},
                                           RoundCase{"0.125", 2, "0.13"}, RoundCase{"-0.125", 2, "-0.12"},
                                           RoundCase{"0.124", 2, "0.12"}, RoundCase{"-0.126", 2, "-0.13"},
                                           RoundCase{"2.5", 0, "3"}, RoundCase{"-2.5", 0, "-2"},
                                           RoundCase{"-2.6", 0, "-3"}, RoundCase{"0", 2, "0"}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(Money, ParsesAndFormatsWithoutTheLocale)
{
    EXPECT_EQ(Money::parse(QStringLiteral("1,234.5"))->toGrouped(), QStringLiteral("1,234.50"));
    EXPECT_EQ(Money::parse(QStringLiteral("-1234567.891"))->toGrouped(), QStringLiteral("-1,234,567.89"));
    EXPECT_EQ(Money::parse(QStringLiteral("0.5"))->toString2(), QStringLiteral("0.50"));
    EXPECT_EQ(Money::parse(QStringLiteral("12"))->toSqlText(), QStringLiteral("12.0000"));
    EXPECT_FALSE(Money::parse(QStringLiteral("12a")).has_value());
    EXPECT_FALSE(Money::parse(QStringLiteral("")).has_value());
    EXPECT_EQ(Money::fromVariant(QVariant(12.5)), Money::fromUnits(125000));
    EXPECT_EQ(Money::fromVariant(QVariant(QStringLiteral("99.9900"))), Money::fromUnits(999900));
    EXPECT_EQ(Money::fromVariant(QVariant()), Money());
}

TEST(Money, GridFormatLeavesTextThatIsNoNumber)
{
    EXPECT_EQ(formatGridMoney(QStringLiteral("1234.5")), QStringLiteral("1,234.50"));
    EXPECT_EQ(formatGridMoney(QStringLiteral("n/a")), QStringLiteral("n/a"));
    EXPECT_EQ(formatGridMoney(QString()), QString());
}

TEST(Money, ArithmeticIsExact)
{
    Money total;
    for (int i = 0; i < 10; ++i)
        total += *Money::parse(QStringLiteral("0.10"));
    EXPECT_EQ(total, Money::fromInt(1));
    EXPECT_EQ((*Money::parse(QStringLiteral("19.99")) * 3).toString2(), QStringLiteral("59.97"));
}
