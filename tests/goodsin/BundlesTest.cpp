// Bundles on a real database: making one (numbered, raced by two workstations), its quantity and
// what selling it takes from each component (all or nothing, raced for the last bundle), the
// administrators' rights, and deleting.
#include "goodsin/rules/Bundles.h"
#include "sales/rules/SalesOrders.h"
#include "core/TextHelpers.h"
#include "stock/rules/StockCounters.h"
#include "support/Rows.h"
#include "support/SecondWorkstation.h"
#include "support/TestDatabase.h"
#include "support/UserHolding.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Checks the bundle rules against a real database by making bundles, selling them to orders,
// taking them off again and deleting them. The fixture builds stock lines, units and orders; the
// bundles come from the rules under test, and results are read back from the tables. A bundle is a
// head row in stock_batch with component rows in the bundle table, and a sale adds rows to
// stock_items that carry the order number. Sales, returns, races and rights run as parameterised
// cases. In the two races, the first step stays in an open transaction while another Database runs
// the second.
Money m(const char* text) { return *Money::parse(QString::fromLatin1(text), QLocale::c()); }

class Bundles : public ::testing::Test {
protected:
    TestDatabase t;
    // Built from t's database, so it has to stay declared after t: members are initialised in the
    // order they are declared.
    Rows rows{t.db()};
    // The name matters: order() writes the same ADMIN as Sales_Person, and the bundle's row on an
    // order is expected to carry it as Engineer.
    Session admin{0, "ADMIN", "AD", true};
    // A seller sells: the Sales right, no administrator mark.
    Session seller = userHolding(QStringLiteral("SELLER"), Right::Sales);
    QDateTime now{QDate(2026, 3, 4), QTime(10, 11, 12)};

    // A new bundle takes its Manufacturer from this company name, so the expectations on ACME
    // TRADING depend on this row.
    void SetUp() override { rows.insert("company_details", {{"Name", "ACME TRADING"}}); }

    QVariant lineValue(qint64 code, const char* column) { return rows.valueOf("stock_batch", "Batch_Code", code, column); }
    qint64 available(qint64 code) { return lineValue(code, "Quantity_available").toLongLong(); }
    // The status defaults to Pending because a bundle cannot be added to an order in another
    // status. The number returned is the one the stock_items rows carry.
    qint64 order(const char* status = "Pending")
    {
        return rows.insert("sales_order", {{"Status", status}, {"Sales_Person", "ADMIN"}, {"Tax_Code", "T1"},
                                           {"CarrTax_Code", "T1"}, {"Customer_No", "C1"}});
    }
    // The quantity is a plain number on the line and no unit rows are made for it, so stock_items
    // stays empty until something is sold.
    qint64 multiLine(int quantity)
    {
        return rows.stockLine({{"Multi_Item", "TRUE"}, {"Quantity_available", quantity}, {"Model_Name", "CABLE"},
                               {"Cost_Price", "2.00"}});
    }
    // A line of single units: first one held INTERNAL, one FAULTY and one on another order, then
    // `free` units to sell. Its counters are counted from them.
    qint64 unitLine(int free, QList<qint64>* freeIds = nullptr)
    {
        const qint64 line = rows.stockLine({{"Model_Name", "LAPTOP"}});
        // These three units must not count as free: unitLine(5) stores eight units, yet the line
        // has to show 5 available.
        rows.unit(line, {{"Location", "INTERNAL"}});
        rows.unit(line, {{"Condition", "FAULTY"}});
        rows.unit(line, {{"Allocated", "TRUE"}, {"Sales_Order_No", 999}});
        for (int i = 0; i < free; ++i) {
            // Ids are collected in the order of booking in, so index 0 is the unit a sale is
            // expected to take first.
            const qint64 id = rows.unit(line);
            if (freeIds)
                freeIds->append(id);
        }
        EXPECT_TRUE(counters::checkItemQty(t.db(), line).ok());
        return line;
    }
    goodsin::NewBundle make(const QString& name = "STARTER KIT", const QString& description = "PC AND CABLE",
                            const char* price = "99.50")
    {
        auto b = goodsin::makeBundle(t.db(), admin, name, description, m(price));
        // EXPECT is used because a fatal assertion cannot stand in a function that returns a
        // value. After a failure the caller goes on with an empty NewBundle. The streamed text is
        // evaluated on failure alone, so error() is not asked of a success.
        EXPECT_TRUE(b.ok()) << b.error().description.toStdString();
        return b.valueOr({});
    }
    void add(const goodsin::NewBundle& b, qint64 line, int units)
    {
        // A fatal assertion leaves this helper but not the test that called it, so after a failed
        // add the test runs on without the component.
        auto s = goodsin::addComponent(t.db(), admin, b.bundleNo, line, units);
        ASSERT_TRUE(s.ok()) << s.error().description.toStdString();
    }
    qint64 itemsOn(qint64 orderNo)
    {
        // A failed query gives -1, so it cannot pass for the 0 that the refusal checks expect of
        // an order left empty.
        auto r = t->selectRaw("SELECT COUNT(*) FROM stock_items WHERE Sales_Order_No = ?", {orderNo});
        return r ? r->rows[0][0].toLongLong() : -1;
    }
    RowSet linesOn(qint64 orderNo)
    {
        // Sorting by id gives the rows in the order they were added, which lets a test find the
        // bundle's own row after its component's.
        return t->selectRaw("SELECT * FROM stock_items WHERE Sales_Order_No = ? ORDER BY id", {orderNo}).value();
    }
    static std::string why(const Status& s) { return s.error().description.toStdString(); }
};

