/*
 * Checks user accounts against a test database: how names and passwords are stored, who may log in
 * from which computer, and who may add, change or delete users. Tests mostly seed rows directly,
 * call UserAccounts as workstation WS-HERE, then read the result back through the same object or
 * straight from the users table. Some open a second handle on the database and act as WS-THERE, so
 * that one workstation meets a table the other has just changed. A Session copied from a stored
 * row stays as it was when that row changes later; the tests of outdated rights depend on this.
 */
#include "shell/rules/CredentialCipher.h"
#include "shell/rules/ShellQueries.h"
#include "shell/rules/UserAccounts.h"
#include "support/Rows.h"
#include "support/TestDatabase.h"
#include "UserRows.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using Change = UserAccounts::Change;
using LoginResult = UserAccounts::LoginResult;

// The parameters stand in a different order from the fields of UserDetails, so that tests can
// leave out the ones they do not care about. The default 4095 has all twelve low bits set (2048 +
// 1024 + ... + 1).
UserDetails details(const QString& name, bool admin = false, int rightsValue = 4095, const QString& initials = "AB")
{
    return UserDetails{name, initials, rightsValue, admin};
}

class UserAccountsTest : public ::testing::Test {
protected:
    // Has to stay declared before rows and here: members are built in the order of declaration,
    // and both of those take t.db() while they are built.
    TestDatabase t;
    Rows rows{t.db()};
    UserAccounts here{t.db(), QStringLiteral("WS-HERE")};

    // Seeds the row without going through UserAccounts::addUser, so it needs no acting session.
    // Unlike addUser on an empty table, it can also leave a first user who is not an
    // administrator.
    void add(const QString& name, const QString& pwd, bool admin = false, int rightsValue = 4095)
    {
        seedUser(t.db(), name, pwd, admin, rightsValue, QStringLiteral("AB"));
    }
    // The session of a user as the login leaves it.
    Session as(const QString& name)
    {
        // findUser gives a result around an optional: the star takes the optional out, and u->
        // then reads the record. Nothing is checked here, so the user must exist. For a session
        // whose user is to vanish, call this before the deletion.
        const auto u = *here.findUser(name);
        Session s;
        s.userId = u->id;
        s.currentUser = u->plainName;
        s.adminUser = u->admin;
        s.toolbarValue = u->toolbarValue;
        return s;
    }
    // Reads a column as it is stored, past the decoding that UserAccounts does. The row is found
    // by id because User_Name holds the enciphered name, so a search for the plain one would match
    // nothing.
    QVariant column(const QString& name, const QString& col)
    {
        const auto u = *here.findUser(name);
        return rows.valueOf(QStringLiteral("users"), QStringLiteral("id"), u->id, col);
    }
};

// An empty Session is accepted here because the table is still empty. The stored columns are read
// raw first, then the same row is read through findUser to show that name, rights and flag come
// back as given.
TEST_F(UserAccountsTest, StoresTheNameEncipheredAndThePasswordAsAHash)
{
    ASSERT_EQ(*here.addUser(Session{}, details(QStringLiteral("ANN"), true, 544), QStringLiteral("s3cret pw")), Change::Done);
    EXPECT_TRUE(*here.anyUsers());
    const QString storedName = column(QStringLiteral("ANN"), QStringLiteral("User_Name")).toString();
    // Comparing with a fresh encipherment works only as long as the same name gives the same text
    // each time. A cipher that varied from call to call would break this check.
    EXPECT_EQ(storedName, *cipher::encryptWithCSP(QStringLiteral("ANN"), QString()));
    const QString storedPwd = column(QStringLiteral("ANN"), QStringLiteral("Password")).toString();
    // The encoded form of an Argon2id hash begins with the name of the algorithm. The check after
    // it makes sure that no readable piece of the password is left in the column.
    EXPECT_TRUE(storedPwd.startsWith(QLatin1String("$argon2id$")));
    EXPECT_FALSE(storedPwd.contains(QLatin1String("s3cret")));
    const auto u = *here.findUser(QStringLiteral("ANN"));
    EXPECT_EQ(u->toolbarValue, 544);
    EXPECT_TRUE(u->admin);
    EXPECT_EQ(u->initials, QStringLiteral("AB"));
    EXPECT_EQ(*here.userNames(), QStringList{QStringLiteral("ANN")});
}

