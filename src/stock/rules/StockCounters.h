#pragma once

#include "core/db/DbError.h"
#include "core/db/NamedQuery.h"

#include <QList>
#include <optional>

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
// ---- changes by the units moved
// A change of units (a move out of stock or back, an allocation) keeps its line's counters by
// what it moved instead of recounting every unit of the line: the counters are exact when the
// line's last recount was and every change since has been kept this way or by a recount. The
// line is locked only by the last step, addUnitCounts, until the caller's transaction ends, so
// workstations changing different units of one line wait for each other only for that step and
// their commit; a recount of the line waits for it and counts what they committed.

// How much a unit adds to each counter of its line: 1 in the counter it counts in, 0 in the
// others (0 in all three when it counts nowhere).
struct UnitCounts {
    qint64 available = 0;
    qint64 allocated = 0;
    qint64 faulty = 0;
    UnitCounts operator-() const { return {-available, -allocated, -faulty}; }
    UnitCounts operator-(const UnitCounts& o) const
    {
        return {available - o.available, allocated - o.allocated, faulty - o.faulty};
    }
    bool operator==(const UnitCounts&) const = default;
};
struct UnitOnLine {
    qint64 batchCode = 0;
    UnitCounts counts;
};
// Where the unit in stock with the row id `stockItemId` counts, by the rules of checkItemQty;
// nullopt when the row is not in stock. Its row stays locked to the end of the caller's
// transaction, so where it counts cannot change before the caller's change of it is done.
Result<std::optional<UnitOnLine>> unitCounts(Database& db, qint64 stockItemId);
// Adds `change` to the counters of a line counted from its units (multi-item lines and bundle
// heads are left alone), and takes the line's lock until the caller's transaction ends.
Status addUnitCounts(Database& db, qint64 batchCode, const UnitCounts& change);

// Gives every line without a part number the part number of its first unit, when it has one; the
// lines so filled are announced.
Status updatePartNums(Database& db);
// The numbers of the bundles that have the line among their parts, each once, in the order the
// parts were added.
Result<QList<qint64>> bundlesUsingLine(Database& db, qint64 batchCode);
// Recomputes the quantity of every bundle that uses the line as a part. A work that changes units
// of several lines holds the bundles' own lines with its lines first (movements::holdLines with
// Bundles::Held).
Status adjustBundleQty(Database& db, qint64 batchCode);
// Recomputes the quantity of one bundle from its parts: the Quantity_available of its first
// part, lowered by any later part that has less (parts whose line is gone are passed over);
// 0 for a bundle without parts.
Status checkBundleQty(Database& db, qint64 bundleNo);

// ---- changes by a quantity
// A line counts its units in quantities when it is a multi-item line (Multi_Item 'TRUE') or a
// bundle head; every other line is counted from its units by checkItemQty, and only there: a
// quantity taken from such a line would leave its units free to be sold a second time. Each
// change is one statement that tests the line's kind as it changes it, inside the caller's
// transaction. A counter that is empty (Null) counts as 0, and Allocated never falls below 0.

enum class Change {
    Done,
    Gone,          // the line is not there
    TrackedUnits,  // the line's units are counted one by one: nothing changed
    NotEnough,     // fewer are available than asked: nothing changed
};

// Moves `quantity` from available to allocated; a direct line (Direct 'TRUE') only raises its
// allocated count. Refused (NotEnough) when fewer are available as stored.
Result<Change> allocate(Database& db, qint64 batchCode, qint64 quantity);
// Raises the available count of a multi-item line by `quantity` (negative lowers it, without a
// floor). A bundle head takes nothing either (TrackedUnits): its count comes from its parts.
Result<Change> addAvailable(Database& db, qint64 batchCode, qint64 quantity);
// An allocated quantity that comes off its order unsold: back to available (a direct line only
// lowers its allocated count).
Status giveBack(Database& db, qint64 batchCode, qint64 quantity);
// An allocated quantity that is sold: it leaves the allocated count.
Status sell(Database& db, qint64 batchCode, qint64 quantity);
// A quantity that comes back into stock from a customer: available, or faulty.
Status restock(Database& db, qint64 batchCode, qint64 quantity);
Status markFaulty(Database& db, qint64 batchCode, qint64 quantity);
// The four calls above, met with a line counted from its units (an order line split off it before
// such lines were refused), recount it instead: its count comes from its units.
// A bundle head's own order line that comes back (giveBack, restock) leaves the head's available
// count as its parts make it: the bundle is recounted from them (checkBundleQty), not raised by
// the quantity, since what a bundle holds is only ever what its parts allow.

// One bundle sold: its head's allocated count rises by 1. Its available count is the bundle
// quantity, which checkBundleQty recomputes from the parts.
Status allocateBundle(Database& db, qint64 headCode);

// The statements that write the counters: nothing else may.
QueryList statements();

}  // namespace counters
