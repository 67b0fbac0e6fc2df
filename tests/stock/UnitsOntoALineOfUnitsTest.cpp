// A unit is put only on a line of units: one its recount counts and the stock lists show. One table
// of the lines that are not, each carrying the model X200 of purchase order 7: a multi-item line
// and a bundle head (counted by quantity), a removed line (hidden with what is on it) and a line
// gone while the add-unit window was open on it. Through the add-unit window, opened from a unit
// card's Add Same Model, Add is refused before anything is written and Multi Add puts the units
// on a line of units the lists show; through the book-in window, Finish and Multiple Add do the same.
#include "goodsin/rules/StockLineActions.h"
#include "goodsin/windows/GoodsInWindows.h"
#include "stock/rules/AddUnits.h"
#include "stock/rules/StockBrowser.h"
#include "stock/rules/StockCounters.h"
#include "stock/windows/StockWindows.h"
#include "stock/windows/UnitCard.h"
#include "support/AppFixture.h"
#include "support/BookInSteps.h"
#include "support/Child.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using stock::LineKind;

enum class Kind { MultiItemLine, BundleHead, RemovedLine, GoneLine };
struct KindCase {
    const char* name;
    Kind kind;
    LineKind said;  // what Add says the line is
};

void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class UnitsOntoALineOfUnits : public AppFixture, public ::testing::WithParamInterface<KindCase> {
protected:
    qint64 line = 0;        // the line of the case's kind
    QString opener;         // the barcode whose card opens the add-unit window
    qint64 unitsBefore = 0;

    void SetUp() override
    {
        AppFixture::SetUp();
        registerStockWindows(ctx);
        registerGoodsInWindows(ctx);
        rows.category("LAPTOP");
        cache.getStockCategories();
        rows.insert("condition", {{"condition", "GOOD"}});
        rows.insert("grade", {{"grade", "A"}});
        cache.gradeList = QStringList{"A"};
        cache.conditionList = QStringList{"GOOD"};
        ctx.session.currentUser = QStringLiteral("ANN");
        ctx.session.adminUser = true;
        ctx.session.bookingInRight = true;
        rows.insert("purchase_order", {{"PO_No", 7}, {"Supplier_No", "SUP7"}});
        rows.insert("purchase_order_items", {{"PO_No", 7}, {"Category", "LAPTOP"}, {"Manufacturer", "ACME"},
                                             {"Model_No", "X200"}, {"Unit_Price", "300"},
                                             {"Specification", "I5, 8GB"}, {"Quantity", 10}});
        cache.getPONums();

        const Kind kind = GetParam().kind;
        QVariantMap values{{"Category", "LAPTOP"}, {"Manufacturer", "ACME"}, {"Model_Name", "X200"},
                           {"Model_Specification", "I5, 8GB"}, {"PO_No", 7}};
        if (kind == Kind::MultiItemLine)
            values.insert("Multi_Item", "TRUE");
        if (kind == Kind::BundleHead || kind == Kind::GoneLine)
            values.insert("Bundle_No", 4);
        values.insert("Quantity_available", kind == Kind::RemovedLine ? 1 : 10);
        line = rows.stockLine(values);
        QVariantMap unit{{"Category", "LAPTOP"}, {"Model_Name", "X200"}, {"Manufacturer", "ACME"}, {"PO_No", 7}};
        if (kind == Kind::RemovedLine) {
            // A unit of the line in stock; the line is then removed by an administrator.
            opener = QStringLiteral("U-1");
            unit.insert("Barcode_No", opener);
            unit.insert("Condition", "GOOD");
            rows.unit(line, unit);
            ASSERT_TRUE(counters::checkItemQty(t.db(), line).ok());
            auto removed = goodsin::removeLine(t.db(), ctx.session, line, line);
            ASSERT_TRUE(removed.ok());
            ASSERT_EQ(int(*removed), int(goodsin::LineChange::Done));
        } else {
            // An order line split off the line: a row of stock_items carrying a quantity.
            opener = QStringLiteral("OL-1");
            unit.insert("Barcode_No", opener);
            unit.insert("Multi_Item", "TRUE");
            unit.insert("Quantity", 3);
            unit.insert("Allocated", "TRUE");
            unit.insert("Sales_Order_No", 1);
            rows.unit(line, unit);
        }
        unitsBefore = rows.count("stock_items");
    }
    void TearDown() override
    {
        windows.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Another workstation deletes the line's row (as the bundle window's Delete deletes a head).
    void deleteTheLine() { EXPECT_TRUE(t->selectRaw("DELETE FROM stock_batch WHERE Batch_Code = ?", {line}).ok()); }

    static void click(QWidget* w, const char* name) { QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton); }

    // The opener's card, then Add Same Model: the add-unit window on the card's line, its unit's
    // boxes filled. The gone line goes while the window is open.
    QWidget* addSameModel()
    {
        EXPECT_TRUE(openUnitCard(ctx, opener, false, Right::Stock).ok());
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
        if (GetParam().kind == Kind::GoneLine)
            deleteTheLine();
        return w;
    }

    // `units` units of the model booked in on the book-in window, filled from purchase order 7:
    // one by Finish (the automatic barcode), several by Multiple Add.
    void bookIn(const char* button, int units)
    {
        navigator.bookIn(ui::Navigator::BookIn::SingleItem, Right::BookingIn);
        QWidget* w = windows.find(kBookInWindowName);
        ASSERT_NE(w, nullptr);
        choosePurchaseOrder(w, QStringLiteral("7"));
        ASSERT_EQ(child<QComboBox>(w, "modelTxt")->currentText(), "X200");
        fillBookedUnit(w, QStringLiteral("SN-9"));
        ui.answerInput(units == 1 ? QString() : QString::number(units));
        click(w, button);
        EXPECT_FALSE(windows.isLoaded(kBookInWindowName)) << ui.messages().join(" | ").toStdString();
    }

    // The new units are all on one line, which is a line of units, not the case's line: the stock
    // window lists it in its category for this user, and a recount counts them.
    void expectOnAListedLineOfUnits(int units)
    {
        EXPECT_EQ(rows.count("stock_items"), unitsBefore + units);
        auto r = t->selectRaw("SELECT DISTINCT Batch_Code FROM stock_items WHERE Batch_Code <> ?", {line});
        ASSERT_TRUE(r.ok());
        ASSERT_EQ(r->size(), 1) << "the new units are not on one line of their own";
        const qint64 onto = r->rows[0][0].toLongLong();
        auto listed = stock::loadListLine(t.db(), stock::chooseList(ctx.session, ctx.pick, false),
                                          QStringLiteral("LAPTOP"), onto);
        ASSERT_TRUE(listed.ok());
        EXPECT_TRUE(listed->has_value()) << "line " << onto << " is not in the stock window's list";
        ASSERT_TRUE(counters::checkItemQty(t.db(), onto).ok());
        EXPECT_EQ(::countersOf(t.db(), onto), QStringLiteral("%1/0/0").arg(units));
    }
};

