// The stock-line window's rules on a real database: saving a multi-item or direct line, adding
// stock to it, putting a quantity of it on a sales order (also raced by two workstations),
// updating and removing a line.
#include "goodsin/rules/StockLineActions.h"
#include "core/Money.h"
#include "stock/rules/AddUnits.h"
#include "support/Rows.h"
#include "support/SecondWorkstation.h"
#include "support/TestDatabase.h"
#include "support/LocaleText.h"

#include <gtest/gtest.h>

namespace {

using goodsin::LineChange;
using goodsin::NewLineCheck;

// Exercises the stock-line rules on a real database, along with the entry checks that need none.
// This entry and the fixture's orderEntry are valid as they stand, and a test alters the few
// fields it is about, so a refusal can be traced to them. Lines are inserted directly, a goodsin
// function is called, and the columns are read back, since an outcome alone does not show what was
// written. A rule that says no answers with a LineChange inside an ok result, while unusable input
// or a count past its column is an error result. The tests with two workstations use a second
// connection.
goodsin::NewLineEntry goodLine()
{
    goodsin::NewLineEntry e;
    e.model = "cable";
    e.manufacturer = "acme";
    e.specification = " 2m ";
    e.category = "Parts";
    e.categoryChosen = true;
    e.quantity = "40";
    e.supplier = " SUP1 ";
    e.poNo = "12";
    e.poChosen = true;
    e.location = "bin 4";
    e.cost = "1.25";
    e.sell = "";
    e.condition = "NEW";
    return e;
}

class LineActions : public ::testing::Test, public EnglishUser {
protected:
    // Must come before rows, which is built on its connection.
    TestDatabase t;
    Rows rows{t.db()};
    // The admin stands for a user who may do everything tried here; the seller, whose last flag is
    // false, is the one expected to get NotPermitted.
    Session admin{0, "ADMIN", "AD", true};
    Session seller{0, "SELLER", "SE", false};
    QDateTime now{QDate(2026, 3, 4), QTime(10, 11, 12)};

