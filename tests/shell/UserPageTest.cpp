/*
 * Drives the User page of the options window through its widgets and checks the messages, the
 * focus, the open windows and the stored rows. The fixture opens frmOptions with BOSS as the
 * session's administrator, or on an empty table with nobody logged in; the tests then type, tick
 * and click. The page has two modes, told apart by addUserTrue: adding a user, or editing one
 * chosen in the list. Replies to questions must be queued in ui before the click that raises them.
 * Other workstations are played by writing to the table while the page is open.
 */
#include "ShellFixture.h"

#include "shell/windows/OptionsWindow.h"
#include "shell/windows/UserPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>

namespace {

class UserPageTest : public ShellTest {
protected:
    // Set by openOptions() and used by the helpers below, so one of the open functions has to run
    // first. After a step that closes the window, the tests ask windows for frmOptions and no
    // longer use this pointer.
    OptionsWindow* options = nullptr;

    // The options window as an administrator opens it, on its User page.
    void openAsAdmin()
    {
        // The user must exist before the window opens: on an empty table the page reports that
        // there are no users and switches to add mode.
        sessionOf(addUser(QStringLiteral("BOSS"), QStringLiteral("pw"), true));
        openOptions();
    }
    void openOptions()
    {
        // The cast gives null if the window did not open or is of another type. The ASSERT leaves
        // only this helper, not the test that called it.
        options = qobject_cast<OptionsWindow*>(windows.open(QStringLiteral("frmOptions")));
        ASSERT_NE(options, nullptr);
        // Buttons count from 1 and pages from 0, so button 5 shows page 4.
        options->ClickToolbar(5);
    }
    // The options window as the start-up opens it on an empty table, nobody logged in.
    void openForFirstUse()
    {
        // openOptions() has already loaded the page once. The flag is then set by hand and button
        // 5 clicked again, because a click runs the page's loader even when the page is already
        // shown, and this time the loader finds the flag set.
        openOptions();
        options->addUserTrue = true;
        options->ClickToolbar(5);
        options->SelectChecks();
    }
    // cbtNewUser switches back and forth between the modes, so this works only from edit mode, in
    // which openAsAdmin() leaves the page. Called in add mode, it would lead back to editing.
    void startAdding()
    {
        click(options, QStringLiteral("cbtNewUser"));
        ASSERT_TRUE(options->addUserTrue);
    }
    // Setting the index from code does not make a QComboBox emit activated, which is kept for a
    // choice by the user, so the signal is sent by hand. findText gives -1 for a name that is not
    // in the list, and the ASSERT stops there.
    void choose(const QString& name)
    {
        auto* list = child<QComboBox>(options, QStringLiteral("usernameCmb"));
        const int i = list->findText(name);
        ASSERT_GE(i, 0) << qPrintable(name);
        list->setCurrentIndex(i);
        emit list->activated(i);
    }
    // The twelve boxes make up the rights value: all of them give 4095, boxes 2 and 6 together 544
    // (512 + 32), and box 11 is worth 1.
    QCheckBox* check(int i) { return child<QCheckBox>(options, QStringLiteral("Check1_%1").arg(i)); }
    // Gives the captions of the ticked boxes in the order of the boxes, so that a test can compare
    // them with a plain list.
    QStringList ticked()
    {
        QStringList out;
        for (int i = 0; i < 12; ++i)
            if (check(i)->isChecked())
                out << check(i)->text();
        return out;
    }
    // Types into the boxes as a user would, so that what they drop or turn to capitals takes
    // effect. The last two values are the password and its confirmation.
    void fillAdd(const QString& name, const QString& initials, const QString& p1, const QString& p2)
    {
        type(options, QStringLiteral("usernameTxt"), name);
        type(options, QStringLiteral("txtInitials"), initials);
        type(options, QStringLiteral("pwdTxt1"), p1);
        type(options, QStringLiteral("pwdTxt2"), p2);
    }
};

// The values typed besides the name, the one message expected, and the object name of the box that
// should have the focus afterwards.
struct AddCase {
    const char* name;
    QString initials, p1, p2;
    QString message;
    QString focus;
};

class AddRefused : public UserPageTest, public ::testing::WithParamInterface<AddCase> {};

TEST_P(AddRefused, ShowsTheFirstFailingCheckAndAddsNothing)
{
    const AddCase& c = GetParam();
    openAsAdmin();
    startAdding();
    // The name is valid and new, so the refusal has to come from the initials or the passwords.
    fillAdd(QStringLiteral("carl"), c.initials, c.p1, c.p2);
    click(options, QStringLiteral("addUserCbt"));
    ASSERT_EQ(ui.messages(), QStringList{c.message});
    EXPECT_EQ(ui.lastMessage()->icon, ui::Icon::Exclamation);
    // focusWidget() of the window gives the child that last took the focus within it, so the check
    // does not need the window to be the active one.
    EXPECT_EQ(options->focusWidget()->objectName(), c.focus);
    // The one row is BOSS, added by openAsAdmin().
    EXPECT_EQ(rows.count(QStringLiteral("users")), 1);
}

// The cases follow the order of the checks. An empty password or confirmation also differs from
// the other entry, so these two cases show that the boxes are tested for being empty before they
// are compared. A mismatch sends the user back to the first password box.
INSTANTIATE_TEST_SUITE_P(
    Users, AddRefused,
    ::testing::Values(AddCase{"NoInitials", "", "pw", "pw", "Initials cannot be empty", "txtInitials"},
                      AddCase{"LongInitials", "abc", "pw", "pw", "Initials cannot be more than 2 characters in length",
                              "txtInitials"},
                      AddCase{"NoPassword", "CJ", "", "pw", "Password cannot be empty", "pwdTxt1"},
                      AddCase{"NoConfirmation", "CJ", "pw", "", "Please confirm password entry", "pwdTxt2"},
                      AddCase{"Mismatch", "CJ", "pw", "px", "Password entries do not match!", "pwdTxt1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UserPageTest, AddStoresTheUserWithTheTickedRights)
{
    openAsAdmin();
    startAdding();
    // Add mode starts with all the rights ticked. Unticking ten boxes leaves 2 and 6, which are
    // stored as 544.
    EXPECT_EQ(ticked().size(), 12);
    for (int i : {0, 1, 3, 4, 5, 7, 8, 9, 10, 11})
        check(i)->setChecked(false);
    child<QCheckBox>(options, QStringLiteral("adminChk"))->setChecked(false);
    // Blanks cannot be typed into the name and the passwords; initials turn to capitals.
    fillAdd(QStringLiteral("carl jones"), QStringLiteral("cj"), QStringLiteral("my pw"), QStringLiteral("my pw"));
    // The name box drops the blank but keeps small letters; the capitals come only when the user
    // is stored, as the search for CARLJONES below shows. The initials turn to capitals in the box
    // itself.
    EXPECT_EQ(child<QLineEdit>(options, QStringLiteral("usernameTxt"))->text(), QStringLiteral("CARLJONES").toLower());
    EXPECT_EQ(child<QLineEdit>(options, QStringLiteral("txtInitials"))->text(), QStringLiteral("CJ"));
    click(options, QStringLiteral("addUserCbt"));

    EXPECT_TRUE(ui.messages().isEmpty()) << qPrintable(ui.messages().join('|'));
    // A successful add closes the options window, so from here on the outcome is read from the
    // table.
    EXPECT_EQ(windows.find(QStringLiteral("frmOptions")), nullptr);
    const auto carl = *UserAccounts(t.db()).findUser(QStringLiteral("CARLJONES"));
    ASSERT_TRUE(carl.has_value());
    EXPECT_EQ(carl->toolbarValue, 544);
    EXPECT_FALSE(carl->admin);
    EXPECT_EQ(carl->initials, QStringLiteral("CJ"));
    // The blank of "my pw" never reached the box, so the password that was stored is "mypw".
    EXPECT_EQ(UserAccounts(t.db()).login(QStringLiteral("CARLJONES"), QStringLiteral("mypw"))->result,
              UserAccounts::LoginResult::LoggedIn);
}

// "boss" becomes "BOSS" before it is compared, and that name is taken by the administrator who
// opened the page. The refusal also empties the name box, so the name has to be typed afresh.
TEST_F(UserPageTest, ANameInOtherLetterCaseIsADuplicate)
{
    openAsAdmin();
    startAdding();
    fillAdd(QStringLiteral("boss"), QStringLiteral("B"), QStringLiteral("x"), QStringLiteral("x"));
    click(options, QStringLiteral("addUserCbt"));
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("This User Name already exists")});
    EXPECT_EQ(ui.lastMessage()->title, QStringLiteral("Invalid entry"));
    EXPECT_TRUE(child<QLineEdit>(options, QStringLiteral("usernameTxt"))->text().isEmpty());
    EXPECT_EQ(rows.count(QStringLiteral("users")), 1);
}

TEST_F(UserPageTest, ChoosingAUserTicksItsRightsAndNeverLoadsThePassword)
{
    // Seeded before the window opens, because the list is filled when the page loads.
    addUser(QStringLiteral("CARL"), QStringLiteral("pw"), false, 544);
    openAsAdmin();
    EXPECT_FALSE(options->addUserTrue);
    EXPECT_EQ(child<QPushButton>(options, QStringLiteral("addUserCbt"))->text(), QStringLiteral("Update"));
    EXPECT_TRUE(child<QPushButton>(options, QStringLiteral("deleteCbt"))->isVisibleTo(options));
    auto* list = child<QComboBox>(options, QStringLiteral("usernameCmb"));
    EXPECT_EQ(list->count(), 2);
    // Loading the list chooses nobody, so Update and Delete have no user to work on until one is
    // picked.
    EXPECT_EQ(list->currentIndex(), -1);
    choose(QStringLiteral("CARL"));
    // 544 is 512 + 32: two bits, two ticked boxes.
    EXPECT_EQ(ticked(), (QStringList{"Sales", "Booking In"}));
    EXPECT_FALSE(child<QCheckBox>(options, QStringLiteral("adminChk"))->isChecked());
    EXPECT_EQ(child<QLineEdit>(options, QStringLiteral("changeIniTxt"))->text(), QStringLiteral("XX"));
    // The password box stays empty when a user is loaded. Leaving it empty on Update then means
    // that the password is to stay as it is.
    EXPECT_TRUE(child<QLineEdit>(options, QStringLiteral("changePwdTxt"))->text().isEmpty());
}

// Goes through three updates in turn: one refused for its initials, one that changes rights and
// initials but no password, and one that changes only the password.
TEST_F(UserPageTest, UpdateChangesRightsAndKeepsAnUntouchedPassword)
{
    const UserRecord carl = addUser(QStringLiteral("CARL"), QStringLiteral("old"), false, 544);
    openAsAdmin();
    choose(QStringLiteral("CARL"));
    type(options, QStringLiteral("changeIniTxt"), QStringLiteral("abc"));
    click(options, QStringLiteral("addUserCbt"));
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("Initials should not be more than 2 characters!")});
    EXPECT_EQ(ui.lastMessage()->title, QStringLiteral("Invalid Entry"));

