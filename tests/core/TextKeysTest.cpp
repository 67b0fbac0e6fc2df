// Keys compared by the database: what the engine's text columns take for one key is one key here,
// on each engine by its own rules, where Qt's rules of letter case would answer otherwise.
#include "core/TextHelpers.h"
#include "core/db/TextKeys.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

struct KeysCase {
    const char* name;
    QStringList keys;
    QVector<int> onSQLite;  // for each key, the first key the engine takes for the same
    QVector<int> onPostgres;
};

class KeysCompared : public ::testing::TestWithParam<KeysCase> {};

TEST_P(KeysCompared, AreOneWhereTheDatabaseTakesThemForOne)
{
    TestDatabase t;
    auto first = textkeys::firstEqualKeys(t.db(), GetParam().keys);
    ASSERT_TRUE(first.ok()) << first.error().description.toStdString();
    EXPECT_EQ(*first, t.isPostgres() ? GetParam().onPostgres : GetParam().onSQLite);
}

INSTANTIATE_TEST_SUITE_P(
    Engines, KeysCompared,
    ::testing::Values(
        KeysCase{"None", {}, {}, {}},
        KeysCase{"LetterCaseAndNoTrimming",
                 {QStringLiteral("ACME01"), QStringLiteral("acme01"), QStringLiteral("ACME01 "),
                  QStringLiteral("Acme01")},
                 {0, 0, 2, 0},
                 {0, 0, 2, 0}},
        // PostgreSQL lower-cases "İ" to "i"; SQLite keeps it a letter of its own. "ı" is itself to both.
        KeysCase{"DottedAndDotlessI",
                 {QStringLiteral("IX01"), QStringLiteral("\u0130X01"), QStringLiteral("\u0131X01"),
                  QStringLiteral("ix01")},
                 {0, 1, 2, 0},
                 {0, 0, 2, 0}},
        // Qt's capitals make "STRASSE" of "straße" and "SX01" of "ſX01"; neither engine does.
        KeysCase{"SharpSAndLongS",
                 {QStringLiteral("STRASSE"), QStringLiteral("stra\u00DFe"), QStringLiteral("STRA\u00DFE"),
                  QStringLiteral("SX01"), QStringLiteral("\u017FX01")},
                 {0, 1, 1, 3, 4},
                 {0, 1, 1, 3, 4}},
        KeysCase{"KelvinSignAndSigmas",
                 {QStringLiteral("KX01"), QStringLiteral("\u212AX01"), QStringLiteral("\u03A3X01"),
                  QStringLiteral("\u03C3X01"), QStringLiteral("\u03C2X01")},
                 {0, 0, 2, 2, 4},
                 {0, 0, 2, 2, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeysCompared, AreTrimmedOfWhiteSpaceOfEveryKindAndKeepTheirLetters)
{
    for (const QString& blank : {QStringLiteral(" "), QStringLiteral("\t"), QStringLiteral("\n"),
                                 QStringLiteral("\r\n"), QStringLiteral("\u00A0"), QStringLiteral("\u2007"),
                                 QStringLiteral("\u3000")})
        EXPECT_EQ(text::trimKey(blank + QStringLiteral("acme01") + blank), QStringLiteral("acme01"))
            << int(blank.front().unicode());
    // Characters that are no white space are part of the key.
    EXPECT_EQ(text::trimKey(QStringLiteral("ACME01\u200B")), QStringLiteral("ACME01\u200B"));
    EXPECT_EQ(text::trimKey(QStringLiteral("AC ME\t01")), QStringLiteral("AC ME\t01"));
    EXPECT_FALSE(text::trimKey(QString()).isNull());
    EXPECT_TRUE(text::sameKey(QStringLiteral("\tACME01 "), QStringLiteral("ACME01")));
    EXPECT_FALSE(text::sameKey(QStringLiteral("acme01"), QStringLiteral("ACME01")));
}

}  // namespace
