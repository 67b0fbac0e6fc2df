/*
 * Drives the program's start through OrvantaRun: start() opens the database and loads the first
 * lists, and checkUsers(), called only after start() has succeeded, shows the main window and
 * opens either the login or the options window. Every test has a home folder of its own, and a
 * scripted UI records the message boxes and answers them. Tests that need a prepared database make
 * it with a first run in an inner block, which ends before the run under test begins on the same
 * paths. Two tests use zero-interval timers to look or cut in while start() or checkUsers() is
 * still running.
 */
#include "app/Startup.h"
#include "core/AsideRead.h"
#include "core/db/Database.h"
#include "core/LookupCache.h"
#include "core/db/Schema.h"
#include "shell/windows/OptionsWindow.h"
#include "shell/windows/UserPage.h"
#include "shell/rules/UserAccounts.h"
#include "support/EventSeen.h"
#include "support/QueuedKey.h"
#include "support/Rows.h"
#include "support/ScriptedUi.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

// The start-up sequence against a fresh home folder: its own database.ini and SQLite database.
class StartupTest : public ::testing::Test {
protected:
    // Deleted with its contents when the fixture goes. Each run is a local of its test, so it has
    // ended by then.
    QTemporaryDir home;
    ScriptedUi::Scope scope;
    // Declared after scope because members are initialised in that order and this one refers into
    // it.
    ScriptedUi& ui = scope.ui();

    // Gives the same folders on each call, which is how a second run finds the database of the
    // first. The closing slashes are needed, since file names are appended directly.
    AppPaths paths() const
    {
        AppPaths p;
        p.roaming = home.path() + QStringLiteral("/roaming/");
        p.local = home.path() + QStringLiteral("/local/");
        p.program = home.path() + QStringLiteral("/program/");
        return p;
    }
    // Where the start puts its default database when there is no database.ini yet.
    QString dbFile() const { return paths().roaming + QStringLiteral("Orvanta.db"); }

