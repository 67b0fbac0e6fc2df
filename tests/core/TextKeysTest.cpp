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
    // Characters inside a key are part of it; so is a character at its end that a label shows.
    EXPECT_EQ(text::trimKey(QStringLiteral("AC ME\t01")), QStringLiteral("AC ME\t01"));
    EXPECT_EQ(text::trimKey(QStringLiteral("ACME01\u00AD-")), QStringLiteral("ACME01\u00AD-"));
    EXPECT_FALSE(text::trimKey(QString()).isNull());
    EXPECT_TRUE(text::sameKey(QStringLiteral("\tACME01 "), QStringLiteral("ACME01")));
    EXPECT_FALSE(text::sameKey(QStringLiteral("acme01"), QStringLiteral("ACME01")));
}

// The characters that show as nothing: a byte-order mark pasted out of a UTF-8 file or sent by a
// scanner, the zero-width space, non-joiner and joiner, and the word joiner.
const QString kMarks[] = {QStringLiteral("\uFEFF"), QStringLiteral("\u200B"), QStringLiteral("\u200C"),
                          QStringLiteral("\u200D"), QStringLiteral("\u2060")};

TEST(KeysCompared, AreTrimmedOfTheMarksThatShowAsNothingAndKeepThemInside)
{
    for (const QString& mark : kMarks) {
        const std::string at = QString::number(mark.front().unicode(), 16).toStdString();
        EXPECT_EQ(text::trimKey(mark + QStringLiteral("LAP-0001")), QStringLiteral("LAP-0001")) << at;
        EXPECT_EQ(text::trimKey(QStringLiteral("LAP-0001") + mark), QStringLiteral("LAP-0001")) << at;
        EXPECT_EQ(text::trimKey(mark + QStringLiteral(" LAP-0001\t") + mark + mark), QStringLiteral("LAP-0001")) << at;
        EXPECT_EQ(text::trimKey(mark), QString()) << at;
        EXPECT_FALSE(text::trimKey(mark).isNull()) << at;
        EXPECT_EQ(text::trimKey(QStringLiteral("LAP") + mark + QStringLiteral("0001")),
                  QStringLiteral("LAP") + mark + QStringLiteral("0001"))
            << at;
        EXPECT_TRUE(text::sameKey(mark + QStringLiteral("LAP-0001"), QStringLiteral("LAP-0001"))) << at;
    }
}

// The database takes a key the trim has made for the key itself, so a key that came with a mark
// finds the row of the key, as one that came with a blank does.
TEST(KeysCompared, WithAMarkAtEitherEndAreOneWithTheKeyOnBothEngines)
{
    TestDatabase t;
    for (const QString& mark : kMarks) {
        for (const QString& typed : {mark + QStringLiteral("lap-0001"), QStringLiteral("LAP-0001") + mark}) {
            auto same = textkeys::sameKeys(t.db(), typed, QStringLiteral("LAP-0001"));
            ASSERT_TRUE(same.ok()) << same.error().description.toStdString();
            EXPECT_TRUE(*same) << QString::number(mark.front().unicode(), 16).toStdString();
        }
    }
}

}  // namespace

// A statement trims a key by the characters keyEdgeCharacters() lists; they are the ones trimKey
// takes, none more and none fewer.
TEST(TextKeys, TheKeyEdgeCharactersAreTheOnesATrimTakes)
{
    const QString& edges = text::keyEdgeCharacters();
    for (char32_t c = 1; c <= 0xFFFF; ++c) {
        const QChar ch{char16_t(c)};
        ASSERT_EQ(edges.contains(ch), text::isKeyEdge(ch)) << "U+" << std::hex << unsigned(c);
    }
}
