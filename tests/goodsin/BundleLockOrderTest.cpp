// A bundle sold on one workstation while another takes an order holding bundles of the same
// lines off (Cancel Order, Delete Item) or despatches it. Whichever line of the other's the sale
// comes to wait for, it holds no line the other needs after it: a bundle's own line is taken
// among the others by batch code, by the sale and by the work that recomputes the bundle, so
// both go through and the server stops neither. A sale made again because the bundle changed
// meanwhile lets go of all its first try took, so nobody waits for it in the meantime.
#include "fulfilment/DespatchFixture.h"
#include "fulfilment/rules/DespatchCompletion.h"
#include "goodsin/rules/Bundles.h"
#include "sales/rules/SalesOrders.h"
#include "stock/rules/StockCounters.h"
#include "stock/rules/StockQueries.h"
#include "support/Rows.h"
#include "support/SecondWorkstation.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

enum class Work { CancelOrder, DeleteItem, Despatch };
// Which bundle the other workstation sells: the one on the order, or another bundle of the same
// lines, made before one of them was booked in (so its own line comes before that line's).
enum class Sold { TheSameBundle, AnOlderBundleOfTheLines };

struct Case {
    Work work;
    Sold sold;
};

std::string nameOf(const Case& c)
{
    static const char* const works[] = {"CancelOrder", "DeleteItem", "Despatch"};
    static const char* const sold[] = {"TheSameBundle", "AnOlderBundleOfTheLines"};
    return std::string(works[int(c.work)]) + "_" + sold[int(c.sold)];
}
void PrintTo(const Case& c, std::ostream* os) { *os << nameOf(c); }

class BundleLines : public ::testing::Test {
protected:
    TestDatabase t;
    Rows rows{t.db()};
    DespatchFixture fx{t.db()};
    Session admin{0, "ADMIN", "AD", true};
    QDateTime now{QDate(2026, 3, 4), QTime(10, 11, 12)};
    qint64 units = 0, cables = 0;
    goodsin::NewBundle older, cableSet, onOrder;
    qint64 taken = 0;  // the order the work takes off or despatches

    // Lines by batch code: the units' line, two older bundles, the cables booked in after them,
    // the bundle on the order. The older kit and the bundle on the order are one unit and two
    // cables, the cable set two cables.
    void SetUp() override
    {
        rows.insert("company_details", {{"Name", "ACME TRADING"}});
        fx.customer("C1", "100000.00");
        units = rows.stockLine({{"Model_Name", "LAPTOP"}});
        for (int i = 0; i < 3; ++i)
            rows.unit(units, {{"Condition", "GOOD"}, {"Location", "SHELF 1"}});
        ASSERT_TRUE(counters::checkItemQty(t.db(), units).ok());
        older = make("OLDER KIT");
        cableSet = make("CABLE SET");
        cables = rows.stockLine({{"Multi_Item", "TRUE"}, {"Quantity_available", 10}, {"Model_Name", "CABLE"}});
        onOrder = make("STARTER KIT");
        for (const auto& b : {older, onOrder})
            ASSERT_TRUE(goodsin::addComponent(t.db(), admin, b.bundleNo, units, 1).ok());
        for (const auto& b : {older, cableSet, onOrder})
            ASSERT_TRUE(goodsin::addComponent(t.db(), admin, b.bundleNo, cables, 2).ok());
        ASSERT_LT(cableSet.batchCode, cables);
        ASSERT_LT(cables, onOrder.batchCode);
        taken = order();
        const Status s = goodsin::addBundleToOrder(t.db(), admin, Right::Sales, onOrder.bundleNo, taken, now);
        ASSERT_TRUE(s.ok()) << s.error().description.toStdString();
    }

