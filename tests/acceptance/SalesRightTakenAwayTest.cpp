// A user holding every right but the administrator mark has an order of his own open: a laptop, two
// cables of the multi-item line and a direct lead are on it. An administrator on another
// workstation takes his Sales right away, or deletes him. Every rule that puts stock on a sales
// order or changes the order from the sales side, called as a window reached on the road of
// another right calls it (the Stock menu's windows, the toolbar's Item Check, the Booking In
// menu's book-in window), is refused in words and writes nothing. The works of the other
// subsystems on an order keep their own right and go on without Sales: a Despatch user's despatch,
// a Returns user's return, a Credits user's Return to Stock, and an administrator whose Sales box is
// not ticked applies Options' prices and picks for his own order.
#include "RoadFixture.h"

#include "fulfilment/windows/DespatchWindows.h"
#include "goodsin/rules/BookIn.h"
#include "goodsin/rules/Bundles.h"
#include "goodsin/rules/StockLineActions.h"
#include "returns/windows/ReturnDetailsWindow.h"
#include "returns/windows/ReturnWindows.h"
#include "sales/rules/SalesOrders.h"
#include "sales/windows/SalesWindows.h"
#include "shell/windows/OptionsWindow.h"
#include "shell/windows/ShellWindows.h"
#include "stock/rules/StockLine.h"
#include "stock/rules/UnitActions.h"
#include "support/OrderBooks.h"
#include "support/RuleAnswer.h"

#include <functional>
#include <ostream>

namespace {

// The twelve low bits are all set, so subtracting int(Right::Sales) clears that one right and
// leaves the rest. Subtraction works as a mask here because the bit is known to be set; take the
// same right off twice and the other bits change.
constexpr int kEveryRight = 4095;
const QString kClerk = QStringLiteral("CLERK");
const QString kNoSales = QStringLiteral("Only a user with the Sales right can change a sales order.");
const QDateTime kNow(QDate(2026, 3, 2), QTime(9, 0));

// How the Sales right goes on the other workstation.
enum class Taken { TheSalesRight, TheUser };

// Declared ahead because the two types need each other: SalesRule holds a function taking the
// fixture, and the fixture's parameter type is a tuple holding a SalesRule.
class SalesRuleTaken;

// A rule called as the window of its road calls it, and its refusal once the user is deleted (the
// right of its road goes first; a rule pressed on no other road refuses with the Sales words).
struct SalesRule {
    // Becomes the first part of the test's name, so it must be unique in the table and made of
    // letters, digits and underscores, as GoogleTest asks.
    const char* name;
    // Gives back the rule's answer as text, which the test compares word for word with one of the
    // two refusals below.
    std::function<QString(SalesRuleTaken&)> call;
    // Left out by the rules that name no road right, such as Save and CancelOrder: for them both
    // ways of losing the right give the same words.
    QString userGone = kNoSales;
    // With Sales alone taken away the road's right is still held, so the refusal comes from the
    // order's side. NewOrder sets this itself, because adding an order is refused in other words
    // than changing one.
    QString salesGone = kNoSales;
};

// GoogleTest prints a parameter with this operator when a test fails; without it the struct would
// be shown as raw bytes.
std::ostream& operator<<(std::ostream& os, const SalesRule& r) { return os << r.name; }

// Runs one rule against one way of losing the right. SetUp builds the order while the clerk still
// holds every right, and the test body then takes the right away and makes the call. The members
// are public because the functions in kRules stand outside the class and reach the database, the
// session and the order through the fixture they are given.
class SalesRuleTaken : public RoadFixture, public ::testing::WithParamInterface<std::tuple<SalesRule, Taken>> {
public:
    using RoadFixture::ctx;
    using RoadFixture::db;
    using RoadFixture::number;

    Stocked stock;
    // The session as it stood at login, when Sales was still held. The rules are handed this one
    // after the change on the other workstation.
    Session clerk;
    qint64 order = 0;
    qint64 bundleNo = 0;

