/*
 * Shows one unit of a return with its repair log and records what becomes of it. showUnit has to
 * come first: it reads the unit, fills the boxes, sets the buttons and keeps the return number
 * which, with the barcode box, tells the later writes which unit they are for. Save checks the log
 * and stores it alone, leaving the window open. Each outcome button builds a request and passes it
 * through apply, which adds the unit and the log; once the outcome is recorded, the handler
 * unloads the window.
 */
#include "returns/windows/ReturnedUnitWindow.h"

#include "returns/rules/ReturnRecord.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/GridHelpers.h"
#include "ui/Navigator.h"
#include "ui/UiServices.h"
#include "ui/WindowHelpers.h"
#include "ui/WindowRegistry.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kWindow = QStringLiteral("retItemFrm");

// A refusal is said as the rule words it; any other failure goes to the error box.
void reportFailure(const QString& button, const DbError& e, QWidget* parent)
{
    reportRefusalOrError(kWindow, button, e, parent, ui::Icon::None);
}
}

ReturnedUnitWindow::ReturnedUnitWindow(AppContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setWindowTitle(QStringLiteral("Returned Item"));
    // A twip is 1/1440 inch, so the form measures 5 by about 3.2 inches.
    setFixedSize(grid::twipsToPixels(7200), grid::twipsToPixels(4620));

    // The boxes are created before the buttons, and Qt's default tab order follows creation.
    QWidget* boxes = buildBoxes();
    QWidget* buttons = buildButtons();
    auto* outer = new QHBoxLayout(this);
    outer->addWidget(boxes, 1);
    outer->addWidget(buttons);
}

// ---------------------------------------------------------------- the window's parts

QWidget* ReturnedUnitWindow::buildBoxes()
{
    auto* part = new QWidget(this);
    m_txtReturnNo = namedBox(part, "txtReturnNo", true);
    // The customer is the return's: shown, not typed.
    m_txtCustnum = namedBox(part, "txtCustnum", true);
    m_txtBarcodeNo = namedBox(part, "txtBarcodeNo", true);
    m_txtStatus = namedBox(part, "txtStatus", true);
    // logIsValid finds the box at fault by its object name, so the names of the log boxes have to
    // agree with those checkRepairLog hands back.
    m_txtLenofTime = namedBox(part, "txtLenofTime");
    m_txtCostofTime = namedBox(part, "txtCostofTime");
    m_txtWarranty = namedBox(part, "txtWarranty");
    m_txtPartsUsed = namedBox(part, "txtPartsUsed");
    m_txtCostofParts = namedBox(part, "txtCostofParts");
    m_txtLabour = namedBox(part, "txtLabour");

    auto* form = new QFormLayout(part);
    form->setContentsMargins(0, 0, 0, 0);
    const QPair<const char*, QLineEdit*> rows[] = {
        {"Return No:", m_txtReturnNo},       {"Customer A/C:", m_txtCustnum},     {"Barcode No:", m_txtBarcodeNo},
        {"Status:", m_txtStatus},            {"Length Of Time:", m_txtLenofTime}, {"Cost Of Time:", m_txtCostofTime},
        {"Warranty:", m_txtWarranty},        {"Parts Used:", m_txtPartsUsed},     {"Cost Of Parts:", m_txtCostofParts},
        {"Labour:", m_txtLabour}};
    for (const auto& r : rows)
        form->addRow(QString::fromLatin1(r.first), r.second);
    return part;
}

