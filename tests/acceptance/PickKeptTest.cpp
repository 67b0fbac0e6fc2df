// An order that picks stock goes on picking when its window refuses to show another order: one
// deleted on another workstation and double-clicked in a list that still shows it, or opened from
// a despatch by its number, or New Order refused for want of a default VAT code. The user is told why, the window still shows the
// picking order, and what the windows opened for the pick offer goes onto that order.
#include "RoadFixture.h"

#include "core/SettingsTypes.h"
#include "fulfilment/windows/DespatchWindows.h"
#include "goodsin/windows/GoodsInWindows.h"
#include "sales/rules/SalesOrders.h"
#include "sales/windows/SalesWindows.h"
#include "stock/windows/StockWindows.h"
#include "support/ListRead.h"
#include "support/OtherWorkstation.h"
#include "support/ServerWait.h"
#include "ui/RowSetModel.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kEveryRight = 4095;

enum class Refusal {
    AnOrderDeletedElsewhereOpenedFromTheList,
    AnOrderDeletedElsewhereOpenedFromADespatch,
    NewOrderWithoutADefaultTaxCode
};

struct PickRefusal {
    const char* name;
    Refusal refusal;
    const char* told;
};

void PrintTo(const PickRefusal& r, std::ostream* os) { *os << r.name; }

