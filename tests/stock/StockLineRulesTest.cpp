// The unit list's rules on a line, run directly: update, remove every unit, delete the line.
#include "core/Money.h"
#include "core/TextHelpers.h"
#include "stock/rules/StockLine.h"
#include "support/Rows.h"
#include "support/SecondWorkstation.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace stock;

namespace {

// Each test starts from one line with two units: FREE, which is on no order, and SOLD, which is
// allocated and charged at 175.00. The tests call the rules directly, then read the stored values
// back with SQL and compare the announcements that were collected.
class LineRules : public ::testing::Test {
protected:
    TestDatabase t;
    // Built from the database member above, so it has to stay declared after it: members are
    // initialised in the order of their declaration.
    Rows rows{t.db()};
    Session admin;
    qint64 line = 0;
    // One inner list for each stockChanged signal. A comparison with {{line}} therefore checks
    // that there was exactly one announcement and that it named this line alone.
    QList<QList<qint64>> announced;

    void SetUp() override
    {
        admin.currentUser = QStringLiteral("ANN");
        admin.adminUser = true;
        // The counters agree with the two units added next, one available and one allocated.
        // Columns not given here take the defaults of Rows, which the tests below rely on: DELL,
        // LATITUDE, cost 100.00, sales 150.00.
        line = rows.stockLine({{"Quantity_available", 1}, {"Allocated", 1}});
        rows.unit(line, {{"Barcode_No", "FREE"}});
        rows.unit(line, {{"Barcode_No", "SOLD"}, {"Allocated", "TRUE"}, {"Sales_Price", "175.00"}});
        // Connected after the rows are in place, so the list starts empty whatever the setup does.
        QObject::connect(&t->notices(), &ChangeNotices::stockChanged,
                         [this](const QList<qint64>& lines) { announced << lines; });
    }

    QVariant lineValue(const char* column) { return rows.valueOf("stock_batch", "Batch_Code", line, column); }
    // The line as a window showed it when it opened.
    LineRecord shown() { return **loadLine(t.db(), line); }
    // Gives "<no row>" when the query fails or no unit has the barcode, so that a missing unit
    // cannot be taken for a column that is null.
    QVariant unitValue(const char* barcode, const char* column)
    {
        // A column name cannot be bound as a parameter, so it is put into the text; the barcode is
        // bound.
        auto r = t->selectRaw(QStringLiteral("SELECT %1 FROM stock_items WHERE Barcode_No = ?").arg(QLatin1String(column)),
                              {QString::fromLatin1(barcode)});
        return r && !r->isEmpty() ? r->rows[0][0] : QVariant(QStringLiteral("<no row>"));
    }

