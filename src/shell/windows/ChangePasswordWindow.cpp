/*
 * Builds a form with three masked boxes and changes the password of the user in the session. OK
 * and Enter run the same handler, which tests the old password, then that both new entries agree,
 * then that they are not empty, and only then asks for the change. A refusal leaves the window
 * open with the focus on the box to correct. Success and the Close button unload the window
 * through the registry, and a user whose row is gone is logged out through the main window.
 */
#include "shell/windows/ChangePasswordWindow.h"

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

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

namespace {

QLineEdit* passwordBox(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setEchoMode(QLineEdit::Password);
    e->setMinimumWidth(170);
    selectAllOnFocus(e);
    return e;
}

void focusAll(QLineEdit* e)
{
    e->setFocus();
    e->selectAll();
}

}  // namespace

ChangePasswordWindow::ChangePasswordWindow(AppContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setWindowTitle(QStringLiteral("Change Password"));
    setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_old = passwordBox(this, "txtOldPwd");
    m_new = passwordBox(this, "txtNewPwd");
    m_confirm = passwordBox(this, "txtConfirmPwd");
    auto* okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("OKButton"));
    okButton->setDefault(true);
    auto* closeButton = new QPushButton(QStringLiteral("Close"), this);
    closeButton->setObjectName(QStringLiteral("CancelButton"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Old Password"), m_old);
    form->addRow(QStringLiteral("New Password"), m_new);
    form->addRow(QStringLiteral("Confirm Password"), m_confirm);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addLayout(form);
    layout->addSpacing(6);
    layout->addLayout(buttons);

    connect(okButton, &QPushButton::clicked, this, &ChangePasswordWindow::ok);
    // The window is a plain QWidget, in which Enter does not press the default button as it does
    // in a QDialog, so each box passes Enter to the handler itself.
    for (QLineEdit* e : {m_old, m_new, m_confirm})
        connect(e, &QLineEdit::returnPressed, this, &ChangePasswordWindow::ok);
    connect(closeButton, &QPushButton::clicked, this, [this] { m_ctx.windows->unload(this); });
}

void ChangePasswordWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Fitting and focusing belong to the first show; a later one keeps the size and focus the
    // window has.
    if (m_fitted)
        return;
    m_fitted = true;
    frame::fitToContents(this);
    m_old->setFocus();
}

void ChangePasswordWindow::ok()
{
    UserAccounts accounts(*m_ctx.db);
    const qint64 id = m_ctx.session.userId;
    using PS = UserAccounts::PasswordState;
    auto report = [this](const DbError& e) { reportError(kChangePasswordName, QStringLiteral("OKButton"), e, this); };
    auto gone = [this] {
        // The user's row was deleted meanwhile: nobody can be logged in under it any longer.
        ui::message(this, shelltext::userDoesNotExist());
        if (auto* main = m_ctx.windows->find<MainWindow>(kMainWindowName))
            main->MainLogOut();
    };

    // Tested before the new entries are compared, so a wrong old password is the first thing
    // reported.
    const auto current = accounts.checkPassword(id, m_old->text());
    if (!current)
        return report(current.error());
    if (*current == PS::NoSuchUser)
        return gone();
    if (*current == PS::Wrong) {
        ui::message(this, QStringLiteral("Current Password incorrect!\nPlease try again"));
        return focusAll(m_old);
    }
    // Two empty boxes are equal and pass this test; the next one catches them.
    if (m_confirm->text() != m_new->text()) {
        ui::message(this, QStringLiteral("New Password does not match Confirm Password!\nPlease try again"));
        m_confirm->clear();
        return focusAll(m_new);
    }
    if (m_new->text().isEmpty()) {
        ui::message(this, shelltext::passwordCannotBeEmpty(), ui::Buttons::Ok, ui::Icon::Exclamation);
        return focusAll(m_new);
    }
    // The old password is passed along once more and can again come back as NoSuchUser or Wrong,
    // for example when the row changed after the first check, so both answers are handled a second
    // time.
    const auto changed = accounts.changePassword(id, m_old->text(), m_new->text());
    if (!changed)
        return report(changed.error());
    if (*changed == PS::NoSuchUser)
        return gone();
    if (*changed == PS::Wrong) {
        ui::message(this, QStringLiteral("Current Password incorrect!\nPlease try again"));
        return focusAll(m_old);
    }
    ui::message(this, QStringLiteral("Password successfully changed"));
    // Kept as the last step, so nothing here uses the window once it has been unloaded.
    m_ctx.windows->unload(this);
}
