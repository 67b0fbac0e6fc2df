/*
 * Makes the barcode numbers for a sheet, one new row for each. A number contains its row's key, so
 * every row is inserted first and given its number by a second statement, all within one
 * transaction.
 */
#include "labels/rules/SheetNumbers.h"

#include "core/db/Database.h"
#include "goodsin/rules/GoodsInQueries.h"
#include "labels/rules/SheetLabels.h"
#include "stock/rules/UnitQueries.h"

#include <QTime>

namespace labels {

namespace {

const NamedQuery InsertBarcode{"BarcodeCmd", "insert", "INSERT INTO barcode (Time) VALUES (?) RETURNING ID"};

}  // namespace

QString sheetNumber(qint64 id, const QDate& day)
{
    // The day and month always take four characters and the key is not padded, so different keys
    // give different numbers on any day.
    return day.toString(QStringLiteral("ddMM")) + QString::number(id, 16).toUpper();
}

Result<QStringList> newSheetNumbers(Database& db, int count, const QDate& day)
{
    if (count < 1 || count > kMostSheetLabels)
        return DbError::make(0, QStringLiteral("%1 barcode numbers cannot be made: a sheet holds 1 to 32,767 labels.")
                                    .arg(count),
                             DbError::Kind::Refused);
    // Read once, so all rows of a sheet carry the same time.
    const QString time = QTime::currentTime().toString(QStringLiteral("HHmmss"));
    return inTransaction(db, [&]() -> Result<QStringList> {
        QStringList numbers;
        for (int i = 0; i < count; ++i) {
            auto id = db.insert(InsertBarcode, {time});
            if (!id)
                return id.error();
            const QString number = sheetNumber(*id, day);
            if (auto up = db.exec(q::BarcodeNumber, {number, *id}); !up)
                return up.error();
            numbers << number;
        }
        return numbers;
    });
}

}  // namespace labels
