// A price once billed, on every road that re-prices units, through the windows an office uses:
// the unit card's Update, Options' "Alter Sales Prices %", the unit list's Update of a whole line
// and the order's item grid. An order part-despatched has one laptop sold, and a second laptop and
// two order lines of the cables (5 at 9.99 and 3 at 12.00) on the remainder, all on its invoice;
// another order holds a laptop not yet invoiced; a laptop is free in stock, and one came back on a
// return and is in stock again. Each road re-prices what the invoice does not bill and leaves the
// rest as billed; what comes back afterwards is credited at what the invoice charged.
#include "RoadFixture.h"

#include "fulfilment/rules/DespatchClaim.h"
#include "fulfilment/rules/DespatchCompletion.h"
#include "fulfilment/rules/DespatchItems.h"
#include "goodsin/rules/StockLineActions.h"
#include "returns/rules/ReturnBooking.h"
#include "returns/rules/ReturnCredit.h"
#include "returns/rules/ReturnRecord.h"
#include "returns/rules/ReturnedUnit.h"
#include "sales/rules/InvoiceFigures.h"
#include "sales/rules/SalesOrders.h"
#include "sales/windows/SalesWindows.h"
#include "settings/rules/Financial.h"
#include "stock/rules/StockCounters.h"
#include "stock/rules/StockLine.h"
#include "stock/rules/UnitActions.h"
#include "shell/windows/OptionsWindow.h"
#include "shell/windows/ShellWindows.h"
#include "stock/windows/StockWindows.h"
#include "support/LocaleText.h"
#include "support/OrderBooks.h"
#include "support/Rows.h"
#include "support/SecondWorkstation.h"
#include "support/TestDatabase.h"
#include "ui/Navigator.h"
#include "ui/RowSetModel.h"

#include <QMap>

namespace {

const QDateTime kNow(QDate(2026, 3, 2), QTime(10, 15));

// A hand-over on account at T1 (20 %), without carriage.
sales::HandOverInput onAccount(const QString& customer, const QString& salesPerson)
{
    sales::HandOverInput in;
    in.pricing.taxCode = in.pricing.carriageTaxCode = QStringLiteral("T1");
    in.pricing.paymentType = in.paymentType = QStringLiteral("Account");
    in.pricing.surchargePercent = Money();
    in.customerNo = customer;
    in.currency = QStringLiteral("GBP");
    in.salesPerson = salesPerson;
    in.defaultTaxCode = QStringLiteral("T1");
    return in;
}

enum class Road { UnitCard, OptionsPercent, UnitList, ItemGrid };

struct RoadCase {
    const char* name;
    Road road;
    // The units the road re-prices; every other keeps its price. The units: "sold" (a laptop sold
    // on the invoice), "billed" (a laptop on the invoice, on the remainder), "lineA" and "lineB"
    // (the two order lines of cables on the invoice), "onOrder" (a laptop on an order not yet
    // invoiced), "free" (a laptop in stock) and "returned" (a laptop back in stock after a return).
    const char* repriced;
};

class BilledPriceRoads : public RoadFixture, public ::testing::WithParamInterface<RoadCase> {
protected:
    Stocked stock;
    qint64 order = 0, other = 0;
    QMap<QString, QString> barcodes;  // unit name -> barcode
    QMap<QString, Money> prices;      // unit name -> price before the road

