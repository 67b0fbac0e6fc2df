#pragma once

#include "core/Session.h"
#include "core/db/DbError.h"

#include <QString>
#include <optional>

class Database;

// The accounting data source name and the two switches of the label printer and of EPOS
// selling. Saving checks the user's administrator right first.
namespace switches {

enum class Outcome { Saved, NotAdmin, BadName };

// A data source name goes into the accounting connection string: it may hold none of the
// characters that end or add an attribute there (; { } =).
bool validDataSourceName(const QString& name);

// The stored name, none without a row.
Result<std::optional<QString>> dataSourceName(Database& db);
// Keeps the name as typed (an empty one too).
Result<Outcome> saveDataSourceName(Database& db, const Session& user, const QString& name);

// The stored switches, each none without its row; on only when its Value is exactly 'TRUE'.
struct Stored {
    std::optional<bool> intermec;
    std::optional<bool> epos;
};
Result<Stored> load(Database& db);
// Writes both switches, in one transaction.
Result<Outcome> save(Database& db, const Session& user, bool intermec, bool epos);

}  // namespace switches