    type(options, QStringLiteral("changeIniTxt"), QStringLiteral("cx"));
    // Box 11 is worth 1, so the stored value goes from 544 to 545 and the two boxes ticked before
    // keep their bits.
    check(11)->setChecked(true);
    click(options, QStringLiteral("addUserCbt"));
    const auto after = *UserAccounts(t.db()).findUser(carl.id);
    EXPECT_EQ(after->toolbarValue, 545);
    EXPECT_EQ(after->initials, QStringLiteral("CX"));
    EXPECT_EQ(UserAccounts(t.db()).login(QStringLiteral("CARL"), QStringLiteral("old"))->result,
              UserAccounts::LoginResult::LoggedIn);
    // The page is emptied and the list reloaded without a choice.
    EXPECT_TRUE(ticked().isEmpty());
    EXPECT_EQ(child<QComboBox>(options, QStringLiteral("usernameCmb"))->currentIndex(), -1);

    // The update has cleared the choice, so CARL must be picked again; without a choice, the click
    // on Update would do nothing.
    choose(QStringLiteral("CARL"));
    // Unlike the password boxes for a new user, this one keeps blanks: the login below needs "new
    // one" with its blank.
    type(options, QStringLiteral("changePwdTxt"), QStringLiteral("new one"));
    click(options, QStringLiteral("addUserCbt"));
    EXPECT_EQ(UserAccounts(t.db()).login(QStringLiteral("CARL"), QStringLiteral("new one"))->result,
              UserAccounts::LoginResult::LoggedIn);
}

