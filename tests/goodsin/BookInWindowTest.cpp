// The book-in window as a user meets it: opened from the Booking In menu, filled from a purchase
// order, a barcode number drawn, Finish's checks and the booking that opens the unit card, and
// Multiple Add for administrators.
#include "goodsin/windows/BookInWindow.h"
#include "goodsin/windows/GoodsInWindows.h"
#include "goodsin/windows/LockableCombo.h"
#include "labels/windows/LabelDesigner.h"
#include "labels/windows/LabelWindows.h"
#include "stock/windows/StockMainWindow.h"
#include "stock/windows/StockWindows.h"
#include "support/ListRead.h"
#include "support/AppFixture.h"
#include "support/BookInSteps.h"
#include "support/LocaleText.h"
#include "ui/RowSetModel.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

namespace {

// Drives the real book-in window through its named child widgets and then reads the result back
// from the database tables, the recorded messages and the window registry. SetUp seeds one
// purchase order and signs on an administrator, so a test for another kind of user changes the
// session before it calls open(). open() sets w, which the widget helpers then search. Answers to
// input prompts have to be queued before the click that raises them. Once a booking closes the
// window, the tests ask the registry about it and no longer go through w.
class BookInWindowTest : public AppFixture {
protected:
    BookInWindow* w = nullptr;

