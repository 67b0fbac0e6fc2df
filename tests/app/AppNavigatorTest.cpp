/*
 * Calls the navigator as one window would when it asks for another, then finds the target window
 * by its registered name and checks what it shows, or which message was raised instead. Tests
 * store their rows first, make the call, and read the outcome from the window, the recorded
 * messages or the database. Loaded windows stay in the shared registry between calls, so a test
 * can call twice and see whether the same window was used again. The last part is driven by a
 * table: one parameterized test sends a single payload field at a time and looks for it in the
 * target window.
 */
#include "app/AppNavigator.h"
#include "support/AppFixture.h"

#include "app/Registration.h"
#include "core/Money.h"
#include "fulfilment/windows/DespatchWindows.h"
#include "labels/windows/LabelDesigner.h"
#include "labels/windows/LabelWindows.h"
#include "returns/windows/ReturnDetailsWindow.h"
#include "returns/windows/ReturnWindows.h"
#include "support/ListRead.h"
#include "support/LocaleText.h"
#include "ui/RowSetModel.h"
#include "purchasing/windows/PurchaseOrderEditor.h"
#include "purchasing/windows/PurchasingWindows.h"
#include "returns/windows/CreditNoteWindow.h"
#include "sales/windows/SalesOrderWindow.h"
#include "sales/windows/SalesWindows.h"
#include "goodsin/windows/GoodsInWindows.h"
#include "goodsin/windows/BookInWindow.h"
#include "goodsin/windows/BundleWindow.h"
#include "goodsin/windows/StockLineWindow.h"
#include "stock/windows/AddUnitWindow.h"
#include "stock/windows/StockWindows.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <optional>
#include <ostream>
#include <vector>

