/*
 * Shows the name and password form, logs a user in and copies the account into the session. A
 * refused login is explained and the focus goes to the box to correct. A successful one sets
 * m_loginOK, fills the session, has the main window set its menus and toolbar, and unloads the
 * options window and then itself. Until m_loginOK is set, leaving by Exit, Esc or the title bar
 * ends the program when there is a main window; afterwards it just closes this one.
 */
#include "shell/windows/LoginWindow.h"

#include "shell/windows/ShellWindows.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/UiServices.h"
#include "ui/WindowHelpers.h"
#include "ui/WindowRegistry.h"
#include "shell/windows/MainWindow.h"
#include "shell/rules/ShellText.h"
#include "shell/rules/UserAccounts.h"
#include "shell/windows/WindowFrame.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

LoginWindow::LoginWindow(AppContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setWindowTitle(QStringLiteral("Login"));
    setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("txtUserName"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("txtPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_name->setMinimumWidth(180);
    m_name->setMaxLength(UserAccounts::maxNameLength());

    auto* nameLabel = new QLabel(QStringLiteral("&User Name:"), this);
    // The buddy gives the label's & its effect: Alt+U moves to the name box and Alt+P to the
    // password box.
    nameLabel->setBuddy(m_name);
    auto* pwdLabel = new QLabel(QStringLiteral("&Password:"), this);
    pwdLabel->setBuddy(m_password);

    auto* okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("cmdOK"));
    okButton->setDefault(true);
    auto* exitButton = new QPushButton(QStringLiteral("Exit"), this);
    exitButton->setObjectName(QStringLiteral("cmdCancel"));

    auto* form = new QFormLayout;
    form->addRow(nameLabel, m_name);
    form->addRow(pwdLabel, m_password);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(exitButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addLayout(form);
    layout->addSpacing(6);
    layout->addLayout(buttons);

    connect(okButton, &QPushButton::clicked, this, &LoginWindow::ok);
    connect(exitButton, &QPushButton::clicked, this, &LoginWindow::exitClicked);
    // OK is the default button (Enter), Exit the cancel button (Esc).
    connect(m_name, &QLineEdit::returnPressed, this, &LoginWindow::ok);
    connect(m_password, &QLineEdit::returnPressed, this, &LoginWindow::ok);
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Limits Esc to the time when the focus is in this window or one of its children, so pressing
    // it elsewhere does not trigger Exit.
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, this, &LoginWindow::exitClicked);
    selectAllOnFocus(m_name);
    selectAllOnFocus(m_password);
}

void LoginWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Size, position and focus are set on the first show only.
    if (m_placed)
        return;
    m_placed = true;
    frame::fitToContents(this);
    // Placed once the main window has its size.
    QTimer::singleShot(0, this, [this] { frame::placeAboveMiddle(this); });
    m_name->setFocus();
}

void LoginWindow::ok()
{
    const QString name = UserAccounts::normaliseName(m_name->text());
    // The normalised name is written back, so the user sees the very text that is looked up.
    m_name->setText(name);
    // An empty name ends the attempt silently, before the database is asked.
    if (name.isEmpty())
        return;

    auto* main = m_ctx.windows->find<MainWindow>(kMainWindowName);
    ui::BusyCursor busy;
    UpdatesSuspender lock(main);
    UserAccounts accounts(*m_ctx.db);
    const auto r = accounts.login(name, m_password->text());
    // A database error leaves the window and both entries in place for another try.
    if (!r) {
        reportError(kLoginName, QStringLiteral("cmdOK"), r.error(), this);
        return;
    }
    switch (r->result) {
    case UserAccounts::LoginResult::NoSuchUser:
        ui::message(this, shelltext::userDoesNotExist(), ui::Buttons::Ok, ui::Icon::Exclamation);
        m_name->setFocus();
        m_name->selectAll();
        return;
    case UserAccounts::LoginResult::BadName:
        ui::message(this, UserAccounts::nameRefusal(name).value_or(QString()), ui::Buttons::Ok, ui::Icon::Exclamation,
                    QStringLiteral("Invalid Entry"));
        m_name->setFocus();
        m_name->selectAll();
        return;
    case UserAccounts::LoginResult::WrongPassword:
        ui::message(this, QStringLiteral("Password was incorrect.\nPlease try again"), ui::Buttons::Ok,
                    ui::Icon::Exclamation, QStringLiteral("Incorrect Login"));
        // The name was found, so it stays and only the password is selected for retyping.
        m_password->setFocus();
        m_password->selectAll();
        return;
    case UserAccounts::LoginResult::InUse:
        ui::message(this, QStringLiteral("This User Name is already in use."));
        // Another name is needed here, so both boxes are emptied, whereas the other refusals keep
        // what was typed.
        m_name->clear();
        m_password->clear();
        m_name->setFocus();
        return;
    case UserAccounts::LoginResult::LoggedIn:
        break;
    }

    // Must be set before the window is unloaded below: closeEvent takes a close without it as
    // leaving the program and schedules the end.
    m_loginOK = true;
    Session& s = m_ctx.session;
    // Filled before SetMenus and SetToolbar are called, so the session already describes the new
    // user when they run.
    s.userId = r->user.id;
    s.currentUser = r->user.plainName;
    s.userInitials = r->user.initials;
    s.adminUser = r->user.admin;
    s.toolbarValue = r->user.toolbarValue;
    if (main) {
        main->SetMenus();
        main->SetToolbar();
    }
    // The options window open before the login was the first use's (nobody logged in); it
    // does not stay open for the user who has just logged in.
    m_ctx.windows->unloadForm(kOptionsName);
    // Comes last, after everything that still needs the window.
    m_ctx.windows->unload(this);
}

void LoginWindow::exitClicked()
{
    // Before a login there is nothing to go back to, so Exit ends the program; after one it merely
    // closes the window.
    if (m_loginOK)
        m_ctx.windows->unload(this);
    else
        endProgram();
}

void LoginWindow::endProgram()
{
    auto* main = m_ctx.windows->find<MainWindow>(kMainWindowName);
    // The main window does the ending when it exists; without one the event loop is told to stop
    // with code 0.
    if (main)
        main->endProgram(0);
    else
        QCoreApplication::exit(0);
}

void LoginWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    // Leaving the login window before a login succeeded ends the program, unless the program is
    // already closing it on its way out.
    auto* main = m_ctx.windows->find<MainWindow>(kMainWindowName);
    // Ending is put off until the event loop runs again, so this close event completes first. With
    // main as the context object, the call is dropped if main is destroyed before then.
    if (!m_loginOK && main && !main->hasEnded())
        QTimer::singleShot(0, main, [main] { main->endProgram(0); });
}