// ---------------------------------------------------------------- making

TEST_F(Bundles, ANewBundleIsAPendingHeadOfTheCompanyWithTheNextNumber)
{
    EXPECT_EQ(make().bundleNo, 1);
    // Number 5 after number 1 leaves a gap. The next bundle must get 6, one above the highest in
    // use, and not the free 2.
    rows.stockLine({{"Bundle_No", 5}});
    const goodsin::NewBundle b = make("OFFICE SET", "DESK", "10");
    EXPECT_EQ(b.bundleNo, 6);
    // The head's id and its Batch_Code hold the same value, so either finds the row.
    EXPECT_EQ(lineValue(b.batchCode, "id").toLongLong(), b.batchCode);
    EXPECT_EQ(lineValue(b.batchCode, "Manufacturer").toString(), "ACME TRADING");
    EXPECT_EQ(lineValue(b.batchCode, "Model_Name").toString(), "OFFICE SET");
    EXPECT_EQ(lineValue(b.batchCode, "Model_Specification").toString(), "DESK");
    EXPECT_EQ(Money::fromVariant(lineValue(b.batchCode, "Sales_Price")), m("10"));
    EXPECT_EQ(lineValue(b.batchCode, "Status").toString(), "Pending");
    EXPECT_EQ(lineValue(b.batchCode, "Category").toString(), "Bundle");
    EXPECT_EQ(lineValue(b.batchCode, "Location").toString(), "Bundle");
    EXPECT_EQ(lineValue(b.batchCode, "Supplier").toString(), "INTERNAL");
    EXPECT_EQ(lineValue(b.batchCode, "Allocated").toLongLong(), 0);
    EXPECT_EQ(goodsin::bundleNumbers(t.db()).value(), (QList<qint64>{1, 5, 6}));
}

// Two workstations make a bundle at the same moment: the second waits for the first's number and
// takes the next; a number is never given to two heads.
TEST_F(Bundles, TwoWorkstationsMakingABundleAtOnceGetTwoNumbers)
{
    // The first bundle is made inside this transaction, which is still open when the second
    // workstation starts. Committed earlier, the two would simply follow one another and nothing
    // would be raced.
    Transaction tx(t.db());
    ASSERT_TRUE(tx.ok());
    const goodsin::NewBundle first = make();

    // Being optional, it tells a lambda that never ran apart from one that ran and got an error.
    std::optional<Result<goodsin::NewBundle>> second;
    ASSERT_TRUE(whileHolding(t.target(), tx, [&](Database& db) {
        second = goodsin::makeBundle(db, admin, "OTHER", "", m("5"));
    }));

    ASSERT_TRUE(second.has_value());
    ASSERT_TRUE(second->ok()) << second->error().description.toStdString();
    EXPECT_EQ(first.bundleNo, 1);
    EXPECT_EQ((*second)->bundleNo, 2);
    // Number 2 is taken by now, so this direct insert shows that the database itself refuses a
    // second row with the same number, even when makeBundle is bypassed.
    EXPECT_FALSE(t->selectRaw("INSERT INTO stock_batch (Bundle_No) VALUES (2) RETURNING id").ok());
}