// The wrong name is tried with ANN's right password, so NoSuchUser can come only from the name.
// For the password, letter case and a trailing blank both count: "pass word" and "Pass Word " are
// refused where "Pass Word" is accepted.
TEST_F(UserAccountsTest, LoginChecksNameThenPasswordExactly)
{
    add(QStringLiteral("ANN"), QStringLiteral("Pass Word"));
    EXPECT_EQ(here.login(QStringLiteral("BOB"), QStringLiteral("Pass Word"))->result, LoginResult::NoSuchUser);
    EXPECT_EQ(here.login(QStringLiteral("ANN"), QStringLiteral("pass word"))->result, LoginResult::WrongPassword);
    EXPECT_EQ(here.login(QStringLiteral("ANN"), QStringLiteral("Pass Word "))->result, LoginResult::WrongPassword);
    // The name is normalised by the caller before login: "  ann " becomes "ANN". The password is
    // passed on exactly as typed.
    const auto ok = here.login(UserAccounts::normaliseName(QStringLiteral("  ann ")), QStringLiteral("Pass Word"));
    ASSERT_EQ(ok->result, LoginResult::LoggedIn);
    EXPECT_EQ(ok->user.plainName, QStringLiteral("ANN"));
    EXPECT_EQ(column(QStringLiteral("ANN"), QStringLiteral("Online")).toString(), QStringLiteral("TRUE"));
    EXPECT_EQ(column(QStringLiteral("ANN"), QStringLiteral("ComputerName")).toString(), QStringLiteral("WS-HERE"));
}

// An apostrophe ends a text literal in SQL, so a look-up that pasted the enciphered name into its
// statement would fail for this user. The first assertion makes sure that the chosen name still
// gives such a cipher; without it the test could pass and prove nothing.
TEST_F(UserAccountsTest, ANameWhoseCipherHoldsAnApostropheIsFoundLikeAnyOther)
{
    // "ABCDL" enciphers to a text holding an apostrophe.
    ASSERT_TRUE(cipher::encryptWithCSP(QStringLiteral("ABCDL"), QString())->contains(QLatin1Char('\'')));
    add(QStringLiteral("ABCDL"), QStringLiteral("pw"));
    EXPECT_EQ(here.login(QStringLiteral("ABCDL"), QStringLiteral("pw"))->result, LoginResult::LoggedIn);
    EXPECT_EQ(*here.userNames(), QStringList{QStringLiteral("ABCDL")});
}

// What the row records before a login from WS-HERE, the expected answer, and the ComputerName
// expected afterwards. A login that succeeds writes its own computer there, while a refused one
// leaves the other computer's name alone.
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
    // Sets the two columns directly, since a login from WS-HERE could not leave another computer's
    // name or a stale mark in the row.
    ASSERT_TRUE(t->selectRaw(QStringLiteral("UPDATE users SET Online = ?, ComputerName = ? WHERE id = ?"),
                             {c.online, c.computer, id})
                    .ok());
    EXPECT_EQ(here.login(QStringLiteral("ANN"), QStringLiteral("pw"))->result, c.expected);
    EXPECT_EQ(column(QStringLiteral("ANN"), QStringLiteral("ComputerName")).toString(), c.computerAfter);
}