    void SetUp() override
    {
        RoadFixture::SetUp();
        // An ASSERT that fails inside a called function ends that function and not its caller, so
        // the failure has to be asked for here before going on.
        if (HasFatalFailure())
            return;
        // Of the laptops, LAP-0001 goes onto the order below, while LAP-0002 stays off it as the
        // unit the adding rules try for.
        stock = stockUp(3);
        bookInDirectLine();
        // The direct line has to be booked in first, since its batch code is read back by model
        // name.
        const qint64 lead = number("SELECT Batch_Code FROM stock_batch WHERE Model_Name = 'LEAD'");
        ASSERT_GT(lead, 0);
        bundleNo = makeCableSet(stock.cables).bundleNo;
        ASSERT_GT(bundleNo, 0);

        // The clerk's own order, put together as his order window's roads put it together.
        logInAs(kClerk, kEveryRight);
        ASSERT_FALSE(HasFatalFailure());
        // Taken straight after the login, so that the order below is made and filled as the
        // clerk's own and not as the user's who stocked up.
        clerk = ctx().session;
        order = orderbooks::newOrder(db(), clerk);
        orderbooks::allocate(db(), clerk, order, "LAP-0001");
        // Two cables make one row in stock_items, which matters for the count at the end of SetUp.
        orderbooks::cableLine(db(), clerk, stock.cables, order, "9.99", 2);
        goodsin::OrderLineEntry e;
        e.category = QStringLiteral("CABLES");
        e.manufacturer = QStringLiteral("ACME");
        e.model = QStringLiteral("LEAD");
        e.sell = inLocale("3.00");
        auto direct = goodsin::addLineToOrder(db(), clerk, Right::Sales, lead, e, 1, order, kNow);
        // Must hold before the next line reads the unit id out of the result.
        ASSERT_TRUE(direct.ok()) << direct.error().description.toStdString();
        ASSERT_TRUE(sales::setItemSupplier(db(), clerk, order, direct->unitId, QStringLiteral("PARTS")).ok());
        // Comes after the last item, so that the totals stored on the order cover all that is on
        // it.
        orderbooks::storeTotals(db(), clerk, order);
        // One row for the laptop, one for the two cables together and one for the lead make 3.
        // Without this check a rule could be refused, or write nothing, merely because the order
        // was never filled.
        ASSERT_EQ(number("SELECT COUNT(*) FROM stock_items WHERE Sales_Order_No = ?", {order}), 3);
    }

