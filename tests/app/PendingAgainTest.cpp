// The works beside the order window that give a sales order back to 'Pending' or change what a
// pending order is worth: a despatch's Cancel Order after the order's units were re-priced while
// it was away (a unit's card; Options' "Alter Sales Prices %" passes over it), the remainder of a
// part despatch cancelled, a unit booked in for an order whose window has moved on, and a VAT code
// listed again.
// Each stores the order's totals from what it holds in the same work, whoever does it, so the
// order list shows what the order is worth; an order whose totals cannot be worked out (its VAT
// code taken out of the list) keeps those it has and the work goes through all the same.
#include "support/OrderBooks.h"
#include "Person.h"
#include "support/AppFixture.h"

#include "app/Registration.h"
#include "fulfilment/rules/DespatchCompletion.h"
#include "fulfilment/rules/DespatchItems.h"
#include "fulfilment/windows/DespatchItemsWindow.h"
#include "fulfilment/windows/DespatchListWindow.h"
#include "fulfilment/windows/DespatchWindows.h"
#include "goodsin/windows/GoodsInWindows.h"
#include "sales/rules/SalesOrders.h"
#include "sales/windows/SalesWindows.h"
#include "shell/windows/OptionsWindow.h"
#include "shell/windows/ShellWindows.h"
#include "stock/windows/StockWindows.h"
#include "support/BookInSteps.h"
#include "support/Child.h"
#include "support/LocaleText.h"
#include "ui/RowSetModel.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <ostream>
#include <vector>

namespace {

// What is done, in the order of a road's steps, and by whom.
enum class Step {
    HandOver,             // MANAGER hands the order over: one pending despatch of both laptops
    AlterSalesPrices,     // ANNA (administrator): Options, Financial, sale prices +10 %, Apply
    RepriceOnTheCard,     // BOB (Booking In): LAP-0001's unit card, sell price 199.99, Update
    PartDespatch,         // LAP-0002 picked, the despatch completed as a part despatch: LAP-0001 left
    RemainderLookedAt,    // ANNA opens the remainder from the despatch list and closes it
    TaxCodeTakenOut,      // ANNA: Options, Financial, T1 chosen, "-"
    TaxCodeListedAgain,   // ANNA: Options, Financial, the proposed T1 at 15 %, "+"
    CancelOrder,          // DESPATCH (neither the sales person nor an administrator): the order's
                          // pending despatch opened from the despatch list, Cancel Order
    BookInForTheOrder,    // MANAGER: the order window's Single Barcoded Item, the order window
                          // closed, LAP-0009 at 100.00 booked in, Finish
};

struct Road {
    const char* name;
    std::vector<Step> steps;
    const char* totals;     // the order's stored "Net VAT Gross" afterwards; it is 'Pending'
    bool followsItsUnits;   // those are what its units make at 20 %
    QStringList lastTold;   // what the last step told its user
};

void PrintTo(const Road& r, std::ostream* os) { *os << r.name; }

const QString kCancelled = QStringLiteral("This Order has been returned to Sales Pending");

// MANAGER's pending order for OBRIEN on account at T1 (20 %, T0 at 0 % listed before it):
// LAP-0001 and LAP-0002 at 249.99 each, stored at Net 499.98, VAT 100.00, Gross 599.98.
class PendingAgain : public AppFixture, public ::testing::WithParamInterface<Road> {
protected:
    const Session manager = person("MANAGER", false);
    const Session anna = person("ANNA", true);
    qint64 laptops = 0, order = 0, despatchNo = 0;

