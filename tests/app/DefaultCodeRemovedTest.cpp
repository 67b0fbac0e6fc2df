// Options' "-" takes a VAT code out of the list even while it is the default. The sales order
// window's New Order then refuses as it does without a default, whether the code went on this
// workstation or on another one not yet heard, and an order stored earlier at that code bills no
// VAT at a rate nobody set.
#include "support/AppFixture.h"
#include "support/Child.h"
#include "support/LocaleText.h"

#include "app/Registration.h"
#include "sales/rules/SalesOrders.h"
#include "sales/windows/SalesOrderWindow.h"
#include "sales/windows/SalesWindows.h"
#include "settings/rules/Financial.h"
#include "settings/windows/FinancialPage.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <ostream>

namespace {

// Compared below with the whole list of messages, so a second box or one changed word fails the
// test.
const QString kIncomplete =
    QStringLiteral("Tax settings have not been entered. Open the Options menu to complete settings.");

// How T1 stops being a usable default. NoDefault is settled in start(), which then stores no
// default while T1 stays listed; the last two take T1 out of the list after the window is open,
// through remove().
enum class Removal { None, NoDefault, HereByOptions, ElsewhereNotHeard };

struct RemovalCase {
    const char* name;
    Removal removal;
};

// GoogleTest prints a failing parameter through this operator; without it the message would show
// the struct's raw bytes.
std::ostream& operator<<(std::ostream& os, const RemovalCase& c) { return os << c.name; }

// T0 at 0 % and T1 at 20 %, T1 the default; a customer and a stock line; the administrator BOSS
// at the sales order window and at Options' Financial page.
class DefaultCodeRemoved : public AppFixture {
protected:
    // A second connection to the same database, standing for another workstation.
    std::unique_ptr<Database> other;
    // Made by the fixture and not opened through the window list, so unloadAll() does not reach it
    // and TearDown must end it itself.
    std::unique_ptr<financial::FinancialPage> options;
    // Borrowed from the window list; not to be used once TearDown has unloaded the windows.
    SalesOrderWindow* w = nullptr;
    qint64 line = 0;