TEST_F(UserPageTest, UpdateWithNoUserChosenDoesNothing)
{
    openAsAdmin();
    // Fills the name box of add mode with an existing user. Update goes by the choice in the list
    // and not by this box, so nothing happens and no message appears.
    child<QLineEdit>(options, QStringLiteral("usernameTxt"))->setText(QStringLiteral("BOSS"));
    click(options, QStringLiteral("addUserCbt"));
    EXPECT_TRUE(ui.asked.isEmpty());
}

// CARL can be deleted once the question is confirmed. BOSS is then the only user and the last
// administrator, so the page refuses both to delete him and to take his flag away.
TEST_F(UserPageTest, DeleteAsksFirstAndKeepsTheLastAdministrator)
{
    addUser(QStringLiteral("CARL"), QStringLiteral("pw"));
    openAsAdmin();
    choose(QStringLiteral("CARL"));
    click(options, QStringLiteral("deleteCbt"));  // cancelled
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("Are you sure you wish to delete user CARL?")});
    EXPECT_EQ(rows.count(QStringLiteral("users")), 2);

    // The reply must be queued before the click, since the question comes up while the click is
    // handled. Without a queued reply the question counts as cancelled, as in the step before.
    ui.answer(ui::Answer::Ok);
    click(options, QStringLiteral("deleteCbt"));
    EXPECT_EQ(rows.count(QStringLiteral("users")), 1);
    EXPECT_EQ(child<QComboBox>(options, QStringLiteral("usernameCmb"))->count(), 1);

    ui.clear();
    choose(QStringLiteral("BOSS"));
    ui.answer(ui::Answer::Ok);
    click(options, QStringLiteral("deleteCbt"));
    // The question comes first and the refusal after it, so only the last message is compared. The
    // rule is applied after the user has confirmed.
    EXPECT_EQ(ui.messages().last(), QStringLiteral("The last user with Admin access rights cannot be deleted."));
    EXPECT_EQ(rows.count(QStringLiteral("users")), 1);

    ui.clear();
    choose(QStringLiteral("BOSS"));
    child<QCheckBox>(options, QStringLiteral("adminChk"))->setChecked(false);
    click(options, QStringLiteral("addUserCbt"));
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("The last user with Admin access rights must keep them.")});
    EXPECT_TRUE((*UserAccounts(t.db()).findUser(QStringLiteral("BOSS")))->admin);
}