// The recorded computer decides, not the Online mark: "FALSE" with WS-OTHER is refused just like
// "TRUE" with WS-OTHER, while a null or empty name lets the user in. " ws-here " counts as
// WS-HERE, so blanks around the name and letter case are ignored, and the login then writes the
// name in its plain form.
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
    // A second handle on the same database, so that there sees the rows written through here, as
    // another workstation would.
    auto other = t.openAnother();
    UserAccounts there(*other, QStringLiteral("WS-THERE"));
    // Both have read the row and checked the password before either claims it.
    const auto first = here.login(QStringLiteral("ANN"), QStringLiteral("pw"));
    // This call starts when the first login has returned, so the row already names WS-HERE and the
    // claim from WS-THERE is refused.
    const auto second = there.login(QStringLiteral("ANN"), QStringLiteral("pw"));
    EXPECT_EQ(first->result, LoginResult::LoggedIn);
    EXPECT_EQ(second->result, LoginResult::InUse);

    // Going offline has to clear ComputerName as well as set Online to "FALSE". With the name left
    // in place, the login from WS-THERE below would still get InUse.
    ASSERT_TRUE(here.setUserOffline(first->user.id).ok());
    EXPECT_EQ(column(QStringLiteral("ANN"), QStringLiteral("Online")).toString(), QStringLiteral("FALSE"));
    EXPECT_TRUE(column(QStringLiteral("ANN"), QStringLiteral("ComputerName")).isNull());
    EXPECT_EQ(there.login(QStringLiteral("ANN"), QStringLiteral("pw"))->result, LoginResult::LoggedIn);
}

// Null columns must read as the least rights, 0 and no administrator, and must not stop the user
// from logging in.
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
    // ANN is an administrator and asks for the change herself, so the refusal can come only from
    // the name and not from missing rights.
    add(QStringLiteral("ANN"), QStringLiteral("pw"), true);
    EXPECT_EQ(*here.addUser(as(QStringLiteral("ANN")), details(QStringLiteral("ANN")), QStringLiteral("x")), Change::Exists);
    EXPECT_EQ(rows.count(QStringLiteral("users")), 1);
}

// Without a logged-in user, addUser works only on an empty table, and that has to be judged when
// the row is added, not when the page was opened. The answer is UsersExist and not NotAllowed, so
// that the caller can tell a late first use from missing rights.
TEST_F(UserAccountsTest, TheFirstUserIsAddedOnlyWhileTheTableIsEmpty)
{
    auto other = t.openAnother();
    UserAccounts there(*other, QStringLiteral("WS-THERE"));
    EXPECT_EQ(*here.addUser(Session{}, details(QStringLiteral("ANN"), true), QStringLiteral("pw")), Change::Done);
    // The other workstation saw the empty table too, but adds after the first one.
    EXPECT_EQ(*there.addUser(Session{}, details(QStringLiteral("BOB"), true), QStringLiteral("pw")), Change::UsersExist);
    EXPECT_EQ(rows.count(QStringLiteral("users")), 1);
}

TEST_F(UserAccountsTest, UpdateKeepsThePasswordUnlessANewOneIsGiven)
{
    add(QStringLiteral("ANN"), QStringLiteral("old"), true);
    add(QStringLiteral("BOB"), QStringLiteral("old"));
    const Session ann = as(QStringLiteral("ANN"));
    // std::nullopt leaves the stored password alone, while the rights, initials and flag are
    // overwritten with what is passed. The login with "old" right after shows that the hash was
    // not touched.
    ASSERT_EQ(*here.updateUser(ann, details(QStringLiteral("BOB"), true, 1, "BB"), std::nullopt), Change::Done);
    EXPECT_EQ(here.login(QStringLiteral("BOB"), QStringLiteral("old"))->result, LoginResult::LoggedIn);
    const auto bob = *here.findUser(QStringLiteral("BOB"));
    EXPECT_EQ(bob->toolbarValue, 1);
    EXPECT_EQ(bob->initials, QStringLiteral("BB"));
    EXPECT_TRUE(bob->admin);

    // The defaults of details() put BOB back to 4095, "AB" and no administrator flag. Taking the
    // flag away is allowed here because ANN remains an administrator.
    ASSERT_EQ(*here.updateUser(ann, details(QStringLiteral("BOB")), QStringLiteral("new")), Change::Done);
    EXPECT_EQ(here.login(QStringLiteral("BOB"), QStringLiteral("old"))->result, LoginResult::WrongPassword);
    // BOB is still recorded as logged in at WS-HERE from the login further up. A further login
    // from the same computer is allowed, so LoggedIn is the right answer here.
    EXPECT_EQ(here.login(QStringLiteral("BOB"), QStringLiteral("new"))->result, LoginResult::LoggedIn);
    EXPECT_EQ(*here.updateUser(ann, details(QStringLiteral("NOBODY")), std::nullopt), Change::NoSuchUser);
}