    qint64 unitId(const char* barcode)
    {
        return number("SELECT id FROM stock_items WHERE Barcode_No = ?", {QLatin1String(barcode)});
    }
};

// For rules whose result can be ok and still not have done the work, such as an allocation with an
// outcome other than Allocated. The caller says what counts as done, and answerOf is given the
// opposite test. Rules without such an outcome call answerOf directly.
template <class T>
QString refusedUnless(const Result<T>& r, const std::function<bool(const T&)>& done)
{
    return answerOf<T>(r, [&](const T& v) { return !done(v); });
}

// Shared by two roads that differ in the right they pass, Stock or Item Check. The same call must
// then name the road's own right once the user is deleted, and the Sales right when that alone is
// gone.
QString unitCardAddToOrder(SalesRuleTaken& f, Right road)
{
    return refusedUnless<stock::UnitChangeResult>(
        stock::allocateToOrder(f.db(), f.clerk, road, f.unitId("LAP-0002"), f.order, std::nullopt, stock::recountLine),
        [](const auto& r) { return r.outcome == stock::UnitChange::Done; });
}

// An entry with no words of its own expects the Sales refusal both times; one text replaces the
// refusal for a deleted user, and a second also the one for Sales taken away. The defaults copy
// kNoSales while the table is built, so that constant must stay defined above it.
const SalesRule kRules[] = {
    {"UnitListAddFromTheStockMenu",
     [](SalesRuleTaken& f) {
         return refusedUnless<sales::Allocation>(
             sales::allocateUnit(f.db(), f.clerk, Right::Stock, f.order, QStringLiteral("LAP-0002"),
                                 *Money::fromInt(250)),
             [](const auto& a) { return a == sales::Allocation::Allocated; });
     },
     QStringLiteral("Only a user with the Stock right can add a unit to an order.")},
    {"UnitCardAddToOrderFromTheStockMenu", [](SalesRuleTaken& f) { return unitCardAddToOrder(f, Right::Stock); },
     QStringLiteral("Only a user with the Stock right can add a unit to an order.")},
    {"UnitCardAddToOrderFromItemCheck", [](SalesRuleTaken& f) { return unitCardAddToOrder(f, Right::ItemCheck); },
     QStringLiteral("Only a user with the Item Check right can add a unit to an order.")},
    {"StockLineAddToOrderFromTheStockMenu",
     [](SalesRuleTaken& f) {
         goodsin::OrderLineEntry e;
         e.category = QStringLiteral("CABLES");
         e.manufacturer = QStringLiteral("BELKIN");
         e.model = QStringLiteral("H2");
         e.sell = inLocale("9.99");
         return answerOf(goodsin::addLineToOrder(f.db(), f.clerk, Right::Stock, f.stock.cables, e, 2, f.order, kNow));
     },
     QStringLiteral("Only a user with the Stock right can add stock to an order.")},
    {"BundleAddToOrderFromTheStockWindow",
     [](SalesRuleTaken& f) {
         return answerOf(goodsin::addBundleToOrder(f.db(), f.clerk, Right::Stock, f.bundleNo, f.order, kNow));
     },
     QStringLiteral("Only a user with the Stock right can add a bundle to an order.")},
    {"BookInForTheOrderFromTheBookingInMenu",
     [](SalesRuleTaken& f) {
         goodsin::BookInEntry e;
         e.category = QStringLiteral("LAPTOP");
         e.manufacturer = QStringLiteral("DELL");
         e.model = QStringLiteral("E6410");
         e.specification = QStringLiteral("I5 8GB");
         e.sell = QStringLiteral("249.99");
         e.serialNo = QStringLiteral("SN-2001");
         e.location = QStringLiteral("SHELF 2");
         e.grade = QStringLiteral("A");
         e.condition = QStringLiteral("GOOD");
         e.barcode = QStringLiteral("LAP-0099");
         // Passing the order number makes this a book-in for the order, which is why losing Sales
         // refuses it although Booking In is still held.
         return refusedUnless<goodsin::BookInResult>(
             goodsin::bookInUnit(f.db(), f.clerk, Right::BookingIn, e, f.order, kNow, stock::recountLine),
             [](const auto& r) { return r.outcome == goodsin::BookInOutcome::Booked; });
     },
     QStringLiteral("Only a user with the Booking In right can book stock in.")},
    {"UnitCardNewPriceOfAUnitOnTheOrder",
     [](SalesRuleTaken& f) {
         // The price belongs to a unit already on the order, so an edit made under the Stock right
         // would change the order's totals too. The set of changed columns names Sales_Price
         // alone, which keeps the other empty fields of the entry out of the edit.
         stock::UnitEdit e;
         e.salesPrice = QStringLiteral("299.99");
         e.changed = QSet<QString>{QStringLiteral("Sales_Price")};
         return refusedUnless<stock::UnitChangeResult>(
             stock::updateUnit(f.db(), f.clerk, Right::Stock, f.unitId("LAP-0001"), e, false, stock::recountLine,
                               sales::storeTotalsAsPriced),
             [](const auto& r) { return r.outcome == stock::UnitChange::Done; });
     },
     kRefused},
    {"HandOverSupplyingTheDirectItem",
     [](SalesRuleTaken& f) {
         return answerOf(sales::handOver(f.db(), f.clerk, f.order, orderbooks::onAccount(f.clerk), orderbooks::taxes(),
                                         kNow));
     }},
    {"DeleteItem",
     [](SalesRuleTaken& f) { return answerOf(sales::removeItems(f.db(), f.clerk, f.order, {f.unitId("LAP-0001")})); }},
    {"Save",
     [](SalesRuleTaken& f) {
         // Filled in with a customer, sales person, currency, date and notes, so the save has real
         // changes to write if it is let through.
         sales::SaveInput in;
         in.pricing = orderbooks::onAccount(f.clerk).pricing;
         in.customerNo = QStringLiteral("OBRIEN");
         in.salesPerson = kClerk;
         in.currency = QStringLiteral("GBP");
         in.orderDate = kNow.date();
         in.notes = QStringLiteral("DELIVER BY FRIDAY");
         return answerOf(sales::saveOrder(f.db(), f.clerk, f.order, in, orderbooks::taxes()));
     }},
    {"CancelOrder", [](SalesRuleTaken& f) { return answerOf(sales::deleteOrder(f.db(), f.clerk, f.order)); }},
    {"NewOrder",
     [](SalesRuleTaken& f) { return answerOf(sales::createOrder(f.db(), f.clerk, QStringLiteral("T1"), kNow)); },
     QStringLiteral("Only a user with the Sales right can add a sales order."),
     QStringLiteral("Only a user with the Sales right can add a sales order.")},
};

TEST_P(SalesRuleTaken, IsRefusedInWordsWritingNothing)
{
    const SalesRule& rule = std::get<0>(GetParam());
    const Taken taken = std::get<1>(GetParam());
    // No value deletes the user; a number becomes his new rights, here all of them less Sales.
    changeUserElsewhere(kClerk, taken == Taken::TheUser ? std::nullopt : std::optional<int>(kEveryRight - int(Right::Sales)));
    ASSERT_FALSE(HasFatalFailure());

    // Taken after the user was changed, so that the change itself cannot show up as a difference;
    // what differs later was written by the rule.
    const QString before = writtenRows();
    EXPECT_EQ(rule.call(*this), taken == Taken::TheUser ? rule.userGone : rule.salesGone);
    EXPECT_EQ(writtenRows(), before);
}

// Twelve rules by two ways of losing the right give 24 tests, with names such as Save_UserDeleted.
INSTANTIATE_TEST_SUITE_P(Rules, SalesRuleTaken,
                         ::testing::Combine(::testing::ValuesIn(kRules),
                                            ::testing::Values(Taken::TheSalesRight, Taken::TheUser)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name)
                                    + (std::get<1>(info.param) == Taken::TheSalesRight ? "_SalesTakenAway"
                                                                                       : "_UserDeleted");
                         });

