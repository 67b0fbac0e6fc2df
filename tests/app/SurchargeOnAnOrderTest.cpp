// A pending order paid by credit card with no surcharge percentage of its own is priced at the
// settings' card surcharge whenever its window opens it. Options' Apply of a new surcharge stores
// the totals of exactly those orders at the new percentage, so the order list, the order's window
// and what a hand-over would bill all say the same; an order with a percentage of its own, and one
// paid otherwise, keeps what it stored.
#include "support/OrderBooks.h"
#include "Person.h"
#include "support/AppFixture.h"

#include "app/Registration.h"
#include "core/db/OrderHold.h"
#include "goodsin/rules/BookIn.h"
#include "settings/rules/Financial.h"
#include "stock/rules/StockLine.h"
#include "sales/windows/SalesOrderWindow.h"
#include "sales/windows/SalesWindows.h"
#include "shell/windows/OptionsWindow.h"
#include "shell/windows/ShellWindows.h"
#include "support/Child.h"
#include "support/LocaleText.h"
#include "support/SecondWorkstation.h"
#include "ui/RowSetModel.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <ostream>

namespace {

// MANAGER's pending orders for OBRIEN at T1 (20 %), each holding one laptop at 249.99, their totals
// stored while the settings' surcharge was 0: paid as `payment`, at the percentage `percent` typed
// on the order (0 when none was).
struct OrderCase {
    const char* payment;
    const char* percent;
    const char* grossBefore;
    const char* grossAfter;  // once Options' surcharge is 3
    bool invoiced = false;   // an invoice raised on it stands on the surcharge it stored
};

const OrderCase kOrders[] = {
    {"CREDIT CARD", "0", "299.99", "310.57"},
    {"Credit Card", "0", "299.99", "310.57"},  // the window reads the payment type in capitals
    {"CREDIT CARD", "2", "307.04", "307.04"},  // a percentage of its own
    {"DEBIT CARD", "0", "299.99", "299.99"},   // a card, but no credit
    {"Account", "0", "299.99", "299.99"},
    {"CREDIT CARD", "0", "299.99", "299.99", true},
};

// A pending order of `seller` holding the laptop `barcode` at 249.99, paid as `payment`, its totals
// stored as its window stores them at the surcharge percentage `percent`.
qint64 cardOrder(Database& db, Rows& rows, const Session& seller, const QString& barcode, const char* payment,
                 const char* percent)
{
    const qint64 order = orderbooks::newOrder(db, seller);
    orderbooks::allocate(db, seller, order, barcode.toLatin1().constData());
    rows.update("sales_order", "Sales_Order_No", order, {{"Payment_Type", QString::fromLatin1(payment)}});
    sales::Pricing p;
    p.taxCode = p.carriageTaxCode = QStringLiteral("T1");
    p.paymentType = QString::fromLatin1(payment);
    p.surchargePercent = Money::parse(QString::fromLatin1(percent), QLocale::c());
    auto stored = sales::storeTotals(db, seller, order, p, orderbooks::taxes());
    EXPECT_TRUE(stored.ok()) << stored.error().description.toStdString();
    return order;
}

class SurchargeOnAnOrder : public AppFixture {
protected:
    const Session manager = person("MANAGER", false);
    QList<qint64> orders;

