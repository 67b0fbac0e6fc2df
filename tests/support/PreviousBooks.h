#pragma once

#include "core/db/Database.h"

#include <QMap>
#include <QString>

// The books kept by an earlier version of the program, as its own code made them
// (tests/upgrade/previous/, scripts/make-previous-books.sh): loaded into an empty database of
// either engine, brought to the schema they were made at first (12, or 20 for the return
// stories) and left there for the upgrade to take on. The users stay out: the program makes its first administrator as on a
// new database.
struct PreviousBooks {
    // The orders of the day by their names in the generator (ONEGO, CARD, DIRECT, ...).
    QMap<QString, qint64> orders;
    // The returns, by their names in the generator (LINEBACK, UNITOPEN, ...).
    QMap<QString, qint64> returns;
};
// The books of tests/upgrade/<name>.json: a small office's day (previous-books.json), its
// orders recoded after billing (previous-books-recoded.json), the returns of a sale
// (previous-returns.json), the return stories of schema 20 (returns-story-<story>.json).
inline const QString kPreviousBooks = QStringLiteral("previous-books");
// The returns of a sale (previous-returns.json).
inline const QString kPreviousReturns = QStringLiteral("previous-returns");
Result<PreviousBooks> loadPreviousBooks(Database& db, const QString& name = kPreviousBooks);
