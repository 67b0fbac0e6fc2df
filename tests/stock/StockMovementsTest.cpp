/*
 * Exercises moving a unit between stock_items and released_items, with the invoice_items row a
 * release may add, by running the real moves against a test database. A test seeds a stock line
 * and its units, calls releaseNow or returnNow, then reads the tables back with plain SQL. A
 * release and a return take the id of the row to move, not its barcode, because several rows may
 * share one barcode. Parameterized suites cover the column rules, the barcode suffixes and the
 * required columns. The tests towards the end force failures, nest a move in a caller's
 * transaction and bring in a second connection.
 */
#include "core/Money.h"
#include "stock/rules/StockMovements.h"
#include "support/Rows.h"
#include "support/SecondWorkstation.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

// The expected texts below repeat these digits: "2026-03-02 14:05:09" for an empty Entry_Date,
// "@140509" and "@0509" for suffixed barcodes. Changing the moment means changing them too.
const QDateTime kNow(QDate(2026, 3, 2), QTime(14, 5, 9));

// The moves as the tests run them: at a fixed moment.
movements::Outcome releaseNow(Database& db, qint64 stockItemId, bool invoiceRow)
{
    // The clock is passed as a callable, so the move asks for the time and gets the same second on
    // every call. Two releases in one test therefore collide on their time suffix on purpose.
    return movements::releaseStockItem(db, stockItemId, invoiceRow, [] { return kNow; });
}
movements::Outcome returnNow(Database& db, qint64 releasedItemId)
{
    return movements::returnItem(db, releasedItemId, [] { return kNow; });
}

// Shared fixture: the helpers read one column or one id by barcode. They suit barcodes that occur
// once in a table; where a barcode is repeated, the tests go by row id through rows.valueOf.
class Movements : public ::testing::Test {
protected:
    TestDatabase t;
    // Built from t.db(), so it must stay declared after t: members are initialised in the order
    // they are declared.
    Rows rows{t.db()};

