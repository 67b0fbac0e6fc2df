// Two workstations at the same moment on what a pending order is worth: Options' "Alter Sales
// Prices %", the unit card's Update of a price on the order, the order's hand-over and the
// completion of another order's despatch. Each case starts the first work's transaction and takes
// the rows that work takes first, as every work takes them (a pending order's row before its
// units', a despatch's units before their lines and their order), then starts the second on a
// connection of its own and lets it run until it waits for them, holding whatever it took on its
// way; then the first work runs to its end and commits, and the second goes on. On PostgreSQL the
// rows are held as the server holds them (a deadlock would stop one of the two, told "try again");
// on SQLite the first transaction holds the file and the second waits for it whole.
// Afterwards each work has gone through or been told why, every price typed is stored and the
// stored totals of every pending order are what its units make.
#include "support/OrderBooks.h"
#include "Person.h"

#include "core/db/OrderHold.h"
#include "fulfilment/rules/DespatchClaim.h"
#include "fulfilment/rules/DespatchCompletion.h"
#include "fulfilment/rules/DespatchItems.h"
#include "goodsin/rules/BookIn.h"
#include "goodsin/rules/StockLineActions.h"
#include "sales/rules/SalesOrders.h"
#include "settings/rules/Financial.h"
#include "stock/rules/LockOrder.h"
#include "stock/rules/StockCounters.h"
#include "stock/rules/StockLine.h"
#include "stock/rules/UnitActions.h"
#include "support/LocaleText.h"
#include "support/Rows.h"
#include "support/SecondWorkstation.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

// The works of the two workstations.
enum class Work {
    AlterSalesPrices,   // ANNA, an administrator: Options' Apply of 10 %
    OwnersCard,         // MANAGER, the order's sales person: LAP-0001's card, sell price 199.99
    AdministratorsCard, // ANNA: the card of the order line of cables, sell price 8.00
    HandOver,           // MANAGER hands the order over
    Despatch,           // ANNA completes the despatch of the order handed over before
    DespatchedUnitsCard // ANNA: LAP-0002's card, sell price 199.99, while its despatch is completed
};

struct AtOnce {
    const char* name;
    Work first;
    Work second;
    const char* secondTold;  // "done", "gone" (the unit left stock meanwhile) or what it was told
    // The books afterwards: the units' sale prices (a unit sold shows "sold"), each order's status
    // and stored "Net VAT Gross", and what its invoice billed (its gross), when it billed.
    const char* books;
};

void PrintTo(const AtOnce& c, std::ostream* os) { *os << c.name; }

// OBRIEN buys on account at T1 (20 %). BOB's pending order holds LAP-0003 (249.99); MANAGER's,
// numbered after it, LAP-0001 (249.99) and an order line of 5 cables at 9.99; MANAGER's third order
// was handed over with LAP-0004 and LAP-0002 (249.99 each, put on it in that order), both picked
// on its despatch.
class RepricingBooks : public ::testing::Test {
protected:
    TestDatabase t;
    Rows rows{t.db()};
    const Session anna = person("ANNA", true);
    const Session manager = person("MANAGER", false);
    const Session bob = person("BOB", false);
    qint64 laptops = 0, cables = 0, bobs = 0, order = 0, despatched = 0, despatchNo = 0;
    QString orderLine;

