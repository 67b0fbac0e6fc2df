/*
 * Tests who may open a despatch and who holds it afterwards, and what closing or cancelling it
 * undoes. Claim sets up a customer, an order and one despatch, and the tests bring these into
 * their starting state, often by writing Despatcher or Status directly. A call of the despatch
 * rules follows, and the rows are then read back, since a refusal has to leave them as they were.
 * Where two workstations meet, one change is held in an open transaction while a second connection
 * tries its own.
 */
#include "core/TextHelpers.h"
#include "support/SecondWorkstation.h"
#include "fulfilment/rules/DespatchClaim.h"
#include "sales/rules/SalesOrders.h"
#include "support/Rows.h"
#include "support/TestDatabase.h"
#include "DespatchFixture.h"

#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <ostream>
#include <thread>

namespace {

using despatch::openDespatch;

class Claim : public ::testing::Test {
protected:
    TestDatabase t;
    // Built on the connection of t, so it has to be declared after it: members are made in this
    // order and destroyed in reverse.
    DespatchFixture f{t.db()};
    qint64 order = 0;
    qint64 despatchNo = 0;

    void SetUp() override
    {
        f.customer("C001");
        order = f.order("C001");
        despatchNo = f.despatchOf(order, "C001");
    }
    QVariant despatcher() { return f.value("SELECT Despatcher FROM despatch WHERE Despatch_No = ?", {despatchNo}); }
    QVariant despatchDate() { return f.value("SELECT Despatch_Date FROM despatch WHERE Despatch_No = ?", {despatchNo}); }
};

// Who stands in Despatcher before, who opens, and what comes of it.
struct ClaimCase {
    const char* name;
    // An invalid QVariant puts Null in the column, the state of a despatch nobody has claimed.
    QVariant before;
    const char* status;
    bool admin;
    bool opens;
    bool claimed;
    const char* after;  // Despatcher afterwards
};

class ClaimCases : public Claim, public ::testing::WithParamInterface<ClaimCase> {};

TEST_P(ClaimCases, DecideWhoOpensAndWhoHoldsTheDespatch)
{
    const ClaimCase& c = GetParam();
    t->selectRaw("UPDATE despatch SET Despatcher = ?, Status = ? WHERE Despatch_No = ?", {c.before, c.status, despatchNo});

    auto d = openDespatch(t.db(), DespatchFixture::user("ANNA", c.admin), despatchNo, DespatchFixture::now());

    ASSERT_EQ(d.ok(), c.opens) << d.error().description.toStdString();
    if (c.opens) {
        EXPECT_EQ(d->claimedByMe, c.claimed);
        EXPECT_EQ(d->despatcher, QString::fromLatin1(c.after));
        EXPECT_EQ(d->deliveryAddress, "1 High Street\nTowncaster");
        EXPECT_EQ(d->notes, "Fragile");
        // The date is stamped even when no claim is taken, as for an administrator or a complete
        // despatch.
        EXPECT_EQ(sqlvalue::toDateTime(despatchDate()), DespatchFixture::now());
    } else {
        // Refused sets a decision of the rules apart from a failed statement, which would also
        // make ok() false.
        EXPECT_EQ(d.error().kind, DbError::Kind::Refused);
        EXPECT_EQ(d.error().description, QStringLiteral("This Sales Order is being processed by ") + c.after);
        EXPECT_TRUE(despatchDate().isNull()) << "a refusal writes nothing";
    }
    EXPECT_EQ(text::str(despatcher()), QString::fromLatin1(c.after));
}

// A blank Despatcher counts as nobody, and the user's own name as their own claim. On a pending
// despatch another name, or the mark of a part despatch, shuts out a plain user, while an
// administrator gets in without replacing it. A complete despatch opens for a plain user as well,
// though another name stands there, and that name stays.
INSTANTIATE_TEST_SUITE_P(
    Despatcher, ClaimCases,
    ::testing::Values(ClaimCase{"UnclaimedGoesToTheUser", QVariant(), "Pending", false, true, true, "ANNA"},
                      ClaimCase{"EmptyCountsAsUnclaimed", QString("  "), "Pending", false, true, true, "ANNA"},
                      ClaimCase{"OwnClaimReopens", QString("ANNA"), "Pending", false, true, true, "ANNA"},
                      ClaimCase{"AnotherUsersClaimRefusesAUser", QString("BOB"), "Pending", false, false, false, "BOB"},
                      ClaimCase{"AnAdministratorOpensWithoutTakingIt", QString("BOB"), "Pending", true, true, false, "BOB"},
                      ClaimCase{"PartDespatchMarkRefusesAUser", QString("part despatch"), "Pending", false, false,
                                false, "part despatch"},
                      ClaimCase{"PartDespatchMarkStaysForAnAdministrator", QString("part despatch"), "Pending", true,
                                true, false, "part despatch"},
                      ClaimCase{"CompleteIsNeverClaimed", QString("BOB"), "Complete", false, true, false, "BOB"}),
    [](const ::testing::TestParamInfo<ClaimCase>& i) { return std::string(i.param.name); });

// What happened to the despatch after its row was listed, and what opening it comes to.
struct AsListedCase {
    const char* name;
    const char* listed;  // the status its row showed at the press
    const char* meanwhile;  // a statement on the despatch, bound to its number; "" for none
    const char* refusal;  // "" when it opens; %1 is its number
};

// GoogleTest prints a failing parameter through this operator and would otherwise show the raw
// bytes of the struct.
std::ostream& operator<<(std::ostream& os, const AsListedCase& c) { return os << c.name; }

class OpenAsListed : public Claim, public ::testing::WithParamInterface<AsListedCase> {};

TEST_P(OpenAsListed, ClaimsOnlyTheDespatchAsItsRowShowedIt)
{
    const AsListedCase& c = GetParam();
    if (*c.meanwhile) {
        ASSERT_TRUE(t->selectRaw(QLatin1String(c.meanwhile), {despatchNo}).ok());
    }

    auto d = openDespatch(t.db(), DespatchFixture::user("ANNA"), despatchNo, DespatchFixture::now(),
                          QLatin1String(c.listed));

    if (!*c.refusal) {
        ASSERT_TRUE(d.ok()) << d.error().description.toStdString();
        EXPECT_EQ(d->status, QLatin1String(c.listed));
        return;
    }
    ASSERT_FALSE(d.ok());
    EXPECT_EQ(d.error().kind, DbError::Kind::Refused);
    // The number is filled in here, since it is not known until SetUp() has made the despatch, and
    // the cases are built before that.
    EXPECT_EQ(d.error().description, QString::fromLatin1(c.refusal).arg(despatchNo));
    // After a delete there is no row to hold a Null, so the fixture's text for a missing row is
    // accepted as well.
    EXPECT_TRUE(despatcher().isNull() || despatcher().toString() == "<no row>") << "nothing claimed";
    EXPECT_TRUE(despatchDate().isNull() || despatchDate().toString() == "<no row>") << "nothing stamped";
}

// What counts is whether the status still matches the list, not which status it is: a complete
// despatch listed as complete opens, while one listed as pending and completed since is refused.
// The two refusals differ, so the user learns whether the despatch was completed or deleted.
INSTANTIATE_TEST_SUITE_P(
    Despatches, OpenAsListed,
    ::testing::Values(
        AsListedCase{"PendingAsListed", "Pending", "", ""},
        AsListedCase{"CompleteAsListed", "Complete", "UPDATE despatch SET Status = 'Complete' WHERE Despatch_No = ?", ""},
        AsListedCase{"CompletedSinceItWasListed", "Pending",
                     "UPDATE despatch SET Status = 'Complete' WHERE Despatch_No = ?",
                     "Despatch No %1 was completed on another workstation. It was not opened."},
        AsListedCase{"CancelledSinceItWasListed", "Pending", "DELETE FROM despatch WHERE Despatch_No = ?",
                     "Despatch No %1 was deleted on another workstation. It was not opened."}),
    [](const ::testing::TestParamInfo<AsListedCase>& i) { return std::string(i.param.name); });

TEST_F(Claim, OpeningKeepsADespatchDateAlreadyStamped)
{
    const QDateTime first(QDate(2026, 2, 1), QTime(8, 0));
    // A date already in the row, which must win over the time passed to openDespatch below.
    t->selectRaw("UPDATE despatch SET Despatch_Date = ? WHERE Despatch_No = ?", {first, despatchNo});
    auto d = openDespatch(t.db(), DespatchFixture::user("ANNA"), despatchNo, DespatchFixture::now());
    ASSERT_TRUE(d.ok());
    EXPECT_EQ(d->despatchDate, first);
}

TEST_F(Claim, ClosingReleasesOnlyTheClaimTheCloserHolds)
{
    t->selectRaw("UPDATE despatch SET Despatcher = 'BOB' WHERE Despatch_No = ?", {despatchNo});
    // The call succeeds although it releases nothing, and being an administrator gives no right to
    // another user's claim.
    ASSERT_TRUE(despatch::releaseClaim(t.db(), DespatchFixture::user("ANNA", true), despatchNo).ok());
    EXPECT_EQ(despatcher().toString(), "BOB");
    ASSERT_TRUE(despatch::releaseClaim(t.db(), DespatchFixture::user("BOB"), despatchNo).ok());
    EXPECT_TRUE(despatcher().isNull());
}

TEST_F(Claim, AnAdministratorClosingARemainderClearsItsMark)
{
    t->selectRaw("UPDATE despatch SET Despatcher = 'part despatch' WHERE Despatch_No = ?", {despatchNo});
    // A plain user's closing leaves the mark in place, again without an error. Unlike another
    // user's name, the mark can be cleared by an administrator.
    ASSERT_TRUE(despatch::releaseClaim(t.db(), DespatchFixture::user("BOB"), despatchNo).ok());
    EXPECT_EQ(despatcher().toString(), "part despatch");
    ASSERT_TRUE(despatch::releaseClaim(t.db(), DespatchFixture::user("ANNA", true), despatchNo).ok());
    EXPECT_TRUE(despatcher().isNull());
}

// Two despatchers open the same unclaimed despatch at the same moment: the second waits for the
// first's claim and is refused; the despatch never has two holders.
TEST_F(Claim, TwoWorkstationsClaimingOneDespatchGetOneWinner)
{
    // Opened before the claim, so that the claim is still uncommitted when the second workstation
    // meets it.
    Transaction first(t.db());
    ASSERT_TRUE(first.ok());
    auto mine = openDespatch(t.db(), DespatchFixture::user("ANNA"), despatchNo, DespatchFixture::now());
    ASSERT_TRUE(mine.ok());
    ASSERT_TRUE(mine->claimedByMe);

    // Starts as an error with a text of its own. If the lambda never ran, ok() would still be
    // false, but the message checked below would not match.
    Result<despatch::OpenedDespatch> theirs(DbError::make(0, "not run"));
    ASSERT_TRUE(whileHolding(t.target(), first, [&](Database& db) {
        theirs = openDespatch(db, DespatchFixture::user("BOB"), despatchNo, DespatchFixture::now());
    }));

    ASSERT_FALSE(theirs.ok());
    EXPECT_EQ(theirs.error().description, "This Sales Order is being processed by ANNA");
    EXPECT_EQ(despatcher().toString(), "ANNA");
}

TEST_F(Claim, ListShowsOneStatusHighestNumberFirstAndNarrowsToACustomer)
{
    f.customer("C002");
    const qint64 second = f.despatchOf(f.order("C002"), "C002");
    // A complete despatch for the first customer, which the pending list has to leave out and
    // which must not put C001 among the customers twice.
    f.despatchOf(order, "C001", {{"Status", "Complete"}});

    auto pending = despatch::listDespatches(t.db(), "Pending");
    ASSERT_TRUE(pending.ok());
    ASSERT_EQ(pending->size(), 2);
    EXPECT_EQ(pending->columns(),
              QStringList({"Time", "Despatch_No", "Invoice_No", "Sales_Order_No", "Status", "Despatch_Date",
                           "Customer_No", "Despatcher"}));
    EXPECT_EQ(pending->value(0, pending->column("Despatch_No")).toLongLong(), second);

    auto one = despatch::listDespatches(t.db(), "Pending", " C001 ");
    ASSERT_TRUE(one.ok());
    ASSERT_EQ(one->size(), 1);
    EXPECT_EQ(one->value(0, one->column("Despatch_No")).toLongLong(), despatchNo);

    auto customers = despatch::despatchCustomers(t.db());
    ASSERT_TRUE(customers.ok());
    EXPECT_EQ(*customers, QStringList({"C001", "C002"}));
}

TEST_F(Claim, CancelOrderPutsTheOrderBackAndOnlyThisDespatchsUnits)
{
    const qint64 line = f.rows().stockLine();
    const qint64 mine = f.unitOn(line, order, despatchNo, "U1", true);
    // A second despatch of the same order, so that a cancel going by the order number alone would
    // take its unit along and fail the test.
    const qint64 other = f.despatchOf(order, "C001");
    const qint64 theirs = f.unitOn(line, order, other, "U2", false);

    ASSERT_TRUE(despatch::cancelOrder(t.db(), DespatchFixture::user("ANNA"), despatchNo).ok());

    EXPECT_EQ(f.value("SELECT Status FROM sales_order WHERE Sales_Order_No = ?", {order}).toString(), "Pending");
    EXPECT_EQ(f.value("SELECT Status FROM stock_items WHERE id = ?", {mine}).toString(), "In Stock");
    EXPECT_TRUE(f.value("SELECT Despatch_No FROM stock_items WHERE id = ?", {mine}).isNull());
    // The unit leaves the despatch but stays with the order, which is Pending again.
    EXPECT_EQ(f.number("SELECT Sales_Order_No FROM stock_items WHERE id = ?", {mine}), order);
    EXPECT_EQ(f.number("SELECT Despatch_No FROM stock_items WHERE id = ?", {theirs}), other);
    EXPECT_EQ(f.number("SELECT COUNT(*) FROM despatch WHERE Despatch_No = ?", {despatchNo}), 0);
}

// The hand-over of the order's direct items raised the invoice with this despatch's number: the
// invoice stays, billed as it is, and names no despatch once this one is gone.
TEST_F(Claim, CancelOrderLeavesTheOrdersInvoiceNamingNoDespatch)
{
    const qint64 invoice = f.rows().insert("invoice", {{"Sales_Order_No", order}, {"Status", "Complete"},
                                                       {"Customer_No", "C001"}, {"Despatch_No", despatchNo},
                                                       {"Billed", "120.00"}});
    // Another order's invoice, with both numbers moved by 1000 so that it matches neither the
    // order nor the despatch.
    const qint64 other = f.rows().insert("invoice", {{"Sales_Order_No", order + 1000}, {"Despatch_No", despatchNo + 1000}});

    ASSERT_TRUE(despatch::cancelOrder(t.db(), DespatchFixture::user("ANNA"), despatchNo).ok());

    EXPECT_EQ(f.number("SELECT Despatch_No FROM invoice WHERE Invoice_No = ?", {invoice}), 0);
    // Goes through Money so that the comparison does not depend on how many decimal places the
    // column gives.
    EXPECT_EQ(Money::fromVariant(f.value("SELECT Billed FROM invoice WHERE Invoice_No = ?", {invoice})).toString2(),
              "120.00");
    EXPECT_EQ(f.number("SELECT Despatch_No FROM invoice WHERE Invoice_No = ?", {other}), despatchNo + 1000);
}

TEST_F(Claim, CancelOrderRefusesTheRemainderOfAPartDespatch)
{
    t->selectRaw("UPDATE despatch SET Despatcher = 'part despatch' WHERE Despatch_No = ?", {despatchNo});
    auto s = despatch::cancelOrder(t.db(), DespatchFixture::user("ANNA"), despatchNo);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().description, "This Despatch record cannot be deleted as it is part despatched already");
    // A refusal must leave nothing half done: the row is still there and the order has not gone
    // back to Pending.
    EXPECT_EQ(f.number("SELECT COUNT(*) FROM despatch WHERE Despatch_No = ?", {despatchNo}), 1);
    EXPECT_EQ(f.value("SELECT Status FROM sales_order WHERE Sales_Order_No = ?", {order}).toString(), "In Despatch");
}

