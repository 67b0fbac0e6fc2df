// The unit card's rules on a real database: the checks of Update and what it saves, release and
// restock with the line's counters, allocation to an order (also raced by two workstations), and
// where a unit went.
#include "stock/rules/StockCounters.h"
#include "stock/rules/StockMovements.h"
#include "stock/rules/UnitActions.h"
#include "support/SecondWorkstation.h"
#include "support/Rows.h"
#include "support/TestDatabase.h"
#include "support/LocaleText.h"
#include "sales/rules/SalesOrders.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

using stock::UnitChange;

// The order of the fields matters: tests write expected values as {available, allocated, faulty},
// and countersOf fills them in the same order.
struct Counters {
    qint64 available, allocated, faulty;
    // Lets one EXPECT_EQ compare the three counters together, with PrintTo showing both sides when
    // they differ.
    bool operator==(const Counters&) const = default;
};

void PrintTo(const Counters& c, std::ostream* os)
{
    *os << "{available " << c.available << ", allocated " << c.allocated << ", faulty " << c.faulty << "}";
}

// The same count as the fixture's recount, but without noting the line in recounted. It is passed
// where a second connection is at work, so code running beside the test does not touch the
// fixture's list.
Status realRecount(Database& db, qint64 code) { return counters::checkItemQty(db, code); }

class UnitActions : public ::testing::Test, public EnglishUser {
protected:
    TestDatabase t;
    // Built from t, so it has to be declared after it: members are initialised in the order of
    // declaration.
    Rows rows{t.db()};
    Session admin{0, "ADMIN", "AD", true};
    // Line codes in the order they were recounted through recount. An empty list shows that a
    // refused change never reached the counters.
    QVector<qint64> recounted;
    // Notes the line first and then really counts it, so a test can check both that the rule asked
    // for a recount and what the recount stored.
    stock::RecountFn recount = [this](Database& db, qint64 code) {
        recounted << code;
        return counters::checkItemQty(db, code);
    };

    // Reads the counters as stored and does not recount, so a rule that forgets its recount shows
    // up as a stale number. The line must exist: the first row is taken without a check.
    Counters countersOf(qint64 line)
    {
        auto r = t->selectRaw("SELECT Quantity_available, Allocated, Faulty FROM stock_batch WHERE Batch_Code = ?",
                              {line});
        return {r->rows[0][0].toLongLong(), r->rows[0][1].toLongLong(), r->rows[0][2].toLongLong()};
    }
    QVariant unitValue(qint64 id, const char* column) { return rows.valueOf("stock_items", "id", id, column); }
    qint64 countWhere(const char* table, const QString& barcode)
    {
        // A table name cannot be a bound parameter, so it is put into the text; the barcode is
        // bound.
        auto r = t->selectRaw(QStringLiteral("SELECT count(*) FROM %1 WHERE Barcode_No = ?").arg(table), {barcode});
        return r->rows[0][0].toLongLong();
    }
    // Makes a new Pending order on each call and returns its number, so calling it twice gives two
    // different orders.
    qint64 order()
    {
        return rows.insert("sales_order", {{"Status", "Pending"}, {"Customer_No", "C001"}});
    }
};

// ---------------------------------------------------------------- Update's checks

struct EditCase {
    const char* name;
    // Applied to goodEdit(), so a case names only what it spoils.
    std::function<void(stock::UnitEdit&)> change;
    stock::UnitEditCheck check;
    const char* message;
    // Whether the message is shown as information; in the table this is so for Grade and Condition
    // alone.
    bool information;
};

// An edit that passes the checks, the starting point for cases that break something. The texts are
// mostly lower case, which lets the tests that save it see the upper-casing: "hp" is stored as
// "HP".
stock::UnitEdit goodEdit()
{
    stock::UnitEdit e;
    e.manufacturer = "hp";
    e.modelName = "elitebook";
    e.specification = "i7";
    e.location = "shelf";
    e.grade = "A";
    e.condition = "GOOD";
    e.unitPrice = "10";
    e.salesPrice = "20";
    return e;
}

class UpdateChecks : public ::testing::TestWithParam<EditCase> {};

