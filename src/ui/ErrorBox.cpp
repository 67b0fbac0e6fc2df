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
    reportError(module, procedure, error.number, error.description, parent);
}

void setStatusText(const QString& text) { ui::services().setStatusText(text); }