    void SetUp() override
    {
        AppFixture::SetUp();
        cache.taxCodeList = {{QVariant("T1"), QVariant("20")}};
        cache.defaultTaxCode = "T1";
        cache.paymentTypeList = {"Account", "CREDIT CARD", "Credit Card", "DEBIT CARD"};
        rows.setting("Tax_Code", "T1", "20");
        rows.setting("SURCHARGE", "SURCHARGE", "0");
        rows.contact("OBRIEN");
        const qint64 laptops = rows.stockLine({{"Sales_Price", "249.99"}, {"Quantity_available", 5}});
        int n = 0;
        for (const OrderCase& c : kOrders) {
            const QString barcode = QStringLiteral("LAP-%1").arg(++n, 4, 10, QLatin1Char('0'));
            rows.unit(laptops, {{"Barcode_No", barcode}, {"Sales_Price", "249.99"}, {"Unit_Price", "120.00"}});
            const qint64 order = cardOrder(t.db(), rows, manager, barcode, c.payment, c.percent);
            ASSERT_EQ(grossStored(order), QString::fromLatin1(c.grossBefore)) << c.payment << " " << c.percent;
            if (c.invoiced)
                rows.insert("invoice", {{"Sales_Order_No", order}, {"Customer_No", "OBRIEN"}, {"Payment_Type", c.payment}});
            orders << order;
        }
        registerAllWindows(ctx);
    }
    void TearDown() override
    {
        windows.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QString grossStored(qint64 order)
    {
        auto r = t->selectRaw("SELECT Gross FROM sales_order WHERE Sales_Order_No = ?", {order});
        return r && !r->isEmpty() ? Money::fromVariant(r->rows[0][0]).toString2() : QStringLiteral("<none>");
    }
    static void click(QWidget* w, const char* name)
    {
        if (auto* b = child<QPushButton>(w, name))
            QTest::mouseClick(b, Qt::LeftButton);
    }
    // Options, Financial page: the default surcharge typed, Apply.
    void applySurcharge(const QString& percent)
    {
        navigator.openOptions();
        auto* options = windows.find<OptionsWindow>(kOptionsName);
        ASSERT_NE(options, nullptr);
        options->ClickToolbar(3);
        auto* box = child<QLineEdit>(options, "txtSurcharge");
        box->clear();
        QTest::keyClicks(box, percent);
        click(options, "cbtFinanceApply");
    }
    // The order list's Gross and the Gross its window shows once the order is double-clicked there.
    std::pair<QString, QString> listAndWindow(qint64 order)
    {
        navigator.openSalesOrders();
        auto* w = windows.find<SalesOrderWindow>(kSalesOrderName);
        if (!w)
            return {QStringLiteral("<no window>"), {}};
        click(w, "cbtRefresh");
        auto* grid = child<DataGrid>(w, "SalesOrderGrd");
        for (int r = 0; r < grid->rows()->rowCount(); ++r)
            if (grid->rows()->value(r, QStringLiteral("Sales_Order_No")).toLongLong() == order) {
                const QString listed = Money::fromVariant(grid->rows()->value(r, QStringLiteral("Gross"))).toString2();
                emit grid->rowDoubleClicked(r);
                if (w->currentSONum() != order)
                    return {listed, QStringLiteral("<not opened>")};
                const auto shown = Money::parse(child<QLineEdit>(w, "txtTotalGross")->text());
                return {listed, shown ? shown->toString2() : QStringLiteral("<not a number>")};
            }
        return {QStringLiteral("<not listed>"), {}};
    }
};

TEST_F(SurchargeOnAnOrder, OptionsApplyStoresWhatTheWindowOfEachCardOrderShowsAtTheNewPercentage)
{
    ctx.session = person("ANNA", true);
    applySurcharge(QStringLiteral("3"));
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(ui.messages(), QStringList());

    ctx.session = manager;
    for (int i = 0; i < orders.size(); ++i) {
        const OrderCase& c = kOrders[i];
        const auto [listed, shown] = listAndWindow(orders[i]);
        const std::string name = std::string(c.payment) + " at " + c.percent + (c.invoiced ? ", invoiced" : "");
        EXPECT_EQ(listed, QString::fromLatin1(c.grossAfter)) << name;
        EXPECT_EQ(shown, listed) << name;
        EXPECT_EQ(grossStored(orders[i]), listed) << name;
    }
    EXPECT_EQ(ui.messages(), QStringList());
}

// The VAT code the card orders are priced at has been taken out of the list: their totals cannot
// be worked out at the new surcharge, so Apply is refused, naming the first of them, and the
// surcharge and every order stay as they were.
TEST_F(SurchargeOnAnOrder, IsRefusedNamingAnOrderWhoseTotalsCannotBeWorkedOutAndWritesNothing)
{
    ASSERT_TRUE(t->execRaw("DELETE FROM settings WHERE Type = 'Tax_Code'").ok());
    ctx.session = person("ANNA", true);
    applySurcharge(QStringLiteral("3"));
    ASSERT_FALSE(HasFatalFailure());

    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("Sales Order %1: %2\r\nThe surcharge has not been changed.")
                                             .arg(orders[0])
                                             .arg(sales::unknownTaxCodeMessage("T1"))});
    auto kept = t->selectRaw("SELECT Value FROM settings WHERE Type = 'SURCHARGE'");
    ASSERT_TRUE(kept.ok() && !kept->isEmpty());
    EXPECT_EQ(kept->rows[0][0].toString(), QStringLiteral("0"));
    for (int i = 0; i < orders.size(); ++i)
        EXPECT_EQ(grossStored(orders[i]), QString::fromLatin1(kOrders[i].grossBefore)) << kOrders[i].payment;
}

