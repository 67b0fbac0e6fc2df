// The road a trading business lives on, through the program's own windows from its first start:
// the settings, a supplier and a customer, a purchase order, its goods booked in, a sale paid by
// card, despatched in two parts, invoiced, printed and paid.
#include "ProgramFixture.h"

#include "core/Money.h"
#include "fulfilment/windows/DespatchItemsWindow.h"
#include "fulfilment/windows/DespatchListWindow.h"
#include "fulfilment/windows/DespatchScanDialog.h"
#include "fulfilment/windows/DespatchWindows.h"
#include "fulfilment/windows/InvoiceWindows.h"
#include "goodsin/windows/GoodsInWindows.h"
#include "purchasing/windows/PurchasingWindows.h"
#include "sales/windows/SalesWindows.h"
#include "shell/windows/OptionsWindow.h"
#include "shell/windows/ShellWindows.h"
#include "stock/windows/StockWindows.h"
#include "contacts/windows/ContactWindows.h"
#include "support/PdfText.h"
#include "ui/RowSetModel.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTabBar>
#include <QTimer>
#include <QLabel>

namespace {

class BuyAndSellRoad : public ProgramFixture {
protected:
    // The financial settings and the product lists an office enters on its first day.
    void enterSettings()
    {
        menu("mnuMainOptions");
        auto* options = windows().find<OptionsWindow>(kOptionsName);
        ASSERT_NE(options, nullptr);
        options->ClickToolbar(3);
        for (const char* percent : {"0", "20"}) {
            type(options, "txtTaxPercent", QLatin1String(percent));
            click(options, "cbtTaxAdd");
        }
        auto* codes = child<QListWidget>(options, "lstTaxCode");
        ASSERT_EQ(codes->count(), 2);
        codes->setCurrentRow(1);
        codes->item(1)->setSelected(true);
        click(options, "cbtTaxDefault");
        const std::pair<const char*, const char*> entries[] = {
            {"txtPayment", "cbtPayAdd"}, {"txtPayment", "cbtPayAdd"}, {"txtCardTypes", "cbtAddCard"},
            {"txtCurrency", "cbtAddCurr"}, {"txtCreditTerms", "cbtTermAdd"}};
        const char* texts[] = {"Account", "Credit Card", "VISA", "GBP", "30 Days"};
        for (int i = 0; i < 5; ++i) {
            type(options, entries[i].first, QLatin1String(texts[i]));
            click(options, entries[i].second);
        }
        type(options, "txtSurcharge", QStringLiteral("2"));
        click(options, "cbtFinanceApply");

        options->ClickToolbar(4);
        for (const char* category : {"LAPTOP", "CABLES"}) {
            type(options, "stockTxt", QLatin1String(category));
            click(options, "addCmd");
        }
        type(options, "gradeTxt", QStringLiteral("A"));
        click(options, "addGCbt");
        type(options, "condTxt", QStringLiteral("GOOD"));
        click(options, "addCCbt");
        EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join(QLatin1Char('\n')).toStdString();
        windows().unload(options);
    }

