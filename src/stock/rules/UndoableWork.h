#pragma once

#include "core/db/Database.h"

#include <optional>
#include <utility>

namespace stock {

namespace detail {

template <class T, class Run, class Work>
Result<T> undoable(Run&& run, Work&& work)
{
    std::optional<T> undone;
    auto undo = [&undone](T answer) -> Result<T> {
        undone = std::move(answer);
        return DbError::make(0, QString(), DbError::Kind::Refused);
    };
    Result<T> r = run([&]() -> Result<T> { return work(undo); });
    if (undone)
        return *undone;
    return r;
}

}  // namespace detail

// Runs `work` as one transaction, as inTransaction does, for work whose refusals are answers of
// its own type. A refusal met before anything was written is returned as a value; one met after a
// write goes through `undo(answer)`: what the work wrote is rolled back and the answer returned.
// `work` takes `undo` and returns Result<T>.
template <class T, class Work>
Result<T> inUndoableTransaction(Database& db, Work&& work)
{
    return detail::undoable<T>([&db](auto&& w) { return inTransaction(db, w); }, work);
}

// The same for a work that may answer Again: it is made again from its start, as
// inTransactionWithRetries makes it.
template <class T, class Work>
Result<T> inUndoableTransactionWithRetries(Database& db, Work&& work)
{
    return detail::undoable<T>([&db](auto&& w) { return inTransactionWithRetries(db, w); }, work);
}

}  // namespace stock