    // Lines are looked up by Batch_Code, the code that the rules take and return, whereas
    // unitValue below looks a unit up by its id.
    QVariant lineValue(qint64 code, const char* column)
    {
        return rows.valueOf("stock_batch", "Batch_Code", code, column);
    }
    QVariant unitValue(qint64 id, const char* column) { return rows.valueOf("stock_items", "id", id, column); }
    // A line counted by quantity, with 10 available unless the test says otherwise. A value passed
    // in replaces the default of the same name, so {"Multi_Item", "True"} overrides "TRUE" and
    // does not add a second column.
    qint64 multiLine(const QVariantMap& values = {})
    {
        QVariantMap v{{"Multi_Item", "TRUE"}, {"Quantity_available", 10}, {"Model_Specification", ""}};
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            v.insert(it.key(), it.value());
        return rows.stockLine(v);
    }
    // Makes a new order at each call, so a test that needs the same order twice, or its number
    // later, has to keep what this returns.
    qint64 order() { return rows.insert("sales_order", {{"Status", "Pending"}, {"Customer_No", "C1"}}); }
    // The cost is left empty, which is allowed: the order line is then written with no unit price.
    goodsin::OrderLineEntry orderEntry()
    {
        goodsin::OrderLineEntry e;
        e.category = "Printers";
        e.manufacturer = "Alpha";
        e.model = "P1";
        e.location = "BIN";
        e.supplier = "SUPPLIER10";
        e.sell = "20";
        e.cost = "";
        return e;
    }
};

// ---------------------------------------------------------------- a new line

struct NewLineCase {
    const char* name;
    // Applied to a good entry, so a row of the table states just how its entry differs.
    std::function<void(goodsin::NewLineEntry&)> change;
    NewLineCheck check;
    const char* message;
    const char* title;
};

class NewLineChecks : public ::testing::TestWithParam<NewLineCase>, public EnglishUser {};

TEST_P(NewLineChecks, TheFirstFailingCheckIsAnswered)
{
    goodsin::NewLineEntry e = goodLine();
    GetParam().change(e);
    const NewLineCheck check = goodsin::checkNewLine(e);
    // Compared as int so that a failure prints the number of the check.
    EXPECT_EQ(int(check), int(GetParam().check));
    const goodsin::LineMessage m = goodsin::newLineMessage(check);
    EXPECT_EQ(m.text, QString::fromUtf8(GetParam().message));
    EXPECT_EQ(m.title, QString::fromUtf8(GetParam().title));
}

// Rows that break more than one thing fix the order of the checks. ZeroQuantity also has no
// location, yet the quantity is answered. NoPurchaseOrder has neither a number nor a choice and
// gets the PoNumber message; PoNotChosen is for a number that is typed but not picked from the
// list. A direct line passes with no location and no order.
INSTANTIATE_TEST_SUITE_P(
    Table, NewLineChecks,
    ::testing::Values(
        NewLineCase{"AllGood", [](auto&) {}, NewLineCheck::Ok, "", ""},
        NewLineCase{"ZeroQuantity", [](auto& e) { e.quantity = "0"; e.location = ""; }, NewLineCheck::Quantity,
                    "Quantity cannot be zero!", ""},
        NewLineCase{"NegativeQuantity", [](auto& e) { e.quantity = "-3"; }, NewLineCheck::Quantity,
                    "Quantity cannot be zero!", ""},
        NewLineCase{"NoLocation", [](auto& e) { e.location = " "; }, NewLineCheck::Location,
                    "Location has not been provided.\r\nPlease make sure a location exists for this item.",
                    "Invalid Entry"},
        NewLineCase{"DirectNeedsNoLocationNorOrder",
                    [](auto& e) { e.direct = true; e.location = ""; e.poNo = ""; e.poChosen = false; },
                    NewLineCheck::Ok, "", ""},
        NewLineCase{"NoModel", [](auto& e) { e.model = ""; }, NewLineCheck::Model, "Model has not been provided.",
                    "Invalid Entry"},
        NewLineCase{"NoManufacturer", [](auto& e) { e.manufacturer = ""; }, NewLineCheck::Manufacturer,
                    "Manufacturer has not been provided.", "Invalid Entry"},
        NewLineCase{"CostNoNumber", [](auto& e) { e.cost = "abc"; }, NewLineCheck::UnitPrice,
                    "Unit Price should be numeric", "Invalid Entry"},
        NewLineCase{"SellNoNumber", [](auto& e) { e.sell = "12x"; }, NewLineCheck::SalesPrice,
                    "Sales Price should be numeric", "Invalid Entry"},
        NewLineCase{"NoPurchaseOrder", [](auto& e) { e.poNo = ""; e.poChosen = false; }, NewLineCheck::PoNumber,
                    "You have not selected a PO Number", "Invalid Entry"},
        NewLineCase{"NoSpecification", [](auto& e) { e.specification = ""; }, NewLineCheck::Specification,
                    "Specification has not been provided.", "Invalid Entry"},
        NewLineCase{"PurchaseOrderTypedNotChosen", [](auto& e) { e.poChosen = false; }, NewLineCheck::PoNotChosen,
                    "Po No has not been selected", "Entry Error"},
        NewLineCase{"CategoryTypedNotChosen", [](auto& e) { e.categoryChosen = false; },
                    NewLineCheck::CategoryNotChosen, "Category has not been selected", "Entry Error"}),
    [](const ::testing::TestParamInfo<NewLineCase>& info) { return std::string(info.param.name); });

TEST_F(LineActions, ANewLineIsSavedCompleteAsAMultiItemLine)
{
    auto code = goodsin::saveNewLine(t.db(), admin, Right::BookingIn, goodLine());
    ASSERT_TRUE(code.ok()) << code.error().description.toStdString();
    // The result can be ok and still carry no line code, so both layers are tested before the
    // double dereference.
    ASSERT_TRUE(code->has_value());
    const qint64 line = **code;
    EXPECT_EQ(lineValue(line, "Status").toString(), "Complete");
    // Model, category and location are stored in capitals. The specification and the supplier lose
    // their outer blanks, and the specification keeps its case: " 2m " becomes "2m".
    EXPECT_EQ(lineValue(line, "Model_Name").toString(), "CABLE");
    EXPECT_EQ(lineValue(line, "Category").toString(), "PARTS");
    EXPECT_EQ(lineValue(line, "Model_Specification").toString(), "2m");
    EXPECT_EQ(lineValue(line, "Location").toString(), "BIN 4");
    EXPECT_EQ(lineValue(line, "Supplier").toString(), "SUP1");
    EXPECT_EQ(lineValue(line, "PO_No").toLongLong(), 12);
    EXPECT_EQ(lineValue(line, "Quantity_available").toLongLong(), 40);
    EXPECT_EQ(lineValue(line, "Multi_Item").toString(), "TRUE");
    EXPECT_EQ(lineValue(line, "Direct").toString(), "FALSE");
    EXPECT_EQ(lineValue(line, "Reorder").toString(), "FALSE");
    // Compared as Money and not as text, so the number of decimals the column returns does not
    // matter. The expected value is parsed in the C locale to be independent of the user's.
    EXPECT_EQ(Money::fromVariant(lineValue(line, "Cost_Price")), *Money::parse("1.25", QLocale::c()));
    EXPECT_TRUE(Money::fromVariant(lineValue(line, "Sales_Price")).isZero());
}

TEST_F(LineActions, ADirectLineHasNoPurchaseOrderAndAReorderLevelNeedsItsBox)
{
    goodsin::NewLineEntry e = goodLine();
    // The entry still carries purchase order 12 as chosen. The direct flag alone must keep it off
    // the line, which is why PO_No is expected to be null below.
    e.direct = true;
    e.location = "DIRECT";
    e.quantity = "999999";
    e.reorder = true;
    // A level is the whole number typed, never the number some words start with.
    e.reorderLevel = "5 boxes";
    const auto refused = goodsin::saveNewLine(t.db(), admin, Right::BookingIn, e);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().description, "Re-Order level is not a whole number!");
    // The refusal comes before anything is written: there is no half-saved line to clear away, and
    // the same entry can be saved once its level is corrected.
    EXPECT_EQ(rows.count("stock_batch"), 0);
    e.reorderLevel = "5";
    auto code = goodsin::saveNewLine(t.db(), admin, Right::BookingIn, e);
    ASSERT_TRUE(code.ok() && code->has_value());
    EXPECT_EQ(lineValue(**code, "Direct").toString(), "TRUE");
    EXPECT_TRUE(lineValue(**code, "PO_No").isNull());
    EXPECT_EQ(lineValue(**code, "Quantity_available").toLongLong(), 999999);
    EXPECT_EQ(lineValue(**code, "Reorder").toString(), "TRUE");
    EXPECT_EQ(lineValue(**code, "Reorder_Level").toLongLong(), 5);
}

