// The unit card's actions: Unlock and Update, Release and Restock, Add to Order, Goods Out,
// Add Same Model and the label.
#include "stock/windows/UnitCard.h"
#include "core/db/BilledUnits.h"

#include "sales/rules/SalesOrders.h"
#include "settings/rules/SettingsStore.h"
#include "stock/rules/StockLine.h"
#include "stock/rules/StockMovements.h"
#include "stock/rules/UnitActions.h"
#include "stock/windows/StockWindows.h"
#include "stock/windows/UnitListWindow.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/UiServices.h"
#include "ui/Navigator.h"
#include "ui/SalesPick.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace stock;

namespace {

// The module name in this file's error reports. The text beside it is the object name of the
// button whose action failed, so release and restock both report as cbtRelease.
const QString kWindow = QStringLiteral("StockItemFrm");

// Said by release, before and after its questions, and by update when updateUnit answers that the
// unit is gone.
QString notInStockText()
{
    return QStringLiteral("This machine is not in the Stock Database and is already Released/Sold");
}
QString notReleasedText() { return QStringLiteral("This machine is not in the Released Database"); }
QString invalidRequest() { return QStringLiteral("Invalid Request"); }
// Shown on two occasions: when the session lacks the right as the button is clicked, and when
// updateUnit finds the stored rights no longer allow the change.
void sayNoPermission(QWidget* card)
{
    ui::message(card, QStringLiteral("You do not have permission to make changes to items"), ui::Buttons::Ok,
                ui::Icon::Exclamation, QStringLiteral("Invalid Access"));
}

}  // namespace

// Buttons are found by object name, so the names here must match those given when the buttons are
// built. A name that finds no button leaves its action unwired without an error. Run this once,
// after the buttons exist: a second run would connect each slot again and one click would act
// twice.
void UnitCard::connectActions()
{
    auto on = [this](const char* name, void (UnitCard::*slot)()) {
        if (auto* b = findChild<QPushButton*>(QLatin1String(name)))
            connect(b, &QPushButton::clicked, this, slot);
    };
    on("cancelCbt", &UnitCard::closeCard);
    on("cbtUpdate", &UnitCard::unlockOrUpdate);
    // One button serves both directions; the slot chooses by the caption at the moment of the
    // click.
    on("cbtRelease", &UnitCard::releaseOrRestock);
    on("cbtAddOrder", &UnitCard::addToOrder);
    on("cbtDespatch", &UnitCard::goodsOut);
    on("cbtAddSame", &UnitCard::addSameModel);
    on("cbtPrint", &UnitCard::printLabel);
}

// Closes through the window registry when there is one, otherwise as a plain widget. The actions
// here make this their last step and touch nothing of the card afterwards; keep that order in new
// code.
void UnitCard::closeCard()
{
    if (m_ctx.windows)
        m_ctx.windows->unload(this);
    else
        close();
}

// ---------------------------------------------------------------- Unlock and Update

// The boxes Unlock opens for editing; the delivery boxes, which Update never saves, stay closed.
void UnitCard::setEditable(bool editable)
{
    // Read-only rather than disabled, so the text of a locked card can still be selected and
    // copied.
    for (QLineEdit* e : {m_manufacturerTxt, m_modelTxt, m_locationTxt, m_txtStockCode, m_txtPartNumber, m_txtInterface,
                         m_serialTxt, m_sellTxt, m_costTxt})
        e->setReadOnly(!editable);
    for (QPlainTextEdit* e : {m_faultTxt, m_specTxt})
        e->setReadOnly(!editable);
    // lineEdit() is null on a combo box that is not editable, so these three must be built
    // editable.
    for (QComboBox* c : {m_gradeCbo, m_conditionCbo, m_cboSubCategory})
        c->lineEdit()->setReadOnly(!editable);
    // A price box can be disabled as well as read-only, and a disabled box takes no typing
    // whatever its read-only flag says, so unlocking lifts both. Locking again does not disable
    // them here.
    if (editable) {
        m_sellTxt->setEnabled(true);
        m_costTxt->setEnabled(true);
    }
    // A bold caption marks the unlocked state. font() gives a value to copy and change, which has
    // no effect until setFont hands it back.
    QFont f = m_cbtUpdate->font();
    f.setBold(editable);
    m_cbtUpdate->setFont(f);
}

