/*
 * Builds the window of one stock line and brings it from one opening to the next. The constructor
 * makes the boxes, connects them and ends with reset; each later opening runs reset, then
 * initForm, and then fills the boxes for a stored line or sets the defaults of a new one. That
 * order carries the state: reset clears the flags, locks and loaded record, so m_newStock and
 * m_direct are set after it, and m_newStock before initForm, which picks the title, the action
 * page and the condition box's lock from it. The rights in the session and the picking mode decide
 * what is open to the user.
 */
#include "goodsin/windows/StockLineWindow.h"

#include "core/LookupCache.h"
#include "core/TextHelpers.h"
#include "core/db/ChangeNotices.h"
#include "goodsin/rules/StockLineLists.h"
#include "goodsin/windows/LockableCombo.h"
#include "stock/rules/StockLine.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/KeptNamesBox.h"
#include "ui/KeptWait.h"
#include "ui/UiServices.h"
#include "ui/WindowHelpers.h"
#include "ui/WindowRegistry.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using stock::LineRecord;

namespace {

const QString kWindow = QStringLiteral("AddStockFrm");

// Changes its own copy of the font, so a caller has to hand the result back to the widget with
// setFont.
QFont largeBold(QFont f)
{
    f.setPointSize(12);
    f.setBold(true);
    return f;
}

// Captions above their boxes, three to a row.
void addPair(QGridLayout* g, int row, int col, const QString& caption, QWidget* w, int span = 1)
{
    // The caption becomes a child of the box's own parent, so both live and go with that frame. A
    // pair takes two grid rows, the caption's and the one below, which is why the callers count 0,
    // 2, 4 and so on. The span widens the box but not its caption.
    g->addWidget(new QLabel(caption, w->parentWidget()), row, col);
    g->addWidget(w, row + 1, col, 1, span);
}

}  // namespace

StockLineWindow::StockLineWindow(AppContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setWindowTitle(QStringLiteral("Stock"));

    // The build methods give the widget pointers their first values; the header leaves them
    // uninitialised. Nothing that touches a box, connectBoxes and reset included, may run before
    // these four calls.
    QGroupBox* properties = buildProperties();
    QGroupBox* level = buildStockLevel();
    QStackedWidget* actions = buildActions();
    QLayout* buttons = buildButtons();

    auto* middle = new QHBoxLayout;
    middle->addWidget(level, 1);
    middle->addWidget(actions, 1);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(properties);
    outer->addLayout(middle);
    outer->addLayout(buttons);
    // The window takes its size from the layout and the user cannot drag it larger or smaller, so
    // it shrinks or grows by itself when a mode hides or shows boxes.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    // One width in every mode, whichever boxes a mode hides.
    properties->setMinimumWidth(560);

    connectBoxes();
    addSavedBoxes();
    if (m_ctx.db)
        connect(&m_ctx.db->notices(), &ChangeNotices::stockChanged, this, &StockLineWindow::onStockChanged);
    // Load: the status line shows the moment as a date number.
    ui::services().setStatusText(text::dateNumber(QDateTime::currentDateTime()));
    // Comes last because it writes to boxes from all the build methods. It also reads the label
    // templates, so with a database at hand making the window already runs a query.
    reset();
}

// ---------------------------------------------------------------- the window's parts

