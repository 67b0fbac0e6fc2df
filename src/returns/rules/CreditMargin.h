#pragma once

#include "core/db/DbError.h"

#include <QString>

class Database;

// The margin of a credit note raised from a return: over what the credit gives back, cost minus
// sale (Unit_Price - Sales_Price, rounded to two places) times the quantity, each line at the price
// it credits and the cost it carries. A line credited nothing because the return's sale never
// billed its unit (billedBySale, BilledPrice.h), or billed it only after the return took it back
// (tookBackFromItsSale, TakenBack.h), adds nothing: no price and no cost; a unit that
// sale billed at 0.00 counts its cost, as the sale it reverses did. A credit note without lines
// of its own counts the return's units as the return's own sale sold them (unitAsSold,
// BilledPrice.h), wherever the unit is now. An empty price counts as 0.
// A credit without a return keeps its margin; a credit that does not exist is left alone.
namespace credit {

Status creditMargin(Database& db, qint64 creditNo);
// The message a window shows for a failure (OK button, application title).
QString creditMarginMessage(const DbError& error);

}  // namespace credit