    template <class T = QWidget>
    static T* child(QWidget* in, const char* name)
    {
        T* c = in ? in->findChild<T*>(QLatin1String(name)) : nullptr;
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // Adds to the field's text without clearing it, so it suits fields that are still empty.
    static void type(QWidget* in, const char* name, const QString& text) { QTest::keyClicks(child<QLineEdit>(in, name), text); }
    static void click(QWidget* in, const char* name) { QTest::mouseClick(child<QPushButton>(in, name), Qt::LeftButton); }
};

TEST_F(StartupTest, FirstUseCreatesTheFirstAdministratorThenLogsInAndOut)
{
    OrvantaRun run(paths());
    ASSERT_TRUE(run.start());
    // database.ini was written with the default database, which was made.
    QFile ini(paths().roaming + QStringLiteral("database.ini"));
    // Opened without the Text flag, so the carriage return and line feed are compared as they were
    // written.
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_EQ(ini.readAll(), (dbFile() + QStringLiteral("\r\n")).toUtf8());
    EXPECT_TRUE(QFile::exists(dbFile()));
    EXPECT_FALSE(run.context().windows->isLoaded(QStringLiteral("frmSplash")));
    ASSERT_NE(run.mainWindow(), nullptr);
    // start() builds the main window but leaves it hidden; checkUsers() is what shows it.
    EXPECT_FALSE(run.mainWindow()->isVisible());

    ASSERT_TRUE(run.checkUsers());
    MainWindow* main = run.mainWindow();
    WindowRegistry& windows = *run.context().windows;
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(main->isMaximized());
    // Compared as a whole list, so any other box raised since the start would fail here too.
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("There are no users for this system!\n Add new users to start using this system")});
    EXPECT_EQ(ui.lastMessage()->icon, ui::Icon::Critical);
    EXPECT_FALSE(windows.isLoaded(QStringLiteral("frmLogin")));
    EXPECT_FALSE(main->findChild<QAction*>(QStringLiteral("fileLogout"))->isEnabled());

    auto* options = windows.find<OptionsWindow>(QStringLiteral("frmOptions"));
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(options->addUserTrue);
    EXPECT_EQ(options->currentPage(), 4);
    EXPECT_TRUE(options->userPage()->updatesEnabled());
    // One box for each of the twelve rights, Check1_0 to Check1_11. They stay ticked below, which
    // gives the new user the twelve toolbar buttons counted after login.
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(options->findChild<QCheckBox*>(QStringLiteral("Check1_%1").arg(i))->isChecked()) << i;
    EXPECT_TRUE(child<QCheckBox>(options, "adminChk")->isChecked());

    type(options, "usernameTxt", QStringLiteral("manager"));
    type(options, "txtInitials", QStringLiteral("mg"));
    type(options, "pwdTxt1", QStringLiteral("Start123"));
    type(options, "pwdTxt2", QStringLiteral("Start123"));
    // A successful add closes the options window and brings up the login window, with no step in
    // between.
    click(options, "addUserCbt");
    EXPECT_FALSE(windows.isLoaded(QStringLiteral("frmOptions")));
    QWidget* login = windows.find(QStringLiteral("frmLogin"));
    ASSERT_NE(login, nullptr);

    type(login, "txtUserName", QStringLiteral("manager"));
    type(login, "txtPassword", QStringLiteral("Start123"));
    click(login, "cmdOK");
    // The name was typed in small letters, both when the user was added and at login, and comes
    // back in capitals.
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Orvanta - [MANAGER]"));
    EXPECT_EQ(main->toolbar()->actions().size(), 12);
    EXPECT_TRUE(main->toolbar()->isVisible());
    EXPECT_TRUE(run.context().session.adminUser);

    main->findChild<QAction*>(QStringLiteral("fileLogout"))->trigger();
    EXPECT_EQ(ui.messages().last(), QStringLiteral("Logout completed"));
    EXPECT_FALSE(main->toolbar()->isVisible());
    ASSERT_TRUE(windows.isLoaded(QStringLiteral("frmLogin")));

    // Exit with a child window open asks first.
    bool closed = false;
    // Tells an exit that went through from one that stopped at the question.
    QObject::connect(main, &MainWindow::closed, [&] { closed = true; });
    // No answer has been scripted for this question, and the exit must not go ahead without a Yes.
    // The login window reopened by the logout is the child window that makes it ask.
    main->findChild<QAction*>(QStringLiteral("mainExitmnu"))->trigger();
    EXPECT_EQ(ui.messages().last(), QStringLiteral("Do you really wish to exit the application?\nUnsaved data will be lost"));
    EXPECT_FALSE(closed);
    // Queued before the trigger, because the question is asked and answered inside trigger().
    ui.answer(ui::Answer::Yes);
    main->findChild<QAction*>(QStringLiteral("mainExitmnu"))->trigger();
    EXPECT_TRUE(closed);
}

TEST_F(StartupTest, FileLoginOffersTheFirstUseAgainWhileThereIsNoUser)
{
    OrvantaRun run(paths());
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.checkUsers());
    WindowRegistry& windows = *run.context().windows;
    const QString noUsers = QStringLiteral("There are no users for this system!\n Add new users to start using this system");
    // The first use's options window is closed without adding anybody.
    windows.unload(windows.find(QStringLiteral("frmOptions")));
    ASSERT_FALSE(windows.isLoaded(QStringLiteral("frmOptions")));

    // With the users table still empty, the menu item leads to the first-use message and the
    // options window instead of the login window.
    run.mainWindow()->findChild<QAction*>(QStringLiteral("fileLogin"))->trigger();
    // The message stands twice: once from checkUsers() and once from the menu item.
    EXPECT_EQ(ui.messages(), (QStringList{noUsers, noUsers}));
    EXPECT_FALSE(windows.isLoaded(QStringLiteral("frmLogin")));
    auto* options = windows.find<OptionsWindow>(QStringLiteral("frmOptions"));
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(options->addUserTrue);
    EXPECT_EQ(options->currentPage(), 4);
    EXPECT_TRUE(child<QCheckBox>(options, "adminChk")->isChecked());

    type(options, "usernameTxt", QStringLiteral("manager"));
    type(options, "txtInitials", QStringLiteral("mg"));
    type(options, "pwdTxt1", QStringLiteral("Start123"));
    type(options, "pwdTxt2", QStringLiteral("Start123"));
    click(options, "addUserCbt");
    QWidget* login = windows.find(QStringLiteral("frmLogin"));
    ASSERT_NE(login, nullptr);
    type(login, "txtUserName", QStringLiteral("manager"));
    type(login, "txtPassword", QStringLiteral("Start123"));
    click(login, "cmdOK");
    EXPECT_EQ(run.context().session.currentUser, QStringLiteral("MANAGER"));
    // Still the two first-use messages: adding the user and logging in raised no box.
    EXPECT_EQ(ui.messages().size(), 2);
}

