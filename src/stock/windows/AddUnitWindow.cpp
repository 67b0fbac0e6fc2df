/*
 * Builds the window that adds one or several units to a stock line, and runs both adds. The caller
 * fills the line's details with setBatchLabels; the labels then are the only store of them, and
 * both adds read them back through batchLabels and templateOf. What the user types is gathered by
 * entry, checked, and passed with the template to addOneUnit or addSeveralUnits, which do the
 * storing. A refusal or error leaves the window open with the entry as typed; a finished add
 * closes it. setRoad should come before a single add, because the new unit's card is opened with
 * that right.
 */
#include "stock/windows/AddUnitWindow.h"

#include "core/LookupCache.h"
#include "stock/rules/AddUnits.h"
#include "stock/rules/UnitActions.h"
#include "stock/windows/StockWindows.h"
#include "stock/windows/UnitCard.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/KeyCombo.h"
#include "ui/UiServices.h"
#include "ui/WindowHelpers.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace stock;

namespace {

// Errors are reported under this name together with the name of the button pressed, so it need not
// match the class.
const QString kWindow = QStringLiteral("frmAnotherModel");

// The labels of "Batch Settings:", in the order the frame shows them, each with the field that
// fills it; the last two are hidden.
struct BatchLabel {
    // Becomes the label's object name, by which buildBatchSettings finds the label again to place
    // it.
    const char* name;
    // A pointer to member, so that one table serves both directions: setBatchLabels reads the
    // field and batchLabels writes it.
    QString ui::AddUnitLabels::*field;
};
// The position in this table is the link between a label and its field: m_labels is filled in the
// same order, so m_labels[4] is lblBatch and goes with entry 4 here. Adding to or reordering
// m_labels anywhere else would put texts into the wrong fields.
const BatchLabel kBatchLabels[] = {
    {"lblManufacturer", &ui::AddUnitLabels::lblManufacturer}, {"lblModelName", &ui::AddUnitLabels::lblModelName},
    {"lblSpec", &ui::AddUnitLabels::lblSpec},                 {"lblCategory", &ui::AddUnitLabels::lblCategory},
    {"lblBatch", &ui::AddUnitLabels::lblBatch},               {"lblSupplier", &ui::AddUnitLabels::lblSupplier},
    {"lblPONo", &ui::AddUnitLabels::lblPONo},                 {"lblEngineer", &ui::AddUnitLabels::lblEngineer},
    {"lblDate", &ui::AddUnitLabels::lblDate},                 {"lblCost", &ui::AddUnitLabels::lblCost},
    {"lblSales", &ui::AddUnitLabels::lblSales},               {"lblStockCode", &ui::AddUnitLabels::lblStockCode},
    {"lblSubCategory", &ui::AddUnitLabels::lblSubCategory},   {"lblPartNumber", &ui::AddUnitLabels::lblPartNumber},
    {"lblInterface", &ui::AddUnitLabels::lblInterface},       {"lblSameBarcode", &ui::AddUnitLabels::lblSameBarcode},
    {"lblstatus", &ui::AddUnitLabels::lblstatus}};


// The labels stand on white, five of them on the window's own background, as the window was drawn.
QLabel* batchLabel(QWidget* parent, const char* name)
{
    // These five keep the window's own background; a label not named here is painted white.
    static const QStringList plain{"lblStockCode", "lblSubCategory", "lblPartNumber", "lblInterface", "lblSales"};
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setFrameShape(QFrame::Box);
    if (!plain.contains(QLatin1String(name))) {
        // A QLabel does not paint its own background by default, so without this the white set in
        // the palette would not show.
        l->setAutoFillBackground(true);
        QPalette p = l->palette();
        p.setColor(QPalette::Window, Qt::white);
        l->setPalette(p);
    }
    l->setMinimumHeight(19);
    l->setMinimumWidth(130);
    return l;
}

// An editable list, so a text that is not among its entries can be typed; entry() takes the text
// and not the chosen index.
QComboBox* listBox(QWidget* parent, const char* name, Database* db)
{
    auto* c = new KeyCombo(parent, db);
    c->setObjectName(QLatin1String(name));
    c->setEditable(true);
    return c;
}

}  // namespace

