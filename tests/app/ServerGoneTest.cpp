// A workstation on a server that goes away: the server ends its sessions (a restart, an
// administrator), goes down for a while, loses an answer on its way back, or a network in between
// stops passing the listener's bytes without a word. The workstation makes its sessions again when
// the server answers, tells its user once, refuses what it could not store without writing any of
// it, and never counts as following while it cannot hear.
#include "support/ServerWait.h"
#include "support/AppFixture.h"
#include "support/ContactCard.h"
#include "support/FollowingWorkstation.h"
#include "support/ListPick.h"
#include "support/OtherWorkstation.h"
#include "support/Relay.h"
#include "support/SecondWorkstation.h"

#include "app/Registration.h"
#include "contacts/rules/Contacts.h"
#include "contacts/windows/ContactWindows.h"
#include "purchasing/windows/PurchaseOrderEditor.h"
#include "purchasing/windows/PurchaseOrderList.h"
#include "purchasing/windows/PurchasingWindows.h"
#include "stock/rules/StockBrowser.h"
#include "stock/windows/StockWindows.h"
#include "support/ListRead.h"
#include "ui/AsideList.h"
#include "ui/RowSetModel.h"
#include "ui/KeptWait.h"
#include "support/Child.h"

#include <QCoreApplication>
#include <QListView>
#include <QPushButton>
#include <QTabBar>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>

namespace {

using List = LookupCache::List;

// The office that adds contacts: an administrator with no user row of its own.
Session office()
{
    Session s;
    s.currentUser = QStringLiteral("BOSS");
    s.adminUser = true;
    return s;
}

qint64 sessionOf(Database& db)
{
    auto r = db.selectRaw(QStringLiteral("SELECT pg_backend_pid()"));
    return r && !r->isEmpty() ? r->rows[0][0].toLongLong() : 0;
}

// Checks short enough for a test: the listener asks every 50 ms and is lost once an answer is a
// second late; what the server did not give back is tried again after 20 ms.
constexpr ServerChecks kQuick{50, 1000, 20};

class ServerGone : public AppFixture {
protected:
    std::unique_ptr<Relay> relay;
    std::unique_ptr<Database> here;  // this workstation
    std::unique_ptr<LookupCache> kept;

    // A work on this workstation after its session was lost: done once the session is made again,
    // tried again while the server lets no session in within the program's bound.
    template <class Work>
    ::testing::AssertionResult workMakingTheSessionAgain(const Work& work)
    {
        DbError error;
        if (::workMakingTheSessionAgain(*here, work, &error))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << error.description.toStdString();
    }

    void SetUp() override
    {
        AppFixture::SetUp();
        if (!t.isPostgres())
            GTEST_SKIP() << "a database file has no server to lose";
        ctx.session.currentUser = QStringLiteral("ANN");
        ctx.session.adminUser = true;
        ctx.session.toolbarValue = ctx.session.heldRights = 0xFFF;
        rows.setting("Tax_Code", "T0", "0");
        rows.setting("Payment", "Account");
        rows.contact("S001", "Supplier", {{"Account_Name", "PARTS CO"}});
    }
    void TearDown() override
    {
        windows.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        kept.reset();
        here.reset();
        relay.reset();
    }

    // This workstation, on the server itself or through a relay, following the others from
    // before its lists are read, as the program starts.
    void start(bool throughRelay, const ServerChecks& checks)
    {
        ConnectionTarget target = t.target();
        if (throughRelay) {
            relay = std::make_unique<Relay>(t.target());
            target = relay->target();
        }
        startFollowing(target, checks, here, kept);
        if (HasFatalFailure())
            return;
        kept->awaitWholeReads();  // the contacts, read aside at the start, are in before the server goes
        ctx.db = here.get();
        ctx.cache = kept.get();
        registerAllWindows(ctx);
    }