// The caption of cbtNewUser names the mode it leads to, not the present one: "New" while editing,
// "Edit" while adding.
TEST_F(UserPageTest, NewAndEditSwitchTheModes)
{
    openAsAdmin();
    auto* newEdit = child<QPushButton>(options, QStringLiteral("cbtNewUser"));
    EXPECT_EQ(newEdit->text(), QStringLiteral("New"));
    click(options, QStringLiteral("cbtNewUser"));
    EXPECT_EQ(newEdit->text(), QStringLiteral("Edit"));
    // isVisibleTo(options) asks whether the box would show if the window did, so the result does
    // not depend on the window being on the screen.
    EXPECT_TRUE(child<QGroupBox>(options, QStringLiteral("addFra"))->isVisibleTo(options));
    EXPECT_FALSE(child<QGroupBox>(options, QStringLiteral("editFra"))->isVisibleTo(options));
    EXPECT_FALSE(child<QPushButton>(options, QStringLiteral("deleteCbt"))->isVisibleTo(options));
    EXPECT_EQ(child<QPushButton>(options, QStringLiteral("addUserCbt"))->text(), QStringLiteral("Add"));
    click(options, QStringLiteral("cbtNewUser"));
    EXPECT_FALSE(options->addUserTrue);
    EXPECT_TRUE(child<QGroupBox>(options, QStringLiteral("editFra"))->isVisibleTo(options));
}

