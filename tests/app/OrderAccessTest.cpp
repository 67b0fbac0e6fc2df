// An order is opened, and has stock put on it, only by a user the order list lets open it: the
// list's double-click and the despatch details' Sales Order (a typed order number) apply the same
// rule before anything loads, and every window that puts stock on the open order meets the owner
// rule in the work it does, whoever gave the order away meanwhile.
#include "Person.h"
#include "support/AppFixture.h"

#include "app/Registration.h"
#include "core/db/OrderHold.h"
#include "fulfilment/windows/DespatchWindows.h"
#include "goodsin/windows/GoodsInWindows.h"
#include "sales/rules/CardVault.h"
#include "sales/windows/SalesOrderWindow.h"
#include "sales/windows/SalesWindows.h"
#include "stock/rules/StockLine.h"
#include "stock/windows/StockWindows.h"
#include "stock/windows/UnitListWindow.h"
#include "support/Child.h"
#include "support/LocaleText.h"
#include "ui/RowSetModel.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QPlainTextEdit>
#include <QTest>

#include <functional>
#include <optional>
#include <ostream>

namespace {

// MANAGER's order for OBRIEN, paid by card 4929 1234 5678 9012, the program's windows on it, a
// laptop LAP-0001 (249.99) in stock, cables counted by quantity and a bundle of two cables.
class OrderAccess : public AppFixture {
protected:
    // Row ids filled in by SetUp: laptops and cables are stock lines, and order is the sales order
    // whose number the tests look up, type and count items by.
    qint64 laptops = 0, cables = 0, order = 0;