// BOB is no administrator, so ANN is the only one. Deleting her and taking away her flag are both
// refused with LastAdmin, since either would leave nobody who may change users. BOB can go, and
// deleting him a second time gives NoSuchUser.
TEST_F(UserAccountsTest, TheLastAdministratorCannotBeDeletedNorLoseTheFlag)
{
    add(QStringLiteral("ANN"), QStringLiteral("pw"), true);
    add(QStringLiteral("BOB"), QStringLiteral("pw"));
    const Session ann = as(QStringLiteral("ANN"));
    EXPECT_EQ(*here.deleteUser(ann, QStringLiteral("ANN")), Change::LastAdmin);
    EXPECT_EQ(*here.updateUser(ann, details(QStringLiteral("ANN"), false), std::nullopt), Change::LastAdmin);
    EXPECT_TRUE((*here.findUser(QStringLiteral("ANN")))->admin);
    EXPECT_EQ(*here.deleteUser(ann, QStringLiteral("BOB")), Change::Done);
    EXPECT_EQ(*here.deleteUser(ann, QStringLiteral("BOB")), Change::NoSuchUser);
    EXPECT_EQ(rows.count(QStringLiteral("users")), 1);
}

TEST_F(UserAccountsTest, TwoAdministratorsDeletingEachOtherLeaveOne)
{
    add(QStringLiteral("ANN"), QStringLiteral("pw"), true);
    add(QStringLiteral("BOB"), QStringLiteral("pw"), true);
    auto other = t.openAnother();
    UserAccounts there(*other, QStringLiteral("WS-THERE"));
    // Both sessions must be taken before the first deletion, as as() needs the row. BOB's session
    // goes on saying that he is an administrator, so his refusal below shows that the rights are
    // read from the table at the moment of the change.
    const Session ann = as(QStringLiteral("ANN"));
    const Session bob = as(QStringLiteral("BOB"));
    EXPECT_EQ(*here.deleteUser(ann, QStringLiteral("BOB")), Change::Done);
    // BOB, deleted meanwhile, no longer acts as an administrator.
    EXPECT_EQ(*there.deleteUser(bob, QStringLiteral("ANN")), Change::NotAllowed);
    EXPECT_EQ(rows.count(QStringLiteral("users")), 1);
}

// The answer of changePassword is about the old password it was given: Wrong leaves the stored one
// as it was, Right means that the new one was written. Changing "two" to "two" is accepted too.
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
    // The table holds a single row, so id + 100 belongs to nobody.
    EXPECT_EQ(*here.changePassword(id + 100, QStringLiteral("two"), QStringLiteral("x")), PS::NoSuchUser);
}

// adminLogin normalises the name itself, so " ann" finds ANN without help from the caller.
// NotAdmin is given for BOB's right password; a wrong password and an empty entry both give
// Incorrect.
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

// Declared ahead because the two types need each other: the function in ActorCase takes a
// ChangesByActor, and ChangesByActor takes ActorCase as its parameter type.
class ChangesByActor;

// Who asks for a change to the users, and what the table holds when the change runs.
struct ActorCase {
    const char* name;
    // Builds the acting session; may change the database afterwards (another workstation).
    std::function<Session(ChangesByActor&, TestDatabase&)> actor;
    // Only the answer to adding varies with the actor: UsersExist when nobody is logged in,
    // NotAllowed otherwise. Updating and deleting give NotAllowed in all the cases.
    Change addAnswer;
};

// The using lines make the two protected helpers public, since the lambdas in the case list stand
// outside the class and call them.
class ChangesByActor : public UserAccountsTest, public ::testing::WithParamInterface<ActorCase> {
public:
    using UserAccountsTest::add;
    using UserAccountsTest::as;
};

