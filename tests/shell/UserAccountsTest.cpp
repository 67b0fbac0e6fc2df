#include "shell/CredentialCipher.h"
#include "shell/ShellQueries.h"
#include "shell/UserAccounts.h"
#include "support/Rows.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

using Change = UserAccounts::Change;
using LoginResult = UserAccounts::LoginResult;

UserDetails details(const QString& name, bool admin = false, int rightsValue = 4095, const QString& initials = "AB")
{
    return UserDetails{name, initials, rightsValue, admin};
}

class UserAccountsTest : public ::testing::Test {
protected:
    TestDatabase t;
    Rows rows{t.db()};
    UserAccounts here{t.db(), QStringLiteral("WS-HERE")};

    void add(const QString& name, const QString& pwd, bool admin = false, int rightsValue = 4095)
    {
        ASSERT_EQ(*here.addUser(details(name, admin, rightsValue), pwd, false), Change::Done);
    }
    QVariant column(const QString& name, const QString& col)
    {
        const auto u = *here.findUser(name);
        return rows.valueOf(QStringLiteral("users"), QStringLiteral("id"), u->id, col);
    }
};

TEST_F(UserAccountsTest, EveryStatementPrepares)
{
    for (const NamedQuery* nq : q::shellQueries())
        EXPECT_TRUE(t->prepareOnly(*nq).ok()) << qPrintable(nq->key()) << " "
                                             << qPrintable(t->prepareOnly(*nq).error().description);
}

TEST_F(UserAccountsTest, StoresTheNameEncipheredAndThePasswordAsAHash)
{
    add(QStringLiteral("ANN"), QStringLiteral("s3cret pw"), true, 544);
    EXPECT_TRUE(*here.anyUsers());
    const QString storedName = column(QStringLiteral("ANN"), QStringLiteral("User_Name")).toString();
    EXPECT_EQ(storedName, *cipher::encryptWithCSP(QStringLiteral("ANN"), QString()));
    const QString storedPwd = column(QStringLiteral("ANN"), QStringLiteral("Password")).toString();
    EXPECT_TRUE(storedPwd.startsWith(QLatin1String("$argon2id$")));
    EXPECT_FALSE(storedPwd.contains(QLatin1String("s3cret")));
    const auto u = *here.findUser(QStringLiteral("ANN"));
    EXPECT_EQ(u->toolbarValue, 544);
    EXPECT_TRUE(u->admin);
    EXPECT_EQ(u->initials, QStringLiteral("AB"));
    EXPECT_EQ(*here.userNames(), QStringList{QStringLiteral("ANN")});
}

TEST_F(UserAccountsTest, LoginChecksNameThenPasswordExactly)
{
    add(QStringLiteral("ANN"), QStringLiteral("Pass Word"));
    EXPECT_EQ(here.login(QStringLiteral("BOB"), QStringLiteral("Pass Word"))->result, LoginResult::NoSuchUser);
    EXPECT_EQ(here.login(QStringLiteral("ANN"), QStringLiteral("pass word"))->result, LoginResult::WrongPassword);
    EXPECT_EQ(here.login(QStringLiteral("ANN"), QStringLiteral("Pass Word "))->result, LoginResult::WrongPassword);
    const auto ok = here.login(UserAccounts::normaliseName(QStringLiteral("  ann ")), QStringLiteral("Pass Word"));
    ASSERT_EQ(ok->result, LoginResult::LoggedIn);
    EXPECT_EQ(ok->user.plainName, QStringLiteral("ANN"));
    EXPECT_EQ(column(QStringLiteral("ANN"), QStringLiteral("Online")).toString(), QStringLiteral("TRUE"));
    EXPECT_EQ(column(QStringLiteral("ANN"), QStringLiteral("ComputerName")).toString(), QStringLiteral("WS-HERE"));
}

TEST_F(UserAccountsTest, ANameWhoseCipherHoldsAnApostropheIsFoundLikeAnyOther)
{
    // "ABCDL" enciphers to a text holding an apostrophe.
    ASSERT_TRUE(cipher::encryptWithCSP(QStringLiteral("ABCDL"), QString())->contains(QLatin1Char('\'')));
    add(QStringLiteral("ABCDL"), QStringLiteral("pw"));
    EXPECT_EQ(here.login(QStringLiteral("ABCDL"), QStringLiteral("pw"))->result, LoginResult::LoggedIn);
    EXPECT_EQ(*here.userNames(), QStringList{QStringLiteral("ABCDL")});
}

struct OnlineCase {
    const char* name;
    QVariant online;
    QVariant computer;
    LoginResult expected;
    QString computerAfter;
};

