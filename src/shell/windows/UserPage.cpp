/*
 * Adds, changes and deletes the program's users. The page works in one of two modes, and the flag
 * for it, addUserTrue, lives in the options window: ShowUserPage turns the flag into visible
 * frames and button texts, newOrEdit flips it, and addOrUpdate reads it to pick the action. The
 * rights boxes and the administrator box serve both modes. Reads and writes go through
 * UserAccounts, whose results carry either an error or an outcome. A successful add unloads the
 * options window, while a change or deletion clears the fields and reloads the list.
 */
#include "shell/windows/UserPage.h"

#include "shell/windows/ShellWindows.h"
#include "ui/Navigator.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/UiServices.h"
#include "ui/WindowHelpers.h"
#include "ui/WindowRegistry.h"
#include "shell/windows/OptionsWindow.h"
#include "shell/rules/Rights.h"
#include "shell/rules/ShellText.h"
#include "shell/rules/UserAccounts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {

QLineEdit* box(QWidget* parent, const char* name, bool password = false, int maxLength = 0, bool noBlanks = false)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    if (password)
        e->setEchoMode(QLineEdit::Password);
    // Zero leaves Qt's own default limit in place.
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    // The pattern turns away the space character alone, so tabs and other white space still match.
    // The box owns its validator.
    if (noBlanks)
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^ ]*")), e));
    return e;
}

// Initials are kept in capitals, the caret after the last character.
void upperCaseAsTyped(QLineEdit* e)
{
    // textChanged also fires for text set by code, so initials loaded by chooseUser are raised
    // too. Typing "ab" calls setText("AB"), which fires the signal again; that inner call finds
    // nothing to change, and so the recursion ends.
    QObject::connect(e, &QLineEdit::textChanged, e, [e](const QString& t) {
        const QString upper = t.toUpper();
        if (upper != t) {
            e->setText(upper);
            caretToEnd(e);
        }
    });
}

}  // namespace

// Builds both frames in one column and leaves the page in its editing look with an empty list. No
// user is read here; the names arrive when ShowUserPage runs.
UserPage::UserPage(AppContext& ctx, OptionsWindow& options, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_options(options)
{
    m_addFra = new QGroupBox(QStringLiteral("Login Details"), this);
    m_addFra->setObjectName(QStringLiteral("addFra"));
    m_userName = box(m_addFra, "usernameTxt", false, UserAccounts::maxNameLength(), true);
    m_initials = box(m_addFra, "txtInitials");
    m_pwd1 = box(m_addFra, "pwdTxt1", true, 20, true);
    m_pwd2 = box(m_addFra, "pwdTxt2", true, 20, true);
    auto* addForm = new QFormLayout(m_addFra);
    addForm->addRow(QStringLiteral("User Name"), m_userName);
    addForm->addRow(QStringLiteral("Initials"), m_initials);
    addForm->addRow(QStringLiteral("Password"), m_pwd1);
    addForm->addRow(QStringLiteral("Confirm Password"), m_pwd2);

    m_editFra = new QGroupBox(QStringLiteral("Login Details"), this);
    m_editFra->setObjectName(QStringLiteral("editFra"));
    m_userList = new QComboBox(m_editFra);
    m_userList->setObjectName(QStringLiteral("usernameCmb"));
    m_changePwd = box(m_editFra, "changePwdTxt", true);
    // An empty box means the password stays as it is: updateUser then passes no new password.
    m_changePwd->setPlaceholderText(QStringLiteral("(unchanged)"));
    m_changeIni = box(m_editFra, "changeIniTxt");
    auto* editForm = new QFormLayout(m_editFra);
    editForm->addRow(QStringLiteral("User Name"), m_userList);
    editForm->addRow(QStringLiteral("Password"), m_changePwd);
    editForm->addRow(QStringLiteral("Initials"), m_changeIni);
    upperCaseAsTyped(m_initials);
    upperCaseAsTyped(m_changeIni);

    auto* rightsFra = new QGroupBox(QStringLiteral("Menu Tab Permissions"), this);
    rightsFra->setObjectName(QStringLiteral("fraPermissions"));
    auto* rightsGrid = new QGridLayout(rightsFra);
    const auto& defs = rights::all();
    for (int i = 0; i < defs.size(); ++i) {
        auto* c = new QCheckBox(defs[i].caption, rightsFra);
        c->setObjectName(QStringLiteral("Check1_%1").arg(i));
        // The box carries its right's bit, so rightsValue and chooseUser can work from the boxes
        // alone, without the table of rights or its order.
        c->setProperty("Tag", int(defs[i].bit));
        c->setChecked(true);
        // Fills column by column, six boxes to each: box 7 lands in row 1 of column 1, counted
        // from zero.
        rightsGrid->addWidget(c, i % 6, i / 6);
        m_checks << c;
    }
    m_admin = new QCheckBox(QStringLiteral("Admin access rights"), this);
    m_admin->setObjectName(QStringLiteral("adminChk"));

    m_newUser = new QPushButton(QStringLiteral("New"), this);
    m_newUser->setObjectName(QStringLiteral("cbtNewUser"));
    m_addUser = new QPushButton(QStringLiteral("Update"), this);
    m_addUser->setObjectName(QStringLiteral("addUserCbt"));
    m_delete = new QPushButton(QStringLiteral("Delete"), this);
    m_delete->setObjectName(QStringLiteral("deleteCbt"));
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("cbtCancel_2"));

    auto* left = new QVBoxLayout;
    left->addWidget(m_addFra);
    left->addWidget(m_editFra);
    left->addWidget(m_admin);
    left->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(left, 3);
    top->addWidget(rightsFra, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_newUser);
    buttons->addStretch();
    buttons->addWidget(m_addUser);
    buttons->addWidget(m_delete);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addLayout(top);
    layout->addLayout(buttons);

    connect(m_newUser, &QPushButton::clicked, this, &UserPage::newOrEdit);
    connect(m_addUser, &QPushButton::clicked, this, &UserPage::addOrUpdate);
    connect(m_delete, &QPushButton::clicked, this, &UserPage::deleteUser);
    // activated fires only when the user picks an entry, so refilling the list or resetting its
    // index in code starts no look-up.
    connect(m_userList, &QComboBox::activated, this, [this](int i) { chooseUser(m_userList->itemText(i)); });

    m_addFra->hide();
    m_addFra->setEnabled(false);
}

