/*
 * Builds the error box's text and hands reported failures to one sink shared program-wide.
 */
#include "core/ErrorReport.h"

QString errorBoxText(const QString& module, const QString& procedure, qint64 number, const QString& description)
{
    return QStringLiteral("Error in ") + module + QLatin1Char('.') + procedure + QStringLiteral(" : ")
        + QString::number(number) + QStringLiteral(" : ") + description;
}

namespace errors {
namespace {
Sink& sink()
{
    // Made at the first call, so it exists whenever setSink or report needs it.
    static Sink s;
    return s;
}
}  // namespace

void setSink(Sink s) { sink() = std::move(s); }

void report(const QString& module, const QString& procedure, const DbError& error)
{
    // Calling an empty std::function would throw.
    if (sink())
        sink()(module, procedure, error);
}
}  // namespace errors
