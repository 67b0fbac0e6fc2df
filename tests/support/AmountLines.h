#pragma once

#include "core/db/Database.h"

#include <QMap>
#include <QString>
#include <ostream>

class Rows;

// A condition on an amount column as a user types it, and the lines it must find.
struct AmountCondition {
    const char* name;
    bool german;  // the user's locale: German, else English
    const char* op;
    const char* value;
    const char* found;  // the lines found, by letter; "!" where the search refuses the value as no amount
};

inline void PrintTo(const AmountCondition& c, std::ostream* os) { *os << c.name; }

// Five stock lines whose costs tell the forms of an amount apart, by letter: A 500, B 1500.5,
// C 12.5, D -50 and E 1.005 (whose half cent goes down when shown).
QMap<qint64, QString> linesByCost(Rows& rows);

// The letters of the lines whose codes stand first in the rows found, sorted and joined by commas.
QString lettersOf(const QMap<qint64, QString>& letter, const RowSet& found);