QGroupBox* StockLineWindow::buildProperties()
{
    m_fraBatchAdd = new QGroupBox(QStringLiteral("Batch Properties"), this);
    m_fraBatchAdd->setObjectName(QStringLiteral("fraBatchAdd"));
    QWidget* f = m_fraBatchAdd;
    m_cboPONo = new LockableCombo(f, "cboPONo", false);
    m_lblPONo = namedValueLabel(f, "lblPONo");
    m_lblSupplierMulti = namedValueLabel(f, "lblSupplierMulti");
    m_lblPODateMulti = namedValueLabel(f, "lblPODateMulti");
    m_cboCategory = new LockableCombo(f, "cboCategory", true);
    m_cboSubCategory = new LockableCombo(f, "cboSubCategory", true);
    m_txtBatchCode = namedBox(f, "txtBatchCode", true);
    m_cboManufacturer = new LockableCombo(f, "cboManufacturer", true);
    m_cboModelName = new LockableCombo(f, "cboModelName", true);
    m_cboStockCode = new LockableCombo(f, "cboStockCode", true);
    m_txtInterface = namedBox(f, "txtInterface");
    m_txtPartNumber = namedBox(f, "txtPartNumber");
    m_txtLocation = namedBox(f, "txtLocation");
    m_txtCostPrice = namedBox(f, "txtCostPrice");
    m_txtSellPrice = namedBox(f, "txtSellPrice", true);
    m_cboCondition = new LockableCombo(f, "cboCondition", false);
    m_specTxt = namedMemo(f, "specTxt", true);
    // Room for three lines of the current font and 12 pixels more: a line spacing of 16 gives a
    // height of 60.
    m_specTxt->setFixedHeight(m_specTxt->fontMetrics().lineSpacing() * 3 + 12);
    // Mouse events over a QPlainTextEdit go to its viewport, not to the edit itself, so a filter
    // on m_specTxt alone would miss the clicks.
    m_specTxt->viewport()->installEventFilter(this);
    m_chkReorderMulti = new QCheckBox(QStringLiteral("Reorder Level:"), f);
    m_chkReorderMulti->setObjectName(QStringLiteral("chkReorderMulti"));
    m_txtReorderMulti = namedBox(f, "txtReorderMulti");
    // The line's flags and key: carried by the window, never shown.
    m_chkMulti = new QCheckBox(QStringLiteral("Multi Item"), f);
    m_chkMulti->setObjectName(QStringLiteral("chkMulti"));
    m_chkDirect = new QCheckBox(QStringLiteral("Supplied Direct"), f);
    m_chkDirect->setObjectName(QStringLiteral("chkDirect"));
    m_lblid = new QLabel(f);
    m_lblid->setObjectName(QStringLiteral("lblid"));
    for (QWidget* w : {static_cast<QWidget*>(m_chkMulti), static_cast<QWidget*>(m_chkDirect),
                       static_cast<QWidget*>(m_lblid)}) {
        // Hidden and disabled widgets still keep their state: setSuppliedDirect reads m_chkDirect
        // to learn whether the flag really changes.
        w->hide();
        w->setEnabled(false);
    }

    auto* g = new QGridLayout(f);
    g->setVerticalSpacing(2);
    for (int c = 0; c < 3; ++c)
        g->setColumnStretch(c, 1);
    // The purchase order's number is a list for a new line and a label for a stored one.
    g->addWidget(new QLabel(QStringLiteral("PO Number:"), f), 0, 0);
    // The list and the label share cell (1, 0), so one of them has to be hidden at any time. reset
    // shows the list, and fillFromLine swaps it for the label.
    g->addWidget(m_cboPONo, 1, 0);
    g->addWidget(m_lblPONo, 1, 0);
    addPair(g, 0, 1, QStringLiteral("Supplier"), m_lblSupplierMulti);
    addPair(g, 0, 2, QStringLiteral("PO Date"), m_lblPODateMulti);
    addPair(g, 2, 0, QStringLiteral("Category:"), m_cboCategory);
    addPair(g, 2, 1, QStringLiteral("Sub Category:"), m_cboSubCategory);
    addPair(g, 2, 2, QStringLiteral("Batch Code:"), m_txtBatchCode);
    addPair(g, 4, 0, QStringLiteral("Manufacturer:"), m_cboManufacturer);
    addPair(g, 4, 1, QStringLiteral("Model Name:"), m_cboModelName);
    addPair(g, 4, 2, QStringLiteral("Stock Code:"), m_cboStockCode);
    addPair(g, 6, 0, QStringLiteral("Serial No:"), m_txtInterface);
    addPair(g, 6, 1, QStringLiteral("P/N:"), m_txtPartNumber);
    addPair(g, 6, 2, QStringLiteral("Location:"), m_txtLocation);
    addPair(g, 8, 0, QStringLiteral("Cost Price:"), m_txtCostPrice);
    addPair(g, 8, 1, QStringLiteral("Sell Price:"), m_txtSellPrice);
    addPair(g, 8, 2, QStringLiteral("Condition:"), m_cboCondition);
    addPair(g, 10, 0, QStringLiteral("Specification:"), m_specTxt, 2);
    g->addWidget(m_chkReorderMulti, 10, 2);
    auto* reorder = new QVBoxLayout;
    reorder->addWidget(m_txtReorderMulti);
    // The stretch keeps the reorder box at the top of its cell, level with the first line of the
    // taller specification box beside it.
    reorder->addStretch(1);
    g->addLayout(reorder, 11, 2);
    return m_fraBatchAdd;
}

