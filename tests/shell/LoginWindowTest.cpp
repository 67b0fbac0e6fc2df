/*
 * Drives the login window through the main window's fixture: a user is put in the table, name and
 * password are typed, and the messages, session, menu, title and users table are checked
 * afterwards. A refused login must leave the session empty and the user's recorded computer as it
 * was. A good one fills the session, closes the window and records this computer. Leaving the
 * window while nobody is logged in ends the program.
 */
#include "ShellFixture.h"

#include "shell/windows/LoginWindow.h"

#include <QLineEdit>
#include <QToolBar>

namespace {

struct LoginCase {
    const char* name;
    QString typedName;
    QString typedPassword;
    QVariant recordedComputer;  // the row's ComputerName before the login (Online is 'TRUE')
    QString message;
    QString title;
    ui::Icon icon;
    QString focus;        // the box that has the focus afterwards
    bool boxesEmptied;
};

// ShellTest is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class LoginRefused : public ShellTest, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(LoginRefused, SaysWhyAndStaysOpen)
{
    const LoginCase& c = GetParam();
    const UserRecord ann = addUser(QStringLiteral("ANN"), QStringLiteral("Secret 1"));
    // The on-line flag is set in each case. Only OnLineElsewhere also names a computer, and it is
    // that name, not the flag alone, that leads to the "already in use" message.
    ASSERT_TRUE(t->selectRaw(QStringLiteral("UPDATE users SET Online = 'TRUE', ComputerName = ?"), {c.recordedComputer}).ok());
    loginAs(c.typedName, c.typedPassword);

    ASSERT_EQ(ui.messages(), QStringList{c.message});
    EXPECT_EQ(ui.lastMessage()->title, c.title);
    EXPECT_EQ(ui.lastMessage()->icon, c.icon);
    auto* login = windows.find<LoginWindow>(QStringLiteral("frmLogin"));
    ASSERT_NE(login, nullptr);
    EXPECT_FALSE(login->loginOK());
    // focusWidget gives the box the window last gave the focus to, even when the window itself is
    // not active, as in a test run.
    EXPECT_EQ(login->focusWidget() ? login->focusWidget()->objectName() : QString(), c.focus);
    EXPECT_EQ(child<QLineEdit>(login, QStringLiteral("txtUserName"))->text().isEmpty(), c.boxesEmptied);
    EXPECT_FALSE(ctx.session.loggedIn());
    EXPECT_FALSE(action(QStringLiteral("fileLogout"))->isEnabled());
    // A refused login must not touch the record of where the user is on line. Through toString, a
    // null column and a null QVariant both compare as empty.
    EXPECT_EQ(userColumn(ann.id, QStringLiteral("ComputerName")).toString(), c.recordedComputer.toString());
}

// In WrongPassword the name "ann" finds ANN, but the password differs by its capital S alone:
// letter case counts only for the password. In OutsideTheCodePage the typed name starts with a
// small beta and the message shows the capital, so the name is upper-cased before it is checked.
INSTANTIATE_TEST_SUITE_P(
    Login, LoginRefused,
    ::testing::Values(
        LoginCase{"WrongUser", "BOB", "Secret 1", QVariant(), "User does not exist!", "Orvanta", ui::Icon::Exclamation,
                  "txtUserName", false},
        LoginCase{"WrongPassword", "ann", "secret 1", QVariant(), "Password was incorrect.\nPlease try again",
                  "Incorrect Login", ui::Icon::Exclamation, "txtPassword", false},
        LoginCase{"OnLineElsewhere", "ANN", "Secret 1", QStringLiteral("SOME-OTHER-PC"), "This User Name is already in use.",
                  "Orvanta", ui::Icon::None, "txtUserName", true},
        LoginCase{"OutsideTheCodePage", QStringLiteral("\u03b2\u03b7\u03c4\u03b1"), "Secret 1", QVariant(),
                  QStringLiteral("A User Name cannot hold the character \"\u0392\".\nUser Names are made of the "
                                 "letters, digits and signs of Western European languages."),
                  "Invalid Entry", ui::Icon::Exclamation, "txtUserName", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShellTest, AGoodLoginFillsTheSessionAndTheMainWindow)
{
    const UserRecord ann = addUser(QStringLiteral("ANN"), QStringLiteral("Secret 1"), false, 544);
    // A stale mark of this computer (another letter case, blanks around) does not stand in the way.
    ASSERT_TRUE(t->selectRaw(QStringLiteral("UPDATE users SET Online = 'TRUE', ComputerName = ?"),
                             {QStringLiteral(" ") + UserAccounts::thisComputerName().toLower() + QStringLiteral(" ")})
                    .ok());
    // Blanks around the name are dropped and it is upper-cased, so this logs in ANN.
    loginAs(QStringLiteral("  ann "), QStringLiteral("Secret 1"));

    EXPECT_TRUE(ui.messages().isEmpty()) << qPrintable(ui.messages().join(QLatin1Char('|')));
    EXPECT_EQ(windows.find(QStringLiteral("frmLogin")), nullptr);
    EXPECT_EQ(ctx.session.currentUser, QStringLiteral("ANN"));
    EXPECT_EQ(ctx.session.userId, ann.id);
    EXPECT_EQ(ctx.session.userInitials, QStringLiteral("XX"));
    EXPECT_FALSE(ctx.session.adminUser);
    EXPECT_TRUE(ctx.session.salesRight);
    EXPECT_TRUE(ctx.session.bookingInRight);
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Orvanta - [ANN]"));
    // The toolbar shows buttons just for the two rights checked above.
    EXPECT_EQ(toolbarKeys(), (QStringList{"Sales", "Booking In"}));
    EXPECT_TRUE(action(QStringLiteral("fileLogout"))->isEnabled());
    EXPECT_EQ(userColumn(ann.id, QStringLiteral("Online")).toString(), QStringLiteral("TRUE"));
    // The stale mark is replaced by the exact computer name, without the blanks and lower case.
    EXPECT_EQ(userColumn(ann.id, QStringLiteral("ComputerName")).toString(), UserAccounts::thisComputerName());
}

TEST_F(ShellTest, ALoginThatCannotBeRecordedOnLineIsRefused)
{
    const UserRecord ann = addUser(QStringLiteral("ANN"), QStringLiteral("pw"));
    // The users table takes no more changes (a database error on the on-line record).
    if (t.isPostgres()) {
        // PostgreSQL needs a function for a trigger to call, while SQLite can raise the error
        // inside the trigger itself. Both block only updates, so the user can still be read and
        // the login gets as far as the on-line record.
        ASSERT_TRUE(t->execRaw(QStringLiteral("CREATE FUNCTION refuse_change() RETURNS trigger LANGUAGE plpgsql AS "
                                              "$$ BEGIN RAISE EXCEPTION 'changes refused'; END $$"))
                        .ok());
        ASSERT_TRUE(t->execRaw(QStringLiteral("CREATE TRIGGER refuse_change BEFORE UPDATE ON users FOR EACH ROW "
                                              "EXECUTE FUNCTION refuse_change()"))
                        .ok());
    } else {
        ASSERT_TRUE(t->execRaw(QStringLiteral("CREATE TRIGGER refuse_change BEFORE UPDATE ON users "
                                              "BEGIN SELECT RAISE(ABORT, 'changes refused'); END"))
                        .ok());
    }
    loginAs(QStringLiteral("ANN"), QStringLiteral("pw"));

    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages()[0].startsWith(QStringLiteral("Error in frmLogin.cmdOK : "))) << qPrintable(ui.messages()[0]);
    EXPECT_TRUE(ui.messages()[0].contains(QStringLiteral("changes refused"))) << qPrintable(ui.messages()[0]);
    auto* login = windows.find<LoginWindow>(QStringLiteral("frmLogin"));
    ASSERT_NE(login, nullptr);
    EXPECT_FALSE(login->loginOK());
    // The session must not count as logged in when the record failed, or the user would work
    // without being marked as on line.
    EXPECT_FALSE(ctx.session.loggedIn());
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Orvanta"));
    EXPECT_FALSE(action(QStringLiteral("fileLogout"))->isEnabled());
    EXPECT_TRUE(userColumn(ann.id, QStringLiteral("ComputerName")).isNull());
}

TEST_F(ShellTest, TheNameBoxTakesNoMoreThanTheTableKeeps)
{
    QWidget* login = windows.open(QStringLiteral("frmLogin"));
    type(login, QStringLiteral("txtUserName"), QString(600, QLatin1Char('x')));
    EXPECT_EQ(child<QLineEdit>(login, QStringLiteral("txtUserName"))->text().size(), UserAccounts::maxNameLength());
    // The cipher test enciphers names of just this length; if the limit changes, that test has to
    // follow.
    EXPECT_EQ(UserAccounts::maxNameLength(), 20);
}

TEST_F(ShellTest, AnEmptyNameDoesNothing)
{
    addUser(QStringLiteral("ANN"), QStringLiteral("pw"));
    loginAs(QStringLiteral("   "), QStringLiteral("pw"));
    // Blanks alone count as no name: no message appears and the window stays open.
    EXPECT_TRUE(ui.asked.isEmpty());
    EXPECT_NE(windows.find(QStringLiteral("frmLogin")), nullptr);
}

TEST_F(ShellTest, LeavingTheLoginWindowBeforeALoginEndsTheProgram)
{
    QWidget* login = windows.open(QStringLiteral("frmLogin"));
    click(login, QStringLiteral("cmdCancel"));
    // The main window may already be deleted at this point, so the null test has to come before
    // hasEnded.
    EXPECT_TRUE(main.isNull() || main->hasEnded());
}

TEST_F(ShellTest, ClosingTheLoginWindowBeforeALoginEndsTheProgram)
{
    windows.unload(windows.open(QStringLiteral("frmLogin")));
    // Lets work waiting in the event loop run before the result is looked at.
    QCoreApplication::processEvents();
    EXPECT_TRUE(main.isNull() || main->hasEnded());
}

TEST_F(ShellTest, FileLoginOpensTheLoginOnlyWhileNobodyIsLoggedIn)
{
    addUser(QStringLiteral("ANN"), QStringLiteral("pw"));
    action(QStringLiteral("fileLogin"))->trigger();
    EXPECT_NE(windows.find(QStringLiteral("frmLogin")), nullptr);
    loginAs(QStringLiteral("ANN"), QStringLiteral("pw"));
    ASSERT_TRUE(ctx.session.loggedIn());
    // With ANN logged in, the same menu entry must not open the window again.
    action(QStringLiteral("fileLogin"))->trigger();
    EXPECT_EQ(windows.find(QStringLiteral("frmLogin")), nullptr);
    // An end of the program still waiting in the event loop would take effect here: closing the
    // login window after a good login must not end the program.
    QCoreApplication::processEvents();
    EXPECT_FALSE(main->hasEnded());
}

}  // namespace