    void SetUp() override
    {
        AppFixture::SetUp();
        ctx.session.currentUser = QStringLiteral("BOSS");
        ctx.session.adminUser = true;
        ctx.session.toolbarValue = ctx.session.heldRights = 0xFFF;
        rows.setting("Tax_Code", "T0", "0");
        rows.setting("Tax_Code", "T1", "20");
        rows.setting("Payment", "CASH");
        rows.setting("Currency", "GBP");
        rows.contact("C1", "Customer", {{"Account_Name", "ACME LTD"}});
        line = rows.stockLine({{"Sales_Price", "100"}});
        other = t.openAnother();
        ASSERT_NE(other, nullptr);
    }
    // The order matters: the page and the windows work on ctx, so they go before the other
    // connection. Deletions put off with deleteLater wait for an event loop that no longer turns
    // here, so they are carried out by hand.
    void TearDown() override
    {
        options.reset();
        windows.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        other.reset();
    }
    // The default must be stored before the start-up steps run, since they load the lists the
    // windows then work from. A failed ASSERT only leaves this function, so each test asks
    // HasFatalFailure() after calling it.
    void start(bool withDefault = true)
    {
        if (withDefault)
            rows.setting("Default_Tax_Code", "Default Tax Code", "T1");
        for (auto& step : cache.startupSteps())
            ASSERT_TRUE(step.run().ok()) << step.caption.toStdString();
        registerAllWindows(ctx);
        w = qobject_cast<SalesOrderWindow*>(windows.open(kSalesOrderName));
        ASSERT_NE(w, nullptr);
        options = std::make_unique<financial::FinancialPage>(ctx);
        options->FinancialInit();
    }
    // Options' "-" on the code's line of the list.
    void removeByOptions(const char* code)
    {
        auto* codes = options->findChild<QListWidget*>(QStringLiteral("lstTaxCode"));
        // The whole text must match, so T1 would not also find a T10, and exactly one line is
        // expected.
        const auto found = codes->findItems(QLatin1String(code), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        codes->setCurrentItem(found.first());
        // Current and selected are separate states of a list line; setting both makes the press
        // work whichever of them the page reads.
        found.first()->setSelected(true);
        options->findChild<QPushButton*>(QStringLiteral("cbtRemove"))->click();
        ASSERT_TRUE(codes->findItems(QLatin1String(code), Qt::MatchExactly).isEmpty());
    }
    // Goes through the rule with the other connection and a session of its own; neither this
    // workstation's ctx nor its cache is handed to it.
    void removeElsewhere(const char* code)
    {
        Session boss;
        boss.currentUser = QStringLiteral("BOSS");
        boss.adminUser = true;
        auto r = financial::removeEntry(*other, boss, financial::List::TaxCode, QLatin1String(code));
        // The result is read only after ok(), and a call that went through may still report an
        // outcome other than Done.
        ASSERT_TRUE(r.ok() && *r == financial::Outcome::Done);
    }
    // None and NoDefault match neither branch and leave the list alone.
    void remove(Removal how)
    {
        if (how == Removal::HereByOptions)
            removeByOptions("T1");
        if (how == Removal::ElsewhereNotHeard)
            removeElsewhere("T1");
    }
    // An order of C1 made by New Order, with a unit at 100.00, totalled at 20 %: 100.00 + 20.00.
    qint64 pricedOrder()
    {
        // New Order needs the default still listed, so this must run before the code is removed.
        // The checks here are EXPECT because an ASSERT cannot be used in a function that returns a
        // value.
        QTest::mouseClick(child<QPushButton>(w, "cbtNewSO"), Qt::LeftButton);
        const qint64 no = ctx.pick.currentSONum;
        EXPECT_GT(no, 0);
        EXPECT_TRUE(sales::setCustomer(t.db(), ctx.session, no, QStringLiteral("C1"), {}, {}).ok());
        rows.unit(line, {{"Sales_Order_No", no}, {"Allocated", "TRUE"}, {"Sales_Price", "100"}, {"Supplier_No", "S1"}});
        QTest::mouseClick(child<QPushButton>(w, "cbtRecalc"), Qt::LeftButton);
        EXPECT_EQ(stored(no, "Tax"), "20.00");
        EXPECT_EQ(stored(no, "Gross"), "120.00");
        return no;
    }
    // Reads the database row, not the window. Amounts go through Money to get two decimals, so a
    // stored 20 compares as "20.00"; other columns are compared as trimmed text.
    QString stored(qint64 order, const char* column)
    {
        const QVariant v = rows.valueOf("sales_order", "Sales_Order_No", order, QLatin1String(column));
        const bool amount = QStringList{"Net", "Tax", "Gross"}.contains(QLatin1String(column));
        return amount ? Money::fromVariant(v).toString2() : v.toString().trimmed();
    }
    QString box(const char* name) { return child<QLineEdit>(w, name)->text(); }
};

class NewOrderAfterRemoval : public DefaultCodeRemoved, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(NewOrderAfterRemoval, IsRefusedUnlessTheDefaultIsListedAndTheOrderShownStays)
{
    const Removal how = GetParam().removal;
    start(how != Removal::NoDefault);
    ASSERT_FALSE(HasFatalFailure());
    // An order open before, as an office has one open when it starts the next.
    const qint64 earlier = rows.insert("sales_order", {{"Sales_Person", "BOSS"}, {"Status", "Pending"},
                                                       {"Tax_Code", "T0"}, {"CarrTax_Code", "T0"},
                                                       {"Customer_No", "C1"}});
    // Makes the earlier order the current one, so that the checks after a refusal can tell an
    // order that stayed from one never shown.
    w->CallSOView(earlier);
    ASSERT_EQ(ctx.pick.currentSONum, earlier);
    remove(how);
    ASSERT_FALSE(HasFatalFailure());
    // Drops whatever opening and removing said, so the messages counted below come from the press
    // alone.
    ui.clear();