// ---------------------------------------------------------------- the other subsystems' rights

class WithoutSales : public RoadFixture {
protected:
    // The order of the laptops and five cables, saved and handed over by the administrator; its
    // despatch.
    qint64 handedOver(const Stocked& s)
    {
        const qint64 order = takeOrder(s.laptops, s.cables);
        QWidget* sales = windows().find(kSalesOrderName);
        // EXPECT with a return of 0 stands in for ASSERT, which cannot be used in a function that
        // returns a value. Callers check that the despatch number is above 0.
        EXPECT_NE(sales, nullptr);
        if (!sales)
            return 0;
        click(sales, "cbtSave");
        click(sales, "cbtDespatch");
        // Closes the administrator's windows, so the tests can log in another user with none of
        // them left open.
        windows().unloadAll();
        return number("SELECT Despatch_No FROM despatch WHERE Sales_Order_No = ? AND Status = 'Pending'", {order});
    }
    QString returnedStatus(qint64 ret, const QString& barcode)
    {
        return value("SELECT Status FROM returned_items WHERE Return_No = ? AND Barcode_No = ?", {ret, barcode})
            .toString();
    }
};

TEST_F(WithoutSales, ADespatchUserCompletesOneDespatchAndCancelsAnother)
{
    const Stocked s = stockUp(2);
    const qint64 first = handedOver(s);
    ASSERT_GT(first, 0);
    // The second order takes the cables left.
    QWidget* w = newOrder();
    ASSERT_NE(w, nullptr);
    const qint64 secondOrder = text(w, "txtSalesOrderNo").toLongLong();
    pickQuantity(addItem(w), QStringLiteral("CABLES"), s.cables, QStringLiteral("3"));
    closeStockWindows();
    payByCard(w);
    click(w, "cbtSave");
    click(w, "cbtDespatch");
    windows().unloadAll();
    const qint64 second = number("SELECT Despatch_No FROM despatch WHERE Sales_Order_No = ?", {secondOrder});
    ASSERT_GT(second, 0);

    // Despatch is the one right held from here on; both orders were taken and handed over before
    // this login.
    logInAs(QStringLiteral("DORA"), int(Right::Despatch));
    ASSERT_FALSE(HasFatalFailure());
    QWidget* items = openDespatch(first);
    ASSERT_NE(items, nullptr);
    despatchEverything(items, 2);
    EXPECT_EQ(value("SELECT Status FROM despatch WHERE Despatch_No = ?", {first}).toString(), "Complete");
    EXPECT_EQ(number("SELECT COUNT(*) FROM invoice WHERE Despatch_No = ?", {first}), 1);

    items = openDespatch(second);
    ASSERT_NE(items, nullptr);
    ui.clear();
    click(items, "cbtCancel");
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("This Order has been returned to Sales Pending")});
    // Cancelling writes to the sales order itself, putting it back to Pending, and that goes
    // through under the Despatch right.
    EXPECT_EQ(value("SELECT Status FROM sales_order WHERE Sales_Order_No = ?", {secondOrder}).toString(), "Pending");
    // The three cables are one row, so the count is 1: still on the order, but no longer tied to a
    // despatch.
    EXPECT_EQ(number("SELECT COUNT(*) FROM stock_items WHERE Sales_Order_No = ? AND Despatch_No IS NULL",
                     {secondOrder}),
              1);
    EXPECT_EQ(integrityFaults(), QStringList());
}

