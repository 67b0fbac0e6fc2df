#pragma once

#include "report/Report.h"

class QPrinter;
class QWidget;

// Where a printed document goes. None of these shows a message: a failed Outcome carries the
// reason for the caller to show (through ui::Services), a cancelled one needs nothing.
namespace report {

// Writes the document to a PDF file (replaced when it exists).
Outcome renderPdf(const Printable& document, const QString& path);

// Asks for a printer (the printer dialog of ui::services()) and prints the document there.
// Cancelled when the user cancels the dialog.
Outcome print(QWidget* parent, const Printable& document);

// Prints on a printer the caller already has (chosen earlier, no dialog); the document's page
// layout is set on that job only.
Outcome printOn(QPrinter& printer, const Printable& document);

// Shows the print preview of ui::services() (the user prints from it); the document is painted
// afresh whenever the preview asks. The outcome is that of the last painting.
Outcome preview(QWidget* parent, const Printable& document);

}  // namespace report