    // The server ends these sessions, as a fast shutdown or an administrator does; returns once
    // it has.
    void endSessions(const QList<qint64>& pids)
    {
        for (qint64 pid : pids)
            ASSERT_TRUE(t.db().selectRaw(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid}).ok());
        untilSo(
            [&] {
                return std::none_of(pids.begin(), pids.end(), [&](qint64 pid) {
                    auto r = t.db().selectRaw(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ?"),
                                              {pid});
                    return !r || r->rows[0][0].toLongLong() > 0;
                });
            },
            [] { return false; });
    }
    qint64 listenerSession()
    {
        auto r = t.db().selectRaw(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE application_name = ?"),
                                  {QStringLiteral("orvanta:%1 listener").arg(t.target().schemaName)});
        return r && r->size() == 1 ? r->rows[0][0].toLongLong() : 0;
    }
    qint64 stored(const char* accountNo)
    {
        auto r = t.db().selectRaw(QStringLiteral("SELECT COUNT(*) FROM contacts WHERE Account_No = ?"),
                                  {QString::fromLatin1(accountNo)});
        return r ? r->rows[0][0].toLongLong() : -1;
    }

    // This workstation with the purchase-order editor open, its windows opened under the checks
    // an office uses and held to the quick ones from then on.
    PurchaseOrderEditor* startWithTheEditor(bool throughRelay)
    {
        start(throughRelay, ServerChecks{});
        if (HasFatalFailure())
            return nullptr;
        PurchaseOrderEditor* e = editor();
        if (HasFatalFailure())
            return nullptr;
        fromNowOnChecked(*here, kQuick, ui.messages());
        return HasFatalFailure() ? nullptr : e;
    }

    PurchaseOrderEditor* editor()
    {
        navigator.openPurchaseOrders();
        // The list of orders, read on a connection of its own, is in before the editor opens, as
        // the user sees it.
        untilListed(windows.find(kOrderListName));
        return qobject_cast<PurchaseOrderEditor*>(windows.open(kOrderEditorName));
    }
    // The suppliers the editor's "..." offers, and how often the contacts were read whole for it.
    QStringList offeredSuppliers(PurchaseOrderEditor* e, int* wholeReads = nullptr)
    {
        int reads = 0;
        const auto c = QObject::connect(kept.get(), &LookupCache::changed, [&](List which) {
            if (which == List::Contacts)
                ++reads;
        });
        auto* button = child<QPushButton>(e, "cbtSupplier");
        button->click();
        auto* list = child<QListView>(e, "lstSupplier");
        // Offered once the contacts are in: read aside where they may lack what was missed.
        while (!ui::waitNote(list).isEmpty())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        QObject::disconnect(c);
        const QStringList names = shownTexts(list);
        button->click();  // closed again
        if (wholeReads)
            *wholeReads = reads;
        return names;
    }
};

TEST_F(ServerGone, SessionsTheServerEndedBetweenTwoWorksAreMadeAgainSaidOnceAndTheNextWorkIsStored)
{
    PurchaseOrderEditor* e = startWithTheEditor(false);
    ASSERT_NE(e, nullptr);
    // Sessions the server ends are found at once, whatever the checks: the reads that bring the
    // lists back are checked as an office checks them, not held to a bound a server short of
    // processor time outlasts.
    here->setServerChecks(ServerChecks{});
    ASSERT_TRUE(contacts::addContact(*here, office(), Right::Customer, card("Customer", "C100", "FIRST LTD")).ok());
    // What another workstation wrote while this one was cut off reaches it by no notice.
    Rows(t.db()).setting("Tax_Code", "T9", "7");
    Rows(t.db()).contact("NEUSUP", "Supplier", {{"Account_Name", "NEU LIEFERANT GMBH"}});
    const qint64 before = sessionOf(*here);
    endSessions({before, listenerSession()});

    const QStringList offered = offeredSuppliers(e);
    EXPECT_TRUE(offered.contains(QStringLiteral("NEU LIEFERANT GMBH"))) << offered.join(", ").toStdString();
    // The contacts were read on a connection of their own: the session's loss is told once, by
    // whichever of its next work and its listener comes first, and the session is made again.
    const qint64 after = sessionOf(*here);
    EXPECT_EQ(ui.messages(), QStringList{DbError::madeAgainText()});
    EXPECT_NE(after, before);
    auto setup = here->selectRaw(QStringLiteral("SELECT application_name, current_schema() FROM pg_stat_activity "
                                                "WHERE pid = pg_backend_pid()"));
    ASSERT_TRUE(setup.ok());
    EXPECT_EQ(setup->text(0, QStringLiteral("application_name")), QStringLiteral("orvanta:") + t.target().schemaName);
    EXPECT_EQ(setup->rows[0][1].toString(), t.target().schemaName);

    // The listener with it: every list is read again, as notices were missed.
    untilHeard(*here, [&] { return here->followsOtherWorkstations() && kept->taxRate(QStringLiteral("T9")); });
    ASSERT_TRUE(workMakingTheSessionAgain(
        [&] { return contacts::addContact(*here, office(), Right::Customer, card("Customer", "C200", "SECOND LTD")); }));
    EXPECT_EQ(stored("C200"), 1);
    EXPECT_EQ(ui.messages().size(), 1);

    // This workstation's own notice, sent by the new session, is not heard as another's.
    QStringList heardFromElsewhere;
    QObject::connect(&here->notices(), &ChangeNotices::contactRowsChanged, [&](const QStringList& accounts, bool) {
        if (here->notices().elsewhere())
            heardFromElsewhere += accounts;
    });
    auto other = t.openAnother();
    ASSERT_TRUE(followWaitingForTheServer(*other).ok());
    ASSERT_TRUE(contacts::addContact(*other, office(), Right::Customer, card("Customer", "C300", "THIRD LTD")).ok());
    untilHeard(*here, [&] { return heardFromElsewhere.contains(QStringLiteral("C300")); });
    EXPECT_FALSE(heardFromElsewhere.contains(QStringLiteral("C200")));
}

