// The purchase orders a workstation keeps are read at its start on a connection of their own, as
// the contacts are: a window that offers them says so, takes keys and fills once they are in; one
// order is looked up by its number meanwhile; a read cut off is told once and read again.
#include "support/AppFixture.h"
#include "support/Child.h"
#include "support/FollowingWorkstation.h"
#include "support/ListPick.h"
#include "support/QueuedKey.h"
#include "support/Relay.h"

#include "app/Registration.h"
#include "core/AsideRead.h"
#include "core/KeptLists.h"
#include "core/LookupCache.h"
#include "core/db/DataQueries.h"
#include "core/db/Values.h"
#include "goodsin/windows/GoodsInWindows.h"
#include "goodsin/windows/StockLineWindow.h"
#include "purchasing/rules/PurchaseOrder.h"
#include "ui/KeptWait.h"
#include "ui/Navigator.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

using ReadState = LookupCache::ReadState;
using At = kept::AsideHolds::At;

const QString kOrders = QStringLiteral("purchase orders");

// Texts of a combo box or a list, in order.
QStringList entries(QWidget* w)
{
    QStringList out;
    if (auto* combo = qobject_cast<QComboBox*>(w))
        for (int i = 0; i < combo->count(); ++i)
            out << combo->itemText(i);
    if (auto* list = qobject_cast<QAbstractItemView*>(w))
        out = shownTexts(list);
    return out;
}

// The model a combo box or a list offers its entries from.
QAbstractItemModel* offeredFrom(QWidget* w)
{
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->model();
    auto* list = qobject_cast<QAbstractItemView*>(w);
    return list ? list->model() : nullptr;
}

