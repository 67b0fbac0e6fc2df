/*
 * Runs transactions, bound values and bulk inserts against a real test database, on SQLite or
 * PostgreSQL, and checks that both give the same outcome. Work is opened by a Transaction object
 * or by inTransaction(), which wraps a callable; work opened inside other work is a savepoint that
 * can fail alone. Rows puts in the data, and countOf() or a second connection from openAnother()
 * shows what was kept. Where the engines block differently, a test branches on isPostgres() or
 * skips. The tests with a second thread settle who waits first, then join before they read that
 * thread's result.
 */
#include "core/db/Database.h"
#include "core/Money.h"
#include "support/Rows.h"
#include "support/SecondWorkstation.h"
#include "support/TestDatabase.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

// The table name is pasted into the text because a name cannot be bound, so pass literals only. A
// failed query gives -1, which no expected count equals, so the failure shows in the comparison.
static qint64 countOf(Database& db, const char* table)
{
    auto r = db.selectRaw(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table)));
    return r ? r->rows[0][0].toLongLong() : -1;
}

// The inner braces matter: the first Transaction is destroyed without a commit, and that undoes
// its insert before the count is taken. The second commits, so its destruction leaves the row in
// place.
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

// The duplicate is 'laptop' against 'LAPTOP', since the column takes both for one key. The inner
// work ends uncommitted, so PRINTER goes with it, while LAPTOP from before and MONITOR from after
// are committed by the outer work.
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

// Nested work opened after a statement failed saves nothing on either engine. On PostgreSQL its
// savepoint travels with its first statement, which reports the savepoint's failure.
TEST(Transaction, NestedWorkAfterAFailedStatementSavesNothing)
{
    TestDatabase t;
    Transaction outer(t.db());
    Rows(t.db()).category("LAPTOP");
    // This failure belongs to the outer work, before any savepoint exists, so no inner rollback
    // can clear it.
    EXPECT_FALSE(t->execRaw("INSERT INTO categories (category) VALUES ('laptop')").ok());
    {
        Transaction inner(t.db());
        auto r = t->selectRaw("INSERT INTO categories (category) VALUES (?)", {QStringLiteral("PRINTER")});
        // SQLite still takes the insert and the inner commit, while PostgreSQL refuses both.
        EXPECT_EQ(r.ok(), !t.isPostgres()) << r.error().description.toStdString();
        EXPECT_EQ(inner.commit().ok(), !t.isPostgres());
    }
    // The outer commit is refused on SQLite too, so the PRINTER row its inner work had accepted is
    // undone and the count is 0.
    EXPECT_FALSE(outer.commit().ok());
    EXPECT_EQ(t->transactionDepth(), 0);
    EXPECT_EQ(countOf(t.db(), "categories"), 0);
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
    // The refused commit has already ended the work: the depth is 0 though tx is still in scope,
    // which lets the next Transaction open as an outermost one.
    EXPECT_EQ(t->transactionDepth(), 0);
    // The next piece of work starts clean.
    Transaction next(t.db());
    Rows(t.db()).category("PRINTER");
    EXPECT_TRUE(next.commit().ok());
    EXPECT_EQ(countOf(t.db(), "categories"), 1);
}

// The two take turns, a committing before b begins, so nothing waits here. The quantity goes from
// 1 to 0 for a; b's condition then matches no row. That is a successful statement with an empty
// answer, so a caller must look at the number of rows returned and not only at ok().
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
    // A wait long enough that the second writer is still waiting when the test looks; it is cut
    // short below.
    other->setWriteWait(600000);
    Transaction a(t.db());
    ASSERT_TRUE(a.ok());
    std::atomic<bool> told{false};
    DbError error;
    // Transaction b tries for the database in its constructor, so the thread blocks there. The
    // error is stored before told is set, and the test reads it only after the join, so it needs
    // no lock of its own.
    std::thread writer([&] {
        Transaction b(*other);
        error = b.error();
        told = true;
    });
    // The second writer waits for the first (as long as it is let); once its wait is up it is
    // told, the first still holding the database.
    untilTheOtherWaits(t.target(), other->writerNumber(), told);
    // Taken before the wait is cut to 0, because afterwards the writer may already have been told.
    // It is kept in a variable and checked only once the thread is joined.
    const bool waited = !told && Database::waitsForAnotherWriter(other->writerNumber());
    // Changes the limit of a wait already under way in the other thread. Work a stays open until
    // the end of the test, so b can only finish by giving up, with Busy.
    other->setWriteWait(0);
    writer.join();
    EXPECT_TRUE(waited) << "the second writer was told before it waited";
    EXPECT_EQ(error.kind, DbError::Kind::Busy) << error.description.toStdString();
    EXPECT_FALSE(Database::waitsForAnotherWriter(other->writerNumber()));
}

