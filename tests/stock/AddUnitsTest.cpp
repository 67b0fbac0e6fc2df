// Adding one unit and several units to a line: the checks, the rows written, the barcodes,
// duplicates refused, the line recounted, and a failure leaving nothing behind.
#include "stock/rules/AddUnits.h"
#include "stock/rules/StockCounters.h"
#include "support/Rows.h"
#include "support/TestDatabase.h"
#include "support/LocaleText.h"

#include <gtest/gtest.h>

namespace {

using stock::AddOutcome;

// The one clock value handed to the add calls, so Entry_Date can be compared exactly instead of
// against the moment the test ran.
const QDateTime kNow(QDate(2026, 4, 1), QTime(14, 30, 5));

// Fits counters::checkItemQty to the recount parameter of the add functions. With it the stored
// counters really change, so a test can read the new quantity back from the line.
Status realRecount(Database& db, qint64 code) { return counters::checkItemQty(db, code); }
// Reads and writes nothing and reports an error, so an add that is otherwise in order fails for
// this reason alone. The row counts taken afterwards then show whether earlier writes were undone.
Status failingRecount(Database&, qint64) { return DbError::make(5, QStringLiteral("recount failed")); }

class AddUnits : public ::testing::Test, public EnglishUser {
protected:
    TestDatabase t;
    // Built from t.db(), so t has to stay declared above it: members are initialised in the order
    // of their declaration.
    Rows rows{t.db()};
    Session booking{0, "BOB", "BO", false};
    qint64 line = 0;

    void SetUp() override
    {
        // This right is what the refused session of SALLY is not given; without it the adds here
        // would be answered NotPermitted.
        booking.bookingInRight = true;
        // Purchase order 5 is also the one tpl() names. Tests that want a new line change the
        // template's order to an empty one or to 77, so changing it here alters which line the
        // runs of several units find.
        line = rows.stockLine({{"Model_Name", "X200"}, {"Manufacturer", "ACME"}, {"PO_No", 5}});
    }

