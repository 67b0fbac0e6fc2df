// A contact looked up by name or by account number while the kept contacts are still being read
// is found through the index on the expression its statement compares, on a table just loaded
// that the planner has no statistics for as on one it has analysed.
#include "core/db/DataQueries.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace {

struct LookUp {
    const char* name;
    const NamedQuery& statement;
    const char* index;
    const char* asked;
};

const LookUp kLookUps[] = {
    {"ByName", q::ContactsNamed, "ix_contacts_name_trimmed", "BULK 1234"},
    {"ByNumber", q::ContactsNumbered, "ix_contacts_number_trimmed", "B1234"},
};

enum class Planner { JustLoaded, Analysed, NoTableScans };

class ContactLookUpPlan : public ::testing::TestWithParam<std::tuple<LookUp, Planner>> {
protected:
    TestDatabase t;

    // What the engine says it will do for the statement, every line of it.
    QString plan(const LookUp& lookUp)
    {
        const QString explain = t.isPostgres() ? QStringLiteral("EXPLAIN ") : QStringLiteral("EXPLAIN QUERY PLAN ");
        auto r = t->selectRaw(explain + lookUp.statement.text(t.engine()), {QString::fromLatin1(lookUp.asked)});
        EXPECT_TRUE(r.ok()) << (r ? "" : r.error().description.toStdString());
        QStringList lines;
        for (const auto& row : r ? r->rows : decltype(r->rows)())
            lines << row.value(row.size() - 1).toString();
        return lines.join(QLatin1Char('\n'));
    }
};

TEST_P(ContactLookUpPlan, FindsItsContactThroughTheIndexOnItsExpression)
{
    const auto& [lookUp, planner] = GetParam();
    // An office's contacts loaded at once, as an import or a first start on old books does.
    ASSERT_TRUE(t->execRaw(QStringLiteral(
                               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                               "INSERT INTO contacts (Account_No, Account_Name, Status) "
                               "SELECT 'B' || CAST(i AS TEXT), 'BULK ' || CAST(i AS TEXT), 'Customer' FROM n"))
                    .ok());
    if (planner == Planner::Analysed) {
        ASSERT_TRUE(t->execRaw(QStringLiteral("ANALYZE contacts")).ok());
    }
    if (planner == Planner::NoTableScans) {
        if (!t.isPostgres())
            GTEST_SKIP() << "SQLite has no switch to turn a table scan off";
        ASSERT_TRUE(t->execRaw(QStringLiteral("SET enable_seqscan = off")).ok());
    }
    const QString said = plan(lookUp);
    EXPECT_TRUE(said.contains(QLatin1String(lookUp.index))) << said.toStdString();
    if (!t.isPostgres()) {
        EXPECT_FALSE(said.contains(QLatin1String("SCAN c"))) << said.toStdString();
    }
    // And it finds the one contact asked for.
    auto found = t->select(lookUp.statement, {QString::fromLatin1(lookUp.asked)});
    ASSERT_TRUE(found.ok());
    ASSERT_EQ(found->rows.size(), 1);
    EXPECT_EQ(found->rows[0].value(4).toString(), QStringLiteral("B1234"));
}

INSTANTIATE_TEST_SUITE_P(
    LookUps, ContactLookUpPlan,
    ::testing::Combine(::testing::ValuesIn(kLookUps),
                       ::testing::Values(Planner::JustLoaded, Planner::Analysed, Planner::NoTableScans)),
    [](const ::testing::TestParamInfo<std::tuple<LookUp, Planner>>& info) {
        const Planner p = std::get<1>(info.param);
        return std::string(std::get<0>(info.param).name)
               + (p == Planner::JustLoaded ? "JustLoaded" : p == Planner::Analysed ? "Analysed" : "NoTableScans");
    });

}  // namespace
