// The actions of the invoice window on the shown invoice: payment, upload marking, the date,
// its returns and its e-mail document.
#include "fulfilment/windows/InvoiceWindow.h"

#include "fulfilment/rules/InvoiceActions.h"
#include "fulfilment/rules/InvoiceList.h"
#include "fulfilment/rules/InvoiceMail.h"
#include "fulfilment/rules/InvoicePrint.h"
#include "fulfilment/windows/InvoiceReport.h"
#include "report/Output.h"
#include "settings/rules/CompanyLogo.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/Navigator.h"
#include "ui/RowSetModel.h"
#include "ui/UiServices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

using namespace invoices;

namespace {
const QString kModule = QStringLiteral("InvoiceFrm");
// Told whenever a write finds the invoice's row gone: for the payment, for both upload marks and
// for the date.
const QString kNoInvoice = QStringLiteral("This Invoice cannot be found. It may have been deleted.");
}  // namespace

// ---------------------------------------------------------------- payment

void InvoiceWindow::paidClicked(bool ticked)
{
    // While this object lives, the notices raised by the write carry this window as their author,
    // and the handler in the constructor then stops after updating the row. It needs a name: an
    // unnamed temporary would end at the semicolon, before the write.
    const auto mine = m_ctx.db->notices().authoredBy(this);
    if (m_currentInvoiceNum == 0 || !m_hasInvoiceRow) {
        m_chkPaid->setChecked(false);
        return;
    }
    // Unticking never changes anything; a paid invoice stays paid.
    if (!ticked || m_invoicePaid) {
        // Qt has already changed the tick by the time of the click, so it is put back to what is
        // known. An unpaid invoice ends unticked and a paid one ticked, whichever way the box was
        // clicked.
        m_chkPaid->setChecked(m_invoicePaid);
        return;
    }
    // The outstanding amount the user was looking at goes along with the request, so the tick
    // settles that amount and not whatever has been billed since.
    auto r = markPaid(*m_ctx.db, m_ctx.session, m_currentInvoiceNum, QDate::currentDate(),
                      m_shown ? m_shown->outstanding : Money());
    if (!r) {
        m_chkPaid->setChecked(false);
        // A refusal carries a text meant for the user and is shown as a plain message; other kinds
        // of failure go to the error box with the module and the place.
        if (r.error().kind == DbError::Kind::Refused)
            ui::message(this, r.error().description, ui::Buttons::Ok, ui::Icon::Exclamation);
        else
            reportError(kModule, QStringLiteral("chkPaid"), r.error(), this);
        return;
    }
    // Marked and AlreadyPaid leave the switch and share the ending below, since the invoice is
    // paid in both cases. The other two results untick the box and return.
    switch (r->result) {
    case Payment::Marked:
        break;
    case Payment::AlreadyPaid:
        ui::message(this, QStringLiteral("This Invoice has already been marked as paid."), ui::Buttons::Ok,
                    ui::Icon::Information);
        break;
    // For example, 100.00 was shown as outstanding and 120.00 is by now: the amount returned is
    // 120.00, the tick is taken off, the message names the new figure and the invoice is shown
    // again. The next tick then sends the new amount.
    case Payment::BilledMore:
        m_chkPaid->setChecked(false);
        ui::message(this,
                    QStringLiteral("This Invoice has billed more since it was shown: %1 is outstanding now. It is "
                                   "shown again; tick Paid once that has been paid.")
                        .arg(numbox::text(r->amount, numbox::Form::Grouped)),
                    ui::Buttons::Ok, ui::Icon::Exclamation);
        InvoiceView(m_currentInvoiceNum, m_currentOrderNum);
        return;
    case Payment::NoInvoice:
        m_chkPaid->setChecked(false);
        ui::message(this, kNoInvoice, ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    // The flag and the disabled box go together: paidClicked reads the flag to keep the tick, and
    // the box takes no more clicks. The outstanding amount is cleared in the label and in m_shown,
    // so both agree with the payment.
    m_invoicePaid = true;
    m_chkPaid->setChecked(true);
    m_chkPaid->setEnabled(false);
    m_lblOutstanding->setVisible(false);
    if (m_shown)
        m_shown->outstanding = Money();
    SetInvList();
}

// ---------------------------------------------------------------- upload marking

void InvoiceWindow::uploadClicked()
{
    const auto mine = m_ctx.db->notices().authoredBy(this);
    ui::BusyCursor busy;
    auto r = markForUpload(*m_ctx.db, m_ctx.session, m_currentInvoiceNum);
    // Two failures share this way out. If the call itself failed, its own error is reported; if it
    // succeeded but found no invoice there is no error to pass on, so one is made from the text.
    // Both close the window.
    if (!r || r->outcome == Marking::NoInvoice) {
        reportError(kModule, QStringLiteral("cbtUpload"), r ? DbError::make(0, kNoInvoice) : r.error(), this);
        close();
        return;
    }
    // The button is hidden from other users, yet this answer is still handled, because the right
    // is decided by markForUpload from the session at the time of the write.
    if (r->outcome == Marking::NotAdmin) {
        ui::message(this, QStringLiteral("Only an administrator can mark an Invoice for upload."), ui::Buttons::Ok,
                    ui::Icon::Exclamation);
        return;
    }
    // The status comes back from the write itself, so the box and the member show what was stored
    // and not what was expected.
    m_invoiceStatus = r->status;
    SetInvList();
    m_txtInvoiceStatus->setText(m_invoiceStatus);
    // The box is ticked and the confirmation shown only for this status; with another one the box
    // is left as it was. Ticking it here does not call uploadBoxClicked, which listens to clicks
    // only.
    if (m_invoiceStatus == QLatin1String("Complete")) {
        m_chkUpload->setChecked(true);
        m_chkUpload->setEnabled(true);
        ui::message(this, QStringLiteral("This Invoice will be Uploaded to Sage\r\nTo cancel uncheck the Upload box"),
                    ui::Buttons::Ok, ui::Icon::None, QStringLiteral("Confirm Upload"));
    }
}

void InvoiceWindow::uploadBoxClicked(bool ticked)
{
    const auto mine = m_ctx.db->notices().authoredBy(this);
    // Marking for upload is the button's work. The box only takes the mark off again, so a tick
    // set by hand writes nothing.
    if (ticked)
        return;
    // Disabled before the write, so one mark is taken off once. uploadClicked enables the box
    // again when the status it gets back is Complete.
    m_chkUpload->setEnabled(false);
    auto r = markUploaded(*m_ctx.db, m_ctx.session, m_currentInvoiceNum);
    if (!r || r->outcome == Marking::NoInvoice) {
        reportError(kModule, QStringLiteral("chkUpload"), r ? DbError::make(0, kNoInvoice) : r.error(), this);
        return;
    }
    if (r->outcome == Marking::NotAdmin)
        return;
    m_invoiceStatus = r->status;
    SetInvList();
    m_txtInvoiceStatus->setText(m_invoiceStatus);
}

// ---------------------------------------------------------------- the date

bool InvoiceWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true ends the event here, so the box does not also select the word under the
    // mouse. The other events of the box go on as usual.
    if (watched == m_txtSODate && event->type() == QEvent::MouseButtonDblClick) {
        changeDate();
        return true;
    }
    // The resize is not consumed: it still goes to the grid, which needs it for its own layout.
    if (event->type() == QEvent::Resize && (watched == m_invoiceGrd->viewport() || watched == m_itemsGrd->viewport()))
        sizeGrids();
    return QWidget::eventFilter(watched, event);
}

void InvoiceWindow::changeDate()
{
    const auto mine = m_ctx.db->notices().authoredBy(this);
    // For a user who is not an administrator, or without an invoice row, the double click does
    // nothing and says nothing.
    if (!m_ctx.session.adminUser || !m_hasInvoiceRow)
        return;
    const QString shown = m_txtSODate->text().trimmed();
    const auto typed = ui::services().input(this, QStringLiteral("Enter changed date:"), QStringLiteral("Date Change"), shown);
    // Cancelling, emptying the text or confirming it as it stood all write nothing. Both sides are
    // trimmed, so added spaces alone do not count as a change.
    if (!typed || typed->trimmed().isEmpty() || typed->trimmed() == shown)
        return;
    const auto date = parseInvoiceDate(*typed);
    if (!date) {
        ui::message(this, QStringLiteral("\"%1\" is not a date. Please enter the date as dd/mm/yyyy.").arg(typed->trimmed()),
                    ui::Buttons::Ok, ui::Icon::Exclamation, QStringLiteral("Date Change"));
        return;
    }
    auto r = changeInvoiceDate(*m_ctx.db, m_ctx.session, m_currentInvoiceNum, *date);
    if (!r) {
        reportError(kModule, QStringLiteral("txtSODate"), r.error(), this);
        return;
    }
    if (*r == Marking::NoInvoice) {
        ui::message(this, kNoInvoice, ui::Buttons::Ok, ui::Icon::Exclamation, QStringLiteral("Date Change"));
        return;
    }
    // The box changes only once the date is stored. It is filled from the parsed date and not from
    // the typed text, so it reads the same however the date was entered.
    if (*r == Marking::Done)
        m_txtSODate->setText(invoiceDateText(*date));
}

// ---------------------------------------------------------------- returns

void InvoiceWindow::openReturn()
{
    const QString chosen = m_cboRetItem->currentText().trimmed();
    bool number = false;
    // The flag tells a real number from other text: "1234" gives 1234 and true, while "NULL" or a
    // word gives 0 and false, and the method then ends without a message.
    const qint64 returnNo = chosen.toLongLong(&number);
    if (chosen.isEmpty() || chosen == QLatin1String("NULL") || !number)
        return;
    // The combo was filled when the invoice was opened, and the return may have gone since. It is
    // looked up first, and if it is missing the returns are opened in place of a single record.
    auto exists = returnExists(*m_ctx.db, returnNo);
    if (!exists) {
        reportError(kModule, QStringLiteral("CmdOpen"), exists.error(), this);
        return;
    }
    if (!*exists) {
        ui::message(this, QStringLiteral("There is an error with this record. It does not seem to exist!"),
                    ui::Buttons::Ok, ui::Icon::Critical, QStringLiteral("Invalid Record"));
        m_ctx.navigator->openReturns();
        return;
    }
    m_ctx.navigator->openReturnRecord(returnNo);
}

// ---------------------------------------------------------------- e-mail

std::optional<QString> InvoiceWindow::createEmail()
{
    // Writes the invoice as an HTML file and gives back its path. An empty result means there is
    // no file to send. The failures found here are told as they happen, and emailClicked adds one
    // closing message for all of them, a cancelled file dialog included.
    const QString procedure = QStringLiteral("CreateEmail");
    // The document says what the invoice bills now, which the window then shows too.
    if (!renewShownInvoice())
        return std::nullopt;
    // Read after the renewal above, so the lines belong to the same state of the invoice as the
    // totals taken from m_shown further down.
    auto rows = loadDocumentRows(*m_ctx.db, m_txtCustomerNo1->text(), m_currentOrderNum);
    if (!rows) {
        reportError(kModule, procedure, rows.error(), this);
        return std::nullopt;
    }
    if (rows->company.isEmpty()) {
        ui::message(this, QStringLiteral("Please fill in your Company Details"), ui::Buttons::Ok, ui::Icon::Exclamation,
                    QStringLiteral("Invalid"));
        // An administrator is taken straight to the company details; other users only get the
        // message.
        if (m_ctx.session.adminUser)
            m_ctx.navigator->openCompanyDetails();
        return std::nullopt;
    }
    if (rows->customer.isEmpty()) {
        ui::message(this, QStringLiteral("Could not find Customer in Database"), ui::Buttons::Ok, ui::Icon::Exclamation);
        return std::nullopt;
    }
    // Set anew for each document, so an address typed for an earlier e-mail is not carried over to
    // the next one.
    m_emailAddress = rows->customer.text(0, QStringLiteral("Email")).trimmed();
    // The document carries the number of the invoice whose lines and totals it shows, whatever
    // has been typed in the Invoice No box since the invoice was opened.
    const qint64 documentNo = m_currentInvoiceNum;
    if (rows->lines.isEmpty()) {
        ui::message(this, QStringLiteral("No Items found for this Invoice!,"), ui::Buttons::Ok, ui::Icon::Exclamation);
        return std::nullopt;
    }

    QUrl logo;
    // The logo is optional. If it cannot be written, or no file is there afterwards, the URL stays
    // empty and the document is still made.
    if (logo::writeLogoFile(*m_ctx.db, m_ctx.paths) && QFileInfo::exists(logo::logoFilePath(m_ctx.paths)))
        logo = QUrl::fromLocalFile(logo::logoFilePath(m_ctx.paths));
    // The document's figures come from the shown invoice's amounts, never from the boxes' texts.
    const InvoiceDetails& shown = *m_shown;
    // Filled by position, so the order must follow the fields of MailTotals. Reading m_shown is
    // allowed because the method has already returned if the renewal left no invoice.
    const MailTotals totals{shown.net,      shown.carriageNet, shown.surchargeNet,
                            m_invoiceTaxRate, shown.totalTax,  shown.gross};
    const QString html = invoiceHtml(*rows, documentNo, QDate::currentDate(), logo, totals);

    const QString proposed = proposedDocumentName(documentNo, QDateTime::currentDateTime());
    const QString path = ui::services().saveFile(this, proposed, QStringLiteral("HTML Files (*.html)"));
    // An empty path means the dialog was cancelled, which needs no message of its own here.
    if (path.isEmpty())
        return std::nullopt;
    if (auto s = writeDocument(path, html); !s) {
        reportError(kModule, procedure, s.error(), this);
        return std::nullopt;
    }
    return path;
}

void InvoiceWindow::emailClicked()
{
    if (!m_hasInvoiceRow)
        return;
    std::optional<QString> file;
    {
        // The busy cursor lasts only for this block, so the questions that follow appear with the
        // normal one.
        ui::BusyCursor busy;
        file = createEmail();
    }
    if (!file) {
        ui::message(this, QStringLiteral("No invoice document was written, so there is nothing to send."),
                    ui::Buttons::Ok, ui::Icon::Information, QStringLiteral("Info"));
        return;
    }
    const QString query = QStringLiteral("Query");
    QString sendQuestion = QStringLiteral("Do you wish to send the Email?");
    if (ui::message(this, QStringLiteral("Do you wish to preview the invoice?"), ui::Buttons::YesNo, ui::Icon::Question,
                    query) == ui::Answer::Yes) {
        // The desktop's browser shows the file and returns at once: the user says when to go on.
        ui::showFile(this, *file, QStringLiteral("Preview"));
        sendQuestion = QStringLiteral("Send the invoice now?");
    }
    if (ui::message(this, sendQuestion, ui::Buttons::YesNo, ui::Icon::Question, query) != ui::Answer::Yes)
        return;

    // Starts as true so that a missing address leads straight to the prompt. Empty and the text
    // "NULL" both count as missing; with an address present, the answer to the question decides.
    bool alter = true;
    if (!m_emailAddress.isEmpty() && m_emailAddress != QLatin1String("NULL"))
        alter = ui::message(this, QStringLiteral("Do you wish to alter the Email address %1 ?").arg(m_emailAddress),
                            ui::Buttons::YesNo, ui::Icon::Question, query) == ui::Answer::Yes;
    else
        ui::message(this, QStringLiteral("No Email address is assigned"), ui::Buttons::Ok, ui::Icon::None,
                    QStringLiteral("Info"));
    // A cancelled prompt gives an empty address and not the earlier one, and the steps after it
    // still run. The subject below is treated the same way.
    if (alter)
        m_emailAddress = ui::services().input(this, QStringLiteral("Please input the Email address here:"), query).value_or(QString());
    const QString subject = ui::services()
                                .input(this, QStringLiteral("Please input a subject for the Email:"), QStringLiteral("Subject"))
                                .value_or(QString());
    // One answer for two failures: no mail program being named, and the link failing to open. It
    // is given the file, which has been written by now and stays where the user saved it.
    const ui::HandOffFailed tell = ui::tellNoMailProgram(this, *file);
    // The function is called back later, perhaps after this method has returned, so it holds its
    // own copies of the link and the failure handler and refers to nothing local.
    ui::services().askMailProgram([tell, link = mailLink(m_emailAddress, subject, *file)](bool named) {
        if (named)
            ui::services().openUrl(link, tell);
        else
            tell();
    });
}

// ---------------------------------------------------------------- printing

namespace {

// The invoice of one order as a report; an empty optional with the message already shown.
std::optional<report::Report> invoiceOf(QWidget* parent, Database& db, qint64 orderNo, QString* gap)
{
    // There are two ways to fail, and the caller tells them apart by gap. A database error is
    // reported here and leaves gap as it was; an invoice that lacks something puts its text into
    // gap and shows nothing, so that a batch can collect it.
    auto r = loadPrintedInvoice(db, orderNo);
    if (!r) {
        reportError(kModule, QStringLiteral("cbtPrint"), r.error(), parent);
        return std::nullopt;
    }
    if (r->gap != PrintGap::None) {
        *gap = printGapMessage(r->gap);
        return std::nullopt;
    }
    return invoiceReport(r->invoice);
}

}  // namespace

void InvoiceWindow::printClicked()
{
    if (m_currentOrderNum == 0)
        return;
    ui::BusyCursor busy;
    // One report window for the invoice window: the last print's goes before anything else.
    if (m_reportWindow)
        m_reportWindow->close();
    // The print reads the invoice as it stands; the window shows the same.
    if (m_shown && !renewShownInvoice())
        return;
    QString gap;
    auto doc = invoiceOf(this, *m_ctx.db, m_currentOrderNum, &gap);
    if (!doc) {
        // Only a gap is still to be told. If the text is empty, invoiceOf has already reported the
        // error.
        if (!gap.isEmpty())
            ui::message(this, gap);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    // The title and page layout are set before the dialog opens, so it starts from the report's
    // own page and the user's changes there come last.
    printer.setDocName(doc->documentTitle());
    printer.setPageLayout(doc->pageLayout());
    if (!ui::services().printDialog(this, &printer))
        return;
    // The copies are printed as one job here, so the printer is not asked for copies again.
    const int copies = std::max(1, printer.copyCount());
    // With three copies asked for, copies is 3 and the printer is left at 1. Left at 3, the
    // printer could repeat a job that already holds three copies.
    printer.setCopyCount(1);
    const report::Shown shown = report::showAndPrint(this, *doc, ui::ReportState::Normal, printer, copies);
    // Kept even if printing failed, since the report may still be on the screen. The pointer
    // clears itself when the window is deleted, so the tests before closing it hold.
    m_reportWindow = shown.window;
    if (!shown.outcome.ok)
        reportError(kModule, QStringLiteral("cbtPrint"), 0, shown.outcome.error, this);
}

void InvoiceWindow::printSelected()
{
    // A running timer means a batch is under way, and its list, counters and printer must not be
    // replaced under it.
    if (m_printSelTimer->isActive())
        return;
    QList<int> selected;
    for (const QModelIndex& i : m_invoiceGrd->selectionModel()->selectedRows())
        selected << i.row();
    // The selection model does not promise the rows in the order of the list. Sorted, rows picked
    // as 7, 2 and 5 are printed as 2, 5 and 7.
    std::sort(selected.begin(), selected.end());
    if (selected.isEmpty())
        return;
    // Asked once for the whole batch. The printer is held by pointer because the ticks use it long
    // after this method has returned, and it becomes the batch's printer only if the dialog is
    // accepted.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!ui::services().printDialog(this, printer.get()))
        return;
    printer->setCopyCount(1);
    m_batch.clear();
    // The numbers are copied now because the list can be read again while the batch runs, after
    // which a row number could stand for another invoice.
    for (int row : selected)
        m_batch.append({m_invoiceGrd->rows()->value(row, ListInvoiceNo).toLongLong(),
                        m_invoiceGrd->rows()->value(row, ListOrderNo).toLongLong()});
    m_batchPrinter = std::move(printer);
    // Printed to a file, each invoice gets a file of its own beside the one chosen.
    m_batchPdfBase = m_batchPrinter->outputFormat() == QPrinter::PdfFormat ? m_batchPrinter->outputFileName() : QString();
    m_batchNext = 0;
    m_batchPrinted = 0;
    m_batchSkipped.clear();
    ui::services().setBusy(true);
    ui::services().setProgress(0, int(m_batch.size()));
    m_printSelTimer->start();
}

void InvoiceWindow::printBatchTick()
{
    if (m_batchNext >= m_batch.size()) {
        endBatch();
        return;
    }
    // The position moves on before the printing, so an invoice that fails is noted and passed over
    // and not tried again at the next tick.
    const BatchItem item = m_batch[m_batchNext++];
    QString gap;
    auto doc = invoiceOf(this, *m_ctx.db, item.orderNo, &gap);
    if (doc) {
        if (!m_batchPdfBase.isEmpty()) {
            // If the file chosen was run.pdf, invoice 1234 goes to run-1234.pdf in the same
            // folder. Only the last suffix is taken off, so may.run.pdf gives may.run-1234.pdf.
            // Without a name of its own each invoice would overwrite the one before.
            const QFileInfo base(m_batchPdfBase);
            m_batchPrinter->setOutputFileName(
                base.dir().filePath(QStringLiteral("%1-%2.pdf").arg(base.completeBaseName()).arg(item.invoiceNo)));
        }
        const report::Outcome done = report::printOn(*m_batchPrinter, *doc);
        if (done.ok)
            ++m_batchPrinted;
        else
            m_batchSkipped << QStringLiteral("%1 (%2)").arg(item.invoiceNo).arg(done.error);
    } else {
        // An empty gap means invoiceOf has already reported a database error, so the summary says
        // just "error" beside the number.
        m_batchSkipped << QStringLiteral("%1 (%2)").arg(item.invoiceNo).arg(gap.isEmpty() ? QStringLiteral("error") : gap);
    }
    // m_batchNext already counts the invoice just handled, printed or not, so after the first of
    // five the progress stands at 1 of 5.
    ui::services().setProgress(m_batchNext, int(m_batch.size()));
    // Ends the batch in the tick of its last invoice, so the summary does not wait for another two
    // seconds.
    if (m_batchNext >= m_batch.size())
        endBatch();
}

void InvoiceWindow::endBatch()
{
    // Stopped before anything else, because the message at the end waits for the user and the
    // timer would go on ticking behind it.
    m_printSelTimer->stop();
    ui::services().setProgress(0, 0);
    ui::services().setBusy(false);
    // Put together before the batch is cleared, since it needs its size. With five selected and
    // one skipped it reads "4 of 5 invoices printed.", followed by the skipped number and its
    // reason.
    QString text = QStringLiteral("%1 of %2 invoices printed.").arg(m_batchPrinted).arg(m_batch.size());
    if (!m_batchSkipped.isEmpty())
        text += QStringLiteral("\r\nNot printed: ") + m_batchSkipped.join(QStringLiteral(", "));
    // The printer and the list are released before the message opens, so nothing of the finished
    // batch is held while the user reads it.
    m_batchPrinter.reset();
    m_batch.clear();
    ui::message(this, text, ui::Buttons::Ok, ui::Icon::Information, QStringLiteral("Print Selected"));
}
