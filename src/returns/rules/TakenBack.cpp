#include "returns/rules/TakenBack.h"

#include "core/db/NamedQuery.h"

namespace returns {

QString billedAfterRow(const QString& invoiceRow, const QString& rowId)
{
    // Rows are numbered as they are booked and a number is never given again, so the row the
    // invoice row recorded tells which rows were booked before the billing, whether or not it, or
    // its return, is still there. An invoice row written before the column was kept holds the row
    // the upgrade placed its billing after (core/db/LastReturnedRow.h), read the same way.
    return QStringLiteral("%1.Last_Returned_Row >= %2").arg(invoiceRow, rowId);
}

QString tookBackItsSale(const QString& row, const QString& sale)
{
    // Billed after the row: the sale's invoice row of the barcode was written after this row was
    // booked. Gave nothing back: no credit of the row's return gave back anything for the barcode.
    return QStringLiteral(
               "NOT (EXISTS (SELECT 1 FROM invoice_items billed_after "
               "WHERE billed_after.Sales_Order_No = %2 AND billed_after.Barcode_No = %1.Barcode_No AND %3) "
               "AND NOT EXISTS (SELECT 1 FROM credits gave_credit JOIN credit_items gave_item "
               "ON gave_item.credit_no = gave_credit.Credit_No WHERE gave_credit.Return_No = %1.Return_No "
               "AND gave_item.barcode_no = %1.Barcode_No AND gave_item.value <> 0))")
        .arg(row, sale, billedAfterRow(QStringLiteral("billed_after"), row + QStringLiteral(".id")));
}

namespace {

const NamedQuery RowTookBackItsSale{"ReturnedItemsCmd", "took back its sale",
                                    "SELECT CASE WHEN " + tookBackItsSale(QStringLiteral("ri"), QStringLiteral("r.Sales_Order_No"))
                                        + " THEN 1 ELSE 0 END FROM returned_items ri JOIN return_s r ON r.Return_No = ri.Return_No "
                                          "WHERE ri.Return_No = ? AND ri.Barcode_No = ? ORDER BY ri.id LIMIT 1"};

}  // namespace

Result<bool> tookBackFromItsSale(Database& db, qint64 returnNo, const QString& barcode)
{
    auto took = db.scalar(RowTookBackItsSale, {returnNo, barcode.trimmed()});
    if (!took)
        return took.error();
    return !took->isValid() || took->isNull() || took->toLongLong() != 0;
}

Result<qint64> saleOfReturnedUnit(Database& db, qint64 returnNo, const QString& barcode, qint64 salesOrderNo)
{
    auto tookBack = tookBackFromItsSale(db, returnNo, barcode);
    if (!tookBack)
        return tookBack.error();
    return *tookBack ? salesOrderNo : kNoSale;
}

}  // namespace returns
