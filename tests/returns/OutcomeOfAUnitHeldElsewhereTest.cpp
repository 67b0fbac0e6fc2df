// Return R of customer C1 has the unit RS2 booked on it, nothing done with it yet. The unit
// card's Restock puts RS2 back in stock, and from there another customer's order may take it.
// Each outcome of the returned-unit window acts on RS2 only while nothing else has it: on C2's
// order, on that order's despatch or sold to C2, it is refused with where it is and nothing is
// written; back in stock with nothing holding it, the outcome does what it does to any unit of
// the return in stock.
#include "returns/ReturnRows.h"
#include "returns/ReturnWindowsFixture.h"
#include "returns/rules/ReturnBooking.h"
#include "returns/rules/ReturnRecord.h"
#include "returns/windows/ReturnWindows.h"
#include "returns/windows/ReturnedUnitWindow.h"
#include "fulfilment/rules/DespatchCompletion.h"
#include "sales/rules/SalesOrders.h"
#include "stock/rules/StockCounters.h"
#include "stock/rules/StockMovements.h"
#include "stock/rules/UnitActions.h"
#include "stock/windows/StockWindows.h"
#include "stock/windows/UnitCard.h"
#include "support/SecondWorkstation.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString kUnit = QStringLiteral("RS2");

// The program's navigator, with a sales order window that takes the units the card adds.
class PickingNavigator : public AppNavigator {
public:
    using AppNavigator::AppNavigator;
    bool salesOrderTakesItems() override { return true; }
};

// What becomes of RS2 where nothing else holds it.
struct OutcomeOf {
    const char* name;
    const char* button;
    bool yes;               // the first question answered Yes (Unit Repaired asks none)
    const char* unit;       // RS2 afterwards (see whereItIs)
    const char* recorded;   // the returned unit's status afterwards
};

// Who has RS2 when the outcome is pressed, and what the user is told then.
enum class Holder { Nobody, OtherOrder, OtherDespatch, SoldToTheOther };
struct HeldBy {
    const char* name;
    Holder holder;
    const char* refusal;  // what the user is told, {order} and {despatch} filled in
};

// RS2 sold to C1, booked onto return R, and the card's Restock ready to put it back in stock.
class RestockedOnTheCard : public ReturnWindowsFixture {
protected:
    PickingNavigator nav{ctx};
    ReturnRows r{rows};
    ReturnRows::Sale sale;
    qint64 line = 0;
    qint64 ret = 0;
    qint64 order77 = 0;
    qint64 despatch77 = 0;

    void SetUp() override
    {
        ReturnWindowsFixture::SetUp();
        ctx.navigator = &nav;
        registerStockWindows(ctx);
        ctx.session.heldRights |= int(Right::Stock) | int(Right::Sales);
        rows.contact("C1");
        rows.contact("C2");
        sale = r.sale("C1");
        const qint64 sold = r.sold(sale, kUnit, {{"Location", "SHELF 2"}, {"Fault_Report", "NO POWER"}});
        line = rows.valueOf("released_items", "id", sold, "Batch_Code").toLongLong();
        ret = r.pendingReturn({{"Customer_No", "C1"}});
        returns::BookingRequest booking;
        booking.returnNo = ret;
        booking.barcode = kUnit;
        auto booked = returns::bookUnit(t.db(), ctx.session, booking);
        ASSERT_TRUE(booked.ok() && booked->ok()) << (booked ? int(booked->refusal) : -1);
    }
    UnitCard* card(bool released)
    {
        EXPECT_TRUE(ctx.navigator->openUnitCard(kUnit, released, Right::Stock).ok());
        return windows.find<UnitCard>(kUnitCardName);
    }
    qint64 inStock() { return t->selectRaw("SELECT id FROM stock_items WHERE Barcode_No = ?", {kUnit})->rows.value(0).value(0).toLongLong(); }

