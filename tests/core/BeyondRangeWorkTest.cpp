// A work that read a stored amount beyond the range of amounts was given 0 for it: its commit is
// refused, whichever way the work is nested, and only on the thread that read it.
#include "core/Money.h"
#include "core/db/Database.h"
#include "support/Rows.h"
#include "support/ScriptedUi.h"
#include "support/SecondWorkstation.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A balance no amount can hold, as a price change of an earlier version could leave one.
const QString kBeyond = QStringLiteral("124995000123.7451");
const QString kRefusal = QStringLiteral("Overflow: an amount stored in the database is beyond the range of amounts "
                                        "(\u00B199,999,999,999.9999): 124995000123.7451. Nothing was written.");

Money readBalance(Database& db)
{
    auto r = db.selectRaw(QStringLiteral("SELECT Balance FROM contacts WHERE Account_No = 'C1'"));
    return r && !r->isEmpty() ? Money::fromVariant(r->rows[0][0]) : *Money::fromInt(-1);
}

qint64 categories(Database& db)
{
    auto r = db.selectRaw(QStringLiteral("SELECT COUNT(*) FROM categories"));
    return r ? r->rows[0][0].toLongLong() : -1;
}

struct Road {
    const char* name;
    // Writes a category and reads the balance somewhere on the way; the answer of the whole work.
    std::function<Status(Database&)> run;
    qint64 number;      // of the error the work ends with; -1: it is committed
    bool toldOnScreen;  // the amount is told by the report of reads, not by the work's error
};

class ReadBeyondTheRange : public ::testing::TestWithParam<Road> {
protected:
    TestDatabase t;
    ScriptedUi& ui = ScriptedUi::current();

    void SetUp() override
    {
        Rows(t.db()).contact(QStringLiteral("C1"), QStringLiteral("Customer"), {{"Balance", kBeyond}});
        QCoreApplication::processEvents();
        ui.clear();
    }
};

Status wrote(Database& db)
{
    Rows(db).category(QStringLiteral("LAPTOP"));
    return okStatus();
}