TEST_P(ChangesByActor, AreRefusedUnlessAnAdministratorAsks)
{
    const ActorCase& c = GetParam();
    add(QStringLiteral("ANN"), QStringLiteral("pw"), true);
    add(QStringLiteral("BOB"), QStringLiteral("pw"), false, 544);
    // Runs after ANN and BOB are in the table and may add a user, change one or delete one again.
    // The count is therefore taken afterwards: 3 rows when DAVE has lost his flag, 2 in the other
    // cases.
    const Session actor = c.actor(*this, t);
    const qint64 before = rows.count(QStringLiteral("users"));

    EXPECT_EQ(*here.addUser(actor, details(QStringLiteral("CARL"), true), QStringLiteral("pw")), c.addAnswer);
    EXPECT_EQ(*here.updateUser(actor, details(QStringLiteral("BOB"), true, 4095, "ZZ"), QStringLiteral("new")),
              Change::NotAllowed);
    EXPECT_EQ(*here.deleteUser(actor, QStringLiteral("BOB")), Change::NotAllowed);

    EXPECT_EQ(rows.count(QStringLiteral("users")), before);
    // BOB must be exactly as seeded: the refused update asked for the flag, 4095, "ZZ" and the
    // password "new". The login with "pw" shows that the password was not written ahead of the
    // refusal.
    const auto bob = *here.findUser(QStringLiteral("BOB"));
    ASSERT_TRUE(bob.has_value());
    EXPECT_FALSE(bob->admin);
    EXPECT_EQ(bob->toolbarValue, 544);
    EXPECT_EQ(bob->initials, QStringLiteral("AB"));
    EXPECT_EQ(here.login(QStringLiteral("BOB"), QStringLiteral("pw"))->result, LoginResult::LoggedIn);
}

// In the two DAVE cases the session is built while he is still an administrator, and the row is
// changed or deleted afterwards. The session then claims rights that the table no longer holds.
INSTANTIATE_TEST_SUITE_P(
    Users, ChangesByActor,
    ::testing::Values(
        // The first use's page left open after users were added elsewhere.
        ActorCase{"Nobody", [](ChangesByActor&, TestDatabase&) { return Session{}; }, Change::UsersExist},
        ActorCase{"NotAnAdministrator", [](ChangesByActor& f, TestDatabase&) { return f.as(QStringLiteral("BOB")); },
                  Change::NotAllowed},
        ActorCase{"NoLongerAnAdministrator",
                  [](ChangesByActor& f, TestDatabase& t) {
                      f.add(QStringLiteral("DAVE"), QStringLiteral("pw"), true);
                      const Session dave = f.as(QStringLiteral("DAVE"));
                      // EXPECT and not ASSERT: a failing ASSERT returns without a value, which
                      // does not compile in a function that returns a Session.
                      EXPECT_TRUE(t->selectRaw(QStringLiteral("UPDATE users SET admin = 'FALSE' WHERE id = ?"), {dave.userId}).ok());
                      return dave;
                  },
                  Change::NotAllowed},
        ActorCase{"NoLongerAUser",
                  [](ChangesByActor& f, TestDatabase& t) {
                      f.add(QStringLiteral("DAVE"), QStringLiteral("pw"), true);
                      const Session dave = f.as(QStringLiteral("DAVE"));
                      EXPECT_TRUE(t->selectRaw(QStringLiteral("DELETE FROM users WHERE id = ?"), {dave.userId}).ok());
                      return dave;
                  },
                  Change::NotAllowed}),
    [](const auto& info) { return std::string(info.param.name); });

// The flag passed for the first user is ignored: false goes in, true is stored. Otherwise the
// table would hold a user but no administrator, and further changes would be refused.
TEST_F(UserAccountsTest, TheFirstUserIsAlwaysAnAdministrator)
{
    ASSERT_EQ(*here.addUser(Session{}, details(QStringLiteral("ANN"), false), QStringLiteral("pw")), Change::Done);
    EXPECT_TRUE((*here.findUser(QStringLiteral("ANN")))->admin);
    // Later users get the flag they are given.
    ASSERT_EQ(*here.addUser(as(QStringLiteral("ANN")), details(QStringLiteral("BOB"), false), QStringLiteral("pw")),
              Change::Done);
    EXPECT_FALSE((*here.findUser(QStringLiteral("BOB")))->admin);
}