    // A contact entered on a new card from the list of its kind.
    void newContact(const QString& kind, const QString& name, const QString& number)
    {
        toolbar(kind);
        QWidget* list = windows().find(kContactListName);
        ASSERT_NE(list, nullptr);
        click(list, "newCbt");
        QWidget* card = windows().find(kContactCardName);
        ASSERT_NE(card, nullptr);
        type(card, "txtAccountName", name);
        type(card, "txtAccountNumber", number);
        type(card, "txtStreet1", QStringLiteral("1 Mill Lane"));
        type(card, "txtTown", QStringLiteral("Leeds"));
        type(card, "txtPostCode", QStringLiteral("LS1 1AA"));
        choose(card, "cboTaxCode", QStringLiteral("T1"));
        choose(card, "cmbCreditTerms", QStringLiteral("30 DAYS"));
        ui.clear();
        click(card, "finishCbt");
        EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("This %1 has been successfully entered into database").arg(kind)});
        windows().unload(list);
    }

    struct PoLine {
        const char* category;
        const char* manufacturer;
        const char* model;
        const char* spec;
        const char* quantity;
        const char* price;
    };
    // A purchase order of the supplier raised in the purchase-order windows; its number.
    qint64 raisePurchaseOrder(const QVector<PoLine>& lines)
    {
        toolbar(QStringLiteral("Purchases"));
        QWidget* list = windows().find(kOrderListName);
        EXPECT_NE(list, nullptr);
        click(list, "cbtNew");
        QWidget* editor = windows().find(kOrderEditorName);
        EXPECT_NE(editor, nullptr);
        if (!editor)
            return 0;
        const qint64 po = text(editor, "txtPONo").toLongLong();
        click(editor, "cbtSupplier");
        auto* suppliers = child<QListWidget>(editor, "lstSupplier");
        EXPECT_EQ(suppliers->count(), 1);
        suppliers->setCurrentRow(0);
        emit suppliers->itemDoubleClicked(suppliers->item(0));
        click(editor, "cbtDelDate");
        emit child<QCalendarWidget>(editor, "delCal")->activated(QDate::currentDate().addDays(7));
        choose(editor, "cboPaymentType", QStringLiteral("Account"));
        for (const PoLine& l : lines) {
            click(editor, "addItemCbt");
            QWidget* line = windows().find(kOrderLineName);
            EXPECT_NE(line, nullptr);
            if (!line)
                return 0;
            choose(line, "cboCategory", QLatin1String(l.category));
            type(line, "txtManu", QLatin1String(l.manufacturer));
            type(line, "txtModelNo", QLatin1String(l.model));
            child<QPlainTextEdit>(line, "SpecTxt")->setPlainText(QLatin1String(l.spec));
            type(line, "txtQty", QLatin1String(l.quantity));
            type(line, "txtUnitPrice", QLatin1String(l.price));
            click(line, "cbtAdd");
        }
        EXPECT_EQ(child<QTableWidget>(editor, "POItemsGrd")->rowCount(), lines.size());
        ui.clear();
        click(editor, "finishCbt");
        EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("Purchase Order Saved")});
        windows().unload(editor);
        windows().unload(list);
        return po;
    }

    // Opens a grid's row as the user does: a click, then a double-click on it.
    static void doubleClickRow(DataGrid* g, int column, const QString& value)
    {
        ASSERT_NE(g, nullptr);
        int row = -1;
        for (int r = 0; r < g->rows()->rowCount() && row < 0; ++r)
            if (g->rows()->value(r, column).toString() == value)
                row = r;
        ASSERT_GE(row, 0) << value.toStdString() << " is not listed";
        const QRect cell = g->visualRect(g->rows()->index(row, column));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    }

    // One barcoded unit of the purchase order booked in on the book-in window; its barcode.
    void bookInUnit(qint64 po, const QString& serial, const QString& barcode)
    {
        menu("mnuSingleItem");
        QWidget* w = windows().find(kBookInWindowName);
        ASSERT_NE(w, nullptr);
        click(w, "cbtPONum");
        auto* list = child<QListWidget>(w, "lstPONum");
        const auto found = list->findItems(QString::number(po), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        list->setCurrentItem(found.first());
        emit list->itemDoubleClicked(found.first());
        EXPECT_EQ(child<QComboBox>(w, "modelTxt")->currentText(), "E6410");
        type(w, "serialTxt", serial);
        type(w, "locationTxt", QStringLiteral("SHELF 2"));
        type(w, "sellTxt", QStringLiteral("249.99"));
        choose(w, "gradeCbo", QStringLiteral("A"));
        choose(w, "conditionCbo", QStringLiteral("GOOD"));
        ui.answerInput(barcode);
        click(w, "finCbt");
        EXPECT_TRUE(ui.saw(QStringLiteral("Unit has been successfully entered into database\r\nThe barcode number is: ") + barcode))
            << ui.messages().join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(windows().isLoaded(kBookInWindowName));
        windows().unloadForm(kUnitCardName);
    }

    // A new multi-item line from the purchase order's cables, on the stock-line window.
    void bookInMultiItemLine(qint64 po)
    {
        menu("mnuMultiItems");
        QWidget* w = windows().find(kStockLineWindowName);
        ASSERT_NE(w, nullptr);
        choose(w, "cboPONo", QString::number(po));
        choose(w, "cboCategory", QStringLiteral("CABLES"));
        EXPECT_EQ(child<QComboBox>(w, "cboModelName")->currentText(), "H2");
        EXPECT_EQ(text(w, "txtAddQty"), "25");
        type(w, "txtSellPrice", QStringLiteral("9.99"));
        type(w, "txtLocation", QStringLiteral("BIN 4"));
        ui.answer(ui::Answer::No);  // "Do you wish to continue adding Stock?"
        click(w, "cbtAdd");
        EXPECT_FALSE(windows().isLoaded(kStockLineWindowName)) << ui.messages().join(QLatin1Char('\n')).toStdString();
    }

    // The stock window's tab of a category chosen, as a click on it does.
    static void showCategory(QWidget* stock, const QString& category)
    {
        auto* tabs = child<QTabBar>(stock, "stockTab");
        ASSERT_NE(tabs, nullptr);
        int at = -1;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i).compare(category, Qt::CaseInsensitive) == 0)
                at = i;
        ASSERT_GE(at, 0) << category.toStdString();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(at).center());
        ASSERT_EQ(tabs->currentIndex(), at);
    }

    // The order taken on the sales order window: the customer, both laptops picked in the unit
    // list of their line, five cables from their line's window, paid by card. Its number.
    qint64 takeOrder(qint64 laptops, qint64 cables)
    {
        toolbar(QStringLiteral("Sales"));
        QWidget* w = windows().find(kSalesOrderName);
        EXPECT_NE(w, nullptr);
        if (!w)
            return 0;
        ui.clear();
        click(w, "cbtNewSO");
        const qint64 order = text(w, "txtSalesOrderNo").toLongLong();
        click(w, "findCustCbt_0");
        auto* customers = child<QListWidget>(w, "custLst_0");
        customers->setCurrentRow(0);
        emit customers->itemActivated(customers->currentItem());
        EXPECT_EQ(text(w, "txtCustomerNo1_0"), "OBRIEN");

        click(w, "addItemCbt");
        QWidget* stock = windows().find(kStockWindowName);
        EXPECT_NE(stock, nullptr);
        showCategory(stock, QStringLiteral("LAPTOP"));
        doubleClickRow(child<DataGrid>(stock, "batchGrid"), 0, QString::number(laptops));
        QWidget* unitList = windows().find(kUnitListName);
        EXPECT_NE(unitList, nullptr);
        if (!unitList)
            return 0;
        auto* units = child<DataGrid>(unitList, "ItemListGrd");
        EXPECT_EQ(units->rows()->rowCount(), 2);
        units->selectAll();
        child<QAction>(unitList, "mnuAdd")->trigger();

        showCategory(stock, QStringLiteral("CABLES"));
        doubleClickRow(child<DataGrid>(stock, "batchGrid"), 0, QString::number(cables));
        QWidget* line = windows().find(kStockLineWindowName);
        EXPECT_NE(line, nullptr);
        if (!line)
            return 0;
        type(line, "txtOrderQty", QStringLiteral("5"));
        click(line, "cbtOrderAdd");
        EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join(QLatin1Char('\n')).toStdString();
        windows().unloadForm(kStockLineWindowName);
        windows().unloadForm(kUnitListName);
        windows().unloadForm(kStockWindowName);

        EXPECT_EQ(child<QLabel>(w, "lblItems")->text(), "Items: 3");
        choose(w, "cboPaymentType", QStringLiteral("Credit Card"));
        choose(w, "cboCardType", QStringLiteral("VISA"));
        const char* groups[] = {"4929", "1234", "5678", "9012"};
        for (int i = 0; i < 4; ++i)
            type(w, QStringLiteral("txtCardNo_%1").arg(i).toLatin1().constData(), QLatin1String(groups[i]));
        return order;
    }

    // The despatch of the order opened from the despatch list (which claims it).
    QWidget* openDespatchOf(qint64 order)
    {
        toolbar(QStringLiteral("Despatch"));
        auto* list = windows().find<DespatchListWindow>(kDespatchListName);
        EXPECT_NE(list, nullptr);
        if (!list)
            return nullptr;
        list->selectTab(0);
        DataGrid* g = child<DataGrid>(list, "DespatchListGrd");
        for (int r = 0; r < g->rows()->rowCount(); ++r)
            if (g->rows()->value(r, QStringLiteral("Sales_Order_No")).toLongLong() == order) {
                doubleClickRow(g, 0, g->rows()->value(r, 0).toString());
                break;
            }
        return windows().find(kDespatchItemsName);
    }

    // The codes scanned in the scanning dialog, the quantities of multi-item lines answered.
    static void scanInDialog(QWidget* items, const QStringList& codes)
    {
        QTimer::singleShot(0, [codes] {
            auto* dialog = qobject_cast<DespatchScanDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            QWidget* list = child<QListWidget>(dialog, "lstDespatchItems");
            for (const QString& code : codes) {
                QTest::keyClicks(list, code);
                QTest::keyClick(list, Qt::Key_Return);
            }
            click(dialog, "cbtComplete");
        });
        click(items, "cbtScanItems");
    }

    // A direct line, supplied straight from the supplier, on the stock-line window.
    void bookInDirectLine()
    {
        menu("mnuDirectItems");
        QWidget* w = windows().find(kStockLineWindowName);
        ASSERT_NE(w, nullptr);
        choose(w, "cboCategory", QStringLiteral("CABLES"));
        type(w, "cboManufacturer", QStringLiteral("ACME"));
        type(w, "cboModelName", QStringLiteral("LEAD"));
        child<QPlainTextEdit>(w, "specTxt")->setPlainText(QStringLiteral("1M"));
        type(w, "txtSellPrice", QStringLiteral("3.00"));
        ui.answer(ui::Answer::No);
        click(w, "cbtAdd");
        EXPECT_FALSE(windows().isLoaded(kStockLineWindowName)) << ui.messages().join(QLatin1Char('\n')).toStdString();
    }
};