TEST_P(UnitsOntoALineOfUnits, AddIsRefusedBeforeAnythingIsWritten)
{
    QWidget* w = addSameModel();
    ASSERT_NE(w, nullptr);
    click(w, "cbtAdd");
    EXPECT_EQ(ui.messages(), QStringList{stock::notALineOfUnitsMessage(line, GetParam().said)});
    EXPECT_EQ(ui.lastMessage()->title, "Invalid Entry");
    EXPECT_EQ(ui.count("input"), 0);  // no barcode asked for
    EXPECT_EQ(rows.count("stock_items"), unitsBefore);
    EXPECT_TRUE(windows.isLoaded(kAddUnitWindowName));
}

TEST_P(UnitsOntoALineOfUnits, MultiAddPutsTheUnitsOnALineOfUnitsTheListsShow)
{
    QWidget* w = addSameModel();
    ASSERT_NE(w, nullptr);
    ui.answerInput(QStringLiteral("2"));
    click(w, "cbtMultiAdd");
    EXPECT_EQ(ui.messages().join(" | "), "");
    EXPECT_FALSE(windows.isLoaded(kAddUnitWindowName));
    expectOnAListedLineOfUnits(2);
}

TEST_P(UnitsOntoALineOfUnits, FinishPutsTheUnitOnALineOfUnitsTheListsShow)
{
    if (GetParam().kind == Kind::GoneLine)
        deleteTheLine();
    bookIn("finCbt", 1);
    expectOnAListedLineOfUnits(1);
}

TEST_P(UnitsOntoALineOfUnits, MultipleAddPutsTheUnitsOnALineOfUnitsTheListsShow)
{
    if (GetParam().kind == Kind::GoneLine)
        deleteTheLine();
    bookIn("cbtMultiAdd", 3);
    expectOnAListedLineOfUnits(3);
}

INSTANTIATE_TEST_SUITE_P(Lines, UnitsOntoALineOfUnits,
                         ::testing::Values(KindCase{"MultiItemLine", Kind::MultiItemLine, LineKind::CountedByQuantity},
                                           KindCase{"BundleHead", Kind::BundleHead, LineKind::CountedByQuantity},
                                           KindCase{"RemovedLine", Kind::RemovedLine, LineKind::Removed},
                                           KindCase{"GoneLine", Kind::GoneLine, LineKind::Gone}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
