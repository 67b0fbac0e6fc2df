// The purchase-order editor's actions: the line grid, Save, Complete, Close, Delete, Print, Email.
#include "purchasing/windows/PurchaseOrderEditor.h"

#include "core/LookupCache.h"
#include "purchasing/rules/PoDocument.h"
#include "purchasing/rules/PoLines.h"
#include "purchasing/rules/PoPrint.h"
#include "purchasing/windows/PurchaseOrderReport.h"
#include "report/Output.h"
#include "purchasing/windows/PurchaseOrderLineWindow.h"
#include "purchasing/windows/PurchaseOrderList.h"
#include "purchasing/windows/PurchasingWindows.h"
#include "settings/rules/CompanyLogo.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/Navigator.h"
#include "ui/UiServices.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>

using namespace purchasing;

namespace {
// Zero-based, so this is the grid's seventh column. lineClicked acts on a click there and ignores
// the others.
constexpr int kReceivedColumn = 6;

// The printed purchase order on screen: one for the program, each print replaces it. It is kept
// here rather than by the editor, because it stays open when the editor closes and must still
// give way to the next print from an editor opened afresh.
QPointer<QWidget>& orderOnScreen()
{
    // The QPointer turns null by itself once its window is destroyed, so a printed order the user
    // has already closed is never touched through a dangling pointer. The function returns a
    // reference so that print() can both test the pointer and replace it.
    static QPointer<QWidget> window;
    return window;
}
}

// ---------------------------------------------------------------- the line grid

void PurchaseOrderEditor::lineClicked(int row, int column)
{
    // Held in a named local so that it lasts until the function returns, across both the change
    // and the refresh. An unnamed temporary would be gone before either ran.
    const auto mine = m_ctx.db->notices().authoredBy(this);
    if (column != kReceivedColumn || row < 0 || m_poNo == 0)
        return;
    QTableWidgetItem* item = m_lines->item(row, column);
    // The line's id is read from the clicked cell itself, while openLine reads it from column 0.
    // Whatever fills the grid must therefore store the id under Qt::UserRole in both columns.
    const qint64 id = item->data(Qt::UserRole).toLongLong();
    // This is the state the grid shows now, and its opposite is what gets stored: a ticked line is
    // sent as not received, an unticked one as received.
    const bool received = item->checkState() == Qt::Checked;
    ui::BusyCursor busy;
    const Status s = setReceived(*m_ctx.db, m_ctx.session, m_road, m_poNo, id, !received);
    if (!s) {
        // A refusal is an answer from the rules and is shown as plain information. Other kinds of
        // error go through reportError with the control's name.
        if (s.error().kind == DbError::Kind::Refused)
            ui::message(this, s.error().description, ui::Buttons::Ok, ui::Icon::Information);
        else
            reportError(objectName(), QStringLiteral("POItemsGrd"), s.error(), this);
    }
    // Runs after a failure too, so the tick goes back to what is stored rather than to what the
    // click asked for.
    RefreshList();
}

void PurchaseOrderEditor::openLine(int row)
{
    if (row < 0 || m_poNo == 0)
        return;
    const qint64 id = m_lines->item(row, 0)->data(Qt::UserRole).toLongLong();
    // The result has two layers: the outer one fails on a database error, the inner one is empty
    // when the line no longer exists. That is why it is tested twice here and dereferenced twice
    // below.
    auto line = loadLine(*m_ctx.db, id);
    if (!line) {
        reportError(objectName(), QStringLiteral("POItemsGrd"), line.error(), this);
        return;
    }
    if (!line->has_value()) {
        // The line has gone since the grid was filled, so the grid is reloaded in place of opening
        // a window on nothing.
        RefreshList();
        return;
    }
    if (auto* w = qobject_cast<PurchaseOrderLineWindow*>(m_ctx.windows->open(kOrderLineName))) {
        // The road goes in before the line is opened, so the line window already carries the right
        // this editor was opened through when it starts work. The cast gives null, and nothing
        // happens, if the window opened is not a line window.
        w->setRoad(m_road);
        w->openLine(**line, m_header.status == kPending);
    }
}

void PurchaseOrderEditor::addItem()
{
    if (m_poNo == 0)
        return;
    if (auto* w = qobject_cast<PurchaseOrderLineWindow*>(m_ctx.windows->open(kOrderLineName))) {
        w->setRoad(m_road);
        w->openNew(m_poNo);
    }
}

