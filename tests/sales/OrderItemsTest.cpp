/*
 * Tests what can be done with the items of a sales order: taking them off, deleting the order,
 * changing prices and texts, adding stock, and finding orders in the list. An item is a
 * stock_items row that belongs to a stock line and may belong to an order. The line keeps counts
 * of available and allocated stock, which must follow each change. Single units are recounted from
 * their rows, so tests call checkItemQty first to start from true counts, while a multi-item row
 * carries a quantity that is added to or taken from the line's figures. Refusals must leave rows
 * and counts alone, and two tests use a second connection to check waiting and racing.
 */
#include "SalesFixture.h"

#include "stock/rules/StockCounters.h"
#include "stock/rules/StockLine.h"
#include "stock/rules/StockMovements.h"
#include "stock/rules/UnitActions.h"
#include "support/SecondWorkstation.h"
#include "sales/rules/SalesOrders.h"

#include <atomic>
#include <optional>

namespace {

using namespace sales;

class OrderItems : public SalesFixture {
protected:
    // The order is available, allocated, faulty, so {3, 1, 0} is three free units and one on an
    // order.
    std::array<qint64, 3> countersOf(qint64 line)
    {
        return {lineValue(line, "Quantity_available").toLongLong(), lineValue(line, "Allocated").toLongLong(),
                lineValue(line, "Faulty").toLongLong()};
    }
    // Starts at 10 available and 5 allocated unless `values` replaces them; the sums in the tests
    // below build on the 10.
    qint64 multiLine(const QVariantMap& values = {})
    {
        QVariantMap v{{"Multi_Item", "TRUE"}, {"Quantity_available", 10}, {"Allocated", 5}};
        for (auto it = values.begin(); it != values.end(); ++it)
            v.insert(it.key(), it.value());
        return rows.stockLine(v);
    }
    // One row stands for `quantity` pieces, with the line number as its barcode by default. It
    // does not raise the line's Allocated, so a test must give the line a figure that suits the
    // row.
    qint64 multiRow(qint64 no, qint64 line, qint64 quantity, const QVariantMap& values = {})
    {
        QVariantMap v{{"Multi_Item", "TRUE"}, {"Quantity", quantity}, {"Barcode_No", QString::number(line)}};
        for (auto it = values.begin(); it != values.end(); ++it)
            v.insert(it.key(), it.value());
        return unitOn(no, line, v);
    }
};

// ---- removing

TEST_F(OrderItems, ARemovedUnitIsFreeAndItsLineRecounted)
{
    const qint64 no = order();
    const qint64 line = rows.stockLine();
    // Order number 0 makes a free unit, so the line has three free units beside the one on the
    // order.
    for (int i = 0; i < 3; ++i)
        unitOn(0, line);
    // The despatch number is there to show that removal clears it together with the order number.
    const qint64 u = unitOn(no, line, {{"Despatch_No", 7}});
    ASSERT_TRUE(counters::checkItemQty(t.db(), line).ok());
    ASSERT_TRUE(removeItems(t.db(), ann, no, {u}).ok());
    EXPECT_TRUE(unitValue(u, "Sales_Order_No").isNull());
    EXPECT_TRUE(unitValue(u, "Despatch_No").isNull());
    EXPECT_EQ(unitValue(u, "Allocated").toString(), "FALSE");
    // The counts were 3 available and 1 allocated; the freed unit makes it 4 and 0.
    EXPECT_EQ(countersOf(line), (std::array<qint64, 3>{4, 0, 0}));
}

struct TakeBackCase {
    const char* name;
    bool direct;
    // Set apart from the row's quantity of 5 so that a case can start with a line that has less
    // allocated than the row gives back.
    qint64 allocatedBefore;
    std::array<qint64, 2> expected;  // available, allocated
};
class TakeBack : public OrderItems, public ::testing::WithParamInterface<TakeBackCase> {};

TEST_P(TakeBack, AMultiItemLinesQuantityGoesBackToItsLine)
{
    const TakeBackCase& c = GetParam();
    const qint64 no = order();
    const qint64 line = multiLine({{"Direct", c.direct ? "TRUE" : "FALSE"}, {"Allocated", c.allocatedBefore}});
    const qint64 row = multiRow(no, line, 5);
    ASSERT_TRUE(removeItems(t.db(), ann, no, {row}).ok());
    // Unlike a single unit, which stays in stock without an order, a multi-item row is deleted and
    // lives on only in the line's figures.
    EXPECT_EQ(rows.count("stock_items"), 0);
    EXPECT_EQ(lineValue(line, "Quantity_available").toLongLong(), c.expected[0]);
    EXPECT_EQ(lineValue(line, "Allocated").toLongLong(), c.expected[1]);
}

// The row gives back 5 each time. Ordinary line: 10 + 5 = 15 available and 5 - 5 = 0 allocated.
// Direct line: allocated drops from 6 to 1 while available stays at 10. In the last case 2 - 5
// would be -3, so allocated stops at 0, yet available still gains the full 5.
INSTANTIATE_TEST_SUITE_P(Remove, TakeBack,
                         ::testing::Values(TakeBackCase{"OrdinaryLine", false, 5, {15, 0}},
                                           TakeBackCase{"DirectLine", true, 6, {10, 1}},
                                           TakeBackCase{"AllocatedNeverBelowZero", false, 2, {15, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

// An item whose row is on its order's invoice has been billed to the customer: taking it off the
// order would leave the invoice billing what never goes out. The whole removal is refused, the
// item that is not invoiced included; a row on another order's invoice does not count.
struct InvoicedCase {
    const char* name;
    bool multiItem;
    // False puts the same barcode on the invoice of the other order, which must not hold the item
    // back.
    bool rowOnThisOrder;
};
class InvoicedItem : public OrderItems, public ::testing::WithParamInterface<InvoicedCase> {};

TEST_P(InvoicedItem, StaysOnTheOrderUnlessItsRowIsOnAnotherOrdersInvoice)
{
    const InvoicedCase& c = GetParam();
    const qint64 no = order(), other = order();
    const qint64 line = c.multiItem ? multiLine() : rows.stockLine();
    // The barcodes are fixed and distinct because the invoice row is tied to the item by its
    // barcode.
    const qint64 item = c.multiItem ? multiRow(no, line, 5, {{"Barcode_No", "M-1"}}) : unitOn(no, line, {{"Barcode_No", "U-1"}});
    const qint64 plain = unitOn(no, rows.stockLine(), {{"Barcode_No", "U-2"}});
    ASSERT_TRUE(counters::checkItemQty(t.db(), line).ok());
    const auto before = countersOf(line);
    rows.insert("invoice_items", {{"Sales_Order_No", c.rowOnThisOrder ? no : other}, {"Barcode_No", barcodeOf(item)},
                                  {"Quantity", c.multiItem ? 5 : 1}, {"Value", "50.00"}});

    // The plain item comes first in the list on purpose: a removal that went item by item would
    // have freed it before reaching the invoiced one.
    const Status s = removeItems(t.db(), ann, no, {plain, item});
    if (!c.rowOnThisOrder) {
        ASSERT_TRUE(s.ok()) << s.error().description.toStdString();
        EXPECT_TRUE(unitValue(plain, "Sales_Order_No").isNull());
        // The exact counts depend on the kind of item, so it is enough here that the line's counts
        // have moved.
        EXPECT_NE(countersOf(line), before);
        return;
    }
    ASSERT_FALSE(s.ok());
    EXPECT_TRUE(isRefusal(s.error()));
    // The message names the way out: the order's next hand-over despatches it without billing it again.
    EXPECT_EQ(s.error().description, invoicedItemMessage(barcodeOf(item)));
    // Checked as literal text too, since the comparison above takes both sides from the same
    // function and would not notice lost wording.
    EXPECT_TRUE(s.error().description.contains("Hand the order over again"));
    EXPECT_EQ(unitValue(item, "Sales_Order_No").toLongLong(), no);
    EXPECT_EQ(unitValue(plain, "Sales_Order_No").toLongLong(), no);
    // Also guards against a recount or a returned quantity being kept although the removal was
    // refused.
    EXPECT_EQ(countersOf(line), before);
}

INSTANTIATE_TEST_SUITE_P(Remove, InvoicedItem,
                         ::testing::Values(InvoicedCase{"Unit", false, true}, InvoicedCase{"MultiItemLine", true, true},
                                           InvoicedCase{"UnitInvoicedOnAnotherOrder", false, false},
                                           InvoicedCase{"LineInvoicedOnAnotherOrder", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OrderItems, DeletingAnOrderFreesEverythingAndThenDeletesIt)
{
    const qint64 no = order();
    const qint64 line = rows.stockLine();
    const qint64 a = unitOn(no, line), b = unitOn(no, line);
    // Allocated is 2 to match the row of 2 below, so the deletion gives back exactly what the
    // order held.
    const qint64 multi = multiLine({{"Allocated", 2}});
    multiRow(no, multi, 2);
    ASSERT_TRUE(counters::checkItemQty(t.db(), line).ok());
    ASSERT_TRUE(deleteOrder(t.db(), ann, no).ok());
    EXPECT_EQ(rows.count("sales_order"), 0);
    EXPECT_EQ(unitValue(a, "Allocated").toString(), "FALSE");
    EXPECT_TRUE(unitValue(b, "Sales_Order_No").isNull());
    EXPECT_EQ(countersOf(line), (std::array<qint64, 3>{2, 0, 0}));
    // 10 available plus the 2 given back. The row itself is gone, which leaves the two single
    // units in stock_items.
    EXPECT_EQ(lineValue(multi, "Quantity_available").toLongLong(), 12);
    EXPECT_EQ(rows.count("stock_items"), 2);
}

TEST_F(OrderItems, AnOrderWithADespatchIsNotDeleted)
{
    const qint64 no = order();
    const qint64 u = unitOn(no, rows.stockLine());
    // The status is Complete to show that a finished despatch blocks the deletion as well.
    rows.insert("despatch", {{"Sales_Order_No", no}, {"Status", "Complete"}});
    auto s = deleteOrder(t.db(), ann, no);
    ASSERT_FALSE(s.ok());
    EXPECT_TRUE(isRefusal(s.error()));
    EXPECT_EQ(unitValue(u, "Sales_Order_No").toLongLong(), no);
    EXPECT_EQ(rows.count("sales_order"), 1);
}

// An order cancelled while a unit card saves one of its order lines: the card has the order
// line's row and then recounts its line. Cancelling takes the order line's row before it gives its
// quantity back to the line, so it waits for the card and then cancels the whole order.
TEST_F(OrderItems, CancellingAnOrderWaitsForACardSavingOneOfItsOrderLines)
{
    const qint64 no = order();
    const qint64 multi = multiLine({{"Allocated", 2}});
    const qint64 orderLine = multiRow(no, multi, 2);

    // Opened on the fixture's connection and kept open until the card has saved, so the row taken
    // below stays held while the cancel runs on a second connection.
    Transaction card(t.db());
    ASSERT_TRUE(card.ok());
    QString take = QStringLiteral("SELECT id FROM stock_items WHERE id = ?");
    // PostgreSQL needs FOR UPDATE to lock the row on a read; SQLite has no such clause.
    if (t.isPostgres())
        take += QStringLiteral(" FOR UPDATE");
    ASSERT_TRUE(t->selectRaw(take, {orderLine}).ok());
    // Filled by the other connection's work and read only after join(). If it were still empty,
    // the deletion would never have returned.
    std::optional<Status> cancelled;
    TheOther other(t.target(), [&](Database& db) { cancelled = deleteOrder(db, ann, no); });
    other.untilItWaits();  // the cancel waits for the order line
    stock::UnitEdit edit;
    edit.manufacturer = edit.modelName = edit.specification = QStringLiteral("DELL");
    edit.location = edit.grade = edit.condition = QStringLiteral("A");
    // The boxes its user changed, the price not among them: a new price is a change of the order,
    // whose row the card would hold before the line's.
    edit.changed = QSet<QString>{"Manufacturer", "Model_Name", "Specification", "Location", "Grade", "Condition"};
    // Runs on the connection that holds the row, inside the open transaction, so the card does not
    // wait for itself. The recount of the line is therefore part of what the commit below
    // releases.
    auto saved = stock::updateUnit(t.db(), user("ADMIN", true), Right::Stock, orderLine, edit, false,
                                   stock::recountLine,
                                   sales::storeTotalsAsPriced);
    const bool committed = saved.ok() && card.commit().ok();
    // Must come after the commit: the cancel is waiting for the row this transaction holds, and
    // joining first would leave each side waiting for the other.
    other.join();

    EXPECT_TRUE(committed) << saved.error().description.toStdString();
    ASSERT_TRUE(cancelled.has_value());
    EXPECT_TRUE(cancelled->ok()) << cancelled->error().description.toStdString();
    EXPECT_EQ(rows.count("sales_order"), 0);
    EXPECT_EQ(rows.count("stock_items"), 0);
    // 10 available plus the 2 from the cancelled order line; giving the quantity back twice would
    // show 14.
    EXPECT_EQ(lineValue(multi, "Quantity_available").toLongLong(), 12);
}

// ---- prices and the other edits

struct PriceCase {
    const char* name;
    bool admin;
    // Becomes the Sales_Price of the stock line, which serves as the minimum for its units. A null
    // value means that the line sets none.
    QVariant minimum;
    const char* typed;
    const char* stored;  // nullptr: refused
};
class ItemPrice : public OrderItems, public ::testing::WithParamInterface<PriceCase> {};

TEST_P(ItemPrice, FollowsTheMinimumRule)
{
    const PriceCase& c = GetParam();
    const qint64 no = order();
    // The unit starts at 80, a price no case types, so 80.00 after a refusal shows that nothing
    // was stored.
    const qint64 u = unitOn(no, rows.stockLine({{"Sales_Price", c.minimum}}), {{"Sales_Price", "80"}});
    const Status s = setItemPrice(t.db(), user("ANN", c.admin), no, u, m(c.typed));
    if (c.stored) {
        ASSERT_TRUE(s.ok()) << s.error().description.toStdString();
        EXPECT_EQ(money(unitValue(u, "Sales_Price")), c.stored);
    } else {
        ASSERT_FALSE(s.ok());
        // The minimum appears in the message as plain 50, without decimals.
        EXPECT_EQ(s.error().description, "Sales Price cannot be less than set minimum: 50");
        EXPECT_EQ(money(unitValue(u, "Sales_Price")), "80.00");
    }
}

// The limit itself is allowed: 49.99 is refused against 50, and 50 is stored. An administrator may
// go below it, down to 10 here. 112.345 is stored as 112.35, the half cent going up, and without a
// minimum even 1 is accepted.
INSTANTIATE_TEST_SUITE_P(Grid, ItemPrice,
                         ::testing::Values(PriceCase{"BelowTheMinimum", false, "50", "49.99", nullptr},
                                           PriceCase{"EqualToTheMinimum", false, "50", "50", "50.00"},
                                           PriceCase{"AdministratorBelowTheMinimum", true, "50", "10", "10.00"},
                                           PriceCase{"RoundedToTwoPlaces", false, "50", "112.345", "112.35"},
                                           PriceCase{"NoMinimumOnTheLine", false, QVariant(), "1", "1.00"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OrderItems, SpecTextNotesAndSupplierAreStoredOnTheUnitOfTheOrder)
{
    const qint64 no = order();
    const qint64 u = unitOn(no, rows.stockLine());
    // Belongs to a second order, for the check at the end that an order number and a unit must go
    // together.
    const qint64 elsewhere = unitOn(order(), rows.stockLine());
    // Outer spaces are cut off and the inner one stays, as the expected text shows.
    ASSERT_TRUE(setItemSpecification(t.db(), ann, no, u, "  I7, 16GB  ").ok());
    // The apostrophe has to come back unchanged, so the text must reach the database as a value
    // and not as part of the statement.
    ASSERT_TRUE(setItemNotes(t.db(), ann, no, u, "scratch on O'Neill's lid").ok());
    ASSERT_TRUE(setItemSupplier(t.db(), ann, no, u, "SUP9").ok());
    EXPECT_EQ(unitValue(u, "Specification").toString(), "I7, 16GB");
    EXPECT_EQ(*itemNotes(t.db(), no, u), "scratch on O'Neill's lid");
    EXPECT_EQ(unitValue(u, "Supplier_No").toString(), "SUP9");
    // A unit that is not on the order is not changed through it.
    EXPECT_FALSE(setItemNotes(t.db(), ann, no, elsewhere, "x").ok());
}

// ---- adding stock

// The line's counters are right before (its units were booked in), and the allocation moves the
// unit from available to allocated on them.
TEST_F(OrderItems, AllocatingPutsAFreeUnitOnTheOrderAndMovesItOnItsLinesCounters)
{
    const qint64 no = order();
    // The line has no price of its own. The allocation below stores 120 on the unit and on the
    // line as well.
    const qint64 line = rows.stockLine({{"Sales_Price", QVariant()}});
    const qint64 u = unitOn(0, line);
    unitOn(0, line);
    ASSERT_TRUE(counters::checkItemQty(t.db(), line).ok());
    auto r = allocateUnit(t.db(), ann, Right::Sales, no, barcodeOf(u), m("120"));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(*r, Allocation::Allocated);
    EXPECT_EQ(unitValue(u, "Sales_Order_No").toLongLong(), no);
    EXPECT_EQ(unitValue(u, "Allocated").toString(), "TRUE");
    EXPECT_EQ(money(unitValue(u, "Sales_Price")), "120.00");
    // Two free units before, so one is left available and one is allocated.
    EXPECT_EQ(countersOf(line), (std::array<qint64, 3>{1, 1, 0}));
    EXPECT_EQ(money(lineValue(line, "Sales_Price")), "120.00");
    // A unit already taken and an unknown barcode are outcomes of a successful call and not
    // errors, even when the unit is on this very order.
    EXPECT_EQ(*allocateUnit(t.db(), ann, Right::Sales, no, barcodeOf(u), m("120")), Allocation::AlreadyAllocated);
    EXPECT_EQ(*allocateUnit(t.db(), ann, Right::Sales, no, "NO-SUCH", m("1")), Allocation::Missing);
}

// A unit sold on an order came back on a return and was credited; the order is pending again
// (its despatch cancelled). The order's invoice has the unit's row already, so a second sale of
// it on this order would go unbilled: neither the order window nor the unit card puts it on this
// order again, and it goes on any other.
struct SoldBeforeCase {
    const char* name;
    // Chooses which of two separate functions does the allocation; both must keep the same rule.
    bool fromUnitCard;
};
class SoldOnTheOrderBefore : public OrderItems, public ::testing::WithParamInterface<SoldBeforeCase> {};

TEST_P(SoldOnTheOrderBefore, IsNotPutOnItAgain)
{
    const qint64 no = order(), other = order();
    const qint64 line = rows.stockLine();
    const qint64 u = unitOn(0, line, {{"Sales_Price", "80"}});
    const QString barcode = barcodeOf(u);
    // This row alone stands for the earlier sale: the unit is free and in stock, and only its
    // barcode on this order's invoice speaks against it.
    rows.insert("invoice_items", {{"Sales_Order_No", no}, {"Barcode_No", barcode}, {"Sales_Price", "80"},
                                  {"Quantity", 1}, {"Value", "80"}, {"Billed_Value", "80"}});
    ASSERT_TRUE(counters::checkItemQty(t.db(), line).ok());
    const auto recount = [](Database& db, qint64 l) { return counters::checkItemQty(db, l); };
    // Brings both ways to one form: an empty text means the unit was put on the order, anything
    // else is the message. The unit card reports an earlier sale as an outcome, the order window
    // as an error, so the first has to be turned into its message here.
    const auto allocate = [&](qint64 to) -> QString {
        if (GetParam().fromUnitCard) {
            auto r = stock::allocateToOrder(t.db(), ann, Right::Sales, u, to, std::nullopt, recount);
            return r ? (r->outcome == stock::UnitChange::SoldOnOrderBefore ? movements::soldOnOrderBeforeMessage(barcode)
                                                                           : QString())
                     : r.error().description;
        }
        auto r = allocateUnit(t.db(), ann, Right::Sales, to, barcode, m("80"));
        return r ? QString() : r.error().description;
    };

    EXPECT_EQ(allocate(no), movements::soldOnOrderBeforeMessage(barcode));
    EXPECT_TRUE(unitValue(u, "Sales_Order_No").isNull());
    EXPECT_EQ(countersOf(line), (std::array<qint64, 3>{1, 0, 0}));
    // The same unit goes on another order, which shows that the refusal depends on the order and
    // has not marked the unit.
    EXPECT_EQ(allocate(other), QString());
    EXPECT_EQ(unitValue(u, "Sales_Order_No").toLongLong(), other);
}

INSTANTIATE_TEST_SUITE_P(Allocation, SoldOnTheOrderBefore,
                         ::testing::Values(SoldBeforeCase{"FromTheOrderWindow", false},
                                           SoldBeforeCase{"FromTheUnitCard", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OrderItems, NothingIsAllocatedToAnOrderThatIsNoLongerPending)
{
    const qint64 no = order({{"Status", "In Despatch"}});
    const qint64 u = unitOn(0, rows.stockLine());
    auto r = allocateUnit(t.db(), ann, Right::Sales, no, barcodeOf(u), m("1"));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().description, kNotPendingMessage);
    EXPECT_EQ(unitValue(u, "Allocated").toString(), "FALSE");
}

// Two workstations allocate the same unit to their own orders at the same moment: one gets it.
TEST_F(OrderItems, TheSameUnitAllocatedFromTwoConnectionsHasOneWinner)
{
    const qint64 mine = order(), theirs = order({{"Sales_Person", "BOB"}});
    const qint64 line = rows.stockLine();
    const qint64 u = unitOn(0, line);
    ASSERT_TRUE(counters::checkItemQty(t.db(), line).ok());
    const QString barcode = barcodeOf(u);
    // Atomic because both contenders count on it at the same time. The first to arrive gets 0 and
    // takes `mine`, the other takes `theirs`; which connection that is may differ from run to run.
    std::atomic<int> turn{0};
    auto [a, b] = race<Result<Allocation>>([&](Database& db) {
        const qint64 no = turn++ == 0 ? mine : theirs;
        return allocateUnit(db, user("BOSS", true), Right::Sales, no, barcode, m("99"));
    });
    // Losing is not an error: both calls succeed, and the loser learns from its outcome that the
    // unit is taken.
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_NE(*a, *b);
    EXPECT_TRUE(*a == Allocation::AlreadyAllocated || *b == Allocation::AlreadyAllocated);
    const qint64 owner = unitValue(u, "Sales_Order_No").toLongLong();
    // Either order may win, so the test asks only that the unit ended up on one of them.
    EXPECT_TRUE(owner == mine || owner == theirs);
    // One unit, counted once: nothing available and one allocated, whoever won.
    EXPECT_EQ(countersOf(line), (std::array<qint64, 3>{0, 1, 0}));
}

TEST_F(OrderItems, UnpricedUnitsTakeTheLastPriceWithoutAsking)
{
    PriceState state;
    UnitOffer priced{1, 1, true, m("120")}, unpriced{2, 1, true, std::nullopt};
    // No price has been settled yet and the unit brings none, so the result is empty and the user
    // would have to be asked.
    EXPECT_FALSE(settledPrice(unpriced, state));
    // This call also leaves its 120 in `state`, and the next line depends on that, so the order of
    // these checks matters.
    EXPECT_EQ(settledPrice(priced, state), m("120"));
    EXPECT_EQ(settledPrice(unpriced, state), m("120"));
    // Here a price of zero is held together with the flag, and zero then counts as a settled price
    // and not as a missing one.
    PriceState zeroForAll{Money(), true};
    EXPECT_EQ(settledPrice(unpriced, zeroForAll), Money());
}

// ---- the list

TEST_F(OrderItems, TheListHoldsPendingOrdersAndTheTimeOnlyForAdministrators)
{
    order({{"Customer_No", "C1"}});
    order({{"Customer_No", "C2"}, {"Sales_Person", "BOB"}});
    // Not pending, so it must be missing from the count of two below.
    order({{"Status", "In Despatch"}});
    auto all = orderList(t.db(), ann, "ALL");
    ASSERT_TRUE(all.ok());
    EXPECT_EQ(all->size(), 2);
    // column() gives -1 for a column the result does not have; ANN is no administrator, so the
    // time is left out altogether.
    EXPECT_EQ(all->column("Time"), -1);
    auto bobs = orderList(t.db(), user("BOSS", true), "BOB");
    EXPECT_EQ(bobs->size(), 1);
    EXPECT_EQ(bobs->column("Time"), 3);
    EXPECT_EQ(*salesPersons(t.db()), (QStringList{"ANN", "BOB"}));
}

struct SearchCase {
    const char* name;
    SearchField field;
    SearchOperator op;
    const char* condition;
    // In the order in which they must be found, since the lists are compared place by place.
    QStringList customers;
};
class Search : public OrderItems, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(Search, FindsPendingOrdersByCustomerOrEmail)
{
    rows.contact("AB1", "Customer", {{"Email", "ann@shop.example"}});
    // The same account number as the customer, but a supplier with another address; a search by
    // email must not pick the order up through this row.
    rows.contact("AB1", "Supplier", {{"Email", "ann@supply.example"}});
    rows.contact("X%Y", "Customer", {{"Email", "x@y.example"}});
    order({{"Customer_No", "AB1"}});
    order({{"Customer_No", "X%Y"}});
    // Has no contact row at all, so it can be found by its number but not by email.
    order({{"Customer_No", "XZY"}});
    // Matches like the first AB1 order but is not pending, so AB1 may appear only once in the
    // results.
    order({{"Customer_No", "AB1"}, {"Status", "In Despatch"}});
    const SearchCase& c = GetParam();
    auto r = searchOrders(t.db(), ann, c.field, c.op, c.condition);
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    QStringList got;
    for (int i = 0; i < r->size(); ++i)
        got << r->text(i, r->column("Customer_No"));
    EXPECT_EQ(got, c.customers);
}

// Taken as a wildcard, "%" would match all three customers; taken literally it finds just X%Y.
// Above "X" means sorting after it, which holds for X%Y and XZY but not for AB1. The last
// condition is compared as plain text with the addresses, so it finds nothing where a statement
// built from it would have found them all.
INSTANTIATE_TEST_SUITE_P(
    List, Search,
    ::testing::Values(SearchCase{"CustomerLikeAnywhere", SearchField::CustomerNo, SearchOperator::Like, "B", {"AB1"}},
                      SearchCase{"CustomerLikeTakesWildcardsLiterally", SearchField::CustomerNo, SearchOperator::Like,
                                 "%", {"X%Y"}},
                      SearchCase{"CustomerEqual", SearchField::CustomerNo, SearchOperator::Equal, "XZY", {"XZY"}},
                      SearchCase{"CustomerAbove", SearchField::CustomerNo, SearchOperator::Above, "X", {"X%Y", "XZY"}},
                      SearchCase{"EmailLikeOnlyOfCustomers", SearchField::Email, SearchOperator::Like, "ann@", {"AB1"}},
                      SearchCase{"ApostropheIsLiteral", SearchField::Email, SearchOperator::Equal, "' OR 1=1 --", {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