// Goes through the first use by hand, in the same steps as openForFirstUse(). The add stores ANN,
// closes the options and opens the login, since nobody is logged in yet.
TEST_F(UserPageTest, TheFirstUserClosesTheOptionsAndOpensTheLogin)
{
    openOptions();  // nobody logged in, no user yet: the first use
    options->addUserTrue = true;
    options->ClickToolbar(5);
    options->SelectChecks();
    fillAdd(QStringLiteral("ann"), QStringLiteral("a"), QStringLiteral("pw"), QStringLiteral("pw"));
    click(options, QStringLiteral("addUserCbt"));
    EXPECT_EQ(windows.find(QStringLiteral("frmOptions")), nullptr);
    EXPECT_NE(windows.find(QStringLiteral("frmLogin")), nullptr);
    const auto ann = *UserAccounts(t.db()).findUser(QStringLiteral("ANN"));
    // No box was touched, so the first user gets all twelve rights, 4095, together with the
    // administrator flag.
    EXPECT_EQ(ann->toolbarValue, 4095);
    EXPECT_TRUE(ann->admin);
}

TEST_F(UserPageTest, AFirstUserAddedElsewhereMeanwhileRefusesTheAdd)
{
    openOptions();
    options->addUserTrue = true;
    options->ClickToolbar(5);
    addUser(QStringLiteral("BOB"), QStringLiteral("pw"), true);  // another workstation was quicker
    fillAdd(QStringLiteral("ann"), QStringLiteral("A"), QStringLiteral("pw"), QStringLiteral("pw"));
    click(options, QStringLiteral("addUserCbt"));
    // Opening the page on the empty table has already shown a message of its own, so only the last
    // one is compared.
    EXPECT_EQ(ui.messages().last(), QStringLiteral("Users have been added on another workstation in the meantime.\nPlease log in."));
    EXPECT_EQ(rows.count(QStringLiteral("users")), 1);
    // The add is refused, yet the login opens, because there is now a user to log in as.
    EXPECT_NE(windows.find(QStringLiteral("frmLogin")), nullptr);
}

// Here the page itself switches to add mode when it finds no users; the test does not set
// addUserTrue. The administrator box comes up ticked.
TEST_F(UserPageTest, AnEmptyUserListSwitchesToAddMode)
{
    openOptions();
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("There are no Users in the Database\nCreate a new user or contact Brackwell support")});
    EXPECT_EQ(ui.lastMessage()->icon, ui::Icon::Critical);
    EXPECT_TRUE(options->addUserTrue);
    EXPECT_TRUE(child<QCheckBox>(options, QStringLiteral("adminChk"))->isChecked());
}

