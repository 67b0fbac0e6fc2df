#include "purchasing/rules/PoLines.h"
#include "purchasing/rules/PurchaseOrder.h"
#include "purchasing/windows/PurchaseOrderEditor.h"
#include "purchasing/windows/PurchaseOrderLineWindow.h"
#include "purchasing/windows/PurchaseOrderList.h"
#include "support/ListRead.h"
#include "purchasing/windows/PurchasingWindows.h"
#include "shell/windows/ShellWindows.h"
#include "support/AppFixture.h"
#include "support/KeptPictures.h"
#include "support/ListPick.h"
#include "support/PdfText.h"
#include "support/StandInDesktop.h"
#include "support/WorkstationWindows.h"
#include "ui/RowSetModel.h"
#include "support/LocaleText.h"
#include "support/UserHolding.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>

namespace {

// The purchase orders' user, who reached them through the order list.
const Session kBuyer = userHolding(QStringLiteral("ANNA"), Right::Purchases);

using namespace purchasing;

class PurchaseOrderWindows : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        registerPurchasingWindows(ctx);
        // The user of the purchase orders, as the list's right lets in.
        ctx.session.currentUser = QStringLiteral("ANNA");
        ctx.session.heldRights = ctx.session.toolbarValue = int(Right::Purchases);
        rows.setting("Tax_Code", "T0", "0");
        rows.setting("Tax_Code", "T1", "17.5");
        rows.setting("Tax_Code", "T2", "5");
        rows.setting("Payment", "Account");
        rows.setting("Payment", "Credit Card");
        rows.setting("Currency", "GBP");
        rows.setting("Credit_Term", "30 Days");
        rows.category("LAPTOP");
        rows.contact("SUP1", "Supplier", {{"Account_Name", "Parts Ltd"}, {"Email", "sales@parts.example"}});
        rows.insert("company_details", {{"Name", "Brackwell Trading"}, {"Street_1", "1 High St"}});
        ASSERT_TRUE(cache.getTaxCodes().ok());
        ASSERT_TRUE(cache.getPaymentTypes().ok());
        ASSERT_TRUE(cache.getCurrencies().ok());
        ASSERT_TRUE(cache.getCreditTerms().ok());
        ASSERT_TRUE(cache.getStockCategories());
        ASSERT_TRUE(cache.getContacts());
    }
    void TearDown() override
    {
        for (QWidget* w : windows.loaded())
            delete w;
    }

    template <class T = QWidget>
    T* child(QWidget* w, const char* name) { return w ? w->findChild<T*>(QLatin1String(name)) : nullptr; }
    void click(QWidget* w, const char* name)
    {
        auto* b = child<QPushButton>(w, name);
        ASSERT_NE(b, nullptr) << name;
        b->click();
    }
    PurchaseOrderEditor* editor() { return windows.find<PurchaseOrderEditor>(kOrderEditorName); }

    // A new order from the list's New button.
    PurchaseOrderEditor* newOrder()
    {
        navigator.openPurchaseOrders();
        click(windows.find(kOrderListName), "cbtNew");
        return editor();
    }
    void addLine(PurchaseOrderEditor* e, const char* qty, const char* price)
    {
        click(e, "addItemCbt");
        auto* line = windows.find<PurchaseOrderLineWindow>(kOrderLineName);
        ASSERT_NE(line, nullptr);
        child<QComboBox>(line, "cboCategory")->setCurrentText("LAPTOP");
        QTest::keyClicks(child<QLineEdit>(line, "txtManu"), "dell");
        child<QLineEdit>(line, "txtQty")->setText(inLocale(qty));
        child<QLineEdit>(line, "txtUnitPrice")->setText(inLocale(price));
        click(line, "cbtAdd");
    }
    // A new order with a header and a line, ready to be e-mailed, and nothing asked yet.
    PurchaseOrderEditor* orderToEmail()
    {
        PurchaseOrderEditor* e = newOrder();
        fillHeader(e);
        addLine(e, "2", "12.50");
        ui.clear();
        return e;
    }
    void fillHeader(PurchaseOrderEditor* e)
    {
        click(e, "cbtSupplier");
        auto* list = child<QListView>(e, "lstSupplier");
        ASSERT_EQ(shownCount(list), 1);
        doubleClickRow(list, 0);
        click(e, "cbtDelDate");
        emit child<QCalendarWidget>(e, "delCal")->activated(QDate::currentDate().addDays(7));
        child<QComboBox>(e, "cboPaymentType")->setCurrentText("Account");
    }
    void clickReceived(PurchaseOrderEditor* e, int row)
    {
        auto* grid = child<QTableWidget>(e, "POItemsGrd");
        const QRect cell = grid->visualItemRect(grid->item(row, 6));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // A new order with its header filled and one line of 20.00, ticked received.
    PurchaseOrderEditor* orderToComplete()
    {
        PurchaseOrderEditor* e = newOrder();
        fillHeader(e);
        addLine(e, "1", "20.00");
        clickReceived(e, 0);
        return e;
    }
    // Presses Complete and does `elsewhere` once, while its "Purchase Order Saved" waits for the
    // OK; false when that message never came.
    bool completeWhileTheSaveIsConfirmed(PurchaseOrderEditor* e, const std::function<void()>& elsewhere)
    {
        bool done = false;
        ui.clear();
        ui.whileAsked = [&](const ScriptedUi::Asked& a) {
            if (done || a.text != QLatin1String("Purchase Order Saved"))
                return;
            done = true;
            elsewhere();
        };
        click(e, "cbtComplete");
        ui.whileAsked = nullptr;
        return done;
    }
};

TEST_F(PurchaseOrderWindows, ANewOrderIsRaisedWithThreeLinesSavedReceivedAndCompleted)
{
    PurchaseOrderEditor* e = newOrder();
    ASSERT_NE(e, nullptr);
    const qint64 po = e->currentPONum();
    ASSERT_GT(po, 0);
    EXPECT_EQ(child<QLineEdit>(e, "txtBuyer")->text(), "ANNA");
    EXPECT_EQ(child<QComboBox>(e, "cboSalesTax")->currentText(), inLocale("17.5"));

    // Save before there is anything to save says what is missing first.
    ui.answer(ui::Answer::Ok);
    click(e, "finishCbt");
    EXPECT_EQ(ui.lastMessage()->text, "Enter a Supplier No.");
    EXPECT_EQ(ui.lastMessage()->title, "Invalid Entry");

    fillHeader(e);
    EXPECT_EQ(child<QLineEdit>(e, "supplierTxt")->text(), "SUP1");
    addLine(e, "1000", "1.00");
    addLine(e, "3", "19.99");
    addLine(e, "1", "0.01");
    auto* grid = child<QTableWidget>(e, "POItemsGrd");
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->item(0, 1)->text(), "DELL");
    EXPECT_EQ(child<QLineEdit>(e, "txtNet")->text(), inLocale("1,059.98"));
    EXPECT_EQ(child<QLineEdit>(e, "txtGross")->text(), inLocale("1,245.48"));

    ui.clear();
    click(e, "finishCbt");
    EXPECT_EQ(ui.messages(), QStringList{"Purchase Order Saved"});
    EXPECT_EQ(Money::fromVariant(rows.valueOf("purchase_order", "PO_No", po, "Gross")).toString2(), "1245.48");

    clickReceived(e, 0);
    clickReceived(e, 1);
    EXPECT_EQ(grid->item(0, 6)->checkState(), Qt::Checked);
    EXPECT_EQ(grid->item(0, 0)->background().color(), grid->palette().color(QPalette::Base));
    EXPECT_EQ(grid->item(2, 0)->background().color(), QColor(255, 0, 0));

    ui.clear();
    click(e, "cbtComplete");
    EXPECT_EQ(ui.messages(), QStringList({"Purchase Order Saved",
                                          "Some items have not been received.\nPlease check Received tickboxes before completing"}));
    EXPECT_EQ(rows.valueOf("purchase_order", "PO_No", po, "Status").toString(), "Pending");

    clickReceived(e, 2);
    click(e, "cbtComplete");
    EXPECT_EQ(rows.valueOf("purchase_order", "PO_No", po, "Status").toString(), "Complete");
    EXPECT_EQ(editor(), nullptr);
    auto* list = windows.find<PurchaseOrderList>(kOrderListName);
    ASSERT_NE(list, nullptr);
    untilListed(list);
    EXPECT_EQ(child<DataGrid>(list, "POGrd")->rows()->rowCount(), 0);  // the Pending tab
}

