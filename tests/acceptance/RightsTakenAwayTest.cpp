// A user logs in on this workstation; while the user works on, an administrator on another
// workstation takes away the right (or the administrator mark) a rule needs. Every rule that checks
// a right or the mark asks the users table inside its own work, so the next use is refused with the
// rule's usual answer, whatever the session took at its login; the same call went on a moment
// before, while the right was still held.
#include "core/db/OrderHold.h"
#include "returns/rules/Credits.h"
#include "core/db/StoredRights.h"
#include "fulfilment/rules/DespatchCompletion.h"
#include "fulfilment/rules/InvoiceActions.h"
#include "goodsin/rules/Bundles.h"
#include "goodsin/rules/StockLineActions.h"
#include "labels/rules/LabelTemplates.h"
#include "returns/rules/ReturnBooking.h"
#include "returns/rules/ReturnCredit.h"
#include "returns/rules/ReturnRecord.h"
#include "returns/rules/ReturnedUnit.h"
#include "returns/rules/ReturnsList.h"
#include "settings/rules/CompanyDetails.h"
#include "settings/rules/DataAndSwitches.h"
#include "settings/rules/Financial.h"
#include "settings/rules/ProductLists.h"
#include "stock/rules/StockLine.h"
#include "stock/rules/UnitActions.h"
#include "support/RuleAnswer.h"
#include "support/TestDatabase.h"

#include <functional>
#include <gtest/gtest.h>
#include <ostream>

namespace {

// 4095 is 2^12 - 1, so the twelve lowest bits are all set. Taking a single set bit's value away
// from it clears that bit and borrows from no other, which the test relies on when it works out
// the rights that are left.
constexpr int kEveryRight = 4095;
// Serves rules whose result is the outcome value itself. The predicate picks out the one value
// that means refused, so any other outcome, even a different objection, does not count as the
// refusal. Where the outcome sits in a field of a larger result, the cases pass answerOf a
// predicate of their own.
template <class T>
QString refusedAs(const Result<T>& r, T refused)
{
    return answerOf<T>(r, [refused](const T& v) { return v == refused; });
}

Status noRecount(Database&, qint64) { return okStatus(); }
Status noTotals(Database&, const Session&, qint64) { return okStatus(); }
Result<bool> noOwnTotals(Database&, qint64) { return false; }

// One row of the table below: a rule, what it needs, how to call it and what it says when it
// refuses. The name becomes part of the test's name, so it must be unique and hold only letters,
// digits or underscores.
struct Case {
    const char* name;
    // The right the rule needs; nullopt: the administrator mark.
    std::optional<Right> right;
    // Called twice on the same database with the same session, before and after the right is taken
    // away. It must therefore give a meaningful answer the second time, whatever the first call
    // left behind.
    std::function<QString(Database&, const Session&)> act;
    QString refusal;  // the rule's usual answer once the right is gone
};

// GoogleTest prints a parameter through this operator when a test fails; without it the message
// would show the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

class RightsTakenAway : public ::testing::TestWithParam<Case> {
protected:
    TestDatabase t;

