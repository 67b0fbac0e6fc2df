#pragma once

#include "stock/rules/AddUnits.h"

// Where what a customer sends back lands in stock: a unit put back, or a quantity of an order line
// of a multi-item line. Either lands on a line the stock lists show and that counts it: its own
// line while that line is of the kind that counts it; from a removed line, or one of the other
// kind, onto a shown line of its model that counts it, made when there is none (the removed line
// stays removed, with whatever it held when it was removed). A line that is gone refuses it, naming
// the line, before anything is written. Each call holds the line it answers until the caller's
// transaction ends; a line of a model is found or made under the same guard as book-in and Multi
// Add, so two workstations sending back from removed lines of one model make one line.
namespace stock {

// The line of units a unit put back goes onto (`own` its line, `barcode` its barcode, `model`
// its model as the unit carries it): `own` while it is a line of units, else lineOfUnitsForModel.
Result<qint64> lineTakingUnitBack(Database& db, qint64 own, const QString& barcode, const ModelLine& model);

// The multi-item line `quantity` of the order line `barcode` of the line `own` comes back onto:
// `own` while it is shown and counted by quantity; else the first shown multi-item line with the
// same manufacturer, model name and specification (trimmed, compared as the database compares
// them) and purchase order; else a new 'Pending' multi-item line made as a copy of `own`'s texts,
// prices, purchase order and multi-item flag, which counts nothing until the caller counts the
// quantity on it.
Result<qint64> lineTakingQuantityBack(Database& db, qint64 own, const QString& barcode, qint64 quantity);

}  // namespace stock