// Copies the fourteen fields a template holds. The date, the source unit's barcode and its status
// have no place in a template, so they stay as AddUnitLabels starts them and the caller must fill
// them if they are to show.
ui::AddUnitLabels labelsOf(const UnitTemplate& unit)
{
    ui::AddUnitLabels l;
    l.lblBatch = unit.batch;
    l.lblCategory = unit.category;
    l.lblManufacturer = unit.manufacturer;
    l.lblModelName = unit.modelName;
    l.lblSpec = unit.specification;
    l.lblSupplier = unit.supplier;
    l.lblPONo = unit.poNo;
    l.lblEngineer = unit.engineer;
    l.lblCost = unit.cost;
    l.lblSales = unit.sales;
    l.lblStockCode = unit.stockCode;
    l.lblSubCategory = unit.subCategory;
    l.lblPartNumber = unit.partNumber;
    l.lblInterface = unit.interface;
    return l;
}

// The way back from labelsOf, for the same fourteen fields. A field added to one must be added to
// the other and to kBatchLabels, or its value is lost between the caller and the add. The date
// shown is not carried over: both adds pass the current time instead.
UnitTemplate templateOf(const ui::AddUnitLabels& l)
{
    UnitTemplate t;
    t.batch = l.lblBatch;
    t.category = l.lblCategory;
    t.manufacturer = l.lblManufacturer;
    t.modelName = l.lblModelName;
    t.specification = l.lblSpec;
    t.supplier = l.lblSupplier;
    t.poNo = l.lblPONo;
    t.engineer = l.lblEngineer;
    t.cost = l.lblCost;
    t.sales = l.lblSales;
    t.stockCode = l.lblStockCode;
    t.subCategory = l.lblSubCategory;
    t.partNumber = l.lblPartNumber;
    t.interface = l.lblInterface;
    return t;
}

// The recount is only kept here and handed on to addOneUnit and addSeveralUnits; the window never
// calls it itself.
AddUnitWindow::AddUnitWindow(AppContext& ctx, RecountFn recount, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_recount(std::move(recount))
{
    setWindowTitle(QStringLiteral("Add Model"));
    // Both frames are built first, since the lists filled further down and reset() use the widgets
    // they create.
    QWidget* batch = buildBatchSettings();
    QWidget* unit = buildUnitSettings();

    auto* cbtCancel = namedButton(this, "cbtCancel", QStringLiteral("Cancel"), 85);
    QFont bold = cbtCancel->font();
    bold.setBold(true);
    cbtCancel->setFont(bold);
    auto* cbtMultiAdd = namedButton(this, "cbtMultiAdd", QStringLiteral("Multi Add"), 85);
    auto* cbtAdd = namedButton(this, "cbtAdd", QStringLiteral("Add"), 85);
    connect(cbtCancel, &QPushButton::clicked, this, &AddUnitWindow::closeWindow);
    connect(cbtMultiAdd, &QPushButton::clicked, this, &AddUnitWindow::multiAdd);
    connect(cbtAdd, &QPushButton::clicked, this, &AddUnitWindow::add);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cbtCancel);
    buttons->addWidget(cbtMultiAdd);
    buttons->addWidget(cbtAdd);

    auto* frames = new QHBoxLayout;
    frames->addWidget(batch);
    frames->addWidget(unit);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(frames);
    outer->addLayout(buttons);
    // Ties the window to the size its layout asks for: the user cannot resize it, and it grows
    // when a label gets a longer text.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    // Load: the grade and condition lists.
    if (m_ctx.cache) {
        // Without a cache the lists are left unfilled here, and a grade or condition can still be
        // typed.
        m_cboGrade->addItems(m_ctx.cache->gradeList);
        m_cboCondition->addItems(m_ctx.cache->conditionList);
    }
    // Must follow the filling of the lists: a combo box selects its first entry when items are
    // added to an empty one, and the window would otherwise open with a grade and condition nobody
    // chose.
    reset();
}

QWidget* AddUnitWindow::buildBatchSettings()
{
    auto* frame = new QGroupBox(QStringLiteral("Batch Settings:"), this);
    for (const BatchLabel& b : kBatchLabels)
        m_labels << batchLabel(frame, b.name);
    // Looks the label up by object name among all descendants, so the labels must exist before it
    // is used. Each name asked for below has to be one of kBatchLabels; for any other, findChild
    // gives null.
    auto label = [this](const char* name) { return findChild<QLabel*>(QLatin1String(name)); };
    QLabel* spec = label("lblSpec");
    // The specification is the long text of the frame: it spans both columns, wraps and starts at
    // the top.
    spec->setMinimumHeight(52);
    spec->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    spec->setWordWrap(true);
    auto* g = new QGridLayout(frame);
    g->setVerticalSpacing(6);
    g->addWidget(label("lblManufacturer"), 0, 0);
    g->addWidget(label("lblModelName"), 0, 1);
    g->addWidget(spec, 1, 0, 1, 2);
    const char* const pairs[][2] = {{"lblCategory", "lblBatch"},     {"lblSupplier", "lblPONo"},
                                    {"lblEngineer", "lblDate"},      {"lblCost", "lblSales"},
                                    {"lblStockCode", "lblSubCategory"}, {"lblPartNumber", "lblInterface"}};
    // Rows 0 and 1 are taken by the manufacturer with the model name and by the specification, so
    // the six pairs fill rows 2 to 7.
    int row = 2;
    for (const auto& pair : pairs) {
        g->addWidget(label(pair[0]), row, 0);
        g->addWidget(label(pair[1]), row, 1);
        ++row;
    }
    // The source unit's barcode and status travel with the window, unseen.
    label("lblSameBarcode")->hide();
    // A child hidden explicitly stays hidden when its window is shown. Both labels remain in
    // m_labels, so they are still filled and read with the rest.
    label("lblstatus")->hide();
    return frame;
}

