// Two roads of the sales order window beyond the plain sale: items supplied direct by two
// suppliers, invoiced at hand-over with a purchase order for each supplier; and a bundle made in
// the bundle window, sold with its components, the order's pro-forma shown and read back.
#include "RoadFixture.h"

#include "core/Money.h"
#include "goodsin/windows/GoodsInWindows.h"
#include "purchasing/windows/PurchasingWindows.h"
#include "sales/windows/SalesWindows.h"
#include "support/PdfText.h"
#include "ui/RowSetModel.h"
#include "support/LocaleText.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabBar>

namespace {

class SalesRoads : public RoadFixture {
protected:
    QString balance() { return money("SELECT Balance FROM contacts WHERE Account_No = 'OBRIEN' AND Status = 'Customer'"); }
};

TEST_F(SalesRoads, DirectItemsOfTwoSuppliersMakeAPurchaseOrderEachAndTheInvoiceAtHandOver)
{
    enterSettings();
    newContact(QStringLiteral("Supplier"), QStringLiteral("Parts Wholesale"), QStringLiteral("PARTS"));
    newContact(QStringLiteral("Supplier"), QStringLiteral("Cable Direct"), QStringLiteral("CABLEDIR"));
    newContact(QStringLiteral("Customer"), QStringLiteral("O'Brien & Sons"), QStringLiteral("OBRIEN"));
    bookInDirectLine(QStringLiteral("LEAD"), QStringLiteral("3.00"));
    bookInDirectLine(QStringLiteral("HUB"), QStringLiteral("25.00"));
    const qint64 leads = number("SELECT Batch_Code FROM stock_batch WHERE Model_Name = 'LEAD'");
    const qint64 hubs = number("SELECT Batch_Code FROM stock_batch WHERE Model_Name = 'HUB'");
    EXPECT_EQ(integrityFaults(), QStringList());

    QWidget* order = newOrder();
    ASSERT_NE(order, nullptr);
    const qint64 no = text(order, "txtSalesOrderNo").toLongLong();
    QWidget* stock = addItem(order);
    ASSERT_NE(stock, nullptr);
    pickQuantity(stock, QStringLiteral("CABLES"), leads, QStringLiteral("4"));
    pickQuantity(stock, QStringLiteral("CABLES"), hubs, QStringLiteral("1"));
    closeStockWindows();
    // Each direct item names the supplier who sends it.
    ASSERT_EQ(child<DataGrid>(order, "salesItemsGrd")->rows()->rowCount(), 2);
    choose(order, "CombSupplier_1", QStringLiteral("Parts Wholesale"));
    choose(order, "CombSupplier_2", QStringLiteral("Cable Direct"));
    choose(order, "cboPaymentType", QStringLiteral("Account"));
    // 4 x 3.00 + 25.00 = 37.00 net, 7.40 VAT at 20 %.
    EXPECT_EQ(text(order, "txtTotalsNet"), inLocale("37.00"));
    EXPECT_EQ(text(order, "txtTotalGross"), inLocale("44.40"));
    ui.clear();
    click(order, "cbtSave");
    EXPECT_EQ(ui.messages(), QStringList{"Sales Order saved"});
    click(order, "cbtDespatch");
    EXPECT_EQ(ui.lastMessage()->text, "This Order has been sent for Despatch!");

    auto pos = db().selectRaw(QStringLiteral("SELECT PO_No, Supplier_No FROM purchase_order WHERE Sales_Order_No = ? "
                                             "ORDER BY PO_No"),
                              {no});
    ASSERT_TRUE(pos.ok());
    ASSERT_EQ(pos->size(), 2);
    EXPECT_EQ(pos->text(0, QStringLiteral("Supplier_No")).trimmed(), "PARTS");
    EXPECT_EQ(pos->text(1, QStringLiteral("Supplier_No")).trimmed(), "CABLEDIR");
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(number("SELECT COUNT(*) FROM purchase_order_items WHERE PO_No = ?", {pos->value(i, QStringLiteral("PO_No"))}),
                  1);
    // The purchase-order editor opens on the first of them.
    QWidget* editor = windows().find(kOrderEditorName);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(text(editor, "txtPONo"), pos->text(0, QStringLiteral("PO_No")));

    // Sold and invoiced at once; nothing waits for despatch, the customer owes the gross.
    EXPECT_EQ(number("SELECT COUNT(*) FROM despatch WHERE Sales_Order_No = ?", {no}), 0);
    ASSERT_EQ(number("SELECT COUNT(*) FROM invoice WHERE Sales_Order_No = ?", {no}), 1);
    EXPECT_EQ(number("SELECT COUNT(*) FROM invoice_items WHERE Sales_Order_No = ?", {no}), 2);
    EXPECT_EQ(money("SELECT SUM(Value) FROM invoice_items WHERE Sales_Order_No = ?", {no}), "37.00");
    EXPECT_EQ(money("SELECT Gross FROM sales_order WHERE Sales_Order_No = ?", {no}), "44.40");
    EXPECT_EQ(number("SELECT COUNT(*) FROM released_items WHERE Sales_Order_No = ? AND Status = 'Sold'", {no}), 2);
    EXPECT_EQ(balance(), "-44.40");
    EXPECT_EQ(integrityFaults(), QStringList());
}

TEST_F(SalesRoads, ABundleIsSoldWithItsComponentsAndTheProFormaAddsUp)
{
    const Stocked s = stockUp(1);
    ASSERT_GT(s.cables, 0);

    // The bundle: two cables a kit, at 30.00, made from the Booking In menu.
    menu("mnuBundle");
    QWidget* bundle = windows().find(kBundleWindowName);
    ASSERT_NE(bundle, nullptr);
    ui.clear();
    ui.answerInput(QStringLiteral("CABLE KIT")).answerInput(QStringLiteral("TWO HDMI CABLES")).answerInput(QStringLiteral("30"));
    click(bundle, "CmdNew");
    auto* tabs = child<QTabBar>(bundle, "stockTab");
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabData(i).toString() == QLatin1String("CABLES"))
            tabs->setCurrentIndex(i);
    ui.answerInput(QStringLiteral("2"));
    doubleClickRow(child<DataGrid>(bundle, "batchGrid"), 0, QString::number(s.cables));
    ASSERT_EQ(child<QListWidget>(bundle, "lstBundle")->count(), 1);
    type(bundle, "txtBundlePrice", inLocale("30.00"));
    click(bundle, "CmdConfirm");
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join(QLatin1Char('\n')).toStdString();
    const qint64 kit = number("SELECT Batch_Code FROM stock_batch WHERE Model_Name = 'CABLE KIT'");
    ASSERT_GT(kit, 0);
    windows().unload(bundle);
    EXPECT_EQ(integrityFaults(), QStringList());