TEST_F(StartupTest, WithUsersTheLoginWindowOpensInFrontOfTheMainWindow)
{
    {
        // This run only makes the database and its user. The block ends it, so the second run
        // opens the file afresh.
        OrvantaRun first(paths());
        ASSERT_TRUE(first.start());
        // Added with an empty session, as nobody is logged in during this first run.
        UserAccounts(*first.context().db).addUser(Session{}, UserDetails{QStringLiteral("ANN"), QStringLiteral("A"), 1, true},
                                                  QStringLiteral("pw"));
    }
    OrvantaRun run(paths());
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.checkUsers());
    // One stored user is enough to leave out the first-use message.
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_TRUE(run.context().windows->isLoaded(QStringLiteral("frmLogin")));
    EXPECT_FALSE(run.context().windows->isLoaded(QStringLiteral("frmOptions")));
}

// The splash loads the stock lists the main window shows; the settings lists follow once the main
// window is on the screen, and are there when the users check returns, before the user can act:
// on the login path after the main window is shown, on the first use before the options window
// opens. The contacts and the purchase orders are read on connections of their own meanwhile and
// come through the event loop: the main window shows without them, however long they take (here
// the orders' read is held back until the users are checked).
class LaterLists : public StartupTest, public ::testing::WithParamInterface<bool> {
protected:
    // Lets go even when a failed ASSERT has left the test before its own letGo; the hold is not
    // part of the fixture and would otherwise outlast the test.
    void TearDown() override { kept::AsideHolds::letGo(kOrders); }
    const QString kOrders = QStringLiteral("purchase orders");
};

TEST_P(LaterLists, LoadOnceTheMainWindowIsShownAndBeforeTheUserActs)
{
    const bool withUser = GetParam();
    {
        OrvantaRun first(paths());
        ASSERT_TRUE(first.start());
        // One row for each list checked later, so a list that is still empty means not yet loaded
        // rather than nothing to load.
        Rows rows(*first.context().db);
        rows.contact(QStringLiteral("C001"));
        rows.category(QStringLiteral("LAPTOP"));
        rows.setting("Payment", "CASH");
        rows.insert("purchase_order", {{"PO_No", 7}, {"Supplier_No", "S001"}, {"Status", "Pending"}});
        if (withUser)
            UserAccounts(*first.context().db)
                .addUser(Session{}, UserDetails{QStringLiteral("ANN"), QStringLiteral("A"), 1, true}, QStringLiteral("pw"));
    }
    // Placed before the run exists, so the read of the orders cannot finish before the checks
    // below.
    kept::AsideHolds::hold(kOrders);
    OrvantaRun run(paths());
    ASSERT_TRUE(run.start());
    const LookupCache& cache = *run.context().cache;
    // After start() only the stock lists are in; the settings and the orders must still be empty,
    // or the later checks would prove nothing.
    EXPECT_TRUE(cache.categoryList.contains(QStringLiteral("LAPTOP")));
    EXPECT_TRUE(cache.paymentTypeList.isEmpty());
    EXPECT_TRUE(cache.poNumList.isEmpty());

    bool shownWithoutSettings = false;
    QTimer watch;
    // Looks each time the event loop turns inside checkUsers(). The flag is never set back, so a
    // single sight of the visible window without its payment types is enough.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (run.mainWindow()->isVisible() && cache.paymentTypeList.isEmpty())
            shownWithoutSettings = true;
    });
    watch.start(0);
    ASSERT_TRUE(run.checkUsers());
    watch.stop();
    EXPECT_EQ(cache.paymentTypeList, QVariantList{QStringLiteral("CASH")});
    EXPECT_TRUE(run.mainWindow()->isVisible());
    // On the login path that moment must have been seen; on the first use it must never have been,
    // because the settings are loaded before the window can be seen without them.
    EXPECT_EQ(shownWithoutSettings, withUser);
    EXPECT_EQ(run.context().windows->isLoaded(QStringLiteral("frmLogin")), withUser);
    // The main window is on the screen with the orders still on their way, and the user's keys
    // are taken meanwhile.
    EXPECT_TRUE(cache.poNumList.isEmpty());
    // An empty list alone could also mean a read that had finished or failed; the state shows that
    // it is still running.
    EXPECT_EQ(cache.ordersState(), LookupCache::ReadState::Reading);
    QWidget* keys = withUser ? run.context().windows->find(QStringLiteral("frmLogin"))
                             : run.context().windows->find(QStringLiteral("frmOptions"));
    auto* box = child<QLineEdit>(keys, withUser ? "txtUserName" : "usernameTxt");
    // Pressed as a keyboard presses them: each is taken when the event loop turns.
    int takenWhileHeld = 0;
    // Adds 1 for each key press that reaches the box while the orders are still being read, so the
    // three keys must give 3.
    EventSeen pressed(box, QEvent::KeyPress,
                      [&] { takenWhileHeld += cache.ordersState() == LookupCache::ReadState::Reading; });
    // Qt's codes for the letter keys equal the capital letters: "a" is sent as Qt::Key_A with the
    // text "a".
    for (const char* key : {"a", "n", "n"})
        pressThroughTheEventLoop(box, Qt::Key(QChar::fromLatin1(*key).toUpper().unicode()), QLatin1String(key));
    EXPECT_EQ(takenWhileHeld, 3);
    // Compared in capitals, so it holds whether or not the box changes the case as the user types.
    EXPECT_EQ(box->text().toUpper(), QStringLiteral("ANN"));

    kept::AsideHolds::letGo(kOrders);
    // Sleeps until an event arrives, then looks again, with no time limit. The contacts come by a
    // read of their own, so they are waited for as well; their single seeded row shows that they
    // are in.
    while (cache.ordersState() != LookupCache::ReadState::In || cache.contactList.isEmpty())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    ASSERT_EQ(cache.poNumList.size(), 1);
    // The first column of the row is the order's number, 7 as inserted above.
    EXPECT_EQ(cache.poNumList[0][0].toLongLong(), 7);
    ASSERT_EQ(cache.contactList.size(), 1);
    EXPECT_EQ(cache.contactList[0].accountNo, QStringLiteral("C001"));
}