TEST_F(WithoutSales, AReturnsUserBooksAReturnAndItsDespatch)
{
    const Sold sold = sellEverything(1);
    ASSERT_GT(sold.invoice, 0);
    windows().unloadAll();

    logInAs(QStringLiteral("RITA"), int(Right::Returns));
    ASSERT_FALSE(HasFatalFailure());
    ReturnDetailsWindow* record = newReturn();
    ASSERT_NE(record, nullptr);
    const qint64 ret = record->currentReturnNum();
    scanOntoReturn(record, QStringLiteral("LAP-0001"), QStringLiteral("DEAD ON ARRIVAL"));
    ASSERT_EQ(number("SELECT COUNT(*) FROM returned_items WHERE Return_No = ? AND Barcode_No = 'LAP-0001'", {ret}), 1)
        << ui.messages().join(QLatin1Char('\n')).toStdString();

    QWidget* unit = openReturnedUnit(record, QStringLiteral("LAP-0001"));
    ASSERT_NE(unit, nullptr);
    ui.clear();
    // The answers are queued before the click, because the questions are asked while the click is
    // being handled: first the Yes, then the text for the input.
    ui.answer(ui::Answer::Yes).answerInput(QStringLiteral("BAY 1"));
    click(unit, "cbtReturnCustomer");
    // The window closes once the unit is booked back to the customer; if it stays open, the
    // messages shown tell why.
    EXPECT_FALSE(windows().isLoaded(kReturnedUnitName)) << ui.messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(number("SELECT COUNT(*) FROM despatch WHERE Return_No = ? AND Status = 'Pending'", {ret}), 1);
    EXPECT_EQ(returnedStatus(ret, QStringLiteral("LAP-0001")), "Returned to Customer");
    EXPECT_EQ(integrityFaults(), QStringList());
}

