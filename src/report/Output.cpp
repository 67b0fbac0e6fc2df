#include "report/Output.h"

#include "ui/UiServices.h"

#include <QFile>
#include <QPdfWriter>
#include <QPrinter>

namespace report {

Outcome renderPdf(const Printable& document, const QString& path)
{
    {
        // The writer would only say that it failed: open the file first for the reason.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            Outcome out;
            out.error = QStringLiteral("The PDF file %1 could not be written: %2").arg(path, file.errorString());
            return out;
        }
    }
    QPdfWriter writer(path);
    writer.setTitle(document.documentTitle());
    writer.setCreator(QStringLiteral("Orvanta"));
    writer.setPageLayout(document.pageLayout());
    Outcome out = document.render(writer);
    if (!out.ok && out.error.isEmpty())
        out.error = QStringLiteral("The PDF file %1 could not be written.").arg(path);
    return out;
}

Outcome printOn(QPrinter& printer, const Printable& document)
{
    printer.setDocName(document.documentTitle());
    printer.setPageLayout(document.pageLayout());
    return document.render(printer);
}

Outcome print(QWidget* parent, const Printable& document)
{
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

Outcome preview(QWidget* parent, const Printable& document)
{
    Outcome last;
    last.error = QStringLiteral("The preview was not painted.");
    ui::services().preview(parent, document.documentTitle(), [&](QPrinter* printer) {
        if (printer)
            last = printOn(*printer, document);
    });
    return last;
}

}  // namespace report
