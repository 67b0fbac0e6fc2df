/*
 * Checks the rules that keep a stock line's stored counters (available, allocated, faulty) in step
 * with its units, reading the stored row back after each step. Recounts start from counters set
 * wrong on purpose, so a right answer can only come from counting the units. Moves and allocations
 * are run without a recount and then compared with one, first on a single connection and then by
 * two threads that meet at a barrier in every round. Changes by a quantity go through one function
 * type, so a single table covers each kind of line. Bundle heads are tested apart, because their
 * quantity comes from the lines they are made of.
 */
#include "core/Money.h"
#include "sales/rules/SalesOrders.h"
#include "stock/rules/StockCounters.h"
#include "stock/rules/StockMovements.h"
#include "support/Rows.h"
#include "support/ServerWait.h"
#include "support/TestDatabase.h"

#include <QThread>
#include <gtest/gtest.h>
#include <barrier>
#include <thread>

namespace {

// The order of the members is the order of the columns read in countersOf() and of the numbers in
// the case tables, such as {1, 0, 2} for one available and two faulty.
struct Counters {
    qint64 available, allocated, faulty;
    bool operator==(const Counters&) const = default;
};

// GoogleTest finds this by the type's namespace, so it has to stay in the same one as Counters;
// without it a failure would print raw bytes.
void PrintTo(const Counters& c, std::ostream* os)
{
    *os << "{available " << c.available << ", allocated " << c.allocated << ", faulty " << c.faulty << "}";
}

class StockCounters : public ::testing::Test {
protected:
    TestDatabase t;
    Rows rows{t.db()};