// Two workstations that each hold what the other wants next (on SQLite: one holds the database
// longer than the other waits): the one stopped is told in the program's words, never the engine's.
TEST(Transaction, AWriterStoppedByAnotherIsToldToTryAgain)
{
    const QString tryAgain = QStringLiteral("Another user is changing stock at this moment; please try again.");
    TestDatabase t;
    Rows rows(t.db());
    const qint64 lines[2] = {rows.stockLine(), rows.stockLine()};
    auto other = t.openAnother();
    ASSERT_TRUE(other);
    DbError stopped;
    if (!t.isPostgres()) {
        // Work a stays open in this scope, so b's constructor uses up its short wait and keeps the
        // error.
        other->setWriteWait(200);
        Transaction a(t.db());
        ASSERT_TRUE(a.ok());
        Transaction b(*other);
        stopped = b.error();
    } else {
        const QString take = QStringLiteral("SELECT Batch_Code FROM stock_batch WHERE Batch_Code = ? FOR UPDATE");
        Transaction a(t.db());
        Transaction b(*other);
        // Each connection locks one line first. The thread then asks for lines[1], which b holds,
        // and this thread asks for lines[0], which a holds: a circle that PostgreSQL breaks by
        // stopping one of them.
        ASSERT_TRUE(t->selectRaw(take, {lines[0]}).ok());
        ASSERT_TRUE(other->selectRaw(take, {lines[1]}).ok());
        Result<RowSet> second = RowSet();
        // Read before the thread starts, since the thread then has this connection busy with its
        // blocked statement.
        const qint64 mine = backendOf(t.db());
        std::atomic<bool> answered{false};
        std::thread waiting([&] {
            second = t->selectRaw(take, {lines[1]});
            answered = true;
        });
        untilTheOtherWaits(t.target(), mine, answered);
        auto first = other->selectRaw(take, {lines[0]});
        // The thread gets its answer only when b no longer holds lines[1] or its own statement is
        // stopped, so b's work is ended before the join.
        if (!first)
            b.rollback();
        waiting.join();
        // The server chooses which one to stop, so either may lose, but exactly one must. The
        // loser's error is the one checked.
        ASSERT_NE(first.ok(), second.ok());
        stopped = first ? second.error() : first.error();
    }
    EXPECT_EQ(stopped.kind, DbError::Kind::Busy);
    EXPECT_EQ(stopped.description, tryAgain);
}

TEST(Database, ValuesAreBoundNotPasted)
{
    TestDatabase t;
    // Pasted into a statement, this text would end the string and run a DROP. Bound, it is stored
    // and found again as plain text.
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
    // The first unit's date equals the bound value, so the strict comparison leaves it out and
    // only the April unit counts. As day-first text, 03/04/2026 would sort before 04/03/2026 and
    // the count would be 0.
    auto r = t->selectRaw("SELECT count(*) FROM stock_items WHERE Entry_Date > ?", {when});
    EXPECT_EQ(r->rows[0][0].toLongLong(), 1);
}

// ---- the transaction helper

TEST(InTransaction, CommitsTheWorkAndGivesItsAnswer)
{
    TestDatabase t;
    auto other = t.openAnother();
    ASSERT_TRUE(other);
    // The callable's own result is handed back after the commit, here what category() gave for
    // PRINTER.
    Result<qint64> r = inTransaction(t.db(), [&]() -> Result<qint64> {
        Rows(t.db()).category("LAPTOP");
        return Rows(t.db()).category("PRINTER");
    });
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    EXPECT_GT(*r, 0);
    EXPECT_EQ(t->transactionDepth(), 0);
    EXPECT_EQ(countOf(*other, "categories"), 2);  // committed: the other workstation sees both
}

// No statement fails here: the returned error alone makes the helper roll back, and its kind
// reaches the caller unchanged.
TEST(InTransaction, RollsBackWorkThatFailsAndGivesItsError)
{
    TestDatabase t;
    Status s = inTransaction(t.db(), [&]() -> Status {
        Rows(t.db()).category("LAPTOP");
        return DbError::make(0, QStringLiteral("refused"), DbError::Kind::Refused);
    });
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().kind, DbError::Kind::Refused);
    EXPECT_EQ(countOf(t.db(), "categories"), 0);
    EXPECT_EQ(t->transactionDepth(), 0);
}

