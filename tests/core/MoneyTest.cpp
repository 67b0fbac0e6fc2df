/*
 * Checks amounts of money held as whole ten-thousandths: rounding, reading and writing them as
 * text by locale, taking them from stored values, showing them in boxes and grids, and calculating
 * with them. Amounts reach from -99,999,999,999.9999 to 99,999,999,999.9999. Parsing and
 * arithmetic answer a result outside that range with an empty MaybeMoney, while a stored value
 * outside it is read as 0 and reported once the event loop runs. Tables of cases feed the
 * parameterised tests, and the expected amounts are themselves built by Money::parse through a
 * small helper.
 */
#include "core/Money.h"
#include "support/ScriptedUi.h"

#include <QCoreApplication>

#include <cmath>
#include <limits>
#include <gtest/gtest.h>

namespace {

// Reads in the C locale, so the point is the decimal sign whatever the machine is set to. The
// optional is dereferenced unchecked, so the text must be one that parse accepts.
Money m(const char* text) { return *Money::parse(QString::fromUtf8(text), QLocale::c()); }

// The case tables below keep pointers to these locales, so they have to live as long as the tests
// run.
const QLocale kEnglish(QLocale::English, QLocale::UnitedKingdom);
const QLocale kGerman(QLocale::German, QLocale::Germany);
const QLocale kFrench(QLocale::French, QLocale::France);
const QLocale kC = QLocale::c();

}  // namespace

// ---- the rounding routine

struct RoundCase {
    // Amounts are written as text because a double cannot hold a value such as 2.675 exactly, and
    // the case would then test another number.
    const char* value;
    int places;
    const char* expected;
};

class RoundCurrencyTest : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundCurrencyTest, MatchesTheSharedRoutine)
{
    const RoundCase& c = GetParam();
    // The function returns an optional. Comparing it with a plain Money also fails when it is
    // empty, so no separate check is needed.
    EXPECT_EQ(roundCurrency(m(c.value), c.places), m(c.expected)) << c.value;
}

