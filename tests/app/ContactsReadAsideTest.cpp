// The contacts a workstation keeps are read at its start on a connection of their own. A window
// that needs them before they are in says so and goes on, and fills once they are; a read that
// stalls or fails is given up in words, said once, and read again; the program's end waits for
// no read.
#include "support/AppFixture.h"
#include "support/Child.h"
#include "support/FollowingWorkstation.h"
#include "support/ListPick.h"
#include "support/Relay.h"

#include "support/ContactCard.h"
#include "support/ServerWait.h"

#include "app/Registration.h"
#include "contacts/rules/Contacts.h"
#include "contacts/windows/ContactCard.h"
#include "contacts/windows/ContactWindows.h"
#include "core/ErrorReport.h"
#include "core/KeptLists.h"
#include "core/db/WaitBound.h"
#include "purchasing/windows/PurchasingWindows.h"
#include "returns/windows/ReturnWindows.h"
#include "sage/windows/SageWindows.h"
#include "ui/KeptWait.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <vector>
#include <thread>

namespace {

using ReadState = LookupCache::ReadState;

const QString kReading = ui::readingText(QStringLiteral("contacts"));
const QString kUnread = ui::unreadText(QStringLiteral("contacts"));

// Texts of a combo box or a list, in order.
QStringList entries(QWidget* w)
{
    QStringList out;
    if (auto* combo = qobject_cast<QComboBox*>(w))
        for (int i = 0; i < combo->count(); ++i)
            out << combo->itemText(i);
    if (auto* list = qobject_cast<QAbstractItemView*>(w))
        out << shownTexts(list);
    return out;
}

// The account numbers of the contacts, in the kept list's order.
QStringList numbers(const KeptContacts& contacts)
{
    QStringList out;
    for (const ContactRow& c : contacts)
        out << c.accountNo;
    return out;
}

class ReadAside : public AppFixture {
protected:
    std::unique_ptr<Relay> relay;
    std::unique_ptr<Database> here;  // this workstation
    std::unique_ptr<LookupCache> kept;
    // Releases a held reader at the latest after 20 s, so that a workstation that waits for
    // its read all the same ends the test in a failure rather than a hang.
    std::mutex releaseLock;
    std::condition_variable releaseSaid;
    bool releasedByTest = false;
    std::atomic<bool> held{false};
    std::atomic<bool> releasedByWatchdog{false};
    std::thread watchdog;

    void SetUp() override
    {
        AppFixture::SetUp();
        ctx.session.currentUser = QStringLiteral("ANN");
        ctx.session.adminUser = true;
        ctx.session.toolbarValue = ctx.session.heldRights = 0xFFF;
        rows.setting("Tax_Code", "T0", "0");
        for (int i = 1; i <= 12; ++i)
            rows.contact(QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0')), "Customer",
                         {{"Account_Name", QStringLiteral("CUSTOMER %1").arg(i, 2, 10, QLatin1Char('0'))}});
        for (int i = 1; i <= 4; ++i)
            rows.contact(QStringLiteral("S%1").arg(i, 3, 10, QLatin1Char('0')), "Supplier",
                         {{"Account_Name", QStringLiteral("SUPPLIER %1").arg(i)}});
    }
    void TearDown() override
    {
        windows.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        kept.reset();
        release();
        if (watchdog.joinable())
            watchdog.join();
        here.reset();
        relay.reset();
    }

    // This workstation, on the database itself or through a relay that holds its reader, started
    // as the program starts: following the others, its lists loaded. The contacts' read is then
    // under way, and put in place only once the event loop turns.
    void start(bool holdTheReader, const ServerChecks& checks = {})
    {
        ConnectionTarget target = t.target();
        if (holdTheReader) {
            relay = std::make_unique<Relay>(t.target());
            relay->hold("reader");
            held = true;
            watchdog = std::thread([this] {
                std::unique_lock<std::mutex> lock(releaseLock);
                if (!releaseSaid.wait_for(lock, std::chrono::seconds(20), [this] { return releasedByTest; })) {
                    releasedByWatchdog = true;
                    held = false;
                    relay->release("reader");
                }
            });
            target = relay->target();
        }
        startFollowing(target, checks, here, kept);
        if (HasFatalFailure())
            return;
        ctx.db = here.get();
        ctx.cache = kept.get();
        registerAllWindows(ctx);
    }
    void release()
    {
        {
            std::lock_guard<std::mutex> lock(releaseLock);
            releasedByTest = true;
        }
        releaseSaid.notify_all();
        if (relay && held.exchange(false))
            relay->release("reader");
    }

