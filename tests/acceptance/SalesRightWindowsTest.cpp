// The Sales right through the windows. A user holding every right but the administrator mark picks
// stock for his open order (Add Item); an administrator on another workstation takes his Sales
// right away. The notice disables the order window and the stock window and unit list it opened,
// and the order picks no more stock: reached again on the road of another right (the Stock menu,
// the toolbar's Item Check, the stock window's bundle row), no window offers to add to it, and what
// is pressed anyway puts nothing on it. A Sales user alone picks, adds, books in for the order and
// saves a new customer. An invoice window opened without the Invoices right, from a customer's card
// or from the despatch details of a unit the toolbar's Item Check found, carries the right of that
// road: another right given leaves it usable, the road's right taken away disables it.
#include "RoadFixture.h"

#include "contacts/windows/ContactWindows.h"
#include "fulfilment/windows/DespatchWindows.h"
#include "fulfilment/windows/InvoiceWindows.h"
#include "goodsin/windows/GoodsInWindows.h"
#include "sales/windows/SalesWindows.h"
#include "stock/windows/StockWindows.h"
#include "support/KeptPictures.h"
#include "ui/RowSetModel.h"
#include "ui/SalesPick.h"

#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

#include <functional>
#include <ostream>

namespace {

constexpr int kEveryRight = 4095;

class SalesRightInTheWindows : public RoadFixture {
protected:
    // A new order for the first customer, and `barcode` of the line picked for it from the unit
    // list of the order's Add Item; the order's window, its number and the stock window.
    struct Picking {
        QWidget* order = nullptr;
        qint64 orderNo = 0;
        QWidget* stock = nullptr;
    };
    Picking orderPicking(qint64 line, const QString& barcode)
    {
        Picking p;
        p.order = newOrder();
        if (!p.order)
            return p;
        p.orderNo = text(p.order, "txtSalesOrderNo").toLongLong();
        p.stock = addItem(p.order);
        if (p.stock)
            pickUnit(p.stock, line, barcode);
        return p;
    }
    // A button the window does not show, pressed all the same; what the user was told.
    QStringList pressedThoughNotShown(QWidget* w, const char* button)
    {
        EXPECT_FALSE(child<QPushButton>(w, button)->isVisible()) << button;
        ui.clear();
        click(w, button);
        return ui.messages();
    }
    QString orderGross(qint64 order) { return money("SELECT Gross FROM sales_order WHERE Sales_Order_No = ?", {order}); }
    qint64 itemsOn(qint64 order) { return number("SELECT COUNT(*) FROM stock_items WHERE Sales_Order_No = ?", {order}); }
};

TEST_F(SalesRightInTheWindows, TakenAwayWhilePickingNoWindowOfAnotherRoadPutsStockOnTheOrder)
{
    const Stocked stock = stockUp(3);
    const Bundle bundle = makeCableSet(stock.cables);
    logInAs(QStringLiteral("CLERK"), kEveryRight);
    ASSERT_FALSE(HasFatalFailure());

    // The clerk picks LAP-0001 for his open order from the unit list of the order's Add Item.
    const Picking picking = orderPicking(stock.laptops, QStringLiteral("LAP-0001"));
    ASSERT_NE(picking.stock, nullptr);
    QWidget* sales = picking.order;
    const qint64 order = picking.orderNo;
    QWidget* pickingStock = picking.stock;
    QWidget* pickingList = windows().find(kUnitListName);
    ASSERT_NE(pickingList, nullptr);
    ASSERT_EQ(itemsOn(order), 1) << ui.messages().join(QLatin1Char('\n')).toStdString();
    const QString gross = orderGross(order);
    EXPECT_EQ(gross, "299.99");
    ASSERT_TRUE(ctx().pick.singleItemMode);

    rightsElsewhere(QStringLiteral("CLERK"), kEveryRight - int(Right::Sales));
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(sales->isEnabled());
    EXPECT_FALSE(pickingStock->isEnabled());
    EXPECT_FALSE(pickingList->isEnabled());
    EXPECT_FALSE(ctx().pick.singleItemMode) << "the disabled order picks no more stock";
    keptPictures::keep(sales, QStringLiteral("sales-order-without-the-sales-right"));
    const QString before = writtenRows();

    // The Stock menu opens the stock window again on the Stock road, usable and not picking.
    QWidget* stockWindow = stockWindowFromTheMenu(QStringLiteral("LAPTOP"));
    ASSERT_EQ(stockWindow, pickingStock);
    EXPECT_TRUE(stockWindow->isEnabled());

    // Its unit list offers no Add to Sales Order; chosen all the same, it is told that no order
    // picks stock now.
    const QStringList notPicking{ui::pickEndedMessage()};
    showCategory(stockWindow, QStringLiteral("LAPTOP"));
    doubleClickRow(child<DataGrid>(stockWindow, "batchGrid"), 0, QString::number(stock.laptops));
    QWidget* list = windows().find(kUnitListName);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isEnabled());
    const int row = selectUnit(list, QStringLiteral("LAP-0002"));
    ASSERT_GE(row, 0);
    DataGrid* units = child<DataGrid>(list, "ItemListGrd");
    QTest::mouseClick(units->viewport(), Qt::RightButton, {}, units->visualRect(units->rows()->index(row, 1)).center());
    auto* popup = child<QMenu>(list, "mnuAddStock");
    EXPECT_FALSE(popup->isVisible());
    ui.clear();
    child<QAction>(list, "mnuAdd")->trigger();
    EXPECT_EQ(ui.messages(), notPicking);

