/*
 * Fetches the data of one despatch, builds the sale or return note from it and opens it in a
 * report window once the printer dialog is accepted. A read error, a missing result, a note
 * without rows and a cancelled dialog each end the run early, after the former note has closed.
 */
#include "fulfilment/windows/DespatchNotePrint.h"

#include "fulfilment/rules/DespatchNoteData.h"
#include "fulfilment/windows/DespatchNotes.h"
#include "report/Output.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/UiServices.h"

#include <QDate>
#include <QPrinter>

void printDespatchNote(AppContext& ctx, const despatch::OpenedDespatch& d, const QString& status, QWidget* parent,
                       QPointer<QWidget>& noteWindow)
{
    // A QPointer turns null once its window is destroyed, so close() is not called on a dead
    // window.
    if (noteWindow)
        noteWindow->close();
    auto data = despatch::despatchNoteData(*ctx.db, d.isReturn, status, d.salesOrderNo, d.returnNo, d.despatchNo);
    if (!data) {
        reportError(QStringLiteral("DespatchItemsFrm"), QStringLiteral("cbtPrint"), data.error(), parent);
        return;
    }
    // An empty result ends quietly here, while a note found without rows gets a message below.
    if (!data->has_value())
        return;
    const despatch::DespatchNoteData& note = **data;
    if (note.rows.isEmpty()) {
        ui::message(parent, QStringLiteral("Cannot find items!"));
        return;
    }
    const report::Report document =
        note.isReturn ? returnDespatchNote(note, QDate::currentDate()) : saleDespatchNote(note);
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(document.documentTitle());
    // Set ahead of the dialog, so that it opens with this note's orientation: portrait for a sale,
    // landscape for a return.
    printer.setPageLayout(document.pageLayout());
    if (!ui::services().printDialog(parent, &printer))
        return;
    // The return's report is copied into shared ownership, because its window stays open after
    // this function's local document is gone.
    const report::Shown shown =
        note.isReturn ? report::show(parent, std::make_shared<report::Report>(document), ui::ReportState::Maximised)
                      : report::showAndPrint(parent, document, ui::ReportState::Maximised, printer);
    noteWindow = shown.window;
    if (!shown.outcome.ok)
        ui::message(parent, shown.outcome.error, ui::Buttons::Ok, ui::Icon::Critical);
}
