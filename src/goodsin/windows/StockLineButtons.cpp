// The stock-line window's buttons: saving a new line and adding stock, putting a quantity on the
// open sales order, unlocking and updating a line, removing it, and printing its labels.
#include "goodsin/windows/StockLineWindow.h"

#include "core/Quantity.h"
#include "core/db/ChangeNotices.h"
#include "goodsin/rules/StockLineActions.h"
#include "goodsin/rules/StockLineLists.h"
#include "goodsin/windows/LockableCombo.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/Navigator.h"
#include "ui/SalesPick.h"
#include "ui/UiServices.h"
#include "ui/WindowRegistry.h"

#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Turns button presses into calls of the goodsin rules: a handler gathers what the boxes show, has
// the rules store it under a busy cursor, then tells the outcome and keeps the window open or
// closes it. m_newStock splits Add to Stock between saving a new line and raising the count of a
// stored one. An empty m_txtBatchCode means the line is not saved yet, so saveStock has to fill it
// before a new line can go onto an order or a label. m_ctx.pick ties the window to the sales order
// that is picking stock, and the caption of m_cbtUpdate decides whether a press unlocks or saves.
const QString kWindow = QStringLiteral("AddStockFrm");

// An entry of the list is chosen, not merely typed.
bool chosen(const QComboBox* combo)
{
    // In an editable box the current index can stay on an entry while the user types over its
    // text, so the index alone proves nothing. With "Cables" chosen and then edited to "Cable",
    // the index is still valid but the texts differ, and the answer is false.
    return combo->currentIndex() >= 0 && combo->itemText(combo->currentIndex()) == combo->currentText();
}

void tell(QWidget* parent, const goodsin::LineMessage& m)
{
    ui::message(parent, m.text, ui::Buttons::Ok, m.information ? ui::Icon::Information : ui::Icon::Exclamation,
                m.title);
}

// Shared by the adding, saving and updating paths, which call it when the rules answer that the
// user's rights do not allow the change.
void sayNoPermission(QWidget* parent)
{
    ui::message(parent, QStringLiteral("You do not have permission to make changes to items"), ui::Buttons::Ok,
                ui::Icon::Exclamation, QStringLiteral("Invalid Access"));
}

}  // namespace

// Selects the text as well, so that the user's next typing replaces the refused value. A combo box
// that is not editable has no line edit, hence the extra test; other widgets just get the focus.
void StockLineWindow::focusBox(QWidget* box)
{
    box->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(box))
        edit->selectAll();
    else if (auto* combo = qobject_cast<QComboBox*>(box); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
}

// ---------------------------------------------------------------- Add to Stock

