#pragma once

#include <QString>
#include <QStringList>

class Database;

namespace acceptance {

// What must hold whatever was done to the database, and also after a workstation died in the
// middle of its work: the engine's own check of the file, every single-unit line's stored
// counters equal to a recount from its units, no barcode both in stock and released, every
// invoice with its rows. Each breach is one line of the answer.
QStringList integrityFaults(Database& db);

// A stock line's stored counters as "available/allocated/faulty"; "<no line>" when it is not there.
QString countersOf(Database& db, qint64 line);

}  // namespace acceptance
