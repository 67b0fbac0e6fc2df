#include "ui/ErrorBox.h"

#include "ui/UiServices.h"

#include <QTimer>

void reportError(const QString& module, const QString& procedure, qint64 number, const QString& description,
                 QWidget* parent)
{
    ui::services().message(parent, errorBoxText(module, procedure, number, description), ui::Buttons::Ok,
                           ui::Icon::None, QStringLiteral("Orvanta"));
}

namespace {

// The loss last told, until the program is back in its event loop: one user action stopped by
// a lost connection (a window's several reads, a list after list read again) is told of it once.
quint64 g_lossTold = 0;

void tellLoss(const DbError& error, QWidget* parent)
{
    if (error.loss == g_lossTold)
        return;
    g_lossTold = error.loss;
    ui::services().message(parent, error.description, ui::Buttons::Ok, ui::Icon::Exclamation,
                           QStringLiteral("Orvanta"));
    // The next action that finds the server still gone is refused too, and is told so.
    QTimer::singleShot(0, [loss = error.loss] {
        if (g_lossTold == loss)
            g_lossTold = 0;
    });
}

}  // namespace

void reportError(const QString& module, const QString& procedure, const DbError& error, QWidget* parent)
{
    // The connection to the server was lost: the user is told that, in words, and not where in
    // the program it was found.
    if (error.kind == DbError::Kind::Connection && error.loss != 0) {
        tellLoss(error, parent);
        return;
    }
    // Another workstation was in the way: nothing was written, and the user is told what to do
    // rather than shown where in the program it happened.
    if (error.kind == DbError::Kind::Busy) {
        ui::services().message(parent, DbError::busyText(), ui::Buttons::Ok, ui::Icon::Exclamation,
                               QStringLiteral("Orvanta"));
        return;
    }
    reportError(module, procedure, error.number, error.description, parent);
}

void reportRefusalOrError(const QString& module, const QString& procedure, const DbError& error, QWidget* parent,
                          ui::Icon icon, const QString& title)
{
    if (error.kind == DbError::Kind::Refused)
        ui::services().message(parent, error.description, ui::Buttons::Ok, icon, title);
    else
        reportError(module, procedure, error, parent);
}

void setStatusText(const QString& text) { ui::services().setStatusText(text); }
