#pragma once

#include "core/db/Database.h"

#include <QString>

// What a return's row of a unit took back from the sale the return was booked against, read from
// the return's own rows and what that sale billed: the one rule by which a booking counts what the
// sale's other returns took back, a credit gives a unit back, the credit's margin counts it and a
// put-back walks the earlier faulty marks of the sale.
//
// A sale bills a unit once (its invoice lists it once), and the invoice row records the return
// the unit was last booked onto when the sale billed it, and that return's row of the unit. That
// row, or an earlier one, was booked before the sale billed the unit: it took back a unit of no
// sale (one released on its card, booked against the return's sale at nothing), not that billing.
// Such a row, as long as its return's credit gave nothing back for it, takes nothing back from the
// sale: it does not count against the sale's billing of the unit, a credit gives nothing back for
// it, and its faulty mark was on the unit before the sale sold it. Every other row takes back what
// the sale billed (at 0.00 too), and a row whose credit gave something back counts whenever the
// sale billed it. None of this changes when a return is deleted since, the one the invoice row
// names among them.
namespace returns {

// The SQL condition that the invoice_items row aliased `invoiceRow` billed its unit after the
// returned_items row whose id is the SQL expression `rowId` was booked: the one way every rule
// tells a billing from the returns before it.
QString billedAfterRow(const QString& invoiceRow, const QString& rowId);

// The SQL condition that the returned_items row aliased `row` takes back the billing of the sale
// `sale` (an SQL expression, usually the sale its return was booked against).
QString tookBackItsSale(const QString& row, const QString& sale);

// Whether the return's row of `barcode` takes back the billing of the sale the return was booked
// against; true when the return holds no row of it (there is nothing to say otherwise).
Result<bool> tookBackFromItsSale(Database& db, qint64 returnNo, const QString& barcode);

// A sale no row names: the lookups of a returned unit then take only a released row of no sale.
inline constexpr qint64 kNoSale = -1;
// The sale whose sold row of the unit the return's row may put back or act on: `salesOrderNo`, the
// sale the return was booked against, when the row takes back its billing; else kNoSale, since
// that sale billed the unit after the return took it back and its customer keeps what it billed.
Result<qint64> saleOfReturnedUnit(Database& db, qint64 returnNo, const QString& barcode, qint64 salesOrderNo);

}  // namespace returns