void StockLineWindow::addToStockClicked()
{
    // A stored line takes a further quantity here and never reaches saveStock; the rest of the
    // method is for a new line.
    if (!m_newStock) {
        const std::optional<int> quantity = goodsin::stockQuantity(m_txtAddQty->text());
        if (!quantity) {
            ui::message(this, goodsin::quantityMessage(m_txtAddQty->text()));
            m_txtAddQty->setFocus();
            return;
        }
        // Declared outside the block because the result is needed after it, while the busy cursor
        // has to end with the block, before a message can open. The starting value is always
        // overwritten. The other handlers follow the same pattern.
        Result<goodsin::LineChange> added = goodsin::LineChange::Done;
        {
            ui::BusyCursor busy;
            added = goodsin::addToStock(*m_ctx.db, m_ctx.session, m_road, m_txtBatchCode->text().toLongLong(),
                                        *quantity);
        }
        // Refused has to be tested before the general error below, which reports the failure and
        // closes the window.
        if (!added && added.error().kind == DbError::Kind::Refused) {
            // A count the line cannot hold: the window stays open for another quantity.
            ui::message(this, added.error().description, ui::Buttons::Ok, ui::Icon::Exclamation);
            focusBox(m_txtAddQty);
            return;
        }
        if (!added) {
            reportError(kWindow, QStringLiteral("cbtAdd"), added.error(), this);
            // Both a failed and a finished addition end the single-item mode before the window
            // closes, so the mode does not outlive the window that was opened for it.
            m_ctx.pick.singleItemMode = false;
            closeWindow();
            return;
        }
        if (*added == goodsin::LineChange::NotMultiItem) {
            ui::message(this, goodsin::notMultiItemMessage(), ui::Buttons::Ok, ui::Icon::Exclamation);
            return;
        }
        if (*added == goodsin::LineChange::NotPermitted) {
            sayNoPermission(this);
            return;
        }
        m_ctx.pick.singleItemMode = false;
        closeWindow();
        return;
    }

    // A line Print Barcode has saved already is not saved a second time.
    if (m_txtBatchCode->text().isEmpty() && !saveStock(false))
        return;

    // With an order picking a single item, the new line goes straight onto it. orderAddClicked
    // reads the available count from m_lblAvailable, so the label must first show the quantity
    // just saved. m_savedQuantity also holds when Print saved the line earlier and saveStock was
    // skipped this time.
    if (m_ctx.pick.singleItemMode) {
        m_lblAvailable->setText(QString::number(m_savedQuantity));
        // Cancel, or no number, is no quantity: the line stays saved and the window open.
        const std::optional<QString> answer =
            ui::services().input(this, QStringLiteral("Enter number of items required for Sales Order:"),
                                 QStringLiteral("Add to Sales Order"), QStringLiteral("0"));
        bool ok = false;
        // Cancel leaves ok false and wanted 0, as does text such as "abc"; "3" gives 3. The
        // offered "0" converts well but is stopped by the test for 0 below. A negative number
        // passes here and is left to the checks of orderAddClicked.
        const int wanted = answer ? answer->trimmed().toInt(&ok) : 0;
        // Of the answers that do not convert, just a number too large gets a message; the others
        // end quietly.
        if (!ok && answer && quantity::isBeyond(*answer))
            ui::message(this, quantity::tooLargeMessage());
        if (!ok || wanted == 0)
            return;
        m_txtOrderQty->setText(QString::number(wanted));
        // If orderAddClicked stops early, the window stays open with its batch code filled, so
        // another press of Add asks for the quantity again without saving a second line.
        orderAddClicked();
        return;
    }
    if (ui::message(this, QStringLiteral("Do you wish to continue adding Stock?"), ui::Buttons::YesNo) ==
        ui::Answer::Yes) {
        // The next line starts as this one did, from the entry that opened the window.
        openNewLine(m_direct);
        return;
    }
    m_ctx.pick.singleItemMode = false;
    closeWindow();
}