QWidget* ReturnedUnitWindow::buildButtons()
{
    auto* part = new QWidget(this);
    auto* cbtClose = namedButton(part, "cbtClose", QStringLiteral("Close"), 120);
    m_cmdUpdate = namedButton(part, "cmdUpdate", QStringLiteral("Save"), 120);
    m_cmdUpdate->setDefault(true);
    auto* cbtOpen = namedButton(part, "cbtOpen", QStringLiteral("Open Item"), 120);
    m_cbtRestock = namedButton(part, "cbtRestock", QStringLiteral("Repair and Restock"), 120);
    m_cbtRepair = namedButton(part, "cbtRepair", QStringLiteral("Unit Repaired"), 120);
    m_cbtReturnCustomer = namedButton(part, "cbtReturnCustomer", QStringLiteral("Despatch to Customer"), 120);
    m_cbtSupplier = namedButton(part, "cbtSupplier", QStringLiteral("Send to Supplier"), 120);

    auto* column = new QVBoxLayout(part);
    column->setContentsMargins(0, 0, 0, 0);
    for (QPushButton* b : {cbtClose, m_cmdUpdate, cbtOpen, m_cbtRestock, m_cbtRepair, m_cbtReturnCustomer, m_cbtSupplier})
        column->addWidget(b);
    column->addStretch(1);

    // With a registry the window is unloaded through it; without one it closes itself.
    connect(cbtClose, &QPushButton::clicked, this, [this] { m_ctx.windows ? m_ctx.windows->unload(this) : close(); });
    connect(m_cmdUpdate, &QPushButton::clicked, this, &ReturnedUnitWindow::save);
    // The barcode is read at the press, so the lookup follows whichever unit showUnit put up last.
    connect(cbtOpen, &QPushButton::clicked, this,
            [this] { m_ctx.navigator->lookUpItem(m_txtBarcodeNo->text(), Right::Returns); });
    connect(m_cbtRestock, &QPushButton::clicked, this, &ReturnedUnitWindow::restock);
    connect(m_cbtRepair, &QPushButton::clicked, this, &ReturnedUnitWindow::unitRepaired);
    connect(m_cbtReturnCustomer, &QPushButton::clicked, this, &ReturnedUnitWindow::despatchToCustomer);
    connect(m_cbtSupplier, &QPushButton::clicked, this, &ReturnedUnitWindow::sendToSupplier);
    return part;
}

// ---------------------------------------------------------------- opening

bool ReturnedUnitWindow::showUnit(qint64 returnNo, const QString& barcode)
{
    // A failed read and a unit that is not found both return before anything is set, so the window
    // keeps the unit it showed before.
    auto unit = returns::loadReturnedUnit(*m_ctx.db, returnNo, barcode);
    if (!unit) {
        // The error box is given the return record window and its units grid as the source, not
        // this window.
        reportError(QStringLiteral("ReturnDetailsFrm"), QStringLiteral("ItemsGrd"), unit.error(), this);
        return false;
    }
    if (!unit->has_value()) {
        ui::message(this, QStringLiteral("Item could not be found in Returned Items database!"), ui::Buttons::Ok,
                    ui::Icon::Critical);
        return false;
    }
    const returns::ReturnedUnit& u = **unit;
    // Set together with the barcode box below: save and apply take the return from this field and
    // the unit from that box, so the two must belong to the same unit.
    m_returnNo = returnNo;
    m_txtReturnNo->setText(QString::number(returnNo));
    m_txtCustnum->setText(u.customerNo);
    m_txtBarcodeNo->setText(u.barcode);
    m_txtStatus->setText(u.status);
    m_txtLenofTime->setText(u.log.lengthOfTime);
    m_txtCostofTime->setText(u.log.costOfTime);
    m_txtWarranty->setText(u.log.warranty);
    m_txtPartsUsed->setText(u.log.partsUsed);
    m_txtCostofParts->setText(u.log.costOfParts);
    m_txtLabour->setText(u.log.labour);

    // A complete return offers Close and Open Item only. Otherwise an outcome once recorded
    // is not offered again; a repaired unit may still go back to stock, the customer or the
    // supplier.
    // Only those who may change returns get the buttons that write.
    const bool open = !u.returnComplete;
    const bool mayChange = returns::mayChangeReturns(m_ctx.session);
    const bool none = u.status.isEmpty();
    // With no status all outcomes are offered; "Repaired" takes away Unit Repaired alone; another
    // status, say "Restocked", disables all four outcome buttons while Save stays enabled. The
    // comparison is exact, so the text must match the stored status.
    const bool followsRepair = none || u.status == QLatin1String("Repaired");
    // A complete return hides these buttons, while a status or a missing right only greys them.
    // Both are set on each call, since the window may have shown another unit before.
    for (QPushButton* b : {m_cmdUpdate, m_cbtRestock, m_cbtRepair, m_cbtReturnCustomer, m_cbtSupplier})
        b->setVisible(open);
    m_cmdUpdate->setEnabled(mayChange);
    m_cbtRepair->setEnabled(none && mayChange);
    for (QPushButton* b : {m_cbtRestock, m_cbtReturnCustomer, m_cbtSupplier})
        b->setEnabled(followsRepair && mayChange);
    return true;
}

// ---------------------------------------------------------------- the repair log

returns::RepairLog ReturnedUnitWindow::logInBoxes() const
{
    // The values fill RepairLog by position, so their order must follow its members.
    return {m_txtLenofTime->text(), m_txtCostofTime->text(),   m_txtWarranty->text(),
            m_txtPartsUsed->text(), m_txtCostofParts->text(), m_txtLabour->text()};
}