    QVariant released(const QString& barcode, const QString& column)
    {
        // A placeholder can bind a value but not a column name, so the column goes into the SQL
        // text while the barcode is bound.
        auto r = t->selectRaw(QStringLiteral("SELECT %1 FROM released_items WHERE Barcode_No = ?").arg(column), {barcode});
        // A missing row gives the text "<no row>" and not a null, so a lost row cannot pass for a
        // column that is expected to be null.
        return r && !r->isEmpty() ? r->rows[0][0] : QVariant(QStringLiteral("<no row>"));
    }
    QVariant inStock(const QString& barcode, const QString& column)
    {
        auto r = t->selectRaw(QStringLiteral("SELECT %1 FROM stock_items WHERE Barcode_No = ?").arg(column), {barcode});
        return r && !r->isEmpty() ? r->rows[0][0] : QVariant(QStringLiteral("<no row>"));
    }
    // The id of the unit's row in stock (0 for none).
    qint64 stockId(const QString& barcode)
    {
        auto r = t->selectRaw(QStringLiteral("SELECT id FROM stock_items WHERE Barcode_No = ?"), {barcode});
        return r && !r->isEmpty() ? r->rows[0][0].toLongLong() : 0;
    }
    // The id of the unit's row among the released units (0 for none).
    qint64 releasedId(const QString& barcode)
    {
        auto r = t->selectRaw(QStringLiteral("SELECT id FROM released_items WHERE Barcode_No = ?"), {barcode});
        return r && !r->isEmpty() ? r->rows[0][0].toLongLong() : 0;
    }
    // COUNT(*) yields a row even when nothing matches, so an absent barcode reads as 0.
    qint64 countWhere(const QString& table, const QString& barcode)
    {
        auto r = t->selectRaw(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Barcode_No = ?").arg(table), {barcode});
        return r->rows[0][0].toLongLong();
    }
};

// A stored value as text for comparing: Null as "<null>", amounts and dates in one form.
QString shown(const QString& column, const QVariant& v)
{
    // Tested first because a null QVariant turns into an empty string, and the cases below tell ""
    // and "<null>" apart: empty Notes are "" when released and null once back in stock.
    if (v.isNull())
        return QStringLiteral("<null>");
    // Covers Sales_Price and Unit_Price. Two fixed decimals make the comparison independent of how
    // the database returns the amount: 1234.5 and 1234.5000 both read "1234.50".
    if (column.endsWith(QLatin1String("_Price")))
        return Money::fromVariant(v).toString2();
    if (column == QLatin1String("Entry_Date"))
        return sqlvalue::toDateTime(v).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return v.toString();
}

// One column's way out of stock and back: the value in stock, in released_items after the
// release, and in stock_items again after the return.
struct ColumnCase {
    // Becomes the last part of the test's name, so it has to be unique within the suite and hold
    // only letters, digits and underscores.
    const char* name;
    const char* column;
    QVariant source;
    // Written in the form that shown() produces. "%1" stands for the id of the stock line, which
    // is known only once the test has created it.
    const char* released;
    const char* returned;
};

// A default-constructed QVariant is null; it seeds a column as empty.
const QVariant kNull;

class MovementColumns : public Movements, public ::testing::WithParamInterface<ColumnCase> {};

TEST_P(MovementColumns, TravelOutAndBackByTheirRules)
{
    const ColumnCase& c = GetParam();
    const qint64 line = rows.stockLine();
    // The column under test comes last because a later entry replaces an earlier one with the same
    // key: in the Status case "Released" takes the place of "Sold".
    const qint64 unit = rows.unit(line, {{"Barcode_No", "U1"}, {"Status", "Sold"}, {c.column, c.source}});

    // No invoice row is asked for: the unit has no order number, and such a request would be
    // refused.
    const auto out = releaseNow(t.db(), unit, false);
    ASSERT_TRUE(out.ok()) << movements::releaseMessage(out, "U1").toStdString();
    EXPECT_EQ(shown(c.column, released("U1", c.column)), QString::fromUtf8(c.released).replace("%1", QString::number(line)));

    // The return starts from the row the release wrote, not from the seeded value, so the last
    // column of a case shows both conversions in turn. An empty Fault_Report goes from null to " "
    // to "".
    const auto back = returnNow(t.db(), releasedId("U1"));
    ASSERT_TRUE(back.ok()) << movements::returnMessage(back, "U1").toStdString();
    EXPECT_EQ(shown(c.column, inStock("U1", c.column)), QString::fromUtf8(c.returned).replace("%1", QString::number(line)));
}

// The text columns do not share one trimming rule. Manufacturer loses the blanks on both sides,
// Specification loses the leading blank but keeps its "\r\n", and Notes keep every blank. Empty
// values differ as well: a missing Quantity becomes 1, PO_No 0, a price 0.00 and Multi_Item FALSE,
// while Despatch_No stays null and an empty Item_Picker turns into null.
INSTANTIATE_TEST_SUITE_P(
    Rules, MovementColumns,
    ::testing::Values(
        ColumnCase{"TextsTrimmedApostropheKept", "Manufacturer", "  O'NEIL ", "O'NEIL", "O'NEIL"},
        ColumnCase{"SpecificationKeepsItsLineEnd", "Specification", " I5\r\n", "I5\r\n", "I5\r\n"},
        ColumnCase{"LocationWithApostrophe", "Location", "BAY 'A'", "BAY 'A'", "BAY 'A'"},
        ColumnCase{"EmptyLocation", "Location", kNull, "", ""},
        ColumnCase{"EmptySerialNumber", "Serial_No", kNull, "", ""},
        ColumnCase{"StatusAsTheCallerSetIt", "Status", "Released", "Released", "Released"},
        ColumnCase{"EmptyFaultReport", "Fault_Report", kNull, " ", ""},
        ColumnCase{"EmptyGrade", "Grade", kNull, "", ""},
        ColumnCase{"EmptyPicker", "Item_Picker", "", "<null>", "<null>"},
        ColumnCase{"PickerKept", "Item_Picker", "JO", "JO", "JO"},
        ColumnCase{"AllocatedCleared", "Allocated", "TRUE", "FALSE", "FALSE"},
        ColumnCase{"CosmeticDamageAsFlag", "Cosmetic_Damage", "true", "TRUE", "TRUE"},
        ColumnCase{"StockCodeFromTheLine", "Stock_Code", kNull, "%1", "%1"},
        ColumnCase{"StockCodeKept", "Stock_Code", "SC-9", "SC-9", "SC-9"},
        ColumnCase{"EmptySalesPrice", "Sales_Price", kNull, "0.00", "0.00"},
        ColumnCase{"EmptyUnitPrice", "Unit_Price", kNull, "0.00", "0.00"},
        ColumnCase{"PriceKept", "Sales_Price", "1234.5", "1234.50", "1234.50"},
        ColumnCase{"EmptyDespatch", "Despatch_No", kNull, "<null>", "<null>"},
        ColumnCase{"DespatchKept", "Despatch_No", 77, "77", "77"},
        ColumnCase{"EmptyEntryDateIsTheMoment", "Entry_Date", kNull, "2026-03-02 14:05:09", "2026-03-02 14:05:09"},
        ColumnCase{"EntryDateKeepsItsTime", "Entry_Date", QDateTime(QDate(2025, 12, 31), QTime(23, 59, 58)),
                   "2025-12-31 23:59:58", "2025-12-31 23:59:58"},
        ColumnCase{"EmptyPurchaseOrder", "PO_No", kNull, "0", "0"},
        ColumnCase{"PurchaseOrderKept", "PO_No", 41, "41", "41"},
        ColumnCase{"EmptyQuantity", "Quantity", kNull, "1", "1"},
        ColumnCase{"EmptyMultiItem", "Multi_Item", kNull, "FALSE", "FALSE"},
        ColumnCase{"EmptyNotes", "Notes", kNull, "", "<null>"},
        ColumnCase{"NotesUntrimmed", "Notes", " two  blanks ", " two  blanks ", " two  blanks "},
        ColumnCase{"EmptyAccessorySerial", "Extra3", kNull, "", "<null>"},
        ColumnCase{"DirectAsWord", "Direct", "True", "TRUE", "TRUE"},
        ColumnCase{"EmptyDirect", "Direct", kNull, "FALSE", "FALSE"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Movements, DirectWordsStillMatchTheFlagTests)
{
    const qint64 line = rows.stockLine();
    const qint64 unit = rows.unit(line, {{"Barcode_No", "D1"}, {"Direct", "TRUE"}});
    ASSERT_TRUE(releaseNow(t.db(), unit, false).ok());
    // The comparison runs inside SQL against the literal word, so a flag stored as a number or in
    // another spelling would give 0 here.
    auto r = t->selectRaw("SELECT COUNT(*) FROM released_items WHERE Direct = 'TRUE' AND Barcode_No = 'D1'");
    EXPECT_EQ(r->rows[0][0].toLongLong(), 1);
}

TEST_F(Movements, MovedUnitLivesInExactlyOneTable)
{
    const qint64 line = rows.stockLine();
    const qint64 unit = rows.unit(line, {{"Barcode_No", "U1"}});
    // A second unit on the same line shows that the delete is limited to the row being moved and
    // does not take the whole line.
    rows.unit(line, {{"Barcode_No", "U2"}});

    const auto out = releaseNow(t.db(), unit, false);
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(out.storedBarcode, "U1");
    EXPECT_EQ(out.batchCode, line);
    // rowId is the id in the table the unit has moved to. After a release it can be handed
    // straight to returnNow, as happens below; after a return it is the new id in stock.
    EXPECT_EQ(out.rowId, releasedId("U1"));
    EXPECT_EQ(countWhere("stock_items", "U1"), 0);
    EXPECT_EQ(countWhere("released_items", "U1"), 1);
    EXPECT_EQ(countWhere("stock_items", "U2"), 1);  // its neighbour stays

    const auto back = returnNow(t.db(), out.rowId);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.rowId, stockId("U1"));
    EXPECT_EQ(countWhere("stock_items", "U1"), 1);
    EXPECT_EQ(countWhere("released_items", "U1"), 0);
}

TEST_F(Movements, UnknownUnitWritesNothingInEitherDirection)
{
    const qint64 line = rows.stockLine();
    rows.unit(line, {{"Barcode_No", "U1"}});
    // R1 has an order number so that the later attempt with an invoice row can fail only because
    // the unit is gone, not because it is on no order.
    const qint64 gone = rows.unit(line, {{"Barcode_No", "R1"}, {"Sales_Order_No", 4}});
    // Released without an invoice row, which is why invoice_items must still be empty at the end.
    ASSERT_TRUE(releaseNow(t.db(), gone, false).ok());

    const auto out = releaseNow(t.db(), 4242, true);
    EXPECT_EQ(out.kind, movements::Outcome::Kind::NotFound);
    EXPECT_EQ(movements::releaseMessage(out, "NOPE"), "NOPE : this item could not be found!");

    // A released unit is not released again, and a unit in stock is not returned.
    EXPECT_EQ(releaseNow(t.db(), gone, true).kind, movements::Outcome::Kind::NotFound);
    // U1 was never released, so releasedId gives 0 and the return is asked for an id that no row
    // has.
    const auto back = returnNow(t.db(), releasedId("U1"));
    EXPECT_EQ(back.kind, movements::Outcome::Kind::NotFound);
    EXPECT_EQ(movements::returnMessage(back, "U1"), "U1 : this item could not be found!");

    EXPECT_EQ(rows.count("stock_items"), 1);
    EXPECT_EQ(rows.count("released_items"), 1);
    EXPECT_EQ(rows.count("invoice_items"), 0);
}

TEST_F(Movements, SoldUnitGetsOneInvoiceRow)
{
    const qint64 line = rows.stockLine();
    // 10.125 is chosen to show where the rounding happens. Rounding the price first gives 10.13 x
    // 3 = 30.39; rounding only the product, 30.375, would give 30.38.
    const qint64 unit = rows.unit(line, {{"Barcode_No", "S1"}, {"Status", "Sold"}, {"Sales_Order_No", 40},
                                         {"Quantity", 3}, {"Sales_Price", "10.125"}, {"Unit_Price", "7.5"},
                                         {"Serial_No", "SN1"}});
    ASSERT_TRUE(releaseNow(t.db(), unit, true).ok());

    auto r = t->selectRaw("SELECT Sales_Order_No, Barcode_No, Manufacturer, Model_Name, Specification, Serial_No, "
                          "Unit_Price, Sales_Price, Return_No, Quantity, Value FROM invoice_items");
    ASSERT_EQ(r->size(), 1);
    EXPECT_EQ(r->value(0, "Sales_Order_No").toLongLong(), 40);
    EXPECT_EQ(r->text(0, "Barcode_No"), "S1");
    EXPECT_EQ(r->text(0, "Model_Name"), "LATITUDE");
    EXPECT_EQ(r->text(0, "Serial_No"), "SN1");
    EXPECT_EQ(Money::fromVariant(r->value(0, "Unit_Price")).toString2(), "7.50");
    EXPECT_TRUE(r->value(0, "Return_No").isNull());
    EXPECT_EQ(r->value(0, "Quantity").toLongLong(), 3);
    // The price as the order shows and totals it (10.13) times the quantity: the invoice bills what
    // the order's figures say.
    EXPECT_EQ(Money::fromVariant(r->value(0, "Value")).toString2(), "30.39");

    // Back and sold again on the same order: the unit is on the invoice once, as it was.
    ASSERT_TRUE(returnNow(t.db(), releasedId("S1")).ok());
    ASSERT_TRUE(releaseNow(t.db(), stockId("S1"), true).ok());
    // The quantity must still be 3, not 6. Selling the same unit again on its order does not add
    // to the invoice row, whereas a second order line of a multi-item barcode does, as a later
    // test shows.
    r = t->selectRaw("SELECT Quantity, Value FROM invoice_items");
    ASSERT_EQ(r->size(), 1);
    EXPECT_EQ(r->value(0, "Quantity").toLongLong(), 3);
    EXPECT_EQ(Money::fromVariant(r->value(0, "Value")).toString2(), "30.39");
}

TEST_F(Movements, InvoiceRowRefusedForAUnitOnNoOrder)
{
    const qint64 line = rows.stockLine();
    const qint64 unit = rows.unit(line, {{"Barcode_No", "N1"}});
    const auto out = releaseNow(t.db(), unit, true);
    // Failed and not NotFound: the unit exists, but an invoice row was asked for and there is no
    // order to put it on. The whole release is refused, so the unit stays in stock.
    EXPECT_EQ(out.kind, movements::Outcome::Kind::Failed);
    EXPECT_EQ(countWhere("stock_items", "N1"), 1);
    EXPECT_EQ(rows.count("invoice_items"), 0);
}

// Order lines taken from a multi-item line with a serial number all carry that serial as their
// barcode, each on its own order.
TEST_F(Movements, ReleaseMovesTheRowOfTheGivenOrder)
{
    const qint64 line = rows.stockLine({{"Multi_Item", "TRUE"}});
    const QVariantMap orderLine{{"Barcode_No", "SN-77"}, {"Serial_No", "SN-77"}, {"Multi_Item", "TRUE"},
                                {"Status", "Sold"}, {"Sales_Price", "10"}};
    QVariantMap for100 = orderLine, for200 = orderLine;
    // The quantities differ as well as the orders, so the checks can tell which row was moved and
    // which one was billed.
    for100.insert({{"Sales_Order_No", 100}, {"Quantity", 2}});
    for200.insert({{"Sales_Order_No", 200}, {"Quantity", 5}});
    const qint64 row100 = rows.unit(line, for100);
    const qint64 row200 = rows.unit(line, for200);

    // The row inserted second is released, so a lookup by barcode that took the first match would
    // move order 100 and be noticed.
    ASSERT_TRUE(releaseNow(t.db(), row200, true).ok());

    EXPECT_EQ(rows.valueOf("stock_items", "id", row100, "Sales_Order_No").toLongLong(), 100);
    // valueOf is expected to give an invalid QVariant when no row has the id, which is how a
    // missing row is told from a stored value.
    EXPECT_FALSE(rows.valueOf("stock_items", "id", row200, "id").isValid());  // gone from stock
    EXPECT_EQ(released("SN-77", "Sales_Order_No").toLongLong(), 200);
    EXPECT_EQ(released("SN-77", "Quantity").toLongLong(), 5);
    auto r = t->selectRaw("SELECT Sales_Order_No, Quantity FROM invoice_items");
    ASSERT_EQ(r->size(), 1);
    EXPECT_EQ(r->value(0, "Sales_Order_No").toLongLong(), 200);
    EXPECT_EQ(r->value(0, "Quantity").toLongLong(), 5);
}

// A unit sold, bought back and sold again has a released row for each sale: the row named comes
// back, the other sale's stays where it is.
TEST_F(Movements, ReturnMovesTheReleasedRowItIsGiven)
{
    const qint64 line = rows.stockLine();
    const qint64 first =
        rows.releasedUnit(line, {{"Barcode_No", "TWICE"}, {"Sales_Order_No", 100}, {"Status", "Sold"}});
    const qint64 second =
        rows.releasedUnit(line, {{"Barcode_No", "TWICE"}, {"Sales_Order_No", 200}, {"Status", "In Stock"}});

    // The later row is given for the same reason as in the release test: picking by barcode could
    // bring back the sale on order 100 instead.
    ASSERT_TRUE(returnNow(t.db(), second).ok());

    EXPECT_EQ(inStock("TWICE", "Sales_Order_No").toLongLong(), 200);
    // The return keeps the Status found on the released row, so whoever wants another status in
    // stock has to set it before the move.
    EXPECT_EQ(inStock("TWICE", "Status").toString(), "In Stock");
    EXPECT_FALSE(rows.valueOf("released_items", "id", second, "id").isValid());
    EXPECT_EQ(rows.valueOf("released_items", "id", first, "Sales_Order_No").toLongLong(), 100);
    EXPECT_EQ(countWhere("released_items", "TWICE"), 1);
}

// Every Add to Order writes an order line of its own, so one order may hold two lines of one
// multi-item barcode: the invoice row carries both.
TEST_F(Movements, SecondOrderLineOfABarcodeAddsToItsInvoiceRow)
{
    const qint64 line = rows.stockLine({{"Multi_Item", "TRUE"}});
    const qint64 first = rows.unit(line, {{"Barcode_No", "ML-9"}, {"Multi_Item", "TRUE"}, {"Sales_Order_No", 61},
                                          {"Status", "Sold"}, {"Quantity", 2}, {"Sales_Price", "10.125"}});
    const qint64 second = rows.unit(line, {{"Barcode_No", "ML-9"}, {"Multi_Item", "TRUE"}, {"Sales_Order_No", 61},
                                           {"Status", "Sold"}, {"Quantity", 5}, {"Sales_Price", "12.5"}});

    ASSERT_TRUE(releaseNow(t.db(), first, true).ok());
    ASSERT_TRUE(releaseNow(t.db(), second, true).ok());

    auto r = t->selectRaw("SELECT Quantity, Value, Sales_Price FROM invoice_items WHERE Sales_Order_No = 61");
    ASSERT_EQ(r->size(), 1);
    // 2 from the first line plus 5 from the second, under one barcode and one order.
    EXPECT_EQ(r->value(0, "Quantity").toLongLong(), 7);
    EXPECT_EQ(Money::fromVariant(r->value(0, "Value")).toString2(), "82.76");  // 10.13 x 2 + 62.50
    // The row keeps the unrounded price of the line that created it, although Value is summed from
    // rounded prices. Value therefore cannot be worked out again from this row's Sales_Price and
    // Quantity.
    EXPECT_EQ(Money::fromVariant(r->value(0, "Sales_Price")).toSqlText(), "10.1250");  // the first line's
    // Counted over the whole table because the second unit is not stored as plain ML-9: that
    // barcode was already released, so it gets a time suffix.
    EXPECT_EQ(rows.count("released_items"), 2);
}

// A multi-item order line whose barcode was released before gets the time appended.
struct SuffixCase {
    const char* name;
    int length;
    const char* suffix;
};
class MultiItemSuffix : public Movements, public ::testing::WithParamInterface<SuffixCase> {};

TEST_P(MultiItemSuffix, ByBarcodeLength)
{
    // Only the length matters to the rule. 22 and 23 are the two sides of the limit: 22 characters
    // plus "@140509" make 29, and 23 plus "@0509" make 28.
    const QString barcode = QString(GetParam().length, QLatin1Char('B'));
    const qint64 line = rows.stockLine({{"Multi_Item", "TRUE"}});
    // This earlier release is what triggers the suffix; the first release of a multi-item barcode
    // is stored unchanged.
    rows.releasedUnit(line, {{"Barcode_No", barcode}, {"Multi_Item", "TRUE"}});
    const qint64 unit = rows.unit(line, {{"Barcode_No", barcode}, {"Multi_Item", "TRUE"}, {"Quantity", 2},
                                         {"Sales_Order_No", 8}, {"Status", "Sold"}});

    const auto out = releaseNow(t.db(), unit, true);
    ASSERT_TRUE(out.ok()) << movements::releaseMessage(out, barcode).toStdString();
    // storedBarcode reports the name under which the unit now stands in released_items, which a
    // caller cannot assume to be the barcode it sold.
    EXPECT_EQ(out.storedBarcode, barcode + GetParam().suffix);
    EXPECT_EQ(countWhere("released_items", barcode + GetParam().suffix), 1);
    EXPECT_EQ(countWhere("invoice_items", barcode), 1);  // the invoice keeps the barcode as sold
}

INSTANTIATE_TEST_SUITE_P(Lengths, MultiItemSuffix,
                         ::testing::Values(SuffixCase{"UpTo22TakesHoursMinutesSeconds", 22, "@140509"},
                                           SuffixCase{"From23TakesMinutesSeconds", 23, "@0509"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Movements, ReleasesInOneSecondStayDistinct)
{
    const qint64 line = rows.stockLine({{"Multi_Item", "TRUE"}});
    QStringList stored;
    for (int i = 0; i < 3; ++i) {
        // Each unit is added after the previous one has been released, so a new release meets the
        // names already taken.
        const qint64 unit = rows.unit(line, {{"Barcode_No", "ML-1"}, {"Multi_Item", "TRUE"}, {"Quantity", 1}});
        const auto out = releaseNow(t.db(), unit, false);
        ASSERT_TRUE(out.ok());
        stored << out.storedBarcode;
    }
    // The clock stands still, so the third release finds "@140509" taken and moves on one second
    // to "@140510". The suffix is thus a free name near the moment and not always the exact time.
    EXPECT_EQ(stored, QStringList({"ML-1", "ML-1@140509", "ML-1@140510"}));
    // Each can be taken back on its own.
    ASSERT_TRUE(returnNow(t.db(), releasedId("ML-1@140509")).ok());
    EXPECT_EQ(countWhere("released_items", "ML-1"), 1);
    EXPECT_EQ(countWhere("released_items", "ML-1@140510"), 1);
}

TEST_F(Movements, UnitMarkedAsUnitKeepsItsBarcode)
{
    const qint64 line = rows.stockLine();
    rows.releasedUnit(line, {{"Barcode_No", "OLD-1"}});
    // Unlike the multi-item cases, no suffix is added although OLD-1 was released before, so
    // released_items may hold the same barcode more than once.
    const qint64 unit = rows.unit(line, {{"Barcode_No", "OLD-1"}});
    const auto out = releaseNow(t.db(), unit, false);
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(out.storedBarcode, "OLD-1");
}

// An empty column the move cannot do without stops it before anything is written.
struct RequiredCase {
    const char* name;
    // Chooses the direction of the move, and with it the table that is seeded, the table that must
    // stay empty and the wording of the message.
    bool release;
    const char* column;
};
class RequiredColumns : public Movements, public ::testing::WithParamInterface<RequiredCase> {};

TEST_P(RequiredColumns, EmptyStopsTheMove)
{
    const RequiredCase& c = GetParam();
    const qint64 line = rows.stockLine();
    // The emptied column is last in the list so that it replaces any earlier value. The order
    // number rules out a refusal for being on no order, leaving the empty column as the cause.
    const qint64 unit = c.release ? rows.unit(line, {{"Barcode_No", "X1"}, {"Sales_Order_No", 5}, {c.column, kNull}})
                                  : rows.releasedUnit(line, {{"Barcode_No", "X1"}, {c.column, kNull}});

    const auto o = c.release ? releaseNow(t.db(), unit, true) : returnNow(t.db(), unit);
    EXPECT_EQ(o.kind, movements::Outcome::Kind::Failed);
    EXPECT_EQ(o.error.number, 94);
    const QString msg = c.release ? movements::releaseMessage(o, "X1") : movements::returnMessage(o, "X1");
    // Only the start is compared, since the error's description follows it. The two directions
    // name their procedure differently, and the number repeats error.number.
    EXPECT_TRUE(msg.startsWith(c.release ? "Error in ReleaseStockItem : 94 : " : "Error in OrvantaBas.ReturnItem : 94 : "))
        << msg.toStdString();
    EXPECT_EQ(countWhere(c.release ? "stock_items" : "released_items", "X1"), 1);
    EXPECT_EQ(countWhere(c.release ? "released_items" : "stock_items", "X1"), 0);
    // The release cases do ask for an invoice row, so this shows that the check comes before
    // billing or that the billing is undone with the rest.
    EXPECT_EQ(rows.count("invoice_items"), 0);
}

INSTANTIATE_TEST_SUITE_P(Columns, RequiredColumns,
                         ::testing::Values(RequiredCase{"ReleaseCategory", true, "Category"},
                                           RequiredCase{"ReleaseBatchCode", true, "Batch_Code"},
                                           RequiredCase{"ReleaseCosmeticDamage", true, "Cosmetic_Damage"},
                                           RequiredCase{"ReturnCondition", false, "Condition"},
                                           RequiredCase{"ReturnSalesPrice", false, "Sales_Price"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Movements, ReturnRefusedWhileTheBarcodeIsInStock)
{
    const qint64 line = rows.stockLine();
    rows.unit(line, {{"Barcode_No", "DUP"}});
    rows.releasedUnit(line, {{"Barcode_No", "DUP"}});
    // The released row exists, so the outcome is Failed and not NotFound. Both rows stay as they
    // were: the return neither overwrites the unit in stock nor drops the released one.
    const auto o = returnNow(t.db(), releasedId("DUP"));
    EXPECT_EQ(o.kind, movements::Outcome::Kind::Failed);
    EXPECT_EQ(countWhere("released_items", "DUP"), 1);
    EXPECT_EQ(countWhere("stock_items", "DUP"), 1);
}

// Makes every delete from the table fail, as a lost connection or a lock would.
void failDeletesOn(TestDatabase& t, const QString& table)
{
    if (t.isPostgres()) {
        // PostgreSQL triggers run a function, so that has to exist before the trigger; SQLite
        // takes the body inline.
        ASSERT_TRUE(t->execRaw("CREATE FUNCTION forced_failure() RETURNS trigger LANGUAGE plpgsql AS "
                               "$$ BEGIN RAISE EXCEPTION 'forced failure'; END $$")
                        .ok());
        // Fires for each row, so a delete that matches no row still succeeds.
        ASSERT_TRUE(t->execRaw(QStringLiteral("CREATE TRIGGER fail_delete BEFORE DELETE ON %1 FOR EACH ROW "
                                              "EXECUTE FUNCTION forced_failure()")
                                   .arg(table))
                        .ok());
    } else {
        // ABORT undoes only the failing statement and keeps the transaction open, so rows inserted
        // earlier in the move vanish only if the move rolls them back itself.
        ASSERT_TRUE(t->execRaw(QStringLiteral("CREATE TRIGGER fail_delete BEFORE DELETE ON %1 "
                                              "BEGIN SELECT RAISE(ABORT, 'forced failure'); END")
                                   .arg(table))
                        .ok());
    }
}

TEST_F(Movements, ReleaseFailingAtItsLastStepLeavesNothingHalfMoved)
{
    const qint64 line = rows.stockLine();
    const qint64 unit = rows.unit(line, {{"Barcode_No", "H1"}, {"Sales_Order_No", 12}, {"Status", "Sold"}});
    failDeletesOn(t, "stock_items");

    const auto o = releaseNow(t.db(), unit, true);
    EXPECT_EQ(o.kind, movements::Outcome::Kind::Failed);
    // The trigger's own text shows that the release got as far as the delete and was not stopped
    // by an earlier check, which would make the empty tables below prove nothing.
    EXPECT_TRUE(movements::releaseMessage(o, "H1").contains("forced failure"));
    EXPECT_EQ(countWhere("stock_items", "H1"), 1);
    EXPECT_EQ(rows.count("released_items"), 0);
    EXPECT_EQ(rows.count("invoice_items"), 0);
}

TEST_F(Movements, ReturnFailingAtItsLastStepLeavesNothingHalfMoved)
{
    const qint64 line = rows.stockLine();
    rows.releasedUnit(line, {{"Barcode_No", "H2"}, {"Status", "In Stock"}});
    failDeletesOn(t, "released_items");

    // The released row is found and copied before the delete fails, so an empty stock_items
    // afterwards means that the copy was undone.
    const auto o = returnNow(t.db(), releasedId("H2"));
    EXPECT_EQ(o.kind, movements::Outcome::Kind::Failed);
    EXPECT_TRUE(movements::returnMessage(o, "H2").contains("forced failure"));
    EXPECT_EQ(countWhere("released_items", "H2"), 1);
    EXPECT_EQ(rows.count("stock_items"), 0);
}

TEST_F(Movements, FailureInsideTheCallersTransactionLeavesItUsable)
{
    const qint64 line = rows.stockLine();
    const qint64 unit = rows.unit(line, {{"Barcode_No", "C1"}});
    const qint64 other = rows.unit(line, {{"Barcode_No", "C2"}});
    failDeletesOn(t, "stock_items");

    Transaction tx(t.db());
    ASSERT_TRUE(tx.ok());
    ASSERT_TRUE(t->selectRaw("UPDATE stock_items SET Notes = 'despatched' WHERE id = ?", {other}).ok());
    // PostgreSQL refuses further statements in a transaction after an error until it is rolled
    // back, at least to a savepoint. The move therefore has to undo its own part and nothing more,
    // or the next update would fail and the Notes written above would be lost.
    EXPECT_FALSE(releaseNow(t.db(), unit, false).ok());
    // The caller decides: here it keeps its own work.
    ASSERT_TRUE(t->selectRaw("UPDATE stock_items SET Item_Picker = 'JO' WHERE id = ?", {other}).ok());
    ASSERT_TRUE(tx.commit().ok());

    EXPECT_EQ(rows.valueOf("stock_items", "id", other, "Notes").toString(), "despatched");
    EXPECT_EQ(rows.valueOf("stock_items", "id", other, "Item_Picker").toString(), "JO");
    EXPECT_EQ(countWhere("stock_items", "C1"), 1);
    EXPECT_EQ(rows.count("released_items"), 0);
}

TEST_F(Movements, CallerRollingBackTakesTheMoveBack)
{
    const qint64 line = rows.stockLine();
    const qint64 unit = rows.unit(line, {{"Barcode_No", "C1"}});
    {
        Transaction tx(t.db());
        // Success here is still provisional: the release must not commit the caller's transaction,
        // or the rollback that follows would come too late.
        ASSERT_TRUE(releaseNow(t.db(), unit, false).ok());
        tx.rollback();
    }
    EXPECT_EQ(countWhere("stock_items", "C1"), 1);
    EXPECT_EQ(rows.count("released_items"), 0);
}

// Two workstations release the same unit at once: the second waits for the first and is
// told the unit is no longer there; it never makes a second copy.
TEST_F(Movements, TwoUsersReleasingOneUnitGetOneWinnerAndOneRefusal)
{
    const qint64 line = rows.stockLine();
    const qint64 unit = rows.unit(line, {{"Barcode_No", "RACE"}, {"Status", "Sold"}, {"Sales_Order_No", 3}});

    // Left open so that the first release is not yet committed when the second user starts. The
    // test does not commit it itself but hands it to whileHolding together with the competing
    // call.
    Transaction first(t.db());
    ASSERT_TRUE(first.ok());
    ASSERT_TRUE(releaseNow(t.db(), unit, true).ok());

    movements::Outcome second;
    // The competing release runs on the Database passed to the lambda, not on t.db(), since work
    // on the same connection would already see the first move. Its outcome comes back through the
    // captured variable.
    ASSERT_TRUE(whileHolding(t.target(), first, [&](Database& db) { second = releaseNow(db, unit, true); }));

    EXPECT_EQ(second.kind, movements::Outcome::Kind::NotFound) << second.error.description.toStdString();
    EXPECT_EQ(movements::releaseMessage(second, "RACE"), "RACE : this item could not be found!");
    EXPECT_EQ(countWhere("released_items", "RACE"), 1);
    EXPECT_EQ(countWhere("stock_items", "RACE"), 0);
    // Both releases asked for an invoice row, so a single row shows that the refused one billed
    // nothing.
    EXPECT_EQ(rows.count("invoice_items"), 1);
}

TEST_F(Movements, SecondUserReturningAReturnedUnitIsRefused)
{
    const qint64 line = rows.stockLine();
    const qint64 unit = rows.releasedUnit(line, {{"Barcode_No", "BACK"}, {"Status", "In Stock"}});

    auto second = t.openAnother();
    Transaction first(t.db());
    ASSERT_TRUE(returnNow(t.db(), unit).ok());
    // Committed before the second user tries, so nothing has to wait here, unlike in the race
    // above: the second connection simply no longer finds the released row by the id it still
    // holds.
    ASSERT_TRUE(first.commit().ok());
    const auto o = returnNow(*second, unit);
    EXPECT_EQ(o.kind, movements::Outcome::Kind::NotFound);
    EXPECT_EQ(countWhere("stock_items", "BACK"), 1);
    EXPECT_EQ(rows.count("released_items"), 0);
}

}  // namespace
