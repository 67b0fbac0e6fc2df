// Round trips of transaction work on PostgreSQL, counted on the wire: the control of nested work
// and the BEGIN travel with the next statement, and work that ran no statement sends nothing.
#include "core/db/Database.h"
#include "support/TestDatabase.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

void add(Database& db, const char* category)
{
    auto r = db.selectRaw(QStringLiteral("INSERT INTO categories (category) VALUES (?)"), {QString::fromLatin1(category)});
    EXPECT_TRUE(r.ok()) << r.error().description.toStdString();
}

struct WorkCase {
    const char* name;
    std::function<void(Database&)> work;
    int roundTrips;
    QStringList saved;
};

class TransactionRoundTrips : public testing::TestWithParam<WorkCase> {};

TEST_P(TransactionRoundTrips, NestedControlTravelsWithTheNextStatement)
{
    TestDatabase t;
    if (!t.isPostgres())
        GTEST_SKIP() << "SQLite has no wire";
    const WorkCase& c = GetParam();
    EXPECT_EQ(t->roundTrips([&] { c.work(t.db()); }), c.roundTrips);
    EXPECT_EQ(t->transactionDepth(), 0);
    auto r = t->selectRaw(QStringLiteral("SELECT category FROM categories ORDER BY category"));
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    QStringList saved;
    for (const auto& row : r->rows)
        saved << row[0].toString();
    EXPECT_EQ(saved, c.saved);
}

INSTANTIATE_TEST_SUITE_P(
    Work, TransactionRoundTrips,
    testing::Values(
        WorkCase{"NoStatementSendsNothing",
                 [](Database& db) {
                     Transaction tx(db);
                     {
                         Transaction inner(db);
                         EXPECT_TRUE(inner.commit().ok());
                     }
                     EXPECT_TRUE(tx.commit().ok());
                 },
                 0, {}},
        // BEGIN with the statement, then COMMIT.
        WorkCase{"OneStatement",
                 [](Database& db) {
                     Transaction tx(db);
                     add(db, "LAPTOP");
                     EXPECT_TRUE(tx.commit().ok());
                 },
                 2, {"LAPTOP"}},
        // BEGIN with the first statement, the savepoint with the second, its release with the COMMIT.
        WorkCase{"NestedLevels",
                 [](Database& db) {
                     Transaction tx(db);
                     add(db, "LAPTOP");
                     {
                         Transaction inner(db);
                         add(db, "PRINTER");
                         {
                             Transaction empty(db);
                             EXPECT_TRUE(empty.commit().ok());
                         }
                         EXPECT_TRUE(inner.commit().ok());
                     }
                     EXPECT_TRUE(tx.commit().ok());
                 },
                 3, {"LAPTOP", "PRINTER"}},
        // The nested work's rollback travels with the outer work's next statement.
        WorkCase{"NestedRollback",
                 [](Database& db) {
                     Transaction tx(db);
                     add(db, "LAPTOP");
                     {
                         Transaction inner(db);
                         add(db, "PRINTER");
                         inner.rollback();
                     }
                     add(db, "MONITOR");
                     EXPECT_TRUE(tx.commit().ok());
                 },
                 4, {"LAPTOP", "MONITOR"}},
        // The release held for the nested work is dropped, not sent ahead of the ROLLBACK.
        WorkCase{"RolledBack",
                 [](Database& db) {
                     Transaction tx(db);
                     add(db, "LAPTOP");
                     {
                         Transaction inner(db);
                         add(db, "PRINTER");
                         EXPECT_TRUE(inner.commit().ok());
                     }
                     tx.rollback();
                 },
                 3, {}}),
    [](const testing::TestParamInfo<WorkCase>& info) { return std::string(info.param.name); });

}  // namespace
