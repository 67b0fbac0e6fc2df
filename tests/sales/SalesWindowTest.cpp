#include "sales/windows/SalesOrderWindow.h"
#include "sales/windows/SalesWindows.h"
#include "sales/rules/InvoiceFigures.h"
#include "contacts/windows/ContactWindows.h"
#include "goodsin/windows/GoodsInWindows.h"
#include "purchasing/windows/PurchaseOrderEditor.h"
#include "purchasing/windows/PurchasingWindows.h"
#include "sales/rules/DirectSupply.h"
#include "stock/windows/StockWindows.h"
#include "fulfilment/rules/DespatchCompletion.h"
#include "fulfilment/rules/DespatchItems.h"
#include "support/AppFixture.h"
#include "support/Child.h"
#include "support/HeardDocuments.h"
#include "support/KeptPictures.h"
#include "support/ListPick.h"
#include "support/PdfText.h"
#include "support/ListRead.h"
#include "support/LocaleText.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTableView>
#include "ui/RowSetModel.h"
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QPointer>
#include <QTest>

namespace {

// The sales order window on a database with a tax code, payment types, a customer and stock, for
// the user ANN, driven as a user does.
class SalesWindow : public AppFixture {
protected:
    SalesOrderWindow* w = nullptr;
    qint64 line = 0;