    const Session& user() { return ctx().session; }
    sales::TaxTable taxes()
    {
        auto r = db().selectRaw(QStringLiteral("SELECT Name, Value FROM settings WHERE Type = 'Tax_Code' ORDER BY id"));
        QVector<std::array<QVariant, 2>> codes;
        if (r.ok())
            for (const auto& row : r->rows)
                codes.append({row.value(0), row.value(1)});
        return sales::taxTableOf(codes);
    }
    qint64 newOrder()
    {
        auto o = sales::createOrder(db(), user(), QStringLiteral("T1"), kNow);
        EXPECT_TRUE(o.ok());
        EXPECT_TRUE(sales::setCustomer(db(), user(), *o, QStringLiteral("OBRIEN"), {}, {}).ok());
        return o.valueOr(0);
    }
    void allocate(qint64 on, const char* barcode)
    {
        auto r = sales::allocateUnit(db(), user(), Right::Sales, on, QLatin1String(barcode), *Money::parse(QStringLiteral("249.99"), QLocale::c()));
        ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    }
    QString orderLine(qint64 on, const char* price, int quantity)
    {
        return orderbooks::cableLine(db(), user(), stock.cables, on, price, quantity, kNow);
    }
    qint64 handOver(qint64 on)
    {
        auto r = sales::handOver(db(), user(), on, onAccount(QStringLiteral("OBRIEN"), user().currentUser), taxes(), kNow);
        EXPECT_TRUE(r.ok()) << r.error().description.toStdString();
        return r ? r->despatchNo : 0;
    }
    // The despatch completed with `picked` (by their barcodes) scanned: in part when others are left.
    void despatch(qint64 despatchNo, const QStringList& picked, despatch::CompletionMode mode)
    {
        ASSERT_TRUE(orderbooks::completeDespatch(db(), user(), despatchNo, mode, picked, kNow));
    }
    qint64 returnOf(qint64 sale, const QVector<std::pair<QString, qint64>>& units)
    {
        auto ret = returns::createReturn(db(), user(), kNow);
        EXPECT_TRUE(ret.ok());
        returns::HeaderInput header;
        header.customerNo = QStringLiteral("OBRIEN");
        header.salesOrderNo = sale;
        EXPECT_TRUE(returns::saveHeader(db(), user(), *ret, header).ok());
        for (const auto& [barcode, quantity] : units) {
            returns::BookingRequest booking;
            booking.returnNo = *ret;
            booking.barcode = barcode;
            if (quantity > 0)
                booking.quantity = quantity;
            auto booked = returns::bookUnit(db(), user(), booking);
            EXPECT_TRUE(booked.ok() && booked->ok()) << barcode.toStdString() << " " << booked.error().description.toStdString();
        }
        return ret.valueOr(0);
    }

    qint64 remainder()
    {
        return number("SELECT COALESCE(MAX(Despatch_No), 0) FROM despatch WHERE Sales_Order_No = ? AND Status = 'Pending'",
                      {order});
    }

    // The unit's price where it is now: in stock, else among the sold units.
    Money priceOf(const QString& unit)
    {
        const QString b = barcodes.value(unit);
        if (number("SELECT COUNT(*) FROM stock_items WHERE Barcode_No = ?", {b}) > 0)
            return Money::fromVariant(value("SELECT Sales_Price FROM stock_items WHERE Barcode_No = ?", {b}));
        return Money::fromVariant(value("SELECT Sales_Price FROM released_items WHERE Barcode_No = ? ORDER BY id DESC", {b}));
    }

