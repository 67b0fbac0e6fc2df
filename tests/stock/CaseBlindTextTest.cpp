// Text compares without regard to case the same way on both engines: the searches find the same
// lines and the unique lists refuse the same duplicates, letters outside ASCII included.
#include "stock/rules/StockBrowser.h"
#include "support/Rows.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

struct CaseBlindCase {
    const char* name;
    const char* stored;
    const char* typed;
    bool same;      // "=" finds the stored text, and a unique list refuses the typed one
    bool contains;  // the quick search for the typed text finds the stored one
};

class CaseBlindText : public ::testing::TestWithParam<CaseBlindCase> {
protected:
    TestDatabase t;
    Rows rows{t.db()};

    int found(const stock::SearchStatement& s)
    {
        auto r = stock::runSearch(t.db(), s);
        EXPECT_TRUE(r.ok()) << r.error().description.toStdString();
        // A failed search gives -1, which matches neither of the expected counts; 0 would pass for
        // a search that finds nothing.
        return r ? r->size() : -1;
    }
};

TEST_P(CaseBlindText, FindsAndRefusesTheSameOnEveryEngine)
{
    const CaseBlindCase& c = GetParam();
    const QString stored = QString::fromUtf8(c.stored);
    const QString typed = QString::fromUtf8(c.typed);
    rows.stockLine({{"Manufacturer", stored}, {"Quantity_available", 1}});
    // A line that must not be found: a search that ignored the typed text would return 2 instead
    // of 1.
    rows.stockLine({{"Manufacturer", "SOMEONE ELSE"}, {"Quantity_available", 1}});

    const auto full = stock::SearchClass::Full;
    EXPECT_EQ(found(stock::filterSearch(full, true, {}, stock::FilterColumn::Manufacturer, typed)), c.same ? 1 : 0);
    const auto quick = stock::quickSearch(full, true, {}, QStringLiteral("Manufacturer"), typed);
    ASSERT_TRUE(quick.ok());
    EXPECT_EQ(found(quick.statement), c.contains ? 1 : 0);

    rows.category(stored);
    // Plain SQL, so the answer comes from the table's own unique rule and not from a check made
    // beforehand in the program.
    const auto again = t->selectRaw(QStringLiteral("INSERT INTO categories (category) VALUES (?)"), {typed});
    EXPECT_EQ(!again.ok(), c.same) << (again.ok() ? std::string("accepted") : again.error().description.toStdString());
    if (!again.ok()) {
        // Any other database error would also look like a refusal, so the kind is checked too.
        EXPECT_EQ(again.error().kind, DbError::Kind::UniqueViolation);
    }
}

// Letters are matched one to one. The sharp s equals itself in either spelling but never a double
// s, which full Unicode case folding would allow, and the final sigma stays apart from the
// ordinary one. Accents are kept: "écran" meets "ÉCRAN" but not "ECRAN". The part cases find their
// line by the quick search only, because the exact filter and the unique list compare whole texts.
INSTANTIATE_TEST_SUITE_P(
    Letters, CaseBlindText,
    ::testing::Values(CaseBlindCase{"Ascii", "Laptop", "LAPTOP", true, true},
                      CaseBlindCase{"AsciiPart", "Laptop", "APT", false, true},
                      CaseBlindCase{"AccentedLatin", "écran", "ÉCRAN", true, true},
                      CaseBlindCase{"AccentsStillCount", "écran", "ECRAN", false, false},
                      CaseBlindCase{"GreekPart", "ΩΜΕΓΑ", "μεγ", false, true},
                      CaseBlindCase{"GreekWhole", "ΩΜΕΓΑ", "ωμεγα", true, true},
                      CaseBlindCase{"Cyrillic", "Москва", "МОСКВА", true, true},
                      CaseBlindCase{"SharpSInBothCases", "STRAßE", "straße", true, true},
                      CaseBlindCase{"SharpSIsNoDoubleS", "STRASSE", "straße", false, false},
                      CaseBlindCase{"FinalSigmaIsItsOwnLetter", "ΟΔΟΣ", "οδος", false, false},
                      CaseBlindCase{"WildcardsAreLetters", "50%_OFF", "50%_off", true, true},
                      CaseBlindCase{"MixedScripts", "Dell Ünité Σ", "ünité σ", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