    // The order of steps matters: the base fixture comes first, the stock ids are needed by the
    // unit and bundle rows, and the vault must be open before the order row can hold a sealed card
    // number.
    void SetUp() override
    {
        AppFixture::SetUp();
        ctx.session = person("MANAGER", true);
        cache.taxCodeList = {{QVariant("T1"), QVariant("20")}};
        cache.defaultTaxCode = "T1";
        cache.paymentTypeList = {"CASH", "CREDIT CARD"};
        cache.currencyList = {"GBP"};
        rows.setting("Tax_Code", "T1", "20");
        rows.contact("OBRIEN", "Customer", {{"Account_Name", "O'BRIEN LTD"}});
        // Called once the OBRIEN row is in the table, so that contacts loaded from it can include
        // the order's customer.
        cache.getContacts();
        // The quantity of 1 matches the single unit added next. A refused attempt must leave it at
        // 1.
        laptops = rows.stockLine({{"Sales_Price", "249.99"}, {"Quantity_available", 1}});
        rows.unit(laptops, {{"Barcode_No", "LAP-0001"}, {"Sales_Price", "249.99"}});
        cables = rows.stockLine({{"Category", "CABLES"}, {"Manufacturer", "BELKIN"}, {"Model_Name", "H2"},
                                 {"Multi_Item", "TRUE"}, {"Quantity_available", 25}, {"Sales_Price", "9.99"}});
        rows.stockLine({{"Category", "Bundle"}, {"Bundle_No", 3}, {"Sales_Price", "30.00"}});
        // The bundle is tied together by values: DataName ends in the Bundle_No 3, DataValue is
        // the id of the cables line, and Misc holds the item's name, a tab and the quantity 2.
        rows.insert("bundle", {{"DataName", "Bundle3"}, {"DataValue", QString::number(cables)}, {"Misc", "BELKIN H2\t2"}});
        // The key file sits under the fixture's own roaming path. The assertion ends SetUp before
        // vault is dereferenced if opening failed.
        auto vault = sales::CardVault::open(t.db(), sales::CardVault::keyFilePath(ctx.paths.roaming));
        ASSERT_TRUE(vault.ok()) << vault.error().description.toStdString();
        // Sales_Person decides who owns the order. The card is stored sealed, so seeing its
        // sixteen digits in the window proves that it was loaded and unsealed.
        order = rows.insert("sales_order", {{"Sales_Person", "MANAGER"}, {"Status", "Pending"},
                                            {"Customer_No", "OBRIEN"}, {"Tax_Code", "T1"}, {"CarrTax_Code", "T1"},
                                            {"Payment_Type", "CREDIT CARD"}, {"Card_Type", "VISA"},
                                            {"Card_Details", vault->seal(QStringLiteral("4929123456789012"))}});
        registerAllWindows(ctx);
    }
    void TearDown() override
    {
        // Unloaded windows may only be queued for deletion. No event loop runs here to deliver
        // those deletions, so they are sent by hand while the fixture's members still exist.
        windows.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Sends a real mouse press and release, so a disabled button does not react as it would to a
    // direct call of its slot. If no button is found, nothing is pressed and the caller's later
    // checks have to show it.
    static void click(QWidget* w, const char* name)
    {
        if (auto* b = child<QPushButton>(w, name))
            QTest::mouseClick(b, Qt::LeftButton);
    }
    SalesOrderWindow* orderWindow() { return windows.find<SalesOrderWindow>(kSalesOrderName); }
    // The card number as the open order's card boxes show it.
    QString cardShown()
    {
        // Joins the boxes txtCardNo_0 to txtCardNo_4 in index order. A missing window or box adds
        // nothing, so an empty result covers both an order window that is not loaded and one whose
        // card boxes are blank.
        QString number;
        for (int i = 0; i < 5; ++i)
            if (auto* box = orderWindow() ? orderWindow()->findChild<QLineEdit*>(QStringLiteral("txtCardNo_%1").arg(i)) : nullptr)
                number += box->text();
        return number;
    }
    qint64 itemsOnTheOrder()
    {
        // A failed or empty query gives -1, which satisfies neither the check for 0 items nor the
        // check for more than 0, so a database error cannot pass for a result.
        auto r = t->selectRaw("SELECT COUNT(*) FROM stock_items WHERE Sales_Order_No = ?", {order});
        return r && !r->isEmpty() ? r->rows[0][0].toLongLong() : -1;
    }
};

// ---------------------------------------------------------------- the roads that open an order

enum class OpenRoad { OrderList, DespatchDetails };

// One user and the expected outcome. An empty answer means both that no reply is queued and that
// no question may be asked.
struct Opener {
    const char* name;
    bool admin;
    std::optional<ui::Answer> answer;  // to the administrator's question
    bool opens;
};

// GoogleTest finds PrintTo by argument-dependent lookup, so these stay in the same namespace as
// their types and give readable parameters in failure output.
void PrintTo(OpenRoad road, std::ostream* os) { *os << (road == OpenRoad::OrderList ? "OrderList" : "DespatchDetails"); }
void PrintTo(const Opener& who, std::ostream* os) { *os << who.name; }

// The four cases: a plain user who is not the sales person, an administrator answering No, the
// same one answering Yes, and the sales person, who is let in without a question.
const Opener kBob{"BOB", false, std::nullopt, false};
const Opener kAdminNo{"ANNA", true, ui::Answer::No, false};
const Opener kAdminYes{"ANNA", true, ui::Answer::Yes, true};
const Opener kOwner{"MANAGER", false, std::nullopt, true};

class OpeningAnOrder : public OrderAccess,
                       public ::testing::WithParamInterface<std::tuple<OpenRoad, Opener>> {
protected:
    // Takes one road up to the point where the order would open and leaves the outcome to the
    // test. A failed assertion here returns from this function only.
    void openBy(OpenRoad road)
    {
        if (road == OpenRoad::OrderList) {
            navigator.openSalesOrders();
            SalesOrderWindow* w = orderWindow();
            ASSERT_NE(w, nullptr);
            // The list is refreshed before its rows are searched for the order.
            click(w, "cbtRefresh");
            auto* grid = child<DataGrid>(w, "SalesOrderGrd");
            // The row is found by order number, so the list's sorting does not matter. It stays -1
            // if the order is not listed, which the assertion below catches.
            int row = -1;
            for (int r = 0; r < grid->rows()->rowCount(); ++r)
                if (grid->rows()->value(r, QStringLiteral("Sales_Order_No")).toLongLong() == order)
                    row = r;
            ASSERT_GE(row, 0);
            // The signal is emitted directly, which avoids having to work out where the row is on
            // screen.
            emit grid->rowDoubleClicked(row);
            return;
        }
        // The unit card's Goods Out opens the window; the order number is typed over what it shows.
        navigator.showDespatchDetails({}, Right::Stock);
        QWidget* d = windows.find(kDespatchDetailsName);
        ASSERT_NE(d, nullptr);
        auto* box = child<QLineEdit>(d, "txtSalesOrderNo");
        // Without clearing, the typed digits would join the number already shown: 12 in the box
        // and order 5 would make 125.
        box->clear();
        // Key events are used because setText does not emit textEdited, while typing does.
        QTest::keyClicks(box, QString::number(order));
        click(d, "cbtSalesOrder");
    }
};

TEST_P(OpeningAnOrder, OpensOnlyForTheSalesPersonOrAnAdministratorWhoSaysSo)
{
    const auto [road, who] = GetParam();
    // SetUp registered the windows under MANAGER. Changing the session here means the access rule
    // has to look at the user of the moment.
    ctx.session = person(who.name, who.admin);
    if (who.answer)
        ui.answer(*who.answer);
    // The reply is queued before this call because the question is asked while the order is being
    // opened.
    openBy(road);

    if (who.opens) {
        ASSERT_NE(orderWindow(), nullptr);
        EXPECT_EQ(orderWindow()->currentSONum(), order);
        EXPECT_EQ(cardShown(), "4929123456789012");
    } else {
        // The order list is part of the sales order window, so on that road the window is loaded
        // even after a refusal. What must hold on both roads is that no order is current and no
        // card digits show.
        EXPECT_EQ(ctx.pick.currentSONum, 0);
        EXPECT_EQ(cardShown(), "");
        // From the despatch details nothing opens at all.
        if (road == OpenRoad::DespatchDetails) {
            EXPECT_FALSE(windows.isLoaded(kSalesOrderName));
        }
    }
    // Builds the complete list of expected messages: the refusal for BOB, the question for ANNA
    // whichever way she answers, and none for MANAGER. Comparing whole lists also catches an extra
    // or repeated message.
    QStringList said;
    if (!who.admin && !who.opens)
        said << "You do not have access to this order\r\nOnly user MANAGER or an Admin user can open this Order";
    if (who.answer)
        said << "This order is still in progress. Do you wish to continue?";
    EXPECT_EQ(ui.messages(), said);
    if (!said.isEmpty()) {
        ASSERT_NE(ui.lastMessage(), nullptr);
        EXPECT_EQ(ui.lastMessage()->title, who.admin ? "Confirm" : "Invalid Request");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Roads, OpeningAnOrder,
    ::testing::Combine(::testing::Values(OpenRoad::OrderList, OpenRoad::DespatchDetails),
                       ::testing::Values(kBob, kAdminNo, kAdminYes, kOwner)),
    [](const auto& info) {
        // ANNA appears twice, so the answer is added to keep test names unique, as in
        // OrderList_ANNA_No and OrderList_ANNA_Yes. Two roads and four users make eight tests.
        const Opener& who = std::get<1>(info.param);
        std::string name = std::get<0>(info.param) == OpenRoad::OrderList ? "OrderList_" : "DespatchDetails_";
        name += who.name;
        if (who.answer)
            name += *who.answer == ui::Answer::Yes ? "_Yes" : "_No";
        return name;
    });

// ---------------------------------------------------------------- the roads that put stock on it

enum class PutRoad { UnitListAddToSalesOrder, UnitCardAddToOrder, ScanItemThenTheUnitCard, StockLineAddToOrder,
                     BundleAddToOrder, NewItemBookedInForTheOrder };
const char* nameOf(PutRoad road)
{
    // There is no default label, so a compiler can warn when a new road lacks a name. The text is
    // used for failure output and for test names.
    switch (road) {
    case PutRoad::UnitListAddToSalesOrder: return "UnitListAddToSalesOrder";
    case PutRoad::UnitCardAddToOrder: return "UnitCardAddToOrder";
    case PutRoad::ScanItemThenTheUnitCard: return "ScanItemThenTheUnitCard";
    case PutRoad::StockLineAddToOrder: return "StockLineAddToOrder";
    case PutRoad::BundleAddToOrder: return "BundleAddToOrder";
    case PutRoad::NewItemBookedInForTheOrder: return "NewItemBookedInForTheOrder";
    }
    return "";
}

// Who puts the stock on: BOB opened the order while it was his, and an administrator has given it
// to MANAGER since; MANAGER owns it; ANNA, an administrator, opened it after the question.
struct Putter {
    const char* name;
    bool admin;
    // True for BOB alone: by the time stock is put on, he is neither the order's sales person nor
    // an administrator.
    bool refused;
};

void PrintTo(PutRoad road, std::ostream* os) { *os << nameOf(road); }
void PrintTo(const Putter& who, std::ostream* os) { *os << who.name; }

class PuttingStockOnAnOrder : public OrderAccess,
                              public ::testing::WithParamInterface<std::tuple<PutRoad, Putter>> {
protected:
    void SetUp() override
    {
        OrderAccess::SetUp();
        // These rows supply the category, condition, grade and purchase order 31 that the
        // booking-in road enters. The category cache is loaded after them.
        for (const char* c : {"LAPTOP", "CABLES", "Bundle"})
            rows.category(c);
        rows.insert("condition", {{"condition", "GOOD"}});
        rows.insert("grade", {{"grade", "A"}});
        rows.insert("purchase_order", {{"PO_No", 31}, {"Supplier_No", "SUP31"}});
        cache.getStockCategories();
    }

    // The unit card of LAP-0001 (opened by its look-up), its Add to Order pressed.
    void addFromTheUnitCard()
    {
        // The card is looked up, not opened, so the calling road must have opened it first.
        QWidget* card = windows.find(kUnitCardName);
        ASSERT_NE(card, nullptr);
        click(card, "cbtAddOrder");
    }
    void put(PutRoad road)
    {
        // Each road works its own window up to the step that adds stock. Nothing is returned: the
        // test judges the outcome by the messages and the stored rows.
        switch (road) {
        case PutRoad::UnitListAddToSalesOrder: {
            auto line = stock::loadLine(t.db(), laptops);
            // Two layers are checked: ok() for the load itself and has_value() for a line having
            // been found. The double dereference below relies on both.
            ASSERT_TRUE(line.ok() && line->has_value());
            auto* list = windows.window<UnitListWindow>(kUnitListName);
            ASSERT_NE(list, nullptr);
            ASSERT_TRUE(list->openLine(**line, Right::Stock).ok());
            windows.open(kUnitListName);
            // The laptop line has one unit, so row 0 is LAP-0001. It must be selected before the
            // menu action runs.
            child<DataGrid>(list, "ItemListGrd")->selectRowIndex(0);
            // Triggering the action directly avoids popping up the menu, which would wait for
            // input.
            child<QAction>(child<QMenu>(list, "mnuAddStock"), "mnuAdd")->trigger();
            return;
        }
        case PutRoad::UnitCardAddToOrder:
            ASSERT_TRUE(navigator.openUnitCard(QStringLiteral("LAP-0001"), false, Right::Stock).ok());
            addFromTheUnitCard();
            return;
        case PutRoad::ScanItemThenTheUnitCard:
            // Queued before the click because the scan asks for its barcode while the click is
            // being handled.
            ui.answerInput(QStringLiteral("LAP-0001"));
            click(orderWindow(), "cbtScan");
            addFromTheUnitCard();
            return;
        case PutRoad::StockLineAddToOrder: {
            navigator.openStockLine(cables, Right::Stock);
            QWidget* w = windows.find(kStockLineWindowName);
            ASSERT_NE(w, nullptr);
            // Two of the 25 cables are asked for, so stock is ample and a refusal cannot be put
            // down to a shortage.
            child<QLineEdit>(w, "txtOrderQty")->setText(QStringLiteral("2"));
            click(w, "cbtOrderAdd");
            return;
        }
        case PutRoad::BundleAddToOrder: {
            // Bundle 3 is the one set up in OrderAccess, holding two cables.
            navigator.showBundle(3, Right::Stock);
            QWidget* w = windows.find(kBundleWindowName);
            ASSERT_NE(w, nullptr);
            click(w, "CmdAdd2Order");
            return;
        }
        case PutRoad::NewItemBookedInForTheOrder: {
            navigator.bookIn(ui::Navigator::BookIn::SingleItem, Right::BookingIn);
            QWidget* w = windows.find(kBookInWindowName);
            ASSERT_NE(w, nullptr);
            child<QComboBox>(w, "categoryCbo")->setEditText(QStringLiteral("LAPTOP"));
            child<QComboBox>(w, "manufacturerTxt")->setEditText(QStringLiteral("DELL"));
            child<QComboBox>(w, "modelTxt")->setEditText(QStringLiteral("E6410"));
            child<QPlainTextEdit>(w, "specTxt")->setPlainText(QStringLiteral("I5, 4GB"));
            child<QLineEdit>(w, "poNumTxt")->setText(QStringLiteral("31"));
            // Prices go through inLocale because the decimal mark depends on the locale; the
            // purchase order number has none and is entered as it is.
            child<QLineEdit>(w, "costTxt")->setText(inLocale("120.50"));
            child<QLineEdit>(w, "sellTxt")->setText(inLocale("249.99"));
            child<QLineEdit>(w, "serialTxt")->setText(QStringLiteral("SN-77"));
            child<QLineEdit>(w, "locationTxt")->setText(QStringLiteral("SHELF 2"));
            child<QComboBox>(w, "gradeCbo")->setEditText(QStringLiteral("A"));
            child<QComboBox>(w, "conditionCbo")->setEditText(QStringLiteral("GOOD"));
            // Serial and barcode differ from the unit already in stock, so this is a new item and
            // not a second LAP-0001.
            child<QLineEdit>(w, "barcodeTxt")->setText(QStringLiteral("LAP-0077"));
            click(w, "finCbt");
            return;
        }
        }
    }
};

TEST_P(PuttingStockOnAnOrder, IsRefusedToAUserWhoMayNotChangeTheOrder)
{
    const auto& [road, who] = GetParam();
    // The order is opened by its user (BOB while it was his) and its Add Item pressed.
    const bool bob = QLatin1String(who.name) == QLatin1String("BOB");
    // BOB is made the owner before the order is opened, so that he gets in by the ordinary rule
    // and the refusal can only come later, from the work of adding stock.
    if (bob)
        rows.update("sales_order", "Sales_Order_No", order, {{"Sales_Person", "BOB"}});
    ctx.session = person(who.name, who.admin);
    if (who.admin)
        ui.answer(ui::Answer::Yes);
    navigator.showSalesOrder(order);
    // The roads below act on the order that is open, so the test stops here unless opening and Add
    // Item have both taken effect.
    ASSERT_EQ(ctx.pick.currentSONum, order);
    click(orderWindow(), "addItemCbt");
    ASSERT_TRUE(ctx.pick.singleItemMode);
    // An administrator's Save on another workstation gives BOB's order to MANAGER.
    if (bob)
        rows.update("sales_order", "Sales_Order_No", order, {{"Sales_Person", "MANAGER"}});
    // Drops what was said while opening, such as ANNA's question, so the checks below see only
    // messages from putting stock on.
    ui.clear();

    put(road);
    // Lets windows that closed themselves during the road be deleted before the results are read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    if (who.refused) {
        // A refusal must be told to the user and leave no trace: no item on the order, 25 cables
        // and 1 laptop still available, and no laptop allocated. Both stock lines are checked
        // whichever road was taken.
        EXPECT_TRUE(ui.saw(orders::kOwnerMessage)) << ui.messages().join(" | ").toStdString();
        EXPECT_EQ(itemsOnTheOrder(), 0);
        EXPECT_EQ(rows.valueOf("stock_batch", "Batch_Code", cables, "Quantity_available").toLongLong(), 25);
        EXPECT_EQ(rows.valueOf("stock_batch", "Batch_Code", laptops, "Quantity_available").toLongLong(), 1);
        EXPECT_EQ(rows.valueOf("stock_batch", "Batch_Code", laptops, "Allocated").toLongLong(), 0);
    } else {
        EXPECT_FALSE(ui.saw(orders::kOwnerMessage)) << ui.messages().join(" | ").toStdString();
        // Roads add different amounts, so the check asks for at least one item and not an exact
        // count.
        EXPECT_GT(itemsOnTheOrder(), 0) << ui.messages().join(" | ").toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Roads, PuttingStockOnAnOrder,
    ::testing::Combine(::testing::Values(PutRoad::UnitListAddToSalesOrder, PutRoad::UnitCardAddToOrder,
                                         PutRoad::ScanItemThenTheUnitCard, PutRoad::StockLineAddToOrder,
                                         PutRoad::BundleAddToOrder, PutRoad::NewItemBookedInForTheOrder),
                       ::testing::Values(Putter{"BOB", false, true}, Putter{"MANAGER", false, false},
                                         Putter{"ANNA", true, false})),
    [](const auto& info) {
        // Joins road and user, as in BundleAddToOrder_BOB. Six roads and three users make eighteen
        // tests with distinct names.
        return std::string(nameOf(std::get<0>(info.param))) + "_" + std::get<1>(info.param).name;
    });

}  // namespace