    // The texts carry blanks and a line end around them, so that a stored "HP" proves the
    // trimming. The values differ from those the line starts with, which makes a save visible in
    // each column checked.
    static LineEdit anEdit()
    {
        LineEdit e;
        e.manufacturer = QStringLiteral("  HP ");
        e.modelName = QStringLiteral(" ELITEBOOK ");
        e.specification = QStringLiteral(" I7, 16GB\r\n");
        e.partNumber = QStringLiteral(" PN-9 ");
        e.reorder = true;
        e.reorderLevel = 4;
        // Parsed in the C locale, so that the point is the decimal sign whatever the default
        // locale is.
        e.costPrice = *Money::parse(QStringLiteral("120.50"), QLocale::c());
        e.salesPrice = *Money::parse(QStringLiteral("199.99"), QLocale::c());
        return e;
    }
};

// ---------------------------------------------------------------- update

class UpdateLine : public LineRules, public ::testing::WithParamInterface<bool> {};

// Runs once for the line alone and once with its units. In both runs the line takes the edit; the
// units follow only when allUnits is true.
TEST_P(UpdateLine, SavesTheLineAndWithAllUnitsEveryUnitButTheChargedPrice)
{
    const bool allUnits = GetParam();
    // Goes in as the values the window showed and comes back holding the line as saved, which the
    // last two expectations check.
    LineRecord loaded = shown();
    auto r = updateLine(t.db(), admin, line, anEdit(), allUnits, loaded);
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    EXPECT_EQ(*r, EditOutcome::Done);

    EXPECT_EQ(lineValue("Manufacturer").toString(), "HP");
    EXPECT_EQ(lineValue("Model_Name").toString(), "ELITEBOOK");
    EXPECT_EQ(lineValue("Model_Specification").toString(), "I7, 16GB");  // trimmed, as a line is found by it
    EXPECT_EQ(lineValue("Part_Number").toString(), "PN-9");
    EXPECT_TRUE(text::isTrue(lineValue("Reorder")));
    EXPECT_EQ(lineValue("Reorder_Level").toLongLong(), 4);
    EXPECT_EQ(Money::fromVariant(lineValue("Cost_Price")).toString2(), "120.50");
    EXPECT_EQ(Money::fromVariant(lineValue("Sales_Price")).toString2(), "199.99");

    EXPECT_EQ(unitValue("FREE", "Manufacturer").toString(), allUnits ? "HP" : "DELL");
    // A unit's Unit_Price is filled from the line's cost price: 120.50 when the units are
    // included, else it stays at 100.00.
    EXPECT_EQ(Money::fromVariant(unitValue("FREE", "Unit_Price")).toString2(), allUnits ? "120.50" : "100.00");
    EXPECT_EQ(Money::fromVariant(unitValue("FREE", "Sales_Price")).toString2(), allUnits ? "199.99" : "150.00");
    // A unit on a sales order keeps the price it is charged.
    EXPECT_EQ(Money::fromVariant(unitValue("SOLD", "Sales_Price")).toString2(), "175.00");
    // Only the price of the allocated unit is spared; its descriptive columns follow the line as
    // those of the free one do.
    EXPECT_EQ(unitValue("SOLD", "Manufacturer").toString(), allUnits ? "HP" : "DELL");
    // One announcement also when the units were rewritten along with the line.
    EXPECT_EQ(announced, QList<QList<qint64>>{{line}});
    // The window goes on from the line as saved.
    EXPECT_EQ(loaded.value("Model_Name").toString(), "ELITEBOOK");
    EXPECT_EQ(Money::fromVariant(loaded.value("Sales_Price")).toString2(), "199.99");
}

INSTANTIATE_TEST_SUITE_P(Units, UpdateLine, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "AllUnits" : "LineOnly"); });

// The edit still carries level 4, but with reorder off the stored level is 0.
TEST_F(LineRules, UpdateWithoutReorderStoresLevelNought)
{
    LineEdit e = anEdit();
    e.reorder = false;
    LineRecord loaded = shown();
    ASSERT_EQ(*updateLine(t.db(), admin, line, e, false, loaded), EditOutcome::Done);
    EXPECT_FALSE(text::isTrue(lineValue("Reorder")));
    EXPECT_EQ(lineValue("Reorder_Level").toLongLong(), 0);
}

// Neither refusal writes or announces anything. The clerk's session has no administrator flag set,
// and line + 1000 is a code that no row has.
TEST_F(LineRules, UpdateIsRefusedToOthersThanAdministratorsAndForALineThatHasGone)
{
    Session clerk;
    clerk.currentUser = QStringLiteral("BOB");
    LineRecord loaded = shown();
    EXPECT_EQ(*updateLine(t.db(), clerk, line, anEdit(), true, loaded), EditOutcome::NotAdmin);
    EXPECT_EQ(lineValue("Manufacturer").toString(), "DELL");
    EXPECT_EQ(*updateLine(t.db(), admin, line + 1000, anEdit(), true, loaded), EditOutcome::LineMissing);
    EXPECT_TRUE(announced.isEmpty());
}

// The line was shown here; another workstation then changed it. A save that would put a value it
// showed back over the other one's is refused, writes nothing (units neither) and announces
// nothing; what the save does not write is no reason to refuse it, nor is a value stored again in
// another form.
struct SavedElsewhereCase {
    // Becomes the suffix of the test's name, so it may hold only letters, digits and underscores
    // and must be unique among the cases.
    const char* name;
    const char* statement;  // on the other workstation; the line's Batch_Code is bound
    EditOutcome outcome;
};
class SavedElsewhere : public LineRules, public ::testing::WithParamInterface<SavedElsewhereCase> {};

