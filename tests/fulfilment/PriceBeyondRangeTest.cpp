// A unit whose stored sale price is beyond the range of amounts (as a price change of an earlier
// version could leave one) is read as 0: no work that bills it or totals it writes anything.
#include "DespatchFixture.h"
#include "fulfilment/rules/DespatchClaim.h"
#include "fulfilment/rules/DespatchCompletion.h"
#include "sales/rules/SalesOrders.h"
#include "support/ScriptedUi.h"
#include "support/UserHolding.h"

#include <QCoreApplication>
#include <functional>

namespace {

const QString kBeyond = QStringLiteral("124995000123.7451");
const QString kRefusal = QStringLiteral("Overflow: an amount stored in the database is beyond the range of amounts "
                                        "(\u00B199,999,999,999.9999): 124995000123.7451. Nothing was written.");

class PriceBeyondRange : public ::testing::Test {
public:
    TestDatabase t;
    DespatchFixture f{t.db()};
    ScriptedUi& ui = ScriptedUi::current();
    // ANNA takes the orders and despatches them.
    Session anna = userHolding(QStringLiteral("ANNA"), int(Right::Despatch) | int(Right::Sales));
    sales::TaxTable taxes{{"T1", *Money::fromInt(20)}};
    qint64 line = 0;
    qint64 despatched = 0;  // an order handed over with the unit on its despatch
    qint64 despatchNo = 0;
    qint64 pending = 0;     // an order still being taken, with a unit of its own

    void SetUp() override
    {
        f.customer("C001", "1000.00");
        line = f.rows().stockLine();
        despatched = f.order("C001");
        despatchNo = f.despatchOf(despatched, "C001", {{"Despatcher", "ANNA"}});
        f.unitOn(line, despatched, despatchNo, "U1", true, {{"Sales_Price", kBeyond}});
        pending = f.rows().insert("sales_order", {{"Customer_No", "C001"},
                                                  {"Status", "Pending"},
                                                  {"Sales_Person", "ANNA"},
                                                  {"Gross", "240.00"},
                                                  {"Tax_Code", "T1"},
                                                  {"CarrTax_Code", "T1"},
                                                  {"Payment_Type", "Cash"},
                                                  {"Notes", "Fragile"},
                                                  {"Order_Date", QDateTime(QDate(2026, 3, 1), QTime(10, 0))}});
        f.rows().unit(line, {{"Barcode_No", "P1"},
                             {"Sales_Order_No", pending},
                             {"Allocated", "TRUE"},
                             {"Sales_Price", kBeyond}});
        QCoreApplication::processEvents();
        ui.clear();
    }

    sales::Pricing pricing() const
    {
        sales::Pricing p;
        p.taxCode = p.carriageTaxCode = QStringLiteral("T1");
        p.paymentType = QStringLiteral("Cash");
        p.surchargePercent = Money();
        return p;
    }
    Result<despatch::CompletionOutcome> complete(qint64 number)
    {
        despatch::CompletionRequest r;
        r.despatchNo = number;
        r.mode = despatch::CompletionMode::AllPicked;
        r.salesPerson = QStringLiteral("ANNA");
        r.clock = [] { return DespatchFixture::now(); };
        return despatch::completeDespatch(t.db(), anna, r);
    }
    // Every row a billing or a total could write.
    QVector<QVector<QVector<QVariant>>> books()
    {
        QVector<QVector<QVector<QVariant>>> out;
        for (const char* table : {"sales_order", "despatch", "stock_items", "released_items", "stock_batch", "contacts",
                                  "invoice", "invoice_items", "invoice_billing"}) {
            auto r = t->selectRaw(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(table)));
            out.append(r ? r->rows : QVector<QVector<QVariant>>{{QStringLiteral("unreadable")}});
        }
        return out;
    }
};

struct Road {
    const char* name;
    std::function<DbError(PriceBeyondRange&)> run;  // the error the work ends with
};

class WorkOnAPriceBeyondRange : public PriceBeyondRange, public ::testing::WithParamInterface<Road> {};

TEST_P(WorkOnAPriceBeyondRange, IsRefusedNamingThePriceAndWritesNothing)
{
    const auto before = books();
    const DbError e = GetParam().run(*this);
    EXPECT_EQ(e.number, 6);
    EXPECT_EQ(e.description, kRefusal);
    EXPECT_EQ(books(), before);
    EXPECT_EQ(f.balance("C001").toString2(), "1000.00");
    EXPECT_EQ(f.rows().count("invoice"), 0);
    EXPECT_EQ(f.rows().count("released_items"), 0);
    // The refusal is the one telling of the price: no report of it follows.
    QCoreApplication::processEvents();
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Roads, WorkOnAPriceBeyondRange,
    ::testing::Values(Road{"CompletingTheDespatch",
                           [](PriceBeyondRange& c) { return c.complete(c.despatchNo).error(); }},
                      // Given back to 'Pending', the order stores the totals of its units.
                      Road{"CancellingTheDespatch",
                           [](PriceBeyondRange& c) {
                               return despatch::cancelOrder(c.t.db(), c.anna, c.despatchNo).error();
                           }},
                      Road{"RecalculatingTheOrderTotals",
                           [](PriceBeyondRange& c) {
                               return sales::storeTotals(c.t.db(), c.anna, c.pending, c.pricing(), c.taxes).error();
                           }},
                      Road{"SavingTheOrder",
                           [](PriceBeyondRange& c) {
                               sales::SaveInput in;
                               in.pricing = c.pricing();
                               in.customerNo = QStringLiteral("C001");
                               in.salesPerson = QStringLiteral("ANNA");
                               in.orderDate = QDate(2026, 3, 9);
                               in.notes = QStringLiteral("Leave at the door");
                               return sales::saveOrder(c.t.db(), c.anna, c.pending, in, c.taxes).error();
                           }}),
    [](const auto& info) { return std::string(info.param.name); });

// The order window reads the price outside any work: that is told once, as 0.00, and the next
// work, which reads no such price, goes through.
TEST_F(PriceBeyondRange, APriceReadOutsideAWorkIsToldAndTheNextWorkGoesThrough)
{
    auto items = sales::orderItems(t.db(), pending);
    ASSERT_TRUE(items.ok());
    const auto lines = sales::totalsLines(*items);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].sale.isZero());

    const qint64 other = f.order("C001");
    const qint64 otherDespatch = f.despatchOf(other, "C001", {{"Despatcher", "ANNA"}});
    f.unitOn(line, other, otherDespatch, "U2", true);
    auto done = complete(otherDespatch);
    ASSERT_TRUE(done.ok()) << done.error().description.toStdString();
    EXPECT_EQ(done->debited.toString2(), "180.00");
    EXPECT_EQ(f.balance("C001").toString2(), "820.00");

    QCoreApplication::processEvents();
    ASSERT_EQ(ui.messages().size(), 1) << ui.messages().join('|').toStdString();
    EXPECT_TRUE(ui.messages()[0].endsWith(QStringLiteral("taken as 0.00: ") + kBeyond)) << ui.messages()[0].toStdString();
}

}  // namespace
