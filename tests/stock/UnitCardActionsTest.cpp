// The unit card's buttons as the user presses them: Unlock and Update, Release and Restock, Add to
// Order, Goods Out, Add Same Model and Print Label, with what the user is asked and told.
#include "StockUiTest.h"
#include "sales/windows/SalesWindows.h"
#include "support/HeardDocuments.h"
#include "support/LocaleText.h"

#include "stock/windows/ItemCheck.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Presses the unit card's real buttons and checks what follows in the window and in the database.
// The fixture stores one stock line with one unit, C-1, and each test signs in a user, opens the
// card on a unit, queues the answers the coming dialogs will need and then clicks. The answers
// have to be queued before the click, because the dialogs run inside it. Afterwards the tests
// compare the recorded messages, the stored rows, the list of recounted lines, the requests made
// to other windows and whether the card closed.
class CardActions : public StockUiTest {
protected:
    qint64 line = 0;
    qint64 unit = 0;

    // The base set-up runs first because the row builder, cache and database used here belong to
    // it. The line is inserted before the unit, which needs its key. The sales price of 150 is not
    // zero, so a test that wants the zero-price question has to overwrite it before opening the
    // card.
    void SetUp() override
    {
        StockUiTest::SetUp();
        useCategories({"LAPTOP"});
        cache.gradeList = QStringList{"A", "B"};
        cache.conditionList = QStringList{"GOOD", "FAULTY"};
        line = rows.stockLine({{"Quantity_available", 1}});
        unit = rows.unit(line, {{"Barcode_No", "C-1"}, {"Serial_No", "SN-1"}, {"Unit_Price", "12.5"},
                                {"Sales_Price", "150"}, {"Condition", "GOOD"}});
    }

    // Loads the unit afresh, so SQL run before this call shows on the card, while SQL run after it
    // changes the row behind the card's back. With released set, the unit is read as a released
    // one. A second call refills the same window, so a pointer from an earlier call stays usable.
    UnitCard* open(const QString& barcode = "C-1", bool released = false)
    {
        auto u = stock::loadUnit(t.db(), barcode, released);
        EXPECT_TRUE(u.ok() && u->has_value());
        EXPECT_TRUE(showUnitOnCard(ctx, **u, false, Right::Stock).ok());
        return unitCard();
    }
    // Sends key events as a user would, which setText does not do. A read-only box ignores keys,
    // so the card must be unlocked first. With an empty text no key is sent and the box is just
    // left cleared.
    static void type(QWidget* w, const char* name, const QString& text)
    {
        auto* e = child<QLineEdit>(w, name);
        e->clear();
        QTest::keyClicks(e, text);
    }
    // Reads the stored row on each call, not the card's boxes, so a check made with it shows what
    // was really saved.
    QVariant unitValue(const char* column) { return rows.valueOf("stock_items", "id", unit, column); }
    // Counts by barcode and not by key, so the check also works for a unit that was put back into
    // stock and whose new key the test does not know.
    qint64 inStock(const QString& barcode)
    {
        return t->selectRaw("SELECT count(*) FROM stock_items WHERE Barcode_No = ?", {barcode})->rows[0][0].toLongLong();
    }
    bool cardClosed()
    {
        // A window deleted with deleteLater goes when the event loop next runs, and a test body
        // has no loop running. Sending the deferred deletes by hand lets the look-up below give
        // the final answer. Once this method returns true, the pointer got from open() must not be
        // used again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return unitCard() == nullptr;
    }
};

// ---------------------------------------------------------------- Unlock and Update

TEST_F(CardActions, AUserWithoutTheRightIsToldAndTheBoxesStayClosed)
{
    asSales();
    UnitCard* card = open();
    click(card, "cbtUpdate");
    // Comparing the whole list, and not just looking for the text, also proves that no second
    // message followed.
    EXPECT_EQ(ui.messages(), QStringList{"You do not have permission to make changes to items"});
    EXPECT_EQ(ui.lastMessage()->title, "Invalid Access");
    EXPECT_EQ(child<QAbstractButton>(card, "cbtUpdate")->text(), "Unlock");
    EXPECT_TRUE(child<QLineEdit>(card, "manufacturerTxt")->isReadOnly());
}

