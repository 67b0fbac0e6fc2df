// Every box in which a quantity is typed, with a quantity its count column cannot hold: the window
// says so in words before anything is written, the same on both engines (SQLite would store it,
// PostgreSQL would refuse it in its own words).
#include "app/Registration.h"
#include "core/Quantity.h"
#include "goodsin/windows/GoodsInWindows.h"
#include "goodsin/windows/StockLineWindow.h"
#include "purchasing/rules/PoLines.h"
#include "purchasing/rules/PurchaseOrder.h"
#include "purchasing/windows/PurchaseOrderEditor.h"
#include "purchasing/windows/PurchasingWindows.h"
#include "stock/rules/StockLine.h"
#include "stock/windows/StockWindows.h"
#include "stock/windows/UnitListWindow.h"
#include "support/AppFixture.h"
#include "support/Child.h"
#include "support/UserHolding.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

namespace {

// Declared ahead because BoxCase names the fixture in its function pointer, while the fixture
// needs the complete BoxCase as its parameter type.
class QuantityBoxes;
struct BoxCase {
    const char* name;
    // Types the quantity into the box and presses its button; what the case left written is
    // checked by the case itself.
    void (*run)(QuantityBoxes&);
};

// The cases are free functions, so the using-declarations bring the inherited members they need
// into the public section. Each case runs on a fixture object of its own, so rows and messages do
// not carry over from one to the next.
class QuantityBoxes : public AppFixture, public ::testing::WithParamInterface<BoxCase> {
public:
    using AppFixture::ctx;
    using AppFixture::rows;
    using AppFixture::t;
    using AppFixture::ui;
    using AppFixture::windows;