// Whether both costs are numbers; when not, the user is told which and its box is selected.
bool ReturnedUnitWindow::logIsValid()
{
    const auto problem = returns::checkRepairLog(logInBoxes());
    if (!problem)
        return true;
    ui::message(this, problem->message, ui::Buttons::Ok, ui::Icon::None, QStringLiteral("Info"));
    // If no box bears the name, the message alone is shown and the log still counts as invalid.
    if (auto* box = findChild<QLineEdit*>(QLatin1String(problem->box))) {
        box->setFocus();
        box->selectAll();
    }
    return false;
}

void ReturnedUnitWindow::save()
{
    // Here a bad cost stops the write, unlike in the outcome handlers, which record first.
    if (!logIsValid())
        return;
    // A successful save says nothing and leaves the window open for an outcome to follow.
    auto s = returns::saveRepairLog(*m_ctx.db, m_ctx.session, m_returnNo, m_txtBarcodeNo->text(), logInBoxes());
    if (!s)
        reportFailure(QStringLiteral("cmdUpdate"), s.error(), this);
}

// ---------------------------------------------------------------- outcomes

bool ReturnedUnitWindow::apply(returns::OutcomeRequest request, const QString& button)
{
    // The caller sets the outcome and, for a despatch, the note and location; the unit and the log
    // are filled in here from what the window shows.
    request.returnNo = m_returnNo;
    request.barcode = m_txtBarcodeNo->text().trimmed();
    request.log = logInBoxes();
    auto out = returns::recordOutcome(*m_ctx.db, m_ctx.session, request);
    if (!out) {
        reportFailure(button, out.error(), this);
        return false;
    }
    // The window is still open at this point: each caller unloads it, after any message of its
    // own.
    return true;
}

// The outcome does not wait for the repair log: a log whose costs are not numbers is said, and
// left unsaved, once the outcome is recorded.
void ReturnedUnitWindow::unitRepaired()
{
    returns::OutcomeRequest r;
    r.outcome = returns::Outcome::Repaired;
    if (!apply(r, QStringLiteral("cbtRepair")))
        return;
    // The result is not used: the outcome is already recorded, and the call serves only to tell
    // the user about a cost that is not a number.
    logIsValid();
    ui::message(this, QStringLiteral("This Unit has been set as Repaired."), ui::Buttons::Ok, ui::Icon::Information);
    // Kept last, so that the messages above still have this window as their parent.
    m_ctx.windows->unload(this);
}

void ReturnedUnitWindow::restock()
{
    // Any answer but Yes leaves the unit untouched and the window open.
    if (ui::message(this, QStringLiteral("This item will be returned into Stock.\r\nDo you wish to continue?"),
                    ui::Buttons::YesNo, ui::Icon::None, QStringLiteral("Confirm Restock"))
        != ui::Answer::Yes)
        return;
    returns::OutcomeRequest r;
    r.outcome = returns::Outcome::Restocked;
    if (!apply(r, QStringLiteral("cbtRestock")))
        return;
    logIsValid();
    m_ctx.windows->unload(this);
}

void ReturnedUnitWindow::sendToSupplier()
{
    if (ui::message(this, QStringLiteral("This item will be marked returned to Supplier\r\nDo you wish to continue?"),
                    ui::Buttons::YesNo, ui::Icon::None, QStringLiteral("Confirm Restock"))
        != ui::Answer::Yes)
        return;
    returns::OutcomeRequest r;
    r.outcome = returns::Outcome::ToSupplier;
    // On a refusal or failure apply has already told the user, and the window stays open with its
    // boxes as typed.
    if (apply(r, QStringLiteral("cbtSupplier")))
        m_ctx.windows->unload(this);
}

void ReturnedUnitWindow::despatchToCustomer()
{
    // The answer decides only whether a despatch note is asked for. No still goes on to the
    // location and records the outcome.
    const ui::Answer note = ui::message(
        this, QStringLiteral("This item will be sent back to the customer.\r\nDo you wish to raise a Despatch note?"),
        ui::Buttons::YesNo, ui::Icon::None, QStringLiteral("Confirm Restock"));
    const std::optional<QString> location =
        ui::services().input(this, QStringLiteral("Please set a Location for this item to await Despatch"));
    returns::OutcomeRequest r;
    r.outcome = returns::Outcome::ToCustomer;
    r.despatchNote = note == ui::Answer::Yes;
    // A cancelled prompt gives no value and becomes an empty location, the same as an empty entry;
    // the request is sent either way, and this window makes no check of its own.
    r.location = location.value_or(QString());
    if (apply(r, QStringLiteral("cbtReturnCustomer")))
        m_ctx.windows->unload(this);
}
