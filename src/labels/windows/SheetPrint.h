#pragma once

#include "labels/rules/SheetLabels.h"
#include "report/Labels.h"
#include "report/Output.h"

class QWidget;

namespace labels {

// The label sheet of a layout: every label the same, the barcode in Code 39 without a
// human-readable line, the other fields in Arial 10 pt.
report::LabelSheet labelSheet(const SheetLayout& layout);

// Prints one sheet of a stock line's labels by a saved template, after the printer dialog. The
// outcome carries why nothing was printed (template, stock line or fields missing), for the
// caller to show; a cancelled dialog prints nothing.
report::Outcome printStockLineLabels(QWidget* parent, Database& db, const QString& templateName, qint64 batchCode,
                                     bool serialForBarcode);

// The same sheet written to a PDF file.
report::Outcome stockLineLabelsPdf(Database& db, const QString& templateName, qint64 batchCode,
                                   bool serialForBarcode, const QString& pdfPath);

}  // namespace labels