// Brings the page in line with addUserTrue, so the flag must be set before this is called. Entries
// in the text boxes are left alone; callers that change mode clear them first.
void UserPage::ShowUserPage()
{
    UpdatesSuspender lock(this);
    const bool adding = m_options.addUserTrue;
    // With nobody logged in the page only creates the first user, who is an administrator; it
    // cannot be switched to changing the users that exist.
    const bool loggedIn = m_ctx.session.loggedIn();
    m_newUser->setEnabled(loggedIn);
    m_admin->setEnabled(loggedIn);
    // The box is disabled just above, so the tick cannot be taken away again.
    if (!loggedIn)
        m_admin->setChecked(true);
    m_addFra->setVisible(adding);
    m_addFra->setEnabled(adding);
    m_editFra->setVisible(!adding);
    m_editFra->setEnabled(!adding);
    m_addUser->setText(adding ? QStringLiteral("Add") : QStringLiteral("Update"));
    m_newUser->setText(adding ? QStringLiteral("Edit") : QStringLiteral("New"));
    m_delete->setVisible(!adding);
    // With no users in the table, this call sets the flag and comes back into ShowUserPage once;
    // in add mode the list is not loaded, so it goes no deeper.
    if (!adding)
        loadUserList();
}

void UserPage::SelectChecks()
{
    for (QCheckBox* c : m_checks)
        c->setChecked(true);
    m_admin->setChecked(true);
}

void UserPage::clearChecks()
{
    for (QCheckBox* c : m_checks)
        c->setChecked(false);
    m_admin->setChecked(false);
}

// Empties the list before reading, so after a failed read no name is selected, and updateUser and
// deleteUser return at once.
void UserPage::loadUserList()
{
    m_userList->clear();
    const auto names = UserAccounts(*m_ctx.db).userNames();
    if (!names) {
        reportError(kOptionsName, QStringLiteral("LoadUserList"), names.error(), this);
        return;
    }
    if (names->isEmpty()) {
        ui::message(this, QStringLiteral("There are no Users in the Database\nCreate a new user or contact Brackwell support"),
                    ui::Buttons::Ok, ui::Icon::Critical);
        // Without any user there is nothing to edit, so the page goes over to add mode with the
        // administrator box ticked.
        m_options.addUserTrue = true;
        m_admin->setChecked(true);
        ShowUserPage();
        return;
    }
    m_userList->addItems(*names);
    // A combo box selects the first item added to it when it was empty. Left so, Update and Delete
    // would act on a user whose details were never loaded into the fields.
    m_userList->setCurrentIndex(-1);
}