TEST_P(SavedElsewhere, RefusesASaveOverWhatAnotherWorkstationSaved)
{
    // Read before the other workstation writes, so this copy is out of date by the time of the
    // save.
    LineRecord loaded = shown();
    auto other = t.openAnother();
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->selectRaw(QLatin1String(GetParam().statement), {line}).ok());
    // Read after the other workstation's statement. If the refused save leaves the row equal to
    // this, it wrote nothing and the other one's values still stand.
    const RowSet before = shown().row;

    auto r = updateLine(t.db(), admin, line, anEdit(), true, loaded);
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    EXPECT_EQ(*r, GetParam().outcome);
    if (GetParam().outcome == EditOutcome::Changed) {
        EXPECT_EQ(shown().row.rows, before.rows);
        EXPECT_EQ(unitValue("FREE", "Model_Name").toString(), "LATITUDE");
        EXPECT_EQ(Money::fromVariant(unitValue("FREE", "Sales_Price")).toString2(), "150.00");
        EXPECT_TRUE(announced.isEmpty());
        // Shown afresh, the line saves.
        loaded = shown();
        // Succeeds with the same edit, because the record now holds what the other workstation
        // saved.
        EXPECT_EQ(*updateLine(t.db(), admin, line, anEdit(), true, loaded), EditOutcome::Done);
    }
    // Both kinds of case end here with the edit stored: at once where the outcome was Done, after
    // the reload where it was Changed.
    EXPECT_EQ(lineValue("Model_Name").toString(), "ELITEBOOK");
    EXPECT_EQ(unitValue("FREE", "Model_Name").toString(), "ELITEBOOK");
}

// The window showed a sales price of 150 and a cost price of 100. A stored 175 or 90 is a real
// change to a column the save writes, so it is refused; 150.0 is the same amount as 150 and
// passes. Counters and location are outside the save, so changes to them pass as well.
INSTANTIATE_TEST_SUITE_P(
    LineRules, SavedElsewhere,
    ::testing::Values(
        SavedElsewhereCase{"ASalesPriceRaised", "UPDATE stock_batch SET Sales_Price = 175 WHERE Batch_Code = ?",
                           EditOutcome::Changed},
        SavedElsewhereCase{"ACostPriceChanged", "UPDATE stock_batch SET Cost_Price = 90 WHERE Batch_Code = ?",
                           EditOutcome::Changed},
        SavedElsewhereCase{"ANameChanged", "UPDATE stock_batch SET Model_Name = 'LATITUDE 5' WHERE Batch_Code = ?",
                           EditOutcome::Changed},
        SavedElsewhereCase{"AReorderSet", "UPDATE stock_batch SET Reorder = 'TRUE', Reorder_Level = 3 "
                                          "WHERE Batch_Code = ?", EditOutcome::Changed},
        SavedElsewhereCase{"ASaleMovedTheCounters", "UPDATE stock_batch SET Quantity_available = 0, Allocated = 2 "
                                                    "WHERE Batch_Code = ?", EditOutcome::Done},
        SavedElsewhereCase{"ALocationTheSaveDoesNotWrite", "UPDATE stock_batch SET Location = 'SHELF 9' "
                                                           "WHERE Batch_Code = ?", EditOutcome::Done},
        SavedElsewhereCase{"TheSameValuesInAnotherForm",
                           "UPDATE stock_batch SET Sales_Price = 150.0, Reorder = 'False' WHERE Batch_Code = ?",
                           EditOutcome::Done}),
    [](const auto& info) { return std::string(info.param.name); });

