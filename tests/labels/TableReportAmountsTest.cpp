// The report builder's condition on an amount, typed in the user's form, finds the same rows on
// either engine: compared as an amount with =, <, > and <>, and with LIKE ("*" and "%" for any
// run of characters) matched against the amount as the file writes it in the user's locale
// ("500,00" in German). The lines' costs as written in English: A 500.00, B 1500.50, C 12.50,
// D -50.00, E 1.00 (1.005, whose half cent goes down).
#include "labels/rules/TableReport.h"
#include "support/AmountLines.h"
#include "support/Rows.h"
#include "support/TestDatabase.h"

#include <QMap>
#include <gtest/gtest.h>

using namespace tablereport;

namespace {

class ReportOnAmounts : public ::testing::TestWithParam<AmountCondition> {};

TEST_P(ReportOnAmounts, FindsTheSameRowsOnEitherEngine)
{
    const AmountCondition& c = GetParam();
    TestDatabase t;
    Rows rows(t.db());
    const QMap<qint64, QString> letter = linesByCost(rows);

    const QLocale locale = c.german ? QLocale(QLocale::German, QLocale::Germany)
                                    : QLocale(QLocale::English, QLocale::UnitedKingdom);
    const QString caption = QStringLiteral("STOCK_BATCH");
    const QStringList offered = columns(t.db(), caption).value();
    const Query q = build(t.db(), caption, offered, {QStringLiteral("Batch_Code")},
                          {{QStringLiteral("Cost_Price"), QString::fromLatin1(c.op), QString::fromUtf8(c.value)}},
                          locale);
    ASSERT_FALSE(q.misfit) << q.misfit.description.toStdString();
    ASSERT_TRUE(q.refusal.isEmpty()) << q.refusal.toStdString();
    auto r = t->selectRaw(q.sql, q.params);
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    EXPECT_EQ(lettersOf(letter, *r), QString::fromLatin1(c.found));
}

INSTANTIATE_TEST_SUITE_P(
    Conditions, ReportOnAmounts,
    ::testing::Values(AmountCondition{"EqualsInEnglish", false, "=", "500.00", "A"},
                      AmountCondition{"EqualsInGerman", true, "=", "500,00", "A"},
                      AmountCondition{"GreaterGroupedInGerman", true, ">", "1.000,00", "B"},
                      AmountCondition{"LessGroupedInEnglish", false, "<", "1,000", "A,C,D,E"},
                      AmountCondition{"NotEqualNegativeInGerman", true, "<>", "-50", "A,B,C,E"},
                      // What the user's form cannot read is read with a decimal point.
                      AmountCondition{"APointInGerman", true, "=", "500.00", "A"},
                      AmountCondition{"LikeInEnglish", false, "LIKE", "500.00", "A"},
                      AmountCondition{"LikeWithAStarInEnglish", false, "LIKE", "500.00*", "A"},
                      AmountCondition{"LikeInGerman", true, "LIKE", "500,00", "A"},
                      AmountCondition{"LikeTheEnglishFormInGerman", true, "LIKE", "500.00*", ""},
                      AmountCondition{"LikeStarsAround", true, "LIKE", "*,5*", "B,C"},
                      AmountCondition{"LikeAPercent", false, "LIKE", "%.50", "B,C"},
                      AmountCondition{"LikeAHalfCentAsWritten", true, "LIKE", "1,00", "E"},
                      AmountCondition{"LikeANegative", true, "LIKE", "-50*", "D"},
                      AmountCondition{"LikeTheStoredDigitsFindNothing", false, "LIKE", "500", ""},
                      AmountCondition{"LikeAStarFindsEvery", false, "LIKE", "*", "A,B,C,D,E"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
