/*
 * Drives the change-password window, the administrator prompt and the About window through a
 * running shell, and checks the messages told, the windows left open and the passwords still
 * accepted. The password tests begin with ANN logged in and the window opened from its menu entry;
 * they fill it in, press OK and then try a login against the stored users. The prompt and About
 * tests need no logged-in user and build on the shell fixture directly.
 */
#include "ShellFixture.h"

#include "shell/windows/AdminPrompt.h"
#include "shell/windows/ChangePasswordWindow.h"
#include "shell/windows/SplashWindow.h"

#include <QLabel>

namespace {

class ChangePasswordTest : public ShellTest {
protected:
    // Valid only while the window is loaded. A successful change unloads it, so a test that goes
    // on must open it and find it again.
    QWidget* w = nullptr;
    UserRecord ann;

    // The order matters: the user must exist before the login, and the menu entry is triggered in
    // the logged-in session. If the window is not found, the fatal failure here keeps the test
    // body from running.
    void SetUp() override
    {
        ShellTest::SetUp();
        ann = addUser(QStringLiteral("ANN"), QStringLiteral("old pw"));
        loginAs(QStringLiteral("ANN"), QStringLiteral("old pw"));
        action(QStringLiteral("pwdSettingsMnu"))->trigger();
        w = windows.find(QStringLiteral("changePwdFrm"));
        ASSERT_NE(w, nullptr);
    }
    void fill(const QString& oldPwd, const QString& newPwd, const QString& confirm)
    {
        type(w, QStringLiteral("txtOldPwd"), oldPwd);
        type(w, QStringLiteral("txtNewPwd"), newPwd);
        type(w, QStringLiteral("txtConfirmPwd"), confirm);
        click(w, QStringLiteral("OKButton"));
    }
    // SetUp left ANN logged in, so she is marked offline first and the answer then turns on the
    // password. A success logs her in again, so the tests ask this last.
    bool logsInWith(const QString& pwd)
    {
        UserAccounts a(t.db(), QStringLiteral("WS-TEST"));
        a.setUserOffline(ann.id);
        return a.login(QStringLiteral("ANN"), pwd)->result == UserAccounts::LoginResult::LoggedIn;
    }
};

struct RefusedChange {
    const char* name;
    QString oldPwd, newPwd, confirm;
    QString message;
    QString focus;
    // In the Empty case the box was empty from the start, so only Mismatch shows it being cleared.
    bool confirmEmptied;
};

class ChangeRefused : public ChangePasswordTest, public ::testing::WithParamInterface<RefusedChange> {};

TEST_P(ChangeRefused, KeepsTheStoredPassword)
{
    const RefusedChange& c = GetParam();
    fill(c.oldPwd, c.newPwd, c.confirm);
    EXPECT_EQ(ui.messages(), QStringList{c.message});
    EXPECT_EQ(w->focusWidget()->objectName(), c.focus);
    EXPECT_EQ(child<QLineEdit>(w, QStringLiteral("txtConfirmPwd"))->text().isEmpty(), c.confirmEmptied);
    EXPECT_TRUE(windows.isLoaded(QStringLiteral("changePwdFrm")));
    EXPECT_TRUE(logsInWith(QStringLiteral("old pw")));
}

// Each case breaks one rule only. "Old pw" differs from the stored "old pw" just in its capital,
// and "neW" from "new" likewise, so both comparisons must heed case; in Empty the two new entries
// agree.
INSTANTIATE_TEST_SUITE_P(
    Password, ChangeRefused,
    ::testing::Values(RefusedChange{"WrongOld", "Old pw", "new", "new", "Current Password incorrect!\nPlease try again",
                                    "txtOldPwd", false},
                      RefusedChange{"Mismatch", "old pw", "new", "neW", "New Password does not match Confirm Password!\nPlease try again",
                                    "txtNewPwd", true},
                      RefusedChange{"Empty", "old pw", "", "", "Password cannot be empty", "txtNewPwd", true}),
    [](const auto& info) { return std::string(info.param.name); });

// The second change gives "second" as the current password, which a check against the password
// used at login would refuse.
TEST_F(ChangePasswordTest, TwoChangesInOneSessionEachCheckTheStoredPassword)
{
    fill(QStringLiteral("old pw"), QStringLiteral("second"), QStringLiteral("second"));
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("Password successfully changed")});
    EXPECT_FALSE(windows.isLoaded(QStringLiteral("changePwdFrm")));
    action(QStringLiteral("pwdSettingsMnu"))->trigger();
    w = windows.find(QStringLiteral("changePwdFrm"));
    fill(QStringLiteral("second"), QStringLiteral("third"), QStringLiteral("third"));
    EXPECT_EQ(ui.messages().last(), QStringLiteral("Password successfully changed"));
    EXPECT_TRUE(logsInWith(QStringLiteral("third")));
}