// ---------------------------------------------------------------- adding stock

TEST_F(LineActions, StockIsAddedToACountedLineOnlyAndByUsersWhoMayBookIn)
{
    // Stored as "True", where other lines here have "TRUE": the rule has to recognise the flag in
    // either case.
    const qint64 counted = multiLine({{"Multi_Item", "True"}});
    // No Multi_Item is given, so this is a line of single units. Raising its count by hand would
    // make it disagree with the units it has.
    const qint64 tracked = rows.stockLine({{"Quantity_available", 2}});
    EXPECT_EQ(*goodsin::addToStock(t.db(), admin, Right::BookingIn, counted, 5), LineChange::Done);
    EXPECT_EQ(lineValue(counted, "Quantity_available").toLongLong(), 15);
    EXPECT_EQ(*goodsin::addToStock(t.db(), admin, Right::BookingIn, tracked, 5), LineChange::NotMultiItem);
    EXPECT_EQ(lineValue(tracked, "Quantity_available").toLongLong(), 2);
    EXPECT_EQ(*goodsin::addToStock(t.db(), seller, Right::BookingIn, counted, 5), LineChange::NotPermitted);
    // The typed quantity must be above zero and may have blanks around it; anything refused comes
    // back as an empty optional, not as 0.
    EXPECT_FALSE(goodsin::stockQuantity("0").has_value());
    EXPECT_FALSE(goodsin::stockQuantity("-2").has_value());
    EXPECT_EQ(goodsin::stockQuantity(" 7 "), 7);
}

// ---------------------------------------------------------------- onto the sales order