TEST_F(ServerGone, AServerDownWhenItIsNeededIsSaidOnceAndItsReturnIsFollowed)
{
    PurchaseOrderEditor* e = startWithTheEditor(true);
    ASSERT_NE(e, nullptr);
    relay->cut();

    // The contacts could not be read again: what they held is offered, and the failed read is told
    // in words that name the contacts, not those of a work the lost server stopped.
    int reads = 0;
    EXPECT_EQ(offeredSuppliers(e, &reads), QStringList{QStringLiteral("PARTS CO")});
    EXPECT_EQ(reads, 0);
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages()[0].startsWith(QStringLiteral(
        "Error in OrvantaBas.GetContacts : 0 : The contacts could not be read. Nothing was being written.")))
        << ui.messages()[0].toStdString();
    // The failure under test was told: the reads that bring the lists back are checked as an
    // office checks them, not held to a bound a server short of processor time outlasts.
    here->setServerChecks(ServerChecks{});

    Rows(t.db()).contact("NEUSUP", "Supplier", {{"Account_Name", "NEU LIEFERANT GMBH"}});
    // Read again as the workstation came back (aside, put in place when read), not at the press.
    int putInPlace = 0;
    const auto c = QObject::connect(kept.get(), &LookupCache::changed, [&](List which) {
        if (which == List::Contacts)
            ++putInPlace;
    });
    relay->reopen();
    untilHeard(*here, [&] {
        return here->followsOtherWorkstations() && putInPlace > 0 && kept->contactsState() == LookupCache::ReadState::In;
    });
    QObject::disconnect(c);
    EXPECT_TRUE(offeredSuppliers(e, &reads).contains(QStringLiteral("NEU LIEFERANT GMBH")));
    EXPECT_EQ(reads, 0);
    ASSERT_TRUE(workMakingTheSessionAgain(
        [&] { return contacts::addContact(*here, office(), Right::Customer, card("Customer", "C200", "SECOND LTD")); }));
    EXPECT_EQ(stored("C200"), 1);
    // This workstation's own session, lost meanwhile, is made again and told so at most once
    // (the listener may have made it again before the work came); no work was refused.
    const QStringList said = ui.messages();
    ASSERT_GE(said.size(), 1);
    EXPECT_LE(said.size(), 2) << said.join("\n").toStdString();
    if (said.size() == 2) {
        EXPECT_EQ(said[1], DbError::madeAgainText());
    }
    EXPECT_FALSE(said.contains(DbError::lostText()));
}