class OnlineRecord : public UserAccountsTest, public ::testing::WithParamInterface<OnlineCase> {};

TEST_P(OnlineRecord, DecidesWhetherThisComputerMayLogTheUserIn)
{
    const OnlineCase& c = GetParam();
    add(QStringLiteral("ANN"), QStringLiteral("pw"));
    const qint64 id = (*here.findUser(QStringLiteral("ANN")))->id;
    ASSERT_TRUE(t->selectRaw(QStringLiteral("UPDATE users SET Online = ?, ComputerName = ? WHERE id = ?"),
                             {c.online, c.computer, id})
                    .ok());
    EXPECT_EQ(here.login(QStringLiteral("ANN"), QStringLiteral("pw"))->result, c.expected);
    EXPECT_EQ(column(QStringLiteral("ANN"), QStringLiteral("ComputerName")).toString(), c.computerAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Users, OnlineRecord,
    ::testing::Values(
        OnlineCase{"NoneRecorded", "FALSE", QVariant(), LoginResult::LoggedIn, "WS-HERE"},
        OnlineCase{"EmptyRecorded", QVariant(), "", LoginResult::LoggedIn, "WS-HERE"},
        OnlineCase{"StaleMarkOfThisComputer", "TRUE", " ws-here ", LoginResult::LoggedIn, "WS-HERE"},
        OnlineCase{"OnLineElsewhere", "TRUE", "WS-OTHER", LoginResult::InUse, "WS-OTHER"},
        OnlineCase{"OffLineButNamingAnotherComputer", "FALSE", "WS-OTHER", LoginResult::InUse, "WS-OTHER"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UserAccountsTest, TwoWorkstationsLoggingTheSameUserInGetOneWinner)
{
    add(QStringLiteral("ANN"), QStringLiteral("pw"));
    auto other = t.openAnother();
    UserAccounts there(*other, QStringLiteral("WS-THERE"));
    // Both have read the row and checked the password before either claims it.
    const auto first = here.login(QStringLiteral("ANN"), QStringLiteral("pw"));
    const auto second = there.login(QStringLiteral("ANN"), QStringLiteral("pw"));
    EXPECT_EQ(first->result, LoginResult::LoggedIn);
    EXPECT_EQ(second->result, LoginResult::InUse);

    ASSERT_TRUE(here.setUserOffline(first->user.id).ok());
    EXPECT_EQ(column(QStringLiteral("ANN"), QStringLiteral("Online")).toString(), QStringLiteral("FALSE"));
    EXPECT_TRUE(column(QStringLiteral("ANN"), QStringLiteral("ComputerName")).isNull());
    EXPECT_EQ(there.login(QStringLiteral("ANN"), QStringLiteral("pw"))->result, LoginResult::LoggedIn);
}

TEST_F(UserAccountsTest, AMissingRightsValueReadsAsNoRights)
{
    add(QStringLiteral("ANN"), QStringLiteral("pw"));
    ASSERT_TRUE(t->selectRaw(QStringLiteral("UPDATE users SET toolbar_value = NULL, admin = NULL")).ok());
    const auto r = here.login(QStringLiteral("ANN"), QStringLiteral("pw"));
    ASSERT_EQ(r->result, LoginResult::LoggedIn);
    EXPECT_EQ(r->user.toolbarValue, 0);
    EXPECT_FALSE(r->user.admin);
}

TEST_F(UserAccountsTest, ADuplicateNameIsRefused)
{
    add(QStringLiteral("ANN"), QStringLiteral("pw"));
    EXPECT_EQ(*here.addUser(details(QStringLiteral("ANN")), QStringLiteral("x"), false), Change::Exists);
    EXPECT_EQ(rows.count(QStringLiteral("users")), 1);
}

TEST_F(UserAccountsTest, TheFirstUserIsAddedOnlyWhileTheTableIsEmpty)
{
    auto other = t.openAnother();
    UserAccounts there(*other, QStringLiteral("WS-THERE"));
    EXPECT_EQ(*here.addUser(details(QStringLiteral("ANN"), true), QStringLiteral("pw"), true), Change::Done);
    // The other workstation saw the empty table too, but adds after the first one.
    EXPECT_EQ(*there.addUser(details(QStringLiteral("BOB"), true), QStringLiteral("pw"), true), Change::UsersExist);
    EXPECT_EQ(rows.count(QStringLiteral("users")), 1);
}

TEST_F(UserAccountsTest, UpdateKeepsThePasswordUnlessANewOneIsGiven)
{
    add(QStringLiteral("ANN"), QStringLiteral("old"), true);
    add(QStringLiteral("BOB"), QStringLiteral("old"));
    ASSERT_EQ(*here.updateUser(details(QStringLiteral("BOB"), true, 1, "BB"), std::nullopt), Change::Done);
    EXPECT_EQ(here.login(QStringLiteral("BOB"), QStringLiteral("old"))->result, LoginResult::LoggedIn);
    const auto bob = *here.findUser(QStringLiteral("BOB"));
    EXPECT_EQ(bob->toolbarValue, 1);
    EXPECT_EQ(bob->initials, QStringLiteral("BB"));
    EXPECT_TRUE(bob->admin);

    ASSERT_EQ(*here.updateUser(details(QStringLiteral("BOB")), QStringLiteral("new")), Change::Done);
    EXPECT_EQ(here.login(QStringLiteral("BOB"), QStringLiteral("old"))->result, LoginResult::WrongPassword);
    EXPECT_EQ(here.login(QStringLiteral("BOB"), QStringLiteral("new"))->result, LoginResult::LoggedIn);
    EXPECT_EQ(*here.updateUser(details(QStringLiteral("NOBODY")), std::nullopt), Change::NoSuchUser);
}

TEST_F(UserAccountsTest, TheLastAdministratorCannotBeDeletedNorLoseTheFlag)
{
    add(QStringLiteral("ANN"), QStringLiteral("pw"), true);
    add(QStringLiteral("BOB"), QStringLiteral("pw"));
    EXPECT_EQ(*here.deleteUser(QStringLiteral("ANN")), Change::LastAdmin);
    EXPECT_EQ(*here.updateUser(details(QStringLiteral("ANN"), false), std::nullopt), Change::LastAdmin);
    EXPECT_TRUE((*here.findUser(QStringLiteral("ANN")))->admin);
    EXPECT_EQ(*here.deleteUser(QStringLiteral("BOB")), Change::Done);
    EXPECT_EQ(*here.deleteUser(QStringLiteral("BOB")), Change::NoSuchUser);
    EXPECT_EQ(rows.count(QStringLiteral("users")), 1);
}

TEST_F(UserAccountsTest, TwoAdministratorsDeletingEachOtherLeaveOne)
{
    add(QStringLiteral("ANN"), QStringLiteral("pw"), true);
    add(QStringLiteral("BOB"), QStringLiteral("pw"), true);
    auto other = t.openAnother();
    UserAccounts there(*other, QStringLiteral("WS-THERE"));
    EXPECT_EQ(*here.deleteUser(QStringLiteral("BOB")), Change::Done);
    EXPECT_EQ(*there.deleteUser(QStringLiteral("ANN")), Change::LastAdmin);
    EXPECT_EQ(rows.count(QStringLiteral("users")), 1);
}

TEST_F(UserAccountsTest, PasswordChangeChecksTheStoredPassword)
{
    add(QStringLiteral("ANN"), QStringLiteral("one"));
    const qint64 id = (*here.findUser(QStringLiteral("ANN")))->id;
    using PS = UserAccounts::PasswordState;
    EXPECT_EQ(*here.changePassword(id, QStringLiteral("wrong"), QStringLiteral("two")), PS::Wrong);
    EXPECT_EQ(*here.checkPassword(id, QStringLiteral("one")), PS::Right);
    EXPECT_EQ(*here.changePassword(id, QStringLiteral("one"), QStringLiteral("two")), PS::Right);
    EXPECT_EQ(*here.changePassword(id, QStringLiteral("two"), QStringLiteral("two")), PS::Right);
    EXPECT_EQ(*here.checkPassword(id, QStringLiteral("one")), PS::Wrong);
    EXPECT_EQ(here.login(QStringLiteral("ANN"), QStringLiteral("two"))->result, LoginResult::LoggedIn);
    EXPECT_EQ(*here.changePassword(id + 100, QStringLiteral("two"), QStringLiteral("x")), PS::NoSuchUser);
}

TEST_F(UserAccountsTest, TheAdministratorPromptNormalisesTheNameAndChecksTheFlag)
{
    add(QStringLiteral("ANN"), QStringLiteral("pw"), true);
    add(QStringLiteral("BOB"), QStringLiteral("pw"));
    using AC = UserAccounts::AdminCheck;
    EXPECT_EQ(*here.adminLogin(QStringLiteral(" ann"), QStringLiteral("pw")), AC::Admin);
    EXPECT_EQ(*here.adminLogin(QStringLiteral("BOB"), QStringLiteral("pw")), AC::NotAdmin);
    EXPECT_EQ(*here.adminLogin(QStringLiteral("ANN"), QStringLiteral("PW")), AC::Incorrect);
    EXPECT_EQ(*here.adminLogin(QString(), QString()), AC::Incorrect);
}

}  // namespace