// Complete saves, says so, and completes: a line added and ticked received on another
// workstation while "Purchase Order Saved" waits is completed with the order, and the completed
// order's totals are those of its lines, that one included.
TEST_F(PurchaseOrderWindows, ALineAddedElsewhereWhileTheSaveIsConfirmedIsInTheCompletedTotals)
{
    PurchaseOrderEditor* e = orderToComplete();
    const qint64 po = e->currentPONum();
    auto other = t.openAnother();
    ASSERT_TRUE(other);
    const bool added = completeWhileTheSaveIsConfirmed(e, [&] {
        LineForm f;
        f.category = QStringLiteral("LAPTOP");
        f.manufacturer = QStringLiteral("DELL");
        f.quantityText = QStringLiteral("2");
        f.unitPriceText = QStringLiteral("250.00");
        const auto values = checkLine(f, QLocale(QLocale::English, QLocale::UnitedKingdom));
        ASSERT_TRUE(std::holds_alternative<LineValues>(values));
        auto line = purchasing::addLine(*other, kBuyer, Right::Purchases, po, f, std::get<LineValues>(values));
        ASSERT_TRUE(line.ok()) << line.error().description.toStdString();
        ASSERT_TRUE(setReceived(*other, kBuyer, Right::Purchases, po, *line, true).ok());
    });
    ASSERT_TRUE(added) << ui.messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ui.messages(), QStringList{"Purchase Order Saved"});
    auto order = loadOrder(t.db(), po);
    ASSERT_TRUE(order.ok() && order->has_value());
    const OrderHeader& h = **order;
    EXPECT_EQ(h.status, kComplete);
    EXPECT_EQ(loadLines(t.db(), po)->size(), 2);
    // 20.00 + 2 x 250.00 at 17.5 %: 520.00 net, 91.00 VAT.
    EXPECT_EQ(h.net.toString2(), "520.00");
    EXPECT_EQ(h.tax.toString2(), "91.00");
    EXPECT_EQ(h.gross.toString2(), "611.00");
    EXPECT_EQ(editor(), nullptr);
}

// A second workstation with the purchasing windows, for the user BEN.
class OtherWorkstation : public WorkstationWindows {
public:
    explicit OtherWorkstation(TestDatabase& t)
        : WorkstationWindows(t, QStringLiteral("BEN"), [](AppContext& ctx, LookupCache& cache) {
              ctx.session.heldRights = ctx.session.toolbarValue = int(Right::Purchases);
              registerPurchasingWindows(ctx);
              cache.getTaxCodes();
              cache.getPaymentTypes();
              cache.getCurrencies();
              cache.getCreditTerms();
          })
    {
    }
    // Its purchase-order editor, showing `po` as stored now.
    PurchaseOrderEditor* openOrder(qint64 po)
    {
        auto* e = qobject_cast<PurchaseOrderEditor*>(windows().open(kOrderEditorName));
        if (e)
            e->POView(po);
        return e;
    }
};

// Complete saves, says so, and completes. While "Purchase Order Saved" waits, another
// workstation opens the order and saves a carriage of its own, a note and another VAT rate, and
// is told it saved. The completed order keeps all of that, with the totals that workstation was
// shown, not the carriage and rate of the window that completed it.
TEST_F(PurchaseOrderWindows, CompleteKeepsTheHeaderSavedElsewhereWhileItsSaveIsConfirmed)
{
    PurchaseOrderEditor* e = orderToComplete();
    const qint64 po = e->currentPONum();
    child<QLineEdit>(e, "txtCarriageNet")->setText(inLocale("10.00"));
    OtherWorkstation b(t);
    QPointer<PurchaseOrderEditor> theirs;
    completeWhileTheSaveIsConfirmed(e, [&] {
        theirs = b.openOrder(po);
        ASSERT_NE(theirs, nullptr);
        child<QLineEdit>(theirs, "txtCarriageNet")->setText(inLocale("50.00"));
        child<QPlainTextEdit>(theirs, "txtNotes")->setPlainText("Deliver to the side door");
        auto* rate = child<QComboBox>(theirs, "cboSalesTax");
        rate->setCurrentIndex(rate->findData("T2"));
        click(theirs, "finishCbt");
    });
    ASSERT_NE(theirs, nullptr) << ui.messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ui.messages(), QStringList({"Purchase Order Saved", "Purchase Order Saved"}));
    EXPECT_EQ(editor(), nullptr);
    auto order = loadOrder(t.db(), po);
    ASSERT_TRUE(order.ok() && order->has_value());
    const OrderHeader& h = **order;
    EXPECT_EQ(h.status, kComplete);
    EXPECT_EQ(h.notes, "Deliver to the side door");
    EXPECT_EQ(h.taxCode, "T2");
    // 20.00 at 5 %, and 50.00 of carriage at 17.5 %.
    EXPECT_EQ(h.carriageNet.toString2(), "50.00");
    EXPECT_EQ(h.net.toString2(), "20.00");
    EXPECT_EQ(h.tax.toString2(), "1.00");
    EXPECT_EQ(h.carriageTax.toString2(), "8.75");
    EXPECT_EQ(h.gross.toString2(), "79.75");
    EXPECT_EQ(child<QLineEdit>(theirs, "txtGross")->text(), inLocale("79.75"));
}

// The order's VAT code is taken off the tax list while "Purchase Order Saved" waits: there is no
// rate to work the completed totals out with, so Complete says so and the order stays pending
// with what the save stored.
TEST_F(PurchaseOrderWindows, CompleteIsRefusedWhenTheOrdersTaxCodeLeavesTheListMeanwhile)
{
    PurchaseOrderEditor* e = orderToComplete();
    const qint64 po = e->currentPONum();
    auto other = t.openAnother();
    completeWhileTheSaveIsConfirmed(e, [&] {
        ASSERT_TRUE(other->execRaw(QStringLiteral("DELETE FROM settings WHERE Type = 'Tax_Code' AND Name = 'T1'")).ok());
    });
    EXPECT_EQ(ui.messages(), QStringList({"Purchase Order Saved", unlistedTaxCodeMessage("T1")}));
    EXPECT_EQ(ui.lastMessage()->icon, ui::Icon::Information);
    EXPECT_EQ(editor(), e);
    const OrderHeader h = **loadOrder(t.db(), po);
    EXPECT_EQ(h.status, kPending);
    EXPECT_FALSE(h.checked);
    EXPECT_EQ(h.gross.toString2(), "23.50");
}

// ---- a save made on another workstation while the window is open

// The order as orderToComplete leaves it, saved; then another workstation opens it, types a
// carriage and a note where given (nullptr leaves the box alone) and saves.
class SavedElsewhere : public PurchaseOrderWindows {
protected:
    PurchaseOrderEditor* savedOrder()
    {
        PurchaseOrderEditor* e = orderToComplete();
        click(e, "finishCbt");
        return e;
    }
    void saveElsewhere(qint64 po, const char* carriage, const char* notes)
    {
        OtherWorkstation b(t);
        PurchaseOrderEditor* theirs = b.openOrder(po);
        ASSERT_NE(theirs, nullptr);
        if (carriage)
            child<QLineEdit>(theirs, "txtCarriageNet")->setText(inLocale(carriage));
        if (notes)
            child<QPlainTextEdit>(theirs, "txtNotes")->setPlainText(QString::fromUtf8(notes));
        ui.clear();
        click(theirs, "finishCbt");
        ASSERT_EQ(ui.messages(), QStringList{"Purchase Order Saved"});
    }
};

// Save, and the save that Complete and Print make first, are refused with the warning every
// guarded window gives, and nothing of this window's is written (here a payment term typed in a
// box the other workstation left alone): the order keeps what the other workstation saved, stays
// pending and is not printed. The window stays open with what was typed.
struct ButtonCase {
    const char* name;
    const char* button;
};
void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.name; }

class AfterASaveElsewhere : public SavedElsewhere, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(AfterASaveElsewhere, TheButtonIsRefusedAndWritesNothing)
{
    PurchaseOrderEditor* e = savedOrder();
    const qint64 po = e->currentPONum();
    saveElsewhere(po, "50.00", "Deliver to the side door");
    child<QComboBox>(e, "cboPaymentTerm")->setCurrentText("30 Days");