// A server out of reach is found by every list read meanwhile: the first that finds it tells it,
// and the next list that finds it, the contacts, says nothing more. Once a list is read again, the
// server out of reach the next time is told again, once.
TEST_F(ServerGone, AServerOutOfReachIsToldOnceWhicheverListsFindItUntilAListIsReadAgain)
{
    PurchaseOrderEditor* e = startWithTheEditor(true);
    ASSERT_NE(e, nullptr);
    auto* list = windows.find<PurchaseOrderList>(kOrderListName);
    ASSERT_NE(list, nullptr);
    auto* read = list->findChild<ui::AsideListBase*>(QStringLiteral("asideList-purchase orders"));
    ASSERT_NE(read, nullptr);
    auto told = [&] {
        QStringList said = ui.messages();
        said.removeAll(DbError::madeAgainText());
        return said;
    };
    const QString ordersUnread =
        QStringLiteral("Error in POMainFrm.RefreshList : 0 : The purchase orders could not be read.");

    relay->cut();
    child<QTabBar>(list, "TabStrip1")->setCurrentIndex(1);  // the orders read again, in vain
    untilHeard(*here, [&] { return read->note() == ui::unreadText(QStringLiteral("purchase orders")); });
    offeredSuppliers(e);  // so are the contacts
    ASSERT_EQ(told().size(), 1) << ui.messages().join("\n").toStdString();
    EXPECT_TRUE(told()[0].startsWith(ordersUnread)) << told()[0].toStdString();
    // Told: the reads that bring the lists back, and those the next cut fails at once, are checked
    // as an office checks them.
    here->setServerChecks(ServerChecks{});

    relay->reopen();
    untilHeard(*here, [&] {
        return here->followsOtherWorkstations() && kept->contactsState() == LookupCache::ReadState::In
            && !list->reading() && read->note().isEmpty();
    });
    EXPECT_EQ(told().size(), 1) << ui.messages().join("\n").toStdString();

    relay->cut();
    child<QTabBar>(list, "TabStrip1")->setCurrentIndex(0);
    untilHeard(*here, [&] { return read->note() == ui::unreadText(QStringLiteral("purchase orders")); });
    // Told by the orders, or by a read of the contacts the listener's return started, as it came.
    ASSERT_EQ(told().size(), 2) << ui.messages().join("\n").toStdString();
    EXPECT_TRUE(told()[1].contains(QStringLiteral(" could not be read. Nothing was being written."))) << told()[1].toStdString();
}

TEST_F(ServerGone, AWorkWhoseSessionEndsBeforeItsCommitIsRefusedAndWritesNothing)
{
    start(false, kQuick);
    const QString insert =
        QStringLiteral("INSERT INTO contacts (Account_No, Status, Account_Name) VALUES (?, 'Customer', ?)");
    const Status done = inTransaction(*here, [&]() -> Status {
        if (auto first = here->selectRaw(insert, {QStringLiteral("F1"), QStringLiteral("ONE")}); !first)
            return first.error();
        endSessions({sessionOf(*here)});
        if (auto second = here->selectRaw(insert, {QStringLiteral("F2"), QStringLiteral("TWO")}); !second)
            return second.error();
        return okStatus();
    });
    ASSERT_FALSE(done.ok());
    EXPECT_EQ(done.error().kind, DbError::Kind::Connection);
    EXPECT_EQ(done.error().description, DbError::lostText());
    EXPECT_EQ(stored("F1") + stored("F2"), 0);

    // The next work has the session made again, and nothing more is said: the refusal said it.
    ASSERT_TRUE(workMakingTheSessionAgain(
        [&] { return contacts::addContact(*here, office(), Right::Customer, card("Customer", "C200", "SECOND LTD")); }));
    EXPECT_EQ(stored("C200"), 1);
    EXPECT_TRUE(ui.messages().isEmpty());
}

// A work whose COMMIT went and whose answer never came back: the server stored it, and the user
// is told to look before repeating it. A statement that writes outside a transaction is its own
// COMMIT.
struct Unanswered {
    const char* name;
    QByteArray lostAnswerTo;  // what reaches the server, its answer lost on the way back
    std::function<DbError(Database&)> work;
    const char* storedCount;  // the rows of the work, counted
};

std::ostream& operator<<(std::ostream& os, const Unanswered& u) { return os << u.name; }

class UnansweredWork : public ServerGone, public ::testing::WithParamInterface<Unanswered> {};