    void SetUp() override
    {
        AppFixture::SetUp();
        // Windows are opened by name in the cases, so they must be registered first.
        registerAllWindows(ctx);
        ctx.session.currentUser = QStringLiteral("ANN");
        // The cases accept one message only, the one about the quantity; a refusal for a missing
        // right would fail them.
        ctx.session.adminUser = true;
        ctx.session.salesRight = true;
        ctx.session.bookingInRight = true;
        ctx.session.heldRights = 0xFFF;
        rows.category("LAPTOP");
        // The category row has to be in the table before the categories are read;
        // purchaseOrderLine picks LAPTOP by name.
        ASSERT_TRUE(cache.getStockCategories());
    }
    void TearDown() override
    {
        // Windows are unloaded first, then the deletions this leaves pending are carried out,
        // since no event loop will do it.
        windows.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static void type(QWidget* w, const char* name, const QString& text)
    {
        QLineEdit* e = child<QLineEdit>(w, name);
        // The first key typed replaces the selection. An empty text would send no key and leave
        // the old content standing.
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    static void click(QWidget* w, const char* name) { QTest::mouseClick(child<QAbstractButton>(w, name), Qt::LeftButton); }

    // Code 0 stands for a new line; any other code must be that of an existing row. The window is
    // filled before it is opened, and both calls use the same name, so the pointer returned is the
    // window on show.
    StockLineWindow* stockLine(qint64 code)
    {
        auto* w = windows.window<StockLineWindow>(kStockLineWindowName);
        if (code == 0)
            w->openNewLine(false);
        else
            w->openExistingLine(code);
        windows.open(kStockLineWindowName);
        return w;
    }
    qint64 available(qint64 code) { return rows.valueOf("stock_batch", "Batch_Code", code, "Quantity_available").toLongLong(); }
    // Compares the whole list, so silence, a second message or one raised while the window was
    // opening fails the case too.
    void onlySaid(const QString& message) { EXPECT_EQ(ui.messages(), QStringList{message}); }
};

// Eleven digits, far above 2147483647, the most a signed 32-bit column holds.
const QString kBeyond = QStringLiteral("99999999999");

void purchaseOrderLine(QuantityBoxes& f)
{
    const qint64 po = *purchasing::createOrder(f.t.db(), userHolding(QStringLiteral("ANN"), Right::Purchases),
                                               Right::Purchases, QDateTime::currentDateTime());
    auto* e = qobject_cast<PurchaseOrderEditor*>(f.windows.open(kOrderEditorName));
    ASSERT_NE(e, nullptr);
    // The editor must be showing the order before an item is added, as the new line belongs to
    // that order.
    e->POView(po);
    QuantityBoxes::click(e, "addItemCbt");
    QWidget* line = f.windows.find<QWidget>(kOrderLineName);
    ASSERT_NE(line, nullptr);
    child<QComboBox>(line, "cboCategory")->setCurrentText(QStringLiteral("LAPTOP"));
    QuantityBoxes::type(line, "txtQty", kBeyond);
    // The price is valid, which leaves the quantity as the value to be refused.
    QuantityBoxes::type(line, "txtUnitPrice", QStringLiteral("1"));
    QuantityBoxes::click(line, "cbtAdd");
    f.onlySaid(quantity::tooLargeMessage());
    EXPECT_EQ(f.rows.count("purchase_order_items"), 0);
    EXPECT_TRUE(f.windows.isLoaded(kOrderLineName)) << "the window stays open with what was typed";
}

void newStockLine(QuantityBoxes& f)
{
    StockLineWindow* w = f.stockLine(0);
    // No other box is filled in, so the single message expected also shows that the quantity is
    // checked before anything is said about empty boxes.
    QuantityBoxes::type(w, "txtAddQty", kBeyond);
    QuantityBoxes::click(w, "cbtAdd");
    f.onlySaid(quantity::tooLargeMessage());
    EXPECT_EQ(f.rows.count("stock_batch"), 0);
}

void addToStock(QuantityBoxes& f)
{
    const qint64 code = f.rows.stockLine({{"Multi_Item", "TRUE"}, {"Quantity_available", 4}});
    StockLineWindow* w = f.stockLine(code);
    QuantityBoxes::type(w, "txtAddQty", kBeyond);
    QuantityBoxes::click(w, "cbtAdd");
    f.onlySaid(quantity::tooLargeMessage());
    // The count must still be the 4 it was created with, so a partial or clipped addition would
    // show.
    EXPECT_EQ(f.available(code), 4);
}

// Each quantity fits, but not what the line would then count.
void addToStockBeyondTheLinesCount(QuantityBoxes& f)
{
    // 2147483000 + 1000 = 2147484000, which is 353 more than a signed 32-bit column holds,
    // although both numbers fit on their own.
    const qint64 code = f.rows.stockLine({{"Multi_Item", "TRUE"}, {"Quantity_available", 2147483000}});
    StockLineWindow* w = f.stockLine(code);
    QuantityBoxes::type(w, "txtAddQty", QStringLiteral("1000"));
    QuantityBoxes::click(w, "cbtAdd");
    // The limit is written with the default locale's digit grouping, so the expected text is built
    // the same way and not spelled out.
    f.onlySaid(QStringLiteral("Stock line %1 would count more than %2 available: nothing has been changed.")
                   .arg(code)
                   .arg(QLocale().toString(quantity::kMost)));
    EXPECT_EQ(f.available(code), 2147483000);
    EXPECT_TRUE(f.windows.isLoaded(kStockLineWindowName));
}

void addToOrder(QuantityBoxes& f)
{
    const qint64 code = f.rows.stockLine({{"Multi_Item", "TRUE"}, {"Quantity_available", 4}});
    f.ctx.pick.singleItemMode = true;  // the window offers Add to Order while an order picks stock
    StockLineWindow* w = f.stockLine(code);
    QuantityBoxes::type(w, "txtOrderQty", kBeyond);
    QuantityBoxes::click(w, "cbtOrderAdd");
    f.onlySaid(quantity::tooLargeMessage());
    EXPECT_EQ(f.rows.count("stock_items"), 0) << "no order line";
    // Adding to an order touches two tables, so both are checked: no item row was made and the
    // stock count did not move.
    EXPECT_EQ(f.available(code), 4);
}

// A stock line's reorder level is a count too, typed into the line's Update.
void reorderLevelTyped(QuantityBoxes& f, const QString& typed)
{
    const qint64 code = f.rows.stockLine({{"Multi_Item", "TRUE"}, {"Quantity_available", 4}, {"Location", "BIN 1"},
                                          {"Model_Specification", "1M"}, {"Reorder", 0}, {"Reorder_Level", 3}});
    StockLineWindow* w = f.stockLine(code);
    // The same button is pressed twice: this press opens the line for editing, the one after
    // typing tries to save. Without it the level would be typed into locked boxes.
    QuantityBoxes::click(w, "cbtUpdate");  // unlocks the boxes
    child<QCheckBox>(w, "chkReorderMulti")->setChecked(true);
    QuantityBoxes::type(w, "txtReorderMulti", typed);
    QuantityBoxes::click(w, "cbtUpdate");
    f.onlySaid(QStringLiteral("A reorder level cannot be more than %1.").arg(QLocale().toString(quantity::kMost)));
    // The level stays at the 3 the row was created with, which differs from both the typed number
    // and 0.
    EXPECT_EQ(f.rows.valueOf("stock_batch", "Batch_Code", code, "Reorder_Level").toLongLong(), 3);
}
// Ten digits, as many as 2147483647 has, so a limit on length alone would let this number through.
void reorderLevel(QuantityBoxes& f) { reorderLevelTyped(f, QStringLiteral("9999999999")); }

// The same level typed into the unit list's Update of a line of units.
void reorderLevelOnTheUnitList(QuantityBoxes& f)
{
    const qint64 code = f.rows.stockLine({{"Quantity_available", 0}, {"Reorder", 0}, {"Reorder_Level", 3}});
    auto line = stock::loadLine(f.t.db(), code);
    // The result has two layers: the query may fail, or succeed and find no such line. Both are
    // ruled out before the double dereference below.
    ASSERT_TRUE(line.ok() && line->has_value());
    auto* list = f.windows.window<UnitListWindow>(kUnitListName);
    ASSERT_TRUE(list->openLine(**line, Right::Stock).ok());
    f.windows.open(kUnitListName);
    // A real click, not setChecked, so that whatever listens for the user's click on the box runs
    // as well.
    QTest::mouseClick(child<QCheckBox>(list, "chkReorder"), Qt::LeftButton);
    QuantityBoxes::type(list, "txtReorder", kBeyond);
    QuantityBoxes::click(list, "cbtUpdate");
    f.onlySaid(QStringLiteral("A reorder level cannot be more than %1.").arg(QLocale().toString(quantity::kMost)));
    EXPECT_EQ(f.rows.valueOf("stock_batch", "Batch_Code", code, "Reorder_Level").toLongLong(), 3);
}
// Eleven digits whose first ten make a count the column holds: the level is read whole.
void reorderLevelOfElevenDigits(QuantityBoxes& f) { reorderLevelTyped(f, QStringLiteral("21474836470")); }

// The case function does all the checking; a fatal assertion inside it ends that case, and the
// others still run.
TEST_P(QuantityBoxes, AQuantityBeyondItsColumnIsRefusedInWordsAndNothingIsWritten) { GetParam().run(*this); }

// The last argument turns each case's name into the end of its test name, so names must be unique
// and hold only letters, digits and underscores. A new box needs its function and one entry here.
INSTANTIATE_TEST_SUITE_P(Boxes, QuantityBoxes,
                         ::testing::Values(BoxCase{"PurchaseOrderLine", purchaseOrderLine},
                                           BoxCase{"NewStockLine", newStockLine},
                                           BoxCase{"AddToStock", addToStock},
                                           BoxCase{"AddToStockBeyondTheLinesCount", addToStockBeyondTheLinesCount},
                                           BoxCase{"AddToOrder", addToOrder},
                                           BoxCase{"ReorderLevel", reorderLevel},
                                           BoxCase{"ReorderLevelOfElevenDigits", reorderLevelOfElevenDigits},
                                           BoxCase{"ReorderLevelOnTheUnitList", reorderLevelOnTheUnitList}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