    goodsin::NewBundle make(const QString& name)
    {
        auto b = goodsin::makeBundle(t.db(), admin, name, "", *Money::fromInt(99));
        EXPECT_TRUE(b.ok()) << b.error().description.toStdString();
        return b.valueOr({});
    }
    qint64 order()
    {
        return rows.insert("sales_order", {{"Customer_No", "C1"}, {"Status", "Pending"}, {"Sales_Person", "ADMIN"},
                                           {"Tax_Code", "T1"}, {"CarrTax_Code", "T1"}, {"Payment_Type", "Cash"},
                                           {"Order_Date", DespatchFixture::now()}});
    }
    QList<qint64> itemsOn(qint64 orderNo)
    {
        QList<qint64> ids;
        auto r = t->selectRaw("SELECT id FROM stock_items WHERE Sales_Order_No = ? ORDER BY id", {orderNo});
        if (r)
            for (const auto& row : r->rows)
                ids << row[0].toLongLong();
        return ids;
    }
    // The order handed over to despatch, every item picked.
    qint64 despatchOf(qint64 orderNo)
    {
        const qint64 despatchNo = fx.despatchOf(orderNo, "C1");
        for (qint64 id : itemsOn(orderNo))
            rows.update("stock_items", "id", id, {{"Despatch_No", despatchNo}, {"Status", "Picked"}});
        rows.update("sales_order", "Sales_Order_No", orderNo, {{"Status", "In Despatch"}});
        return despatchNo;
    }
    Status runWork(Work work, qint64 despatchNo)
    {
        switch (work) {
        case Work::CancelOrder: return sales::deleteOrder(t.db(), admin, taken);
        case Work::DeleteItem: return sales::removeItems(t.db(), admin, taken, itemsOn(taken));
        case Work::Despatch: {
            despatch::CompletionRequest request;
            request.despatchNo = despatchNo;
            request.clock = [] { return DespatchFixture::now(); };
            auto done = despatch::completeDespatch(t.db(), admin, request);
            return done ? okStatus() : Status(done.error());
        }
        }
        return okStatus();
    }
    qint64 available(qint64 line)
    {
        return rows.valueOf("stock_batch", "Batch_Code", line, "Quantity_available").toLongLong();
    }
    // Each bundle holds what its lines make.
    void expectBundlesAsTheirLinesMake()
    {
        const qint64 kits = std::min(available(units), available(cables));
        EXPECT_EQ(available(older.batchCode), kits);
        EXPECT_EQ(available(onOrder.batchCode), kits);
        EXPECT_EQ(available(cableSet.batchCode), available(cables));
    }
};

class BundleLockOrder : public BundleLines, public ::testing::WithParamInterface<Case> {};

TEST_P(BundleLockOrder, TheSaleWaitsForTheWorksFirstLineAndBothGoThrough)
{
    const Case& c = GetParam();
    const qint64 despatchNo = c.work == Work::Despatch ? despatchOf(taken) : 0;
    const goodsin::NewBundle& sold = c.sold == Sold::TheSameBundle ? onOrder : older;
    const qint64 other = order();

    // The work has taken its order's units and the first of its lines.
    Transaction tx(t.db());
    ASSERT_TRUE(tx.ok());
    ASSERT_TRUE(t->select(q::StockLineLock, {units}).ok());

    std::optional<Status> sale;
    TheOther workstation(t.target(), [&](Database& db) {
        sale = goodsin::addBundleToOrder(db, admin, Right::Sales, sold.bundleNo, other, now);
    });
    workstation.untilItWaits();
    EXPECT_FALSE(workstation.finished()) << "the sale did not wait for the line the work holds";
    const Status work = runWork(c.work, despatchNo);
    const Status committed = work ? tx.commit() : work;
    workstation.join();

    ASSERT_TRUE(work.ok()) << work.error().description.toStdString();
    ASSERT_TRUE(committed.ok()) << committed.error().description.toStdString();
    ASSERT_TRUE(sale.has_value());
    ASSERT_TRUE(sale->ok()) << sale->error().description.toStdString();
    EXPECT_EQ(itemsOn(other).size(), 3);
    EXPECT_EQ(itemsOn(taken).size(), 0);
    expectBundlesAsTheirLinesMake();
}

INSTANTIATE_TEST_SUITE_P(Works, BundleLockOrder,
                         ::testing::Values(Case{Work::CancelOrder, Sold::TheSameBundle},
                                           Case{Work::DeleteItem, Sold::TheSameBundle},
                                           Case{Work::Despatch, Sold::TheSameBundle},
                                           Case{Work::CancelOrder, Sold::AnOlderBundleOfTheLines},
                                           Case{Work::DeleteItem, Sold::AnOlderBundleOfTheLines},
                                           Case{Work::Despatch, Sold::AnOlderBundleOfTheLines}),
                         [](const auto& info) { return nameOf(info.param); });

