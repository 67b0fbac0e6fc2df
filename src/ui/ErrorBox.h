#pragma once

#include "core/ErrorReport.h"

#include <QString>

class QWidget;

// The program's one error box (its text: errorBoxText), an OK button, no icon, the application title.
void reportError(const QString& module, const QString& procedure, qint64 number, const QString& description,
                 QWidget* parent = nullptr);
// A failure of kind Busy is told as DbError::busyText() alone, with the exclamation icon.
void reportError(const QString& module, const QString& procedure, const DbError& error, QWidget* parent = nullptr);

// Panel 1 of the main window's status bar.
void setStatusText(const QString& text);
