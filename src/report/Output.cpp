/*
 * Sends a document to a PDF file, a printer or a report window. Each way first asks the document
 * whether it refuses, then gives its title and page layout to the device, and then lets it render
 * itself. The printer dialog and the report window both end in printOn, so a document is drawn by
 * the same steps on screen and on paper.
 */
#include "report/Output.h"

#include "ui/UiServices.h"

#include <QFile>
#include <QPdfWriter>
#include <QPrinter>
#include <algorithm>
#include <optional>

namespace report {

namespace {

// A document known not to draw, refused before anything is written or printed; nullopt otherwise.
std::optional<Outcome> refused(const Printable& document)
{
    QString why = document.refusal();
    if (why.isEmpty())
        return std::nullopt;
    Outcome out;
    out.error = std::move(why);
    return out;
}

}  // namespace

Outcome renderPdf(const Printable& document, const QString& path)
{
    if (auto no = refused(document))
        return *no;
    {
        // The writer would only say that it failed: open the file first for the reason.
        QFile file(path);
        // Truncating empties a file already there. The handle closes at the end of this block,
        // before the writer uses the same path.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            Outcome out;
            out.error = QStringLiteral("The PDF file %1 could not be written: %2").arg(path, file.errorString());
            return out;
        }
    }
    QPdfWriter writer(path);
    writer.setTitle(document.documentTitle());
    writer.setCreator(QStringLiteral("Orvanta"));
    // Set before rendering, because a report reads its printable height from the device's layout.
    writer.setPageLayout(document.pageLayout());
    Outcome out = document.render(writer);
    if (!out.ok && out.error.isEmpty())
        out.error = QStringLiteral("The PDF file %1 could not be written.").arg(path);
    return out;
}

Outcome printOn(QPrinter& printer, const Printable& document)
{
    if (auto no = refused(document))
        return *no;
    printer.setDocName(document.documentTitle());
    printer.setPageLayout(document.pageLayout());
    return document.render(printer);
}

Outcome print(QWidget* parent, const Printable& document)
{
    // Nobody is asked for a printer for a document that will not print.
    if (auto no = refused(document))
        return *no;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(document.documentTitle());
    printer.setPageLayout(document.pageLayout());
    if (!ui::services().printDialog(parent, &printer)) {
        Outcome out;
        out.cancelled = true;
        return out;
    }
    return printOn(printer, document);
}

Shown show(QWidget* parent, std::shared_ptr<const Printable> document, ui::ReportState state)
{
    if (auto no = refused(*document))
        return {nullptr, *no};
    // Shared with the drawing callback, which the window may call again after this function has
    // returned. The error set here stands if the callback never draws.
    auto last = std::make_shared<Outcome>();
    last->error = QStringLiteral("The report window was not drawn.");
    Shown shown;
    shown.window = ui::services().showReport(parent, document->documentTitle(), state, [document, last](QPrinter* printer) {
        if (printer)
            *last = printOn(*printer, *document);
    });
    // A copy of the outcome so far; later redraws do not change what the caller was given.
    shown.outcome = *last;
    if (!shown.outcome.ok && shown.window) {
        shown.window->close();
        shown.window = nullptr;
    }
    return shown;
}

Shown showAndPrint(QWidget* parent, const Report& document, ui::ReportState state, QPrinter& printer, int copies)
{
    auto onScreen = std::make_shared<Report>(document);
    onScreen->copies = 1;
    Shown shown = show(parent, onScreen, state);
    if (!shown.outcome.ok)
        return shown;
    Report job = document;
    // A count of zero or less still prints one copy. `document.copies` plays no part, either in
    // the window or on paper.
    job.copies = std::max(1, copies);
    shown.outcome = printOn(printer, job);
    return shown;
}

}  // namespace report
