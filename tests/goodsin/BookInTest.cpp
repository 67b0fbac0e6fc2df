// Booking in on a real database: barcode numbers, the checks of Finish, one unit into the line of
// its model (found, made, never a line counted by its quantity, raced by two workstations and by a
// removal of the line, refused without leaving anything half-made) and Multiple Add.
#include "goodsin/rules/BookIn.h"
#include "goodsin/rules/StockLineActions.h"
#include "stock/rules/AddUnits.h"
#include "stock/rules/StockBrowser.h"
#include "stock/rules/StockCounters.h"
#include "support/Rows.h"
#include "support/SecondWorkstation.h"
#include "support/TestDatabase.h"
#include "support/LocaleText.h"
#include "support/UserHolding.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using goodsin::BookInCheck;
using goodsin::BookInOutcome;

// Tests hand the recount to bookInUnit as an argument, so one can swap this for a recount that
// fails or one that starts a second workstation in the middle of a booking. This is the plain one:
// it recounts the given line from the same connection the booking works on.
Status realRecount(Database& db, qint64 code) { return counters::checkItemQty(db, code); }

// An entry that passes each check of Finish, which tests then change field by field. The stray
// blanks and small letters are deliberate: " dell " has to be stored as DELL and sn1 as SN1, while
// " shelf " loses its blanks but keeps its case. The barcode is left empty, so by default the
// program makes one.
goodsin::BookInEntry goodEntry()
{
    goodsin::BookInEntry e;
    e.category = "LAPTOP";
    e.manufacturer = " dell ";
    e.model = "latitude";
    e.specification = "i5, 8GB";
    e.cost = "100";
    e.sell = "12.50";
    // Finish matches a line by purchase order as well as by its texts, so tests that want this
    // entry to meet an existing line give that line PO_No 7.
    e.poNo = "7";
    e.supplier = "SUPPLIER01";
    e.engineer = "ANN";
    e.serialNo = "sn1";
    e.location = " shelf ";
    e.grade = "A";
    e.condition = "GOOD";
    return e;
}

// GoogleTest builds a new fixture object for each test, so each starts with its own TestDatabase,
// and counts such as "one line" or "no units" can be taken over the whole table.
class BookIn : public ::testing::Test, public EnglishUser {
protected:
    TestDatabase t;
    // Built from t.db(), so it must stay declared after t: members are initialised in the order of
    // their declaration.
    Rows rows{t.db()};
    Session admin{0, "ADMIN", "AD", true};
    // A sales user, who books in from the sales order.
    Session seller = userHolding(QStringLiteral("SELLER"), Right::Sales);
    // A fixed moment passed into the rules in place of the clock, so that a unit's Entry_Date can
    // be compared for equality.
    QDateTime now{QDate(2026, 3, 4), QTime(10, 11, 12)};

    // Order 0 books the unit into stock with no sales order; another number books it for that
    // order. A refusal by rule comes back as an ok result whose outcome says why, so callers check
    // ok() first and the outcome after it.
    Result<goodsin::BookInResult> book(const goodsin::BookInEntry& e, qint64 order = 0)
    {
        return goodsin::bookInUnit(t.db(), admin, Right::BookingIn, e, order, now, realRecount);
    }
    QVariant unitValue(qint64 id, const char* column) { return rows.valueOf("stock_items", "id", id, column); }
    QVariant lineValue(qint64 code, const char* column)
    {
        return rows.valueOf("stock_batch", "Batch_Code", code, column);
    }
    // Takes SQL that yields one row with a number in its first column, as count(*) does even when
    // nothing matches.
    qint64 countOf(const QString& sql, const QVariantList& params = {})
    {
        auto r = t->selectRaw(sql, params);
        return r->rows[0][0].toLongLong();
    }
};

// ---------------------------------------------------------------- barcode numbers

TEST_F(BookIn, ABarcodeNumberIsTheCounterRowsKeyInHexadecimal)
{
    // 254 earlier rows make the next key 255, which is FF, and the one after it 256, which is 100.
    // The two draws thus cross from two digits to three and show that the number is neither
    // decimal nor padded.
    for (int i = 0; i < 254; ++i)
        rows.insert("barcode", {{"Barcode", "OLD"}});
    auto ff = goodsin::drawBarcodeNumber(t.db(), admin, Right::BookingIn);
    auto next = goodsin::drawBarcodeNumber(t.db(), admin, Right::BookingIn);
    ASSERT_TRUE(ff.ok() && next.ok());
    EXPECT_EQ(*ff, "FF");
    EXPECT_EQ(*next, "100");
    EXPECT_EQ(countOf("SELECT count(*) FROM barcode WHERE Barcode IN ('FF', '100')"), 2);
    // Each drawn row must end up holding its own number: a text beginning with PENDING left in the
    // table would mean a draw that was not finished.
    EXPECT_EQ(countOf("SELECT count(*) FROM barcode WHERE Barcode LIKE 'PENDING%'"), 0);
}

// ---------------------------------------------------------------- the checks of Finish

struct CheckCase {
    const char* name;
    // Applied to a fresh goodEntry(), so whatever the change leaves alone is valid and cannot be
    // the cause of the answer.
    std::function<void(goodsin::BookInEntry&)> change;
    // True when the unit is booked for an open sales order, which lifts the demand for a purchase
    // order number.
    bool forOrder;
    BookInCheck check;
    const char* message;
};

class FinishChecks : public ::testing::TestWithParam<CheckCase>, public EnglishUser {};