// Checks and stores the boxes as a new line, and answers true only when the line is stored and its
// batch code is shown. On false the user has already been told why, so callers just return. Both
// callers make sure that m_txtBatchCode is empty first; calling it with a saved line would store
// that line again.
bool StockLineWindow::saveStock(bool forPrint)
{
    goodsin::NewLineEntry e;
    e.model = m_cboModelName->currentText();
    e.manufacturer = m_cboManufacturer->currentText();
    e.specification = m_specTxt->toPlainText();
    e.category = m_cboCategory->currentText();
    // Passed beside the text because the text alone cannot show whether the category came from the
    // list or was typed.
    e.categoryChosen = chosen(m_cboCategory);
    e.quantity = m_txtAddQty->text();
    e.supplier = m_lblSupplierMulti->text();
    e.poNo = m_cboPONo->currentText();
    e.poChosen = m_cboPONo->currentIndex() >= 0;
    e.poLabel = m_lblPONo->text();
    e.location = m_txtLocation->text();
    e.subCategory = m_cboSubCategory->currentText();
    e.partNumber = m_txtPartNumber->text();
    e.serialNo = m_txtInterface->text();
    e.cost = m_txtCostPrice->text();
    e.sell = m_txtSellPrice->text();
    e.stockCode = m_cboStockCode->currentText();
    e.batchCode = m_txtBatchCode->text();
    e.reorder = m_chkReorderMulti->isChecked();
    e.reorderLevel = m_txtReorderMulti->text();
    e.condition = m_cboCondition->currentText();
    e.direct = m_chkDirect->isChecked();

    using goodsin::NewLineCheck;
    const NewLineCheck check = goodsin::checkNewLine(e);
    if (check != NewLineCheck::Ok) {
        // Add to Stock asks for a quantity before anything else; the save's own words come from Print.
        tell(this, check == NewLineCheck::Quantity && forPrint ? goodsin::saveQuantityMessage()
                                                                 : goodsin::newLineMessage(check));
        // Runs after the message has closed, so that the focus ends in the box to be corrected.
        // PoNumber has no box to go to and gets the message alone.
        switch (check) {
        case NewLineCheck::Quantity:
        case NewLineCheck::QuantityTooLarge: focusBox(m_txtAddQty); break;
        case NewLineCheck::ReorderNotWhole:
        case NewLineCheck::ReorderTooLarge: focusBox(m_txtReorderMulti); break;
        case NewLineCheck::Location: focusBox(m_txtLocation); break;
        case NewLineCheck::Model: focusBox(m_cboModelName); break;
        case NewLineCheck::Manufacturer: focusBox(m_cboManufacturer); break;
        case NewLineCheck::UnitPrice: focusBox(m_txtCostPrice); break;
        case NewLineCheck::SalesPrice: focusBox(m_txtSellPrice); break;
        // Opens the builder instead of moving the focus. Even after its Done this save still
        // answers false, so the user has to press the button again.
        case NewLineCheck::Specification: openSpecBuilder(); break;
        case NewLineCheck::PoNotChosen: m_cboPONo->setFocus(); break;
        case NewLineCheck::CategoryNotChosen: m_cboCategory->setFocus(); break;
        case NewLineCheck::PoNumber:
        case NewLineCheck::Ok: break;
        }
        return false;
    }
    // Holds three outcomes: an error, success without a value when the rights forbid saving, and
    // success with the new batch code. The error must be ruled out before the inner optional is
    // looked at.
    Result<std::optional<qint64>> saved = std::optional<qint64>();
    {
        ui::BusyCursor busy;
        saved = goodsin::saveNewLine(*m_ctx.db, m_ctx.session, m_road, e);
    }
    if (!saved) {
        reportError(kWindow, QStringLiteral("SaveStock"), saved.error(), this);
        return false;
    }
    if (!*saved) {
        sayNoPermission(this);
        return false;
    }
    // From here on the line counts as saved: Add to Stock and Print both skip saveStock once this
    // box holds text.
    m_txtBatchCode->setText(QString::number(**saved));
    // Dereferenced without a test, so checkNewLine must refuse any text for which stockQuantity
    // gives no value.
    m_savedQuantity = *goodsin::stockQuantity(e.quantity);
    // Forgets the builder's remembered values, so that the specification of the next line does not
    // start from those of this one.
    m_spec.clear();
    return true;
}

// ---------------------------------------------------------------- Add to Order