    void SetUp() override
    {
        rows.setting(QStringLiteral("Tax_Code"), QStringLiteral("T1"), QStringLiteral("20"));
        rows.contact(QStringLiteral("OBRIEN"));
        laptops = rows.stockLine({{"Sales_Price", "249.99"}});
        for (const char* b : {"LAP-0001", "LAP-0002", "LAP-0003", "LAP-0004"})
            rows.unit(laptops, {{"Barcode_No", b}, {"Sales_Price", "249.99"}, {"Unit_Price", "120.00"}});
        ASSERT_TRUE(counters::checkItemQty(t.db(), laptops).ok());
        cables = rows.stockLine({{"Category", "CABLES"}, {"Manufacturer", "BELKIN"}, {"Model_Name", "H2"},
                                 {"Multi_Item", "TRUE"}, {"Quantity_available", 25}, {"Sales_Price", "9.99"}});

        bobs = newOrder(bob);
        allocate(bob, bobs, "LAP-0003");
        orderbooks::storeTotals(t.db(), bob, bobs);
        order = newOrder(manager);
        allocate(manager, order, "LAP-0001");
        orderLine = orderbooks::cableLine(t.db(), manager, cables, order, "9.99", 5);
        orderbooks::storeTotals(t.db(), manager, order);
        despatched = newOrder(manager);
        allocate(manager, despatched, "LAP-0004");
        allocate(manager, despatched, "LAP-0002");
        auto handed = sales::handOver(t.db(), manager, despatched, onAccount(), orderbooks::taxes(), orderbooks::kOrderTime);
        ASSERT_TRUE(handed.ok()) << handed.error().description.toStdString();
        despatchNo = handed->despatchNo;
        ASSERT_TRUE(despatch::markPicked(t.db(), anna, false, despatchNo, 0,
                                         {unitId(t.db(), QStringLiteral("LAP-0004")), unitId(t.db(), QStringLiteral("LAP-0002"))})
                        .ok());
        ASSERT_EQ(books(), QStringLiteral("LAP-0001 249.99, cables 9.99, LAP-0002 249.99, LAP-0004 249.99, LAP-0003 249.99; "
                                          "BOB's Pending 249.99 50.00 299.99; MANAGER's Pending 299.94 59.99 359.93; "
                                          "despatched In Despatch 499.98 100.00 599.98"));
        ASSERT_LT(bobs, order);
    }

    sales::HandOverInput onAccount() const { return orderbooks::onAccount(manager); }
    qint64 newOrder(const Session& seller) { return orderbooks::newOrder(t.db(), seller); }
    void allocate(const Session& seller, qint64 on, const char* barcode)
    {
        orderbooks::allocate(t.db(), seller, on, barcode);
    }
    static qint64 unitId(Database& db, const QString& barcode)
    {
        auto r = db.selectRaw(QStringLiteral("SELECT id FROM stock_items WHERE Barcode_No = ?"), {barcode});
        return r && !r->isEmpty() ? r->rows[0][0].toLongLong() : 0;
    }

    // ---- the works

    // The rows `work` takes first, taken on `db` inside its open transaction: the pending orders
    // it changes, by number, before their units; a despatch's units (or the unit a card changes
    // that is on no pending order) before their lines; Options' change holds every unit and line.
    Status holdWhatItTakesFirst(Database& db, Work work)
    {
        auto holdOrder = [&](const Session& user, qint64 no) -> Status {
            auto held = orders::holdOrder(db, user, no, true);
            if (!held)
                return held.error();
            return *held == orders::Hold::Held ? okStatus() : Status(orders::holdRefusal(*held));
        };
        auto holdUnits = [&](const QString& where, const QVariant& value) -> Status {
            auto ids = db.selectRaw(QStringLiteral("SELECT id FROM stock_items WHERE %1 = ? ORDER BY id").arg(where), {value});
            if (!ids)
                return ids.error();
            QList<qint64> units;
            for (const auto& row : ids->rows)
                units << row[0].toLongLong();
            auto held = movements::holdUnitsThenLines(db, units, movements::Bundles::Left);
            return held ? okStatus() : Status(held.error());
        };
        switch (work) {
        case Work::AlterSalesPrices:
            for (qint64 no : {bobs, order})
                if (auto s = holdOrder(anna, no); !s)
                    return s;
            return holdUnits(QStringLiteral("1"), 1);
        case Work::OwnersCard:
        case Work::HandOver: return holdOrder(manager, order);
        case Work::AdministratorsCard: return holdOrder(anna, order);
        case Work::Despatch: return holdUnits(QStringLiteral("Despatch_No"), despatchNo);
        case Work::DespatchedUnitsCard: return holdUnits(QStringLiteral("Barcode_No"), QStringLiteral("LAP-0002"));
        }
        return okStatus();
    }

