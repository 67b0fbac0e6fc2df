#pragma once

#include "support/Rows.h"

#include <QString>
#include <QStringList>

class Database;

namespace acceptance {

// What must hold whatever was done to the database, and also after a workstation died in the
// middle of its work: the engine's own check of the file, every single-unit line's stored
// counters equal to a recount from its units, no barcode both in stock and released, no barcode
// with white space or a character that shows as nothing at either end (it reads as another unit's),
// every invoice with its rows. Each breach is one line of the answer.
QStringList integrityFaults(Database& db);

using ::countersOf;

}  // namespace acceptance