TEST_P(ReadBeyondTheRange, RefusesTheCommitOfTheWorkThatReadIt)
{
    const Road& road = GetParam();
    Status s = road.run(t.db());
    EXPECT_EQ(t->transactionDepth(), 0);
    if (road.number < 0) {
        EXPECT_TRUE(s.ok()) << s.error().description.toStdString();
        EXPECT_EQ(categories(t.db()), 1);
    } else {
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.error().number, road.number);
        if (road.number == 6) {
            EXPECT_EQ(s.error().description, kRefusal);
        }
        EXPECT_EQ(categories(t.db()), 0);
    }
    // The refusal names the amount itself (a window shows it in its error box); any other end
    // leaves it to the one report of reads once the event loop turns.
    QCoreApplication::processEvents();
    if (road.toldOnScreen) {
        ASSERT_EQ(ui.messages().size(), 1) << ui.messages().join('|').toStdString();
        EXPECT_TRUE(ui.messages()[0].contains(QStringLiteral("taken as 0.00: ") + kBeyond)) << ui.messages()[0].toStdString();
    } else {
        EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('|').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Roads, ReadBeyondTheRange,
    ::testing::Values(
        Road{"InTheWork",
             [](Database& db) {
                 return inTransaction(db, [&] {
                     readBalance(db);
                     return wrote(db);
                 });
             },
             6, false},
        Road{"InANestedTransactionThatCommits",
             [](Database& db) {
                 Transaction outer(db);
                 wrote(db);
                 {
                     Transaction inner(db);
                     readBalance(db);
                     if (Status s = inner.commit(); !s)
                         return s;
                 }
                 return outer.commit();
             },
             6, false},
        Road{"InAWorkInsideAnother",
             [](Database& db) {
                 return inTransaction(db, [&] {
                     if (Status s = inTransaction(db, [&] {
                             readBalance(db);
                             return okStatus();
                         });
                         !s)
                         return s;
                     return wrote(db);
                 });
             },
             6, false},
        // The refusal is the outer work's, however the inner work that read it ended.
        Road{"InAWorkInsideAnotherThatFailedAlone",
             [](Database& db) {
                 return inTransaction(db, [&] {
                     inTransaction(db, [&]() -> Status {
                         readBalance(db);
                         return DbError::make(0, QStringLiteral("no"));
                     });
                     return wrote(db);
                 });
             },
             6, false},
        Road{"InAWorkThatFailsForAnotherReason",
             [](Database& db) {
                 return inTransaction(db, [&]() -> Status {
                     readBalance(db);
                     wrote(db);
                     return DbError::make(0, QStringLiteral("no"), DbError::Kind::Refused);
                 });
             },
             0, true},
        // A try made again starts with nothing read: the first try's read is not told for it, and
        // a second try that reads nothing goes through.
        Road{"InATryMadeAgain",
             [](Database& db) {
                 int tries = 0;
                 Status s = inTransactionWithRetries(db, [&]() -> Status {
                     if (++tries == 1) {
                         readBalance(db);
                         return DbError::again();
                     }
                     return wrote(db);
                 });
                 EXPECT_EQ(tries, 2);
                 return s;
             },
             -1, false},
        // The refusal is no busy answer: a work that reads the amount on every try is refused
        // once, not made again.
        Road{"InEveryTryMadeAgain",
             [](Database& db) {
                 int tries = 0;
                 Status s = inTransactionWithRetries(db, [&]() -> Status {
                     readBalance(db);
                     wrote(db);
                     return ++tries == 1 ? Status(DbError::again()) : okStatus();
                 });
                 EXPECT_EQ(tries, 2);
                 return s;
             },
             6, false},
        // What a window read before its work began is no part of the work.
        Road{"BeforeTheWork",
             [](Database& db) {
                 readBalance(db);
                 return inTransaction(db, [&] { return wrote(db); });
             },
             -1, true},
        Road{"AfterAWorkThatWasRefused",
             [](Database& db) {
                 inTransaction(db, [&] {
                     readBalance(db);
                     return okStatus();
                 });
                 return inTransaction(db, [&] { return wrote(db); });
             },
             -1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Another workstation's reads are its own: each thread's work is refused for what it read, and
// never for what the other read meanwhile (on PostgreSQL the other's whole work runs while this
// one is open).
struct Reader {
    const char* name;
    bool mineReads;
    bool theirsReads;
};

class ReadBeyondTheRangeOnTwoWorkstations : public ::testing::TestWithParam<Reader> {};

TEST_P(ReadBeyondTheRangeOnTwoWorkstations, RefusesOnlyTheWorkOfTheThreadThatReadIt)
{
    const Reader& c = GetParam();
    TestDatabase t;
    Rows(t.db()).contact(QStringLiteral("C1"), QStringLiteral("Customer"), {{"Balance", kBeyond}});
    std::optional<Status> theirs;
    Transaction mine(t.db());
    ASSERT_TRUE(mine.ok());
    Rows(t.db()).category(QStringLiteral("MINE"));
    if (c.mineReads)
        readBalance(t.db());
    const bool committed = whileHolding(t.target(), mine, [&](Database& db) {
        theirs = inTransaction(db, [&] {
            if (c.theirsReads)
                readBalance(db);
            Rows(db).category(QStringLiteral("THEIRS"));
            return okStatus();
        });
    });
    ASSERT_TRUE(theirs.has_value());
    EXPECT_EQ(committed, !c.mineReads);
    EXPECT_EQ(theirs->ok(), !c.theirsReads) << theirs->error().description.toStdString();
    if (c.theirsReads) {
        EXPECT_EQ(theirs->error().description, kRefusal);
    }
    auto kept = t->selectRaw(QStringLiteral("SELECT category FROM categories ORDER BY category"));
    ASSERT_TRUE(kept.ok());
    QStringList names;
    for (const auto& row : kept->rows)
        names << row[0].toString();
    QStringList expected;
    if (!c.mineReads)
        expected << QStringLiteral("MINE");
    if (!c.theirsReads)
        expected << QStringLiteral("THEIRS");
    EXPECT_EQ(names, expected);
    QCoreApplication::processEvents();
}

INSTANTIATE_TEST_SUITE_P(Threads, ReadBeyondTheRangeOnTwoWorkstations,
                         ::testing::Values(Reader{"ThisOneReads", true, false}, Reader{"TheOtherReads", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
