// A returned unit acted on (its outcome recorded, or taken back by its credit note) while another
// workstation moves the same unit back into stock: the move has the unit's row and then takes its
// line's lock. The action takes the row before the line too, so it waits for the move and then
// goes on with the unit where the move left it; the server stops neither.
#include "ReturnFixture.h"
#include "returns/rules/Credits.h"
#include "stock/rules/StockMovements.h"
#include "support/UserHolding.h"

namespace {

// The credit notes' user, who reached them through the credit list.
const Session kClerk = userHolding(QStringLiteral("CLERK"), Right::Credits);

struct ReturnedAction {
    const char* name;
    // The action on the other workstation's connection; "" when it went through, else what it met.
    std::function<QString(Database&, qint64 ret, qint64 credit)> act;
};

class ReturnedUnitMeetsAMove : public ReturnFixture, public ::testing::WithParamInterface<ReturnedAction> {};

TEST_P(ReturnedUnitMeetsAMove, TheActionWaitsForTheMoveAndNeitherIsStopped)
{
    soldUnit("U1");
    const qint64 released = number("SELECT id FROM released_items WHERE Barcode_No = 'U1'");
    const qint64 credit = rows.insert("credits", {{"Status", "Pending"}, {"Return_No", ret}, {"Customer_No", "C1"}});
    rows.insert("credit_items", {{"credit_no", credit}, {"barcode_no", "U1"}, {"quantity", 1}});

    Transaction move(t.db());
    ASSERT_TRUE(move.ok());
    QString take = QStringLiteral("SELECT id FROM released_items WHERE id = ?");
    if (t.isPostgres())
        take += QStringLiteral(" FOR UPDATE");
    ASSERT_TRUE(t->selectRaw(take, {released}).ok());

    QString met = QStringLiteral("<not run>");
    TheOther other(t.target(), [&](Database& db) { met = GetParam().act(db, ret, credit); });
    other.untilItWaits();  // the action waits for the unit's row
    const movements::Outcome back = movements::returnItem(t.db(), released);
    const bool committed = back.ok() && move.commit().ok();
    other.join();

    EXPECT_TRUE(committed) << back.error.description.toStdString();
    EXPECT_EQ(met, QString());
    EXPECT_EQ(number("SELECT COUNT(*) FROM stock_items WHERE Barcode_No = 'U1'"), 1);
    EXPECT_EQ(number("SELECT COUNT(*) FROM released_items WHERE Barcode_No = 'U1'"), 0);
    expectCountersAgreeWithUnits(line);
}

QString told(const DbError& e) { return e.description.isEmpty() ? QStringLiteral("<failed>") : e.description; }

INSTANTIATE_TEST_SUITE_P(
    Actions, ReturnedUnitMeetsAMove,
    ::testing::Values(
        // Restocked finds the unit in stock, where the move put it, and records its outcome there.
        ReturnedAction{"RestockedOutcome",
                       [](Database& db, qint64 ret, qint64) {
                           returns::OutcomeRequest r;
                           r.returnNo = ret;
                           r.barcode = QStringLiteral("U1");
                           r.outcome = returns::Outcome::Restocked;
                           r.log = {"2h", "30", "", "", "0", ""};
                           r.clock = [] { return QDateTime(QDate(2026, 3, 2), QTime(14, 5, 9)); };
                           Session anna;
                           anna.currentUser = QStringLiteral("ANNA");
                           anna.heldRights = int(Right::Returns);
                           auto o = returns::recordOutcome(db, anna, r);
                           return o ? QString() : told(o.error());
                       }},
        // The credit note finds the unit no longer among the released units and says so.
        ReturnedAction{"CreditNoteReturnToStock", [](Database& db, qint64, qint64 credit) {
                           auto o = credit::returnCreditItem(db, kClerk, credit, QStringLiteral("U1"), false);
                           if (!o)
                               return told(o.error());
                           return o->outcome == credit::StockAction::NotReleased ? QString()
                                                                                 : QStringLiteral("taken back twice");
                       }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
