// Roads of the sales order window beyond the plain sale: items supplied direct by two
// suppliers, invoiced at hand-over with a purchase order for each supplier; a bundle made in
// the bundle window, sold with its components, the order's pro-forma shown and read back; a
// direct line kept out of bundles, and an item without a supplier stopped at the hand-over.
#include "RoadFixture.h"

#include "core/Money.h"
#include "goodsin/rules/Bundles.h"
#include "goodsin/windows/GoodsInWindows.h"
#include "purchasing/windows/PurchasingWindows.h"
#include "sales/rules/SalesOrders.h"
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

    // A new bundle made from the Booking In menu: named, described and priced at the three
    // questions of New. The bundle window, showing it.
    QWidget* newBundle(const QString& name, const QString& price)
    {
        menu("mnuBundle");
        QWidget* bundle = windows().find(kBundleWindowName);
        EXPECT_NE(bundle, nullptr);
        if (!bundle)
            return nullptr;
        ui.clear();
        ui.answerInput(name).answerInput(QStringLiteral("TWO LEADS")).answerInput(price);
        click(bundle, "CmdNew");
        return bundle;
    }
    // A stock line of the bundle window's category tab added as a component, `units` a bundle.
    void addToBundle(QWidget* bundle, const QString& category, qint64 line, const QString& units)
    {
        auto* tabs = child<QTabBar>(bundle, "stockTab");
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabData(i).toString() == category)
                tabs->setCurrentIndex(i);
        ui.answerInput(units);
        doubleClickRow(child<DataGrid>(bundle, "batchGrid"), 0, QString::number(line));
    }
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
        EXPECT_TRUE(proforma.contains(amountsInLocale(QLatin1String(shown)), Qt::CaseInsensitive))
            << shown << "\n" << proforma.toStdString();
    EXPECT_TRUE(proforma.contains(QString::number(no)));
    EXPECT_EQ(money("SELECT Gross FROM sales_order WHERE Sales_Order_No = ?", {no}), "335.99");
    EXPECT_EQ(integrityFaults(), QStringList());
}

// A direct line's supplier sends it to the customer: the bundle window takes it as no component.
TEST_F(SalesRoads, ADirectLineIsNoComponentOfABundle)
{
    enterSettings();
    bookInDirectLine(QStringLiteral("LEAD"), QStringLiteral("100.00"));
    const qint64 lead = number("SELECT Batch_Code FROM stock_batch WHERE Model_Name = 'LEAD'");
    ASSERT_GT(lead, 0);

    QWidget* bundle = newBundle(QStringLiteral("CABLE KIT"), QStringLiteral("30"));
    ASSERT_NE(bundle, nullptr);
    addToBundle(bundle, QStringLiteral("CABLES"), lead, QStringLiteral("2"));
    EXPECT_EQ(ui.messages(), QStringList{goodsin::directComponentMessage()});
    EXPECT_EQ(child<QListWidget>(bundle, "lstBundle")->count(), 0);
    EXPECT_EQ(text(bundle, "txtBundleQty"), "0");
    EXPECT_EQ(number("SELECT COUNT(*) FROM bundle"), 0);
    EXPECT_EQ(integrityFaults(), QStringList());
}

