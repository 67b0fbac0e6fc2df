#pragma once

#include "data/DbError.h"

#include <QString>

class Database;

// A unit (or a multi-item order line) leaves stock by moving, row and all, from stock_items to
// released_items, and comes back the other way. Each move is one unit of work: it either
// happens whole or not at all, and joins the caller's transaction when one is open.
namespace movements {

struct Outcome {
    enum class Kind { Moved, NotFound, Failed };
    Kind kind = Kind::Failed;
    DbError error;  // when Failed
    bool ok() const { return kind == Kind::Moved; }
};

// Moves the unit out of stock; with `invoiceRow` it is also put on its order's invoice items.
Outcome releaseStockItem(Database& db, const QString& barcode, bool invoiceRow);
// Moves the unit (barcode as stored in released_items) back into stock.
Outcome returnItem(Database& db, const QString& barcode);

// The message a window shows for an outcome that is not Moved ("" for Moved).
QString releaseMessage(const Outcome& o, const QString& barcode);
QString returnMessage(const Outcome& o, const QString& barcode);

}  // namespace movements