void StockLineWindow::orderAddClicked()
{
    // The window may have opened while the order picked stock; the pick may have ended since (the
    // order saved, closed, or its Sales right lost), and a new pick may be for another order.
    if (!ui::stillPicking(m_ctx.pick, this))
        return;
    // A direct line skips both stock tests. For other lines, a label showing 0 or no number ends
    // the press without a message, and with 3 available a quantity of 5 is told as not enough. A
    // direct line with an empty label goes on with available at 0.
    const bool direct = m_chkDirect->isChecked();
    bool ok = false;
    const qint64 available = m_lblAvailable->text().trimmed().toLongLong(&ok);
    if ((!ok || available < 1) && !direct)
        return;
    const std::optional<int> quantity = goodsin::stockQuantity(m_txtOrderQty->text());
    if (!quantity) {
        ui::message(this, goodsin::quantityMessage(m_txtOrderQty->text()));
        m_txtOrderQty->setFocus();
        return;
    }
    if (*quantity > available && !direct) {
        ui::message(this, goodsin::notEnoughMessage());
        return;
    }
    // The prices go onto the order line as the boxes read in the user's locale; one they cannot
    // read is said as the boxes say it, never sold for nought.
    for (QLineEdit* box : {m_txtCostPrice, m_txtSellPrice}) {
        const QString problem = box == m_txtCostPrice ? goodsin::costPriceProblem(box->text())
                                                      : goodsin::salesPriceProblem(box->text());
        if (!problem.isEmpty()) {
            ui::message(this, problem);
            focusBox(box);
            return;
        }
    }
    // Asked after the checks on this window's own boxes, so the sales order is not consulted for
    // an entry that would be turned down anyway.
    if (!m_ctx.navigator->salesOrderTakesItems())
        return;

    // Carries the boxes as they read now rather than as stored, so an edited price or
    // specification is what addLineToOrder receives. The purchase order number is taken from the
    // label, not from the combo box.
    goodsin::OrderLineEntry e;
    e.category = m_cboCategory->currentText();
    e.manufacturer = m_cboManufacturer->currentText();
    e.model = m_cboModelName->currentText();
    e.serialNo = m_txtInterface->text();
    e.specification = m_specTxt->toPlainText();
    e.location = m_txtLocation->text();
    e.poNo = m_lblPONo->text();
    e.supplier = m_lblSupplierMulti->text();
    e.sell = m_txtSellPrice->text();
    e.cost = m_txtCostPrice->text();
    Result<goodsin::OrderLineResult> added = goodsin::OrderLineResult{};
    {
        ui::BusyCursor busy;
        added = goodsin::addLineToOrder(*m_ctx.db, m_ctx.session, m_road, m_txtBatchCode->text().toLongLong(), e,
                                        *quantity, m_ctx.pick.currentSONum, QDateTime::currentDateTime());
    }
    if (!added) {
        // A refusal is an answer meant for the user and is shown in its own words; other errors go
        // through the error report. Either way the window stays open.
        if (added.error().kind == DbError::Kind::Refused)
            ui::message(this, added.error().description, ui::Buttons::Ok, ui::Icon::Exclamation);
        else
            reportError(kWindow, QStringLiteral("cbtOrderAdd"), added.error(), this);
        return;
    }
    // The outcomes named here return with the window open, so the entry can be changed or tried
    // again. An outcome without a case of its own counts as done and closes the window, so a new
    // kind of failure in LineChange needs its own case here.
    switch (added->outcome) {
    case goodsin::LineChange::NotEnough: ui::message(this, goodsin::notEnoughMessage()); return;
    case goodsin::LineChange::NotMultiItem:
        ui::message(this, goodsin::unitsOneByOneMessage(), ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    case goodsin::LineChange::Gone:
        ui::message(this, QStringLiteral("Stock Batch could not be found!"), ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    case goodsin::LineChange::NoOrder:
        ui::message(this, QStringLiteral("The sales order %1 could not be found.").arg(m_ctx.pick.currentSONum),
                    ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    default: break;
    }
    closeWindow();
}

// ---------------------------------------------------------------- Unlock / Update, Remove

void StockLineWindow::unlockBoxes()
{
    // Opens the boxes for editing after the Unlock press. A box added here must also be locked
    // again at the end of updateClicked, or it stays editable after a save.
    m_cbtAdd->setEnabled(true);
    for (QLineEdit* e : {m_txtCostPrice, m_txtSellPrice, m_txtLocation, m_txtInterface, m_txtPartNumber,
                         m_txtReorderMulti})
        e->setReadOnly(false);
    m_specTxt->setReadOnly(false);
    for (LockableCombo* c : {m_cboSubCategory, m_cboManufacturer, m_cboModelName, m_cboCategory, m_cboCondition})
        c->setLocked(false);
}

// One button does two jobs in turn: the first press unlocks the boxes and renames the button, the
// next one saves, and a successful save locks them and restores the caption. A new line has
// nothing stored to update and returns at once.
void StockLineWindow::updateClicked()
{
    if (m_newStock)
        return;
    // Stands before the caption test, so it guards the saving press as well as the unlocking one.
    // A failed login check is reported, while a login that was not granted ends the press quietly.
    if (!m_ctx.session.adminUser) {
        auto admin = m_ctx.navigator->adminLogin(this);
        if (!admin) {
            reportError(kWindow, QStringLiteral("cbtUpdate"), admin.error(), this);
            return;
        }
        if (!*admin)
            return;
    }
    // The caption itself is the state, compared as literal text. Changing the wording here means
    // changing it where the button is set back after a save.
    if (m_cbtUpdate->text() == QLatin1String("Unlock")) {
        unlockBoxes();
        m_cbtUpdate->setText(QStringLiteral("Update"));
        return;
    }

    goodsin::LineEdit e;
    e.specification = m_specTxt->toPlainText();
    e.location = m_txtLocation->text();
    e.manufacturer = m_cboManufacturer->currentText();
    e.model = m_cboModelName->currentText();
    e.category = m_cboCategory->currentText();
    e.cost = m_txtCostPrice->text();
    e.sell = m_txtSellPrice->text();
    e.reorder = m_chkReorderMulti->isChecked();
    e.reorderLevel = m_txtReorderMulti->text();
    e.serialNo = m_txtInterface->text();
    e.subCategory = m_cboSubCategory->currentText();
    e.stockCode = m_cboStockCode->currentText();
    e.partNumber = m_txtPartNumber->text();
    e.templateName = m_cboTemplate->currentText();
    e.condition = m_cboCondition->currentText();
    // Creates the set even if nothing gets inserted: an empty set says that no box was changed,
    // which differs from a member holding no set at all.
    e.changed.emplace();
    // These names must match the columns registered in addSavedBoxes, since m_boxes is asked by
    // name. If the user edited just the selling price, the set holds Sales_Price alone.
    for (const char* column : {"Category", "Sub_Category", "Manufacturer", "Model_Name", "Stock_Code", "Serial_No",
                               "Part_Number", "Location", "Cost_Price", "Sales_Price", "Condition",
                               "Model_Specification", "Reorder", "Reorder_Level", "Template"})
        if (m_boxes.changed(QLatin1String(column)))
            e.changed->insert(QLatin1String(column));
    using goodsin::LineEditCheck;
    const LineEditCheck check = goodsin::checkLineEdit(e);
    if (check != LineEditCheck::Ok) {
        const goodsin::LineMessage m = goodsin::lineEditMessage(check);
        ui::message(this, m.text, ui::Buttons::Ok, ui::Icon::Exclamation, m.title);
        switch (check) {
        case LineEditCheck::Specification: m_specTxt->setFocus(); break;
        case LineEditCheck::Location: focusBox(m_txtLocation); break;
        case LineEditCheck::UnitPrice: focusBox(m_txtCostPrice); break;
        case LineEditCheck::SalesPrice: focusBox(m_txtSellPrice); break;
        case LineEditCheck::ReorderNotWhole:
        case LineEditCheck::ReorderTooLarge: focusBox(m_txtReorderMulti); break;
        case LineEditCheck::Ok: break;
        }
        return;
    }
    Result<goodsin::LineChange> updated = goodsin::LineChange::Done;
    {
        ui::BusyCursor busy;
        // Names this window as the author of the change for as long as the variable lives, that is
        // until the block ends. onStockChanged returns early for its own author, so the boxes are
        // not renewed in the middle of their own save.
        const auto mine = m_ctx.db->notices().authoredBy(this);
        // m_loaded goes in as the line this window last knew. After a success the boxes are filled
        // from m_loaded.row, so it has to hold the newly stored line by then.
        updated = goodsin::updateLine(*m_ctx.db, m_ctx.session, m_road, m_txtBatchCode->text().toLongLong(), e,
                                      m_loaded);
    }
    // The rights as stored now: taken away on another workstation since the window opened.
    if (updated && *updated == goodsin::LineChange::NotPermitted) {
        sayNoPermission(this);
        return;
    }
    // The boxes stay unlocked with what the user typed, to be typed again over the line opened afresh.
    if (updated && *updated == goodsin::LineChange::Changed) {
        ui::message(this, stock::lineChangedElsewhereMessage(), ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    // The failure is tested first because a failed result has no value to compare. Unlike the two
    // outcomes above, these leave no line to go on editing here, so the window closes.
    if (!updated || *updated == goodsin::LineChange::Gone) {
        if (!updated)
            reportError(kWindow, QStringLiteral("cbtUpdate"), updated.error(), this);
        else
            ui::message(this, QStringLiteral("Stock Batch could not be found!"), ui::Buttons::Ok,
                        ui::Icon::Exclamation);
        m_ctx.pick.singleItemMode = false;
        closeWindow();
        return;
    }
    // Saved: the boxes show the line as stored and lock again, so what the window shows is what is
    // stored until the next Unlock.
    m_boxes.showAll(m_loaded.row, m_loaded.row);
    m_cbtUpdate->setText(QStringLiteral("Unlock"));
    // Undoes unlockBoxes; the specification and the condition were opened there too and are locked
    // explicitly below.
    lockIdentity();
    m_specTxt->setReadOnly(true);
    m_cboCondition->setLocked(true);
    ui::message(this, QStringLiteral("Update successful"));
    WindowRegistry::raise(this);
}

void StockLineWindow::removeClicked()
{
    // Unlike Update, this offers no administrator login: other users are turned away without a
    // message, before the question is asked.
    if (!m_ctx.session.adminUser)
        return;
    if (ui::message(this,
                    QStringLiteral("Do you wish to delete this Stock Line?\r\n\r\nThis action is unrecoverable\r\n"
                                   "Do you wish to continue?"),
                    ui::Buttons::YesNo) != ui::Answer::Yes)
        return;
    Result<goodsin::LineChange> removed = goodsin::LineChange::Done;
    {
        ui::BusyCursor busy;
        removed = goodsin::removeLine(*m_ctx.db, m_ctx.session, m_lblid->text().toLongLong(),
                                      m_txtBatchCode->text().toLongLong());
    }
    if (!removed) {
        reportError(kWindow, QStringLiteral("cbtRemove"), removed.error(), this);
        return;
    }
    // A line that is on an order is kept, and the window stays open on it.
    if (*removed == goodsin::LineChange::OnOrder) {
        ui::message(this, goodsin::onOrderMessage(), ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    // Falls through to the closing on purpose: a line that is already gone leaves nothing to show,
    // just as after a successful removal.
    if (*removed == goodsin::LineChange::Gone)
        ui::message(this, QStringLiteral("Stock Batch could not be found!"), ui::Buttons::Ok, ui::Icon::Exclamation);
    m_ctx.pick.singleItemMode = false;
    closeWindow();
}

// ---------------------------------------------------------------- Print Barcode

void StockLineWindow::printClicked()
{
    // Labels need a batch code, so a new line is saved first, with true choosing Print's own
    // wording for a missing quantity. The line stays saved even if the printing stops at a later
    // check.
    if (m_txtBatchCode->text().isEmpty() && !saveStock(true))
        return;
    const QString templateName = m_cboTemplate->currentText();
    if (templateName.isEmpty()) {
        ui::message(this, QStringLiteral("Please select a Label Template"), ui::Buttons::Ok, ui::Icon::Information,
                    QStringLiteral("Print Template"));
        return;
    }
    // No is the default answer, so a hasty Enter prints the batch code, which the line is sure to
    // have by now.
    const bool serial =
        ui::message(this,
                    QStringLiteral("Do you wish to use Serial No for Barcode printout?\r\n\r\n"
                                   "Clicking 'No' will use the Batch Code for Barcode printout."),
                    ui::Buttons::YesNoDefaultNo, ui::Icon::Information, QStringLiteral("Select Barcode")) ==
        ui::Answer::Yes;
    // Checked before the template is stored, so a print stopped here leaves the stored line's
    // template untouched.
    if (serial && m_txtInterface->text().trimmed().isEmpty()) {
        ui::message(this, QStringLiteral("Please populate Serial No first"), ui::Buttons::Ok, ui::Icon::Information,
                    QStringLiteral("Serial No empty"));
        return;
    }
    // The line keeps the template it was last printed with, whether or not the print goes ahead.
    const qint64 batchCode = m_txtBatchCode->text().toLongLong();
    // The template has to be stored before printing starts; if that fails, nothing is printed.
    Status stored = okStatus();
    {
        ui::BusyCursor busy;
        stored = goodsin::storeLineTemplate(*m_ctx.db, m_ctx.session, m_road, batchCode, templateName);
    }
    if (!stored) {
        reportRefusalOrError(kWindow, QStringLiteral("cbtPrint"), stored.error(), this);
        return;
    }
    // This window's own choice of template is no change made elsewhere for its next Update.
    if (const int at = m_loaded.row.column(QStringLiteral("Template")); at >= 0 && !m_loaded.row.isEmpty())
        m_loaded.row.rows[0][at] = templateName;
    m_ctx.navigator->printStockLineLabels(this, templateName, batchCode, serial);
}
