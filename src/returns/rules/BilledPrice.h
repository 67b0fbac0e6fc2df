#pragma once

#include "core/Money.h"
#include "core/db/Database.h"

#include <QString>

// What a returned unit is taken back and credited at: the price its sale was billed at, which is
// not always the unit's price as it stands (it may have been re-priced since, by a version that
// let that happen, and an order line of a multi-item line is priced apart from its line).
namespace returns {

// A sold unit as its released_items row has it.
struct SoldUnit {
    qint64 salesOrderNo = 0;  // the order it was sold on; 0 when the row names none
    QString barcode;
    bool multiItem = false;   // an order line of a multi-item line
    Money salePrice;          // its own price, what is taken when the invoice tells nothing better
};

// The price the unit's sale billed it at: the price of its row on the invoice of the order it was
// sold on, where that row bills this unit alone. A unit's row always does (the invoice lists a
// unit once); an order line's does when the row's value is its price times its quantity, which
// fails when order lines at other prices were added into it. Otherwise, and for a unit the
// invoice does not list, the unit's own price.
Result<Money> billedPrice(Database& db, const SoldUnit& unit);

}  // namespace returns