    void SetUp() override
    {
        // The base set-up comes first because the lines below already use its context and row
        // helper.
        AppFixture::SetUp();
        registerGoodsInWindows(ctx);
        registerStockWindows(ctx);
        for (const char* c : {"LAPTOP", "CABLES"})
            rows.category(c);
        rows.insert("condition", {{"condition", "GOOD"}});
        rows.insert("grade", {{"grade", "A"}});
        // Order 31 has a single item line, so choosing it leaves one possible model. The blanks
        // around its specification are deliberate: they let the tests see that the text arrives
        // trimmed.
        rows.insert("purchase_order", {{"PO_No", 31}, {"Supplier_No", "SUP31"}});
        rows.insert("purchase_order_items", {{"PO_No", 31}, {"Category", "LAPTOP"}, {"Manufacturer", "DELL"},
                                             {"Model_No", "E6410"}, {"Unit_Price", "120.5"},
                                             {"Specification", " I5, 4GB "}, {"Stock_Code", "SC-9"}});
        ctx.session.currentUser = QStringLiteral("ANN");
        ctx.session.adminUser = true;
    }
    void TearDown() override
    {
        windows.unloadAll();
        // Deferred deletions wait for an event loop, which a test body does not run. Sending them
        // here with a null receiver covers every object, so windows unloaded by one test are gone
        // before the next begins.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The window as the Booking In menu opens it, or the sales order's New Item (`Right::Sales`).
    void open(Right road = Right::BookingIn)
    {
        navigator.bookIn(ui::Navigator::BookIn::SingleItem, road);
        w = windows.window<BookInWindow>(kBookInWindowName);
        ASSERT_NE(w, nullptr);
    }
    // A function that returns a value cannot use the ASSERT macros, so a missing widget is
    // recorded with EXPECT under its object name.
    template <class T = QWidget>
    T* child(const char* name)
    {
        T* c = w->findChild<T*>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    QString box(const char* name) { return child<QLineEdit>(name)->text(); }
    QString combo(const char* name) { return child<QComboBox>(name)->currentText(); }
    // The click is delivered synchronously, so its effects can be checked on the next line.
    void click(const char* name) { QTest::mouseClick(child<QPushButton>(name), Qt::LeftButton); }
    void choosePo(const QString& po) { choosePurchaseOrder(w, po); }
    void fillUnit(const char* serial) { fillBookedUnit(w, QString::fromLatin1(serial)); }
};

TEST_F(BookInWindowTest, APurchaseOrderFillsTheModelItsCostSpecTextAndStockCode)
{
    open();
    EXPECT_EQ(w->windowTitle(), "Booking In");
    EXPECT_EQ(child<QLabel>("engineerLbl")->text(), "ANN");
    // Read before an order is chosen: the serial box opens holding "0", not empty.
    EXPECT_EQ(box("serialTxt"), "0");
    EXPECT_FALSE(child<QPushButton>("despatchCbt")->isVisible());
    choosePo("31");
    EXPECT_FALSE(child<QListView>("lstPONum")->isVisible());
    EXPECT_EQ(box("poNumTxt"), "31");
    EXPECT_EQ(box("supplierTxt"), "SUP31");
    EXPECT_EQ(combo("categoryCbo"), "LAPTOP");
    EXPECT_EQ(combo("manufacturerTxt"), "DELL");
    EXPECT_EQ(combo("modelTxt"), "E6410");
    // The price is seeded as "120.5" but compared in the locale's own form, so the test also holds
    // where the decimal sign is a comma.
    EXPECT_EQ(box("costTxt"), inLocale("120.5"));
    EXPECT_EQ(child<QPlainTextEdit>("specTxt")->toPlainText(), "I5, 4GB");
    EXPECT_EQ(box("txtStockCode"), "SC-9");
    EXPECT_TRUE(ui.messages().isEmpty());
}

TEST_F(BookInWindowTest, FinishChecksTheBoxesThenBooksTheUnitAndOpensItsCard)
{
    open();
    choosePo("31");
    // Finish is pressed with only the order's texts in place. The grade is not among them, so the
    // check stops there and the same window can be completed below.
    click("finCbt");
    EXPECT_EQ(ui.lastMessage()->text, "Grade has not been specified.");
    EXPECT_EQ(ui.lastMessage()->icon, ui::Icon::Information);
    fillUnit("sn-1");
    ui.answerInput(QString());  // no barcode scanned: the automatic one
    click("finCbt");
    auto unit = t->selectRaw("SELECT id, Batch_Code, Barcode_No, Serial_No, Unit_Price FROM stock_items");
    // Fatal because the lines below index row 0; the messages shown so far are printed to tell why
    // nothing was booked.
    ASSERT_EQ(unit->size(), 1) << ui.messages().join(" | ").toStdString();
    const qint64 line = unit->rows[0][1].toLongLong();
    const QString barcode = QString::number(line) + "-" + QString::number(unit->rows[0][0].toLongLong(), 16).toUpper();
    EXPECT_EQ(unit->rows[0][2].toString(), barcode);
    // The serial was typed as "sn-1" and is stored in capitals.
    EXPECT_EQ(unit->rows[0][3].toString(), "SN-1");
    EXPECT_EQ(ui.lastMessage()->text,
              "Unit has been successfully entered into database\r\nThe barcode number is: " + barcode);
    EXPECT_FALSE(windows.isLoaded(kBookInWindowName));
    EXPECT_TRUE(windows.isLoaded(kUnitCardName));
    EXPECT_EQ(rows.valueOf("stock_batch", "Batch_Code", line, "Quantity_available").toLongLong(), 1);
}

TEST_F(BookInWindowTest, ASerialAlreadyInStockIsRefusedAndTheWindowStays)
{
    const qint64 line = rows.stockLine({{"Manufacturer", "DELL"}, {"Model_Name", "E6410"}});
    // The stored serial is in capitals while the test types "sn-1", so the refusal has to hold
    // across the difference in case.
    rows.unit(line, {{"Manufacturer", "DELL"}, {"Model_Name", "E6410"}, {"Serial_No", "SN-1"}});
    open();
    choosePo("31");
    fillUnit("sn-1");
    // The barcode box is filled by hand, and no answer to a barcode prompt is queued in this test.
    child<QLineEdit>("barcodeTxt")->setText("SCAN-1");
    click("finCbt");
    EXPECT_EQ(ui.lastMessage()->text, "This item's serial number and type is already booked into the system!\r\n"
                                      "Please check the unique serial number.");
    EXPECT_TRUE(windows.isLoaded(kBookInWindowName));
    // The one row is the unit seeded above, so the refused booking added nothing.
    EXPECT_EQ(rows.count("stock_items"), 1);
}

TEST_F(BookInWindowTest, TheBarcodeButtonDrawsOneNumberAnOpeningAndPutsItBack)
{
    open();
    click("cbtBarcode");
    const QString drawn = box("barcodeTxt");
    EXPECT_FALSE(drawn.isEmpty());
    child<QLineEdit>("barcodeTxt")->setText("changed");
    // The second press overwrites the changed text with the first number, and the single row in
    // the barcode table shows that no second number was drawn.
    click("cbtBarcode");
    EXPECT_EQ(box("barcodeTxt"), drawn);
    EXPECT_EQ(rows.count("barcode"), 1);
}

TEST_F(BookInWindowTest, MultipleAddBooksAQuantityForAnAdministratorAndCloses)
{
    open();
    EXPECT_TRUE(child<QPushButton>("cbtMultiAdd")->isVisible());
    choosePo("31");
    // The serial is left empty, as one entry here stands for several units.
    fillUnit("");
    ui.answerInput(QStringLiteral("3"));
    click("cbtMultiAdd");
    EXPECT_EQ(ui.asked.last().title, "Multiple Entry");
    EXPECT_EQ(rows.count("stock_items"), 3);
    EXPECT_FALSE(windows.isLoaded(kBookInWindowName));
}

// Multiple Add books at most 32,767 units at a time, so a quantity beyond a count column meets
// that bound first: refused as before, and nothing booked.
TEST_F(BookInWindowTest, MultipleAddOfAQuantityBeyondACountIsRefusedAndBooksNothing)
{
    open();
    choosePo("31");
    fillUnit("");
    ui.answerInput(QStringLiteral("99999999999"));
    click("cbtMultiAdd");
    // Fatal, since first() needs a message to read. Only the end of the text is compared, which
    // leaves the wording before the error number free.
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages().first().endsWith(": 6 : Overflow")) << ui.messages().first().toStdString();
    EXPECT_EQ(rows.count("stock_items"), 0);
    EXPECT_TRUE(windows.isLoaded(kBookInWindowName));
}

// Manufacturer "DELL ", model "LATITUDE " and specification "i5, 8GB ", a blank left after each:
// Multiple Add of 2, twice, makes one line of the trimmed texts with 4 units, and the stock
// window's filters list the texts and find that line by each of them.
TEST_F(BookInWindowTest, MultipleAddWritesTheTypedTextsTrimmedSoItsNextRunAndTheFiltersFindTheLine)
{
    // Each run books 2 units and closes the window, so the second has to open a new one and find
    // the line written by the first.
    for (int run = 0; run < 2; ++run) {
        open();
        child<QComboBox>("categoryCbo")->setEditText("LAPTOP");
        child<QComboBox>("manufacturerTxt")->setEditText("DELL ");
        child<QComboBox>("modelTxt")->setEditText("LATITUDE ");
        child<QPlainTextEdit>("specTxt")->setPlainText("i5, 8GB ");
        fillUnit("");
        ui.answerInput(QStringLiteral("2"));
        click("cbtMultiAdd");
        ASSERT_FALSE(windows.isLoaded(kBookInWindowName)) << ui.messages().join(" | ").toStdString();
    }
    auto lines = t->selectRaw("SELECT Batch_Code, Manufacturer, Model_Name, Model_Specification FROM stock_batch");
    ASSERT_TRUE(lines.ok());
    ASSERT_EQ(lines->size(), 1);
    const qint64 line = lines->rows[0][0].toLongLong();
    // Joining the columns with bars makes a leftover blank visible: an untrimmed maker would read
    // "DELL |LATITUDE".
    EXPECT_EQ(lines->rows[0][1].toString() + "|" + lines->rows[0][2].toString() + "|" + lines->rows[0][3].toString(),
              "DELL|LATITUDE|i5, 8GB");
    auto units = t->selectRaw("SELECT COUNT(*) FROM stock_items WHERE Batch_Code = ? AND Manufacturer = 'DELL' "
                              "AND Model_Name = 'LATITUDE' AND Specification = 'i5, 8GB'",
                              {line});
    // 2 runs of 2 units, all carrying the same line number and the trimmed texts.
    EXPECT_EQ(units->rows[0][0].toLongLong(), 4);

    auto* stock = static_cast<StockMainWindow*>(windows.open(kStockWindowName));
    QTabBar* tabs = stock->findChild<QTabBar*>(QStringLiteral("stockTab"));
    ASSERT_NE(tabs, nullptr);
    // The tab is found by the category held in its data, so neither its caption nor its position
    // matters.
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabData(i).toString() == QLatin1String("LAPTOP"))
            tabs->setCurrentIndex(i);
    // The filter lists are read aside as the list is: the manufacturers with the tab, the models
    // once a manufacturer is chosen.
    untilListed(stock);
    auto* results = stock->findChild<DataGrid*>(QStringLiteral("grdSearch"));
    ASSERT_NE(results, nullptr);
    for (const char* filter : {"cboManu", "cboModel", "cboQty"}) {
        auto* combo = stock->findChild<QComboBox*>(QLatin1String(filter));
        ASSERT_NE(combo, nullptr);
        // One entry proves that both runs left the same text; a trimmed and an untrimmed spelling
        // would have listed two.
        ASSERT_EQ(combo->count(), 1) << filter;
        combo->setCurrentIndex(0);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so the test emits it to stand in for that choice.
        emit combo->activated(0);
        untilListed(stock);
        ASSERT_EQ(results->rows()->rowCount(), 1) << filter << " " << combo->itemText(0).toStdString();
        EXPECT_EQ(results->rows()->value(0, 0).toLongLong(), line) << filter;
    }
}

TEST_F(BookInWindowTest, ASalesUserSeesNoPricesNorMultipleAdd)
{
    ctx.session.adminUser = false;
    open();
    EXPECT_FALSE(child<QLineEdit>("costTxt")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>("sellTxt")->isEnabled());
    EXPECT_TRUE(child<QPushButton>("despatchCbt")->isVisible());
    EXPECT_FALSE(child<QPushButton>("cbtMultiAdd")->isVisible());
}

// A sales user books a unit straight onto the order being picked, with the price boxes shut.
TEST_F(BookInWindowTest, ASalesUserBooksAUnitForTheOpenOrderWithThePricesShut)
{
    ctx.session.adminUser = false;
    // Only the sales right is held, so the window has to open by the sales road used below.
    ctx.session.bookingInRight = false;
    ctx.session.salesRight = true;
    ctx.session.heldRights = int(Right::Sales);
    const qint64 order = rows.insert("sales_order", {{"Status", "Pending"}, {"Customer_No", "C1"}, {"Sales_Person", "ANN"}});
    // The order being picked reaches the booking through this shared pick state, and the unit is
    // expected to carry its number at the end.
    ctx.pick.singleItemMode = true;
    ctx.pick.currentSONum = order;
    open(Right::Sales);
    choosePo("31");
    // Confirms that the price boxes are shut before Finish, so the booking that follows is made
    // without them being open to typing.
    ASSERT_FALSE(child<QLineEdit>("sellTxt")->isEnabled());
    fillUnit("sn-7");
    ui.answerInput(QString());
    click("finCbt");
    auto unit = t->selectRaw("SELECT Sales_Order_No, Allocated FROM stock_items");
    ASSERT_EQ(unit->size(), 1) << ui.messages().join(" | ").toStdString();
    EXPECT_EQ(unit->rows[0][0].toLongLong(), order);
    EXPECT_EQ(unit->rows[0][1].toString(), "TRUE");
    EXPECT_FALSE(windows.isLoaded(kBookInWindowName));
    EXPECT_TRUE(windows.isLoaded(kUnitCardName));
}

// Print Barcodes opens the label designer for the unit being booked in: its fields print the
// unit's texts, and a user who is no administrator prints from it but saves no template.
TEST_F(BookInWindowTest, PrintBarcodesOpensTheDesignerForTheItemWithoutItsSave)
{
    // SetUp registers the goods-in and stock windows only; the designer has to be registered
    // before Print Barcodes can open it.
    registerLabelWindows(ctx);
    ctx.session.adminUser = false;
    open();
    choosePo("31");
    click("cbtPrint");
    auto* d = windows.find<LabelDesigner>(kLabelDesignerName);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    // isVisibleTo asks whether the button would show within the designer, so the answer concerns
    // the button itself and not whether the designer is on screen.
    EXPECT_FALSE(d->findChild<QPushButton*>("cbtSave")->isVisibleTo(d));
    d->chooseSize(0);
    for (const char* caption : {"Manufacturer", "Model Name", "Specification", "Stock Code", "Barcode"})
        d->addField(QLatin1String(caption));
    QStringList texts;
    // Text boxes are numbered from 0 in the order the fields were added, so the captions above and
    // the expected texts below have to keep the same order.
    for (int i = 0; i < 5; ++i)
        texts << d->findChild<QLineEdit*>(QStringLiteral("txtText%1").arg(i))->text();
    // The first four fields show the order's texts. No barcode is drawn in this test, and the
    // fifth shows its own caption.
    EXPECT_EQ(texts, (QStringList{"DELL", "E6410", "I5, 4GB", "SC-9", "Barcode"}));
    d->findChild<QComboBox*>("cboTemplate")->setEditText(QStringLiteral("Booked"));
    // Calls save directly, past the hidden button, so the empty settings table shows that the save
    // itself refuses this user.
    d->save();
    EXPECT_EQ(rows.count("settings"), 0);
}

}  // namespace