TEST_F(UserPageTest, ThePageSwitcherIgnoresNumbersOutsideItsButtons)
{
    openAsAdmin();
    int loads = 0;
    // Replaces the loader of page 1, which button 2 shows, with a counter. Two clicks give two
    // loads, so a click on the page already shown loads it again.
    options->setPageLoader(1, [&] { ++loads; });
    options->ClickToolbar(2);
    options->ClickToolbar(2);
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(options->currentPage(), 1);
    // The numbers 0 and 8 lie just outside the buttons 1 to 7. They must leave the current page as
    // it is.
    options->ClickToolbar(0);
    options->ClickToolbar(8);
    EXPECT_EQ(options->currentPage(), 1);
    EXPECT_FALSE(options->findChild<QAction*>(QStringLiteral("Toolbar1_6"))->isVisible());
    EXPECT_FALSE(options->findChild<QAction*>(QStringLiteral("Toolbar1_7"))->isEnabled());
    click(options, QStringLiteral("cbtCancel_2"));
    EXPECT_EQ(windows.find(QStringLiteral("frmOptions")), nullptr);
}

// While nobody is logged in, the page offers adding and nothing else: the mode switch and the
// administrator box are disabled, with the latter left ticked.
TEST_F(UserPageTest, TheFirstUsePageOnlyAddsAnAdministrator)
{
    openForFirstUse();
    addUser(QStringLiteral("BOB"), QStringLiteral("pw"));  // added on another workstation meanwhile
    // Existing users can be neither listed nor changed from here, and the first user manages the rest.
    auto* newEdit = child<QPushButton>(options, QStringLiteral("cbtNewUser"));
    auto* admin = child<QCheckBox>(options, QStringLiteral("adminChk"));
    EXPECT_FALSE(newEdit->isEnabled());
    EXPECT_TRUE(admin->isChecked());
    EXPECT_FALSE(admin->isEnabled());
    // A click on the disabled button must change nothing, so add mode stays on and the edit frame
    // stays hidden.
    click(options, QStringLiteral("cbtNewUser"));
    EXPECT_TRUE(options->addUserTrue);
    EXPECT_FALSE(child<QGroupBox>(options, QStringLiteral("editFra"))->isVisibleTo(options));
    // BOB is in the table by now, but the list stays empty, so his name is not shown to somebody
    // who has not logged in.
    EXPECT_EQ(child<QComboBox>(options, QStringLiteral("usernameCmb"))->count(), 0);
}

// The options window was opened with nobody logged in, so a login has to close it. Left open, it
// would stay in front of BOB, who is no administrator.
TEST_F(UserPageTest, ALoginClosesTheFirstUseOptionsWindow)
{
    openForFirstUse();
    addUser(QStringLiteral("BOB"), QStringLiteral("pw"));  // not an administrator, added elsewhere
    loginAs(QStringLiteral("BOB"), QStringLiteral("pw"));
    ASSERT_EQ(ctx.session.currentUser, QStringLiteral("BOB"));
    EXPECT_FALSE(windows.isLoaded(QStringLiteral("frmOptions")));
    EXPECT_FALSE(windows.isLoaded(QStringLiteral("frmLogin")));
}

struct BadChoice {
    const char* name;
    // Makes the look-up of DAVE fail after the list was loaded.
    const char* sql;
    // Only the start is compared: an error message goes on with details that the test does not
    // fix.
    QString messageStart;
};

class ChoosingFails : public UserPageTest, public ::testing::WithParamInterface<BadChoice> {};

// CARL is chosen first, with all twelve boxes and the flag set, so that anything left over from
// him would show. The failed choice of DAVE must then clear the boxes, the flag, the initials and
// the choice in the list.
TEST_P(ChoosingFails, LeavesNothingOfThePreviousUserAndNoChoice)
{
    const BadChoice& c = GetParam();
    addUser(QStringLiteral("CARL"), QStringLiteral("pw"), true, 4095);
    const UserRecord dave = addUser(QStringLiteral("DAVE"), QStringLiteral("pw"), false, 1);
    openAsAdmin();
    choose(QStringLiteral("CARL"));
    ASSERT_EQ(ticked().size(), 12);
    // Has to come after the page is open, so that DAVE is still offered in the list although his
    // look-up now fails.
    ASSERT_TRUE(t->execRaw(QString::fromLatin1(c.sql).arg(dave.id)).ok());

    choose(QStringLiteral("DAVE"));
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages()[0].startsWith(c.messageStart)) << qPrintable(ui.messages()[0]);
    EXPECT_TRUE(ticked().isEmpty());
    EXPECT_FALSE(child<QCheckBox>(options, QStringLiteral("adminChk"))->isChecked());
    EXPECT_TRUE(child<QLineEdit>(options, QStringLiteral("changeIniTxt"))->text().isEmpty());
    EXPECT_EQ(child<QComboBox>(options, QStringLiteral("usernameCmb"))->currentIndex(), -1);
    // With no user chosen, Update has nothing to write.
    click(options, QStringLiteral("addUserCbt"));
    // Still the one message from the failed choice: Update stayed silent.
    EXPECT_EQ(ui.messages().size(), 1);
}