namespace {

// One refused call. The name becomes the end of the test's name, so it must be unique and made of
// letters, digits or underscores.
struct NoOpenOrderCase {
    const char* name;
    // Takes the navigator as an argument because the cases are built before any fixture, and so
    // any navigator, exists.
    std::function<void(ui::Navigator&)> cross;
};

class NoOpenOrder : public AppFixture, public ::testing::WithParamInterface<NoOpenOrderCase> {
protected:
    // This override replaces the base's SetUp, so the base's is called by hand, before ctx is
    // used.
    void SetUp() override
    {
        AppFixture::SetUp();
        // With the windows registered, an empty loadedNames() at the end of the test means that
        // the call was refused, not that there was no window to load.
        registerAllWindows(ctx);
        ctx.session.currentUser = QStringLiteral("TESTER");
        ctx.session.adminUser = true;
    }
};

// Stock put on the sales order while no order is open in the sales order window is refused,
// once, and nothing opens.
TEST_P(NoOpenOrder, SaysThereIsNoOrderToAddStockTo)
{
    GetParam().cross(navigator);
    // The whole list is compared, so a second message fails just as a missing one does. ASSERT
    // stops the test here because lastMessage() is dereferenced next and needs a message to exist.
    ASSERT_EQ(ui.messages(), QStringList{"There is no open Pending sales order to add stock to."});
    EXPECT_EQ(ui.lastMessage()->icon, ui::Icon::Exclamation);
    EXPECT_EQ(ui.lastMessage()->title, QStringLiteral("Invalid"));
    EXPECT_TRUE(windows.loadedNames().isEmpty());
}

// The lambda names the tests, for example
// Crossings/NoOpenOrder.SaysThereIsNoOrderToAddStockTo/AddToSalesOrder. The second case checks its
// own return value inside cross: merely asking whether the order takes items must answer false and
// raise the message.
INSTANTIATE_TEST_SUITE_P(
    Crossings, NoOpenOrder,
    ::testing::Values(
        NoOpenOrderCase{"AddToSalesOrder", [](ui::Navigator& n) { n.addToSalesOrder(12, {"U1"}, Right::Sales); }},
        NoOpenOrderCase{"SalesOrderTakesItems", [](ui::Navigator& n) { EXPECT_FALSE(n.salesOrderTakesItems()); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The crossings of the stock units and goods-in reach their windows.
class Crossings : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        registerAllWindows(ctx);
        // The sales orders that the tests open carry this same name as their Sales_Person.
        ctx.session.currentUser = QStringLiteral("TESTER");
        ctx.session.adminUser = true;
    }
    void TearDown() override
    {
        windows.unloadAll();
        // deleteLater() only posts an event, and no event loop runs here to deliver it. Sending
        // the posted deletions after unloadAll() destroys the windows while the fixture's members
        // still exist; the null receiver means the events of all objects.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(Crossings, AStoredLineOpensInTheStockLineWindow)
{
    // stockLine returns the Batch_Code of the row it stored, so the window's lineBatchCode() can
    // be compared with it.
    const qint64 code = rows.stockLine({{"Multi_Item", "TRUE"}});
    navigator.openStockLine(code, Right::Stock);
    auto* w = windows.find<StockLineWindow>(kStockLineWindowName);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->lineBatchCode(), code);
    EXPECT_TRUE(ui.messages().isEmpty());
}

TEST_F(Crossings, MultipleAndDirectItemsOpenANewLine)
{
    navigator.bookIn(ui::Navigator::BookIn::MultipleItems, Right::BookingIn);
    auto* w = windows.find<StockLineWindow>(kStockLineWindowName);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->newStock());
    EXPECT_EQ(w->windowTitle(), "Add Stock");
    // w is not looked up again: the second call must turn the window already loaded over to direct
    // items, so the new title is read from the same object.
    navigator.bookIn(ui::Navigator::BookIn::DirectItems, Right::BookingIn);
    EXPECT_EQ(w->windowTitle(), "Add Direct Item Line");
}

TEST_F(Crossings, SingleBarcodedItemOpensTheBookInWindowAndASecondTimeBringsItForward)
{
    navigator.bookIn(ui::Navigator::BookIn::SingleItem, Right::BookingIn);
    auto* w = windows.find<BookInWindow>(kBookInWindowName);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    // A mark typed straight into the box. If the second call rebuilt or cleared the window the
    // mark would be lost, and entry() would no longer return it.
    w->findChild<QLineEdit*>(QStringLiteral("locationTxt"))->setText("KEPT");
    navigator.bookIn(ui::Navigator::BookIn::SingleItem, Right::BookingIn);
    EXPECT_EQ(windows.find<BookInWindow>(kBookInWindowName), w);
    EXPECT_EQ(w->entry().location, "KEPT");
}

// A bundle line of the stock window opens the bundle; the Booking In menu's entry opens the
// window able to make bundles.
TEST_F(Crossings, ABundleOpensInTheBundleWindowAndBookingInMakesOne)
{
    // The head line has two numbers: Bundle_No 3, which showBundle is given, and the Batch_Code
    // returned here, which the window shows in txtBatchCode.
    const qint64 head = rows.stockLine({{"Category", "Bundle"}, {"Bundle_No", 3}, {"Model_Name", "STARTER KIT"}});
    navigator.showBundle(3, Right::Stock);
    auto* w = windows.find<BundleWindow>(kBundleWindowName);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->findChild<QLineEdit*>("txtBatchCode")->text(), QString::number(head));
    EXPECT_EQ(w->findChild<QLineEdit*>("txtModel")->text(), "STARTER KIT");
    EXPECT_FALSE(w->findChild<QPushButton*>("CmdNew")->isEnabled());
    EXPECT_TRUE(ui.messages().isEmpty());

    // The first window is destroyed so that Booking In opens a new one and the state of CmdNew
    // cannot be left over from before. The old w must not be used until it is looked up again
    // below.
    windows.unloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    navigator.bookIn(ui::Navigator::BookIn::Bundle, Right::BookingIn);
    w = windows.find<BundleWindow>(kBundleWindowName);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->findChild<QPushButton*>("CmdNew")->isEnabled());
}

// A bundle picked for the open sales order: its component and the bundle itself go onto the
// order, whose window lists them with the bundle's price as its net, and the bundle window closes.
TEST_F(Crossings, ABundlePickedForTheOpenOrderIsSoldOnIt)
{
    rows.setting("Tax_Code", "T1", "20");
    // The tax codes are read into the cache after the setting is stored, because the order below
    // names T1 in both of its tax columns.
    ASSERT_TRUE(cache.getTaxCodes().ok());
    const qint64 cable = rows.stockLine({{"Multi_Item", "TRUE"}, {"Quantity_available", 5}});
    const qint64 head = rows.stockLine({{"Category", "Bundle"}, {"Bundle_No", 3}, {"Sales_Price", "80.00"}});
    // A component row hangs on its bundle by name, "Bundle" followed by the Bundle_No. DataValue
    // is the component's Batch_Code, and Misc holds its name, a tab and the quantity, here 2 for
    // one bundle.
    rows.insert("bundle", {{"DataName", "Bundle3"}, {"DataValue", QString::number(cable)}, {"Misc", "DELL LATITUDE\t2"}});
    const qint64 order = rows.insert("sales_order", {{"Status", "Pending"}, {"Sales_Person", "TESTER"}, {"Tax_Code", "T1"},
                                                     {"CarrTax_Code", "T1"}, {"Payment_Type", "CASH"}});
    // The order has to be open before the bundle is picked, as stock added with no open Pending
    // order is refused.
    navigator.showSalesOrder(order);
    // Set by hand before the bundle window opens, in place of pressing the button.
    ctx.pick.singleItemMode = true;  // Add Item of the order window
    navigator.showBundle(3, Right::Stock);
    auto* w = windows.find<BundleWindow>(kBundleWindowName);
    ASSERT_NE(w, nullptr);
    QPushButton* add = w->findChild<QPushButton*>("CmdAdd2Order");
    // click() also works on a hidden button, so visibility is asserted separately before the
    // press.
    ASSERT_TRUE(add->isVisible());
    add->click();
    // The window closes from within its own button's click, so its deletion is deferred. It is
    // carried out here, and neither w nor add may be used afterwards.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join(" | ").toStdString();
    EXPECT_FALSE(windows.isLoaded(kBundleWindowName));
    // Five cables were available and one bundle takes two, which leaves 5 - 2 = 3.
    EXPECT_EQ(rows.valueOf("stock_batch", "Batch_Code", cable, "Quantity_available").toLongLong(), 3);
    // The bundle counts as one piece on its own head line, whatever the quantities of its
    // components.
    EXPECT_EQ(rows.valueOf("stock_batch", "Batch_Code", head, "Allocated").toLongLong(), 1);
    auto* so = windows.find<SalesOrderWindow>(kSalesOrderName);
    ASSERT_NE(so, nullptr);
    // The box shows the amount in the locale's format, so the expected text is converted too. The
    // stored Net goes through Money instead, so the form in which the database returns the decimal
    // does not matter.
    EXPECT_EQ(so->findChild<QLineEdit*>("txtTotalsNet")->text(), inLocale("80.00"));
    EXPECT_EQ(Money::fromVariant(rows.valueOf("sales_order", "Sales_Order_No", order, "Net")).toString2(), "80.00");
}

TEST_F(Crossings, AUnitIsAddedToALineInTheAddModelWindow)
{
    EXPECT_TRUE(navigator.addUnitToLine({.lblBatch = "57"}, Right::Stock));
    auto* w = windows.find<AddUnitWindow>(kAddUnitWindowName);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->batchLabels().lblBatch, "57");
}