// Cancel Order waits for the cables' line, which a third workstation holds; a sale of the cable
// set then starts. Cancelling recomputes the cable set, whose own line comes before the cables':
// it holds that line before it waits, so the sale waits for it and not the other way round.
TEST_F(BundleLines, ACancelHoldsTheBundlesItRecomputesBeforeItWaitsForALine)
{
    const qint64 other = order();
    Transaction tx(t.db());
    ASSERT_TRUE(tx.ok());
    ASSERT_TRUE(t->select(q::StockLineLock, {cables}).ok());

    std::optional<Status> cancelled, sale;
    TheOther cancelling(t.target(), [&](Database& db) { cancelled = sales::deleteOrder(db, admin, taken); });
    cancelling.untilItWaits();
    TheOther selling(t.target(), [&](Database& db) {
        sale = goodsin::addBundleToOrder(db, admin, Right::Sales, cableSet.bundleNo, other, now);
    });
    selling.untilItWaits();
    EXPECT_FALSE(cancelling.finished());
    EXPECT_FALSE(selling.finished());
    EXPECT_TRUE(tx.commit().ok());
    cancelling.join();
    selling.join();

    ASSERT_TRUE(cancelled.has_value() && sale.has_value());
    EXPECT_TRUE(cancelled->ok()) << cancelled->error().description.toStdString();
    EXPECT_TRUE(sale->ok()) << sale->error().description.toStdString();
    EXPECT_EQ(itemsOn(other).size(), 2);
    expectBundlesAsTheirLinesMake();
}

// A work that took an order's items off holds their lines to its end, and the bundles it
// recomputed are those the lines were part of when it took them: a line added to a bundle
// meanwhile waits for it, and the new bundle counts what the work gave back.
TEST_F(BundleLines, AddingAComponentWaitsForAWorkHoldingItsLine)
{
    const goodsin::NewBundle newKit = make("NEW KIT");
    Transaction tx(t.db());
    ASSERT_TRUE(tx.ok());
    const Status cancelled = sales::deleteOrder(t.db(), admin, taken);
    ASSERT_TRUE(cancelled.ok()) << cancelled.error().description.toStdString();

    std::optional<Status> added;
    TheOther workstation(t.target(), [&](Database& db) {
        added = goodsin::addComponent(db, admin, newKit.bundleNo, cables, 1);
    });
    workstation.untilItWaits();
    EXPECT_FALSE(workstation.finished()) << "the component was added while the work held its line";
    EXPECT_TRUE(tx.commit().ok());
    workstation.join();

    ASSERT_TRUE(added.has_value());
    ASSERT_TRUE(added->ok()) << added->error().description.toStdString();
    EXPECT_EQ(available(newKit.batchCode), 10);
}

// ---------------------------------------------------------------- a sale made again

// Lines by batch code: monitors, the desk set (a laptop and a cable), cables, laptops. An order
// holds a laptop and a monitor; the other units are free.
class SaleMadeAgain : public ::testing::Test {
protected:
    TestDatabase t;
    Rows rows{t.db()};
    Session admin{0, "ADMIN", "AD", true};
    QDateTime now{QDate(2026, 3, 4), QTime(10, 11, 12)};
    qint64 monitors = 0, cables = 0, laptops = 0, freeLaptop = 0;
    goodsin::NewBundle desk;
    qint64 held = 0;  // the order holding a laptop and a monitor