    // Turns the event loop until `done`; false when the watchdog had to release the reader first.
    bool until(const std::function<bool()>& done)
    {
        while (!done())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        return !releasedByWatchdog;
    }
    // Turns the event loop for as long as the reader is held, counting the turns of a 10 ms
    // timer, until it has turned `turns` times.
    int turnsWhileHeld(int turns)
    {
        int counted = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (held)
                ++counted;
        });
        tick.start(10);
        until([&] { return counted >= turns || !held; });
        return counted;
    }

public:
    // The purchase-order editor's "..." pressed: the list that offers the suppliers.
    QListView* pressSupplierButton()
    {
        navigator.openPurchaseOrders();
        QWidget* editor = windows.open(kOrderEditorName);
        child<QPushButton>(editor, "cbtSupplier")->click();
        return child<QListView>(editor, "lstSupplier");
    }

protected:
    QStringList suppliers()
    {
        QStringList out;
        for (const ContactRow& c : kept->contactList)
            if (c.status == QLatin1String("Supplier"))
                out << c.accountName;
        return out;
    }
    QStringList freshRead()
    {
        auto all = kept::readAllContacts(t.db(), 0);
        EXPECT_TRUE(all.ok());
        return all ? numbers(KeptContacts(*all)) : QStringList();
    }
    // What each list read over the workstation's link says when the link fails it: the contacts
    // and the purchase orders read at start-up, and the purchase-order list the test opens.
    static QStringList unreadBoxes(const DbError& cause)
    {
        const DbError contacts = DbError::unread(QStringLiteral("contacts"), cause);
        const DbError orders = DbError::unread(QStringLiteral("purchase orders"), cause);
        return {errorBoxText(QStringLiteral("OrvantaBas"), QStringLiteral("GetContacts"), contacts.number, contacts.description),
                errorBoxText(QStringLiteral("OrvantaBas"), QStringLiteral("GetPONums"), orders.number, orders.description),
                errorBoxText(QStringLiteral("POMainFrm"), QStringLiteral("RefreshList"), orders.number, orders.description)};
    }
};

// ---- every window that offers the contacts, while start-up still reads them

struct Offering {
    const char* name;
    // Opens the window as a user does and presses what offers the contacts; the widget offering them.
    std::function<QWidget*(ReadAside&, AppContext&)> press;
    // What it offers once they are in.
    QStringList expected;
};

class WindowsWhileRead : public ReadAside, public ::testing::WithParamInterface<Offering> {};

TEST_P(WindowsWhileRead, SayTheyAreReadingGoOnAndFillOnceTheContactsAreIn)
{
    start(false);
    QWidget* offering = GetParam().press(*this, ctx);
    ASSERT_NE(offering, nullptr);
    // The press ended without the contacts: the window says why it offers nothing yet.
    EXPECT_EQ(kept->contactsState(), ReadState::Reading);
    EXPECT_EQ(ui::waitNote(offering), kReading);
    EXPECT_TRUE(entries(offering).isEmpty()) << entries(offering).join(", ").toStdString();

    ASSERT_TRUE(until([&] { return kept->contactsState() == ReadState::In; }));
    EXPECT_EQ(ui::waitNote(offering), QString());
    EXPECT_EQ(entries(offering), GetParam().expected);
    EXPECT_EQ(numbers(kept->contactList), freshRead());
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join("\n").toStdString();
}

QStringList customers(int n)
{
    QStringList out;
    for (int i = 1; i <= n; ++i)
        out << QStringLiteral("CUSTOMER %1").arg(i, 2, 10, QLatin1Char('0'));
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Offerings, WindowsWhileRead,
    ::testing::Values(
        Offering{"CustomerListNames",
                 [](ReadAside&, AppContext& c) -> QWidget* {
                     openContactList(c, QStringLiteral("Customer"));
                     return c.windows->find(kContactListName)->findChild<QComboBox*>(QStringLiteral("cboCustomer"));
                 },
                 customers(12)},
        Offering{"PurchaseOrderSuppliers", [](ReadAside& f, AppContext&) -> QWidget* { return f.pressSupplierButton(); },
                 {"SUPPLIER 1", "SUPPLIER 2", "SUPPLIER 3", "SUPPLIER 4"}},
        Offering{"NewCreditCustomers",
                 [](ReadAside&, AppContext& c) -> QWidget* {
                     c.navigator->openNewCredit();
                     return c.windows->find(kNewCreditName)->findChild<QComboBox*>(QStringLiteral("cboCust"));
                 },
                 {"C001", "C002", "C003", "C004", "C005", "C006", "C007", "C008", "C009", "C010", "C011", "C012"}},
        Offering{"ExportContactsExcludeList",
                 [](ReadAside&, AppContext& c) -> QWidget* {
                     return child<QListView>(c.windows->open(kExportContactsName), "lstKeep");
                 },
                 {"C001", "C002", "C003", "C004", "C005", "C006", "C007", "C008", "C009", "C010", "C011", "C012"}},
        Offering{"ContactCardPicker",
                 [](ReadAside&, AppContext& c) -> QWidget* {
                     auto* card = c.windows->window<ContactCard>(kContactCardName);
                     card->openExisting(QStringLiteral("Customer"), QStringLiteral("C003"));
                     c.windows->open(kContactCardName);
                     return card->findChild<QComboBox*>(QStringLiteral("cboAccountName"));
                 },
                 customers(12)}),
    [](const ::testing::TestParamInfo<Offering>& info) { return std::string(info.param.name); });