TEST_F(UserAccountsTest, TheLoggedInUserCanBeDeletedUnlessTheLastAdministrator)
{
    add(QStringLiteral("ANN"), QStringLiteral("pw"), true);
    add(QStringLiteral("BOB"), QStringLiteral("pw"), true);
    // Marks ANN as logged in at WS-HERE, so the deletion below is that of a user who is online.
    const auto login = here.login(QStringLiteral("ANN"), QStringLiteral("pw"));
    ASSERT_EQ(login->result, LoginResult::LoggedIn);
    const Session ann = as(QStringLiteral("ANN"));
    EXPECT_EQ(*here.deleteUser(ann, QStringLiteral("ANN")), Change::Done);
    EXPECT_EQ(rows.count(QStringLiteral("users")), 1);
    // The session goes on to its logout, but changes no user any more.
    EXPECT_EQ(*here.deleteUser(ann, QStringLiteral("BOB")), Change::NotAllowed);
    // ANN's row is gone by now. Setting her offline must still report success, because the logout
    // of a deleted user takes this way.
    EXPECT_TRUE(here.setUserOffline(ann.userId).ok());
    // BOB is now the last administrator, logged in or not.
    const Session bob = as(QStringLiteral("BOB"));
    EXPECT_EQ(*here.deleteUser(bob, QStringLiteral("BOB")), Change::LastAdmin);
    EXPECT_EQ(rows.count(QStringLiteral("users")), 1);
}

// A name as typed, and the character of it that the stored form cannot keep ("" for a name
// that is too long).
struct RefusedName {
    const char* name;
    QString typed;
    QString character;
};

class NameRefused : public UserAccountsTest, public ::testing::WithParamInterface<RefusedName> {};

// A refused name must be stopped before the look-up. The test seeds the row that the merged name
// would find and expects BadName, not a match, from login, adminLogin, addUser and updateUser.
TEST_P(NameRefused, AtAddChangeAndLogin)
{
    const RefusedName& c = GetParam();
    // The refusal is judged on the normalised name, so the character reported is the capital one,
    // whatever was typed.
    const QString name = UserAccounts::normaliseName(c.typed);
    const auto refusal = UserAccounts::nameRefusal(name);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(*refusal, c.character.isEmpty() ? QStringLiteral("A User Name cannot be longer than 20 characters.")
                                              : QStringLiteral("A User Name cannot hold the character \"%1\".\n"
                                                               "User Names are made of the letters, digits and signs "
                                                               "of Western European languages.")
                                                    .arg(c.character));
    // Such a name was stored with "?" for every character the code page lacks, so that a
    // name differing only in those characters found the same row.
    const QString merged = cipher::fromAnsi(cipher::toAnsi(name));
    // "5µ" is "5Μ" in capitals and "5?" once merged, so the seeded row is the one a search for the
    // typed name would hit. The 21 letters A come back unchanged. The row is an administrator's,
    // so that the refusals below come from the name and not from the rights.
    add(merged, QStringLiteral("pw"), true);
    EXPECT_EQ(here.login(name, QStringLiteral("pw"))->result, LoginResult::BadName);
    EXPECT_EQ(*here.adminLogin(name, QStringLiteral("pw")), UserAccounts::AdminCheck::BadName);
    const Session admin = as(merged);
    EXPECT_EQ(*here.addUser(admin, details(name), QStringLiteral("pw")), Change::BadName);
    EXPECT_EQ(*here.updateUser(admin, details(name, true), QStringLiteral("new")), Change::BadName);
    EXPECT_EQ(rows.count(QStringLiteral("users")), 1);
    // Still empty, as seeded: no refused login has claimed the row.
    EXPECT_EQ(column(merged, QStringLiteral("Online")).toString(), QString());
}

// For "βήτα" the first character that cannot be kept is named, as its capital. The emoji takes two
// UTF-16 units in a QString and must be reported whole, not as half a pair. Twenty-one letters is
// one more than the limit of 20.
INSTANTIATE_TEST_SUITE_P(
    Users, NameRefused,
    ::testing::Values(RefusedName{"Greek", QStringLiteral("βήτα"), QStringLiteral("Β")},
                      // Both are in the code page in small letters only.
                      RefusedName{"MicroSignInCapitals", QStringLiteral("5µ"), QStringLiteral("Μ")},
                      RefusedName{"FlorinInCapitals", QStringLiteral("ƒX"), QStringLiteral("Ƒ")},
                      RefusedName{"OutsideTheBasicPlane", QStringLiteral("A😀"), QStringLiteral("😀")},
                      RefusedName{"LongerThanTheColumnKeeps", QString(21, QLatin1Char('A')), QString()}),
    [](const auto& info) { return std::string(info.param.name); });

