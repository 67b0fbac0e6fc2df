/*
 * Gives the SQL condition and the refusal text for units priced by their invoice.
 */
#include "core/db/BilledUnits.h"

namespace billed {

QString onItsOrderInvoice(const QString& unit)
{
    // One arg() fills both %1, and `unit` becomes part of the SQL itself: a table name or alias,
    // never a value.
    return QStringLiteral("EXISTS (SELECT 1 FROM invoice_items billed_row WHERE billed_row.Sales_Order_No = %1.Sales_Order_No "
                          "AND billed_row.Barcode_No = %1.Barcode_No)")
        .arg(unit);
}

QString repriceRefusedMessage(const QString& barcode, Money billed)
{
    return QStringLiteral("Item %1 is on this Sales Order's invoice at its billed price of %2 and cannot be re-priced.")
        .arg(barcode.trimmed(), billed.toString2());
}

}  // namespace billed