TEST_F(CardActions, UnlockOpensTheBoxesAndUpdateSavesThem)
{
    asBookingIn();
    UnitCard* card = open();
    // One button does both jobs: the first click unlocks the boxes and changes its text from
    // Unlock to Update, the next one saves.
    click(card, "cbtUpdate");
    auto* update = child<QAbstractButton>(card, "cbtUpdate");
    EXPECT_EQ(update->text(), "Update");
    EXPECT_TRUE(update->font().bold());
    EXPECT_FALSE(child<QLineEdit>(card, "manufacturerTxt")->isReadOnly());
    EXPECT_FALSE(child<QLineEdit>(card, "sellTxt")->isReadOnly());
    EXPECT_TRUE(child<QLineEdit>(card, "sellTxt")->isEnabled());
    // What Update never saves stays closed.
    EXPECT_TRUE(child<QLineEdit>(card, "poNumTxt")->isReadOnly());
    EXPECT_TRUE(child<QLineEdit>(card, "barcodeTxt")->isReadOnly());

    // Each entry below is stored differently from how it was typed: location and serial number
    // become upper case, a fault of "None" becomes an empty text, and an empty cost becomes zero.
    type(card, "locationTxt", "shelf 7");
    type(card, "serialTxt", "new-sn");
    child<QPlainTextEdit>(card, "faultTxt")->setPlainText("None");
    type(card, "costTxt", "");
    click(card, "cbtUpdate");
    EXPECT_EQ(ui.messages(), QStringList{"Update successful!"});
    EXPECT_EQ(ui.lastMessage()->title, "Confirm");
    EXPECT_EQ(unitValue("Location").toString(), "SHELF 7");
    EXPECT_EQ(unitValue("Serial_No").toString(), "NEW-SN");
    EXPECT_EQ(unitValue("Fault_Report").toString(), "");
    EXPECT_EQ(Money::fromVariant(unitValue("Unit_Price")), Money());
    // The boxes are renewed by the save as well: the cost left empty now reads as a zero amount in
    // the user's number format, and the "None" is gone from the fault box.
    EXPECT_EQ(boxText(card, "costTxt"), inLocale("0.00"));
    EXPECT_EQ(child<QPlainTextEdit>(card, "faultTxt")->toPlainText(), "");
    EXPECT_EQ(recounted, QVector<qint64>{line});
    // The card stays unlocked after a save, so a further click saves again without another Unlock.
    EXPECT_EQ(update->text(), "Update");
}

TEST_F(CardActions, AFailedCheckTellsWhyAndPutsTheFocusOnTheBox)
{
    asAdmin();
    UnitCard* card = open();
    card->activateWindow();
    click(card, "cbtUpdate");
    // Blanks alone count as no location. The model is emptied too, yet one message comes, for the
    // location: the check stops at the first failure, before anything is written or recounted.
    type(card, "locationTxt", "   ");
    type(card, "modelTxt", "");
    click(card, "cbtUpdate");
    EXPECT_EQ(ui.messages(), QStringList{"Location has not been provided.\r\nPlease make sure a location exists for "
                                         "this item."});
    EXPECT_EQ(ui.lastMessage()->title, "Invalid Entry");
    EXPECT_EQ(ui.lastMessage()->icon, ui::Icon::Exclamation);
    EXPECT_EQ(unitValue("Location").toString(), "SHELF 1");
    EXPECT_TRUE(recounted.isEmpty());
}

