#pragma once

#include "core/db/DbError.h"

#include <QString>
#include <functional>
#include <memory>

class Database;

// Making a benchmark database file so that an interrupted run never leaves a half-built file
// under the name the benchmarks look for.
namespace seed {

// Where the file is built before it takes its name: beside it, "<target>.part".
QString partPath(const QString& target);

enum class Built { Done, Exists };

// Builds a new SQLite file at `target`: `fill` runs on a fresh "<target>.part" (one that an
// interrupted run left is discarded first, never taken for a finished database), which is closed
// and renamed over the target only when `fill` succeeded. A failed run removes its part; a killed
// one leaves only the part. An existing target is refused (Exists) unless `replace` is set, and
// stays as it was until the new file is complete.
Result<Built> buildFile(const QString& target, bool replace, const std::function<Status(Database&)>& fill);

}  // namespace seed