    // The unit card's Restock of the sold unit: RS2 is in stock, on no order.
    void restockOnTheCard()
    {
        UnitCard* c = card(true);
        ASSERT_NE(c, nullptr);
        ui.answer(ui::Answer::Yes);
        press(c, "cbtRelease");
        ASSERT_GT(inStock(), 0) << ui.messages().join('\n').toStdString();
    }
    // The unit card's Add to Order while C2's order is open for picking.
    void addToTheOtherOrder()
    {
        order77 = rows.insert("sales_order", {{"Customer_No", "C2"}, {"Status", "Pending"}, {"Sales_Person", "ANN"},
                                              {"Currency", "GBP"}, {"Tax_Code", "T1"}, {"CarrTax_Code", "T1"}});
        ctx.pick.singleItemMode = true;
        ctx.pick.currentSONum = order77;
        UnitCard* c = card(false);
        ASSERT_NE(c, nullptr);
        press(c, "cbtAddOrder");
        ctx.pick.singleItemMode = false;
        ASSERT_EQ(ui.messages().value(ui.messages().size() - 1), "Unit added successfully");
    }
    void handTheOtherOrderOver()
    {
        sales::HandOverInput in;
        in.pricing = {QStringLiteral("T1"), QStringLiteral("T1"), QStringLiteral("CASH"), Money(), Money()};
        in.customerNo = QStringLiteral("C2");
        in.paymentType = QStringLiteral("CASH");
        in.currency = QStringLiteral("GBP");
        in.salesPerson = QStringLiteral("ANN");
        const sales::TaxTable taxes{{"T1", *Money::fromUnits(200000)}};
        auto h = sales::handOver(t.db(), ctx.session, order77, in, taxes, QDateTime(QDate(2026, 3, 12), QTime(10, 0)));
        ASSERT_TRUE(h.ok()) << h.error().description.toStdString();
        despatch77 = h->despatchNo;
        ASSERT_GT(despatch77, 0);
    }
    // The despatch of C2's order completed: RS2 sold to C2.
    void sellToTheOther()
    {
        ASSERT_TRUE(t->selectRaw("UPDATE stock_items SET Status = 'Sold' WHERE Barcode_No = ?", {kUnit}).ok());
        const movements::Outcome out = movements::releaseStockItem(t.db(), inStock(), true);
        ASSERT_TRUE(out.ok()) << movements::releaseMessage(out, kUnit).toStdString();
    }

    // Every row of RS2: in stock (status, location, allocated, order, despatch, condition,
    // report) and among the released units (order, status, condition, return, report).
    QString whereItIs()
    {
        QStringList out;
        auto s = t->selectRaw("SELECT Status, Location, Allocated, Sales_Order_No, Despatch_No, Condition, Fault_Report "
                              "FROM stock_items WHERE Barcode_No = ? ORDER BY id",
                              {kUnit});
        for (const auto& row : s->rows)
            out << QStringLiteral("stock %1, %2, %3, order %4, despatch %5, %6, %7")
                       .arg(row[0].toString(), row[1].toString(), row[2].toString(), orderOf(row[3]),
                            despatchOf(row[4]), row[5].toString(), row[6].toString());
        auto rel = t->selectRaw("SELECT Sales_Order_No, Status, Condition, Return_No, Fault_Report FROM released_items "
                                "WHERE Barcode_No = ? ORDER BY id",
                                {kUnit});
        for (const auto& row : rel->rows)
            out << QStringLiteral("sold on %1, %2, %3, return %4, %5")
                       .arg(orderOf(row[0]), row[1].toString(), row[2].toString(),
                            row[3].isNull() ? QStringLiteral("-") : row[3].toLongLong() == ret ? QStringLiteral("{return}")
                                                                                               : row[3].toString(),
                            row[4].toString());
        return out.join(QStringLiteral(" | "));
    }
    // An order or despatch as the tables below name it.
    QString orderOf(const QVariant& v)
    {
        if (v.isNull() || v.toLongLong() == 0)
            return QStringLiteral("-");
        if (v.toLongLong() == order77)
            return QStringLiteral("{order}");
        return v.toLongLong() == sale.order ? QStringLiteral("{sale}") : v.toString();
    }
    QString despatchOf(const QVariant& v)
    {
        if (v.isNull() || v.toLongLong() == 0)
            return QStringLiteral("-");
        if (v.toLongLong() == despatch77)
            return QStringLiteral("{despatch}");
        const QVariant back = rows.valueOf("despatch", "Despatch_No", v.toLongLong(), "Return_No");
        return back.toLongLong() == ret ? QStringLiteral("{return despatch}") : v.toString();
    }
    QString filled(const char* text)
    {
        return QString::fromUtf8(text)
            .replace(QLatin1String("{order}"), QString::number(order77))
            .replace(QLatin1String("{despatch}"), QString::number(despatch77))
            .replace(QLatin1String("{return}"), QString::number(ret));
    }
    QString recorded()
    {
        const QVariant v = t->selectRaw("SELECT Status FROM returned_items WHERE Return_No = ?", {ret})->value(0, "Status");
        return v.isNull() ? QString() : v.toString();
    }
    QString counters()
    {
        auto c = t->selectRaw("SELECT Quantity_available, Allocated, Faulty FROM stock_batch WHERE Batch_Code = ?", {line});
        return QStringLiteral("%1/%2/%3").arg(c->rows[0][0].toLongLong()).arg(c->rows[0][1].toLongLong()).arg(c->rows[0][2].toLongLong());
    }
};

