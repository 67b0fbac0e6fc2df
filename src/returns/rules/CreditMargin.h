#pragma once

#include "core/db/DbError.h"

#include <QString>

class Database;

// The margin of a credit note raised from a return: over the return's units, cost minus sale
// (Unit_Price - Sales_Price, rounded to two places) times the quantity returned, each unit's
// cost and price as the return's own sale sold it (unitAsSold, BilledPrice.h), wherever the unit
// is now. An empty price counts as 0.
// A credit without a return keeps its margin; a credit that does not exist is left alone.
namespace credit {

Status creditMargin(Database& db, qint64 creditNo);
// The message a window shows for a failure (OK button, application title).
QString creditMarginMessage(const DbError& error);

}  // namespace credit