TEST_F(ChangePasswordTest, AUserDeletedMeanwhileIsLoggedOut)
{
    // Empties the table behind the open window, so the session still names a user who is no longer
    // stored when OK is pressed.
    ASSERT_TRUE(t->selectRaw(QStringLiteral("DELETE FROM users")).ok());
    fill(QStringLiteral("old pw"), QStringLiteral("x"), QStringLiteral("x"));
    EXPECT_EQ(ui.messages(), (QStringList{"User does not exist!", "Logout completed"}));
    EXPECT_FALSE(ctx.session.loggedIn());
    EXPECT_NE(windows.find(QStringLiteral("frmLogin")), nullptr);
}

// A refusal is a false result with a message, not an error, so the result must be ok in every
// case. "ann" matches ANN while "PW" does not match "pw": case counts in the password but not in
// the name. The password is asked for even when the name prompt gives nothing.
TEST_F(ShellTest, TheAdministratorPromptAsksForANameAndAHiddenPassword)
{
    addUser(QStringLiteral("ANN"), QStringLiteral("pw"), true);
    addUser(QStringLiteral("BOB"), QStringLiteral("pw"), false);
    struct Case {
        std::optional<QString> name, pwd;
        bool expected;
        QString message;
    };
    const Case cases[] = {
        {QStringLiteral("ann"), QStringLiteral("pw"), true, QString()},
        {QStringLiteral("BOB"), QStringLiteral("pw"), false, QStringLiteral("This UserName does not have Admin privileges!")},
        {QStringLiteral("ANN"), QStringLiteral("PW"), false, QStringLiteral("Login was incorrect!")},
        {std::nullopt, std::nullopt, false, QStringLiteral("Login was incorrect!")},
    };
    for (const Case& c : cases) {
        // Questions are read by position and messages compared whole, so nothing may remain from
        // the case before.
        ui.clear();
        ui.answerInput(c.name).answerPassword(c.pwd);
        const auto r = AdminLogin(t.db(), main);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(*r, c.expected);
        EXPECT_EQ(ui.asked[0].kind, QStringLiteral("input"));
        EXPECT_EQ(ui.asked[0].text, QStringLiteral("Enter an Administrative User Name:"));
        EXPECT_EQ(ui.asked[1].kind, QStringLiteral("password"));
        EXPECT_EQ(ui.asked[1].text, QStringLiteral("Enter Password:"));
        EXPECT_EQ(ui.messages(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }
}

// Of version "2015.1" only "2015" is shown. The window has no close button in its frame, so its
// own button must unload it.
TEST_F(ShellTest, AboutShowsTheSplashWithItsCloseButtonAndNoStep)
{
    QCoreApplication::setApplicationVersion(QStringLiteral("2015.1"));
    action(QStringLiteral("mainHelpAboutMnu"))->trigger();
    auto* about = windows.find<SplashWindow>(QStringLiteral("frmSplash"));
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_EQ(child<QLabel>(about, QStringLiteral("lblVersion"))->text(), QStringLiteral("2015"));
    EXPECT_EQ(child<QLabel>(about, QStringLiteral("lblProductName"))->text(), QStringLiteral("Orvanta"));
    EXPECT_EQ(child<QLabel>(about, QStringLiteral("lblCompany"))->text(), QStringLiteral("Published by Brackwell"));
    EXPECT_TRUE(child<QLabel>(about, QStringLiteral("lblmsg"))->text().isEmpty());
    EXPECT_FALSE(about->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    click(about, QStringLiteral("cancelCbt"));
    EXPECT_EQ(windows.find(QStringLiteral("frmSplash")), nullptr);
}

}  // namespace
