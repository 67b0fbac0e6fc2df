#pragma once

#include "core/db/DbError.h"

#include <QObject>

class Database;

// What a workstation told of the lists it reads whole aside, each on a connection of its own
// (kept::AsideRead; ui::AsideList, the kept contacts and orders): a read that could not reach the
// server finds what every other list read meanwhile finds, so the server out of reach is told
// once, by whichever list's read found it first, until a list read whole is in again. Any other
// failure is its own list's to tell (once, until that list is in).
class ReadFailures : public QObject {
    Q_OBJECT
public:
    // The one of the workstation whose main connection is `db`; it goes with that connection.
    static ReadFailures& of(Database& db);

    // Whether a failed read is to be told, on top of its list telling it once.
    bool toBeTold(const DbError& error);
    // A list read whole is in: the server was reached, and the next failure to reach it is told.
    void listIn() { m_unreachedTold = false; }

private:
    using QObject::QObject;

    bool m_unreachedTold = false;  // a read could not reach the server, and it was told
};
