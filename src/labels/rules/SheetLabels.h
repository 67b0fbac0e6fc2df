#pragma once

#include "core/db/DbError.h"
#include "labels/rules/LabelTemplates.h"

#include <QString>
#include <QStringList>
#include <QVector>

class Database;

namespace labels {

// One sheet of identical labels for a stock line: the size's geometry in twips and, per field
// of the template, its place and the text printed there.
struct SheetLayout {
    int across = 0, down = 0;
    int borderX = 0, borderY = 0;
    int width = 0, height = 0;
    QVector<FieldPlace> fields;
    QStringList texts;        // per field; a barcode field's text without start and stop marks
    QVector<bool> barcode;    // per field
    static constexpr int barcodePoints = 20;
    static constexpr int textPoints = 10;
};

// The stock-line column a caption prints ("" for a caption it does not know). The barcode is
// the line's Serial_No when `serialForBarcode`, else its Batch_Code.
QString columnForCaption(const QString& caption, bool serialForBarcode);

// The refusal of a template that has no label size, and the title it is shown under.
QString templateNotFoundMessage();  // "Label Template not found!"
QString templateNotFoundTitle();    // "Invalid Template"

// Reads the template and the stock line whose Batch_Code is `batchCode`. Refused (with the
// text to show) when the template, the stock line, the template's fields or the size's
// counts are missing.
Result<SheetLayout> stockLineSheet(Database& db, const QString& templateName, qint64 batchCode,
                                   bool serialForBarcode);

}  // namespace labels