TEST_F(ReadAside, ALookUpOfOneContactWhileTheyAreReadReadsThatOne)
{
    start(false);
    const auto c = kept->findContact(QStringLiteral("Customer"), LookupCache::ContactBy::Number, QStringLiteral(" C007 "));
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->accountName, QStringLiteral("CUSTOMER 07"));
    const auto byName = kept->findContact(QStringLiteral("Customer"), LookupCache::ContactBy::Name, QStringLiteral("CUSTOMER 11"));
    ASSERT_TRUE(byName.has_value());
    EXPECT_EQ(byName->accountNo, QStringLiteral("C011"));
    EXPECT_FALSE(kept->findContact(QStringLiteral("Supplier"), LookupCache::ContactBy::Number, QStringLiteral("C007")));
    EXPECT_EQ(kept->contactsState(), ReadState::Reading) << "the whole list is not waited for";
}

// ---- a name looked up while the contacts are read, as the list they come into finds it

struct Named {
    const char* account;
    const char* name;  // nullptr: Null
};

struct NameCase {
    const char* name;
    std::vector<Named> stored;  // customers added to the books
    const char* typed;   // what the user chose or typed
    const char* found;   // the account the kept list finds, "" for none
    LookupCache::ContactBy by = LookupCache::ContactBy::Name;
};

std::ostream& operator<<(std::ostream& os, const NameCase& c) { return os << c.name; }

class NameWhileRead : public ReadAside, public ::testing::WithParamInterface<NameCase> {
protected:
    void SetUp() override
    {
        ReadAside::SetUp();
        for (const Named& n : GetParam().stored)
            rows.contact(QString::fromUtf8(n.account), QStringLiteral("Customer"),
                         {{QStringLiteral("Account_Name"), n.name ? QVariant(QString::fromUtf8(n.name)) : QVariant()}});
    }
    QString lookUp()
    {
        const auto c = kept->findContact(QStringLiteral("Customer"), GetParam().by, QString::fromUtf8(GetParam().typed));
        // By name, the number tells which contact was found; by number, the name does.
        return c ? (GetParam().by == LookupCache::ContactBy::Name ? c->accountNo : c->accountName) : QString();
    }
};

TEST_P(NameWhileRead, FindsTheContactTheListFindsOnceItIsIn)
{
    start(false);
    const QString whileRead = lookUp();
    ASSERT_EQ(kept->contactsState(), ReadState::Reading) << "looked up in the list, not in the database";
    ASSERT_TRUE(until([&] { return kept->contactsState() == ReadState::In; }));
    const QString once = lookUp();
    EXPECT_EQ(whileRead, once);
    EXPECT_EQ(once, QString::fromUtf8(GetParam().found));
}

const NameCase kNames[] = {
    {"TrailingTab", {{"N001", "TAB TRADERS\t"}}, "TAB TRADERS", "N001"},
    {"TrailingNoBreakSpace", {{"N001", "NBSP TRADERS\u00A0"}}, " NBSP TRADERS", "N001"},
    {"LeadingIdeographicSpace", {{"N001", "\u3000IDEO TRADERS"}}, "IDEO TRADERS\t", "N001"},
    {"NullName", {{"N001", nullptr}}, "", "N001"},
    {"BlankName", {{"N001", " \t"}}, " ", "N001"},
    {"LettersOfAnotherCase", {{"N001", "Case Traders"}}, "CASE TRADERS", ""},
    // Of two contacts of one name the list holds the lower account number first.
    {"FirstOfOneName", {{"N002", "TWIN TRADERS"}, {"N001", "TWIN TRADERS\u2003"}}, "TWIN TRADERS", "N001"},
    // A mark that shows as nothing is part of a name: the list holds it as it was written.
    {"NameWithAZeroWidthSpaceAtItsEnd", {{"N001", "MARK TRADERS\u200B"}}, "MARK TRADERS", ""},
    {"NameWithAByteOrderMarkInFrontTypedSo", {{"N001", "\uFEFFMARK TRADERS"}}, "\uFEFFMARK TRADERS ", "N001"},
    // An account number is a key: blanks and marks at either end are no part of it, letters are.
    {"NumberWithBlanksAround", {{" N001\t", "BLANK TRADERS"}}, "N001", "BLANK TRADERS", LookupCache::ContactBy::Number},
    {"NumberWithMarksAround",
     {{"\u2060N001\u200B", "MARK TRADERS"}},
     "\uFEFFN001\u00A0",
     "MARK TRADERS",
     LookupCache::ContactBy::Number},
    {"NumberWithAMarkInside", {{"N\u200B001", "INSIDE TRADERS"}}, "N001", "", LookupCache::ContactBy::Number},
    {"NumberInLettersOfAnotherCase", {{"n001", "CASE TRADERS"}}, "N001", "", LookupCache::ContactBy::Number},
};