TEST_P(UnansweredWork, IsToldSoAndNeverMadeAgain)
{
    const Unanswered& u = GetParam();
    start(true, kQuick);
    relay->loseTheAnswerTo(u.lostAnswerTo);
    const DbError failed = u.work(*here);
    EXPECT_EQ(failed.kind, DbError::Kind::Connection);
    EXPECT_EQ(failed.description, DbError::lostInCommitText());
    auto count = [&] {
        auto r = t.db().selectRaw(QString::fromLatin1(u.storedCount));
        return r ? r->rows[0][0].toLongLong() : -1;
    };
    EXPECT_EQ(count(), 1);

    // The next work makes the session again under the program's own bound, which a server short
    // of processor time may outlast: a work that could not make it wrote nothing, and is tried again.
    ASSERT_TRUE(workMakingTheSessionAgain(
        [&] { return contacts::addContact(*here, office(), Right::Customer, card("Customer", "D200", "NEXT LTD")); }));
    EXPECT_EQ(stored("D200"), 1);
    EXPECT_EQ(count(), 1);
}

const Unanswered kUnanswered[] = {
    // The COMMIT goes as text of its own, ended as a statement's text is.
    {"WorkInATransaction", QByteArray("COMMIT", 7),
     [](Database& db) {
         auto r = contacts::addContact(db, office(), Right::Customer, card("Customer", "D100", "DOUBT LTD"));
         return r.ok() ? DbError{} : r.error();
     },
     "SELECT COUNT(*) FROM contacts WHERE Account_No = 'D100'"},
    {"StatementThatWritesAlone", QByteArray("INSERT INTO grade"),
     [](Database& db) {
         auto r = db.selectRaw(QStringLiteral("INSERT INTO grade (grade) VALUES ('D100')"));
         return r.ok() ? DbError{} : r.error();
     },
     "SELECT COUNT(*) FROM grade WHERE grade = 'D100'"},
};

INSTANTIATE_TEST_SUITE_P(Lost, UnansweredWork, ::testing::ValuesIn(kUnanswered),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerGone, AListenerCutOffWithoutAWordStopsCountingAsFollowingAndTheListsAreReadWhereUsed)
{
    // An office's checks throughout: the listener is found silent by them, and the read that
    // follows is not held to a bound a server short of processor time outlasts.
    start(true, ServerChecks{});
    ASSERT_FALSE(HasFatalFailure());
    PurchaseOrderEditor* e = editor();
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(here->followsOtherWorkstations());
    relay->silence(" listener");
    while (here->followsOtherWorkstations())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);

    Rows(t.db()).contact("NEUSUP", "Supplier", {{"Account_Name", "NEU LIEFERANT GMBH"}});
    int reads = 0;
    EXPECT_TRUE(offeredSuppliers(e, &reads).contains(QStringLiteral("NEU LIEFERANT GMBH")));
    EXPECT_EQ(reads, 1);
    EXPECT_FALSE(here->followsOtherWorkstations());
    EXPECT_TRUE(ui.messages().isEmpty());
}

// ---- a row an open list could not put in place
//
// Another workstation adds a row to an open list, and the answer to one of the statements that
// put it in place is lost on its way back. The list stands and the failure is told; the next
// notice's work puts that row in place with its own, without the window coming to the front.

struct Unplaced {
    const char* name;
    bool stock;  // the stock list; else the customers
    QByteArray lostAnswerTo;
};

std::ostream& operator<<(std::ostream& os, const Unplaced& u) { return os << u.name; }

class ARowNotPutInPlace : public ServerGone, public ::testing::WithParamInterface<Unplaced> {
protected:
    std::unique_ptr<Database> other;
    DataGrid* grid = nullptr;

    void SetUp() override
    {
        ServerGone::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        rows.category("LAPTOP");
        for (int k = 10; k <= 50; k += 10)
            add(rows, k);
        start(true, ServerChecks{});
        if (HasFatalFailure())
            return;
        other = t.openAnother();
        ASSERT_NE(other, nullptr);
        ASSERT_TRUE(followWaitingForTheServer(*other).ok());
        QWidget* window = nullptr;
        if (GetParam().stock) {
            navigator.openStockCategory(0, Right::Stock);
            window = windows.find(kStockWindowName);
        } else {
            navigator.openContacts(QStringLiteral("Customer"));
            window = windows.find(kContactListName);
        }
        ASSERT_NE(window, nullptr);
        untilListed(window);
        grid = child<DataGrid>(window, GetParam().stock ? "batchGrid" : "contactsGrd");
        ASSERT_NE(grid, nullptr);
        ASSERT_EQ(listed(), freshRead());
    }
    void TearDown() override
    {
        other.reset();
        ServerGone::TearDown();
    }