// Halves go up, not away from zero: 0.125 gives 0.13, but -0.125 gives -0.12 and -2.5 gives -2.
// The odd one is 1.005, which gives 1.00 although 2.675 gives 2.68; a routine that rounded halves
// up in pure decimal arithmetic would return 1.01 and fail here.
INSTANTIATE_TEST_SUITE_P(Vectors, RoundCurrencyTest,
                         ::testing::Values(RoundCase{"2.675", 2, "2.68"}, RoundCase{"0.175", 2, "0.18"},
                                           RoundCase{"1.005", 2, "1.00"}, RoundCase{"10.175", 2, "10.18"},
                                           RoundCase{"0.125", 2, "0.13"}, RoundCase{"-0.125", 2, "-0.12"},
                                           RoundCase{"0.124", 2, "0.12"}, RoundCase{"-0.126", 2, "-0.13"},
                                           RoundCase{"2.5", 0, "3"}, RoundCase{"-2.5", 0, "-2"},
                                           RoundCase{"-2.6", 0, "-3"}, RoundCase{"0", 2, "0"}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(Money, TheTwoPlaceTextsRoundByTheSameRoutine)
{
    // -0.125 is an exact half: it goes up, to -0.12, in the texts as in roundCurrency.
    EXPECT_EQ(m("-0.125").toString2(), QStringLiteral("-0.12"));
    EXPECT_EQ(m("1.005").toGrouped(kEnglish), QStringLiteral("1.00"));
    // An amount that rounds to zero loses its sign: 0.00, not -0.00.
    EXPECT_EQ(m("-0.004").toString2(), QStringLiteral("0.00"));
    // Text with more than four decimals and doubles go through it too.
    EXPECT_EQ(m("0.00005"), m("0.0001"));
    // Halfway between -0.0001 and 0, so it goes up to 0. In the same way the double -2.50005 on
    // the next line goes up to -2.5 and not down to -2.5001.
    EXPECT_EQ(m("-0.00005"), Money());
    EXPECT_EQ(Money::fromDouble(-2.50005), m("-2.5"));
}

TEST(Money, RoundingAtTheEdgeOfTheRangeLeavesIt)
{
    // Two places would make this 100000000000.00, just past the largest amount, so the result is
    // empty. The next value ends in .9949, rounds down to .99 and stays inside.
    EXPECT_FALSE(roundCurrency(m("99999999999.9999"), 2).has_value());
    EXPECT_EQ(roundCurrency(m("99999999999.9949"), 2), m("99999999999.99"));
}

// ---- reading numeric text

struct ParseCase {
    const char* name;
    const char* text;
    const QLocale* locale;
    const char* expected;  // the amount in the C form; nullptr: refused
};

class MoneyParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(MoneyParse, ReadsNumericTextOrRefusesIt)
{
    const ParseCase& c = GetParam();
    const MaybeMoney got = Money::parse(QString::fromUtf8(c.text), *c.locale);
    // A null expected text means the input must be refused. The message dereferences got only when
    // the check has failed, which is when it holds a value. The return matters, since the lines
    // after it read c.expected.
    if (!c.expected) {
        EXPECT_FALSE(got.has_value()) << c.text << " read as " << got->toSqlText().toStdString();
        return;
    }
    ASSERT_TRUE(got.has_value()) << c.text;
    // Compared as SQL text, so a failure prints both amounts with their four decimals.
    EXPECT_EQ(got->toSqlText(), m(c.expected).toSqlText()) << c.text;
}

// A group separator must part groups of three and come before the decimal sign, so English refuses
// 12,5 instead of reading 125, while German reads it as 12.5 and refuses 12.5. The range is judged
// after rounding: 99999999999.99999 becomes 100000000000 and is refused. In ten-thousandths
// 922337203685477.5808 is 9223372036854775808, one more than a signed 64-bit number holds. A tiny
// exponent is no error: 1e-400 reads as 0.
INSTANTIATE_TEST_SUITE_P(
    Money, MoneyParse,
    ::testing::Values(
        ParseCase{"Plain", "1234.5", &kEnglish, "1234.5"},
        ParseCase{"BlanksAround", "  12  ", &kEnglish, "12"},
        ParseCase{"Negative", "-0.125", &kEnglish, "-0.125"},
        ParseCase{"PlusSign", "+7", &kEnglish, "7"},
        ParseCase{"NoWholePart", ".5", &kEnglish, "0.5"},
        ParseCase{"NoDecimals", "5.", &kEnglish, "5"},
        ParseCase{"Grouped", "1,234,567.891", &kEnglish, "1234567.891"},
        ParseCase{"Exponent", "1.5e3", &kEnglish, "1500"},
        ParseCase{"NegativeExponent", "125E-3", &kEnglish, "0.125"},
        ParseCase{"FifthDecimalRounds", "2.00005", &kEnglish, "2.0001"},
        ParseCase{"LargestAmount", "99,999,999,999.9999", &kEnglish, "99999999999.9999"},
        ParseCase{"LargestNegative", "-99999999999.9999", &kEnglish, "-99999999999.9999"},
        ParseCase{"TinyRoundsToZero", "1e-400", &kEnglish, "0"},
        ParseCase{"CommaIsNoDecimalInEnglish", "12,5", &kEnglish, nullptr},
        ParseCase{"GroupsOfOne", "1,2,3", &kEnglish, nullptr},
        ParseCase{"GroupAfterThePoint", "1.234,567", &kEnglish, nullptr},
        ParseCase{"FirstGroupTooLong", "1234,567", &kEnglish, nullptr},
        ParseCase{"LeadingSeparator", ",123", &kEnglish, nullptr},
        ParseCase{"TwoPoints", "1.2.3", &kEnglish, nullptr},
        ParseCase{"Letters", "12a", &kEnglish, nullptr},
        ParseCase{"Empty", "", &kEnglish, nullptr},
        ParseCase{"Blanks", "   ", &kEnglish, nullptr},
        ParseCase{"SignAlone", "-", &kEnglish, nullptr},
        ParseCase{"BlankAfterSign", "- 5", &kEnglish, nullptr},
        ParseCase{"ExponentWithoutDigits", "1e", &kEnglish, nullptr},
        ParseCase{"CurrencySign", "£12", &kEnglish, nullptr},
        ParseCase{"AboveTheRange", "100000000000", &kEnglish, nullptr},
        ParseCase{"RoundsAboveTheRange", "99999999999.99999", &kEnglish, nullptr},
        ParseCase{"BelowTheRange", "-100000000000", &kEnglish, nullptr},
        ParseCase{"PastSixtyFourBits", "922337203685477.5808", &kEnglish, nullptr},
        ParseCase{"HugeExponent", "1e20", &kEnglish, nullptr},
        ParseCase{"EndlessExponent", "1e99999999999999999999", &kEnglish, nullptr},
        ParseCase{"GermanDecimalComma", "12,5", &kGerman, "12.5"},
        ParseCase{"GermanGrouped", "1.234,5", &kGerman, "1234.5"},
        ParseCase{"GermanPointGroupsOnlyThrees", "12.5", &kGerman, nullptr},
        ParseCase{"FrenchBlankGroups", "1 234,5", &kFrench, "1234.5"},
        ParseCase{"CLocaleAsTheDatabaseWrites", "-12.5000", &kC, "-12.5"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Money, AStoredValueReadsExactlyAndOutOfRangeAsZero)
{
    // One unit is a ten-thousandth, so 12.5 is 125000 units.
    EXPECT_EQ(Money::fromVariant(QVariant(12.5)), Money::fromUnits(125000));
    EXPECT_EQ(Money::fromVariant(QVariant(QStringLiteral("99.9900"))), Money::fromUnits(999900));
    EXPECT_EQ(Money::fromVariant(QVariant(qint64(42))), Money::fromInt(42));
    // Null, text that is no number and a number beyond the range all read as 0, so the returned
    // amount does not tell them apart from a stored 0.
    EXPECT_EQ(Money::fromVariant(QVariant()), Money());
    EXPECT_EQ(Money::fromVariant(QVariant(QStringLiteral("junk"))), Money());
    EXPECT_EQ(Money::fromVariant(QVariant(1e20)), Money());
    // This number fits into 64 bits, but its count of ten-thousandths does not, so it has to give
    // 0 and not a wrapped product.
    EXPECT_EQ(Money::fromVariant(QVariant(qint64(9'000'000'000'000'000'000LL))), Money());
}

// A number no amount can hold is read as 0 and told as an error that names it: every number
// read in one turn of the event loop in one report, so a long list of them is one box.
TEST(Money, AStoredNumberBeyondTheRangeIsAnErrorThatNamesIt)
{
    ScriptedUi& ui = ScriptedUi::current();
    // Reads beyond the range in earlier tests may still be waiting to be reported. Running the
    // events first brings those boxes out and clear() then drops them; the other way round they
    // would turn up among the messages counted here.
    QCoreApplication::processEvents();
    ui.clear();
    EXPECT_EQ(Money::fromVariant(QVariant(QStringLiteral("124995000123.7451"))), Money());
    EXPECT_EQ(Money::fromVariant(QVariant(-124995000123.7451)), Money());
    EXPECT_EQ(Money::fromVariant(QVariant(qint64(100'000'000'000'000LL))), Money());
    // Text that is no number also reads as 0 but is not reported, which is why the message below
    // speaks of three amounts and not four.
    EXPECT_EQ(Money::fromVariant(QVariant(QStringLiteral("junk"))), Money());
    // Nothing is shown while the values are being read; the report waits for the event loop, which
    // lets it gather all three. It then names them in the order they were read.
    EXPECT_TRUE(ui.messages().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(ui.messages(),
              QStringList{QStringLiteral("Error in OrvantaBas.ReadAmount : 6 : Overflow: 3 amounts stored in the database "
                                         "are beyond the range of amounts (\u00B199,999,999,999.9999) and taken as 0.00: "
                                         "124995000123.7451, -124995000123.7451, 100000000000000")});

    // The next turn tells the next one, alone.
    Money::fromVariant(QVariant(QStringLiteral("-99999999999999.5")));
    QCoreApplication::processEvents();
    ASSERT_EQ(ui.messages().size(), 2);
    // A single amount is worded in the singular and without a count. It is at index 1 because the
    // first report is still in the list.
    EXPECT_TRUE(ui.messages()[1].contains(QStringLiteral(": an amount stored in the database is beyond")));
    EXPECT_TRUE(ui.messages()[1].endsWith(QStringLiteral(": -99999999999999.5")));
}

TEST(Money, FormsOfText)
{
    // toGrouped and toString2 round to two places, toSqlText writes all four, and toPlainText
    // drops the zeros at the end and a decimal sign left bare: 49.50 becomes 49.5 and 50 stays 50.
    EXPECT_EQ(m("1234.5").toGrouped(kEnglish), QStringLiteral("1,234.50"));
    EXPECT_EQ(m("-1234567.891").toGrouped(kGerman), QStringLiteral("-1.234.567,89"));
    EXPECT_EQ(m("0.5").toString2(), QStringLiteral("0.50"));
    EXPECT_EQ(m("1234.5").toString2(kGerman), QStringLiteral("1234,50"));
    EXPECT_EQ(m("12").toSqlText(), QStringLiteral("12.0000"));
    EXPECT_EQ(m("-99999999999.9999").toSqlText(), QStringLiteral("-99999999999.9999"));
    EXPECT_EQ(m("50").toPlainText(), QStringLiteral("50"));
    EXPECT_EQ(m("49.50").toPlainText(), QStringLiteral("49.5"));
    EXPECT_EQ(m("-0.0125").toPlainText(), QStringLiteral("-0.0125"));
    EXPECT_EQ(m("0").toPlainText(), QStringLiteral("0"));
    // What a price box shows, it reads back.
    for (const QLocale* l : {&kEnglish, &kGerman, &kFrench})
        EXPECT_EQ(Money::parse(m("-1234.5").toString2(*l), *l), m("-1234.5")) << l->name().toStdString();
}

// ---- the boxes

struct BoxCase {
    const char* name;
    const QLocale* locale;
    numbox::Form form;
    const char* amount;  // as the database keeps it
    // Used in both directions: the text the box must show, and then the input that must read back
    // as the amount.
    QString shown;
};
class BoxText : public ::testing::TestWithParam<BoxCase> {};

// Every form a box is filled in is read back to the same amount, in each locale.
TEST_P(BoxText, IsShownInTheLocaleAndReadBackToTheSameAmount)
{
    const BoxCase& c = GetParam();
    EXPECT_EQ(numbox::text(m(c.amount), c.form, *c.locale), c.shown);
    EXPECT_EQ(numbox::read(c.shown, *c.locale), m(c.amount));
}

INSTANTIATE_TEST_SUITE_P(
    Forms, BoxText,
    ::testing::Values(BoxCase{"EnglishTwoPlaces", &kEnglish, numbox::Form::TwoPlaces, "0", "0.00"},
                      BoxCase{"GermanTwoPlaces", &kGerman, numbox::Form::TwoPlaces, "0", "0,00"},
                      BoxCase{"GermanNegative", &kGerman, numbox::Form::TwoPlaces, "-20.5", "-20,50"},
                      BoxCase{"EnglishGrouped", &kEnglish, numbox::Form::Grouped, "-1234567.89", "-1,234,567.89"},
                      BoxCase{"GermanGrouped", &kGerman, numbox::Form::Grouped, "1234567.89", "1.234.567,89"},
                      BoxCase{"FrenchGrouped", &kFrench, numbox::Form::Grouped, "1234.5",
                              QStringLiteral("1\u202F234,50")},
                      BoxCase{"GermanPlain", &kGerman, numbox::Form::Plain, "23.50", "23,5"},
                      BoxCase{"FrenchPlainWhole", &kFrench, numbox::Form::Plain, "1198", "1198"},
                      BoxCase{"GermanOnePlace", &kGerman, numbox::Form::OnePlace, "63.5", "63,5"},
                      BoxCase{"EnglishOnePlaceZero", &kEnglish, numbox::Form::OnePlace, "0", "0.0"},
                      BoxCase{"LargestAmount", &kGerman, numbox::Form::Grouped, "99999999999.99",
                              "99.999.999.999,99"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BoxText, ANumberTheSettingsKeepWithAPointIsShownAndKeptAsTheBoxReadsIt)
{
    // The settings keep the point in every locale; fromStored turns it into the user's decimal
    // sign and toStored turns it back. They differ on text they cannot read: fromStored hands n/a
    // back unchanged, toStored gives an empty text.
    EXPECT_EQ(numbox::fromStored(QStringLiteral("2.5"), kGerman), QStringLiteral("2,5"));
    EXPECT_EQ(numbox::fromStored(QStringLiteral("17.5"), kEnglish), QStringLiteral("17.5"));
    EXPECT_EQ(numbox::fromStored(QStringLiteral("n/a"), kGerman), QStringLiteral("n/a"));
    EXPECT_EQ(numbox::toStored(QStringLiteral("2,5"), kGerman), QStringLiteral("2.5"));
    EXPECT_EQ(numbox::toStored(QStringLiteral("2,5"), kEnglish), QString());  // a comma groups thousands there
    EXPECT_FALSE(numbox::read(QStringLiteral("0.00"), kGerman));  // a point groups thousands in German
    EXPECT_FALSE(numbox::read(QStringLiteral("1e20"), kEnglish));  // beyond the range of amounts
}

// A grid shows the value the database gave as a totals box shows an amount, in the user's locale.
TEST(Money, GridFormatIsTheBoxesGroupedFormAndLeavesTextThatIsNoNumber)
{
    EXPECT_EQ(formatGridMoney(QStringLiteral("1234.5"), kEnglish), QStringLiteral("1,234.50"));
    EXPECT_EQ(formatGridMoney(QStringLiteral("-1234.5000"), kGerman), QStringLiteral("-1.234,50"));
    // Compared with the box's own text and not with a literal, so the grid and the box cannot
    // drift apart in the blank they put between thousands.
    EXPECT_EQ(formatGridMoney(QStringLiteral("1234.5"), kFrench), numbox::text(m("1234.5"), numbox::Form::Grouped, kFrench));
    EXPECT_EQ(numbox::read(formatGridMoney(QStringLiteral("1500.5"), kFrench), kFrench), m("1500.5"));
    // Text that is no number, and an empty text, come back as they were and do not turn into 0.00.
    EXPECT_EQ(formatGridMoney(QStringLiteral("n/a"), kGerman), QStringLiteral("n/a"));
    EXPECT_EQ(formatGridMoney(QString()), QString());
}

// ---- arithmetic

TEST(Money, ArithmeticIsExact)
{
    // A MaybeMoney, since each addition may leave the range and the next one has to accept its
    // result. In whole units ten times 0.10 is 10 x 1000 = 10000, exactly 1, where adding the
    // double 0.1 ten times ends just below 1.
    MaybeMoney total = Money();
    for (int i = 0; i < 10; ++i)
        total = total + m("0.10");
    EXPECT_EQ(total, Money::fromInt(1));
    EXPECT_EQ((m("19.99") * 3)->toString2(), QStringLiteral("59.97"));
    EXPECT_EQ(m("5") - m("7.5"), m("-2.5"));
    EXPECT_EQ(-m("2.5"), m("-2.5"));
}

struct OverflowCase {
    const char* name;
    // A plain function pointer, so the lambda of a case can capture nothing. The calculation runs
    // inside the test and not while the table is being built.
    MaybeMoney (*compute)();
};

class MoneyOverflow : public ::testing::TestWithParam<OverflowCase> {};

TEST_P(MoneyOverflow, IsReportedNotWrapped)
{
    EXPECT_FALSE(GetParam().compute().has_value());
}

// -2 times 50,000,000,000 is -100,000,000,000, which 64 bits would hold but the range does not. In
// the chain the first product is already empty, and the sum and the difference after it keep it
// empty. The conversions check too: 1e11 lies one ten-thousandth above the largest amount,
// kMaxUnits is the last count of units accepted, and neither NaN nor infinity gives an amount.
INSTANTIATE_TEST_SUITE_P(
    Money, MoneyOverflow,
    ::testing::Values(
        OverflowCase{"ProductLeavesTheRange", [] { return m("500000000000") * 100000; }},
        OverflowCase{"ProductPastSixtyFourBits", [] { return m("99999999999") * std::numeric_limits<qint64>::max(); }},
        OverflowCase{"ProductOfANegative", [] { return m("-2") * 50'000'000'000; }},
        OverflowCase{"Sum", [] { return m("99999999999.9999") + m("0.0001"); }},
        OverflowCase{"Difference", [] { return m("-99999999999.9999") - m("0.0001"); }},
        OverflowCase{"ChainCarriesTheFailure", [] { return (m("99999999999") * 2 + m("1")) - m("99999999999"); }},
        OverflowCase{"HugeDouble", [] { return Money::fromDouble(1e300); }},
        OverflowCase{"DoubleAboveTheRange", [] { return Money::fromDouble(1e11); }},
        OverflowCase{"NotANumber", [] { return Money::fromDouble(std::nan("")); }},
        OverflowCase{"Infinity", [] { return Money::fromDouble(-HUGE_VAL); }},
        OverflowCase{"Units", [] { return Money::fromUnits(Money::kMaxUnits + 1); }},
        OverflowCase{"WholeAmount", [] { return Money::fromInt(100'000'000'000); }}),
    [](const auto& info) { return std::string(info.param.name); });