// A kit an earlier version let be made of a direct line sells that line as an item with no
// supplier: the hand-over refuses the order, writing nothing, until the item has one; its
// despatch then completes and bills the customer.
TEST_F(SalesRoads, AnItemWithoutSupplierStopsAtTheHandOverUntilItHasOne)
{
    const Stocked s = stockUp(1);
    ASSERT_GT(s.cables, 0);
    bookInDirectLine(QStringLiteral("LEAD"), QStringLiteral("100.00"));
    const qint64 lead = number("SELECT Batch_Code FROM stock_batch WHERE Model_Name = 'LEAD'");
    // The company that makes the kit, its manufacturer.
    value("INSERT INTO company_details (Name) VALUES ('ACME Trading')");
    QWidget* bundle = newBundle(QStringLiteral("CABLE KIT"), QStringLiteral("30"));
    ASSERT_NE(bundle, nullptr);
    windows().unload(bundle);
    const qint64 kit = number("SELECT Batch_Code FROM stock_batch WHERE Model_Name = 'CABLE KIT'");
    const qint64 kitNo = number("SELECT Bundle_No FROM stock_batch WHERE Model_Name = 'CABLE KIT'");
    ASSERT_TRUE(db().selectRaw(QStringLiteral("INSERT INTO bundle (DataName, DataValue, Misc) VALUES (?, ?, ?)"),
                               {QStringLiteral("Bundle%1").arg(kitNo), QString::number(lead), QStringLiteral("ACME LEAD\t2")})
                    .ok());

    // Two cables and the kit.
    QWidget* order = newOrder();
    ASSERT_NE(order, nullptr);
    const qint64 no = text(order, "txtSalesOrderNo").toLongLong();
    QWidget* stock = addItem(order);
    ASSERT_NE(stock, nullptr);
    pickQuantity(stock, QStringLiteral("CABLES"), s.cables, QStringLiteral("2"));
    showCategory(stock, QStringLiteral("BUNDLE"));
    doubleClickRow(child<DataGrid>(stock, "batchGrid"), 0, QString::number(kit));
    bundle = windows().find(kBundleWindowName);
    ASSERT_NE(bundle, nullptr);
    click(bundle, "CmdAdd2Order");
    closeStockWindows();
    EXPECT_EQ(child<QLabel>(order, "lblItems")->text(), "Items: 3") << ui.messages().join(QLatin1Char('\n')).toStdString();
    const QString leadBarcode =
        value("SELECT Barcode_No FROM stock_items WHERE Sales_Order_No = ? AND Batch_Code = ?", {no, lead}).toString();
    choose(order, "cboPaymentType", QStringLiteral("Account"));
    ui.clear();
    click(order, "cbtSave");
    EXPECT_EQ(ui.messages(), QStringList{"Sales Order saved"});

    ui.clear();
    click(order, "cbtDespatch");
    EXPECT_EQ(ui.messages(), QStringList{sales::itemsWithoutSupplierMessage({leadBarcode})});
    EXPECT_EQ(value("SELECT Status FROM sales_order WHERE Sales_Order_No = ?", {no}).toString(), "Pending");
    EXPECT_EQ(number("SELECT COUNT(*) FROM despatch"), 0);
    EXPECT_EQ(number("SELECT COUNT(*) FROM invoice"), 0);
    EXPECT_EQ(number("SELECT COUNT(*) FROM stock_items WHERE Despatch_No IS NOT NULL"), 0);
    EXPECT_EQ(balance(), "0.00");

    // The item's supplier chosen on the order, it goes to despatch and leaves with the rest.
    RowSetModel* items = child<DataGrid>(order, "salesItemsGrd")->rows();
    int leadRow = -1;
    for (int r = 0; r < items->rowCount(); ++r)
        if (items->value(r, QStringLiteral("Barcode_No")).toString() == leadBarcode)
            leadRow = r;
    ASSERT_GE(leadRow, 0);
    choose(order, QStringLiteral("CombSupplier_%1").arg(leadRow + 1).toLatin1().constData(),
           QStringLiteral("Parts Wholesale"));
    ui.clear();
    click(order, "cbtDespatch");
    EXPECT_EQ(ui.lastMessage()->text, "This Order has been sent for Despatch!");
    windows().unload(order);

    QWidget* despatch = openDespatchOf(no);
    ASSERT_NE(despatch, nullptr);
    ui.clear();
    ui.answerInput(QString());
    click(despatch, "cbtOverride");
    EXPECT_TRUE(ui.saw("This Order has been successfully fulfilled.")) << ui.messages().join(QLatin1Char('\n')).toStdString();
    // 2 x 9.99 + 30.00 = 49.98 net, 10.00 VAT at 20 %.
    EXPECT_EQ(balance(), "-59.98");
    EXPECT_EQ(value("SELECT Status FROM despatch WHERE Sales_Order_No = ?", {no}).toString(), "Complete");
    EXPECT_EQ(number("SELECT COUNT(*) FROM stock_items WHERE Sales_Order_No = ?", {no}), 0);
    EXPECT_EQ(integrityFaults(), QStringList());
}

}  // namespace
