/*
 * Turns a stock line's layout into a sheet of equal labels and prints it or writes it to a PDF.
 * Both ways take the layout from stockLineSheet(), return its error as a refused outcome, and
 * otherwise draw through labelSheet(), so paper and file get the same sheet.
 */
#include "labels/windows/SheetPrint.h"

#include "core/db/Database.h"

#include <algorithm>

namespace labels {

namespace {

// A barcode of `points` as the font drew it: bars as tall as the font size, across most of
// what is left of the label.
QRect barcodeBox(const SheetLayout& s, const FieldPlace& f, int points)
{
    // Lengths are in twips, 20 to a point. On a label 3000 wide, a field at 500 gets 2700 - 500 =
    // 2200; at 2400 only 300 would be left, so the minimum of 600 applies.
    const int width = std::max(600, int(s.width * 0.9) - f.x);
    return QRect(f.x, f.y, width, points * 20);
}

report::Outcome refusedOutcome(const DbError& e)
{
    report::Outcome o;
    o.error = e.description;
    return o;
}

}  // namespace

report::LabelSheet labelSheet(const SheetLayout& s)
{
    report::LabelSheet sheet;
    sheet.title = QStringLiteral("Labels");
    sheet.across = s.across;
    sheet.down = s.down;
    sheet.left = s.borderX;
    sheet.top = s.borderY;
    sheet.width = s.width;
    sheet.height = s.height;
    sheet.gap = kColumnGap;
    QStringList columns;
    QVector<QVariant> row;
    // Each field gets a column of its own, f0, f1 and so on. Where a list is shorter than the
    // fields, value() stands in with an empty text or no barcode.
    for (int i = 0; i < s.fields.size(); ++i) {
        const QString column = QStringLiteral("f%1").arg(i);
        columns << column;
        row << s.texts.value(i);
        const FieldPlace& f = s.fields[i];
        if (s.barcode.value(i))
            sheet.label.barcode(barcodeBox(s, f, SheetLayout::barcodePoints), column).humanReadable(false);
        else
            sheet.label.field(QRect(f.x, f.y, std::max(240, s.width - f.x), 240), column)
                .font(report::font(QStringLiteral("Arial"), SheetLayout::textPoints));
    }
    // One record per label: 3 across and 8 down repeat the row 24 times.
    sheet.rows = report::LabelSheet::repeated(columns, row, s.across * s.down);
    return sheet;
}

report::Outcome printStockLineLabels(QWidget* parent, Database& db, const QString& templateName, qint64 batchCode,
                                     bool serialForBarcode)
{
    auto layout = stockLineSheet(db, templateName, batchCode, serialForBarcode);
    if (!layout)
        return refusedOutcome(layout.error());
    return report::print(parent, labelSheet(*layout));
}

report::Outcome stockLineLabelsPdf(Database& db, const QString& templateName, qint64 batchCode, bool serialForBarcode,
                                   const QString& pdfPath)
{
    auto layout = stockLineSheet(db, templateName, batchCode, serialForBarcode);
    if (!layout)
        return refusedOutcome(layout.error());
    return report::renderPdf(labelSheet(*layout), pdfPath);
}

}  // namespace labels