// ---------------------------------------------------------------- Save and Complete

void PurchaseOrderEditor::focusField(FormField field)
{
    QWidget* w = nullptr;
    switch (field) {
    case FormField::Supplier: w = m_supplierButton; break;
    case FormField::DeliveryDate: w = m_dateButton; break;
    case FormField::PaymentType: w = m_paymentType; break;
    case FormField::Lines: w = m_addItem; break;
    case FormField::Currency: w = m_currency; break;
    case FormField::CarriageNet: w = m_carriageNet; break;
    case FormField::None: break;
    }
    if (w)
        w->setFocus();
    // The whole amount is selected so that typing replaces the rejected figure.
    if (field == FormField::CarriageNet)
        m_carriageNet->selectAll();
}

// The confirm flag silences only the success message; refusals and errors are shown either way.
// Callers must stop on false, because nothing was stored.
bool PurchaseOrderEditor::save(bool confirm)
{
    const auto mine = m_ctx.db->notices().authoredBy(this);
    if (m_poNo == 0)
        return false;
    if (!taxCodesListed())
        return false;
    // The lambda bounds the busy cursor's life: it ends before any message box below opens. The
    // stamp is passed by address so the rules can compare it with the stored order and leave it
    // matching what was saved.
    auto r = [&] {
        ui::BusyCursor busy;
        return saveOrder(*m_ctx.db, m_ctx.session, m_road, m_poNo, form(), QLocale(), &m_stamp);
    }();
    // Two kinds of failure are kept apart: here the call itself failed, while below it ran and
    // returned a refusal with its own title, message and field to focus.
    if (!r) {
        reportRefusalOrError(objectName(), QStringLiteral("finishCbt"), r.error(), this);
        return false;
    }
    if (r->refusal) {
        // Saved elsewhere meanwhile: warned of as every window that guards its record warns, and
        // the boxes keep what was typed.
        const ui::Icon icon = r->refusal->kind == Refusal::Kind::Missing            ? ui::Icon::Critical
                              : r->refusal->kind == Refusal::Kind::ChangedElsewhere ? ui::Icon::Exclamation
                                                                                    : ui::Icon::Information;
        ui::message(this, r->refusal->message, ui::Buttons::Ok, icon, r->refusal->title);
        focusField(r->refusal->field);
        return false;
    }
    // From here on Close no longer offers to delete the order.
    m_newUnsaved = false;
    const Totals& t = r->totals;
    // The boxes are rewritten from the totals that were saved, so typed text such as an ungrouped
    // carriage net takes the grouped form. This has to come before noteFilled, which records the
    // boxes as they then stand.
    m_net->setText(numbox::text(t.net, numbox::Form::Grouped));
    m_tax->setText(numbox::text(t.tax, numbox::Form::Grouped));
    m_carriageNet->setText(numbox::text(t.carriageNet, numbox::Form::Grouped));
    m_carriageTax->setText(numbox::text(t.carriageTax, numbox::Form::Grouped));
    m_surchargeAmount->setText(numbox::text(t.surcharge, numbox::Form::Grouped));
    m_gross->setText(numbox::text(t.gross, numbox::Form::Grouped));
    // The boxes now hold what is stored, as the stamp does.
    m_boxes.noteFilled();
    // The list shows the order as saved: an open list hears the save, a closed one is opened on
    // its Pending tab, behind the editor its user goes on working in.
    if (!m_ctx.windows->isLoaded(kOrderListName)) {
        showOrderList();
        WindowRegistry::raise(this);
    }
    if (confirm)
        ui::message(this, QStringLiteral("Purchase Order Saved"), ui::Buttons::Ok, ui::Icon::Information,
                    QStringLiteral("Save Confirm"));
    return true;
}