// One workstation cancels a remainder whose cables are on the invoice already while another
// deletes them from the order: the deletion waits for the cancel, then finds them invoiced and
// refuses, so the invoice never bills cables that are on no order.
TEST_F(Claim, DeleteItemBesideCancelOrderLeavesAnInvoicedRemainderOnItsOrder)
{
    // The same 5 cables appear as allocated on the batch, as a unit on the order and despatch, and
    // as an invoice item. The barcode C-1 ties the item to the unit.
    const qint64 line = f.rows().stockLine({{"Multi_Item", "TRUE"}, {"Allocated", 5}});
    const qint64 cables = f.unitOn(line, order, despatchNo, "C-1", false, {{"Multi_Item", "TRUE"}, {"Quantity", 5}});
    f.rows().insert("invoice", {{"Sales_Order_No", order}, {"Status", "Complete"}, {"Customer_No", "C001"},
                                {"Despatch_No", despatchNo}, {"Billed", "60.00"}});
    f.rows().insert("invoice_items", {{"Sales_Order_No", order}, {"Barcode_No", "C-1"}, {"Quantity", 5}, {"Value", "50.00"}});

    // cancelOrder runs inside this transaction, so its changes are still uncommitted when the
    // removal starts on the other connection.
    Transaction held(t.db());
    ASSERT_TRUE(held.ok());
    ASSERT_TRUE(despatch::cancelOrder(t.db(), DespatchFixture::user("ANNA"), despatchNo).ok());
    Status removal = DbError::make(0, QStringLiteral("not run"));
    ASSERT_TRUE(whileHolding(t.target(), held, [&](Database& db) {
        removal = sales::removeItems(db, DespatchFixture::user("SALLY", true), order, {cables});
    }));

    ASSERT_FALSE(removal.ok());
    EXPECT_EQ(removal.error().description, sales::invoicedItemMessage("C-1"));
    EXPECT_EQ(f.value("SELECT Status FROM sales_order WHERE Sales_Order_No = ?", {order}).toString(), "Pending");
    EXPECT_EQ(f.number("SELECT Sales_Order_No FROM stock_items WHERE id = ?", {cables}), order);
    // A refused removal must not give the cables back to the batch, so the 5 stay allocated.
    EXPECT_EQ(f.number("SELECT Allocated FROM stock_batch WHERE Batch_Code = ?", {line}), 5);
}

}  // namespace
