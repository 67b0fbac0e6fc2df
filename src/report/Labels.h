#pragma once

#include "report/Report.h"

namespace report {

// A sheet of self-adhesive labels printed on one page: `down` rows of `across` labels, visited
// row by row from the top and left to right within a row. Label c, r (from 0) has its top-left
// corner at left + c × (width + gap), top + r × height, from the top-left corner of the page's
// printable area; there is no gap between rows. Every label is the `label` band (its items
// placed from the label's corner) filled from the next row of `rows`: a sheet of identical
// labels repeats one row, a sheet of numbered labels gives each its own. Rows beyond the sheet
// are not printed; labels without a row stay blank. The band's height is not used. A sheet with a
// barcode Code 39 cannot hold is refused whole, before anything is drawn: a label sheet is one
// page of labels used up, and a label without its bars is no use.
//
//   report::LabelSheet sheet;
//   sheet.across = 3; sheet.down = 8; sheet.left = 300; sheet.top = 700;
//   sheet.width = 3600; sheet.height = 2160;
//   sheet.label.barcode({100, 100, 3200, 800}, "Barcode");
//   sheet.label.field({100, 1000, 3400, 240}, "Model_Name").font(report::font("Arial", 10));
//   sheet.rows = rowsForEveryLabel;
//   report::print(this, sheet);
class LabelSheet : public Printable {
public:
    QString title = QStringLiteral("Labels");
    QPageSize pageSize{QPageSize::A4};
    int across = 1, down = 1;
    int left = 0, top = 0;       // twips, the sheet's border
    int width = 0, height = 0;   // twips, one label
    int gap = 142;               // twips between the columns (2.5 mm)
    Band label;
    RowSet rows;

    // A RowSet of `count` copies of one row, for a sheet of identical labels.
    static RowSet repeated(const QStringList& columns, const QVector<QVariant>& row, int count);

    QString documentTitle() const override { return title; }
    QPageLayout pageLayout() const override;  // the page with no margins of its own
    Outcome render(QPagedPaintDevice& device) const override;
    QString refusal() const override;  // the first barcode Code 39 cannot hold
};

}  // namespace report