class PickKept : public RoadFixture, public ::testing::WithParamInterface<PickRefusal> {
protected:
    qint64 itemsOn(qint64 order) { return number("SELECT COUNT(*) FROM stock_items WHERE Sales_Order_No = ?", {order}); }
    QWidget* openRow(QWidget* stock, const QString& category, qint64 line, const QString& name)
    {
        showCategory(stock, category);
        doubleClickRow(child<DataGrid>(stock, "batchGrid"), 0, QString::number(line));
        QWidget* w = windows().find(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    QStringList press(QWidget* w, const char* button)
    {
        EXPECT_TRUE(child<QPushButton>(w, button)->isVisible()) << button;
        ui.clear();
        click(w, button);
        return ui.messages();
    }
    std::unique_ptr<Database> anotherWorkstation()
    {
        DbError err;
        auto other = openWaitingForTheServer(db().target(), &err);
        EXPECT_NE(other, nullptr) << err.description.toStdString();
        if (other) {
            EXPECT_TRUE(followWaitingForTheServer(*other).ok());
        }
        return other;
    }

    // Order `gone`, still listed in the order window's list, deleted on another workstation and
    // then double-clicked in the list before this workstation heard of it.
    void openTheDeletedOrder(QWidget* order, qint64 gone)
    {
        toolbar(QStringLiteral("Sales"));
        auto* grid = child<DataGrid>(order, "SalesOrderGrd");
        ASSERT_NE(grid, nullptr);
        untilListed(grid);
        int row = -1;
        for (int r = 0; r < grid->rows()->rowCount(); ++r)
            if (grid->rows()->value(r, QStringLiteral("Sales_Order_No")).toLongLong() == gone)
                row = r;
        ASSERT_GE(row, 0) << gone << " is not listed";
        auto other = anotherWorkstation();
        ASSERT_NE(other, nullptr);
        ASSERT_TRUE(sales::deleteOrder(*other, ctx().session, gone).ok());
        ui.clear();
        doubleClickRowAt(grid, row);
    }
    // Order `gone` deleted on another workstation, then typed into the despatch details the unit
    // card's Goods Out shows, and opened from there.
    void openTheDeletedOrderFromADespatch(QWidget* card, qint64 gone)
    {
        auto other = anotherWorkstation();
        ASSERT_NE(other, nullptr);
        ASSERT_TRUE(sales::deleteOrder(*other, ctx().session, gone).ok());
        click(card, "cbtDespatch");
        QWidget* details = windows().find(kDespatchDetailsName);
        ASSERT_NE(details, nullptr);
        auto* box = child<QLineEdit>(details, "txtSalesOrderNo");
        box->clear();
        QTest::keyClicks(box, QString::number(gone));
        ui.clear();
        click(details, "cbtSalesOrder");
    }
    // The default VAT code taken away on another workstation, and heard here; then New Order.
    void newOrderWithoutADefaultTaxCode(QWidget* order)
    {
        auto other = anotherWorkstation();
        ASSERT_NE(other, nullptr);
        ASSERT_TRUE(other->selectRaw(QStringLiteral("DELETE FROM settings WHERE Type = ?"),
                                     {QString(settingtypes::DefaultTaxCode)})
                        .ok());
        untilHeard(db(), [&] { return ctx().cache->defaultTaxCode.isEmpty(); });
        toolbar(QStringLiteral("Sales"));
        ui.clear();
        click(order, "cbtNewSO");
    }
};

TEST_P(PickKept, TheRefusedOrderLeavesThePickingOrderShownAndThePickGoesOnToIt)
{
    const Stocked stock = stockUp(2);
    const Bundle bundle = makeCableSet(stock.cables);
    logInAs(QStringLiteral("CLERK"), kEveryRight);
    ASSERT_FALSE(HasFatalFailure());
    // An order taken earlier and left pending with nothing on it: the one deleted elsewhere.
    QWidget* w = newOrder();
    ASSERT_NE(w, nullptr);
    const qint64 earlier = text(w, "txtSalesOrderNo").toLongLong();

    // The order picks: the windows it opens offer Add to Order.
    QWidget* order = newOrder();
    ASSERT_NE(order, nullptr);
    const qint64 picking = text(order, "txtSalesOrderNo").toLongLong();
    ASSERT_NE(picking, earlier);
    QWidget* stockWindow = addItem(order);
    ASSERT_NE(stockWindow, nullptr);
    QWidget* line = openRow(stockWindow, QStringLiteral("CABLES"), stock.cables, kStockLineWindowName);
    ASSERT_NE(line, nullptr);
    type(line, "txtOrderQty", QStringLiteral("2"));
    QWidget* bundleWindow = openRow(stockWindow, QStringLiteral("BUNDLE"), bundle.batchCode, kBundleWindowName);
    ASSERT_NE(bundleWindow, nullptr);
    QWidget* list = openRow(stockWindow, QStringLiteral("LAPTOP"), stock.laptops, kUnitListName);
    ASSERT_NE(list, nullptr);
    ASSERT_GE(selectUnit(list, QStringLiteral("LAP-0001")), 0);
    DataGrid* units = child<DataGrid>(list, "ItemListGrd");
    doubleClickRow(units, units->rows()->columnIndex(QStringLiteral("Barcode_No")), QStringLiteral("LAP-0001"));
    QWidget* card = windows().find(kUnitCardName);
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(ctx().pick.singleItemMode);

    switch (GetParam().refusal) {
    case Refusal::AnOrderDeletedElsewhereOpenedFromTheList: openTheDeletedOrder(order, earlier); break;
    case Refusal::AnOrderDeletedElsewhereOpenedFromADespatch: openTheDeletedOrderFromADespatch(card, earlier); break;
    case Refusal::NewOrderWithoutADefaultTaxCode: newOrderWithoutADefaultTaxCode(order); break;
    }
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(ui.messages(), QStringList{QString::fromUtf8(GetParam().told)});

    // The picking order is shown as it was, and still picks.
    EXPECT_EQ(text(order, "txtSalesOrderNo").toLongLong(), picking);
    EXPECT_EQ(text(order, "txtCustomerNo1_0"), "OBRIEN");
    EXPECT_EQ(text(order, "txtSalesPerson"), "CLERK");
    EXPECT_EQ(ctx().pick.currentSONum, picking);
    EXPECT_TRUE(ctx().pick.singleItemMode);

    // What the windows opened for the pick offer goes onto it.
    EXPECT_EQ(press(line, "cbtOrderAdd"), QStringList());
    EXPECT_EQ(itemsOn(picking), 1);
    EXPECT_EQ(press(card, "cbtAddOrder"), QStringList{"Unit added successfully"});
    EXPECT_EQ(press(bundleWindow, "CmdAdd2Order"), QStringList());
    ASSERT_GE(selectUnit(list, QStringLiteral("LAP-0002")), 0);
    ui.clear();
    child<QAction>(list, "mnuAdd")->trigger();
    EXPECT_EQ(ui.messages(), QStringList());
    EXPECT_EQ(number("SELECT COUNT(*) FROM stock_items WHERE Sales_Order_No = ? AND Barcode_No IN ('LAP-0001', 'LAP-0002')",
                     {picking}),
              2);
    EXPECT_EQ(itemsOn(picking), 5);
    EXPECT_EQ(itemsOn(earlier), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, PickKept,
    ::testing::Values(PickRefusal{"AnOrderDeletedElsewhereOpenedFromTheList",
                                  Refusal::AnOrderDeletedElsewhereOpenedFromTheList, "This record does not exist!"},
                      PickRefusal{"AnOrderDeletedElsewhereOpenedFromADespatch",
                                  Refusal::AnOrderDeletedElsewhereOpenedFromADespatch, "This record does not exist!"},
                      PickRefusal{"NewOrderWithoutADefaultTaxCode", Refusal::NewOrderWithoutADefaultTaxCode,
                                  "Tax settings have not been entered. Open the Options menu to complete settings."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
