// The stock-line window: its four modes, what the user's rights change, a stored line shown and
// locked (and nothing written by showing it), a new line's fill from a purchase order, the price
// checks and a line's specification text.
#include "core/Money.h"
#include "core/Quantity.h"
#include "goodsin/windows/GoodsInWindows.h"
#include "goodsin/windows/LockableCombo.h"
#include "goodsin/windows/SpecBuilder.h"
#include "goodsin/windows/StockLineWindow.h"
#include "sales/windows/SalesWindows.h"
#include "stock/rules/StockLine.h"
#include "support/AppFixture.h"
#include "support/LocaleText.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

namespace {

// Taken from the stock rules rather than written out, so the refusal is compared with the wording
// the rules give.
const QString kChangedElsewhere = stock::lineChangedElsewhereMessage();

// Tests put rows into the database, open the window through openLine or openNew, work its child
// widgets by object name, and check three things: what the widgets show, what ui recorded, and
// what the rows hold afterwards. The helpers all search the window in w, so one of the openers, or
// window(), has to run first.
class StockLineWindowTest : public AppFixture {
protected:
    // Refreshed by window() at each opening. It is not valid after the window has closed, which
    // several buttons do on success.
    StockLineWindow* w = nullptr;

    // Rows come before the cache call that reads them. The session starts as an administrator with
    // the booking-in right, and tests about rights call user() again before they open the window.
    void SetUp() override
    {
        AppFixture::SetUp();
        registerGoodsInWindows(ctx);
        for (const char* c : {"LAPTOP", "CABLES"})
            rows.category(c);
        cache.getStockCategories();
        rows.insert("condition", {{"condition", "NEW"}});
        rows.insert("condition", {{"condition", "FAULTY"}});
        rows.setting("Template", "Small");
        rows.setting("Template", "Large");
        // Set straight in the cache instead of through rows. Two entries belong to CABLES and one
        // to LAPTOP, so a count of 2 in the sub-category box proves that the list was narrowed to
        // the category.
        cache.subCatList = {{"CABLES", "USB", ""}, {"CABLES", "HDMI", ""}, {"LAPTOP", "ULTRA", ""}};
        user(true, true);
    }
    // Unloading leaves deletions pending; they are delivered here because no event loop runs
    // between tests.
    void TearDown() override
    {
        windows.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Changes only the session. A window already open has to be opened again for the new rights to
    // show.
    void user(bool admin, bool bookingIn)
    {
        ctx.session.currentUser = QStringLiteral("TESTER");
        ctx.session.adminUser = admin;
        ctx.session.bookingInRight = bookingIn;
    }
    // Also stores the window in w, which child() and the helpers built on it search.
    StockLineWindow* window()
    {
        w = windows.window<StockLineWindow>(kStockLineWindowName);
        return w;
    }
    // The line is loaded before the window is shown. Calling it again for a window that is still
    // loaded reads the row afresh, which the test of the price raised elsewhere depends on.
    void openLine(qint64 code)
    {
        window()->openExistingLine(code);
        windows.open(kStockLineWindowName);
    }
    void openNew(bool direct = false)
    {
        window()->openNewLine(direct);
        windows.open(kStockLineWindowName);
    }

    // A name that is not found, or found with another type, is recorded as a failure carrying that
    // name, and null goes back to the caller.
    template <class T = QWidget>
    T* child(const char* name)
    {
        T* c = w->findChild<T*>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    QString box(const char* name) { return child<QLineEdit>(name)->text(); }
    QString combo(const char* name) { return child<QComboBox>(name)->currentText(); }
    QString label(const char* name) { return child<QLabel>(name)->text(); }
    bool readOnly(const char* name) { return child<QLineEdit>(name)->isReadOnly(); }
    // Looks for the LockableCombo type, so an ordinary combo box of the same name counts as
    // missing. A missing one gives false, but the failure is already recorded, so a check for an
    // unlocked box cannot pass by mistake.
    bool isLocked(const char* name)
    {
        auto* c = w->findChild<LockableCombo*>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c && c->isLocked();
    }
    QVariant lineValue(qint64 code, const char* column) { return rows.valueOf("stock_batch", "Batch_Code", code, column); }

    // Does what a user's choice does: setCurrentIndex alone does not emit activated, so the signal
    // is sent as well. The text must be in the list; for a free text the tests use setEditText.
    void choose(const char* name, const QString& text)
    {
        auto* c = child<QComboBox>(name);
        const int i = c->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        c->setCurrentIndex(i);
        emit c->activated(i);
    }
};

// ---------------------------------------------------------------- modes

struct ModeCase {
    const char* name;
    // picking goes into ctx.pick.singleItemMode, newLine chooses between openNew and openLine; the
    // four combinations give the four captions.
    bool picking, newLine;
    const char* caption;
    // Object name of the page the stacked widget must show. Only picking from a stored line shows
    // fraOrder.
    const char* frame;
    // Filled with 1 for picking from a stored line, and empty in the other three modes.
    const char* orderQuantity;
    bool conditionLocked;
};

class StockLineModes : public StockLineWindowTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(StockLineModes, TheModeFollowsTheLineAndThePicking)
{
    const ModeCase& c = GetParam();
    // Set before the window opens, since the mode is settled while the line is being opened.
    ctx.pick.singleItemMode = c.picking;
    const qint64 code = rows.stockLine({{"Multi_Item", "TRUE"}});
    if (c.newLine)
        openNew();
    else
        openLine(code);
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.caption));
    EXPECT_EQ(w->newStock(), c.newLine);
    // A QStackedWidget is the parent of its pages, so the stack is reached from one known page
    // whether or not that page is the current one.
    auto* stack = static_cast<QStackedWidget*>(child<QWidget>("fraAdjustStock")->parentWidget());
    EXPECT_EQ(stack->currentWidget()->objectName(), QString::fromUtf8(c.frame));
    EXPECT_EQ(box("txtOrderQty"), QString::fromUtf8(c.orderQuantity));
    EXPECT_EQ(isLocked("cboCondition"), c.conditionLocked);
    // A new line offers the order number as a choice, a stored line shows it as a label; exactly
    // one of the two is visible.
    EXPECT_EQ(child<QComboBox>("cboPONo")->isVisible(), c.newLine);
    EXPECT_EQ(child<QLabel>("lblPONo")->isVisible(), !c.newLine);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, StockLineModes,
    ::testing::Values(ModeCase{"StockView", false, false, "Stock View", "fraAdjustStock", "", true},
                      ModeCase{"StockEntry", true, false, "Stock Entry", "fraOrder", "1", true},
                      ModeCase{"AddStock", false, true, "Add Stock", "fraAdjustStock", "", false},
                      ModeCase{"AddStockAndSalesItem", true, true, "Add Stock and Sales Item", "fraAdjustStock", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StockLineWindowTest, AUserWithoutRightsCannotAddStockNorChangeTheSalePrice)
{
    user(false, false);
    openNew();
    EXPECT_FALSE(child<QPushButton>("cbtAdd")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("cbtUpdate")->isEnabled());
    EXPECT_TRUE(readOnly("txtSellPrice"));
    // Without rights the sale price is closed but the cost price stays open.
    EXPECT_FALSE(readOnly("txtCostPrice"));
    EXPECT_FALSE(child<QPushButton>("cbtRemove")->isVisible());

    // An administrator without the booking-in right may still add stock. The window is still
    // loaded from the first half, so this also shows that the rights are applied at each opening.
    user(true, false);
    openNew();
    EXPECT_TRUE(child<QPushButton>("cbtAdd")->isEnabled());
    EXPECT_FALSE(readOnly("txtSellPrice"));
    EXPECT_TRUE(child<QPushButton>("cbtRemove")->isVisible());
}

// ---------------------------------------------------------------- a stored line

TEST_F(StockLineWindowTest, AStoredLineFillsItsBoxesLocksItsIdentityAndWritesNothing)
{
    rows.insert("purchase_order", {{"PO_No", 8}, {"Supplier_No", "ACME01"},
                                   {"Delivery_Date", QDateTime(QDate(2026, 5, 4), QTime(0, 0))}});
    cache.getPONums();
    // The row is deliberately uneven: spaces around the category, specification and condition,
    // True beside FALSE, a null sales price, and a supplier that differs from the one on the
    // order. The checks below show how each is displayed.
    const qint64 code = rows.stockLine({{"Category", " CABLES "}, {"Sub_Category", "HDMI"}, {"Manufacturer", "BELKIN"},
                                        {"Model_Name", "H2"}, {"Model_Specification", " 2M, GOLD "}, {"PO_No", 8},
                                        {"Supplier", "OLD SUPP"}, {"Multi_Item", "True"}, {"Direct", "FALSE"},
                                        {"Quantity_available", 40}, {"Allocated", 3}, {"Part_Number", "P-9"},
                                        {"Serial_No", "LS-9"}, {"Cost_Price", "5"}, {"Sales_Price", QVariant()},
                                        {"Location", "BAY 1"}, {"Stock_Code", "SC-9"}, {"Condition", " NEW "},
                                        {"Template", "Large"}, {"Reorder", "TRUE"}, {"Reorder_Level", 12}});
    openLine(code);
    EXPECT_EQ(combo("cboCategory"), "CABLES");
    EXPECT_EQ(combo("cboSubCategory"), "HDMI");
    // HDMI and USB, the two sub-categories of CABLES; ULTRA belongs to LAPTOP and is left out.
    EXPECT_EQ(child<QComboBox>("cboSubCategory")->count(), 2);
    EXPECT_EQ(combo("cboManufacturer"), "BELKIN");
    EXPECT_EQ(combo("cboModelName"), "H2");
    EXPECT_EQ(child<QPlainTextEdit>("specTxt")->toPlainText(), "2M, GOLD");
    EXPECT_EQ(label("lblPONo"), "8");
    // The supplier comes from purchase order 8, not from the OLD SUPP written on the line.
    EXPECT_EQ(label("lblSupplierMulti"), "ACME01");
    EXPECT_EQ(label("lblPODateMulti"), QLocale().toString(QDate(2026, 5, 4), QLocale::ShortFormat));
    EXPECT_EQ(label("lblAvailable"), "40");
    EXPECT_EQ(label("lblAllocated"), "3");
    EXPECT_EQ(box("txtBatchCode"), QString::number(code));
    EXPECT_EQ(box("txtPartNumber"), "P-9");
    EXPECT_EQ(box("txtInterface"), "LS-9");
    // The stored 5 is shown with two decimals, and the null sales price as zero, both in the
    // user's locale.
    EXPECT_EQ(box("txtCostPrice"), inLocale("5.00"));
    EXPECT_EQ(box("txtSellPrice"), inLocale("0.00"));
    EXPECT_EQ(box("txtLocation"), "BAY 1");
    EXPECT_EQ(combo("cboStockCode"), "SC-9");
    EXPECT_EQ(combo("cboCondition"), "NEW");
    EXPECT_EQ(combo("cboTemplate"), "Large");
    EXPECT_TRUE(child<QCheckBox>("chkReorderMulti")->isChecked());
    EXPECT_EQ(box("txtReorderMulti"), "12");
    EXPECT_TRUE(child<QCheckBox>("chkMulti")->isChecked());
    EXPECT_FALSE(child<QCheckBox>("chkDirect")->isChecked());
    // The box is ticked although the user cannot see it, so its state has to be checked apart from
    // its visibility.
    EXPECT_FALSE(child<QCheckBox>("chkMulti")->isVisible());

    for (const char* c : {"cboCategory", "cboManufacturer", "cboModelName", "cboPONo", "cboSubCategory"})
        EXPECT_TRUE(isLocked(c)) << c;
    for (const char* b : {"txtBatchCode", "txtInterface", "txtLocation", "txtPartNumber", "txtReorderMulti"})
        EXPECT_TRUE(readOnly(b)) << b;
    // The flags still have their stored spelling, True with small letters, where a line saved by
    // this window gets TRUE. A write during display would show up here.
    EXPECT_EQ(lineValue(code, "Multi_Item").toString(), "True");
    EXPECT_EQ(lineValue(code, "Direct").toString(), "FALSE");
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('|').toStdString();
}

TEST_F(StockLineWindowTest, ANewLineAfterAStoredOneStartsEmptyAndOpen)
{
    const qint64 code = rows.stockLine({{"Category", "CABLES"}, {"Stock_Code", "SC-1"}, {"Multi_Item", "TRUE"}});
    openLine(code);
    // The same window is used again without being unloaded, so whatever the stored line left in
    // the boxes or locked must be undone by opening a new one.
    openNew();
    EXPECT_EQ(combo("cboCategory"), "");
    EXPECT_EQ(box("txtBatchCode"), "");
    EXPECT_EQ(box("txtLocation"), "");
    EXPECT_EQ(child<QComboBox>("cboStockCode")->count(), 0);
    EXPECT_EQ(label("lblAvailable"), "");
    // Zero stands for a line that has not been saved yet.
    EXPECT_EQ(w->lineBatchCode(), 0);
    for (const char* c : {"cboCategory", "cboManufacturer", "cboModelName", "cboPONo", "cboSubCategory"})
        EXPECT_FALSE(isLocked(c)) << c;
    for (const char* b : {"txtInterface", "txtLocation", "txtPartNumber", "txtReorderMulti"})
        EXPECT_FALSE(readOnly(b)) << b;
}

TEST_F(StockLineWindowTest, ALineThatIsNotThereIsSaidAndTheWindowCloses)
{
    window()->openExistingLine(4242);
    EXPECT_EQ(ui.messages(), QStringList{"This Batch 4242 could not be found!"});
    EXPECT_EQ(ui.lastMessage()->icon, ui::Icon::Critical);
    // The closed window goes through a deferred deletion, which has to be delivered before
    // isLoaded can tell that it is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(windows.isLoaded(kStockLineWindowName));
}

TEST_F(StockLineWindowTest, ADirectLineShowsItsLocationInBoldWithoutReorderOrPurchaseOrder)
{
    openNew(true);
    EXPECT_EQ(w->windowTitle(), "Add Direct Item Line");
    EXPECT_EQ(box("txtLocation"), "DIRECT");
    EXPECT_TRUE(child<QLineEdit>("txtLocation")->font().bold());
    // A direct line is not counted: it gets the fixed quantity 999999, and the box is read-only so
    // that it stays.
    EXPECT_EQ(box("txtAddQty"), "999999");
    EXPECT_TRUE(readOnly("txtAddQty"));
    EXPECT_FALSE(child<QCheckBox>("chkReorderMulti")->isEnabled());
    EXPECT_FALSE(child<QComboBox>("cboPONo")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("cbtPrint")->isVisible());
    EXPECT_FALSE(child<QComboBox>("cboTemplate")->isVisible());

    // A category without purchase order keeps the direct quantity.
    rows.stockLine({{"Category", "CABLES"}, {"Manufacturer", "BELKIN"}});
    // For an ordinary new line the same choice sets the quantity to 0, as the test of the
    // manufacturers' list shows. Here 999999 has to survive it while the manufacturer is still
    // filled from the stored line.
    choose("cboCategory", "CABLES");
    EXPECT_EQ(box("txtAddQty"), "999999");
    EXPECT_EQ(combo("cboManufacturer"), "BELKIN");
}

// ---------------------------------------------------------------- a new line's lists

TEST_F(StockLineWindowTest, APurchaseOrderFillsCategoryManufacturerModelAndItsPrice)
{
    rows.insert("purchase_order", {{"PO_No", 31}, {"Supplier_No", "SUP31"}});
    // Each value of this order item turns up in a box below, with the spaces around the
    // specification removed.
    rows.insert("purchase_order_items", {{"PO_No", 31}, {"Category", "CABLES"}, {"Manufacturer", "BELKIN"},
                                         {"Model_No", "H2"}, {"Unit_Price", "4.5"}, {"Specification", " 2M "},
                                         {"Quantity", 25}, {"Stock_Code", "SC-31"}, {"SubCategory", "HDMI"}});
    openNew();
    choose("cboPONo", "31");
    EXPECT_EQ(label("lblSupplierMulti"), "SUP31");
    EXPECT_EQ(combo("cboCategory"), "CABLES");
    EXPECT_EQ(combo("cboManufacturer"), "BELKIN");
    EXPECT_EQ(combo("cboModelName"), "H2");
    // The order's price is shown as 4.5, without being filled up to two decimals as a stored
    // line's price is.
    EXPECT_EQ(box("txtCostPrice"), inLocale("4.5"));
    EXPECT_EQ(child<QPlainTextEdit>("specTxt")->toPlainText(), "2M");
    EXPECT_EQ(box("txtAddQty"), "25");
    EXPECT_EQ(combo("cboStockCode"), "SC-31");
    EXPECT_EQ(combo("cboSubCategory"), "HDMI");
    EXPECT_TRUE(ui.messages().isEmpty());
}

TEST_F(StockLineWindowTest, ACategoryWithoutPurchaseOrderListsTheManufacturersOfItsLines)
{
    rows.stockLine({{"Category", "CABLES"}, {"Manufacturer", "ZETA"}});
    // ALPHA is stored twice and after ZETA, so the expected list proves both the removal of
    // duplicates and the sorting. The deleted line and the LAPTOP line must not add their
    // manufacturers.
    rows.stockLine({{"Category", "CABLES"}, {"Manufacturer", "ALPHA"}});
    rows.stockLine({{"Category", "CABLES"}, {"Manufacturer", "ALPHA"}});
    rows.stockLine({{"Category", "CABLES"}, {"Manufacturer", "REMOVED"}, {"Status", "Deleted"}});
    rows.stockLine({{"Category", "LAPTOP"}, {"Manufacturer", "OTHER"}});
    openNew();
    // Typed into the edit field instead of chosen from the list: the manufacturers must also
    // follow a category entered by keyboard.
    QTest::keyClicks(child<QComboBox>("cboCategory")->lineEdit(), "CABLES");
    auto* m = child<QComboBox>("cboManufacturer");
    QStringList listed;
    for (int i = 0; i < m->count(); ++i)
        listed << m->itemText(i);
    EXPECT_EQ(listed, (QStringList{"ALPHA", "ZETA"}));
    EXPECT_EQ(m->currentText(), "ALPHA");
    EXPECT_EQ(box("txtCostPrice"), inLocale("0.00"));
    EXPECT_EQ(box("txtAddQty"), "0");
    EXPECT_EQ(child<QComboBox>("cboSubCategory")->count(), 2);
}

struct PriceCase {
    const char* name;
    const char* box;
    // Written with a decimal point and turned into the user's notation by inLocale before it is
    // typed.
    const char* typed;
    const char* message;
};

class StockLinePrices : public StockLineWindowTest, public ::testing::WithParamInterface<PriceCase> {};

TEST_P(StockLinePrices, APriceThatIsNoNumberIsSaid)
{
    openNew();
    auto* e = child<QLineEdit>(GetParam().box);
    e->clear();
    // The keys arrive one at a time, so for 12.50 the half-typed amounts on the way, such as the
    // one ending in the decimal sign, must raise no message either.
    QTest::keyClicks(e, inLocale(GetParam().typed));
    EXPECT_EQ(ui.messages().join('|'), QString::fromUtf8(GetParam().message));
    // A refused text is left in the box for the user to correct.
    EXPECT_EQ(e->text(), inLocale(GetParam().typed));
}

INSTANTIATE_TEST_SUITE_P(Boxes, StockLinePrices,
                         ::testing::Values(PriceCase{"CostAmount", "txtCostPrice", "12.50", ""},
                                           PriceCase{"CostText", "txtCostPrice", "x", "Cost Price has to be numerical"},
                                           PriceCase{"SalesText", "txtSellPrice", "y", "Sales Price has to be numerical"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the buttons

TEST_F(StockLineWindowTest, AddToStockRaisesAStoredMultiItemLineAndCloses)
{
    const qint64 code = rows.stockLine({{"Multi_Item", "TRUE"}, {"Quantity_available", 4}});
    openLine(code);
    // Zero is refused with a message and the window stays open, so the same window can take the
    // second quantity. The stored 4 and the added 6 then make 10, and the window closes.
    child<QLineEdit>("txtAddQty")->setText("0");
    QTest::mouseClick(child<QPushButton>("cbtAdd"), Qt::LeftButton);
    EXPECT_EQ(ui.messages(), QStringList{"Quantity cannot be zero!"});
    child<QLineEdit>("txtAddQty")->setText("6");
    QTest::mouseClick(child<QPushButton>("cbtAdd"), Qt::LeftButton);
    EXPECT_EQ(lineValue(code, "Quantity_available").toLongLong(), 10);
    EXPECT_FALSE(windows.isLoaded(kStockLineWindowName));
}

TEST_F(StockLineWindowTest, ANewLineIsCheckedThenSavedAndTheNextStartsAsItDid)
{
    rows.insert("purchase_order", {{"PO_No", 31}, {"Supplier_No", "SUP31"}});
    rows.insert("purchase_order_items", {{"PO_No", 31}, {"Category", "CABLES"}, {"Manufacturer", "BELKIN"},
                                         {"Model_No", "H2"}, {"Unit_Price", "4.5"}, {"Specification", "2M"},
                                         {"Quantity", 25}});
    cache.getPONums();
    openNew();
    // Nothing is filled in yet, and the quantity is what gets reported first; the missing location
    // is only said once the order has brought its 25 units.
    QTest::mouseClick(child<QPushButton>("cbtAdd"), Qt::LeftButton);
    EXPECT_EQ(ui.messages(), QStringList{"Quantity cannot be zero!"});
    choose("cboPONo", "31");
    QTest::mouseClick(child<QPushButton>("cbtAdd"), Qt::LeftButton);
    EXPECT_EQ(ui.lastMessage()->text,
              "Location has not been provided.\r\nPlease make sure a location exists for this item.");
    EXPECT_EQ(ui.lastMessage()->title, "Invalid Entry");
    // Typed in small letters and stored as BIN 2.
    child<QLineEdit>("txtLocation")->setText("bin 2");
    ui.answer(ui::Answer::Yes);
    QTest::mouseClick(child<QPushButton>("cbtAdd"), Qt::LeftButton);
    EXPECT_EQ(ui.lastMessage()->text, "Do you wish to continue adding Stock?");
    auto saved = t->selectRaw("SELECT Batch_Code, Quantity_available, Multi_Item, Location, Status FROM stock_batch");
    // Exactly one row: the two refused clicks before it stored nothing. The ASSERT also guards the
    // reads of rows[0].
    ASSERT_EQ(saved->size(), 1);
    EXPECT_EQ(saved->rows[0][1].toLongLong(), 25);
    EXPECT_EQ(saved->rows[0][2].toString(), "TRUE");
    EXPECT_EQ(saved->rows[0][3].toString(), "BIN 2");
    EXPECT_EQ(saved->rows[0][4].toString(), "Complete");
    // Yes: the window is ready for the next new line, empty again.
    EXPECT_TRUE(w->newStock());
    EXPECT_EQ(box("txtBatchCode"), "");
    EXPECT_EQ(combo("cboCategory"), "");
}

TEST_F(StockLineWindowTest, ADirectLineIsSavedWithoutLocationOrPurchaseOrderAndNoEndsTheEntry)
{
    openNew(true);
    choose("cboCategory", "CABLES");
    // These names are not in the lists, so they are entered as free text. choose() would fail on
    // them.
    child<QComboBox>("cboManufacturer")->setEditText("ACME");
    child<QComboBox>("cboModelName")->setEditText("LEAD");
    child<QPlainTextEdit>("specTxt")->setPlainText("1M");
    // No closes the window after the save, where Yes in the test before it left an empty new line.
    ui.answer(ui::Answer::No);
    QTest::mouseClick(child<QPushButton>("cbtAdd"), Qt::LeftButton);
    auto saved = t->selectRaw("SELECT Direct, Location, Quantity_available, PO_No FROM stock_batch");
    ASSERT_EQ(saved->size(), 1) << ui.messages().join(" | ").toStdString();
    EXPECT_EQ(saved->rows[0][0].toString(), "TRUE");
    EXPECT_EQ(saved->rows[0][1].toString(), "DIRECT");
    EXPECT_EQ(saved->rows[0][2].toLongLong(), 999999);
    // No order was chosen, so the column holds null rather than zero or an empty text.
    EXPECT_TRUE(saved->rows[0][3].isNull());
    EXPECT_FALSE(windows.isLoaded(kStockLineWindowName));
}

// Picking for a sales order, a new direct line asks how many the order takes once it is saved:
// more than a count holds is said in words and nothing goes on the order.
TEST_F(StockLineWindowTest, TheQuantityAskedForTheSalesOrderBeyondACountIsSaidAndNothingIsOrdered)
{
    // Picking makes the window ask for the order's quantity once the new line is saved.
    ctx.pick.singleItemMode = true;
    openNew(true);
    choose("cboCategory", "CABLES");
    child<QComboBox>("cboManufacturer")->setEditText("ACME");
    child<QComboBox>("cboModelName")->setEditText("LEAD");
    child<QPlainTextEdit>("specTxt")->setPlainText("1M");
    ui.answerInput(QStringLiteral("99999999999"));
    QTest::mouseClick(child<QPushButton>("cbtAdd"), Qt::LeftButton);
    // The input prompt came up exactly once; the ASSERT also makes sure there is an entry for
    // asked.first().
    ASSERT_EQ(ui.count("input"), 1);
    EXPECT_EQ(ui.asked.first().text, "Enter number of items required for Sales Order:");
    EXPECT_EQ(ui.messages(), QStringList{quantity::tooLargeMessage()});
    EXPECT_EQ(rows.count("stock_batch"), 1) << "the line stays saved, as after Cancel";
    EXPECT_EQ(rows.count("stock_items"), 0) << "no order line";
    EXPECT_TRUE(windows.isLoaded(kStockLineWindowName));
}

TEST_F(StockLineWindowTest, UnlockThenUpdateSavesTheLineAndLocksItAgain)
{
    const qint64 code = rows.stockLine({{"Multi_Item", "TRUE"}, {"Model_Specification", "OLD"}});
    openLine(code);
    // One button with two roles: it reads Unlock while the boxes are locked and Update while they
    // can be edited. The pointer stays good because the window is not closed in between.
    auto* update = child<QPushButton>("cbtUpdate");
    QTest::mouseClick(update, Qt::LeftButton);
    EXPECT_EQ(update->text(), "Update");
    EXPECT_FALSE(readOnly("txtLocation"));
    child<QLineEdit>("txtLocation")->setText(" BIN 7 ");
    // The refused update must not lock the boxes or lose the edits: the next click, with only the
    // price corrected, saves the location as well.
    child<QLineEdit>("txtSellPrice")->setText("abc");
    QTest::mouseClick(update, Qt::LeftButton);
    EXPECT_EQ(ui.lastMessage()->text, "Sales Price should be numeric in currency format");
    child<QLineEdit>("txtSellPrice")->setText("99");
    QTest::mouseClick(update, Qt::LeftButton);
    EXPECT_EQ(ui.lastMessage()->text, "Update successful");
    EXPECT_EQ(lineValue(code, "Location").toString(), "BIN 7");
    // Compared as money, so the number of decimals the database gives back does not matter.
    EXPECT_EQ(Money::fromVariant(lineValue(code, "Sales_Price")), *Money::parse("99", QLocale::c()));
    EXPECT_EQ(update->text(), "Unlock");
    EXPECT_TRUE(readOnly("txtLocation"));
}

// Another workstation raised the line's price after this window showed the line: a price typed
// here over it is refused, and the update writes nothing.
TEST_F(StockLineWindowTest, AnUpdateOverAPriceRaisedElsewhereIsRefused)
{
    const qint64 code = rows.stockLine({{"Multi_Item", "TRUE"}, {"Sales_Price", "100"}});
    openLine(code);
    // A second connection to the same database plays the other workstation, so the window is not
    // told of the change.
    auto other = t.openAnother();
    ASSERT_TRUE(other->selectRaw("UPDATE stock_batch SET Sales_Price = 150 WHERE Batch_Code = ?", {code}).ok());
    auto* update = child<QPushButton>("cbtUpdate");
    QTest::mouseClick(update, Qt::LeftButton);
    child<QLineEdit>("txtSellPrice")->setText(inLocale("120.00"));
    // A second edit beside the price. The model is still LATITUDE in the row afterwards, which
    // shows that the update was refused as a whole and not just for the price, while the typed
    // text stays in the window.
    child<QComboBox>("cboModelName")->setEditText("LATITUDE 7");
    QTest::mouseClick(update, Qt::LeftButton);
    EXPECT_EQ(ui.messages().join('|'), kChangedElsewhere);
    EXPECT_EQ(Money::fromVariant(lineValue(code, "Sales_Price")), Money::fromInt(150));
    EXPECT_EQ(lineValue(code, "Model_Name").toString(), "LATITUDE");
    ASSERT_TRUE(windows.isLoaded(kStockLineWindowName));
    EXPECT_EQ(combo("cboModelName"), "LATITUDE 7");

    // Opened again it shows the new price; its updates are saved, the second one too.
    openLine(code);
    EXPECT_EQ(box("txtSellPrice"), inLocale("150.00"));
    QTest::mouseClick(update, Qt::LeftButton);
    // Only the model is changed here, and the price of 150 must come through the save unharmed.
    child<QComboBox>("cboModelName")->setEditText("LATITUDE 7");
    QTest::mouseClick(update, Qt::LeftButton);
    EXPECT_EQ(ui.lastMessage()->text, "Update successful");
    EXPECT_EQ(lineValue(code, "Model_Name").toString(), "LATITUDE 7");
    EXPECT_EQ(Money::fromVariant(lineValue(code, "Sales_Price")), Money::fromInt(150));
    // An update from the window that made the last one: its own save must become the state it
    // compares with, or this click would be refused like a change made elsewhere.
    QTest::mouseClick(update, Qt::LeftButton);
    child<QLineEdit>("txtSellPrice")->setText(inLocale("160.00"));
    QTest::mouseClick(update, Qt::LeftButton);
    EXPECT_EQ(ui.lastMessage()->text, "Update successful");
    EXPECT_EQ(Money::fromVariant(lineValue(code, "Sales_Price")), Money::fromInt(160));
}

// What another workstation changed in a column the update does not write (a counter a sale
// moved, the supplier) is no reason to refuse it, and stays as that workstation left it.
TEST_F(StockLineWindowTest, AnUpdateGoesAheadOverCountersMovedElsewhere)
{
    // The window shows 10 units, the other connection lowers them to 7. After the update 7 must
    // remain, as writing back the 10 on screen would undo the sale.
    const qint64 code = rows.stockLine({{"Multi_Item", "TRUE"}, {"Quantity_available", 10}});
    openLine(code);
    auto other = t.openAnother();
    ASSERT_TRUE(other->selectRaw("UPDATE stock_batch SET Quantity_available = 7, Allocated = 3, Supplier = 'S2' "
                                 "WHERE Batch_Code = ?", {code}).ok());
    auto* update = child<QPushButton>("cbtUpdate");
    QTest::mouseClick(update, Qt::LeftButton);
    child<QComboBox>("cboModelName")->setEditText("LATITUDE 7");
    QTest::mouseClick(update, Qt::LeftButton);
    EXPECT_EQ(ui.lastMessage()->text, "Update successful");
    EXPECT_EQ(lineValue(code, "Model_Name").toString(), "LATITUDE 7");
    EXPECT_EQ(lineValue(code, "Quantity_available").toLongLong(), 7);
    EXPECT_EQ(lineValue(code, "Allocated").toLongLong(), 3);
    EXPECT_EQ(lineValue(code, "Supplier").toString(), "S2");
}

TEST_F(StockLineWindowTest, AUserWhoIsNoAdministratorPassesThePromptAtEachClick)
{
    // The booking-in right alone does not unlock a line; a login prompt comes first.
    user(false, true);
    const qint64 code = rows.stockLine({{"Multi_Item", "TRUE"}});
    openLine(code);
    // No value means that the prompt was cancelled. That counts as a failed login, and the line
    // stays locked with the button still reading Unlock.
    ui.answerInput(std::nullopt);
    QTest::mouseClick(child<QPushButton>("cbtUpdate"), Qt::LeftButton);
    EXPECT_EQ(ui.messages(), QStringList{"Login was incorrect!"});
    EXPECT_EQ(child<QPushButton>("cbtUpdate")->text(), "Unlock");
    EXPECT_TRUE(readOnly("txtLocation"));
}

TEST_F(StockLineWindowTest, RemoveMarksTheLineDeletedUnlessItHasUnitsOnAnOrder)
{
    const qint64 busy = rows.stockLine();
    // A unit allocated to a sales order is what blocks the removal, even after the user has
    // confirmed it.
    rows.unit(busy, {{"Allocated", "TRUE"}, {"Sales_Order_No", 4}});
    openLine(busy);
    ui.answer(ui::Answer::Yes);
    QTest::mouseClick(child<QPushButton>("cbtRemove"), Qt::LeftButton);
    EXPECT_TRUE(ui.saw("This stock line has units on a sales order and cannot be removed."));
    EXPECT_EQ(lineValue(busy, "Status").toString(), "Complete");

    const qint64 free = rows.stockLine({{"Multi_Item", "TRUE"}});
    openLine(free);
    ui.answer(ui::Answer::Yes);
    // Removing keeps the row and only sets its Status to Deleted, which the list of manufacturers
    // then leaves out.
    QTest::mouseClick(child<QPushButton>("cbtRemove"), Qt::LeftButton);
    EXPECT_EQ(lineValue(free, "Status").toString(), "Deleted");
    EXPECT_FALSE(windows.isLoaded(kStockLineWindowName));
}

// Putting a quantity on the sales order crosses into the sales order window; with no order open
// there the line keeps its stock.
TEST_F(StockLineWindowTest, AddToOrderWithoutAnOpenOrderSaysSoAndTakesNothing)
{
    // The click hands the quantity over to the sales order window, so that window has to be
    // registered too.
    registerSalesWindows(ctx);
    ctx.pick.singleItemMode = true;
    const qint64 code = rows.stockLine({{"Multi_Item", "TRUE"}, {"Quantity_available", 3}});
    openLine(code);
    // One more than the 3 available. This is refused before any order is looked for; with 2 the
    // missing order is what gets reported.
    child<QLineEdit>("txtOrderQty")->setText("4");
    QTest::mouseClick(child<QPushButton>("cbtOrderAdd"), Qt::LeftButton);
    EXPECT_EQ(ui.messages(), QStringList{"Not enough available stock"});
    child<QLineEdit>("txtOrderQty")->setText("2");
    QTest::mouseClick(child<QPushButton>("cbtOrderAdd"), Qt::LeftButton);
    EXPECT_EQ(ui.lastMessage()->text, "There is no open Pending sales order to add stock to.");
    // The stock must not be taken before an order has accepted the quantity, so all 3 units are
    // still there.
    EXPECT_EQ(lineValue(code, "Quantity_available").toLongLong(), 3);
}

// Add to Order reads the two price boxes in the user's locale: a price it cannot read is said,
// as the boxes say it, and nothing goes on the order; an empty box leaves its price off the order
// line.
struct OrderPriceCase {
    const char* name;
    QLocale::Language language;
    QLocale::Country country;
    const char* box;
    // Entered exactly as written, not passed through inLocale: the point or comma is what the case
    // tests. German 1.025,50 is 1025.50, while German 25.50 is refused and not taken for 2550.
    const char* typed;
    const char* message;  // "" when the quantity goes on the order
    const char* stored;   // the order line's price from that box; "" for none
};

class StockLineOrderPrices : public StockLineWindowTest, public ::testing::WithParamInterface<OrderPriceCase> {};

TEST_P(StockLineOrderPrices, AddToOrderTakesOnlyAPriceItCanRead)
{
    const OrderPriceCase& c = GetParam();
    // In force before any window is created and until the test ends, so the boxes are filled and
    // read in the same locale.
    LocaleScope locale(QLocale(c.language, c.country));
    registerSalesWindows(ctx);
    cache.taxCodeList = {{QVariant("T1"), QVariant("20")}};
    cache.defaultTaxCode = "T1";
    // Opens a Pending order for the line to go on; its number is later read from
    // ctx.pick.currentSONum.
    navigator.showSalesOrder(rows.insert("sales_order", {{"Status", "Pending"}, {"Customer_No", "C1"},
                                                         {"Sales_Person", "TESTER"}, {"Tax_Code", "T1"},
                                                         {"CarrTax_Code", "T1"}}));
    ctx.pick.singleItemMode = true;
    const qint64 code = rows.stockLine({{"Multi_Item", "TRUE"}, {"Quantity_available", 5}});
    openLine(code);
    auto* price = child<QLineEdit>(c.box);
    price->setText(QString::fromUtf8(c.typed));
    child<QLineEdit>("txtOrderQty")->setText("2");
    // Drops anything said while the two windows opened, so that only the messages of the click are
    // compared.
    ui.clear();
    QTest::mouseClick(child<QPushButton>("cbtOrderAdd"), Qt::LeftButton);

    auto lines = t->selectRaw("SELECT Sales_Price, Unit_Price FROM stock_items WHERE Sales_Order_No = ?",
                              {ctx.pick.currentSONum});
    ASSERT_TRUE(lines.ok());
    if (*c.message) {
        EXPECT_EQ(ui.messages().join('|'), QString::fromUtf8(c.message));
        EXPECT_EQ(lines->size(), 0);
        // A refused price leaves the stock at 5, the window open and the text as typed.
        EXPECT_EQ(lineValue(code, "Quantity_available").toLongLong(), 5);
        ASSERT_TRUE(windows.isLoaded(kStockLineWindowName));
        EXPECT_EQ(price->text(), QString::fromUtf8(c.typed));
        return;
    }
    EXPECT_EQ(ui.messages().join('|'), "");
    ASSERT_EQ(lines->size(), 1);
    // The columns follow the SELECT: txtSellPrice ends up in Sales_Price, the first, and
    // txtCostPrice in Unit_Price, the second.
    const QVariant stored = lines->rows[0][QString::fromLatin1(c.box) == "txtSellPrice" ? 0 : 1];
    // For an empty or blank box the column has to be null, not a price of zero.
    if (*c.stored)
        EXPECT_EQ(Money::fromVariant(stored).toString2(), QString::fromUtf8(c.stored));
    else
        EXPECT_TRUE(stored.isNull()) << stored.toString().toStdString();
    // The 2 units ordered are taken from the 5 in stock.
    EXPECT_EQ(lineValue(code, "Quantity_available").toLongLong(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, StockLineOrderPrices,
    ::testing::Values(
        OrderPriceCase{"EnglishCommaForPoint", QLocale::English, QLocale::UnitedKingdom, "txtSellPrice", "25,50",
                       "Sales Price has to be numerical", ""},
        OrderPriceCase{"GermanPointForComma", QLocale::German, QLocale::Germany, "txtSellPrice", "25.50",
                       "Sales Price has to be numerical", ""},
        OrderPriceCase{"FrenchPointForComma", QLocale::French, QLocale::France, "txtSellPrice", "25.50",
                       "Sales Price has to be numerical", ""},
        OrderPriceCase{"LetterOForNought", QLocale::English, QLocale::UnitedKingdom, "txtSellPrice", "25.5O",
                       "Sales Price has to be numerical", ""},
        OrderPriceCase{"GermanCostWithAPoint", QLocale::German, QLocale::Germany, "txtCostPrice", "12.75",
                       "Cost Price has to be numerical", ""},
        OrderPriceCase{"EnglishAmount", QLocale::English, QLocale::UnitedKingdom, "txtSellPrice", "25.50", "", "25.50"},
        OrderPriceCase{"GermanAmount", QLocale::German, QLocale::Germany, "txtSellPrice", "1.025,50", "", "1025.50"},
        OrderPriceCase{"FrenchAmount", QLocale::French, QLocale::France, "txtSellPrice", "25,50", "", "25.50"},
        OrderPriceCase{"FrenchCost", QLocale::French, QLocale::France, "txtCostPrice", "12,75", "", "12.75"},
        OrderPriceCase{"EmptySellPrice", QLocale::German, QLocale::Germany, "txtSellPrice", "", "", ""},
        OrderPriceCase{"BlankCostPrice", QLocale::English, QLocale::UnitedKingdom, "txtCostPrice", "  ", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- a line's specification text

TEST_F(StockLineWindowTest, TheSpecTextNeedsACategory)
{
    openNew();
    // The click goes to the viewport, because a QPlainTextEdit receives its mouse events there and
    // not on the outer widget.
    QTest::mouseClick(child<QPlainTextEdit>("specTxt")->viewport(), Qt::LeftButton);
    EXPECT_EQ(ui.messages(), QStringList{"Please select a Stock Category first"});
    EXPECT_EQ(ui.lastMessage()->title, "Empty Category");
}

// Answers the SpecBuilder dialog once it is up: types into its boxes in row order and presses a
// button ("cbtDone" or "cancelCbt"); records the values the boxes showed when it came up.
void answerBuilder(const QStringList& values, const char* button, QStringList* shown = nullptr)
{
    // Call this before the click that opens the dialog. The click does not return while the modal
    // dialog is up, and the timer fires inside the dialog's own event loop. The values are copied
    // because this function has returned by then; shown must stay alive until the dialog closes.
    QTimer::singleShot(0, [values, button, shown] {
        auto* dialog = qobject_cast<SpecBuilder*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        for (int i = 0; i < dialog->rowCount(); ++i) {
            // The boxes are numbered from 1, the rows from 0.
            auto* box = dialog->findChild<QComboBox*>(QStringLiteral("cboValue_%1").arg(i + 1));
            if (shown)
                *shown << box->currentText();
            // With fewer values than rows the remaining boxes keep what they showed, so an empty
            // list presses the button on the dialog as it came up.
            if (i < values.size()) {
                box->clearEditText();
                QTest::keyClicks(box->lineEdit(), values[i]);
            }
        }
        QTest::mouseClick(dialog->findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
    });
}

TEST_F(StockLineWindowTest, TheBuilderWritesTheSpecTextAndShowsItsValuesAgainForTheSameCategory)
{
    rows.insert("stock_attributes", {{"category", "CABLES"}, {"attribute", "Length"}});
    rows.insert("stock_attributes", {{"category", "CABLES"}, {"attribute", "Shielded"}});
    // The cache is read again after the two attributes are inserted; the dialog gets its rows from
    // them, Length first and Shielded second.
    ASSERT_TRUE(cache.getStockAttributes().ok());
    openNew();
    choose("cboCategory", "CABLES");
    auto* spec = child<QPlainTextEdit>("specTxt");

    answerBuilder({"2M", "yes"}, "cbtDone");
    QTest::mouseClick(spec->viewport(), Qt::LeftButton);
    // A plain value is written as it stands, whereas yes is replaced by the attribute's own name
    // in capitals: Length 2M and Shielded yes give 2M, SHIELDED.
    EXPECT_EQ(spec->toPlainText(), "2M, SHIELDED");
    EXPECT_EQ(rows.count("category_attributes"), 2);

    QStringList shown;
    answerBuilder({}, "cbtDone", &shown);
    QTest::mouseClick(spec->viewport(), Qt::LeftButton);
    // The second box comes back with SHIELDED, the text that was written, and not with the yes
    // that was typed.
    EXPECT_EQ(shown, (QStringList{"2M", "SHIELDED"}));

    // Cancel forgets: the next opening starts empty.
    answerBuilder({}, "cancelCbt");
    QTest::mouseClick(spec->viewport(), Qt::LeftButton);
    // Cancel leaves the text already in the line alone; only the values remembered for the dialog
    // are dropped.
    EXPECT_EQ(spec->toPlainText(), "2M, SHIELDED");
    // answerBuilder appends to the list, so the values of the earlier opening have to go first.
    shown.clear();
    answerBuilder({}, "cancelCbt", &shown);
    QTest::mouseClick(spec->viewport(), Qt::LeftButton);
    EXPECT_EQ(shown, (QStringList{"", ""}));
}

}  // namespace
