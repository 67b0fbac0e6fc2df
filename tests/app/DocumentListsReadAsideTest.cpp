// The document and stock lists are read whole on a connection of their own: while a list is on its
// way its window says so, paints and takes keys; once in, it shows what a fresh read of the list
// gives, with what another workstation wrote meanwhile; a read that fails is said once and read
// again.
#include "support/AppFixture.h"
#include "support/Child.h"
#include "support/ListedCells.h"
#include "support/EventSeen.h"
#include "support/ListRead.h"
#include "support/OtherWorkstation.h"
#include "support/QueuedKey.h"
#include "support/ReadGate.h"

#include "app/Registration.h"
#include "fulfilment/rules/DespatchClaim.h"
#include "fulfilment/rules/InvoiceList.h"
#include "fulfilment/windows/DespatchWindows.h"
#include "fulfilment/windows/InvoiceWindows.h"
#include "returns/rules/Credits.h"
#include "returns/rules/ReturnsList.h"
#include "returns/windows/ReturnWindows.h"
#include "sales/rules/SalesOrders.h"
#include "sales/windows/SalesWindows.h"
#include "purchasing/rules/PurchaseOrder.h"
#include "purchasing/windows/PurchasingWindows.h"
#include "stock/rules/StockBrowser.h"
#include "stock/windows/StockMainWindow.h"
#include "stock/windows/StockWindows.h"
#include "stock/windows/UnitListWindow.h"
#include "ui/AsideList.h"
#include "ui/KeptWait.h"
#include "ui/RowSetModel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <ostream>

namespace {

const QDateTime kWhen(QDate(2026, 3, 2), QTime(10, 0));

// A purchase order of `status`, with amounts and a delivery day the list shows (every fourth one
// without them); beside every third one, an order of the other status, which the list leaves out.
void addOrder(Rows& r, int k, const QString& status)
{
    QVariantMap order{{"PO_No", k}, {"Status", status}, {"Supplier_No", "S1"}, {"PO_Date", kWhen.addDays(-k)}};
    if (k % 4 != 0) {
        order.insert("Delivery_Date", kWhen.addDays(k % 5 - 2));
        order.insert("Net", QStringLiteral("%1.25").arg(k * 10));
        order.insert("Tax", QStringLiteral("%1.05").arg(k * 2));
        order.insert("Gross", QStringLiteral("%1.30").arg(k * 12));
    }
    r.insert("purchase_order", order);
    if (k % 30 == 0) {
        order.insert("PO_No", k + 5);
        order.insert("Status", status == QLatin1String("Pending") ? "Complete" : "Pending");
        r.insert("purchase_order", order);
    }
}

// One list: its window, the rows of its books, what the user does to have it read, and the read its
// window then shows.
struct DocumentList {
    const char* name;
    const QString* window;
    const char* grid;
    const char* words;  // what the list is called in the note over it
    const char* table;
    const char* failedIn;  // where its window tells a failed read
    std::function<void(Rows&, int k)> add;
    // Announces the rows of `k` written; none for a list that follows no notices.
    std::function<void(ChangeNotices&, int k)> notify;
    std::function<Result<RowTable>(Database&)> fresh;
    int listed;  // how many of the rows it lists
    std::function<void(QWidget*, Database&)> ask = {};
    // Picks the list's filter in its window once the window's first read is on its way, where the
    // list is one its window does not open on.
    std::function<void(QWidget*)> filter = {};
};

std::ostream& operator<<(std::ostream& os, const DocumentList& l) { return os << l.name; }

constexpr qint64 kUnitsLine = 5;

Session admin()
{
    Session s;
    s.currentUser = QStringLiteral("ANN");
    s.adminUser = true;
    return s;
}

// The stock lines of the books: two makers, one of them of every third line, models named so the
// list's order is not theirs, two orders, every fourth line at its reorder level.
void addStockLine(Rows& r, int k)
{
    r.stockLine({{"Batch_Code", k}, {"Manufacturer", k % 30 == 0 ? "HP" : "DELL"}, {"Model_Name", QStringLiteral("M%1").arg(100 - k)},
                 {"Quantity_available", 1}, {"Cost_Price", "1234.5"}, {"PO_No", k % 20 == 0 ? 1 : 2},
                 {"Reorder", k % 40 == 0 ? "TRUE" : "FALSE"}, {"Reorder_Level", 5}});
}

// The user picks the category of the lines in the stock window.
void selectLaptops(QWidget* w)
{
    auto* tabs = w->findChild<QTabBar*>(QStringLiteral("stockTab"));
    ASSERT_NE(tabs, nullptr);
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabData(i).toString() == QLatin1String("LAPTOP"))
            static_cast<StockMainWindow*>(w)->selectCategoryTab(i);
}