    // Its unit card offers no Add to Order, and its button says so.
    doubleClickRow(units, units->rows()->columnIndex(QStringLiteral("Barcode_No")), QStringLiteral("LAP-0002"));
    QWidget* card = windows().find(kUnitCardName);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(pressedThoughNotShown(card, "cbtAddOrder"), notPicking);
    windows().unload(card);

    // The stock-line window of the cables shows the line, not an Add to Order; pressed all the same,
    // it says so too.
    showCategory(stockWindow, QStringLiteral("CABLES"));
    doubleClickRow(child<DataGrid>(stockWindow, "batchGrid"), 0, QString::number(stock.cables));
    QWidget* line = windows().find(kStockLineWindowName);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->windowTitle(), "Stock View");
    type(line, "txtOrderQty", QStringLiteral("2"));
    EXPECT_EQ(pressedThoughNotShown(line, "cbtOrderAdd"), notPicking);
    windows().unload(line);

    // The toolbar's Item Check opens a card without Add to Order.
    ui.answerInput(QStringLiteral("LAP-0003"));
    toolbar(QStringLiteral("Item Check"));
    card = windows().find(kUnitCardName);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(pressedThoughNotShown(card, "cbtAddOrder"), notPicking);
    windows().unload(card);

    // The stock window's bundle row opens the bundle window without Add to Order; pressed all the
    // same, there is no order picking stock.
    showCategory(stockWindow, QStringLiteral("BUNDLE"));
    doubleClickRow(child<DataGrid>(stockWindow, "batchGrid"), 0, QString::number(bundle.batchCode));
    QWidget* bundleWindow = windows().find(kBundleWindowName);
    ASSERT_NE(bundleWindow, nullptr);
    EXPECT_TRUE(bundleWindow->isEnabled());
    EXPECT_EQ(pressedThoughNotShown(bundleWindow, "CmdAdd2Order"), notPicking);

    EXPECT_EQ(itemsOn(order), 1);
    EXPECT_EQ(orderGross(order), gross);
    EXPECT_EQ(writtenRows(), before);
}

TEST_F(SalesRightInTheWindows, ASalesUserAlonePicksAddsBooksInForTheOrderAndSavesANewCustomer)
{
    const Stocked stock = stockUp(2);
    logInAs(QStringLiteral("SALLY"), int(Right::Sales));
    ASSERT_FALSE(HasFatalFailure());

    const Picking picking = orderPicking(stock.laptops, QStringLiteral("LAP-0001"));
    ASSERT_NE(picking.stock, nullptr);
    QWidget* sales = picking.order;
    const qint64 order = picking.orderNo;
    QWidget* stockWindow = picking.stock;
    pickQuantity(stockWindow, QStringLiteral("CABLES"), stock.cables, QStringLiteral("2"));
    closeStockWindows();
    EXPECT_EQ(itemsOn(order), 2) << ui.messages().join(QLatin1Char('\n')).toStdString();

    newItem(sales, QStringLiteral("Single Barcoded Item"));
    ASSERT_FALSE(HasFatalFailure());
    bookInUnitOn(windows().find(kBookInWindowName), stock.po, QStringLiteral("SN-2001"), QStringLiteral("LAP-0099"));
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(number("SELECT Sales_Order_No FROM stock_items WHERE Barcode_No = 'LAP-0099'"), order);
    // The book-in window leaves the prices to those who book stock in.
    EXPECT_EQ(money("SELECT Sales_Price FROM stock_items WHERE Barcode_No = 'LAP-0099'"), "0.00");

    click(sales, "cbtNewCust");
    QWidget* customerCard = windows().find(kContactCardName);
    ASSERT_NE(customerCard, nullptr);
    type(customerCard, "txtAccountName", QStringLiteral("Fresh Start Ltd"));
    type(customerCard, "txtAccountNumber", QStringLiteral("FRESH"));
    ui.clear();
    click(customerCard, "finishCbt");
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("This Customer has been successfully entered into database")});

    choose(sales, "cboPaymentType", QStringLiteral("Account"));
    ui.clear();
    click(sales, "cbtSave");
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("Sales Order saved")});
    EXPECT_EQ(itemsOn(order), 3);
    // 249.99 + 2 x 9.99 + 0.00 at 20 %.
    EXPECT_EQ(orderGross(order), "323.96");
    EXPECT_EQ(value("SELECT Customer_No FROM sales_order WHERE Sales_Order_No = ?", {order}).toString(), "FRESH");
    EXPECT_EQ(integrityFaults(), QStringList());
}