class UnitHeldElsewhere : public RestockedOnTheCard,
                          public ::testing::WithParamInterface<std::tuple<OutcomeOf, HeldBy>> {};

TEST_P(UnitHeldElsewhere, TheOutcomeActsOnlyOnTheUnitNothingElseHolds)
{
    const auto& [outcome, held] = GetParam();
    restockOnTheCard();
    if (held.holder != Holder::Nobody)
        addToTheOtherOrder();
    if (held.holder == Holder::OtherDespatch || held.holder == Holder::SoldToTheOther)
        handTheOtherOrderOver();
    if (held.holder == Holder::SoldToTheOther)
        sellToTheOther();
    const QString before = whereItIs();
    const QString countersBefore = counters();
    const qint64 despatches = rows.count("despatch");

    ctx.navigator->openReturnedUnit(ret, kUnit);
    auto* w = windows.find<ReturnedUnitWindow>(kReturnedUnitName);
    ASSERT_NE(w, nullptr);
    ui.clear();
    if (std::string_view(outcome.button) != "cbtRepair")
        ui.answer(outcome.yes ? ui::Answer::Yes : ui::Answer::No);
    ui.answerInput(QStringLiteral("BAY 4"));
    press(w, outcome.button);

    if (held.holder == Holder::Nobody) {
        EXPECT_FALSE(windows.isLoaded(kReturnedUnitName)) << ui.messages().join('\n').toStdString();
        EXPECT_EQ(whereItIs(), QString::fromUtf8(outcome.unit));
        EXPECT_EQ(recorded(), QString::fromUtf8(outcome.recorded));
        return;
    }
    ASSERT_NE(ui.lastMessage(), nullptr);
    EXPECT_EQ(ui.lastMessage()->text, filled(held.refusal));
    EXPECT_TRUE(windows.isLoaded(kReturnedUnitName));
    EXPECT_EQ(whereItIs(), before);
    EXPECT_EQ(recorded(), QString());
    EXPECT_EQ(rows.count("despatch"), despatches);
    EXPECT_EQ(counters(), countersBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Returns, UnitHeldElsewhere,
    ::testing::Combine(
        ::testing::Values(
            OutcomeOf{"UnitRepaired", "cbtRepair", true,
                      "sold on -, Sold, SECOND USER, return -, NO POWER - UNIT REPAIRED", "Repaired"},
            OutcomeOf{"RepairAndRestock", "cbtRestock", true,
                      "stock In Stock, SHELF 2, FALSE, order -, despatch -, GOOD, NO POWER - ITEM RESTOCKED",
                      "Restocked"},
            OutcomeOf{"DespatchWithANote", "cbtReturnCustomer", true,
                      "stock Sold, BAY 4, TRUE, order -, despatch {return despatch}, GOOD, NO POWER - ITEM RETURNED TO "
                      "CUSTOMER",
                      "Returned to Customer"},
            OutcomeOf{"DespatchWithoutANote", "cbtReturnCustomer", false,
                      "stock In Stock, BAY 4, FALSE, order -, despatch -, GOOD, NO POWER - ITEM RETURNED TO CUSTOMER", ""},
            OutcomeOf{"SendToSupplier", "cbtSupplier", true,
                      "stock In Stock, SUPPLIER, FALSE, order -, despatch -, GOOD, NO POWER - Returned to Supplier under "
                      "Warranty",
                      "Returned to Supplier"}),
        ::testing::Values(HeldBy{"HeldByNothing", Holder::Nobody, ""},
                          HeldBy{"OnAnotherOrder", Holder::OtherOrder,
                                 "Item RS2 is on Sales Order {order} now, so it cannot be dealt with on Return No {return}."},
                          HeldBy{"OnItsDespatch", Holder::OtherDespatch,
                                 "Item RS2 is on Despatch No {despatch} of Sales Order {order} now, so it cannot be dealt "
                                 "with on Return No {return}."},
                          HeldBy{"SoldToTheOther", Holder::SoldToTheOther,
                                 "Item RS2 has been sold on Sales Order {order} since, so it cannot be dealt with on "
                                 "Return No {return}."})),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// What the unit card's Restock does to an open return the unit is booked on: nothing is recorded
// there, the return still holds the unit with no outcome, and the unit in stock carries the
// return's number and is free for any order.
TEST_F(UnitHeldElsewhere, TheCardsRestockRecordsNothingOnTheOpenReturn)
{
    restockOnTheCard();
    EXPECT_EQ(recorded(), QString());
    EXPECT_EQ(rows.valueOf("return_s", "Return_No", ret, "Status").toString(), "Pending");
    EXPECT_EQ(whereItIs(), "stock In Stock, SHELF 2, FALSE, order -, despatch -, GOOD, NO POWER");
    EXPECT_EQ(rows.valueOf("stock_items", "id", inStock(), "Return_No").toLongLong(), ret);
}

// Another workstation adds RS2 to C2's order while this one records an outcome on the return:
// whichever holds the unit's row first wins, and the other is told.
TEST_F(UnitHeldElsewhere, AnOrderTakingTheUnitMeanwhileWinsOverTheOutcome)
{
    restockOnTheCard();
    order77 = rows.insert("sales_order", {{"Customer_No", "C2"}, {"Status", "Pending"}});
    const qint64 unit = inStock();

    Transaction mine(t.db());
    ASSERT_TRUE(mine.ok());
    auto added = stock::allocateToOrder(t.db(), ctx.session, Right::Sales, unit, order77, std::nullopt,
                                        [](Database& db, qint64 batch) { return ::counters::checkItemQty(db, batch); });
    ASSERT_TRUE(added.ok() && added->outcome == stock::UnitChange::Done);

    std::optional<Result<returns::OutcomeResult>> theirs;
    ASSERT_TRUE(whileHolding(t.target(), mine, [&](Database& db) {
        returns::OutcomeRequest req;
        req.returnNo = ret;
        req.barcode = kUnit;
        req.outcome = returns::Outcome::Restocked;
        theirs = returns::recordOutcome(db, ctx.session, req);
    }));
    ASSERT_TRUE(theirs.has_value());
    ASSERT_FALSE(theirs->ok());
    EXPECT_EQ(theirs->error().kind, DbError::Kind::Refused);
    EXPECT_EQ(theirs->error().description, filled("Item RS2 is on Sales Order {order} now, so it cannot be dealt with "
                                                  "on Return No {return}."));
    EXPECT_EQ(whereItIs(), "stock In Stock, SHELF 2, TRUE, order {order}, despatch -, GOOD, NO POWER");
    EXPECT_EQ(recorded(), QString());
}

// ---------------------------------------------------------------- back to the customer

// RS2, back in stock from the card's Restock, goes back to C1: repaired for them to keep, on the
// return's despatch once that is complete, or handed over from that despatch by a Release on its
// card. It leaves stock as sold on the sale the return was booked against, where a later return
// of C1 finds it, when that sale billed it; a unit that sale never billed is sold on no sale. The
// same when the unit had left stock again before, released "LOST" on its card: its released row
// goes back as sold on that sale, when repaired or once the despatch it was sent back on is complete.
enum class Back { Repaired, OnTheDespatch, ReleasedFromTheDespatch, LostThenRepaired, LostThenOnTheDespatch };
struct BackCase {
    const char* name;
    Back road;
    bool billed;       // the sale's invoice lists RS2
    const char* unit;  // RS2 afterwards (see whereItIs)
};

class BackToTheCustomer : public RestockedOnTheCard, public ::testing::WithParamInterface<BackCase> {};

TEST_P(BackToTheCustomer, LeavesStockAsSoldOnTheSaleThatBilledIt)
{
    const BackCase& c = GetParam();
    if (c.billed)
        r.billed(sale, kUnit, "100.00");
    restockOnTheCard();
    const bool lost = c.road == Back::LostThenRepaired || c.road == Back::LostThenOnTheDespatch;
    if (lost) {
        UnitCard* card = this->card(false);
        ASSERT_NE(card, nullptr);
        ui.answer(ui::Answer::Yes).answerInput(QStringLiteral("LOST"));
        press(card, "cbtRelease");
        ASSERT_EQ(inStock(), 0) << ui.messages().join('\n').toStdString();
    }
    const bool repair = c.road == Back::Repaired || c.road == Back::LostThenRepaired;
    ctx.navigator->openReturnedUnit(ret, kUnit);
    auto* w = windows.find<ReturnedUnitWindow>(kReturnedUnitName);
    ASSERT_NE(w, nullptr);
    ui.clear();
    if (!repair)
        ui.answer(ui::Answer::Yes).answerInput(QStringLiteral("BAY 4"));
    press(w, repair ? "cbtRepair" : "cbtReturnCustomer");
    ASSERT_FALSE(windows.isLoaded(kReturnedUnitName)) << ui.messages().join('\n').toStdString();
    if (c.road == Back::ReleasedFromTheDespatch) {
        UnitCard* card = this->card(false);
        ASSERT_NE(card, nullptr);
        ui.clear();
        ui.answer(ui::Answer::Yes).answerInput(QStringLiteral("HANDED OVER"));
        press(card, "cbtRelease");
        ASSERT_NE(ui.lastMessage(), nullptr);
        EXPECT_EQ(ui.lastMessage()->text, "This item has been Released from current stock")
            << ui.messages().join('\n').toStdString();
    }
    if (!repair) {
        despatch::CompletionRequest done;
        done.despatchNo = t->selectRaw("SELECT Despatch_No FROM despatch WHERE Return_No = ?", {ret})->rows[0][0].toLongLong();
        auto completed = despatch::completeDespatch(t.db(), ctx.session, done);
        ASSERT_TRUE(completed.ok()) << completed.error().description.toStdString();
    }
    EXPECT_EQ(whereItIs(), QString::fromUtf8(c.unit));
    EXPECT_EQ(counters(), "0/0/0");

    // Once the return is complete, a later return of C1 books it against that sale; a unit of no
    // sale is refused without one.
    ASSERT_TRUE(returns::completeReturn(t.db(), ctx.session, ret, std::nullopt).ok());
    const qint64 again = r.pendingReturn({{"Customer_No", "C1"}});
    auto booked = returns::checkBooking(t.db(), again, kUnit);
    ASSERT_TRUE(booked.ok()) << booked.error().description.toStdString();
    EXPECT_EQ(booked->refusal, c.billed ? returns::BookingRefusal::None : returns::BookingRefusal::NoSalesOrder);
    EXPECT_EQ(booked->unit.salesOrderNo, c.billed ? sale.order : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Returns, BackToTheCustomer,
    ::testing::Values(
        BackCase{"RepairedBilled", Back::Repaired, true,
                 "sold on {sale}, Sold, SECOND USER, return -, NO POWER - UNIT REPAIRED"},
        BackCase{"RepairedNeverBilled", Back::Repaired, false,
                 "sold on -, Sold, SECOND USER, return -, NO POWER - UNIT REPAIRED"},
        BackCase{"OnTheDespatchBilled", Back::OnTheDespatch, true,
                 "sold on {sale}, Sold, GOOD, return {return}, NO POWER - ITEM RETURNED TO CUSTOMER"},
        BackCase{"OnTheDespatchNeverBilled", Back::OnTheDespatch, false,
                 "sold on -, Sold, GOOD, return {return}, NO POWER - ITEM RETURNED TO CUSTOMER"},
        BackCase{"ReleasedFromTheDespatchBilled", Back::ReleasedFromTheDespatch, true,
                 "sold on {sale}, Released, GOOD, return {return}, NO POWER - ITEM RETURNED TO CUSTOMER - RELEASED - "
                 "HANDED OVER"},
        BackCase{"ReleasedFromTheDespatchNeverBilled", Back::ReleasedFromTheDespatch, false,
                 "sold on -, Released, GOOD, return {return}, NO POWER - ITEM RETURNED TO CUSTOMER - RELEASED - "
                 "HANDED OVER"},
        BackCase{"LostThenRepairedBilled", Back::LostThenRepaired, true,
                 "sold on {sale}, Sold, SECOND USER, return -, NO POWER - RELEASED - LOST - UNIT REPAIRED"},
        BackCase{"LostThenRepairedNeverBilled", Back::LostThenRepaired, false,
                 "sold on -, Sold, SECOND USER, return -, NO POWER - RELEASED - LOST - UNIT REPAIRED"},
        BackCase{"LostThenOnTheDespatchBilled", Back::LostThenOnTheDespatch, true,
                 "sold on {sale}, Released, GOOD, return {return}, NO POWER - RELEASED - LOST - ITEM RETURNED TO CUSTOMER"},
        BackCase{"LostThenOnTheDespatchNeverBilled", Back::LostThenOnTheDespatch, false,
                 "sold on -, Released, GOOD, return {return}, NO POWER - RELEASED - LOST - ITEM RETURNED TO CUSTOMER"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
