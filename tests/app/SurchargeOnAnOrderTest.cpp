// A pending order paid by credit card with no surcharge percentage of its own is priced at the
// settings' card surcharge whenever its window opens it. Options' Apply of a new surcharge stores
// the totals of exactly those orders at the new percentage, so the order list, the order's window
// and what a hand-over would bill all say the same; an order with a percentage of its own, and one
// paid otherwise, keeps what it stored.
#include "support/OrderBooks.h"
#include "Person.h"
#include "support/AppFixture.h"

#include "app/Registration.h"
#include "sales/windows/SalesOrderWindow.h"
#include "sales/windows/SalesWindows.h"
#include "shell/windows/OptionsWindow.h"
#include "shell/windows/ShellWindows.h"
#include "support/Child.h"
#include "ui/RowSetModel.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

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
            const qint64 order = orderbooks::newOrder(t.db(), manager);
            orderbooks::allocate(t.db(), manager, order, barcode.toLatin1().constData());
            rows.update("sales_order", "Sales_Order_No", order, {{"Payment_Type", QString::fromLatin1(c.payment)}});
            sales::Pricing p;
            p.taxCode = p.carriageTaxCode = QStringLiteral("T1");
            p.paymentType = QString::fromLatin1(c.payment);
            p.surchargePercent = Money::parse(QString::fromLatin1(c.percent), QLocale::c());
            auto stored = sales::storeTotals(t.db(), manager, order, p, orderbooks::taxes());
            ASSERT_TRUE(stored.ok()) << stored.error().description.toStdString();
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

}  // namespace