// The callable answers ok, yet the caller gets a failure, because the commit refuses work in which
// a statement failed.
TEST(InTransaction, WorkWhoseStatementFailedIsNotCommittedEvenWhenItCarriesOn)
{
    TestDatabase t;
    Status s = inTransaction(t.db(), [&]() -> Status {
        Rows(t.db()).category("LAPTOP");
        t->execRaw("INSERT INTO categories (category) VALUES ('laptop')");  // fails, and is passed over
        return okStatus();
    });
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(countOf(t.db(), "categories"), 0);
}

// With work already open the helper goes to depth 2. Its error undoes PRINTER only, and the outer
// commit keeps the one row, LAPTOP.
TEST(InTransaction, InsideOpenWorkFailsAloneAsASavepoint)
{
    TestDatabase t;
    Transaction outer(t.db());
    ASSERT_TRUE(outer.ok());
    Rows(t.db()).category("LAPTOP");
    Status inner = inTransaction(t.db(), [&]() -> Status {
        EXPECT_EQ(t->transactionDepth(), 2);
        Rows(t.db()).category("PRINTER");
        return DbError::make(0, QStringLiteral("no"));
    });
    EXPECT_FALSE(inner.ok());
    ASSERT_TRUE(outer.commit().ok());
    EXPECT_EQ(countOf(t.db(), "categories"), 1);
}

TEST(InTransaction, DoesNotRunTheWorkWhenTheDatabaseIsBusy)
{
    TestDatabase t;
    if (t.isPostgres())
        GTEST_SKIP() << "PostgreSQL writers wait on rows, not on the whole database";
    auto other = t.openAnother();
    other->setWriteWait(100);
    Transaction holder(t.db());
    ASSERT_TRUE(holder.ok());
    // Shows whether the callable was entered. When the transaction cannot begin, running it would
    // put its writes outside any transaction.
    bool ran = false;
    Status s = inTransaction(*other, [&]() -> Status {
        ran = true;
        return okStatus();
    });
    EXPECT_FALSE(ran);
    EXPECT_EQ(s.error().kind, DbError::Kind::Busy);
}

// ---- many rows at once

TEST(BulkInsert, WritesEveryRowAcrossItsStatements)
{
    TestDatabase t;
    const int n = 2503;  // more than one PostgreSQL statement's worth, and a part one
    Transaction tx(t.db());
    BulkInsert ins(t.db(), QStringLiteral("stock_items"),
                   {QStringLiteral("Barcode_No"), QStringLiteral("Batch_Code"), QStringLiteral("Entry_Date"),
                    QStringLiteral("Unit_Price")});
    // Each row is different, so a lost or shifted one would show. The last, i = 2502, is B2502 at
    // 09:41:42 with a price of 250200 units.
    for (int i = 0; i < n; ++i)
        ASSERT_TRUE(ins.add({QStringLiteral("B%1").arg(i), i % 7, QDateTime(QDate(2026, 1, 1), QTime(9, 0)).addSecs(i),
                             Money::fromUnits(i * 100)->toSql()})
                        .ok());
    // Must come before the commit, so that the last, part-filled statement is still inside the
    // transaction.
    ASSERT_TRUE(ins.finish().ok());
    ASSERT_TRUE(tx.commit().ok());
    EXPECT_EQ(countOf(t.db(), "stock_items"), n);
    auto last = t->selectRaw(QStringLiteral("SELECT Entry_Date, Unit_Price FROM stock_items WHERE Barcode_No = ?"),
                             {QStringLiteral("B%1").arg(n - 1)});
    ASSERT_EQ(last->size(), 1);
    EXPECT_EQ(last->rows[0][0].toDateTime(), QDateTime(QDate(2026, 1, 1), QTime(9, 0)).addSecs(n - 1));
    EXPECT_EQ(Money::fromVariant(last->rows[0][1]), *Money::fromUnits((n - 1) * 100));
}

// Table and column names become part of the statement's text and cannot be bound, so unknown ones
// are refused. The constructor returns no status; the refusal arrives with the first add().
TEST(BulkInsert, TakesOnlyTheTablesAndColumnsOfTheLayout)
{
    TestDatabase t;
    BulkInsert table(t.db(), QStringLiteral("stock_items; DROP TABLE users"), {QStringLiteral("Barcode_No")});
    EXPECT_FALSE(table.add({QStringLiteral("X")}).ok());
    BulkInsert column(t.db(), QStringLiteral("stock_items"), {QStringLiteral("Barcode_No) VALUES ('x'); --")});
    EXPECT_FALSE(column.add({QStringLiteral("X")}).ok());
    EXPECT_EQ(countOf(t.db(), "stock_items"), 0);
}
