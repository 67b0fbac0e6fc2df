#pragma once

#include "core/Money.h"
#include "core/db/Database.h"

#include <QString>
#include <optional>

// What a returned unit is taken back and credited at: the price its sale was billed at, which is
// not always the unit's price as it stands (it may have been re-priced since, by a version that
// let that happen, and an order line of a multi-item line is priced apart from its line).
namespace returns {

// A returned unit and the sale it is taken back from.
struct SoldUnit {
    qint64 salesOrderNo = 0;  // the sale it is taken back from; 0 when there is none
    QString barcode;
    bool multiItem = false;   // an order line of a multi-item line, sold on that sale
    Money salePrice;          // its own price, taken where the sale's invoice cannot tell
};

// The price the sale billed the unit at: the price of its row on the invoice of that order, where
// that row bills this unit alone. A unit's row always does (the invoice lists a unit once); an
// order line's does when the row's value is its price times its quantity, which fails when order
// lines at other prices were added into it. The invoice lists an order line released under its
// line's barcode with the time appended by the line's barcode, so it may find no row of its own.
// Where the invoice cannot tell, an order line of the sale is taken back at its own price, and so
// is a row of no price. A single unit that sale never billed (its invoice does not list it, or there
// is no sale) is taken back at nothing: no money is given back that no invoice billed.
Result<Money> billedPrice(Database& db, const SoldUnit& unit);

// Whether the sale billed the unit at all, at whatever price, 0.00 included: its invoice lists it,
// or it is an order line of a multi-item line the sale sold (priced apart from its line, whose
// row the invoice may not tell). A single unit the sale never billed is credited nothing for it.
Result<bool> billedBySale(Database& db, qint64 salesOrderNo, const QString& barcode);

// A returned unit as the sale its return was booked against sold it.
struct AsSold {
    Money cost;               // the unit's cost (Unit_Price; an empty one is 0)
    Money price;              // the price it was sold at, as its row holds it
    bool multiItem = false;   // an order line of a multi-item line
    bool stillSold = false;   // read from the sale's own sold row, which the unit has not left
};
// The sale's sold row of the barcode while the unit is still among the released units. Once it
// has left them (restocked, sent to the supplier, sold again), its row carries what became of it
// since, so the sale's invoice row of it is read instead: it keeps the unit's cost and price as
// they were sold. A unit of no sale (`salesOrderNo` 0, or a row of none) is looked for as it
// always was: among the released units, then in stock. nullopt when it is in none of them.
Result<std::optional<AsSold>> unitAsSold(Database& db, qint64 salesOrderNo, const QString& barcode);

}  // namespace returns