// Takes the boxes as typed, prices included, without trimming or parsing; judging them is left to
// checkUnitEdit and updateUnit. The set of changed columns is not filled here: update adds it from
// the snapshot it took earlier.
UnitEdit UnitCard::edit() const
{
    UnitEdit e;
    e.manufacturer = m_manufacturerTxt->text();
    e.modelName = m_modelTxt->text();
    e.faultReport = m_faultTxt->toPlainText();
    e.grade = m_gradeCbo->currentText();
    e.condition = m_conditionCbo->currentText();
    e.location = m_locationTxt->text();
    e.stockCode = m_txtStockCode->text();
    e.subCategory = m_cboSubCategory->currentText();
    e.partNumber = m_txtPartNumber->text();
    e.interface = m_txtInterface->text();
    e.specification = m_specTxt->toPlainText();
    e.serialNo = m_serialTxt->text();
    e.unitPrice = m_costTxt->text();
    e.salesPrice = m_sellTxt->text();
    // The index ties each accessory box to its field, so this bound must stay equal to the size of
    // m_extras.
    for (int i = 0; i < 5; ++i)
        e.extras[i] = m_extras[i]->text();
    return e;
}

// Puts the cursor where checkUnitEdit found a problem. The line edits share the ending, which also
// selects the text so that typing replaces it; the memo and the combo boxes take the focus and
// return at once.
void UnitCard::focusOn(UnitEditCheck check)
{
    // Each case that breaks out of the switch must set this, because it is used without a test
    // below. A new check value therefore needs a case of its own here.
    QLineEdit* box = nullptr;
    switch (check) {
    case UnitEditCheck::Location: box = m_locationTxt; break;
    case UnitEditCheck::Model: box = m_modelTxt; break;
    case UnitEditCheck::Manufacturer: box = m_manufacturerTxt; break;
    case UnitEditCheck::UnitPrice: box = m_costTxt; break;
    case UnitEditCheck::SalesPrice: box = m_sellTxt; break;
    case UnitEditCheck::Specification: m_specTxt->setFocus(); return;
    case UnitEditCheck::Grade: m_gradeCbo->setFocus(); return;
    case UnitEditCheck::Condition: m_conditionCbo->setFocus(); return;
    case UnitEditCheck::Ok: return;
    }
    box->setFocus();
    box->selectAll();
}

// The caption is the card's state. The first click finds "Unlock", changes it to "Update" and
// opens the boxes without saving; the next click finds "Update" and saves. The comparison is
// exact, so a changed caption must be changed here too. The session's right is asked for on both
// clicks, and updateUnit checks again when it saves.
void UnitCard::unlockOrUpdate()
{
    if (!mayChangeUnits(m_ctx.session)) {
        sayNoPermission(this);
        return;
    }
    if (m_cbtUpdate->text() == QLatin1String("Unlock")) {
        m_cbtUpdate->setText(QStringLiteral("Update"));
        setEditable(true);
        return;
    }
    update();
}