    // The user as the login leaves the session: an administrator holding every right for a rule of
    // the mark, or a user of every right but no administrator for a rule of a right.
    Session logIn(const Case& c)
    {
        // Asks whether the optional is filled, not which right it holds: nullopt gives an
        // administrator, any right gives an ordinary user. A case of a right thus starts without
        // the mark, and the right is the one thing it loses later.
        const bool admin = !c.right;
        // The row and the session built below must describe the same user: same name, initials,
        // mark and rights number. RETURNING hands back the new id, by which the test later finds
        // the row to change.
        auto id = t->selectRaw(QStringLiteral("INSERT INTO users (User_Name, Password, Initials, admin, toolbar_value) "
                                              "VALUES ('NEU', 'x', 'NE', ?, ?) RETURNING id"),
                               {admin ? QStringLiteral("TRUE") : QStringLiteral("FALSE"), kEveryRight});
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that returns a Session.
        EXPECT_TRUE(id.ok() && !id->isEmpty());
        Session s;
        // A failed or empty insert gives 0 instead of reading a row that is not there. The test
        // stops on that 0, as it asserts an id above zero before it calls any rule.
        s.userId = id && !id->isEmpty() ? id->rows[0][0].toLongLong() : 0;
        s.currentUser = QStringLiteral("NEU");
        s.userInitials = QStringLiteral("NE");
        s.adminUser = admin;
        s.toolbarValue = kEveryRight;
        // Worked out from the same number as toolbarValue and the stored column, so that at login
        // the session and the table agree on the rights.
        s.heldRights = storedrights::heldRightsOf(kEveryRight);
        s.bookingInRight = s.salesRight = true;
        return s;
    }
};

TEST_P(RightsTakenAway, OnAnotherWorkstationIsRefusedOnTheNextUse)
{
    const Case& c = GetParam();
    // Const and filled once, before the change on the other connection. Both calls of the rule get
    // this same session, so a different second answer cannot come from a refreshed login.
    const Session neu = logIn(c);
    ASSERT_GT(neu.userId, 0);

    // While the right is held the rule goes past its check.
    EXPECT_NE(c.act(t.db(), neu), c.refusal);

    // The administrator on the other workstation takes the right (or the mark) away.
    auto other = t.openAnother();
    ASSERT_NE(other, nullptr);
    // A right whose value is 4 would leave 4095 - 4 = 4091, with every other bit still set. For a
    // case of the mark the number stays 4095, so there only the admin column changes.
    const int left = c.right ? kEveryRight - int(*c.right) : kEveryRight;
    // One statement serves both kinds of case. For a case of a right, admin is FALSE already and
    // only toolbar_value changes; for a case of the mark it is the other way round.
    ASSERT_TRUE(other->selectRaw(QStringLiteral("UPDATE users SET admin = 'FALSE', toolbar_value = ? WHERE id = ?"),
                                 {left, neu.userId})
                    .ok());

    // The session here still says the user may; the rule asks the table.
    EXPECT_TRUE(c.right ? neu.mayUse(*c.right) : neu.adminUser);
    // The answer must be the refusal itself, not just some failure. A rule that objected to the
    // same arguments for another reason first, before checking the right, would fail here.
    EXPECT_EQ(c.act(t.db(), neu), c.refusal);
}

// Fixed dates instead of the clock, so that every run passes the rules the same values. kNow is
// built from kToday and has to follow it.
const QDate kToday(2026, 3, 2);
const QDateTime kNow(kToday, QTime(9, 0));

const Case kCases[] = {
    // ---- money on an invoice
    {"InvoicePaid", Right::Invoices,
     [](Database& db, const Session& u) { return answerOf(invoices::markPaid(db, u, 1, kToday)); },
     invoices::kPaidNeedsTheInvoicesRight},
    {"InvoiceMarkedForUpload", std::nullopt,
     [](Database& db, const Session& u) {
         // The status change carries its outcome in a field, so the predicate looks inside it.
         // Only NotAdmin counts as the refusal; other outcomes count as having got past the check.
         return answerOf<invoices::StatusChange>(invoices::markForUpload(db, u, 1), [](const auto& r) {
             return r.outcome == invoices::Marking::NotAdmin;
         });
     },
     kRefused},
    {"InvoiceMarkedUploaded", std::nullopt,
     [](Database& db, const Session& u) {
         return answerOf<invoices::StatusChange>(invoices::markUploaded(db, u, 1), [](const auto& r) {
             return r.outcome == invoices::Marking::NotAdmin;
         });
     },
     kRefused},
    {"InvoiceDateChanged", std::nullopt,
     [](Database& db, const Session& u) {
         return refusedAs(invoices::changeInvoiceDate(db, u, 1, kNow), invoices::Marking::NotAdmin);
     },
     kRefused},
    // ---- another seller's order: an administrator changes every order
    {"OrderOfAnotherSellerHeld", std::nullopt,
     [](Database& db, const Session& u) {
         // The return type is spelled out because the lambda returns errors in some places and
         // texts in others, and the compiler could not deduce one type from both.
         auto r = inTransaction(db, [&]() -> Result<QString> {
             // The order belongs to ANNA while the session's user is NEU, so ownership cannot let
             // the hold through and the mark decides. Each call inserts an order of its own, so
             // the second does not meet one already held by the first.
             auto order = db.selectRaw(QStringLiteral("INSERT INTO sales_order (Sales_Person, Status) "
                                                      "VALUES ('ANNA', 'Pending') RETURNING Sales_Order_No"));
             if (!order)
                 return order.error();
             auto held = orders::holdOrder(db, u, order->rows[0][0].toLongLong(), true);
             if (!held)
                 return held.error();
             // Turns the outcome into the text the case compares: NotOwner becomes the owner
             // message, and everything else counts as having gone on.
             return *held == orders::Hold::NotOwner ? orders::kOwnerMessage : kWentOn;
         });
         return r ? *r : r.error().description;
     },
     orders::kOwnerMessage},
    // ---- despatch
    {"DespatchOverridden", std::nullopt,
     [](Database& db, const Session& u) {
         // The completion mode decides what is needed. Override asks for the administrator mark,
         // while the same call with AllPicked in the next case asks for the Despatch right, and
         // each has its own message.
         return answerOf(despatch::completeDespatch(db, u, {1, despatch::CompletionMode::Override, {}, {}}));
     },
     QStringLiteral("Only an administrator can override the picking check.")},
    {"DespatchCompleted", Right::Despatch,
     [](Database& db, const Session& u) {
         return answerOf(despatch::completeDespatch(db, u, {1, despatch::CompletionMode::AllPicked, {}, {}}));
     },
     despatch::kCompletingNeedsTheDespatchRight},
    // ---- a credit note's completion credits its customer
    {"CreditNoteCompleted", Right::Credits,
     [](Database& db, const Session& u) { return answerOf(credit::completeCreditNote(db, u, 1)); },
     credit::kCompletingNeedsTheCreditsRight},
    // ---- bundles
    {"BundleMade", std::nullopt,
     [](Database& db, const Session& u) {
         // Both calls use the same bundle name. Even if the first one made the bundle, the second
         // has to answer with the administrator message and not with an objection to a name
         // already in use.
         return answerOf(goodsin::makeBundle(db, u, QStringLiteral("DESK SET"), QStringLiteral("A desk set"), Money()));
     },
     goodsin::bundleAdminMessage()},
    {"BundleSaved", std::nullopt,
     [](Database& db, const Session& u) { return answerOf(goodsin::saveBundle(db, u, 1, 1, {})); },
     goodsin::bundleAdminMessage()},
    {"BundleComponentAdded", std::nullopt,
     [](Database& db, const Session& u) { return answerOf(goodsin::addComponent(db, u, 1, 1, 1)); },
     goodsin::bundleAdminMessage()},
    {"BundleComponentRemoved", std::nullopt,
     [](Database& db, const Session& u) { return answerOf(goodsin::removeComponent(db, u, 1, QStringLiteral("1"))); },
     goodsin::bundleAdminMessage()},
    {"BundleDeleted", std::nullopt,
     [](Database& db, const Session& u) { return answerOf(goodsin::deleteBundle(db, u, 1, 1)); },
     goodsin::bundleDeleteRightMessage()},
    // ---- stock lines and units
    {"LineQuantityAdded", Right::BookingIn,
     [](Database& db, const Session& u) {
         return refusedAs(goodsin::addToStock(db, u, Right::BookingIn, 1, 1), goodsin::LineChange::NotPermitted);
     },
     kRefused},
    {"LineRemoved", std::nullopt,
     [](Database& db, const Session& u) {
         return refusedAs(goodsin::removeLine(db, u, 1, 1), goodsin::LineChange::NotPermitted);
     },
     kRefused},
    {"LineUnitsRemoved", std::nullopt,
     [](Database& db, const Session& u) {
         return refusedAs(stock::removeAllUnits(db, u, 1, noRecount), stock::EditOutcome::NotAdmin);
     },
     kRefused},
    {"LineMarkedDeleted", std::nullopt,
     [](Database& db, const Session& u) {
         return refusedAs(stock::markLineDeleted(db, u, 1), stock::EditOutcome::NotAdmin);
     },
     kRefused},
    {"UnitUpdated", Right::BookingIn,
     [](Database& db, const Session& u) {
         return answerOf<stock::UnitChangeResult>(
             stock::updateUnit(db, u, Right::Stock, 1, {}, false, noRecount, noTotals),
             [](const auto& r) { return r.outcome == stock::UnitChange::NotPermitted; });
     },
     kRefused},
    {"UnitReleased", std::nullopt,
     [](Database& db, const Session& u) {
         return answerOf<stock::UnitChangeResult>(
             stock::releaseUnit(db, u, 1, QStringLiteral("LOST"), QString(), false, noRecount),
             [](const auto& r) { return r.outcome == stock::UnitChange::NotPermitted; });
     },
     kRefused},
    {"UnitRestocked", std::nullopt,
     [](Database& db, const Session& u) {
         return answerOf<stock::UnitChangeResult>(stock::restockUnit(db, u, 1, noRecount), [](const auto& r) {
             return r.outcome == stock::UnitChange::NotPermitted;
         });
     },
     kRefused},
    // ---- returns
    {"ReturnMade", Right::Returns,
     [](Database& db, const Session& u) { return answerOf(returns::createReturn(db, u, kNow)); },
     returns::kReturnsNeedTheReturnsRight},
    {"ReturnHeaderSaved", Right::Returns,
     [](Database& db, const Session& u) { return answerOf(returns::saveHeader(db, u, 1, {})); },
     returns::kReturnsNeedTheReturnsRight},
    {"ReturnRmaSet", Right::Returns,
     [](Database& db, const Session& u) { return answerOf(returns::setRma(db, u, 1, 7)); },
     returns::kReturnsNeedTheReturnsRight},
    {"ReturnDateCorrected", Right::Returns,
     [](Database& db, const Session& u) { return answerOf(returns::correctReturnDate(db, u, 1, kNow)); },
     returns::kReturnsNeedTheReturnsRight},
    {"ReturnCompleted", Right::Returns,
     [](Database& db, const Session& u) { return answerOf(returns::completeReturn(db, u, 1, std::nullopt)); },
     returns::kReturnsNeedTheReturnsRight},
    {"ReturnUnitBooked", Right::Returns,
     [](Database& db, const Session& u) {
         return answerOf(returns::bookUnit(db, u, {1, QStringLiteral("LAP-0001"), std::nullopt, QString()}));
     },
     returns::kReturnsNeedTheReturnsRight},
    {"ReturnRepairLogSaved", Right::Returns,
     [](Database& db, const Session& u) {
         return answerOf(returns::saveRepairLog(db, u, 1, QStringLiteral("LAP-0001"),
                                                {QStringLiteral("1"), QStringLiteral("10"), QString(), QString(),
                                                 QStringLiteral("0"), QString()}));
     },
     returns::kReturnsNeedTheReturnsRight},
    {"ReturnOutcomeRecorded", Right::Returns,
     [](Database& db, const Session& u) {
         // Only the return number and the barcode are filled in; the other fields keep their
         // defaults, since the case is about the right and not about the outcome recorded.
         returns::OutcomeRequest r;
         r.returnNo = 1;
         r.barcode = QStringLiteral("LAP-0001");
         return answerOf(returns::recordOutcome(db, u, r));
     },
     returns::kReturnsNeedTheReturnsRight},
    {"ReturnCredited", std::nullopt,
     [](Database& db, const Session& u) {
         // The result names its reason for refusing. Only NotAdmin is matched, so a refusal for
         // another reason, such as one about the return itself, is not mistaken for the loss of
         // the mark.
         return answerOf<returns::CreditOutcome>(
             returns::creditReturn(db, u, {}, 1, std::nullopt, kToday),
             [](const auto& r) { return r.refusal == returns::CreditRefusal::NotAdmin; });
     },
     kRefused},
    {"ReturnDeleted", std::nullopt,
     [](Database& db, const Session& u) { return answerOf(returns::deleteReturn(db, u, 1)); },
     QStringLiteral("Only an administrator can delete a return.")},
    // ---- the options window
    {"CompanyDetailsSaved", std::nullopt,
     [](Database& db, const Session& u) { return refusedAs(company::save(db, u, {}), company::Outcome::NotAdmin); },
     kRefused},
    {"DataSourceNamed", std::nullopt,
     [](Database& db, const Session& u) {
         return refusedAs(switches::saveDataSourceName(db, u, QStringLiteral("LEDGER")), switches::Outcome::NotAdmin);
     },
     kRefused},
    {"SwitchesSaved", std::nullopt,
     [](Database& db, const Session& u) {
         return refusedAs(switches::save(db, u, false, true), switches::Outcome::NotAdmin);
     },
     kRefused},
    {"TaxCodeAdded", std::nullopt,
     [](Database& db, const Session& u) {
         // If the first call adds T7, the second finds it there already and must still answer
         // NotAdmin, so the check of the mark has to come before any check for a duplicate.
         return refusedAs(financial::addTaxCode(db, u, QStringLiteral("T7"), QStringLiteral("7"), noOwnTotals),
                          financial::Outcome::NotAdmin);
     },
     kRefused},
    {"CurrencyAdded", std::nullopt,
     [](Database& db, const Session& u) {
         return refusedAs(financial::addEntry(db, u, financial::List::Currency, QStringLiteral("EUR")),
                          financial::Outcome::NotAdmin);
     },
     kRefused},
    {"CurrencyRemoved", std::nullopt,
     [](Database& db, const Session& u) {
         // The case adds no EUR entry beforehand. What the first call makes of that does not
         // matter as long as it is not NotAdmin.
         return refusedAs(financial::removeEntry(db, u, financial::List::Currency, QStringLiteral("EUR")),
                          financial::Outcome::NotAdmin);
     },
     kRefused},
    {"DefaultTaxCodeSet", std::nullopt,
     [](Database& db, const Session& u) {
         return refusedAs(financial::setDefaultTaxCode(db, u, QStringLiteral("T7")), financial::Outcome::NotAdmin);
     },
     kRefused},
    {"PricesAltered", std::nullopt,
     [](Database& db, const Session& u) {
         return refusedAs(financial::apply(db, u, QStringLiteral("0"), QStringLiteral("0"), noTotals),
                          financial::Outcome::NotAdmin);
     },
     kRefused},
    {"GradeAdded", std::nullopt,
     [](Database& db, const Session& u) {
         return refusedAs(product::add(db, u, product::List::Grade, QStringLiteral("B"), QString()),
                          product::Outcome::NotAdmin);
     },
     kRefused},
    {"GradeRemoved", std::nullopt,
     [](Database& db, const Session& u) {
         return refusedAs(product::remove(db, u, product::List::Grade, QStringLiteral("B"), QString()),
                          product::Outcome::NotAdmin);
     },
     kRefused},
    {"LabelTemplateSaved", std::nullopt,
     [](Database& db, const Session& u) {
         // The store is a temporary that lives to the end of the full expression, so it is still
         // there while answerOf turns the result into text.
         return answerOf(labels::LabelTemplateStore(db).save(u, {QStringLiteral("SHELF"), QStringLiteral("SHELF"), {}, {}}, {}));
     },
     QStringLiteral("Only an administrator can save a label template.")},
};

// Makes one test of each row and names it after the row, for example InvoicePaid, so a failure
// points to its rule. A further rule needs only another row in kCases.
INSTANTIATE_TEST_SUITE_P(EveryRuleOfARight, RightsTakenAway, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
