// LIKE, upper() and lower() answer the same on both engines, letters outside ASCII included.
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

// One expression and its inputs; b is null when the statement has a single placeholder.
struct TextCase {
    const char* name;
    const char* sql;  // one value, on a citext value on PostgreSQL as the text columns are
    const char* a;
    const char* b;
    const char* expected;
};

// Holds no state; it only ties the parameter type to the test.
class UnicodeText : public ::testing::TestWithParam<TextCase> {};

TEST_P(UnicodeText, AnswersAsPostgreSqlDoes)
{
    const TextCase& c = GetParam();
    TestDatabase t;
    QVariantList params{QString::fromUtf8(c.a)};
    // The values bound must match the placeholders in number, so a null b adds none.
    if (c.b)
        params << QString::fromUtf8(c.b);
    auto r = t->selectRaw(QString::fromLatin1(c.sql), params);
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    // value(0) gives an empty value where a row or column is missing, so an empty answer fails the
    // comparison instead of reading out of range.
    EXPECT_EQ(r->rows.value(0).value(0).toString(), QString::fromUtf8(c.expected));
}

// The cast makes LIKE ignore letter case on PostgreSQL. The CASE turns the answer into the same
// words on both engines, and the doubled backslash reaches SQL as one.
#define ORV_LIKE "SELECT CASE WHEN CAST(? AS CITEXT) LIKE ? ESCAPE '\\' THEN 'yes' ELSE 'no' END"

// In "abcbdx" the pattern %b%d_ matches with "a" for the first %, "cb" for the second and "x" for
// the underscore; "abcbx" has no d to end on. "_εγ_" covers four letters and ΩΜΕΓΑ has five. Upper
// leaves ß as it is, and lower gives the last letter of ΟΔΟΣ as σ, not the word-final ς.
INSTANTIATE_TEST_SUITE_P(
    Engines, UnicodeText,
    ::testing::Values(TextCase{"LikeGreekAnywhere", ORV_LIKE, "ΩΜΕΓΑ", "%μεγ%", "yes"},
                      TextCase{"UnderscoreIsOneLetter", ORV_LIKE, "ΩΜΕΓΑ", "_μεγ_", "yes"},
                      TextCase{"UnderscoreIsNoTwoLetters", ORV_LIKE, "ΩΜΕΓΑ", "_εγ_", "no"},
                      TextCase{"PercentTriesEveryPlace", ORV_LIKE, "abcbdx", "%b%d_", "yes"},
                      TextCase{"PercentMustReachTheEnd", ORV_LIKE, "abcbx", "%b%d", "no"},
                      TextCase{"EscapedPercent", ORV_LIKE, "50%", "50\\%", "yes"},
                      TextCase{"EscapedPercentIsNoWildcard", ORV_LIKE, "500", "50\\%", "no"},
                      TextCase{"EscapedUnderscore", ORV_LIKE, "A_C", "a\\_c", "yes"},
                      TextCase{"EscapedUnderscoreIsNoWildcard", ORV_LIKE, "ABC", "a\\_c", "no"},
                      TextCase{"EmptyTextAndPercent", ORV_LIKE, "", "%", "yes"},
                      TextCase{"EmptyPattern", ORV_LIKE, "x", "", "no"},
                      TextCase{"AccentedPrefix", ORV_LIKE, "ÉCRAN", "é%", "yes"},
                      TextCase{"SharpSIsNoDoubleS", ORV_LIKE, "straße", "%SS%", "no"},
                      TextCase{"Upper", "SELECT upper(?)", "écran ωμεγα straße", nullptr, "ÉCRAN ΩΜΕΓΑ STRAßE"},
                      TextCase{"Lower", "SELECT lower(?)", "ÉCRAN ΟΔΟΣ Москва", nullptr, "écran οδοσ москва"}),
    [](const auto& info) { return std::string(info.param.name); });

#undef ORV_LIKE

}  // namespace
