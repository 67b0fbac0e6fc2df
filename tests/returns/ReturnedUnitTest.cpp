#include "ReturnFixture.h"

#include "fulfilment/rules/DespatchCompletion.h"
#include "fulfilment/rules/DespatchItems.h"
#include "returns/rules/Credits.h"
#include "support/UserHolding.h"

#include <QThread>
#include <atomic>
#include <optional>
#include <thread>

namespace {

// The credit notes' user, who reached them through the credit list.
const Session kClerk = userHolding(QStringLiteral("CLERK"), Right::Credits);

using returns::Outcome;

// ---------------------------------------------------------------- each outcome of a sold unit

struct OutcomeCase {
    const char* name;
    Outcome outcome;
    const char* table;           // where the unit is afterwards
    const char* unitStatus;
    const char* location;
    const char* report;
    bool keepsReturnNo;
    bool keepsOrder;             // still on its order, despatch and invoice
    const char* returnedStatus;
    QList<qint64> counters;      // available, allocated, faulty
};

class SoldUnitOutcome : public ReturnFixture, public ::testing::WithParamInterface<OutcomeCase> {};

// The outcome lands once: the unit where the outcome puts it, the line's counters what its units
// say; the same outcome again is refused and changes nothing.
TEST_P(SoldUnitOutcome, ChangesTheUnitOnceAndTheCountersFollowTheUnits)
{
    const OutcomeCase& c = GetParam();
    soldUnit("U1");
    auto first = apply(c.outcome, "U1", nullptr, true, "BAY 4");
    ASSERT_TRUE(first.ok()) << first.error().description.toStdString();

    const QString table = QLatin1String(c.table);
    const QString other = table == "stock_items" ? "released_items" : "stock_items";
    EXPECT_EQ(number("SELECT COUNT(*) FROM " + table + " WHERE Barcode_No = 'U1'"), 1);
    EXPECT_EQ(number("SELECT COUNT(*) FROM " + other + " WHERE Barcode_No = 'U1'"), 0);
    const auto unit = [&](const char* column) {
        return text(value(QStringLiteral("SELECT %1 FROM %2 WHERE Barcode_No = 'U1'").arg(column, table)));
    };
    EXPECT_EQ(unit("Status"), c.unitStatus);
    EXPECT_EQ(unit("Location"), c.location);
    EXPECT_EQ(unit("Fault_Report"), c.report);
    EXPECT_EQ(unit("Return_No"), c.keepsReturnNo ? QString::number(ret) : QString());
    EXPECT_EQ(unit("Sales_Order_No"), c.keepsOrder ? "5" : "");
    EXPECT_EQ(unit("Invoice_No"), c.keepsOrder ? "3" : "");
    EXPECT_EQ(returnedStatus("U1"), c.returnedStatus);
    EXPECT_EQ(countersOf(line), c.counters);
    expectCountersAgreeWithUnits(line);

    auto again = apply(c.outcome, "U1");
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().kind, DbError::Kind::Refused);
    EXPECT_EQ(unit("Fault_Report"), c.report);
    EXPECT_EQ(countersOf(line), c.counters);
    EXPECT_EQ(number("SELECT COUNT(*) FROM despatch"), c.outcome == Outcome::ToCustomer ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Returns, SoldUnitOutcome,
    ::testing::Values(
        OutcomeCase{"Repaired", Outcome::Repaired, "released_items", "Sold", "SHELF 1", "FAN NOISE - UNIT REPAIRED",
                    false, true, "Repaired", {1, 0, 0}},
        OutcomeCase{"Restocked", Outcome::Restocked, "stock_items", "In Stock", "SHELF 1", "FAN NOISE - ITEM RESTOCKED",
                    true, false, "Restocked", {2, 0, 0}},
        OutcomeCase{"ToSupplier", Outcome::ToSupplier, "stock_items", "In Stock", "SUPPLIER",
                    "FAN NOISE- Returned to Supplier under Warranty", true, false, "Returned to Supplier", {2, 0, 0}},
        OutcomeCase{"ToCustomer", Outcome::ToCustomer, "released_items", "Sold", "BAY 4",
                    "FAN NOISE - ITEM RETURNED TO CUSTOMER", true, true, "Returned to Customer", {1, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

using Outcomes = ReturnFixture;

TEST_F(Outcomes, ARepairedUnitStillInStockLeavesStockForTheCustomer)
{
    rows.unit(line, {{"Barcode_No", "U1"}, {"Return_No", ret}, {"Condition", "FAULTY"}});
    booked("U1");
    ASSERT_TRUE(counters::checkItemQty(t.db(), line).ok());
    ASSERT_EQ(countersOf(line), (QList<qint64>{1, 0, 1}));

    ASSERT_TRUE(apply(Outcome::Repaired, "U1").ok());
    EXPECT_EQ(number("SELECT COUNT(*) FROM stock_items WHERE Barcode_No = 'U1'"), 0);
    EXPECT_EQ(value("SELECT Condition FROM released_items WHERE Barcode_No = 'U1'").toString(), "SECOND USER");
    EXPECT_EQ(value("SELECT Status FROM released_items WHERE Barcode_No = 'U1'").toString(), "Sold");
    EXPECT_EQ(countersOf(line), (QList<qint64>{1, 0, 0}));
}

TEST_F(Outcomes, ARepairedUnitMayStillBeRestockedOnce)
{
    soldUnit("U1");
    ASSERT_TRUE(apply(Outcome::Repaired, "U1").ok());
    ASSERT_TRUE(apply(Outcome::Restocked, "U1").ok());
    EXPECT_EQ(value("SELECT Return_No FROM stock_items WHERE Barcode_No = 'U1'").toLongLong(), ret);
    EXPECT_EQ(returnedStatus("U1"), "Restocked");
    EXPECT_FALSE(apply(Outcome::Restocked, "U1").ok());
    EXPECT_EQ(countersOf(line), (QList<qint64>{2, 0, 0}));
}

// A multi-item line sold as 5 and returned as 2 gives the line 2 back, once; the sold line stays
// among the released units.
TEST_F(Outcomes, RestockingAMultiItemLineAddsTheReturnedQuantityOnce)
{
    const qint64 bulk = rows.stockLine({{"Multi_Item", "TRUE"}, {"Quantity_available", 3}});
    rows.releasedUnit(bulk, {{"Barcode_No", "BULK"}, {"Multi_Item", "TRUE"}, {"Quantity", 5}, {"Status", "Sold"},
                             {"Return_No", ret}});
    booked("BULK", 0, 2);

    ASSERT_TRUE(apply(Outcome::Restocked, "BULK").ok());
    EXPECT_EQ(countersOf(bulk).value(0), 5);
    EXPECT_EQ(number("SELECT COUNT(*) FROM released_items WHERE Barcode_No = 'BULK'"), 1);
    EXPECT_FALSE(apply(Outcome::Restocked, "BULK").ok());
    EXPECT_EQ(countersOf(bulk).value(0), 5);
}

// Two workstations restock at once, each on a return of its own, 2 returned of an order line of a
// removed multi-item line, the two lines removed alike (one model, one purchase order). The first
// makes the shown multi-item line of the model and holds it; the second waits, then finds that line
// and counts its 2 there too: one new line, and the removed lines keep what they held.
TEST_F(Outcomes, QuantitiesOfRemovedLinesRestockedAtOnceJoinOneMultiItemLine)
{
    const QVariantMap removedCables{{"Multi_Item", "TRUE"}, {"Status", "Deleted"}, {"PO_No", 7}, {"Quantity_available", 5}};
    const qint64 removed = rows.stockLine(removedCables);
    const qint64 removedToo = rows.stockLine(removedCables);
    const qint64 otherReturn = newReturn();
    rows.releasedUnit(removed, {{"Barcode_No", "BULK-1"}, {"Multi_Item", "TRUE"}, {"Quantity", 3}, {"Return_No", ret}});
    booked("BULK-1", ret, 2);
    rows.releasedUnit(removedToo,
                      {{"Barcode_No", "BULK-2"}, {"Multi_Item", "TRUE"}, {"Quantity", 3}, {"Return_No", otherReturn}});
    booked("BULK-2", otherReturn, 2);

    Transaction tx(t.db());
    ASSERT_TRUE(tx.ok());
    auto mine = apply(Outcome::Restocked, "BULK-1");
    ASSERT_TRUE(mine.ok()) << mine.error().description.toStdString();

    std::optional<Result<returns::OutcomeResult>> theirs;
    whileHolding(tx, [&](Database& db) {
        returns::OutcomeRequest r;
        r.returnNo = otherReturn;
        r.barcode = QStringLiteral("BULK-2");
        r.outcome = Outcome::Restocked;
        theirs = returns::recordOutcome(db, anna, r);
    });

    ASSERT_TRUE(theirs.has_value());
    ASSERT_TRUE(theirs->ok()) << theirs->error().description.toStdString();
    auto made = t->selectRaw("SELECT Batch_Code FROM stock_batch WHERE Batch_Code NOT IN (?, ?, ?)",
                             {line, removed, removedToo});
    ASSERT_TRUE(made.ok());
    ASSERT_EQ(made->size(), 1);
    EXPECT_EQ(countersOf(made->rows[0][0].toLongLong()), (QList<qint64>{4, 0, 0}));
    EXPECT_EQ(countersOf(removed), (QList<qint64>{5, 0, 0}));
    EXPECT_EQ(countersOf(removedToo), (QList<qint64>{5, 0, 0}));
}

// An order line of 5 from a multi-item line, 2 of them returned and dealt with here: they are
// back once. The credit note's stock actions no longer find them among the sold units, and the
// sale of the 3 the customer kept stays on record.
struct LinePartCase {
    const char* name;
    Outcome outcome;
    bool asFaulty;        // the credit note's action tried afterwards
    qint64 available;     // the line's available count afterwards (3 before)
    qint64 atSupplier;    // the quantity of the stock row at SUPPLIER, 0 for none
};

class PartOfAnOrderLine : public ReturnFixture, public ::testing::WithParamInterface<LinePartCase> {};

TEST_P(PartOfAnOrderLine, ComesBackOnceWhicheverWindowTriesAgain)
{
    const LinePartCase& c = GetParam();
    const qint64 bulk = rows.stockLine({{"Multi_Item", "TRUE"}, {"Quantity_available", 3}});
    rows.releasedUnit(bulk, {{"Barcode_No", "BULK"}, {"Multi_Item", "TRUE"}, {"Quantity", 5}, {"Status", "Sold"},
                             {"Sales_Order_No", 5}, {"Invoice_No", 3}, {"Return_No", ret}});
    booked("BULK", 0, 2);
    const qint64 credit = rows.insert("credits", {{"Status", "Complete"}, {"Return_No", ret}, {"Customer_No", "C1"}});
    rows.insert("credit_items", {{"credit_no", credit}, {"barcode_no", "BULK"}, {"quantity", 2}});

    auto first = apply(c.outcome, "BULK");
    ASSERT_TRUE(first.ok()) << first.error().description.toStdString();
    EXPECT_EQ(countersOf(bulk).value(0), c.available);

    auto again = credit::returnCreditItem(t.db(), kClerk, credit, "BULK", c.asFaulty);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->outcome, credit::StockAction::NotReleased);
    EXPECT_EQ(credit::stockActionMessage(*again, "BULK", c.asFaulty), "Item could not be found in Sold Items database");
    EXPECT_EQ(countersOf(bulk), (QList<qint64>{c.available, 0, 0}));

    auto kept = t->selectRaw("SELECT Status, Sales_Order_No, Invoice_No FROM released_items WHERE Barcode_No = 'BULK'");
    ASSERT_EQ(kept->size(), 1);
    EXPECT_EQ(kept->text(0, "Status"), "Sold");
    EXPECT_EQ(kept->value(0, "Sales_Order_No").toLongLong(), 5);
    EXPECT_EQ(kept->value(0, "Invoice_No").toLongLong(), 3);
    auto inStock = t->selectRaw("SELECT Quantity, Location, Status, Sales_Order_No, Return_No FROM stock_items "
                                "WHERE Barcode_No = 'BULK'");
    if (c.atSupplier == 0) {
        EXPECT_TRUE(inStock->isEmpty());
        return;
    }
    ASSERT_EQ(inStock->size(), 1);
    EXPECT_EQ(inStock->value(0, "Quantity").toLongLong(), c.atSupplier);
    EXPECT_EQ(inStock->text(0, "Location"), "SUPPLIER");
    EXPECT_EQ(inStock->text(0, "Status"), "In Stock");
    EXPECT_TRUE(inStock->value(0, "Sales_Order_No").isNull());
    EXPECT_EQ(inStock->value(0, "Return_No").toLongLong(), ret);
}

INSTANTIATE_TEST_SUITE_P(
    Returns, PartOfAnOrderLine,
    ::testing::Values(LinePartCase{"RestockedThenReturnedToStock", Outcome::Restocked, false, 5, 0},
                      LinePartCase{"RestockedThenReturnedAsFaulty", Outcome::Restocked, true, 5, 0},
                      LinePartCase{"SentToSupplierThenReturnedToStock", Outcome::ToSupplier, false, 3, 2},
                      LinePartCase{"SentToSupplierThenReturnedAsFaulty", Outcome::ToSupplier, true, 3, 2}),
    [](const auto& info) { return std::string(info.param.name); });

struct NotFoundCase {
    const char* name;
    Outcome outcome;
    const QString& message;
};

class UnitNowhere : public ReturnFixture, public ::testing::WithParamInterface<NotFoundCase> {};

TEST_P(UnitNowhere, IsSaidAndNothingIsWritten)
{
    booked("GONE");
    auto r = apply(GetParam().outcome, "GONE");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().description, GetParam().message);
    EXPECT_EQ(returnedStatus("GONE"), "");
    EXPECT_EQ(number("SELECT COUNT(*) FROM despatch"), 0);
}

INSTANTIATE_TEST_SUITE_P(Returns, UnitNowhere,
                         ::testing::Values(NotFoundCase{"Repaired", Outcome::Repaired, returns::kRepairedNotFound},
                                           NotFoundCase{"Restocked", Outcome::Restocked, returns::kRestockNotFound},
                                           NotFoundCase{"ToSupplier", Outcome::ToSupplier, returns::kRestockNotFound},
                                           NotFoundCase{"ToCustomer", Outcome::ToCustomer, returns::kSendBackNotFound}),
                         [](const auto& info) { return std::string(info.param.name); });

// A unit just booked has no costs: its outcome is recorded all the same, and its log only once
// both costs are numbers.
TEST_F(Outcomes, ACostThatIsNoNumberLeavesTheLogUnsavedButNotTheOutcome)
{
    soldUnit("U1");
    soldUnit("U2");
    returns::OutcomeRequest r;
    r.returnNo = ret;
    r.barcode = "U1";
    r.outcome = Outcome::Restocked;
    r.log = {"2h", "half an hour", "", "", "0", ""};
    auto out = returns::recordOutcome(t.db(), anna, r);
    ASSERT_TRUE(out.ok()) << out.error().description.toStdString();
    EXPECT_EQ(text(value("SELECT Status FROM stock_items WHERE Barcode_No = 'U1'")), "In Stock");
    EXPECT_EQ(returnedStatus("U1"), "Restocked");
    EXPECT_TRUE(value("SELECT Length_Of_Time FROM returned_items WHERE Barcode_No = 'U1'").isNull());

    r.barcode = "U2";
    r.outcome = Outcome::Repaired;
    r.log = {"1h", "", "", "", "", ""};
    out = returns::recordOutcome(t.db(), anna, r);
    ASSERT_TRUE(out.ok()) << out.error().description.toStdString();
    EXPECT_EQ(returnedStatus("U2"), "Repaired");
    EXPECT_TRUE(value("SELECT Length_Of_Time FROM returned_items WHERE Barcode_No = 'U2'").isNull());
}

TEST_F(Outcomes, ACompleteReturnTakesNoOutcome)
{
    ret = newReturn("Complete");
    soldUnit("U1");
    auto r = apply(Outcome::Restocked, "U1");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().description, QStringLiteral("Return No %1 is complete.").arg(ret));
}

TEST_F(Outcomes, SavingTheLogWritesTheBoxesFilledAndKeepsTheOthers)
{
    soldUnit("U1");
    t->selectRaw("UPDATE returned_items SET Warranty = '12 MONTHS', Labour = 'BENCH'");
    ASSERT_TRUE(returns::saveRepairLog(t.db(), anna, ret, "U1", {"3h", "45.5", "", "FAN", "12", ""}).ok());
    auto u = returns::loadReturnedUnit(t.db(), ret, "U1");
    ASSERT_TRUE(u.ok() && u->has_value());
    const returns::RepairLog& log = (*u)->log;
    EXPECT_EQ(log.lengthOfTime, "3h");
    EXPECT_EQ(log.costOfTime, "45.50");
    EXPECT_EQ(log.warranty, "12 MONTHS");
    EXPECT_EQ(log.partsUsed, "FAN");
    EXPECT_EQ(log.costOfParts, "12.00");
    EXPECT_EQ(log.labour, "BENCH");

    auto refused = returns::saveRepairLog(t.db(), anna, ret, "U1", {"", "1", "", "", "", ""});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().description, "Cost of parts in numeric");
}

// ---------------------------------------------------------------- the return despatch

class ReturnDespatch : public ReturnFixture {
protected:
    // The one who completes the despatch holds the Despatch right too.
    void SetUp() override
    {
        ReturnFixture::SetUp();
        anna.heldRights |= int(Right::Despatch);
    }
    QStringList listed(qint64 despatchNo)
    {
        auto r = despatch::despatchItems(t.db(), despatch::ItemKind::Return, despatchNo, ret);
        QStringList out;
        for (const auto& row : r->rows)
            out << row[0].toString();
        return out;
    }
};

// Only the units sent back travel: a restocked unit and one sent to the supplier stay, and the
// completion takes the unit in stock out of it with the line counted again.
TEST_F(ReturnDespatch, CarriesOnlyTheUnitsSentBackAndCompletionReleasesOnlyThose)
{
    soldUnit("SOLD");
    soldUnit("KEEP");
    soldUnit("SUPP");
    rows.unit(line, {{"Barcode_No", "INSTOCK"}, {"Return_No", ret}});
    booked("INSTOCK");
    ASSERT_TRUE(counters::checkItemQty(t.db(), line).ok());

    ASSERT_TRUE(apply(Outcome::Restocked, "KEEP").ok());
    ASSERT_TRUE(apply(Outcome::ToSupplier, "SUPP").ok());
    auto a = apply(Outcome::ToCustomer, "SOLD");
    ASSERT_TRUE(a.ok());
    EXPECT_TRUE(a->despatchMade);
    auto b = apply(Outcome::ToCustomer, "INSTOCK", nullptr, true, "DOOR");
    ASSERT_TRUE(b.ok());
    EXPECT_FALSE(b->despatchMade);
    EXPECT_EQ(b->despatchNo, a->despatchNo);

    const qint64 d = a->despatchNo;
    EXPECT_EQ(listed(d), (QStringList{"SOLD", "INSTOCK"}));
    EXPECT_EQ(value("SELECT Return FROM despatch WHERE Despatch_No = ?", {d}).toString(), "TRUE");
    EXPECT_EQ(value("SELECT Customer_No FROM despatch WHERE Despatch_No = ?", {d}).toString(), "C1");
    EXPECT_EQ(value("SELECT Sales_Person FROM despatch WHERE Despatch_No = ?", {d}).toString(), "ANNA");
    EXPECT_EQ(value("SELECT Time FROM despatch WHERE Despatch_No = ?", {d}).toString(), "14:05");
    // Held for the customer while it waits: not offered for sale.
    EXPECT_EQ(value("SELECT Allocated FROM stock_items WHERE Barcode_No = 'INSTOCK'").toString(), "TRUE");
    EXPECT_EQ(value("SELECT Despatch_No FROM stock_items WHERE Barcode_No = 'INSTOCK'").toLongLong(), d);
    expectCountersAgreeWithUnits(line);

    despatch::CompletionRequest done;
    done.despatchNo = d;
    auto c = despatch::completeDespatch(t.db(), anna, done);
    ASSERT_TRUE(c.ok()) << c.error().description.toStdString();
    EXPECT_EQ(number("SELECT COUNT(*) FROM stock_items WHERE Barcode_No = 'INSTOCK'"), 0);
    EXPECT_EQ(number("SELECT COUNT(*) FROM stock_items WHERE Barcode_No IN ('KEEP', 'SUPP')"), 2);
    EXPECT_EQ(returnedStatus("KEEP"), "Restocked");
    EXPECT_EQ(returnedStatus("SUPP"), "Returned to Supplier");
    EXPECT_EQ(countersOf(line), (QList<qint64>{3, 0, 0}));
    expectCountersAgreeWithUnits(line);
}

// A unit sent back after the return's despatch went out goes on a new despatch of its own.
TEST_F(ReturnDespatch, AUnitSentBackAfterCompletionGoesOnANewDespatch)
{
    soldUnit("FIRST");
    soldUnit("LATER");
    auto a = apply(Outcome::ToCustomer, "FIRST");
    ASSERT_TRUE(a.ok());
    despatch::CompletionRequest done;
    done.despatchNo = a->despatchNo;
    ASSERT_TRUE(despatch::completeDespatch(t.db(), anna, done).ok());

    auto b = apply(Outcome::ToCustomer, "LATER");
    ASSERT_TRUE(b.ok());
    EXPECT_TRUE(b->despatchMade);
    EXPECT_NE(b->despatchNo, a->despatchNo);
    EXPECT_EQ(listed(b->despatchNo), QStringList{"LATER"});
    EXPECT_EQ(listed(a->despatchNo), QStringList{"FIRST"});
    EXPECT_EQ(value("SELECT Status FROM despatch WHERE Despatch_No = ?", {a->despatchNo}).toString(), "Complete");
}

// Without a despatch note only the unit's own row is noted and located; nothing is recorded.
TEST_F(ReturnDespatch, WithoutADespatchNoteOnlyTheUnitRowChanges)
{
    rows.unit(line, {{"Barcode_No", "INSTOCK"}, {"Return_No", ret}, {"Fault_Report", ""}});
    booked("INSTOCK");
    ASSERT_TRUE(apply(Outcome::ToCustomer, "INSTOCK", nullptr, false, "").ok());
    EXPECT_EQ(number("SELECT COUNT(*) FROM despatch"), 0);
    EXPECT_EQ(returnedStatus("INSTOCK"), "");
    EXPECT_EQ(value("SELECT Fault_Report FROM stock_items WHERE Barcode_No = 'INSTOCK'").toString(),
              " - ITEM RETURNED TO CUSTOMER");
    EXPECT_EQ(value("SELECT Location FROM stock_items WHERE Barcode_No = 'INSTOCK'").toString(), "SHELF 1");
    EXPECT_EQ(value("SELECT Status FROM stock_items WHERE Barcode_No = 'INSTOCK'").toString(), "In Stock");
}

// ---------------------------------------------------------------- two workstations

struct RaceCase {
    const char* name;
    Outcome first;
    Outcome second;
};

class UnitRace : public ReturnFixture, public ::testing::WithParamInterface<RaceCase> {};

// Two workstations act on one unit at the same moment: the one that locks the return first
// wins, the other is refused once the first has committed, and the unit is counted once.
TEST_P(UnitRace, OneWorkstationWins)
{
    soldUnit("U1");
    Transaction mine(t.db());
    ASSERT_TRUE(mine.ok());
    ASSERT_TRUE(apply(GetParam().first, "U1").ok());

    Result<returns::OutcomeResult> theirs(DbError::make(0, "not run"));
    whileHolding(mine, [&](Database& db) { theirs = apply(GetParam().second, "U1", &db); });

    ASSERT_FALSE(theirs.ok());
    EXPECT_EQ(theirs.error().kind, DbError::Kind::Refused) << theirs.error().description.toStdString();
    EXPECT_EQ(countersOf(line), (QList<qint64>{2, 0, 0}));
    expectCountersAgreeWithUnits(line);
    EXPECT_EQ(number("SELECT COUNT(*) FROM stock_items WHERE Barcode_No = 'U1'"), 1);
}

INSTANTIATE_TEST_SUITE_P(Returns, UnitRace,
                         ::testing::Values(RaceCase{"RestockTwice", Outcome::Restocked, Outcome::Restocked},
                                           RaceCase{"RestockAndSupplier", Outcome::Restocked, Outcome::ToSupplier}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
