#include "fulfilment/windows/DespatchNotePrint.h"

#include "fulfilment/rules/DespatchNoteData.h"
#include "fulfilment/windows/DespatchNotes.h"
#include "report/Output.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/UiServices.h"

#include <QDate>

// A sale's note goes to the printer the user picks; a return's note is shown, and printed from
// the preview.
void printDespatchNote(AppContext& ctx, const despatch::OpenedDespatch& d, const QString& status, QWidget* parent)
{
    auto data = despatch::despatchNoteData(*ctx.db, d.isReturn, status, d.salesOrderNo, d.returnNo, d.despatchNo);
    if (!data) {
        reportError(QStringLiteral("DespatchItemsFrm"), QStringLiteral("cbtPrint"), data.error(), parent);
        return;
    }
    if (!data->has_value())
        return;
    const despatch::DespatchNoteData& note = **data;
    if (note.rows.isEmpty()) {
        ui::message(parent, QStringLiteral("Cannot find items!"));
        return;
    }
    const report::Outcome done = note.isReturn ? report::preview(parent, returnDespatchNote(note, QDate::currentDate()))
                                               : report::print(parent, saleDespatchNote(note));
    if (!done.ok && !done.cancelled)
        ui::message(parent, done.error, ui::Buttons::Ok, ui::Icon::Critical);
}