// false, the run without a user, is named FirstUse, and true LoginPath.
INSTANTIATE_TEST_SUITE_P(Startup, LaterLists, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "LoginPath" : "FirstUse"); });

TEST_F(StartupTest, AFailingLoaderShowsOneErrorBoxAndTheOthersStillRun)
{
    {
        OrvantaRun first(paths());
        ASSERT_TRUE(first.start());
        // Without its table the grades loader must fail, while the row put into condition shows
        // that another loader still did its work.
        ASSERT_TRUE(first.context().db->execRaw(QStringLiteral("DROP TABLE grade")).ok());
        ASSERT_TRUE(first.context().db->execRaw(QStringLiteral("INSERT INTO condition (condition) VALUES ('NEW')")).ok());
    }
    OrvantaRun run(paths());
    ASSERT_TRUE(run.start());
    // A failed query costs one box and the start goes on; a lost connection ends it, as the last
    // test checks.
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages()[0].startsWith(QStringLiteral("Error in frmSplash.Timer1 : "))) << qPrintable(ui.messages()[0]);
    EXPECT_EQ(run.context().cache->conditionList, QStringList{QStringLiteral("NEW")});
    EXPECT_NE(run.mainWindow(), nullptr);
}

TEST_F(StartupTest, ADatabaseThatCannotBeOpenedEndsTheStartAfterTheLastAttempt)
{
    // The start has not run yet, so the folder for both files has to be made here.
    QDir().mkpath(paths().roaming);
    QFile bad(paths().roaming + QStringLiteral("broken.db"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // Plain text in place of a SQLite header, so the file exists but cannot be used as a database.
    bad.write("this is not a database");
    bad.close();
    QFile ini(paths().roaming + QStringLiteral("database.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The same form the start writes by itself: the path, then a carriage return and a line feed.
    ini.write((bad.fileName() + QStringLiteral("\r\n")).toUtf8());
    ini.close();

    OrvantaRun run(paths());
    EXPECT_FALSE(run.start());
    EXPECT_EQ(run.exitCode(), 1);
    // Each failed attempt told why, and asked whether to leave (No: try again).
    EXPECT_EQ(ui.messages().filter(QStringLiteral("Error in OrvantaBas.GetDBConnection")).size(), OrvantaRun::kAttempts);
    // Asked only between attempts, hence one fewer than the errors: three attempts would give
    // three errors and two questions. No answer is scripted, and the attempts go on.
    EXPECT_EQ(ui.messages().filter(QStringLiteral("Do you wish to exit Orvanta?")).size(), OrvantaRun::kAttempts - 1);
    EXPECT_EQ(run.mainWindow(), nullptr);
}

struct UsersCheckCase {
    const char* name;
    bool connectionLost;  // else the users table cannot be read at all
    // How many error boxes checkUsers() shows: one for each attempt while the connection lasts,
    // but a single one once it is lost, since no further attempt is made.
    int errorBoxes;
    bool invalidNetworkUser;
};

class UsersCheckFails : public StartupTest, public ::testing::WithParamInterface<UsersCheckCase> {};

TEST_P(UsersCheckFails, EndsTheProgramAfterItsErrorBoxes)
{
    const UsersCheckCase& c = GetParam();
    OrvantaRun run(paths());
    ASSERT_TRUE(run.start());
    // Broken only after start() has succeeded, so the failure belongs to the users check and not
    // to the opening.
    Database& db = *run.context().db;
    if (c.connectionLost)
        db.close();
    else
        ASSERT_TRUE(db.execRaw(QStringLiteral("DROP TABLE users")).ok());

    EXPECT_FALSE(run.checkUsers());
    EXPECT_EQ(run.exitCode(), 1);
    EXPECT_EQ(ui.messages().filter(QStringLiteral("Error in OrvantaBas.Main : ")).size(), c.errorBoxes);
    const QString invalid = QStringLiteral(
        "There is a connection error!\n\nThe user logged into the computer is not recognised by the Windows Server.\n"
        "Contact the network administrator to add a new username and password to the network or database server\n"
        "The application will now exit");
    EXPECT_EQ(ui.saw(invalid), c.invalidNetworkUser);
    if (c.invalidNetworkUser) {
        EXPECT_EQ(ui.lastMessage()->title, QStringLiteral("Invalid Network User"));
        EXPECT_EQ(ui.lastMessage()->icon, ui::Icon::Critical);
    }
    // Accounts for every box: a lost connection gives 1 + 1 = 2, a missing table kAttempts and
    // nothing more.
    EXPECT_EQ(ui.messages().size(), c.errorBoxes + (c.invalidNetworkUser ? 1 : 0));
    EXPECT_FALSE(run.context().windows->isLoaded(QStringLiteral("frmLogin")));
    EXPECT_FALSE(run.context().windows->isLoaded(QStringLiteral("frmOptions")));
    // The main window exists since start(), but a failed check must end before showing it.
    EXPECT_FALSE(run.mainWindow()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Startup, UsersCheckFails,
                         ::testing::Values(UsersCheckCase{"EveryAttemptFails", false, OrvantaRun::kAttempts, false},
                                           UsersCheckCase{"ConnectionLost", true, 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupTest, ALoaderThatLosesTheServerEndsTheStart)
{
    OrvantaRun run(paths());
    // The server goes away as the grades are about to load (the splash lets events through
    // as it shows each step's caption).
    QTimer cut;
    // Runs while start() is still at work, whenever the splash lets events through. The caption is
    // shown before its step loads, so closing here makes the loading of the grades the first to
    // meet the lost connection.
    QObject::connect(&cut, &QTimer::timeout, [&] {
        auto* step = run.context().windows->find(QStringLiteral("frmSplash"))->findChild<QLabel*>(QStringLiteral("lblmsg"));
        if (step && step->text() == QLatin1String("Loading Stock Grades")) {
            run.context().db->close();
            cut.stop();
        }
    });
    cut.start(0);
    EXPECT_FALSE(run.start());
    // Shows that the cut took place: had the caption never appeared, the timer would still be
    // running and the start would have failed for some other reason.
    EXPECT_FALSE(cut.isActive());
    EXPECT_EQ(run.exitCode(), 1);
    ASSERT_FALSE(ui.messages().isEmpty());
    // The same list that one failed query leaves running is abandoned here, with this message as
    // the only one.
    EXPECT_EQ(ui.messages().last(), QStringLiteral("Unknown Server: Exiting program"));
    // Nothing after the failing step ran.
    EXPECT_EQ(ui.messages().size(), 1);
    // A start that fails leaves no main window and has already unloaded its splash.
    EXPECT_EQ(run.mainWindow(), nullptr);
    EXPECT_FALSE(run.context().windows->isLoaded(QStringLiteral("frmSplash")));
}

}  // namespace
