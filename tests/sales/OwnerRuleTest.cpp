/*
 * Checks that an order can be changed only by its sales person or an administrator. Each OwnerCase
 * wraps one changing operation behind the same signature and reduces its result to a DbError, so
 * two parameterised tests can run them all: once as a stranger, who must be refused with nothing
 * altered, and once as each permitted user. A last test uses a second connection to show that
 * ownership is judged by the order row as it stands once its lock is obtained, not as it was when
 * the call began.
 */
#include "SalesFixture.h"

#include "support/SecondWorkstation.h"

namespace {

using namespace sales;

// Every action that changes an order, run by a user on an order of ANN.
struct OwnerCase {
    const char* name;
    // The fixture is passed in because a captureless lambda in the table has no other way to reach
    // its pricing, tax table and rows; the operation itself must go through the given Database and
    // Session.
    std::function<DbError(SalesFixture&, Database&, const Session&, qint64 order, qint64 unit)> act;
};

using OwnerRuleHeld = SalesFixture;

class OwnerRule : public SalesFixture, public ::testing::WithParamInterface<OwnerCase> {
public:
    Pricing cash() { return pricing(); }
};

// Brings results of different value types down to one error type; a success becomes a default
// DbError, for which the tests expect isError() to be false.
template <class R>
DbError errorOf(const R& r)
{
    return r.ok() ? DbError{} : r.error();
}

TEST_P(OwnerRule, RefusesAnotherUserAndChangesNothing)
{
    const qint64 no = order({{"Customer_No", "C1"}});
    const qint64 u = unitOn(no, rows.stockLine());
    // BOB holds the same Sales and Despatch rights as everyone made by user(), so the refusal can
    // come only from the ownership rule and not from a missing right.
    const DbError e = GetParam().act(*this, t.db(), user("BOB", false), no, u);
    EXPECT_EQ(e.kind, DbError::Kind::Refused);
    EXPECT_EQ(e.description, kOwnerMessage);
    EXPECT_EQ(orderValue(no, "Status").toString(), "Pending");
    // The unit must still be on the order, which would not hold if a removal, a deletion of the
    // order or a part of either had gone through before the refusal.
    EXPECT_EQ(unitValue(u, "Sales_Order_No").toLongLong(), no);
    // The order is inserted without a Net, so a value here would mean that totals were stored
    // despite the refusal.
    EXPECT_TRUE(orderValue(no, "Net").isNull());
    EXPECT_EQ(orderValue(no, "Customer_No").toString(), "C1");
}

TEST_P(OwnerRule, LetsTheSalesPersonInAnyLetterCaseAndAnAdministrator)
{
    // "ann" has to match the stored " ANN ", so the comparison must ignore both letter case and
    // surrounding spaces; BOSS matches no name and passes only as administrator.
    for (const Session& who : {user("ann", false), user("BOSS", true)}) {
        // Each user gets a new order and unit, because some of the actions delete the order or
        // hand it over and leave nothing for the next user to act on.
        const qint64 no = order({{"Customer_No", "C1"}, {"Sales_Person", " ANN "}});
        const qint64 u = unitOn(no, rows.stockLine());
        const DbError e = GetParam().act(*this, t.db(), who, no, u);
        EXPECT_FALSE(e.isError()) << who.currentUser.toStdString() << ": " << e.description.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryChange, OwnerRule,
    ::testing::Values(
        OwnerCase{"Totals", [](SalesFixture& f, Database& db, const Session& s, qint64 no,
                               qint64) { return errorOf(storeTotals(db, s, no, f.pricing(), f.taxes)); }},
        OwnerCase{"Customer", [](SalesFixture&, Database& db, const Session& s, qint64 no,
                                 qint64) { return errorOf(setCustomer(db, s, no, "C2", "", "")); }},
        OwnerCase{"Save",
                  [](SalesFixture& f, Database& db, const Session& s, qint64 no, qint64) {
                      SaveInput in;
                      in.pricing = f.pricing();
                      in.customerNo = "C1";
                      in.salesPerson = "ANN";
                      return errorOf(saveOrder(db, s, no, in, f.taxes));
                  }},
        OwnerCase{"HandOver",
                  [](SalesFixture& f, Database& db, const Session& s, qint64 no, qint64) {
                      HandOverInput in;
                      in.pricing = f.pricing();
                      // The order row made by the tests has no payment type, so the hand-over
                      // brings customer, payment and sales person in its own input.
                      in.customerNo = "C1";
                      in.paymentType = "CASH";
                      in.salesPerson = "ANN";
                      return errorOf(handOver(db, s, no, in, f.taxes, QDateTime::currentDateTime()));
                  }},
        OwnerCase{"DeleteItem", [](SalesFixture&, Database& db, const Session& s, qint64 no,
                                   qint64 u) { return errorOf(removeItems(db, s, no, {u})); }},
        OwnerCase{"DeleteOrder", [](SalesFixture&, Database& db, const Session& s, qint64 no,
                                    qint64) { return errorOf(deleteOrder(db, s, no)); }},
        OwnerCase{"Price", [](SalesFixture& f, Database& db, const Session& s, qint64 no,
                              qint64 u) { return errorOf(setItemPrice(db, s, no, u, f.m("999"))); }},
        OwnerCase{"Specification", [](SalesFixture&, Database& db, const Session& s, qint64 no,
                                      qint64 u) { return errorOf(setItemSpecification(db, s, no, u, "x")); }},
        OwnerCase{"Notes", [](SalesFixture&, Database& db, const Session& s, qint64 no,
                              qint64 u) { return errorOf(setItemNotes(db, s, no, u, "x")); }},
        OwnerCase{"Supplier", [](SalesFixture&, Database& db, const Session& s, qint64 no,
                                 qint64 u) { return errorOf(setItemSupplier(db, s, no, u, "DIRECT")); }},
        OwnerCase{"AddToSalesOrder",
                  [](SalesFixture& f, Database& db, const Session& s, qint64 no, qint64) {
                      // The unit already on the order cannot be added again, so this case makes a
                      // free one on a stock line of its own.
                      const qint64 free = f.unitOn(0, f.rows.stockLine());
                      auto r = allocateUnit(db, s, Right::Sales, no, f.barcodeOf(free), f.m("1"));
                      // allocateUnit can succeed as a call and still answer something other than
                      // Allocated; that is turned into an error so that the test for permitted
                      // users cannot pass without the unit being added.
                      if (r && *r != Allocation::Allocated)
                          return DbError::make(0, QStringLiteral("not allocated"));
                      return errorOf(r);
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// An administrator gives ANN's order to BOB on one workstation while ANN puts a unit on it on
// another: her Add to Sales Order waits for the order's row, then finds the order no longer hers
// and leaves the unit free; the administrator's change is the one that goes through.
TEST_F(OwnerRuleHeld, StockPutOnAnOrderGivenAwayMeanwhileIsRefused)
{
    const qint64 no = order();
    const qint64 line = rows.stockLine();
    const qint64 u = unitOn(0, line);
    Transaction giving(t.db());
    ASSERT_TRUE(giving.ok());
    // Takes the lock on the order's row inside the open transaction, which is what the other
    // connection's allocation has to wait for.
    ASSERT_TRUE(lockAnyStatus(t.db(), user("BOSS", true), no).ok());
    ASSERT_TRUE(t->execRaw(QStringLiteral("UPDATE sales_order SET Sales_Person = 'BOB' WHERE Sales_Order_No = %1").arg(no)).ok());

    // Stays empty if the work on the second connection never runs, which the check after it tells
    // apart from a refusal.
    std::optional<Result<Allocation>> put;
    // ANN still owns the order in the last committed state when her call starts. An ownership
    // check made before waiting for the lock would therefore let the unit on.
    ASSERT_TRUE(whileHolding(t.target(), giving, [&](Database& db) { put = allocateUnit(db, ann, Right::Sales, no, barcodeOf(u), m("1")); }));
    ASSERT_TRUE(put.has_value());
    ASSERT_FALSE(put->ok());
    EXPECT_EQ(put->error().description, kOwnerMessage);
    // A refusal must leave no half-done allocation: both the flag and the order number of the unit
    // are as unitOn(0, …) made them.
    EXPECT_EQ(unitValue(u, "Allocated").toString(), "FALSE");
    EXPECT_TRUE(unitValue(u, "Sales_Order_No").isNull());
    EXPECT_EQ(orderValue(no, "Sales_Person").toString(), "BOB");
}

}  // namespace
