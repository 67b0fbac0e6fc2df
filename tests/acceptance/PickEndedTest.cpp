// Stock put on a sales order from the windows opened while the order picked stock: the cables'
// stock-line window, a laptop's unit card, the laptops' unit list and the bundle window. Once the
// pick has ended (the order saved; its window closed and the order opened again from the list;
// the Sales right taken away on another workstation and given back; the order saved and a new one
// taken in the same window; or, unsaved, another order loaded into its window by New Order, from
// the order list or from a unit's despatch details), whatever they still offer puts nothing on
// any order and the user is told why. Add Item on the order the window shows picks for it, and the
// windows left open then add to that order.
#include "RoadFixture.h"

#include "fulfilment/windows/DespatchWindows.h"
#include "goodsin/windows/GoodsInWindows.h"
#include "sales/windows/SalesWindows.h"
#include "support/KeptPictures.h"
#include "stock/windows/StockWindows.h"
#include "ui/RowSetModel.h"
#include "ui/SalesPick.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kEveryRight = 4095;

enum class Ending {
    Saved,
    ClosedAndOpenedAgain,
    SalesTakenAwayAndGivenBack,
    SavedAndANewOrderTaken,
    ANewOrderTaken,
    AnotherOrderOpenedFromTheList,
    AnotherOrderOpenedFromADespatch,
};

struct PickEnding {
    const char* name;
    Ending ending;
};