    ui.clear();
    ui.answerPrint(true);
    click(e, GetParam().button);
    EXPECT_EQ(ui.messages(), QStringList{kChangedElsewhereMessage});
    EXPECT_EQ(ui.lastMessage()->icon, ui::Icon::Exclamation);
    EXPECT_EQ(ui.lastMessage()->title, "Invalid Entry");
    EXPECT_EQ(ui.count("print"), 0);
    EXPECT_EQ(editor(), e);
    EXPECT_EQ(child<QComboBox>(e, "cboPaymentTerm")->currentText(), "30 Days");
    const OrderHeader h = **loadOrder(t.db(), po);
    EXPECT_EQ(h.status, kPending);
    EXPECT_EQ(h.paymentTerms, "");
    EXPECT_EQ(h.notes, "Deliver to the side door");
    EXPECT_EQ(h.carriageNet.toString2(), "50.00");
    EXPECT_EQ(h.gross.toString2(), "82.25");  // 20.00 and 50.00 of carriage at 17.5 %
}

INSTANTIATE_TEST_SUITE_P(Buttons, AfterASaveElsewhere,
                         ::testing::Values(ButtonCase{"Save", "finishCbt"}, ButtonCase{"Complete", "cbtComplete"},
                                           ButtonCase{"Print", "cbtPrint"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The user types a carriage of 10.00; another workstation saves; then the user adds a line of
// 30.00 in this workstation's line window. Its notice renews every header box the user left
// alone from the order as stored, so a note saved elsewhere is shown and the user's Save keeps
// it; the carriage typed here stays typed, and is refused when the other workstation saved a
// carriage too. With nothing saved elsewhere, the user's own work in the other window lets the
// Save go through.
struct RenewCase {
    const char* name;
    const char* theirCarriage;  // nullptr: nothing saved elsewhere
    const char* theirNotes;
    const char* notesShown;  // after the line was added
    bool saved;
    const char *carriage, *notes, *gross;  // stored after the user's Save
};
void PrintTo(const RenewCase& c, std::ostream* os) { *os << c.name; }

class OwnWorkInTheLineWindow : public SavedElsewhere, public ::testing::WithParamInterface<RenewCase> {};

TEST_P(OwnWorkInTheLineWindow, RenewsTheBoxesTheUserLeftAlone)
{
    const RenewCase& c = GetParam();
    PurchaseOrderEditor* e = savedOrder();
    const qint64 po = e->currentPONum();
    child<QLineEdit>(e, "txtCarriageNet")->setText(inLocale("10.00"));
    if (c.theirCarriage || c.theirNotes)
        saveElsewhere(po, c.theirCarriage, c.theirNotes);
    addLine(e, "1", "30.00");
    EXPECT_EQ(child<QPlainTextEdit>(e, "txtNotes")->toPlainText(), c.notesShown);
    EXPECT_EQ(child<QLineEdit>(e, "txtCarriageNet")->text(), inLocale("10.00"));
    keptPictures::keep(e, QStringLiteral("purchase-order-renewed-") + QLatin1String(c.name));

    ui.clear();
    click(e, "finishCbt");
    EXPECT_EQ(ui.messages(), QStringList{c.saved ? QStringLiteral("Purchase Order Saved") : kChangedElsewhereMessage});
    const OrderHeader h = **loadOrder(t.db(), po);
    EXPECT_EQ(h.carriageNet.toString2(), c.carriage);
    EXPECT_EQ(h.notes, c.notes);
    EXPECT_EQ(h.gross.toString2(), c.gross);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, OwnWorkInTheLineWindow,
    ::testing::Values(
        // 50.00 of lines and 10.00 of carriage at 17.5 %.
        RenewCase{"NothingSavedElsewhere", nullptr, nullptr, "", true, "10.00", "", "70.50"},
        RenewCase{"ANoteSavedElsewhereIsShownAndKept", nullptr, "Deliver to the side door",
                  "Deliver to the side door", true, "10.00", "Deliver to the side door", "70.50"},
        // What the other workstation saved, over the one line it saw.
        RenewCase{"ACarriageSavedElsewhereOverTheOneTypedHereIsRefused", "50.00", nullptr, "", false, "50.00", "",
                  "82.25"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PurchaseOrderWindows, ANewOrderClosedUnsavedIsDeletedOnlyWhenTheUserSaysSo)
{
    PurchaseOrderEditor* e = newOrder();
    const qint64 first = e->currentPONum();
    ui.answer(ui::Answer::Yes);
    click(e, "cbtCancel");
    EXPECT_EQ(ui.lastMessage()->text, "Do you wish to delete this order?");
    EXPECT_FALSE(loadOrder(t.db(), first)->has_value());
    EXPECT_EQ(editor(), nullptr);

    e = newOrder();
    const qint64 second = e->currentPONum();
    ui.answer(ui::Answer::No);
    click(e, "cbtCancel");
    EXPECT_TRUE(loadOrder(t.db(), second)->has_value());

    // An order opened from the list is never offered for deletion on Close.
    ui.clear();
    auto* list = windows.find<PurchaseOrderList>(kOrderListName);
    untilListed(list);
    emit child<DataGrid>(list, "POGrd")->rowDoubleClicked(0);
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->currentPONum(), second);
    click(editor(), "cbtCancel");
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_EQ(editor(), nullptr);
}

TEST_F(PurchaseOrderWindows, ViewingAnotherOrderLeavesNothingOfTheFirst)
{
    const qint64 a = *createOrder(t.db(), kBuyer, Right::Purchases, QDateTime::currentDateTime());
    const qint64 b = *createOrder(t.db(), kBuyer, Right::Purchases, QDateTime::currentDateTime());
    rows.insert("purchase_order_items", {{"PO_No", a}, {"Category", "LAPTOP"}, {"Quantity", 1}, {"Unit_Price", "5"}});
    ASSERT_TRUE(t.db().execRaw(QStringLiteral("UPDATE purchase_order SET Sales_Order_No = 7, Delivery_Date = '2026-01-02', "
                                              "Payment_Type = 'Credit Card', Surcharge = 'TRUE', Surcharge_Percent = 2, "
                                              "Tax_Code = 'T2' WHERE PO_No = %1").arg(a)).ok());
    auto* e = qobject_cast<PurchaseOrderEditor*>(windows.open(kOrderEditorName));
    e->POView(a);
    EXPECT_EQ(child<QLineEdit>(e, "txtSalesOrder")->text(), "7");
    EXPECT_TRUE(child<QCheckBox>(e, "chkSurcharge")->isChecked());
    EXPECT_EQ(child<QComboBox>(e, "cboSalesTax")->currentText(), "5");
    e->POView(b);
    EXPECT_EQ(child<QLineEdit>(e, "txtSalesOrder")->text(), "");
    EXPECT_EQ(child<QLineEdit>(e, "txtDeliveryDate")->text(), "");
    EXPECT_FALSE(child<QCheckBox>(e, "chkSurcharge")->isChecked());
    EXPECT_EQ(child<QComboBox>(e, "cboSalesTax")->currentText(), inLocale("17.5"));
    EXPECT_EQ(child<QTableWidget>(e, "POItemsGrd")->rowCount(), 0);
}

TEST_F(PurchaseOrderWindows, ACashPaymentTakesTheSurchargeOff)
{
    PurchaseOrderEditor* e = newOrder();
    addLine(e, "1000", "1.00");
    auto* payment = child<QComboBox>(e, "cboPaymentType");
    auto* tick = child<QCheckBox>(e, "chkSurcharge");
    payment->setCurrentText("Credit Card");
    ASSERT_TRUE(tick->isEnabled());
    ui.answerInput(QStringLiteral("2"));
    tick->click();
    EXPECT_EQ(child<QLineEdit>(e, "txtSurchargeAmount")->text(), inLocale("23.50"));
    EXPECT_EQ(child<QLineEdit>(e, "txtGross")->text(), inLocale("1,198.50"));
    payment->setCurrentText("Cash");
    EXPECT_FALSE(tick->isEnabled());
    EXPECT_FALSE(tick->isChecked());
    EXPECT_EQ(child<QLineEdit>(e, "txtGross")->text(), inLocale("1,175.00"));
}

// "Add Surcharge" ticked with a percentage the box cannot read, in the user's locale: Save shows
// the error box and writes nothing; the locale's own form of the same number is saved.
const QLocale kEnglish(QLocale::English, QLocale::UnitedKingdom);
const QLocale kGerman(QLocale::German, QLocale::Germany);
const QLocale kFrench(QLocale::French, QLocale::France);

struct SurchargeCase {
    const char* name;
    const QLocale* locale;
    const char* typed;  // into the percentage box, after the tick
    bool saved;
};
void PrintTo(const SurchargeCase& c, std::ostream* os) { *os << c.name; }

class SavingASurcharge : public PurchaseOrderWindows, public ::testing::WithParamInterface<SurchargeCase> {};

TEST_P(SavingASurcharge, StoresAPercentageTheBoxReadsAndNothingElse)
{
    const SurchargeCase& c = GetParam();
    LocaleScope user(*c.locale);
    PurchaseOrderEditor* e = newOrder();
    const qint64 po = e->currentPONum();
    fillHeader(e);
    addLine(e, "1000", "1.00");
    child<QComboBox>(e, "cboPaymentType")->setCurrentText("Credit Card");
    ui.answerInput(inLocale("2"));
    child<QCheckBox>(e, "chkSurcharge")->click();
    ASSERT_TRUE(child<QCheckBox>(e, "chkSurcharge")->isChecked());
    auto* percent = child<QLineEdit>(e, "txtSurcharge");
    percent->clear();
    QTest::keyClicks(percent, QString::fromUtf8(c.typed));

    ui.clear();
    click(e, "finishCbt");
    auto stored = [&](const char* column) { return rows.valueOf("purchase_order", "PO_No", po, column); };
    if (c.saved) {
        EXPECT_EQ(ui.messages(), QStringList{"Purchase Order Saved"});
        EXPECT_EQ(stored("Surcharge").toString(), "TRUE");
        EXPECT_EQ(Money::fromVariant(stored("Surcharge_Percent")).toString2(), "2.50");
        EXPECT_EQ(Money::fromVariant(stored("Surcharge_Amount")).toString2(), "29.38");  // 2.5 % of 1,175.00
    } else {
        EXPECT_EQ(ui.messages(),
                  QStringList{"Error in POrderFrm.finishCbt : 13 : Type mismatch (the surcharge percentage is not a number)"});
        EXPECT_EQ(ui.lastMessage()->title, "Orvanta");
        EXPECT_EQ(stored("Supplier_No").toString(), "");
        EXPECT_NE(stored("Surcharge").toString(), "TRUE");
        EXPECT_EQ(stored("Payment_Type").toString(), "");
        EXPECT_EQ(editor(), e);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Locales, SavingASurcharge,
    ::testing::Values(SurchargeCase{"EmptyInEnglish", &kEnglish, "", false},
                      SurchargeCase{"EmptyInGerman", &kGerman, "", false},
                      SurchargeCase{"LettersInEnglish", &kEnglish, "two", false},
                      SurchargeCase{"PercentSignInFrench", &kFrench, "2%", false},
                      SurchargeCase{"DecimalPointInGerman", &kGerman, "2.5", false},
                      SurchargeCase{"DecimalPointInFrench", &kFrench, "2.5", false},
                      SurchargeCase{"DecimalCommaInEnglish", &kEnglish, "2,5", false},
                      SurchargeCase{"DecimalPointInEnglish", &kEnglish, "2.5", true},
                      SurchargeCase{"DecimalCommaInGerman", &kGerman, "2,5", true},
                      SurchargeCase{"DecimalCommaInFrench", &kFrench, "2,5", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PurchaseOrderWindows, TheLineWindowRefusesAThousandReadAsOneAndWritesNothing)
{
    PurchaseOrderEditor* e = newOrder();
    click(e, "addItemCbt");
    auto* line = windows.find<PurchaseOrderLineWindow>(kOrderLineName);
    EXPECT_EQ(child<QLabel>(line, "lblPONo")->text(), QString::number(e->currentPONum()));
    child<QComboBox>(line, "cboCategory")->setCurrentText("LAPTOP");
    child<QLineEdit>(line, "txtQty")->setText(inLocale("2.5"));
    child<QLineEdit>(line, "txtUnitPrice")->setText("10");
    click(line, "cbtAdd");
    EXPECT_EQ(ui.lastMessage()->text, "The quantity must be a whole number of 1 or more!");
    EXPECT_EQ(loadLines(t.db(), e->currentPONum())->size(), 0);
    child<QLineEdit>(line, "txtQty")->setText(inLocale("1,000"));
    click(line, "cbtAdd");
    ASSERT_EQ(loadLines(t.db(), e->currentPONum())->size(), 1);
    EXPECT_EQ(loadLines(t.db(), e->currentPONum())->first().quantity, 1000);
}

// A line whose order's totals with VAT would leave the range of amounts, though the line's own
// total does not: refused naming the order, added or changed, and nothing written.
TEST_F(PurchaseOrderWindows, ALineThatWouldTakeTheOrdersTotalsBeyondTheRangeIsRefusedNamingTheOrder)
{
    PurchaseOrderEditor* e = newOrder();
    const qint64 po = e->currentPONum();
    addLine(e, "1000000000", "99.99");  // 99,990,000,000.00 net; more than the range with VAT
    EXPECT_EQ(ui.messages(), QStringList{totalsBeyondMessage(po)});
    EXPECT_EQ(loadLines(t.db(), po)->size(), 0);
    EXPECT_TRUE(windows.isLoaded(kOrderLineName));
    windows.unload(windows.find(kOrderLineName));

    addLine(e, "2", "10.00");
    ASSERT_EQ(loadLines(t.db(), po)->size(), 1);
    ui.clear();
    auto* grid = child<QTableWidget>(e, "POItemsGrd");
    emit grid->cellDoubleClicked(0, 0);
    auto* line = windows.find<PurchaseOrderLineWindow>(kOrderLineName);
    ASSERT_NE(line, nullptr);
    child<QLineEdit>(line, "txtQty")->setText(inLocale("1,000,000,000"));
    child<QLineEdit>(line, "txtUnitPrice")->setText(inLocale("99.99"));
    click(line, "cbtAdd");
    EXPECT_EQ(ui.messages(), QStringList{totalsBeyondMessage(po)});
    EXPECT_EQ(loadLines(t.db(), po)->first().quantity, 2);
    EXPECT_EQ(loadLines(t.db(), po)->first().unitPrice, *Money::parse("10", QLocale::c()));
}

// An order left with lines no totals can be worked out from (written before lines were held to
// them): opened, the editor says so and shows no totals, rather than 0.00.
TEST_F(PurchaseOrderWindows, AnOrderWhoseTotalsCannotBeWorkedOutSaysSoWhenOpened)
{
    const qint64 po = *createOrder(t.db(), kBuyer, Right::Purchases, QDateTime::currentDateTime());
    ASSERT_TRUE(t.db().selectRaw(QStringLiteral("UPDATE purchase_order SET Tax_Code = 'T1', CarrTax_Code = 'T1' "
                                                "WHERE PO_No = ?"),
                                 {po})
                    .ok());
    rows.insert("purchase_order_items", {{"PO_No", po}, {"Category", "LAPTOP"}, {"Quantity", 1000000000},
                                         {"Unit_Price", "99.99"}, {"Total_Price", "99990000000"}, {"Received", "FALSE"}});
    navigator.openPurchaseOrders();
    auto* e = qobject_cast<PurchaseOrderEditor*>(windows.open(kOrderEditorName));
    ASSERT_NE(e, nullptr);
    ui.clear();
    e->POView(po);
    EXPECT_EQ(ui.messages(), QStringList{totalsNotShownMessage(po)});
    for (const char* box : {"txtNet", "txtTax", "txtGross"})
        EXPECT_EQ(child<QLineEdit>(e, box)->text(), QString()) << box;
    EXPECT_EQ(child<QTableWidget>(e, "POItemsGrd")->rowCount(), 1);
}

// The editor shows a pending order that another workstation deletes or completes before the
// user adds a line to it: the line window says so and writes nothing.
struct ClosedElsewhere {
    const char* name;
    std::function<void(Database&, qint64 po)> elsewhere;
    const char* message;
};
void PrintTo(const ClosedElsewhere& c, std::ostream* os) { *os << c.name; }

class AddingToAnOrderClosedElsewhere : public PurchaseOrderWindows,
                                       public ::testing::WithParamInterface<ClosedElsewhere> {};

TEST_P(AddingToAnOrderClosedElsewhere, IsRefusedWithWhatBecameOfTheOrder)
{
    PurchaseOrderEditor* e = newOrder();
    const qint64 po = e->currentPONum();
    addLine(e, "1", "10.00");
    auto other = t.openAnother();
    GetParam().elsewhere(*other, po);
    const int linesBefore = int(loadLines(t.db(), po)->size());

    ui.clear();
    addLine(e, "2", "5.00");
    ASSERT_EQ(ui.messages(), QStringList{GetParam().message});
    EXPECT_EQ(ui.lastMessage()->icon, ui::Icon::Exclamation);
    EXPECT_EQ(loadLines(t.db(), po)->size(), linesBefore);
    EXPECT_NE(windows.find(kOrderLineName), nullptr);  // what was typed is still there
}

INSTANTIATE_TEST_SUITE_P(
    Orders, AddingToAnOrderClosedElsewhere,
    ::testing::Values(ClosedElsewhere{"Deleted",
                                      [](Database& db, qint64 po) {
                                          ASSERT_TRUE(*deleteOrder(db, kBuyer, Right::Purchases, po));
                                      },
                                      "This Purchase Order does not exist!"},
                      ClosedElsewhere{"Completed",
                                      [](Database& db, qint64 po) {
                                          const qint64 line = loadLines(db, po)->first().id;
                                          ASSERT_TRUE(setReceived(db, kBuyer, Right::Purchases, po, line, true).ok());
                                          ASSERT_EQ(*completeOrder(db, kBuyer, Right::Purchases, po),
                                                    CompleteOutcome::Completed);
                                      },
                                      "This Purchase Order is complete: no more items can be added to it."}),
    [](const auto& info) { return std::string(info.param.name); });

// The line window was opened while the order was pending; another workstation completes the
// order before the user presses Delete: the line stays, and the window still takes a correction.
TEST_F(PurchaseOrderWindows, ALineOfAnOrderCompletedElsewhereIsNotDeletedButStillUpdated)
{
    PurchaseOrderEditor* e = newOrder();
    const qint64 po = e->currentPONum();
    addLine(e, "1", "10.00");
    clickReceived(e, 0);
    emit child<QTableWidget>(e, "POItemsGrd")->cellDoubleClicked(0, 1);
    auto* line = windows.find<PurchaseOrderLineWindow>(kOrderLineName);
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(child<QPushButton>(line, "cbtDelete")->isEnabled());
    ASSERT_EQ(*completeOrder(*t.openAnother(), kBuyer, Right::Purchases, po), CompleteOutcome::Completed);

    ui.clear();
    ui.answer(ui::Answer::Yes);
    click(line, "cbtDelete");
    EXPECT_EQ(ui.messages(),
              QStringList({"Deleting this item is permanent and non-recoverable.\nDo you wish to delete this item line?",
                           "This Purchase Order is complete: its items can no longer be deleted."}));
    EXPECT_EQ(ui.lastMessage()->icon, ui::Icon::Exclamation);
    ASSERT_EQ(loadLines(t.db(), po)->size(), 1);
    ASSERT_EQ(windows.find(kOrderLineName), line);

    child<QLineEdit>(line, "txtQty")->setText(inLocale("2"));
    click(line, "cbtAdd");
    EXPECT_EQ(windows.find(kOrderLineName), nullptr);
    ASSERT_EQ(loadLines(t.db(), po)->size(), 1);
    EXPECT_EQ(loadLines(t.db(), po)->first().quantity, 2);
    EXPECT_EQ(rows.valueOf("purchase_order", "PO_No", po, "Status").toString(), "Complete");
}

// The grid still shows the line ticked, but another workstation has unticked it since: Complete
// goes by the stored line.
TEST_F(PurchaseOrderWindows, CompleteRefusesALineUntickedElsewhereThoughTheGridShowsItTicked)
{
    PurchaseOrderEditor* e = newOrder();
    const qint64 po = e->currentPONum();
    fillHeader(e);
    addLine(e, "1", "10.00");
    clickReceived(e, 0);
    ASSERT_EQ(child<QTableWidget>(e, "POItemsGrd")->item(0, 6)->checkState(), Qt::Checked);
    ASSERT_TRUE(setReceived(*t.openAnother(), kBuyer, Right::Purchases, po, loadLines(t.db(), po)->first().id,
                            false).ok());

    ui.clear();
    click(e, "cbtComplete");
    EXPECT_EQ(ui.messages(), QStringList({"Purchase Order Saved",
                                          "Some items have not been received.\nPlease check Received tickboxes before completing"}));
    EXPECT_EQ(rows.valueOf("purchase_order", "PO_No", po, "Status").toString(), "Pending");
    EXPECT_EQ(editor(), e);
}

TEST_F(PurchaseOrderWindows, EmailWritesThePageAndHandsItToTheMailProgram)
{
    PurchaseOrderEditor* e = newOrder();
    fillHeader(e);
    addLine(e, "2", "12.50");
    const QString path = folder.filePath("po.html");
    ui.answerFile(path);
    ui.answer(ui::Answer::Yes);   // preview
    ui.answer(ui::Answer::Yes);   // send
    ui.answer(ui::Answer::No);    // keep the address
    ui.answerInput(QStringLiteral("Order & more"));
    click(e, "cmdEmail");
    EXPECT_TRUE(QFile::exists(path));
    ASSERT_EQ(ui.openedUrls.size(), 1);
    EXPECT_EQ(ui.openedUrls[0], QUrl::fromLocalFile(path));
    ASSERT_EQ(ui.startedPrograms.size(), 1);
    EXPECT_EQ(ui.startedPrograms[0].first, "xdg-email");
    EXPECT_EQ(ui.startedPrograms[0].second,
              QStringList({"--subject", "Order & more", "--attach", path, "sales@parts.example"}));
}

// Every amount of the e-mailed page carries the currency the window shows, saved or not, as its
// totals are the window's: the pound sign for pounds and for no currency, else the currency's
// code. The e-mail stores nothing, so the order keeps the currency it was saved with.
struct PageCurrency {
    const char* name;
    QStringList currencies;  // the office's currencies; a new order shows the first
    const char* saved;       // the order saved first with the currency shown; nullptr: never saved
    const char* chosen;      // then this one chosen in the box and not saved; nullptr: none chosen
    const char* mark;
};

class EmailCurrency : public PurchaseOrderWindows, public ::testing::WithParamInterface<PageCurrency> {
protected:
    void SetUp() override
    {
        PurchaseOrderWindows::SetUp();
        ASSERT_TRUE(t.db().execRaw(QStringLiteral("DELETE FROM settings WHERE Type = 'Currency'")).ok());
        for (const QString& c : GetParam().currencies)
            rows.setting("Currency", c);
        ASSERT_TRUE(cache.getCurrencies().ok());
    }
};

TEST_P(EmailCurrency, MarksEveryAmountWithTheCurrencyTheWindowShows)
{
    PurchaseOrderEditor* e = newOrder();
    fillHeader(e);
    addLine(e, "2", "1249.99");
    auto* currency = child<QComboBox>(e, "cboCurrency");
    ASSERT_EQ(currency->currentText(), GetParam().currencies.value(0));
    if (GetParam().saved) {
        ASSERT_EQ(currency->currentText(), GetParam().saved);
        click(e, "finishCbt");
        ASSERT_EQ(ui.lastMessage()->text, "Purchase Order Saved");
    }
    if (GetParam().chosen) {
        const int i = currency->findText(QLatin1String(GetParam().chosen));
        ASSERT_GE(i, 0);
        currency->setCurrentIndex(i);
        emit currency->activated(i);
    }
    const QString path = folder.filePath("po.html");
    ui.clear();
    ui.answerFile(path);
    ui.answer(ui::Answer::No);   // no preview
    ui.answer(ui::Answer::No);   // not sent
    click(e, "cmdEmail");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(f.readAll());
    const QString mark = QString::fromUtf8(GetParam().mark);
    // One line of a price and a value, then the sub total, carriage, card charge, VAT and total.
    EXPECT_EQ(html.count(QStringLiteral("<FONT size=2>") + mark), 7);
    EXPECT_EQ(html.count(QChar(0xA3)), mark == QStringLiteral("\u00A3") ? 7 : 0);
    EXPECT_TRUE(html.contains(mark + child<QLineEdit>(e, "txtGross")->text())) << html.toStdString();
    const QVariant stored = rows.valueOf("purchase_order", "PO_No", e->currentPONum(), "Currency");
    if (GetParam().saved)
        EXPECT_EQ(stored.toString(), GetParam().saved);
    else
        EXPECT_TRUE(stored.isNull()) << stored.toString().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Orders, EmailCurrency,
    ::testing::Values(PageCurrency{"EurosBeforeTheFirstSave", {"EUR"}, nullptr, nullptr, "EUR "},
                      PageCurrency{"PoundsBeforeTheFirstSave", {"GBP"}, nullptr, nullptr, "\u00A3"},
                      PageCurrency{"NoCurrencyBeforeTheFirstSave", {}, nullptr, nullptr, "\u00A3"},
                      PageCurrency{"EurosChosenBeforeTheFirstSave", {"GBP", "EUR"}, nullptr, "EUR", "EUR "},
                      PageCurrency{"PoundsChosenAfterSavingEuros", {"EUR", "GBP"}, "EUR", "GBP", "\u00A3"},
                      PageCurrency{"EurosChosenAfterSavingPounds", {"GBP", "EUR"}, "GBP", "EUR", "EUR "}),
    [](const auto& info) { return std::string(info.param.name); });

// A desktop with nothing that shows HTML: the preview says where the page is, and the e-mail
// goes on.
TEST_F(PurchaseOrderWindows, APreviewNothingCanShowTellsWhereThePageIs)
{
    PurchaseOrderEditor* e = orderToEmail();
    const QString path = folder.filePath("po.html");
    ui.desktopOpens = false;
    ui.answerFile(path);
    ui.answer(ui::Answer::Yes);   // preview
    click(e, "cmdEmail");
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(ui.openedUrls.isEmpty());
    EXPECT_EQ(ui.messages().size(), 2) << ui.messages().join('|').toStdString();
    ASSERT_EQ(ui.notices().size(), 1);
    EXPECT_TRUE(ui.notices()[0].startsWith("No program on this desktop opens\n"));
    EXPECT_TRUE(ui.notices()[0].contains(QDir::toNativeSeparators(path)));
    EXPECT_EQ(ui.lastNotice()->about, path);
    EXPECT_EQ(ui.lastMessage()->text, "Do you wish to send the Email?");
}

// No mail program takes the e-mail: the desktop names none, or xdg-email starts and ends in
// failure, and so does the desktop's mailto: handler the link then goes to. The user is told
// where the page is, in a notice, the window never having waited for either.
struct MailCase {
    const char* name;
    bool mailProgram;   // the desktop names a mail program
    int programs;       // started: xdg-email
    int links;          // handed to the desktop: the mailto: link
};

class EmailNobodyTakes : public PurchaseOrderWindows, public ::testing::WithParamInterface<MailCase> {};

TEST_P(EmailNobodyTakes, TellsWhereThePageWasWritten)
{
    const MailCase& c = GetParam();
    PurchaseOrderEditor* e = orderToEmail();
    const QString path = folder.filePath("po.html");
    ui.mailProgram = c.mailProgram;
    ui.handlersFail = true;
    ui.answerFile(path);
    ui.answer(ui::Answer::No);    // no preview
    ui.answer(ui::Answer::Yes);   // send
    ui.answer(ui::Answer::No);    // keep the address
    ui.answerInput(QStringLiteral("Order"));
    click(e, "cmdEmail");
    EXPECT_TRUE(QFile::exists(path));
    // What fails after it started is heard of from the event loop: xdg-email's failure hands
    // the link to the desktop, whose handler's failure is told.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(ui.startedPrograms.size(), c.programs);
    ASSERT_EQ(ui.openedUrls.size(), c.links);
    for (const QUrl& link : ui.openedUrls)
        EXPECT_EQ(link.scheme(), "mailto");
    ASSERT_EQ(ui.notices().size(), 1) << ui.notices().join('|').toStdString();
    EXPECT_TRUE(ui.lastNotice()->text.startsWith("No mail program could be started"));
    EXPECT_TRUE(ui.lastNotice()->text.contains(QDir::toNativeSeparators(path)));
    EXPECT_EQ(ui.lastNotice()->about, path);
    EXPECT_EQ(ui.count("message"), 3) << ui.messages().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(PurchaseOrderWindows, EmailNobodyTakes,
                         ::testing::Values(MailCase{"NoMailProgram", false, 0, 0},
                                           MailCase{"MailProgramsEndInFailure", true, 1, 1}),
                         [](const ::testing::TestParamInfo<MailCase>& i) { return std::string(i.param.name); });

// The desktop takes six seconds over the e-mail: to say that nothing shows the page, or for
// xdg-email to end in failure (then the desktop's handler of the link fails too). The window
// goes on taking events meanwhile, and each failure is told in a notice when it comes, with the
// page's path. The program's own dialogs.
struct SlowMailCase {
    const char* name;
    bool preview;            // Yes to the preview, then No to sending; else No, then Yes
    bool desktopNamesOne;    // xdg-mime names a program for every kind and link
    double lookUpSeconds;
    double mailSeconds;      // xdg-email, before it ends in failure
    const char* slow;        // the stand-in that takes the time
    const char* told;        // how the last message begins
};

void PrintTo(const SlowMailCase& c, std::ostream* os) { *os << c.name; }

class EmailToASlowDesktop : public PurchaseOrderWindows, public ::testing::WithParamInterface<SlowMailCase> {};

TEST_P(EmailToASlowDesktop, GoesOnAndTellsTheFailureWhenItComes)
{
    const SlowMailCase& c = GetParam();
    PurchaseOrderEditor* e = orderToEmail();
    const QString path = folder.filePath("po.html");
    StandInDesktop desktop(folder.path());
    desktop.xdgMime(c.desktopNamesOne, c.lookUpSeconds, QStringLiteral("text/html"));
    desktop.program(QStringLiteral("xdg-email"), c.mailSeconds, 3);
    desktop.program(QStringLiteral("xdg-open"), 0, 4);
    RealUiServices services;
    DialogUser user;
    user.answerFile(path);
    QStringList questions{"Do you want to preview the Purchase Order?", "Do you wish to send the Email?"};
    if (c.preview) {
        user.answer(QMessageBox::Yes).answer(QMessageBox::No);
    } else {
        user.answer(QMessageBox::No).answer(QMessageBox::Yes).answer(QMessageBox::No).answerInput(QStringLiteral("Order"));
        questions << "Do you want to alter the Email address sales@parts.example ?";
    }

    click(e, "cmdEmail");
    waitForTheDesktop(desktop);
    EXPECT_EQ(user.seen, questions);
    ASSERT_EQ(user.noticed.size(), 1) << user.noticed.join('|').toStdString();
    EXPECT_TRUE(user.noticed[0].startsWith(QLatin1String(c.told))) << user.noticed[0].toStdString();
    EXPECT_TRUE(user.noticed[0].contains(QDir::toNativeSeparators(path)));
    if (!c.preview) {
        EXPECT_EQ(desktop.handed(QStringLiteral("xdg-open")).size(), 1) << "the link went to no mailto: handler";
    }
    expectTheWindowWentOn(user, desktop, QLatin1String(c.slow));
}

INSTANTIATE_TEST_SUITE_P(
    PurchaseOrderWindows, EmailToASlowDesktop,
    ::testing::Values(SlowMailCase{"NothingShowsThePageSaidAfterSixSeconds", true, false, 6, 0, "xdg-mime",
                                   "No program on this desktop opens\n"},
                      SlowMailCase{"MailProgramEndsInFailureAfterSixSeconds", false, true, 0, 6, "xdg-email",
                                   "No mail program could be started"}),
    [](const ::testing::TestParamInfo<SlowMailCase>& i) { return std::string(i.param.name); });

TEST_F(PurchaseOrderWindows, EmailWithoutCompanyDetailsTakesAnAdministratorToTheCompanyPage)
{
    ctx.session.adminUser = true;
    registerShellWindows(ctx);
    ASSERT_TRUE(t.db().execRaw("DELETE FROM company_details").ok());
    PurchaseOrderEditor* e = newOrder();
    fillHeader(e);
    addLine(e, "1", "10");
    click(e, "cmdEmail");
    EXPECT_EQ(ui.lastMessage()->text, "Please fill in your Company Details");
    QWidget* options = windows.find(kOptionsName);
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(child<QLineEdit>(options, "txtName")->isVisibleTo(options));
    EXPECT_EQ(ui.count("save"), 0);
}

TEST_F(PurchaseOrderWindows, EmailStopsWhenNoPageWasWritten)
{
    PurchaseOrderEditor* e = newOrder();
    click(e, "cmdEmail");
    EXPECT_EQ(ui.lastMessage()->text, "No Items found for this Purchase Order!,");
    EXPECT_EQ(ui.count("save"), 0);
    EXPECT_TRUE(ui.startedPrograms.isEmpty());
}

TEST_F(PurchaseOrderWindows, CloseStepsThroughTheOrdersOfASalesOrder)
{
    QVector<qint64> po;
    for (int i = 0; i < 3; ++i) {
        po << *createOrder(t.db(), kBuyer, Right::Purchases, QDateTime::currentDateTime());
        ASSERT_TRUE(t.db().execRaw(QStringLiteral("UPDATE purchase_order SET Sales_Order_No = 40, Direct = 'TRUE' "
                                                  "WHERE PO_No = %1").arg(po.last())).ok());
    }
    auto* e = qobject_cast<PurchaseOrderEditor*>(windows.open(kOrderEditorName));
    e->showDirectOrders(40);
    EXPECT_EQ(e->currentPONum(), po[0]);
    click(e, "cbtCancel");
    EXPECT_EQ(ui.messages(), QStringList({QStringLiteral("There are 2 Purchase Order %1 for Sales Order 40 left!").arg(po[1]),
                                          QStringLiteral("There are 1 Purchase Order %1 for Sales Order 40 left!").arg(po[2])}));
    EXPECT_EQ(e->currentPONum(), po[2]);
    click(e, "cbtCancel");
    EXPECT_EQ(editor(), nullptr);
    EXPECT_EQ(ui.messages().size(), 2);  // a direct order is never offered for deletion
}

TEST_F(PurchaseOrderWindows, ThePurchasesButtonOpensTheListOnItsPendingTab)
{
    navigator.openPurchaseOrders();
    auto* list = windows.find<PurchaseOrderList>(kOrderListName);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->selectedStatus(), "Pending");
    EXPECT_TRUE(ui.messages().isEmpty());
}

// The editor's Save, Close and Delete with the list closed each show the list again on its
// Pending tab, listing what is stored; Save leaves the editor open on its order.
struct ListShownCase {
    const char* name;
    const char* button;
    bool editorStays;
    const char* question;  // answered Yes; "" when none is asked
    int listed;            // orders the Pending tab lists after it
};
class PurchaseOrderListShown : public PurchaseOrderWindows, public ::testing::WithParamInterface<ListShownCase> {};

TEST_P(PurchaseOrderListShown, TheListClosedIsShownAgainOnItsPendingTab)
{
    const ListShownCase& c = GetParam();
    PurchaseOrderEditor* e = newOrder();
    fillHeader(e);
    addLine(e, "2", "12.50");
    click(e, "finishCbt");
    click(e, "cbtCancel");
    auto* list = windows.find<PurchaseOrderList>(kOrderListName);
    ASSERT_NE(list, nullptr);
    child<QTabBar>(list, "TabStrip1")->setCurrentIndex(1);
    untilListed(list);
    ASSERT_EQ(child<DataGrid>(list, "POGrd")->rows()->rowCount(), 0);
    child<QTabBar>(list, "TabStrip1")->setCurrentIndex(0);
    untilListed(list);
    emit child<DataGrid>(list, "POGrd")->rowDoubleClicked(0);
    e = editor();
    ASSERT_NE(e, nullptr);
    const qint64 po = e->currentPONum();
    click(list, "cbtClose");
    ASSERT_EQ(windows.find(kOrderListName), nullptr);

    ui.clear();
    if (*c.question)
        ui.answer(ui::Answer::Yes);
    click(e, c.button);

    list = windows.find<PurchaseOrderList>(kOrderListName);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->selectedStatus(), "Pending");
    untilListed(list);
    EXPECT_EQ(child<DataGrid>(list, "POGrd")->rows()->rowCount(), c.listed);
    ASSERT_EQ(editor() != nullptr, c.editorStays);
    if (c.editorStays) {
        EXPECT_EQ(editor()->currentPONum(), po);
        EXPECT_EQ(ui.messages(), QStringList{"Purchase Order Saved"});
    } else if (*c.question) {
        EXPECT_EQ(ui.messages(), QStringList{QString::fromUtf8(c.question)});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, PurchaseOrderListShown,
    ::testing::Values(ListShownCase{"Save", "finishCbt", true, "", 1}, ListShownCase{"Close", "cbtCancel", false, "", 1},
                      ListShownCase{"Delete", "cbtDelete", false, "Do you wish to delete this order?", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PurchaseOrderWindows, ALineOfACompletedOrderOpensAsTextWithoutDelete)
{
    const qint64 po = *createOrder(t.db(), kBuyer, Right::Purchases, QDateTime::currentDateTime());
    rows.insert("purchase_order_items", {{"PO_No", po}, {"Category", "DISCONTINUED"}, {"SubCategory", "OLD"},
                                         {"Quantity", 2}, {"Unit_Price", "5"}, {"Received", "TRUE"}});
    ASSERT_EQ(*completeOrder(t.db(), kBuyer, Right::Purchases, po), CompleteOutcome::Completed);
    auto* e = qobject_cast<PurchaseOrderEditor*>(windows.open(kOrderEditorName));
    e->POView(po);
    EXPECT_FALSE(child<QPushButton>(e, "addItemCbt")->isEnabled());
    auto* grid = child<QTableWidget>(e, "POItemsGrd");
    emit grid->cellDoubleClicked(0, 1);
    auto* line = windows.find<PurchaseOrderLineWindow>(kOrderLineName);
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(child<QComboBox>(line, "cboCategory")->isVisibleTo(line));
    EXPECT_EQ(child<QLineEdit>(line, "txtCategory")->text(), "DISCONTINUED");
    EXPECT_EQ(child<QPushButton>(line, "cbtAdd")->text(), "Update");
    EXPECT_FALSE(child<QPushButton>(line, "cbtDelete")->isEnabled());
}

TEST_F(PurchaseOrderWindows, DeletingALineRefreshesTheGridAndTheTotals)
{
    PurchaseOrderEditor* e = newOrder();
    addLine(e, "1", "10.00");
    addLine(e, "1", "20.00");
    auto* grid = child<QTableWidget>(e, "POItemsGrd");
    emit grid->cellDoubleClicked(1, 0);
    auto* line = windows.find<PurchaseOrderLineWindow>(kOrderLineName);
    ASSERT_NE(line, nullptr);
    ui.answer(ui::Answer::Yes);
    click(line, "cbtDelete");
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(child<QLineEdit>(e, "txtNet")->text(), inLocale("10.00"));
    EXPECT_EQ(windows.find(kOrderLineName), nullptr);
}

TEST_F(PurchaseOrderWindows, OnlyPendingOrdersAreListedAsOverdue)
{
    const qint64 late = *createOrder(t.db(), kBuyer, Right::Purchases, QDateTime::currentDateTime());
    ASSERT_TRUE(t.db().execRaw(QStringLiteral("UPDATE purchase_order SET Delivery_Date = '2020-01-01' WHERE PO_No = %1")
                                   .arg(late)).ok());
    navigator.openPurchaseOrders();
    auto* list = windows.find<PurchaseOrderList>(kOrderListName);
    auto* grid = child<DataGrid>(list, "POGrd");
    untilListed(list);
    ASSERT_EQ(grid->rows()->rowCount(), 1);
    list->resize(800, 400);
    // The colour of the order-number cell as the grid paints it.
    auto colourOf = [&] {
        const QRect cell = grid->visualRect(grid->rows()->index(0, 0));
        return QColor(grid->viewport()->grab().toImage().pixel(cell.left() + 3, cell.center().y()));
    };
    EXPECT_EQ(colourOf(), QColor(255, 0, 0));
    rows.insert("purchase_order_items", {{"PO_No", late}, {"Quantity", 1}, {"Unit_Price", "1"}, {"Received", "TRUE"}});
    ASSERT_EQ(*completeOrder(t.db(), kBuyer, Right::Purchases, late), CompleteOutcome::Completed);
    child<QTabBar>(list, "TabStrip1")->setCurrentIndex(1);
    untilListed(list);
    ASSERT_EQ(grid->rows()->rowCount(), 1);
    EXPECT_NE(colourOf(), QColor(255, 0, 0));
}

TEST_F(PurchaseOrderWindows, PrintSavesThenPrintsTheStoredOrderWithItsFooterOnEveryPage)
{
    PurchaseOrderEditor* e = newOrder();
    fillHeader(e);
    for (int i = 0; i < 14; ++i)
        addLine(e, "1", "12.50");
    child<QLineEdit>(e, "txtCarriageNet")->setText("10");
    ui.answerPrint(true);
    click(e, "cbtPrint");
    EXPECT_TRUE(ui.saw("Purchase Order Saved"));
    ASSERT_EQ(ui.pdfFiles.size(), 1);
    const QString text = pdfText(ui.pdfFiles[0]);
    EXPECT_TRUE(text.contains("PURCHASE ORDER NO:"));
    EXPECT_TRUE(text.contains("Parts Ltd"));
    EXPECT_TRUE(text.contains(QString::number(e->currentPONum())));
    EXPECT_TRUE(text.contains(inLocale("12.50")));
    EXPECT_GE(text.count("GRAND TOTAL:"), 2);      // every page carries the totals
    EXPECT_EQ(text.count("Supplier Address:"), 1);  // the first page alone the addresses
    EXPECT_TRUE(text.contains("SUBTOTAL:"));
    EXPECT_TRUE(text.contains(inLocale("185.00")));  // 175.00 of lines and 10.00 of carriage
}

TEST_F(PurchaseOrderWindows, PrintStopsWhenTheSaveIsRefused)
{
    PurchaseOrderEditor* e = newOrder();
    ui.answerPrint(true);
    click(e, "cbtPrint");
    EXPECT_EQ(ui.lastMessage()->text, "Enter a Supplier No.");
    EXPECT_TRUE(ui.pdfFiles.isEmpty());
    EXPECT_EQ(ui.count("print"), 0);
}

// ---- the printed order on screen

// The editor inside a main window, as the program holds it: the printed order's report window
// belongs to the main window, so it outlives the editor.
class PurchaseOrderPrints : public PurchaseOrderWindows {
protected:
    QWidget mainWindow;
    QMdiArea* area = new QMdiArea(&mainWindow);

    void SetUp() override
    {
        PurchaseOrderWindows::SetUp();
        windows.setHost([this](QWidget* w) { area->addSubWindow(w); });
    }
    PurchaseOrderEditor* orderWithALine()
    {
        PurchaseOrderEditor* e = newOrder();
        fillHeader(e);
        addLine(e, "2", "12.50");
        return e;
    }
    // Print with the printer dialog answered; the messages it showed.
    QStringList print(PurchaseOrderEditor* e, bool printerChosen)
    {
        const qsizetype before = ui.messages().size();
        ui.answerPrint(printerChosen);
        click(e, "cbtPrint");
        return ui.messages().mid(before);
    }
};

// After the printer dialog the order is shown in a maximised report window, modeless, and
// printed there and then: the window and the printer get the same order.
TEST_F(PurchaseOrderPrints, PrintShowsTheStoredOrderMaximisedAndPrintsItAtOnce)
{
    PurchaseOrderEditor* e = orderWithALine();
    const QString poNo = QString::number(e->currentPONum());
    EXPECT_EQ(print(e, true), QStringList{"Purchase Order Saved"});
    QStringList kinds;
    for (const auto& a : ui.asked)
        kinds << a.kind;
    EXPECT_EQ(kinds.mid(kinds.size() - 2), QStringList({"print", "report"}));
    ASSERT_EQ(ui.reports.size(), 1);
    const ScriptedUi::ShownReport& shown = ui.reports[0];
    EXPECT_EQ(shown.title, "Purchase Order");
    EXPECT_EQ(shown.state, ui::ReportState::Maximised);
    ASSERT_TRUE(shown.window);
    EXPECT_TRUE(shown.window->isVisible());
    EXPECT_FALSE(shown.window->isModal());
    EXPECT_TRUE(shown.window->windowState().testFlag(Qt::WindowMaximized));
    ASSERT_EQ(ui.pdfFiles.size(), 1);
    for (const QString& pdf : {shown.pdf, ui.pdfFiles[0]}) {
        const QString text = pdfText(pdf).simplified();
        EXPECT_TRUE(text.contains("PURCHASE ORDER NO: " + poNo)) << text.toStdString();
        EXPECT_TRUE(text.contains("Parts Ltd"));
        EXPECT_TRUE(text.contains(inLocale("25.00")));
    }
    keptPictures::keep(shown.window, "purchase-order-window");
}

// A cancelled printer choice prints nothing, says nothing and leaves the order shown last on
// screen, even when the editor was closed and opened again since; the next print replaces it.
TEST_F(PurchaseOrderPrints, OneOrderStaysOnScreenUntilTheNextPrintReplacesIt)
{
    PurchaseOrderEditor* e = orderWithALine();
    const qint64 po = e->currentPONum();
    print(e, true);
    ASSERT_EQ(ui.reports.size(), 1);
    const QPointer<QWidget> first = ui.reports[0].window;
    ASSERT_TRUE(first);

    click(e, "cbtCancel");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(editor(), nullptr);
    ASSERT_TRUE(first && first->isVisible());
    e = qobject_cast<PurchaseOrderEditor*>(windows.open(kOrderEditorName));
    ASSERT_NE(e, nullptr);
    e->POView(po);

    EXPECT_EQ(print(e, false), QStringList{"Purchase Order Saved"});
    EXPECT_EQ(ui.count("print"), 2);
    EXPECT_EQ(ui.reports.size(), 1);
    EXPECT_EQ(ui.pdfFiles.size(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first && first->isVisible());

    print(e, true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!first || !first->isVisible());
    ASSERT_EQ(ui.reports.size(), 2);
    EXPECT_TRUE(ui.reports[1].window && ui.reports[1].window->isVisible());
    EXPECT_EQ(ui.pdfFiles.size(), 2);
}

}  // namespace

namespace {

// The line grid sorts by a header click as the list grids do, under the user's locale: amounts
// and quantities by their values, whatever grouped text the cells show.
struct LineSortLocale {
    const char* name;
    QLocale::Language language;
    QLocale::Country country;
};

class LineGridSort : public PurchaseOrderWindows, public ::testing::WithParamInterface<LineSortLocale> {};

TEST_P(LineGridSort, AHeaderClickSortsAmountsAndQuantitiesByTheirValues)
{
    const LocaleScope user(QLocale(GetParam().language, GetParam().country));
    const qint64 po = *createOrder(t.db(), kBuyer, Right::Purchases, QDateTime::currentDateTime());
    const QList<std::pair<int, const char*>> lines{{100, "1299.9"}, {9, "25"}, {25, "3"}, {1000, "999"}};
    for (const auto& [qty, price] : lines)
        rows.insert("purchase_order_items",
                    {{"PO_No", po}, {"Category", "LAPTOP"}, {"Quantity", qty}, {"Unit_Price", price}});
    auto* e = qobject_cast<PurchaseOrderEditor*>(windows.open(kOrderEditorName));
    e->POView(po);
    e->resize(900, 600);
    auto* grid = child<QTableWidget>(e, "POItemsGrd");
    ASSERT_EQ(grid->rowCount(), 4);
    QHeaderView* header = grid->horizontalHeader();
    auto clickHeader = [&](int column) {
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    };
    auto column = [&](int c) {
        QStringList out;
        for (int r = 0; r < grid->rowCount(); ++r)
            out << grid->item(r, c)->text();
        return out.join(QLatin1Char(' '));
    };
    auto caption = [&](int c) { return grid->horizontalHeaderItem(c)->text(); };

    clickHeader(5);
    EXPECT_EQ(caption(5), "> Unit_Price");
    EXPECT_EQ(column(5), amountsInLocale("3.00 25.00 999.00 1,299.90"));
    EXPECT_EQ(column(4), "25 9 1000 100");  // each line's quantity moved with its price
    clickHeader(5);
    EXPECT_EQ(caption(5), "< Unit_Price");
    EXPECT_EQ(column(5), amountsInLocale("1,299.90 999.00 25.00 3.00"));
    keptPictures::keep(e, QStringLiteral("purchase-order-lines-sorted-%1").arg(QLatin1String(GetParam().name)));
    clickHeader(4);
    EXPECT_EQ(caption(5), "Unit_Price");
    EXPECT_EQ(caption(4), "> Quantity");
    EXPECT_EQ(column(4), "9 25 100 1000");

    // A line added keeps the order the user chose.
    addLine(e, "50", "1000.00");
    EXPECT_EQ(column(4), "9 25 50 100 1000");
    EXPECT_EQ(caption(4), "> Quantity");
}

INSTANTIATE_TEST_SUITE_P(Locales, LineGridSort,
                         ::testing::Values(LineSortLocale{"English", QLocale::English, QLocale::UnitedKingdom},
                                           LineSortLocale{"German", QLocale::German, QLocale::Germany}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