// In the first case %1 is the id of the row to delete. In the second it only makes up a new column
// name: with ComputerName renamed, reading a user's record gives a database error instead of an
// empty answer.
INSTANTIATE_TEST_SUITE_P(
    Users, ChoosingFails,
    ::testing::Values(BadChoice{"DeletedMeanwhile", "DELETE FROM users WHERE id = %1", "User does not exist!"},
                      BadChoice{"LookUpError", "ALTER TABLE users RENAME COLUMN ComputerName TO Computer_%1",
                                "Error in frmOptions.usernameCmb"}),
    [](const auto& info) { return std::string(info.param.name); });

struct UpdateCase {
    const char* name;
    QString initials;
    QString message;
    QString title;
};

class UpdateRefused : public UserPageTest, public ::testing::WithParamInterface<UpdateCase> {};

// The refusal must come before anything is written. Box 0 is ticked as well, so a partly done
// update would show as a changed rights value.
TEST_P(UpdateRefused, KeepsTheStoredUser)
{
    const UpdateCase& c = GetParam();
    const UserRecord carl = addUser(QStringLiteral("CARL"), QStringLiteral("pw"), false, 544);
    openAsAdmin();
    choose(QStringLiteral("CARL"));
    // Choosing CARL has loaded his initials "XX"; the box is cleared so that the case without
    // initials really starts from an empty one.
    child<QLineEdit>(options, QStringLiteral("changeIniTxt"))->clear();
    type(options, QStringLiteral("changeIniTxt"), c.initials);
    check(0)->setChecked(true);
    click(options, QStringLiteral("addUserCbt"));
    ASSERT_EQ(ui.messages(), QStringList{c.message});
    EXPECT_EQ(ui.lastMessage()->title, c.title);
    EXPECT_EQ(options->focusWidget()->objectName(), QStringLiteral("changeIniTxt"));
    const auto after = *UserAccounts(t.db()).findUser(carl.id);
    EXPECT_EQ(after->initials, QStringLiteral("XX"));
    EXPECT_EQ(after->toolbarValue, 544);
}

INSTANTIATE_TEST_SUITE_P(
    Users, UpdateRefused,
    ::testing::Values(UpdateCase{"NoInitials", "", "Initials cannot be empty", "Orvanta"},
                      UpdateCase{"LongInitials", "abc", "Initials should not be more than 2 characters!", "Invalid Entry"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UserPageTest, TheLoggedInUserCanBeDeleted)
{
    // A second administrator is needed: without ANN, BOSS would be the last one and could not be
    // deleted.
    addUser(QStringLiteral("ANN"), QStringLiteral("pw"), true);
    openAsAdmin();
    choose(QStringLiteral("BOSS"));
    ui.answer(ui::Answer::Ok);
    click(options, QStringLiteral("deleteCbt"));
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("Are you sure you wish to delete user BOSS?")});
    EXPECT_EQ(rows.count(QStringLiteral("users")), 1);
    EXPECT_EQ(child<QComboBox>(options, QStringLiteral("usernameCmb"))->count(), 1);
    // The session goes on until its logout.
    EXPECT_EQ(ctx.session.currentUser, QStringLiteral("BOSS"));
    // The menu must still offer the logout, although the row behind the session is gone.
    EXPECT_TRUE(action(QStringLiteral("fileLogout"))->isEnabled());
}