TEST_F(BuyAndSellRoad, FromAnEmptyDatabaseToAPaidInvoice)
{
    enterSettings();
    newContact(QStringLiteral("Supplier"), QStringLiteral("Parts Wholesale"), QStringLiteral("PARTS"));
    newContact(QStringLiteral("Customer"), QStringLiteral("O'Brien & Sons"), QStringLiteral("OBRIEN"));
    ASSERT_EQ(number("SELECT COUNT(*) FROM contacts"), 2);

    const qint64 po = raisePurchaseOrder({{"LAPTOP", "DELL", "E6410", "I5 8GB", "2", "120.00"},
                                          {"CABLES", "BELKIN", "H2", "2M HDMI", "25", "4.50"}});
    ASSERT_GT(po, 0);
    EXPECT_EQ(money("SELECT Net FROM purchase_order WHERE PO_No = ?", {po}), "352.50");

    bookInUnit(po, QStringLiteral("SN-1001"), QStringLiteral("LAP-0001"));
    bookInUnit(po, QStringLiteral("SN-1002"), QStringLiteral("LAP-0002"));
    bookInMultiItemLine(po);
    bookInDirectLine();
    const qint64 laptops = number("SELECT Batch_Code FROM stock_items WHERE Barcode_No = 'LAP-0001'");
    const qint64 cables = number("SELECT Batch_Code FROM stock_batch WHERE Multi_Item = 'TRUE'");
    EXPECT_EQ(number("SELECT Quantity_available FROM stock_batch WHERE Batch_Code = ?", {laptops}), 2);
    EXPECT_EQ(number("SELECT Quantity_available FROM stock_batch WHERE Batch_Code = ?", {cables}), 25);
    EXPECT_EQ(number("SELECT COUNT(*) FROM stock_batch WHERE Direct = 'TRUE'"), 1);
    EXPECT_EQ(integrityFaults(), QStringList());

    // ---- the sale
    const qint64 order = takeOrder(laptops, cables);
    ASSERT_GT(order, 0);
    QWidget* sales = windows().find(kSalesOrderName);
    // 2 x 249.99 + 5 x 9.99 = 549.93 net, 109.99 VAT at 20 %; the card's 2 % on 659.92 is 13.20
    // with 2.31 VAT on it.
    EXPECT_EQ(text(sales, "txtTotalsNet"), "549.93");
    EXPECT_EQ(text(sales, "txtSurcharge"), "13.20");
    EXPECT_EQ(text(sales, "txtSurVat"), "2.31");
    EXPECT_EQ(text(sales, "txtTotalTax"), "112.30");
    EXPECT_EQ(text(sales, "txtTotalGross"), "675.43");
    ui.clear();
    click(sales, "cbtSave");
    EXPECT_EQ(ui.messages(), QStringList{"Sales Order saved"});
    EXPECT_EQ(money("SELECT Gross FROM sales_order WHERE Sales_Order_No = ?", {order}), "675.43");
    EXPECT_EQ(number("SELECT Quantity_available FROM stock_batch WHERE Batch_Code = ?", {cables}), 20);
    EXPECT_EQ(number("SELECT Allocated FROM stock_batch WHERE Batch_Code = ?", {laptops}), 2);
    click(sales, "cbtDespatch");
    EXPECT_EQ(ui.lastMessage()->text, "This Order has been sent for Despatch!");
    EXPECT_EQ(value("SELECT Status FROM sales_order WHERE Sales_Order_No = ?", {order}).toString(), "In Despatch");
    windows().unload(sales);
    EXPECT_EQ(integrityFaults(), QStringList());

    // ---- despatch: one laptop and the cables first, the other laptop after
    QWidget* items = openDespatchOf(order);
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(value("SELECT Despatcher FROM despatch WHERE Sales_Order_No = ?", {order}).toString(), "MANAGER");
    DataGrid* grid = child<DataGrid>(items, "DesBatchItemsGrd");
    QString cableCode;
    for (int r = 0; r < grid->rows()->rowCount(); ++r)
        if (!grid->rows()->value(r, 0).toString().startsWith(QLatin1String("LAP")))
            cableCode = grid->rows()->value(r, 0).toString();
    ASSERT_FALSE(cableCode.isEmpty());
    ui.clear();
    ui.answerInput(QStringLiteral("5"));
    scanInDialog(items, {QStringLiteral("LAP-0001"), cableCode});
    ui.answer(ui::Answer::Yes).answer(ui::Answer::Ok).answerInput(QStringLiteral("PARCEL 1"));
    click(items, "cbtComplete");
    EXPECT_TRUE(ui.saw("This Order has been successfully fulfilled.")) << ui.messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(number("SELECT COUNT(*) FROM despatch WHERE Sales_Order_No = ? AND Status = 'Pending'", {order}), 1);
    EXPECT_EQ(integrityFaults(), QStringList());

    items = openDespatchOf(order);
    ASSERT_NE(items, nullptr);
    ui.clear();
    scanInDialog(items, {QStringLiteral("LAP-0002")});
    ui.answerInput(QStringLiteral("PARCEL 2"));
    click(items, "cbtComplete");
    EXPECT_TRUE(ui.saw("This Order has been successfully fulfilled.")) << ui.messages().join(QLatin1Char('\n')).toStdString();
    windows().unloadForm(kDespatchListName);
    EXPECT_EQ(number("SELECT COUNT(*) FROM despatch WHERE Sales_Order_No = ? AND Status <> 'Complete'", {order}), 0);
    EXPECT_EQ(number("SELECT COUNT(*) FROM stock_items WHERE Sales_Order_No = ?", {order}), 0);
    EXPECT_EQ(number("SELECT COUNT(*) FROM released_items WHERE Sales_Order_No = ? AND Status = 'Sold'", {order}), 3);
    EXPECT_EQ(number("SELECT Quantity_available + Allocated FROM stock_batch WHERE Batch_Code = ?", {laptops}), 0);
    EXPECT_EQ(number("SELECT Quantity_available FROM stock_batch WHERE Batch_Code = ?", {cables}), 20);

    // ---- the invoice: its rows, its print and the balance agree with the order
    ASSERT_EQ(number("SELECT COUNT(*) FROM invoice WHERE Sales_Order_No = ?", {order}), 1);
    const qint64 invoice = number("SELECT Invoice_No FROM invoice WHERE Sales_Order_No = ?", {order});
    EXPECT_EQ(number("SELECT COUNT(*) FROM invoice_items WHERE Sales_Order_No = ?", {order}), 3);
    EXPECT_EQ(money("SELECT SUM(Value) FROM invoice_items WHERE Sales_Order_No = ?", {order}), "549.93");
    EXPECT_EQ(money("SELECT Balance FROM contacts WHERE Account_No = 'OBRIEN' AND Status = 'Customer'"), "-675.43");

    toolbar(QStringLiteral("Invoices"));
    QWidget* invoices = windows().find(kInvoiceWindowName);
    ASSERT_NE(invoices, nullptr);
    doubleClickRow(child<DataGrid>(invoices, "InvoiceGrd"), 0, QString::number(invoice));
    ui.clear();
    ui.answerPrint(true);
    click(invoices, "cbtPrint");
    ASSERT_EQ(ui.pdfFiles.size(), 1) << ui.messages().join(QLatin1Char('\n')).toStdString();
    const QString printed = pdfText(ui.pdfFiles[0]);
    for (const char* expected : {"O'BRIEN & SONS", "LAP-0001", "LAP-0002", "BELKIN", "249.99", "549.93", "109.99",
                                 "15.51", "675.43"})
        EXPECT_TRUE(printed.contains(QLatin1String(expected))) << expected << "\n" << printed.toStdString();
    EXPECT_TRUE(printed.contains(QString::number(invoice)));

    auto* paid = child<QCheckBox>(invoices, "chkPaid");
    ASSERT_TRUE(paid->isEnabled());
    QTest::mouseClick(paid, Qt::LeftButton);
    EXPECT_TRUE(paid->isChecked());
    EXPECT_EQ(value("SELECT Paid FROM invoice WHERE Invoice_No = ?", {invoice}).toString(), "TRUE");
    EXPECT_EQ(money("SELECT Balance FROM contacts WHERE Account_No = 'OBRIEN' AND Status = 'Customer'"), "0.00");
    EXPECT_EQ(integrityFaults(), QStringList());
}

}  // namespace