// ---------------------------------------------------------------- components

TEST_F(Bundles, AComponentMustBeAnAvailableLineThatIsNoBundleAndNotSuppliedDirect)
{
    const goodsin::NewBundle b = make();
    const goodsin::NewBundle other = make("OTHER");
    const qint64 empty = multiLine(0);
    // The large quantity rules out the empty-line refusal, so the Direct mark has to be what turns
    // this line away.
    const qint64 direct = rows.stockLine({{"Multi_Item", "TRUE"}, {"Direct", "true"}, {"Quantity_available", 999999},
                                          {"Supplier", QVariant()}, {"Model_Name", "LEAD"}});
    struct Refused {
        qint64 line;
        const char* message;
    };
    for (const Refused& r : {Refused{4242, "Sorry, this item cannot be found. "},
                             Refused{other.batchCode, "You cannot add an existing bundle into this bundle."},
                             Refused{empty, "Sorry, you cannot add this into the bundle list because there is no "
                                            "available quantity."},
                             Refused{direct, "Sorry, you cannot add this into the bundle list because it is supplied "
                                             "direct: its supplier sends it to the customer, and a bundle is despatched "
                                             "from stock."}}) {
        const Status s = goodsin::addComponent(t.db(), admin, b.bundleNo, r.line, 1);
        ASSERT_FALSE(s.ok());
        EXPECT_TRUE(sales::isRefusal(s.error()));
        EXPECT_EQ(s.error().description, QString::fromLatin1(r.message));
    }
    // None of the four refusals may leave a component row behind.
    EXPECT_EQ(rows.count("bundle"), 0);
}

TEST_F(Bundles, TheSameLineAddedTwiceIsListedTwiceAndRemovedAtOnce)
{
    const goodsin::NewBundle b = make();
    const qint64 cable = multiLine(7);
    const qint64 pc = unitLine(3);
    add(b, cable, 2);
    add(b, pc, 1);
    add(b, cable, 4);
    auto shown = goodsin::loadBundle(t.db(), b.bundleNo);
    ASSERT_TRUE(shown.ok() && shown->has_value());
    ASSERT_EQ((*shown)->components.size(), 3);
    EXPECT_EQ((*shown)->components[0].listLine(), QStringLiteral("%1\tDELL CABLE\t2").arg(cable));
    EXPECT_EQ((*shown)->components[2].listLine(), QStringLiteral("%1\tDELL CABLE\t4").arg(cable));
    // The least of 7 cables and 3 units is 3. The units per bundle, 2 and 4 for the cable, do not
    // divide the 7.
    EXPECT_EQ((*shown)->quantity, 3);

    // Components are removed by batch code and not by row, so one call takes both cable rows and
    // leaves the single-unit one.
    ASSERT_TRUE(goodsin::removeComponent(t.db(), admin, b.bundleNo, QString::number(cable)).ok());
    shown = goodsin::loadBundle(t.db(), b.bundleNo);
    ASSERT_EQ((*shown)->components.size(), 1);
    EXPECT_EQ((*shown)->components[0].batchCode, QString::number(pc));
}

// ---------------------------------------------------------------- quantity and selling

struct Component {
    // Decides whether the line is built by multiLine or unitLine, and which expectations apply to
    // its row on the order.
    bool multi;
    int available;  // free units, or the multi-item line's quantity
    int units;      // per bundle
    int afterwards; // what is available once the bundle is sold
};
struct SaleCase {
    const char* name;
    QVector<Component> components;
    // The least of the components' available values. It can be above 0 for a bundle that is then
    // refused, because the units per bundle do not enter into it.
    qint64 quantity;   // the bundle's, before the sale
    int refusedAt;     // the component that cannot be supplied, -1 when the bundle is sold
};

class BundleSale : public Bundles, public ::testing::WithParamInterface<SaleCase> {};