void PurchaseOrderEditor::complete()
{
    const auto mine = m_ctx.db->notices().authoredBy(this);
    // Completion works on the stored order, so what the controls hold is saved first. The two are
    // separate steps: if completion is then turned down, the save stands.
    if (!save(true))
        return;
    auto r = [&] {
        ui::BusyCursor busy;
        return completeOrder(*m_ctx.db, m_ctx.session, m_road, m_poNo);
    }();
    if (!r) {
        if (r.error().kind == DbError::Kind::Refused)
            ui::message(this, r.error().description, ui::Buttons::Ok, ui::Icon::Information);
        else
            reportError(objectName(), QStringLiteral("cbtComplete"), r.error(), this);
        return;
    }
    // Only Completed closes the window. The other outcomes leave it open on the order so the user
    // can act on the message.
    switch (*r) {
    case CompleteOutcome::NotReceived:
        ui::message(this, QStringLiteral("Some items have not been received.\nPlease check Received tickboxes before completing"),
                    ui::Buttons::Ok, ui::Icon::Information);
        return;
    case CompleteOutcome::NoLines:
        ui::message(this, QStringLiteral("There are no items in this Purchase Order."), ui::Buttons::Ok,
                    ui::Icon::Information);
        return;
    case CompleteOutcome::AlreadyComplete:
        ui::message(this, QStringLiteral("This Purchase Order is already complete."), ui::Buttons::Ok,
                    ui::Icon::Information);
        return;
    case CompleteOutcome::Missing:
        ui::message(this, QStringLiteral("This Purchase Order does not exist!"), ui::Buttons::Ok, ui::Icon::Exclamation,
                    QStringLiteral("Invalid Number"));
        return;
    case CompleteOutcome::Completed:
        // The order list is not opened here because the save above has already made sure it is
        // open. No member may be used after the unload, hence the immediate return.
        m_ctx.windows->unload(this);
        return;
    }
}

// ---------------------------------------------------------------- Close and Delete

void PurchaseOrderEditor::showDirectOrders(qint64 salesOrderNo)
{
    auto orders = ordersOfSalesOrder(*m_ctx.db, salesOrderNo);
    if (!orders) {
        reportError(objectName(), QStringLiteral("POView"), orders.error(), this);
        return;
    }
    if (orders->isEmpty())
        return;
    // The first order is shown at once and the rest wait for Close. With orders 12, 13 and 14, the
    // walk holds 13 and 14; with a single order it is empty and Close behaves as usual.
    m_walk = orders->mid(1);
    POView(orders->first());
}

bool PurchaseOrderEditor::closeOrder()
{
    const auto mine = m_ctx.db->notices().authoredBy(this);
    if (!m_walk.isEmpty()) {
        // The count is of the sales order's other orders, wherever the order shown stands.
        int count = int(m_walk.size());
        // One call runs through the whole walk, with a message before each order. With 13 and 14
        // waiting, it announces 2 left and shows 13, then announces 1 left and shows 14. It
        // returns false with the last order on screen, and the next Close goes past this block.
        while (!m_walk.isEmpty()) {
            const qint64 next = m_walk.takeFirst();
            ui::message(this, QStringLiteral("There are %1 Purchase Order %2 for Sales Order %3 left!")
                                  .arg(count).arg(next).arg(m_salesOrder->text()),
                        ui::Buttons::Ok, ui::Icon::None, QStringLiteral("Info"));
            POView(next);
            --count;
        }
        return false;
    }
    // A new order has a number before its first save, so giving it up means deleting it. Answering
    // No closes the window and leaves the order in place; a failed delete keeps the window open.
    if (m_newUnsaved && m_poNo != 0) {
        const ui::Answer a = ui::message(this, QStringLiteral("Do you wish to delete this order?"), ui::Buttons::YesNo,
                                         ui::Icon::Question, QStringLiteral("Confirm Delete"));
        if (a == ui::Answer::Yes) {
            // The namespace must be spelled out: inside the class, a bare deleteOrder would find
            // the member function of that name, which takes no arguments.
            auto d = purchasing::deleteOrder(*m_ctx.db, m_ctx.session, m_road, m_poNo);
            if (!d) {
                reportRefusalOrError(objectName(), QStringLiteral("cbtCancel"), d.error(), this);
                return false;
            }
        }
    }
    m_newUnsaved = false;
    showOrderList();
    m_ctx.windows->unload(this);
    return true;
}

void PurchaseOrderEditor::closeWindow() { closeOrder(); }

