#pragma once

#include "core/db/DbError.h"

#include <QString>

class Database;

// Which running programs have a database open, for an upgrade that must run alone.
namespace uselock {

// While a program has a SQLite database open (any number of its connections), it holds a
// shared lock on "<file>.lock" beside it. The first connection takes it, waiting while an
// upgrade elsewhere holds it alone; the last one to close lets it go. The connections call these.
void hold(const QString& databaseFile);
void letGo(const QString& databaseFile);

// Makes sure no other running Orvanta has the database open, and keeps it so until
// endSoleUse(): on SQLite the lock above taken exclusive, on PostgreSQL the other sessions
// carrying the program's application name counted. Refused (Kind::Refused) with the message for
// the user, what still has it open and what to close, while another has it open.
Status beginSoleUse(Database& db);
void endSoleUse(Database& db);

}  // namespace uselock
