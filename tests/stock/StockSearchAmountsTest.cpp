// The advanced search on an amount, typed in the user's form, finds the same lines on either
// engine: compared as an amount with =, <, > and <>, and with LIKE matched against the amount as
// a box shows it in the user's locale ("500,00" in German). The lines' costs as shown in English:
// A 500.00, B 1500.50, C 12.50, D -50.00, E 1.00 (1.005, whose half cent goes down).
#include "stock/rules/StockBrowser.h"
#include "support/AmountLines.h"
#include "support/LocaleText.h"
#include "support/Rows.h"
#include "support/TestDatabase.h"

#include <QMap>
#include <gtest/gtest.h>

using namespace stock;

namespace {

class StockSearchOnAmounts : public ::testing::TestWithParam<AmountCondition> {};

TEST_P(StockSearchOnAmounts, FindsTheSameLinesOnEitherEngine)
{
    const AmountCondition& c = GetParam();
    TestDatabase t;
    Rows rows(t.db());
    const QMap<qint64, QString> letter = linesByCost(rows);

    LocaleScope user(c.german ? QLocale(QLocale::German, QLocale::Germany) : QLocale(QLocale::English, QLocale::UnitedKingdom));
    const BuiltSearch b = advancedSearch(SearchClass::Full, true, QString(),
                                         {{QStringLiteral("Cost_Price"), QString::fromLatin1(c.op),
                                           QString::fromUtf8(c.value)}});
    QString found;
    if (!b.ok()) {
        EXPECT_EQ(b.refusal.kind, SearchRefusal::Kind::NotANumber);
        found = QStringLiteral("!");
    } else {
        auto r = runSearch(t.db(), b.statement);
        ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
        found = lettersOf(letter, *r);
    }
    EXPECT_EQ(found, QString::fromLatin1(c.found));
}

INSTANTIATE_TEST_SUITE_P(
    Conditions, StockSearchOnAmounts,
    ::testing::Values(AmountCondition{"EqualsInEnglish", false, "=", "500.00", "A"},
                      AmountCondition{"EqualsInGerman", true, "=", "500,00", "A"},
                      AmountCondition{"GreaterGroupedInGerman", true, ">", "1.000,00", "B"},
                      AmountCondition{"LessGroupedInEnglish", false, "<", "1,000", "A,C,D,E"},
                      AmountCondition{"LessInGerman", true, "<", "12,50", "D,E"},
                      AmountCondition{"NotEqualInEnglish", false, "<>", "500", "B,C,D,E"},
                      AmountCondition{"NotEqualNegativeInGerman", true, "<>", "-50", "A,B,C,E"},
                      AmountCondition{"APointIsNoDecimalInGerman", true, "=", "500.00", "!"},
                      AmountCondition{"LikeInEnglish", false, "LIKE", "500.00", "A"},
                      AmountCondition{"LikeInGerman", true, "LIKE", "500,00", "A"},
                      AmountCondition{"LikeTheEnglishFormInGerman", true, "LIKE", "500.00", ""},
                      AmountCondition{"LikeTheCents", false, "LIKE", ".50", "B,C"},
                      AmountCondition{"LikeAHalfCentAsShown", true, "LIKE", "1,00", "E"},
                      AmountCondition{"LikeANegative", true, "LIKE", "-50", "D"},
                      AmountCondition{"LikeAStarAloneFindsEvery", true, "LIKE", "*", "A,B,C,D,E"},
                      AmountCondition{"LikeAStarAmongDigitsIsAStar", false, "LIKE", "500*", ""},
                      AmountCondition{"LikeAPercentIsAPercent", true, "LIKE", "%,5", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
