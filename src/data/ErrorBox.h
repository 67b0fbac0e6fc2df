#pragma once

#include "data/DbError.h"

#include <QString>

class QWidget;

// The program's one error box: "Error in <module>.<procedure> : <number> : <description>",
// an OK button, no icon, the application title.
QString errorBoxText(const QString& module, const QString& procedure, qint64 number, const QString& description);
void reportError(const QString& module, const QString& procedure, qint64 number, const QString& description,
                 QWidget* parent = nullptr);
void reportError(const QString& module, const QString& procedure, const DbError& error, QWidget* parent = nullptr);

// Panel 1 of the main window's status bar.
void setStatusText(const QString& text);