TEST_F(Crossings, GoodsOutShowsTheDespatchDetailsOfTheUnit)
{
    // Designated initialisers must follow the order in which the struct declares its fields, so a
    // new field has to be named in its declared place.
    navigator.showDespatchDetails({.txtInvoiceNo = "41", .txtSalesOrderNo = "17"}, Right::Stock);
    QWidget* w = windows.find(kDespatchDetailsName);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->findChild<QLineEdit*>("txtInvoiceNo")->text(), "41");
    EXPECT_EQ(w->findChild<QLineEdit*>("txtSalesOrderNo")->text(), "17");
}

TEST_F(Crossings, ASalesOrderOpensInTheSalesOrderWindowOnItsDetails)
{
    const qint64 order = rows.insert("sales_order", {{"Status", "Pending"}, {"Customer_No", "SHOP1"},
                                                     {"Sales_Person", "TESTER"}});
    navigator.showSalesOrder(order);
    auto* w = windows.find<SalesOrderWindow>(kSalesOrderName);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->currentSONum(), order);
}

TEST_F(Crossings, AReturnOpensInTheReturnRecordWindowAndNewReturnsAndCreditsInTheirs)
{
    // The return's own number, returned by the insert, is what the navigator takes; RMA_No 31 is a
    // separate column that the window shows in txtRMA.
    const qint64 stored = rows.insert("return_s", {{"Status", "Pending"}, {"RMA_No", 31}});
    navigator.openReturnRecord(stored);
    auto* record = windows.find<ReturnDetailsWindow>(kReturnRecordName);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->isVisible());
    EXPECT_EQ(record->currentReturnNum(), stored);
    EXPECT_EQ(record->findChild<QLineEdit*>("txtRMA")->text(), "31");

    navigator.openNewReturn();
    EXPECT_EQ(windows.find<ReturnDetailsWindow>(kReturnRecordName), record);
    // The same window must have moved on to another return. Numbers rise with each new return, so
    // a larger one cannot be the stored return still showing.
    EXPECT_GT(record->currentReturnNum(), stored);

    navigator.openNewCredit();
    QWidget* credit = windows.find(kNewCreditName);
    ASSERT_NE(credit, nullptr);
    EXPECT_TRUE(credit->isVisible());
    EXPECT_TRUE(ui.messages().isEmpty());
}