TEST_F(LineActions, AQuantityGoesOntoTheOrderAsOneOrderLine)
{
    const qint64 line = multiLine();
    const qint64 so = order();
    // Takes exactly the 10 available, the largest quantity that is allowed: available goes from 10
    // to 0 and allocated from 0 to 10. The test for 11 is further down.
    auto r = goodsin::addLineToOrder(t.db(), admin, Right::Sales, line, orderEntry(), 10, so, now);
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    ASSERT_EQ(int(r->outcome), int(LineChange::Done));
    EXPECT_EQ(lineValue(line, "Quantity_available").toLongLong(), 0);
    EXPECT_EQ(lineValue(line, "Allocated").toLongLong(), 10);
    const qint64 u = r->unitId;
    // The description is put together from category, manufacturer and model as typed, while the
    // Manufacturer column holds the same name in capitals.
    EXPECT_EQ(unitValue(u, "Specification").toString(), "Printers: Alpha P1");
    EXPECT_EQ(unitValue(u, "Manufacturer").toString(), "ALPHA");
    // The supplier is not stored as entered: SUPPLIER10 goes in and SUPPLIER is written.
    EXPECT_EQ(unitValue(u, "Supplier_No").toString(), "SUPPLIER");
    EXPECT_EQ(unitValue(u, "Quantity").toLongLong(), 10);
    EXPECT_EQ(unitValue(u, "Multi_Item").toString(), "TRUE");
    EXPECT_EQ(unitValue(u, "Allocated").toString(), "TRUE");
    EXPECT_EQ(unitValue(u, "Sales_Order_No").toLongLong(), so);
    EXPECT_EQ(unitValue(u, "Grade").toString(), "A");
    EXPECT_EQ(unitValue(u, "Condition").toString(), "NEW");
    EXPECT_EQ(unitValue(u, "Direct").toString(), "FALSE");
    // An empty cost is stored as null, so it stays distinct from a cost of 0.00.
    EXPECT_TRUE(unitValue(u, "Unit_Price").isNull());
    // The barcode is made from the line's code and the unit's own id, so it depends on the key the
    // new row gets.
    EXPECT_EQ(unitValue(u, "Barcode_No").toString(), stock::automaticBarcode(line, u));
}

// A unit typed in under the barcode the order line would get keeps it: the order line gets one of
// the same form made from the barcode table's next number, so the unit and the order line, once
// sold, never share one.
TEST_F(LineActions, AnOrderLineWhoseBarcodeAUnitCarriesGetsAnother)
{
    const qint64 line = multiLine();
    const QString typed = stock::automaticBarcode(line, 0x1000);
    rows.unit(rows.stockLine(), {{"Barcode_No", typed}});
    // Set after the typed unit is inserted, since that insert would otherwise use up the key. The
    // order line then gets id 0x1000, whose automatic barcode is the one already taken, and has to
    // fall back on the barcode table's number 0x4000.
    rows.nextKeyIs("stock_items", 0x1000);
    rows.nextKeyIs("barcode", 0x4000);

    auto r = goodsin::addLineToOrder(t.db(), admin, Right::Sales, line, orderEntry(), 2, order(), now);
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    ASSERT_EQ(int(r->outcome), int(LineChange::Done));
    const QString made = stock::automaticBarcode(line, 0x4000);
    EXPECT_EQ(r->barcode, made);
    EXPECT_EQ(unitValue(0x1000, "Barcode_No").toString(), made);
    // The replacement is also recorded in the barcode table under the number it was made from.
    EXPECT_EQ(rows.valueOf("barcode", "ID", 0x4000, "Barcode").toString(), made);
}

TEST_F(LineActions, ADirectLineOnlyRaisesItsAllocationAndTheOrderLineIsDirect)
{
    const qint64 line = multiLine({{"Direct", "True"}, {"Quantity_available", 999999}});
    goodsin::OrderLineEntry e = orderEntry();
    e.serialNo = "sn-1";
    auto r = goodsin::addLineToOrder(t.db(), admin, Right::Sales, line, e, 3, order(), now);
    ASSERT_TRUE(r.ok());
    // Available stays at 999999 while allocated goes from 0 to 3: a direct line is not counted
    // down by a sale.
    EXPECT_EQ(lineValue(line, "Quantity_available").toLongLong(), 999999);
    EXPECT_EQ(lineValue(line, "Allocated").toLongLong(), 3);
    // DIRECT takes the place of the supplier in the entry, SUPPLIER10.
    EXPECT_EQ(unitValue(r->unitId, "Supplier_No").toString(), "DIRECT");
    EXPECT_EQ(unitValue(r->unitId, "Direct").toString(), "TRUE");
    EXPECT_EQ(unitValue(r->unitId, "Serial_No").toString(), "SN-1");
}

