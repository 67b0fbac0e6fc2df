#include "core/Quantity.h"

#include <gtest/gtest.h>

namespace {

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