void UnitCard::update()
{
    // Taken before the card fills in what Update fills in: "0.00" in an empty price box and an
    // emptied "None" change nothing the user did.
    const QSet<QString> changed = changedColumns();
    // The check sees the boxes before the fill-ins below, so an empty price reaches it as empty
    // and not as zero.
    const UnitEditCheck check = checkUnitEdit(edit());
    // An empty cost box becomes zero when nothing is wrong, and also when the sales price is the
    // finding, although that case still stops the update. Any other finding leaves the cost box as
    // it is.
    if (check == UnitEditCheck::Ok || check == UnitEditCheck::SalesPrice)
        if (m_costTxt->text().isEmpty())
            m_costTxt->setText(Money().toString2(QLocale()));
    if (check != UnitEditCheck::Ok) {
        ui::message(this, unitEditMessage(check), ui::Buttons::Ok,
                    unitEditMessageIsInformation(check) ? ui::Icon::Information : ui::Icon::Exclamation,
                    unitEditTitle());
        focusOn(check);
        return;
    }
    // Done after the check has passed and before edit() is read again, so the amount sent is the
    // amount the card shows.
    if (m_sellTxt->text().isEmpty())
        m_sellTxt->setText(Money().toString2(QLocale()));
    // A report that would be saved as nothing is cleared from the box too, so the card matches
    // what is sent.
    if (savedFaultReport(m_faultTxt->toPlainText()).isEmpty())
        m_faultTxt->clear();

    ui::BusyCursor busy;
    // A line without a part number takes the unit's while the unit list is open, as it shows it.
    UnitListWindow* list = m_ctx.windows ? m_ctx.windows->find<UnitListWindow>(kUnitListName) : nullptr;
    // Read a second time because the boxes may have been filled in since the check. The earlier
    // snapshot goes with it: a sales price box the user left empty now reads as zero, yet its
    // column is not in the set.
    UnitEdit e = edit();
    e.changed = changed;
    auto r = updateUnit(*m_ctx.db, m_ctx.session, m_road, stockUnitId(), e, list != nullptr, m_recount,
                        sales::storeTotalsAsPriced);
    if (!r) {
        // A new price of a unit on an order the user may not change (or whose totals cannot be
        // stored) is refused whole: nothing was written, and the boxes keep what was typed.
        reportRefusalOrError(kWindow, QStringLiteral("cbtUpdate"), r.error(), this, ui::Icon::Exclamation,
                             QStringLiteral("Invalid Access"));
        return;
    }
    if (r->outcome == UnitChange::Gone) {
        ui::message(this, notInStockText(), ui::Buttons::Ok, ui::Icon::Information, invalidRequest());
        return;
    }
    // The rights as stored now: taken away on another workstation since the card opened.
    if (r->outcome == UnitChange::NotPermitted) {
        sayNoPermission(this);
        return;
    }
    // The list is reloaded when it shows the line this unit belongs to. A failed reload is
    // reported, but the unit is already saved by then, so the method carries on.
    if (list && list->batchCode() == r->batchCode)
        if (auto s = list->reloadLine(); !s)
            reportError(kWindow, QStringLiteral("cbtUpdate"), s.error(), this);
    // The price its order's invoice bills stays; the rest of the boxes were saved.
    if (r->billedPrice) {
        // The typed price gives way to the one updateUnit returned. This has to come before
        // noteFilled below, which would otherwise note the refused amount as the starting point of
        // the next Update.
        m_sellTxt->setText(r->salesPrice.toString2(QLocale()));
        ui::message(this, billed::repriceRefusedMessage(r->barcode, *r->billedPrice), ui::Buttons::Ok,
                    ui::Icon::Exclamation);
    }
    // What the boxes show now was saved, or shows the unit as stored (the boxes left alone were
    // renewed by the update's own notice): the next Update goes on from there.
    m_boxes.noteFilled();
    ui::message(this, QStringLiteral("Update successful!"), ui::Buttons::Ok, ui::Icon::None, QStringLiteral("Confirm"));
}

// ---------------------------------------------------------------- Release and Restock

void UnitCard::releaseOrRestock()
{
    // The same exact comparison of a caption as for Unlock: anything other than "Restock"
    // releases.
    if (m_cbtRelease->text() == QLatin1String("Restock"))
        restock();
    else
        release();
}