    void add(Rows& r, int k)
    {
        if (GetParam().stock)
            r.stockLine({{"Batch_Code", k}, {"Quantity_available", 1}});
        else
            r.contact(QStringLiteral("C%1").arg(k, 3, 10, QLatin1Char('0')));
    }
    // The other workstation adds row `k`, with its notice; returns once this one heard the notice
    // that names it (its list followed it first).
    void addElsewhere(int k)
    {
        const QString account = QStringLiteral("C%1").arg(k, 3, 10, QLatin1Char('0'));
        bool named = false;
        QObject hook;
        QObject::connect(&here->notices(), &ChangeNotices::contactRowsChanged, &hook,
                         [&](const QStringList& accounts, bool) { named = named || accounts.contains(account); });
        QObject::connect(&here->notices(), &ChangeNotices::stockChanged, &hook,
                         [&](const QList<qint64>& codes) { named = named || codes.contains(k); });
        {
            Transaction tx(*other);
            Rows r(*other);
            add(r, k);
            if (GetParam().stock)
                other->notices().stockLineChanged(k);
            else
                other->notices().contactChanged(QStringLiteral("Customer"), account);
            ASSERT_TRUE(tx.commit().ok());
        }
        untilHeard(*here, [&] { return named; });
    }
    static QStringList keys(const RowTable& table)
    {
        QStringList out;
        for (int r = 0; r < table.size(); ++r)
            out << table.text(r, 0).trimmed();
        return out;
    }
    QStringList listed() const { return keys(grid->rows()->table()); }
    QStringList freshRead()
    {
        if (GetParam().stock) {
            auto r = stock::loadList(t.db(), stock::chooseList(ctx.session, ctx.pick, false), QStringLiteral("LAPTOP"));
            EXPECT_TRUE(r.ok());
            return r ? keys(*r) : QStringList();
        }
        auto r = contacts::listContacts(t.db(), QStringLiteral("Customer"), QString());
        EXPECT_TRUE(r.ok());
        return r ? keys(RowTable(*r)) : QStringList();
    }
    // What the user was told, less this workstation's session made again.
    QStringList told() const
    {
        QStringList said = ui.messages();
        said.removeAll(DbError::madeAgainText());
        return said;
    }
};

TEST_P(ARowNotPutInPlace, IsPutInPlaceByTheNextNoticesWork)
{
    relay->loseTheAnswerTo(GetParam().lostAnswerTo);
    addElsewhere(25);
    const QStringList fresh = freshRead();
    ASSERT_TRUE(fresh.contains(GetParam().stock ? QStringLiteral("25") : QStringLiteral("C025")));
    EXPECT_NE(listed(), fresh) << "the list stands as it was";
    ASSERT_EQ(told().size(), 1) << ui.messages().join("\n").toStdString();
    // The session lost with the answer is made again at the next work, its listener with it.
    (void)here->selectRaw(QStringLiteral("SELECT 1"));
    untilHeard(*here, [&] { return here->followsOtherWorkstations(); });

    addElsewhere(35);
    EXPECT_EQ(listed(), freshRead());
    EXPECT_EQ(told().size(), 1) << ui.messages().join("\n").toStdString();
}

const Unplaced kUnplaced[] = {
    {"CustomerPlacedByTheServer", false, QByteArray("PARTITION BY grp.i")},
    {"CustomerRead", false, QByteArray("AS named(k)")},
    {"StockLinePlacedByTheServer", true, QByteArray("PARTITION BY grp.i")},
    {"StockLineRead", true, QByteArray("AS named(k)")},
};

INSTANTIATE_TEST_SUITE_P(Lost, ARowNotPutInPlace, ::testing::ValuesIn(kUnplaced),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