    // Reads the row anew at each call and needs the line to exist. A NULL counter reads as 0, so
    // the expected values do not tell the two apart.
    Counters countersOf(qint64 line)
    {
        auto r = t->selectRaw("SELECT Quantity_available, Allocated, Faulty FROM stock_batch WHERE Batch_Code = ?", {line});
        return {r->rows[0][0].toLongLong(), r->rows[0][1].toLongLong(), r->rows[0][2].toLongLong()};
    }
    // A line whose counters are 9, a number none of the recounts here arrives at, so 9 afterwards
    // means the line was left alone and any other value that it was written.
    qint64 staleLine(const QVariantMap& values = {})
    {
        QVariantMap v{{"Quantity_available", 9}, {"Allocated", 9}, {"Faulty", 9}};
        // Values from the caller replace the nines or add further columns.
        for (auto it = values.begin(); it != values.end(); ++it)
            v.insert(it.key(), it.value());
        return rows.stockLine(v);
    }
};

// Where one unit counts on its line.
struct UnitCase {
    const char* name;
    // Held as QVariant so that a case can store NULL, which the rule treats differently from a
    // text.
    QVariant allocated, condition, location, multiItem;
    Counters expected;
};

class CountingRule : public StockCounters, public ::testing::WithParamInterface<UnitCase> {};

TEST_P(CountingRule, OneUnit)
{
    const UnitCase& c = GetParam();
    const qint64 line = staleLine();
    rows.unit(line, {{"Allocated", c.allocated}, {"Condition", c.condition}, {"Location", c.location},
                     {"Multi_Item", c.multiItem}});
    // The line starts at {9, 9, 9}, so a unit that counts nowhere must still bring all three down
    // to 0.
    ASSERT_TRUE(counters::checkItemQty(t.db(), line).ok());
    EXPECT_EQ(countersOf(line), c.expected);
}

// An empty QVariant is stored as NULL.
const QVariant kNull;

// A unit adds to one counter at most. An INTERNAL location or an order line of a multi-item line
// counts nowhere; after that, allocated comes before faulty, so an allocated faulty unit gives {0,
// 1, 0}; what is left is available. Letter case does not matter for the flag, the condition or the
// location. A missing condition or location is treated as an ordinary one, which needs care in
// SQL, where comparing NULL is never true. A missing allocated flag is neither yes nor no, and the
// unit is not counted.
INSTANTIATE_TEST_SUITE_P(
    Units, CountingRule,
    ::testing::Values(UnitCase{"FreeUnit", "FALSE", "GOOD", "SHELF 1", "FALSE", {1, 0, 0}},
                      UnitCase{"AllocatedUnit", "TRUE", "GOOD", "SHELF 1", "FALSE", {0, 1, 0}},
                      UnitCase{"FaultyUnit", "FALSE", "FAULTY", "SHELF 1", "FALSE", {0, 0, 1}},
                      UnitCase{"FaultyInOtherLetterCase", "FALSE", "Faulty", "SHELF 1", "FALSE", {0, 0, 1}},
                      UnitCase{"AllocatedFaultyCountsAsAllocated", "TRUE", "FAULTY", "SHELF 1", "FALSE", {0, 1, 0}},
                      UnitCase{"AllocatedWrittenAsWord", "True", "GOOD", "SHELF 1", "FALSE", {0, 1, 0}},
                      UnitCase{"InternalUnit", "FALSE", "GOOD", "INTERNAL", "FALSE", {0, 0, 0}},
                      UnitCase{"InternalInOtherLetterCase", "TRUE", "GOOD", "internal", "FALSE", {0, 0, 0}},
                      UnitCase{"NoConditionIsAvailable", "FALSE", kNull, "SHELF 1", "FALSE", {1, 0, 0}},
                      UnitCase{"NoLocationIsInStock", "FALSE", "GOOD", kNull, "FALSE", {1, 0, 0}},
                      UnitCase{"NoLocationFaulty", "FALSE", "FAULTY", kNull, "FALSE", {0, 0, 1}},
                      UnitCase{"NoLocationAllocated", "TRUE", kNull, kNull, "FALSE", {0, 1, 0}},
                      UnitCase{"OrderLineOfAMultiItemLine", "TRUE", "NEW", "SHELF 1", "TRUE", {0, 0, 0}},
                      UnitCase{"AllocatedNeitherFlag", kNull, "GOOD", "SHELF 1", "FALSE", {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StockCounters, LineOfFourUnits)
{
    // Of the four units one is allocated, one faulty and one free, and the INTERNAL one is left
    // out, which gives {1, 1, 1}.
    const qint64 line = staleLine();
    rows.unit(line, {{"Allocated", "TRUE"}});
    rows.unit(line, {{"Condition", "FAULTY"}});
    rows.unit(line, {{"Condition", "NEW"}});
    rows.unit(line, {{"Location", "INTERNAL"}});
    rows.releasedUnit(line);  // gone from stock: not counted
    const qint64 neighbour = staleLine();
    rows.unit(neighbour);

    ASSERT_TRUE(counters::checkItemQty(t.db(), line).ok());
    EXPECT_EQ(countersOf(line), (Counters{1, 1, 1}));
    EXPECT_EQ(countersOf(neighbour), (Counters{9, 9, 9}));  // only the line asked for

    ASSERT_TRUE(counters::checkItemQty(t.db(), neighbour).ok());
    EXPECT_EQ(countersOf(neighbour), (Counters{1, 0, 0}));
}

TEST_F(StockCounters, LineWithoutUnitsCountsNothing)
{
    // With no units to add up, the old nines must still be replaced by zeros.
    const qint64 line = staleLine();
    ASSERT_TRUE(counters::checkItemQty(t.db(), line).ok());
    EXPECT_EQ(countersOf(line), (Counters{0, 0, 0}));
}

TEST_F(StockCounters, MultiItemLinesKeepTheirCounters)
{
    // The flag is recognised in either spelling.
    for (const char* flag : {"TRUE", "True"}) {
        const qint64 line = staleLine({{"Multi_Item", flag}});
        // Counted like an ordinary unit, this allocated order line would change the nines, so
        // unchanged counters show that the recount passed the line over.
        rows.unit(line, {{"Multi_Item", "TRUE"}, {"Allocated", "TRUE"}, {"Quantity", 4}});
        ASSERT_TRUE(counters::checkItemQty(t.db(), line).ok());
        EXPECT_EQ(countersOf(line), (Counters{9, 9, 9})) << flag;
    }
}

// A bundle head counts bundles, worked out from its parts: it has no units to recount.
TEST_F(StockCounters, ABundleHeadKeepsItsCounters)
{
    // Multi_Item is NULL here, so the head is not spared by the rule for multi-item lines and has
    // to be recognised as a bundle.
    const qint64 head = staleLine({{"Multi_Item", QVariant()}, {"Bundle_No", 3}, {"Category", "Bundle"}});
    ASSERT_TRUE(counters::checkItemQty(t.db(), head).ok());
    EXPECT_EQ(countersOf(head), (Counters{9, 9, 9}));
}

TEST_F(StockCounters, MissingLineIsNoError)
{
    // A recount of a line that is not there succeeds, so callers need not look for the line first.
    EXPECT_TRUE(counters::checkItemQty(t.db(), 4242).ok());
}

TEST_F(StockCounters, RecountBelongsToTheCallersTransaction)
{
    const qint64 line = staleLine();
    rows.unit(line);
    {
        Transaction tx(t.db());
        ASSERT_TRUE(counters::checkItemQty(t.db(), line).ok());
        // The same connection sees its own uncommitted recount. The nines return after the
        // rollback, which shows that the recount does not commit by itself.
        EXPECT_EQ(countersOf(line), (Counters{1, 0, 0}));
        tx.rollback();
    }
    EXPECT_EQ(countersOf(line), (Counters{9, 9, 9}));
}

// Moves and allocations keep the line's counters by what they moved, with no recount between
// them: after a run of them the stored counters are what a recount of the units gives.
TEST_F(StockCounters, CountersKeptByEachMoveEqualARecountOfTheUnits)
{
    const qint64 line = staleLine();
    // The allocations below need an order to go to.
    const qint64 order = rows.insert("sales_order", {{"Status", "Pending"}, {"Customer_No", "C1"}});
    const qint64 free1 = rows.unit(line, {{"Barcode_No", "FREE1"}, {"Condition", "NEW"}});
    rows.unit(line, {{"Barcode_No", "FREE2"}, {"Condition", "NEW"}});
    // Without a condition this unit counts as available, so allocating it must take one from
    // available just as for a NEW unit.
    rows.unit(line, {{"Barcode_No", "NOCOND"}, {"Condition", QVariant()}});
    const qint64 allocated = rows.unit(line, {{"Allocated", "TRUE"}, {"Sales_Order_No", order}});
    const qint64 faulty = rows.unit(line, {{"Condition", "FAULTY"}});
    // Counts as allocated, so its release has to lower allocated and leave faulty alone.
    const qint64 faultyAllocated = rows.unit(line, {{"Condition", "FAULTY"}, {"Allocated", "TRUE"}});
    const qint64 internal = rows.unit(line, {{"Location", "INTERNAL"}});
    rows.unit(line, {{"Barcode_No", "FAULTY2"}, {"Condition", "FAULTY"}});
    const qint64 backFaulty = rows.releasedUnit(line, {{"Status", "In Stock"}, {"Condition", "FAULTY"}});
    const qint64 backInternal = rows.releasedUnit(line, {{"Status", "In Stock"}, {"Location", "INTERNAL"}});
    const qint64 backFree = rows.releasedUnit(line, {{"Status", "In Stock"}, {"Condition", "NEW"}});
    // Moves only add and subtract, so they must begin from true counters. This recount replaces
    // the nines with {3, 2, 2}: three free units, two allocated, one of them faulty, and two
    // faulty ones that are not allocated.
    ASSERT_TRUE(counters::checkItemQty(t.db(), line).ok());
    const Counters start = countersOf(line);

    // Hands back the id of the released row, which is what returnItem takes; the unit's id in
    // stock is of no use once it has left.
    auto release = [&](qint64 id) {
        const auto o = movements::releaseStockItem(t.db(), id, false);
        EXPECT_TRUE(o.ok()) << o.error.description.toStdString();
        return o.rowId;
    };
    auto giveBack = [&](qint64 releasedId) { EXPECT_TRUE(movements::returnItem(t.db(), releasedId).ok()); };
    Session admin;
    admin.currentUser = QStringLiteral("ANN");
    admin.adminUser = true;
    // The barcode picks the unit. The three chosen ones start as free, without a condition and
    // faulty, so each takes its one from the right counter.
    auto allocate = [&](const char* barcode) {
        auto r = sales::allocateUnit(t.db(), admin, Right::Sales, order, barcode, *Money::fromInt(10));
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(*r, sales::Allocation::Allocated) << barcode;
    };
    // The five releases take away one available, two allocated and one faulty; the INTERNAL unit
    // was never counted and takes nothing. From {3, 2, 2} that leaves {2, 0, 1}.
    const qint64 freeOut = release(free1);
    release(allocated);
    release(faulty);
    release(faultyAllocated);
    release(internal);
    giveBack(backFaulty);
    giveBack(backInternal);
    giveBack(backFree);
    allocate("FREE2");
    allocate("NOCOND");
    allocate("FAULTY2");
    // The unit released first comes back, so one unit goes through both directions.
    giveBack(freeOut);

    // Must be read before the next recount, which overwrites the counters that are being judged.
    const Counters kept = countersOf(line);
    // Without this, moves that touched no counter could pass unnoticed if they happened to cancel
    // out among the units.
    EXPECT_NE(kept, start);
    ASSERT_TRUE(counters::checkItemQty(t.db(), line).ok());
    EXPECT_EQ(kept, countersOf(line));
}

// A line with no part number of its own takes the one of its first unit. When the first unit has
// none, or an empty one, later units are not asked and the line stays NULL.
TEST_F(StockCounters, PartNumbersComeFromTheFirstUnitOnly)
{
    const qint64 fromUnit = rows.stockLine();
    rows.unit(fromUnit, {{"Part_Number", "PN-1"}});
    rows.unit(fromUnit, {{"Part_Number", "PN-OTHER"}});

    const qint64 firstHasNone = rows.stockLine();
    rows.unit(firstHasNone);
    rows.unit(firstHasNone, {{"Part_Number", "PN-2"}});

    const qint64 firstIsBlank = rows.stockLine();
    rows.unit(firstIsBlank, {{"Part_Number", ""}});

    // A part number already on the line is kept, whatever its units say.
    const qint64 ownPart = rows.stockLine({{"Part_Number", "OWN"}});
    rows.unit(ownPart, {{"Part_Number", "PN-3"}});

    // The apostrophe has to arrive unchanged, so the value must not end up as bare text inside a
    // statement.
    const qint64 apostrophe = rows.stockLine();
    rows.unit(apostrophe, {{"Part_Number", "O'P-4"}});

    const qint64 noUnits = rows.stockLine();

    QList<QList<qint64>> heard;
    // Connected before the update, since a notice sent earlier would be missed. Each signal adds
    // one list, so the check below also proves that there was a single signal and that lines left
    // unfilled are not in it.
    QObject::connect(&t->notices(), &ChangeNotices::stockChanged, [&](const QList<qint64>& lines) { heard << lines; });
    ASSERT_TRUE(counters::updatePartNums(t.db()).ok());
    // The lines filled are announced together, so a window showing one shows its part number.
    EXPECT_EQ(heard, (QList<QList<qint64>>{{fromUnit, apostrophe}}));
    auto part = [&](qint64 line) { return rows.valueOf("stock_batch", "Batch_Code", line, "Part_Number"); };
    EXPECT_EQ(part(fromUnit).toString(), "PN-1");
    EXPECT_TRUE(part(firstHasNone).isNull());
    EXPECT_TRUE(part(firstIsBlank).isNull());
    EXPECT_EQ(part(ownPart).toString(), "OWN");
    EXPECT_EQ(part(apostrophe).toString(), "O'P-4");
    EXPECT_TRUE(part(noUnits).isNull());
}

// ---- changes by a quantity

using Outcome = counters::Change;
using QuantityOp = Result<Outcome> (*)(Database&, qint64, qint64);

// Some of the counter functions report only success or failure. This turns a success into Done, so
// they fit the same table as those that can also answer NotEnough, TrackedUnits or Gone.
Result<Outcome> done(const Status& s)
{
    if (!s)
        return s.error();
    return Outcome::Done;
}
Result<Outcome> allocateOp(Database& db, qint64 line, qint64 q) { return counters::allocate(db, line, q); }
Result<Outcome> addAvailableOp(Database& db, qint64 line, qint64 q) { return counters::addAvailable(db, line, q); }
Result<Outcome> giveBackOp(Database& db, qint64 line, qint64 q) { return done(counters::giveBack(db, line, q)); }
Result<Outcome> sellOp(Database& db, qint64 line, qint64 q) { return done(counters::sell(db, line, q)); }
Result<Outcome> restockOp(Database& db, qint64 line, qint64 q) { return done(counters::restock(db, line, q)); }
Result<Outcome> markFaultyOp(Database& db, qint64 line, qint64 q) { return done(counters::markFaulty(db, line, q)); }
// A bundle is sold one at a time, so the table's quantity is not used.
Result<Outcome> bundleSoldOp(Database& db, qint64 line, qint64) { return done(counters::allocateBundle(db, line)); }

// The kinds of line, with their stored counters (available, allocated, faulty).
QVariantMap lineOf(QVariantMap kind, const QVariant& available, const QVariant& allocated, const QVariant& faulty)
{
    kind.insert("Quantity_available", available);
    kind.insert("Allocated", allocated);
    kind.insert("Faulty", faulty);
    return kind;
}
QVariantMap multi(QVariant a, QVariant b, QVariant c) { return lineOf({{"Multi_Item", "TRUE"}}, a, b, c); }
// Direct is written "True" here and "TRUE" in directOfUnits, so both spellings are met.
QVariantMap direct(QVariant a, QVariant b, QVariant c)
{
    return lineOf({{"Multi_Item", "TRUE"}, {"Direct", "True"}}, a, b, c);
}
// Bundle 7 is given no parts by these cases, so working its quantity out again gives 0.
QVariantMap bundleHead(QVariant a, QVariant b, QVariant c)
{
    return lineOf({{"Multi_Item", QVariant()}, {"Bundle_No", 7}, {"Category", "Bundle"}}, a, b, c);
}
// A line of units counted one by one, holding one free unit whatever its counters say.
QVariantMap ofUnits(QVariant a, QVariant b, QVariant c) { return lineOf({{"Multi_Item", "FALSE"}}, a, b, c); }
QVariantMap directOfUnits(QVariant a, QVariant b, QVariant c)
{
    return lineOf({{"Multi_Item", "FALSE"}, {"Direct", "TRUE"}}, a, b, c);
}

struct QuantityCase {
    const char* name;
    QVariantMap line;
    QuantityOp op;
    // Ignored by bundleSoldOp.
    qint64 quantity;
    Outcome outcome;
    Counters expected;
};

class QuantityChanges : public StockCounters, public ::testing::WithParamInterface<QuantityCase> {};

TEST_P(QuantityChanges, ChangeTheLineAsItsKindAllows)
{
    const QuantityCase& c = GetParam();
    const qint64 line = rows.stockLine(c.line);
    // Gives lines of units their one free unit, so a recount ends at {1, 0, 0} whatever was
    // stored. A bundle head has a NULL Multi_Item, which reads as empty text, and gets none.
    if (c.line.value("Multi_Item").toString() == "FALSE")
        rows.unit(line);
    auto r = c.op(t.db(), line, c.quantity);
    // NotEnough and TrackedUnits are answers, not errors, so the call has to succeed for them as
    // well.
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    EXPECT_EQ(int(*r), int(c.outcome));
    EXPECT_EQ(countersOf(line), c.expected);
}

// On a multi-item line quantities move between counters: allocating 3 of 10 gives {7, 3, 0}, and
// asking 3 of 2 changes nothing. A direct line keeps its available count and moves only allocated,
// 1 plus 5 being 6. Allocated stops at 0: giving back 3 when 1 is allocated adds 3 to available
// without going to -2. Lines of units refuse a quantity with TrackedUnits, or are recounted to {1,
// 0, 0} when something comes back, is sold or turns faulty. Selling a bundle raises allocated on a
// bundle head and leaves other lines as they are.
INSTANTIATE_TEST_SUITE_P(
    Lines, QuantityChanges,
    ::testing::Values(
        QuantityCase{"AllocateTakesFromAvailable", multi(10, 0, 0), allocateOp, 3, Outcome::Done, {7, 3, 0}},
        QuantityCase{"AllocateTheLastUnits", multi(3, 1, 0), allocateOp, 3, Outcome::Done, {0, 4, 0}},
        QuantityCase{"AllocateMoreThanAvailable", multi(2, 0, 0), allocateOp, 3, Outcome::NotEnough, {2, 0, 0}},
        QuantityCase{"AllocateEmptyCounters", multi(5, kNull, kNull), allocateOp, 2, Outcome::Done, {3, 2, 0}},
        QuantityCase{"AllocateFromDirectLine", direct(999999, 1, 0), allocateOp, 5, Outcome::Done, {999999, 6, 0}},
        QuantityCase{"AllocateFromBundleHead", bundleHead(4, 1, 0), allocateOp, 1, Outcome::Done, {3, 2, 0}},
        QuantityCase{"AllocateFromLineOfUnits", ofUnits(2, 0, 0), allocateOp, 2, Outcome::TrackedUnits, {2, 0, 0}},
        QuantityCase{"AllocateFromDirectLineOfUnits", directOfUnits(2, 0, 0), allocateOp, 1, Outcome::TrackedUnits,
                     {2, 0, 0}},
        QuantityCase{"AddAvailableToEmptyCount", multi(kNull, 0, 0), addAvailableOp, 5, Outcome::Done, {5, 0, 0}},
        QuantityCase{"AddAvailableToLineOfUnits", ofUnits(2, 0, 0), addAvailableOp, 5, Outcome::TrackedUnits, {2, 0, 0}},
        QuantityCase{"AddAvailableToBundleHead", bundleHead(2, 0, 0), addAvailableOp, 5, Outcome::TrackedUnits,
                     {2, 0, 0}},
        QuantityCase{"GiveBackToAvailable", multi(0, 5, 0), giveBackOp, 3, Outcome::Done, {3, 2, 0}},
        QuantityCase{"GiveBackMoreThanAllocated", multi(0, 1, 0), giveBackOp, 3, Outcome::Done, {3, 0, 0}},
        QuantityCase{"GiveBackEmptyAllocated", multi(0, kNull, 0), giveBackOp, 2, Outcome::Done, {2, 0, 0}},
        QuantityCase{"GiveBackToDirectLine", direct(999999, 4, 0), giveBackOp, 3, Outcome::Done, {999999, 1, 0}},
        QuantityCase{"GiveBackToLineOfUnitsRecountsIt", ofUnits(0, 2, 0), giveBackOp, 2, Outcome::Done, {1, 0, 0}},
        QuantityCase{"GiveBackToBundleHeadRecountsItFromItsParts", bundleHead(1, 1, 0), giveBackOp, 1, Outcome::Done,
                     {0, 0, 0}},
        QuantityCase{"SellLowersAllocated", multi(0, 5, 0), sellOp, 2, Outcome::Done, {0, 3, 0}},
        QuantityCase{"SellMoreThanAllocated", multi(0, 1, 0), sellOp, 3, Outcome::Done, {0, 0, 0}},
        QuantityCase{"SellFromLineOfUnitsRecountsIt", ofUnits(0, 3, 0), sellOp, 2, Outcome::Done, {1, 0, 0}},
        QuantityCase{"RestockRaisesAvailable", multi(1, 0, 0), restockOp, 2, Outcome::Done, {3, 0, 0}},
        // A bundle holds what its parts make, whatever came back on its own line; bundle 7 has
        // no parts, so it makes none.
        QuantityCase{"RestockBundleHeadRecountsItFromItsParts", bundleHead(1, 1, 0), restockOp, 1, Outcome::Done,
                     {0, 1, 0}},
        QuantityCase{"RestockLineOfUnitsRecountsIt", ofUnits(0, 0, 0), restockOp, 2, Outcome::Done, {1, 0, 0}},
        QuantityCase{"MarkFaultyRaisesFaulty", multi(1, 0, kNull), markFaultyOp, 2, Outcome::Done, {1, 0, 2}},
        QuantityCase{"MarkFaultyOnLineOfUnitsRecountsIt", ofUnits(5, 5, 5), markFaultyOp, 2, Outcome::Done, {1, 0, 0}},
        QuantityCase{"BundleSoldRaisesItsAllocated", bundleHead(4, 1, 0), bundleSoldOp, 1, Outcome::Done, {4, 2, 0}},
        QuantityCase{"BundleSoldLeavesOtherLines", multi(4, 1, 0), bundleSoldOp, 1, Outcome::Done, {4, 1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StockCounters, AQuantityOfALineThatIsNotThereChangesNothing)
{
    // Only the calls that answer with an outcome can say Gone; the others take a missing line as
    // nothing to do. None of them may create the line.
    EXPECT_EQ(*counters::allocate(t.db(), 4242, 1), Outcome::Gone);
    EXPECT_EQ(*counters::addAvailable(t.db(), 4242, 1), Outcome::Gone);
    EXPECT_TRUE(counters::giveBack(t.db(), 4242, 1).ok());
    EXPECT_TRUE(counters::sell(t.db(), 4242, 1).ok());
    EXPECT_EQ(rows.count("stock_batch"), 0);
}

// ---- two workstations at once

// Two workstations each change one unit of the same line, recount the line and commit, at the
// same moment, round after round; the one that commits second sometimes does a little work
// between its recount and its commit. After every round the stored counters are the line's.
enum class Change { Release, Allocate };
struct RaceCase {
    const char* name;
    Change other;  // what the second workstation does; the first always releases
    // Whether each workstation recounts the line after its change, or leaves its counters to
    // what the change itself moved.
    bool firstRecounts = true, otherRecounts = true;
};
// The fixture's own connection does the reading, and each workstation works on another one.
class CountersUnderConcurrency : public StockCounters, public ::testing::WithParamInterface<RaceCase> {};

TEST_P(CountersUnderConcurrency, StoredCountersMatchTheUnitsAfterEveryRound)
{
    constexpr int kRounds = 40;
    // Two free units per round, one for each workstation, so both change the same line but never
    // the same unit.
    const qint64 line = rows.stockLine();
    QVector<qint64> firstUnits, otherUnits;
    for (int i = 0; i < kRounds; ++i) {
        firstUnits << rows.unit(line);
        otherUnits << rows.unit(line);
    }
    // Starts the counters at {80, 0, 0}, which the cases without a recount build on.
    ASSERT_TRUE(counters::checkItemQty(t.db(), line).ok());

    // Each round: every party meets at the start, the two workstations work, all meet again and
    // the test reads the counters while both wait.
    std::barrier meet(3);
    const ConnectionTarget target = t.target();
    // One workstation's whole run. Failures are written to a string and not asserted here, because
    // the thread has to go on meeting the others whatever happens.
    auto workstation = [&](const QVector<qint64>& units, Change change, bool recounts, QString* failure) {
        DbError err;
        // Each thread opens its own connection, as separate workstations would; on a shared one
        // both would be inside the same transaction.
        std::unique_ptr<Database> db = openWaitingForTheServer(target, &err);
        if (!db)
            *failure = err.description;
        // The loop runs to its end even without a connection or after a failure. The barrier waits
        // for three parties each time, so a thread that left early would block the other two for
        // good.
        for (int round = 0; round < kRounds; ++round) {
            meet.arrive_and_wait();
            // After the first failure the remaining rounds do no work, so the message kept is that
            // of the round that went wrong.
            if (db && failure->isEmpty()) {
                Transaction tx(*db);
                Status done = tx.ok() ? okStatus() : Status(tx.error());
                if (done && change == Change::Release) {
                    const auto o = movements::releaseStockItem(*db, units[round], false);
                    // Only the Failed kind brings a database error with it; for another
                    // unsuccessful kind an error is made up here, so the round still counts as
                    // failed.
                    if (!o.ok())
                        done = o.kind == movements::Outcome::Kind::Failed ? Status(o.error)
                                                                          : Status(DbError::make(0, "not found"));
                } else if (done) {
                    // The unit's share of the counters is taken before and after the update, in
                    // the same transaction. For a free unit that goes from {1, 0, 0} to {0, 1, 0},
                    // so the line is changed by {-1, +1, 0}.
                    auto before = counters::unitCounts(*db, units[round]);
                    auto u = db->selectRaw("UPDATE stock_items SET Allocated = 'TRUE' WHERE id = ?", {units[round]});
                    auto after = counters::unitCounts(*db, units[round]);
                    // The first of the three steps that failed gives the error. With a recount to
                    // follow, the difference is not applied, as the recount sets the counters
                    // itself.
                    if (!before || !u || !after)
                        done = !before ? before.error() : !u ? u.error() : after.error();
                    else if (!recounts)
                        done = counters::addUnitCounts(*db, line, (*after)->counts - (*before)->counts);
                }
                // The recount belongs to the same transaction as the change, so the unit and the
                // counters become visible together.
                if (done && recounts)
                    done = counters::checkItemQty(*db, line);
                // Odd rounds hold the transaction open for 2 ms more, which gives the other
                // workstation time to read or wait for counters that are not committed yet.
                if (done && round % 2 == 1)
                    QThread::msleep(2);
                if (done)
                    done = tx.commit();
                if (!done)
                    *failure = QStringLiteral("round %1: %2").arg(round).arg(done.error().description);
            }
            // The second meeting tells the test that both workstations are done with the round.
            meet.arrive_and_wait();
        }
    };
    // Written by the threads and read only after both have been joined.
    QString firstFailure, otherFailure;
    std::thread first(workstation, std::cref(firstUnits), Change::Release, GetParam().firstRecounts, &firstFailure);
    std::thread other(workstation, std::cref(otherUnits), GetParam().other, GetParam().otherRecounts, &otherFailure);

    const bool allocating = GetParam().other == Change::Allocate;
    int drifted = 0;
    for (int round = 0; round < kRounds; ++round) {
        // The first wait starts the round and the second returns when both workstations have
        // finished it. They then stand at the start of the next round until the test arrives
        // there, so the counters are read while nobody writes.
        meet.arrive_and_wait();
        meet.arrive_and_wait();
        const qint64 done = round + 1;
        // Each round takes two units from available, by release or by allocation. After the first
        // round that is 78 available and 0 or 1 allocated; after the last it is 0 available and 0
        // or 40 allocated.
        const Counters expected{2 * kRounds - 2 * done, allocating ? done : 0, 0};
        const Counters stored = countersOf(line);
        // Checked without leaving the test: a return here would destroy threads that are still
        // running, which ends the whole program.
        EXPECT_EQ(stored, expected) << "round " << round;
        drifted += stored == expected ? 0 : 1;
    }
    first.join();
    other.join();
    EXPECT_EQ(firstFailure, QString());
    EXPECT_EQ(otherFailure, QString());
    EXPECT_EQ(drifted, 0);
}

// The flags after the change say whether the first and the other workstation recount. In the mixed
// cases one writes totals and the other adds a difference to the same row; a total counted before
// the other's commit and stored after it would lose that difference.
INSTANTIATE_TEST_SUITE_P(Changes, CountersUnderConcurrency,
                         ::testing::Values(RaceCase{"BothRelease", Change::Release},
                                           RaceCase{"OneReleasesOneAllocates", Change::Allocate},
                                           RaceCase{"BothReleaseWithoutRecount", Change::Release, false, false},
                                           RaceCase{"OneReleasesOneAllocatesWithoutRecount", Change::Allocate,
                                                    false, false},
                                           RaceCase{"AReleaseWithoutRecountMeetsAnAllocationRecounted",
                                                    Change::Allocate, false, true},
                                           RaceCase{"AReleaseRecountedMeetsAnAllocationWithoutRecount",
                                                    Change::Allocate, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- bundles

class BundleQuantities : public StockCounters {
protected:
    // A bundle head and its parts; a part is a line's Batch_Code (or one that does not exist).
    qint64 bundle(qint64 bundleNo, const QList<qint64>& parts, int unitsPerBundle = 1)
    {
        // The head starts at 99, more than any part here has, so a quantity that was not worked
        // out again stands out.
        const qint64 head = rows.stockLine({{"Category", "Bundle"}, {"Location", "Bundle"}, {"Bundle_No", bundleNo},
                                            {"Quantity_available", 99}, {"Status", "Pending"}});
        // Parts are tied to their head by name, "Bundle3" for number 3, and hold the line's code
        // as text. The number after the tab is the units per bundle.
        for (qint64 p : parts)
            rows.insert("bundle", {{"DataName", QStringLiteral("Bundle%1").arg(bundleNo)},
                                   {"DataValue", QString::number(p)},
                                   {"Misc", QStringLiteral("DELL LATITUDE\t%1").arg(unitsPerBundle)}});
        return head;
    }
    qint64 part(qint64 available) { return rows.stockLine({{"Quantity_available", available}}); }
    qint64 quantityOf(qint64 head) { return countersOf(head).available; }
};

TEST_F(BundleQuantities, LeastAvailablePartWhateverTheUnitsPerBundle)
{
    // The least of 5, 2 and 7 is 2. The two units per bundle do not lower it to 1.
    const qint64 head = bundle(3, {part(5), part(2), part(7)}, 2);
    ASSERT_TRUE(counters::checkBundleQty(t.db(), 3).ok());
    EXPECT_EQ(quantityOf(head), 2);
}

TEST_F(BundleQuantities, MissingPartLines)
{
    // Bundle 4 starts from its missing first part with 0, and the 5 and 3 that follow cannot raise
    // it. Bundle 5 starts at 6, skips the missing part and ends at 4.
    const qint64 firstMissing = bundle(4, {9999, part(5), part(3)});
    const qint64 laterMissing = bundle(5, {part(6), 9998, part(4)});
    const qint64 noParts = bundle(6, {});
    ASSERT_TRUE(counters::checkBundleQty(t.db(), 4).ok());
    ASSERT_TRUE(counters::checkBundleQty(t.db(), 5).ok());
    ASSERT_TRUE(counters::checkBundleQty(t.db(), 6).ok());
    EXPECT_EQ(quantityOf(firstMissing), 0);  // the first part decides the start
    EXPECT_EQ(quantityOf(laterMissing), 4);  // a later missing part is passed over
    EXPECT_EQ(quantityOf(noParts), 0);
}

TEST_F(BundleQuantities, AdjustRecomputesEveryBundleUsingTheLine)
{
    const qint64 shared = part(3);
    const qint64 a = bundle(1, {part(8), shared});
    // Uses the same line twice and still comes out at 3: the available units are not shared out
    // between the two places.
    const qint64 b = bundle(2, {shared, shared});
    const qint64 other = bundle(7, {part(1)});

    ASSERT_TRUE(counters::adjustBundleQty(t.db(), shared).ok());
    EXPECT_EQ(quantityOf(a), 3);
    EXPECT_EQ(quantityOf(b), 3);
    EXPECT_EQ(quantityOf(other), 99);  // does not use the line

    // A line that is part of no bundle is no error, and no head is touched.
    const qint64 unused = part(4);
    ASSERT_TRUE(counters::adjustBundleQty(t.db(), unused).ok());
    EXPECT_EQ(quantityOf(other), 99);
}

TEST_F(BundleQuantities, BadBundleNameChangesNothing)
{
    const qint64 shared = part(3);
    const qint64 good = bundle(1, {shared});
    // The name has no number after "Bundle", so no head can be found from it.
    rows.insert("bundle", {{"DataName", "BundleX"}, {"DataValue", QString::number(shared)}});
    // The line is also part of a well-named bundle, yet that head keeps its 99: one name that
    // cannot be read fails the whole call.
    EXPECT_FALSE(counters::adjustBundleQty(t.db(), shared).ok());
    EXPECT_EQ(quantityOf(good), 99);
}

}  // namespace
