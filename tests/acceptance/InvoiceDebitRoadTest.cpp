// The customer pays for what the invoice bills, whatever happens to the order in between: an
// order whose direct items were invoiced at its hand-over is cancelled in despatch, changed and
// handed over again, all through the windows an office uses. The balance follows the invoice
// at every step, the invoice never names the despatch that was cancelled, and Paid gives back
// what the invoice billed.
#include "InvoiceRoad.h"

#include "fulfilment/windows/DespatchWindows.h"
#include "fulfilment/windows/InvoiceWindows.h"
#include "purchasing/windows/PurchasingWindows.h"
#include "sales/rules/SalesOrders.h"
#include "sales/windows/SalesWindows.h"
#include "support/PdfText.h"
#include "ui/RowSetModel.h"

#include <QCheckBox>
#include <QFile>
#include <QRegularExpression>

namespace {

using InvoiceDebitRoad = InvoiceRoad;

TEST_F(InvoiceDebitRoad, HandedOverAgainAfterCancelTheCustomerPaysTheWholeInvoiceOnce)
{
    QWidget* w = handedOverAndCancelled();
    ASSERT_NE(w, nullptr);
    handOver(w);
    const qint64 despatch = number("SELECT Despatch_No FROM despatch WHERE Sales_Order_No = ?", {order});
    EXPECT_EQ(invoiceDespatch(), despatch);
    completeDespatch();

    // 100.00 + 5 x 9.99 = 149.95 net, 29.99 VAT: what the invoice bills is what the customer owes.
    EXPECT_EQ(number("SELECT COUNT(*) FROM invoice_items WHERE Sales_Order_No = ?", {order}), 2);
    EXPECT_EQ(money("SELECT SUM(Value) FROM invoice_items WHERE Sales_Order_No = ?", {order}), "149.95");
    EXPECT_EQ(balance(), "-179.94");
    EXPECT_EQ(invoiceDespatch(), despatch);
    EXPECT_EQ(number("SELECT Invoice_No FROM despatch WHERE Despatch_No = ?", {despatch}), invoice());
    EXPECT_EQ(integrityFaults(), QStringList());

    markPaid();
    EXPECT_EQ(balance(), "0.00");
    EXPECT_EQ(integrityFaults(), QStringList());
}

TEST_F(InvoiceDebitRoad, ADirectItemAddedAfterCancelIsDebitedAtItsHandOver)
{
    bookInDirectLine(QStringLiteral("HUB"), QStringLiteral("200.00"));
    const qint64 hubs = number("SELECT Batch_Code FROM stock_batch WHERE Model_Name = 'HUB'");
    QWidget* w = handedOverAndCancelled();
    ASSERT_NE(w, nullptr);

    // The cables come off the order (the lead has left stock with its invoice), a hub goes on.
    DataGrid* items = child<DataGrid>(w, "salesItemsGrd");
    ASSERT_EQ(items->rows()->rowCount(), 1);
    items->selectRowIndex(0);
    ui.clear();
    click(w, "cbtDelItem");
    ASSERT_EQ(items->rows()->rowCount(), 0) << ui.messages().join('\n').toStdString();
    pick(w, {{hubs, "1"}});
    handOver(w);

    // Every item is direct: no despatch, and the invoice bills 300.00 net with 60.00 VAT.
    EXPECT_EQ(number("SELECT COUNT(*) FROM despatch WHERE Sales_Order_No = ?", {order}), 0);
    EXPECT_EQ(number("SELECT COUNT(*) FROM invoice WHERE Sales_Order_No = ?", {order}), 1);
    EXPECT_EQ(money("SELECT SUM(Value) FROM invoice_items WHERE Sales_Order_No = ?", {order}), "300.00");
    EXPECT_EQ(balance(), "-360.00");
    EXPECT_EQ(integrityFaults(), QStringList());

    markPaid();
    EXPECT_EQ(balance(), "0.00");
    EXPECT_EQ(integrityFaults(), QStringList());
}

// The order taken again after a cancel: the lead (100.00) is invoiced at the first hand-over, five
// cables at 10.00 go at the second one's despatch. The order's gross then counts the cables alone
// (60.00); the invoice bills 180.00, and every place that shows the invoice shows that.
TEST_F(InvoiceDebitRoad, TheInvoiceItsListAndItsPrintShowWhatItBillsAfterACancel)
{
    value("UPDATE stock_batch SET Sales_Price = 10 WHERE Batch_Code = ?", {stock.cables});
    QWidget* w = handedOverAndCancelled();
    ASSERT_NE(w, nullptr);
    handOver(w);
    completeDespatch();
    ASSERT_EQ(money("SELECT Gross FROM sales_order WHERE Sales_Order_No = ?", {order}), "60.00");
    EXPECT_EQ(balance(), "-180.00");

    toolbar(QStringLiteral("Invoices"));
    QWidget* inv = windows().find(kInvoiceWindowName);
    ASSERT_NE(inv, nullptr);
    click(inv, "cbtRefresh");
    RowSetModel* list = child<DataGrid>(inv, "InvoiceGrd")->rows();
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_EQ(Money::fromVariant(list->value(0, QStringLiteral("Gross"))).toString2(), "180.00");

    doubleClickRow(child<DataGrid>(inv, "InvoiceGrd"), 0, QString::number(invoice()));
    EXPECT_EQ(text(inv, "txtGross"), "180");
    // The boxes beside it add up to it: what the invoice billed, not its order's 50.00 and 10.00.
    EXPECT_EQ(text(inv, "txtTotalsNet"), inLocale("150.00"));
    EXPECT_EQ(text(inv, "txtTotalsVAT"), inLocale("30.00"));
    EXPECT_EQ(text(inv, "txtTotalTax"), inLocale("30.00"));

    ui.clear();
    ui.answerPrint(true);
    click(inv, "cbtPrint");
    ASSERT_EQ(ui.pdfFiles.size(), 1) << ui.messages().join('\n').toStdString();
    // Amounts as the totals boxes show them in the user's locale.
    auto shown = [](const char* caption, const char* amount) {
        return QRegularExpression(QLatin1String(caption) + QStringLiteral("\\s+")
                                  + QRegularExpression::escape(inLocale(amount)));
    };
    const QString printed = pdfText(ui.pdfFiles[0]);
    EXPECT_TRUE(printed.contains(shown("Total", "180.00"))) << printed.toStdString();
    EXPECT_FALSE(printed.contains(inLocale("60.00"))) << printed.toStdString();
    // What makes up the 180.00: the lead and the cables, 150.00, with 30.00 VAT.
    EXPECT_TRUE(printed.contains(shown("Net:", "150.00"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(shown("VAT:", "30.00"))) << printed.toStdString();

    // The e-mail document's Total is what the invoice billed (the document needs the business's
    // own name).
    value("INSERT INTO company_details (Name) VALUES ('ACME Trading')");
    const QByteArray document = emailedInvoice(inv);
    ASSERT_FALSE(document.isEmpty());
    auto cell = [](const char* caption, const char* amount) {
        return (QStringLiteral("<B>%1</B></FONT></TD><TD width='14%'><FONT size=2>\u00A3").arg(QLatin1String(caption))
                + inLocale(amount) + QStringLiteral("</FONT>"))
            .toLatin1();
    };
    EXPECT_TRUE(document.contains(cell("Total", "180.00"))) << document.toStdString();
    EXPECT_TRUE(document.contains(cell("Sub Total", "150.00")));
    EXPECT_TRUE(document.contains(cell("VAT @ 20 ", "30.00")));
}

// A part despatch's remainder is invoiced when it is split off; once an administrator has
// lifted its mark, Cancel Order puts its cables back on the order. Delete Item then refuses
// them, naming the way out: the invoice bills them, and the order's next hand-over despatches
// them without billing them again.
TEST_F(InvoiceDebitRoad, CablesInvoicedWithARemainderCannotBeDeletedFromTheOrder)
{
    QWidget* w = newOrder();
    ASSERT_NE(w, nullptr);
    order = text(w, "txtSalesOrderNo").toLongLong();
    QWidget* s = addItem(w);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(pickAllUnits(s, QStringLiteral("LAPTOP"), stock.laptops), 1);
    pickQuantity(s, QStringLiteral("CABLES"), stock.cables, QStringLiteral("5"));
    closeStockWindows();
    handOver(w);

    // Only the laptop is scanned: the cables go on to a remainder, invoiced with the laptop.
    QWidget* items = openDespatchOf(order);
    ASSERT_NE(items, nullptr);
    scanInDialog(items, {QStringLiteral("LAP-0001")});
    ui.clear();
    ui.answer(ui::Answer::Yes).answer(ui::Answer::Ok).answerInput(QString());
    click(items, "cbtComplete");
    ASSERT_TRUE(ui.saw("This Order has been successfully fulfilled.")) << ui.messages().join('\n').toStdString();
    const QString billed = balance();
    const qint64 remainder = number("SELECT Despatch_No FROM despatch WHERE Sales_Order_No = ? AND Status = 'Pending'", {order});
    ASSERT_GT(remainder, 0);
    ASSERT_EQ(number("SELECT COUNT(*) FROM invoice_items WHERE Sales_Order_No = ?", {order}), 2);

    // The administrator opens and closes the remainder, which lifts its mark, then cancels it.
    QWidget* again = openDespatch(remainder);
    ASSERT_NE(again, nullptr);
    click(again, "cbtClose");
    cancelDespatch();

    QWidget* o = reopen();
    DataGrid* grid = child<DataGrid>(o, "salesItemsGrd");
    ASSERT_EQ(grid->rows()->rowCount(), 1);
    grid->selectRowIndex(0);
    ui.clear();
    click(o, "cbtDelItem");
    const QString code = value("SELECT Barcode_No FROM stock_items WHERE Sales_Order_No = ?", {order}).toString();
    EXPECT_TRUE(ui.saw(sales::invoicedItemMessage(code))) << ui.messages().join('\n').toStdString();
    EXPECT_EQ(grid->rows()->rowCount(), 1);
    EXPECT_EQ(number("SELECT COUNT(*) FROM stock_items WHERE Sales_Order_No = ?", {order}), 1);
    EXPECT_EQ(number("SELECT COUNT(*) FROM invoice_items WHERE Sales_Order_No = ?", {order}), 2);
    EXPECT_EQ(balance(), billed);
    EXPECT_EQ(integrityFaults(), QStringList());

    // Handed over again, the cables go out and nothing more is billed.
    handOver(o);
    completeDespatch();
    EXPECT_EQ(number("SELECT COUNT(*) FROM stock_items WHERE Sales_Order_No = ?", {order}), 0);
    EXPECT_EQ(number("SELECT COUNT(*) FROM invoice_billing WHERE Invoice_No = ?", {invoice()}), 1);
    EXPECT_EQ(balance(), billed);
    EXPECT_EQ(integrityFaults(), QStringList());
}

}  // namespace