TEST_P(UpdateChecks, TheFirstFailingCheckIsAnswered)
{
    stock::UnitEdit e = goodEdit();
    GetParam().change(e);
    const stock::UnitEditCheck check = stock::checkUnitEdit(e);
    // Both sides are cast to int because GoogleTest has no readable form for a scoped enum.
    EXPECT_EQ(int(check), int(GetParam().check));
    EXPECT_EQ(stock::unitEditMessage(check), QString::fromUtf8(GetParam().message));
    EXPECT_EQ(stock::unitEditMessageIsInformation(check), GetParam().information);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UpdateChecks,
    ::testing::Values(
        EditCase{"AllGiven", [](stock::UnitEdit&) {}, stock::UnitEditCheck::Ok, "", false},
        EditCase{"EmptyPricesSaveZero",
                 [](stock::UnitEdit& e) {
                     // An empty price is accepted, unlike a text such as "ten". What is saved for
                     // it is zero, which the Update test below checks.
                     e.unitPrice.clear();
                     e.salesPrice.clear();
                 },
                 stock::UnitEditCheck::Ok, "", false},
        EditCase{"LocationBeforeEverythingElse",
                 [](stock::UnitEdit& e) {
                     // Three boxes are wrong at once and only the location is reported. The later
                     // cases spoil one box each, so they show which check answers but not the
                     // order among themselves.
                     e.location.clear();
                     e.modelName.clear();
                     e.salesPrice = "x";
                 },
                 stock::UnitEditCheck::Location,
                 "Location has not been provided.\r\nPlease make sure a location exists for this item.", false},
        EditCase{"LocationOfBlanks", [](stock::UnitEdit& e) { e.location = "   "; }, stock::UnitEditCheck::Location,
                 "Location has not been provided.\r\nPlease make sure a location exists for this item.", false},
        EditCase{"Model", [](stock::UnitEdit& e) { e.modelName.clear(); }, stock::UnitEditCheck::Model,
                 "Model has not been entered.", false},
        EditCase{"Manufacturer", [](stock::UnitEdit& e) { e.manufacturer.clear(); },
                 stock::UnitEditCheck::Manufacturer, "Manufacturer has not been entered.", false},
        EditCase{"Specification", [](stock::UnitEdit& e) { e.specification.clear(); },
                 stock::UnitEditCheck::Specification, "Specification has not been entered.", false},
        EditCase{"Grade", [](stock::UnitEdit& e) { e.grade.clear(); }, stock::UnitEditCheck::Grade,
                 "Grade has not been specified.", true},
        EditCase{"Condition", [](stock::UnitEdit& e) { e.condition.clear(); }, stock::UnitEditCheck::Condition,
                 "Condition has not been specified.", true},
        EditCase{"UnitPrice", [](stock::UnitEdit& e) { e.unitPrice = "ten"; }, stock::UnitEditCheck::UnitPrice,
                 "Unit Price should be numeric in currency format", false},
        EditCase{"SalesPrice", [](stock::UnitEdit& e) { e.salesPrice = "abc"; }, stock::UnitEditCheck::SalesPrice,
                 "Sales Price should be numeric in currency format", false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- Update

TEST_F(UnitActions, UpdateSavesTheBoxesAsTheRulesSay)
{
    // The line starts with no part number, which is the condition for it to take over the unit's
    // at the end of this test.
    const qint64 line = rows.stockLine({{"Part_Number", QVariant()}});
    const qint64 unit = rows.unit(line, {{"Sub_Category", "OLD SUB"}, {"Part_Number", "OLD PN"}, {"Interface", "IDE"},
                                         {"Extra1", "E1"}, {"Cosmetic_Damage", "TRUE"}, {"Fault_Report", "SCRATCH"}});
    stock::UnitEdit e = goodEdit();
    // Blanks around the value show the trimming, and lower case shows the upper-casing: "  hp "
    // becomes "HP".
    e.manufacturer = "  hp ";
    e.location = " shelf 9 ";
    // The apostrophe has to reach the database unharmed: " ab'c " is stored as "AB'C".
    e.serialNo = " ab'c ";
    e.stockCode = " sc-1 ";
    e.subCategory = "";     // kept
    e.partNumber = " pn-2 ";
    e.interface = "";       // kept
    e.extras[0] = "";       // kept
    e.extras[1] = "x2";
    // This spelling counts as no report. The stored SCRATCH is emptied and the cosmetic flag, TRUE
    // until now, goes to FALSE with it.
    e.faultReport = "None";
    e.grade = "b";
    // Condition is saved exactly as given, closing blank included, and so is the grade "b":
    // neither is trimmed or upper-cased.
    e.condition = "Good ";
    e.unitPrice = "";
    // The comma is a thousands separator for the English user, so this is saved as 1234.50.
    e.salesPrice = "1,234.5";

    auto r = stock::updateUnit(t.db(), admin, Right::Stock, unit, e, true, recount, sales::storeTotalsAsPriced);
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    EXPECT_EQ(int(r->outcome), int(UnitChange::Done));
    EXPECT_EQ(r->batchCode, line);
    // One recount, for the unit's own line: saving a unit must not count the line twice or count
    // another one.
    EXPECT_EQ(recounted, QVector<qint64>{line});

    EXPECT_EQ(unitValue(unit, "Manufacturer").toString(), "HP");
    EXPECT_EQ(unitValue(unit, "Location").toString(), "SHELF 9");
    EXPECT_EQ(unitValue(unit, "Serial_No").toString(), "AB'C");
    EXPECT_EQ(unitValue(unit, "Stock_Code").toString(), "SC-1");
    EXPECT_EQ(unitValue(unit, "Sub_Category").toString(), "OLD SUB");
    EXPECT_EQ(unitValue(unit, "Part_Number").toString(), "PN-2");
    EXPECT_EQ(unitValue(unit, "Interface").toString(), "IDE");
    EXPECT_EQ(unitValue(unit, "Extra1").toString(), "E1");
    // The extras keep their case, unlike the manufacturer or the location: "x2" is stored as
    // typed.
    EXPECT_EQ(unitValue(unit, "Extra2").toString(), "x2");
    EXPECT_EQ(unitValue(unit, "Fault_Report").toString(), "");
    EXPECT_EQ(unitValue(unit, "Cosmetic_Damage").toString(), "FALSE");
    EXPECT_EQ(unitValue(unit, "Grade").toString(), "b");
    EXPECT_EQ(unitValue(unit, "Condition").toString(), "Good ");
    EXPECT_EQ(Money::fromVariant(unitValue(unit, "Unit_Price")), Money());
    EXPECT_EQ(Money::fromVariant(unitValue(unit, "Sales_Price")), *Money::parse("1234.50", QLocale::c()));
    // The line had no part number: it takes the unit's, trimmed, as typed.
    EXPECT_EQ(rows.valueOf("stock_batch", "Batch_Code", line, "Part_Number").toString(), "pn-2");
}

TEST_F(UnitActions, UpdateKeepsTheCosmeticFlagWhenAReportIsGivenAndTheLinesPartNumber)
{
    const qint64 line = rows.stockLine({{"Part_Number", "LINE PN"}});
    const qint64 unit = rows.unit(line, {{"Cosmetic_Damage", "TRUE"}});
    stock::UnitEdit e = goodEdit();
    // Because this spelling counts as a real report, it is stored as typed and the cosmetic flag
    // stays TRUE.
    e.faultReport = "nOnE";  // only three spellings empty the report
    e.partNumber = "UNIT PN";
    ASSERT_TRUE(stock::updateUnit(t.db(), admin, Right::Stock, unit, e, true, recount,
                                  sales::storeTotalsAsPriced).ok());
    EXPECT_EQ(unitValue(unit, "Fault_Report").toString(), "nOnE");
    EXPECT_EQ(unitValue(unit, "Cosmetic_Damage").toString(), "TRUE");
    // A line that already has a part number keeps it; the unit's is taken over only by a line
    // without one, as in the test above.
    EXPECT_EQ(rows.valueOf("stock_batch", "Batch_Code", line, "Part_Number").toString(), "LINE PN");
}

TEST_F(UnitActions, UpdateOfAUnitThatHasGoneSavesNothingAndSaysSo)
{
    const qint64 line = rows.stockLine();
    const qint64 unit = rows.unit(line);
    // The row is removed directly, past the rules, as if someone else had deleted the unit while
    // the card was open.
    ASSERT_TRUE(t->selectRaw("DELETE FROM stock_items WHERE id = ?", {unit}).ok());
    auto r = stock::updateUnit(t.db(), admin, Right::Stock, unit, goodEdit(), true, recount,
                               sales::storeTotalsAsPriced);
    // A unit that has gone is an outcome, not a database error: the result is ok and the outcome
    // says Gone. Callers have to look at both.
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(int(r->outcome), int(UnitChange::Gone));
    EXPECT_TRUE(recounted.isEmpty());
}

TEST_F(UnitActions, OnlyAdministratorsAndBookingInUsersUpdate)
{
    const qint64 unit = rows.unit(rows.stockLine(), {{"Manufacturer", "DELL"}});
    // Not an administrator, and holding the sales right alone. The refusal comes back as an ok
    // result with NotPermitted, and the unit keeps DELL.
    Session sales{0, "SALLY", "SA", false};
    sales.salesRight = true;
    sales.heldRights = int(Right::Sales);
    auto r = stock::updateUnit(t.db(), sales, Right::Sales, unit, goodEdit(), false, recount,
                               ::sales::storeTotalsAsPriced);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(int(r->outcome), int(UnitChange::NotPermitted));
    EXPECT_EQ(unitValue(unit, "Manufacturer").toString(), "DELL");

    // Also not an administrator, but the booking-in right is enough to update, so the same edit
    // now replaces DELL with HP.
    Session booking{0, "BOB", "BO", false};
    booking.bookingInRight = true;
    booking.heldRights = int(Right::BookingIn);
    r = stock::updateUnit(t.db(), booking, Right::BookingIn, unit, goodEdit(), false, recount,
                          ::sales::storeTotalsAsPriced);
    EXPECT_EQ(int(r->outcome), int(UnitChange::Done));
    EXPECT_EQ(unitValue(unit, "Manufacturer").toString(), "HP");
}

// What the card changes is announced for the unit's line once it is committed, and only then.
TEST_F(UnitActions, EachChangeAnnouncesItsLineWhenItIsCommitted)
{
    const qint64 line = rows.stockLine();
    const qint64 unit = rows.unit(line, {{"Barcode_No", "N-1"}});
    // One inner list for each announcement, so the final comparison checks how many there were as
    // well as which lines they named.
    QList<QList<qint64>> heard;
    QObject::connect(&t->notices(), &ChangeNotices::stockChanged, [&](const QList<qint64>& codes) { heard << codes; });

    ASSERT_EQ(int(stock::updateUnit(t.db(), admin, Right::Stock, unit, goodEdit(), false, recount,
                                    sales::storeTotalsAsPriced)
                      ->outcome),
              int(UnitChange::Done));
    ASSERT_EQ(int(stock::allocateToOrder(t.db(), admin, Right::Sales, unit, order(), std::nullopt, recount)->outcome),
              int(UnitChange::Done));
    {
        // The release is refused because the unit was put on an order just above, and the
        // transaction is left without a commit. No third announcement may follow.
        Transaction tx(t.db());
        ASSERT_EQ(int(stock::releaseUnit(t.db(), admin, unit, "x", "GOOD", false, recount)->outcome),
                  int(UnitChange::OnSalesOrder));
    }
    EXPECT_EQ(heard, (QList<QList<qint64>>{{line}, {line}}));
}

// ---------------------------------------------------------------- Release and Restock

TEST_F(UnitActions, ReleaseAndRestockRoundTripKeepsTheCountersInStep)
{
    const qint64 line = rows.stockLine();
    const qint64 keep = rows.unit(line, {{"Barcode_No", "KEEP"}});
    // The three document numbers are there to be cleared: after the restock they must be null,
    // which would prove little had they been empty from the start.
    const qint64 unit = rows.unit(line, {{"Barcode_No", "GO-1"}, {"Fault_Report", QVariant()}, {"Condition", "GOOD"},
                                         {"Sales_Order_No", 44}, {"Despatch_No", 7}, {"Invoice_No", 9}});
    // Rows inserted directly do not bring the line's counters up to date, so they are counted once
    // to get a true starting point of 2 available.
    ASSERT_TRUE(counters::checkItemQty(t.db(), line).ok());
    ASSERT_EQ(countersOf(line), (Counters{2, 0, 0}));

    auto r = stock::releaseUnit(t.db(), admin, unit, "water damage", "FAULTY", false, recount);
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    EXPECT_EQ(int(r->outcome), int(UnitChange::Done));
    // The unit is released as FAULTY but has left the line, so available drops from 2 to 1 and
    // faulty stays 0.
    EXPECT_EQ(countersOf(line), (Counters{1, 0, 0}));
    EXPECT_EQ(countWhere("stock_items", "GO-1"), 0);
    auto released = t->selectRaw("SELECT Status, Fault_Report, Item_Picker, Condition FROM released_items "
                                 "WHERE Barcode_No = 'GO-1'");
    ASSERT_EQ(released->size(), 1);
    EXPECT_EQ(released->rows[0][0].toString(), "Released");
    // The movement stores the report trimmed, as it stores every text it moves.
    EXPECT_EQ(released->rows[0][1].toString(), "- RELEASED - water damage");
    EXPECT_EQ(released->rows[0][2].toString(), "ADMIN");
    EXPECT_EQ(released->rows[0][3].toString(), "FAULTY");
    EXPECT_EQ(rows.count("invoice_items"), 0);

    // Restock takes the id of the row in released_items, not the unit's old id in stock_items, so
    // it is looked up by barcode. If there is no row, value(0) yields 0 instead of reading out of
    // range.
    const qint64 releasedRow =
        t->selectRaw("SELECT id FROM released_items WHERE Barcode_No = 'GO-1'")->rows.value(0).value(0).toLongLong();
    r = stock::restockUnit(t.db(), admin, releasedRow, recount);
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    EXPECT_EQ(int(r->outcome), int(UnitChange::Done));
    EXPECT_EQ(r->batchCode, line);
    EXPECT_EQ(countWhere("released_items", "GO-1"), 0);
    auto back = t->selectRaw("SELECT Status, Sales_Order_No, Despatch_No, Invoice_No, Allocated FROM stock_items "
                             "WHERE Barcode_No = 'GO-1'");
    ASSERT_EQ(back->size(), 1);
    EXPECT_EQ(back->rows[0][0].toString(), "In Stock");
    EXPECT_TRUE(back->rows[0][1].isNull());
    EXPECT_TRUE(back->rows[0][2].isNull());
    EXPECT_TRUE(back->rows[0][3].isNull());
    EXPECT_EQ(back->rows[0][4].toString(), "FALSE");
    // Released as FAULTY, it comes back faulty.
    EXPECT_EQ(countersOf(line), (Counters{1, 0, 1}));
    EXPECT_EQ(unitValue(keep, "Barcode_No").toString(), "KEEP");
}

TEST_F(UnitActions, ASoldUnitIsReleasedOntoItsInvoiceAndItsReportKeptBeforeTheCause)
{
    const qint64 line = rows.stockLine();
    const qint64 so = order();
    // Allocated and on an order like the unit in the next test, but Sold, and so it may be
    // released.
    const qint64 unit = rows.unit(line, {{"Barcode_No", "S-1"}, {"Status", "Sold"}, {"Allocated", "TRUE"},
                                         {"Sales_Order_No", so}, {"Fault_Report", "  DENT  "}});
    auto r = stock::releaseUnit(t.db(), admin, unit, " ", "GOOD", true, recount);
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    EXPECT_EQ(int(r->outcome), int(UnitChange::Done));
    EXPECT_EQ(rows.count("invoice_items"), 1);
    auto released = t->selectRaw("SELECT Fault_Report FROM released_items WHERE Barcode_No = 'S-1'");
    // The old report is trimmed and put first. The cause was a single blank, so nothing follows
    // the marker.
    EXPECT_EQ(released->rows[0][0].toString(), "DENT - RELEASED -");
}

TEST_F(UnitActions, AUnitOnAnOpenOrderIsNotReleased)
{
    const qint64 line = rows.stockLine();
    // The flag is spelled "True" here and "TRUE" elsewhere; both count as allocated. The test
    // creates no order 31, so the refusal and the number it returns come from the unit's own row.
    const qint64 unit = rows.unit(line, {{"Barcode_No", "ON-SO"}, {"Allocated", "True"}, {"Sales_Order_No", 31}});
    auto r = stock::releaseUnit(t.db(), admin, unit, "broken", "GOOD", false, recount);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(int(r->outcome), int(UnitChange::OnSalesOrder));
    EXPECT_EQ(r->salesOrderNo, 31);
    EXPECT_EQ(countWhere("stock_items", "ON-SO"), 1);
    EXPECT_EQ(unitValue(unit, "Status").toString(), "In Stock");
}

TEST_F(UnitActions, ReleasingAUnitAnotherUserReleasedFirstIsRefusedNotCountedAsSuccess)
{
    const qint64 line = rows.stockLine();
    const qint64 unit = rows.unit(line, {{"Barcode_No", "TWICE"}});
    // A second connection to the same database stands for the other user.
    auto other = t.openAnother();
    auto first = stock::releaseUnit(*other, admin, unit, "lost", "GOOD", false, realRecount);
    ASSERT_TRUE(first.ok());
    ASSERT_EQ(int(first->outcome), int(UnitChange::Done));

    // The first connection must see the other's release at once; the second release then answers
    // Gone, and the unit has one released row, not two.
    EXPECT_FALSE(*stock::unitInStock(t.db(), unit));
    auto second = stock::releaseUnit(t.db(), admin, unit, "lost", "GOOD", false, recount);
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(int(second->outcome), int(UnitChange::Gone));
    EXPECT_EQ(countWhere("released_items", "TWICE"), 1);
}

TEST_F(UnitActions, OnlyAdministratorsReleaseAndRestock)
{
    const qint64 line = rows.stockLine();
    const qint64 unit = rows.unit(line, {{"Barcode_No", "A-1"}});
    const qint64 released = rows.releasedUnit(line, {{"Barcode_No", "R-1"}});
    // This right is enough to update a unit, as shown earlier, but not to release or restock one.
    // Both rows must stay in their tables.
    Session booking{0, "BOB", "BO", false};
    booking.bookingInRight = true;
    EXPECT_EQ(int(stock::releaseUnit(t.db(), booking, unit, "x", "GOOD", false, recount)->outcome),
              int(UnitChange::NotPermitted));
    EXPECT_EQ(int(stock::restockUnit(t.db(), booking, released, recount)->outcome), int(UnitChange::NotPermitted));
    EXPECT_EQ(countWhere("stock_items", "A-1"), 1);
    EXPECT_EQ(countWhere("released_items", "R-1"), 1);
}

TEST_F(UnitActions, RestockOfAnOrderLineOrOfAUnitNoLongerReleasedIsRefused)
{
    const qint64 line = rows.stockLine({{"Multi_Item", "TRUE"}});
    // A released row marked Multi_Item holds a quantity, here 5, and not a single unit, so it
    // cannot go back as one.
    const qint64 orderLine = rows.releasedUnit(line, {{"Barcode_No", "ML-1"}, {"Multi_Item", "TRUE"}, {"Quantity", 5}});
    auto r = stock::restockUnit(t.db(), admin, orderLine, recount);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(int(r->outcome), int(UnitChange::OrderLine));
    EXPECT_EQ(countWhere("released_items", "ML-1"), 1);

    // Only one released row was made in this test, so an id 1000 higher matches nothing and stands
    // for a unit that is no longer released.
    r = stock::restockUnit(t.db(), admin, orderLine + 1000, recount);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(int(r->outcome), int(UnitChange::Gone));
    EXPECT_TRUE(recounted.isEmpty());
}

// ---------------------------------------------------------------- Add to Order

TEST_F(UnitActions, AllocationPutsTheUnitOnTheOrderAndCountsItAllocated)
{
    const qint64 line = rows.stockLine();
    // A stored price of zero counts as no price: the unit is reported as priceless, and the 99.95
    // given with the allocation is saved.
    const qint64 unit = rows.unit(line, {{"Sales_Price", "0"}, {"Status", "In Stock"}});
    const qint64 so = order();
    auto state = stock::unitOrderState(t.db(), unit);
    // Two things can be absent: the query may fail, or it may succeed without finding the unit.
    // Both are ruled out before the state is read.
    ASSERT_TRUE(state.ok() && state->has_value());
    EXPECT_TRUE((*state)->priceless);
    EXPECT_FALSE((*state)->allocated);

    auto r = stock::allocateToOrder(t.db(), admin, Right::Sales, unit, so, Money::parse("99.95", QLocale::c()),
                                    recount);
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    EXPECT_EQ(int(r->outcome), int(UnitChange::Done));
    EXPECT_EQ(unitValue(unit, "Allocated").toString(), "TRUE");
    EXPECT_EQ(unitValue(unit, "Sales_Order_No").toLongLong(), so);
    // Allocation does not change the status. The flag and the order number record it, and the
    // recount moves the unit from available to allocated: {0, 1, 0}.
    EXPECT_EQ(unitValue(unit, "Status").toString(), "In Stock");
    EXPECT_EQ(Money::fromVariant(unitValue(unit, "Sales_Price")), *Money::parse("99.95", QLocale::c()));
    EXPECT_EQ(countersOf(line), (Counters{0, 1, 0}));
}

TEST_F(UnitActions, AStoredPriceIsNotReplacedAndAllocationNeedsAnOrderAndAFreeUnit)
{
    const qint64 line = rows.stockLine();
    const qint64 unit = rows.unit(line, {{"Sales_Price", "150"}});
    EXPECT_EQ(int(stock::allocateToOrder(t.db(), admin, Right::Sales, unit, 0, std::nullopt, recount)->outcome),
              int(UnitChange::NoOrder));
    // No order has been made yet at this point, so 999 is refused just as 0 is, and the unit stays
    // free.
    EXPECT_EQ(int(stock::allocateToOrder(t.db(), admin, Right::Sales, unit, 999, std::nullopt, recount)->outcome),
              int(UnitChange::NoOrder));
    EXPECT_EQ(unitValue(unit, "Allocated").toString(), "FALSE");

    const qint64 so = order();
    // A price of 5 is offered but the unit already has 150, and the stored price wins.
    ASSERT_EQ(int(stock::allocateToOrder(t.db(), admin, Right::Sales, unit, so, Money::parse("5", QLocale::c()),
                                         recount)
                      ->outcome),
              int(UnitChange::Done));
    EXPECT_EQ(Money::fromVariant(unitValue(unit, "Sales_Price")), Money::fromInt(150));

    auto again = stock::allocateToOrder(t.db(), admin, Right::Sales, unit, order(), std::nullopt, recount);
    EXPECT_EQ(int(again->outcome), int(UnitChange::AlreadyAllocated));
    // The refusal names the order that holds the unit, not the one just asked for.
    EXPECT_EQ(again->salesOrderNo, so);
    EXPECT_EQ(unitValue(unit, "Sales_Order_No").toLongLong(), so);

    ASSERT_TRUE(t->selectRaw("DELETE FROM stock_items WHERE id = ?", {unit}).ok());
    EXPECT_EQ(int(stock::allocateToOrder(t.db(), admin, Right::Sales, unit, so, std::nullopt, recount)->outcome),
              int(UnitChange::Gone));
}

// Two workstations allocate one unit to two orders at the same moment: the second waits for the
// first and is refused; the unit is on one order only and counted allocated once.
TEST_F(UnitActions, TwoUsersAllocatingOneUnitGetOneWinnerAndOneRefusal)
{
    const qint64 line = rows.stockLine();
    const qint64 unit = rows.unit(line);
    const qint64 first = order();
    const qint64 second = order();

    // Opened by the test itself and kept open across the allocation, so the first workstation
    // still holds the unit when the second one asks for it.
    Transaction tx(t.db());
    ASSERT_TRUE(tx.ok());
    auto won = stock::allocateToOrder(t.db(), admin, Right::Sales, unit, first, std::nullopt, realRecount);
    ASSERT_TRUE(won.ok()) << won.error().description.toStdString();
    ASSERT_EQ(int(won->outcome), int(UnitChange::Done));

    // Empty until the other workstation has answered, so the test can tell "never ran" from a
    // refusal.
    std::optional<Result<stock::UnitChangeResult>> lost;
    ASSERT_TRUE(whileHolding(t.target(), tx, [&](Database& db) {
        lost = stock::allocateToOrder(db, admin, Right::Sales, unit, second, std::nullopt, realRecount);
    }));

    ASSERT_TRUE(lost.has_value());
    ASSERT_TRUE(lost->ok()) << lost->error().description.toStdString();
    EXPECT_EQ(int((*lost)->outcome), int(UnitChange::AlreadyAllocated));
    // The second workstation can name this order only because it looked at the unit after the
    // first had committed.
    EXPECT_EQ((*lost)->salesOrderNo, first);
    EXPECT_EQ(unitValue(unit, "Sales_Order_No").toLongLong(), first);
    EXPECT_EQ(countersOf(line), (Counters{0, 1, 0}));
}

// Two workstations put back at once a unit each of two removed lines of one model. The first makes
// the line of units of the model and holds it; the second waits, then finds that line and joins it:
// one new line, counting both.
TEST_F(UnitActions, TwoUnitsOfRemovedLinesPutBackAtOnceJoinOneLineOfUnits)
{
    // Both old lines are marked Deleted, so a restocked unit cannot return to its own line and has
    // to go to a new one.
    const qint64 removed = rows.stockLine({{"Status", "Deleted"}});
    const qint64 removedToo = rows.stockLine({{"Status", "Deleted"}});
    const qint64 first = rows.releasedUnit(removed, {{"Barcode_No", "U-1"}});
    const qint64 second = rows.releasedUnit(removedToo, {{"Barcode_No", "U-2"}});

    Transaction tx(t.db());
    ASSERT_TRUE(tx.ok());
    auto mine = stock::restockUnit(t.db(), admin, first, realRecount);
    ASSERT_TRUE(mine.ok()) << mine.error().description.toStdString();
    ASSERT_EQ(int(mine->outcome), int(UnitChange::Done));
    ASSERT_NE(mine->batchCode, removed);

    std::optional<Result<stock::UnitChangeResult>> theirs;
    ASSERT_TRUE(whileHolding(t.target(), tx, [&](Database& db) {
        theirs = stock::restockUnit(db, admin, second, realRecount);
    }));

    ASSERT_TRUE(theirs.has_value());
    ASSERT_TRUE(theirs->ok()) << theirs->error().description.toStdString();
    EXPECT_EQ(int((*theirs)->outcome), int(UnitChange::Done));
    EXPECT_EQ((*theirs)->batchCode, mine->batchCode);
    // With the two removed lines left out, one line must remain. Two would mean that each
    // workstation had made its own.
    auto lines = t->selectRaw("SELECT COUNT(*) FROM stock_batch WHERE Batch_Code NOT IN (?, ?)", {removed, removedToo});
    EXPECT_EQ(lines->rows[0][0].toLongLong(), 1);
    EXPECT_EQ(countersOf(mine->batchCode), (Counters{2, 0, 0}));
}

// A unit card saves a unit while another workstation releases the same unit, each in the middle
// of the other's work. Both take the unit's row before its line, so the card waits for the
// release, which goes through, and then finds the unit gone; the line's counters are its units'.
TEST_F(UnitActions, ACardSavingAUnitThatIsBeingReleasedGetsOneWinner)
{
    const qint64 line = rows.stockLine();
    const qint64 unit = rows.unit(line, {{"Condition", "GOOD"}});
    // A second unit that stays behind, so the line has 2 available before the race: 1 is left if
    // the release wins, 2 if the card does.
    rows.unit(line);
    ASSERT_TRUE(counters::checkItemQty(t.db(), line).ok());
    // Read now because the unit's row may be gone when the tables are checked at the end.
    const QString barcode = unitValue(unit, "Barcode_No").toString();

    Transaction tx(t.db());
    ASSERT_TRUE(tx.ok());
    ASSERT_TRUE(counters::unitCounts(t.db(), unit).ok());  // the release has the unit's row

    // Written by the other workstation's work, and read only after join() below.
    std::optional<Result<stock::UnitChangeResult>> saved;
    TheOther other(t.target(), [&](Database& db) {
        saved = stock::updateUnit(db, admin, Right::Stock, unit, goodEdit(), false, realRecount,
                                  sales::storeTotalsAsPriced);
    });
    // Without this wait the release could be finished before the card had started, and the two
    // would never overlap.
    other.untilItWaits();  // the card waits for the unit
    const movements::Outcome released = movements::releaseStockItem(t.db(), unit, false);
    const bool committed = released.ok() && tx.commit().ok();
    // If the release failed, its hold on the unit must be given up before join(), since the card
    // may still be waiting for it.
    if (!committed)
        tx.rollback();
    other.join();

    ASSERT_TRUE(saved.has_value());
    const bool cardSaved = saved->ok() && (*saved)->outcome == UnitChange::Done;
    EXPECT_TRUE(committed) << released.error.description.toStdString();
    // Exactly one side may succeed; both succeeding or both failing breaks the rule.
    EXPECT_NE(committed, cardSaved);
    // The release is expected to win. These branches check that the losing side ended properly: a
    // failed release must have been Busy with the card's HP saved, and a losing card must report
    // Gone or Busy.
    if (!committed) {
        EXPECT_EQ(released.error.kind, DbError::Kind::Busy) << released.error.description.toStdString();
        EXPECT_EQ(unitValue(unit, "Manufacturer").toString(), "HP");
    } else if (saved->ok()) {
        EXPECT_EQ(int((*saved)->outcome), int(UnitChange::Gone));
    } else {
        EXPECT_EQ(saved->error().kind, DbError::Kind::Busy) << saved->error().description.toStdString();
    }
    EXPECT_EQ(countWhere("released_items", barcode), committed ? 1 : 0);
    EXPECT_EQ(countWhere("stock_items", barcode), committed ? 0 : 1);
    // The counters are read as the race left them and then counted afresh. If the two differ, one
    // of the workstations left the line out of step with its units.
    const Counters kept = countersOf(line);
    ASSERT_TRUE(counters::checkItemQty(t.db(), line).ok());
    EXPECT_EQ(kept, countersOf(line));
    EXPECT_EQ(kept.available, committed ? 1 : 2);
}

struct PriceCase {
    const char* name;
    const char* typed;
    // Empty when the typed text must be refused. For "12.5" the value is 12.5 x 10000 = 125000.
    std::optional<qint64> units;  // ten-thousandths
};

// EnglishUser is a base because the typed text is read by the user's locale, and these cases use a
// decimal point.
class TypedSalesPrice : public ::testing::TestWithParam<PriceCase>, public EnglishUser {};

TEST_P(TypedSalesPrice, OnlyAnAmountAboveZeroIsTaken)
{
    const std::optional<Money> m = stock::acceptedSalesPrice(QString::fromUtf8(GetParam().typed));
    // An ASSERT, so that past this line either both hold a value or neither does, and reading
    // units below cannot hit an empty optional.
    ASSERT_EQ(m.has_value(), GetParam().units.has_value());
    if (m) {
        EXPECT_EQ(m->units(), *GetParam().units);
    }
}

// Zero is refused in either spelling, just like an empty box, so a price taken here never leaves
// the unit priceless.
INSTANTIATE_TEST_SUITE_P(Table, TypedSalesPrice,
                         ::testing::Values(PriceCase{"Amount", "12.5", 125000}, PriceCase{"Zero", "0", std::nullopt},
                                           PriceCase{"ZeroWithPlaces", "0.00", std::nullopt},
                                           PriceCase{"Empty", "", std::nullopt},
                                           PriceCase{"Negative", "-5", std::nullopt},
                                           PriceCase{"Text", "abc", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- Goods Out

TEST_F(UnitActions, GoodsOutOfAnUnallocatedUnitTellsNothingButZeros)
{
    // A unit still in stock with no order, despatch or invoice: the lookup succeeds and gives
    // zeros, empty texts and an invalid date, not an error.
    rows.unit(rows.stockLine(), {{"Barcode_No", "FREE"}});
    auto g = stock::goodsOutDetails(t.db(), "FREE");
    ASSERT_TRUE(g.ok()) << g.error().description.toStdString();
    EXPECT_EQ(g->despatchNo, 0);
    EXPECT_EQ(g->salesOrderNo, 0);
    EXPECT_EQ(g->invoiceNo, 0);
    EXPECT_EQ(g->picker, "");
    EXPECT_EQ(g->customer, "");
    EXPECT_FALSE(g->despatchDate.isValid());
}

TEST_F(UnitActions, GoodsOutOfASoldUnitTakesTheInvoiceCustomerAndDespatcher)
{
    const qint64 so = rows.insert("sales_order", {{"Customer_No", " CUST9 "}});
    // The despatcher's name is returned as the picker, trimmed, in preference to the unit's own
    // Item_Picker, PETE.
    const qint64 des = rows.insert("despatch", {{"Sales_Order_No", so}, {"Despatcher", " DAVE "},
                                                {"Despatch_Date", QDateTime(QDate(2026, 3, 2), QTime(10, 15))}});
    const qint64 inv = rows.insert("invoice", {{"Sales_Order_No", so}});
    // The unit is found by barcode among the released ones. Its own Invoice_No, 12345, is not what
    // comes back: the answer is the invoice row that shares its sales order.
    rows.releasedUnit(rows.stockLine(), {{"Barcode_No", "SOLD-1"}, {"Item_Picker", "PETE"}, {"Despatch_No", des},
                                         {"Sales_Order_No", so}, {"Invoice_No", 12345}});
    auto g = stock::goodsOutDetails(t.db(), "SOLD-1");
    ASSERT_TRUE(g.ok()) << g.error().description.toStdString();
    EXPECT_EQ(g->picker, "DAVE");
    EXPECT_EQ(g->despatchNo, des);
    EXPECT_EQ(g->salesOrderNo, so);
    EXPECT_EQ(g->invoiceNo, inv);
    EXPECT_EQ(g->customer, "CUST9");
    EXPECT_EQ(sqlvalue::toDateTime(g->despatchDate), QDateTime(QDate(2026, 3, 2), QTime(10, 15)));
}

TEST(UnitTexts, TwoPlacesFormatsAmountsAndLeavesOtherText)
{
    const EnglishUser english;
    EXPECT_EQ(stock::twoPlaces("12.5"), "12.50");
    EXPECT_EQ(stock::twoPlaces("5"), "5.00");
    // An empty text stays empty and does not become "0.00", and text that is not an amount comes
    // back unchanged.
    EXPECT_EQ(stock::twoPlaces(""), "");
    EXPECT_EQ(stock::twoPlaces("n/a"), "n/a");
}

}  // namespace