QWidget* AddUnitWindow::buildUnitSettings()
{
    auto* frame = new QGroupBox(QStringLiteral("Unit Settings:"), this);
    m_txtSerialNo = namedBox(frame, "txtSerialNo");
    m_txtLocation = namedBox(frame, "txtLocation");
    m_txtFault = namedMemo(frame, "txtFault");
    // Room for two lines of text plus 12 pixels for the frame and margins.
    m_txtFault->setFixedHeight(m_txtFault->fontMetrics().lineSpacing() * 2 + 12);
    m_cboCondition = listBox(frame, "cboCondition", m_ctx.db);
    m_cboGrade = listBox(frame, "cboGrade", m_ctx.db);
    // The order sets the number the user sees: the box at index i is labelled i + 1 and ends up in
    // extras[i] of the entry. The names serve only as object names.
    const char* extraNames[5] = {"txtBattSerial", "txtFddSerial", "txtHddSerial", "txtCdSerial", "txtPsuSerial"};
    for (int i = 0; i < 5; ++i)
        m_extras[i] = namedBox(frame, extraNames[i]);

    auto* g = new QGridLayout(frame);
    g->setVerticalSpacing(2);
    g->addWidget(new QLabel(QStringLiteral("Serial No:"), frame), 0, 0);
    g->addWidget(new QLabel(QStringLiteral("Location:"), frame), 0, 1);
    g->addWidget(m_txtSerialNo, 1, 0);
    g->addWidget(m_txtLocation, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Engineer's Report:"), frame), 2, 0, 1, 2);
    g->addWidget(m_txtFault, 3, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Condition"), frame), 4, 0);
    g->addWidget(new QLabel(QStringLiteral("Grade"), frame), 4, 1);
    g->addWidget(m_cboCondition, 5, 0);
    g->addWidget(m_cboGrade, 5, 1);
    g->addWidget(new QLabel(QStringLiteral("Extra Fields:"), frame), 6, 0, 1, 2);
    auto* extras = new QGridLayout;
    for (int i = 0; i < 5; ++i) {
        // Boxes 1 and 2 go in the left pair of columns on rows 1 and 2, boxes 3 to 5 in the right
        // pair on rows 0 to 2. For i = 1 this gives column 0, row 2; for i = 2 it gives column 2,
        // row 0. The top left place stays empty.
        const int col = i < 2 ? 0 : 2;
        const int r = i < 2 ? i + 1 : i - 2;
        extras->addWidget(new QLabel(QStringLiteral("%1:").arg(i + 1), frame), r, col);
        extras->addWidget(m_extras[i], r, col + 1);
    }
    g->addLayout(extras, 7, 0, 1, 2);
    return frame;
}

// Empties the batch labels as well as the user's boxes, so after it the window has no line to add
// to until setBatchLabels runs again.
void AddUnitWindow::reset()
{
    for (QLabel* l : m_labels)
        l->clear();
    for (QLineEdit* e : {m_txtSerialNo, m_txtLocation})
        e->clear();
    for (QLineEdit* e : m_extras)
        e->clear();
    m_txtFault->clear();
    for (QComboBox* c : {m_cboCondition, m_cboGrade}) {
        // Index -1 means no entry is selected; the entries themselves stay in the list.
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
}

// Starts from an empty window, so anything typed for an earlier unit is dropped. Call it before
// putting values into the unit boxes, not after.
void AddUnitWindow::setBatchLabels(const ui::AddUnitLabels& labels)
{
    reset();
    for (qsizetype i = 0; i < m_labels.size(); ++i)
        m_labels[i]->setText(labels.*kBatchLabels[i].field);
}

// The right is kept for add(), which passes it to the new unit's card, and is also given to the
// window registry when there is one.
void AddUnitWindow::setRoad(Right road)
{
    m_road = road;
    if (m_ctx.windows)
        m_ctx.windows->carryRight(this, road);
}

// Reads the texts straight from the labels, the hidden ones included. What a label displays is
// therefore what gets stored: reformatting a cost or price for display would change the value
// passed to the add.
ui::AddUnitLabels AddUnitWindow::batchLabels() const
{
    ui::AddUnitLabels out;
    for (qsizetype i = 0; i < m_labels.size(); ++i)
        out.*kBatchLabels[i].field = m_labels[i]->text();
    return out;
}

// The texts are taken exactly as typed, untrimmed; judging them is left to checkAddUnit and
// checkMultiAdd.
UnitEntry AddUnitWindow::entry() const
{
    UnitEntry e;
    e.serialNo = m_txtSerialNo->text();
    e.location = m_txtLocation->text();
    e.faultReport = m_txtFault->toPlainText();
    e.condition = m_cboCondition->currentText();
    e.grade = m_cboGrade->currentText();
    for (int i = 0; i < 5; ++i)
        e.extras[i] = m_extras[i]->text();
    return e;
}

// ---------------------------------------------------------------- Add

void AddUnitWindow::add()
{
    const UnitEntry e = entry();
    const AddUnitCheck check = checkAddUnit(e);
    if (check != AddUnitCheck::Ok) {
        ui::message(this, addUnitMessage(check));
        // The cursor goes to the box that failed. Serial number and location are line edits and
        // get their text selected for retyping; the other results are about one of the two lists,
        // which only take the focus.
        QLineEdit* box = check == AddUnitCheck::SerialNo ? m_txtSerialNo
                         : check == AddUnitCheck::Location ? m_txtLocation
                                                           : nullptr;
        if (box) {
            box->setFocus();
            box->selectAll();
        } else {
            (check == AddUnitCheck::Condition ? m_cboCondition : m_cboGrade)->setFocus();
        }
        return;
    }
    const UnitTemplate tpl = templateOf(batchLabels());
    bool codeOk = false;
    // The line's code arrives as label text and has to be a whole number: " 42 " gives 42, while
    // an empty label or "A42" clears codeOk and ends the add with a type mismatch.
    const qint64 line = tpl.batch.trimmed().toLongLong(&codeOk);
    if (!codeOk) {
        reportError(kWindow, QStringLiteral("cbtAdd"), 13, QStringLiteral("Type mismatch"), this);
        return;
    }
    // Shared by the check made before the barcode is asked for and by the same refusal coming back
    // from addOneUnit.
    auto notALineOfUnits = [this, line](LineKind kind) {
        ui::message(this, notALineOfUnitsMessage(line, kind), ui::Buttons::Ok, ui::Icon::Exclamation,
                    QStringLiteral("Invalid Entry"));
    };
    // Said before the barcode is asked for: no unit of any barcode goes onto such a line.
    auto kind = lineKindForUnits(*m_ctx.db, line);
    if (!kind) {
        reportError(kWindow, QStringLiteral("cbtAdd"), kind.error(), this);
        return;
    }
    if (*kind != LineKind::OfUnits) {
        notALineOfUnits(*kind);
        return;
    }
    // Used both for the early check and for the outcome of addOneUnit, so the user gets the same
    // message and the serial number ready to overtype either way.
    auto duplicate = [this] {
        ui::message(this, duplicateSerialMessage(), ui::Buttons::Ok, ui::Icon::Exclamation, QStringLiteral("Invalid Entry"));
        m_txtSerialNo->setFocus();
        m_txtSerialNo->selectAll();
    };
    // Asked before the scan to spare the user a pointless one. It does not settle the matter:
    // another workstation can add the same serial number while the prompt is open, which is why
    // addOneUnit can still answer DuplicateSerial.
    auto known = serialInLine(*m_ctx.db, line, e.serialNo);
    if (!known) {
        reportError(kWindow, QStringLiteral("cbtAdd"), known.error(), this);
        return;
    }
    if (*known) {
        duplicate();
        return;
    }
    const QString scanned = ui::services()
                                .input(this, QStringLiteral("Please scan the barcode here:\r\n(Leave blank to Auto Generate a Barcode"),
                                       QStringLiteral("Info"))
                                .value_or(QString());

    // Held in an optional so that it can be ended before the function returns; otherwise the busy
    // cursor would stay over the message boxes that follow.
    std::optional<ui::BusyCursor> busy(std::in_place);
    auto r = addOneUnit(*m_ctx.db, m_ctx.session, tpl, e, scanned, QDateTime::currentDateTime(), m_recount);
    busy.reset();
    if (!r) {
        reportError(kWindow, QStringLiteral("cbtAdd"), r.error(), this);
        return;
    }
    // Only Added goes on to the card. Each other outcome tells the user why and returns with the
    // window still open, so the entry can be corrected and added again.
    switch (r->outcome) {
    case AddOutcome::Added: break;
    case AddOutcome::DuplicateSerial: duplicate(); return;
    case AddOutcome::NotALineOfUnits: notALineOfUnits(r->lineKind); return;
    case AddOutcome::DuplicateBarcode:
        ui::message(this, barcodeHeldMessage(r->barcode, r->holder), ui::Buttons::Ok, ui::Icon::Exclamation,
                    QStringLiteral("Invalid Entry"));
        return;
    // The right to add stock is answered by addOneUnit, so here the refusal comes after the entry
    // and the barcode; multiAdd asks at its start.
    case AddOutcome::NotPermitted:
        ui::message(this, QStringLiteral("You do not have privileges to add stock"), ui::Buttons::Ok,
                    ui::Icon::Information, QStringLiteral("Access Restricted"));
        return;
    }
    // From here on the unit is stored. A failure to load or show it is reported, but the window
    // closes all the same, since leaving it open would invite adding the unit a second time.
    ui::message(this, unitAddedMessage(r->barcode), ui::Buttons::Ok, ui::Icon::Information);

    // The new unit on its card.
    auto unit = loadUnitById(*m_ctx.db, r->unitId);
    if (!unit) {
        reportError(kWindow, QStringLiteral("cbtAdd"), unit.error(), this);
    } else if (*unit) {
        // Reached only when the row was found; if it is gone by now, no card opens and nothing is
        // said.
        if (auto s = showUnitOnCard(m_ctx, **unit, false, m_road); !s)
            reportError(kWindow, QStringLiteral("cbtAdd"), s.error(), this);
    }
    closeWindow();
}

// ---------------------------------------------------------------- Multi Add

void AddUnitWindow::multiAdd()
{
    if (!mayChangeUnits(m_ctx.session))
        return;
    // The entry is read once, before the quantity prompt, and that copy is both checked and added.
    const UnitEntry e = entry();
    const MultiAddCheck check = checkMultiAdd(e);
    if (check != MultiAddCheck::Ok) {
        ui::message(this, multiAddMessage(check));
        if (check == MultiAddCheck::Location)
            m_txtLocation->setFocus();
        else
            (check == MultiAddCheck::Grade ? m_cboGrade : m_cboCondition)->setFocus();
        return;
    }
    const std::optional<QString> answer =
        ui::services().input(this, multiAddQuantityPrompt(), multiAddQuantityTitle());
    // Three results are told apart: an error is reported, no number ends the add quietly, and so
    // does a number of 0 or less, such as -3. Only 1 or more goes on.
    auto quantity = multiAddQuantity(answer.value_or(QString()));
    if (!quantity) {
        reportError(kWindow, QStringLiteral("cbtMultiAdd"), quantity.error(), this);
        return;
    }
    if (!*quantity || **quantity <= 0)
        return;

    std::optional<ui::BusyCursor> busy(std::in_place);
    auto r = addSeveralUnits(*m_ctx.db, m_ctx.session, templateOf(batchLabels()), e, **quantity,
                             QDateTime::currentDateTime(),
                             [](int k, int n) { ui::services().setProgress(k, n); }, m_recount);
    // Comes before the result is looked at, so the progress is put back after a failure as well as
    // after a success.
    ui::services().setProgress(0, 0);
    busy.reset();
    if (!r) {
        reportRefusalOrError(kWindow, QStringLiteral("cbtMultiAdd"), r.error(), this, ui::Icon::Exclamation,
                             QStringLiteral("Invalid Entry"));
        return;
    }
    // Unlike add(), it opens no card and shows no message of its own on success.
    closeWindow();
}

// With a registry the window is unloaded through it, otherwise it is simply closed. Both adds call
// this as their last step, so nothing touches the window afterwards.
void AddUnitWindow::closeWindow()
{
    if (m_ctx.windows)
        m_ctx.windows->unload(this);
    else
        close();
}

// Qt sends a show event each time the window is shown again, so m_placed limits the placing to the
// first one and a window the user has moved stays where it was put.
void AddUnitWindow::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!m_placed) {
        m_placed = true;
        WindowRegistry::placeTopLeft(this);
    }
}