// Two workstations showed the line and save it at the same moment: the second waits for the
// first, then finds the first one's values and is refused.
TEST_F(LineRules, TwoWorkstationsSavingTheLineAtOnceGetOneWinner)
{
    // Both copies are read before either save, so each is current when it is taken and the second
    // is stale once the first save is through.
    LineRecord mine = shown();
    LineRecord theirs = shown();
    // Keeps the first save uncommitted, so that the second one meets a line that is still being
    // written.
    Transaction tx(t.db());
    ASSERT_TRUE(tx.ok());
    ASSERT_EQ(*updateLine(t.db(), admin, line, anEdit(), false, mine), EditOutcome::Done);
    // Stays empty unless the callback runs, so has_value tells a save that never took place from
    // one that was refused.
    std::optional<Result<EditOutcome>> lost;
    LineEdit other = anEdit();
    // Differs from the 199.99 of the first save, so the price read at the end shows which of the
    // two was kept.
    other.salesPrice = *Money::fromInt(120);
    ASSERT_TRUE(whileHolding(t.target(), tx, [&](Database& db) {
        lost = updateLine(db, admin, line, other, false, theirs);
    }));
    ASSERT_TRUE(lost.has_value());
    ASSERT_TRUE(lost->ok()) << lost->error().description.toStdString();
    EXPECT_EQ(**lost, EditOutcome::Changed);
    EXPECT_EQ(Money::fromVariant(lineValue("Sales_Price")).toString2(), "199.99");
}

// ---------------------------------------------------------------- remove every unit

TEST_F(LineRules, RemoveAllDeletesTheUnitsAndRecountsTheLineInOneUnitOfWork)
{
    // SOLD is taken off its order first, since one unit on an order is enough to refuse the
    // removal.
    ASSERT_TRUE(t->selectRaw("UPDATE stock_items SET Allocated = 'FALSE' WHERE Barcode_No = 'SOLD'").ok());
    QList<int> depths;
    // Stands in for the recount step, noting the transaction depth before it passes the call on to
    // the real recount. The expected {1} means it was called once, inside the transaction that
    // deletes the units.
    auto r = removeAllUnits(t.db(), admin, line, [&](Database& db, qint64 code) {
        EXPECT_EQ(code, line);
        depths << db.transactionDepth();
        return recountLine(db, code);
    });
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    EXPECT_EQ(*r, EditOutcome::Done);
    EXPECT_EQ(rows.count("stock_items"), 0);
    EXPECT_EQ(depths, QList<int>{1});
    EXPECT_EQ(lineValue("Quantity_available").toLongLong(), 0);
    EXPECT_EQ(lineValue("Allocated").toLongLong(), 0);
    EXPECT_EQ(lineValue("Status").toString(), "Complete");  // the line stays until it is deleted
    EXPECT_EQ(announced, QList<QList<qint64>>{{line}});
}

// The failed recount undoes the removal as well: both units are still there, the error reaches the
// caller unchanged, and no announcement goes out.
TEST_F(LineRules, RemoveAllWhoseRecountFailsLeavesEveryUnit)
{
    ASSERT_TRUE(t->selectRaw("UPDATE stock_items SET Allocated = 'FALSE' WHERE Barcode_No = 'SOLD'").ok());
    auto r = removeAllUnits(t.db(), admin, line,
                            [](Database&, qint64) -> Status { return DbError::make(5, QStringLiteral("recount failed")); });
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().description, "recount failed");
    EXPECT_EQ(rows.count("stock_items"), 2);
    EXPECT_TRUE(announced.isEmpty());
}

// One way of being on an order, written to the SOLD unit as a single column and value.
struct OnOrderCase {
    const char* name;
    const char* column;
    const char* value;
};
class RemoveAllOnOrders : public LineRules, public ::testing::WithParamInterface<OnOrderCase> {};