TEST_F(Crossings, TheDirectPurchaseOrdersOfASalesOrderOpenInTheEditorFromTheLowest)
{
    const qint64 order = rows.insert("sales_order", {{"Status", "In Despatch"}, {"Customer_No", "SHOP1"}});
    // Both purchase orders carry the sales order's number and are marked Direct. This one is
    // inserted first and so has the lower number.
    const qint64 first = rows.insert("purchase_order", {{"Sales_Order_No", order}, {"Supplier_No", "S1"},
                                                        {"Status", "Pending"}, {"Direct", "TRUE"}});
    // The second order makes the choice of the lowest a real one; its number is not needed, as the
    // editor must stand on the first.
    rows.insert("purchase_order", {{"Sales_Order_No", order}, {"Supplier_No", "S2"}, {"Status", "Pending"},
                                   {"Direct", "TRUE"}});
    navigator.openPurchaseOrdersOfSalesOrder(order);
    auto* editor = windows.find<PurchaseOrderEditor>(kOrderEditorName);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->currentPONum(), first);
}

TEST_F(Crossings, TheLabelDesignerOpensForOneItem)
{
    navigator.showLabelDesigner({.manufacturerTxt = "ACME", .modelTxt = "X1", .specTxt = "FAST", .txtStockCode = "S9"});
    QWidget* w = windows.find(kLabelDesignerName);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(ui.messages().isEmpty());
}

TEST_F(Crossings, ACreditNoteOpensInTheCreditNoteWindowAndOneGoneSaysSo)
{
    const qint64 n = rows.insert("credits", {{"Status", "Pending"}, {"Description", "GOODWILL"}});
    // The list is opened only so that its closing can be seen later. The ASSERT below proves that
    // it was loaded, so the final isLoaded check cannot pass merely because it never opened.
    navigator.openCredits();
    ASSERT_TRUE(windows.isLoaded(kCreditListName));
    navigator.openCreditNote(n);
    auto* w = windows.find<CreditNoteWindow>(kCreditNoteName);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->creditNum(), n);
    EXPECT_TRUE(ui.messages().isEmpty());

    // The number after the one just inserted belongs to no credit note. The call must raise the
    // message and also close the credits list.
    navigator.openCreditNote(n + 1);
    EXPECT_EQ(ui.messages(), QStringList{"Record does not exist!"});
    EXPECT_EQ(ui.lastMessage()->title, "Invalid Request");
    EXPECT_FALSE(windows.isLoaded(kCreditListName));
}