    void SetUp() override
    {
        AppFixture::SetUp();
        ctx.session.currentUser = "ANN";
        ctx.session.salesRight = true;
        ctx.session.heldRights = int(Right::Sales);
        cache.taxCodeList = {{QVariant("T1"), QVariant("20")}, {QVariant("V"), QVariant("17.5")}};
        cache.defaultTaxCode = "T1";
        // The codes the cache lists are those the settings hold.
        rows.setting("Tax_Code", "T1", "20");
        rows.setting("Tax_Code", "V", "17.5");
        cache.paymentTypeList = {"CASH", "CREDIT CARD"};
        cache.currencyList = {"GBP"};
        cache.cardTypeList = {"VISA"};
        rows.setting("SURCHARGE", "SURCHARGE", "2");
        rows.contact("C001", "Customer", {{"Account_Name", "ACME LTD"}, {"Street", "1 High St"}, {"Town", "Leeds"},
                                          {"Post_Code", "LS1 1AA"}, {"Contact_Name", "Jo"}});
        cache.contactList = {ContactRow{"Customer", "ACME LTD", "C001", "1 High St", "", "Leeds", "", "", "LS1 1AA", "0113",
                                        "Jo", "", "", "", "jo@acme.example"},
                             ContactRow{"Supplier", "PARTS CO", "S001"}};
        line = rows.stockLine({{"Sales_Price", "50"}});
        registerStockWindows(ctx);
        registerContactWindows(ctx);
        registerSalesWindows(ctx);
        w = qobject_cast<SalesOrderWindow*>(windows.open(kSalesOrderName));
        ASSERT_NE(w, nullptr);
    }
    void TearDown() override
    {
        windows.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A grid is handed over once it shows what the window was reading.
    template <class T = QWidget>
    T* child(const char* name)
    {
        return ::child<T>(w, name);
    }
    void click(const char* name) { QTest::mouseClick(child<QPushButton>(name), Qt::LeftButton); }
    QString text(const char* name) { return child<QLineEdit>(name)->text(); }
    QVariant orderValue(const char* column)
    {
        return rows.valueOf("sales_order", "Sales_Order_No", ctx.pick.currentSONum, column);
    }
    void choose(const char* combo, const QString& entry)
    {
        auto* c = child<QComboBox>(combo);
        c->setCurrentIndex(c->findText(entry));
        emit c->activated(c->currentIndex());
    }
    void pickCustomer()
    {
        click("findCustCbt_0");
        activateRow(child<QListView>("custLst_0"), 0);
    }
    QString unitBarcode(qint64 id) { return rows.valueOf("stock_items", "id", id, "Barcode_No").toString(); }
    void shoot(const char* name)
    {
        const QString dir = qEnvironmentVariable("ORVANTA_SCREENSHOTS");
        if (dir.isEmpty())
            return;
        w->resize(1100, 640);
        w->grab().save(QDir(dir).filePath(QLatin1String(name) + QStringLiteral(".png")));
    }
};

TEST_F(SalesWindow, NewOrderIsPendingForTheUserAndShowsItsDetails)
{
    click("cbtNewSO");
    const qint64 no = ctx.pick.currentSONum;
    ASSERT_GT(no, 0);
    EXPECT_EQ(orderValue("Status").toString(), "Pending");
    EXPECT_EQ(orderValue("Sales_Person").toString(), "ANN");
    EXPECT_EQ(text("txtSalesOrderNo"), QString::number(no));
    EXPECT_EQ(text("txtSalesOrderNo2"), QString::number(no));
    EXPECT_EQ(child<QTabWidget>("salesOrderTab")->currentIndex(), 1);
    EXPECT_TRUE(child<QLineEdit>("txtSalesPerson")->isReadOnly());
}

TEST_F(SalesWindow, NewOrderWithoutDefaultTaxCodeSaysTheSettingsAreIncomplete)
{
    cache.defaultTaxCode.clear();
    click("cbtNewSO");
    EXPECT_EQ(ui.lastMessage()->title, "Settings incomplete");
    EXPECT_EQ(rows.count("sales_order"), 0);
    EXPECT_EQ(child<QTabWidget>("salesOrderTab")->currentIndex(), 0);
}

// The main road: an order for a customer, units from the stock browser's unit list (one priced at
// the prompt), paid by credit card with its surcharge, saved, handed over and gone from the list.
TEST_F(SalesWindow, AnOrderIsTakenPricedSavedAndHandedOver)
{
    const qint64 priced = rows.unit(line, {{"Sales_Price", "100"}, {"Unit_Price", "60"}});
    const qint64 unpriced = rows.unit(rows.stockLine({{"Sales_Price", QVariant()}}), {{"Sales_Price", "0"}, {"Unit_Price", "4"}});
    click("cbtNewSO");
    shoot("order-new");
    pickCustomer();
    EXPECT_EQ(text("txtCustomerNo1_0"), "C001");
    EXPECT_EQ(text("txtCustomer"), "ACME LTD");
    EXPECT_EQ(orderValue("Customer_No").toString(), "C001");

    click("addItemCbt");
    EXPECT_TRUE(ctx.pick.singleItemMode);
    navigator.addToSalesOrder(line, {unitBarcode(priced)}, Right::Sales);
    ui.answerInput(QString("30"));
    navigator.addToSalesOrder(0, {unitBarcode(unpriced)}, Right::Sales);
    EXPECT_TRUE(ui.scriptUsedUp());
    EXPECT_EQ(w->findChild<QLabel*>("lblItems")->text(), "Items: 2");
    EXPECT_EQ(text("txtTotalsNet"), inLocale("130.00"));

    child<QLineEdit>("txtCarriageNet")->setText("10");
    choose("cboPaymentType", "CREDIT CARD");
    EXPECT_EQ(text("txtSurchargePercent"), "2");
    EXPECT_EQ(text("txtSurcharge"), inLocale("3.36"));
    EXPECT_EQ(text("txtSurVat"), inLocale("0.59"));
    EXPECT_EQ(text("txtTotalTax"), inLocale("28.59"));
    EXPECT_EQ(text("txtTotalGross"), inLocale("171.95"));
    shoot("order-details");
    child<QTabWidget>("salesOrderTab")->setCurrentIndex(2);
    shoot("order-customer");

    click("cbtSave");
    EXPECT_EQ(ui.lastMessage()->text, "Sales Order saved");
    EXPECT_FALSE(ctx.pick.singleItemMode);
    EXPECT_EQ(Money::fromVariant(orderValue("Gross")).toString2(), "171.95");
    EXPECT_EQ(Money::fromVariant(orderValue("Surcharge")).toString2(), "3.95");
    EXPECT_EQ(orderValue("Payment_Type").toString(), "CREDIT CARD");

    const qint64 no = ctx.pick.currentSONum;
    click("cbtDespatch");
    EXPECT_EQ(ui.lastMessage()->text, "This Order has been sent for Despatch!");
    EXPECT_EQ(ctx.pick.currentSONum, 0);
    EXPECT_EQ(rows.valueOf("sales_order", "Sales_Order_No", no, "Status").toString(), "In Despatch");
    EXPECT_EQ(rows.count("despatch"), 1);
    EXPECT_EQ(child<QTabWidget>("salesOrderTab")->currentIndex(), 0);
    shoot("order-list");
}

// Direct items from two suppliers: the hand-over raises their purchase orders and the editor
// opens on the first; a direct item without a real supplier stops it with the reason.
TEST_F(SalesWindow, HandingOverDirectItemsOpensTheirPurchaseOrders)
{
    registerPurchasingWindows(ctx);
    rows.contact("S001", "Supplier", {{"Tax_Code", "T1"}});
    rows.contact("S002", "Supplier", {{"Tax_Code", "V"}});
    click("cbtNewSO");
    const qint64 no = ctx.pick.currentSONum;
    pickCustomer();
    choose("cboPaymentType", "CASH");
    const qint64 directLine = rows.stockLine({{"Direct", "TRUE"}});
    const qint64 placeholder = rows.unit(directLine, {{"Direct", "TRUE"}, {"Supplier_No", "DIRECT"}, {"Sales_Order_No", no},
                                                      {"Allocated", "TRUE"}});
    rows.unit(directLine, {{"Direct", "TRUE"}, {"Supplier_No", "S002"}, {"Sales_Order_No", no}, {"Allocated", "TRUE"}});
    w->SetSOItems();
    click("cbtDespatch");
    EXPECT_EQ(ui.lastMessage()->text, sales::directWithoutSupplierMessage(unitBarcode(placeholder)));
    EXPECT_EQ(ui.lastMessage()->title, "Invalid Entry");
    EXPECT_EQ(rows.count("purchase_order"), 0);
    EXPECT_EQ(ctx.pick.currentSONum, no);

    ASSERT_TRUE(t->execRaw(QStringLiteral("UPDATE stock_items SET Supplier_No = 'S001' WHERE id = %1").arg(placeholder)).ok());
    click("cbtDespatch");
    EXPECT_EQ(ui.lastMessage()->text, "This Order has been sent for Despatch!");
    EXPECT_EQ(rows.count("purchase_order"), 2);
    auto* editor = windows.find<PurchaseOrderEditor>(kOrderEditorName);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    auto first = t->selectRaw("SELECT MIN(PO_No) AS n FROM purchase_order WHERE Sales_Order_No = ?", {no});
    EXPECT_EQ(editor->currentPONum(), first->value(0, "n").toLongLong());
    EXPECT_EQ(rows.count("invoice"), 1);
}

// "Pro Forma" checks in order (an open order, saved, with a customer, with items) and then
// shows the order as stored in a report window.
TEST_F(SalesWindow, TheProFormaChecksTheOrderAndShowsItAsStored)
{
    click("cbtPrint");
    EXPECT_TRUE(ui.messages().isEmpty());

    click("cbtNewSO");
    click("cbtPrint");
    EXPECT_EQ(ui.lastMessage()->text, "Please Save the Sales Order first!");
    const qint64 no = ctx.pick.currentSONum;
    w->CallSOView(no);  // a stored order without a customer
    click("cbtPrint");
    EXPECT_EQ(ui.lastMessage()->text, "Please select a Customer first");
    pickCustomer();
    click("cbtPrint");
    EXPECT_EQ(ui.lastMessage()->text, "Cannot find items!");
    EXPECT_EQ(ui.count("report"), 0);

    rows.insert("company_details", {{"Name", "BRACKWELL TRADING"}, {"Street_1", "2 Mill Lane"}, {"Tel", "0113 496 0000"},
                                    {"Invoice_Disclaimer", "Goods remain ours until paid."}});
    navigator.addToSalesOrder(line, {unitBarcode(rows.unit(line, {{"Sales_Price", "1234.5"}, {"Serial_No", "SN-77"}}))}, Right::Sales);
    choose("cboPaymentType", "CREDIT CARD");
    click("cbtSave");
    ASSERT_EQ(ui.lastMessage()->text, "Sales Order saved");
    click("cbtPrint");
    ASSERT_EQ(ui.count("report"), 1);
    const QString text = pdfText(ui.reports[0].pdf);
    for (const char* shown : {"Proforma Invoice", "BRACKWELL TRADING", "TEL: 0113 496 0000", "ATTN: Jo", "ACME LTD",
                              "1 High St", "Customer No:", "C001", "SN-77", "1,234.50", "Net:", "Tax:", "Surcharge:",
                              "Gross:", "CREDIT CARD", "Goods remain ours until paid."})
        EXPECT_TRUE(text.contains(amountsInLocale(QLatin1String(shown)))) << shown << "\n" << text.toStdString();
    const Money net = Money::fromVariant(orderValue("Net")), gross = Money::fromVariant(orderValue("Gross"));
    EXPECT_TRUE(text.contains(net.toGrouped())) << net.toGrouped().toStdString();
    EXPECT_TRUE(text.contains(gross.toGrouped())) << gross.toGrouped().toStdString();
    const QString shots = qEnvironmentVariable("ORVANTA_SCREENSHOTS");
    if (!shots.isEmpty())
        pdfPagePng(ui.reports[0].pdf, 1, QDir(shots).filePath("proforma"), 60);
}

// The pro-forma of an order whose customer's contact is gone says so ("ProForma : …") and reads
// the customer again, a few times at most, then shows the order without a customer block; a
// customer entered again meanwhile is shown.
struct GoneCustomerCase {
    const char* name;
    bool enteredAgainWhileAsked;
    int messages;
    bool namePrinted;
};
class ProFormaOfAGoneCustomer : public SalesWindow, public ::testing::WithParamInterface<GoneCustomerCase> {};

TEST_P(ProFormaOfAGoneCustomer, SaysSoAFewTimesThenShowsTheOrder)
{
    click("cbtNewSO");
    pickCustomer();
    navigator.addToSalesOrder(line, {unitBarcode(rows.unit(line, {{"Serial_No", "SN-77"}}))}, Right::Sales);
    choose("cboPaymentType", "CASH");
    click("cbtSave");
    ASSERT_EQ(ui.lastMessage()->text, "Sales Order saved");
    ASSERT_TRUE(t->execRaw("DELETE FROM contacts WHERE IDREF = 'C001CUSTOMER'").ok());
    ui.clear();
    if (GetParam().enteredAgainWhileAsked)
        ui.whileAsked = [this](const ScriptedUi::Asked&) {
            if (rows.count("contacts") == 0)
                rows.contact("C001", "Customer", {{"Account_Name", "ACME LTD"}});
        };
    click("cbtPrint");

    const QString failed =
        QStringLiteral("ProForma : 3021  : No current record (the customer C001 is not among the contacts)");
    EXPECT_EQ(ui.messages(), QStringList(GetParam().messages, failed));
    ASSERT_EQ(ui.count("report"), 1);
    const QString text = pdfText(ui.reports[0].pdf);
    EXPECT_TRUE(text.contains(QLatin1String("SN-77"))) << text.toStdString();
    EXPECT_EQ(text.contains(QLatin1String("ACME LTD")), GetParam().namePrinted) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(ProForma, ProFormaOfAGoneCustomer,
                         ::testing::Values(GoneCustomerCase{"StillGone", false, 3, false},
                                           GoneCustomerCase{"EnteredAgainWhileAsked", true, 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The pro-forma is left open, maximised, beside the order; the next "Pro Forma" closes it before
// it looks at the order, so an order that has nothing to show leaves no pro-forma open.
TEST_F(SalesWindow, TheProFormaStaysOpenUntilTheNextPressReplacesIt)
{
    click("cbtNewSO");
    const qint64 no = ctx.pick.currentSONum;
    w->CallSOView(no);
    pickCustomer();
    navigator.addToSalesOrder(line, {unitBarcode(rows.unit(line))}, Right::Sales);
    choose("cboPaymentType", "CASH");
    click("cbtSave");
    ASSERT_EQ(ui.lastMessage()->text, "Sales Order saved");

    click("cbtPrint");
    ASSERT_EQ(ui.reports.size(), 1);
    const QPointer<QWidget> first = ui.reports[0].window;
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(first->isModal());
    EXPECT_TRUE(first->isWindow());
    EXPECT_EQ(ui.reports[0].state, ui::ReportState::Maximised);
    EXPECT_TRUE(first->windowState().testFlag(Qt::WindowMaximized));
    EXPECT_EQ(ui.count("print"), 0) << "the user prints the pro-forma from its window";
    keptPictures::keep(first, QStringLiteral("proforma-window"));

    click("cbtPrint");
    ASSERT_EQ(ui.reports.size(), 2);
    EXPECT_TRUE(!first || !first->isVisible()) << "the earlier pro-forma closed";
    ASSERT_TRUE(ui.reports[1].window);
    EXPECT_TRUE(ui.reports[1].window->isVisible());

    t->selectRaw("UPDATE stock_items SET Sales_Order_No = NULL WHERE Sales_Order_No = ?", {no});
    const QPointer<QWidget> second = ui.reports[1].window;
    click("cbtPrint");
    EXPECT_EQ(ui.lastMessage()->text, "Cannot find items!");
    EXPECT_TRUE(!second || !second->isVisible());
    EXPECT_EQ(ui.reports.size(), 2);
}

TEST_F(SalesWindow, APriceBelowTheMinimumIsRefusedForAUserWhoIsNotAnAdministrator)
{
    click("cbtNewSO");
    const qint64 u = rows.unit(line, {{"Sales_Price", "80"}});
    navigator.addToSalesOrder(line, {unitBarcode(u)}, Right::Sales);
    auto* grid = child<DataGrid>("salesItemsGrd");
    emit grid->rowDoubleClicked(0);
    auto* cell = child<QLineEdit>("txtCell");
    ASSERT_TRUE(cell->isVisible());
    cell->setText(inLocale("49.99"));
    QTest::keyClick(cell, Qt::Key_Return);
    EXPECT_TRUE(ui.saw("Sales Price cannot be less than set minimum: 50"));
    EXPECT_EQ(Money::fromVariant(rows.valueOf("stock_items", "id", u, "Sales_Price")).toString2(), "80.00");
    EXPECT_FALSE(cell->isVisible());
}

// An order whose first unit is on its invoice already (a remainder invoiced with an earlier
// despatch, back on the order since): that unit keeps the price the invoice bills, the other is
// re-priced as typed.
struct RepriceCase {
    const char* name;
    bool invoiced;         // the unit edited is the one on the invoice
    const char* stored;    // its price afterwards
};
class RepriceOnInvoicedOrder : public SalesWindow, public ::testing::WithParamInterface<RepriceCase> {};

TEST_P(RepriceOnInvoicedOrder, TheGridTakesANewPriceOnlyForAnItemNotOnTheInvoice)
{
    const RepriceCase& c = GetParam();
    click("cbtNewSO");
    const qint64 billed = rows.unit(line, {{"Sales_Price", "80"}});
    const qint64 free = rows.unit(line, {{"Sales_Price", "60"}});
    navigator.addToSalesOrder(line, {unitBarcode(billed), unitBarcode(free)}, Right::Sales);
    const qint64 order = ctx.pick.currentSONum;
    rows.insert("invoice", {{"Sales_Order_No", order}, {"Customer_No", "C001"}, {"Status", "Complete"}});
    rows.insert("invoice_items", {{"Sales_Order_No", order}, {"Barcode_No", unitBarcode(billed)},
                                  {"Sales_Price", "80"}, {"Quantity", 1}, {"Value", "80"}, {"Billed_Value", "80"}});
    const qint64 edited = c.invoiced ? billed : free;

    auto* grid = child<DataGrid>("salesItemsGrd");
    auto rowOf = [&](qint64 unit) {
        for (int r = 0; r < grid->rows()->rowCount(); ++r)
            if (grid->rows()->value(r, QStringLiteral("id")).toLongLong() == unit)
                return r;
        return -1;
    };
    ASSERT_GE(rowOf(edited), 0);
    emit grid->rowDoubleClicked(rowOf(edited));
    auto* cell = child<QLineEdit>("txtCell");
    ASSERT_TRUE(cell->isVisible());
    ui.clear();
    cell->setText(inLocale("95.00"));
    QTest::keyClick(cell, Qt::Key_Return);

    if (c.invoiced) {
        ASSERT_NE(ui.lastMessage(), nullptr);
        EXPECT_EQ(ui.lastMessage()->text, sales::billedPriceMessage(unitBarcode(billed), *Money::fromInt(80)));
        EXPECT_EQ(ui.lastMessage()->icon, ui::Icon::Exclamation);
    } else {
        EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('\n').toStdString();
    }
    EXPECT_EQ(Money::fromVariant(rows.valueOf("stock_items", "id", edited, "Sales_Price")).toString2(), c.stored);
    // The grid shows what is stored: the old price back in its cell after a refusal.
    ASSERT_GE(rowOf(edited), 0);
    EXPECT_EQ(Money::fromVariant(grid->rows()->value(rowOf(edited), QStringLiteral("Sales_Price"))).toString2(), c.stored);
    EXPECT_FALSE(cell->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Price, RepriceOnInvoicedOrder,
                         ::testing::Values(RepriceCase{"OnTheInvoiceKeepsItsBilledPrice", true, "80.00"},
                                           RepriceCase{"NotOnTheInvoiceIsRepriced", false, "95.00"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SaveCheckCase {
    const char* name;
    bool customer;
    const char* payment;
    const char* message;
};
class SaveChecks : public SalesWindow, public ::testing::WithParamInterface<SaveCheckCase> {};

TEST_P(SaveChecks, StopAtTheFirstFailureWithItsMessage)
{
    click("cbtNewSO");
    if (GetParam().customer)
        pickCustomer();
    choose("cboPaymentType", GetParam().payment);
    if (QString(GetParam().payment).contains("CARD")) {
        child<QLineEdit>("txtCardNo_0")->setText("1234");
        child<QLineEdit>("txtCardNo_1")->setText("-123");
    }
    ui.clear();
    click("cbtSave");
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.messages()[0], GetParam().message);
    EXPECT_TRUE(orderValue("Ref_No").isNull());
}

INSTANTIATE_TEST_SUITE_P(
    Save, SaveChecks,
    ::testing::Values(SaveCheckCase{"NoCustomer", false, "", "Customer No has not been filled!"},
                      SaveCheckCase{"NoPaymentType", true, "", "Payment Type has not been entered"},
                      SaveCheckCase{"CardNumberWithAMinus", true, "CREDIT CARD", "Invalid Card Number!"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SalesWindow, AnEmptySurchargeBoxSavesTheHeaderWithoutTheSurcharge)
{
    const qint64 unit = rows.unit(line, {{"Sales_Price", "100"}, {"Unit_Price", "60"}});
    click("cbtNewSO");
    pickCustomer();
    navigator.addToSalesOrder(line, {unitBarcode(unit)}, Right::Sales);
    choose("cboPaymentType", "CREDIT CARD");
    EXPECT_EQ(Money::fromVariant(orderValue("Surcharge")).toString2(), "2.82");
    child<QLineEdit>("txtSurchargePercent")->clear();
    child<QPlainTextEdit>("txtNotes")->setPlainText("Leave at the gate");
    ui.clear();
    click("cbtSave");
    EXPECT_EQ(ui.messages(), QStringList{"Sales Order saved"});
    EXPECT_EQ(orderValue("Notes").toString(), "Leave at the gate");
    EXPECT_EQ(orderValue("Payment_Type").toString(), "CREDIT CARD");
    EXPECT_EQ(Money::fromVariant(orderValue("Surcharge")).toString2(), "2.82");
    EXPECT_EQ(Money::fromVariant(orderValue("Surcharge_Percent")).toString2(), "2.00");
}

// The payment type chosen for an order: one whose name holds CARD, in any letters, lets the card's
// details in and loads the default surcharge percentage; only one whose name holds CREDIT is
// charged that surcharge, so a debit card shows the percentage and is charged nothing.
struct PaymentTypeCase {
    const char* name;
    const char* payment;
    bool cardDetails;
    const char* percent;    // the surcharge percentage box, loaded for a card (nullptr: not loaded)
    const char* surcharge;  // the order's surcharge stored, VAT included
};
void PrintTo(const PaymentTypeCase& c, std::ostream* os) { *os << c.name; }
class PaymentTypeChosen : public SalesWindow, public ::testing::WithParamInterface<PaymentTypeCase> {};

TEST_P(PaymentTypeChosen, OpensTheCardDetailsForACardAndChargesTheSurchargeOnlyToACredit)
{
    cache.paymentTypeList = {"CASH", "CREDIT CARD", "Debit Card"};
    const qint64 unit = rows.unit(line, {{"Sales_Price", "100"}, {"Unit_Price", "60"}});
    click("cbtNewSO");
    pickCustomer();
    navigator.addToSalesOrder(line, {unitBarcode(unit)}, Right::Sales);
    choose("cboPaymentType", GetParam().payment);
    ASSERT_EQ(child<QComboBox>("cboPaymentType")->currentText(), GetParam().payment);

    EXPECT_EQ(child<QWidget>("fraCard")->isEnabled(), GetParam().cardDetails);
    if (GetParam().percent) {
        EXPECT_EQ(text("txtSurchargePercent"), GetParam().percent);
    }
    EXPECT_EQ(Money::fromVariant(orderValue("Surcharge")).toString2(), GetParam().surcharge);
}

INSTANTIATE_TEST_SUITE_P(Payments, PaymentTypeChosen,
                         ::testing::Values(PaymentTypeCase{"CreditCard", "CREDIT CARD", true, "2", "2.82"},
                                           PaymentTypeCase{"DebitCardInOtherLetters", "Debit Card", true, "2", "0.00"},
                                           PaymentTypeCase{"Cash", "CASH", false, nullptr, "0.00"}),
                         [](const auto& info) { return std::string(info.param.name); });

// An order handed over and opened again (as another window opens it), then saved with a change.
struct InDespatchSaveCase {
    const char* name;
    bool invoiced;
    const char* payment;  // chosen before saving
    const char* percent;  // typed into the surcharge box
    bool saved;
};
class SaveInDespatch : public SalesWindow, public ::testing::WithParamInterface<InDespatchSaveCase> {};

TEST_P(SaveInDespatch, StoresTheHeaderUnlessTheInvoiceStandsOnWhatChanged)
{
    const InDespatchSaveCase& c = GetParam();
    const qint64 unit = rows.unit(line, {{"Sales_Price", "100"}, {"Unit_Price", "60"}});
    click("cbtNewSO");
    pickCustomer();
    navigator.addToSalesOrder(line, {unitBarcode(unit)}, Right::Sales);
    choose("cboPaymentType", "CREDIT CARD");
    click("cbtSave");
    const qint64 no = ctx.pick.currentSONum;
    click("cbtDespatch");
    ASSERT_EQ(rows.valueOf("sales_order", "Sales_Order_No", no, "Status").toString(), "In Despatch");
    if (c.invoiced)
        rows.insert("invoice", {{"Sales_Order_No", no}, {"Customer_No", "C001"}, {"Status", "Pending"}});
    const QVariant despatch = rows.valueOf("stock_items", "id", unit, "Despatch_No");

    navigator.showSalesOrder(no);
    ASSERT_EQ(ctx.pick.currentSONum, no);
    if (QLatin1String(c.payment) != QLatin1String("CREDIT CARD"))
        choose("cboPaymentType", c.payment);
    child<QLineEdit>("txtSurchargePercent")->setText(c.percent);
    child<QPlainTextEdit>("txtNotes")->setPlainText("Ring before delivery");
    ui.clear();
    click("cbtSave");

    if (c.saved) {
        EXPECT_EQ(ui.lastMessage()->text, "Sales Order saved");
        EXPECT_EQ(orderValue("Notes").toString(), "Ring before delivery");
        EXPECT_EQ(orderValue("Payment_Type").toString(), c.payment);
    } else {
        EXPECT_EQ(ui.lastMessage()->text, sales::kInvoicedMessage);
        EXPECT_EQ(ui.lastMessage()->title, "Invalid Entry");
        EXPECT_TRUE(orderValue("Notes").isNull());
        EXPECT_EQ(orderValue("Payment_Type").toString(), "CREDIT CARD");
        EXPECT_EQ(Money::fromVariant(orderValue("Surcharge")).toString2(), "2.82");
    }
    EXPECT_EQ(orderValue("Status").toString(), "In Despatch");
    EXPECT_EQ(rows.valueOf("stock_items", "id", unit, "Sales_Order_No").toLongLong(), no);
    EXPECT_EQ(rows.valueOf("stock_items", "id", unit, "Despatch_No"), despatch);
}

INSTANTIATE_TEST_SUITE_P(
    Save, SaveInDespatch,
    ::testing::Values(InDespatchSaveCase{"NotInvoicedTakesAnotherPaymentType", false, "CASH", "2", true},
                      InDespatchSaveCase{"InvoicedTakesTheNotes", true, "CREDIT CARD", "2", true},
                      InDespatchSaveCase{"InvoicedRefusesAnotherPaymentType", true, "CASH", "2", false},
                      InDespatchSaveCase{"InvoicedRefusesAnotherSurcharge", true, "CREDIT CARD", "5", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SalesWindow, AnotherUsersOrderIsNotOpenedFromTheList)
{
    rows.insert("sales_order", {{"Sales_Person", "bob"}, {"Status", "Pending"}, {"Tax_Code", "T1"}, {"CarrTax_Code", "T1"}});
    click("cbtRefresh");
    auto* grid = child<DataGrid>("SalesOrderGrd");
    emit grid->rowDoubleClicked(0);
    EXPECT_EQ(ui.lastMessage()->text,
              "You do not have access to this order\r\nOnly user BOB or an Admin user can open this Order");
    EXPECT_EQ(ctx.pick.currentSONum, 0);
}

TEST_F(SalesWindow, CancelOrderFreesItsUnitsAndReturnsToTheList)
{
    click("cbtNewSO");
    const qint64 u = rows.unit(line);
    navigator.addToSalesOrder(line, {unitBarcode(u)}, Right::Sales);
    ui.answer(ui::Answer::Yes);
    click("cbtCancelSO");
    EXPECT_EQ(rows.count("sales_order"), 0);
    EXPECT_EQ(rows.valueOf("stock_items", "id", u, "Allocated").toString(), "FALSE");
    EXPECT_EQ(ctx.pick.currentSONum, 0);
    EXPECT_EQ(child<QTabWidget>("salesOrderTab")->currentIndex(), 0);
}

}  // namespace

namespace {

// A card number typed on the Customer Details tab is stored sealed, the security code not at all,
// and the order shows the number again when it is opened.
TEST_F(SalesWindow, ACardNumberIsStoredSealedAndTheSecurityCodeNever)
{
    click("cbtNewSO");
    pickCustomer();
    choose("cboPaymentType", "CREDIT CARD");
    const char* groups[] = {"4929", "1234", "5678", "9012"};
    for (int i = 0; i < 4; ++i)
        child<QLineEdit>(QString("txtCardNo_%1").arg(i).toLatin1())->setText(groups[i]);
    child<QLineEdit>("txtSecurityCode")->setText("123");
    click("cbtSave");
    ASSERT_EQ(ui.lastMessage()->text, "Sales Order saved");
    const QString stored = orderValue("Card_Details").toString();
    EXPECT_TRUE(stored.startsWith("v1:"));
    EXPECT_FALSE(stored.contains("4929"));
    EXPECT_TRUE(orderValue("Security_Code").isNull());

    const qint64 no = ctx.pick.currentSONum;
    click("cbtClose_0");
    w->CallSOView(no);
    EXPECT_EQ(text("txtCardNo_0"), "4929");
    EXPECT_EQ(text("txtCardNo_3"), "9012");
    EXPECT_TRUE(text("txtSecurityCode").isEmpty());
}

}  // namespace

namespace {

// New Customer opens a new customer's card; the customer saved there comes back to the order.
TEST_F(SalesWindow, ANewCustomerFromTheCardBecomesTheOrdersCustomer)
{
    click("cbtNewSO");
    click("cbtNewCust");
    EXPECT_TRUE(windows.isLoaded(kContactCardName));
    rows.contact("NEW1", "Customer", {{"Account_Name", "NEW SHOP"}, {"Town", "York"}});
    cache.getContacts("NEW1");
    navigator.setSalesOrderCustomer("NEW1");
    EXPECT_EQ(text("txtCustomerNo1_0"), "NEW1");
    EXPECT_EQ(text("txtCustomer"), "NEW SHOP");
    choose("cboPaymentType", "CASH");
    click("cbtSave");
    EXPECT_EQ(orderValue("Customer_No").toString(), "NEW1");
}

}  // namespace

namespace {

// Deleting another user's order from the list is refused and says so; the user's own goes.
TEST_F(SalesWindow, DeleteFromTheListReportsARefusalInsteadOfSuccess)
{
    rows.insert("sales_order", {{"Sales_Person", "BOB"}, {"Status", "Pending"}});
    rows.insert("sales_order", {{"Sales_Person", "ANN"}, {"Status", "Pending"}});
    click("cbtRefresh");
    auto* grid = child<DataGrid>("SalesOrderGrd");
    ASSERT_EQ(grid->rows()->rowCount(), 2);
    grid->selectRowIndex(0);
    ui.answer(ui::Answer::Yes);
    click("cbtDelete");
    EXPECT_EQ(ui.lastMessage()->text, sales::kOwnerMessage);
    EXPECT_EQ(rows.count("sales_order"), 2);
    grid->selectRowIndex(1);
    ui.answer(ui::Answer::Yes);
    click("cbtDelete");
    EXPECT_EQ(ui.lastMessage()->text, "Deletion has been finished successfully!");
    EXPECT_EQ(rows.count("sales_order"), 1);
}

// A header sort moves the orders under the user's selection: Delete then takes the order the user
// selected, not the one the sort put at its row.
TEST_F(SalesWindow, AfterAHeaderSortDeleteTakesTheOrderSelected)
{
    QList<qint64> orders;
    for (const char* customer : {"C3", "C2", "C1"})
        orders << rows.insert("sales_order", {{"Sales_Person", "ANN"}, {"Status", "Pending"}, {"Customer_No", customer}});
    click("cbtRefresh");
    auto* grid = child<DataGrid>("SalesOrderGrd");
    ASSERT_EQ(grid->rows()->rowCount(), 3);
    ASSERT_EQ(grid->rows()->value(0, "Sales_Order_No").toLongLong(), orders[0]);
    grid->selectRowIndex(0);

    QHeaderView* header = grid->horizontalHeader();
    const int customerColumn = grid->rows()->columnIndex("Customer_No");
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(customerColumn) + 5, 5));
    ASSERT_EQ(grid->rows()->value(0, "Sales_Order_No").toLongLong(), orders[2]);
    ui.answer(ui::Answer::Yes);
    click("cbtDelete");

    EXPECT_EQ(ui.lastMessage()->text, "Deletion has been finished successfully!");
    auto left = t->selectRaw("SELECT Sales_Order_No FROM sales_order ORDER BY Sales_Order_No");
    ASSERT_TRUE(left.ok());
    QList<qint64> kept;
    for (const auto& row : left->rows)
        kept << row[0].toLongLong();
    EXPECT_EQ(kept, (QList<qint64>{orders[1], orders[2]}));
}

TEST_F(SalesWindow, WithoutPendingOrdersTheListHasNoRows)
{
    EXPECT_EQ(child<DataGrid>("SalesOrderGrd")->rows()->rowCount(), 0);
    EXPECT_EQ(child<DataGrid>("SalesOrderGrd")->rows()->columnCount(), 0);
}

}  // namespace

namespace {

// A price typed for one unit and left in its editor is stored for that unit when the editor is
// opened on another row, whatever row the unit is on by then.
TEST_F(SalesWindow, AKeptPriceIsStoredForTheUnitItWasTypedFor)
{
    click("cbtNewSO");
    QList<qint64> units;
    for (const char* price : {"60", "70", "80"})
        units << rows.unit(line, {{"Sales_Price", price}});
    QStringList barcodes;
    for (qint64 u : units)
        barcodes << unitBarcode(u);
    navigator.addToSalesOrder(line, barcodes, Right::Sales);
    auto* grid = child<DataGrid>("salesItemsGrd");
    emit grid->rowDoubleClicked(0);
    child<QLineEdit>("txtCell")->setText("95");
    child<QLineEdit>("txtCell")->hide();
    emit grid->rowDoubleClicked(2);
    EXPECT_EQ(Money::fromVariant(rows.valueOf("stock_items", "id", units[0], "Sales_Price")).toString2(), "95.00");
    EXPECT_EQ(Money::fromVariant(rows.valueOf("stock_items", "id", units[2], "Sales_Price")).toString2(), "80.00");
}

TEST_F(SalesWindow, DeleteItemTakesTheSelectedUnitsOffAndRecomputesTheTotals)
{
    click("cbtNewSO");
    const qint64 a = rows.unit(line, {{"Sales_Price", "60"}});
    const qint64 b = rows.unit(line, {{"Sales_Price", "40"}});
    navigator.addToSalesOrder(line, {unitBarcode(a), unitBarcode(b)}, Right::Sales);
    EXPECT_EQ(text("txtTotalsNet"), inLocale("100.00"));
    auto* grid = child<DataGrid>("salesItemsGrd");
    grid->selectRowIndex(1);
    click("cbtDelItem");
    EXPECT_EQ(rows.valueOf("stock_items", "id", b, "Allocated").toString(), "FALSE");
    EXPECT_EQ(rows.valueOf("stock_items", "id", a, "Allocated").toString(), "TRUE");
    EXPECT_EQ(text("txtTotalsNet"), inLocale("60.00"));
    EXPECT_EQ(Money::fromVariant(orderValue("Net")).toString2(), "60.00");
}

TEST_F(SalesWindow, ScanItemLooksTheCodeUp)
{
    click("cbtNewSO");
    ui.answerInput(QString("0"));
    click("cbtScan");
    EXPECT_TRUE(ui.messages().isEmpty());
    rows.unit(line, {{"Barcode_No", "U1"}});
    ui.answerInput(QString("U1"));
    click("cbtScan");
    EXPECT_TRUE(windows.isLoaded(kUnitCardName));
}

// A scanned unit is added from the card the scan opens: the open order is picking stock, so the
// card offers its Add to Order, and the unit lands on the order with its price in the totals.
TEST_F(SalesWindow, AUnitScannedOnTheOrderIsAddedFromItsCard)
{
    click("cbtNewSO");
    const qint64 so = ctx.pick.currentSONum;
    const qint64 unit = rows.unit(line, {{"Barcode_No", "U1"}, {"Sales_Price", "75"}});
    ui.answerInput(QString("U1"));
    click("cbtScan");
    QWidget* card = windows.find(kUnitCardName);
    ASSERT_NE(card, nullptr);
    auto* add = card->findChild<QPushButton*>("cbtAddOrder");
    ASSERT_NE(add, nullptr);
    ASSERT_TRUE(add->isVisibleTo(card));
    QTest::mouseClick(add, Qt::LeftButton);

    EXPECT_EQ(rows.valueOf("stock_items", "id", unit, "Allocated").toString(), "TRUE");
    EXPECT_EQ(rows.valueOf("stock_items", "id", unit, "Sales_Order_No").toLongLong(), so);
    EXPECT_EQ(text("txtTotalsNet"), inLocale("75.00"));
    EXPECT_EQ(ui.messages(), QStringList{"Unit added successfully"});
}

// A counted line's code opens the stock-line window, whose own Add to Order takes a quantity.
TEST_F(SalesWindow, ACountedLineScannedOnTheOrderIsAddedFromItsStockLineWindow)
{
    registerGoodsInWindows(ctx);
    const qint64 cables = rows.stockLine({{"Multi_Item", "TRUE"}, {"Quantity_available", 20}, {"Sales_Price", "4"}});
    click("cbtNewSO");
    const qint64 so = ctx.pick.currentSONum;
    ui.answerInput(QString::number(cables));
    click("cbtScan");
    QWidget* stockLine = windows.find(kStockLineWindowName);
    ASSERT_NE(stockLine, nullptr) << ui.messages().join('|').toStdString();
    EXPECT_EQ(stockLine->windowTitle(), "Stock Entry");
    auto* qty = stockLine->findChild<QLineEdit*>("txtOrderQty");
    ASSERT_NE(qty, nullptr);
    qty->selectAll();
    QTest::keyClicks(qty, QStringLiteral("5"));
    QTest::mouseClick(stockLine->findChild<QPushButton*>("cbtOrderAdd"), Qt::LeftButton);

    EXPECT_EQ(rows.valueOf("stock_batch", "Batch_Code", cables, "Allocated").toLongLong(), 5);
    auto onOrder = t->selectRaw(QStringLiteral("SELECT COUNT(*) FROM stock_items WHERE Sales_Order_No = ?"), {so});
    ASSERT_TRUE(onOrder.ok());
    EXPECT_EQ(onOrder->rows[0][0].toLongLong(), 1);
    EXPECT_EQ(text("txtTotalsNet"), inLocale("20.00"));
}

}  // namespace

#include "stock/windows/UnitListWindow.h"

#include <QAction>
#include <QMenu>

namespace {

// Add Item puts the stock windows into pick mode; "Add to Sales Order" on the unit list of a line
// puts the selected units on the open order, and the unit list shows them allocated.
TEST_F(SalesWindow, UnitsPickedInTheUnitListGoOntoTheOpenOrder)
{
    ctx.session.adminUser = true;
    const qint64 line = rows.stockLine({{"Quantity_available", 2}});
    const qint64 a = rows.unit(line, {{"Sales_Price", "75"}});
    const qint64 b = rows.unit(line, {{"Sales_Price", "25"}});
    click("cbtNewSO");
    click("addItemCbt");
    auto* list = windows.window<UnitListWindow>(kUnitListName);
    ASSERT_NE(list, nullptr);
    auto l = stock::loadLine(t.db(), line);
    ASSERT_TRUE(l.ok() && l->has_value());
    ASSERT_TRUE(list->openLine(**l, Right::Stock).ok());
    auto* units = list->findChild<DataGrid*>("ItemListGrd");
    untilListed(units);
    ASSERT_EQ(units->rows()->rowCount(), 2);
    units->selectAll();
    list->findChild<QAction*>("mnuAdd")->trigger();
    untilListed(units);  // listed again on the notice of the units allocated
    EXPECT_EQ(rows.valueOf("stock_items", "id", a, "Sales_Order_No").toLongLong(), ctx.pick.currentSONum);
    EXPECT_EQ(rows.valueOf("stock_items", "id", b, "Sales_Order_No").toLongLong(), ctx.pick.currentSONum);
    EXPECT_EQ(w->findChild<QLabel*>("lblItems")->text(), "Items: 2");
    EXPECT_EQ(text("txtTotalsNet"), inLocale("100.00"));
    EXPECT_EQ(list->findChild<QLineEdit*>("txtAllocated")->text(), "2");
}

}  // namespace

namespace {

// What the unit card and the stock-line window ask before and after they put stock on the order.
TEST_F(SalesWindow, OtherWindowsAddToTheOpenOrderOnlyWhileItIsPending)
{
    EXPECT_FALSE(navigator.salesOrderTakesItems());
    EXPECT_EQ(ui.lastMessage()->text, "There is no open Pending sales order to add stock to.");
    click("cbtNewSO");
    EXPECT_TRUE(navigator.salesOrderTakesItems());

    // A quantity of a multi-item line put on the order elsewhere, and the work that put it there
    // committed: listed and priced with the order's pricing as stored.
    const qint64 multi = rows.stockLine({{"Multi_Item", "TRUE"}});
    {
        Transaction elsewhere(t.db());
        rows.unit(multi, {{"Multi_Item", "TRUE"}, {"Quantity", 3}, {"Sales_Price", "10"}, {"Unit_Price", "4"},
                          {"Sales_Order_No", ctx.pick.currentSONum}, {"Allocated", "TRUE"}, {"Barcode_No", "M1"}});
        t->notices().documentChanged(ChangeNotices::Document::SalesOrder, ctx.pick.currentSONum);
        ASSERT_TRUE(elsewhere.commit().ok());
    }
    EXPECT_EQ(w->findChild<QLabel*>("lblItems")->text(), "Items: 1");
    EXPECT_EQ(text("txtTotalsNet"), inLocale("30.00"));
    EXPECT_EQ(Money::fromVariant(orderValue("Gross")).toString2(), "36.00");
    EXPECT_EQ(Money::fromVariant(orderValue("Margin")).toString2(), "18.00");

    rows.insert("despatch", {{"Sales_Order_No", ctx.pick.currentSONum}});
    t->execRaw("UPDATE sales_order SET Status = 'In Despatch'");
    EXPECT_FALSE(navigator.salesOrderTakesItems());
}

// The window closed and opened again before the closed one is deleted (the event loop deletes it
// later): an item put on the order elsewhere is listed and totalled by the open window alone, and
// the closed one neither answers that notice nor the open one's.
TEST_F(SalesWindow, AWindowClosedButNotYetDeletedNoLongerHearsTheOrder)
{
    click("cbtNewSO");
    pickCustomer();
    const qint64 no = ctx.pick.currentSONum;
    QPointer<SalesOrderWindow> closed = w;
    ASSERT_TRUE(windows.unload(w));
    w = qobject_cast<SalesOrderWindow*>(windows.open(kSalesOrderName));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(closed);
    ASSERT_NE(w, closed.data());
    w->CallSOView(no);
    ASSERT_EQ(ctx.pick.currentSONum, no);

    HeardDocuments heard(t.db());
    {
        Transaction elsewhere(t.db());
        rows.unit(line, {{"Sales_Price", "80"}, {"Sales_Order_No", no}, {"Allocated", "TRUE"}, {"Barcode_No", "U9"}});
        t->notices().documentChanged(ChangeNotices::Document::SalesOrder, no);
        ASSERT_TRUE(elsewhere.commit().ok());
    }
    EXPECT_EQ(w->findChild<QLabel*>("lblItems")->text(), "Items: 1");
    EXPECT_EQ(text("txtTotalsNet"), inLocale("80.00"));
    EXPECT_EQ(Money::fromVariant(orderValue("Net")).toString2(), "80.00");
    EXPECT_EQ(closed->findChild<QLabel*>("lblItems")->text(), QString());
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('|').toStdString();
    // The item put on the order, then the totals the open window stored for it.
    EXPECT_EQ(heard.of(ChangeNotices::Document::SalesOrder), (QList<QList<qint64>>{{no}, {no}}));
}

}  // namespace

namespace {

// Items put on the order from another window (the unit card, the stock-line window) are
// totalled with the order window's own boxes, as Recalculate does, and stored so: a carriage
// typed in its box, a card payment chosen on the Customer Details tab and not saved yet.
struct BoxesCase {
    const char* name;
    bool fromStockLine;    // five cables at 4.00 from the stock-line window, else a unit at 75.00 from its card
    const char* carriage;  // typed, without Enter; nullptr for none
    const char* payment;   // chosen; nullptr for none
    const char* gross;
    const char* carriageVat;
};
class ItemsAddedElsewhere : public SalesWindow, public ::testing::WithParamInterface<BoxesCase> {};

TEST_P(ItemsAddedElsewhere, AreTotalledWithTheWindowsBoxes)
{
    const BoxesCase& c = GetParam();
    registerGoodsInWindows(ctx);
    const qint64 cables = rows.stockLine({{"Multi_Item", "TRUE"}, {"Quantity_available", 20}, {"Sales_Price", "4"}});
    rows.unit(line, {{"Barcode_No", "U1"}, {"Sales_Price", "75"}});
    click("cbtNewSO");
    if (c.payment)
        choose("cboPaymentType", QString::fromLatin1(c.payment));
    if (c.carriage) {
        auto* carriage = child<QLineEdit>("txtCarriageNet");
        carriage->selectAll();
        QTest::keyClicks(carriage, inLocale(c.carriage));
    }
    ui.answerInput(c.fromStockLine ? QString::number(cables) : QString("U1"));
    click("cbtScan");
    if (c.fromStockLine) {
        QWidget* stockLine = windows.find(kStockLineWindowName);
        ASSERT_NE(stockLine, nullptr) << ui.messages().join('|').toStdString();
        auto* qty = stockLine->findChild<QLineEdit*>("txtOrderQty");
        qty->selectAll();
        QTest::keyClicks(qty, QStringLiteral("5"));
        QTest::mouseClick(stockLine->findChild<QPushButton*>("cbtOrderAdd"), Qt::LeftButton);
    } else {
        QWidget* card = windows.find(kUnitCardName);
        ASSERT_NE(card, nullptr);
        QTest::mouseClick(card->findChild<QPushButton*>("cbtAddOrder"), Qt::LeftButton);
    }

    EXPECT_EQ(text("txtTotalGross"), inLocale(c.gross));
    EXPECT_EQ(text("txtCarriageVAT"), inLocale(c.carriageVat));
    EXPECT_EQ(Money::fromVariant(orderValue("Gross")).toString2(), c.gross);
    EXPECT_EQ(Money::fromVariant(orderValue("Carriage_Tax")).toString2(), c.carriageVat);
}

INSTANTIATE_TEST_SUITE_P(
    Totals, ItemsAddedElsewhere,
    ::testing::Values(BoxesCase{"ATypedCarriageAndTheStockLineWindow", true, "10.00", nullptr, "36.00", "2.00"},
                      BoxesCase{"ATypedCarriageAndTheUnitCard", false, "10.00", nullptr, "102.00", "2.00"},
                      // 2 % of 24.00 is 0.48, and 0.56 with its VAT.
                      BoxesCase{"ACardPaymentAndTheStockLineWindow", true, nullptr, "CREDIT CARD", "24.56", "0.00"},
                      // 2 % of 90.00 is 1.80, and 2.12 with its VAT.
                      BoxesCase{"ACardPaymentAndTheUnitCard", false, nullptr, "CREDIT CARD", "92.12", "0.00"}),
    [](const auto& info) { return std::string(info.param.name); });


// The order's own user after a unit was put on it from the unit card: the notes, payment type and
// carriage typed here before that are saved as typed, and nothing is refused as saved elsewhere
// (what the card's work stored on the order went through this window's boxes).
TEST_F(SalesWindow, ASaveAfterAnItemAddedFromAnotherWindowGoesAhead)
{
    rows.unit(line, {{"Barcode_No", "U1"}, {"Sales_Price", "75"}});
    click("cbtNewSO");
    pickCustomer();
    choose("cboPaymentType", "CASH");
    child<QPlainTextEdit>("txtNotes")->setPlainText("Leave at the gate");
    auto* carriage = child<QLineEdit>("txtCarriageNet");
    carriage->selectAll();
    QTest::keyClicks(carriage, inLocale("10.00"));
    ui.answerInput(QString("U1"));
    click("cbtScan");
    QWidget* card = windows.find(kUnitCardName);
    ASSERT_NE(card, nullptr);
    QTest::mouseClick(card->findChild<QPushButton*>("cbtAddOrder"), Qt::LeftButton);
    ASSERT_EQ(text("txtTotalsNet"), inLocale("75.00"));

    ui.clear();
    click("cbtSave");
    EXPECT_EQ(ui.messages(), QStringList{"Sales Order saved"});
    EXPECT_EQ(orderValue("Notes").toString(), "Leave at the gate");
    EXPECT_EQ(orderValue("Payment_Type").toString(), "CASH");
    EXPECT_EQ(Money::fromVariant(orderValue("Carriage_Net")).toString2(), "10.00");
    EXPECT_EQ(Money::fromVariant(orderValue("Gross")).toString2(), "102.00");
}

// An order saved with a note after its units left it, opened again as another window opens it.
// Its totals are those of what it sold: kept and shown for an order with no units left on it,
// worked out from the units still on it after a part despatch, and from its carriage alone for
// an order that never had units.
enum class UnitsGone { NeverHadAny, PartDespatched, DespatchedWhole };
struct UnitsGoneCase {
    const char* name;
    UnitsGone road;
    const char* net;
    const char* vat;
    const char* surcharge;  // without its VAT, as the Surcharge box shows it
    const char* surchargeVat;
    const char* totalTax;
    const char* gross;
    const char* storedSurcharge;  // with its VAT, as the order row keeps it
};
class SavedWithoutUnits : public SalesWindow, public ::testing::WithParamInterface<UnitsGoneCase> {};

TEST_P(SavedWithoutUnits, ShowsAndStoresTheTotalsOfWhatTheOrderSold)
{
    const UnitsGoneCase& c = GetParam();
    click("cbtNewSO");
    const qint64 no = ctx.pick.currentSONum;
    pickCustomer();
    const qint64 a = rows.unit(line, {{"Sales_Price", "100"}, {"Unit_Price", "60"}});
    const qint64 b = rows.unit(line, {{"Sales_Price", "49.97"}, {"Unit_Price", "20"}});
    if (c.road != UnitsGone::NeverHadAny)
        navigator.addToSalesOrder(line, {unitBarcode(a), unitBarcode(b)}, Right::Sales);
    child<QLineEdit>("txtCarriageNet")->setText(inLocale("10.00"));
    choose("cboPaymentType", "CREDIT CARD");
    click("cbtSave");
    ASSERT_EQ(ui.lastMessage()->text, "Sales Order saved");
    if (c.road != UnitsGone::NeverHadAny) {
        click("cbtDespatch");
        ASSERT_EQ(ui.lastMessage()->text, "This Order has been sent for Despatch!");
        const qint64 despatchNo = rows.valueOf("stock_items", "id", a, "Despatch_No").toLongLong();
        const bool whole = c.road == UnitsGone::DespatchedWhole;
        ctx.session.heldRights |= int(Right::Despatch);
        ASSERT_TRUE(despatch::markPicked(*ctx.db, ctx.session, false, despatchNo, 0,
                                         whole ? QList<qint64>{a, b} : QList<qint64>{a}).ok());
        despatch::CompletionRequest done;
        done.despatchNo = despatchNo;
        done.mode = whole ? despatch::CompletionMode::AllPicked : despatch::CompletionMode::PartDespatch;
        done.salesPerson = ctx.session.currentUser;
        auto sent = despatch::completeDespatch(*ctx.db, ctx.session, done);
        ASSERT_TRUE(sent.ok()) << sent.error().description.toStdString();
        ASSERT_EQ(t->selectRaw("SELECT id FROM stock_items WHERE Sales_Order_No = ?", {no})->rows.size(), whole ? 0 : 1);
    }
    const auto shows = [&](const char* when) {
        EXPECT_EQ(text("txtTotalsNet"), inLocale(c.net)) << when;
        EXPECT_EQ(text("txtTotalsVAT"), inLocale(c.vat)) << when;
        EXPECT_EQ(text("txtCarriageNet"), inLocale("10.00")) << when;
        EXPECT_EQ(text("txtCarriageVAT"), inLocale("2.00")) << when;
        EXPECT_EQ(text("txtSurcharge"), inLocale(c.surcharge)) << when;
        EXPECT_EQ(text("txtSurVat"), inLocale(c.surchargeVat)) << when;
        EXPECT_EQ(text("txtTotalTax"), inLocale(c.totalTax)) << when;
        EXPECT_EQ(text("txtTotalGross"), inLocale(c.gross)) << when;
    };

    navigator.showSalesOrder(no);
    ASSERT_EQ(ctx.pick.currentSONum, no);
    shows("opened");
    child<QPlainTextEdit>("txtNotes")->setPlainText("Left with the neighbour");
    ui.clear();
    click("cbtSave");
    EXPECT_EQ(ui.messages(), QStringList{"Sales Order saved"});
    shows("saved");
    EXPECT_EQ(orderValue("Notes").toString(), "Left with the neighbour");
    EXPECT_EQ(Money::fromVariant(orderValue("Net")).toString2(), c.net);
    EXPECT_EQ(Money::fromVariant(orderValue("Tax")).toString2(), c.vat);
    EXPECT_EQ(Money::fromVariant(orderValue("Carriage_Net")).toString2(), "10.00");
    EXPECT_EQ(Money::fromVariant(orderValue("Carriage_Tax")).toString2(), "2.00");
    EXPECT_EQ(Money::fromVariant(orderValue("Surcharge")).toString2(), c.storedSurcharge);
    EXPECT_EQ(Money::fromVariant(orderValue("Gross")).toString2(), c.gross);
}

// 149.97 at 20 % is 29.99 VAT; with 10.00 carriage and its 2.00, 191.96, whose 2 % card surcharge
// is 3.84, 4.51 with its VAT of 0.67. The unit left after the part despatch, 49.97: 9.99 VAT,
// 71.96 with the carriage, surcharge 1.44 (0.25 VAT, 1.69 in all).
INSTANTIATE_TEST_SUITE_P(
    Totals, SavedWithoutUnits,
    ::testing::Values(
        UnitsGoneCase{"ThatNeverHadAnyAreItsCarriage", UnitsGone::NeverHadAny, "0.00", "0.00", "0.24", "0.04", "2.04",
                      "12.28", "0.28"},
        UnitsGoneCase{"PartDespatchedAreThoseOfTheUnitsLeft", UnitsGone::PartDespatched, "49.97", "9.99", "1.44", "0.25",
                      "12.24", "73.65", "1.69"},
        UnitsGoneCase{"DespatchedWholeAreThoseItWasHandedOverWith", UnitsGone::DespatchedWhole, "149.97", "29.99", "3.84",
                      "0.67", "32.66", "196.47", "4.51"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