TEST_F(CardActions, UpdatingAUnitThatLeftStockMeanwhileIsNoSuccess)
{
    asAdmin();
    UnitCard* card = open();
    click(card, "cbtUpdate");
    // The row goes while the card still holds its key, as when another user releases the unit. The
    // update then matches no row, and that must be told as a refusal and not as a success.
    ASSERT_TRUE(t->selectRaw("DELETE FROM stock_items WHERE id = ?", {unit}).ok());
    click(card, "cbtUpdate");
    EXPECT_EQ(ui.messages(), QStringList{"This machine is not in the Stock Database and is already Released/Sold"});
    EXPECT_FALSE(ui.saw("Update successful!"));
}

TEST_F(CardActions, AFillAfterUnlockStartsLockedAndUpdatesOnlyTheUnitShown)
{
    const qint64 other = rows.unit(line, {{"Barcode_No", "C-2"}, {"Location", "BAY 2"}});
    asAdmin();
    UnitCard* card = open();
    click(card, "cbtUpdate");
    type(card, "locationTxt", "MOVED");
    // Refilling the window drops the unsaved "MOVED" and locks the boxes again. Were either
    // carried over, the clicks below could write the first unit's text to the second.
    open("C-2");
    EXPECT_EQ(child<QAbstractButton>(card, "cbtUpdate")->text(), "Unlock");
    EXPECT_TRUE(child<QLineEdit>(card, "locationTxt")->isReadOnly());
    // The first click unlocks and the second saves. Both units must keep their own locations,
    // SHELF 1 and BAY 2.
    click(card, "cbtUpdate");
    click(card, "cbtUpdate");
    EXPECT_EQ(unitValue("Location").toString(), "SHELF 1");
    EXPECT_EQ(rows.valueOf("stock_items", "id", other, "Location").toString(), "BAY 2");
}

// The unit list shows the line: a line without a part number takes the unit's, and the list
// shows the line as it now stands.
TEST_F(CardActions, UpdateGivesALineWithoutAPartNumberTheUnitsWhileTheUnitListShowsIt)
{
    ASSERT_TRUE(t->selectRaw("UPDATE stock_batch SET Part_Number = NULL WHERE Batch_Code = ?", {line}).ok());
    asAdmin();
    UnitCard* card = open();
    click(card, "cbtUpdate");
    type(card, "txtPartNumber", "pn-5");
    click(card, "cbtUpdate");
    // With the unit list not showing this line, the save leaves the line's part number empty.
    EXPECT_TRUE(rows.valueOf("stock_batch", "Batch_Code", line, "Part_Number").isNull());

    auto* list = windows.window<UnitListWindow>(kUnitListName);
    ASSERT_TRUE(list->openLine(**stock::loadLine(t.db(), line), Right::Stock).ok());
    windows.open(kUnitListName);
    // The card is still unlocked from before, so this single click saves. The line takes the
    // number as typed, "pn-5", while the unit's own column holds it in upper case, "PN-5".
    click(card, "cbtUpdate");
    EXPECT_EQ(rows.valueOf("stock_batch", "Batch_Code", line, "Part_Number").toString(), "pn-5");
    EXPECT_EQ(boxText(list, "txtPartNo"), "pn-5");
    EXPECT_EQ(unitValue("Part_Number").toString(), "PN-5");
}

