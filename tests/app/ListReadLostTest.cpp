// An open document list whose reads fail on the way: a row another workstation wrote whose read
// was lost is listed with the rows of the next notice, and a list read again in vain keeps the
// rows and the selection it showed, under its note, until a read is in.
#include "support/ServerWait.h"
#include "support/AppFixture.h"
#include "support/Child.h"
#include "support/ListedCells.h"
#include "support/FollowingWorkstation.h"
#include "support/ListRead.h"
#include "support/OtherWorkstation.h"
#include "support/Relay.h"

#include "app/Registration.h"
#include "fulfilment/rules/DespatchClaim.h"
#include "fulfilment/rules/InvoiceList.h"
#include "fulfilment/windows/DespatchWindows.h"
#include "fulfilment/windows/InvoiceWindows.h"
#include "purchasing/rules/PurchaseOrder.h"
#include "purchasing/windows/PurchaseOrderList.h"
#include "purchasing/windows/PurchasingWindows.h"
#include "returns/rules/Credits.h"
#include "returns/rules/ReturnsList.h"
#include "returns/windows/CreditListWindow.h"
#include "returns/windows/ReturnWindows.h"
#include "returns/windows/ReturnsListWindow.h"
#include "sales/rules/SalesOrders.h"
#include "sales/windows/SalesWindows.h"
#include "ui/AsideList.h"
#include "ui/KeptWait.h"
#include "ui/RowSetModel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPushButton>

#include <functional>
#include <ostream>

