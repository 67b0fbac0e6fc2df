/*
 * Compares states as text and words the refusals for records changed or deleted meanwhile.
 */
#include "core/AsListed.h"

namespace aslisted {

bool sameState(const QString& shown, const QString& stored)
{
    return shown.trimmed().compare(stored.trimmed(), Qt::CaseInsensitive) == 0;
}

QString changedElsewhere(const QString& record, const QString& nowState, const QString& nothingDone)
{
    const QString now = nowState.trimmed();
    // Complete in any letter case reads "was completed"; another state keeps its stored case, so "
    // pending " gives "was set to pending".
    const QString what = now.compare(QLatin1String("Complete"), Qt::CaseInsensitive) == 0
                             ? QStringLiteral("was completed")
                             : QStringLiteral("was set to %1").arg(now);
    // Filled in one pass, so a "%2" within the record's own text stays as it is.
    return QStringLiteral("%1 %2 on another workstation. %3").arg(record, what, nothingDone);
}

QString goneElsewhere(const QString& record, const QString& nothingDone)
{
    return QStringLiteral("%1 was deleted on another workstation. %2").arg(record, nothingDone);
}

}  // namespace aslisted
