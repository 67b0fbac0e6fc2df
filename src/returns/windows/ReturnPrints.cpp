#include "returns/windows/ReturnPrints.h"

#include "report/Output.h"
#include "returns/windows/CreditNoteReport.h"
#include "returns/windows/ReturnDetailsReport.h"
#include "settings/rules/CompanyLogo.h"
#include "ui/ErrorBox.h"
#include "ui/UiServices.h"

#include <QPrinter>

namespace {

void recordMissing(QWidget* parent)
{
    ui::message(parent, QStringLiteral("There is an error with this record. It does not seem to exist!"),
                ui::Buttons::Ok, ui::Icon::Critical, QStringLiteral("Invalid Record"));
}

// The printer dialog, then the document in a report window and on the printer chosen, at once.
// A cancelled dialog shows and prints nothing.
void printInReportWindow(QWidget* parent, const report::Report& document, ui::ReportState state)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(document.documentTitle());
    printer.setPageLayout(document.pageLayout());
    if (!ui::services().printDialog(parent, &printer))
        return;
    const report::Shown shown = report::showAndPrint(parent, document, state, printer);
    if (!shown.outcome.ok)
        ui::message(parent, shown.outcome.error, ui::Buttons::Ok, ui::Icon::Critical);
}

}  // namespace

void printCreditNote(Database& db, QWidget* parent, qint64 creditNo, bool withItems)
{
    const QString module = withItems ? QStringLiteral("CreditsRpt") : QStringLiteral("MisccreditsRpt");
    auto note = [&] {
        ui::BusyCursor busy;
        return credit::printedCreditNote(db, creditNo, withItems);
    }();
    if (!note) {
        reportError(module, QStringLiteral("Initialize"), note.error(), parent);
        return;
    }
    if (!note->has_value()) {
        recordMissing(parent);
        return;
    }
    auto logo = logo::storedLogo(db);
    if (!logo) {
        reportError(module, QStringLiteral("Initialize"), logo.error(), parent);
        return;
    }
    // Each print shows the credit note it printed in a window of its own; one with item lines
    // opens maximised. Earlier ones stay open until the user closes them.
    const report::Report document = withItems ? itemisedCreditNoteReport(**note, *logo) : creditNoteReport(**note, *logo);
    printInReportWindow(parent, document, withItems ? ui::ReportState::Maximised : ui::ReportState::Normal);
}

void printReturnDetails(Database& db, QWidget* parent, qint64 returnNo)
{
    auto ret = [&] {
        ui::BusyCursor busy;
        return returns::printedReturn(db, returnNo);
    }();
    if (!ret) {
        reportError(QStringLiteral("ReturnDetailsFrm"), QStringLiteral("cmdPrint"), ret.error(), parent);
        return;
    }
    if (!ret->has_value()) {
        recordMissing(parent);
        return;
    }
    // Like the credit note, every print opens a window of its own, maximised, and leaves the
    // earlier ones open.
    printInReportWindow(parent, returnDetailsReport(**ret), ui::ReportState::Maximised);
}
