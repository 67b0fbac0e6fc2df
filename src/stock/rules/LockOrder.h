#pragma once

#include "core/db/DbError.h"

#include <QList>

class Database;

// Every workstation takes rows in one order: a unit's row before any stock line's, and a work over
// several units (Delete Item, Cancel Order, a despatch's completion, a bundle's sale, the unit
// list's Update of every unit and Remove All) all its units, by row id, before any of their
// lines, then the lines by batch code, a bundle's own line among them like any other. A single
// unit's action (the unit card, an allocation) holds its unit and then waits for its line; a work
// that held that line while it still waited for the unit would be stopped by the server, so a
// work never does. A work that finds, once it holds its rows, that it should have taken others
// takes none of them late, out of order: it lets every row go and starts again.
namespace movements {

// Whether the work also changes what the bundles made of its lines can make (a unit taken off an
// order or sold in a bundle changes their quantities): their own lines are then held with the
// work's, in the same batch-code order, since a bundle's line is a line like any other.
enum class Bundles { Left, Held };

// Takes the rows of the units in stock `stockItemIds` in id order (a unit no longer in stock is
// passed over), then their lines by holdLines. Both stay locked to the end of the caller's
// transaction. Answers the lines held, ascending.
Result<QList<qint64>> holdUnitsThenLines(Database& db, QList<qint64> stockItemIds, Bundles bundles);
// Takes the lines `batchCodes`, with Bundles::Held the lines of the bundles made of them too, in
// ascending order, each once, once the units of the work are held. Answers them in that order.
// With Bundles::Held, an error of kind Again when a bundle took one of the lines as a part while
// they were being taken: the work is then made again from its start, so it runs in
// inTransactionWithRetries.
Result<QList<qint64>> holdLines(Database& db, QList<qint64> batchCodes, Bundles bundles);
// Takes every unit in stock of the line `batchCode`, in id order, then the line: a work over all
// the units of one line (the unit list's Update of every unit, Remove All). An error of kind Again
// when a unit was booked into the line while they were being taken: the work is then made again
// from its start, so it runs in inTransactionWithRetries.
Status holdUnitsOfLine(Database& db, qint64 batchCode);

}  // namespace movements