// The unit is looked up before the questions, so nobody types a cause for a unit that has already
// gone. The dialogs can stay open for a long time, so the outcome of releaseUnit is tested again
// afterwards. On a card showing a released unit stockUnitId() is 0, which finds no row.
void UnitCard::release()
{
    auto there = unitInStock(*m_ctx.db, stockUnitId());
    if (!there) {
        reportError(kWindow, QStringLiteral("cbtRelease"), there.error(), this);
        closeCard();
        return;
    }
    if (!*there) {
        ui::message(this, notInStockText(), ui::Buttons::Ok, ui::Icon::Information, invalidRequest());
        m_cbtRelease->setEnabled(false);
        return;
    }
    if (ui::message(this, QStringLiteral("This Unit will be marked as released and no longer held in stock\r\n"
                                         "Do you wish to continue?"),
                    ui::Buttons::YesNo, ui::Icon::None, QStringLiteral("Confirm Stock Release"))
        != ui::Answer::Yes)
        return;
    // Taken from the status caption on the card, not from the database. Blanks at the ends are
    // ignored but case counts: " Sold " matches and "sold" does not.
    const bool sold = m_lblStatus->text().trimmed() == QLatin1String("Sold");
    const std::optional<QString> cause = ui::services().input(
        this, QStringLiteral("Please enter cause for release\r\n\r\nA blank entry is invalid"), QStringLiteral("Unit Release"));
    // No answer and an empty answer both end here, with nothing written.
    if (!cause || cause->isEmpty()) {
        ui::message(this, QStringLiteral("This Unit will NOT be released!"), ui::Buttons::Ok, ui::Icon::Information,
                    QStringLiteral("Cancel Release"));
        return;
    }

    // Held in an optional so the busy cursor can be ended by reset() before a message box opens,
    // rather than at the end of the method.
    std::optional<ui::BusyCursor> busy(std::in_place);
    auto r = releaseUnit(*m_ctx.db, m_ctx.session, stockUnitId(), *cause, m_conditionCbo->currentText(), sold, m_recount);
    busy.reset();
    if (!r) {
        reportError(kWindow, QStringLiteral("cbtRelease"), r.error(), this);
        closeCard();
        return;
    }
    // Done goes on to the closing message. The default treats any outcome not named above it as a
    // missing right, so a new outcome that releaseUnit can return needs its own case.
    switch (r->outcome) {
    case UnitChange::Done: break;
    case UnitChange::Gone:
        ui::message(this, notInStockText(), ui::Buttons::Ok, ui::Icon::Information, invalidRequest());
        m_cbtRelease->setEnabled(false);
        return;
    case UnitChange::OnSalesOrder:
        ui::message(this,
                    QStringLiteral("This Unit is allocated to Sales Order %1 and cannot be released.").arg(r->salesOrderNo),
                    ui::Buttons::Ok, ui::Icon::Exclamation, invalidRequest());
        return;
    default:
        ui::message(this, QStringLiteral("You do not have permission to make changes to items"), ui::Buttons::Ok,
                    ui::Icon::Exclamation, QStringLiteral("Invalid Access"));
        return;
    }
    ui::message(this, QStringLiteral("This item has been Released from current stock"));
    closeCard();
}

// Works with m_unitId and not with stockUnitId(), which is 0 for a released unit. As in release,
// the row is looked up before the question and the outcome is tested again after it.
void UnitCard::restock()
{
    // The row the card shows: a unit sold, bought back and sold again has a released row for each
    // sale, and the one shown is the one that comes back.
    auto released = unitReleased(*m_ctx.db, m_unitId);
    if (!released) {
        reportError(kWindow, QStringLiteral("cbtRelease"), released.error(), this);
        closeCard();
        return;
    }
    if (!*released) {
        ui::message(this, notReleasedText(), ui::Buttons::Ok, ui::Icon::Information, invalidRequest());
        m_cbtRelease->setEnabled(false);
        return;
    }
    if (ui::message(this, QStringLiteral("This Unit will be returned into the Stock Database."), ui::Buttons::YesNo,
                    ui::Icon::None, QStringLiteral("Confirm Restock"))
        != ui::Answer::Yes)
        return;

    std::optional<ui::BusyCursor> busy(std::in_place);
    auto r = restockUnit(*m_ctx.db, m_ctx.session, m_unitId, m_recount);
    busy.reset();
    if (!r) {
        // A refusal (the unit's line is gone, or the unit waits on a return's despatch) leaves the
        // unit where it is, and the card open on it.
        if (r.error().kind == DbError::Kind::Refused) {
            reportRefusalOrError(kWindow, QStringLiteral("cbtRelease"), r.error(), this, ui::Icon::Exclamation,
                                 invalidRequest());
            return;
        }
        reportError(kWindow, QStringLiteral("cbtRelease"), r.error(), this);
        closeCard();
        return;
    }
    // Unlike release, a successful restock shows no message; the card simply closes.
    switch (r->outcome) {
    case UnitChange::Done: break;
    case UnitChange::Gone:
        ui::message(this, notReleasedText(), ui::Buttons::Ok, ui::Icon::Information, invalidRequest());
        m_cbtRelease->setEnabled(false);
        return;
    case UnitChange::OrderLine:
        ui::message(this,
                    QStringLiteral("This is an order line of a multi-item stock line: its quantity goes back onto "
                                   "the line with Add to Stock, not from the unit card."),
                    ui::Buttons::Ok, ui::Icon::Information, invalidRequest());
        return;
    default:
        ui::message(this, QStringLiteral("You do not have permission to make changes to items"), ui::Buttons::Ok,
                    ui::Icon::Exclamation, QStringLiteral("Invalid Access"));
        return;
    }
    closeCard();
}

