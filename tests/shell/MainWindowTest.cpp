/*
 * Drives the main window through its menu actions, toolbar keys and close paths, and checks what a
 * user would notice. Each test puts a user or a bare session in place where it needs one, acts on
 * the window, then reads the effects back from the recorded messages, the window registry, the
 * session or the user's database row. Tests that read the Online column log in through loginAs;
 * many others just place a user with sessionOf. An answer is queued before the action that asks
 * for it, because the question comes up inside that call.
 */
#include "ShellFixture.h"
#include "support/PdfText.h"
#include "support/StandInDesktop.h"

#include "shell/windows/LoginWindow.h"
#include "shell/windows/OptionsWindow.h"
#include "stock/windows/StockMainWindow.h"
#include "stock/windows/StockWindows.h"

#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPrinter>
#include <QProgressBar>

namespace {

// The keys in the order the toolbar has to show them. The Toolbar cases compare whole lists, so
// moving an entry here changes what counts as correct. Twelve keys go with the value 4095, which
// is twelve one-bits.
const QStringList kAll{"Customer", "Supplier", "Sales", "Invoices", "Purchases", "Stock", "Booking In",
                       "Returns", "Credits", "Reports", "Item Check", "Despatch"};

// The value adds up the bits of the user's rights. 544 is 512 + 32, the values that the Sales and
// Booking In tests further down give their users, so those two buttons are due. 4096 + 2048 + 2
// makes 6146, above the 4095 that yields every button, and that row expects a single key.
struct ToolbarCase {
    const char* name;
    int value;
    QStringList keys;
};

class Toolbar : public ShellTest, public ::testing::WithParamInterface<ToolbarCase> {};

TEST_P(Toolbar, HoldsOneButtonPerRightInOrder)
{
    const ToolbarCase& c = GetParam();
    // The session is filled by hand rather than by a login, so the buttons follow from
    // toolbarValue alone.
    ctx.session.currentUser = QStringLiteral("ANN");
    ctx.session.toolbarValue = c.value;
    main->SetToolbar();
    EXPECT_EQ(toolbarKeys(), c.keys);
    // isVisibleTo asks whether the toolbar would show if its parent did, so the check doesn't
    // depend on the main window being on screen. With no buttons the bar itself has to go, not
    // just stand empty.
    EXPECT_EQ(main->toolbar()->isVisibleTo(main), !c.keys.isEmpty());
    for (QAction* a : main->toolbar()->actions())
        EXPECT_FALSE(a->icon().isNull()) << qPrintable(a->data().toString());
    // SetToolbar has to leave these two session flags in step with the buttons. They are compared
    // in both directions: the None row needs both false, the 544 row both true.
    EXPECT_EQ(ctx.session.salesRight, c.keys.contains(QStringLiteral("Sales")));
    EXPECT_EQ(ctx.session.bookingInRight, c.keys.contains(QStringLiteral("Booking In")));
    // Each key passed through the status line, which ends empty.
    EXPECT_EQ(ui.statusHistory, c.keys + QStringList{QString()});
}

INSTANTIATE_TEST_SUITE_P(Rights, Toolbar,
                         ::testing::Values(ToolbarCase{"None", 0, {}}, ToolbarCase{"All", 4095, kAll},
                                           ToolbarCase{"SalesAndBookingIn", 544, {"Sales", "Booking In"}},
                                           ToolbarCase{"Above4096", 4096 + 2048 + 2, {"Item Check"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The rows are filled in by position, so the nine flags have to keep this order: first the two
// that describe the user, then the seven expected menu states. Inserting a field in the middle
// would shift the meaning of each row without a compile error.
struct MenuCase {
    const char* name;
    bool loggedIn;
    bool admin;
    bool settings, options, labelDesigner, dbConnect, changePassword, logout, printSetup;
};

class Menus : public ShellTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(Menus, FollowTheUserAndTheAdministratorFlag)
{
    const MenuCase& c = GetParam();
    // The name goes in as "Ann" and the title is expected to end in [ANN], so the row also covers
    // the change to capitals. The Nobody row leaves the user unset, which has to count as not
    // logged in.
    if (c.loggedIn)
        ctx.session.currentUser = QStringLiteral("Ann");
    ctx.session.adminUser = c.admin;
    main->SetMenus();
    // A menu's state sits on its menuAction, the entry that opens it, while single items are
    // looked up as actions. Options is the one entry checked for being visible; its neighbours
    // stay in view and are greyed instead.
    EXPECT_EQ(main->findChild<QMenu*>(QStringLiteral("mainSettingsMnu"))->menuAction()->isEnabled(), c.settings);
    EXPECT_EQ(action(QStringLiteral("mnuMainOptions"))->isVisible(), c.options);
    EXPECT_EQ(action(QStringLiteral("mnuLabelDesigner"))->isEnabled(), c.labelDesigner);
    EXPECT_EQ(action(QStringLiteral("dbSettingsMnu"))->isEnabled(), c.dbConnect);
    EXPECT_EQ(action(QStringLiteral("pwdSettingsMnu"))->isEnabled(), c.changePassword);
    EXPECT_EQ(action(QStringLiteral("fileLogout"))->isEnabled(), c.logout);
    EXPECT_EQ(action(QStringLiteral("mnuPrintSetup"))->isEnabled(), c.printSetup);
    // These two menus are expected to be hidden in every row, the administrator's included, so the
    // check takes nothing from the case.
    EXPECT_FALSE(main->findChild<QMenu*>(QStringLiteral("mnuImportSage"))->menuAction()->isVisible());
    EXPECT_FALSE(main->findChild<QMenu*>(QStringLiteral("mnuFileExport"))->menuAction()->isVisible());
    EXPECT_EQ(main->windowTitle(), c.loggedIn ? QStringLiteral("Orvanta - [ANN]") : QStringLiteral("Orvanta"));
}

INSTANTIATE_TEST_SUITE_P(Rights, Menus,
                         ::testing::Values(MenuCase{"Administrator", true, true, true, true, true, true, true, true, true},
                                           // Other users reach only their own password change.
                                           MenuCase{"OtherUser", true, false, true, false, false, false, true, true, true},
                                           MenuCase{"Nobody", false, false, false, false, false, false, false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The state of a fresh window isn't the one SetMenus gives when nobody is logged in: print setup
// is disabled here, yet the Nobody row above expects it enabled. Calling SetMenus while the window
// is being built would therefore break this test.
TEST_F(ShellTest, BeforeTheFirstLoginOnlyLoginExitAboutAndManualAct)
{
    for (const char* name : {"mnuPrintSetup", "fileLogout", "pwdSettingsMnu", "mnuReportViewer"})
        EXPECT_FALSE(action(QLatin1String(name))->isEnabled()) << name;
    EXPECT_FALSE(main->findChild<QMenu*>(QStringLiteral("mainSettingsMnu"))->menuAction()->isEnabled());
    for (const char* name : {"fileLogin", "mainExitmnu", "mainHelpAboutMnu", "mnuHelpOpenManual"})
        EXPECT_TRUE(action(QLatin1String(name))->isEnabled()) << name;
    EXPECT_EQ(action(QStringLiteral("fileLogout"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+W")));
    EXPECT_EQ(action(QStringLiteral("mainExitmnu"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    EXPECT_FALSE(main->toolbar()->isVisibleTo(main));
}

// Logout has to undo everything a login set up: child windows, rights, toolbar, menus and the
// user's row. It is triggered through the menu action, so the wiring of that action is covered
// too.
TEST_F(ShellTest, LogoutClosesEveryChildAndShowsTheLogin)
{
    const UserRecord ann = addUser(QStringLiteral("ANN"), QStringLiteral("pw"), false, 4095);
    loginAs(QStringLiteral("ANN"), QStringLiteral("pw"));
    for (const char* w : {"InvoiceFrm", "stockMainFrm", "SalesOrderFrm"})
        ASSERT_NE(windows.open(QLatin1String(w)), nullptr) << w;
    // A hidden window is still loaded. Logout has to close it like the visible ones, or it would
    // carry one user's work over into the next session; the exact list of loaded names below would
    // then hold a second entry.
    windows.find(QStringLiteral("SalesOrderFrm"))->hide();

    action(QStringLiteral("fileLogout"))->trigger();
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("Logout completed")});
    EXPECT_EQ(ui.lastMessage()->icon, ui::Icon::Information);
    EXPECT_EQ(windows.loadedNames(), QStringList{QStringLiteral("frmLogin")});
    EXPECT_FALSE(ctx.session.loggedIn());
    EXPECT_EQ(ctx.session.toolbarValue, 0);
    EXPECT_FALSE(ctx.session.salesRight);
    EXPECT_TRUE(toolbarKeys().isEmpty());
    EXPECT_FALSE(main->toolbar()->isVisibleTo(main));
    EXPECT_FALSE(action(QStringLiteral("fileLogout"))->isEnabled());
    // The Online column holds the words TRUE and FALSE as text, so it is compared as a string. The
    // computer name has to become a real null, not an empty string.
    EXPECT_EQ(userColumn(ann.id, QStringLiteral("Online")).toString(), QStringLiteral("FALSE"));
    EXPECT_TRUE(userColumn(ann.id, QStringLiteral("ComputerName")).isNull());
}

// One refusing window is enough to stop the logout. The session stays, no completion message
// appears and no login window opens, so the user can go on working in the window that held on.
TEST_F(ShellTest, LogoutStopsWhenAWindowRefusesToClose)
{
    sessionOf(addUser(QStringLiteral("ANN"), QStringLiteral("pw")));
    qobject_cast<StandInWindow*>(windows.open(QStringLiteral("InvoiceFrm")))->refuseClose = true;
    main->MainLogOut();
    EXPECT_TRUE(ctx.session.loggedIn());
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_EQ(windows.find(QStringLiteral("frmLogin")), nullptr);
}

// Qt puts the platform's close key, Ctrl+W on common Linux desktops, on the Close entry of each
// sub-window's system menu. With a child active, the key must still reach the logout action: the
// session has to end, not just the child window.
TEST_F(ShellTest, CtrlWLogsOutWhileAChildWindowIsOpen)
{
    sessionOf(addUser(QStringLiteral("ANN"), QStringLiteral("pw")));
    QWidget* stock = windows.open(QStringLiteral("stockMainFrm"));
    ASSERT_NE(stock, nullptr);
    main->activateWindow();
    // Key events go through shortcut handling only in an active window, so the test waits for
    // activation first. The next check makes sure that the stock window's frame really is the
    // active child, which is the situation under test.
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    ASSERT_EQ(main->mdiArea()->activeSubWindow(), stock->parentWidget());

    QTest::keyClick(main, Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(ctx.session.loggedIn());
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("Logout completed")});
    EXPECT_FALSE(windows.isLoaded(QStringLiteral("stockMainFrm")));
}

// With no child window open there is nothing to lose, so closing asks no question. The user's row
// still has to be set off line, which is why this test logs in through loginAs.
TEST_F(ShellTest, ClosingWithOnlyTheMainWindowAsksNothingAndMarksTheUserOffLine)
{
    const UserRecord ann = addUser(QStringLiteral("ANN"), QStringLiteral("pw"));
    loginAs(QStringLiteral("ANN"), QStringLiteral("pw"));
    bool closed = false;
    QObject::connect(main, &MainWindow::closed, [&] { closed = true; });
    main->close();
    EXPECT_TRUE(closed);
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_EQ(userColumn(ann.id, QStringLiteral("Online")).toString(), QStringLiteral("FALSE"));
}

// Both ways out, the Exit action and the window's own close, have to give the same result for the
// same answer. HiddenWindowCounts sets hiddenChild, since a window out of sight can hold unsaved
// data too.
struct CloseCase {
    const char* name;
    bool viaExit;
    ui::Answer answer;
    bool hiddenChild;
};

class CloseWithChild : public ShellTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseWithChild, AsksOnceAndHonoursTheAnswer)
{
    const CloseCase& c = GetParam();
    const UserRecord ann = addUser(QStringLiteral("ANN"), QStringLiteral("pw"));
    loginAs(QStringLiteral("ANN"), QStringLiteral("pw"));
    QWidget* order = windows.open(QStringLiteral("SalesOrderFrm"));
    if (c.hiddenChild)
        order->hide();
    bool closed = false;
    QObject::connect(main, &MainWindow::closed, [&] { closed = true; });
    // The answer has to be queued first: trigger() and close() ask and act before they return.
    ui.answer(c.answer);
    if (c.viaExit)
        action(QStringLiteral("mainExitmnu"))->trigger();
    else
        main->close();

    // Comparing the whole list proves that the question comes once. The Exit action could easily
    // ask by itself and then again when the window closes. ASSERT stops the test here if no
    // message came, before lastMessage() is used.
    ASSERT_EQ(ui.messages(), QStringList{QStringLiteral("Do you really wish to exit the application?\nUnsaved data will be lost")});
    EXPECT_EQ(ui.lastMessage()->title, QStringLiteral("Application Exit"));
    EXPECT_EQ(ui.lastMessage()->buttons, ui::Buttons::YesNo);
    // Every later check derives from this one flag. For ExitNo it is false: the window reports no
    // closing, SalesOrderFrm stays loaded and Online still reads TRUE. A Yes turns all three
    // round.
    const bool yes = c.answer == ui::Answer::Yes;
    EXPECT_EQ(closed, yes);
    EXPECT_EQ(windows.isLoaded(QStringLiteral("SalesOrderFrm")), !yes);
    EXPECT_EQ(userColumn(ann.id, QStringLiteral("Online")).toString(), yes ? QStringLiteral("FALSE") : QStringLiteral("TRUE"));
}

INSTANTIATE_TEST_SUITE_P(Exit, CloseWithChild,
                         ::testing::Values(CloseCase{"CloseYes", false, ui::Answer::Yes, false},
                                           CloseCase{"CloseNo", false, ui::Answer::No, false},
                                           CloseCase{"ExitYes", true, ui::Answer::Yes, false},
                                           CloseCase{"ExitNo", true, ui::Answer::No, false},
                                           CloseCase{"HiddenWindowCounts", false, ui::Answer::No, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ReportEndCase {
    const char* name;
    bool logout;  // else the program is closed
};

class ReportWindowsEnd : public ShellTest, public ::testing::WithParamInterface<ReportEndCase> {};

// A document shown in a report window outlives the window that printed it, and goes with the
// user at logout and with the program at exit.
TEST_P(ReportWindowsEnd, WithTheUserOrTheProgramNotWithThePrintingWindow)
{
    sessionOf(addUser(QStringLiteral("ANN"), QStringLiteral("pw")));
    QWidget* order = windows.open(QStringLiteral("SalesOrderFrm"));
    ASSERT_NE(order, nullptr);
    // The QPointer turns null by itself when the report window is destroyed, so it can be tested
    // after the order window has gone. The printing callback draws nothing, as only the window's
    // lifetime matters here.
    const QPointer<QWidget> shown = ui::services().showReport(order, QStringLiteral("Proforma Invoice"),
                                                              ui::ReportState::Maximised, [](QPrinter*) {});
    ASSERT_TRUE(shown);
    EXPECT_TRUE(windows.unload(order));
    // Deletions put off with deleteLater wait for the event loop, which doesn't run between these
    // statements. Delivering them now makes a report window that belongs to the order window die
    // here, where the next ASSERT notices it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(windows.isLoaded(QStringLiteral("SalesOrderFrm")));
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->isVisible());

    if (GetParam().logout)
        main->MainLogOut();
    else
        main->close();
    // Destroyed and merely hidden both count as ended, so the test leaves open how the report
    // window is put away.
    EXPECT_TRUE(!shown || !shown->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Ends, ReportWindowsEnd,
                         ::testing::Values(ReportEndCase{"Logout", true}, ReportEndCase{"Exit", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The parameter is true for the Exit action and false for closing the window; the case names at
// the bottom follow the same rule.
class CloseWithRefusingChild : public ShellTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CloseWithRefusingChild, KeepsTheProgramAndTheUserOnLine)
{
    const bool viaExit = GetParam();
    const UserRecord ann = addUser(QStringLiteral("ANN"), QStringLiteral("pw"));
    loginAs(QStringLiteral("ANN"), QStringLiteral("pw"));
    // The user agrees to exit, but InvoiceFrm holds on while SalesOrderFrm would let go. A Yes
    // therefore isn't enough: the program may end, and the user may be set off line, after each
    // window has really closed. Setting the row to FALSE earlier would show a working user as
    // absent.
    qobject_cast<StandInWindow*>(windows.open(QStringLiteral("InvoiceFrm")))->refuseClose = true;
    ASSERT_NE(windows.open(QStringLiteral("SalesOrderFrm")), nullptr);
    bool closed = false;
    QObject::connect(main, &MainWindow::closed, [&] { closed = true; });
    ui.answer(ui::Answer::Yes);
    if (viaExit)
        action(QStringLiteral("mainExitmnu"))->trigger();
    else
        main->close();

    EXPECT_FALSE(closed);
    EXPECT_FALSE(main->hasEnded());
    EXPECT_TRUE(windows.isLoaded(QStringLiteral("InvoiceFrm")));
    EXPECT_TRUE(ctx.session.loggedIn());
    EXPECT_EQ(userColumn(ann.id, QStringLiteral("Online")).toString(), QStringLiteral("TRUE"));

    // Once the window lets go, the next exit asks again and ends the program.
    windows.find<StandInWindow>(QStringLiteral("InvoiceFrm"))->refuseClose = false;
    ui.answer(ui::Answer::Yes);
    action(QStringLiteral("mainExitmnu"))->trigger();
    EXPECT_TRUE(closed);
    // filter() keeps the messages that contain the question, so other messages don't disturb the
    // count. Two attempts have to give exactly two questions: the first Yes isn't remembered for
    // the second exit.
    EXPECT_EQ(ui.messages().filter(QStringLiteral("Do you really wish to exit the application?")).size(), 2);
    EXPECT_EQ(userColumn(ann.id, QStringLiteral("Online")).toString(), QStringLiteral("FALSE"));
}

INSTANTIATE_TEST_SUITE_P(Exit, CloseWithRefusingChild, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "Exit" : "Close"); });

// The right is checked in two places, by the menu action, which explains the refusal, and by the
// window registry, which returns null. Both are needed, because other code can open a window by
// name without going through the menu.
TEST_F(ShellTest, OptionsAreForAdministratorsOnly)
{
    sessionOf(addUser(QStringLiteral("ANN"), QStringLiteral("pw"), false));
    action(QStringLiteral("mnuMainOptions"))->trigger();
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral(
                                 "You do not access privileges to change Options.\nPlease use an Admin account to alter global settings")});
    EXPECT_EQ(windows.find(QStringLiteral("frmOptions")), nullptr);
    // Not through the registry either.
    EXPECT_EQ(windows.open(QStringLiteral("frmOptions")), nullptr);

    // The same action runs again with an administrator in the session, so the user is the one
    // thing that differs. Page 0 is the logo page, the first on the window's toolbar.
    sessionOf(addUser(QStringLiteral("BOB"), QStringLiteral("pw"), true));
    action(QStringLiteral("mnuMainOptions"))->trigger();
    auto* options = windows.find<OptionsWindow>(QStringLiteral("frmOptions"));
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->currentPage(), 0);
}

// ANN is an administrator here, yet the invoice window is refused: the administrator flag doesn't
// replace a window right. 4095 - 256 gives 3839, every right but the one for invoices, so the
// despatch window still opens.
TEST_F(ShellTest, AWindowIsOpenedOnlyWithItsRight)
{
    sessionOf(addUser(QStringLiteral("ANN"), QStringLiteral("pw"), true, 4095 - 256));
    EXPECT_EQ(windows.open(QStringLiteral("InvoiceFrm")), nullptr);
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("You do not have access rights to open this window.")});
    EXPECT_NE(windows.open(QStringLiteral("DespatchFrm")), nullptr);
}

// The user holds this one right and no other, which shows that it is enough by itself. Comparing
// the full list of loaded names also shows that the button opens one window and nothing beside it.
TEST_F(ShellTest, TheInvoicesButtonOpensTheInvoiceWindowForAUserWithTheRight)
{
    sessionOf(addUser(QStringLiteral("ANN"), QStringLiteral("pw"), false, int(Right::Invoices)));
    main->dispatch(QStringLiteral("Invoices"));
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_EQ(windows.loadedNames(), QStringList{QStringLiteral("InvoiceFrm")});
}

TEST_F(ShellTest, TheReturnsButtonOpensTheReturnsListForAUserWithTheRight)
{
    sessionOf(addUser(QStringLiteral("ANN"), QStringLiteral("pw"), false, int(Right::Returns)));
    main->dispatch(QStringLiteral("Returns"));
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_EQ(windows.loadedNames(), QStringList{QStringLiteral("returnsFrm")});
}

TEST_F(ShellTest, TheCreditsButtonOpensTheCreditListForAUserWithTheRight)
{
    sessionOf(addUser(QStringLiteral("ANN"), QStringLiteral("pw"), false, int(Right::Credits)));
    main->dispatch(QStringLiteral("Credits"));
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_EQ(windows.loadedNames(), QStringList{QStringLiteral("creditsFrm")});
}

// This user has every right, and the check asks just whether the despatch list is among the loaded
// windows.
TEST_F(ShellTest, TheDespatchButtonOpensTheDespatchList)
{
    sessionOf(addUser(QStringLiteral("ANN"), QStringLiteral("pw"), false, 4095));
    main->dispatch(QStringLiteral("Despatch"));
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_TRUE(windows.isLoaded(QStringLiteral("DespatchFrm")));
}

TEST_F(ShellTest, TheSalesButtonOpensTheSalesOrderWindow)
{
    sessionOf(addUser(QStringLiteral("ANN"), QStringLiteral("pw"), false, 512));
    main->dispatch(QStringLiteral("Sales"));
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_EQ(windows.loadedNames(), QStringList{QStringLiteral("SalesOrderFrm")});
}

TEST_F(ShellTest, TheStockMenuOpensTheStockWindowOnTheChosenCategory)
{
    // The look-up below needs a real StockMainWindow, so the stock windows are registered before
    // the menu opens one. The categories follow a strict order too: rows first, then the cache
    // that reads them, then the menu.
    registerStockWindows(ctx);
    for (const char* c : {"DESKTOP", "LAPTOP", "MONITOR", "PRINTER"})
        rows.category(QLatin1String(c));
    ASSERT_TRUE(cache.getStockCategories());
    sessionOf(addUser(QStringLiteral("ANN"), QStringLiteral("pw"), false, 64));
    QMenu* popup = main->popup(QStringLiteral("stockPopupMnu"));
    ASSERT_EQ(popup->actions().size(), 4);
    // Positions count from 0, and the action's name carries the same number: DESKTOP is 0, LAPTOP
    // 1, MONITOR 2. The names go in alphabetically, so the test holds whether the menu follows
    // insertion or name.
    EXPECT_EQ(popup->actions()[2]->text(), QStringLiteral("MONITOR"));
    action(QStringLiteral("stockCategoryMnu_2"))->trigger();
    auto* stock = windows.find<StockMainWindow>(kStockWindowName);
    ASSERT_NE(stock, nullptr);
    EXPECT_EQ(stock->selectedCategory(), QStringLiteral("MONITOR"));
}

TEST_F(ShellTest, LongWorkShowsItsProgressInTheProgressWindowUntilItEnds)
{
    ASSERT_TRUE(ui.hasProgressDisplay());
    // The first call with a total brings up the progress window, so the bar can be looked up only
    // after it. Later calls move the same bar, and a call with 0 of 0 ends the work and unloads
    // the window.
    ui.setProgress(3, 10);
    auto* bar = child<QProgressBar>(windows.find(kProgressName), QStringLiteral("progBar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->maximum(), 10);
    EXPECT_EQ(bar->value(), 3);
    ui.setProgress(7, 10);
    EXPECT_EQ(bar->value(), 7);
    ui.setProgress(0, 0);
    EXPECT_FALSE(windows.isLoaded(kProgressName));
}

TEST_F(ShellTest, TheStatusTextShowsInTheFirstPanelOfTheStatusBar)
{
    ASSERT_EQ(ui.statusPanel, main->findChild<QLabel*>(QStringLiteral("statusPanel1")));
    ui::services().setStatusText(QStringLiteral("Loading"));
    EXPECT_EQ(ui.statusPanel->text(), QStringLiteral("Loading"));
    // Deleting the main window has to withdraw its progress display as well. Otherwise a later
    // progress call would reach into a window that no longer exists.
    delete main.data();
    EXPECT_FALSE(ui.hasProgressDisplay());
}

// Pick mode belongs to choosing an item for a sale. If it stayed on, booking in would start in the
// wrong mode, so the button has to clear it. The popup menu is hidden at the end so that it
// doesn't stay up after the test.
TEST_F(ShellTest, BookingInClearsTheSalesPickMode)
{
    sessionOf(addUser(QStringLiteral("ANN"), QStringLiteral("pw"), false, 32));
    ctx.pick.singleItemMode = true;
    main->dispatch(QStringLiteral("Booking In"));
    EXPECT_FALSE(ctx.pick.singleItemMode);
    main->popup(QStringLiteral("mnuBookStockPop"))->hide();
}

// The look-up itself asks for a code it is not given (see the item look-up's tests).
TEST_F(ShellTest, ItemCheckHandsItsCodeToTheLookUp)
{
    // Records the codes instead of looking anything up, so the test sees exactly what is handed
    // over. The inherited constructor takes the same context as the real navigator.
    struct LookUp : AppNavigator {
        using AppNavigator::AppNavigator;
        QStringList looked;
        void lookUpItem(const QString& code, Right) override { looked << code; }
    } lookUp{ctx};
    ctx.navigator = &lookUp;
    main->dispatch(QStringLiteral("Item Check"));
    main->ItemCheck(QStringLiteral("99-1"));
    // The toolbar button has no code to give and passes an empty one, while ItemCheck passes its
    // argument on unchanged. Qt treats null and empty strings as equal, so either form satisfies
    // the first entry. The input count shows that the main window doesn't ask for the code itself.
    EXPECT_EQ(lookUp.looked, (QStringList{"", "99-1"}));
    EXPECT_EQ(ui.count(QStringLiteral("input")), 0);
}

// When guideThere is false, the message is expected whatever desktopOpens says, for the file is
// checked first. handlerFails has a default so that the other rows can leave it out; it makes
// sense only with desktopOpens true, since a program has to start before it can fail.
struct ManualCase {
    const char* name;
    bool guideThere;
    bool desktopOpens;
    const char* told;  // how the message begins; nullptr when the guide opens and nothing is said
    bool handlerFails = false;  // the desktop's program starts, then ends in failure
};

class OpenManual : public ShellTest, public ::testing::WithParamInterface<ManualCase> {};

// The guide opens with the desktop's program; when it is missing, or nothing on the desktop
// opens a PDF, the user is told, with the path where the guide belongs.
TEST_P(OpenManual, OpensTheGuideOrSaysWhyNotWithItsPath)
{
    const ManualCase c = GetParam();
    const QString guide = ctx.paths.program + QStringLiteral("Orvanta_userguide.pdf");
    // An empty file is enough, because nothing here reads the guide. The path of the program
    // folder ends in a slash, as the file name is joined straight on to it.
    if (c.guideThere) {
        QDir().mkpath(ctx.paths.program);
        QFile f(guide);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ui.desktopOpens = c.desktopOpens;
    ui.handlersFail = c.handlerFails;
    action(QStringLiteral("mnuHelpOpenManual"))->trigger();
    // The failure of a started program is reported later, through the event loop. Right after the
    // click nothing may have been asked, which proves that the menu didn't wait; processEvents
    // then delivers the report.
    if (c.handlerFails) {
        EXPECT_TRUE(ui.asked.isEmpty()) << "the menu waited for the guide's program";
        QCoreApplication::processEvents();
    }
    if (!c.told) {
        ASSERT_EQ(ui.openedUrls.size(), 1);
        EXPECT_EQ(ui.openedUrls[0].toLocalFile(), guide);
        EXPECT_TRUE(ui.asked.isEmpty());
        return;
    }
    // A program that starts and then fails has already been handed the guide, hence one URL in
    // that case. With the guide missing, or with nothing to open it, no URL is handed over.
    EXPECT_EQ(ui.openedUrls.size(), c.handlerFails ? 1 : 0);
    // A missing guide is known at the click; what the desktop says comes as a notice.
    ASSERT_EQ(ui.asked.size(), 1);
    EXPECT_EQ(ui.asked[0].kind, c.guideThere ? "notice" : "message");
    EXPECT_TRUE(ui.asked[0].text.startsWith(QLatin1String(c.told))) << ui.asked[0].text.toStdString();
    EXPECT_TRUE(ui.asked[0].text.contains(QDir::toNativeSeparators(guide)));
    if (c.guideThere) {
        EXPECT_EQ(ui.asked[0].about, guide);
    }
    EXPECT_EQ(ui.asked[0].title, "Open Manual");
    EXPECT_EQ(ui.asked[0].icon, ui::Icon::Exclamation);
}

INSTANTIATE_TEST_SUITE_P(
    Guide, OpenManual,
    ::testing::Values(ManualCase{"There", true, true, nullptr},
                      ManualCase{"Missing", false, true, "The file\n"},
                      ManualCase{"ThereButNothingOpensIt", true, false, "No program on this desktop opens\n"},
                      ManualCase{"ThereButItsProgramFails", true, true, "No program on this desktop opens\n", true}),
    [](const ::testing::TestParamInfo<ManualCase>& i) { return std::string(i.param.name); });

// The desktop takes six seconds to say that it has no PDF viewer. The main window goes on taking
// events meanwhile, a Return pressed in it then answers nothing yet to be shown, and the user is
// told in a notice when the desktop has said so.
TEST_F(ShellTest, OpenManualGoesOnWhileTheDesktopTakesSixSecondsToSayNothingOpensTheGuide)
{
    const QString guide = ctx.paths.program + QStringLiteral("Orvanta_userguide.pdf");
    QDir().mkpath(ctx.paths.program);
    QFile f(guide);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Closing the file leaves an empty guide on disk before the menu action looks for it.
    f.close();
    StandInDesktop desktop(folder.path());
    desktop.xdgMime(false, 6, QStringLiteral("application/pdf"));
    desktop.program(QStringLiteral("xdg-open"), 0, 0);
    RealUiServices services;
    DialogUser user;
    // The Return is tied to the start of xdg-mime, so it falls within the six seconds of waiting.
    // A modal box put up too early would take that key and turn up in user.seen, which has to stay
    // empty.
    user.pressReturnWhen(main, [&] { return desktop.hasStarted(QStringLiteral("xdg-mime")); });

    action(QStringLiteral("mnuHelpOpenManual"))->trigger();
    waitForTheDesktop(desktop);
    EXPECT_TRUE(user.pressedReturn());
    EXPECT_TRUE(user.seen.isEmpty()) << user.seen.join('|').toStdString();
    ASSERT_EQ(user.noticed.size(), 1);
    EXPECT_TRUE(user.noticed[0].startsWith(QLatin1String("No program on this desktop opens\n"))) << user.noticed[0].toStdString();
    EXPECT_TRUE(user.noticed[0].contains(QDir::toNativeSeparators(guide)));
    EXPECT_FALSE(desktop.hasStarted(QStringLiteral("xdg-open")));
    expectTheWindowWentOn(user, desktop, QStringLiteral("xdg-mime"));
}

TEST_F(ShellTest, OpenManualOpensTheGuideTheBuildPutBesideTheProgram)
{
    const QFileInfo guide(QStringLiteral(ORVANTA_GUIDE_PDF));
    ASSERT_TRUE(guide.exists());
    // The program folder is pointed at the place where the build left the guide. The slash is
    // added because absolutePath() returns none at the end, and the file name is appended
    // directly.
    ctx.paths.program = guide.absolutePath() + QLatin1Char('/');
    action(QStringLiteral("mnuHelpOpenManual"))->trigger();
    ASSERT_EQ(ui.openedUrls.size(), 1);
    // Canonical paths resolve symbolic links, so a build folder reached through a link still
    // matches. A file that doesn't exist gives an empty canonical path, which is why the guide's
    // existence is asserted first.
    EXPECT_EQ(QFileInfo(ui.openedUrls[0].toLocalFile()).canonicalFilePath(), guide.canonicalFilePath());
    // The PDF joins "fi" and "ff" into ligatures; their compatibility form reads as the letters.
    const QString text = pdfText(guide.absoluteFilePath()).normalized(QString::NormalizationForm_KC).simplified();
    // simplified() has turned each run of white space into one space, so a heading that breaks
    // across two lines in the PDF is still found.
    for (const char* heading : {"Orvanta user guide", "What to set up before stock and sales work",
                                "The business road", "Several workstations on one database", "Where the files live"})
        EXPECT_TRUE(text.contains(QLatin1String(heading))) << heading;
}

TEST_F(ShellTest, DatabaseConnectEndsTheProgramOnceADatabaseIsChosen)
{
    const UserRecord ann = addUser(QStringLiteral("ANN"), QStringLiteral("pw"), true);
    loginAs(QStringLiteral("ANN"), QStringLiteral("pw"));
    // With no file answer queued, the chooser counts as cancelled, and the program has to go on as
    // before. The second trigger has an answer and ends the program.
    action(QStringLiteral("dbSettingsMnu"))->trigger();  // cancelled
    EXPECT_FALSE(main.isNull());
    EXPECT_FALSE(main->hasEnded());
    ui.answerFile(folder.path() + QStringLiteral("/other.db"));
    action(QStringLiteral("dbSettingsMnu"))->trigger();
    EXPECT_TRUE(ui.saw(QStringLiteral("Orvanta must be restarted to realise changes")));
    // The main window may already be destroyed or may just have ended; both are accepted. isNull()
    // has to come first, since hasEnded() can't be called on a window that is gone.
    EXPECT_TRUE(main.isNull() || main->hasEnded());
    EXPECT_EQ(userColumn(ann.id, QStringLiteral("Online")).toString(), QStringLiteral("FALSE"));
}

TEST_F(ShellTest, ReportsViewerAlwaysAsksAndTheToolbarUsesTheStoredOne)
{
    addUser(QStringLiteral("ANN"), QStringLiteral("pw"), true);
    loginAs(QStringLiteral("ANN"), QStringLiteral("pw"));
    // Any existing executable will do as the viewer; this one exits at once with success, so
    // starting it has no effect on the test.
    const QString viewer = QStringLiteral("/usr/bin/true");
    ui.answerFile(viewer);
    action(QStringLiteral("mnuReportViewer"))->trigger();
    EXPECT_EQ(ui.count(QStringLiteral("open")), 1);
    EXPECT_EQ(ctx.reportViewer, viewer);
    QFile ini(ctx.paths.roaming + QStringLiteral("Reports.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().startsWith(viewer.toUtf8()));
    // The toolbar's Reports button reads the stored viewer without asking.
    ctx.reportViewer.clear();
    main->dispatch(QStringLiteral("Reports"));
    // The count of open dialogs is still 1, the one from the menu. As the path in the context was
    // cleared, the viewer can only have come back from what was stored.
    EXPECT_EQ(ui.count(QStringLiteral("open")), 1);
    EXPECT_EQ(ctx.reportViewer, viewer);
}

}  // namespace
