/*
 * Runs tables of typed texts through quantity::isBeyond, which tells whether a number is too large
 * for a count column, and quantity::readWhole, which gives a whole number or the reason there is
 * none. Each case carries the locale it is read in, so the same characters can have two outcomes.
 * The case's name becomes part of the test's name.
 */
#include "core/Quantity.h"

#include <gtest/gtest.h>

namespace {

// GoogleTest takes the name into the test's name, so it must be unique in its table and hold only
// letters, digits and underscores.
struct TypedCase {
    const char* name;
    const char* typed;
    QLocale::Language language;
    bool beyond;
};

class TypedQuantities : public ::testing::TestWithParam<TypedCase> {};

// What is too large for a count column is told apart from what is no number or an ordinary count,
// in the user's locale and plainly written.
TEST_P(TypedQuantities, AreBeyondTheCountColumnOnlyWhenTheirSizeIs)
{
    const TypedCase& c = GetParam();
    EXPECT_EQ(quantity::isBeyond(QString::fromUtf8(c.typed), QLocale(c.language)), c.beyond);
}

// The edge is 2147483647, the largest signed 32-bit number: it gives false and one more gives
// true. Size counts upwards only, so -99999999999 is not beyond. Twenty-three nines do not fit 64
// bits either, yet still count as a number that is too large.
INSTANTIATE_TEST_SUITE_P(
    Texts, TypedQuantities,
    ::testing::Values(TypedCase{"TheMostACountHolds", "2147483647", QLocale::English, false},
                      TypedCase{"OneMore", "2147483648", QLocale::English, true},
                      TypedCase{"ElevenNines", " 99999999999 ", QLocale::English, true},
                      TypedCase{"FarBelowNought", "-99999999999", QLocale::English, false},
                      TypedCase{"GroupedInGerman", "2.147.483.648", QLocale::German, true},
                      TypedCase{"GroupedInEnglish", "3,000,000,000", QLocale::English, true},
                      TypedCase{"BeyondEveryAmount", "99999999999999999999999", QLocale::English, true},
                      TypedCase{"AnExponent", "1e30", QLocale::English, true},
                      TypedCase{"AFractionWithin", "2.5", QLocale::English, false},
                      TypedCase{"AnOrdinaryCount", "12", QLocale::German, false},
                      TypedCase{"NoNumber", "lots", QLocale::English, false},
                      TypedCase{"Empty", "", QLocale::English, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

using Reading = quantity::TypedWhole::Reading;

struct LevelCase {
    const char* name;
    const char* typed;
    QLocale::Language language;
    Reading reading;
    // Compared only where a whole number is expected; the 0 in the other cases is a filler.
    qint64 value;
};

class TypedLevels : public ::testing::TestWithParam<LevelCase> {};

// A reorder level is the whole number typed, in the user's locale or plainly written; anything
// else is told, never read as the number at its start.
TEST_P(TypedLevels, AreReadWholeOrToldWhyNot)
{
    const LevelCase& c = GetParam();
    const quantity::TypedWhole read = quantity::readWhole(QString::fromUtf8(c.typed), QLocale(c.language));
    EXPECT_EQ(read.reading, c.reading);
    if (c.reading == Reading::Whole) {
        EXPECT_EQ(read.value, c.value);
    }
}

// The locale decides what a separator means: "1,000" is a thousand in English, but one with three
// decimals in German and so not whole, and "1.000" is the reverse. A zero fraction does not make a
// text whole. U+202F is the narrow space French groups digits with.
INSTANTIATE_TEST_SUITE_P(
    Texts, TypedLevels,
    ::testing::Values(LevelCase{"Plain", " 12 ", QLocale::English, Reading::Whole, 12},
                      LevelCase{"AThousandGroupedInGerman", "1.000", QLocale::German, Reading::Whole, 1000},
                      LevelCase{"AThousandGroupedInEnglish", "1,000", QLocale::English, Reading::Whole, 1000},
                      LevelCase{"AThousandGroupedInFrench", "1\u202f000", QLocale::French, Reading::Whole, 1000},
                      LevelCase{"ADecimalCommaInGerman", "1,000", QLocale::German, Reading::NotWhole, 0},
                      LevelCase{"APointInEnglish", "1.000", QLocale::English, Reading::NotWhole, 0},
                      LevelCase{"BelowNought", "-7", QLocale::German, Reading::Whole, -7},
                      LevelCase{"DigitsOfAnotherScript", "\u0661\u0662", QLocale::English, Reading::Whole, 12},
                      LevelCase{"FullWidthDigits", "\uff11\uff12", QLocale::German, Reading::Whole, 12},
                      LevelCase{"TheMostTheColumnHolds", "2147483647", QLocale::English, Reading::Whole, 2147483647},
                      LevelCase{"GroupedBeyondTheColumn", "2.147.483.648", QLocale::German, Reading::TooLarge, 0},
                      LevelCase{"AnExponent", "1e30", QLocale::German, Reading::TooLarge, 0},
                      LevelCase{"WordsAfterANumber", "12 units", QLocale::English, Reading::NotWhole, 0},
                      LevelCase{"NoNumber", "lots", QLocale::English, Reading::NotWhole, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