namespace {

const QDateTime kWhen(QDate(2026, 3, 2), QTime(10, 0));

void click(QWidget* w, const char* button) { child<QPushButton>(w, button)->click(); }

// One list window that follows what other workstations write: its rows, the notice of a row, a
// fresh read of its list, and its user's Refresh.
struct DocumentList {
    const char* name;
    const QString* window;
    const char* grid;
    const char* words;     // the list's words in the note over it
    const char* table;
    const char* failedIn;  // where its window tells a failure of the list
    // On the server, a piece of the statement that reads the rows a notice named, and no other.
    const char* namedRead;
    std::function<void(Rows&, qint64 k)> add;
    ChangeNotices::Document kind;
    std::function<Result<RowTable>(Database&)> fresh;
    std::function<void(QWidget*)> refresh;
};


const DocumentList kLists[] = {
    {"Despatches", &kDespatchListName, "DespatchListGrd", "despatches", "despatch", "DespatchFrm.DespatchTab",
     "AS named(k)) ORDER BY Despatch_No DESC",
     [](Rows& r, qint64 k) {
         r.insert("despatch", {{"Despatch_No", k}, {"Sales_Order_No", k}, {"Status", "Pending"}, {"Customer_No", "C1"},
                               {"Despatch_Date", kWhen}});
     },
     ChangeNotices::Document::Despatch, [](Database& db) { return despatch::listDespatches(db, QStringLiteral("Pending")); },
     [](QWidget* w) { click(w, "cbtRefresh"); }},
    {"Invoices", &kInvoiceWindowName, "InvoiceGrd", "invoices", "invoice", "InvoiceFrm.SetInvList",
     "AS named(k)) ORDER BY invoice.Invoice_No DESC",
     [](Rows& r, qint64 k) {
         r.insert("sales_order", {{"Sales_Order_No", k}, {"Status", "Complete"}, {"Customer_No", "C1"}});
         r.insert("invoice", {{"Invoice_No", k}, {"Sales_Order_No", k}, {"Customer_No", "C1"}, {"Company_Name", "ACME LTD"},
                              {"Status", "Complete"}, {"Invoice_Date", kWhen.addDays(k)}});
     },
     ChangeNotices::Document::Invoice, [](Database& db) { return invoices::allInvoices(db); },
     [](QWidget* w) { click(w, "cbtRefresh"); }},
    {"PurchaseOrders", &kOrderListName, "POGrd", "purchase orders", "purchase_order", "POMainFrm.RefreshList",
     "AS named(k)) ORDER BY PO_No DESC",
     [](Rows& r, qint64 k) {
         r.insert("purchase_order", {{"PO_No", k}, {"Status", "Pending"}, {"Supplier_No", "S1"}, {"PO_Date", kWhen.addDays(-k)}});
     },
     ChangeNotices::Document::PurchaseOrder, [](Database& db) { return purchasing::listOrders(db, QStringLiteral("Pending")); },
     [](QWidget* w) { static_cast<PurchaseOrderList*>(w)->RefreshList(); }},
    {"Returns", &kReturnsListName, "returnsListGrd", "returns", "return_s", "returnsFrm.RefreshList",
     "AS named(k)) ORDER BY Return_No",
     [](Rows& r, qint64 k) {
         r.insert("return_s", {{"Return_No", k}, {"Status", "Pending"}, {"Customer_No", "C1"}, {"Return_Date", kWhen.addDays(k)}});
     },
     ChangeNotices::Document::Return, [](Database& db) { return returns::listReturns(db, QStringLiteral("Pending")); },
     [](QWidget* w) { static_cast<ReturnsListWindow*>(w)->RefreshList(); }},
    {"Credits", &kCreditListName, "creditsListGrd", "credit notes", "credits", "creditsFrm.TabStrip1",
     "AS named(k)) ORDER BY Credit_No",
     [](Rows& r, qint64 k) {
         r.insert("credits", {{"Credit_No", k}, {"Status", "Pending"}, {"Customer_No", "C1"}, {"Net", "12.5"}, {"Tax", "2"}});
     },
     ChangeNotices::Document::Credit, [](Database& db) { return credit::creditsWithStatus(db, QStringLiteral("Pending")); },
     [](QWidget* w) { static_cast<CreditListWindow*>(w)->refreshList(); }},
    {"SalesOrders", &kSalesOrderName, "SalesOrderGrd", "sales orders", "sales_order", "SalesOrderFrm.SetSOList",
     "sales_order.Sales_Order_No IN (SELECT CAST(k AS BIGINT)",
     [](Rows& r, qint64 k) {
         r.insert("sales_order", {{"Sales_Order_No", k}, {"Status", "Pending"}, {"Customer_No", "C1"}, {"Sales_Person", "ANN"},
                                  {"Order_Date", kWhen.addDays(k)}, {"Gross", "1234.5"}});
     },
     ChangeNotices::Document::SalesOrder,
     [](Database& db) { return sales::orderList(db, listsAdministrator(), QStringLiteral("ALL")); },
     [](QWidget* w) { click(w, "cbtRefresh"); }},
};

// This workstation, on the server through a relay (on SQLite, on the file), following the others
// from before its lists are read, with another workstation on the same books.
class ListOnALink : public AppFixture {
protected:
    std::unique_ptr<Relay> relay;
    std::unique_ptr<Database> here;
    std::unique_ptr<LookupCache> kept;
    std::unique_ptr<Database> other;
    QWidget* window = nullptr;
    DataGrid* grid = nullptr;
    int heard = 0;  // notices heard from the other workstation

    virtual const DocumentList& list() const = 0;

    void SetUp() override
    {
        AppFixture::SetUp();
        ctx.session = listsAdministrator();
        ctx.session.toolbarValue = ctx.session.heldRights = 0xFFF;
        rows.setting("Tax_Code", "T0", "0");
        rows.contact("C1", "Customer", {{"Account_Name", "ACME LTD"}});
        rows.contact("S1", "Supplier", {{"Account_Name", "PARTS LTD"}});
        for (qint64 k = 10; k <= 50; k += 10)
            list().add(rows, k);
    }
    void TearDown() override
    {
        windows.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        other.reset();
        kept.reset();
        here.reset();
        relay.reset();
    }