// Switches between adding and editing, and clears initials and passwords of the mode being left so
// that they do not reappear later.
void UserPage::newOrEdit()
{
    if (!m_ctx.session.loggedIn())
        return;
    if (!m_options.addUserTrue) {
        m_options.addUserTrue = true;
        m_changeIni->clear();
        m_changePwd->clear();
    } else {
        m_options.addUserTrue = false;
        m_initials->clear();
        m_pwd1->clear();
        m_pwd2->clear();
    }
    // Either mode starts with every box ticked; when editing, chooseUser replaces the ticks with
    // the user's own.
    SelectChecks();
    ShowUserPage();
}

void UserPage::chooseUser(const QString& name)
{
    if (name.isEmpty())
        return;
    ui::BusyCursor busy;
    UpdatesSuspender lock(this);
    // Nothing of the user chosen before stays on the page, whatever the look-up gives.
    clearChecks();
    m_changeIni->clear();
    m_changePwd->clear();
    const auto found = UserAccounts(*m_ctx.db).findUser(name);
    if (!found) {
        // The fields are blank by now, so the name is deselected as well: with no current name,
        // Update cannot write those blanks to the user.
        m_userList->setCurrentIndex(-1);
        reportError(kOptionsName, QStringLiteral("usernameCmb"), found.error(), this);
        return;
    }
    // The look-up itself worked but found nobody by that name, for instance because the user was
    // deleted after the list was filled.
    if (!found->has_value()) {
        m_userList->setCurrentIndex(-1);
        ui::message(this, shelltext::userDoesNotExist());
        return;
    }
    const UserRecord& u = **found;
    m_admin->setChecked(u.admin);
    m_changeIni->setText(u.initials);
    // A box is ticked when its bit is among the rights held: with held at 5, a Tag of 4 gives 5 &
    // 4 = 4 and a tick, a Tag of 2 gives 0 and none.
    const int held = rights::decode(u.toolbarValue).held;
    for (QCheckBox* c : m_checks)
        c->setChecked((held & c->property("Tag").toInt()) != 0);
}

// Adds up the bits of the ticked boxes: Tags 1 and 4 give 5. The sum equals a bitwise OR only
// while no two boxes share a bit. The administrator box is not part of it and travels separately.
int UserPage::rightsValue() const
{
    int value = 0;
    for (QCheckBox* c : m_checks)
        if (c->isChecked())
            value += c->property("Tag").toInt();
    return value;
}

// Shows the message first, then puts the focus in the faulty box with its text selected, so that
// typing replaces it. It returns void so that callers can write it in their return statement.
void UserPage::invalid(const QString& text, QLineEdit* focus, const QString& title)
{
    ui::message(this, text, ui::Buttons::Ok, ui::Icon::Exclamation, title);
    focus->setFocus();
    focus->selectAll();
}

void UserPage::addOrUpdate()
{
    if (m_options.addUserTrue)
        addUser();
    else
        updateUser();
}

