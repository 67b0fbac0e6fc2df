#pragma once

#include "report/Report.h"
#include "ui/UiServices.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QPrinter;

// Where a printed document goes. None of these shows a message: a failed Outcome carries the
// reason for the caller to show (through ui::Services), a cancelled one needs nothing. A document
// that says it cannot be drawn (Printable::refusal) fails before a file is written, a printer
// dialog shown or a window opened.
namespace report {

// Writes the document to a PDF file (replaced when it exists).
Outcome renderPdf(const Printable& document, const QString& path);

// Asks for a printer (the printer dialog of ui::services()) and prints the document there.
// Cancelled when the user cancels the dialog.
Outcome print(QWidget* parent, const Printable& document);

// Prints on a printer the caller already has (chosen earlier, no dialog); the document's page
// layout is set on that job only.
Outcome printOn(QPrinter& printer, const Printable& document);

// A document shown in a report window: the window (null when none stayed open) and the outcome
// of drawing its pages, or of printing them where the document was printed as well.
struct Shown {
    QPointer<QWidget> window;
    Outcome outcome;
};

// Shows the document in a report window of ui::services(), modeless, in the state asked for; the
// window keeps its own copy of the document and draws it afresh whenever it needs the pages or
// the user prints from it. A document that cannot be drawn leaves no window open.
Shown show(QWidget* parent, std::shared_ptr<const Printable> document, ui::ReportState state);

// Shows a report in a report window as show() does and prints it at once on `printer`, chosen
// before, with no further dialog: `copies` copies in one job, each from its first page. The
// window shows one copy and stays open when printing fails, so the user can print from it.
Shown showAndPrint(QWidget* parent, const Report& document, ui::ReportState state, QPrinter& printer, int copies = 1);

}  // namespace report