// The bundle quantity is the least available over its components, whatever the units per bundle.
// Selling a bundle takes one unit of each single-unit component (the first free one booked in)
// and the units per bundle of each multi-item component, all at 0, and the bundle at its price;
// when one component cannot be supplied nothing is taken and the message names it.
TEST_P(BundleSale, TakesEachComponentOrNothing)
{
    const SaleCase& c = GetParam();
    const goodsin::NewBundle b = make();
    QList<qint64> lines, firstFree;
    for (const Component& part : c.components) {
        QList<qint64> free;
        lines << (part.multi ? multiLine(part.available) : unitLine(part.available, &free));
        // A multi-item line fills no list, so value(0) gives 0 here. That entry keeps the indexes
        // in step with lines and is not read, as units are compared in the single-unit branch
        // alone.
        firstFree << free.value(0);
        // The line is added while it has stock; what it holds at the sale is set afterwards.
        if (part.available == 0) {
            // addComponent refuses a line with nothing available, so a case that starts at 0 is
            // lifted to 1 just for the add.
            ASSERT_TRUE(t->execRaw(QStringLiteral("UPDATE stock_batch SET Quantity_available = 1 WHERE Batch_Code = %1")
                                       .arg(lines.last()))
                            .ok());
        }
        add(b, lines.last(), part.units);
        if (part.available == 0) {
            // Puts the 0 back. A multi-item line is set directly; for a single-unit line the
            // recount finds its three units held, faulty or allocated, and so arrives at 0 again.
            ASSERT_TRUE((part.multi ? t->execRaw(QStringLiteral("UPDATE stock_batch SET Quantity_available = 0 "
                                                                "WHERE Batch_Code = %1").arg(lines.last()))
                                    : counters::checkItemQty(t.db(), lines.last()))
                            .ok());
        }
    }
    auto shown = goodsin::loadBundle(t.db(), b.bundleNo);
    ASSERT_TRUE(shown.ok() && shown->has_value());
    EXPECT_EQ((*shown)->quantity, c.quantity);
    // The head's own stored counter has to agree with the quantity loadBundle reports.
    EXPECT_EQ(available(b.batchCode), c.quantity);

    const qint64 so = order();
    const Status s = goodsin::addBundleToOrder(t.db(), admin, Right::Sales, b.bundleNo, so, now);
    if (c.refusedAt >= 0) {
        ASSERT_FALSE(s.ok());
        EXPECT_TRUE(sales::isRefusal(s.error()));
        // The space after the number keeps batch 1 from matching a message about batch 12.
        EXPECT_TRUE(s.error().description.contains(QStringLiteral("Batch %1 ").arg(lines[c.refusedAt])))
            << why(s);
        EXPECT_EQ(itemsOn(so), 0);
        // This includes components listed before the refused one: in
        // NoFreeUnitAfterATakenComponent the first line must still show its 5.
        for (int i = 0; i < c.components.size(); ++i)
            EXPECT_EQ(available(lines[i]), c.components[i].available) << i;
        EXPECT_EQ(lineValue(b.batchCode, "Allocated").toLongLong(), 0);
        return;
    }
    ASSERT_TRUE(s.ok()) << why(s);
    const RowSet onOrder = linesOn(so);
    // One row for each component, whatever its units per bundle, and one for the bundle itself.
    ASSERT_EQ(onOrder.size(), c.components.size() + 1);
    auto rowOf = [&](qint64 line) {
        for (int r = 0; r < onOrder.size(); ++r)
            if (text::num(onOrder.value(r, "Batch_Code")) == line)
                return r;
        return -1;
    };
    // Here -1 means that no component has been looked at yet. In LeastAvailableOfThree the lines
    // end at 5, 2 and 7, so the bundle must end at 2, down from 3.
    qint64 least = -1;
    for (int i = 0; i < c.components.size(); ++i) {
        const Component& part = c.components[i];
        EXPECT_EQ(available(lines[i]), part.afterwards) << i;
        if (least < 0 || part.afterwards < least)
            least = part.afterwards;
        const int r = rowOf(lines[i]);
        ASSERT_GE(r, 0) << i;
        // Components go on at zero, as the bundle's own row carries the whole price; a price here
        // would be charged on top of it.
        EXPECT_TRUE(Money::fromVariant(onOrder.value(r, "Sales_Price")).isZero());
        if (part.multi) {
            EXPECT_EQ(onOrder.value(r, "Quantity").toLongLong(), part.units);
            EXPECT_EQ(lineValue(lines[i], "Allocated").toLongLong(), part.units);
        } else {
            // A single-unit component gives one physical unit even when its units per bundle say
            // 3, so 4 available become 3.
            EXPECT_EQ(onOrder.value(r, "id").toLongLong(), firstFree[i]);
        }
    }
    const int head = rowOf(b.batchCode);
    ASSERT_GE(head, 0);
    EXPECT_EQ(onOrder.value(head, "Quantity").toLongLong(), 1);
    EXPECT_EQ(onOrder.text(head, "Specification"), "PC AND CABLE");
    EXPECT_EQ(onOrder.text(head, "Engineer"), "ADMIN");
    // The barcode is the batch code, a hyphen and the row's id in upper-case hexadecimal: batch 12
    // with row id 26 gives 12-1A.
    EXPECT_EQ(onOrder.text(head, "Barcode_No"),
              QStringLiteral("%1-%2").arg(b.batchCode).arg(QString::number(onOrder.value(head, "id").toLongLong(), 16).toUpper()));
    EXPECT_EQ(lineValue(b.batchCode, "Allocated").toLongLong(), 1);
    EXPECT_EQ(available(b.batchCode), least);

    // The order's net, as the sales rules compute it, is the bundle's price.
    sales::Pricing p;
    // With no surcharge and the components at 0, the net can only come from the bundle's row, at
    // the 99.50 that make() uses by default.
    p.taxCode = p.carriageTaxCode = "T1";
    p.paymentType = "CASH";
    p.surchargePercent = Money();
    auto totals = sales::storeTotals(t.db(), admin, so, p, {{"T1", m("20")}});
    ASSERT_TRUE(totals.ok()) << totals.error().description.toStdString();
    EXPECT_EQ(totals->net, m("99.50"));
}