DocumentList stockList(const char* name, bool showAll, std::function<void(QWidget*, Database&)> ask)
{
    return {name, &kStockWindowName, "batchGrid", "stock lines", "stock_batch", "stockMainFrm.RefreshList", addStockLine,
            [](ChangeNotices& n, int k) { n.stockLineChanged(k); },
            [showAll](Database& db) {
                return stock::loadList(db, stock::chooseList(admin(), SalesPickContext{}, showAll), QStringLiteral("LAPTOP"));
            },
            8, std::move(ask)};
}

// The quick search on `field` for `text`, among the laptops.
// Turns the event loop until each list of the window is in, or said to be unread: a list whose
// table is gone is read again and again and never in, and a look for a moment between two of its
// reads may never come on a busy machine.
void untilInOrSaidUnread(QWidget* w)
{
    auto settled = [w] {
        const auto lists = w->findChildren<ui::AsideListBase*>();
        return std::all_of(lists.begin(), lists.end(), [](const ui::AsideListBase* l) {
            return !l->reading() || l->note() == ui::unreadText(l->objectName().mid(QStringLiteral("asideList-").size()));
        });
    };
    QTimer tick;
    tick.start(20);
    while (!settled())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

DocumentList quickSearch(const char* name, const char* field, const char* text, int listed)
{
    return {name, &kStockWindowName, "grdSearch", "search results", "stock_batch", "stockMainFrm.cbtSearch", addStockLine,
            {},
            [field, text](Database& db) -> Result<RowTable> {
                const stock::BuiltSearch b = stock::quickSearch(stock::SearchClass::Full, false, QStringLiteral("LAPTOP"),
                                                                QLatin1String(field), QLatin1String(text));
                return stock::searchTable(db, b.statement);
            },
            listed,
            [field, text](QWidget* w, Database&) {
                // The category's own list is read first, as the user picks the category.
                selectLaptops(w);
                untilInOrSaidUnread(w);
                w->findChild<QComboBox*>(QStringLiteral("cboSearch"))->setCurrentText(QLatin1String(field));
                auto* box = w->findChild<QLineEdit*>(QStringLiteral("txtSearch"));
                box->setText(QLatin1String(text));
                QTest::keyClick(box, Qt::Key_Return);
            }};
}

const DocumentList kLists[] = {
    {"Despatches", &kDespatchListName, "DespatchListGrd", "despatches", "despatch", "DespatchFrm.DespatchTab",
     [](Rows& r, int k) {
         r.insert("despatch", {{"Despatch_No", k}, {"Sales_Order_No", k}, {"Status", "Pending"},
                               {"Customer_No", QStringLiteral("C%1").arg(k % 3)}, {"Despatch_Date", kWhen}});
     },
     [](ChangeNotices& n, int k) { n.documentChanged(ChangeNotices::Document::Despatch, k); },
     [](Database& db) { return despatch::listDespatches(db, QStringLiteral("Pending")); }, 8},
    {"Invoices", &kInvoiceWindowName, "InvoiceGrd", "invoices", "invoice", "InvoiceFrm.SetInvList",
     [](Rows& r, int k) {
         r.insert("sales_order", {{"Sales_Order_No", k}, {"Status", "Complete"}, {"Customer_No", "C1"}});
         r.insert("invoice", {{"Invoice_No", k}, {"Sales_Order_No", k}, {"Customer_No", "C1"}, {"Company_Name", "ACME LTD"},
                              {"Status", "Complete"}, {"Invoice_Date", kWhen.addDays(k)}});
     },
     [](ChangeNotices& n, int k) { n.documentChanged(ChangeNotices::Document::Invoice, k); },
     [](Database& db) { return invoices::allInvoices(db); }, 8},
    {"SalesOrders", &kSalesOrderName, "SalesOrderGrd", "sales orders", "sales_order", "SalesOrderFrm.SetSOList",
     [](Rows& r, int k) {
         r.insert("sales_order", {{"Sales_Order_No", k}, {"Status", "Pending"}, {"Customer_No", "C1"}, {"Sales_Person", "ANN"},
                                  {"Order_Date", kWhen.addDays(k)}, {"Gross", "1234.5"}});
     },
     [](ChangeNotices& n, int k) { n.documentChanged(ChangeNotices::Document::SalesOrder, k); },
     [](Database& db) { return sales::orderList(db, listsAdministrator(), QStringLiteral("ALL")); }, 8},
    {"Returns", &kReturnsListName, "returnsListGrd", "returns", "return_s", "returnsFrm.RefreshList",
     [](Rows& r, int k) {
         r.insert("return_s", {{"Return_No", k}, {"Status", "Pending"}, {"Customer_No", "C1"}, {"Return_Date", kWhen.addDays(k)}});
     },
     [](ChangeNotices& n, int k) { n.documentChanged(ChangeNotices::Document::Return, k); },
     [](Database& db) { return returns::listReturns(db, QStringLiteral("Pending")); }, 8},
    {"Credits", &kCreditListName, "creditsListGrd", "credit notes", "credits", "creditsFrm.TabStrip1",
     [](Rows& r, int k) {
         r.insert("credits", {{"Credit_No", k}, {"Status", "Pending"}, {"Customer_No", "C1"}, {"Net", "1234.5"}, {"Tax", "2"}});
     },
     [](ChangeNotices& n, int k) { n.documentChanged(ChangeNotices::Document::Credit, k); },
     [](Database& db) { return credit::creditsWithStatus(db, QStringLiteral("Pending")); }, 8},
    {"PendingPurchaseOrders", &kOrderListName, "POGrd", "purchase orders", "purchase_order", "POMainFrm.RefreshList",
     [](Rows& r, int k) { addOrder(r, k, "Pending"); },
     [](ChangeNotices& n, int k) { n.documentChanged(ChangeNotices::Document::PurchaseOrder, k); },
     [](Database& db) { return purchasing::listOrders(db, QStringLiteral("Pending")); }, 8},
    {"CompletePurchaseOrders", &kOrderListName, "POGrd", "purchase orders", "purchase_order", "POMainFrm.RefreshList",
     [](Rows& r, int k) { addOrder(r, k, "Complete"); },
     [](ChangeNotices& n, int k) { n.documentChanged(ChangeNotices::Document::PurchaseOrder, k); },
     [](Database& db) { return purchasing::listOrders(db, QStringLiteral("Complete")); }, 8, {},
     [](QWidget* w) { child<QTabBar>(w, "TabStrip1")->setCurrentIndex(1); }},
    stockList("StockOfACategory", false, [](QWidget* w, Database&) { selectLaptops(w); }),
    stockList("StockShowAll", true, [](QWidget* w, Database&) {
        w->findChild<QPushButton*>(QStringLiteral("chkShowAll"))->click();
    }),
    quickSearch("QuickSearchManufacturer", "Manufacturer", "HP", 2),
    quickSearch("QuickSearchModelName", "Model Name", "M", 8),
    quickSearch("QuickSearchModelSpecification", "Model Specification", "I5", 8),
    quickSearch("QuickSearchBatchCode", "Batch Code", "30", 1),
    quickSearch("QuickSearchPoNo", "PO No", "1", 4),
    {"UnitsOfALine", &kUnitListName, "ItemListGrd", "units", "stock_items", "stockMainFrm.DoubleClicker",
     [](Rows& r, int k) {
         if (k == 10)
             r.stockLine({{"Batch_Code", kUnitsLine}, {"Quantity_available", 8}});
         r.unit(kUnitsLine, {{"Barcode_No", QStringLiteral("U%1").arg(k)}, {"Serial_No", QStringLiteral("S%1").arg(100 - k)}});
     },
     [](ChangeNotices& n, int) { n.stockLineChanged(kUnitsLine); },
     [](Database& db) -> Result<RowTable> {
         auto units = stock::unitsInStock(db, admin(), kUnitsLine);
         if (!units)
             return units.error();
         return RowTable(*units);
     },
     8,
     [](QWidget* w, Database& db) {
         auto line = stock::loadLine(db, kUnitsLine);
         ASSERT_TRUE(line.ok() && *line);
         ASSERT_TRUE(static_cast<UnitListWindow*>(w)->openLine(**line, Right::Stock).ok());
     }},
};

class DocumentListsReadAside : public AppFixture, public ::testing::WithParamInterface<DocumentList> {
protected:
    std::unique_ptr<Database> other;
    std::unique_ptr<ReadGate> gate;
    QStringList events;  // what the window did, in the order each was first seen

    void SetUp() override
    {
        AppFixture::SetUp();
        ctx.session.currentUser = QStringLiteral("ANN");
        ctx.session.adminUser = true;
        ctx.session.toolbarValue = ctx.session.heldRights = 0xFFF;
        registerAllWindows(ctx);
        rows.contact("C1", "Customer", {{"Account_Name", "ACME LTD"}});
        rows.contact("S1", "Supplier", {{"Account_Name", "PARTS LTD"}});
        rows.category("LAPTOP");
        for (int k = 10; k <= 80; k += 10)
            GetParam().add(rows, k);
        startBesideAnother(t, cache, other);
        if (HasFatalFailure())
            return;
        gate = std::make_unique<ReadGate>(QLatin1String(GetParam().words));
    }
    void TearDown() override
    {
        if (gate)
            gate->open();
        windows.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        gate.reset();
        other.reset();
    }

    void happened(const QString& what)
    {
        if (!events.contains(what))
            events << what;
    }
    // Opens the list's window, shown, noting when its grid paints and when it shows rows.
    QWidget* open()
    {
        QWidget* w = windows.open(*GetParam().window);
        EXPECT_NE(w, nullptr);
        if (!w)
            return nullptr;
        DataGrid* g = grid(w);
        QObject::connect(g->rows(), &QAbstractItemModel::modelReset, g, [this, g] {
            if (g->rows()->rowCount() > 0)
                happened(QStringLiteral("listed"));
        });
        w->show();
        // The list of the filter is read once the window's first read is on its way, in its place.
        if (GetParam().filter) {
            gate->until(1);
            GetParam().filter(w);
        }
        if (GetParam().ask)
            GetParam().ask(w, t.db());
        return w;
    }
    // The reads of the list the window starts before the one of the list the test looks at.
    static int readsBefore() { return GetParam().filter ? 1 : 0; }
    // The list's grid as it stands, whether or not its list is in.
    static DataGrid* grid(QWidget* w)
    {
        auto* g = w->findChild<DataGrid*>(QLatin1String(GetParam().grid));
        EXPECT_NE(g, nullptr);
        return g;
    }
    // What reads the list aside, and says so over it.
    static ui::AsideListBase* aside(QWidget* w)
    {
        auto* read = w->findChild<ui::AsideListBase*>(QStringLiteral("asideList-") + QLatin1String(GetParam().words));
        EXPECT_NE(read, nullptr);
        return read;
    }
    // The user presses a key in the window's list, as a keyboard does: the grid takes it when the
    // window's thread turns its event loop, and it is noted whether the read was held back then.
    void typeAKey(QWidget* w)
    {
        DataGrid* g = grid(w);
        new EventSeen(g, QEvent::KeyPress, [this] {
            happened(gate->holding() > 0 ? QStringLiteral("key") : QStringLiteral("key once the read went on"));
        });
        pressThroughTheEventLoop(g, Qt::Key_Down, QString());
    }
    // What lies over the grid while the list is read (the note that says so) is painted again,
    // through the event loop, as the screen asks for it, while the read is held back.
    void paint(QWidget* w)
    {
        QWidget* note = nullptr;
        for (auto* label : w->findChildren<QLabel*>(QStringLiteral("overNote")))
            if (label->isVisible() && label->text() == ui::readingText(QLatin1String(GetParam().words)))
                note = label;
        ASSERT_NE(note, nullptr);
        new EventSeen(note, QEvent::Paint, [this] { happened(QStringLiteral("painted")); });
        note->update();
        while (!events.contains(QStringLiteral("painted")) && gate->holding() > 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    // The failures the list's window told, where it tells them (its boxes tell their own).
    QStringList toldByTheList() const
    {
        QStringList out;
        for (const QString& m : ui.messages())
            if (m.startsWith(QStringLiteral("Error in %1 : ").arg(QLatin1String(GetParam().failedIn))))
                out << m;
        return out;
    }
    QVector<QStringList> freshRead()
    {
        auto fresh = GetParam().fresh(t.db());
        EXPECT_TRUE(fresh.ok());
        return fresh ? cells(*fresh) : QVector<QStringList>{};
    }
};

TEST_P(DocumentListsReadAside, TheWindowPaintsAndTakesAKeyBeforeTheListIsInAndThenShowsAFreshRead)
{
    QWidget* w = open();
    ASSERT_NE(w, nullptr);
    gate->until(readsBefore() + 1);
    EXPECT_EQ(grid(w)->rows()->rowCount(), 0);
    EXPECT_EQ(aside(w)->note(),
              ui::readingText(QLatin1String(GetParam().words)));
    paint(w);
    typeAKey(w);

    gate->open();
    untilListed(w);

    EXPECT_EQ(events, (QStringList{"painted", "key", "listed"}));
    EXPECT_EQ(cells(grid(w)->rows()->table()), freshRead());
    EXPECT_EQ(grid(w)->rows()->rowCount(), GetParam().listed);
    EXPECT_EQ(aside(w)->note(), QString());
    EXPECT_TRUE(ui.messages().isEmpty());
}

// The list was read before the other workstation committed, and handed over after its notice came:
// the row the notice names is put in place once the list is in.
TEST_P(DocumentListsReadAside, ARowWrittenElsewhereWhileTheListIsReadIsShownOnceItIsIn)
{
    if (!GetParam().notify)
        GTEST_SKIP() << "the list follows no notices";
    QWidget* w = open();
    ASSERT_NE(w, nullptr);
    gate->until(readsBefore() + 1);
    int heard = 0;
    countHeardFromElsewhere(t.db(), grid(w), heard);
    {
        Transaction tx(*other);
        Rows there(*other);
        GetParam().add(there, 90);
        GetParam().notify(other->notices(), 90);
        ASSERT_TRUE(tx.commit().ok());
    }
    untilHeard(t.db(), [&] { return heard > 0; });

    gate->open();
    untilListed(w);

    const QVector<QStringList> fresh = freshRead();
    ASSERT_EQ(fresh.size(), 1 + GetParam().listed + 1);
    EXPECT_EQ(cells(grid(w)->rows()->table()), fresh);
}

TEST_P(DocumentListsReadAside, AFailedReadIsSaidOnceAndReadAgainUntilItIsIn)
{
    ServerChecks quick;
    quick.tryAgainMs = 10;
    t.db().setServerChecks(quick);
    const QString table = QLatin1String(GetParam().table);
    ASSERT_TRUE(t.db().execRaw(QStringLiteral("ALTER TABLE %1 RENAME TO gone_away").arg(table)).ok());
    // Two reads fail and are told; the third is held until the table is back.
    gate->letThrough(readsBefore() + 2);

    QWidget* w = open();
    ASSERT_NE(w, nullptr);
    gate->until(readsBefore() + 3);
    ASSERT_TRUE(t.db().execRaw(QStringLiteral("ALTER TABLE gone_away RENAME TO %1").arg(table)).ok());
    const QStringList told = toldByTheList();
    ASSERT_EQ(told.size(), 1) << "said once, though read twice in vain";
    EXPECT_TRUE(told[0].contains(QStringLiteral("The %1 could not be read").arg(QLatin1String(GetParam().words))))
        << told[0].toStdString();
    EXPECT_EQ(aside(w)->note(),
              ui::unreadText(QLatin1String(GetParam().words)));

    // The third read, made before the table was back, fails too; the one after it reads the list.
    gate->open();
    while (gate->arrived() < readsBefore() + 4)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    untilListed(w);

    EXPECT_EQ(cells(grid(w)->rows()->table()), freshRead());
    EXPECT_EQ(toldByTheList().size(), 1);
    EXPECT_EQ(aside(w)->note(), QString());
}

INSTANTIATE_TEST_SUITE_P(Lists, DocumentListsReadAside, ::testing::ValuesIn(kLists),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- each filter a window offers

// One filter of a list window: the books it narrows, how the user picks it, and a fresh read of
// the list it then shows.
struct ListFilter {
    const char* name;
    const QString* window;
    const char* grid;
    const char* words;
    std::function<void(Rows&)> books;
    std::function<void(QWidget*)> pick;
    std::function<Result<RowTable>(Database&)> fresh;
};

std::ostream& operator<<(std::ostream& os, const ListFilter& f) { return os << f.name; }

// Orders of three customers and two sales persons, some of them no longer pending.
void salesBooks(Rows& r)
{
    for (int c = 0; c < 3; ++c)
        r.contact(QStringLiteral("C%1").arg(c), "Customer",
                  {{"Account_Name", QStringLiteral("CUSTOMER %1").arg(c)}, {"Email", QStringLiteral("c%1@trade.example").arg(c)}});
    for (int k = 10; k <= 120; k += 10)
        r.insert("sales_order", {{"Sales_Order_No", k}, {"Status", k % 40 == 0 ? "Complete" : "Pending"},
                                 {"Customer_No", QStringLiteral("C%1").arg(k / 10 % 3)},
                                 {"Sales_Person", k / 10 % 2 ? "BOB" : "ANN"}, {"Order_Date", kWhen.addDays(k)},
                                 {"Gross", QString::number(k * 3.5)}});
}

void returnsBooks(Rows& r)
{
    for (int k = 10; k <= 80; k += 10)
        r.insert("return_s", {{"Return_No", k}, {"Status", k % 20 ? "Pending" : "Complete"}, {"Customer_No", "C1"},
                              {"Return_Date", kWhen.addDays(k)}, {"Priority", k % 30 ? "FALSE" : "TRUE"}});
}

void creditBooks(Rows& r)
{
    const QStringList statuses = credit::creditStatuses();
    for (int k = 10; k <= 90; k += 10)
        r.insert("credits", {{"Credit_No", k}, {"Status", statuses[k / 10 % statuses.size()]}, {"Customer_No", "C1"},
                             {"Net", QString::number(k * 1.25)}, {"Tax", "2"}});
}

std::function<void(QWidget*)> tab(const char* tabs, int index)
{
    return [tabs, index](QWidget* w) { child<QTabBar>(w, tabs)->setCurrentIndex(index); };
}

std::function<void(QWidget*)> salesPerson(const char* person)
{
    return [person](QWidget* w) {
        untilListed(w);  // the sales persons are read aside as the list is
        auto* box = child<QComboBox>(w, "cboSalesPerson");
        const int at = box->findText(QLatin1String(person));
        ASSERT_GE(at, 0) << person;
        box->setCurrentIndex(at);
        emit box->activated(at);
    };
}

std::function<void(QWidget*)> search(sales::SearchField field, sales::SearchOperator op, const char* condition)
{
    return [=](QWidget* w) {
        child<QComboBox>(w, "CboFieldName")->setCurrentIndex(field == sales::SearchField::Email ? 1 : 0);
        child<QComboBox>(w, "CboOperator")->setCurrentIndex(int(op));
        child<QLineEdit>(w, "txtCondition")->setText(QLatin1String(condition));
        child<QPushButton>(w, "CmdSearch")->click();
    };
}

std::function<Result<RowTable>(Database&)> searched(sales::SearchField field, sales::SearchOperator op, const char* condition)
{
    return [=](Database& db) { return sales::searchOrders(db, listsAdministrator(), field, op, QLatin1String(condition)); };
}

using sales::SearchField;
using sales::SearchOperator;

const ListFilter kFilters[] = {
    {"OrdersOfASalesPerson", &kSalesOrderName, "SalesOrderGrd", "sales orders", salesBooks, salesPerson("BOB"),
     [](Database& db) { return sales::orderList(db, listsAdministrator(), QStringLiteral("BOB")); }},
    {"OrdersOfACustomerNumberLike", &kSalesOrderName, "SalesOrderGrd", "sales orders", salesBooks,
     search(SearchField::CustomerNo, SearchOperator::Like, "1"), searched(SearchField::CustomerNo, SearchOperator::Like, "1")},
    {"OrdersOfACustomerNumber", &kSalesOrderName, "SalesOrderGrd", "sales orders", salesBooks,
     search(SearchField::CustomerNo, SearchOperator::Equal, "C2"), searched(SearchField::CustomerNo, SearchOperator::Equal, "C2")},
    {"OrdersAboveACustomerNumber", &kSalesOrderName, "SalesOrderGrd", "sales orders", salesBooks,
     search(SearchField::CustomerNo, SearchOperator::Above, "C0"), searched(SearchField::CustomerNo, SearchOperator::Above, "C0")},
    {"OrdersBelowACustomerNumber", &kSalesOrderName, "SalesOrderGrd", "sales orders", salesBooks,
     search(SearchField::CustomerNo, SearchOperator::Below, "C1"), searched(SearchField::CustomerNo, SearchOperator::Below, "C1")},
    {"OrdersOfAnEmailLike", &kSalesOrderName, "SalesOrderGrd", "sales orders", salesBooks,
     search(SearchField::Email, SearchOperator::Like, "C2@"), searched(SearchField::Email, SearchOperator::Like, "C2@")},
    {"OrdersOfAnEmail", &kSalesOrderName, "SalesOrderGrd", "sales orders", salesBooks,
     search(SearchField::Email, SearchOperator::Equal, "c1@trade.example"),
     searched(SearchField::Email, SearchOperator::Equal, "c1@trade.example")},
    {"OrdersAboveAnEmail", &kSalesOrderName, "SalesOrderGrd", "sales orders", salesBooks,
     search(SearchField::Email, SearchOperator::Above, "c1"), searched(SearchField::Email, SearchOperator::Above, "c1")},
    {"OrdersBelowAnEmail", &kSalesOrderName, "SalesOrderGrd", "sales orders", salesBooks,
     search(SearchField::Email, SearchOperator::Below, "c1"), searched(SearchField::Email, SearchOperator::Below, "c1")},
    {"CompleteReturns", &kReturnsListName, "returnsListGrd", "returns", returnsBooks, tab("returnsTab", 1),
     [](Database& db) { return returns::listReturns(db, QStringLiteral("Complete")); }},
    {"CompleteCredits", &kCreditListName, "creditsListGrd", "credit notes", creditBooks, tab("TabStrip1", 1),
     [](Database& db) { return credit::creditsWithStatus(db, credit::creditStatuses().value(1)); }},
    {"UploadedCredits", &kCreditListName, "creditsListGrd", "credit notes", creditBooks, tab("TabStrip1", 2),
     [](Database& db) { return credit::creditsWithStatus(db, credit::creditStatuses().value(2)); }},
};

class ListFilters : public AppFixture, public ::testing::WithParamInterface<ListFilter> {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ctx.session = listsAdministrator();
        ctx.session.toolbarValue = ctx.session.heldRights = 0xFFF;
        registerAllWindows(ctx);
        GetParam().books(rows);
    }
    void TearDown() override
    {
        windows.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QVector<QStringList> freshRead()
    {
        auto fresh = GetParam().fresh(t.db());
        EXPECT_TRUE(fresh.ok());
        return fresh ? cells(*fresh) : QVector<QStringList>{};
    }
};

// While the filter's list is read, the rows of the list before it are not left under the note to
// be opened; once in, the grid holds what a fresh read of the filtered list gives.
TEST_P(ListFilters, TheFilterPickedShowsAFreshReadOfItsListOnceItIsIn)
{
    const ListFilter& f = GetParam();
    QWidget* w = windows.open(*f.window);
    ASSERT_NE(w, nullptr);
    w->show();
    auto* g = child<DataGrid>(w, f.grid);
    ASSERT_NE(g, nullptr);
    const QVector<QStringList> before = cells(g->rows()->table());
    ASSERT_GT(g->rows()->rowCount(), 0);

    ReadGate gate(QLatin1String(f.words));
    f.pick(w);
    if (HasFatalFailure())
        return;
    gate.until(1);
    EXPECT_EQ(g->rows()->rowCount(), 0);
    auto* read = w->findChild<ui::AsideListBase*>(QStringLiteral("asideList-") + QLatin1String(f.words));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->note(), ui::readingText(QLatin1String(f.words)));

    gate.open();
    untilListed(w);
    const QVector<QStringList> fresh = freshRead();
    EXPECT_GT(fresh.size(), 1) << "the filter finds rows";
    EXPECT_NE(fresh, before) << "the filter narrows the list";
    EXPECT_EQ(cells(g->rows()->table()), fresh);
    EXPECT_EQ(read->note(), QString());
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Filters, ListFilters, ::testing::ValuesIn(kFilters),
                         [](const auto& info) { return std::string(info.param.name); });

// The windows of the program, opened by an administrator, each closed with its test.
class AdministratorWindows : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ctx.session = listsAdministrator();
        ctx.session.toolbarValue = ctx.session.heldRights = 0xFFF;
        registerAllWindows(ctx);
    }
    void TearDown() override
    {
        windows.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// A search the user pressed that finds nothing says so once its list is in, not before.
class SalesSearch : public AdministratorWindows {
protected:
    void SetUp() override
    {
        AdministratorWindows::SetUp();
        salesBooks(rows);
    }
};

TEST_F(SalesSearch, ASearchThatFindsNothingSaysSoOnceItsListIsIn)
{
    QWidget* w = windows.open(kSalesOrderName);
    ASSERT_NE(w, nullptr);
    untilListed(w);
    ReadGate gate(QStringLiteral("sales orders"));
    search(SearchField::CustomerNo, SearchOperator::Equal, "C9")(w);
    gate.until(1);
    EXPECT_TRUE(ui.messages().isEmpty()) << "nothing is said before the list is in";

    gate.open();
    untilListed(w);
    EXPECT_EQ(ui.messages(), QStringList{"Sorry, no results found! Please try another searching condition!"});
    EXPECT_EQ(child<DataGrid>(w, "SalesOrderGrd")->rows()->columnCount(), 0);
}

// The invoices without a company name are looked for aside too: the list is shown and the window
// takes keys while the search is held back; once it is in, the invoice the kept contacts name is
// named, and its row shows the name where it stands.
class UnnamedInvoices : public AdministratorWindows {
protected:
    void SetUp() override
    {
        AdministratorWindows::SetUp();
        rows.contact("C1", "Customer", {{"Account_Name", "ACME LTD"}});
        for (int k : {10, 20}) {
            rows.insert("sales_order", {{"Sales_Order_No", k}, {"Status", "Complete"}, {"Customer_No", "C1"}});
            rows.insert("invoice", {{"Invoice_No", k}, {"Sales_Order_No", k}, {"Customer_No", "C1"},
                                    {"Company_Name", k == 10 ? QVariant() : QVariant("ACME LTD")},
                                    {"Status", "Complete"}, {"Invoice_Date", kWhen.addDays(k)}});
        }
        ASSERT_TRUE(cache.getContacts());
    }
    QVector<QStringList> freshRead()
    {
        auto fresh = invoices::allInvoices(t.db());
        EXPECT_TRUE(fresh.ok());
        return fresh ? cells(*fresh) : QVector<QStringList>{};
    }
};

TEST_F(UnnamedInvoices, AreNamedOnceTheirSearchIsInWithTheListShownMeanwhile)
{
    ReadGate gate(QStringLiteral("unnamed invoices"));
    QStringList events;
    QWidget* w = windows.open(kInvoiceWindowName);
    ASSERT_NE(w, nullptr);
    w->show();
    // Found as it stands: the list is not waited for.
    auto* grid = w->findChild<DataGrid*>(QStringLiteral("InvoiceGrd"));
    ASSERT_NE(grid, nullptr);
    auto* list = w->findChild<ui::AsideListBase*>(QStringLiteral("asideList-invoices"));
    ASSERT_NE(list, nullptr);
    gate.until(1);
    while (list->reading() || grid->rows()->rowCount() == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    events << QStringLiteral("listed");
    const QVector<QStringList> before = freshRead();
    EXPECT_EQ(cells(grid->rows()->table()), before) << "the list is shown as it stands, the name not written yet";
    new EventSeen(grid, QEvent::KeyPress, [&events, &gate] {
        events << (gate.holding() > 0 ? QStringLiteral("key") : QStringLiteral("key once the search went on"));
    });
    pressThroughTheEventLoop(grid, Qt::Key_Down, QString());
    QObject::connect(grid->rows(), &QAbstractItemModel::dataChanged, grid, [&events] {
        if (!events.contains(QStringLiteral("named")))
            events << QStringLiteral("named");
    });

    gate.open();
    untilListed(w);

    EXPECT_EQ(events, (QStringList{"listed", "key", "named"}));
    EXPECT_EQ(rows.valueOf("invoice", "Invoice_No", 10, "Company_Name").toString(), QStringLiteral("ACME LTD"));
    const QVector<QStringList> after = freshRead();
    EXPECT_NE(after, before);
    EXPECT_EQ(cells(grid->rows()->table()), after);
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join(QLatin1Char('\n')).toStdString();
}

}  // namespace
