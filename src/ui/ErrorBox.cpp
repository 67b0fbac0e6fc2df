#include "ui/ErrorBox.h"

#include "ui/UiServices.h"

void reportError(const QString& module, const QString& procedure, qint64 number, const QString& description,
                 QWidget* parent)
{
    ui::services().message(parent, errorBoxText(module, procedure, number, description), ui::Buttons::Ok,
                           ui::Icon::None, QStringLiteral("Orvanta"));
}

void reportError(const QString& module, const QString& procedure, const DbError& error, QWidget* parent)
{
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