    // Runs `work` on `db`: "done", "gone" when its unit left stock meanwhile, else what it answered.
    QString run(Database& db, Work work)
    {
        auto told = [](const auto& r) { return r.ok() ? QStringLiteral("done") : r.error().description; };
        switch (work) {
        case Work::AlterSalesPrices: {
            auto r = financial::apply(db, anna, QStringLiteral("0"), QStringLiteral("10"), sales::storeTotalsAsPriced);
            return r.ok() && *r != financial::Outcome::Done ? QStringLiteral("outcome %1").arg(int(*r)) : told(r);
        }
        case Work::OwnersCard: return card(db, manager, QStringLiteral("LAP-0001"), "199.99");
        case Work::AdministratorsCard: return card(db, anna, orderLine, "8.00");
        case Work::DespatchedUnitsCard: return card(db, anna, QStringLiteral("LAP-0002"), "199.99");
        case Work::HandOver: return told(sales::handOver(db, manager, order, onAccount(), orderbooks::taxes(), orderbooks::kOrderTime));
        case Work::Despatch: return complete(db, despatchNo);
        }
        return {};
    }
    // The despatch completed, every unit on it picked.
    QString complete(Database& db, qint64 despatch)
    {
        despatch::CompletionRequest req;
        req.despatchNo = despatch;
        req.salesPerson = manager.currentUser;
        req.clock = [] { return orderbooks::kOrderTime; };
        auto r = despatch::completeDespatch(db, anna, req);
        return r.ok() ? QStringLiteral("done") : r.error().description;
    }
    // The unit card's Update with the sell price box changed.
    QString card(Database& db, const Session& user, const QString& barcode, const char* price)
    {
        stock::UnitEdit e;
        e.manufacturer = e.modelName = e.specification = e.location = e.grade = e.condition = QStringLiteral("X");
        e.salesPrice = inLocale(price);
        e.changed = QSet<QString>{QStringLiteral("Sales_Price")};
        auto r = stock::updateUnit(db, user, Right::Stock, unitId(db, barcode), e, false, stock::recountLine,
                                   sales::storeTotalsAsPriced);
        if (!r)
            return r.error().description;
        switch (r->outcome) {
        case stock::UnitChange::Done: return r->billedPrice ? QStringLiteral("billed") : QStringLiteral("done");
        case stock::UnitChange::Gone: return QStringLiteral("gone");
        default: return QStringLiteral("outcome %1").arg(int(r->outcome));
        }
    }

    // ---- what the books say

    QString books() { return prices() + QStringLiteral("; ") + orderBooks(); }
    QString prices()
    {
        QStringList out;
        for (const auto& [name, barcode] : {std::pair{QStringLiteral("LAP-0001"), QStringLiteral("LAP-0001")},
                                            std::pair{QStringLiteral("cables"), orderLine},
                                            std::pair{QStringLiteral("LAP-0002"), QStringLiteral("LAP-0002")},
                                            std::pair{QStringLiteral("LAP-0004"), QStringLiteral("LAP-0004")},
                                            std::pair{QStringLiteral("LAP-0003"), QStringLiteral("LAP-0003")}}) {
            auto p = t->selectRaw(QStringLiteral("SELECT Sales_Price FROM stock_items WHERE Barcode_No = ?"), {barcode});
            out << name + QLatin1Char(' ')
                       + (p && !p->isEmpty() ? Money::fromVariant(p->rows[0][0]).toPlainText() : QStringLiteral("sold"));
        }
        return out.join(QStringLiteral(", "));
    }
    QString orderBooks()
    {
        QStringList out;
        for (const auto& [name, no] : {std::pair{"BOB's", bobs}, std::pair{"MANAGER's", order},
                                       std::pair{"despatched", despatched}})
            out << QLatin1String(name) + QLatin1Char(' ') + statusOf(no) + QLatin1Char(' ') + orderbooks::storedTotals(t.db(), no)
                       + billedOn(no);
        return out.join(QStringLiteral("; "));
    }
    // What the order's invoice billed, its gross, when it billed anything.
    QString billedOn(qint64 no)
    {
        auto billed = t->selectRaw(QStringLiteral("SELECT SUM(b.Gross) FROM invoice_billing b JOIN invoice i "
                                                  "ON i.Invoice_No = b.Invoice_No WHERE i.Sales_Order_No = ?"),
                                   {no});
        if (!billed || billed->isEmpty() || billed->rows[0][0].isNull())
            return QString();
        return QStringLiteral(" billed ") + Money::fromVariant(billed->rows[0][0]).toString2();
    }
    QString statusOf(qint64 no)
    {
        auto r = t->selectRaw(QStringLiteral("SELECT Status FROM sales_order WHERE Sales_Order_No = ?"), {no});
        return r && !r->isEmpty() ? r->rows[0][0].toString().trimmed() : QStringLiteral("<gone>");
    }
};

