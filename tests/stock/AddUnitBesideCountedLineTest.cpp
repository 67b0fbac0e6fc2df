// The add-unit window opened from the card of an order line of a line counted by quantity (a
// multi-item line, a bundle head): such a line never counts a unit put on it. Add is refused
// before anything is written; Multi Add puts the units on a line of units of the model, which a
// recount counts.
#include "stock/rules/AddUnits.h"
#include "stock/rules/StockCounters.h"
#include "stock/windows/StockWindows.h"
#include "stock/windows/UnitCard.h"
#include "support/AppFixture.h"
#include "support/Child.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

struct CountedLine {
    const char* name;
    QVariantMap line;  // what makes the line one counted by quantity
};

void PrintTo(const CountedLine& c, std::ostream* os) { *os << c.name; }

class AddUnitBesideCountedLine : public AppFixture, public ::testing::WithParamInterface<CountedLine> {
protected:
    qint64 counted = 0;

    void SetUp() override
    {
        AppFixture::SetUp();
        registerStockWindows(ctx);
        rows.category("LAPTOP");
        cache.getStockCategories();
        cache.gradeList = QStringList{"A"};
        cache.conditionList = QStringList{"GOOD"};
        ctx.session.currentUser = QStringLiteral("ANN");
        ctx.session.bookingInRight = true;
        rows.insert("purchase_order", {{"PO_No", 7}, {"Supplier_No", "SUP7"}});

        QVariantMap line = GetParam().line;
        line.insert("Model_Name", "X200");
        line.insert("Manufacturer", "ACME");
        line.insert("PO_No", 7);
        line.insert("Quantity_available", 10);
        counted = rows.stockLine(line);
        // Its order line: a row of stock_items on the line, carrying a quantity.
        rows.unit(counted, {{"Barcode_No", "OL-1"}, {"Model_Name", "X200"}, {"Manufacturer", "ACME"}, {"PO_No", 7},
                            {"Multi_Item", "TRUE"}, {"Quantity", 3}, {"Allocated", "TRUE"}, {"Sales_Order_No", 1}});
    }
    void TearDown() override
    {
        windows.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static void click(QWidget* w, const char* name) { QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton); }

    // The order line's card, then Add Same Model: the add-unit window with the card's line.
    QWidget* addSameModel()
    {
        EXPECT_TRUE(openUnitCard(ctx, "OL-1", false).ok());
        QWidget* card = windows.find(kUnitCardName);
        EXPECT_NE(card, nullptr);
        if (!card)
            return nullptr;
        click(card, "cbtAddSame");
        QWidget* w = windows.find(kAddUnitWindowName);
        EXPECT_NE(w, nullptr);
        if (w) {
            child<QLineEdit>(w, "txtSerialNo")->setText(QStringLiteral("SN-9"));
            child<QLineEdit>(w, "txtLocation")->setText(QStringLiteral("SHELF 2"));
            child<QComboBox>(w, "cboCondition")->setEditText(QStringLiteral("GOOD"));
            child<QComboBox>(w, "cboGrade")->setEditText(QStringLiteral("A"));
        }
        return w;
    }
    qint64 number(const QString& sql, const QVariantList& params = {})
    {
        auto r = t->selectRaw(sql, params);
        EXPECT_TRUE(r.ok());
        return r.ok() && !r->isEmpty() ? r->rows[0][0].toLongLong() : -1;
    }
    // A line's stored counters as "available/allocated/faulty".
    QString countersOf(qint64 line) { return ::countersOf(t.db(), line); }
};

TEST_P(AddUnitBesideCountedLine, AddIsRefusedBeforeAnythingIsWritten)
{
    QWidget* w = addSameModel();
    ASSERT_NE(w, nullptr);
    click(w, "cbtAdd");
    EXPECT_EQ(ui.messages(), QStringList{stock::notALineOfUnitsMessage(counted)});
    EXPECT_EQ(ui.lastMessage()->title, "Invalid Entry");
    EXPECT_EQ(ui.count("input"), 0);  // no barcode asked for
    EXPECT_EQ(number("SELECT COUNT(*) FROM stock_items"), 1);
    EXPECT_TRUE(windows.isLoaded(kAddUnitWindowName));
}

TEST_P(AddUnitBesideCountedLine, MultiAddPutsTheUnitsOnALineOfUnitsThatARecountCounts)
{
    QWidget* w = addSameModel();
    ASSERT_NE(w, nullptr);
    ui.answerInput(QStringLiteral("2"));
    click(w, "cbtMultiAdd");
    EXPECT_EQ(ui.messages().join(" | "), "");
    EXPECT_FALSE(windows.isLoaded(kAddUnitWindowName));

    EXPECT_EQ(number("SELECT COUNT(*) FROM stock_items WHERE Batch_Code = ?", {counted}), 1);
    EXPECT_EQ(countersOf(counted), "10/0/0");
    const qint64 units = number("SELECT Batch_Code FROM stock_items WHERE Serial_No LIKE 'X200%'");
    ASSERT_GT(units, 0);
    EXPECT_NE(units, counted);
    EXPECT_EQ(number("SELECT COUNT(*) FROM stock_batch WHERE Batch_Code = ? AND Multi_Item = 'FALSE' "
                     "AND COALESCE(Bundle_No, 0) = 0",
                     {units}),
              1);
    ASSERT_TRUE(counters::checkItemQty(t.db(), units).ok());
    EXPECT_EQ(countersOf(units), "2/0/0");
}

INSTANTIATE_TEST_SUITE_P(Lines, AddUnitBesideCountedLine,
                         ::testing::Values(CountedLine{"MultiItemLine", {{"Multi_Item", "TRUE"}}},
                                           CountedLine{"BundleHead", {{"Bundle_No", 4}}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
