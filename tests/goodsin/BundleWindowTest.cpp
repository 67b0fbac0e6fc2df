// The bundle window: what it offers by how it was opened, New, components picked from the
// category grid, Save and Delete with their checks, the administrators' grid, Add to Order
// without a sales order to take it, Add to Order after another seller took the last unit, and the
// quantity it shows and stores while another workstation sells the bundle or cancels its order.
#include "core/Money.h"
#include "core/Quantity.h"
#include "sales/rules/SalesOrders.h"
#include "goodsin/rules/Bundles.h"
#include "goodsin/windows/BundleWindow.h"
#include "goodsin/windows/GoodsInWindows.h"
#include "sales/windows/SalesWindows.h"
#include "stock/rules/StockCounters.h"
#include "support/AppFixture.h"
#include "support/SecondWorkstation.h"
#include "support/UserHolding.h"
#include "ui/RowSetModel.h"
#include "ui/SalesPick.h"
#include "support/LocaleText.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <atomic>
#include <functional>
#include <semaphore>
#include <thread>

namespace {

class BundleWindowTest : public AppFixture {
protected:
    BundleWindow* w = nullptr;
    qint64 cable = 0;

    void SetUp() override
    {
        AppFixture::SetUp();
        registerGoodsInWindows(ctx);
        for (const char* c : {"BUNDLE", "CABLES"})
            rows.category(c);
        cache.getStockCategories();
        rows.insert("company_details", {{"Name", "ACME TRADING"}});
        cable = rows.stockLine({{"Category", "CABLES"}, {"Multi_Item", "TRUE"}, {"Quantity_available", 6},
                                {"Manufacturer", "BELKIN"}, {"Model_Name", "USB"}});
        ctx.session.currentUser = QStringLiteral("TESTER");
        ctx.session.adminUser = true;
    }
    void TearDown() override
    {
        windows.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    BundleWindow* open(bool fromBookIn = true)
    {
        w = windows.window<BundleWindow>(kBundleWindowName);
        if (fromBookIn)
            w->setBundleMode();
        windows.open(kBundleWindowName);
        return w;
    }
    template <class T = QWidget>
    T* child(const char* name)
    {
        T* c = w->findChild<T*>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    QString box(const char* name) { return child<QLineEdit>(name)->text(); }
    void click(const char* name) { QTest::mouseClick(child<QPushButton>(name), Qt::LeftButton); }
    DataGrid* grid() { return child<DataGrid>("batchGrid"); }
    void doubleClickRow(int row) { emit grid()->rowDoubleClicked(row); }
    QString lastMessage()
    {
        const ScriptedUi::Asked* m = ui.lastMessage();
        return m ? m->text : QStringLiteral("(no message)");
    }
    void tab(const char* caption)
    {
        QTabBar* bar = child<QTabBar>("stockTab");
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabData(i).toString() == QLatin1String(caption))
                bar->setCurrentIndex(i);
    }
    void makeBundle(const char* name, const char* price)
    {
        ui.answerInput(QString::fromLatin1(name)).answerInput(QStringLiteral("TWO CABLES")).answerInput(QString::fromLatin1(price));
        click("CmdNew");
    }
    QStringList components()
    {
        QStringList out;
        for (int i = 0; i < child<QListWidget>("lstBundle")->count(); ++i)
            out << child<QListWidget>("lstBundle")->item(i)->text();
        return out;
    }
    QVariant lineValue(qint64 code, const char* column) { return rows.valueOf("stock_batch", "Batch_Code", code, column); }
    void shoot(const char* name)
    {
        const QString dir = qEnvironmentVariable("ORVANTA_SCREENSHOTS");
        if (!dir.isEmpty())
            w->grab().save(QDir(dir).filePath(QLatin1String(name) + QStringLiteral(".png")));
    }
    // `theirs` on another workstation, whose transaction stays open until this workstation's
    // `mine` waits for it (or ends), and is then committed. Answers how their work ended.
    Status besideAnother(const std::function<Status(Database&)>& theirs, const std::function<void()>& mine)
    {
        std::unique_ptr<Database> other = t.openAnother();
        if (!other)
            return DbError::make(0, QStringLiteral("no second connection"));
        std::binary_semaphore holding{0};
        std::atomic<bool> finished{false};
        Status done = okStatus();
        const qint64 here = backendOf(t.db());
        std::thread workstation([&] {
            Transaction tx(*other);
            done = theirs(*other);
            holding.release();
            untilTheOtherWaits(t.target(), here, finished);
            if (done)
                done = tx.commit();
        });
        holding.acquire();
        mine();
        finished = true;
        workstation.join();
        return done;
    }
};

struct OpeningCase {
    const char* name;
    bool picking, fromBookIn;
    bool addToOrder, newEnabled;
};

class BundleWindowOpening : public BundleWindowTest, public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(BundleWindowOpening, OffersWhatItsOpeningAllows)
{
    const OpeningCase& c = GetParam();
    ctx.pick.singleItemMode = c.picking;
    open(c.fromBookIn);
    EXPECT_EQ(child<QPushButton>("CmdAdd2Order")->isVisible(), c.addToOrder);
    EXPECT_EQ(child<QPushButton>("CmdNew")->isEnabled(), c.newEnabled);
    EXPECT_EQ(w->windowTitle(), "Bundles");
    EXPECT_TRUE(ui.messages().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Openings, BundleWindowOpening,
                         ::testing::Values(OpeningCase{"FromTheStockWindow", false, false, false, false},
                                           OpeningCase{"FromBookingIn", false, true, false, true},
                                           OpeningCase{"WhilePickingForAnOrder", true, false, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// New asks for the name, description and price, and shows the bundle it made; a component is
// picked by a double-click in its category's grid with its units per bundle.
TEST_F(BundleWindowTest, NewMakesABundleAndADoubleClickedLineBecomesAComponent)
{
    open();
    EXPECT_EQ(grid()->rows()->rowCount(), 0);
    makeBundle("STARTER KIT", "not a price");
    EXPECT_EQ(child<QComboBox>("CboBundleNo")->currentText(), "1");
    EXPECT_EQ(box("txtManu"), "ACME TRADING");
    EXPECT_EQ(box("txtModel"), "STARTER KIT");
    EXPECT_EQ(child<QPlainTextEdit>("txtBundleDes")->toPlainText(), "TWO CABLES");
    EXPECT_EQ(box("txtBundlePrice"), inLocale("0.00"));
    EXPECT_EQ(box("txtBundleQty"), "0");
    EXPECT_EQ(grid()->rows()->rowCount(), 1);  // the list of bundles
    const QStringList prompts{ui.asked[0].text, ui.asked[1].text, ui.asked[2].text};
    EXPECT_EQ(prompts, (QStringList{"Please enter a Name for this Item", "Please enter a Description for this Item",
                                    "Please set the Selling Price for this item"}));

    // On the bundle list "<<" asks for the units and then refuses a bundle.
    emit grid()->pressed(grid()->rows()->index(0, 0));
    ui.answerInput(QStringLiteral("1"));
    click("CmdAdd2List");
    EXPECT_EQ(lastMessage(), "You cannot add an existing bundle into this bundle.");

    tab("CABLES");
    ASSERT_EQ(grid()->rows()->rowCount(), 1);
    ui.answerInput(QStringLiteral("0"));
    doubleClickRow(0);  // 0 units: nothing, silently
    ui.answerInput(QStringLiteral("abc"));
    doubleClickRow(0);
    EXPECT_TRUE(lastMessage().startsWith("Error in FrmBundle.Add2Bundle"));
    EXPECT_TRUE(components().isEmpty());
    ui.answerInput(QStringLiteral("99999999999"));
    doubleClickRow(0);  // more than a count holds: said in words
    EXPECT_EQ(lastMessage(), quantity::tooLargeMessage());
    EXPECT_TRUE(components().isEmpty());
    ui.answerInput(QStringLiteral("2"));
    doubleClickRow(0);
    EXPECT_EQ(components(), QStringList{QStringLiteral("%1\tBELKIN USB\t2").arg(cable)});
    EXPECT_EQ(box("txtBundleQty"), "6");
    EXPECT_EQ(ui.asked.last().title, "Units per Bundle");

    // A double-click on the component removes it, without asking.
    const int asked = ui.asked.size();
    QListWidget* list = child<QListWidget>("lstBundle");
    emit list->itemDoubleClicked(list->item(0));
    EXPECT_TRUE(components().isEmpty());
    EXPECT_EQ(ui.asked.size(), asked);
}

TEST_F(BundleWindowTest, SaveChecksTheBundleAndThePriceAndStoresTheBoxes)
{
    open();
    click("CmdConfirm");
    EXPECT_EQ(lastMessage(), "Please choose a Bundle No first!");
    makeBundle("KIT", "5");
    const qint64 head = box("txtBatchCode").toLongLong();
    child<QLineEdit>("txtBundlePrice")->setText("12,5x");
    click("CmdConfirm");
    EXPECT_EQ(lastMessage(), "Please input a valid price!");
    EXPECT_EQ(ui.lastMessage()->title, "Info");
    child<QLineEdit>("txtBundlePrice")->setText(inLocale("12.5"));
    child<QLineEdit>("txtModel")->setText("O'NEILL KIT");
    click("CmdConfirm");
    EXPECT_EQ(lineValue(head, "Model_Name").toString(), "O'NEILL KIT");
    EXPECT_EQ(Money::fromVariant(lineValue(head, "Sales_Price")).toString2(), "12.50");
    EXPECT_EQ(child<QComboBox>("CboBundleNo")->currentText(), "1");
    EXPECT_TRUE(child<QLineEdit>("txtBatchCode")->isReadOnly());
}

TEST_F(BundleWindowTest, DeleteIsForAdministratorsAndAsksFirst)
{
    open();
    makeBundle("KIT", "5");
    const qint64 head = box("txtBatchCode").toLongLong();

    ctx.session.adminUser = false;
    click("cmdDelete");
    EXPECT_EQ(lastMessage(), "Sorry, only the administrator could delete the bundle.");
    EXPECT_EQ(ui.lastMessage()->title, "Orvanta");
    ctx.session.adminUser = true;

    ui.answer(ui::Answer::No);
    click("cmdDelete");
    EXPECT_EQ(ui.lastMessage()->title, "Confirm Delete");
    EXPECT_EQ(rows.count("stock_batch"), 2);
    ui.answer(ui::Answer::Yes);
    click("cmdDelete");
    EXPECT_TRUE(lineValue(head, "id").isNull());
    EXPECT_EQ(child<QComboBox>("CboBundleNo")->count(), 0);
    EXPECT_EQ(box("txtModel"), "KIT");  // the boxes keep what was deleted
}

// Without the administrator flag the grid stays empty with the message, each time it is filled,
// while the bundle itself is still shown.
TEST_F(BundleWindowTest, OnlyAdministratorsSeeTheGrid)
{
    const qint64 head = rows.stockLine({{"Category", "Bundle"}, {"Bundle_No", 4}, {"Model_Name", "KIT"}});
    ctx.session.adminUser = false;
    open(false);
    EXPECT_EQ(ui.messages(), QStringList{"Sorry, you do not have Admin access privileges"});
    EXPECT_EQ(ui.lastMessage()->icon, ui::Icon::Information);
    w->chooseBundle(4);
    EXPECT_EQ(ui.messages().size(), 2);
    EXPECT_EQ(grid()->rows()->rowCount(), 0);
    EXPECT_EQ(box("txtBatchCode"), QString::number(head));
}

// While stock is picked for a sales order the window sells bundles and changes none.
TEST_F(BundleWindowTest, WhilePickingNothingIsChanged)
{
    ctx.pick.singleItemMode = true;
    open(false);
    for (const char* button : {"CmdNew", "CmdConfirm", "cmdDelete"})
        click(button);
    EXPECT_EQ(ui.messages(), QStringList(3, "Bundles cannot be changed while stock is being picked for a sales order."));
    EXPECT_EQ(rows.count("stock_batch"), 1);
}

// Without an open sales order to take it the bundle stays where it is.
TEST_F(BundleWindowTest, AddToOrderNeedsAnOpenSalesOrder)
{
    registerSalesWindows(ctx);
    const qint64 head = rows.stockLine({{"Category", "Bundle"}, {"Bundle_No", 4}, {"Model_Name", "KIT"},
                                        {"Manufacturer", "ACME TRADING"}, {"Model_Specification", "PC AND CABLE"}});
    rows.insert("bundle", {{"DataName", "Bundle4"}, {"DataValue", QString::number(cable)}, {"Misc", "BELKIN USB\t1"}});
    ctx.pick.singleItemMode = true;
    open(false);
    w->chooseBundle(4);
    shoot("bundle-window");
    click("CmdAdd2Order");
    EXPECT_EQ(lastMessage(), "There is no open Pending sales order to add stock to.");
    EXPECT_EQ(lineValue(cable, "Quantity_available").toLongLong(), 6);
    EXPECT_EQ(lineValue(head, "Allocated").toLongLong(), 0);

    ctx.pick.singleItemMode = false;  // the order window left sales-pick mode meanwhile
    click("CmdAdd2Order");
    EXPECT_EQ(lastMessage(), ui::pickEndedMessage());
}

// Two sellers want the last laptop at once: the other workstation's sale has taken it when this
// one's Add to Order comes, waits for it, and is then told that no laptop is left, not to try
// again. Nothing goes onto this order, and the window stays open for another bundle.
TEST_F(BundleWindowTest, AddToOrderAfterAnotherSellerTookTheLastUnitSaysNoneIsLeft)
{
    registerSalesWindows(ctx);
    rows.setting("Tax_Code", "T1", "20");
    ASSERT_TRUE(cache.getTaxCodes().ok());
    const qint64 laptops = rows.stockLine({{"Model_Name", "LATITUDE"}});
    rows.unit(laptops, {{"Condition", "GOOD"}});
    ASSERT_TRUE(counters::checkItemQty(t.db(), laptops).ok());
    rows.stockLine({{"Category", "Bundle"}, {"Bundle_No", 4}, {"Model_Name", "KIT"}, {"Sales_Price", "80.00"}});
    rows.insert("bundle",
                {{"DataName", "Bundle4"}, {"DataValue", QString::number(laptops)}, {"Misc", "DELL LATITUDE\t1"}});
    auto order = [&](const char* seller) {
        return rows.insert("sales_order", {{"Status", "Pending"}, {"Sales_Person", seller}, {"Tax_Code", "T1"},
                                           {"CarrTax_Code", "T1"}, {"Payment_Type", "CASH"}});
    };
    const qint64 mine = order("TESTER");
    const qint64 theirs = order("SELLER");
    navigator.showSalesOrder(mine);
    ctx.pick.singleItemMode = true;
    open(false);
    w->chooseBundle(4);

    // The other seller's sale holds the laptop until this one waits for it.
    const Status theirSale = besideAnother(
        [&](Database& db) {
            return goodsin::addBundleToOrder(db, userHolding(QStringLiteral("SELLER"), Right::Sales), Right::Sales, 4, theirs,
                                             QDateTime(QDate(2026, 3, 4), QTime(10, 11, 12)));
        },
        [&] { click("CmdAdd2Order"); });

    ASSERT_TRUE(theirSale.ok()) << theirSale.error().description.toStdString();
    EXPECT_EQ(lastMessage(), QStringLiteral("No Items of Batch %1 available!\r\nNothing of this bundle has been added "
                                            "to the order.").arg(laptops));
    EXPECT_EQ(ui.lastMessage()->icon, ui::Icon::Exclamation);
    EXPECT_TRUE(windows.isLoaded(kBundleWindowName));
    auto onMine = t->selectRaw("SELECT COUNT(*) FROM stock_items WHERE Sales_Order_No = ?", {mine});
    ASSERT_TRUE(onMine.ok());
    EXPECT_EQ(onMine->rows[0][0].toLongLong(), 0);
}

// What another workstation does to the KIT's parts while this one shows the KIT: sells one, or
// cancels the order one was sold on. `before` is what the parts make as the work starts, `after`
// once it is committed.
enum class KitWork { Sale, CancelOrder };
struct KitWorkCase {
    const char* name;
    KitWork work;
    int before, after;
};
void PrintTo(const KitWorkCase& c, std::ostream* os) { *os << c.name; }

class BundleShownBesideAWork : public BundleWindowTest, public ::testing::WithParamInterface<KitWorkCase> {
protected:
    qint64 laptops = 0, kit = 0;

    // The KIT: a laptop (three in stock) and a cable (six), one of each a bundle.
    void SetUp() override
    {
        BundleWindowTest::SetUp();
        rows.setting("Tax_Code", "T1", "20");
        ASSERT_TRUE(cache.getTaxCodes().ok());
        laptops = rows.stockLine({{"Model_Name", "LATITUDE"}});
        for (int i = 0; i < 3; ++i)
            rows.unit(laptops, {{"Condition", "GOOD"}, {"Location", "SHELF 1"}});
        ASSERT_TRUE(counters::checkItemQty(t.db(), laptops).ok());
        kit = rows.stockLine({{"Category", "Bundle"}, {"Bundle_No", 4}, {"Model_Name", "KIT"}, {"Sales_Price", "80.00"}});
        for (qint64 part : {laptops, cable})
            rows.insert("bundle", {{"DataName", "Bundle4"}, {"DataValue", QString::number(part)}, {"Misc", "PART\t1"}});
    }
    qint64 order()
    {
        return rows.insert("sales_order", {{"Status", "Pending"}, {"Sales_Person", "TESTER"}, {"Tax_Code", "T1"},
                                           {"CarrTax_Code", "T1"}, {"Payment_Type", "CASH"}});
    }
    qint64 stored(qint64 line) { return lineValue(line, "Quantity_available").toLongLong(); }
};

// The other workstation's work holds the KIT's lines, not yet committed, when this window shows
// the KIT again: the window waits for it, and once it is committed stores and shows what the parts
// make then.
TEST_P(BundleShownBesideAWork, WaitsForItAndStoresWhatThePartsMakeOnceItIsIn)
{
    const KitWorkCase& c = GetParam();
    const Session admin{0, "ADMIN", "AD", true};
    const QDateTime now(QDate(2026, 3, 4), QTime(10, 11, 12));
    const qint64 sold = order();
    if (c.work == KitWork::CancelOrder) {
        ASSERT_TRUE(goodsin::addBundleToOrder(t.db(), admin, Right::Sales, 4, sold, now).ok());
    }
    open();
    w->chooseBundle(4);
    ASSERT_EQ(box("txtBundleQty"), QString::number(c.before));

    const Status theirs = besideAnother(
        [&](Database& db) {
            return c.work == KitWork::Sale ? goodsin::addBundleToOrder(db, admin, Right::Sales, 4, sold, now)
                                           : sales::deleteOrder(db, admin, sold);
        },
        [&] { w->chooseBundle(4); });

    ASSERT_TRUE(theirs.ok()) << theirs.error().description.toStdString();
    EXPECT_EQ(std::min(stored(laptops), stored(cable)), c.after);
    EXPECT_EQ(box("txtBundleQty"), QString::number(c.after));
    EXPECT_EQ(stored(kit), c.after);
}

INSTANTIATE_TEST_SUITE_P(Kit, BundleShownBesideAWork,
                         ::testing::Values(KitWorkCase{"Sale", KitWork::Sale, 3, 2},
                                           KitWorkCase{"CancelOrder", KitWork::CancelOrder, 2, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
