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
#include "fulfilment/rules/DespatchItems.h"
#include "fulfilment/windows/DespatchItemsWindow.h"
#include "fulfilment/windows/DespatchListWindow.h"
#include "fulfilment/windows/DespatchWindows.h"
#include "goodsin/rules/BookIn.h"
#include "settings/rules/Financial.h"
#include "stock/rules/StockLine.h"
#include "sales/windows/SalesOrderWindow.h"
#include "sales/windows/SalesWindows.h"
#include "shell/windows/OptionsWindow.h"
#include "shell/windows/ShellWindows.h"
#include "support/Child.h"
#include "support/KeptPictures.h"
#include "support/LocaleText.h"
#include "support/SecondWorkstation.h"
#include "ui/RowSetModel.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <memory>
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

// A card order handed over to despatch at the surcharge of 0 bills what it was handed over at:
// Apply of a new surcharge leaves it, and its window opens it at what it stored and bills, not at
// the settings' new percentage.
TEST_F(SurchargeOnAnOrder, AnOrderHandedOverOpensAtWhatItBills)
{
    sales::HandOverInput card = orderbooks::onAccount(manager);
    card.pricing.paymentType = card.paymentType = QString::fromLatin1(kOrders[0].payment);
    auto handed = sales::handOver(t.db(), manager, orders[0], card, orderbooks::taxes(), orderbooks::kOrderTime);
    ASSERT_TRUE(handed.ok()) << handed.error().description.toStdString();
    ASSERT_EQ(grossStored(orders[0]), QStringLiteral("299.99"));

    ctx.session = person("ANNA", true);
    applySurcharge(QStringLiteral("3"));
    ASSERT_FALSE(HasFatalFailure());
    ctx.session = manager;
    navigator.openSalesOrders();
    auto* w = windows.find<SalesOrderWindow>(kSalesOrderName);
    ASSERT_NE(w, nullptr);
    w->CallSOView(orders[0]);
    ASSERT_EQ(w->currentSONum(), orders[0]);
    EXPECT_EQ(numbox::read(child<QLineEdit>(w, "txtTotalGross")->text()).value_or(Money()).toString2(),
              QStringLiteral("299.99"));
    EXPECT_EQ(numbox::read(child<QLineEdit>(w, "txtSurchargePercent")->text()).value_or(*Money::fromInt(-1)), Money());
    EXPECT_EQ(grossStored(orders[0]), QStringLiteral("299.99"));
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

// ---------------------------------------------------------------- a new surcharge while an order is open

// MANAGER's order for OBRIEN on account holding LAP-0001 at 249.99 (Gross 299.99), the settings'
// surcharge 0. MANAGER opens it and chooses CREDIT CARD: the window shows it at 0 %. Meanwhile an
// administrator on another workstation applies a new surcharge. The order's row still says Account,
// so the new surcharge has not been stored on it: the work that stores its totals next reads the
// surcharge the settings keep then.
class ACardOrderOpenWhileTheSurchargeChanges : public AppFixture {
protected:
    const Session manager = person("MANAGER", false);
    const Session anna = person("ANNA", true);
    qint64 order = 0;
    SalesOrderWindow* w = nullptr;

    void SetUp() override
    {
        AppFixture::SetUp();
        cache.taxCodeList = {{QVariant("T1"), QVariant("20")}};
        cache.defaultTaxCode = "T1";
        cache.paymentTypeList = {"Account", "CREDIT CARD"};
        rows.setting("Tax_Code", "T1", "20");
        rows.setting("SURCHARGE", "SURCHARGE", "0");
        rows.contact("OBRIEN");
        const qint64 laptops = rows.stockLine({{"Sales_Price", "249.99"}, {"Quantity_available", 2}});
        for (const char* b : {"LAP-0001", "LAP-0002"})
            rows.unit(laptops, {{"Barcode_No", b}, {"Sales_Price", "249.99"}, {"Unit_Price", "120.00"}});
        order = orderbooks::newOrder(t.db(), manager);
        orderbooks::allocate(t.db(), manager, order, "LAP-0001");
        rows.update("sales_order", "Sales_Order_No", order, {{"Payment_Type", "Account"}});
        orderbooks::storeTotals(t.db(), manager, order);
        registerAllWindows(ctx);

        ctx.session = manager;
        navigator.showSalesOrder(order);
        w = windows.find<SalesOrderWindow>(kSalesOrderName);
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->currentSONum(), order);
        auto* payment = child<QComboBox>(w, "cboPaymentType");
        const int card = payment->findText(QStringLiteral("CREDIT CARD"));
        ASSERT_GE(card, 0);
        payment->setCurrentIndex(card);
        emit payment->activated(card);
        ASSERT_EQ(shown(), QStringLiteral("0.00 0.00 299.99"));
        ASSERT_EQ(stored(order), QStringLiteral("Account 0.00 0.00 299.99"));
        ui.clear();
    }
    void TearDown() override
    {
        windows.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static void click(QWidget* on, const char* name)
    {
        if (auto* b = child<QPushButton>(on, name))
            QTest::mouseClick(b, Qt::LeftButton);
    }
    // Options' Apply of `percent` by ANNA on `db`: "done" or what she was told.
    QString apply(Database& db, const char* percent)
    {
        auto r = financial::apply(db, anna, QLatin1String(percent), QStringLiteral("0"), sales::storeTotalsAsPriced);
        return !r ? r.error().description : *r == financial::Outcome::Done ? QStringLiteral("done") : QStringLiteral("outcome");
    }
    // The order's payment type, surcharge percentage, surcharge (with its VAT) and gross as stored.
    QString stored(qint64 on)
    {
        auto r = t->selectRaw("SELECT Payment_Type, Surcharge_Percent, Surcharge, Gross FROM sales_order "
                              "WHERE Sales_Order_No = ?",
                              {on});
        if (!r || r->isEmpty())
            return QStringLiteral("<no order>");
        const auto& row = r->rows[0];
        return QStringList{row[0].toString().trimmed(), Money::fromVariant(row[1]).toString2(),
                           Money::fromVariant(row[2]).toString2(), Money::fromVariant(row[3]).toString2()}
            .join(' ');
    }
    // The window's surcharge percentage, surcharge (less its VAT) and gross boxes.
    QString shown()
    {
        QStringList out;
        for (const char* box : {"txtSurchargePercent", "txtSurcharge", "txtTotalGross"}) {
            const auto m = numbox::read(child<QLineEdit>(w, box)->text());
            out << (m ? m->toString2() : QStringLiteral("<%1>").arg(child<QLineEdit>(w, box)->text()));
        }
        return out.join(' ');
    }
    QString listedGross()
    {
        auto* grid = child<DataGrid>(w, "SalesOrderGrd");
        for (int r = 0; r < grid->rows()->rowCount(); ++r)
            if (grid->rows()->value(r, QStringLiteral("Sales_Order_No")).toLongLong() == order)
                return Money::fromVariant(grid->rows()->value(r, QStringLiteral("Gross"))).toString2();
        return QStringLiteral("<not listed>");
    }
    QString balanceOfObrien()
    {
        auto r = t->selectRaw("SELECT Balance FROM contacts WHERE Account_No = 'OBRIEN'");
        return r && !r->isEmpty() ? Money::fromVariant(r->rows[0][0]).toString2() : QStringLiteral("<no customer>");
    }
};

// The button MANAGER presses once the new surcharge is applied: Save (then Despatch), or Despatch
// straight away. Either stores the order at the new surcharge, says so, and its despatch bills it.
enum class Pressed { Save, Despatch };

void PrintTo(Pressed p, std::ostream* os) { *os << (p == Pressed::Save ? "Save" : "Despatch"); }

class AStoreAfterANewSurcharge : public ACardOrderOpenWhileTheSurchargeChanges,
                                 public ::testing::WithParamInterface<Pressed> {
protected:
    // The order's despatch completed whole on the despatch window, by ANNA.
    void despatchWhole()
    {
        ctx.session = anna;
        auto despatchNo = t->selectRaw("SELECT Despatch_No FROM despatch WHERE Sales_Order_No = ?", {order});
        auto unit = t->selectRaw("SELECT id FROM stock_items WHERE Barcode_No = 'LAP-0001'");
        ASSERT_TRUE(despatchNo.ok() && !despatchNo->isEmpty() && unit.ok() && !unit->isEmpty());
        const qint64 number = despatchNo->rows[0][0].toLongLong();
        ASSERT_TRUE(despatch::markPicked(t.db(), anna, false, number, 0, {unit->rows[0][0].toLongLong()}).ok());
        auto* list = qobject_cast<DespatchListWindow*>(windows.open(kDespatchListName));
        ASSERT_NE(list, nullptr);
        DataGrid* despatches = child<DataGrid>(list, "DespatchListGrd");
        for (int r = 0; r < despatches->rows()->rowCount(); ++r)
            if (despatches->rows()->value(r, QStringLiteral("Despatch_No")).toLongLong() == number)
                list->openRow(r);
        auto* items = windows.find<DespatchItemsWindow>(kDespatchItemsName);
        ASSERT_NE(items, nullptr);
        ui.clear();
        ui.answerInput(QStringLiteral("PARCEL 1"));
        click(items, "cbtComplete");
        EXPECT_TRUE(ui.saw("This Order has been successfully fulfilled.")) << ui.messages().join('\n').toStdString();
    }
};

TEST_P(AStoreAfterANewSurcharge, StoresItShowsItSaysSoAndItsDespatchBillsIt)
{
    auto elsewhere = t.openAnother();
    ASSERT_EQ(apply(*elsewhere, "3"), QStringLiteral("done"));
    ASSERT_EQ(stored(order), QStringLiteral("Account 0.00 0.00 299.99"));
    const QString told = sales::surchargeNowMessage(Money(), *Money::fromInt(3));

    if (GetParam() == Pressed::Save) {
        click(w, "cbtSave");
        EXPECT_EQ(ui.messages(), (QStringList{told, "Sales Order saved"}));
        EXPECT_EQ(stored(order), QStringLiteral("CREDIT CARD 3.00 10.58 310.57"));
        EXPECT_EQ(shown(), QStringLiteral("3.00 9.00 310.57"));
        EXPECT_EQ(listedGross(), QStringLiteral("310.57"));
        keptPictures::keep(w, QStringLiteral("sales-order-saved-at-a-new-surcharge"));
        // Opened again from the list, it shows what was stored.
        emit child<DataGrid>(w, "SalesOrderGrd")->rowDoubleClicked(0);
        ASSERT_EQ(w->currentSONum(), order);
        EXPECT_EQ(shown(), QStringLiteral("3.00 9.00 310.57"));
        ui.clear();
        click(w, "cbtDespatch");
        EXPECT_EQ(ui.messages(), QStringList{"This Order has been sent for Despatch!"});
    } else {
        click(w, "cbtDespatch");
        EXPECT_EQ(ui.messages(), (QStringList{told, "This Order has been sent for Despatch!"}));
    }
    EXPECT_EQ(stored(order), QStringLiteral("CREDIT CARD 3.00 10.58 310.57"));

    const Money before = *Money::parse(balanceOfObrien(), QLocale::c());
    despatchWhole();
    ASSERT_FALSE(HasFatalFailure());
    auto billed = t->selectRaw("SELECT Billed FROM invoice WHERE Sales_Order_No = ?", {order});
    ASSERT_TRUE(billed.ok() && !billed->isEmpty());
    EXPECT_EQ(Money::fromVariant(billed->rows[0][0]).toString2(), QStringLiteral("310.57"));
    EXPECT_EQ((MaybeMoney(*Money::parse(balanceOfObrien(), QLocale::c())) - before)->toString2(), QStringLiteral("-310.57"));
}

INSTANTIATE_TEST_SUITE_P(Buttons, AStoreAfterANewSurcharge, ::testing::Values(Pressed::Save, Pressed::Despatch),
                         [](const auto& info) { return std::string(info.param == Pressed::Save ? "Save" : "Despatch"); });

// The same by timing alone, on a server. LAP-0002 is on another card order of MANAGER's, stored at
// the settings' surcharge of 0, which Apply stores. One of the two works is held between what it
// read and its commit while the other runs: Apply as it comes to keep the new percentage (the
// settings' surcharge row held elsewhere), or MANAGER's save as it writes the customer's notes he
// typed (the customer's row held elsewhere). The held one goes on once the other waits for it;
// after both, no card order priced at the settings' surcharge is left at the percentage before.
enum class Held { Apply, Save };

void PrintTo(Held h, std::ostream* os) { *os << (h == Held::Apply ? "ApplyHeld" : "SaveHeld"); }

class ASaveAndAnApplyAtOnce : public ACardOrderOpenWhileTheSurchargeChanges,
                              public ::testing::WithParamInterface<Held> {};

TEST_P(ASaveAndAnApplyAtOnce, LeaveNoCardOrderAtTheSurchargeBefore)
{
    if (!t.isPostgres())
        GTEST_SKIP() << "SQLite writers take the whole database one after the other: neither comes between the "
                        "other's reads and its commit";
    const bool applyHeld = GetParam() == Held::Apply;
    const qint64 other = cardOrder(t.db(), rows, manager, QStringLiteral("LAP-0002"), "CREDIT CARD", "0");
    if (!applyHeld)
        QTest::keyClicks(child<QPlainTextEdit>(w, "txtCustNotes"), QStringLiteral("Ring first"));

    std::atomic<bool> held{false}, saved{false}, saveWaited{false}, applyWaited{false};
    const qint64 saving = backendOf(t.db());
    QString applied = QStringLiteral("not run");
    std::unique_ptr<TheOther> applying;
    const auto startApply = [&] { applying = std::make_unique<TheOther>(t.target(), [&](Database& db) { applied = apply(db, "3"); }); };
    // Another workstation holds the row the held work comes to; it lets go once the other work
    // waits for a lock, or has ended.
    TheOther holding(t.target(), [&](Database& db) {
        Transaction tx(db);
        const QString row = applyHeld ? QStringLiteral("SELECT Value FROM settings WHERE Type = 'SURCHARGE' FOR UPDATE")
                                      : QStringLiteral("SELECT Notes FROM contacts WHERE Account_No = 'OBRIEN' FOR UPDATE");
        if (!tx.ok() || !db.selectRaw(row).ok())
            return;
        held = true;
        std::shared_ptr<Database> monitor;
        if (applyHeld) {
            untilSo(waitingOf(t.target(), saving, monitor), [&] { return bool(saved); });
            saveWaited = !saved;
        } else {
            untilSo(waitingOf(t.target(), saving, monitor), [&] { return bool(saved); });
            startApply();
            std::shared_ptr<Database> watching;
            untilSo(waitingOf(t.target(), applying->backend(), watching), [&] { return applying->finished(); });
            applyWaited = !applying->finished();
        }
        tx.commit();
    });
    untilSo([&] { return bool(held); }, [&] { return holding.finished(); });
    ASSERT_TRUE(held);
    if (applyHeld) {
        startApply();
        untilWaitingFor(t.target(), applying->backend(), holding.backend());
    }

    click(w, "cbtSave");
    saved = true;
    holding.join();
    ASSERT_NE(applying, nullptr);
    applying->join();

    EXPECT_EQ(applied, QStringLiteral("done"));
    // Held, Apply let the save wait for it; held, the save made Apply wait.
    EXPECT_TRUE(applyHeld ? saveWaited : applyWaited);
    EXPECT_EQ(stored(order), QStringLiteral("CREDIT CARD 3.00 10.58 310.57"));
    EXPECT_EQ(stored(other), QStringLiteral("CREDIT CARD 3.00 10.58 310.57"));
    auto behind = t->selectRaw("SELECT COUNT(*) FROM sales_order WHERE Status = 'Pending' "
                               "AND UPPER(CAST(Payment_Type AS TEXT)) LIKE '%CREDIT CARD%' AND Surcharge_Percent <> 3");
    ASSERT_TRUE(behind.ok() && !behind->isEmpty());
    EXPECT_EQ(behind->rows[0][0].toLongLong(), 0);
    // The save that waited read the new surcharge and says so; the one that went first stored
    // what the window showed, and Apply stored the new surcharge over it.
    if (applyHeld) {
        EXPECT_EQ(ui.messages(), (QStringList{sales::surchargeNowMessage(Money(), *Money::fromInt(3)), "Sales Order saved"}));
        EXPECT_EQ(shown(), QStringLiteral("3.00 9.00 310.57"));
    } else {
        EXPECT_EQ(ui.messages(), QStringList{"Sales Order saved"});
    }
}

INSTANTIATE_TEST_SUITE_P(Races, ASaveAndAnApplyAtOnce, ::testing::Values(Held::Apply, Held::Save),
                         [](const auto& info) { return std::string(info.param == Held::Apply ? "ApplyHeld" : "SaveHeld"); });

}  // namespace