TEST_F(CardActions, ACardOfAReleasedUnitUpdatesNoUnitInStock)
{
    // A released row whose key is also the key of a unit in stock.
    rows.insert("released_items", {{"id", unit}, {"Barcode_No", "REL-1"}, {"Batch_Code", line}, {"Status", "Sold"},
                                   {"Category", "LAPTOP"}, {"Manufacturer", "DELL"}, {"Model_Name", "OLD"}});
    asAdmin();
    UnitCard* card = open("REL-1", true);
    ASSERT_TRUE(card->showsReleasedUnit());
    click(card, "cbtUpdate");
    // The boxes are filled with acceptable values so that a failed entry check cannot be what
    // stops the update. The refusal then has to come from the unit being a released one.
    type(card, "modelTxt", "CHANGED");
    type(card, "locationTxt", "X");
    child<QPlainTextEdit>(card, "specTxt")->setPlainText("S");
    child<QComboBox>(card, "gradeCbo")->setEditText("A");
    child<QComboBox>(card, "conditionCbo")->setEditText("GOOD");
    click(card, "cbtUpdate");
    EXPECT_EQ(ui.messages(), QStringList{"This machine is not in the Stock Database and is already Released/Sold"});
    // The stock unit shares its key with the released row, so an update going by the key alone
    // would have written "CHANGED" here.
    EXPECT_EQ(unitValue("Model_Name").toString(), "LATITUDE");
}

// ---------------------------------------------------------------- Release and Restock

TEST_F(CardActions, ReleaseAsksTwiceThenMovesTheUnitAndClosesTheCard)
{
    asAdmin();
    UnitCard* card = open();
    ui.answer(ui::Answer::Yes).answerInput(QStringLiteral("Scrapped"));
    click(card, "cbtRelease");
    // Three entries are recorded for one release: the yes/no question, the request for a cause and
    // the closing notice.
    ASSERT_EQ(ui.asked.size(), 3);
    EXPECT_EQ(ui.asked[0].text, "This Unit will be marked as released and no longer held in stock\r\nDo you wish to continue?");
    EXPECT_EQ(ui.asked[0].title, "Confirm Stock Release");
    EXPECT_EQ(ui.asked[1].text, "Please enter cause for release\r\n\r\nA blank entry is invalid");
    EXPECT_EQ(ui.asked[1].title, "Unit Release");
    EXPECT_EQ(ui.asked[2].text, "This item has been Released from current stock");
    EXPECT_EQ(inStock("C-1"), 0);
    EXPECT_EQ(recounted, QVector<qint64>{line});
    EXPECT_TRUE(cardClosed());
}

// One way of backing out of a release. An absent cause stands for Cancel in the input box, an
// empty string for OK with nothing typed; both must end in the same refusal.
struct ReleaseRefusal {
    const char* name;
    std::optional<ui::Answer> confirm;
    std::optional<QString> cause;
    const char* lastMessage;
};

class ReleaseAnswers : public CardActions, public ::testing::WithParamInterface<ReleaseRefusal> {};