// ---------------------------------------------------------------- Add to Order

void UnitCard::addToOrder()
{
    // The card shows its Add to Order as the pick stood when it opened; the pick is read now.
    if (!ui::stillPicking(m_ctx.pick, this) || !m_ctx.navigator->salesOrderTakesItems())
        return;
    // Needed twice: the unit may be allocated when it is first looked up, or become so while the
    // price questions are open.
    const QString alreadyText = QStringLiteral("This Item has already been allocated to an Order");
    // The answer has three levels: a failed read, a read that found no row, and the unit's state.
    auto state = unitOrderState(*m_ctx.db, stockUnitId());
    if (!state) {
        reportError(kWindow, QStringLiteral("cbtAddOrder"), state.error(), this);
        return;
    }
    if (!*state)
        return;  // the unit has left stock
    if ((*state)->allocated) {
        ui::message(this, alreadyText, ui::Buttons::Ok, ui::Icon::Exclamation, QStringLiteral("Invalid"));
        return;
    }
    std::optional<Money> price;
    // Asks until there is a usable price or a decision. An accepted price ends the loop; otherwise
    // Yes leaves the price as zero, No asks again and Cancel gives up before anything is written.
    // A dismissed input box counts as empty text and leads to the same question.
    while ((*state)->priceless) {
        const std::optional<QString> typed = ui::services().input(
            this, QStringLiteral("Sales Price is zero.\r\nPlease enter a Sales price for this Item"));
        price = acceptedSalesPrice(typed.value_or(QString()));
        if (price)
            break;
        const ui::Answer keep = ui::message(this, QStringLiteral("Leave Sales Price as zero?"), ui::Buttons::YesNoCancel,
                                            ui::Icon::None, QStringLiteral("Confirm"));
        if (keep == ui::Answer::Yes)
            break;
        if (keep == ui::Answer::Cancel)
            return;
    }

    // The price holds a value only when one was typed and accepted in the loop above; for a unit
    // that already has a price it stays empty.
    auto r = allocateToOrder(*m_ctx.db, m_ctx.session, m_road, stockUnitId(), m_ctx.pick.currentSONum, price,
                             m_recount);
    if (!r) {
        // A refusal is an answer for the user, so its own description is shown. Other failures go
        // to the error box with the name of the button.
        if (r.error().kind == DbError::Kind::Refused)
            ui::message(this, r.error().description, ui::Buttons::Ok, ui::Icon::Exclamation, QStringLiteral("Invalid"));
        else
            reportError(kWindow, QStringLiteral("cbtAddOrder"), r.error(), this);
        return;
    }
    switch (r->outcome) {
    case UnitChange::Done: break;
    case UnitChange::AlreadyAllocated:
        ui::message(this, alreadyText, ui::Buttons::Ok, ui::Icon::Exclamation, QStringLiteral("Invalid"));
        return;
    case UnitChange::NoOrder:
        ui::message(this, QStringLiteral("No sales order is open to add this unit to."), ui::Buttons::Ok,
                    ui::Icon::Exclamation, QStringLiteral("Invalid"));
        return;
    case UnitChange::SoldOnOrderBefore:
        ui::message(this, movements::soldOnOrderBeforeMessage(m_barcodeTxt->text()), ui::Buttons::Ok,
                    ui::Icon::Exclamation, QStringLiteral("Invalid"));
        return;
    default:
        return;  // the unit has left stock
    }
    ui::message(this, QStringLiteral("Unit added successfully"), ui::Buttons::Ok, ui::Icon::Information);
    closeCard();
}

