#pragma once

#include "core/Money.h"

#include <QString>

// A unit its order's invoice lists keeps the price the invoice bills it at, for as long as it is
// on that order: the invoice charged that price, and a return credits what the invoice charged.
// Every statement that re-prices units in stock (the unit card, the unit list's Update of a whole
// line, Options' percentage, the order's item grid) leaves such a unit's price as it is. A unit
// that came back and is in stock again belongs to no order, and is re-priced like any other.
namespace billed {

// The SQL condition that the stock_items row `unit` (the table's name or its alias in the
// statement) is on the invoice of the order it is on. A statement that re-prices units with it
// runs after their rows are held: a workstation that put one of them on its invoice held that
// row until it committed, and the condition, read after, sees the invoice row it wrote.
QString onItsOrderInvoice(const QString& unit);

// The message of a new sale price refused for a unit its order's invoice bills at `billed`.
QString repriceRefusedMessage(const QString& barcode, Money billed);

}  // namespace billed
