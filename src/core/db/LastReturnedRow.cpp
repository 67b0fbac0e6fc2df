#include "core/db/LastReturnedRow.h"

namespace schema::lastreturned {

namespace {

// Every condition below is about the invoice row being upgraded (invoice_items) and a returned row
// of its unit, aliased `row`.

// The row is on a return booked against the invoice row's own sale.
QString onTheSalesOwnReturn(const QString& row)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM return_s own WHERE own.Return_No = %1.Return_No "
                          "AND own.Sales_Order_No = invoice_items.Sales_Order_No)")
        .arg(row);
}

// The row took the unit back at nothing, where the sale billed it at a price: booked before the
// sale billed it, for once billed the sale gives its price to every row booked against it.
QString atNothingBeforeThePrice(const QString& row)
{
    return QStringLiteral("COALESCE(%1.Sales_Price, 0) = 0 AND COALESCE(invoice_items.Value, 0) <> 0").arg(row);
}

// The row is on the return an earlier billing of the unit named (invoice rows are numbered as the
// sales bill): that billing saw it, so it was booked before this one.
QString namedByAnEarlierBilling(const QString& row)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM invoice_items billing WHERE billing.Barcode_No = "
                          "invoice_items.Barcode_No AND billing.id < invoice_items.id AND billing.Return_No = %1.Return_No)")
        .arg(row);
}

QString provenBefore(const QString& row)
{
    return QStringLiteral("((%1 AND %2) OR %3)")
        .arg(onTheSalesOwnReturn(row), atNothingBeforeThePrice(row), namedByAnEarlierBilling(row));
}

QString provenAfter(const QString& row)
{
    return QStringLiteral("(%1 AND COALESCE(%2.Sales_Price, 0) <> 0)").arg(onTheSalesOwnReturn(row), row);
}

// Proven after, or on the sale's own return at nothing where the sale billed nothing either: such
// a row is taken as booked after the billing, so that it holds the unit against the sale.
QString takenAsAfter(const QString& row)
{
    return QStringLiteral("(%1 AND NOT (%2))").arg(onTheSalesOwnReturn(row), atNothingBeforeThePrice(row));
}

// The newest kept row of the unit with no row taken as booked after the billing at or below it.
QString standIn()
{
    return QStringLiteral("(SELECT MAX(x.id) FROM returned_items x WHERE x.Barcode_No = invoice_items.Barcode_No "
                          "AND NOT EXISTS (SELECT 1 FROM returned_items y WHERE y.Barcode_No = x.Barcode_No "
                          "AND y.id <= x.id AND %1))")
        .arg(takenAsAfter(QStringLiteral("y")));
}

const QString kNamedReturnKept =
    QStringLiteral("EXISTS (SELECT 1 FROM return_s named WHERE named.Return_No = invoice_items.Return_No)");
const QString kNamedReturnsRow = QStringLiteral(
    "(SELECT MAX(k.id) FROM returned_items k WHERE k.Return_No = invoice_items.Return_No "
    "AND k.Barcode_No = invoice_items.Barcode_No)");

// The value the row holds is one the kept rows cannot tell from the truth: no row proven before
// the billing stands above it, and no row proven after it at or below it (Null: below every row).
QString keptRowsAgree()
{
    return QStringLiteral(
               "(NOT EXISTS (SELECT 1 FROM returned_items z WHERE z.Barcode_No = invoice_items.Barcode_No "
               "AND (invoice_items.Last_Returned_Row IS NULL OR z.id > invoice_items.Last_Returned_Row) AND %1) "
               "AND NOT EXISTS (SELECT 1 FROM returned_items y WHERE y.Barcode_No = invoice_items.Barcode_No "
               "AND y.id <= invoice_items.Last_Returned_Row AND %2))")
        .arg(provenBefore(QStringLiteral("z")), provenAfter(QStringLiteral("y")));
}

// The newest kept row of the unit with none at or below it that stands after the billing: proven
// after it, or taken as after it where the guess the row holds put it there.
QString standInKeepingTheGuessesSide()
{
    return QStringLiteral("(SELECT MAX(x.id) FROM returned_items x WHERE x.Barcode_No = invoice_items.Barcode_No "
                          "AND NOT EXISTS (SELECT 1 FROM returned_items y WHERE y.Barcode_No = x.Barcode_No "
                          "AND y.id <= x.id AND (%1 OR (%2 AND (invoice_items.Last_Returned_Row IS NULL "
                          "OR y.id > invoice_items.Last_Returned_Row)))))")
        .arg(provenAfter(QStringLiteral("y")), takenAsAfter(QStringLiteral("y")));
}

// A row that names a return holding no row of its unit, and whose value is Null or a row of
// another return, holds a guess: a value the program wrote is the named return's own row.
QString holdsAGuess()
{
    return QStringLiteral("Return_No IS NOT NULL AND %1 IS NULL "
                          "AND (Last_Returned_Row IS NULL OR EXISTS (SELECT 1 FROM returned_items g "
                          "WHERE g.id = invoice_items.Last_Returned_Row AND g.Return_No <> invoice_items.Return_No))")
        .arg(kNamedReturnsRow);
}

}  // namespace

QString fillStatement()
{
    return QStringLiteral("UPDATE invoice_items SET Last_Returned_Row = CASE WHEN %1 THEN %2 ELSE %3 END "
                          "WHERE Return_No IS NOT NULL")
        .arg(kNamedReturnKept, kNamedReturnsRow, standIn());
}

QString mendStatement()
{
    return QStringLiteral(
               "UPDATE invoice_items SET Last_Returned_Row = CASE WHEN %1 THEN NULL ELSE %2 END "
               "WHERE %3 AND (%1 OR NOT %4)")
        .arg(kNamedReturnKept, standIn(), holdsAGuess(), keptRowsAgree());
}

QString replaceGuessesStatement()
{
    return QStringLiteral("UPDATE invoice_items SET Last_Returned_Row = CASE WHEN %1 THEN NULL ELSE %2 END WHERE %3")
        .arg(kNamedReturnKept, standInKeepingTheGuessesSide(), holdsAGuess());
}

}  // namespace schema::lastreturned