TEST_F(Crossings, TheLookUpOfAnUnknownCodeSaysSo)
{
    // The test stores nothing beforehand, so the code can match neither a barcode nor a serial
    // number.
    navigator.lookUpItem("NOWHERE", Right::ItemCheck);
    EXPECT_EQ(ui.messages(), QStringList{"This Item cannot be found either by Barcode or Serial Number"});
}

// The returns list opens from the navigator and lists again what is stored when another window
// changed a return.
TEST_F(Crossings, TheReturnsListOpensAndShowsAgainWhatIsStored)
{
    navigator.openReturns();
    QWidget* w = windows.find(kReturnsListName);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    auto* grid = w->findChild<DataGrid*>(QStringLiteral("returnsListGrd"));
    // Waits until the grid has been read. Without it, the count of 0 could be that of a grid not
    // yet filled rather than of an empty table.
    untilListed(grid);
    EXPECT_EQ(grid->rows()->rowCount(), 0);
    rows.insert("return_s", {{"Status", "Pending"}, {"Customer_No", "C1"}});
    // The row was inserted behind the window's back, so the list must be told to read again. The
    // wait that follows is needed as well, or the old count of 0 might still stand.
    navigator.refreshReturnsList();
    untilListed(grid);
    EXPECT_EQ(grid->rows()->rowCount(), 1);
}

// A returned unit opens in the returned unit window; a unit the return does not hold is said
// and leaves the window on the unit it shows.
TEST_F(Crossings, AReturnedUnitOpensInTheReturnedUnitWindow)
{
    const qint64 ret = rows.insert("return_s", {{"Status", "Pending"}, {"Customer_No", "C1"}});
    rows.insert("returned_items", {{"Return_No", ret}, {"Barcode_No", "U1"}, {"Warranty", "12 MONTHS"}});
    navigator.openReturnedUnit(ret, "U1");
    QWidget* w = windows.find(kReturnedUnitName);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->findChild<QLineEdit*>("txtBarcodeNo")->text(), "U1");
    // The customer is stored on the return and not on the returned item, so this box shows that
    // the window draws on both rows.
    EXPECT_EQ(w->findChild<QLineEdit*>("txtCustnum")->text(), "C1");

    navigator.openReturnedUnit(ret, "NOPE");
    EXPECT_EQ(ui.messages(), QStringList{"Item could not be found in Returned Items database!"});
    // The failed call must not blank or reload the window, so the warranty of U1 still stands.
    EXPECT_EQ(w->findChild<QLineEdit*>("txtWarranty")->text(), "12 MONTHS");
}

TEST_F(Crossings, ADespatchDetailsBoxLeftOutKeepsWhatItShows)
{
    // Fills all six boxes, so that the next call has something to keep and something to overwrite.
    navigator.showDespatchDetails({.txtPicker = "ANN",
                                   .txtCustomer = "SHOP1",
                                   .txtInvoiceNo = "41",
                                   .txtDespatchNo = "9",
                                   .txtDespatchDate = "02/03/2026",
                                   .txtSalesOrderNo = "17"},
                                  Right::Stock);
    // The fields are optional: one left out keeps its box as it is, while "0" is a value like any
    // other and is shown. So ANN, SHOP1 and the date stay, and 41, 9 and 17 each become 0.
    navigator.showDespatchDetails({.txtInvoiceNo = "0", .txtDespatchNo = "0", .txtSalesOrderNo = "0"}, Right::Stock);
    QWidget* w = windows.find(kDespatchDetailsName);
    ASSERT_NE(w, nullptr);
    auto box = [w](const char* name) { return w->findChild<QLineEdit*>(name)->text(); };
    EXPECT_EQ(box("txtPicker"), "ANN");
    EXPECT_EQ(box("txtCustomer"), "SHOP1");
    EXPECT_EQ(box("txtDespatchDate"), "02/03/2026");
    EXPECT_EQ(box("txtInvoiceNo"), "0");
    EXPECT_EQ(box("txtDespatchNo"), "0");
    EXPECT_EQ(box("txtSalesOrderNo"), "0");
}

