// Who changes a return, decided in each rule the return record and the returned-unit window call:
// whichever window showed the return (the returns list, or an invoice's returns), a user who holds
// neither the Returns right nor the administrator mark is refused and nothing is written.
#include "returns/ReturnRows.h"
#include "returns/rules/ReturnBooking.h"
#include "returns/rules/ReturnRecord.h"
#include "returns/rules/ReturnedUnit.h"
#include "support/TestDatabase.h"
#include "support/UserHolding.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Drops the value and keeps the error, so that rules with different result types fit the one
// signature of Action::run. A refusal carried inside a successful result is lost here, and an
// action that can meet one must look for it first.
template <class T>
Status statusOf(const Result<T>& r)
{
    return r ? okStatus() : Status(r.error());
}

struct Who {
    const char* name;
    Session session;
    bool mayChange;
};

struct Action {
    const char* name;
    std::function<Status(Database&, const Session&, qint64 returnNo)> run;
};

// Differs from the Return_Date that pendingReturn stores (9 March, 11:00), so the Date action
// really changes the row.
const QDateTime kNow(QDate(2026, 3, 10), QTime(9, 30));

const Action kActions[] = {
    {"NewReturn", [](Database& db, const Session& u, qint64) { return statusOf(returns::createReturn(db, u, kNow)); }},
    {"Save",
     [](Database& db, const Session& u, qint64 n) {
         return statusOf(returns::saveHeader(db, u, n, {"C1", "CALLED BACK", "UNIT 4", std::nullopt, std::nullopt}));
     }},
    {"Rma", [](Database& db, const Session& u, qint64 n) { return statusOf(returns::setRma(db, u, n, 777)); }},
    {"Date", [](Database& db, const Session& u, qint64 n) { return statusOf(returns::correctReturnDate(db, u, n, kNow)); }},
    {"Complete",
     [](Database& db, const Session& u, qint64 n) { return statusOf(returns::completeReturn(db, u, n, std::nullopt)); }},
    {"Scan",
     [](Database& db, const Session& u, qint64 n) {
         // Scans U2 because U1 is already booked on this return by SetUp.
         auto r = returns::bookUnit(db, u, {n, "U2", std::nullopt, "NO POWER"});
         // A booking refusal arrives in a result that is itself ok. Turned into an error, it fails
         // the test for a permitted user instead of passing as done.
         if (r && !r->ok())
             return Status(DbError::make(0, QStringLiteral("booking refused: %1").arg(int(r->refusal))));
         return statusOf(r);
     }},
    {"RepairLog",
     [](Database& db, const Session& u, qint64 n) {
         return returns::saveRepairLog(db, u, n, "U1", {"2h", "30", "", "FAN", "0", ""});
     }},
    {"UnitRepaired",
     [](Database& db, const Session& u, qint64 n) {
         returns::OutcomeRequest r;
         r.returnNo = n;
         r.barcode = QStringLiteral("U1");
         r.outcome = returns::Outcome::Repaired;
         r.clock = [] { return kNow; };
         return statusOf(returns::recordOutcome(db, u, r));
     }},
};

// The first user holds the twelve low bits less Returns, so no other right among them may stand in
// for it. The last lacks Returns and is let in by the administrator mark alone.
const Who kWho[] = {
    {"EveryRightButReturns", userHolding(QStringLiteral("DAVE"), 0xFFF & ~int(Right::Returns)), false},
    {"Returns", userHolding(QStringLiteral("RITA"), int(Right::Returns)), true},
    {"AdministratorWithoutReturns", userHolding(QStringLiteral("BOSS"), int(Right::Customer), true), true},
};

// Eight actions by three users give 24 tests, each with a database of its own, so no action sees
// what another wrote.
class ReturnRights : public ::testing::TestWithParam<std::tuple<Action, Who>> {
protected:
    TestDatabase t;
    Rows rows{t.db()};
    ReturnRows r{rows};
    qint64 ret = 0;

    // A return of the sale with U1 booked on it; U2 sold on the same sale and not yet returned.
    void SetUp() override
    {
        rows.contact("C1");
        const ReturnRows::Sale s = r.sale("C1");
        r.sold(s, "U1");
        r.sold(s, "U2");
        ret = r.pendingReturn({{"Customer_No", "C1"}, {"Sales_Order_No", s.order}, {"Despatch_No", s.despatch}});
        // An administrator books U1, not the user under test, since SetUp must succeed for the
        // user who is to be refused as well.
        const Session boss = userHolding(QStringLiteral("BOSS"), 0, true);
        auto booked = returns::bookUnit(t.db(), boss, {ret, "U1", std::nullopt, ""});
        ASSERT_TRUE(booked.ok() && booked->ok());
    }

    // Every row an action on a return may write, as text.
    QString written()
    {
        QStringList out;
        // A table missing from this list would let a refused action write to it unnoticed, so a
        // rule that starts writing elsewhere needs its table added.
        for (const char* table : {"return_s", "returned_items", "released_items", "stock_items", "stock_batch", "despatch"}) {
            // Sorting by the first column keeps the row order steady, so two snapshots differ only
            // when the data does.
            auto rs = t->selectRaw(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(table)));
            EXPECT_TRUE(rs.ok());
            // ASSERT cannot be used in a function that returns a value, so a failed read is
            // recorded by EXPECT and its table skipped.
            if (!rs)
                continue;
            for (const auto& row : rs->rows) {
                // Nulls get a text of their own, so a change between null and an empty string
                // still shows.
                QStringList cells;
                for (const QVariant& v : row)
                    cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
                out << QLatin1String(table) + QLatin1Char(':') + cells.join(QLatin1Char('|'));
            }
        }
        return out.join(QLatin1Char('\n'));
    }
};

TEST_P(ReturnRights, RefuseAUserWithoutTheReturnsRightOrTheAdministratorMarkAndWriteNothing)
{
    const auto& [action, who] = GetParam();
    EXPECT_EQ(returns::mayChangeReturns(who.session), who.mayChange);
    // Taken after SetUp, so the booking of U1 is in both snapshots and only the action can make
    // them differ.
    const QString before = written();
    const Status done = action.run(t.db(), who.session, ret);
    if (who.mayChange) {
        EXPECT_TRUE(done.ok()) << done.error().description.toStdString();
        // Success alone is not enough: an action that answers ok but changes no row, such as a
        // save that finds no return, fails here.
        EXPECT_NE(written(), before);
    } else {
        // Must stop the test when the action succeeded, because the lines below read an error that
        // would not be there.
        ASSERT_FALSE(done.ok());
        EXPECT_EQ(done.error().kind, DbError::Kind::Refused);
        EXPECT_EQ(done.error().description, "Only a user with the Returns right or an administrator can change a return.");
        EXPECT_EQ(written(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Returns, ReturnRights, ::testing::Combine(::testing::ValuesIn(kActions), ::testing::ValuesIn(kWho)),
                         [](const auto& info) {
                             // Joins both names, as in "ScanByReturns"; each pair must give a
                             // different name, made of characters GoogleTest accepts.
                             return std::string(std::get<0>(info.param).name) + "By"
                                 + std::get<1>(info.param).name;
                         });

}  // namespace