    void SetUp() override
    {
        RoadFixture::SetUp();
        if (HasFatalFailure())
            return;
        stock = stockUp(5);
        ASSERT_GT(stock.laptops, 0);
        ASSERT_GT(stock.cables, 0);
        recordOpeningBalances();

        // LAP-0004 sold, come back on a return and restocked: in stock again, on no order.
        const qint64 earlier = newOrder();
        allocate(earlier, "LAP-0004");
        despatch(handOver(earlier), {QStringLiteral("LAP-0004")}, despatch::CompletionMode::AllPicked);
        const qint64 ret = returnOf(earlier, {{QStringLiteral("LAP-0004"), 0}});
        returns::OutcomeRequest restock;
        restock.returnNo = ret;
        restock.barcode = QStringLiteral("LAP-0004");
        restock.outcome = returns::Outcome::Restocked;
        ASSERT_TRUE(returns::recordOutcome(db(), user(), restock).ok());

        // The order despatched in part: LAP-0001 goes, the rest is invoiced on the remainder.
        order = newOrder();
        allocate(order, "LAP-0001");
        allocate(order, "LAP-0002");
        barcodes["lineA"] = orderLine(order, "9.99", 5);
        barcodes["lineB"] = orderLine(order, "12.00", 3);
        despatch(handOver(order), {QStringLiteral("LAP-0001")}, despatch::CompletionMode::PartDespatch);

        other = newOrder();
        allocate(other, "LAP-0003");

        barcodes["sold"] = QStringLiteral("LAP-0001");
        barcodes["billed"] = QStringLiteral("LAP-0002");
        barcodes["onOrder"] = QStringLiteral("LAP-0003");
        barcodes["returned"] = QStringLiteral("LAP-0004");
        barcodes["free"] = QStringLiteral("LAP-0005");
        for (auto it = barcodes.constBegin(); it != barcodes.constEnd(); ++it)
            prices[it.key()] = priceOf(it.key());
        ASSERT_EQ(number("SELECT COUNT(*) FROM invoice_items WHERE Sales_Order_No = ?", {order}), 4);
        ASSERT_EQ(number("SELECT COUNT(*) FROM stock_items WHERE Barcode_No = 'LAP-0004' AND Sales_Order_No IS NULL"), 1);
        ui.clear();
    }

    // ---- the roads, each as the user takes it