    QTest::mouseClick(child<QPushButton>(w, "cbtNewSO"), Qt::LeftButton);
    if (how == Removal::None) {
        EXPECT_EQ(ui.messages(), QStringList());
        EXPECT_EQ(rows.count("sales_order"), 2);
        EXPECT_NE(ctx.pick.currentSONum, earlier);
        // The earlier order is at T0, so T1 here can only have come from the default and not from
        // the order shown before.
        EXPECT_EQ(stored(ctx.pick.currentSONum, "Tax_Code"), "T1");
        EXPECT_EQ(stored(ctx.pick.currentSONum, "CarrTax_Code"), "T1");
        EXPECT_EQ(box("txtSalesOrderNo"), QString::number(ctx.pick.currentSONum));
        return;
    }
    EXPECT_EQ(ui.messages(), QStringList{kIncomplete});
    ASSERT_NE(ui.lastMessage(), nullptr);
    EXPECT_EQ(ui.lastMessage()->title, "Settings incomplete");
    EXPECT_EQ(ui.lastMessage()->icon, ui::Icon::Information);
    // Still the earlier order alone: the refusal left no half-made row behind.
    EXPECT_EQ(rows.count("sales_order"), 1);
    EXPECT_EQ(ctx.pick.currentSONum, earlier);
    EXPECT_EQ(box("txtSalesOrderNo"), QString::number(earlier));
    EXPECT_EQ(box("txtCustomerNo1_0"), "C1");
}

INSTANTIATE_TEST_SUITE_P(VatCodes, NewOrderAfterRemoval,
                         ::testing::Values(RemovalCase{"DefaultListed", Removal::None},
                                           RemovalCase{"NoDefault", Removal::NoDefault},
                                           RemovalCase{"DefaultRemovedByOptionsHere", Removal::HereByOptions},
                                           RemovalCase{"DefaultRemovedElsewhereNotYetHeard", Removal::ElsewhereNotHeard}),
                         [](const auto& info) { return std::string(info.param.name); });

// Whether the order already holds totals worked out at 20 % when T1 goes, or has never been
// totalled.
enum class Stored { PricedBeforeTheRemoval, MadeAtTheRemovedCode };

struct StoredCase {
    const char* name;
    Stored stored;
    const char* tax;  // the VAT the order stored, and keeps
};

std::ostream& operator<<(std::ostream& os, const StoredCase& c) { return os << c.name; }

class OrderAtARemovedCode : public DefaultCodeRemoved, public ::testing::WithParamInterface<StoredCase> {};

// Showing the order, recalculating it and despatching it must each give the one message naming the
// code, and none may change what is stored.
TEST_P(OrderAtARemovedCode, SaysSoAndBillsNoVatAtARateNobodySet)
{
    const StoredCase& c = GetParam();
    const QString unknown = QStringLiteral("The tax code \"T1\" is not in the tax list. Choose a listed tax code.");
    start();
    ASSERT_FALSE(HasFatalFailure());
    qint64 no = 0;
    if (c.stored == Stored::PricedBeforeTheRemoval) {
        no = pricedOrder();
        removeByOptions("T1");
    } else {
        // As New Order left an order once the default had gone from the list: at the code, no totals.
        removeByOptions("T1");
        no = rows.insert("sales_order", {{"Sales_Person", "BOSS"}, {"Status", "Pending"}, {"Tax_Code", "T1"},
                                         {"CarrTax_Code", "T1"}, {"Customer_No", "C1"}});
        rows.unit(line, {{"Sales_Order_No", no}, {"Allocated", "TRUE"}, {"Sales_Price", "100"}, {"Supplier_No", "S1"}});
    }
    ASSERT_FALSE(HasFatalFailure());
    rows.update("sales_order", "Sales_Order_No", no, {{"Payment_Type", "CASH"}});
    // Noted before the window touches the order: 120.00 for the priced one; for the other,
    // whatever the bare row holds, which has only to stay the same.
    const QString gross = stored(no, "Gross");
    ui.clear();

    w->CallSOView(no);
    EXPECT_EQ(ui.messages(), QStringList{unknown});
    // The box stays blank rather than show another listed code the order was never given.
    EXPECT_EQ(child<QComboBox>(w, "cboSalesTax")->currentText(), QString());
    // The window writes amounts in the locale's form, while stored() gives the plain one, hence
    // the conversion here only.
    EXPECT_EQ(box("txtTotalTax"), inLocale(c.tax));
    ui.clear();

    QTest::mouseClick(child<QPushButton>(w, "cbtRecalc"), Qt::LeftButton);
    EXPECT_EQ(ui.messages(), QStringList{unknown});
    ui.clear();
    QTest::mouseClick(child<QPushButton>(w, "cbtDespatch"), Qt::LeftButton);
    EXPECT_EQ(ui.messages(), QStringList{unknown});

    // Had Recalc taken the missing code as 0 %, the priced order's 20.00 would have become 0.00
    // and its gross 100.00.
    EXPECT_EQ(stored(no, "Tax"), c.tax);
    EXPECT_EQ(stored(no, "Gross"), gross);
    EXPECT_EQ(stored(no, "Tax_Code"), "T1");
    EXPECT_EQ(stored(no, "Status"), "Pending");
    // The refused despatch must leave neither a despatch nor an invoice, and the order still
    // Pending.
    EXPECT_EQ(rows.count("despatch"), 0);
    EXPECT_EQ(rows.count("invoice"), 0);
}

// The case's name becomes part of the test's name, so it may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(VatCodes, OrderAtARemovedCode,
                         ::testing::Values(StoredCase{"PricedBeforeTheRemoval", Stored::PricedBeforeTheRemoval, "20.00"},
                                           StoredCase{"MadeAtTheRemovedCode", Stored::MadeAtTheRemovedCode, "0.00"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