    void SetUp() override
    {
        AppFixture::SetUp();
        rows.setting("Tax_Code", "T0", "0");
        rows.setting("Tax_Code", "T1", "20");
        rows.setting("Default_Tax_Code", "T1", "T1");
        rows.setting("Payment", "Account");
        cache.taxCodeList = {{QVariant("T0"), QVariant("0")}, {QVariant("T1"), QVariant("20")}};
        cache.defaultTaxCode = "T1";
        cache.paymentTypeList = {"Account"};
        cache.gradeList = QStringList{"A"};
        cache.conditionList = QStringList{"GOOD"};
        rows.category("LAPTOP");
        rows.insert("condition", {{"condition", "GOOD"}});
        rows.insert("grade", {{"grade", "A"}});
        rows.contact("OBRIEN");
        rows.insert("purchase_order", {{"PO_No", 31}, {"Supplier_No", "PARTS"}});
        rows.insert("purchase_order_items", {{"PO_No", 31}, {"Category", "LAPTOP"}, {"Manufacturer", "DELL"},
                                             {"Model_No", "E6410"}, {"Unit_Price", "120"}, {"Specification", "I5"}});
        laptops = rows.stockLine({{"Sales_Price", "249.99"}, {"Quantity_available", 2}});
        for (const char* b : {"LAP-0001", "LAP-0002"})
            rows.unit(laptops, {{"Barcode_No", b}, {"Sales_Price", "249.99"}, {"Unit_Price", "120.00"},
                                {"Supplier_No", "PARTS"}});
        order = orderbooks::newOrder(t.db(), manager);
        orderbooks::allocate(t.db(), manager, order, "LAP-0001");
        orderbooks::allocate(t.db(), manager, order, "LAP-0002");
        orderbooks::storeTotals(t.db(), manager, order);
        ASSERT_EQ(totals(), QStringLiteral("499.98 100.00 599.98"));
        registerAllWindows(ctx);
    }
    void TearDown() override
    {
        windows.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QString totals() { return orderbooks::storedTotals(t.db(), order); }
    QString status()
    {
        auto r = t->selectRaw(QStringLiteral("SELECT Status FROM sales_order WHERE Sales_Order_No = ?"), {order});
        return r && !r->isEmpty() ? r->rows[0][0].toString().trimmed() : QStringLiteral("<gone>");
    }
    qint64 unitId(const char* barcode)
    {
        auto r = t->selectRaw(QStringLiteral("SELECT id FROM stock_items WHERE Barcode_No = ?"), {QLatin1String(barcode)});
        return r && !r->isEmpty() ? r->rows[0][0].toLongLong() : 0;
    }
    // The order's one pending despatch (the remainder, after a part despatch).
    qint64 pendingDespatch()
    {
        auto r = t->selectRaw(QStringLiteral("SELECT Despatch_No FROM despatch WHERE Sales_Order_No = ? "
                                             "AND Status = 'Pending'"),
                              {order});
        return r && !r->isEmpty() ? r->rows[0][0].toLongLong() : 0;
    }

    void take(Step step)
    {
        switch (step) {
        case Step::HandOver: return handOver();
        case Step::AlterSalesPrices:
            return financial([this](QWidget* page) {
                type(page, "txtSalesPercent", QStringLiteral("10"));
                click(page, "cbtFinanceApply");
            });
        case Step::RepriceOnTheCard: return repriceOnTheCard();
        case Step::PartDespatch: return partDespatch();
        case Step::RemainderLookedAt: {
            ctx.session = anna;
            QWidget* items = openDespatch();
            ASSERT_NE(items, nullptr);
            return click(items, "cbtClose");
        }
        case Step::TaxCodeTakenOut:
            return financial([](QWidget* page) {
                auto* codes = child<QListWidget>(page, "lstTaxCode");
                const auto t1 = codes->findItems(QStringLiteral("T1"), Qt::MatchExactly);
                ASSERT_EQ(t1.size(), 1);
                codes->setCurrentItem(t1.first());
                click(page, "cbtRemove");
            });
        case Step::TaxCodeListedAgain:
            return financial([](QWidget* page) {
                ASSERT_EQ(child<QLineEdit>(page, "txtTaxCode")->text(), QStringLiteral("T1"));
                type(page, "txtTaxPercent", QStringLiteral("15"));
                click(page, "cbtTaxAdd");
            });
        case Step::CancelOrder: {
            ctx.session = person("DESPATCH", false);
            QWidget* items = openDespatch();
            ASSERT_NE(items, nullptr);
            return click(items, "cbtCancel");
        }
        case Step::BookInForTheOrder: return bookIn();
        }
    }

    void handOver()
    {
        auto handed = sales::handOver(t.db(), manager, order, orderbooks::onAccount(manager), orderbooks::taxes(),
                                      orderbooks::kOrderTime);
        ASSERT_TRUE(handed.ok()) << handed.error().description.toStdString();
        despatchNo = handed->despatchNo;
    }
    void repriceOnTheCard()
    {
        ctx.session = person("BOB", false);
        ASSERT_TRUE(navigator.openUnitCard(QStringLiteral("LAP-0001"), false, Right::Stock).ok());
        QWidget* card = windows.find(kUnitCardName);
        ASSERT_NE(card, nullptr);
        click(card, "cbtUpdate");  // Unlock
        type(card, "sellTxt", inLocale("199.99"));
        click(card, "cbtUpdate");
    }
    void partDespatch()
    {
        auto picked = despatch::markPicked(t.db(), anna, false, despatchNo, 0, {unitId("LAP-0002")});
        ASSERT_TRUE(picked.ok()) << picked.error().description.toStdString();
        despatch::CompletionRequest req;
        req.despatchNo = despatchNo;
        req.mode = despatch::CompletionMode::PartDespatch;
        req.salesPerson = manager.currentUser;
        req.clock = [] { return orderbooks::kOrderTime; };
        auto done = despatch::completeDespatch(t.db(), anna, req);
        ASSERT_TRUE(done.ok()) << done.error().description.toStdString();
        ASSERT_GT(done->remainderDespatchNo, 0);
    }
    void bookIn()
    {
        ctx.session = manager;
        navigator.showSalesOrder(order);
        ASSERT_EQ(ctx.pick.currentSONum, order);
        ctx.pick.singleItemMode = true;  // New Item, as the order window's menu sets it
        navigator.bookIn(ui::Navigator::BookIn::SingleItem, Right::BookingIn);
        QWidget* w = windows.find(kBookInWindowName);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(windows.unload(windows.find(kSalesOrderName)));
        ASSERT_EQ(ctx.pick.currentSONum, 0);
        choosePurchaseOrder(w, QStringLiteral("31"));
        fillBookedUnit(w, QStringLiteral("SN-9"));
        type(w, "sellTxt", inLocale("100.00"));
        ui.clear();  // what opening the windows told
        ui.answerInput(QStringLiteral("LAP-0009"));
        click(w, "finCbt");
    }

    // ANNA on the Financial page of Options.
    template <class Work>
    void financial(Work work)
    {
        ctx.session = anna;
        navigator.openOptions();
        auto* options = windows.find<OptionsWindow>(kOptionsName);
        ASSERT_NE(options, nullptr);
        options->ClickToolbar(3);
        work(options);
    }
    // The order's pending despatch opened from the despatch list, as a double-click opens it.
    QWidget* openDespatch()
    {
        auto* list = qobject_cast<DespatchListWindow*>(windows.open(kDespatchListName));
        if (!list)
            return nullptr;
        list->selectTab(0);
        DataGrid* grid = child<DataGrid>(list, "DespatchListGrd");
        const qint64 wanted = pendingDespatch();
        for (int r = 0; r < grid->rows()->rowCount(); ++r)
            if (grid->rows()->value(r, "Despatch_No").toLongLong() == wanted)
                list->openRow(r);
        return windows.find<DespatchItemsWindow>(kDespatchItemsName);
    }

    static void click(QWidget* w, const char* name)
    {
        if (auto* b = child<QPushButton>(w, name))
            QTest::mouseClick(b, Qt::LeftButton);
    }
    static void type(QWidget* w, const char* name, const QString& text)
    {
        auto* e = child<QLineEdit>(w, name);
        ASSERT_NE(e, nullptr);
        e->clear();
        QTest::keyClicks(e, text);
    }
};

TEST_P(PendingAgain, StoresWhatTheOrdersUnitsMakeWhoeverWorks)
{
    const Road& road = GetParam();
    for (Step step : road.steps) {
        ui.clear();
        take(step);
        ASSERT_FALSE(HasFatalFailure());
    }
    EXPECT_EQ(ui.messages(), road.lastTold);
    EXPECT_EQ(status(), QStringLiteral("Pending"));
    EXPECT_EQ(totals(), QString::fromLatin1(road.totals));
    if (road.followsItsUnits) {
        EXPECT_EQ(totals(), orderbooks::totalsOfItsUnits(t.db(), order));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Roads, PendingAgain,
    ::testing::Values(
        // Given back as it was handed over: the guard, the same before and after.
        Road{"CancelledAsHandedOver", {Step::HandOver, Step::CancelOrder}, "499.98 100.00 599.98", true, {kCancelled}},
        // Away on its despatch, the order is passed over by Options: it comes back as handed over.
        Road{"PassedOverByOptionsThenCancelled",
             {Step::HandOver, Step::AlterSalesPrices, Step::CancelOrder},
             "499.98 100.00 599.98",
             true,
             {kCancelled}},
        // Away on its despatch, the order has no owner rule on the card: BOB's price stands.
        Road{"RepricedOnTheCardThenCancelled",
             {Step::HandOver, Step::RepriceOnTheCard, Step::CancelOrder},
             "449.98 90.00 539.98",
             true,
             {kCancelled}},
        // LAP-0002 went out; the remainder given back holds LAP-0001 alone.
        Road{"RemainderOfAPartDespatchCancelled",
             {Step::HandOver, Step::PartDespatch, Step::RemainderLookedAt, Step::CancelOrder},
             "249.99 50.00 299.99",
             true,
             {kCancelled}},
        // No totals without the order's VAT code: it keeps those it has and is given back all the
        // same; listed again, the code's rate prices what the order holds.
        Road{"CancelledWhileItsTaxCodeIsOut",
             {Step::HandOver, Step::AlterSalesPrices, Step::TaxCodeTakenOut, Step::CancelOrder},
             "499.98 100.00 599.98",
             false,
             {kCancelled}},
        Road{"CancelledWhileItsTaxCodeIsOutThenTheCodeListedAgain",
             {Step::HandOver, Step::AlterSalesPrices, Step::TaxCodeTakenOut, Step::CancelOrder,
              Step::TaxCodeListedAgain},
             "499.98 75.00 574.98",
             false,
             {}},
        Road{"TaxCodeListedAgainAtAnotherRate",
             {Step::TaxCodeTakenOut, Step::TaxCodeListedAgain},
             "499.98 75.00 574.98",
             false,
             {}},
        Road{"BookedInForTheOrderAfterItsWindowClosed",
             {Step::BookInForTheOrder},
             "599.98 120.00 719.98",
             true,
             {QStringLiteral("Unit has been successfully entered into database\r\nThe barcode number is: LAP-0009")}},
        Road{"BookedInForTheOrderWhileItsTaxCodeIsOut",
             {Step::TaxCodeTakenOut, Step::BookInForTheOrder},
             "499.98 100.00 599.98",
             false,
             {QStringLiteral("Unit has been successfully entered into database\r\nThe barcode number is: LAP-0009")}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