void PurchaseOrderEditor::deleteOrder()
{
    const auto mine = m_ctx.db->notices().authoredBy(this);
    if (m_poNo == 0)
        return;
    if (ui::message(this, QStringLiteral("Do you wish to delete this order?"), ui::Buttons::YesNo, ui::Icon::Question,
                    QStringLiteral("Confirm Delete"))
        != ui::Answer::Yes)
        return;
    auto d = purchasing::deleteOrder(*m_ctx.db, m_ctx.session, m_road, m_poNo);
    if (!d) {
        reportRefusalOrError(objectName(), QStringLiteral("cbtDelete"), d.error(), this);
        return;
    }
    // Both are cleared before the window goes, so a closeOrder on this editor would neither ask
    // about the deleted order nor step on through the sales order's others.
    m_newUnsaved = false;
    m_walk.clear();
    showOrderList();
    m_ctx.windows->unload(this);
}

// Saving, closing or deleting the order leaves the list open on what is stored.
void PurchaseOrderEditor::showOrderList()
{
    if (auto* list = qobject_cast<PurchaseOrderList*>(m_ctx.windows->open(kOrderListName)))
        list->RefreshList();
}

// ---------------------------------------------------------------- Print

void PurchaseOrderEditor::print()
{
    if (m_poNo == 0)
        return;
    // What prints is what is stored: a refused or failed save prints nothing.
    if (!AddItemValues() || !save(true))
        return;
    // Read back from the database after the save, so the page is built from the stored order and
    // not from the controls.
    auto order = printedOrder(*m_ctx.db, m_poNo);
    if (!order) {
        reportError(objectName(), QStringLiteral("cbtPrint"), order.error(), this);
        return;
    }
    if (const auto* refusal = std::get_if<PrintRefusal>(&*order)) {
        ui::message(this, refusal->message, ui::Buttons::Ok, ui::Icon::Exclamation, refusal->title);
        return;
    }
    logo::writeLogoFile(*m_ctx.db, m_ctx.paths);
    QFile logoFile(logo::logoFilePath(m_ctx.paths));
    // A logo file that cannot be opened gives an empty picture, and the print carries on.
    const QByteArray picture = logoFile.open(QIODevice::ReadOnly) ? logoFile.readAll() : QByteArray();
    const report::Report document = purchaseOrderReport(std::get<PrintedOrder>(*order), picture);
    QPrinter printer(QPrinter::HighResolution);
    // Name and page layout are set before the printer dialog opens, so the dialog starts from the
    // document's own settings.
    printer.setDocName(document.documentTitle());
    printer.setPageLayout(document.pageLayout());
    // A cancelled printer choice ends the print there: the order shown last stays on screen.
    if (!ui::services().printDialog(this, &printer))
        return;
    if (orderOnScreen())
        orderOnScreen()->close();
    const report::Shown shown = report::showAndPrint(this, document, ui::ReportState::Maximised, printer);
    // Remembered before the outcome is checked, so a window whose printing failed is still
    // replaced by the next print.
    orderOnScreen() = shown.window;
    if (!shown.outcome.ok)
        ui::message(this, shown.outcome.error, ui::Buttons::Ok, ui::Icon::Critical);
}

// ---------------------------------------------------------------- Email