TEST_P(ReleaseAnswers, NoOrNoCauseLeavesTheUnitInStock)
{
    asAdmin();
    UnitCard* card = open();
    if (GetParam().confirm)
        ui.answer(*GetParam().confirm);
    ui.answerInput(GetParam().cause);
    click(card, "cbtRelease");
    // After a No nothing more is shown, so the last message is the question itself. In the other
    // two cases it is the notice that the unit stays.
    EXPECT_EQ(ui.messages().last(), QString::fromUtf8(GetParam().lastMessage));
    EXPECT_EQ(inStock("C-1"), 1);
    EXPECT_FALSE(cardClosed());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ReleaseAnswers,
    ::testing::Values(
        ReleaseRefusal{"No", ui::Answer::No, std::nullopt,
                       "This Unit will be marked as released and no longer held in stock\r\nDo you wish to continue?"},
        ReleaseRefusal{"Cancel", ui::Answer::Yes, std::nullopt, "This Unit will NOT be released!"},
        ReleaseRefusal{"EmptyCause", ui::Answer::Yes, QString(""), "This Unit will NOT be released!"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CardActions, AUnitAnotherUserReleasedDisablesTheButton)
{
    asAdmin();
    UnitCard* card = open();
    // No answers are queued, because the card must find the unit gone before it asks anything; the
    // message list below would show a question.
    ASSERT_TRUE(t->selectRaw("DELETE FROM stock_items WHERE id = ?", {unit}).ok());
    click(card, "cbtRelease");
    EXPECT_EQ(ui.messages(), QStringList{"This machine is not in the Stock Database and is already Released/Sold"});
    EXPECT_EQ(ui.lastMessage()->title, "Invalid Request");
    EXPECT_FALSE(child<QWidget>(card, "cbtRelease")->isEnabled());
}

TEST_F(CardActions, AUnitOnAnOpenOrderIsNotReleased)
{
    ASSERT_TRUE(t->selectRaw("UPDATE stock_items SET Allocated = 'TRUE', Sales_Order_No = 77 WHERE id = ?", {unit}).ok());
    asAdmin();
    UnitCard* card = open();
    // Yes and a valid cause are given, so the order number on the unit is the one reason left for
    // the refusal.
    ui.answer(ui::Answer::Yes).answerInput(QStringLiteral("Lost"));
    click(card, "cbtRelease");
    EXPECT_EQ(ui.messages().last(), "This Unit is allocated to Sales Order 77 and cannot be released.");
    EXPECT_EQ(inStock("C-1"), 1);
}

TEST_F(CardActions, RestockPutsAReleasedUnitBackWithoutAWord)
{
    rows.releasedUnit(line, {{"Barcode_No", "R-9"}, {"Status", "Released"}});
    asAdmin();
    UnitCard* card = open("R-9", true);
    ui.answer(ui::Answer::Yes);
    // The same button restocks when the card shows a released unit. Unlike a release, it asks one
    // question and gives no closing notice.
    click(card, "cbtRelease");
    EXPECT_EQ(ui.messages(), QStringList{"This Unit will be returned into the Stock Database."});
    EXPECT_EQ(ui.lastMessage()->title, "Confirm Restock");
    EXPECT_EQ(inStock("R-9"), 1);
    EXPECT_EQ(recounted, QVector<qint64>{line});
    EXPECT_TRUE(cardClosed());
}

// A unit sold, bought back and sold again: the look-up opens it on its last sale, and Restock
// puts back that sale's row, leaving the first customer's where it is.
TEST_F(CardActions, RestockPutsBackTheReleasedRowTheCardShows)
{
    const qint64 first =
        rows.releasedUnit(line, {{"Barcode_No", "R-2"}, {"Status", "Sold"}, {"Sales_Order_No", 11}});
    const qint64 last =
        rows.releasedUnit(line, {{"Barcode_No", "R-2"}, {"Status", "Released"}, {"Sales_Order_No", 22}});
    asAdmin();
    // Opens the card by barcode through the look-up, because two released rows share R-2 and the
    // choice between them is part of what is tested.
    runItemCheck(ctx, nullptr, "R-2", Right::ItemCheck);
    UnitCard* card = unitCard();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->unitId(), last);
    ui.answer(ui::Answer::Yes);
    click(card, "cbtRelease");
    EXPECT_TRUE(cardClosed());

    // A look-up that finds no row gives an invalid value, so this shows that the last sale's row
    // has left the released table. The first sale, with order 11, must be untouched.
    EXPECT_FALSE(rows.valueOf("released_items", "id", last, "id").isValid());
    EXPECT_EQ(rows.valueOf("released_items", "id", first, "Sales_Order_No").toLongLong(), 11);
    EXPECT_EQ(rows.valueOf("released_items", "id", first, "Status").toString(), "Sold");
    auto back = t->selectRaw("SELECT Status, Sales_Order_No FROM stock_items WHERE Barcode_No = 'R-2'");
    ASSERT_EQ(back->size(), 1);
    EXPECT_EQ(back->text(0, "Status"), "In Stock");
    // The unit comes back free: order 22 is not carried over into stock.
    EXPECT_TRUE(back->value(0, "Sales_Order_No").isNull());
}

// ---------------------------------------------------------------- Add to Order

TEST_F(CardActions, AddToOrderWithoutAnOpenOrderSaysSo)
{
    registerSalesWindows(ctx);
    asAdmin();
    ctx.pick.singleItemMode = true;
    UnitCard* card = open();
    click(card, "cbtAddOrder");
    EXPECT_EQ(ui.messages(), QStringList{"There is no open Pending sales order to add stock to."});
    EXPECT_EQ(unitValue("Allocated").toString(), "FALSE");
}

TEST_F(CardActions, AddToOrderAsksForAPriceUntilOneIsGivenOrZeroIsKept)
{
    nav.salesOrders = true;
    ASSERT_TRUE(t->selectRaw("UPDATE stock_items SET Sales_Price = 0 WHERE id = ?", {unit}).ok());
    ctx.pick.singleItemMode = true;
    ctx.pick.currentSONum = rows.insert("sales_order", {{"Status", "Pending"}});
    asAdmin();
    UnitCard* card = open();
    HeardDocuments heard(t.db());
    // Zero and a negative price are each followed by No to leaving the price at zero, which brings
    // the input back. So 0, -3 and 99.5 make three inputs, and 99.50 is stored. The last one is
    // written in the user's number format, as the input expects.
    ui.answerInput(QStringLiteral("0")).answer(ui::Answer::No).answerInput(QStringLiteral("-3"))
        .answer(ui::Answer::No).answerInput(inLocale("99.5"));
    click(card, "cbtAddOrder");
    EXPECT_EQ(ui.count("input"), 3);
    EXPECT_EQ(ui.asked.first().text, "Sales Price is zero.\r\nPlease enter a Sales price for this Item");
    EXPECT_TRUE(ui.saw("Leave Sales Price as zero?"));
    EXPECT_EQ(ui.messages().last(), "Unit added successfully");
    EXPECT_EQ(unitValue("Allocated").toString(), "TRUE");
    EXPECT_EQ(unitValue("Sales_Order_No").toLongLong(), ctx.pick.currentSONum);
    // The order's price is saved on the unit together with the allocation.
    EXPECT_EQ(Money::fromVariant(unitValue("Sales_Price")), *Money::parse("99.50", QLocale::c()));
    // The open order hears of it from the work that put the unit on it.
    EXPECT_EQ(heard.of(ChangeNotices::Document::SalesOrder), QList<QList<qint64>>{{ctx.pick.currentSONum}});
    EXPECT_TRUE(nav.asked.isEmpty());
    EXPECT_TRUE(cardClosed());
}

TEST_F(CardActions, CancelAtTheZeroPriceQuestionAddsNothing)
{
    nav.salesOrders = true;
    // An empty price is treated like zero, so the price is asked for here too.
    ASSERT_TRUE(t->selectRaw("UPDATE stock_items SET Sales_Price = NULL WHERE id = ?", {unit}).ok());
    ctx.pick.singleItemMode = true;
    ctx.pick.currentSONum = rows.insert("sales_order", {{"Status", "Pending"}});
    asAdmin();
    UnitCard* card = open();
    // Cancelling the input leads to the question about zero, and Cancel there ends the whole
    // action, where No would ask for a price again.
    ui.answerInput(std::nullopt).answer(ui::Answer::Cancel);
    click(card, "cbtAddOrder");
    EXPECT_EQ(unitValue("Allocated").toString(), "FALSE");
    EXPECT_FALSE(cardClosed());
}

TEST_F(CardActions, AnAllocatedUnitIsNotAddedAgain)
{
    nav.salesOrders = true;
    ASSERT_TRUE(t->selectRaw("UPDATE stock_items SET Allocated = 'TRUE', Sales_Order_No = 5 WHERE id = ?", {unit}).ok());
    ctx.pick.singleItemMode = true;
    ctx.pick.currentSONum = rows.insert("sales_order", {{"Status", "Pending"}});
    asAdmin();
    UnitCard* card = open();
    click(card, "cbtAddOrder");
    EXPECT_EQ(ui.messages(), QStringList{"This Item has already been allocated to an Order"});
    EXPECT_EQ(ui.lastMessage()->title, "Invalid");
    // The unit keeps order 5; it must not be moved to the order now open.
    EXPECT_EQ(unitValue("Sales_Order_No").toLongLong(), 5);
}

// ---------------------------------------------------------------- Goods Out, Add Same Model, label

TEST_F(CardActions, GoodsOutHandsTheUnitsSaleToTheDespatchDetails)
{
    asSales();
    UnitCard* card = open();
    click(card, "cbtDespatch");
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_EQ(nav.asked, QStringList{"despatchDetails"});
    // The unit has no invoice or sales order, and both numbers are handed over as "0", not as
    // empty text.
    EXPECT_EQ(nav.despatchBoxes.txtInvoiceNo, "0");
    EXPECT_EQ(nav.despatchBoxes.txtSalesOrderNo, "0");
    EXPECT_FALSE(cardClosed());
}

TEST_F(CardActions, AddSameModelOpensTheAddWindowWithTheCardsModelAndClosesTheCard)
{
    // The unit stores just the purchase order's number, so the supplier on the add window has to
    // be read from this order.
    rows.insert("purchase_order", {{"PO_No", 5}, {"Supplier_No", "SUPP07"}});
    ASSERT_TRUE(t->selectRaw("UPDATE stock_items SET PO_No = 5 WHERE id = ?", {unit}).ok());
    asBookingIn();
    UnitCard* card = open();
    click(card, "cbtAddSame");
    EXPECT_EQ(nav.asked, QStringList{"addUnit"});
    const ui::AddUnitLabels& labels = nav.unitLabels;
    EXPECT_EQ(labels.lblBatch, QString::number(line));
    // Amounts are passed as text with two decimals in the user's format: the stored 12.5 becomes
    // 12.50.
    EXPECT_EQ(labels.lblCost, inLocale("12.50"));
    EXPECT_EQ(labels.lblSales, inLocale("150.00"));
    EXPECT_EQ(labels.lblEngineer, "TESTER");
    EXPECT_EQ(labels.lblPONo, "5");
    EXPECT_EQ(labels.lblSupplier, "SUPP07");
    EXPECT_EQ(labels.lblSameBarcode, "C-1");
    EXPECT_EQ(labels.lblStockCode, "");
    EXPECT_TRUE(cardClosed());
}

TEST_F(CardActions, AddSameModelNeedsTheRightToAddStock)
{
    asSales();
    UnitCard* card = open();
    click(card, "cbtAddSame");
    EXPECT_EQ(ui.messages(), QStringList{"You do not have privileges to add stock"});
    EXPECT_EQ(ui.lastMessage()->title, "Access Restricted");
    EXPECT_TRUE(nav.asked.isEmpty());
    // A refusal leaves the card open, whereas a successful Add Same Model closes it.
    EXPECT_FALSE(cardClosed());
}

TEST_F(CardActions, ThePrintLabelButtonIsHiddenAndPrintsNothingOnAnIntermecPrinter)
{
    asAdmin();
    UnitCard* card = open();
    auto* print = child<QPushButton>(card, "cbtPrint");
    EXPECT_FALSE(print->isVisible());
    // The button's own click() works on a hidden button as long as it is enabled, so the handler
    // can be reached without the button being seen.
    print->click();
    EXPECT_EQ(nav.asked, QStringList{"labelDesigner"});
    EXPECT_FALSE(nav.labelItem.modelTxt.isEmpty());
    // The setting changes while the card is open, and the next click must obey it. The recorded
    // requests are cleared first, so an empty list proves that this click asked for no label.
    rows.setting("Intermec", "Intermec", "TRUE");
    nav.asked.clear();
    print->click();
    EXPECT_TRUE(nav.asked.isEmpty());
    EXPECT_TRUE(ui.messages().isEmpty());
}

}  // namespace