    void SetUp() override
    {
        if (!t.isPostgres())
            GTEST_SKIP() << "SQLite writers take the whole database one after the other: no try is made again there";
        rows.insert("company_details", {{"Name", "ACME TRADING"}});
        monitors = rows.stockLine({{"Model_Name", "MONITOR"}});
        auto made = goodsin::makeBundle(t.db(), admin, "DESK SET", "", *Money::fromInt(99));
        ASSERT_TRUE(made.ok()) << made.error().description.toStdString();
        desk = *made;
        cables = rows.stockLine({{"Multi_Item", "TRUE"}, {"Quantity_available", 10}, {"Model_Name", "CABLE"}});
        laptops = rows.stockLine({{"Model_Name", "LAPTOP"}});
        freeLaptop = rows.unit(laptops, {{"Barcode_No", "LAPTOP-1"}, {"Condition", "GOOD"}});
        rows.unit(laptops, {{"Barcode_No", "LAPTOP-2"}, {"Condition", "GOOD"}});
        rows.unit(monitors, {{"Barcode_No", "MONITOR-1"}, {"Condition", "GOOD"}});
        rows.unit(monitors, {{"Barcode_No", "MONITOR-2"}, {"Condition", "GOOD"}});
        for (qint64 line : {monitors, laptops})
            ASSERT_TRUE(counters::checkItemQty(t.db(), line).ok());
        for (qint64 line : {laptops, cables})
            ASSERT_TRUE(goodsin::addComponent(t.db(), admin, desk.bundleNo, line, 1).ok());
        held = order();
        for (const char* barcode : {"LAPTOP-2", "MONITOR-2"})
            ASSERT_TRUE(sales::allocateUnit(t.db(), admin, Right::Sales, held, barcode, *Money::fromInt(150)).ok());
        ASSERT_LT(monitors, desk.batchCode);
        ASSERT_LT(desk.batchCode, cables);
        ASSERT_LT(cables, laptops);
    }
    qint64 order()
    {
        return rows.insert("sales_order", {{"Customer_No", "C1"}, {"Status", "Pending"}, {"Sales_Person", "ADMIN"},
                                           {"Tax_Code", "T1"}, {"CarrTax_Code", "T1"}, {"Payment_Type", "Cash"}});
    }
    qint64 itemsOn(qint64 orderNo)
    {
        auto r = t->selectRaw("SELECT COUNT(*) FROM stock_items WHERE Sales_Order_No = ?", {orderNo});
        return r ? r->rows[0][0].toLongLong() : -1;
    }
    qint64 available(qint64 line)
    {
        return rows.valueOf("stock_batch", "Batch_Code", line, "Quantity_available").toLongLong();
    }
};

// The sale reads the desk set, then waits for the laptop it looked up. Meanwhile the bundle window
// adds the monitors to the desk set, and once the sale holds the desk set's line and the cables',
// waiting for the laptops', a Delete Item of the held order takes the monitors' line and waits
// for the desk set's. The sale then finds the desk set changed and is made again: its second try
// asks for the monitors' line first. Had its first try only been rolled back to a savepoint, the
// server would keep the Delete Item waiting for the whole sale, and stop one of the two.
TEST_F(SaleMadeAgain, LetsGoOfWhatItsFirstTryTookAndBothGoThrough)
{
    const qint64 sold = order();
    const QString take = QStringLiteral("SELECT id FROM %1 WHERE %2 = ? FOR UPDATE");
    Transaction unitHeld(t.db());
    ASSERT_TRUE(t->selectRaw(take.arg("stock_items", "id"), {freeLaptop}).ok());
    const qint64 here = backendOf(t.db());

    std::optional<Status> sale, removed;
    TheOther selling(t.target(), [&](Database& db) {
        sale = goodsin::addBundleToOrder(db, admin, Right::Sales, desk.bundleNo, sold, now);
    });
    untilWaitingFor(t.target(), selling.backend(), here);

    auto window = t.openAnother();
    ASSERT_TRUE(goodsin::addComponent(*window, admin, desk.bundleNo, monitors, 1).ok());
    Transaction lineHeld(*window);
    ASSERT_TRUE(window->selectRaw(take.arg("stock_batch", "Batch_Code"), {laptops}).ok());
    ASSERT_TRUE(unitHeld.commit().ok());
    untilWaitingFor(t.target(), selling.backend(), backendOf(*window));

    TheOther removing(t.target(), [&](Database& db) {
        auto items = db.selectRaw("SELECT id FROM stock_items WHERE Sales_Order_No = ?", {held});
        QList<qint64> ids;
        if (items)
            for (const auto& row : items->rows)
                ids << row[0].toLongLong();
        removed = items ? sales::removeItems(db, admin, held, ids) : Status(items.error());
    });
    untilWaitingFor(t.target(), removing.backend(), selling.backend());
    ASSERT_TRUE(lineHeld.commit().ok());
    selling.join();
    removing.join();

    ASSERT_TRUE(sale.has_value() && removed.has_value());
    EXPECT_TRUE(removed->ok()) << removed->error().description.toStdString();
    EXPECT_TRUE(sale->ok()) << sale->error().description.toStdString();
    EXPECT_EQ(itemsOn(held), 0);
    EXPECT_EQ(itemsOn(sold), 4);  // a laptop, a monitor, a cable and the desk set
    EXPECT_EQ(available(laptops), 1);
    EXPECT_EQ(available(monitors), 1);
    EXPECT_EQ(available(desk.batchCode), 1);
}

}  // namespace
