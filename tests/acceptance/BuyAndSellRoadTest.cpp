// The road a trading business lives on, through the program's own windows from its first start:
// the settings, a supplier and a customer, a purchase order, its goods booked in, a sale paid by
// card, despatched in two parts, invoiced, printed and paid.
#include "RoadFixture.h"

#include "core/Money.h"
#include "fulfilment/windows/DespatchWindows.h"
#include "fulfilment/windows/InvoiceWindows.h"
#include "sales/windows/SalesWindows.h"
#include "support/PdfText.h"
#include "ui/RowSetModel.h"
#include "support/LocaleText.h"

#include <QCheckBox>

namespace {

using BuyAndSellRoad = RoadFixture;

// Each stage works on the rows the stage before it left behind, so the order of the blocks
// matters. ASSERT guards what later steps rest on, such as an order number or a window pointer;
// EXPECT lets the run go on and report more. The integrity check is repeated after each stage, so
// a fault is pinned to the stage that caused it.
TEST_F(BuyAndSellRoad, FromAnEmptyDatabaseToAPaidInvoice)
{
    enterSettings();
    newContact(QStringLiteral("Supplier"), QStringLiteral("Parts Wholesale"), QStringLiteral("PARTS"));
    // The apostrophe and the ampersand are carried through to the printed invoice, where the name
    // is looked for in capitals.
    newContact(QStringLiteral("Customer"), QStringLiteral("O'Brien & Sons"), QStringLiteral("OBRIEN"));
    ASSERT_EQ(number("SELECT COUNT(*) FROM contacts"), 2);

    const qint64 po = raisePurchaseOrder({{"LAPTOP", "DELL", "E6410", "I5 8GB", "2", "120.00"},
                                          {"CABLES", "BELKIN", "H2", "2M HDMI", "25", "4.50"}});
    ASSERT_GT(po, 0);
    // 2 x 120.00 + 25 x 4.50 = 240.00 + 112.50 = 352.50.
    EXPECT_EQ(money("SELECT Net FROM purchase_order WHERE PO_No = ?", {po}), "352.50");

    bookInUnit(po, QStringLiteral("SN-1001"), QStringLiteral("LAP-0001"));
    bookInUnit(po, QStringLiteral("SN-1002"), QStringLiteral("LAP-0002"));
    bookInMultiItemLine(po);
    bookInDirectLine();
    // The line is found through one laptop's barcode; the count of 2 below then shows that both
    // laptops were booked in to the same line.
    const qint64 laptops = number("SELECT Batch_Code FROM stock_items WHERE Barcode_No = 'LAP-0001'");
    const qint64 cables = number("SELECT Batch_Code FROM stock_batch WHERE Multi_Item = 'TRUE'");
    EXPECT_EQ(number("SELECT Quantity_available FROM stock_batch WHERE Batch_Code = ?", {laptops}), 2);
    EXPECT_EQ(number("SELECT Quantity_available FROM stock_batch WHERE Batch_Code = ?", {cables}), 25);
    EXPECT_EQ(number("SELECT COUNT(*) FROM stock_batch WHERE Direct = 'TRUE'"), 1);
    EXPECT_EQ(integrityFaults(), QStringList());

    // ---- the sale
    const qint64 order = takeOrder(laptops, cables);
    ASSERT_GT(order, 0);
    // The sales window must still be open after the order is taken, because the totals are read
    // from its boxes before anything is saved.
    QWidget* sales = windows().find(kSalesOrderName);
    // 2 x 249.99 + 5 x 9.99 = 549.93 net, 109.99 VAT at 20 %; the card's 2 % on 659.92 is 13.20
    // with 2.31 VAT on it.
    EXPECT_EQ(text(sales, "txtTotalsNet"), inLocale("549.93"));
    // The VAT on the surcharge is not the goods' 20 %, which would make it 2.64. Total tax is
    // 109.99 + 2.31 = 112.30, and gross is 549.93 + 13.20 + 112.30 = 675.43.
    EXPECT_EQ(text(sales, "txtSurcharge"), inLocale("13.20"));
    EXPECT_EQ(text(sales, "txtSurVat"), inLocale("2.31"));
    EXPECT_EQ(text(sales, "txtTotalTax"), inLocale("112.30"));
    EXPECT_EQ(text(sales, "txtTotalGross"), inLocale("675.43"));
    // Earlier messages are dropped so that the exact comparison below sees only what Save says.
    ui.clear();
    click(sales, "cbtSave");
    EXPECT_EQ(ui.messages(), QStringList{"Sales Order saved"});
    EXPECT_EQ(money("SELECT Gross FROM sales_order WHERE Sales_Order_No = ?", {order}), "675.43");
    // Saving the order already takes the five cables off the available count, 25 - 5 = 20.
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
    // The cables' barcode is not known beforehand, so it is taken from the row whose first column
    // does not start with LAP.
    for (int r = 0; r < grid->rows()->rowCount(); ++r)
        if (!grid->rows()->value(r, 0).toString().startsWith(QLatin1String("LAP")))
            cableCode = grid->rows()->value(r, 0).toString();
    ASSERT_FALSE(cableCode.isEmpty());
    ui.clear();
    // Answers are queued before the action that asks for them. The 5 matches the five cables on
    // the order.
    ui.answerInput(QStringLiteral("5"));
    scanInDialog(items, {QStringLiteral("LAP-0001"), cableCode});
    ui.answer(ui::Answer::Yes).answer(ui::Answer::Ok).answerInput(QStringLiteral("PARCEL 1"));
    click(items, "cbtComplete");
    EXPECT_TRUE(ui.saw("This Order has been successfully fulfilled.")) << ui.messages().join(QLatin1Char('\n')).toStdString();
    // LAP-0002 was not scanned, so one pending despatch has to remain for it.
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
    // Three rows stand for seven pieces: one for each laptop and a single one for the five cables.
    EXPECT_EQ(number("SELECT COUNT(*) FROM released_items WHERE Sales_Order_No = ? AND Status = 'Sold'", {order}), 3);
    EXPECT_EQ(number("SELECT Quantity_available + Allocated FROM stock_batch WHERE Batch_Code = ?", {laptops}), 0);
    // Still 20: the cables were counted off when the order was saved, and despatch must not take
    // them off again.
    EXPECT_EQ(number("SELECT Quantity_available FROM stock_batch WHERE Batch_Code = ?", {cables}), 20);

    // ---- the invoice: its rows, its print and the balance agree with the order
    ASSERT_EQ(number("SELECT COUNT(*) FROM invoice WHERE Sales_Order_No = ?", {order}), 1);
    const qint64 invoice = number("SELECT Invoice_No FROM invoice WHERE Sales_Order_No = ?", {order});
    EXPECT_EQ(number("SELECT COUNT(*) FROM invoice_items WHERE Sales_Order_No = ?", {order}), 3);
    EXPECT_EQ(money("SELECT SUM(Value) FROM invoice_items WHERE Sales_Order_No = ?", {order}), "549.93");
    // A customer's debt is held as a negative balance, here the full gross including the
    // surcharge.
    EXPECT_EQ(money("SELECT Balance FROM contacts WHERE Account_No = 'OBRIEN' AND Status = 'Customer'"), "-675.43");

    toolbar(QStringLiteral("Invoices"));
    QWidget* invoices = windows().find(kInvoiceWindowName);
    ASSERT_NE(invoices, nullptr);
    doubleClickRow(child<DataGrid>(invoices, "InvoiceGrd"), 0, QString::number(invoice));
    ui.clear();
    ui.answerPrint(true);
    click(invoices, "cbtPrint");
    // This has to be an ASSERT, since the first file is indexed straight after.
    ASSERT_EQ(ui.pdfFiles.size(), 1) << ui.messages().join(QLatin1Char('\n')).toStdString();
    const QString printed = pdfText(ui.pdfFiles[0]);
    // 15.51 is the surcharge with its VAT, 13.20 + 2.31, so the printed figures add up: 549.93 +
    // 109.99 + 15.51 = 675.43.
    for (const char* expected : {"O'BRIEN & SONS", "LAP-0001", "LAP-0002", "BELKIN", "249.99", "549.93", "109.99",
                                 "15.51", "675.43"})
        EXPECT_TRUE(printed.contains(amountsInLocale(QLatin1String(expected)))) << expected << "\n" << printed.toStdString();
    EXPECT_TRUE(printed.contains(QString::number(invoice)));

    auto* paid = child<QCheckBox>(invoices, "chkPaid");
    // A disabled box would ignore the click, so this is checked first.
    ASSERT_TRUE(paid->isEnabled());
    QTest::mouseClick(paid, Qt::LeftButton);
    EXPECT_TRUE(paid->isChecked());
    EXPECT_EQ(value("SELECT Paid FROM invoice WHERE Invoice_No = ?", {invoice}).toString(), "TRUE");
    // Ticking Paid also settles the account, bringing -675.43 back to zero.
    EXPECT_EQ(money("SELECT Balance FROM contacts WHERE Account_No = 'OBRIEN' AND Status = 'Customer'"), "0.00");
    EXPECT_EQ(integrityFaults(), QStringList());
}

}  // namespace