// ---------------------------------------------------------------- Goods Out, Add Same Model, label

void UnitCard::goodsOut()
{
    std::optional<ui::BusyCursor> busy(std::in_place);
    // The barcode is not enough to name the sale, since a unit can have several released rows, so
    // the shown row and whether it is a released one go along.
    auto details = goodsOutDetails(*m_ctx.db, m_barcodeTxt->text().trimmed(), m_unitId, m_released);
    busy.reset();
    if (!details) {
        reportError(kWindow, QStringLiteral("cbtDespatch"), details.error(), this);
        return;
    }
    const GoodsOut& g = *details;
    ui::DespatchDetailsBoxes boxes;
    // The three numbers are copied as they come, so a zero shows as "0". Picker, customer and date
    // are set only when present, which leaves those boxes at their starting text otherwise.
    boxes.txtInvoiceNo = QString::number(g.invoiceNo);
    boxes.txtDespatchNo = QString::number(g.despatchNo);
    boxes.txtSalesOrderNo = QString::number(g.salesOrderNo);
    if (!g.picker.isEmpty())
        boxes.txtPicker = g.picker;
    if (!g.customer.isEmpty())
        boxes.txtCustomer = g.customer;
    if (g.despatchDate.isValid())
        boxes.txtDespatchDate = systemDateText(g.despatchDate);
    m_ctx.navigator->showDespatchDetails(boxes, m_road);
}

void UnitCard::addSameModel()
{
    if (!mayChangeUnits(m_ctx.session)) {
        ui::message(this, QStringLiteral("You do not have privileges to add stock"), ui::Buttons::Ok,
                    ui::Icon::Information, QStringLiteral("Access Restricted"));
        return;
    }
    // The card's line, model and delivery; the line's stock code, sub-category, part number and
    // interface are not the card's to give.
    ui::AddUnitLabels labels;
    // The labels are read off the card's boxes and not from the stored row, so edits not yet saved
    // with Update go along to the new unit.
    labels.lblBatch = m_txtBatchCode->text().trimmed();
    labels.lblCategory = m_categoryLbl->text().trimmed();
    labels.lblCost = twoPlaces(m_costTxt->text());
    labels.lblSales = twoPlaces(m_sellTxt->text());
    labels.lblEngineer = m_ctx.session.currentUser;
    labels.lblManufacturer = m_manufacturerTxt->text();
    labels.lblModelName = m_modelTxt->text();
    labels.lblPONo = m_poNumTxt->text();
    labels.lblSpec = m_specTxt->toPlainText();
    labels.lblSupplier = m_supplierTxt->text();
    labels.lblDate = m_dateTxt->text();
    labels.lblstatus = m_lblStatus->text().trimmed();
    labels.lblSameBarcode = m_barcodeTxt->text();
    // The card closes when the navigator answers true; on false it stays open as it was.
    if (m_ctx.navigator->addUnitToLine(labels, m_road))
        closeCard();
}

void UnitCard::printLabel()
{
    // With the label printer of the Intermec kind the card prints no label itself.
    auto intermec = SettingsStore(*m_ctx.db).intermec();
    // Read at each click, so a changed setting takes effect without reopening the card.
    if (!intermec) {
        reportError(kWindow, QStringLiteral("cbtPrint"), intermec.error(), this);
        return;
    }
    if (*intermec)
        return;
    // These named initialisers must keep the order in which the struct declares its members, or
    // the call does not compile.
    m_ctx.navigator->showLabelDesigner({.manufacturerTxt = m_manufacturerTxt->text(),
                                        .modelTxt = m_modelTxt->text(),
                                        .specTxt = m_specTxt->toPlainText(),
                                        .txtStockCode = m_txtStockCode->text()});
}