TEST_F(WithoutSales, ACreditsUserPutsAUnitBackWithReturnToStock)
{
    const Sold sold = sellEverything(1);
    ASSERT_GT(sold.invoice, 0);
    // The return and the credit note are made before CORA logs in, since her Credits right is
    // meant to cover the return to stock and not these steps.
    ReturnDetailsWindow* record = newReturn();
    ASSERT_NE(record, nullptr);
    const qint64 ret = record->currentReturnNum();
    scanOntoReturn(record, QStringLiteral("LAP-0001"), QString());
    const qint64 credit = creditWithoutCarriage(record, ret);
    ASSERT_GT(credit, 0) << ui.messages().join(QLatin1Char('\n')).toStdString();
    windows().unloadAll();

    logInAs(QStringLiteral("CORA"), int(Right::Credits));
    ASSERT_FALSE(HasFatalFailure());
    QWidget* note = openCreditNote(1, credit);
    ASSERT_NE(note, nullptr);
    ui.clear();
    creditStockAction(note, "mnuReturnStock");
    EXPECT_EQ(ui.messages(), QStringList());
    EXPECT_EQ(value("SELECT Status FROM stock_items WHERE Barcode_No = 'LAP-0001'").toString(), "In Stock");
    EXPECT_EQ(integrityFaults(), QStringList());
}

// The administrator mark gives every right the rules ask for, ticked or not: Options' Apply
// re-prices his pending order, holding it as every change of an order does.
TEST_F(WithoutSales, AnAdministratorWithoutTheSalesBoxPicksForHisOrderAndAppliesOptionsPrices)
{
    ASSERT_GT(stockUp(2).laptops, 0);
    logInAs(QStringLiteral("BOSS"), kEveryRight - int(Right::Sales), true);
    ASSERT_FALSE(HasFatalFailure());
    const Session boss = ctx().session;
    // The session reports the ticked boxes and leaves the administrator mark out, so what succeeds
    // below cannot be put down to a Sales right held after all.
    ASSERT_FALSE(boss.holds(Right::Sales));
    const qint64 order = orderbooks::newOrder(db(), boss);
    // The unit list of the Stock menu's stock window, as its Add to Sales Order calls it.
    auto picked = sales::allocateUnit(db(), boss, Right::Stock, order, QStringLiteral("LAP-0001"),
                                      *Money::parse(QStringLiteral("249.99"), QLocale::c()));
    ASSERT_TRUE(picked.ok()) << picked.error().description.toStdString();
    EXPECT_EQ(*picked, sales::Allocation::Allocated);
    orderbooks::storeTotals(db(), boss, order);
    // 249.99 with 20 % tax is 299.988, stored as 299.99.
    EXPECT_EQ(money("SELECT Gross FROM sales_order WHERE Sales_Order_No = ?", {order}), "299.99");

    menu("mnuMainOptions");
    auto* options = windows().find<OptionsWindow>(kOptionsName);
    ASSERT_NE(options, nullptr);
    options->ClickToolbar(3);
    type(options, "txtSalesPercent", QStringLiteral("10"));
    ui.clear();
    click(options, "cbtFinanceApply");
    EXPECT_EQ(ui.messages(), QStringList());
    // Apply sets the percentage back to 0, so the rise just made does not stay in the box.
    EXPECT_EQ(text(options, "txtSalesPercent"), "0");
    // 249.99 raised by 10 % is 274.989, stored as 274.99.
    EXPECT_EQ(money("SELECT Sales_Price FROM stock_items WHERE Barcode_No = 'LAP-0001'"), "274.99");
    // The order's stored totals follow the new price without its window being opened: 274.99 with
    // 20 % tax is 329.988, stored as 329.99.
    EXPECT_EQ(money("SELECT Gross FROM sales_order WHERE Sales_Order_No = ?", {order}), "329.99");
    EXPECT_EQ(integrityFaults(), QStringList());
}

}  // namespace
