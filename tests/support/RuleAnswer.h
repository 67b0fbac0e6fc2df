#pragma once

#include "core/db/DbError.h"

#include <QString>

#include <functional>

inline const QString kWentOn = QStringLiteral("went on");
inline const QString kRefused = QStringLiteral("refused");  // an answer of the rule's own that it did nothing

// What a rule answered: its refusal's message, kRefused for a refusal it answers as an outcome,
// kWentOn for anything else (done, or stopped further on for want of the rows it would change).
template <class T>
QString answerOf(const Result<T>& r, const std::function<bool(const T&)>& refusedOutcome = {})
{
    if (!r)
        return r.error().kind == DbError::Kind::Refused ? r.error().description
                                                        : QStringLiteral("error: ") + r.error().description;
    return refusedOutcome && refusedOutcome(*r) ? kRefused : kWentOn;
}