    // Starts this workstation with its list's window open and its list in.
    void start(const ServerChecks& checks)
    {
        ConnectionTarget target = t.target();
        if (t.isPostgres()) {
            relay = std::make_unique<Relay>(t.target());
            target = relay->target();
        }
        startFollowing(target, checks, here, kept);
        if (HasFatalFailure())
            return;
        kept->awaitWholeReads();
        ctx.db = here.get();
        ctx.cache = kept.get();
        registerAllWindows(ctx);
        other = t.openAnother();
        ASSERT_NE(other, nullptr);
        ASSERT_TRUE(followWaitingForTheServer(*other).ok());
        window = windows.open(*list().window);
        ASSERT_NE(window, nullptr);
        window->show();
        untilListed(window);
        grid = window->findChild<DataGrid*>(QLatin1String(list().grid));
        ASSERT_NE(grid, nullptr);
        ASSERT_EQ(listed(), freshRead());
        countHeardFromElsewhere(*here, grid, heard);
    }

    // The other workstation adds row `k`, with its notice; `meanwhile` runs after its commit and
    // before this workstation hears of it. Returns once it has.
    void addElsewhere(qint64 k, const std::function<void()>& meanwhile = {})
    {
        const int before = heard;
        {
            Transaction tx(*other);
            Rows r(*other);
            list().add(r, k);
            other->notices().documentChanged(list().kind, k);
            ASSERT_TRUE(tx.commit().ok());
        }
        if (meanwhile)
            meanwhile();
        untilHeard(*here, [&] { return heard > before; });
    }
    QVector<QStringList> listed() const { return cells(grid->rows()->table()); }
    QVector<QStringList> freshRead()
    {
        auto fresh = list().fresh(t.db());
        EXPECT_TRUE(fresh.ok());
        return fresh ? cells(*fresh) : QVector<QStringList>{};
    }
    // The failures the list's window told: in its own words, or as a lost link (its session made
    // again is another message, and so is what the kept purchase orders, read beside the list,
    // could not read).
    QStringList toldByTheList() const
    {
        QStringList out;
        for (const QString& m : ui.messages())
            if (m.startsWith(QStringLiteral("Error in %1 : ").arg(QLatin1String(list().failedIn))) || m == DbError::lostText())
                out << m;
        return out;
    }
    ui::AsideListBase* aside() const
    {
        auto* read = window->findChild<ui::AsideListBase*>(QStringLiteral("asideList-") + QLatin1String(list().words));
        EXPECT_NE(read, nullptr);
        return read;
    }
    // Turns the event loop until `done` holds; the test program's timeout bounds it.
    static void until(const std::function<bool()>& done)
    {
        while (!done())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
};

// ---- a row whose read was lost

enum class Loss { AnswerLost, TableGone };

struct LostRead {
    DocumentList list;
    Loss loss;
};

std::ostream& operator<<(std::ostream& os, const LostRead& l) { return os << l.list.name; }

class ARowWhoseReadWasLost : public ListOnALink, public ::testing::WithParamInterface<LostRead> {
protected:
    const DocumentList& list() const override { return GetParam().list; }
    void SetUp() override
    {
        ListOnALink::SetUp();
        if (GetParam().loss == Loss::AnswerLost && !t.isPostgres())
            GTEST_SKIP() << "a database file has no answer to lose on the way";
    }
    void renameTable(const QString& from, const QString& to)
    {
        ASSERT_TRUE(t.db().execRaw(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(from, to)).ok());
    }
};

TEST_P(ARowWhoseReadWasLost, IsListedWithTheRowsOfTheNextNotice)
{
    start(ServerChecks{});
    if (HasFatalFailure())
        return;
    const QString table = QLatin1String(list().table);
    if (GetParam().loss == Loss::AnswerLost) {
        relay->loseTheAnswerTo(QByteArray(list().namedRead));
        addElsewhere(25);
        // This workstation's next work makes its session again (a notice heard before then is
        // taken as every row, and leaves the list to be read whole).
        DbError lost;
        ASSERT_TRUE(workMakingTheSessionAgain(*here, [&] { return here->selectRaw(QStringLiteral("SELECT 1")); }, &lost))
            << lost.description.toStdString();
    } else {
        addElsewhere(25, [&] { renameTable(table, QStringLiteral("gone_away")); });
        renameTable(QStringLiteral("gone_away"), table);
    }
    const QVector<QStringList> fresh = freshRead();
    ASSERT_EQ(fresh.size(), 1 + 6);
    EXPECT_NE(listed(), fresh) << "the list stands as it was";
    EXPECT_EQ(toldByTheList().size(), 1) << ui.messages().join('\n').toStdString();

    addElsewhere(35);
    EXPECT_EQ(listed(), freshRead()) << ui.messages().join('\n').toStdString();
    EXPECT_EQ(toldByTheList().size(), 1) << ui.messages().join('\n').toStdString();
}

std::vector<LostRead> lostReads()
{
    std::vector<LostRead> out;
    for (const DocumentList& l : kLists)
        for (Loss loss : {Loss::AnswerLost, Loss::TableGone})
            out.push_back({l, loss});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Lists, ARowWhoseReadWasLost, ::testing::ValuesIn(lostReads()), [](const auto& info) {
    return std::string(info.param.list.name) + (info.param.loss == Loss::AnswerLost ? "AnswerLost" : "TableGone");
});

// ---- a read again that fails

enum class Failure { SilentLink, EveryConnectionCut };

struct FailedRead {
    DocumentList list;
    Failure failure;
};

std::ostream& operator<<(std::ostream& os, const FailedRead& f) { return os << f.list.name; }

class AListReadAgainInVain : public ListOnALink, public ::testing::WithParamInterface<FailedRead> {
protected:
    const DocumentList& list() const override { return GetParam().list; }
    void SetUp() override
    {
        ListOnALink::SetUp();
        if (!t.isPostgres())
            GTEST_SKIP() << "a database file has no link to a server";
    }
};

// Checks short enough for a test: a reader that hears nothing for 400 ms gives up; a list a failed
// read left behind is read again after 100 ms.
constexpr ServerChecks kQuick{200, 200, 100};

TEST_P(AListReadAgainInVain, KeepsItsRowsAndSelectionUnderItsNoteUntilARead)
{
    // The window opens with the checks an office uses: its first reads (the list, and the
    // invoices still to be named beside it) may take longer than the quick checks allow on a busy
    // machine, and a server out of reach is told only once.
    start(ServerChecks{});
    if (HasFatalFailure())
        return;
    fromNowOnChecked(*here, kQuick, ui.messages());
    if (HasFatalFailure())
        return;
    const QVector<QStringList> before = listed();
    const int chosen = 2;  // the row of 30
    grid->setFocus();
    grid->selectRowIndex(chosen);
    const QString chosenKey = grid->rows()->table().text(chosen, 0);
    auto chosenNow = [&] {
        const int row = grid->currentRowIndex();
        return row < 0 ? QString() : grid->rows()->table().text(row, 0);
    };

    if (GetParam().failure == Failure::SilentLink)
        relay->hold("reader");
    else
        relay->cut();
    list().refresh(window);
    until([&] { return aside()->note() == ui::unreadText(QLatin1String(list().words)); });
    EXPECT_EQ(listed(), before);
    EXPECT_EQ(chosenNow(), chosenKey);
    EXPECT_EQ(grid->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(toldByTheList().size(), 1) << ui.messages().join('\n').toStdString();

    // The read that brings the list in is checked as an office checks it, not held to the quick
    // bound a server short of processor time outlasts.
    here->setServerChecks(ServerChecks{});
    if (GetParam().failure == Failure::SilentLink)
        relay->release("reader");
    else
        relay->reopen();
    until([&] { return !aside()->reading() && aside()->note().isEmpty(); });
    EXPECT_EQ(listed(), freshRead());
    EXPECT_EQ(chosenNow(), chosenKey);
    EXPECT_EQ(toldByTheList().size(), 1) << ui.messages().join('\n').toStdString();
}

std::vector<FailedRead> failedReads()
{
    std::vector<FailedRead> out;
    for (const DocumentList& l : kLists)
        for (Failure f : {Failure::SilentLink, Failure::EveryConnectionCut})
            out.push_back({l, f});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Lists, AListReadAgainInVain, ::testing::ValuesIn(failedReads()), [](const auto& info) {
    return std::string(info.param.list.name) + (info.param.failure == Failure::SilentLink ? "SilentLink" : "EveryConnectionCut");
});

}  // namespace