struct NameCase {
    const char* name;
    QString typed;
    QString character;  // the one the stored form cannot keep
};

class NameRefusedOnAdd : public UserPageTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NameRefusedOnAdd, SaysWhichCharacterAndAddsNothing)
{
    const NameCase& c = GetParam();
    openAsAdmin();
    startAdding();
    // Initials and passwords are valid, so the message can come only from the name.
    fillAdd(c.typed, QStringLiteral("AB"), QStringLiteral("pw"), QStringLiteral("pw"));
    click(options, QStringLiteral("addUserCbt"));
    ASSERT_EQ(ui.messages(), QStringList{QStringLiteral("A User Name cannot hold the character \"%1\".\n"
                                                        "User Names are made of the letters, digits and signs of "
                                                        "Western European languages.")
                                             .arg(c.character)});
    EXPECT_EQ(ui.lastMessage()->title, QStringLiteral("Invalid Entry"));
    EXPECT_EQ(ui.lastMessage()->icon, ui::Icon::Exclamation);
    EXPECT_EQ(options->focusWidget()->objectName(), QStringLiteral("usernameTxt"));
    EXPECT_EQ(rows.count(QStringLiteral("users")), 1);
    // Unlike a successful add, a refused one leaves the window open so that the name can be
    // corrected.
    EXPECT_NE(windows.find(QStringLiteral("frmOptions")), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Users, NameRefusedOnAdd,
                         ::testing::Values(NameCase{"Greek", QStringLiteral("alpha\u0391"), QStringLiteral("\u0391")},
                                           NameCase{"MicroSign", QStringLiteral("\u00b5g"), QStringLiteral("\u039c")}),
                         [](const auto& info) { return std::string(info.param.name); });

// The box itself stops at the limit: of 30 letters typed, 20 remain, so the message about names
// that are too long is not needed here.
TEST_F(UserPageTest, TheNameBoxTakesNoMoreThanTheTableKeeps)
{
    openAsAdmin();
    startAdding();
    type(options, QStringLiteral("usernameTxt"), QString(30, QLatin1Char('k')));
    EXPECT_EQ(child<QLineEdit>(options, QStringLiteral("usernameTxt"))->text().size(), 20);
}

// The session was opened with the flag and still carries it; only the row has changed. Both Update
// and Delete must go by the row, or a page left open would keep its rights.
TEST_F(UserPageTest, AnAdministratorDemotedMeanwhileChangesNobody)
{
    addUser(QStringLiteral("ANN"), QStringLiteral("pw"), true);
    const UserRecord carl = addUser(QStringLiteral("CARL"), QStringLiteral("pw"), false, 544);
    openAsAdmin();
    // Another administrator takes BOSS's rights away while the page is open.
    ASSERT_TRUE(t->selectRaw(QStringLiteral("UPDATE users SET admin = 'FALSE' WHERE id = ?"), {ctx.session.userId}).ok());
    choose(QStringLiteral("CARL"));
    // Would change CARL's rights value if the update went through; the stored 544 shows that it
    // did not.
    check(0)->setChecked(true);
    click(options, QStringLiteral("addUserCbt"));
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("Only a user with Admin access rights can change users.")});
    EXPECT_EQ((*UserAccounts(t.db()).findUser(carl.id))->toolbarValue, 544);
    ui.clear();
    ui.answer(ui::Answer::Ok);
    click(options, QStringLiteral("deleteCbt"));
    // Searches all the messages, because the question before the deletion may be among them. The
    // three rows left are BOSS, ANN and CARL.
    EXPECT_TRUE(ui.saw(QStringLiteral("Only a user with Admin access rights can change users.")));
    EXPECT_EQ(rows.count(QStringLiteral("users")), 3);
}

}  // namespace
