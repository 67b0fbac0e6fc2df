#pragma once

#include "data/DbError.h"

class Database;

// The stored counters of stock lines, kept in step with their units and parts. Each call runs
// inside the caller's transaction when one is open (else in its own).
namespace counters {

// Recounts Quantity_available, Allocated and Faulty of one single-unit line from its units.
Status checkItemQty(Database& db, qint64 batchCode);
// Gives every line without a part number the part number of one of its units.
Status updatePartNums(Database& db);
// Recomputes the quantity of every bundle that uses the line as a part.
Status adjustBundleQty(Database& db, qint64 batchCode);
// Recomputes the quantity of one bundle from its parts.
Status checkBundleQty(Database& db, qint64 bundleNo);

}  // namespace counters
