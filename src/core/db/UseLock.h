#pragma once

#include "core/db/DbError.h"

#include <QString>

class Database;

// Which running programs have a database open, for an upgrade that must run alone.
namespace uselock {

// Where SQLite keeps the database, and its "-wal" and "-shm" beside it: the path with every
// symbolic link on the way followed. A file not yet made is where a link at the path points,
// else in the path's folder, resolved the same way. Every program finds the same file however
// its path reaches it; a hard link is a name of its own, and is not seen.
QString resolvedFile(const QString& databaseFile);

// While a program has a SQLite database open (any number of its connections), it holds a
// shared lock on "<file>.lock" beside the resolved file. The first connection takes it; false,
// with nothing held, while an upgrade elsewhere holds it alone (the connection must not open
// then). The last one to close lets it go. The connections call these.
bool hold(const QString& databaseFile);
void letGo(const QString& databaseFile);

// Makes sure no other running Orvanta has the database open, and keeps it so until
// endSoleUse(): on SQLite the lock above taken exclusive, on PostgreSQL a lock of the server's
// own for the upgrade taken and the other sessions carrying the program's application name
// counted. Kind::Upgrading while another program is upgrading the database; refused
// (Kind::Refused) with the message for the user, what still has it open and what to close,
// while another has it open.
Status beginSoleUse(Database& db);
void endSoleUse(Database& db);

}  // namespace uselock