    // The order: the laptop, and the kit picked from the stock window's bundles.
    QWidget* order = newOrder();
    ASSERT_NE(order, nullptr);
    const qint64 no = text(order, "txtSalesOrderNo").toLongLong();
    QWidget* stock = addItem(order);
    ASSERT_NE(stock, nullptr);
    EXPECT_EQ(pickAllUnits(stock, QStringLiteral("LAPTOP"), s.laptops), 1);
    showCategory(stock, QStringLiteral("BUNDLE"));
    doubleClickRow(child<DataGrid>(stock, "batchGrid"), 0, QString::number(kit));
    bundle = windows().find(kBundleWindowName);
    ASSERT_NE(bundle, nullptr);
    click(bundle, "CmdAdd2Order");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(windows().isLoaded(kBundleWindowName)) << ui.messages().join(QLatin1Char('\n')).toStdString();
    closeStockWindows();
    // The laptop, the two cables at 0 and the kit at its price.
    EXPECT_EQ(child<QLabel>(order, "lblItems")->text(), "Items: 3");
    EXPECT_EQ(number("SELECT Quantity_available FROM stock_batch WHERE Batch_Code = ?", {s.cables}), 23);
    EXPECT_EQ(number("SELECT Allocated FROM stock_batch WHERE Batch_Code = ?", {kit}), 1);
    choose(order, "cboPaymentType", QStringLiteral("Account"));
    // 249.99 + 30.00 = 279.99 net, 56.00 VAT at 20 %.
    EXPECT_EQ(text(order, "txtTotalsNet"), inLocale("279.99"));
    EXPECT_EQ(text(order, "txtTotalTax"), inLocale("56.00"));
    EXPECT_EQ(text(order, "txtTotalGross"), inLocale("335.99"));
    ui.clear();
    click(order, "cbtSave");
    EXPECT_EQ(ui.messages(), QStringList{"Sales Order saved"});
    EXPECT_EQ(integrityFaults(), QStringList());

    // The pro-forma shown in its report window: the lines and the totals as stored.
    click(order, "cbtPrint");
    ASSERT_EQ(ui.count("report"), 1) << ui.messages().join(QLatin1Char('\n')).toStdString();
    const QString proforma = pdfText(ui.reports[0].pdf);
    for (const char* shown : {"Proforma Invoice", "O'BRIEN & SONS", "LAP-0001", "CABLE KIT", "249.99", "30.00",
                              "279.99", "56.00", "335.99", "Account"})
        EXPECT_TRUE(proforma.contains(QLatin1String(shown), Qt::CaseInsensitive)) << shown << "\n" << proforma.toStdString();
    EXPECT_TRUE(proforma.contains(QString::number(no)));
    EXPECT_EQ(money("SELECT Gross FROM sales_order WHERE Sales_Order_No = ?", {no}), "335.99");
    EXPECT_EQ(integrityFaults(), QStringList());
}

}  // namespace
