#pragma once

#include "core/db/DbError.h"

#include <QString>
#include <functional>

// The text of the program's one error box: "Error in <module>.<procedure> : <number> : <description>".
QString errorBoxText(const QString& module, const QString& procedure, qint64 number, const QString& description);

// Where rules that carry on after a failure (the cached lists, the settings readers) hand the
// failure they report. The rules never show anything themselves: the user-interface layer
// installs the sink that shows the error box; without one the report is dropped.
namespace errors {
using Sink = std::function<void(const QString& module, const QString& procedure, const DbError& error)>;
void setSink(Sink sink);
void report(const QString& module, const QString& procedure, const DbError& error);
}  // namespace errors