QGroupBox* StockLineWindow::buildStockLevel()
{
    auto* frame = new QGroupBox(QStringLiteral("Stock Level:"), this);
    m_lblAvailable = namedValueLabel(frame, "lblAvailable");
    m_lblAllocated = namedValueLabel(frame, "lblAllocated");
    auto* g = new QGridLayout(frame);
    for (QLabel* l : {m_lblAvailable, m_lblAllocated}) {
        l->setFont(largeBold(l->font()));
        l->setAlignment(Qt::AlignCenter);
        l->setMinimumHeight(30);
    }
    g->addWidget(new QLabel(QStringLiteral("Available:"), frame), 0, 0);
    g->addWidget(m_lblAvailable, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Allocated:"), frame), 1, 0);
    g->addWidget(m_lblAllocated, 1, 1);
    return frame;
}

QStackedWidget* StockLineWindow::buildActions()
{
    m_actions = new QStackedWidget(this);
    // Makes one page of the stack. The quantity box and the button go out through references to
    // the members, so the frame and both of its widgets are ready for connectBoxes once
    // buildActions returns. The page added first is the one a stacked widget shows until told
    // otherwise.
    auto frame = [this](const char* name, const QString& caption, QLineEdit*& quantity, const char* quantityName,
                        QPushButton*& button, const char* buttonName, const QString& buttonCaption) {
        auto* f = new QGroupBox(caption, m_actions);
        f->setObjectName(QLatin1String(name));
        quantity = namedBox(f, quantityName);
        quantity->setFont(largeBold(quantity->font()));
        button = namedButton(f, buttonName, buttonCaption, 95);
        auto* g = new QGridLayout(f);
        g->addWidget(new QLabel(QStringLiteral("Quantity:"), f), 0, 0);
        g->addWidget(quantity, 0, 1);
        g->addWidget(button, 1, 1);
        m_actions->addWidget(f);
        return f;
    };
    m_fraAdjustStock = frame("fraAdjustStock", QStringLiteral("Adjust Stock"), m_txtAddQty, "txtAddQty", m_cbtAdd,
                             "cbtAdd", QStringLiteral("Add to Stock"));
    m_fraOrder = frame("fraOrder", QStringLiteral("Add to Order"), m_txtOrderQty, "txtOrderQty", m_cbtOrderAdd,
                       "cbtOrderAdd", QStringLiteral("Add to Order"));
    return m_actions;
}

QLayout* StockLineWindow::buildButtons()
{
    // No member keeps this button, so it is connected here, while the other buttons wait for
    // connectBoxes.
    auto* cbtClose = namedButton(this, "cbtClose", QStringLiteral("Close"), 85);
    m_cbtUpdate = namedButton(this, "cbtUpdate", QStringLiteral("Unlock"), 85);
    m_cbtPrint = namedButton(this, "cbtPrint", QStringLiteral("Print Barcode"), 85);
    m_cboTemplate = new LockableCombo(this, "cboTemplate", false);
    m_cboTemplate->setMinimumWidth(120);
    m_cbtRemove = namedButton(this, "cbtRemove", QStringLiteral("Remove"), 85);
    connect(cbtClose, &QPushButton::clicked, this, &StockLineWindow::closeWindow);
    auto* row = new QHBoxLayout;
    row->addWidget(cbtClose);
    row->addWidget(m_cbtUpdate);
    row->addWidget(m_cbtPrint);
    row->addWidget(m_cboTemplate);
    row->addStretch(1);
    row->addWidget(m_cbtRemove);
    return row;
}

// The handlers answer the user only: boxes that code fills run nothing, and neither does a locked
// box or the entry a box already shows (each handler settles its box on what it filled for).
void StockLineWindow::connectBoxes()
{
    // The boxes' entries are keys the database compares by its own rules of letter case: an entry
    // it takes for the key a line stores is the entry the line was filled for, and no other is.
    for (LockableCombo* c : {m_cboCategory, m_cboSubCategory, m_cboManufacturer, m_cboModelName, m_cboStockCode})
        c->setDatabase(m_ctx.db);
    connect(m_cboPONo, &LockableCombo::chosen, this, &StockLineWindow::poChosen);
    connect(m_cboCategory, &LockableCombo::chosen, this, &StockLineWindow::categoryChanged);
    // Typing does not go through the list, so it needs its own connection. The text is noted after
    // categoryChanged has run, so m_categoryTyped ends up with the letters typed whatever that
    // call leaves in it.
    connect(m_cboCategory->lineEdit(), &QLineEdit::textEdited, this, [this] {
        categoryChanged();
        m_categoryTyped = m_cboCategory->currentText();
    });
    // Qt sends activated even when the user picks the entry that is already current, so the typed
    // letters are settled in that case too.
    connect(m_cboCategory, &QComboBox::activated, this, &StockLineWindow::categoryTaken);
    connect(m_cboManufacturer, &LockableCombo::chosen, this, &StockLineWindow::popModel);
    connect(m_cboModelName, &LockableCombo::chosen, this, &StockLineWindow::popCostPrice);
    connect(m_cboModelName->lineEdit(), &QLineEdit::textEdited, this, &StockLineWindow::popCostPrice);
    for (QLineEdit* price : {m_txtCostPrice, m_txtSellPrice}) {
        const bool cost = price == m_txtCostPrice;
        // textEdited comes from the user's typing and not from setText, so a price that code fills
        // in is not checked here. The box and the cost flag are captured by value because the
        // lambdas outlive the loop.
        connect(price, &QLineEdit::textEdited, this, [this, price, cost] { checkPrice(price, cost); });
        connect(price, &QLineEdit::editingFinished, this, [this, price, cost] { checkPrice(price, cost); });
    }
    connect(m_cbtAdd, &QPushButton::clicked, this, &StockLineWindow::addToStockClicked);
    connect(m_cbtOrderAdd, &QPushButton::clicked, this, &StockLineWindow::orderAddClicked);
    connect(m_cbtUpdate, &QPushButton::clicked, this, &StockLineWindow::updateClicked);
    connect(m_cbtRemove, &QPushButton::clicked, this, &StockLineWindow::removeClicked);
    connect(m_cbtPrint, &QPushButton::clicked, this, &StockLineWindow::printClicked);
}

// ---------------------------------------------------------------- opening

void StockLineWindow::reset()
{
    // m_road is not cleared with the rest: setRoad is called before a line is shown, and showLine
    // and openNewLine come through here afterwards, so clearing it would lose the right just
    // given.
    m_newStock = false;
    m_direct = false;
    m_lineBatchCode = 0;
    m_loaded = {};
    m_spec.clear();
    m_categoryTyped = QString();
    setWindowTitle(QStringLiteral("Stock"));
    for (QLineEdit* e : {m_txtBatchCode, m_txtInterface, m_txtPartNumber, m_txtLocation, m_txtCostPrice,
                         m_txtSellPrice, m_txtReorderMulti, m_txtAddQty, m_txtOrderQty})
        e->clear();
    // m_txtBatchCode is not in this list: once lockIdentity has made it read-only, reset does not
    // open it again.
    for (QLineEdit* e :
         {m_txtInterface, m_txtPartNumber, m_txtLocation, m_txtCostPrice, m_txtReorderMulti, m_txtAddQty})
        e->setReadOnly(false);
    // An administrator gets the sell price here; initForm opens it for the booking-in right as
    // well.
    m_txtSellPrice->setReadOnly(!m_ctx.session.adminUser);
    QFont normal = m_txtLocation->font();
    normal.setBold(false);
    m_txtLocation->setFont(normal);
    for (LockableCombo* c : {m_cboCategory, m_cboSubCategory, m_cboManufacturer, m_cboModelName, m_cboStockCode}) {
        c->setItems({});
        c->setLocked(false);
    }
    // The orders' box shows the kept orders (popLists): only its choice is let go of.
    m_cboPONo->setCurrentIndex(-1);
    m_cboPONo->settle();
    m_cboPONo->setLocked(false);
    m_cboCondition->setLocked(true);
    for (QLabel* l : {m_lblPONo, m_lblSupplierMulti, m_lblPODateMulti, m_lblAvailable, m_lblAllocated, m_lblid})
        l->clear();
    m_specTxt->clear();
    m_cboPONo->show();
    m_cboPONo->setEnabled(true);
    m_lblPONo->hide();
    m_chkMulti->setChecked(true);
    // Set on the check box itself and not through setSuppliedDirect, so the effects of that method
    // are undone one by one in reset: the bold location font and its text, the closed reorder
    // boxes and the disabled order list. An effect added there needs its counterpart here.
    m_chkDirect->setChecked(false);
    m_chkReorderMulti->setChecked(false);
    m_chkReorderMulti->setEnabled(true);
    m_cbtUpdate->setText(QStringLiteral("Unlock"));
    m_cbtPrint->show();
    m_cboTemplate->show();
    // Depends on the administrator flag alone: the booking-in right, which enables adding and
    // unlocking in initForm, does not bring this button up.
    m_cbtRemove->setVisible(m_ctx.session.adminUser);
    m_actions->setCurrentWidget(m_fraAdjustStock);
    // Read again at each opening, so a template saved since the last one is in the list.
    popTemplates();
}

void StockLineWindow::initForm(qint64 batchCode)
{
    m_lineBatchCode = batchCode;
    const bool mayAdd = m_ctx.session.adminUser || m_ctx.session.bookingInRight;
    // Either right is enough for both buttons. They are set in both directions because reset
    // leaves their enabled state as the previous opening had it.
    m_cbtAdd->setEnabled(mayAdd);
    m_cbtUpdate->setEnabled(mayAdd);
    if (mayAdd) {
        m_txtCostPrice->setReadOnly(false);
        m_txtSellPrice->setReadOnly(false);
        setSuppliedDirect(false);
    }

    // Picking and newness give four cases. Picking with a stored line is "Stock Entry", the one
    // case with the order page, its quantity set to 1. Picking with a new line is "Add Stock and
    // Sales Item"; without picking it is "Add Stock" for a new line and "Stock View" for a stored
    // one. The last three show the adjust page.
    const bool picking = m_ctx.pick.singleItemMode;
    if (picking && !m_newStock) {
        setWindowTitle(QStringLiteral("Stock Entry"));
        m_actions->setCurrentWidget(m_fraOrder);
        m_txtOrderQty->setText(QStringLiteral("1"));
    } else {
        setWindowTitle(m_newStock ? (picking ? QStringLiteral("Add Stock and Sales Item") : QStringLiteral("Add Stock"))
                                  : QStringLiteral("Stock View"));
        m_actions->setCurrentWidget(m_fraAdjustStock);
    }
    if (m_newStock)
        m_cboCondition->setLocked(false);

    // Asked for before popLists takes conditionList from the cache. A failure is reported, but the
    // opening still goes on.
    if (m_ctx.cache)
        if (auto s = m_ctx.cache->getConditions(); !s)
            reportError(kWindow, QStringLiteral("InitForm"), s.error(), this);
    popLists();
}

void StockLineWindow::popLists()
{
    if (!m_ctx.cache)
        return;
    // Just the lists that hang on no other box are filled here. Sub-categories and manufacturers
    // follow the category, and models the manufacturer, so they stay empty until those are known.
    m_cboCategory->setItems(m_ctx.cache->categoryList);
    m_cboCondition->setItems(m_ctx.cache->conditionList);
    // The kept orders as they stand (ui::showKeptOrders): nothing is put in or sorted here, an order
    // another workstation made since is among them, and a notice moves only its own entry. While
    // they are read the box says so; it follows them by itself once they are in.
    ui::showKeptOrders(m_cboPONo, *m_ctx.cache);
    // A combo box can make its first entry current when it is filled, which would look like an
    // order the user chose. The choice is therefore dropped after the filling, not before.
    m_cboPONo->setCurrentIndex(-1);
    m_cboPONo->settle();
    ui::whenOrdersIn(*m_ctx.cache, m_cboPONo, [] {});
}

void StockLineWindow::popTemplates()
{
    // Emptied ahead of the tests below, so that without a database, or after a failed read, the
    // box shows no names from an earlier opening.
    m_cboTemplate->setItems({});
    if (!m_ctx.db)
        return;
    auto names = goodsin::labelTemplates(*m_ctx.db);
    if (!names) {
        reportError(kWindow, QStringLiteral("PopTemplates"), names.error(), this);
        return;
    }
    m_cboTemplate->setItems(*names);
}

void StockLineWindow::openExistingLine(qint64 batchCode)
{
    ui::BusyCursor busy;
    auto line = stock::loadLine(*m_ctx.db, batchCode);
    // Two kinds of absence are kept apart. An error in the outer result means the read itself
    // failed: it is reported and the window stays open. An empty inner value means the read worked
    // but there is no such line, and then the window closes.
    if (!line) {
        reportError(kWindow, QStringLiteral("InitForm"), line.error(), this);
        return;
    }
    if (!*line) {
        ui::message(this, QStringLiteral("This Batch %1 could not be found!").arg(batchCode), ui::Buttons::Ok,
                    ui::Icon::Critical);
        closeWindow();
        return;
    }
    showLine(**line);
}

void StockLineWindow::showLine(const LineRecord& line)
{
    // The line must not be m_loaded itself, since reset empties that member before the line is
    // read. m_loaded is set after reset for the same reason, and before fillFromLine, which passes
    // its row on to m_boxes.
    reset();
    m_newStock = false;
    initForm(line.batchCode());
    m_loaded = line;
    fillFromLine(line);
    lockIdentity();
}

void StockLineWindow::fillFromLine(const LineRecord& line)
{
    auto v = [&](const char* column) { return line.value(QLatin1String(column)); };
    auto text = [&](const char* column) { return text::str(v(column)); };
    // A flag that is missing or no flag at all reads as not set.
    setMultiItem(text::parseFlag(v("Multi_Item")).value_or(false));
    // Done before showAll: for a direct line this puts DIRECT into the location box reset has
    // emptied, and anything showAll writes to that box afterwards stands.
    setSuppliedDirect(text::parseFlag(v("Direct")).value_or(false));
    // The category first: the lists of sub-categories and manufacturers come from it.
    if (!v("Category").isNull()) {
        // Spaces around the stored category take no part in finding its entry. For a line without
        // a category this block is skipped, and the lists that depend on it stay empty from reset.
        m_cboCategory->showKey(text("Category").trimmed());
        PopSubCat(QString());
        popManufacturer();
    }
    m_cboPONo->hide();
    m_lblPONo->show();
    if (!v("PO_No").isNull())
        m_lblPONo->setText(text("PO_No").trimmed());
    if (!v("Supplier").isNull())
        m_lblSupplierMulti->setText(text("Supplier").trimmed());
    m_txtBatchCode->setText(text("Batch_Code"));
    showCounters(line);
    m_lblid->setText(text("id"));
    m_boxes.showAll(line.row, m_loaded.row);
    // Runs after the supplier was taken from the line's own column. An order in the cached list
    // brings its supplier and date; one that is not there changes nothing, so the line's own
    // supplier stays on show.
    if (!m_lblPONo->text().isEmpty())
        SetPONo(m_lblPONo->text());
}

void StockLineWindow::lockIdentity()
{
    // The condition box is missing here because reset has locked it already. The prices and the
    // quantity to add are left as reset and initForm set them.
    for (LockableCombo* c : {m_cboCategory, m_cboManufacturer, m_cboModelName, m_cboPONo, m_cboSubCategory})
        c->setLocked(true);
    for (QLineEdit* e : {m_txtBatchCode, m_txtInterface, m_txtLocation, m_txtPartNumber, m_txtReorderMulti})
        e->setReadOnly(true);
}

void StockLineWindow::setRoad(Right road)
{
    // The right is kept in the window and given to the registry in one step, so the two agree as
    // long as the road is changed through this method.
    m_road = road;
    if (m_ctx.windows)
        m_ctx.windows->carryRight(this, road);
}

void StockLineWindow::openNewLine(bool direct)
{
    ui::BusyCursor busy;
    reset();
    // Both flags have to follow reset, which clears them, and m_newStock has to precede initForm,
    // which would otherwise treat the new line as a stored one.
    m_newStock = true;
    m_direct = direct;
    initForm(0);
    if (direct) {
        // Replaces the title initForm has just set, so it cannot move above that call. The same
        // goes for setSuppliedDirect below, as initForm turns the flag off for users who may add
        // stock.
        setWindowTitle(QStringLiteral("Add Direct Item Line"));
        m_cbtPrint->hide();
        m_cboTemplate->hide();
        setSuppliedDirect(true);
        setMultiItem(true);
        m_cboPONo->setEnabled(false);
        // The quantity of a direct line is fixed, so the box is closed to typing; the next reset
        // opens it again.
        m_txtAddQty->setText(QStringLiteral("999999"));
        m_txtAddQty->setReadOnly(true);
    } else {
        setMultiItem(true);
    }
}

// ---------------------------------------------------------------- the flags

void StockLineWindow::setMultiItem(bool on) { m_chkMulti->setChecked(on); }

// Supplied Direct sets up the location, reorder and purchase-order boxes when it changes. The
// flag itself is saved with the line, never by showing it.
void StockLineWindow::setSuppliedDirect(bool on)
{
    // The boxes are touched only on a real change. Setting the same flag twice therefore neither
    // refills a location the user has emptied nor reopens boxes closed for another reason.
    if (m_chkDirect->isChecked() == on)
        return;
    m_chkDirect->setChecked(on);
    QFont f = m_txtLocation->font();
    f.setBold(on);
    m_txtLocation->setFont(f);
    if (on) {
        // A location already there is kept: with "A12" in the box the text stays and just turns
        // bold.
        if (m_txtLocation->text().isEmpty())
            m_txtLocation->setText(QStringLiteral("DIRECT"));
    } else if (m_txtLocation->text() == QLatin1String("DIRECT")) {
        // Switching off removes the location only when it is exactly DIRECT, letter case included,
        // so a place the user entered survives.
        m_txtLocation->clear();
    }
    m_chkReorderMulti->setEnabled(!on);
    m_txtReorderMulti->setReadOnly(on);
    m_cboPONo->setEnabled(!on);
}

// ---------------------------------------------------------------- closing

void StockLineWindow::closeWindow()
{
    // With a registry the window is unloaded through it, so that the registry takes part in the
    // closing; a plain close is for a window that has none.
    if (m_ctx.windows)
        m_ctx.windows->unload(this);
    else
        close();
}

void StockLineWindow::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Placed at its first showing only, so a window hidden and shown again stays where the user
    // has moved it.
    if (!m_placed) {
        m_placed = true;
        WindowRegistry::placeTopLeft(this);
    }
}