// ---- what a crossing hands over reaches the control its field is named after

// One field of what a crossing hands a window: the window it opens, the crossing with that field
// alone given, and what the window then shows for the field.
struct PayloadField {
    // The control's object name. For the label designer it names only the payload field, as the
    // text there is read from txtText0.
    const char* control;
    // The address of the window's name constant, not a copy: the table is built during static
    // initialisation, when a constant defined in another source file might not be ready. The
    // address also tells which fields share a window.
    const QString* window;
    std::function<void(ui::Navigator&, const QString&)> cross;
    // Reading may change the window: the designer's version rebuilds its text fields at each call.
    std::function<QString(QWidget*)> shown;
};

// gtest finds this through the parameter's namespace and prints window and control in a failure,
// instead of the object's raw bytes.
void PrintTo(const PayloadField& f, std::ostream* os) { *os << f.window->toStdString() << '.' << f.control; }

// The text of the window's control of that name; a control renamed on the window's side is not
// found and shows this instead.
template <class Control>
QString textOf(QWidget* w, const char* name)
{
    auto* c = w->findChild<Control*>(QLatin1String(name));
    // The placeholder is neither the value sent nor empty, so a missing control fails its own
    // field's test and also the blank check made for its neighbours.
    return c ? c->text() : QStringLiteral("(no control %1)").arg(QLatin1String(name));
}

// Builds the case for one label from a pointer to the payload's member. The lambda keeps the label
// as a bare pointer, so it has to be a string literal or something else that outlives the table.
PayloadField addUnitLabel(const char* label, QString ui::AddUnitLabels::*field)
{
    return {label, &kAddUnitWindowName,
            [field](ui::Navigator& n, const QString& value) {
                // A fresh payload leaves the other labels empty, which the test relies on when it
                // expects their controls to be blank.
                ui::AddUnitLabels labels;
                labels.*field = value;
                EXPECT_TRUE(n.addUnitToLine(labels, Right::Stock));
            },
            [label](QWidget* w) { return textOf<QLabel>(w, label); }};
}

PayloadField despatchBox(const char* box, std::optional<QString> ui::DespatchDetailsBoxes::*field)
{
    return {box, &kDespatchDetailsName,
            [field](ui::Navigator& n, const QString& value) {
                ui::DespatchDetailsBoxes boxes;
                // Assigning gives this one optional a value. The others stay without one and leave
                // their boxes alone, which are blank in a newly opened window.
                boxes.*field = value;
                n.showDespatchDetails(boxes, Right::Stock);
            },
            [box](QWidget* w) { return textOf<QLineEdit>(w, box); }};
}

// The designer shows an item's text in the box of a new text field of the text's caption.
PayloadField labelItemText(const char* control, const char* caption, QString ui::LabelItem::*field)
{
    return {control, &kLabelDesignerName,
            [field](ui::Navigator& n, const QString& value) {
                ui::LabelItem item;
                item.*field = value;
                n.showLabelDesigner(item);
            },
            [caption](QWidget* w) {
                auto* d = static_cast<LabelDesigner*>(w);
                // Emptying the designer first makes the field added below the first one, whose box
                // is txtText0. For modelTxt, for instance, a "Model Name" field is added and its
                // box must then show the item's model text.
                while (!d->fieldCaptions().isEmpty())
                    d->removeField(0);
                d->chooseSize(0);
                d->addField(QString::fromLatin1(caption));
                return textOf<QLineEdit>(d, "txtText0");
            }};
}

