// The statements a connection keeps prepared: bounded, and on PostgreSQL prepared once for the
// connection's life (one EXECUTE a run, no PREPARE or DEALLOCATE around it).
#include "core/db/DataQueries.h"
#include "core/db/Database.h"
#include "support/Rows.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

// Statements kept prepared on the server by this session. The count's first run makes room for
// itself; the second finds the one that made room let go.
qint64 preparedOnServer(Database& db)
{
    const QString sql = QStringLiteral("SELECT count(*) FROM pg_prepared_statements");
    db.selectRaw(sql);
    auto r = db.selectRaw(sql);
    return r ? r->rows[0][0].toLongLong() : -1;
}

}  // namespace

TEST(StatementCache, KeepsNoMoreThanItsBoundWhateverTheTexts)
{
    TestDatabase t;
    const int texts = Database::kStatementCacheSize + 40;
    for (int i = 0; i < texts; ++i) {
        // Texts of our own that differ by a constant: the worst a caller could do.
        auto r = t->selectRaw(QStringLiteral("SELECT CAST(? AS INTEGER) + %1").arg(i), {1});
        ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
        ASSERT_EQ(r->rows[0][0].toLongLong(), i + 1);
        EXPECT_LE(t->cachedStatementCount(), Database::kStatementCacheSize);
    }
    EXPECT_EQ(t->cachedStatementCount(), Database::kStatementCacheSize);
    if (t.isPostgres()) {
        // The statements that made room were let go on the server too (the count's own among the kept).
        EXPECT_LE(preparedOnServer(t.db()), Database::kStatementCacheSize);
    }
}

// A text made afresh for each run may land where an earlier one of the same length was kept: it
// still runs its own words.
TEST(StatementCache, EachTextRunsItsOwnWordsWhereverItIsKept)
{
    TestDatabase t;
    for (int i = 0; i < 40; ++i) {
        const int added = i % 3;
        auto r = t->selectRaw(QStringLiteral("SELECT CAST(? AS INTEGER) + %1").arg(added), {1});
        ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
        ASSERT_EQ(r->rows[0][0].toLongLong(), 1 + added) << "run " << i;
    }
}

TEST(StatementCache, TheMostRecentlyUsedStatementStays)
{
    TestDatabase t;
    if (!t.isPostgres())
        GTEST_SKIP() << "SQLite keeps no record of its prepared statements to look at";
    const QString kept = QStringLiteral("SELECT count(*) FROM categories WHERE category = ?");
    ASSERT_TRUE(t->selectRaw(kept, {QStringLiteral("LAPTOP")}).ok());
    for (int i = 0; i < Database::kStatementCacheSize * 2; ++i) {
        ASSERT_TRUE(t->selectRaw(QStringLiteral("SELECT CAST(? AS INTEGER) + %1").arg(i), {1}).ok());
        if (i % 16 == 0) {
            ASSERT_TRUE(t->selectRaw(kept, {QStringLiteral("LAPTOP")}).ok());
        }
    }
    auto r = t->selectRaw(QStringLiteral("SELECT count(*) FROM pg_prepared_statements WHERE statement LIKE ?"),
                          {QStringLiteral("%FROM categories WHERE category = $1%")});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->rows[0][0].toLongLong(), 1);
}

// A statement run again is one execution of the statement the server already holds.
TEST(StatementCache, PostgresPreparesAStatementOnceForTheConnection)
{
    TestDatabase t;
    if (!t.isPostgres())
        GTEST_SKIP() << "about the PostgreSQL server's prepared statements";
    Rows(t.db()).category("LAPTOP");
    const QString sql = QStringLiteral("SELECT count(*) FROM categories WHERE category = ?");
    for (const char* c : {"LAPTOP", "PRINTER", "MONITOR", "laptop", "SERVER"}) {
        Transaction tx(t.db());
        auto r = t->selectRaw(sql, {QString::fromLatin1(c)});
        ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
        ASSERT_TRUE(tx.commit().ok());
    }
    auto r = t->selectRaw(QStringLiteral("SELECT count(*), sum(generic_plans + custom_plans) FROM pg_prepared_statements "
                                         "WHERE statement LIKE ?"),
                          {QStringLiteral("%FROM categories WHERE category = $1%")});
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    EXPECT_EQ(r->rows[0][0].toLongLong(), 1);  // prepared once
    EXPECT_EQ(r->rows[0][1].toLongLong(), 5);  // and executed five times
}

// A statement whose reader is still open runs again inside it, and the reader goes on to its
// last row on either engine.
TEST(StatementCache, AStatementRunsInsideItsOwnReader)
{
    TestDatabase t;
    Rows rows(t.db());
    rows.category("LAPTOP");
    rows.category("PRINTER");
    auto outer = t->cursor(q::CategoriesList);
    ASSERT_TRUE(outer.ok());
    ASSERT_TRUE(outer->next());
    QStringList seen{outer->text(0)};
    auto inner = t->select(q::CategoriesList);
    ASSERT_TRUE(inner.ok()) << inner.error().description.toStdString();
    EXPECT_EQ(inner->size(), 2);
    while (outer->next())
        seen << outer->text(0);
    EXPECT_FALSE(outer->error());
    EXPECT_EQ(seen, QStringList({QStringLiteral("LAPTOP"), QStringLiteral("PRINTER")}));
    EXPECT_EQ(t->select(q::CategoriesList)->size(), 2);
}

// PostgreSQL refuses a kept statement once its table changed shape ("cached plan must not change
// result type"); the next run prepares it again. SQLite prepares it again by itself.
TEST(StatementCache, AKeptStatementIsPreparedAgainOnceItsTableChangesShape)
{
    TestDatabase t;
    ASSERT_TRUE(t->execRaw(QStringLiteral("CREATE TABLE shape_test (a INTEGER)")).ok());
    const QString sql = QStringLiteral("SELECT * FROM shape_test");
    ASSERT_TRUE(t->selectRaw(sql).ok());
    ASSERT_TRUE(t->execRaw(QStringLiteral("ALTER TABLE shape_test ADD COLUMN b INTEGER")).ok());
    auto first = t->selectRaw(sql);
    EXPECT_EQ(first.ok(), !t.isPostgres()) << first.error().description.toStdString();
    auto again = t->selectRaw(sql);
    ASSERT_TRUE(again.ok()) << again.error().description.toStdString();
    EXPECT_EQ(again->columns.size(), 2);
}

TEST(SqliteConnection, KeepsA64MegabytePageCache)
{
    TestDatabase t;
    if (t.isPostgres())
        GTEST_SKIP() << "a SQLite setting";
    auto r = t->selectRaw(QStringLiteral("PRAGMA cache_size"));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->rows[0][0].toLongLong(), -65536);
    auto again = t.openAnother();
    auto r2 = again->selectRaw(QStringLiteral("PRAGMA cache_size"));
    EXPECT_EQ(r2->rows[0][0].toLongLong(), -65536);
}
