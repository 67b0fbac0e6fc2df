#pragma once

#include "core/db/DbError.h"

class Database;

// The stored counters of stock lines, kept in step with their units and parts. Each call runs
// inside the caller's transaction when one is open (else in its own). A window shows a failure
// in the error box with the module "OrvantaBas" and the procedure's name ("CheckItemQty",
// "UpdatePartNums", "AdjustBundleQty", "CheckBundleQty").
namespace counters {

// Recounts Quantity_available, Allocated and Faulty of one single-unit line from its units,
// in one statement. A unit counts when it is a unit (Multi_Item 'FALSE') not held at Location
// 'INTERNAL': allocated when Allocated is 'TRUE', else faulty when its Condition is 'FAULTY',
// else available. Multi-item lines and lines that do not exist are left alone. The line's row
// stays locked until the caller's transaction ends, so a recount of the line by another
// workstation waits for this one and counts what it committed.
Status checkItemQty(Database& db, qint64 batchCode);
// The same count for a line whose lock the caller's open transaction holds already: a move of
// one of its units (movements::releaseStockItem, returnItem) took it. No other workstation can
// change the line's units until that transaction ends, so the count needs no lock of its own and,
// being one statement, no savepoint either. Outside a transaction it is checkItemQty.
Status recountLockedLine(Database& db, qint64 batchCode);
// Gives every line without a part number the part number of its first unit, when it has one.
Status updatePartNums(Database& db);
// Recomputes the quantity of every bundle that uses the line as a part.
Status adjustBundleQty(Database& db, qint64 batchCode);
// Recomputes the quantity of one bundle from its parts: the Quantity_available of its first
// part, lowered by any later part that has less (parts whose line is gone are passed over);
// 0 for a bundle without parts.
Status checkBundleQty(Database& db, qint64 bundleNo);

}  // namespace counters