void PurchaseOrderEditor::email()
{
    if (m_poNo == 0 || !taxCodesListed())
        return;
    auto address = supplierEmail(*m_ctx.db, m_supplier->text());
    if (!address) {
        reportError(objectName(), QStringLiteral("cmdEmail"), address.error(), this);
        return;
    }
    // Unlike print(), this saves nothing: the totals are worked out from the stored lines and
    // whatever the controls hold now.
    auto totals = totalsOf(*m_ctx.db, m_poNo, form());
    if (!totals) {
        reportError(objectName(), QStringLiteral("CreateEmail"), totals.error(), this);
        return;
    }
    DocumentInput in;
    in.poNo = m_poNo;
    in.direct = m_header.direct;
    in.salesOrderNo = m_header.salesOrderNo;
    in.supplierNo = m_supplier->text();
    in.user = m_ctx.session.currentUser;
    in.totals = *totals;
    in.salesRatePercent = form().salesRatePercent;
    in.currency = m_currency->currentText();
    // The page names the logo file as the printed documents read it, refreshed from the database.
    logo::writeLogoFile(*m_ctx.db, m_ctx.paths);
    const QString logoFile = logo::logoFilePath(m_ctx.paths);
    // An empty path tells the document builder that there is no logo file to name.
    in.logoPath = QFileInfo::exists(logoFile) ? logoFile : QString();
    in.now = QDateTime::currentDateTime();
    auto built = buildDocument(*m_ctx.db, in);
    if (!built) {
        reportError(objectName(), QStringLiteral("CreateEmail"), built.error(), this);
        return;
    }
    if (const auto* refusal = std::get_if<DocumentRefusal>(&*built)) {
        ui::message(this, refusal->message, ui::Buttons::Ok, ui::Icon::Exclamation, refusal->title);
        // The company details are opened only for an administrator, and only when there is a
        // navigator to open them with. Other users just get the message.
        if (refusal->companyMissing && m_ctx.session.adminUser && m_ctx.navigator)
            m_ctx.navigator->openCompanyDetails();
        return;
    }
    const Document& doc = std::get<Document>(*built);
    const QString path = ui::services().saveFile(this, doc.defaultFileName, QStringLiteral("HTML Files (*.html)"));
    if (path.isEmpty())
        return;
    if (const Status w = writeDocument(path, doc.html); !w) {
        reportError(objectName(), QStringLiteral("CreateEmail"), w.error(), this);
        return;
    }
    // Set only once the page has been written, since both the preview and the mail's attachment
    // use this path.
    m_documentPath = path;

    const QString preview = m_header.direct ? QStringLiteral("Do you want to preview the Invoice?")
                                            : QStringLiteral("Do you want to preview the Purchase Order?");
    if (ui::message(this, preview, ui::Buttons::YesNo, ui::Icon::Question, QStringLiteral("Query")) == ui::Answer::Yes)
        ui::showFile(this, m_documentPath, QStringLiteral("Preview"));
    if (ui::message(this, QStringLiteral("Do you wish to send the Email?"), ui::Buttons::YesNo, ui::Icon::Question,
                    QStringLiteral("Query"))
        != ui::Answer::Yes)
        return;

    QString to = *address;
    // Starts true so that an order without a stored address goes straight to the prompt. With an
    // address, the user's answer decides whether it is asked for.
    bool alter = true;
    if (to.isEmpty())
        ui::message(this, QStringLiteral("No Email address is assigned"), ui::Buttons::Ok, ui::Icon::None,
                    QStringLiteral("Info"));
    else
        alter = ui::message(this, QStringLiteral("Do you want to alter the Email address %1 ?").arg(to),
                            ui::Buttons::YesNo, ui::Icon::Question, QStringLiteral("Query"))
                == ui::Answer::Yes;
    if (alter) {
        const auto typed = ui::services().input(this, QStringLiteral("Please input the Email address here:"),
                                                QStringLiteral("Query"));
        if (!typed)
            return;
        to = typed->trimmed();
    }
    // Checked whichever way the address came, so a malformed stored one is stopped here as well as
    // a mistyped one.
    if (!isEmailAddress(to)) {
        ui::message(this, QStringLiteral("\"%1\" is not an Email address.").arg(to), ui::Buttons::Ok,
                    ui::Icon::Exclamation, QStringLiteral("Invalid Entry"));
        return;
    }
    // Dismissing this prompt does not stop the mail, as dismissing the address prompt does; the
    // subject is simply empty.
    const QString subject = ui::services()
                                .input(this, QStringLiteral("Please input a subject for the Email:"),
                                       QStringLiteral("Subject"))
                                .value_or(QString());
    const MailRequest mail{to, subject, m_documentPath};
    const ProgramCall call = mailProgramCall(mail);
    const ui::HandOffFailed tell = ui::tellNoMailProgram(this, m_documentPath);
    // The callbacks capture their values by copy and not the editor's members or this function's
    // locals by reference, so they stay valid if they run after email() has returned. The order of
    // attempts is the named program, then the mailto link, then the message that neither worked.
    ui::services().askMailProgram([call, link = mailtoUrl(mail), tell](bool named) {
        if (!named) {
            tell();
            return;
        }
        // When xdg-email fails, the desktop's mailto: handler gets the link, which not every mail
        // program reads an attachment from.
        ui::services().startProgram(call.program, call.arguments, [link, tell] { ui::services().openUrl(link, tell); });
    });
}
