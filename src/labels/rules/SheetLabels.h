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

// ---- what one sheet can hold

// A sheet places its labels in 16-bit whole numbers of twips: every label lies within 32,767
// twips (578 mm, well beyond any sheet of labels) of the first, across and down, and a sheet holds
// at most 32,767 labels. Counts beyond that are refused before a barcode number is made or
// anything is drawn: they would otherwise size a loop, a transaction and the rows in memory.
constexpr qint64 kSheetReach = 32767;       // twips
constexpr qint64 kMostSheetLabels = 32767;
constexpr int kColumnGap = 142;             // twips between two columns of labels (2.5 mm)

enum class SheetFit { Fits, NoLabels, BeyondTheSheet };

// Whether `across` × `down` labels of `width` × `height` twips fit one sheet: NoLabels when a
// count is below 1; BeyondTheSheet when the last column starts more than 32,767 twips from the
// first ((across − 1) × (width + 142)), the last row likewise ((down − 1) × height), or the sheet
// would hold more than 32,767 labels. Any figures are weighed without overflow.
SheetFit sheetFit(qint64 across, qint64 down, qint64 width, qint64 height);

// "A sheet of 99999 × 99999 labels cannot be printed: …", naming the bound.
QString beyondTheSheetMessage(qint64 across, qint64 down);

// ---- a stock line's sheet

// The stock-line column a caption prints ("" for a caption it does not know). The barcode is
// the line's Serial_No when `serialForBarcode`, else its Batch_Code.
QString columnForCaption(const QString& caption, bool serialForBarcode);

// The refusal of a template that has no label size, and the title it is shown under.
QString templateNotFoundMessage();  // "Label Template not found!"
QString templateNotFoundTitle();    // "Invalid Template"

// Reads the template and the stock line whose Batch_Code is `batchCode`. Refused (with the
// text to show) when the template, the stock line, the template's fields or the size's
// counts are missing, when its counts are more than one sheet holds (sheetFit), or when a stored
// offset, size or field place lies beyond the sheet's 32,767 twips.
Result<SheetLayout> stockLineSheet(Database& db, const QString& templateName, qint64 batchCode,
                                   bool serialForBarcode);

}  // namespace labels