// Notes each time `type` reaches `watched`, as long as it lives.
class EventSeen : public QObject {
public:
    EventSeen(QObject* watched, QEvent::Type type, std::function<void()> seen) : m_type(type), m_seen(std::move(seen))
    {
        watched->installEventFilter(this);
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

// This workstation started as the program starts it, with the read of its purchase orders held
// back before it reaches the database, or once it has read them (on a server, through a relay that
// can cut it off).
class OrdersReadAside : public AppFixture {
protected:
    std::unique_ptr<Relay> relay;
    std::unique_ptr<Database> here;
    std::unique_ptr<LookupCache> kept;

    void SetUp() override
    {
        AppFixture::SetUp();
        ctx.session.currentUser = QStringLiteral("ANN");
        ctx.session.adminUser = true;
        ctx.session.bookingInRight = true;
        ctx.session.toolbarValue = ctx.session.heldRights = 0xFFF;
        rows.contact(QStringLiteral("SUP1"), "Supplier");
        rows.insert("purchase_order", {{"PO_No", 7}, {"Supplier_No", "SUP1"}, {"Status", "Pending"},
                                       {"Delivery_Date", QDateTime(QDate(2026, 3, 2), QTime(0, 0))}});
        rows.insert("purchase_order", {{"PO_No", 9}, {"Supplier_No", QVariant()}, {"Status", "Pending"}});
        rows.insert("purchase_order", {{"PO_No", 8}, {"Supplier_No", "SUP1"}, {"Status", "Complete"},
                                       {"Delivery_Date", QDateTime(QDate(2026, 3, 4), QTime(14, 30))}});
    }
    void TearDown() override
    {
        windows.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        kept::AsideHolds::letGo(kOrders);
        kept.reset();
        here.reset();
        relay.reset();
    }
    void start(bool throughARelay = false, const ServerChecks& checks = {}, At heldAt = At::Start)
    {
        kept::AsideHolds::hold(kOrders, heldAt);
        ConnectionTarget target = t.target();
        if (throughARelay) {
            relay = std::make_unique<Relay>(t.target());
            target = relay->target();
        }
        startFollowing(target, checks, here, kept);
        if (HasFatalFailure())
            return;
        ctx.db = here.get();
        ctx.cache = kept.get();
        registerAllWindows(ctx);
    }

    LookupCache& cache() { return *kept; }
    // Turns the event loop until `done`.
    static void until(const std::function<bool()>& done)
    {
        while (!done())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    // Turns the event loop for as long as the orders are held back, counting the turns of a 10 ms
    // timer, until it has turned `turns` times: fewer when the read was not held after all.
    int turnsWhileHeld(int turns)
    {
        int counted = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (cache().ordersState() == ReadState::Reading)
                ++counted;
        });
        tick.start(10);
        until([&] { return counted >= turns || cache().ordersState() != ReadState::Reading; });
        return counted;
    }
    // Keys pressed in `box` as a keyboard presses them, each handed over by the event loop; how many
    // of them the box took while the orders were held back.
    int keysWhileHeld(QWidget* box, const QString& keys)
    {
        int taken = 0;
        EventSeen pressed(box, QEvent::KeyPress, [&] { taken += cache().ordersState() == ReadState::Reading; });
        for (QChar c : keys)
            pressThroughTheEventLoop(box, Qt::Key(c.unicode()), QString(c));
        return taken;
    }
    // Whether the kept list holds order `poNo`.
    bool keeps(qint64 poNo)
    {
        for (const kept::OrderRow& po : cache().poNumList)
            if (po[0].toLongLong() == poNo)
                return true;
        return false;
    }
    // The orders as a read of the whole list gives them, each as the windows list it.
    QStringList freshNumbers()
    {
        auto all = kept::readOrders(t.db(), q::PONumsList);
        EXPECT_TRUE(all.ok());
        QStringList out;
        if (all)
            for (const auto& po : *all)
                out << po[0].toString();
        return out;
    }
    QList<kept::OrderRow> freshRows()
    {
        auto all = kept::readOrders(t.db(), q::PONumsList);
        EXPECT_TRUE(all.ok());
        return all ? QList<kept::OrderRow>(all->begin(), all->end()) : QList<kept::OrderRow>();
    }

public:
    // ---- the windows that offer the orders, opened and pressed as a user does
    QWidget* bookIn()
    {
        navigator.bookIn(ui::Navigator::BookIn::SingleItem, Right::BookingIn);
        return windows.find(kBookInWindowName);
    }
    QWidget* newStockLine()
    {
        windows.window<StockLineWindow>(kStockLineWindowName)->openNewLine(false);
        return windows.open(kStockLineWindowName);
    }
};

struct Offering {
    const char* name;
    // Opens the window; the window.
    std::function<QWidget*(OrdersReadAside&)> open;
    // Presses what offers the orders in it; the widget that offers them.
    std::function<QWidget*(QWidget*)> press;
    const char* box;  // a box of the window a key is typed into meanwhile
};

class WindowsWhileOrdersRead : public OrdersReadAside, public ::testing::WithParamInterface<Offering> {};

TEST_P(WindowsWhileOrdersRead, SayTheyAreReadingTakeKeysAndFillOnceTheOrdersAreIn)
{
    start();
    ASSERT_EQ(cache().ordersState(), ReadState::Reading);
    EXPECT_FALSE(cache().holdsWholeList(LookupCache::List::PONums));

    QWidget* window = GetParam().open(*this);
    ASSERT_NE(window, nullptr);
    QWidget* offering = GetParam().press(window);
    ASSERT_NE(offering, nullptr);
    EXPECT_EQ(ui::waitNote(offering), ui::readingText(kOrders));
    EXPECT_TRUE(entries(offering).isEmpty()) << entries(offering).join(", ").toStdString();
    // The window's thread goes on, and the window takes what is typed.
    EXPECT_GE(turnsWhileHeld(5), 5);
    auto* box = child<QLineEdit>(window, GetParam().box);
    EXPECT_EQ(keysWhileHeld(box, QStringLiteral("BAY")), 3);
    EXPECT_EQ(box->text(), QStringLiteral("BAY"));
    ASSERT_EQ(cache().ordersState(), ReadState::Reading);

    kept::AsideHolds::letGo(kOrders);
    until([&] { return cache().ordersState() == ReadState::In; });
    EXPECT_EQ(ui::waitNote(offering), QString());
    EXPECT_EQ(entries(offering), (QStringList{"9", "8", "7"}));
    EXPECT_EQ(entries(offering), freshNumbers());
    EXPECT_EQ(QList<kept::OrderRow>(cache().poNumList.begin(), cache().poNumList.end()), freshRows());
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join("\n").toStdString();
}

// The window paints and takes a key while the orders are read; an order raised on this workstation
// after the read has read them is offered, where a fresh read puts it, once they are in; and every
// entry it offers then is the kept list's own, not a copy: the next order raised moves only its own
// entry in.
TEST_P(WindowsWhileOrdersRead, PaintTakeAKeyAndOfferAnOrderRaisedMeanwhileOnceTheyAreIn)
{
    start(false, {}, At::Read);
    QWidget* window = GetParam().open(*this);
    ASSERT_NE(window, nullptr);
    QWidget* offering = GetParam().press(window);
    ASSERT_NE(offering, nullptr);
    QAbstractItemModel* model = offeredFrom(offering);
    ASSERT_NE(model, nullptr);
    QStringList events;
    auto happened = [&](const QString& what) {
        if (!events.contains(what))
            events << what;
    };
    QObject watching;
    QObject::connect(model, &QAbstractItemModel::modelReset, &watching, [&] { happened(QStringLiteral("in")); });
    int resets = 0, inserted = 0;
    QObject::connect(model, &QAbstractItemModel::modelReset, &watching, [&] { ++resets; });
    QObject::connect(model, &QAbstractItemModel::rowsInserted, &watching, [&] { ++inserted; });

    // The note over what offers them is painted again as the screen asks for it.
    QLabel* note = nullptr;
    for (auto* label : window->findChildren<QLabel*>(QStringLiteral("overNote")))
        if (label->isVisible() && label->text() == ui::readingText(kOrders))
            note = label;
    ASSERT_NE(note, nullptr);
    EventSeen painted(note, QEvent::Paint, [&] { happened(QStringLiteral("painted")); });
    note->update();
    until([&] { return events.contains(QStringLiteral("painted")) || cache().ordersState() != ReadState::Reading; });
    auto* box = child<QLineEdit>(window, GetParam().box);
    EventSeen typed(box, QEvent::KeyPress, [&] { happened(QStringLiteral("key")); });
    EXPECT_EQ(keysWhileHeld(box, QStringLiteral("B")), 1);
    EXPECT_EQ(box->text(), QStringLiteral("B"));

    // The read has read the orders, and waits to hand them over; the order raised now, and put in
    // place at once, is newer than what it hands over.
    until([] { return kept::AsideHolds::cameTo(kOrders, At::Read) >= 1; });
    auto raised = purchasing::createOrder(*here, ctx.session, Right::Purchases, QDateTime::currentDateTime());
    ASSERT_TRUE(raised.ok());
    happened(QStringLiteral("raised"));
    until([&] { return keeps(*raised); });
    ASSERT_EQ(cache().ordersState(), ReadState::Reading);

    kept::AsideHolds::letGo(kOrders);
    until([&] { return cache().ordersState() == ReadState::In; });
    EXPECT_EQ(events, (QStringList{"painted", "key", "raised", "in"}));
    EXPECT_EQ(ui::waitNote(offering), QString());
    EXPECT_EQ(entries(offering), freshNumbers());
    EXPECT_TRUE(entries(offering).contains(QString::number(*raised)));

    resets = inserted = 0;
    auto next = purchasing::createOrder(*here, ctx.session, Right::Purchases, QDateTime::currentDateTime());
    ASSERT_TRUE(next.ok());
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(inserted, 1);
    EXPECT_EQ(entries(offering), freshNumbers());
    EXPECT_TRUE(entries(offering).contains(QString::number(*next)));
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Offerings, WindowsWhileOrdersRead,
    ::testing::Values(Offering{"BookInOrderList", [](OrdersReadAside& f) { return f.bookIn(); },
                               [](QWidget* w) -> QWidget* {
                                   child<QPushButton>(w, "cbtPONum")->click();
                                   return child<QListView>(w, "lstPONum");
                               },
                               "locationTxt"},
                      Offering{"StockLineOrders", [](OrdersReadAside& f) { return f.newStockLine(); },
                               [](QWidget* w) -> QWidget* { return child<QComboBox>(w, "cboPONo"); }, "txtLocation"}),
    [](const ::testing::TestParamInfo<Offering>& info) { return std::string(info.param.name); });

TEST_F(OrdersReadAside, AnOrderLookedUpWhileTheyAreReadIsReadByItsNumber)
{
    start();
    const auto po = cache().findPurchaseOrder(8);
    ASSERT_TRUE(po.has_value());
    EXPECT_EQ((*po)[0].toLongLong(), 8);
    EXPECT_EQ(sqlvalue::toDateTime((*po)[1]), QDateTime(QDate(2026, 3, 4), QTime(14, 30)));
    EXPECT_EQ((*po)[2].toString(), QStringLiteral("SUP1"));
    EXPECT_FALSE(cache().findPurchaseOrder(10).has_value());
    EXPECT_EQ(cache().ordersState(), ReadState::Reading) << "the whole list is not waited for";
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join("\n").toStdString();
}

// Checks short enough for a test: a reader that hears nothing for 400 ms gives up; a list a failed
// read left behind is read again after 100 ms.
constexpr ServerChecks kQuick{200, 200, 100};

TEST_F(OrdersReadAside, AReadCutOffIsToldOnceInTheirWordsAndTheyAreReadAgain)
{
    if (!t.isPostgres())
        GTEST_SKIP() << "a database file has no connection to a server to cut";
    // Started under an office's checks: the contacts' read, and the listener's start, are not
    // held to a test's quick bound, which a server short of processor time outlasts.
    start(true);
    QWidget* window = bookIn();
    child<QPushButton>(window, "cbtPONum")->click();
    auto* offered = child<QListView>(window, "lstPONum");
    int failures = 0;
    QObject::connect(kept.get(), &LookupCache::readStateChanged, [&](LookupCache::List which, ReadState s) {
        failures += which == LookupCache::List::PONums && s == ReadState::Failed;
    });
    // The contacts are in first: a server out of reach is told once, by whichever list finds it
    // first, and here it is the orders'.
    until([&] { return cache().contactsState() == ReadState::In; });
    fromNowOnChecked(*here, kQuick, ui.messages());
    if (HasFatalFailure())
        return;
    // The read goes on to its server, which is cut off from it there: the read fails, and fails
    // again each time it is tried while the server stays unreachable.
    relay->cut();
    kept::AsideHolds::letGo(kOrders);
    until([&] { return failures >= 1; });
    EXPECT_EQ(ui::waitNote(offered), ui::unreadText(kOrders));
    until([&] { return failures >= 3; });
    auto told = [&] {
        return ui.messages().filter(QStringLiteral("Error in OrvantaBas.GetPONums : 0 : The purchase orders could not "
                                                   "be read."));
    };
    EXPECT_EQ(told().size(), 1) << ui.messages().join("\n").toStdString();

    // The read that brings them in is checked as an office checks it again.
    here->setServerChecks(ServerChecks{});
    relay->reopen();
    until([&] { return cache().ordersState() == ReadState::In; });
    EXPECT_EQ(ui::waitNote(offered), QString());
    EXPECT_EQ(entries(offered), freshNumbers());
    EXPECT_EQ(told().size(), 1) << ui.messages().join("\n").toStdString();
}

}  // namespace