// One test runs per entry. A field added to one of the three payload structs is not covered until
// it has a line here, and its control is not checked for stray text either.
const std::vector<PayloadField> kPayloadFields = {
    addUnitLabel("lblManufacturer", &ui::AddUnitLabels::lblManufacturer),
    addUnitLabel("lblModelName", &ui::AddUnitLabels::lblModelName),
    addUnitLabel("lblSpec", &ui::AddUnitLabels::lblSpec),
    addUnitLabel("lblCategory", &ui::AddUnitLabels::lblCategory),
    addUnitLabel("lblBatch", &ui::AddUnitLabels::lblBatch),
    addUnitLabel("lblSupplier", &ui::AddUnitLabels::lblSupplier),
    addUnitLabel("lblPONo", &ui::AddUnitLabels::lblPONo),
    addUnitLabel("lblEngineer", &ui::AddUnitLabels::lblEngineer),
    addUnitLabel("lblDate", &ui::AddUnitLabels::lblDate),
    addUnitLabel("lblCost", &ui::AddUnitLabels::lblCost),
    addUnitLabel("lblSales", &ui::AddUnitLabels::lblSales),
    addUnitLabel("lblStockCode", &ui::AddUnitLabels::lblStockCode),
    addUnitLabel("lblSubCategory", &ui::AddUnitLabels::lblSubCategory),
    addUnitLabel("lblPartNumber", &ui::AddUnitLabels::lblPartNumber),
    addUnitLabel("lblInterface", &ui::AddUnitLabels::lblInterface),
    addUnitLabel("lblSameBarcode", &ui::AddUnitLabels::lblSameBarcode),
    addUnitLabel("lblstatus", &ui::AddUnitLabels::lblstatus),
    despatchBox("txtPicker", &ui::DespatchDetailsBoxes::txtPicker),
    despatchBox("txtCustomer", &ui::DespatchDetailsBoxes::txtCustomer),
    despatchBox("txtInvoiceNo", &ui::DespatchDetailsBoxes::txtInvoiceNo),
    despatchBox("txtDespatchNo", &ui::DespatchDetailsBoxes::txtDespatchNo),
    despatchBox("txtDespatchDate", &ui::DespatchDetailsBoxes::txtDespatchDate),
    despatchBox("txtSalesOrderNo", &ui::DespatchDetailsBoxes::txtSalesOrderNo),
    labelItemText("manufacturerTxt", "Manufacturer", &ui::LabelItem::manufacturerTxt),
    labelItemText("modelTxt", "Model Name", &ui::LabelItem::modelTxt),
    labelItemText("specTxt", "Specification", &ui::LabelItem::specTxt),
    labelItemText("txtStockCode", "Stock Code", &ui::LabelItem::txtStockCode),
};

// Inheriting Crossings gives each field newly loaded windows. With a window kept from the field
// before, its text would still show and the blank check would fail.
class CrossingPayload : public Crossings, public ::testing::WithParamInterface<PayloadField> {};

// A control renamed on one side only would leave its field shown nowhere: each field shows in
// the control it is named after, and in no other control of the window.
TEST_P(CrossingPayload, EachFieldShowsInTheControlNamedAfterIt)
{
    const PayloadField& f = GetParam();
    // The text contains the control's name, as in "value of lblBatch", so a value that lands in
    // the wrong control tells where it came from.
    const QString value = QStringLiteral("value of %1").arg(QLatin1String(f.control));
    f.cross(navigator, value);
    QWidget* w = windows.find(*f.window);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(f.shown(w), value);
    for (const PayloadField& other : kPayloadFields) {
        // Both comparisons are of addresses, not text. That works because gtest's copy of an entry
        // holds the same pointers as the table: lblBatch skips itself and is checked against the
        // 16 other labels of its window.
        if (other.window == f.window && other.control != f.control) {
            // An empty text equals a null QString, so a blank label or box passes.
            EXPECT_EQ(other.shown(w), QString()) << other.control;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Crossings, CrossingPayload, ::testing::ValuesIn(kPayloadFields),
                         [](const auto& info) {
                             // The window's name is read here, when gtest registers the tests and
                             // static initialisation is over. It becomes part of the test's name
                             // and must therefore hold only letters, digits or underscores.
                             return info.param.window->toStdString() + "_" + info.param.control;
                         });

}  // namespace