class InvoiceOpenedWithoutTheInvoicesRight;

// A road that opens an invoice to a user without the Invoices right, and the right it carries.
struct InvoiceRoad {
    const char* name;
    Right right;
    std::function<QWidget*(InvoiceOpenedWithoutTheInvoicesRight&, qint64 invoice)> open;
};

std::ostream& operator<<(std::ostream& os, const InvoiceRoad& r) { return os << r.name; }

class InvoiceOpenedWithoutTheInvoicesRight : public SalesRightInTheWindows,
                                             public ::testing::WithParamInterface<InvoiceRoad> {
public:
    using RoadFixture::choose;
    using RoadFixture::click;
    using RoadFixture::doubleClickRow;
    using RoadFixture::toolbar;
    using RoadFixture::ui;
    using RoadFixture::windows;
};

TEST_P(InvoiceOpenedWithoutTheInvoicesRight, FollowsTheRightOfItsRoadAlone)
{
    const Sold sold = sellEverything(1);
    ASSERT_GT(sold.invoice, 0);
    windows().unloadAll();
    const int held = kEveryRight - int(Right::Invoices) - int(Right::Reports);
    logInAs(QStringLiteral("CARL"), held);
    ASSERT_FALSE(HasFatalFailure());

    const QPointer<QWidget> invoice(GetParam().open(*this, sold.invoice));
    ASSERT_FALSE(invoice.isNull()) << ui.messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(invoice->isEnabled());
    EXPECT_EQ(text(invoice, "txtInvoiceNo").toLongLong(), sold.invoice);

    rightsElsewhere(QStringLiteral("CARL"), held + int(Right::Reports));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(invoice.isNull());
    EXPECT_TRUE(invoice->isEnabled()) << "a right given disables nothing";

    rightsElsewhere(QStringLiteral("CARL"), held + int(Right::Reports) - int(GetParam().right));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(invoice.isNull());
    EXPECT_FALSE(invoice->isEnabled());
    keptPictures::keep(invoice, QStringLiteral("invoice-from-%1-right-taken-away").arg(QLatin1String(GetParam().name)));
}

INSTANTIATE_TEST_SUITE_P(
    Roads, InvoiceOpenedWithoutTheInvoicesRight,
    ::testing::Values(
        InvoiceRoad{"CustomersCard", Right::Customer,
                    [](InvoiceOpenedWithoutTheInvoicesRight& f, qint64 invoice) -> QWidget* {
                        f.toolbar(QStringLiteral("Customer"));
                        QWidget* customers = f.windows().find(kContactListName);
                        if (!customers)
                            return nullptr;
                        f.doubleClickRow(child<DataGrid>(customers, "contactsGrd"), 0, QStringLiteral("OBRIEN"));
                        QWidget* card = f.windows().find(kContactCardName);
                        if (!card)
                            return nullptr;
                        f.choose(card, "cmbInvoices", QString::number(invoice));
                        f.click(card, "cbtInvoice");
                        return f.windows().find(kInvoiceWindowName);
                    }},
        // The unit card of the unit sold, looked up by the toolbar's Item Check: its Goods Out shows
        // where the unit went, and the invoice is opened from there.
        InvoiceRoad{"ItemChecksGoodsOut", Right::ItemCheck,
                    [](InvoiceOpenedWithoutTheInvoicesRight& f, qint64) -> QWidget* {
                        f.ui.answerInput(QStringLiteral("LAP-0001"));
                        f.toolbar(QStringLiteral("Item Check"));
                        QWidget* card = f.windows().find(kUnitCardName);
                        if (!card)
                            return nullptr;
                        f.click(card, "cbtDespatch");
                        QWidget* details = f.windows().find(kDespatchDetailsName);
                        if (!details)
                            return nullptr;
                        f.click(details, "cbtInvoice");
                        return f.windows().find(kInvoiceWindowName);
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
