// The document and stock lists are read whole on a connection of their own: while a list is on its
// way its window says so, paints and takes keys; once in, it shows what a fresh read of the list
// gives, with what another workstation wrote meanwhile; a read that fails is said once and read
// again.
#include "support/AppFixture.h"
#include "support/Child.h"
#include "support/ListRead.h"
#include "support/OtherWorkstation.h"

#include "app/Registration.h"
#include "fulfilment/rules/DespatchClaim.h"
#include "fulfilment/rules/InvoiceList.h"
#include "fulfilment/windows/DespatchWindows.h"
#include "fulfilment/windows/InvoiceWindows.h"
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

#include <condition_variable>
#include <mutex>
#include <ostream>

namespace {

const QDateTime kWhen(QDate(2026, 3, 2), QTime(10, 0));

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
                untilListed(w);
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

// Holds each read of one list, once read, from its window until the test lets it go; counts them.
class Gate {
public:
    explicit Gate(const QString& list) : m_list(list)
    {
        ui::AsideListBase::holdReads([this](const QString& list, Database&) {
            if (list != m_list)
                return;
            std::unique_lock<std::mutex> held(m_lock);
            const int n = ++m_arrived;
            m_said.notify_all();
            m_said.wait(held, [this, n] { return m_open || n <= m_letThrough; });
        });
    }
    ~Gate()
    {
        open();
        ui::AsideListBase::holdReads({});
    }
    // The reads from now on pass; those held go on.
    void open()
    {
        std::lock_guard<std::mutex> held(m_lock);
        m_open = true;
        m_said.notify_all();
    }
    // The first `n` reads pass; later ones are held.
    void letThrough(int n)
    {
        std::lock_guard<std::mutex> held(m_lock);
        m_letThrough = n;
        m_said.notify_all();
    }
    int arrived()
    {
        std::lock_guard<std::mutex> held(m_lock);
        return m_arrived;
    }
    // Turns the event loop until the `n`th read has been read and held (or passed).
    void until(int n)
    {
        while (arrived() < n)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }

private:
    QString m_list;
    std::mutex m_lock;
    std::condition_variable m_said;
    int m_arrived = 0;
    int m_letThrough = 0;
    bool m_open = false;
};

class DocumentListsReadAside : public AppFixture, public ::testing::WithParamInterface<DocumentList> {
protected:
    std::unique_ptr<Database> other;
    std::unique_ptr<Gate> gate;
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
        gate = std::make_unique<Gate>(QLatin1String(GetParam().words));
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
        if (GetParam().ask)
            GetParam().ask(w, t.db());
        return w;
    }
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
    // The user presses a key in the window's list.
    void typeAKey(QWidget* w)
    {
        DataGrid* g = grid(w);
        g->installEventFilter(new EventSeen(g, QEvent::KeyPress, [this] { happened(QStringLiteral("key")); }));
        QTest::keyClick(g, Qt::Key_Down);
    }
    // What lies over the grid while the list is read (the note that says so) is painted again,
    // through the event loop, as the screen asks for it.
    void paint(QWidget* w)
    {
        QWidget* note = nullptr;
        for (auto* label : w->findChildren<QLabel*>(QStringLiteral("overNote")))
            if (label->isVisible() && label->text() == ui::readingText(QLatin1String(GetParam().words)))
                note = label;
        ASSERT_NE(note, nullptr);
        note->installEventFilter(new EventSeen(note, QEvent::Paint, [this] { happened(QStringLiteral("painted")); }));
        note->update();
        while (!events.contains(QStringLiteral("painted")))
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    // The grid's rows, cell by cell, and those of a fresh read of the list on this workstation.
    static QVector<QStringList> cells(const RowTable& t)
    {
        QVector<QStringList> out{t.columns()};
        for (int r = 0; r < t.size(); ++r) {
            QStringList row;
            for (int c = 0; c < t.columnCount(); ++c)
                row << t.text(r, c);
            out << row;
        }
        return out;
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

    class EventSeen : public QObject {
    public:
        EventSeen(QObject* parent, QEvent::Type type, std::function<void()> seen)
            : QObject(parent), m_type(type), m_seen(std::move(seen))
        {
        }
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == m_type)
                m_seen();
            return QObject::eventFilter(o, e);
        }

    private:
        QEvent::Type m_type;
        std::function<void()> m_seen;
    };
};

TEST_P(DocumentListsReadAside, TheWindowPaintsAndTakesAKeyBeforeTheListIsInAndThenShowsAFreshRead)
{
    QWidget* w = open();
    ASSERT_NE(w, nullptr);
    gate->until(1);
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
    gate->until(1);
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
    gate->letThrough(2);  // two reads fail and are told; the third is held until the table is back

    QWidget* w = open();
    ASSERT_NE(w, nullptr);
    gate->until(3);
    ASSERT_TRUE(t.db().execRaw(QStringLiteral("ALTER TABLE gone_away RENAME TO %1").arg(table)).ok());
    const QStringList told = toldByTheList();
    ASSERT_EQ(told.size(), 1) << "said once, though read twice in vain";
    EXPECT_TRUE(told[0].contains(QStringLiteral("The %1 could not be read").arg(QLatin1String(GetParam().words))))
        << told[0].toStdString();
    EXPECT_EQ(aside(w)->note(),
              ui::unreadText(QLatin1String(GetParam().words)));

    // The third read, made before the table was back, fails too; the one after it reads the list.
    gate->open();
    while (gate->arrived() < 4)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    untilListed(w);

    EXPECT_EQ(cells(grid(w)->rows()->table()), freshRead());
    EXPECT_EQ(toldByTheList().size(), 1);
    EXPECT_EQ(aside(w)->note(), QString());
}

INSTANTIATE_TEST_SUITE_P(Lists, DocumentListsReadAside, ::testing::ValuesIn(kLists),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