// Blanks at the ends go, the one inside stays, and "ÿ" becomes "Ÿ", which the code page also
// holds. A name of exactly maxNameLength() is still accepted, so the limit itself is included.
TEST_F(UserAccountsTest, NamesOfTheWholeCodePageAreKept)
{
    const QString name = UserAccounts::normaliseName(QStringLiteral("  søren-ÿ €ÉÇ%'  "));
    ASSERT_EQ(name, QStringLiteral("SØREN-Ÿ €ÉÇ%'"));
    EXPECT_FALSE(UserAccounts::nameRefusal(name).has_value());
    EXPECT_FALSE(UserAccounts::nameRefusal(QString(UserAccounts::maxNameLength(), QLatin1Char('Z'))).has_value());
    ASSERT_EQ(*here.addUser(Session{}, details(name, true), QStringLiteral("pw")), Change::Done);
    EXPECT_EQ(*here.userNames(), QStringList{name});
    EXPECT_EQ(here.login(name, QStringLiteral("pw"))->user.plainName, name);
}

// An empty ComputerName in the row would not keep other computers out, as the case EmptyRecorded
// shows. An empty or blank name given to the constructor is therefore replaced by one that
// identifies the machine, and WS-THERE is then refused.
TEST_F(UserAccountsTest, AWorkstationWithoutANameIsStillRecordedByOne)
{
    add(QStringLiteral("ANN"), QStringLiteral("pw"));
    UserAccounts unnamed(t.db(), QString());
    EXPECT_FALSE(unnamed.computerName().trimmed().isEmpty());
    // The same machine gives the same name every time.
    EXPECT_EQ(UserAccounts(t.db(), QStringLiteral("  ")).computerName(), unnamed.computerName());
    EXPECT_FALSE(UserAccounts::thisComputerName().trimmed().isEmpty());

    ASSERT_EQ(unnamed.login(QStringLiteral("ANN"), QStringLiteral("pw"))->result, LoginResult::LoggedIn);
    EXPECT_EQ(column(QStringLiteral("ANN"), QStringLiteral("ComputerName")).toString(), unnamed.computerName());
    auto other = t.openAnother();
    UserAccounts there(*other, QStringLiteral("WS-THERE"));
    EXPECT_EQ(there.login(QStringLiteral("ANN"), QStringLiteral("pw"))->result, LoginResult::InUse);
}

// A look-up or a duplicate check that ignored letter case would take these two ciphers for the
// same user. The two assertions on the stored texts make sure that the chosen names still form
// such a pair.
TEST_F(UserAccountsTest, NamesWhoseCiphersDifferOnlyInLetterCaseAreTwoUsers)
{
    const QString first = QStringLiteral("AB]");
    const QString second = QStringLiteral("AB}");
    const QString storedFirst = *cipher::encryptWithCSP(first, QString());
    const QString storedSecond = *cipher::encryptWithCSP(second, QString());
    ASSERT_NE(storedFirst, storedSecond);
    ASSERT_EQ(storedFirst.compare(storedSecond, Qt::CaseInsensitive), 0);

    ASSERT_EQ(*here.addUser(Session{}, details(first, true), QStringLiteral("one")), Change::Done);
    ASSERT_EQ(*here.addUser(as(first), details(second, false, 1), QStringLiteral("two")), Change::Done);
    EXPECT_EQ(*here.userNames(), (QStringList{first, second}));
    EXPECT_EQ(here.login(second, QStringLiteral("two"))->user.plainName, second);
    EXPECT_EQ(here.login(first, QStringLiteral("one"))->result, LoginResult::LoggedIn);
    EXPECT_EQ((*here.findUser(second))->toolbarValue, 1);
    // Deletes by the second name only; the check that follows makes sure that the first user was
    // not removed along with it.
    EXPECT_EQ(*here.deleteUser(as(first), second), Change::Done);
    EXPECT_TRUE((*here.findUser(first)).has_value());
}

}  // namespace