// In the last case the lines hold 2 and 1, so the bundle shows 1. Its second component needs 2 per
// bundle, though, and the sale is refused at index 1. A quantity above 0 is therefore no promise
// that a bundle can be sold.
INSTANTIATE_TEST_SUITE_P(
    Cases, BundleSale,
    ::testing::Values(
        SaleCase{"MultiItemAndSingleUnit", {{true, 5, 2, 3}, {false, 2, 1, 1}}, 2, -1},
        SaleCase{"OneUnitWhateverItsUnitsPerBundle", {{false, 4, 3, 3}}, 4, -1},
        SaleCase{"TheLastUnitsOfAMultiItemLine", {{true, 3, 3, 0}}, 3, -1},
        SaleCase{"LeastAvailableOfThree", {{true, 7, 2, 5}, {false, 3, 1, 2}, {true, 12, 5, 7}}, 3, -1},
        SaleCase{"NoFreeUnitAfterATakenComponent", {{true, 5, 2, 5}, {false, 0, 1, 0}}, 0, 1},
        SaleCase{"AMultiItemLineShortOfItsUnits", {{false, 2, 1, 2}, {true, 1, 2, 1}}, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A bundle's own order line coming off its order, with its components or alone: the bundle then
// holds what its components make again, never one more than can be made.
struct GoingBack {
    const char* name;
    bool wholeOrder;   // the order deleted (else only the bundle's own line removed)
    qint64 multiItem;  // what the components hold afterwards
    qint64 units;
    qint64 bundle;
};

class BundleLineGoesBack : public Bundles, public ::testing::WithParamInterface<GoingBack> {};

// Sells one bundle, takes its own row off by either route, and compares the stock of the
// components and of the bundle.
TEST_P(BundleLineGoesBack, LeavesTheBundleAtWhatItsComponentsMake)
{
    const GoingBack& c = GetParam();
    const goodsin::NewBundle b = make();
    const qint64 multi = multiLine(10);
    const qint64 units = unitLine(5);
    add(b, multi, 2);
    add(b, units, 1);
    ASSERT_EQ(goodsin::loadBundle(t.db(), b.bundleNo).value()->quantity, 5);
    const qint64 so = order();
    ASSERT_TRUE(goodsin::addBundleToOrder(t.db(), admin, Right::Sales, b.bundleNo, so, now).ok());
    // One sale takes 2 from the 10 and one unit from the 5. The bundle then stands at the least of
    // 8 and 4.
    ASSERT_EQ(available(multi), 8);
    ASSERT_EQ(available(units), 4);
    ASSERT_EQ(available(b.batchCode), 4);

    const RowSet onOrder = linesOn(so);
    QList<qint64> headLine;
    for (int r = 0; r < onOrder.size(); ++r)
        if (text::num(onOrder.value(r, "Batch_Code")) == b.batchCode)
            headLine << onOrder.value(r, "id").toLongLong();
    // A bundle sold once has exactly one row of its own, and removeItems is given that row's id
    // and not a batch code.
    ASSERT_EQ(headLine.size(), 1);
    const Status s = c.wholeOrder ? sales::deleteOrder(t.db(), admin, so) : sales::removeItems(t.db(), admin, so, headLine);
    ASSERT_TRUE(s.ok()) << why(s);
    EXPECT_EQ(available(multi), c.multiItem);
    EXPECT_EQ(available(units), c.units);
    EXPECT_EQ(available(b.batchCode), c.bundle);
    EXPECT_EQ(lineValue(b.batchCode, "Allocated").toLongLong(), 0);
}

// Deleting the order returns the components, so 10 and 5 make 5 bundles again. Removing just the
// bundle's row leaves the components on the order, so 8 and 4 make 4; adding the returned bundle
// to that would give a wrong 5.
INSTANTIATE_TEST_SUITE_P(Cases, BundleLineGoesBack,
                         ::testing::Values(GoingBack{"OrderDeleted", true, 10, 5, 5},
                                           GoingBack{"OnlyTheBundlesOwnLineRemoved", false, 8, 4, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Bundles, ABundleWithoutDescriptionIsDescribedByItsCategoryAndNames)
{
    // With no description, the row's text is built from the category, the company name as
    // manufacturer and the model name KIT.
    const goodsin::NewBundle b = make("KIT", "");
    add(b, multiLine(4), 1);
    const qint64 so = order();
    ASSERT_TRUE(goodsin::addBundleToOrder(t.db(), admin, Right::Sales, b.bundleNo, so, now).ok());
    EXPECT_EQ(linesOn(so).text(1, "Specification"), "Bundle: ACME TRADING KIT");  // after the component's line
}

TEST_F(Bundles, OnlyAPendingOrderTakesABundleAndABundleNeedsComponents)
{
    const goodsin::NewBundle b = make();
    // The order is a fresh pending one, so the missing components are the reason for the refusal.
    const Status empty = goodsin::addBundleToOrder(t.db(), admin, Right::Sales, b.bundleNo, order(), now);
    ASSERT_FALSE(empty.ok());
    EXPECT_TRUE(empty.error().description.startsWith("This bundle has no components."));
    const qint64 line = multiLine(4);
    add(b, line, 1);
    const qint64 despatched = order("In Despatch");
    const Status notPending = goodsin::addBundleToOrder(t.db(), admin, Right::Sales, b.bundleNo, despatched, now);
    ASSERT_FALSE(notPending.ok());
    EXPECT_EQ(notPending.error().description, sales::kNotPendingMessage);
    const Status missing = goodsin::addBundleToOrder(t.db(), admin, Right::Sales, b.bundleNo, 4242, now);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().description, sales::kNoOrderMessage);
    EXPECT_EQ(available(line), 4);
    // The multi-item line has no unit rows of its own, so a count of 0 shows that none of the
    // three refused attempts added a row.
    EXPECT_EQ(rows.count("stock_items"), 0);
}

// Two workstations sell a bundle to their own orders at the same moment. The second waits for the
// first; when the first took the last bundle, the second is refused and its order stays empty, and
// when the first took the unit the second had looked up, the second takes the next one.
struct RaceCase {
    const char* name;
    int bundlesLeft;
};

class BundleRace : public Bundles, public ::testing::WithParamInterface<RaceCase> {};

TEST_P(BundleRace, TheSecondWorkstationGetsWhatIsLeft)
{
    const int left = GetParam().bundlesLeft;
    const goodsin::NewBundle b = make();
    // Two cables per bundle make both components run out together: 2 cables and 1 unit for one
    // bundle, 4 and 2 for two.
    const qint64 cable = multiLine(2 * left);
    QList<qint64> pcs;
    const qint64 pc = unitLine(left, &pcs);
    add(b, cable, 2);
    add(b, pc, 1);
    const qint64 first = order();
    const qint64 second = order();
    rows.update("sales_order", "Sales_Order_No", second, {{"Sales_Person", "SELLER"}});  // the seller's own

    Transaction tx(t.db());
    ASSERT_TRUE(tx.ok());
    // Sold inside the open transaction, so the second sale starts before this one is committed.
    const Status won = goodsin::addBundleToOrder(t.db(), admin, Right::Sales, b.bundleNo, first, now);
    ASSERT_TRUE(won.ok()) << why(won);

    std::optional<Status> next;
    EXPECT_TRUE(whileHolding(t.target(), tx, [&](Database& db) {
        next = goodsin::addBundleToOrder(db, seller, Right::Sales, b.bundleNo, second, now);
    }));

    ASSERT_TRUE(next.has_value());
    if (left == 1) {
        ASSERT_FALSE(next->ok());
        EXPECT_TRUE(sales::isRefusal(next->error())) << why(*next);
        // Both components are used up by now, yet the message expected names the single-unit line
        // and not the cable that was added first.
        EXPECT_EQ(next->error().description,
                  QStringLiteral("No Items of Batch %1 available!\r\nNothing of this bundle has been added to the order.")
                      .arg(pc));
        EXPECT_EQ(itemsOn(second), 0);
    } else {
        ASSERT_TRUE(next->ok()) << why(*next);
        // Three rows: the cables in one, the unit, and the bundle itself.
        EXPECT_EQ(itemsOn(second), 3);
        EXPECT_EQ(rows.valueOf("stock_items", "id", pcs[1], "Sales_Order_No").toLongLong(), second);
    }
    EXPECT_EQ(itemsOn(first), 3);
    EXPECT_EQ(rows.valueOf("stock_items", "id", pcs[0], "Sales_Order_No").toLongLong(), first);
    EXPECT_EQ(available(cable), 0);
    EXPECT_EQ(available(pc), 0);
    EXPECT_EQ(available(b.batchCode), 0);
    // Counts the bundles sold: one when the second workstation was refused, two when both sales
    // went through.
    EXPECT_EQ(lineValue(b.batchCode, "Allocated").toLongLong(), left == 1 ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, BundleRace,
                         ::testing::Values(RaceCase{"TheLastBundle", 1}, RaceCase{"TwoBundlesLeft", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- rights and deleting

struct RightCase {
    const char* name;
    // Receives the session to act as, so each case can run its action as the seller on a bundle an
    // administrator made.
    std::function<Status(Database&, const Session&, const goodsin::NewBundle&, qint64 line)> act;
    const char* message;
};

class BundleRights : public Bundles, public ::testing::WithParamInterface<RightCase> {};

// Only administrators make, change and delete bundles; anybody else is refused and nothing changes.
TEST_P(BundleRights, AreForAdministratorsOnly)
{
    const goodsin::NewBundle b = make();
    const qint64 line = multiLine(5);
    add(b, line, 1);
    const Status s = GetParam().act(t.db(), seller, b, line);
    ASSERT_FALSE(s.ok());
    EXPECT_TRUE(sales::isRefusal(s.error()));
    EXPECT_EQ(s.error().description, QString::fromLatin1(GetParam().message));
    // The two rows are the bundle's head and the cable line. A bundle made by the seller would be
    // a third, and a rename that went through would show in the model name below.
    EXPECT_EQ(rows.count("stock_batch"), 2);
    EXPECT_EQ(rows.count("bundle"), 1);
    EXPECT_EQ(lineValue(b.batchCode, "Model_Name").toString(), "STARTER KIT");
}

INSTANTIATE_TEST_SUITE_P(
    Actions, BundleRights,
    ::testing::Values(
        RightCase{"Make",
                  [](Database& db, const Session& u, const goodsin::NewBundle&, qint64) {
                      // makeBundle returns a Result holding the new bundle, so its outcome is
                      // turned into the plain Status the cases share.
                      auto r = goodsin::makeBundle(db, u, "X", "", Money());
                      return r ? okStatus() : Status(r.error());
                  },
                  "Sorry, you do not have Admin access privileges"},
        RightCase{"Save",
                  [](Database& db, const Session& u, const goodsin::NewBundle& b, qint64) {
                      return goodsin::saveBundle(db, u, b.bundleNo, b.batchCode, {"M", "RENAMED", "D", Money()});
                  },
                  "Sorry, you do not have Admin access privileges"},
        RightCase{"AddComponent",
                  [](Database& db, const Session& u, const goodsin::NewBundle& b, qint64 line) {
                      return goodsin::addComponent(db, u, b.bundleNo, line, 1);
                  },
                  "Sorry, you do not have Admin access privileges"},
        RightCase{"RemoveComponent",
                  [](Database& db, const Session& u, const goodsin::NewBundle& b, qint64 line) {
                      return goodsin::removeComponent(db, u, b.bundleNo, QString::number(line));
                  },
                  "Sorry, you do not have Admin access privileges"},
        RightCase{"Delete",
                  [](Database& db, const Session& u, const goodsin::NewBundle& b, qint64) {
                      return goodsin::deleteBundle(db, u, b.bundleNo, b.batchCode);
                  },
                  "Sorry, only the administrator could delete the bundle."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Bundles, SavingStoresTheTextsAndPrice)
{
    const goodsin::NewBundle b = make();
    // The apostrophes must come back unchanged, which would fail if the text were pasted into the
    // SQL between quotes as it stands.
    ASSERT_TRUE(goodsin::saveBundle(t.db(), admin, b.bundleNo, b.batchCode, {"ME", "RENAMED", "O'BRIEN'S KIT", m("12.5")}).ok());
    auto shown = goodsin::loadBundle(t.db(), b.bundleNo);
    ASSERT_TRUE(shown.ok() && shown->has_value());
    EXPECT_EQ((*shown)->manufacturer, "ME");
    EXPECT_EQ((*shown)->model, "RENAMED");
    EXPECT_EQ((*shown)->description, "O'BRIEN'S KIT");
    EXPECT_EQ((*shown)->price, m("12.5"));
    // The bundle number and the batch code must belong to the same head; a number one too high
    // with a valid batch code is refused.
    EXPECT_FALSE(goodsin::saveBundle(t.db(), admin, b.bundleNo + 1, b.batchCode, {}).ok());
}

TEST_F(Bundles, ABundleOnAnOrderIsNotDeletedAndOnceOffItIsDeletedWithItsComponents)
{
    const goodsin::NewBundle b = make();
    const qint64 line = multiLine(5);
    add(b, line, 1);
    const qint64 so = order();
    ASSERT_TRUE(goodsin::addBundleToOrder(t.db(), admin, Right::Sales, b.bundleNo, so, now).ok());

    const Status refused = goodsin::deleteBundle(t.db(), admin, b.bundleNo, b.batchCode);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().description, "This bundle is on a sales order and cannot be deleted.");
    EXPECT_EQ(rows.count("bundle"), 1);

    // Deleting the order takes the bundle off it and returns the cable to stock, which is what
    // lets the same deleteBundle call succeed next.
    ASSERT_TRUE(sales::deleteOrder(t.db(), admin, so).ok());
    ASSERT_TRUE(goodsin::deleteBundle(t.db(), admin, b.bundleNo, b.batchCode).ok());
    EXPECT_EQ(rows.count("bundle"), 0);
    // A bundle that does not exist is a successful load with no value, not an error.
    EXPECT_EQ(goodsin::loadBundle(t.db(), b.bundleNo).value(), std::nullopt);
    // The sale took the line from 5 to 4 and deleting the order gave the unit back. Deleting the
    // bundle removes its component rows but leaves the stock line and its quantity alone.
    EXPECT_EQ(available(line), 5);
}

}  // namespace