TEST_F(LineActions, MoreThanIsAvailableOrNoOrderTakesNothing)
{
    const qint64 line = multiLine();
    auto tooMany = goodsin::addLineToOrder(t.db(), admin, Right::Sales, line, orderEntry(), 11, order(), now);
    ASSERT_TRUE(tooMany.ok());
    EXPECT_EQ(int(tooMany->outcome), int(LineChange::NotEnough));
    // No order has this number. The line has enough stock for 1, so the order alone is the reason
    // for the refusal.
    auto noOrder = goodsin::addLineToOrder(t.db(), admin, Right::Sales, line, orderEntry(), 1, 4242, now);
    ASSERT_TRUE(noOrder.ok());
    EXPECT_EQ(int(noOrder->outcome), int(LineChange::NoOrder));
    // A quantity of 0 is an error and not an outcome, unlike the two refusals above.
    EXPECT_FALSE(goodsin::addLineToOrder(t.db(), admin, Right::Sales, line, orderEntry(), 0, order(), now).ok());
    // Read once after all three attempts: none of them took stock or left an order line behind.
    EXPECT_EQ(lineValue(line, "Quantity_available").toLongLong(), 10);
    EXPECT_EQ(rows.count("stock_items"), 0);
}

// A direct line only raises its allocated count, which, like its available count under Add to
// Stock, is held to what a count column holds: refused naming the line, nothing written.
TEST_F(LineActions, ACountThatWouldPassTheColumnIsRefusedNamingTheLine)
{
    // The column holds at most 2147483647, and 2147483000 + 1000 would be 2147484000. The
    // available count is far from its limit, so it is the allocated one that is refused.
    const qint64 direct = multiLine({{"Direct", "True"}, {"Quantity_available", 999999}, {"Allocated", 2147483000}});
    auto r = goodsin::addLineToOrder(t.db(), admin, Right::Sales, direct, orderEntry(), 1000, order(), now);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, DbError::Kind::Refused);
    EXPECT_TRUE(r.error().description.startsWith(QStringLiteral("Stock line %1 would count more than").arg(direct)))
        << r.error().description.toStdString();
    EXPECT_EQ(lineValue(direct, "Allocated").toLongLong(), 2147483000);
    EXPECT_EQ(rows.count("stock_items"), 0);

    const qint64 counted = multiLine({{"Quantity_available", 2147483000}});
    auto added = goodsin::addToStock(t.db(), admin, Right::BookingIn, counted, 1000);
    ASSERT_FALSE(added.ok());
    EXPECT_EQ(added.error().kind, DbError::Kind::Refused);
    EXPECT_EQ(lineValue(counted, "Quantity_available").toLongLong(), 2147483000);
    // 2147483000 + 647 is exactly 2147483647, so the limit itself is still allowed.
    EXPECT_EQ(*goodsin::addToStock(t.db(), admin, Right::BookingIn, counted, 647),
              LineChange::Done) << "up to the most it holds";
    EXPECT_EQ(lineValue(counted, "Quantity_available").toLongLong(), 2147483647);
}

// A price the rule cannot read in the user's locale is refused, not put on the order as 0.00:
// nothing is taken from the line and no order line is written.
struct UnreadablePriceCase {
    const char* name;
    const char* sell;
    const char* cost;
};
// Takes WithParamInterface and not TestWithParam, because LineActions is already a Test and a
// second Test base would make the class ambiguous.
class UnreadableOrderPrice : public LineActions, public ::testing::WithParamInterface<UnreadablePriceCase> {};

TEST_P(UnreadableOrderPrice, TakesNothing)
{
    const qint64 line = multiLine();
    goodsin::OrderLineEntry e = orderEntry();
    e.sell = QString::fromUtf8(GetParam().sell);
    e.cost = QString::fromUtf8(GetParam().cost);
    auto r = goodsin::addLineToOrder(t.db(), admin, Right::Sales, line, e, 2, order(), now);
    // An unreadable price is an error result, so there is no outcome to look at; the counts below
    // show that the 2 asked for were not taken.
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(lineValue(line, "Quantity_available").toLongLong(), 10);
    EXPECT_EQ(lineValue(line, "Allocated").toLongLong(), 0);
    EXPECT_EQ(rows.count("stock_items"), 0);
}

