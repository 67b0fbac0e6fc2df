// What a unit on a pending order is sold at is what the order is worth: the roads that re-price
// units outside the order window (the unit card's Update, Options' "Alter Sales Prices %") change
// that price only for a user who may change the order, and store the order's totals with it, so
// the list, the order's owner and the customer's bill all see the same figures.
#include "support/OrderBooks.h"
#include "Person.h"
#include "support/AppFixture.h"

#include "app/Registration.h"
#include "core/db/OrderHold.h"
#include "fulfilment/rules/DespatchItems.h"
#include "fulfilment/windows/DespatchItemsWindow.h"
#include "fulfilment/windows/DespatchListWindow.h"
#include "fulfilment/windows/DespatchWindows.h"
#include "goodsin/rules/StockLineActions.h"
#include "sales/rules/SalesOrders.h"
#include "shell/windows/OptionsWindow.h"
#include "shell/windows/ShellWindows.h"
#include "stock/windows/StockWindows.h"
#include "support/Child.h"
#include "support/KeptPictures.h"
#include "support/LocaleText.h"
#include "ui/RowSetModel.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <ostream>

namespace {

const QDateTime kNow(QDate(2026, 3, 2), QTime(10, 15));

// MANAGER's pending order for OBRIEN on account at T1 (20 %): LAP-0001 at 249.99 and an order
// line of 5 cables at 9.99, its totals stored at Net 299.94, VAT 59.99, Gross 359.93. LAP-0002 is
// free in stock.
class PriceOnAnOrder : public AppFixture {
protected:
    qint64 laptops = 0, cables = 0, order = 0;
    QString orderLine;

