// A statement text with nothing to run in it is the caller's mistake: both engines answer it with
// an error, and the connection goes on serving the next statement.
#include "core/db/Database.h"
#include "support/Rows.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

struct NothingToRun {
    const char* name;
    const char* sql;
};

void PrintTo(const NothingToRun& c, std::ostream* os) { *os << c.name; }

class EmptyStatement : public ::testing::TestWithParam<NothingToRun> {};

QString textOf(const NothingToRun& c) { return QString::fromUtf8(c.sql); }

void expectTheConnectionStillWorks(Database& db)
{
    auto r = db.selectRaw(QStringLiteral("SELECT 1 + 1"));
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    EXPECT_EQ(r->rows.at(0).at(0).toLongLong(), 2);
}

}  // namespace

TEST_P(EmptyStatement, IsAnErrorWhenSelected)
{
    TestDatabase t;
    auto r = t->selectRaw(textOf(GetParam()));
    ASSERT_FALSE(r.ok());
    EXPECT_FALSE(r.error().description.isEmpty());
    expectTheConnectionStillWorks(t.db());
}

TEST_P(EmptyStatement, IsAnErrorWhenRun)
{
    TestDatabase t;
    auto s = t->execRaw(textOf(GetParam()));
    ASSERT_FALSE(s.ok());
    EXPECT_FALSE(s.error().description.isEmpty());
    expectTheConnectionStillWorks(t.db());
}

// Inside a transaction the failed statement keeps the work from committing, as any failure does.
TEST_P(EmptyStatement, KeepsTheTransactionItRanInFromCommitting)
{
    TestDatabase t;
    Transaction tx(t.db());
    ASSERT_TRUE(tx.ok());
    Rows(t.db()).category("LAPTOP");
    EXPECT_FALSE(t->selectRaw(textOf(GetParam())).ok());
    EXPECT_FALSE(tx.commit().ok());
    auto n = t->selectRaw(QStringLiteral("SELECT count(*) FROM categories"));
    ASSERT_TRUE(n.ok()) << n.error().description.toStdString();
    EXPECT_EQ(n->rows.at(0).at(0).toLongLong(), 0);
}

INSTANTIATE_TEST_SUITE_P(Texts, EmptyStatement,
                         ::testing::Values(NothingToRun{"Empty", ""}, NothingToRun{"Blanks", "  \t\r\n  "},
                                           NothingToRun{"LoneSemicolon", " ; "},
                                           NothingToRun{"CommentOnly", "-- nothing here\n/* nor here */"}),
                         [](const ::testing::TestParamInfo<NothingToRun>& info) { return std::string(info.param.name); });