// One price is unreadable in each row, and the other is readable or empty, so the refusal is down
// to that one. The second case ends in a capital letter O, and the third shows that the cost is
// checked as well as the sales price.
INSTANTIATE_TEST_SUITE_P(LineActions, UnreadableOrderPrice,
                         ::testing::Values(UnreadablePriceCase{"ACommaForThePoint", "25,50", ""},
                                           UnreadablePriceCase{"ALetterForANought", "25.5O", "10"},
                                           UnreadablePriceCase{"AnUnreadableCost", "20", "ten"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A count left empty by an older program counts as 0, and the quantity taken is counted on it.
TEST_F(LineActions, AnEmptyAllocatedCountCountsFromZero)
{
    // An empty QVariant stores NULL. In SQL NULL + 3 is NULL again, so the count has to be read as
    // 0 before it is added to.
    const qint64 line = multiLine({{"Allocated", QVariant()}});
    auto r = goodsin::addLineToOrder(t.db(), admin, Right::Sales, line, orderEntry(), 3, order(), now);
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    EXPECT_EQ(lineValue(line, "Quantity_available").toLongLong(), 7);
    // Needed besides the next check because a null variant converts to 0, and a failure there
    // would not tell a null from a wrong count.
    EXPECT_FALSE(lineValue(line, "Allocated").isNull());
    EXPECT_EQ(lineValue(line, "Allocated").toLongLong(), 3);
}

// A line whose units are tracked one by one gives no quantity: its units would stay free to sell.
// The refusal is the line's, as stored, whatever the window showed.
TEST_F(LineActions, ALineOfUnitsCountedOneByOneGivesNoQuantity)
{
    // The line's count agrees with its two units, and 2 are asked for, so a shortage cannot be the
    // reason for the refusal.
    const qint64 line = rows.stockLine({{"Quantity_available", 2}});
    const qint64 a = rows.unit(line);
    const qint64 b = rows.unit(line);
    auto r = goodsin::addLineToOrder(t.db(), admin, Right::Sales, line, orderEntry(), 2, order(), now);
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    EXPECT_EQ(int(r->outcome), int(LineChange::NotMultiItem));
    EXPECT_EQ(lineValue(line, "Quantity_available").toLongLong(), 2);
    EXPECT_EQ(lineValue(line, "Allocated").toLongLong(), 0);
    EXPECT_EQ(rows.count("stock_items"), 2);
    // The units themselves must be untouched too: an allocated flag without an order line would
    // hold them back from sale.
    EXPECT_EQ(unitValue(a, "Allocated").toString(), "FALSE");
    EXPECT_EQ(unitValue(b, "Allocated").toString(), "FALSE");
}

// Two workstations take the last units of a line at the same moment: the second waits and is
// refused; the line never goes below 0.
TEST_F(LineActions, TwoUsersTakingTheLastUnitsGetOneWinner)
{
    const qint64 line = multiLine({{"Quantity_available", 4}});
    // Made before the transaction opens, so the order is committed and the second connection can
    // see it. Made inside, it would belong to the first workstation's unfinished work.
    const qint64 so = order();
    Transaction tx(t.db());
    ASSERT_TRUE(tx.ok());
    auto won = goodsin::addLineToOrder(t.db(), admin, Right::Sales, line, orderEntry(), 3, so, now);
    ASSERT_TRUE(won.ok()) << won.error().description.toStdString();

    std::optional<Result<goodsin::OrderLineResult>> lost;
    // Works on the connection handed in, not on t.db(): on the same connection it would be part of
    // the open transaction and nothing would be raced.
    ASSERT_TRUE(whileHolding(t.target(), tx, [&](Database& db) {
        lost = goodsin::addLineToOrder(db, admin, Right::Sales, line, orderEntry(), 3, so, now);
    }));

    ASSERT_TRUE(lost.has_value());
    ASSERT_TRUE(lost->ok()) << lost->error().description.toStdString();
    // 4 less the winner's 3 leaves 1, which is too few for another 3. The second call has to judge
    // by the count after its wait; by the 4 from before, it would have sold 6 out of 4.
    EXPECT_EQ(int((*lost)->outcome), int(LineChange::NotEnough));
    EXPECT_EQ(lineValue(line, "Quantity_available").toLongLong(), 1);
    EXPECT_EQ(lineValue(line, "Allocated").toLongLong(), 3);
    EXPECT_EQ(rows.count("stock_items"), 1);
}

// ---------------------------------------------------------------- update and removal

TEST_F(LineActions, UpdateWritesTheBoxesAndEmptyOptionalBoxesKeepWhatIsStored)
{
    // Part number, reorder level and stock code are filled in here and left empty in the edit, to
    // show that an empty optional box does not wipe what is stored.
    const qint64 line = multiLine({{"Part_Number", "PN1"}, {"Reorder", "TRUE"}, {"Reorder_Level", 4},
                                   {"Stock_Code", "SC1"}});
    goodsin::LineEdit e;
    e.specification = " long cable ";
    e.location = "BIN 9";
    e.manufacturer = "Acme";
    e.model = "Cable";
    e.category = "PARTS";
    e.cost = "2.5";
    e.sell = "";
    e.templateName = "Sheet A ";
    ASSERT_EQ(goodsin::checkLineEdit(e), goodsin::LineEditCheck::Ok);
    // What the window showed when the line was opened. updateLine needs it to tell whether the
    // columns it is about to write have changed since.
    stock::LineRecord loaded = **stock::loadLine(t.db(), line);
    EXPECT_EQ(*goodsin::updateLine(t.db(), admin, Right::BookingIn, line, e, loaded), LineChange::Done);
    EXPECT_EQ(lineValue(line, "Model_Specification").toString(), "long cable");
    // An update keeps the case as typed, where saveNewLine turns the model and category into
    // capitals.
    EXPECT_EQ(lineValue(line, "Manufacturer").toString(), "Acme");
    EXPECT_EQ(Money::fromVariant(lineValue(line, "Cost_Price")), *Money::parse("2.5", QLocale::c()));
    // The sales price box was empty, so the price the line was inserted with remains.
    EXPECT_EQ(Money::fromVariant(lineValue(line, "Sales_Price")), *Money::parse("150", QLocale::c()));
    EXPECT_EQ(lineValue(line, "Part_Number").toString(), "PN1");
    EXPECT_EQ(lineValue(line, "Stock_Code").toString(), "SC1");
    EXPECT_EQ(lineValue(line, "Reorder_Level").toLongLong(), 4);
    // The template name is written exactly as given, trailing blank included, although the
    // specification above is trimmed.
    EXPECT_EQ(lineValue(line, "Template").toString(), "Sheet A ");
    // The update also refreshes the caller's record, so a second save from the same window is
    // compared with what is now stored and not refused over its own first change.
    EXPECT_EQ(loaded.value("Model_Specification").toString(), "long cable");
}

// The line was shown here; another workstation then saved it. The edit is refused when a column
// it writes changed (an optional box left empty writes none), and nothing is written; a column it
// leaves alone, or a counter a sale moved, keeps what the other workstation stored.
struct EditElsewhereCase {
    const char* name;
    const char* statement;  // on the other workstation; the line's Batch_Code is bound
    LineChange outcome;
};
class EditElsewhere : public LineActions, public ::testing::WithParamInterface<EditElsewhereCase> {};

TEST_P(EditElsewhere, RefusesAnEditOverWhatAnotherWorkstationSaved)
{
    const qint64 line = multiLine({{"Part_Number", "PN1"}});
    // Has to be loaded before the other workstation writes; loaded afterwards it would already
    // hold the new values and no conflict could be seen.
    stock::LineRecord loaded = **stock::loadLine(t.db(), line);
    auto other = t.openAnother();
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->selectRaw(QLatin1String(GetParam().statement), {line}).ok());
    // Taken after the other workstation's write and before the edit, so it holds that
    // workstation's values. Both kinds of outcome are judged against it.
    const RowSet before = (*stock::loadLine(t.db(), line))->row;
    goodsin::LineEdit e;
    e.specification = "2m";
    e.location = "SHELF 1";
    e.manufacturer = "DELL";
    e.model = "LATITUDE 7";
    e.category = "LAPTOP";
    // Cost and part number stay empty, so this edit does not write them. The part number is what
    // the third case of the table relies on.
    e.sell = "99";

    auto r = goodsin::updateLine(t.db(), admin, Right::BookingIn, line, e, loaded);
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    EXPECT_EQ(int(*r), int(GetParam().outcome));
    const RowSet after = (*stock::loadLine(t.db(), line))->row;
    if (GetParam().outcome == LineChange::Changed) {
        // The whole row is compared, so a refused edit that had written even one column would
        // show.
        EXPECT_EQ(after.rows, before.rows);
        return;
    }
    EXPECT_EQ(after.text(0, "Model_Name"), "LATITUDE 7");
    EXPECT_EQ(Money::fromVariant(after.value(0, "Sales_Price")), Money::fromInt(99));
    // Columns the edit does not write must keep the other workstation's values: PN9 in one case,
    // and a quantity of 4 with supplier S2 in another. Writing back the whole loaded record would
    // undo them.
    for (const char* kept : {"Part_Number", "Quantity_available", "Supplier"})
        EXPECT_EQ(after.text(0, kept), before.text(0, kept)) << kept;
}

// The first two cases change a column that the edit writes, the sales price and the location, and
// are refused. The other two change columns it leaves alone and go through.
INSTANTIATE_TEST_SUITE_P(
    LineActions, EditElsewhere,
    ::testing::Values(
        EditElsewhereCase{"ASalesPriceRaised", "UPDATE stock_batch SET Sales_Price = 175 WHERE Batch_Code = ?",
                          LineChange::Changed},
        EditElsewhereCase{"ALocationChanged", "UPDATE stock_batch SET Location = 'SHELF 2' WHERE Batch_Code = ?",
                          LineChange::Changed},
        EditElsewhereCase{"APartNumberTheEditLeavesAlone",
                          "UPDATE stock_batch SET Part_Number = 'PN9' WHERE Batch_Code = ?", LineChange::Done},
        EditElsewhereCase{"CountersASaleMoved", "UPDATE stock_batch SET Quantity_available = 4, Allocated = 6, "
                                                "Supplier = 'S2' WHERE Batch_Code = ?", LineChange::Done}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LineActions, UpdateChecksComeInTheirOrder)
{
    goodsin::LineEdit e;
    e.location = "";
    e.sell = "abc";
    // Specification, location and sales price are all wrong at this point. Each step below repairs
    // the one just reported, and the next check in line then answers.
    EXPECT_EQ(goodsin::checkLineEdit(e), goodsin::LineEditCheck::Specification);
    EXPECT_EQ(goodsin::lineEditMessage(goodsin::LineEditCheck::Specification).text, "Specification must not be empty.");
    e.specification = "x";
    EXPECT_EQ(goodsin::checkLineEdit(e), goodsin::LineEditCheck::Location);
    e.location = "A";
    e.cost = "12.50";
    // The cost of 12.50 is readable, so the answer is about the "abc" still in the sales price.
    EXPECT_EQ(goodsin::checkLineEdit(e), goodsin::LineEditCheck::SalesPrice);
    EXPECT_EQ(goodsin::lineEditMessage(goodsin::LineEditCheck::SalesPrice).text,
              "Sales Price should be numeric in currency format");
    // An empty sales price passes the check; in an update it means that the stored price is kept.
    e.sell = "";
    e.reorder = true;
    // Must not be read as 12: a level with words after the number is refused, as it is for a new
    // line.
    e.reorderLevel = "12 units";
    EXPECT_EQ(goodsin::checkLineEdit(e), goodsin::LineEditCheck::ReorderNotWhole);
    EXPECT_EQ(goodsin::lineEditMessage(goodsin::LineEditCheck::ReorderNotWhole).text,
              "Re-Order level is not a whole number!");
}

TEST_F(LineActions, RemovalMarksTheLineDeletedUnlessItHasUnitsOnAnOrder)
{
    const qint64 free = multiLine();
    const qint64 busy = rows.stockLine();
    // One allocated unit on an order is enough to block the removal of its line.
    rows.unit(busy, {{"Allocated", "TRUE"}, {"Sales_Order_No", 5}});
    // removeLine takes both the row's id and its Batch_Code, which are different columns.
    const qint64 freeId = lineValue(free, "id").toLongLong();
    const qint64 busyId = lineValue(busy, "id").toLongLong();

    // Tried on the line that can be removed, so the user's rights are the sole reason for the
    // refusal. The Done further down shows that the line was still there.
    EXPECT_EQ(*goodsin::removeLine(t.db(), seller, freeId, free), LineChange::NotPermitted);
    EXPECT_EQ(*goodsin::removeLine(t.db(), admin, busyId, busy), LineChange::OnOrder);
    EXPECT_EQ(lineValue(busy, "Status").toString(), "Complete");
    EXPECT_EQ(*goodsin::removeLine(t.db(), admin, freeId, free), LineChange::Done);
    // Removal changes the status and keeps the row, which is why the line can still be read here
    // by its code.
    EXPECT_EQ(lineValue(free, "Status").toString(), "Deleted");
    // A line already marked deleted gives the same answer as one that never existed, so removing
    // twice does no harm.
    EXPECT_EQ(*goodsin::removeLine(t.db(), admin, freeId, free), LineChange::Gone);
    EXPECT_EQ(*goodsin::removeLine(t.db(), admin, 9999, 9999), LineChange::Gone);
}

}  // namespace