    void SetUp() override
    {
        AppFixture::SetUp();
        ctx.session = person("MANAGER", false);
        cache.taxCodeList = {{QVariant("T1"), QVariant("20")}};
        cache.defaultTaxCode = "T1";
        cache.paymentTypeList = {"Account"};
        cache.gradeList = QStringList{"A"};
        cache.conditionList = QStringList{"GOOD", "NEW"};
        rows.setting("Tax_Code", "T1", "20");
        rows.contact("OBRIEN");
        laptops = rows.stockLine({{"Sales_Price", "249.99"}, {"Quantity_available", 2}});
        for (const char* b : {"LAP-0001", "LAP-0002"})
            rows.unit(laptops, {{"Barcode_No", b}, {"Sales_Price", "249.99"}, {"Unit_Price", "120.00"}});
        cables = rows.stockLine({{"Category", "CABLES"}, {"Manufacturer", "BELKIN"}, {"Model_Name", "H2"},
                                 {"Multi_Item", "TRUE"}, {"Quantity_available", 25}, {"Sales_Price", "9.99"}});
        order = newOrder(ctx.session);
        allocate(ctx.session, order, "LAP-0001");
        orderLine = cableLine(ctx.session, order, "9.99", 5);
        storeTotals(ctx.session, order);
        ASSERT_EQ(totalsOf(order), QStringLiteral("299.94 59.99 359.93"));
        registerAllWindows(ctx);
    }
    void TearDown() override
    {
        windows.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    qint64 newOrder(const Session& seller) { return orderbooks::newOrder(t.db(), seller); }
    void allocate(const Session& seller, qint64 on, const char* barcode)
    {
        orderbooks::allocate(t.db(), seller, on, barcode);
    }
    QString cableLine(const Session& seller, qint64 on, const char* price, int quantity)
    {
        return orderbooks::cableLine(t.db(), seller, cables, on, price, quantity);
    }
    void storeTotals(const Session& seller, qint64 on) { orderbooks::storeTotals(t.db(), seller, on); }

    QVariant value(const QString& sql, const QVariantList& params = {})
    {
        auto r = t->selectRaw(sql, params);
        return r && !r->isEmpty() ? r->rows[0][0] : QVariant();
    }
    QString amount(const QString& sql, const QVariantList& params = {})
    {
        return Money::fromVariant(value(sql, params)).toString2();
    }
    QString totalsOf(qint64 on) { return orderbooks::storedTotals(t.db(), on); }
    QString totalsOfItsUnits(qint64 on) { return orderbooks::totalsOfItsUnits(t.db(), on); }
    QString priceOf(const QString& barcode)
    {
        return amount("SELECT Sales_Price FROM stock_items WHERE Barcode_No = ?", {barcode});
    }

    // Item look-up, the unit card, Unlock, the box typed, Update.
    void cardUpdate(const QString& barcode, const char* box, const QString& typed)
    {
        ASSERT_TRUE(navigator.openUnitCard(barcode, false, Right::Stock).ok());
        QWidget* card = windows.find(kUnitCardName);
        ASSERT_NE(card, nullptr);
        click(card, "cbtUpdate");
        type(card, box, typed);
        ui.clear();
        click(card, "cbtUpdate");
    }
    // Options, Financial page: the sale prices changed by `percent`, Apply.
    void alterSalesPrices(const QString& percent)
    {
        navigator.openOptions();
        auto* options = windows.find<OptionsWindow>(kOptionsName);
        ASSERT_NE(options, nullptr);
        options->ClickToolbar(3);
        type(options, "txtSalesPercent", percent);
        ui.clear();
        click(options, "cbtFinanceApply");
    }

    static void click(QWidget* w, const char* name)
    {
        if (auto* b = child<QPushButton>(w, name))
            QTest::mouseClick(b, Qt::LeftButton);
    }
    static void type(QWidget* w, const char* name, const QString& text)
    {
        auto* e = child<QLineEdit>(w, name);
        e->clear();
        QTest::keyClicks(e, text);
    }
};

// ---------------------------------------------------------------- the unit card's Update

// What is typed on the unit card of an item, by whom: BOB (Booking In, not the order's sales
// person), MANAGER (the order's sales person) or ANNA (an administrator).
struct CardCase {
    const char* name;
    const char* user;
    bool admin;
    const char* item;   // "laptop" (LAP-0001), "line" (the order line of cables) or "free" (LAP-0002)
    const char* box;    // "sellTxt" or "locationTxt"
    const char* typed;
    bool refused;
    const char* totals;  // the order's stored "Net VAT Gross" afterwards
};

void PrintTo(const CardCase& c, std::ostream* os) { *os << c.name; }

class CardUpdateOfAnItemOnTheOrder : public PriceOnAnOrder, public ::testing::WithParamInterface<CardCase> {};

TEST_P(CardUpdateOfAnItemOnTheOrder, ChangesThePriceOnlyForWhoMayChangeTheOrderAndStoresItsTotals)
{
    const CardCase& c = GetParam();
    const QString item = QLatin1String(c.item) == QLatin1String("line")   ? orderLine
                         : QLatin1String(c.item) == QLatin1String("free") ? QStringLiteral("LAP-0002")
                                                                          : QStringLiteral("LAP-0001");
    const QString priceBefore = priceOf(item);
    const QString locationBefore = value("SELECT Location FROM stock_items WHERE Barcode_No = ?", {item}).toString();
    ctx.session = person(c.user, c.admin);

    const bool price = QLatin1String(c.box) == QLatin1String("sellTxt");
    cardUpdate(item, c.box, price ? inLocale(c.typed) : QString::fromLatin1(c.typed));
    ASSERT_FALSE(HasFatalFailure());
    keptPictures::keep(windows.find(kUnitCardName), QStringLiteral("unit-card-") + QLatin1String(c.name));

    if (c.refused) {
        EXPECT_EQ(ui.messages(), QStringList{orders::kOwnerMessage});
        EXPECT_EQ(priceOf(item), priceBefore);
    } else {
        EXPECT_EQ(ui.messages(), QStringList{"Update successful!"});
        EXPECT_EQ(price ? priceOf(item) : value("SELECT Location FROM stock_items WHERE Barcode_No = ?", {item}).toString(),
                  QString::fromLatin1(c.typed));
    }
    if (price) {
        EXPECT_EQ(value("SELECT Location FROM stock_items WHERE Barcode_No = ?", {item}).toString(), locationBefore);
    }
    EXPECT_EQ(totalsOf(order), QString::fromLatin1(c.totals));
    EXPECT_EQ(totalsOf(order), totalsOfItsUnits(order));
}

INSTANTIATE_TEST_SUITE_P(
    Roads, CardUpdateOfAnItemOnTheOrder,
    ::testing::Values(
        CardCase{"ALaptopsPriceByBob", "BOB", false, "laptop", "sellTxt", "1.00", true, "299.94 59.99 359.93"},
        CardCase{"AnOrderLinesPriceByBob", "BOB", false, "line", "sellTxt", "0.01", true, "299.94 59.99 359.93"},
        CardCase{"ALaptopsPriceByTheSalesPerson", "MANAGER", false, "laptop", "sellTxt", "199.99", false,
                 "249.94 49.99 299.93"},
        CardCase{"AnOrderLinesPriceByTheSalesPerson", "MANAGER", false, "line", "sellTxt", "8.00", false,
                 "289.99 58.00 347.99"},
        CardCase{"ALaptopsPriceByAnAdministrator", "ANNA", true, "laptop", "sellTxt", "1.00", false,
                 "50.95 10.19 61.14"},
        // An Update that leaves the price as it is changes nothing the order is worth.
        CardCase{"ALaptopsLocationByBob", "BOB", false, "laptop", "locationTxt", "BAY 9", false, "299.94 59.99 359.93"},
        CardCase{"ALaptopsPriceRetypedAsItStandsByBob", "BOB", false, "laptop", "sellTxt", "249.99", false,
                 "299.94 59.99 359.93"},
        CardCase{"AFreeLaptopsPriceByBob", "BOB", false, "free", "sellTxt", "1.00", false, "299.94 59.99 359.93"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- Options' Alter Sales Prices %

// Every unit its order's invoice does not bill is re-priced, those of pending orders among them:
// each pending order stores the totals of what it now holds, whoever its sales person is.
TEST_F(PriceOnAnOrder, OptionsAlterSalesPricesStoresTheTotalsOfEveryPendingOrderItRepriced)
{
    const Session bob = person("BOB", false);
    const qint64 bobs = newOrder(bob);
    allocate(bob, bobs, "LAP-0002");
    storeTotals(bob, bobs);
    ASSERT_EQ(totalsOf(bobs), QStringLiteral("249.99 50.00 299.99"));
    const qint64 empty = newOrder(ctx.session);
    const QString emptyTotals = totalsOf(empty);

    ctx.session = person("ANNA", true);
    alterSalesPrices(QStringLiteral("10"));
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(ui.messages(), QStringList());

    EXPECT_EQ(priceOf("LAP-0001"), QStringLiteral("274.99"));  // 274.989 to two places
    EXPECT_EQ(priceOf(orderLine), QStringLiteral("10.99"));     // 10.989
    EXPECT_EQ(totalsOf(order), totalsOfItsUnits(order));
    EXPECT_EQ(totalsOf(order), QStringLiteral("329.94 65.99 395.93"));
    EXPECT_EQ(totalsOf(bobs), totalsOfItsUnits(bobs));
    EXPECT_EQ(totalsOf(bobs), QStringLiteral("274.99 55.00 329.99"));
    EXPECT_EQ(totalsOf(empty), emptyTotals);
}

// ---------------------------------------------------------------- an order handed over

// BOB's order of LAP-0002 at 249.99 (Gross 299.99) is handed over to despatch before Options'
// Apply of 10 %: the order bills what it was handed over at, as it bills at its hand-over rates,
// and Apply passes over its unit as it passes over units an invoice bills. Given back to the sales
// orders by its despatch's Cancel Order, it is priced again like any pending order by the next
// Apply, and only by it.
class AnOrderHandedOver : public PriceOnAnOrder {
protected:
    const Session bob = person("BOB", false);
    qint64 bobs = 0, despatchNo = 0;

    void SetUp() override
    {
        PriceOnAnOrder::SetUp();
        bobs = newOrder(bob);
        allocate(bob, bobs, "LAP-0002");
        storeTotals(bob, bobs);
        auto handed = sales::handOver(t.db(), bob, bobs, orderbooks::onAccount(bob), orderbooks::taxes(), kNow);
        ASSERT_TRUE(handed.ok()) << handed.error().description.toStdString();
        despatchNo = handed->despatchNo;
        ASSERT_EQ(totalsOf(bobs), QStringLiteral("249.99 50.00 299.99"));
        ctx.session = person("ANNA", true);
    }
    // The despatch opened from the despatch list, as a double-click on its row does.
    QWidget* openDespatch()
    {
        auto* list = qobject_cast<DespatchListWindow*>(windows.open(kDespatchListName));
        if (!list)
            return nullptr;
        DataGrid* g = child<DataGrid>(list, "DespatchListGrd");
        for (int r = 0; r < g->rows()->rowCount(); ++r)
            if (g->rows()->value(r, QStringLiteral("Despatch_No")).toLongLong() == despatchNo)
                list->openRow(r);
        return windows.find<DespatchItemsWindow>(kDespatchItemsName);
    }
    QString balance() { return amount("SELECT Balance FROM contacts WHERE Account_No = 'OBRIEN'"); }
};

TEST_F(AnOrderHandedOver, BeforeAlterSalesPricesBillsWhatItWasHandedOverAt)
{
    alterSalesPrices(QStringLiteral("10"));
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(ui.messages(), QStringList());
    EXPECT_EQ(priceOf("LAP-0002"), QStringLiteral("249.99"));
    EXPECT_EQ(priceOf("LAP-0001"), QStringLiteral("274.99"));  // the pending order's
    EXPECT_EQ(totalsOf(bobs), QStringLiteral("249.99 50.00 299.99"));

    const Money before = *Money::parse(balance(), QLocale::c());
    ASSERT_TRUE(despatch::markPicked(t.db(), ctx.session, false, despatchNo, 0,
                                     {value("SELECT id FROM stock_items WHERE Barcode_No = 'LAP-0002'").toLongLong()})
                    .ok());
    QWidget* items = openDespatch();
    ASSERT_NE(items, nullptr);
    ui.clear();
    ui.answerInput(QStringLiteral("PARCEL 1"));
    click(items, "cbtComplete");
    EXPECT_TRUE(ui.saw("This Order has been successfully fulfilled.")) << ui.messages().join('\n').toStdString();

    EXPECT_EQ(amount("SELECT Billed FROM invoice WHERE Sales_Order_No = ?", {bobs}), QStringLiteral("299.99"));
    EXPECT_EQ(amount("SELECT Sales_Price FROM invoice_items WHERE Sales_Order_No = ? AND Barcode_No = 'LAP-0002'", {bobs}),
              QStringLiteral("249.99"));
    EXPECT_EQ((MaybeMoney(*Money::parse(balance(), QLocale::c())) - before)->toString2(), QStringLiteral("-299.99"));
}

TEST_F(AnOrderHandedOver, GivenBackByItsDespatchIsRepricedByTheNextApplyOnly)
{
    alterSalesPrices(QStringLiteral("10"));
    ASSERT_FALSE(HasFatalFailure());
    QWidget* items = openDespatch();
    ASSERT_NE(items, nullptr);
    ui.clear();
    click(items, "cbtCancel");
    EXPECT_EQ(ui.messages(), QStringList{"This Order has been returned to Sales Pending"});
    EXPECT_EQ(value("SELECT Status FROM sales_order WHERE Sales_Order_No = ?", {bobs}).toString(), QStringLiteral("Pending"));
    EXPECT_EQ(priceOf("LAP-0002"), QStringLiteral("249.99"));
    EXPECT_EQ(totalsOf(bobs), QStringLiteral("249.99 50.00 299.99"));

    alterSalesPrices(QStringLiteral("10"));
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(ui.messages(), QStringList());
    EXPECT_EQ(priceOf("LAP-0002"), QStringLiteral("274.99"));
    EXPECT_EQ(totalsOf(bobs), QStringLiteral("274.99 55.00 329.99"));
    EXPECT_EQ(totalsOf(bobs), totalsOfItsUnits(bobs));
}

// ---------------------------------------------------------------- no totals to store

// The order's tax code has been taken out of the list since its totals were stored: they cannot be
// worked out, so a new price of its units is refused on either road, naming the order, and
// nothing is written.
enum class Road { UnitCard, OptionsAlterSalesPrices };

void PrintTo(Road road, std::ostream* os) { *os << (road == Road::UnitCard ? "UnitCard" : "OptionsAlterSalesPrices"); }

class RepricingAnOrderWithoutItsTaxCode : public PriceOnAnOrder, public ::testing::WithParamInterface<Road> {};

TEST_P(RepricingAnOrderWithoutItsTaxCode, IsRefusedNamingTheOrderAndWritesNothing)
{
    ASSERT_TRUE(t->execRaw("DELETE FROM settings WHERE Type = 'Tax_Code'").ok());
    const QString told = QStringLiteral("Sales Order %1: %2").arg(order).arg(sales::unknownTaxCodeMessage("T1"));
    if (GetParam() == Road::UnitCard) {
        cardUpdate(QStringLiteral("LAP-0001"), "sellTxt", inLocale("199.99"));
        EXPECT_EQ(ui.messages(), QStringList{told});
    } else {
        ctx.session = person("ANNA", true);
        alterSalesPrices(QStringLiteral("10"));
        EXPECT_EQ(ui.messages(), QStringList{told + QStringLiteral("\r\nNo price has been changed.")});
        EXPECT_EQ(amount("SELECT Sales_Price FROM stock_batch WHERE Batch_Code = ?", {laptops}), QStringLiteral("249.99"));
        EXPECT_EQ(priceOf("LAP-0002"), QStringLiteral("249.99"));
    }
    EXPECT_EQ(priceOf("LAP-0001"), QStringLiteral("249.99"));
    EXPECT_EQ(priceOf(orderLine), QStringLiteral("9.99"));
    EXPECT_EQ(totalsOf(order), QStringLiteral("299.94 59.99 359.93"));
}

INSTANTIATE_TEST_SUITE_P(Roads, RepricingAnOrderWithoutItsTaxCode,
                         ::testing::Values(Road::UnitCard, Road::OptionsAlterSalesPrices),
                         [](const auto& info) {
                             return std::string(info.param == Road::UnitCard ? "UnitCard" : "OptionsAlterSalesPrices");
                         });

}  // namespace