class RepricingAtOnce : public RepricingBooks, public ::testing::WithParamInterface<AtOnce> {};

TEST_P(RepricingAtOnce, OneWaitsForTheOtherAndEveryPendingOrderStoresWhatItsUnitsMake)
{
    const AtOnce& c = GetParam();
    Transaction mine(t.db());
    ASSERT_TRUE(mine.ok());
    const Status opened = holdWhatItTakesFirst(t.db(), c.first);
    ASSERT_TRUE(opened.ok()) << opened.error().description.toStdString();

    QString second = QStringLiteral("not run");
    QString first;
    {
        TheOther other(t.target(), [&](Database& db) { second = run(db, c.second); });
        other.untilItWaits();
        first = run(t.db(), c.first);
        const bool committed = first == QLatin1String("done") && mine.commit().ok();
        if (!committed)
            mine.rollback();
    }

    EXPECT_EQ(first, QStringLiteral("done"));
    EXPECT_EQ(second, QString::fromLatin1(c.secondTold));
    EXPECT_EQ(books(), QString::fromLatin1(c.books));
    for (qint64 no : {bobs, order})
        if (statusOf(no) == QLatin1String("Pending")) {
            EXPECT_EQ(orderbooks::storedTotals(t.db(), no), orderbooks::totalsOfItsUnits(t.db(), no)) << "order " << no;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Races, RepricingAtOnce,
    ::testing::Values(
        // Options' change and a card re-pricing a unit of the same pending order.
        AtOnce{"AlterSalesPricesThenTheOwnersCard", Work::AlterSalesPrices, Work::OwnersCard, "done",
               "LAP-0001 199.99, cables 10.989, LAP-0002 249.99, LAP-0004 249.99, LAP-0003 274.989; "
               "BOB's Pending 274.99 55.00 329.99; MANAGER's Pending 254.94 50.99 305.93; "
               "despatched In Despatch 499.98 100.00 599.98"},
        AtOnce{"TheOwnersCardThenAlterSalesPrices", Work::OwnersCard, Work::AlterSalesPrices, "done",
               "LAP-0001 219.989, cables 10.989, LAP-0002 249.99, LAP-0004 249.99, LAP-0003 274.989; "
               "BOB's Pending 274.99 55.00 329.99; MANAGER's Pending 274.94 54.99 329.93; "
               "despatched In Despatch 499.98 100.00 599.98"},
        // Options' change and the hand-over of an order it re-prices: an order handed over is
        // no longer pending, and keeps the totals it was handed over with and its units' prices.
        AtOnce{"TheHandOverThenAlterSalesPrices", Work::HandOver, Work::AlterSalesPrices, "done",
               "LAP-0001 249.99, cables 9.99, LAP-0002 249.99, LAP-0004 249.99, LAP-0003 274.989; "
               "BOB's Pending 274.99 55.00 329.99; MANAGER's In Despatch 299.94 59.99 359.93; "
               "despatched In Despatch 499.98 100.00 599.98"},
        AtOnce{"AlterSalesPricesThenTheHandOver", Work::AlterSalesPrices, Work::HandOver, "done",
               "LAP-0001 274.989, cables 10.989, LAP-0002 249.99, LAP-0004 249.99, LAP-0003 274.989; "
               "BOB's Pending 274.99 55.00 329.99; MANAGER's In Despatch 329.94 65.99 395.93; "
               "despatched In Despatch 499.98 100.00 599.98"},
        // Options' change and the completion of a despatch, which holds its units before its order.
        // Handed over, the despatched order bills what it was handed over at, whichever goes first.
        AtOnce{"TheDespatchThenAlterSalesPrices", Work::Despatch, Work::AlterSalesPrices, "done",
               "LAP-0001 274.989, cables 10.989, LAP-0002 sold, LAP-0004 sold, LAP-0003 274.989; "
               "BOB's Pending 274.99 55.00 329.99; MANAGER's Pending 329.94 65.99 395.93; "
               "despatched In Despatch 499.98 100.00 599.98 billed 599.98"},
        AtOnce{"AlterSalesPricesThenTheDespatch", Work::AlterSalesPrices, Work::Despatch, "done",
               "LAP-0001 274.989, cables 10.989, LAP-0002 sold, LAP-0004 sold, LAP-0003 274.989; "
               "BOB's Pending 274.99 55.00 329.99; MANAGER's Pending 329.94 65.99 395.93; "
               "despatched In Despatch 499.98 100.00 599.98 billed 599.98"},
        // Two cards, the order's sales person's and an administrator's, on two items of one order.
        AtOnce{"TheOwnersCardThenTheAdministrators", Work::OwnersCard, Work::AdministratorsCard, "done",
               "LAP-0001 199.99, cables 8, LAP-0002 249.99, LAP-0004 249.99, LAP-0003 249.99; "
               "BOB's Pending 249.99 50.00 299.99; MANAGER's Pending 239.99 48.00 287.99; "
               "despatched In Despatch 499.98 100.00 599.98"},
        AtOnce{"TheAdministratorsCardThenTheOwners", Work::AdministratorsCard, Work::OwnersCard, "done",
               "LAP-0001 199.99, cables 8, LAP-0002 249.99, LAP-0004 249.99, LAP-0003 249.99; "
               "BOB's Pending 249.99 50.00 299.99; MANAGER's Pending 239.99 48.00 287.99; "
               "despatched In Despatch 499.98 100.00 599.98"},
        // A card and the works that take the order from pending: once handed over, the unit is on
        // no pending order; once despatched, it has left stock.
        AtOnce{"TheHandOverThenTheOwnersCard", Work::HandOver, Work::OwnersCard, "done",
               "LAP-0001 199.99, cables 9.99, LAP-0002 249.99, LAP-0004 249.99, LAP-0003 249.99; "
               "BOB's Pending 249.99 50.00 299.99; MANAGER's In Despatch 299.94 59.99 359.93; "
               "despatched In Despatch 499.98 100.00 599.98"},
        AtOnce{"TheDespatchThenTheCardOfItsUnit", Work::Despatch, Work::DespatchedUnitsCard, "gone",
               "LAP-0001 249.99, cables 9.99, LAP-0002 sold, LAP-0004 sold, LAP-0003 249.99; "
               "BOB's Pending 249.99 50.00 299.99; MANAGER's Pending 299.94 59.99 359.93; "
               "despatched In Despatch 499.98 100.00 599.98 billed 599.98"},
        AtOnce{"TheCardOfAUnitThenItsDespatch", Work::DespatchedUnitsCard, Work::Despatch, "done",
               "LAP-0001 249.99, cables 9.99, LAP-0002 sold, LAP-0004 sold, LAP-0003 249.99; "
               "BOB's Pending 249.99 50.00 299.99; MANAGER's Pending 299.94 59.99 359.93; "
               "despatched In Despatch 499.98 100.00 599.98 billed 539.98"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- a change made again

// Options' change reads MANAGER's order as pending and waits for BOB's, numbered before it. Then
// MANAGER's order is handed over and its despatch completed, which holds the order's units and
// waits for the laptops' line, held elsewhere a moment longer. The change, let go on, holds BOB's
// order and then MANAGER's, finds it no longer pending and lets go of it before it waits for the
// despatch's units; the despatch then takes its order and goes through, and the change is made
// again. Had the change kept the order while it waited for the units, the despatch would wait for
// the order in turn, and the server would stop one of the two.
class AlterSalesPricesMadeAgain : public RepricingBooks {};

TEST_F(AlterSalesPricesMadeAgain, LetsGoOfAnOrderHandedOverBeforeItWaitsForItsDespatchsUnits)
{
    if (!t.isPostgres())
        GTEST_SKIP() << "SQLite writers take the whole database one after the other: no try is made again there";
    // The laptops' line is held first, so that a change that took its units and lines before any
    // order would wait for it here, and be seen to, rather than for BOB's order.
    auto elsewhere = t.openAnother();
    Transaction lineHeld(*elsewhere);
    ASSERT_TRUE(elsewhere->selectRaw(QStringLiteral("SELECT Batch_Code FROM stock_batch WHERE Batch_Code = ? FOR UPDATE"),
                                     {laptops})
                    .ok());
    Transaction bobsHeld(t.db());
    ASSERT_TRUE(orders::holdOrder(t.db(), bob, bobs, true).ok());
    QString changed = QStringLiteral("not run");
    TheOther changing(t.target(), [&](Database& db) { changed = run(db, Work::AlterSalesPrices); });
    untilWaitingFor(t.target(), changing.backend(), backendOf(t.db()));

    QString sent = QStringLiteral("not run");
    TheOther despatching(t.target(), [&](Database& db) {
        auto handed = sales::handOver(db, manager, order, onAccount(), orderbooks::taxes(), orderbooks::kOrderTime);
        if (!handed) {
            sent = handed.error().description;
            return;
        }
        QList<qint64> units;
        for (const QString& barcode : {QStringLiteral("LAP-0001"), orderLine})
            units << unitId(db, barcode);
        if (auto picked = despatch::markPicked(db, anna, false, handed->despatchNo, 0, units); !picked) {
            sent = picked.error().description;
            return;
        }
        sent = complete(db, handed->despatchNo);
    });
    untilWaitingFor(t.target(), despatching.backend(), backendOf(*elsewhere));

    EXPECT_TRUE(bobsHeld.commit().ok());
    untilWaitingFor(t.target(), changing.backend(), despatching.backend());
    EXPECT_TRUE(lineHeld.commit().ok());
    changing.join();
    despatching.join();

    EXPECT_EQ(changed, QStringLiteral("done"));
    EXPECT_EQ(sent, QStringLiteral("done"));
    EXPECT_EQ(books(), QStringLiteral("LAP-0001 sold, cables sold, LAP-0002 249.99, LAP-0004 249.99, LAP-0003 274.989; "
                                      "BOB's Pending 274.99 55.00 329.99; "
                                      "MANAGER's In Despatch 299.94 59.99 359.93 billed 359.93; "
                                      "despatched In Despatch 499.98 100.00 599.98"));
}

// ---------------------------------------------------------------- a unit booked in meanwhile

// Options' change holds the pending orders it re-prices and every unit and line, then keeps the
// card surcharge, then writes the new prices. Here the surcharge's row is held elsewhere a moment,
// so the change waits between its holds and its write; meanwhile MANAGER books in the laptop a
// pending order of his waits for, under a purchase order of its own (a new line), at 300.00. The
// change then writes the units and lines it held and no other: the laptop booked in keeps the
// price it was booked in at, and its order the totals it stored with it.
class AUnitBookedInWhileAlterSalesPricesWaits : public RepricingBooks {};

TEST_F(AUnitBookedInWhileAlterSalesPricesWaits, KeepsItsPriceAndItsOrderStoresWhatItMakes)
{
    if (!t.isPostgres())
        GTEST_SKIP() << "SQLite writers take the whole database one after the other: nothing is booked in between "
                        "the change's holds and its write";
    rows.setting(QStringLiteral("SURCHARGE"), QStringLiteral("SURCHARGE"), QStringLiteral("0"));
    const qint64 waiting = newOrder(manager);
    orderbooks::storeTotals(t.db(), manager, waiting);

    auto elsewhere = t.openAnother();
    Transaction surchargeHeld(*elsewhere);
    ASSERT_TRUE(elsewhere->selectRaw(QStringLiteral("SELECT Value FROM settings WHERE Type = 'SURCHARGE' FOR UPDATE")).ok());
    QString changed = QStringLiteral("not run");
    TheOther changing(t.target(), [&](Database& db) { changed = run(db, Work::AlterSalesPrices); });
    untilWaitingFor(t.target(), changing.backend(), backendOf(*elsewhere));

    goodsin::BookInEntry e;
    e.category = QStringLiteral("LAPTOP");
    e.manufacturer = QStringLiteral("DELL");
    e.model = QStringLiteral("LATITUDE");
    e.specification = QStringLiteral("I7");
    e.cost = inLocale("150.00");
    e.sell = inLocale("300.00");
    e.poNo = QStringLiteral("77");
    e.supplier = QStringLiteral("PARTS");
    e.serialNo = QStringLiteral("SN-77");
    e.location = QStringLiteral("SHELF 2");
    e.grade = QStringLiteral("A");
    e.condition = QStringLiteral("GOOD");
    auto booked = goodsin::bookInUnit(t.db(), manager, Right::BookingIn, e, waiting, orderbooks::kOrderTime,
                                      stock::recountLine);
    ASSERT_TRUE(booked.ok()) << booked.error().description.toStdString();
    ASSERT_EQ(booked->outcome, goodsin::BookInOutcome::Booked);
    ASSERT_TRUE(booked->newLine);
    EXPECT_FALSE(changing.finished());
    EXPECT_TRUE(surchargeHeld.commit().ok());
    changing.join();

    EXPECT_EQ(changed, QStringLiteral("done"));
    auto price = [&](const char* table, const char* key, qint64 id) {
        return Money::fromVariant(rows.valueOf(QLatin1String(table), QLatin1String(key), id, QStringLiteral("Sales_Price"))).toPlainText();
    };
    EXPECT_EQ(price("stock_items", "id", booked->unitId), QStringLiteral("300"));
    EXPECT_EQ(price("stock_batch", "Batch_Code", booked->batchCode), QStringLiteral("300"));
    EXPECT_EQ(orderbooks::storedTotals(t.db(), waiting), QStringLiteral("300.00 60.00 360.00"));
    EXPECT_EQ(orderbooks::storedTotals(t.db(), waiting), orderbooks::totalsOfItsUnits(t.db(), waiting));
    EXPECT_EQ(books(), QStringLiteral("LAP-0001 274.989, cables 10.989, LAP-0002 249.99, LAP-0004 249.99, LAP-0003 274.989; "
                                      "BOB's Pending 274.99 55.00 329.99; MANAGER's Pending 329.94 65.99 395.93; "
                                      "despatched In Despatch 499.98 100.00 599.98"));
}

// ---------------------------------------------------------------- an order's units written together

// A despatch's Cancel Order gives its units back to their order, and a hand-over puts an order's
// units on its despatch, each with one statement over the order's units, after the order's row.
// Options' change and the unit list's Update of a whole line take the units they write by id
// without holding their orders. The server meets an order's units in the order they were put on
// it (LAP-0004 before LAP-0002 on the despatched order; on a new order, LAP-0006 before LAP-0005),
// so a work that wrote them as it met them would hold the second and wait for the first while the
// other work held the first and waited for the second, and the server would stop one of the two.
// Here the other work waits for the first unit, held elsewhere a moment, and the work on the
// order comes to wait too; then both are let go on.
enum class OrderWork { CancelDespatch, HandOver };
enum class ById { AlterSalesPrices, UnitListUpdate };

struct TogetherCase {
    const char* name;
    OrderWork work;
    ById beside;
};

void PrintTo(const TogetherCase& c, std::ostream* os) { *os << c.name; }

class AnOrdersUnitsTakenTogether : public RepricingBooks, public ::testing::WithParamInterface<TogetherCase> {
protected:
    // The unit list's Update of the laptops' line with every unit: a new sale price for the units
    // on no order.
    QString unitListUpdate(Database& db)
    {
        auto loaded = stock::loadLine(db, laptops);
        if (!loaded || !loaded->has_value())
            return QStringLiteral("no line");
        stock::LineEdit e;
        e.manufacturer = QStringLiteral("DELL");
        e.modelName = QStringLiteral("LATITUDE");
        e.costPrice = *Money::fromInt(120);
        e.salesPrice = *Money::parse(QStringLiteral("199.99"), QLocale::c());
        auto r = stock::updateLine(db, anna, laptops, e, true, **loaded);
        if (!r)
            return r.error().description;
        return *r == stock::EditOutcome::Done ? QStringLiteral("done") : QStringLiteral("outcome %1").arg(int(*r));
    }
    QString despatchOf(const QString& barcode)
    {
        auto r = t->selectRaw(QStringLiteral("SELECT Despatch_No FROM stock_items WHERE Barcode_No = ?"), {barcode});
        return r && !r->isEmpty() ? (r->rows[0][0].isNull() ? QStringLiteral("none") : QStringLiteral("on a despatch"))
                                  : QStringLiteral("<gone>");
    }
};

TEST_P(AnOrdersUnitsTakenTogether, ByIdBesideAWorkThatTakesThemByIdAndBothGoThrough)
{
    if (!t.isPostgres())
        GTEST_SKIP() << "SQLite writers take the whole database one after the other";
    const TogetherCase& c = GetParam();
    qint64 fresh = 0;
    QString first = QStringLiteral("LAP-0002"), second = QStringLiteral("LAP-0004");
    if (c.work == OrderWork::HandOver) {
        for (const char* b : {"LAP-0005", "LAP-0006"})
            rows.unit(laptops, {{"Barcode_No", b}, {"Sales_Price", "249.99"}, {"Unit_Price", "120.00"}});
        ASSERT_TRUE(counters::checkItemQty(t.db(), laptops).ok());
        fresh = newOrder(manager);
        allocate(manager, fresh, "LAP-0006");
        allocate(manager, fresh, "LAP-0005");
        first = QStringLiteral("LAP-0005");
        second = QStringLiteral("LAP-0006");
    }

    Transaction unitHeld(t.db());
    ASSERT_TRUE(t->selectRaw(QStringLiteral("SELECT id FROM stock_items WHERE Barcode_No = ? FOR UPDATE"), {first}).ok());
    QString besideTold = QStringLiteral("not run"), workTold = QStringLiteral("not run");
    TheOther beside(t.target(), [&](Database& db) {
        besideTold = c.beside == ById::AlterSalesPrices ? run(db, Work::AlterSalesPrices) : unitListUpdate(db);
    });
    untilWaitingFor(t.target(), beside.backend(), backendOf(t.db()));
    TheOther working(t.target(), [&](Database& db) {
        auto told = [](const auto& r) { return r.ok() ? QStringLiteral("done") : r.error().description; };
        workTold = c.work == OrderWork::CancelDespatch
                       ? told(despatch::cancelOrder(db, manager, despatchNo))
                       : told(sales::handOver(db, manager, fresh, onAccount(), orderbooks::taxes(), orderbooks::kOrderTime));
    });
    working.untilItWaits();
    EXPECT_TRUE(unitHeld.commit().ok());
    beside.join();
    working.join();

    EXPECT_EQ(besideTold, QStringLiteral("done"));
    EXPECT_EQ(workTold, QStringLiteral("done"));
    const bool cancelled = c.work == OrderWork::CancelDespatch;
    EXPECT_EQ(statusOf(cancelled ? despatched : fresh), cancelled ? QStringLiteral("Pending") : QStringLiteral("In Despatch"));
    for (const QString& barcode : {first, second})
        EXPECT_EQ(despatchOf(barcode), cancelled ? QStringLiteral("none") : QStringLiteral("on a despatch")) << barcode.toStdString();
    // Given back, the order stores what its units make as the cancel found them once it held them.
    if (cancelled) {
        EXPECT_EQ(orderbooks::storedTotals(t.db(), despatched), orderbooks::totalsOfItsUnits(t.db(), despatched));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Roads, AnOrdersUnitsTakenTogether,
    ::testing::Values(TogetherCase{"ADespatchCancelledBesideAlterSalesPrices", OrderWork::CancelDespatch, ById::AlterSalesPrices},
                      TogetherCase{"ADespatchCancelledBesideTheUnitListsUpdate", OrderWork::CancelDespatch, ById::UnitListUpdate},
                      TogetherCase{"AHandOverBesideTheUnitListsUpdate", OrderWork::HandOver, ById::UnitListUpdate}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