TEST_P(RemoveAllOnOrders, IsRefusedWhileAUnitIsOnAnOrderAndRemovesNothing)
{
    const OnOrderCase& c = GetParam();
    // Allocated is cleared first, so that in the Picked and Sold cases the Status alone causes the
    // refusal.
    ASSERT_TRUE(t->selectRaw("UPDATE stock_items SET Allocated = 'FALSE' WHERE Barcode_No = 'SOLD'").ok());
    ASSERT_TRUE(t->selectRaw(QStringLiteral("UPDATE stock_items SET %1 = ? WHERE Barcode_No = 'SOLD'")
                                 .arg(QLatin1String(c.column)),
                             {QString::fromLatin1(c.value)})
                    .ok());
    // Stays false, which shows that the units are checked before the recount is reached.
    bool recounted = false;
    auto r = removeAllUnits(t.db(), admin, line, [&](Database&, qint64) {
        recounted = true;
        return okStatus();
    });
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(*r, EditOutcome::UnitsOnOrders);
    EXPECT_EQ(rows.count("stock_items"), 2);
    EXPECT_FALSE(recounted);
    EXPECT_TRUE(announced.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(States, RemoveAllOnOrders,
                         ::testing::Values(OnOrderCase{"Allocated", "Allocated", "TRUE"},
                                           OnOrderCase{"Picked", "Status", "Picked"},
                                           OnOrderCase{"Sold", "Status", "Sold"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LineRules, RemoveAllIsForAdministratorsOnly)
{
    // With no unit on an order, the missing administrator right is the only reason left to refuse.
    // The booking-in right does not replace it.
    ASSERT_TRUE(t->selectRaw("UPDATE stock_items SET Allocated = 'FALSE' WHERE Barcode_No = 'SOLD'").ok());
    Session bookingIn;
    bookingIn.bookingInRight = true;
    EXPECT_EQ(*removeAllUnits(t.db(), bookingIn, line), EditOutcome::NotAdmin);
    EXPECT_EQ(rows.count("stock_items"), 2);
}

// ---------------------------------------------------------------- delete the line

TEST_F(LineRules, DeleteMarksALineWithoutUnits)
{
    // The units are deleted directly, without a recount of the line.
    ASSERT_TRUE(t->selectRaw("DELETE FROM stock_items WHERE Batch_Code = ?", {line}).ok());
    auto r = markLineDeleted(t.db(), admin, line);
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    EXPECT_EQ(*r, EditOutcome::Done);
    // The row is kept and only its Status changes, so the line can still be read by its code.
    EXPECT_EQ(lineValue("Status").toString(), "Deleted");
    EXPECT_EQ(announced, QList<QList<qint64>>{{line}});
}

TEST_F(LineRules, DeleteKeepsALineWithUnitsAndSaysWhenItHasGone)
{
    EXPECT_EQ(*markLineDeleted(t.db(), admin, line), EditOutcome::LineHasUnits);
    EXPECT_EQ(lineValue("Status").toString(), "Complete");
    EXPECT_EQ(*markLineDeleted(t.db(), admin, line + 1000), EditOutcome::LineMissing);
    Session clerk;
    // This line still has units, yet the answer is NotAdmin: the right is reported ahead of the
    // state of the line.
    EXPECT_EQ(*markLineDeleted(t.db(), clerk, line), EditOutcome::NotAdmin);
    EXPECT_TRUE(announced.isEmpty());
}

// Two workstations: one empties the line and is about to delete it while the other books a unit
// into it. The unit wins; the line stays.
TEST_F(LineRules, AUnitBookedInOnAnotherWorkstationKeepsTheLine)
{
    ASSERT_TRUE(t->selectRaw("UPDATE stock_items SET Allocated = 'FALSE' WHERE Barcode_No = 'SOLD'").ok());
    ASSERT_EQ(*removeAllUnits(t.db(), admin, line), EditOutcome::Done);
    auto other = t.openAnother();
    {
        // The unit and the recount are committed together before the block ends, so the deletion
        // below meets a finished booking.
        Transaction tx(*other);
        Rows(*other).unit(line, {{"Barcode_No", "NEW"}});
        ASSERT_TRUE(recountLine(*other, line).ok());
        ASSERT_TRUE(tx.commit().ok());
    }
    // The line was empty when this workstation last touched it, so the refusal has to come from
    // looking at the units again at the moment of deletion.
    EXPECT_EQ(*markLineDeleted(t.db(), admin, line), EditOutcome::LineHasUnits);
    EXPECT_EQ(lineValue("Status").toString(), "Complete");
    EXPECT_EQ(lineValue("Quantity_available").toLongLong(), 1);
}

}  // namespace