// ---------------------------------------------------------------- two workstations at once

// Options' Apply of a surcharge of 3 (ANNA) and a laptop booked in at 300.00 for MANAGER's card
// order that follows the settings' surcharge (MANAGER), at the same moment: the first work holds
// the order, the second waits for it and goes on once the first has committed. Either way both go
// through and the order stores what its two laptops make at the new surcharge, as its own.
enum class First { Apply, BookIn };

void PrintTo(First f, std::ostream* os) { *os << (f == First::Apply ? "ApplyFirst" : "BookInFirst"); }

class ASurchargeAndABookInAtOnce : public ::testing::TestWithParam<First> {
protected:
    TestDatabase t;
    Rows rows{t.db()};
    const Session anna = person("ANNA", true);
    const Session manager = person("MANAGER", false);
    qint64 order = 0;

    void SetUp() override
    {
        rows.setting("Tax_Code", "T1", "20");
        rows.setting("SURCHARGE", "SURCHARGE", "0");
        rows.contact("OBRIEN");
        const qint64 laptops = rows.stockLine({{"Sales_Price", "249.99"}, {"Quantity_available", 1}});
        rows.unit(laptops, {{"Barcode_No", "LAP-0001"}, {"Sales_Price", "249.99"}, {"Unit_Price", "120.00"}});
        order = cardOrder(t.db(), rows, manager, QStringLiteral("LAP-0001"), "CREDIT CARD", "0");
    }

    QString run(Database& db, First work)
    {
        if (work == First::Apply) {
            auto r = financial::apply(db, anna, QStringLiteral("3"), QStringLiteral("0"), sales::storeTotalsAsPriced);
            return !r ? r.error().description : *r == financial::Outcome::Done ? QStringLiteral("done") : QStringLiteral("outcome");
        }
        goodsin::BookInEntry e;
        e.category = QStringLiteral("LAPTOP");
        e.manufacturer = QStringLiteral("DELL");
        e.model = QStringLiteral("LATITUDE");
        e.specification = QStringLiteral("I7");
        e.cost = inLocale("150.00");
        e.sell = inLocale("300.00");
        e.poNo = QStringLiteral("77");
        e.serialNo = QStringLiteral("SN-77");
        e.location = QStringLiteral("SHELF 2");
        e.grade = QStringLiteral("A");
        e.condition = QStringLiteral("GOOD");
        auto r = goodsin::bookInUnit(db, manager, Right::BookingIn, e, order, orderbooks::kOrderTime,
                                     stock::recountLine);
        return !r ? r.error().description : r->outcome == goodsin::BookInOutcome::Booked ? QStringLiteral("done") : QStringLiteral("outcome");
    }
    QString stored(const char* column)
    {
        return Money::fromVariant(rows.valueOf("sales_order", "Sales_Order_No", order, QLatin1String(column))).toString2();
    }
};

TEST_P(ASurchargeAndABookInAtOnce, OneWaitsForTheOrderAndItStoresBothAtTheNewSurcharge)
{
    const First first = GetParam();
    const First second = first == First::Apply ? First::BookIn : First::Apply;
    Transaction mine(t.db());
    ASSERT_TRUE(mine.ok());
    auto held = orders::holdOrder(t.db(), first == First::Apply ? anna : manager, order, true);
    ASSERT_TRUE(held.ok() && *held == orders::Hold::Held);

    QString secondTold = QStringLiteral("not run"), firstTold;
    {
        TheOther other(t.target(), [&](Database& db) { secondTold = run(db, second); });
        other.untilItWaits();
        EXPECT_FALSE(other.finished());
        firstTold = run(t.db(), first);
        EXPECT_TRUE(mine.commit().ok());
    }

    EXPECT_EQ(firstTold, QStringLiteral("done"));
    EXPECT_EQ(secondTold, QStringLiteral("done"));
    EXPECT_EQ(stored("Net") + QLatin1Char(' ') + stored("Tax") + QLatin1Char(' ') + stored("Surcharge") + QLatin1Char(' ') +
                  stored("Gross"),
              QStringLiteral("549.99 110.00 23.27 683.26"));
    EXPECT_EQ(stored("Surcharge_Percent"), QStringLiteral("3.00"));
}

INSTANTIATE_TEST_SUITE_P(Races, ASurchargeAndABookInAtOnce, ::testing::Values(First::Apply, First::BookIn),
                         [](const auto& info) { return std::string(info.param == First::Apply ? "ApplyFirst" : "BookInFirst"); });

}  // namespace
