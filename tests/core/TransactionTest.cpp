#include "core/db/Database.h"
#include "core/Money.h"
#include "support/Rows.h"
#include "support/TestDatabase.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

static qint64 countOf(Database& db, const char* table)
{
    auto r = db.selectRaw(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table)));
    return r ? r->rows[0][0].toLongLong() : -1;
}

TEST(Transaction, RolledBackUnlessCommitted)
{
    TestDatabase t;
    {
        Transaction tx(t.db());
        ASSERT_TRUE(tx.ok());
        Rows(t.db()).category("LAPTOP");
    }
    EXPECT_EQ(countOf(t.db(), "categories"), 0);
    {
        Transaction tx(t.db());
        Rows(t.db()).category("LAPTOP");
        ASSERT_TRUE(tx.commit().ok());
    }
    EXPECT_EQ(countOf(t.db(), "categories"), 1);
    EXPECT_EQ(t->transactionDepth(), 0);
}

TEST(Transaction, NestedWorkFailsAloneAndTheOuterWorkGoesOn)
{
    TestDatabase t;
    Transaction outer(t.db());
    ASSERT_TRUE(outer.ok());
    Rows(t.db()).category("LAPTOP");
    {
        Transaction inner(t.db());
        ASSERT_TRUE(inner.ok());
        EXPECT_EQ(t->transactionDepth(), 2);
        Rows(t.db()).category("PRINTER");
        // A duplicate fails the inner work only (PostgreSQL would otherwise refuse every later statement).
        EXPECT_FALSE(t->execRaw("INSERT INTO categories (category) VALUES ('laptop')").ok());
    }
    Rows(t.db()).category("MONITOR");
    ASSERT_TRUE(outer.commit().ok());
    auto r = t->selectRaw("SELECT category FROM categories ORDER BY category");
    ASSERT_EQ(r->size(), 2);
    EXPECT_EQ(r->rows[0][0].toString(), QStringLiteral("LAPTOP"));
    EXPECT_EQ(r->rows[1][0].toString(), QStringLiteral("MONITOR"));
}

TEST(Transaction, WorkWithAFailedStatementIsNotCommitted)
{
    // The same answer on both engines: PostgreSQL would turn the COMMIT into a quiet rollback.
    TestDatabase t;
    Transaction tx(t.db());
    ASSERT_TRUE(tx.ok());
    Rows(t.db()).category("LAPTOP");
    EXPECT_FALSE(t->execRaw("INSERT INTO categories (category) VALUES ('laptop')").ok());
    EXPECT_FALSE(tx.commit().ok());
    EXPECT_EQ(countOf(t.db(), "categories"), 0);
    EXPECT_EQ(t->transactionDepth(), 0);
    // The next piece of work starts clean.
    Transaction next(t.db());
    Rows(t.db()).category("PRINTER");
    EXPECT_TRUE(next.commit().ok());
    EXPECT_EQ(countOf(t.db(), "categories"), 1);
}

TEST(Transaction, ConditionalUpdateHasOneWinner)
{
    TestDatabase t;
    auto other = t.openAnother();
    ASSERT_TRUE(other);
    const qint64 line = Rows(t.db()).stockLine({{"Quantity_available", 1}});
    // Both workstations take the last unit with a conditional update; one of them wins.
    Transaction a(t.db());
    ASSERT_TRUE(a.ok());
    auto takeA = t->selectRaw("UPDATE stock_batch SET Quantity_available = Quantity_available - 1 "
                              "WHERE Batch_Code = ? AND Quantity_available > 0 RETURNING Batch_Code", {line});
    ASSERT_TRUE(takeA.ok());
    EXPECT_EQ(takeA->size(), 1);
    ASSERT_TRUE(a.commit().ok());

    Transaction b(*other);
    ASSERT_TRUE(b.ok());
    auto takeB = other->selectRaw("UPDATE stock_batch SET Quantity_available = Quantity_available - 1 "
                                  "WHERE Batch_Code = ? AND Quantity_available > 0 RETURNING Batch_Code", {line});
    ASSERT_TRUE(takeB.ok());
    EXPECT_EQ(takeB->size(), 0);
    EXPECT_EQ(Rows(t.db()).valueOf("stock_batch", "Batch_Code", line, "Quantity_available").toLongLong(), 0);
}

TEST(Transaction, BusyWriterIsToldSo)
{
    TestDatabase t;
    if (t.isPostgres())
        GTEST_SKIP() << "PostgreSQL writers wait on rows, not on the whole database";
    auto other = t.openAnother();
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->execRaw("PRAGMA busy_timeout = 200").ok());
    Transaction a(t.db());
    ASSERT_TRUE(a.ok());
    QElapsedTimer timer;
    timer.start();
    Transaction b(*other);
    EXPECT_FALSE(b.ok());
    EXPECT_EQ(b.error().kind, DbError::Kind::Busy) << b.error().description.toStdString();
    EXPECT_GE(timer.elapsed(), 150);
}

TEST(Database, ValuesAreBoundNotPasted)
{
    TestDatabase t;
    const QString evil = QStringLiteral("x'); DROP TABLE categories; --");
    Rows(t.db()).category(evil);
    auto r = t->selectRaw("SELECT category FROM categories WHERE category = ?", {evil});
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r->size(), 1);
    EXPECT_EQ(r->rows[0][0].toString(), evil);
}

TEST(Database, DatesAndMoneyRoundTrip)
{
    TestDatabase t;
    Rows rows(t.db());
    const QDateTime when(QDate(2026, 3, 4), QTime(14, 5, 9));
    const qint64 line = rows.stockLine({{"Cost_Price", Money::fromUnits(1234567)->toSql()}});
    const qint64 unit = rows.unit(line, {{"Entry_Date", when}});
    EXPECT_EQ(sqlvalue::toDateTime(rows.valueOf("stock_items", "id", unit, "Entry_Date")), when);
    EXPECT_EQ(Money::fromVariant(rows.valueOf("stock_batch", "Batch_Code", line, "Cost_Price")), Money::fromUnits(1234567));
    // Dates compare as dates: 3 April sorts after 4 March.
    rows.unit(line, {{"Entry_Date", QDateTime(QDate(2026, 4, 3), QTime(0, 0))}});
    auto r = t->selectRaw("SELECT count(*) FROM stock_items WHERE Entry_Date > ?", {when});
    EXPECT_EQ(r->rows[0][0].toLongLong(), 1);
}