    // The manufacturer and model are in small letters and the specification has blanks around it,
    // while a single add is expected to store ACME, X200 and "I5, 8GB". Tests of several units
    // that must meet the existing line set the two names in capitals first.
    stock::UnitTemplate tpl()
    {
        stock::UnitTemplate u;
        u.batch = QString::number(line);
        u.category = "LAPTOP";
        u.manufacturer = "acme";
        u.modelName = "x200";
        u.specification = " I5, 8GB ";
        // A unit is expected to store SUPPLIER, the first eight of these nine characters, while a
        // newly made line keeps the full SUPPLIER1.
        u.supplier = "SUPPLIER1";
        u.poNo = "5";
        u.engineer = "BOB";
        u.cost = "100.00";
        u.sales = "150.00";
        return u;
    }
    // The serial matters to addOneUnit only; a run of several units is expected to make up its
    // own. The blanks around the location tell the two roads apart: the single add stores "shelf
    // 2", the run keeps " shelf 2 ".
    static stock::UnitEntry entry(const QString& serial = "sn-1")
    {
        stock::UnitEntry e;
        e.serialNo = serial;
        e.location = " shelf 2 ";
        e.condition = "GOOD";
        e.grade = "A";
        return e;
    }
    QVariant unitValue(qint64 id, const char* column) { return rows.valueOf("stock_items", "id", id, column); }
    // Reads the stored counter, not the number of unit rows, so it shows whether a recount took
    // place. A null counter reads as 0, which is what QVariant::toLongLong gives for it.
    qint64 available(qint64 code)
    {
        return rows.valueOf("stock_batch", "Batch_Code", code, "Quantity_available").toLongLong();
    }
};

// ---------------------------------------------------------------- one unit

struct EntryCase {
    const char* name;
    // Applied to an entry that already has all four checked fields, so a case states only what it
    // takes away.
    std::function<void(stock::UnitEntry&)> change;
    stock::AddUnitCheck check;
    const char* message;
};

class AddUnitChecks : public ::testing::TestWithParam<EntryCase> {};

TEST_P(AddUnitChecks, TheFirstFailingCheckIsAnswered)
{
    stock::UnitEntry e;
    // One letter in each checked field is enough to pass; AllGiven changes nothing and expects Ok
    // with an empty message.
    e.serialNo = "S";
    e.location = "L";
    e.condition = "C";
    e.grade = "G";
    GetParam().change(e);
    const stock::AddUnitCheck c = stock::checkAddUnit(e);
    // Compared as int because a scoped enum has no stream output, and a failure then prints
    // readable numbers.
    EXPECT_EQ(int(c), int(GetParam().check));
    EXPECT_EQ(stock::addUnitMessage(c), QString::fromUtf8(GetParam().message));
}

// SerialAndLocationEmpty breaks two fields and expects the serial's message, which fixes the order
// of the checks. The case with U+200B, U+FEFF and U+2060 needs more than QString::trimmed, since
// Qt does not count these marks as spaces and would leave them in place.
INSTANTIATE_TEST_SUITE_P(
    Table, AddUnitChecks,
    ::testing::Values(EntryCase{"AllGiven", [](stock::UnitEntry&) {}, stock::AddUnitCheck::Ok, ""},
                      EntryCase{"SerialAndLocationEmpty",
                                [](stock::UnitEntry& e) {
                                    e.serialNo.clear();
                                    e.location.clear();
                                },
                                stock::AddUnitCheck::SerialNo, "Serial No cannot be empty!"},
                      EntryCase{"SerialOfBlanks", [](stock::UnitEntry& e) { e.serialNo = "   "; },
                                stock::AddUnitCheck::SerialNo, "Serial No cannot be empty!"},
                      EntryCase{"SerialOfMarksThatShowAsNothing",
                                [](stock::UnitEntry& e) { e.serialNo = QString::fromUtf16(u"\u200B\uFEFF\u2060"); },
                                stock::AddUnitCheck::SerialNo, "Serial No cannot be empty!"},
                      EntryCase{"Location", [](stock::UnitEntry& e) { e.location.clear(); },
                                stock::AddUnitCheck::Location, "Location cannot be empty!"},
                      EntryCase{"Condition", [](stock::UnitEntry& e) { e.condition.clear(); },
                                stock::AddUnitCheck::Condition, "Condition cannot be empty!"},
                      EntryCase{"Grade", [](stock::UnitEntry& e) { e.grade.clear(); }, stock::AddUnitCheck::Grade,
                                "Grade cannot be empty!"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AddUnits, OneUnitIsWrittenWithItsAutomaticBarcodeAndCounted)
{
    // The quote inside the serial must arrive in the column as an ordinary character, while the
    // blanks go and the letters become capitals: " sn'1 " is stored as SN'1.
    stock::UnitEntry e = entry(" sn'1 ");
    e.faultReport = " cracked lid ";
    // The array counts from 0 and the columns from 1, so extras[2] is expected in Extra3. An extra
    // left empty is stored as null, as Extra1 shows.
    e.extras[2] = " hdd-9 ";
    stock::UnitTemplate u = tpl();
    u.stockCode = " SC-4 ";
    // The empty barcode argument asks for an automatic one; a text there is kept as the unit's
    // barcode.
    auto r = stock::addOneUnit(t.db(), booking, u, e, QString(), kNow, realRecount);
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    ASSERT_EQ(int(r->outcome), int(AddOutcome::Added));
    const qint64 id = r->unitId;
    EXPECT_EQ(r->barcode, stock::automaticBarcode(line, id));
    EXPECT_EQ(unitValue(id, "Barcode_No").toString(), QString::number(line) + "-" + QString::number(id, 16).toUpper());
    EXPECT_EQ(unitValue(id, "Manufacturer").toString(), "ACME");
    EXPECT_EQ(unitValue(id, "Model_Name").toString(), "X200");
    EXPECT_EQ(unitValue(id, "Serial_No").toString(), "SN'1");
    EXPECT_EQ(unitValue(id, "Specification").toString(), "I5, 8GB");
    EXPECT_EQ(unitValue(id, "Stock_Code").toString(), "SC-4");
    EXPECT_EQ(unitValue(id, "Location").toString(), "shelf 2");
    EXPECT_EQ(unitValue(id, "Fault_Report").toString(), "CRACKED LID");
    // Follows from the fault report having text; a report of blanks gives FALSE in the next test.
    EXPECT_EQ(unitValue(id, "Cosmetic_Damage").toString(), "TRUE");
    EXPECT_EQ(unitValue(id, "Supplier_No").toString(), "SUPPLIER");
    EXPECT_EQ(unitValue(id, "PO_No").toLongLong(), 5);
    // Compared as Money, so that 150 and 150.00 count as the same price however the database hands
    // the number back.
    EXPECT_EQ(Money::fromVariant(unitValue(id, "Sales_Price")), Money::fromInt(150));
    EXPECT_EQ(unitValue(id, "Status").toString(), "In Stock");
    EXPECT_EQ(unitValue(id, "Allocated").toString(), "FALSE");
    EXPECT_EQ(unitValue(id, "Multi_Item").toString(), "FALSE");
    EXPECT_EQ(unitValue(id, "Quantity").toLongLong(), 1);
    EXPECT_EQ(unitValue(id, "Extra3").toString(), "hdd-9");
    EXPECT_TRUE(unitValue(id, "Extra1").isNull());
    EXPECT_EQ(sqlvalue::toDateTime(unitValue(id, "Entry_Date")), kNow);
    EXPECT_EQ(available(line), 1);
}

TEST_F(AddUnits, AScannedBarcodeIsKeptAndAReportOfBlanksWritesNoReport)
{
    stock::UnitEntry e = entry();
    e.faultReport = "   ";
    auto r = stock::addOneUnit(t.db(), booking, tpl(), e, "SCAN-77", kNow, realRecount);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->barcode, "SCAN-77");
    EXPECT_EQ(unitValue(r->unitId, "Barcode_No").toString(), "SCAN-77");
    // Blanks count as no report at all: the column is null, not an empty text, and the damage flag
    // goes with it.
    EXPECT_TRUE(unitValue(r->unitId, "Fault_Report").isNull());
    EXPECT_EQ(unitValue(r->unitId, "Cosmetic_Damage").toString(), "FALSE");
}

TEST_F(AddUnits, ASerialInStockOnTheSameLineIsRefusedElsewhereItIsNot)
{
    // Three units set the limits of the rule: one in stock on this line, one in stock on another
    // line, one released from this line. Only the first may block its serial.
    rows.unit(line, {{"Serial_No", "DUP-1"}});
    const qint64 otherLine = rows.stockLine();
    rows.unit(otherLine, {{"Serial_No", "ELSEWHERE"}});
    rows.releasedUnit(line, {{"Serial_No", "GONE"}});

    // Blanks around the serial and its letter case make no difference, so " dup-1 " meets the
    // stored DUP-1.
    EXPECT_TRUE(*stock::serialInLine(t.db(), line, " dup-1 "));
    auto r = stock::addOneUnit(t.db(), booking, tpl(), entry(" dup-1 "), QString(), kNow, realRecount);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(int(r->outcome), int(AddOutcome::DuplicateSerial));
    // DUP-1 and ELSEWHERE are the two rows; the released unit is not kept in stock_items, and the
    // refused one must not add a third.
    EXPECT_EQ(rows.count("stock_items"), 2);

    EXPECT_EQ(int(stock::addOneUnit(t.db(), booking, tpl(), entry("ELSEWHERE"), QString(), kNow, realRecount)->outcome),
              int(AddOutcome::Added));
    EXPECT_EQ(int(stock::addOneUnit(t.db(), booking, tpl(), entry("GONE"), QString(), kNow, realRecount)->outcome),
              int(AddOutcome::Added));
}

TEST_F(AddUnits, ABarcodeInStockOrReleasedIsRefusedSayingWhereItsUnitIs)
{
    const qint64 otherLine = rows.stockLine();
    rows.unit(otherLine, {{"Barcode_No", "TAKEN"}});
    rows.releasedUnit(otherLine, {{"Barcode_No", "LOST-ONE"}});

    // Unlike a serial, a barcode is refused even when its holder is on another line. The small
    // letters still meet the stored TAKEN, and the message repeats the code as it was typed.
    auto r = stock::addOneUnit(t.db(), booking, tpl(), entry(), "taken", kNow, realRecount);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(int(r->outcome), int(AddOutcome::DuplicateBarcode));
    EXPECT_EQ(r->holder.line, otherLine);
    EXPECT_EQ(stock::barcodeHeldMessage(r->barcode, r->holder),
              QStringLiteral("The barcode taken is already in stock on line %1.").arg(otherLine));
    EXPECT_EQ(rows.count("stock_items"), 1);
    EXPECT_EQ(available(line), 0);

    // A released holder blocks the barcode as well, though it has no row in stock_items, and the
    // message points to Restock instead of naming a line.
    r = stock::addOneUnit(t.db(), booking, tpl(), entry(), "LOST-ONE", kNow, realRecount);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(int(r->outcome), int(AddOutcome::DuplicateBarcode));
    EXPECT_EQ(stock::barcodeHeldMessage(r->barcode, r->holder),
              "LOST-ONE was released from stock with no sale: the Restock on its unit card takes it back into stock.");
    EXPECT_EQ(rows.count("stock_items"), 1);
}

TEST_F(AddUnits, AFailureAfterTheInsertLeavesNoUnitAndALabelThatIsNoNumberWritesNothing)
{
    // Nothing but the recount can fail here, so an empty stock_items means the insert and the
    // recount stand or fall together.
    auto r = stock::addOneUnit(t.db(), booking, tpl(), entry(), QString(), kNow, failingRecount);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(rows.count("stock_items"), 0);

    stock::UnitTemplate u = tpl();
    // Begins with a digit but is no number as a whole. The add must answer an error rather than
    // read the leading 5, and no row may appear.
    u.poNo = "5 OR 1=1";
    r = stock::addOneUnit(t.db(), booking, u, entry(), QString(), kNow, realRecount);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().number, 13);
    EXPECT_EQ(rows.count("stock_items"), 0);
}

TEST_F(AddUnits, AUserWithoutTheRightAddsNothing)
{
    Session sales{0, "SALLY", "SA", false};
    auto r = stock::addOneUnit(t.db(), sales, tpl(), entry(), QString(), kNow, realRecount);
    // A refusal is not an error: the result is ok and the outcome tells what happened. A caller
    // that looks at ok() alone would take a refused unit for an added one.
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(int(r->outcome), int(AddOutcome::NotPermitted));
    auto m = stock::addSeveralUnits(t.db(), sales, tpl(), entry(), 3, kNow, nullptr, realRecount);
    ASSERT_TRUE(m.ok());
    EXPECT_TRUE(m->unitIds.isEmpty());
    EXPECT_EQ(rows.count("stock_items"), 0);
}

// The line the window was opened on is, by the time Add writes, no line of units: another
// workstation made it a multi-item line, a bundle head's number was given to it, it was removed, or
// its row was deleted. The rule reads the line as it takes it and refuses before anything is
// written, saying what the line is.
struct ChangedLineCase {
    const char* name;
    const char* change;  // what the other workstation did to the line (its code bound)
    stock::LineKind kind;
};
// GoogleTest finds this through the namespace of its argument and prints the case's name in
// failures instead of the raw bytes of the struct. It has to stay in the same namespace as
// ChangedLineCase.
void PrintTo(const ChangedLineCase& c, std::ostream* os) { *os << c.name; }

// AddUnits already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class AddOntoALineChangedMeanwhile : public AddUnits, public ::testing::WithParamInterface<ChangedLineCase> {};

TEST_P(AddOntoALineChangedMeanwhile, IsRefusedSayingWhatTheLineIsAndWritesNothing)
{
    // Runs after SetUp has made the line and before the add, which puts the change between opening
    // the window and writing. The template still names the line by its old code.
    ASSERT_TRUE(t->selectRaw(QString::fromLatin1(GetParam().change), {line}).ok());
    auto r = stock::addOneUnit(t.db(), booking, tpl(), entry(), QString(), kNow, realRecount);
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    EXPECT_EQ(int(r->outcome), int(AddOutcome::NotALineOfUnits));
    EXPECT_EQ(int(r->lineKind), int(GetParam().kind));
    EXPECT_EQ(rows.count("stock_items"), 0);
}

// A line with a bundle number is answered just like a multi-item line, as CountedByQuantity.
// Removed and Gone differ in the row: the first still has one, marked Deleted, the second has
// none.
INSTANTIATE_TEST_SUITE_P(
    Lines, AddOntoALineChangedMeanwhile,
    ::testing::Values(
        ChangedLineCase{"MadeAMultiItemLine", "UPDATE stock_batch SET Multi_Item = 'True' WHERE Batch_Code = ?",
                        stock::LineKind::CountedByQuantity},
        ChangedLineCase{"MadeABundleHead", "UPDATE stock_batch SET Bundle_No = 4 WHERE Batch_Code = ?",
                        stock::LineKind::CountedByQuantity},
        ChangedLineCase{"Removed", "UPDATE stock_batch SET Status = 'Deleted' WHERE Batch_Code = ?",
                        stock::LineKind::Removed},
        ChangedLineCase{"Gone", "DELETE FROM stock_batch WHERE Batch_Code = ?", stock::LineKind::Gone}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- several units

struct QuantityCase {
    const char* name;
    const char* answer;
    // Without a value and without an error it means that no quantity was given, as for the empty
    // answer. In the error cases it is not compared, because the test returns before that.
    std::optional<int> quantity;
    qint64 error;  // 0: no error
};

class MultiAddQuantity : public ::testing::TestWithParam<QuantityCase> {};

TEST_P(MultiAddQuantity, ReadsTheAnswerAsAWholeNumber)
{
    const auto r = stock::multiAddQuantity(QString::fromUtf8(GetParam().answer));
    if (GetParam().error) {
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().number, GetParam().error);
        return;
    }
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(*r, GetParam().quantity);
}

// Halves go to the even neighbour: 2.5 gives 2 where rounding up would give 3, and 3.5 gives 4. A
// negative answer comes back as it is, so a value in the result is not yet a usable count. Text
// and a number that is too large are told apart by their error numbers.
INSTANTIATE_TEST_SUITE_P(Table, MultiAddQuantity,
                         ::testing::Values(QuantityCase{"Whole", "2", 2, 0},
                                           QuantityCase{"HalfToEvenDown", "2.5", 2, 0},
                                           QuantityCase{"HalfToEvenUp", "3.5", 4, 0},
                                           QuantityCase{"Negative", "-1", -1, 0},
                                           QuantityCase{"Empty", "", std::nullopt, 0},
                                           QuantityCase{"Text", "two", std::nullopt, 13},
                                           QuantityCase{"TooMany", "40000", std::nullopt, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AddUnits, SeveralUnitsGoOntoTheMatchingLineWithMadeUpSerialsAndTheLineIsRecounted)
{
    for (int i = 0; i < 3; ++i)
        rows.unit(line);
    // Brings the stored counter to 3 before the run, and the made-up serials are expected to go on
    // from there.
    ASSERT_TRUE(counters::checkItemQty(t.db(), line).ok());
    ASSERT_EQ(available(line), 3);

    QVector<QPair<int, int>> progress;
    stock::UnitEntry e = entry();
    // The word "none" is treated like an empty report: the checks below expect a null Fault_Report
    // and no cosmetic damage.
    e.faultReport = "none";
    stock::UnitTemplate u = tpl();
    u.manufacturer = "ACME";
    u.modelName = "X200";
    // The callback gets the running unit and the total, counted from 1, so two units report (1, 2)
    // and then (2, 2).
    auto r = stock::addSeveralUnits(t.db(), booking, u, e, 2, kNow,
                                    [&](int k, int n) { progress.append({k, n}); }, realRecount);
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    EXPECT_EQ(r->batchCode, line);
    EXPECT_FALSE(r->newLine);
    const QString code = QString::number(line);
    EXPECT_EQ(r->serialNumbers, (QStringList{"X200" + code + "4", "X200" + code + "5"}));
    EXPECT_EQ(progress, (QVector<QPair<int, int>>{{1, 2}, {2, 2}}));
    EXPECT_EQ(available(line), 5);
    for (qint64 id : r->unitIds) {
        // Each barcode is built from the unit's own id, so units of one run differ although they
        // share the template and the entry.
        EXPECT_EQ(unitValue(id, "Barcode_No").toString(), stock::automaticBarcode(line, id));
        EXPECT_TRUE(unitValue(id, "Fault_Report").isNull());
        EXPECT_EQ(unitValue(id, "Cosmetic_Damage").toString(), "FALSE");
        // The blanks are still there: a run of several units stores the location as given, where a
        // single add trims it.
        EXPECT_EQ(unitValue(id, "Location").toString(), " shelf 2 ");
        EXPECT_EQ(unitValue(id, "Multi_Item").toString(), "FALSE");
    }
}

TEST_F(AddUnits, AFaultyConditionCountsFromTheLinesFaultyUnits)
{
    rows.unit(line, {{"Condition", "FAULTY"}});
    ASSERT_TRUE(counters::checkItemQty(t.db(), line).ok());
    stock::UnitTemplate u = tpl();
    u.manufacturer = "ACME";
    u.modelName = "X200";
    stock::UnitEntry e = entry();
    // Blanks and small letters must still be recognised as FAULTY, or the unit would be numbered
    // and counted among the good ones.
    e.condition = " faulty ";
    // The progress callback may be null.
    auto r = stock::addSeveralUnits(t.db(), booking, u, e, 1, kNow, nullptr, realRecount);
    ASSERT_TRUE(r.ok());
    // One faulty unit is there already, so the new one is number 2. Numbering from the available
    // quantity would give 1, as a faulty unit is not part of it.
    EXPECT_EQ(r->serialNumbers, QStringList{"X200" + QString::number(line) + "2"});
    EXPECT_EQ(rows.valueOf("stock_batch", "Batch_Code", line, "Faulty").toLongLong(), 2);
}

TEST_F(AddUnits, NoMatchingLineMakesANewPendingLineOfUnits)
{
    stock::UnitTemplate u = tpl();
    u.manufacturer = "ACME";
    u.modelName = "X200";
    u.poNo = "";  // the existing line has purchase order 5
    auto r = stock::addSeveralUnits(t.db(), booking, u, entry(), 2, kNow, nullptr, realRecount);
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    EXPECT_TRUE(r->newLine);
    EXPECT_NE(r->batchCode, line);
    auto l = t->selectRaw("SELECT Status, Multi_Item, Direct, Reorder, Quantity_available, Cost_Price, Supplier, "
                          "Batch_Code, id FROM stock_batch WHERE Batch_Code = ?",
                          {r->batchCode});
    ASSERT_EQ(l->size(), 1);
    EXPECT_EQ(l->rows[0][0].toString(), "Pending");
    EXPECT_EQ(l->rows[0][1].toString(), "FALSE");
    EXPECT_EQ(l->rows[0][2].toString(), "FALSE");
    EXPECT_EQ(l->rows[0][3].toString(), "FALSE");
    // The recount runs on the new line too, so both units show in its quantity at once.
    EXPECT_EQ(l->rows[0][4].toLongLong(), 2);
    EXPECT_EQ(Money::fromVariant(l->rows[0][5]), Money::fromInt(100));
    EXPECT_EQ(l->rows[0][6].toString(), "SUPPLIER1");
    // A new line's code is its own row id.
    EXPECT_EQ(l->rows[0][7].toLongLong(), l->rows[0][8].toLongLong());
    // The new line had no units, so its numbering starts at 1 whatever the old line holds.
    EXPECT_EQ(r->serialNumbers.first(), "X200" + QString::number(r->batchCode) + "1");

    // A second run on the new line's code, without purchase order, finds that line.
    u.batch = QString::number(r->batchCode);
    auto again = stock::addSeveralUnits(t.db(), booking, u, entry(), 1, kNow, nullptr, realRecount);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->batchCode, r->batchCode);
    EXPECT_FALSE(again->newLine);
}

TEST_F(AddUnits, AFailingRunOfSeveralUnitsLeavesNothing)
{
    stock::UnitTemplate u = tpl();
    // No line has this purchase order, so the run has to make a line as well as units before it
    // can finish.
    u.poNo = "77";
    auto r = stock::addSeveralUnits(t.db(), booking, u, entry(), 3, kNow, nullptr, failingRecount);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(rows.count("stock_items"), 0);
    // Only the fixture's line remains: the line made for the run is undone together with its
    // units.
    EXPECT_EQ(rows.count("stock_batch"), 1);
}

}  // namespace