    // The unit card: Unlock, a new sale price and location, Update. A billed unit's price is
    // refused with the item grid's message, and its location is saved all the same.
    void unitCard(const QString& unit, const QString& price)
    {
        const QString b = barcodes.value(unit);
        ASSERT_TRUE(ctx().navigator->openUnitCard(b, false, Right::Stock).ok());
        QWidget* card = windows().find(kUnitCardName);
        ASSERT_NE(card, nullptr) << b.toStdString();
        click(card, "cbtUpdate");
        type(card, "sellTxt", inLocale(price));
        type(card, "locationTxt", QStringLiteral("BAY 9"));
        ui.clear();
        click(card, "cbtUpdate");
        const Money billed = Money::fromVariant(value("SELECT Sales_Price FROM invoice_items WHERE Sales_Order_No = ? "
                                                      "AND Barcode_No = ?", {order, b}));
        QStringList told{QStringLiteral("Update successful!")};
        if (unit == QLatin1String("billed") || unit.startsWith(QLatin1String("line")))
            told.prepend(sales::billedPriceMessage(b, billed));
        EXPECT_EQ(ui.messages(), told) << unit.toStdString();
        EXPECT_EQ(value("SELECT Location FROM stock_items WHERE Barcode_No = ?", {b}).toString(), "BAY 9") << unit.toStdString();
        windows().unloadForm(kUnitCardName);
    }
    void optionsPercent()
    {
        menu("mnuMainOptions");
        auto* options = windows().find<OptionsWindow>(kOptionsName);
        ASSERT_NE(options, nullptr);
        options->ClickToolbar(3);
        type(options, "txtSalesPercent", QStringLiteral("10"));
        click(options, "cbtFinanceApply");
        EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('\n').toStdString();
        windows().unload(options);
    }
    // The laptops' unit list, opened from the stock window: a new sale price for every unit.
    void unitList(const QString& price)
    {
        toolbar(QStringLiteral("Stock"));
        menu("stockCategoryMnu_0");
        QWidget* s = windows().find(kStockWindowName);
        ASSERT_NE(s, nullptr);
        showCategory(s, QStringLiteral("LAPTOP"));
        doubleClickRow(child<DataGrid>(s, "batchGrid"), 0, QString::number(stock.laptops));
        QWidget* list = windows().find(kUnitListName);
        ASSERT_NE(list, nullptr);
        type(list, "txtSalesPrice", inLocale(price));
        ui.answer(ui::Answer::Yes);
        click(list, "cbtUpdate");
        EXPECT_EQ(ui.messages(), QStringList{"Do you wish to set the changes for all items in this Batch?"});
        closeStockWindows();
    }
    // The order's item grid: the price editor on the unit's row, Enter.
    void itemGrid(qint64 on, const QString& unit, const QString& price)
    {
        const QString b = barcodes.value(unit);
        ctx().navigator->showSalesOrder(on);
        QWidget* w = windows().find(kSalesOrderName);
        ASSERT_NE(w, nullptr);
        auto* grid = child<DataGrid>(w, "salesItemsGrd");
        int row = -1;
        for (int r = 0; r < grid->rows()->rowCount(); ++r)
            if (grid->rows()->value(r, QStringLiteral("Barcode_No")).toString() == b)
                row = r;
        ASSERT_GE(row, 0) << b.toStdString();
        emit grid->rowDoubleClicked(row);
        auto* cell = child<QLineEdit>(w, "txtCell");
        ASSERT_TRUE(cell->isVisible());
        ui.clear();
        cell->setText(inLocale(price));
        QTest::keyClick(cell, Qt::Key_Return);
        if (on == order) {
            const Money billed = Money::fromVariant(value("SELECT Sales_Price FROM invoice_items WHERE Sales_Order_No = ? "
                                                          "AND Barcode_No = ?", {order, b}));
            EXPECT_EQ(ui.messages(), QStringList{sales::billedPriceMessage(b, billed)});
        } else {
            EXPECT_EQ(ui.messages(), QStringList());
        }
        windows().unloadForm(kSalesOrderName);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_P(BilledPriceRoads, ReachKeepTheBilledPriceAndTheCreditGivesItBack)
{
    const RoadCase& c = GetParam();
    const QString laptop = QStringLiteral("199.99"), cable = QStringLiteral("8.00");
    const QStringList inStock{"billed", "lineA", "lineB", "onOrder", "free", "returned"};
    const auto newPrice = [&](const QString& unit) -> Money {
        // Ten per cent more: exact for prices of two places.
        if (c.road == Road::OptionsPercent)
            return *(MaybeMoney(prices[unit]) + *Money::fromUnits(prices[unit].units() / 10));
        return *Money::parse(unit.startsWith(QLatin1String("line")) ? cable : laptop, QLocale::c());
    };
    const QString gross = money("SELECT Billed FROM invoice WHERE Sales_Order_No = ?", {order});

    switch (c.road) {
    case Road::UnitCard:
        for (const QString& unit : inStock)
            unitCard(unit, newPrice(unit).toString2());
        break;
    case Road::OptionsPercent: optionsPercent(); break;
    case Road::UnitList: unitList(laptop); break;
    case Road::ItemGrid:
        // An order in despatch takes no change: its remainder is cancelled first (an administrator
        // opening and closing it lifts its mark), which puts what it invoiced back on the order.
        ASSERT_TRUE(despatch::openDespatch(db(), user(), remainder(), kNow).ok());
        ASSERT_TRUE(despatch::releaseClaim(db(), user(), remainder()).ok());
        ASSERT_TRUE(despatch::cancelOrder(db(), user(), remainder()).ok());
        for (const char* unit : {"billed", "lineA", "lineB"})
            itemGrid(order, QLatin1String(unit), newPrice(QLatin1String(unit)).toString2());
        itemGrid(other, QStringLiteral("onOrder"), laptop);
        break;
    }
    ASSERT_FALSE(HasFailure());

    const QStringList repriced = QString::fromLatin1(c.repriced).split(' ', Qt::SkipEmptyParts);
    for (auto it = prices.constBegin(); it != prices.constEnd(); ++it) {
        const Money expected = repriced.contains(it.key()) ? newPrice(it.key()) : it.value();
        EXPECT_EQ(priceOf(it.key()).toPlainText(), expected.toPlainText()) << it.key().toStdString();
    }
    // The invoice still bills what it billed.
    EXPECT_EQ(money("SELECT Billed FROM invoice WHERE Sales_Order_No = ?", {order}), gross);

    // The remainder goes out, and everything the invoice billed comes back on one return: the
    // credit gives back each at its billed price, and the VAT the invoice charged.
    despatch(remainder() > 0 ? remainder() : handOver(order), {}, despatch::CompletionMode::Override);
    const qint64 ret = returnOf(order, {{barcodes["sold"], 0}, {barcodes["billed"], 0}, {barcodes["lineA"], 5},
                                        {barcodes["lineB"], 3}});
    auto credit = returns::creditReturn(db(), user(), taxes(), ret, std::nullopt, kNow.date());
    ASSERT_TRUE(credit.ok() && credit->ok()) << credit.error().description.toStdString();
    auto items = db().selectRaw(QStringLiteral("SELECT barcode_no, sales_price FROM credit_items WHERE credit_no = ? "
                                               "ORDER BY barcode_no"),
                                {credit->creditNo});
    ASSERT_TRUE(items.ok());
    QStringList credited;
    for (const auto& row : items->rows)
        credited << Money::fromVariant(row.value(1)).toString2();
    EXPECT_EQ(credited.join(' '), "9.99 12.00 249.99 249.99");  // the cables' barcodes sort first
    auto invoice = sales::orderInvoiceFigures(db(), order);
    ASSERT_TRUE(invoice.ok() && invoice->has_value());
    EXPECT_EQ(credit->net.toString2(), (**invoice).goodsNet.toString2());
    EXPECT_EQ(credit->tax.toString2(), (**invoice).goodsTax.toString2());
    EXPECT_EQ(integrityFaults(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Roads, BilledPriceRoads,
    ::testing::Values(RoadCase{"UnitCard", Road::UnitCard, "onOrder free returned"},
                      RoadCase{"OptionsAlterSalesPrices", Road::OptionsPercent, "onOrder free returned"},
                      // A unit on an order keeps the price it is charged at, invoiced or not.
                      RoadCase{"UnitListUpdateOfTheLine", Road::UnitList, "free returned"},
                      RoadCase{"OrderItemGrid", Road::ItemGrid, "onOrder"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- a re-pricing meeting a despatch

// Another workstation re-prices while a part despatch puts the rest of its order on the invoice:
// the re-pricing waits for the despatch, then leaves alone the unit it billed (L2) and re-prices
// the free one (L3) as it would have.
enum class Reprice { UnitCard, OptionsPercent, UnitList };

struct MeetingCase {
    const char* name;
    Reprice road;
    const char* freeUnitAfter;
};

class RepricingMeetsAPartDespatch : public ::testing::TestWithParam<MeetingCase> {
protected:
    TestDatabase t;
    Rows rows{t.db()};
    Session boss{0, "BOSS", "BO", true};
    qint64 line = 0, despatchNo = 0;
    QMap<QString, qint64> units;

    void SetUp() override
    {
        rows.setting(QStringLiteral("Tax_Code"), QStringLiteral("T1"), QStringLiteral("20"));
        rows.contact(QStringLiteral("C1"));
        line = rows.stockLine({{"Sales_Price", "249.99"}});
        for (const char* b : {"L1", "L2", "L3"})
            units[QLatin1String(b)] = rows.unit(line, {{"Barcode_No", b}, {"Sales_Price", "249.99"}});
        ASSERT_TRUE(counters::checkItemQty(t.db(), line).ok());
        auto order = sales::createOrder(t.db(), boss, QStringLiteral("T1"), kNow);
        ASSERT_TRUE(order.ok());
        ASSERT_TRUE(sales::setCustomer(t.db(), boss, *order, QStringLiteral("C1"), {}, {}).ok());
        for (const char* b : {"L1", "L2"})
            ASSERT_TRUE(sales::allocateUnit(t.db(), boss, Right::Sales, *order, QLatin1String(b), *Money::parse(QStringLiteral("249.99"), QLocale::c())).ok());
        auto handed = sales::handOver(t.db(), boss, *order, onAccount(QStringLiteral("C1"), boss.currentUser),
                                      sales::TaxTable{{"T1", *Money::fromInt(20)}}, kNow);
        ASSERT_TRUE(handed.ok()) << handed.error().description.toStdString();
        despatchNo = handed->despatchNo;
        ASSERT_TRUE(despatch::markPicked(t.db(), boss, false, despatchNo, 0, {units["L1"]}).ok());
    }
    QString priceOf(const char* barcode)
    {
        return Money::fromVariant(rows.valueOf(QStringLiteral("stock_items"), QStringLiteral("id"),
                                               units[QLatin1String(barcode)], QStringLiteral("Sales_Price")))
            .toPlainText();
    }
    void reprice(Database& db, Reprice road)
    {
        switch (road) {
        case Reprice::UnitCard: {
            stock::UnitEdit e;
            e.manufacturer = e.modelName = e.specification = e.location = e.grade = e.condition = QStringLiteral("X");
            e.unitPrice = inLocale("120.00");
            e.salesPrice = inLocale("199.99");
            auto r = stock::updateUnit(db, boss, Right::Stock, units["L2"], e, false, stock::recountLine,
                                       sales::storeTotalsAsPriced);
            ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
            ASSERT_TRUE(r->billedPrice.has_value());
            EXPECT_EQ(r->billedPrice->toString2(), "249.99");
            break;
        }
        case Reprice::OptionsPercent: {
            auto r = financial::apply(db, boss, QStringLiteral("0"), QStringLiteral("10"), sales::storeTotalsAsPriced);
            ASSERT_TRUE(r.ok() && *r == financial::Outcome::Done) << r.error().description.toStdString();
            break;
        }
        case Reprice::UnitList: {
            auto loaded = stock::loadLine(db, line);
            ASSERT_TRUE(loaded.ok() && loaded->has_value());
            stock::LineEdit e;
            e.manufacturer = QStringLiteral("DELL");
            e.modelName = QStringLiteral("LATITUDE");
            e.costPrice = *Money::fromInt(120);
            e.salesPrice = *Money::parse(QStringLiteral("199.99"), QLocale::c());
            auto r = stock::updateLine(db, boss, line, e, true, **loaded);
            ASSERT_TRUE(r.ok() && *r == stock::EditOutcome::Done) << r.error().description.toStdString();
            break;
        }
        }
    }
};

TEST_P(RepricingMeetsAPartDespatch, WaitsAndLeavesTheUnitItBilledAlone)
{
    Transaction mine(t.db());
    ASSERT_TRUE(mine.ok());
    despatch::CompletionRequest req;
    req.despatchNo = despatchNo;
    req.mode = despatch::CompletionMode::PartDespatch;
    req.salesPerson = boss.currentUser;
    req.clock = [] { return kNow; };
    auto done = despatch::completeDespatch(t.db(), boss, req);
    ASSERT_TRUE(done.ok()) << done.error().description.toStdString();
    ASSERT_TRUE(whileHolding(t.target(), mine, [&](Database& db) { reprice(db, GetParam().road); }));
    EXPECT_EQ(priceOf("L2"), "249.99");
    EXPECT_EQ(priceOf("L3"), GetParam().freeUnitAfter);
    auto billed = t->selectRaw(QStringLiteral("SELECT Sales_Price FROM invoice_items WHERE Barcode_No = 'L2'"));
    ASSERT_TRUE(billed.ok() && billed->size() == 1);
    EXPECT_EQ(Money::fromVariant(billed->rows[0][0]).toString2(), "249.99");
}

INSTANTIATE_TEST_SUITE_P(Roads, RepricingMeetsAPartDespatch,
                         ::testing::Values(MeetingCase{"UnitCard", Reprice::UnitCard, "249.99"},
                                           MeetingCase{"OptionsAlterSalesPrices", Reprice::OptionsPercent, "274.989"},
                                           MeetingCase{"UnitListUpdateOfTheLine", Reprice::UnitList, "199.99"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