INSTANTIATE_TEST_SUITE_P(Names, NameWhileRead, ::testing::ValuesIn(kNames),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a server's connection in its ways of failing, the purchase-order editor's "..." waiting

enum class Link { Slow, Silent, CutOff, ServerStopped };

struct LinkCase {
    const char* name;
    Link link;
};

class LinkWhileRead : public ReadAside, public ::testing::WithParamInterface<LinkCase> {
protected:
    void SetUp() override
    {
        ReadAside::SetUp();
        if (!t.isPostgres())
            GTEST_SKIP() << "a database file has no connection to a server";
    }
};

// Checks short enough for a test: a reader that hears nothing for 400 ms gives up; a list a failed
// read left behind is read again after 100 ms.
constexpr ServerChecks kQuick{200, 200, 100};

TEST_P(LinkWhileRead, TheWindowGoesOnAndTheContactsComeInOnceTheServerAnswers)
{
    const Link link = GetParam().link;
    start(true, link == Link::Slow ? ServerChecks{} : kQuick);
    QListView* offered = pressSupplierButton();
    // Looked at as the press ends, before the event loop turns: the quick checks' bound may have
    // passed already on a busy machine, and the press then began the read again itself.
    EXPECT_EQ(ui::waitNote(offered), kReading);
    EXPECT_EQ(kept->contactsState(), ReadState::Reading);
    EXPECT_GE(turnsWhileHeld(5), 5) << "the window's thread turned while the contacts were read";

    QString cause;
    switch (link) {
    case Link::Slow:
        break;
    case Link::Silent:
        cause = WaitBound::silenceText(kQuick.checkEveryMs + kQuick.answerWithinMs);
        break;
    case Link::CutOff:
        relay->cutOff("reader");
        break;
    case Link::ServerStopped:
        relay->cut();
        break;
    }
    if (link != Link::Slow) {
        ASSERT_TRUE(until([&] { return kept->contactsState() == ReadState::Failed; }));
        EXPECT_EQ(ui::waitNote(offered), kUnread);
        // The link lost fails every list read over it at once (the purchase orders' read at
        // start-up, the purchase-order list's): told once, for the first list it failed.
        ASSERT_EQ(ui.messages().size(), 1) << ui.messages().join(QLatin1Char('\n')).toStdString();
        const QString said = ui.messages()[0];
        const QStringList boxes = unreadBoxes(DbError::make(0, cause));
        if (cause.isEmpty()) {
            // The cause is the server library's words: each box up to them.
            EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [&](const QString& box) { return said.startsWith(box); }))
                << said.toStdString();
        } else {
            EXPECT_TRUE(boxes.contains(said)) << said.toStdString();
        }
        EXPECT_FALSE(ui.messages()[0].contains(DbError::lostText()));
        // Tried again while nothing uses them, and told no more.
        int failures = 0;
        QObject::connect(kept.get(), &LookupCache::readStateChanged, [&](LookupCache::List, ReadState s) {
            failures += s == ReadState::Failed;
        });
        ASSERT_TRUE(until([&] { return failures >= 2; }));
        EXPECT_EQ(ui.messages().size(), 1);
        // The failure under test was told: the read that brings the contacts in is checked as an
        // office checks it, not held to the quick bound a server short of processor time outlasts.
        here->setServerChecks(ServerChecks{});
        if (link == Link::ServerStopped)
            relay->reopen();
    }
    release();
    ASSERT_TRUE(until([&] { return kept->contactsState() == ReadState::In; }));
    EXPECT_EQ(ui::waitNote(offered), QString());
    EXPECT_EQ(entries(offered), suppliers());
    EXPECT_EQ(entries(offered), (QStringList{"SUPPLIER 1", "SUPPLIER 2", "SUPPLIER 3", "SUPPLIER 4"}));
    EXPECT_EQ(numbers(kept->contactList), freshRead());
    // The read's failure told once; the server's loss told to this workstation's own session is
    // another box, in other words.
    QStringList told = ui.messages();
    told.removeAll(DbError::madeAgainText());
    EXPECT_EQ(told.size(), link == Link::Slow ? 0 : 1) << ui.messages().join("\n").toStdString();
    QStringList each = ui.messages();
    EXPECT_EQ(each.removeDuplicates(), 0) << ui.messages().join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Links, LinkWhileRead,
                         ::testing::Values(LinkCase{"SlowLink", Link::Slow}, LinkCase{"SilentConnection", Link::Silent},
                                           LinkCase{"ReadCutOff", Link::CutOff},
                                           LinkCase{"ServerStopped", Link::ServerStopped}),
                         [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

// The contacts a notice names are read on a connection of their own. A read of them that fails
// (the server turns its session away) is told once and tried again while that lasts; once the
// server answers, the contact comes in without another notice.
class NamedReadAgain : public ReadAside {
protected:
    void SetUp() override
    {
        ReadAside::SetUp();
        if (!t.isPostgres())
            GTEST_SKIP() << "a database file has no connection to a server";
    }
};

TEST_F(NamedReadAgain, AContactANoticeNamesComesInOnceItsFailedReadIsTriedAgain)
{
    // An office's checks throughout: the reads fail because the server turns them away, not by a
    // bound a server short of processor time could outlast (the listener shares the checks).
    start(true);
    release();
    ASSERT_TRUE(until([&] { return kept->contactsState() == ReadState::In && kept->ordersState() == ReadState::In; }));
    // Each read of the contacts a notice names is a session of its own: from now on the server
    // turns every one of them away as it starts.
    relay->refuse("reader");

    // Another workstation adds a customer.
    std::unique_ptr<Database> other = t.openAnother();
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(followWaitingForTheServer(*other).ok());
    Session office;
    office.currentUser = QStringLiteral("BOSS");
    office.adminUser = true;
    ASSERT_TRUE(contacts::addContact(*other, office, Right::Customer, card("Customer", "C020", "NEUER KUNDE")).ok());
    auto heldUntil = [&](const std::function<bool()>& done) {
        QElapsedTimer guard;  // against a hang only: the test fails rather than wait for ever
        guard.start();
        while (!done() && guard.elapsed() < 120000) {
            here->catchUp();
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        }
        return done();
    };
    // Told once its first read failed, in the server library's words; it is read again meanwhile,
    // each try counted as the server turns it away, told no more.
    ASSERT_TRUE(heldUntil([&] { return !ui.messages().isEmpty(); }));
    const QString box = errorBoxText(QStringLiteral("OrvantaBas"), QStringLiteral("GetContacts"), 0, QString());
    EXPECT_TRUE(ui.messages()[0].startsWith(box)) << ui.messages()[0].toStdString();
    EXPECT_GE(relay->sessionsRefused(), 1);
    EXPECT_FALSE(numbers(kept->contactList).contains(QStringLiteral("C020")));
    const int triedBefore = relay->sessionsRefused();
    ASSERT_TRUE(heldUntil([&] { return relay->sessionsRefused() >= triedBefore + 2; }))
        << "the failed read was not tried again";
    EXPECT_FALSE(numbers(kept->contactList).contains(QStringLiteral("C020")));
    EXPECT_EQ(ui.messages().size(), 1) << ui.messages().join(QLatin1Char('\n')).toStdString();

    relay->admit("reader");
    ASSERT_TRUE(heldUntil([&] { return numbers(kept->contactList).contains(QStringLiteral("C020")); }))
        << "the contact the notice named never came in";
    // Taken on at the end of the kept list, as a contact added elsewhere always is.
    QStringList keptNow = numbers(kept->contactList), read = freshRead();
    keptNow.sort();
    read.sort();
    EXPECT_EQ(keptNow, read);
    EXPECT_EQ(ui.messages().size(), 1) << ui.messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(here->followsOtherWorkstations());
}

TEST_F(ReadAside, TheProgramsEndDoesNotWaitForTheContactsBeingRead)
{
    if (!t.isPostgres())
        GTEST_SKIP() << "a database file has no connection to a server to hold";
    start(true);
    windows.unloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    kept.reset();
    EXPECT_TRUE(held) << "the lists went while their read was still held on its way";
    EXPECT_FALSE(releasedByWatchdog);
}

}  // namespace
