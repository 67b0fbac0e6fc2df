#pragma once

#include "core/ErrorReport.h"
#include "ui/UiServices.h"

#include <QString>

class QWidget;

// The program's one error box (its text: errorBoxText), an OK button, no icon, the application title.
void reportError(const QString& module, const QString& procedure, qint64 number, const QString& description,
                 QWidget* parent = nullptr);
// A failure of kind Busy is told as DbError::busyText() alone, with the exclamation icon.
void reportError(const QString& module, const QString& procedure, const DbError& error, QWidget* parent = nullptr);

// A failure the rule refused with a reason (Kind::Refused: its description is the message for the
// user) is said plainly, in a message with `icon` under `title`; any other goes to the error box.
void reportRefusalOrError(const QString& module, const QString& procedure, const DbError& error, QWidget* parent,
                          ui::Icon icon = ui::Icon::Exclamation, const QString& title = {});

// Panel 1 of the main window's status bar.
void setStatusText(const QString& text);
