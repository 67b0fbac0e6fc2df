/*
 * Checks how returns are listed and flagged as priority and, above all, when a return may be
 * deleted and what goes with it. The database tests act on `ret`, the return the fixture provides,
 * and read the tables back to see what changed and what stayed. The parameterised delete tests
 * first bring the return into some state, then try the delete and compare the outcome with the
 * case. The last tests play two workstations: the first step runs inside an open transaction on
 * `t.db()`, and `whileHolding` hands the second step a database of its own. Delete is paired with
 * an outcome, a claim and a completion, in both orders each time.
 */
#include "ReturnFixture.h"

#include "fulfilment/rules/DespatchClaim.h"
#include "returns/rules/ReturnBooking.h"
#include "returns/rules/ReturnsList.h"
#include "returns/rules/ReturnRecord.h"
#include "core/TextHelpers.h"

#include <QThread>
#include <atomic>
#include <ostream>
#include <thread>

namespace {

using returns::Outcome;

class ReturnsList : public ReturnFixture {
protected:
    // Administrator for the deletes. The flag matters: `deleteReturn` refuses the same session
    // once `adminUser` is false, as the NoAdministrator case shows.
    Session boss;
    void SetUp() override
    {
        ReturnFixture::SetUp();
        boss.currentUser = QStringLiteral("BOSS");
        boss.adminUser = true;
    }
    bool returnThere(qint64 n) { return *returns::returnExists(t.db(), n); }
};

// `done` is made between the two pending returns, so the pending list has to skip it: the expected
// rows are `ret`, then `second`, and `done` appears under Complete alone.
TEST_F(ReturnsList, ListsTheReturnsOfOneStatusWithTheirColumns)
{
    const qint64 done = newReturn("Complete");
    const qint64 second = newReturn();
    auto pending = returns::listReturns(t.db(), "Pending");
    ASSERT_TRUE(pending.ok());
    // The order is part of the check, since the rows below are read by position: column 0 has to
    // be Return_No.
    EXPECT_EQ(pending->columns(), (QStringList{"Return_No", "RMA_No", "Engineer", "Customer_No", "Return_Date", "Status",
                                             "Despatch_No", "Invoice_No", "Priority"}));
    ASSERT_EQ(pending->size(), 2);
    EXPECT_EQ(pending->value(0, 0).toLongLong(), ret);
    EXPECT_EQ(pending->value(1, 0).toLongLong(), second);
    auto complete = returns::listReturns(t.db(), "Complete");
    ASSERT_EQ(complete->size(), 1);
    EXPECT_EQ(complete->value(0, 0).toLongLong(), done);
    // Text that is no return's status gives an empty list, not an error and not the whole table.
    EXPECT_TRUE(returns::listReturns(t.db(), "CURRENTANNA")->isEmpty());
}

struct PriorityCase {
    const char* name;
    // A QVariant and not a string, so that a database NULL can be a case too.
    QVariant stored;
    bool priority;
};

// Needs no database, so it stands on the plain GoogleTest base and not on the return fixture.
class Priority : public ::testing::TestWithParam<PriorityCase> {};

// Blanks around the word are ignored but its case is not: "  TRUE " counts as priority, "true"
// does not, and neither does NULL.
TEST_P(Priority, IsTrueInCapitalsOnly)
{
    EXPECT_EQ(returns::isPriority(GetParam().stored), GetParam().priority);
}

INSTANTIATE_TEST_SUITE_P(Returns, Priority,
                         ::testing::Values(PriorityCase{"Exact", QStringLiteral("TRUE"), true},
                                           PriorityCase{"WithBlanks", QStringLiteral("  TRUE "), true},
                                           PriorityCase{"LowerCase", QStringLiteral("true"), false},
                                           PriorityCase{"False", QStringLiteral("FALSE"), false},
                                           PriorityCase{"Null", QVariant(), false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- deleting

// A return nothing has acted on goes with everything that points at it, and nothing else.
TEST_F(ReturnsList, DeletingTakesTheUnitsTheUnclaimedDespatchAndTheMarksWithIt)
{
    soldUnit("U1");
    soldUnit("U2");
    const qint64 kept = newReturn();
    soldUnit("OTHER", kept);
    // Pending and without a Despatcher, so nobody has claimed it. That is what lets the delete go
    // through; the claimed and completed despatches further down block it.
    rows.insert("despatch", {{"Return_No", ret}, {"Return", "TRUE"}, {"Status", "Pending"}, {"Customer_No", "C1"}});

    ASSERT_TRUE(returns::deleteReturn(t.db(), boss, ret).ok());
    EXPECT_FALSE(returnThere(ret));
    EXPECT_EQ(number("SELECT COUNT(*) FROM returned_items WHERE Return_No = ?", {ret}), 0);
    EXPECT_EQ(number("SELECT COUNT(*) FROM despatch"), 0);
    // The sold units themselves stay and only lose their return number. The count covers the whole
    // table: 2 means U1 and U2 were released and OTHER, on the kept return, was not.
    EXPECT_EQ(number("SELECT COUNT(*) FROM released_items WHERE Return_No IS NULL"), 2);
    EXPECT_TRUE(returnThere(kept));
    EXPECT_EQ(number("SELECT COUNT(*) FROM released_items WHERE Return_No = ?", {kept}), 1);
    EXPECT_EQ(number("SELECT COUNT(*) FROM returned_items WHERE Return_No = ?", {kept}), 1);
}

// A faulty booking's marks go with its return: the sold unit it marked gets back the condition and
// report they replaced. The same unit since sold on another order (carrying the return's number
// along from its time in stock) keeps what that sale sold it with.
TEST_F(ReturnsList, DeletingGivesTheSoldUnitBackWhatTheFaultyMarkReplaced)
{
    // Both units start on this one order. Whether a unit is still on it when the return is deleted
    // decides if its old condition and report come back.
    const qint64 order = rows.insert("sales_order", {{"Customer_No", "C1"}, {"Sales_Person", "ANN"}});
    const auto soldOn = [&](const QString& barcode) {
        return rows.releasedUnit(line, {{"Barcode_No", barcode}, {"Sales_Order_No", order}, {"Condition", "GOOD"},
                                        {"Fault_Report", "SCRATCHED"}});
    };
    const qint64 kept = soldOn("U1");
    const qint64 movedOn = soldOn("U2");
    for (const char* barcode : {"U1", "U2"}) {
        returns::BookingRequest b;
        b.returnNo = ret;
        b.barcode = QLatin1String(barcode);
        b.fault = QStringLiteral("NO POWER");
        auto booked = returns::bookUnit(t.db(), boss, b);
        // Two checks in one: the call itself has to succeed, and so does the booking it hands
        // back.
        ASSERT_TRUE(booked.ok() && booked->ok()) << barcode;
    }
    // Makes sure the booking really replaced GOOD. Otherwise the restored value expected at the
    // end would prove nothing.
    ASSERT_EQ(rows.valueOf("released_items", "id", kept, "Condition").toString(), "FAULTY");
    const qint64 otherOrder = rows.insert("sales_order", {{"Customer_No", "C2"}});
    // Only the order changes. The row keeps Return_No, so the delete still finds U2 by its return
    // and has to tell from the order that the mark is no longer its own to undo.
    ASSERT_TRUE(t->selectRaw("UPDATE released_items SET Sales_Order_No = ? WHERE id = ?", {otherOrder, movedOn}).ok());

    ASSERT_TRUE(returns::deleteReturn(t.db(), boss, ret).ok());
    // Puts the three columns into one text for comparison, with "-" for a NULL Return_No so that
    // it can't be mistaken for an empty value.
    const auto row = [&](qint64 id) {
        auto r = t->selectRaw("SELECT Condition, Fault_Report, Return_No FROM released_items WHERE id = ?", {id});
        return QStringLiteral("%1, %2, %3").arg(r->text(0, "Condition"), r->text(0, "Fault_Report"),
                                                r->value(0, "Return_No").isNull() ? "-" : r->text(0, "Return_No"));
    };
    EXPECT_EQ(row(kept), "GOOD, SCRATCHED, -");
    // The return number goes here as well, but the condition and report stay. The booking added
    // its fault straight after the old report, so SCRATCHED and NO POWER stand together without a
    // separator.
    EXPECT_EQ(row(movedOn), "FAULTY, SCRATCHEDNO POWER, -");
}

struct RefusalCase {
    const char* name;
    // Runs after U1 is on the return and before the delete, and sets up the one thing that should
    // block it.
    std::function<void(Database&, qint64)> prepare;
    bool admin;
    const char* says;  // part of the refusal
};

// The fixture already brings in GoogleTest's Test base, so only WithParamInterface is added.
// TestWithParam would bring in a second Test base.
class DeleteRefused : public ReturnsList, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(DeleteRefused, LeavesTheReturnAsItWas)
{
    const RefusalCase& c = GetParam();
    soldUnit("U1");
    c.prepare(t.db(), ret);
    // A copy, so that a case can take the administrator flag away without changing `boss`. The
    // other cases keep it, which leaves the prepared state as the only ground for refusal.
    Session who = boss;
    who.adminUser = c.admin;
    auto s = returns::deleteReturn(t.db(), who, ret);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().kind, DbError::Kind::Refused);
    EXPECT_TRUE(s.error().description.contains(QLatin1String(c.says))) << s.error().description.toStdString();
    EXPECT_TRUE(returnThere(ret));
    EXPECT_EQ(number("SELECT COUNT(*) FROM returned_items WHERE Return_No = ?", {ret}), 1);
    EXPECT_EQ(number("SELECT COUNT(*) FROM released_items WHERE Return_No = ?", {ret}), 1);
}

// Adds a return despatch through whichever database the case is given. A despatcher on a Pending
// despatch makes it claimed; with status Complete it stands for one already sent.
void despatchOf(Database& db, qint64 ret, const char* status, const QVariant& despatcher)
{
    Rows(db).insert("despatch", {{"Return_No", ret}, {"Return", "TRUE"}, {"Status", status},
                                       {"Despatcher", despatcher}});
}

INSTANTIATE_TEST_SUITE_P(
    Returns, DeleteRefused,
    ::testing::Values(
        RefusalCase{"NoAdministrator", [](Database&, qint64) {}, false, "Only an administrator"},
        RefusalCase{"CreditNote",
                    [](Database& db, qint64 r) { Rows(db).insert("credits", {{"Return_No", r}, {"Status", "Complete"}}); },
                    true, "has a credit note"},
        RefusalCase{"ClaimedDespatch", [](Database& db, qint64 r) { despatchOf(db, r, "Pending", "ANNA"); }, true,
                    "claimed or completed"},
        RefusalCase{"CompleteDespatch", [](Database& db, qint64 r) { despatchOf(db, r, "Complete", "ANNA"); }, true,
                    "claimed or completed"},
        RefusalCase{"RecordedOutcome",
                    [](Database& db, qint64) { db.selectRaw("UPDATE returned_items SET Status = 'Repaired'"); },
                    true, "repaired, restocked or sent on"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the return as it was listed

// What happened to the return after its row was listed, and what Delete comes to.
struct AsListedCase {
    const char* name;
    const char* listed;  // the status its row showed at the press
    std::function<void(Database&, const Session& boss, const Session& anna, qint64)> meanwhile;
    const char* refusal;  // "" when the return is deleted; %1 is its number
};

// GoogleTest prints a case through this operator. Without it, a failure would show the raw bytes
// of the struct.
std::ostream& operator<<(std::ostream& os, const AsListedCase& c) { return os << c.name; }

class DeleteAsListed : public ReturnsList, public ::testing::WithParamInterface<AsListedCase> {};

TEST_P(DeleteAsListed, DeletesOnlyTheReturnAsItsRowShowedIt)
{
    const AsListedCase& c = GetParam();
    soldUnit("U1");
    c.meanwhile(t.db(), boss, anna, ret);
    // Counted after `meanwhile`, because that step may itself have removed the units: 0 when the
    // return was already deleted, 1 when it was only completed. The refused delete must leave that
    // number as it is.
    const qint64 unitsBefore = number("SELECT COUNT(*) FROM returned_items WHERE Return_No = ?", {ret});

    auto s = returns::deleteReturn(t.db(), boss, ret, QLatin1String(c.listed));

    if (!*c.refusal) {
        ASSERT_TRUE(s.ok()) << s.error().description.toStdString();
        EXPECT_FALSE(returnThere(ret));
        return;
    }
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().kind, DbError::Kind::Refused);
    EXPECT_EQ(s.error().description, QString::fromLatin1(c.refusal).arg(ret));
    EXPECT_EQ(number("SELECT COUNT(*) FROM returned_items WHERE Return_No = ?", {ret}), unitsBefore) << "nothing deleted";
}

// CompleteAsListed and CompletedSinceItWasListed complete the return in the same way and differ
// only in the listed status. Being complete does not block a delete; a row that showed something
// else does.
INSTANTIATE_TEST_SUITE_P(
    Returns, DeleteAsListed,
    ::testing::Values(
        AsListedCase{"PendingAsListed", "Pending", [](Database&, const Session&, const Session&, qint64) {}, ""},
        AsListedCase{"CompleteAsListed", "Complete",
                     [](Database& db, const Session&, const Session& anna, qint64 r) {
                         // A failed ASSERT inside the lambda leaves only the lambda. The test is
                         // marked as failed, but its body still goes on to the delete.
                         ASSERT_TRUE(returns::completeReturn(db, anna, r, std::nullopt).ok());
                     },
                     ""},
        AsListedCase{"CompletedSinceItWasListed", "Pending",
                     [](Database& db, const Session&, const Session& anna, qint64 r) {
                         ASSERT_TRUE(returns::completeReturn(db, anna, r, std::nullopt).ok());
                     },
                     "Return No %1 was completed on another workstation. Nothing was deleted."},
        AsListedCase{"DeletedSinceItWasListed", "Pending",
                     [](Database& db, const Session& boss, const Session&, qint64 r) {
                         ASSERT_TRUE(returns::deleteReturn(db, boss, r).ok());
                     },
                     "Return No %1 was deleted on another workstation. Nothing was deleted."}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- two workstations

// An outcome is being recorded when an administrator deletes the return elsewhere: the delete
// waits, then finds the outcome and is refused.
TEST_F(ReturnsList, ADeleteWaitingForAnOutcomeIsRefused)
{
    soldUnit("U1");
    Transaction mine(t.db());
    ASSERT_TRUE(mine.ok());
    ASSERT_TRUE(apply(Outcome::Restocked, "U1").ok());

    // Holds a failure until the callback assigns the real result; "not run" names that state if it
    // turns up in the output.
    Status theirs = DbError::make(0, "not run");
    // The callback has to work on the `db` it is given. `t.db()` is inside the open transaction,
    // so a delete there would join it instead of competing with it.
    whileHolding(mine, [&](Database& db) { theirs = returns::deleteReturn(db, boss, ret); });

    ASSERT_FALSE(theirs.ok());
    EXPECT_EQ(theirs.error().kind, DbError::Kind::Refused) << theirs.error().description.toStdString();
    EXPECT_TRUE(returnThere(ret));
    EXPECT_EQ(returnedStatus("U1"), "Restocked");
}

// The delete goes first: an outcome on the other workstation waits and finds the return gone.
TEST_F(ReturnsList, AnOutcomeWaitingForADeleteIsRefused)
{
    soldUnit("U1");
    Transaction mine(t.db());
    ASSERT_TRUE(mine.ok());
    ASSERT_TRUE(returns::deleteReturn(t.db(), boss, ret).ok());

    Result<returns::OutcomeResult> theirs(DbError::make(0, "not run"));
    whileHolding(mine, [&](Database& db) { theirs = apply(Outcome::Restocked, "U1", &db); });

    ASSERT_FALSE(theirs.ok());
    EXPECT_EQ(theirs.error().description, QStringLiteral("Return No %1 is no longer there.").arg(ret));
    EXPECT_EQ(number("SELECT COUNT(*) FROM stock_items WHERE Barcode_No = 'U1'"), 0);
    // The line still has its 1 available. Had the restock gone through after the delete, U1 would
    // have made it 2.
    EXPECT_EQ(countersOf(line), (QList<qint64>{1, 0, 0}));
}

// A despatcher claims the return's despatch while the return is being deleted: the claim waits
// and finds the despatch gone; nothing of the return is left behind.
TEST_F(ReturnsList, AClaimWaitingForADeleteFindsTheDespatchGone)
{
    soldUnit("U1");
    // No despatcher yet, so the delete is allowed to take the despatch while the claim is still to
    // come.
    const qint64 d = rows.insert("despatch", {{"Return_No", ret}, {"Return", "TRUE"}, {"Status", "Pending"}});
    Transaction mine(t.db());
    ASSERT_TRUE(mine.ok());
    ASSERT_TRUE(returns::deleteReturn(t.db(), boss, ret).ok());

    Result<despatch::OpenedDespatch> theirs(DbError::make(0, "not run"));
    whileHolding(mine, [&](Database& db) {
        theirs = despatch::openDespatch(db, anna, d, QDateTime(QDate(2026, 3, 2), QTime(15, 0)));
    });

    ASSERT_FALSE(theirs.ok());
    EXPECT_EQ(theirs.error().kind, DbError::Kind::Refused) << theirs.error().description.toStdString();
    EXPECT_EQ(number("SELECT COUNT(*) FROM despatch"), 0);
}

// The claim goes first: the delete waits for it and is refused.
TEST_F(ReturnsList, ADeleteWaitingForAClaimIsRefused)
{
    // No unit is booked here, so the claim is the only thing that can stand in the way of the
    // delete.
    const qint64 d = rows.insert("despatch", {{"Return_No", ret}, {"Return", "TRUE"}, {"Status", "Pending"}});
    Transaction mine(t.db());
    ASSERT_TRUE(mine.ok());
    ASSERT_TRUE(despatch::openDespatch(t.db(), anna, d, QDateTime(QDate(2026, 3, 2), QTime(15, 0))).ok());

    Status theirs = DbError::make(0, "not run");
    whileHolding(mine, [&](Database& db) { theirs = returns::deleteReturn(db, boss, ret); });

    ASSERT_FALSE(theirs.ok());
    EXPECT_TRUE(theirs.error().description.contains(QLatin1String("claimed or completed")));
    EXPECT_TRUE(returnThere(ret));
}

// A return is being completed when an administrator deletes it, listed as pending, elsewhere:
// the delete waits for the completion, then finds the return complete and deletes nothing.
TEST_F(ReturnsList, ADeleteWaitingForACompletionIsRefused)
{
    soldUnit("U1");
    Transaction mine(t.db());
    ASSERT_TRUE(mine.ok());
    // `valueOr` turns a failed call into Missing, so this one comparison catches both an error and
    // a return that wasn't found.
    ASSERT_EQ(returns::completeReturn(t.db(), anna, ret, std::nullopt).valueOr(returns::Completion::Missing),
              returns::Completion::Completed);

    Status theirs = DbError::make(0, "not run");
    // The status passed is what makes this a refusal: the return is Complete by the time the
    // delete sees it, but its row was listed as Pending.
    whileHolding(mine, [&](Database& db) { theirs = returns::deleteReturn(db, boss, ret, QStringLiteral("Pending")); });

    ASSERT_FALSE(theirs.ok());
    EXPECT_EQ(theirs.error().description,
              QStringLiteral("Return No %1 was completed on another workstation. Nothing was deleted.").arg(ret));
    EXPECT_EQ(text::str(rows.valueOf("return_s", "Return_No", ret, "Status")), "Complete");
    EXPECT_EQ(number("SELECT COUNT(*) FROM returned_items WHERE Return_No = ?", {ret}), 1);
}

// The delete goes first: the completion waits for it and finds no return to complete.
TEST_F(ReturnsList, ACompletionWaitingForADeleteFindsNoReturn)
{
    Transaction mine(t.db());
    ASSERT_TRUE(mine.ok());
    ASSERT_TRUE(returns::deleteReturn(t.db(), boss, ret, QStringLiteral("Pending")).ok());

    Result<returns::Completion> theirs(DbError::make(0, "not run"));
    whileHolding(mine, [&](Database& db) { theirs = returns::completeReturn(db, anna, ret, std::nullopt); });

    // Unlike an outcome on a deleted return, which is refused with an error, a completion succeeds
    // as a call and reports the absent return as the value Missing. Callers have to look at the
    // value, not just at `ok()`.
    ASSERT_TRUE(theirs.ok()) << theirs.error().description.toStdString();
    EXPECT_EQ(*theirs, returns::Completion::Missing);
    EXPECT_FALSE(returnThere(ret));
}

}  // namespace