// Both the check and its exact wording are compared, including the line break inside the location
// message, so a change of text in bookInMessage has to be made here too.
TEST_P(FinishChecks, TheFirstFailingCheckIsAnswered)
{
    goodsin::BookInEntry e = goodEntry();
    GetParam().change(e);
    const BookInCheck check = goodsin::checkBookIn(e, GetParam().forOrder);
    EXPECT_EQ(int(check), int(GetParam().check));
    EXPECT_EQ(goodsin::bookInMessage(check), QString::fromUtf8(GetParam().message));
}

// Several cases break two fields at once to pin the order of the checks: BlankModel also clears
// the manufacturer, NoManufacturer also the grade, CostNoNumber also spoils the selling price, and
// NoSpecification also clears the location. In each the earlier check must answer. "  " for the
// model and " " for the location show that blanks alone count as not entered.
INSTANTIATE_TEST_SUITE_P(
    Table, FinishChecks,
    ::testing::Values(
        CheckCase{"AllGood", [](auto&) {}, false, BookInCheck::Ok, ""},
        CheckCase{"BlankModel", [](auto& e) { e.model = "  "; e.manufacturer = ""; }, false, BookInCheck::Model,
                  "Model has not been entered."},
        CheckCase{"NoManufacturer", [](auto& e) { e.manufacturer = ""; e.grade = ""; }, false,
                  BookInCheck::Manufacturer, "Manufacturer has not been entered."},
        CheckCase{"NoGrade", [](auto& e) { e.grade = ""; }, false, BookInCheck::Grade, "Grade has not been specified."},
        CheckCase{"NoCondition", [](auto& e) { e.condition = ""; }, false, BookInCheck::Condition,
                  "Condition has not been specified."},
        CheckCase{"CostNoNumber", [](auto& e) { e.cost = "abc"; e.sell = "x"; }, false, BookInCheck::UnitPrice,
                  "Unit Price should be numeric in currency format"},
        CheckCase{"SellNoNumber", [](auto& e) { e.sell = "1.2.3"; }, false, BookInCheck::SalesPrice,
                  "Sales Price should be numeric in currency format"},
        CheckCase{"NoPurchaseOrder", [](auto& e) { e.poNo = ""; }, false, BookInCheck::PoNumber,
                  "You have not selected a PO Number!"},
        CheckCase{"NoPurchaseOrderForAnOrder", [](auto& e) { e.poNo = ""; }, true, BookInCheck::Ok, ""},
        CheckCase{"NoSpecification", [](auto& e) { e.specification = " "; e.location = ""; }, false,
                  BookInCheck::Specification, "Specification has not been entered."},
        CheckCase{"NoLocation", [](auto& e) { e.location = " "; }, false, BookInCheck::Location,
                  "Location has not been provided.\r\nPlease make sure a location exists for this item."}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- one unit

TEST_F(BookIn, TheFirstUnitOfAModelMakesItsLineAndTheSecondJoinsIt)
{
    auto first = book(goodEntry());
    ASSERT_TRUE(first.ok()) << first.error().description.toStdString();
    ASSERT_EQ(int(first->outcome), int(BookInOutcome::Booked));
    EXPECT_TRUE(first->newLine);
    const qint64 line = first->batchCode;
    EXPECT_EQ(lineValue(line, "Status").toString(), "Complete");
    EXPECT_EQ(lineValue(line, "Manufacturer").toString(), "DELL");
    EXPECT_EQ(lineValue(line, "Supplier").toString(), "SUPPLIER01");
    EXPECT_EQ(lineValue(line, "Multi_Item").toString(), "FALSE");
    EXPECT_EQ(lineValue(line, "Direct").toString(), "FALSE");
    EXPECT_EQ(Money::fromVariant(lineValue(line, "Sales_Price")), *Money::parse("12.5", QLocale::c()));
    // With no barcode scanned, the program builds one from the line's code and the unit's own row
    // id, so it can be worked out here from the result.
    EXPECT_EQ(first->barcode, stock::automaticBarcode(line, first->unitId));

    // The manufacturer is now typed DELL where the first entry had " dell "; both come to the same
    // stored text, so the unit must find the first line. The serial number has to differ, or the
    // booking would be refused as a duplicate.
    goodsin::BookInEntry second = goodEntry();
    second.serialNo = "SN2";
    second.manufacturer = "DELL";
    second.barcode = "SCANNED-1";
    auto joined = book(second);
    ASSERT_TRUE(joined.ok());
    EXPECT_FALSE(joined->newLine);
    EXPECT_EQ(joined->batchCode, line);
    EXPECT_EQ(joined->barcode, "SCANNED-1");
    EXPECT_EQ(lineValue(line, "Quantity_available").toLongLong(), 2);
    // Only the automatic barcode is recorded in the counter table.
    EXPECT_EQ(countOf("SELECT count(*) FROM barcode"), 1);
}

TEST_F(BookIn, TheUnitCarriesTheBoxesAsTheStoredLayoutKeepsThem)
{
    goodsin::BookInEntry e = goodEntry();
    // The word NONE stands for no fault and is stored as null, not as text.
    e.faultReport = "NONE";
    // The boxes are counted from 0 and the columns from 1, so extras[2] lands in Extra3. Its
    // blanks go but its small letters stay, unlike those of the serial number.
    e.extras[2] = " hdd9 ";
    auto r = book(e);
    ASSERT_TRUE(r.ok());
    const qint64 u = r->unitId;
    EXPECT_EQ(unitValue(u, "Manufacturer").toString(), "DELL");
    EXPECT_EQ(unitValue(u, "Model_Name").toString(), "LATITUDE");
    EXPECT_EQ(unitValue(u, "Serial_No").toString(), "SN1");
    EXPECT_EQ(unitValue(u, "Location").toString(), "shelf");
    EXPECT_TRUE(unitValue(u, "Fault_Report").isNull());
    EXPECT_EQ(unitValue(u, "Cosmetic_Damage").toString(), "FALSE");
    // The unit holds SUPPLIER where the entry has SUPPLIER01; the line, checked in the test
    // before, keeps the whole code.
    EXPECT_EQ(unitValue(u, "Supplier_No").toString(), "SUPPLIER");
    EXPECT_EQ(unitValue(u, "Multi_Item").toString(), "FALSE");
    EXPECT_EQ(unitValue(u, "Allocated").toString(), "FALSE");
    EXPECT_EQ(unitValue(u, "Quantity").toLongLong(), 1);
    EXPECT_EQ(unitValue(u, "PO_No").toLongLong(), 7);
    EXPECT_EQ(unitValue(u, "Extra3").toString(), "hdd9");
    EXPECT_TRUE(unitValue(u, "Sales_Order_No").isNull());
    EXPECT_EQ(sqlvalue::toDateTime(unitValue(u, "Entry_Date")), now);
}

TEST_F(BookIn, ACostOfNothingWritesNoUnitPriceAndARemovedLineIsPassedOver)
{
    // This line agrees with goodEntry() in manufacturer, model, specification and purchase order,
    // so its Deleted status is what must keep the booking off it.
    const qint64 removed = rows.stockLine({{"Manufacturer", "DELL"}, {"Model_Name", "LATITUDE"},
                                           {"Model_Specification", "i5, 8GB"}, {"PO_No", 7}, {"Status", "Deleted"}});
    goodsin::BookInEntry e = goodEntry();
    // A cost of 0.00 is numeric and passes the check, but the unit gets a null Unit_Price and not
    // a stored zero. The line's Cost_Price is read through Money and comes out as zero.
    e.cost = "0.00";
    auto r = book(e);
    ASSERT_TRUE(r.ok());
    EXPECT_NE(r->batchCode, removed);
    EXPECT_TRUE(r->newLine);
    EXPECT_TRUE(unitValue(r->unitId, "Unit_Price").isNull());
    EXPECT_TRUE(Money::fromVariant(lineValue(r->batchCode, "Cost_Price")).isZero());
}

TEST_F(BookIn, TwoPurchaseOrdersGiveTwoLines)
{
    auto a = book(goodEntry());
    goodsin::BookInEntry other = goodEntry();
    other.poNo = "8";
    // A new serial number keeps the duplicate check out of the way, so the purchase order is the
    // difference that decides the line.
    other.serialNo = "SN9";
    auto b = book(other);
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_NE(a->batchCode, b->batchCode);
}

TEST_F(BookIn, ADuplicateSerialOrBarcodeIsRefusedAndLeavesNoLine)
{
    const qint64 line = rows.stockLine({{"Manufacturer", "DELL"}, {"Model_Name", "LATITUDE"}});
    // Stored in capitals, while the entries below bring sn1 and taken in small letters: both
    // duplicate checks have to match regardless of case.
    rows.unit(line, {{"Manufacturer", "DELL"}, {"Model_Name", "LATITUDE"}, {"Serial_No", "SN1"},
                     {"Barcode_No", "TAKEN"}});
    // Counted after the set-up line is in place. A booking looks for or makes a line for its unit,
    // and this number shows that a refused one leaves no new line behind.
    const qint64 linesBefore = rows.count("stock_batch");

    auto serial = book(goodEntry());
    ASSERT_TRUE(serial.ok());
    EXPECT_EQ(int(serial->outcome), int(BookInOutcome::DuplicateSerial));

    // With the serial number changed to one nobody holds, the barcode is the clash that remains.
    // In the first attempt it was the other way round, as goodEntry() carries no barcode.
    goodsin::BookInEntry e = goodEntry();
    e.serialNo = "new";
    e.barcode = "taken";
    auto barcode = book(e);
    ASSERT_TRUE(barcode.ok());
    EXPECT_EQ(int(barcode->outcome), int(BookInOutcome::DuplicateBarcode));
    EXPECT_EQ(barcode->holder.line, line);

    EXPECT_EQ(rows.count("stock_batch"), linesBefore);
    EXPECT_EQ(rows.count("stock_items"), 1);
}

TEST_F(BookIn, AFailureInTheMiddleLeavesNothingHalfMade)
{
    // The recount comes after the unit has been written, so failing here tests the undoing of work
    // already done: line, unit and recorded barcode must all be gone. Without one transaction
    // around the whole booking, a unit could stay with no counter showing it.
    auto failingRecount = [](Database&, qint64) -> Status { return DbError::make(1, "recount failed"); };
    auto r = goodsin::bookInUnit(t.db(), admin, Right::BookingIn, goodEntry(), 0, now, failingRecount);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(rows.count("stock_batch"), 0);
    EXPECT_EQ(rows.count("stock_items"), 0);
    EXPECT_EQ(rows.count("barcode"), 0);
}

TEST_F(BookIn, AUnitForTheOpenOrderIsAllocatedToItAndNeedsTheOrderToExist)
{
    goodsin::BookInEntry e = goodEntry();
    e.poNo = "";
    // The database is new and holds no sales order, so 999 names nothing. The answer is the
    // outcome NoOrder with no unit written, not an error.
    auto none = book(e, 999);
    ASSERT_TRUE(none.ok());
    EXPECT_EQ(int(none->outcome), int(BookInOutcome::NoOrder));
    EXPECT_EQ(rows.count("stock_items"), 0);

    const qint64 order = rows.insert("sales_order", {{"Status", "Pending"}, {"Customer_No", "C1"}});
    auto r = book(e, order);
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(int(r->outcome), int(BookInOutcome::Booked));
    EXPECT_EQ(unitValue(r->unitId, "Sales_Order_No").toLongLong(), order);
    EXPECT_EQ(unitValue(r->unitId, "Allocated").toString(), "TRUE");
    // The purchase order left blank is stored as 0 on the unit, not as null.
    EXPECT_EQ(unitValue(r->unitId, "PO_No").toLongLong(), 0);
    EXPECT_EQ(lineValue(r->batchCode, "Allocated").toLongLong(), 1);
}

TEST_F(BookIn, AUserWithoutTheBookingInRightBooksToo)
{
    // The right the booking is made under is passed beside the session. The seller holds Sales and
    // not BookingIn, passes Sales, and is let through.
    auto r = goodsin::bookInUnit(t.db(), seller, Right::Sales, goodEntry(), 0, now, realRecount);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(int(r->outcome), int(BookInOutcome::Booked));
    EXPECT_EQ(rows.count("stock_items"), 1);
}

// Two workstations book the first unit of one model at the same moment: the second waits for the
// first and joins the line it made.
TEST_F(BookIn, TwoUsersBookingTheFirstUnitOfAModelMakeOneLine)
{
    // This outer transaction keeps the first booking uncommitted after book() has returned.
    // Without it the first line would already be visible to everyone, and the second booking would
    // have nothing to wait for.
    Transaction tx(t.db());
    ASSERT_TRUE(tx.ok());
    auto first = book(goodEntry());
    ASSERT_TRUE(first.ok()) << first.error().description.toStdString();

    // Filled inside the callback. Being optional, it tells a booking that did not run from one
    // that ran and failed, which the two assertions below check in that order.
    std::optional<Result<goodsin::BookInResult>> second;
    goodsin::BookInEntry other = goodEntry();
    other.serialNo = "SN2";
    ASSERT_TRUE(whileHolding(t.target(), tx, [&](Database& db) {
        second = goodsin::bookInUnit(db, admin, Right::BookingIn, other, 0, now, realRecount);
    }));

    ASSERT_TRUE(second.has_value());
    ASSERT_TRUE(second->ok()) << second->error().description.toStdString();
    EXPECT_FALSE((*second)->newLine);
    EXPECT_EQ((*second)->batchCode, first->batchCode);
    EXPECT_EQ(rows.count("stock_batch"), 1);
    EXPECT_EQ(lineValue(first->batchCode, "Quantity_available").toLongLong(), 2);
}

// Two workstations book a unit under the same new barcode at the same moment: the first books its
// unit. When both scanned the same label (the first on the Add Model window of a line, the second
// on the book-in window for another purchase order, so neither waits for the other's line), the
// second is refused in the words of a barcode in stock, naming the first's line, and leaves
// nothing behind, not even a line it made. When the first scanned a label that is the very barcode
// the second's Multi Add on another line makes, the second makes another (its line's code and the
// barcode table's next number) and adds its unit: nobody typed the barcode it was refused.
enum class Second { FinishScansIt, MultiAddMakesIt };
struct BarcodeRace {
    const char* name;
    Second second;
};

class TwoWorkstationsOneBarcode : public BookIn, public ::testing::WithParamInterface<BarcodeRace> {
protected:
    // Replaced in the test body when the first workstation uses Finish, because Finish picks or
    // makes its line itself.
    qint64 first = 0;   // the first's line
    qint64 second = 0;  // the line the second's Multi Add books onto
    QString barcode;

    void SetUp() override
    {
        // Both lines carry purchase order 5, while goodEntry() has 7. The second's Finish
        // therefore looks for a different line and meets the first on the barcode alone.
        first = rows.stockLine({{"Manufacturer", "DELL"}, {"Model_Name", "LATITUDE"}, {"PO_No", 5}});
        second = rows.stockLine({{"Manufacturer", "ACME"}, {"Model_Name", "X200"}, {"PO_No", 5}});
        // The first unit is the row 0x1000, so the second's Multi Add makes the barcode of row 0x1001.
        rows.nextKeyIs("stock_items", 0x1000);
        rows.nextKeyIs("barcode", kNextDrawn);
        // Has to come after the second line is made, because the label to collide with is built
        // from that line's code. The first unit takes row 0x1000, so the Multi Add gets 0x1001 and
        // would make exactly this barcode.
        barcode = GetParam().second == Second::FinishScansIt ? QStringLiteral("TWIN-1")
                                                              : stock::automaticBarcode(second, 0x1001);
    }
    // Set well away from the unit rows at 0x1000, so a barcode made from the barcode table's
    // number cannot be mistaken for one made from a unit's row id.
    static constexpr qint64 kNextDrawn = 0x3000;
    // Describes the model of a line for the stock rules, which take the line's code as text.
    // Inside this function t is the template and hides the fixture's database of the same name.
    static stock::UnitTemplate modelOf(qint64 line, const char* manufacturer, const char* model)
    {
        stock::UnitTemplate t;
        t.batch = QString::number(line);
        t.category = "LAPTOP";
        t.manufacturer = manufacturer;
        t.modelName = model;
        t.specification = "I5, 8GB";
        t.poNo = "5";
        t.engineer = "ANN";
        return t;
    }
    static stock::UnitEntry unitEntry()
    {
        stock::UnitEntry e;
        // Differs from the sn1 of goodEntry(). In either race one side uses this entry and the
        // other goodEntry(), so the serial numbers do not clash and the barcode is what the two
        // compete for.
        e.serialNo = "SN-A";
        e.location = "SHELF";
        e.condition = "GOOD";
        e.grade = "A";
        return e;
    }
    // The second workstation's road: the words of its refusal, "" when it booked a unit.
    QString secondBooks(Database& db)
    {
        // Multi Add has no barcode to be refused for, so a failure here is an error and its
        // description is returned. In the other race a refusal is an outcome, and its words are
        // put together from the holder the booking reports.
        if (GetParam().second == Second::MultiAddMakesIt) {
            auto r = stock::addSeveralUnits(db, admin, modelOf(second, "ACME", "X200"), unitEntry(), 1, now, {},
                                            realRecount);
            return r.ok() ? QString() : r.error().description;
        }
        goodsin::BookInEntry other = goodEntry();
        // Typed in small letters against a stored TWIN-1, so the clash must be found regardless of
        // case, also when the holder's unit was still uncommitted as the booking began.
        other.barcode = barcode.toLower();
        auto r = goodsin::bookInUnit(db, admin, Right::BookingIn, other, 0, now, realRecount);
        if (!r.ok())
            return r.error().description;
        return r->outcome == BookInOutcome::Booked ? QString() : stock::barcodeHeldMessage(r->barcode, r->holder);
    }
};

TEST_P(TwoWorkstationsOneBarcode, BookOneUnitUnderItAndTheSecondIsToldWhereItIsOrMakesAnother)
{
    Transaction tx(t.db());
    ASSERT_TRUE(tx.ok());
    const bool firstScans = GetParam().second == Second::FinishScansIt;
    // The first workstation does its work inside tx and leaves it uncommitted. It takes the road
    // that suits the race: Add Model with a scanned label against Finish, or Finish with a scanned
    // label against Multi Add.
    if (firstScans) {
        auto mine = stock::addOneUnit(t.db(), admin, modelOf(first, "DELL", "LATITUDE"), unitEntry(), barcode, now,
                                      realRecount);
        ASSERT_TRUE(mine.ok()) << mine.error().description.toStdString();
        ASSERT_EQ(int(mine->outcome), int(stock::AddOutcome::Added));
    } else {
        goodsin::BookInEntry e = goodEntry();
        e.poNo = "5";
        e.barcode = barcode;
        auto mine = book(e);
        ASSERT_TRUE(mine.ok()) << mine.error().description.toStdString();
        ASSERT_EQ(int(mine->outcome), int(BookInOutcome::Booked));
        first = mine->batchCode;
    }
    // Taken after the first workstation's work, since its Finish may itself have added a line. Any
    // rise from here on would come from the second.
    const qint64 lines = rows.count("stock_batch");

    // An empty text means that the second booked its unit, so the start value must be something
    // else, or a callback that did not run would pass for a success.
    QString refused = QStringLiteral("<not run>");
    ASSERT_TRUE(whileHolding(t.target(), tx, [&](Database& db) { refused = secondBooks(db); }));

    EXPECT_EQ(countOf("SELECT COUNT(*) FROM stock_items WHERE Barcode_No = ?", {barcode}), 1);
    EXPECT_EQ(rows.count("stock_batch"), lines);
    if (firstScans) {
        // The refusal repeats the barcode as the second user typed it, twin-1, and names the line
        // of the unit that got there first.
        EXPECT_EQ(refused,
                  QStringLiteral("The barcode %1 is already in stock on line %2.").arg(barcode.toLower()).arg(first));
        EXPECT_EQ(rows.count("stock_items"), 1);
    } else {
        EXPECT_EQ(refused, QString());
        // The Multi Add drops the barcode of row 0x1001 and builds another from the same line's
        // code and the number 0x3000 drawn from the barcode table. The unit stays on its own line.
        const QString made = stock::automaticBarcode(second, kNextDrawn);
        EXPECT_EQ(countOf("SELECT COUNT(*) FROM stock_items WHERE Barcode_No = ? AND Batch_Code = ?", {made, second}),
                  1);
        EXPECT_EQ(rows.count("stock_items"), 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Races, TwoWorkstationsOneBarcode,
                         ::testing::Values(BarcodeRace{"BothScanOneLabel", Second::FinishScansIt},
                                           BarcodeRace{"OneScansTheLabelTheOthersMultiAddMakes", Second::MultiAddMakesIt}),
                         [](const auto& info) { return std::string(info.param.name); });

// A line counted by its quantity (a multi-item line, a direct line, a bundle head) keeps no units:
// the recount passes it over, so a unit put on it would stay in stock with no counter showing it.
// A unit of its model, spec text and purchase order goes onto a line of units instead, by Finish
// and by Multiple Add alike, and that line counts it.
struct CountedLineCase {
    const char* name;
    // The columns that make the line one counted by quantity, laid over a line that otherwise
    // matches goodEntry() in all that Finish looks at.
    QVariantMap kind;
};

class UnitsBesideACountedLine : public BookIn, public ::testing::WithParamInterface<CountedLineCase> {};

TEST_P(UnitsBesideACountedLine, GoOntoALineOfUnitsThatCountsThem)
{
    // Ten in hand with no unit rows behind them, as such a line is kept. If a unit were put here,
    // or the line recounted from its units, the 10 would change.
    QVariantMap values{{"Manufacturer", "DELL"}, {"Model_Name", "LATITUDE"}, {"Model_Specification", "i5, 8GB"},
                       {"PO_No", 7}, {"Quantity_available", 10}};
    values.insert(GetParam().kind);
    const qint64 counted = rows.stockLine(values);

    auto booked = book(goodEntry());
    ASSERT_TRUE(booked.ok()) << booked.error().description.toStdString();
    ASSERT_EQ(int(booked->outcome), int(BookInOutcome::Booked));
    EXPECT_NE(booked->batchCode, counted);
    EXPECT_TRUE(booked->newLine);
    // The entry repeats the serial number just booked and is not refused for it, because Multiple
    // Add gives its units serial numbers of its own.
    auto added = goodsin::multipleAdd(t.db(), admin, goodEntry(), 3, now, {});
    ASSERT_TRUE(added.ok()) << added.error().description.toStdString();
    EXPECT_EQ(added->batchCode, booked->batchCode);

    EXPECT_EQ(countOf("SELECT count(*) FROM stock_items WHERE Batch_Code = ?", {counted}), 0);
    EXPECT_EQ(lineValue(counted, "Quantity_available").toLongLong(), 10);
    const qint64 units = booked->batchCode;
    EXPECT_EQ(lineValue(units, "Multi_Item").toString(), "FALSE");
    // One unit from Finish and three from Multiple Add. The recount that follows must arrive at
    // the same 4, which shows that the stored counter agrees with the unit rows.
    EXPECT_EQ(lineValue(units, "Quantity_available").toLongLong(), 4);
    ASSERT_TRUE(counters::checkItemQty(t.db(), units).ok());
    EXPECT_EQ(lineValue(units, "Quantity_available").toLongLong(), 4);
}

// The flag is tried as TRUE and as True, since both spellings must count as set. The bundle head
// has no such flag in its case and is known by its Bundle_No.
INSTANTIATE_TEST_SUITE_P(
    Kinds, UnitsBesideACountedLine,
    ::testing::Values(CountedLineCase{"MultiItemLine", {{"Multi_Item", "TRUE"}}},
                      CountedLineCase{"MultiItemFlagOfTheFlagBox", {{"Multi_Item", "True"}}},
                      CountedLineCase{"DirectLine", {{"Multi_Item", "TRUE"}, {"Direct", "TRUE"}, {"Location", "DIRECT"}}},
                      CountedLineCase{"BundleHead", {{"Bundle_No", 3}}}),
    [](const ::testing::TestParamInfo<CountedLineCase>& info) { return std::string(info.param.name); });

// Another workstation removes the line while a unit is being booked onto it for an order, after
// the unit is written and before the booking commits: the removal waits for the booking and then
// finds the unit on the order, as it does when nothing races.
TEST_F(BookIn, ALineRemovedWhileAUnitIsBookedOntoItForAnOrderIsRefused)
{
    const qint64 line = rows.stockLine({{"Manufacturer", "DELL"}, {"Model_Name", "LATITUDE"},
                                        {"Model_Specification", "i5, 8GB"}, {"PO_No", 7}});
    const qint64 order = rows.insert("sales_order", {{"Status", "Pending"}, {"Customer_No", "C1"}});
    std::optional<Result<goodsin::LineChange>> removed;
    // Declared outside the recount because the removal outlives it: it cannot finish until the
    // booking has committed, so joining it inside the recount would leave each waiting for the
    // other.
    std::unique_ptr<TheOther> other;
    auto removeMeanwhile = [&](Database& db, qint64 code) -> Status {
        other = std::make_unique<TheOther>(t.target(), [&](Database& theirs) {
            removed = goodsin::removeLine(theirs, admin, line, line);
        });
        // Holds the booking until the removal is really blocked. Without this the removal might
        // start after the commit, and the test would pass with no race having taken place.
        other->untilItWaits();
        return counters::checkItemQty(db, code);
    };
    auto booked = goodsin::bookInUnit(t.db(), admin, Right::BookingIn, goodEntry(), order, now, removeMeanwhile);
    // Shows that the booking reached its recount. If it was refused before that, there is no
    // second workstation to join.
    ASSERT_NE(other, nullptr);
    // The removal writes its result on its own side of the race, so it must have ended before the
    // result is read.
    other->join();

    ASSERT_TRUE(booked.ok()) << booked.error().description.toStdString();
    ASSERT_EQ(booked->batchCode, line);
    ASSERT_TRUE(removed.has_value());
    ASSERT_TRUE(removed->ok()) << removed->error().description.toStdString();
    EXPECT_EQ(int(**removed), int(goodsin::LineChange::OnOrder));
    EXPECT_EQ(lineValue(line, "Status").toString(), "Complete");
    EXPECT_EQ(unitValue(booked->unitId, "Sales_Order_No").toLongLong(), order);
    EXPECT_EQ(lineValue(line, "Allocated").toLongLong(), 1);
}

// The other way round: the line is being removed when the booking looks for it. The booking waits
// for the removal and puts its unit on a new line, not on the removed one.
TEST_F(BookIn, AUnitBookedWhileItsLineIsBeingRemovedGoesOntoANewLine)
{
    const qint64 line = rows.stockLine({{"Manufacturer", "DELL"}, {"Model_Name", "LATITUDE"},
                                        {"Model_Specification", "i5, 8GB"}, {"PO_No", 7}});
    const qint64 order = rows.insert("sales_order", {{"Status", "Pending"}, {"Customer_No", "C1"}});
    Transaction tx(t.db());
    ASSERT_TRUE(tx.ok());
    // Done inside tx and not yet committed: the line is marked Deleted for this connection, while
    // the booking on the other one has to wait to learn whether that holds.
    auto removed = goodsin::removeLine(t.db(), admin, line, line);
    ASSERT_TRUE(removed.ok());
    ASSERT_EQ(int(*removed), int(goodsin::LineChange::Done));

    std::optional<Result<goodsin::BookInResult>> booked;
    ASSERT_TRUE(whileHolding(t.target(), tx, [&](Database& db) {
        booked = goodsin::bookInUnit(db, admin, Right::BookingIn, goodEntry(), order, now, realRecount);
    }));

    ASSERT_TRUE(booked.has_value());
    ASSERT_TRUE(booked->ok()) << booked->error().description.toStdString();
    EXPECT_NE((*booked)->batchCode, line);
    EXPECT_TRUE((*booked)->newLine);
    EXPECT_EQ(lineValue(line, "Status").toString(), "Deleted");
    // The removed line must hold no unit at all, since a unit booked onto it would belong to a
    // line that later bookings pass over.
    EXPECT_EQ(countOf("SELECT count(*) FROM stock_items WHERE Batch_Code = ?", {line}), 0);
    EXPECT_EQ(lineValue((*booked)->batchCode, "Allocated").toLongLong(), 1);
}

// ---------------------------------------------------------------- Multiple Add

TEST_F(BookIn, MultipleAddRaisesAnExistingLineAndNumbersTheUnitsAfterIt)
{
    // PO_No is 3 here and 7 in the entry, yet the units join this line: unlike Finish, Multiple
    // Add does not tell lines apart by purchase order.
    const qint64 line = rows.stockLine({{"Manufacturer", "DELL"}, {"Model_Name", "LATITUDE"},
                                        {"Model_Specification", "i5, 8GB"}, {"PO_No", 3},
                                        {"Quantity_available", 5}, {"Cost_Price", "12.50"}, {"Sales_Price", 0}});
    // Ends as the id of the last of the five units already there, so the query below can pick out
    // the three new ones by a higher id.
    qint64 lastUnit = 0;
    for (int i = 0; i < 5; ++i)
        lastUnit = rows.unit(line);
    goodsin::BookInEntry e = goodEntry();
    e.manufacturer = "dell";
    e.model = "latitude";
    QList<int> steps;
    // Packs each progress call into one number, the unit's place times ten plus the total. Three
    // units give 13, 23 and 33, so a missing, repeated or misplaced call would show.
    auto r = goodsin::multipleAdd(t.db(), admin, e, 3, now, [&](int k, int n) { steps << k * 10 + n; });
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    EXPECT_EQ(r->batchCode, line);
    EXPECT_FALSE(r->newLine);
    EXPECT_EQ(steps, (QList<int>{13, 23, 33}));
    const QString code = QString::number(line);
    // The line is raised before the units are numbered: 5 in hand plus 3 makes 8, and numbering
    // goes on from there with 9, 10 and 11.
    EXPECT_EQ(r->serialNumbers, (QStringList{"LATITUDE" + code + "9", "LATITUDE" + code + "10",
                                             "LATITUDE" + code + "11"}));
    EXPECT_EQ(lineValue(line, "Quantity_available").toLongLong(), 8);
    auto units = t->selectRaw("SELECT Unit_Price, Sales_Price, Barcode_No, Multi_Item FROM stock_items "
                              "WHERE Batch_Code = ? AND id > ? ORDER BY id",
                              {line, lastUnit});
    ASSERT_EQ(units->size(), 3);
    // The new units take their prices from the line, not from the entry. The line's cost of 12.50
    // is used although 100 was typed, and its selling price of 0 becomes null although 12.50 was
    // typed.
    EXPECT_EQ(Money::fromVariant(units->rows[0][0]), *Money::parse("12.5", QLocale::c()));
    EXPECT_TRUE(units->rows[0][1].isNull());
    EXPECT_EQ(units->rows[1][2].toString(), r->barcodes[1]);
    EXPECT_EQ(units->rows[2][3].toString(), "FALSE");
    EXPECT_EQ(countOf("SELECT count(*) FROM barcode"), 3);
}

TEST_F(BookIn, MultipleAddMakesANewLineWithTheQuantityWhereTheConditionSays)
{
    goodsin::BookInEntry e = goodEntry();
    // The condition decides which counter of the new line takes the quantity: FAULTY puts both
    // units under Faulty and leaves Quantity_available at 0.
    e.condition = "FAULTY";
    auto r = goodsin::multipleAdd(t.db(), admin, e, 2, now, {});
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r->newLine);
    EXPECT_EQ(lineValue(r->batchCode, "Faulty").toLongLong(), 2);
    EXPECT_EQ(lineValue(r->batchCode, "Quantity_available").toLongLong(), 0);
    EXPECT_EQ(lineValue(r->batchCode, "Status").toString(), "Complete");
    // The entry has a cost of 100 and a selling price of 12.50, but units made with a new line by
    // Multiple Add carry neither.
    auto prices = t->selectRaw("SELECT count(*) FROM stock_items WHERE Unit_Price IS NULL AND Sales_Price IS NULL");
    EXPECT_EQ(prices->rows[0][0].toLongLong(), 2);
}

TEST_F(BookIn, MultipleAddIsForAdministratorsAndAQuantityOfAtLeastOne)
{
    // Holds the booking-in right but is no administrator. Both refusals, this one and the quantity
    // of 0, come back as an ok result with no serial numbers, so a caller has to look at the list
    // and not at ok() alone.
    Session booker{0, "BOOKER", "BO", false};
    booker.bookingInRight = true;
    EXPECT_TRUE(goodsin::multipleAdd(t.db(), booker, goodEntry(), 2, now, {})->serialNumbers.isEmpty());
    EXPECT_TRUE(goodsin::multipleAdd(t.db(), admin, goodEntry(), 0, now, {})->serialNumbers.isEmpty());
    EXPECT_EQ(rows.count("stock_batch"), 0);
}

// Texts typed with white space at an end (a blank left after typing, a tab, a line break in the
// specification box). Multiple Add writes the line and its units with the texts trimmed, as Finish
// does, so a second Multiple Add of the same texts joins that line, and the stock browser's
// filters list the texts and find the line by them.
struct TypedTextsCase {
    const char* name;
    const char* manufacturer;
    const char* model;
    const char* specification;
};
// GoogleTest finds this by its name and signature and prints the case's name in its messages in
// place of the raw bytes of the struct.
void PrintTo(const TypedTextsCase& c, std::ostream* os) { *os << c.name; }

class MultipleAddOfTypedTexts : public BookIn, public ::testing::WithParamInterface<TypedTextsCase> {
protected:
    goodsin::BookInEntry typed()
    {
        goodsin::BookInEntry e = goodEntry();
        e.manufacturer = QString::fromUtf8(GetParam().manufacturer);
        e.model = QString::fromUtf8(GetParam().model);
        e.specification = QString::fromUtf8(GetParam().specification);
        return e;
    }
    // The lines the filter of `column` finds by `value`, as the stock window searches.
    QList<qint64> filtered(stock::FilterColumn column, const QString& value)
    {
        // The first column of a search row is the line's code. A search that fails yields an empty
        // list, which cannot equal the one line expected, so the failure still shows in the test.
        auto r = stock::runSearch(t.db(), stock::filterSearch(stock::SearchClass::Full, false, "LAPTOP", column, value));
        QList<qint64> lines;
        if (r)
            for (const auto& row : r->rows)
                lines << row[0].toLongLong();
        return lines;
    }
};

TEST_P(MultipleAddOfTypedTexts, WritesThemTrimmedSoTheNextOneJoinsTheLineAndTheFiltersFindIt)
{
    auto first = goodsin::multipleAdd(t.db(), admin, typed(), 2, now, {});
    ASSERT_TRUE(first.ok()) << first.error().description.toStdString();
    auto second = goodsin::multipleAdd(t.db(), admin, typed(), 2, now, {});
    ASSERT_TRUE(second.ok()) << second.error().description.toStdString();

    const qint64 line = first->batchCode;
    EXPECT_FALSE(second->newLine);
    EXPECT_EQ(second->batchCode, line);
    EXPECT_EQ(rows.count("stock_batch"), 1);
    auto stored = t->selectRaw("SELECT Manufacturer, Model_Name, Model_Specification FROM stock_batch");
    ASSERT_EQ(stored->size(), 1);
    EXPECT_EQ(stored->rows[0][0].toString() + "|" + stored->rows[0][1].toString() + "|" + stored->rows[0][2].toString(),
              "DELL|LATITUDE|i5, 8GB");
    // A unit keeps the specification in the column Specification, the line in Model_Specification.
    // Both copies must be trimmed, so all four units are matched here by their exact texts.
    EXPECT_EQ(countOf("SELECT count(*) FROM stock_items WHERE Batch_Code = ? AND Manufacturer = 'DELL' "
                      "AND Model_Name = 'LATITUDE' AND Specification = 'i5, 8GB'",
                      {line}),
              4);
    EXPECT_EQ(lineValue(line, "Quantity_available").toLongLong(), 4);
    // The second call raises the line from 2 to 4 before it numbers its units, so its first serial
    // number ends in 5.
    EXPECT_EQ(second->serialNumbers.first(), "LATITUDE" + QString::number(line) + "5");

    // The filter must offer a single DELL. An untrimmed text stored beside it would appear as
    // another entry that looks the same to the user.
    auto manufacturers = stock::manufacturerFilter(t.db(), false, "LAPTOP");
    ASSERT_TRUE(manufacturers.ok());
    EXPECT_EQ(*manufacturers, QStringList{"DELL"});
    EXPECT_EQ(filtered(stock::FilterColumn::Manufacturer, "DELL"), QList<qint64>{line});
    EXPECT_EQ(filtered(stock::FilterColumn::ModelName, "LATITUDE"), QList<qint64>{line});
    EXPECT_EQ(filtered(stock::FilterColumn::ModelSpecification, "i5, 8GB"), QList<qint64>{line});
}

// The cases put white space after, before and on differing sides of the texts. The last also shows
// that manufacturer and model are put into capitals, while the i of the specification stays small.
INSTANTIATE_TEST_SUITE_P(Texts, MultipleAddOfTypedTexts,
                         ::testing::Values(TypedTextsCase{"ABlankAfterEach", "DELL ", "LATITUDE ", "i5, 8GB "},
                                           TypedTextsCase{"BlanksBefore", "  DELL", " LATITUDE", " i5, 8GB"},
                                           TypedTextsCase{"TabsAndALineBreak", "DELL\t", "\tLATITUDE", "i5, 8GB\r\n"},
                                           TypedTextsCase{"LowerCaseAndABlank", "dell ", "latitude ", "i5, 8GB "}),
                         [](const auto& info) { return std::string(info.param.name); });

// A line written with a blank after its texts before Multiple Add trimmed them stays as it is:
// Multiple Add of the same texts makes a trimmed line beside it, which the filters find.
TEST_F(BookIn, MultipleAddLeavesALineStoredWithATrailingBlankAsItIs)
{
    // Stored directly with the blanks, past the rules that would trim them. The entry below has
    // the very same texts, but they are trimmed before the line is looked for, so DELL does not
    // match the stored text with its blank.
    const qint64 old = rows.stockLine({{"Category", "LAPTOP"}, {"Manufacturer", "DELL "}, {"Model_Name", "LATITUDE "},
                                       {"Model_Specification", "i5, 8GB "}, {"Quantity_available", 2}});
    goodsin::BookInEntry e = goodEntry();
    e.manufacturer = "DELL ";
    e.model = "LATITUDE ";
    e.specification = "i5, 8GB ";
    auto r = goodsin::multipleAdd(t.db(), admin, e, 2, now, {});
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    EXPECT_TRUE(r->newLine);
    EXPECT_NE(r->batchCode, old);
    EXPECT_EQ(lineValue(old, "Manufacturer").toString(), "DELL ");
    EXPECT_EQ(lineValue(old, "Model_Specification").toString(), "i5, 8GB ");
    // The old line keeps its count of 2: the two new units belong to the trimmed line alone.
    EXPECT_EQ(lineValue(old, "Quantity_available").toLongLong(), 2);
    EXPECT_EQ(lineValue(r->batchCode, "Manufacturer").toString(), "DELL");
}

}  // namespace