// Checks the entries from top to bottom and stops at the first one refused, before the database is
// touched.
void UserPage::addUser()
{
    const QString name = UserAccounts::normaliseName(m_userName->text());
    // Puts the normalised name back, so the page shows exactly the name that is checked and passed
    // on.
    m_userName->setText(name);
    if (name.isEmpty())
        return;
    if (const auto refusal = UserAccounts::nameRefusal(name))
        return invalid(*refusal, m_userName, QStringLiteral("Invalid Entry"));
    if (m_initials->text().isEmpty())
        return invalid(shelltext::initialsCannotBeEmpty(), m_initials);
    if (m_initials->text().size() > 2)
        return invalid(QStringLiteral("Initials cannot be more than 2 characters in length"), m_initials);
    if (m_pwd1->text().isEmpty())
        return invalid(shelltext::passwordCannotBeEmpty(), m_pwd1);
    if (m_pwd2->text().isEmpty())
        return invalid(QStringLiteral("Please confirm password entry"), m_pwd2);
    if (m_pwd2->text() != m_pwd1->text())
        return invalid(QStringLiteral("Password entries do not match!"), m_pwd1);

    // With nobody logged in this is the first use of an empty database: the add is refused
    // when another workstation added users in the meantime.
    ui::BusyCursor busy;
    const auto r = UserAccounts(*m_ctx.db)
                       .addUser(m_ctx.session, UserDetails{name, m_initials->text(), rightsValue(), m_admin->isChecked()},
                                m_pwd1->text());
    // An error here means the add could not be carried out; refusals by rule arrive as a Change
    // value and are handled below.
    if (!r) {
        reportError(kOptionsName, QStringLiteral("addUserCbt"), r.error(), this);
        return;
    }
    switch (*r) {
    case UserAccounts::Change::Exists:
        ui::message(this, QStringLiteral("This User Name already exists"), ui::Buttons::Ok, ui::Icon::Exclamation,
                    QStringLiteral("Invalid entry"));
        // Only the name is cleared; the initials, passwords and rights stay for another try.
        m_userName->clear();
        return;
    case UserAccounts::Change::NotAllowed:
        ui::message(this, shelltext::usersForAdminsOnly(), ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    case UserAccounts::Change::UsersExist:
        ui::message(this, shelltext::firstUserTaken(), ui::Buttons::Ok, ui::Icon::Exclamation);
        // Leaves the switch instead of returning: the window closes and, as nobody is logged in,
        // the login opens, where one of the existing users can be used.
        break;
    case UserAccounts::Change::BadName:
        return invalid(UserAccounts::nameRefusal(name).value_or(QString()), m_userName, QStringLiteral("Invalid Entry"));
    default:
        break;
    }
    // Unloading the options window can destroy this page with it, so the context is reached
    // through a local reference and no member is used afterwards.
    AppContext& ctx = m_ctx;
    ctx.windows->unload(&m_options);
    // After the first user is added nobody is logged in yet, so the way on is the login.
    if (!ctx.session.loggedIn())
        ctx.navigator->openLogin();
}

// Writes the fields to the user selected in the list. The name serves as the key and cannot be
// changed here.
void UserPage::updateUser()
{
    const QString name = m_userList->currentText();
    if (name.isEmpty())
        return;
    if (m_changeIni->text().isEmpty())
        return invalid(shelltext::initialsCannotBeEmpty(), m_changeIni);
    if (m_changeIni->text().size() >= 3)
        return invalid(QStringLiteral("Initials should not be more than 2 characters!"), m_changeIni,
                       QStringLiteral("Invalid Entry"));
    // Stays without a value when the box is empty, which keeps "no change" apart from a password
    // that was typed.
    std::optional<QString> newPassword;
    if (!m_changePwd->text().isEmpty())
        newPassword = m_changePwd->text();
    ui::BusyCursor busy;
    const auto r = UserAccounts(*m_ctx.db)
                       .updateUser(m_ctx.session,
                                   UserDetails{name, m_changeIni->text(), rightsValue(), m_admin->isChecked()},
                                   newPassword);
    if (!r) {
        reportError(kOptionsName, QStringLiteral("addUserCbt"), r.error(), this);
        return;
    }
    // The refusals up to BadName return early and keep the entries on the page, so they can be
    // corrected and sent again.
    if (*r == UserAccounts::Change::NotAllowed) {
        ui::message(this, shelltext::usersForAdminsOnly(), ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    if (*r == UserAccounts::Change::LastAdmin) {
        ui::message(this, shelltext::lastAdminKeep(), ui::Buttons::Ok, ui::Icon::Exclamation, QStringLiteral("Invalid Entry"));
        return;
    }
    if (*r == UserAccounts::Change::BadName) {
        ui::message(this, UserAccounts::nameRefusal(name).value_or(QString()), ui::Buttons::Ok, ui::Icon::Exclamation,
                    QStringLiteral("Invalid Entry"));
        return;
    }
    // No return here: the reset below reloads the list, which drops the name that no longer
    // exists.
    if (*r == UserAccounts::Change::NoSuchUser)
        ui::message(this, shelltext::userDoesNotExist());
    m_changePwd->clear();
    m_changeIni->clear();
    clearChecks();
    loadUserList();
}

void UserPage::deleteUser()
{
    const QString name = m_userList->currentText();
    if (name.isEmpty())
        return;
    // Any answer other than Ok leaves the user untouched.
    if (ui::message(this, QStringLiteral("Are you sure you wish to delete user ") + name + QLatin1Char('?'),
                    ui::Buttons::OkCancel, ui::Icon::Question)
        != ui::Answer::Ok)
        return;
    const auto r = UserAccounts(*m_ctx.db).deleteUser(m_ctx.session, name);
    if (!r) {
        reportError(kOptionsName, QStringLiteral("deleteCbt"), r.error(), this);
        return;
    }
    if (*r == UserAccounts::Change::NotAllowed) {
        ui::message(this, shelltext::usersForAdminsOnly(), ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    if (*r == UserAccounts::Change::LastAdmin) {
        ui::message(this, shelltext::lastAdminDelete(), ui::Buttons::Ok, ui::Icon::Exclamation,
                    QStringLiteral("Invalid Entry"));
        return;
    }
    // The fields still show the deleted user, so they are emptied before the list is read again.
    // Should no users be left, loadUserList switches the page to add mode.
    clearChecks();
    m_changePwd->clear();
    m_changeIni->clear();
    loadUserList();
}