class PickEnded : public RoadFixture, public ::testing::WithParamInterface<PickEnding> {
protected:
    // Whether the case loads an order taken before the one that picks.
    static bool loadsAnEarlierOrder()
    {
        return GetParam().ending == Ending::AnotherOrderOpenedFromTheList
               || GetParam().ending == Ending::AnotherOrderOpenedFromADespatch;
    }
    qint64 itemsOn(qint64 order) { return number("SELECT COUNT(*) FROM stock_items WHERE Sales_Order_No = ?", {order}); }
    qint64 available(qint64 line)
    {
        return number("SELECT Quantity_available FROM stock_batch WHERE Batch_Code = ?", {line});
    }
    // A window opened from the stock window's row of `line` in `category`.
    QWidget* openRow(QWidget* stock, const QString& category, qint64 line, const QString& name)
    {
        showCategory(stock, category);
        doubleClickRow(child<DataGrid>(stock, "batchGrid"), 0, QString::number(line));
        QWidget* w = windows().find(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    // The order opened again from the order window's list.
    QWidget* openFromTheList(qint64 order)
    {
        toolbar(QStringLiteral("Sales"));
        QWidget* w = windows().find(kSalesOrderName);
        EXPECT_NE(w, nullptr);
        if (!w)
            return nullptr;
        doubleClickRow(child<DataGrid>(w, "SalesOrderGrd"), 0, QString::number(order));
        EXPECT_EQ(text(w, "txtSalesOrderNo").toLongLong(), order);
        return w;
    }
    void save(QWidget* order)
    {
        choose(order, "cboPaymentType", QStringLiteral("Account"));
        ui.clear();
        click(order, "cbtSave");
        EXPECT_EQ(ui.messages(), QStringList{"Sales Order saved"});
    }
    // The order typed into the despatch details the unit card's Goods Out shows, and opened from
    // there; the order window.
    QWidget* openFromADespatch(QWidget* card, qint64 order)
    {
        click(card, "cbtDespatch");
        QWidget* details = windows().find(kDespatchDetailsName);
        EXPECT_NE(details, nullptr);
        if (!details)
            return nullptr;
        auto* box = child<QLineEdit>(details, "txtSalesOrderNo");
        box->clear();
        QTest::keyClicks(box, QString::number(order));
        click(details, "cbtSalesOrder");
        QWidget* w = windows().find(kSalesOrderName);
        EXPECT_NE(w, nullptr);
        if (w) {
            EXPECT_EQ(text(w, "txtSalesOrderNo").toLongLong(), order);
        }
        return w;
    }
    // The pick ended as the case says; the order window open afterwards.
    QWidget* endThePick(QWidget* order, qint64 orderNo, qint64 earlier, QWidget* card)
    {
        switch (GetParam().ending) {
        case Ending::Saved: save(order); return order;
        case Ending::ClosedAndOpenedAgain:
            order->close();
            return openFromTheList(orderNo);
        case Ending::SalesTakenAwayAndGivenBack:
            rightsElsewhere(QStringLiteral("CLERK"), kEveryRight - int(Right::Sales));
            EXPECT_FALSE(order->isEnabled());
            rightsElsewhere(QStringLiteral("CLERK"), kEveryRight);
            EXPECT_TRUE(order->isEnabled());
            return order;
        case Ending::SavedAndANewOrderTaken: save(order); return newOrder();
        case Ending::ANewOrderTaken: return newOrder();
        case Ending::AnotherOrderOpenedFromTheList: return openFromTheList(earlier);
        case Ending::AnotherOrderOpenedFromADespatch: return openFromADespatch(card, earlier);
        }
        return nullptr;
    }
    // A button pressed: what the user was told.
    QStringList press(QWidget* w, const char* button)
    {
        EXPECT_TRUE(child<QPushButton>(w, button)->isVisible()) << button;
        ui.clear();
        click(w, button);
        return ui.messages();
    }
};

TEST_P(PickEnded, TheWindowsOpenedWhileItPickedPutNothingOnAnOrderAndSayWhy)
{
    const Stocked stock = stockUp(2);
    const Bundle bundle = makeCableSet(stock.cables);
    logInAs(QStringLiteral("CLERK"), kEveryRight);
    ASSERT_FALSE(HasFatalFailure());
    // An order taken earlier and left pending with nothing on it, for the cases that load it.
    qint64 earlier = 0;
    if (loadsAnEarlierOrder()) {
        QWidget* w = newOrder();
        ASSERT_NE(w, nullptr);
        earlier = text(w, "txtSalesOrderNo").toLongLong();
    }

    // The order picks: the windows it opens offer Add to Order.
    QWidget* order = newOrder();
    ASSERT_NE(order, nullptr);
    const qint64 first = text(order, "txtSalesOrderNo").toLongLong();
    QWidget* stockWindow = addItem(order);
    ASSERT_NE(stockWindow, nullptr);
    QWidget* line = openRow(stockWindow, QStringLiteral("CABLES"), stock.cables, kStockLineWindowName);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->windowTitle(), "Stock Entry");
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

    order = endThePick(order, first, earlier, card);
    ASSERT_NE(order, nullptr);
    const qint64 open = text(order, "txtSalesOrderNo").toLongLong();
    switch (GetParam().ending) {
    case Ending::SavedAndANewOrderTaken:
    case Ending::ANewOrderTaken: EXPECT_EQ(open, first + 1); break;
    case Ending::AnotherOrderOpenedFromTheList:
    case Ending::AnotherOrderOpenedFromADespatch: EXPECT_EQ(open, earlier); break;
    default: EXPECT_EQ(open, first);
    }
    const QString before = writtenRows();

    const QStringList told{ui::pickEndedMessage()};
    EXPECT_EQ(press(line, "cbtOrderAdd"), told);
    keptPictures::keep(line, QStringLiteral("PickEnded_StockLine_%1").arg(QLatin1String(GetParam().name)));
    EXPECT_EQ(press(card, "cbtAddOrder"), told);
    EXPECT_EQ(press(bundleWindow, "CmdAdd2Order"), told);
    ui.clear();
    child<QAction>(list, "mnuAdd")->trigger();
    EXPECT_EQ(ui.messages(), told);
    EXPECT_EQ(writtenRows(), before);
    EXPECT_EQ(itemsOn(first), 0);
    EXPECT_EQ(itemsOn(open), 0);
    EXPECT_TRUE(windows().isLoaded(kStockLineWindowName));

    // Add Item on the order the window shows picks for it: the quantity still typed goes onto it,
    // and so does what the other windows still offer.
    click(order, "addItemCbt");
    ASSERT_TRUE(ctx().pick.singleItemMode);
    EXPECT_EQ(press(line, "cbtOrderAdd"), QStringList());
    EXPECT_EQ(itemsOn(open), 1);
    EXPECT_EQ(available(stock.cables), 23);
    EXPECT_EQ(press(card, "cbtAddOrder"), QStringList{"Unit added successfully"});
    EXPECT_EQ(press(bundleWindow, "CmdAdd2Order"), QStringList());
    ASSERT_GE(selectUnit(list, QStringLiteral("LAP-0002")), 0);
    ui.clear();
    child<QAction>(list, "mnuAdd")->trigger();
    EXPECT_EQ(ui.messages(), QStringList());
    EXPECT_EQ(number("SELECT COUNT(*) FROM stock_items WHERE Sales_Order_No = ? AND Barcode_No IN ('LAP-0001', 'LAP-0002')",
                     {open}),
              2);
    EXPECT_EQ(itemsOn(open), 5);
    for (const qint64 other : {first, earlier}) {
        if (other != open) {
            EXPECT_EQ(itemsOn(other), 0) << other;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Endings, PickEnded,
    ::testing::Values(PickEnding{"OrderSaved", Ending::Saved},
                      PickEnding{"OrderClosedAndOpenedAgainFromTheList", Ending::ClosedAndOpenedAgain},
                      PickEnding{"SalesRightTakenAwayElsewhereAndGivenBack", Ending::SalesTakenAwayAndGivenBack},
                      PickEnding{"OrderSavedAndANewOneTakenInTheSameWindow", Ending::SavedAndANewOrderTaken},
                      PickEnding{"ANewOrderTakenInTheSameWindowUnsaved", Ending::ANewOrderTaken},
                      PickEnding{"AnEarlierOrderOpenedFromTheListUnsaved", Ending::AnotherOrderOpenedFromTheList},
                      PickEnding{"AnEarlierOrderOpenedFromADespatchUnsaved", Ending::AnotherOrderOpenedFromADespatch}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
