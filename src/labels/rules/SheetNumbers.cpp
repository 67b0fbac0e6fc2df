#include "labels/rules/SheetNumbers.h"

#include "core/db/Database.h"
#include "goodsin/rules/GoodsInQueries.h"

#include <QTime>

namespace labels {

namespace {

const NamedQuery InsertBarcode{"BarcodeCmd", "insert", "INSERT INTO barcode (Time) VALUES (?) RETURNING ID"};

}  // namespace

QString sheetNumber(qint64 id, const QDate& day)
{
    return day.toString(QStringLiteral("ddMM")) + QString::number(id, 16).toUpper();
}

Result<QStringList> newSheetNumbers(Database& db, int count, const QDate& day)
{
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
