/*
 * Shows one credit note and lets the user change, complete, delete or print it. showCredit loads
 * the note and keeps its number in m_creditNo, which the later actions pass to the credit
 * functions, so it has to run before them. Edits go to the database as they are made: a handler
 * calls a credit function, passes the outcome through changed, and updates what is shown only
 * after success. m_shownTax and m_shownCurrency hold the combo entries to fall back on when a
 * choice is turned down, and m_hasItems decides between the unit grid and the description.
 */
#include "returns/windows/CreditNoteWindow.h"

#include "core/LookupCache.h"
#include "core/TextHelpers.h"
#include "returns/rules/ReturnRecord.h"
#include "returns/windows/CreditListWindow.h"
#include "returns/windows/ReturnWindows.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/Navigator.h"
#include "ui/RowSetModel.h"
#include "ui/UiServices.h"
#include "ui/WindowHelpers.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Handed to the error reporting as the place where a failure happened, together with the name of
// the control that caused it.
const QString kWindow = QStringLiteral("CreditDetailsFrm");

// The currencies the box always offers.
QStringList fixedCurrencies() { return {QStringLiteral("GBP"), QStringLiteral("USD"), QStringLiteral("EUR")}; }

// The grid's columns of a credited unit.
enum ItemColumn { ItemBarcode = 2, ItemUnitPrice = 3, ItemSalesPrice = 4, ItemValue = 6 };

// Turns a stored value into box text. Null gives an empty box, and a date whose time is exactly
// midnight is shown without it, so 00:00:00 leaves just the day while 14:30:00 is written out
// after it.
QString boxText(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd/MM/yyyy"))
                                        : dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    return v.toString().trimmed();
}

// A null amount stays an empty box instead of turning into a zero, so an amount that was not
// stored can be told from a stored 0. showCredit relies on the empty result for the carriage.
QString moneyBox(const QVariant& v)
{
    return v.isValid() && !v.isNull() ? numbox::text(Money::fromVariant(v)) : QString();
}

QLabel* totalLabel(QWidget* parent, const QString& caption)
{
    auto* l = new QLabel(caption, parent);
    l->setAlignment(Qt::AlignCenter);
    // The colours are palette roles, not fixed values, so the caption follows the colours of the
    // desktop.
    l->setStyleSheet(QStringLiteral("QLabel { background: palette(dark); color: palette(highlighted-text); }"));
    return l;
}

}  // namespace

// Builds the parts first and lays them out afterwards. buildPopup has to follow buildItems,
// because it connects to m_grid, which buildItems creates. The sizes are in twips, 1440 to the
// inch: at 96 dots per inch 15 twips make a pixel, so 11805 by 6015 comes to 787 by 401.
CreditNoteWindow::CreditNoteWindow(AppContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setWindowTitle(QStringLiteral("Credit Details"));
    setFixedSize(grid::twipsToPixels(11805), grid::twipsToPixels(6015));

    QWidget* header = buildHeader();
    QWidget* items = buildItems();
    QWidget* totals = buildTotals();
    QWidget* buttons = buildButtons();
    buildPopup();

    // The window keeps its size: the header and the buttons take their own height, the item
    // grid (or the description) and the fault report share what is left beside the totals.
    auto* middle = new QHBoxLayout;
    middle->addWidget(items, 1);
    middle->addWidget(totals, 0, Qt::AlignTop);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    outer->setSpacing(6);
    outer->addWidget(header);
    outer->addLayout(middle, 1);
    outer->addWidget(buttons);
}

// ---------------------------------------------------------------- the window's parts

QWidget* CreditNoteWindow::buildHeader()
{
    auto* box = new QWidget(this);
    auto* g = new QGridLayout(box);
    g->setContentsMargins(0, 0, 0, 0);
    g->setVerticalSpacing(4);
    // One logical column takes two columns of the layout, the caption and then its box: col 2 puts
    // the caption in layout column 4 and the box in 5. The last argument is passed on to namedBox
    // as the box's locked flag.
    auto add = [&](int row, int col, const QString& caption, const char* name, bool locked) {
        QLineEdit* e = namedBox(box, name, locked);
        g->addWidget(new QLabel(caption, box), row, col * 2);
        g->addWidget(e, row, col * 2 + 1);
        return e;
    };
    m_txtCreditNo = add(0, 0, QStringLiteral("Credit No:"), "txtCreditNo", false);
    m_txtRMANo = add(0, 1, QStringLiteral("RMA No:"), "txtRMANo", false);
    m_txtStatus = add(0, 2, QStringLiteral("Status:"), "txtStatus", true);
    m_txtSalesOrderNo = add(1, 0, QStringLiteral("Sales Order No:"), "txtSalesOrderNo", false);
    m_txtCreditDate = add(1, 1, QStringLiteral("Credit Date:"), "txtCreditDate", false);
    m_txtReturnNo = add(1, 2, QStringLiteral("Return No:"), "txtReturnNo", true);
    m_txtReturnDate = add(2, 0, QStringLiteral("Return Date:"), "txtReturnDate", true);
    m_txtEngineer = add(2, 1, QStringLiteral("Engineer:"), "txtEngineer", true);
    m_txtDespatchNo = add(2, 2, QStringLiteral("Despatch No:"), "txtDespatchNo", true);
    m_txtCustomerNo = add(3, 0, QStringLiteral("Customer No:"), "txtCustomerNo", true);
    m_txtCustomerName = add(3, 1, QStringLiteral("Customer:"), "txtCustomerName", true);
    m_txtSalesPerson = add(3, 2, QStringLiteral("Sales Person:"), "txtSalesPerson", false);
    return box;
}

QWidget* CreditNoteWindow::buildItems()
{
    auto* box = new QWidget(this);
    m_grid = namedGrid(box, "ItemsGrd");
    m_grid->keepSelectionBy({QStringLiteral("Barcode_No")});
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setRowHeightTwips(500);
    // The numbers come from ItemColumn and must match the order of the item columns as fillItems
    // names them; a column moved there has to be moved in the enum too, or the wrong cells are
    // treated as money and as the barcode.
    m_grid->rows()->setMoneyColumns({ItemUnitPrice, ItemSalesPrice, ItemValue});
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    m_label12 = new QLabel(QStringLiteral("Description"), box);
    m_label12->setObjectName(QStringLiteral("Label12"));
    m_txtDescrip = namedMemo(box, "txtDescrip");
    m_txtDescrip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Lets eventFilter see the key presses of the description before the box handles them.
    m_txtDescrip->installEventFilter(this);
    m_lblfault = new QLabel(QStringLiteral("Fault Report:"), box);
    m_lblfault->setObjectName(QStringLiteral("lblfault"));
    m_txtFault = namedMemo(box, "txtFault");

    // None of the three asks for more height than the others leave it.
    for (QAbstractScrollArea* area : std::initializer_list<QAbstractScrollArea*>{m_grid, m_txtDescrip, m_txtFault}) {
        area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
        area->setMinimumHeight(grid::twipsToPixels(600));
    }

    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    // fillItems shows either the grid or the description, not both, so the two equal stretches do
    // not compete: whichever is visible is weighted 2 against the fault report's 1.
    v->addWidget(m_grid, 2);
    v->addWidget(m_label12);
    v->addWidget(m_txtDescrip, 2);
    v->addWidget(m_lblfault);
    v->addWidget(m_txtFault, 1);

    connect(m_grid, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) { showFaultOf(i.row()); });
    connect(m_grid, &DataGrid::rowDoubleClicked, this, &CreditNoteWindow::openUnitOf);
    return box;
}

QWidget* CreditNoteWindow::buildTotals()
{
    auto* box = new QWidget(this);
    box->setFixedWidth(grid::twipsToPixels(2400));
    m_txtNet = namedBox(box, "txtNet");
    m_txtCarriage = namedBox(box, "txtCarriage");
    // The carriage starts at zero and not empty, the same state that clearBoxes puts back before a
    // note is shown.
    m_txtCarriage->setText(numbox::text(Money()));
    m_txtTax = namedBox(box, "txtTax");
    m_txtGross = namedBox(box, "txtGross");
    m_cboTax = new QComboBox(box);
    m_cboTax->setObjectName(QStringLiteral("cboTax"));
    m_cboCurrency = new QComboBox(box);
    m_cboCurrency->setObjectName(QStringLiteral("cboCurrency"));
    m_cboCurrency->addItems(fixedCurrencies());
    // Fills the box from the list already held, since the signal connected below tells only of
    // later changes. Without a cache the box stays empty and chosenRate finds no rate.
    fillTaxCombo();
    // The list follows what this and the other workstations change in the settings.
    if (m_ctx.cache)
        connect(m_ctx.cache, &LookupCache::changed, this, [this](LookupCache::List which) {
            if (which == LookupCache::List::TaxCodes)
                fillTaxCombo();
        });

    // Each caption sits on its box; the groups stand a little apart.
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(1);
    // Adds a caption and its boxes to the column. The gap is added only when something is already
    // there, so the first group starts at the very top.
    auto group = [&](const QString& caption, std::initializer_list<QWidget*> boxes) {
        if (v->count() > 0)
            v->addSpacing(4);
        v->addWidget(totalLabel(box, caption));
        for (QWidget* w : boxes)
            v->addWidget(w);
    };
    group(QStringLiteral("Net Total:"), {m_txtNet});
    group(QStringLiteral("Carriage"), {m_txtCarriage});
    group(QStringLiteral("Tax:"), {m_txtTax, m_cboTax});
    group(QStringLiteral("Gross"), {m_txtGross, m_cboCurrency});

    // Enter in the net box takes the net alone: the carriage is left to Recalculate.
    connect(m_txtNet, &QLineEdit::returnPressed, this, &CreditNoteWindow::enterNet);
    // Qt sends activated only for a choice made by the user. Setting the index in code, as
    // showCredit and the handlers' own fallback do, therefore writes nothing to the database.
    connect(m_cboCurrency, &QComboBox::activated, this, &CreditNoteWindow::chooseCurrency);
    connect(m_cboTax, &QComboBox::activated, this, &CreditNoteWindow::chooseTaxCode);
    return box;
}

QWidget* CreditNoteWindow::buildButtons()
{
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    // The slot is a pointer to a member function without parameters, so one helper can create,
    // place and connect the buttons in the order they are to appear.
    auto button = [&](const char* name, const QString& caption, void (CreditNoteWindow::*slot)()) {
        QPushButton* b = namedButton(bar, name, caption, 73);
        row->addWidget(b);
        connect(b, &QPushButton::clicked, this, slot);
    };
    button("cbtClose", QStringLiteral("Close"), &CreditNoteWindow::closeWindow);
    button("cbtPrint", QStringLiteral("Print"), &CreditNoteWindow::print);
    button("cbtComplete", QStringLiteral("Complete"), &CreditNoteWindow::complete);
    button("cbtDelete", QStringLiteral("Delete"), &CreditNoteWindow::deleteNote);
    // The stretch takes up the free width, keeping Recalculate at the right edge, apart from the
    // four buttons on the left.
    row->addStretch(1);
    button("cbtRecalculate", QStringLiteral("Recalculate"), &CreditNoteWindow::recalculate);
    return bar;
}

// The popup of the item grid, over the row pressed.
void CreditNoteWindow::buildPopup()
{
    m_popup = new QMenu(QStringLiteral("mnuCreditsPop"), this);
    m_popup->setObjectName(QStringLiteral("mnuCreditsPop"));
    QAction* toStock = m_popup->addAction(QStringLiteral("Return to Stock"));
    toStock->setObjectName(QStringLiteral("mnuReturnStock"));
    QAction* asFaulty = m_popup->addAction(QStringLiteral("Return as Faulty"));
    asFaulty->setObjectName(QStringLiteral("mnuFaultyStock"));
    // Both entries run the same method; the flag says whether the user asked for the unit to go
    // back as faulty.
    connect(toStock, &QAction::triggered, this, [this] { returnSelectedItem(false); });
    connect(asFaulty, &QAction::triggered, this, [this] { returnSelectedItem(true); });
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The position is given in the coordinates of the grid's viewport, which is also what
        // indexAt expects and why the menu is placed through viewport(). A press below the last
        // row gives an invalid index and opens no menu.
        const QModelIndex i = m_grid->indexAt(at);
        if (!i.isValid())
            return;
        // returnSelectedItem works on the current row and is not told where the press was, so the
        // row has to be selected before the menu opens. Otherwise the action would go to the unit
        // selected earlier.
        m_grid->selectRowIndex(i.row());
        m_popup->popup(m_grid->viewport()->mapToGlobal(at));
    });
}

// The description is saved as Enter is pressed; the new line then goes to the end of the box.
bool CreditNoteWindow::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_txtDescrip && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The filter runs before the box handles the key, so the text saved does not yet hold
            // the line break of this Enter.
            saveDescription();
            m_txtDescrip->moveCursor(QTextCursor::End);
        }
    }
    // The base class returns false, which lets the key go on to the box. Returning true for Enter
    // would swallow the new line.
    return QWidget::eventFilter(watched, e);
}

// ---------------------------------------------------------------- opening

void CreditNoteWindow::clearBoxes()
{
    // Searches the whole tree below the window, so the boxes of the header and of the totals are
    // emptied alike, and one added later needs no line here. The carriage is emptied too, hence
    // the zero set straight after.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        e->clear();
    m_txtCarriage->setText(numbox::text(Money()));
    m_txtDescrip->clear();
    m_txtFault->clear();
    m_grid->rows()->clear();
}

// Loads a note and fills the window with it; false means that nothing was shown. The load comes
// before anything is cleared, so after a failure or an unknown number the boxes and m_creditNo
// still belong to the note shown before.
bool CreditNoteWindow::showCredit(qint64 creditNo)
{
    ui::BusyCursor busy;
    auto loaded = credit::loadCreditNote(*m_ctx.db, creditNo);
    if (!loaded) {
        reportError(QStringLiteral("creditsFrm"), QStringLiteral("creditsListGrd"), loaded.error(), this);
        return false;
    }
    if (!loaded->has_value()) {
        ui::message(this, QStringLiteral("Record does not exist!"), ui::Buttons::Ok, ui::Icon::Critical,
                    QStringLiteral("Invalid Request"));
        // A number that no longer exists also closes the credit list, if it is open.
        if (auto* list = m_ctx.windows ? m_ctx.windows->find(kCreditListName) : nullptr)
            m_ctx.windows->unload(list);
        return false;
    }
    const credit::CreditNote& n = **loaded;
    // Only the credit list, whose right is Credits, opens a note here.
    if (m_ctx.windows)
        m_ctx.windows->carryRight(this, Right::Credits);
    // Clearing comes first because some boxes are filled only if the note has a value: a note
    // without carriage would otherwise keep the carriage of the one before.
    clearBoxes();
    m_lblfault->hide();
    m_txtFault->hide();
    m_creditNo = n.creditNo;
    m_txtCreditNo->setText(QString::number(n.creditNo));
    m_txtCreditDate->setText(boxText(n.creditDate));
    m_txtCustomerNo->setText(boxText(n.customerNo));
    m_txtCustomerName->setText(n.customerName);
    m_txtDespatchNo->setText(boxText(n.despatchNo));
    m_txtStatus->setText(n.status);
    m_txtReturnNo->setText(QString::number(n.returnNo));
    m_txtRMANo->setText(boxText(n.rmaNo));
    m_txtDescrip->setPlainText(n.description);
    m_txtSalesOrderNo->setText(boxText(n.salesOrderNo));
    m_txtSalesPerson->setText(boxText(n.salesPerson));
    m_txtEngineer->setText(boxText(n.engineer));
    m_txtReturnDate->setText(boxText(n.returnDate));
    m_txtNet->setText(moneyBox(n.net));
    // A note with no stored carriage keeps the zero that clearBoxes has just set.
    if (!moneyBox(n.carriage).isEmpty())
        m_txtCarriage->setText(moneyBox(n.carriage));
    m_txtTax->setText(moneyBox(n.tax));
    m_txtGross->setText(moneyBox(n.gross));

    // The note's own tax code and currency are shown; only the user's choice writes them. A code
    // this workstation's list lacks (added elsewhere a moment ago) has the list read first; one
    // it lacks still leaves the box empty, never on another code.
    m_noteTaxCode = boxText(n.taxCode).trimmed();
    if (m_ctx.cache && !m_noteTaxCode.isEmpty())
        m_ctx.cache->taxCodeListed(m_noteTaxCode);
    {
        QSignalBlocker blockTax(m_cboTax), blockCurrency(m_cboCurrency);
        // A note without a tax code gets the first entry. A code that is not found gives -1, which
        // empties the box and later makes taxCodeListed speak up.
        const int tax = m_noteTaxCode.isEmpty() ? 0 : m_cboTax->findData(m_noteTaxCode);
        m_cboTax->setCurrentIndex(m_cboTax->count() > 0 ? tax : -1);
        // The currency the note is printed in: its own, else its order's; one the fixed list
        // lacks is offered beside it for this note.
        const QString own = boxText(n.currency).trimmed();
        const QString shown = own.isEmpty() ? n.orderCurrency : own;
        // Refilled from the fixed list so that a currency added for an earlier note does not
        // linger.
        m_cboCurrency->clear();
        m_cboCurrency->addItems(fixedCurrencies());
        // The match ignores case, so "gbp" finds GBP at 0, and no currency at all also gives 0.
        // One outside the list, such as CAD, gives -1 and is added at the end, at index 3.
        int currency = shown.isEmpty() ? 0 : m_cboCurrency->findText(shown, Qt::MatchFixedString);
        if (currency < 0) {
            m_cboCurrency->addItem(shown);
            currency = m_cboCurrency->count() - 1;
        }
        m_cboCurrency->setCurrentIndex(currency);
    }
    // Taken once both boxes are settled: these are the entries chooseTaxCode and chooseCurrency
    // return to when a change does not go through.
    m_shownTax = m_cboTax->currentIndex();
    m_shownCurrency = m_cboCurrency->currentIndex();
    fillItems(n.items);
    // Called here only for its message, which comes last so that the user sees it over a note
    // already filled in. The note stays open whatever the answer.
    taxCodeListed();
    return true;
}

// Refills the tax box while keeping the code it shows. The text of an entry is the rate and its
// data is the trimmed code, so the choice is found again by code, not by position or rate. If the
// box shows nothing, the note's own code is tried, so a code that has just been added becomes
// selected. With neither, the first entry that Qt selects in a newly filled box stays.
void CreditNoteWindow::fillTaxCombo()
{
    if (!m_ctx.cache)
        return;
    QSignalBlocker block(m_cboTax);
    const bool showing = m_cboTax->currentIndex() >= 0;
    const QString shown = showing ? m_cboTax->currentData().toString() : m_noteTaxCode;
    m_cboTax->clear();
    for (const auto& row : m_ctx.cache->taxCodeList)
        m_cboTax->addItem(numbox::fromStored(text::str(row[1])), text::str(row[0]).trimmed());
    // A code that has left the list gives -1 and an empty box, rather than silently moving to
    // another code.
    if (showing || !shown.isEmpty())
        m_cboTax->setCurrentIndex(m_cboTax->findData(shown));
    // Positions may shift when the list changes: a code at 2 moves to 3 if one is added before it.
    // The remembered index must be taken again, or the fallback would land on the wrong code.
    m_shownTax = m_cboTax->currentIndex();
}

// False, after a message, when the box is empty although the note has a tax code. A note without a
// code passes. recalculate and enterNet stop here before they look for a rate, so that the user is
// told which code is unknown.
bool CreditNoteWindow::taxCodeListed()
{
    if (m_cboTax->currentIndex() >= 0 || m_noteTaxCode.isEmpty())
        return true;
    ui::message(this, LookupCache::unknownTaxCodeMessage(m_noteTaxCode), ui::Buttons::Ok, ui::Icon::Exclamation,
                QStringLiteral("VAT error"));
    return false;
}

// A note with item lines shows them; a miscellaneous note shows its description in their place.
void CreditNoteWindow::fillItems(const RowSet& items)
{
    // Kept for later as well: sizeColumns and returnSelectedItem do nothing without item lines,
    // and print passes it on.
    m_hasItems = !items.isEmpty();
    if (m_hasItems) {
        m_grid->rows()->setRows(items);
        // The item lines' columns are spelt in lower case in their table.
        m_grid->rows()->setHeaders({QStringLiteral("Manufacturer"), QStringLiteral("Model_Name"),
                                    QStringLiteral("Barcode_No"), QStringLiteral("Unit_Price"),
                                    QStringLiteral("Sales_Price"), QStringLiteral("Quantity"), QStringLiteral("Value")});
    } else
        m_grid->rows()->clear();
    m_grid->setVisible(m_hasItems);
    m_label12->setVisible(!m_hasItems);
    m_txtDescrip->setVisible(!m_hasItems);
    sizeColumns();
}

// The columns share the grid's width equally.
void CreditNoteWindow::sizeColumns()
{
    // A hidden window does not have its final width yet, so the work is left to showEvent, which
    // calls this again.
    if (!m_hasItems || !isVisible())
        return;
    // fillItems may just have shown or hidden the grid. Activating the layout applies that at
    // once, so the columns are measured against the present width and not the earlier one.
    layout()->activate();
    m_grid->sizeColumns(0, 0, 0, 0, 0);
}

// Catches up on the sizing that fillItems skipped if the note was loaded before the window was
// visible.
void CreditNoteWindow::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    sizeColumns();
}

// ---------------------------------------------------------------- changes of a Pending note

bool CreditNoteWindow::changed(const Result<credit::Change>& r, const char* procedure)
{
    // Reduces the outcome of a change to one answer: true only if it was made. In the other cases
    // the user has already been told, so callers need only put their boxes back. Handlers whose
    // result carries totals deal with its error themselves and pass in just the outcome.
    if (!r) {
        reportRefusalOrError(kWindow, QLatin1String(procedure), r.error(), this);
        return false;
    }
    switch (*r) {
    case credit::Change::Done: return true;
    case credit::Change::NotPending: ui::message(this, credit::notPendingMessage()); return false;
    case credit::Change::Gone: ui::message(this, credit::completionMessage(credit::Completion::NotFound)); return false;
    }
    return false;
}

// A refusal is reported but the typed text stays in the box, so it can then differ from what is
// stored.
void CreditNoteWindow::saveDescription()
{
    changed(credit::setDescription(*m_ctx.db, m_ctx.session, m_creditNo, m_txtDescrip->toPlainText()), "txtDescrip");
}

// The box has already moved to the new entry when this runs. Only a stored change becomes the new
// fallback; otherwise the box returns to the last entry that held.
void CreditNoteWindow::chooseCurrency()
{
    ui::BusyCursor busy;
    if (changed(credit::setCurrency(*m_ctx.db, m_ctx.session, m_creditNo, m_cboCurrency->currentText()), "cboCurrency"))
        m_shownCurrency = m_cboCurrency->currentIndex();
    else
        m_cboCurrency->setCurrentIndex(m_shownCurrency);
}

// Stores the chosen code and, like chooseCurrency, goes back to the former entry if that fails.
// The totals in the boxes are left as they are until Recalculate or Enter in the net box.
void CreditNoteWindow::chooseTaxCode()
{
    const int i = m_cboTax->currentIndex();
    if (i < 0)
        return;
    ui::BusyCursor busy;
    const QString code = m_cboTax->itemData(i).toString();
    if (changed(credit::setTaxCode(*m_ctx.db, m_ctx.session, m_creditNo, code), "cboTax"))
        m_shownTax = i;
    else
        m_cboTax->setCurrentIndex(m_shownTax);
}

// Looks up the rate of the selected code. It is read from the cached list and not from the entry's
// text, which is formatted for display, and it is parsed with the C locale, where the decimal sign
// is a point: "17.5" reads the same on any workstation. The codes are compared trimmed, but the
// caller receives the code as it stands in the list. No cache, no selection or a code not listed
// gives no rate.
MaybeMoney CreditNoteWindow::chosenRate(QString* code) const
{
    const int i = m_cboTax->currentIndex();
    if (!m_ctx.cache || i < 0)
        return std::nullopt;
    const QString chosen = m_cboTax->itemData(i).toString();
    for (const auto& row : m_ctx.cache->taxCodeList)
        if (text::str(row[0]).trimmed() == chosen) {
            if (code)
                *code = text::str(row[0]);
            return Money::parse(text::str(row[1]), QLocale::c());
        }
    return std::nullopt;
}

// Works out the note's totals from the net and carriage typed and the selected tax code. The
// checks run before the database is touched, and the first to fail ends the run with its message.
// An empty carriage counts as zero and is written into the box.
void CreditNoteWindow::recalculate()
{
    if (m_txtCarriage->text().trimmed().isEmpty())
        m_txtCarriage->setText(numbox::text(Money()));
    auto refuse = [this](const QString& text, const QString& title, QWidget* focus, ui::Icon icon = ui::Icon::None) {
        ui::message(this, text, ui::Buttons::Ok, icon, title);
        if (focus)
            focus->setFocus();
    };
    switch (credit::checkNet(m_txtNet->text())) {
    case credit::NetCheck::Nothing: return;
    case credit::NetCheck::NotNumeric:
        return refuse(QStringLiteral("Net amount is not numeric"), QStringLiteral("Net Amount"), m_txtNet,
                      ui::Icon::Critical);
    case credit::NetCheck::TooLong:
        return refuse(QStringLiteral("Net is too large"), QStringLiteral("Net Amount"), m_txtNet, ui::Icon::Critical);
    case credit::NetCheck::Ok: break;
    }
    // checkNet has passed the text, but the conversion to an amount can still fail, so its result
    // is tested separately.
    const MaybeMoney net = numbox::read(m_txtNet->text());
    if (!net)
        return refuse(QStringLiteral("Net amount is too large"), QStringLiteral("Net amount too high"), m_txtNet);
    const MaybeMoney carriage = numbox::read(m_txtCarriage->text());
    if (!carriage)
        return refuse(QStringLiteral("Carriage amount is too large"), QStringLiteral("Carriage amount too high"),
                      m_txtCarriage);
    if (!taxCodeListed())
        return;
    QString code;
    const MaybeMoney rate = chosenRate(&code);
    if (!rate)
        return refuse(QStringLiteral("VAT rate calulation error"), QStringLiteral("VAT error"), nullptr);

    ui::BusyCursor busy;
    auto r = credit::recalculate(*m_ctx.db, m_ctx.session, m_creditNo, *net, *carriage, code, *rate);
    // A refusal carries its own text and is shown as it is. Error number 6 is told apart as a
    // failed tax calculation and leads to the tax box; any other gets the general message.
    if (!r) {
        if (r.error().kind == DbError::Kind::Refused)
            return refuse(r.error().description, QString(), nullptr, ui::Icon::Exclamation);
        if (r.error().number == 6)
            return refuse(QStringLiteral("Tax calulation error"), QStringLiteral("Tax error"), m_txtTax);
        return refuse(QStringLiteral("Error reclaulating"), QStringLiteral("ERROR"), nullptr, ui::Icon::Critical);
    }
    if (!changed(r->outcome, "cbtRecalculate"))
        return;
    // The boxes take the totals that come back, not the text typed, so they show the figures as
    // calculated.
    m_txtNet->setText(numbox::text(r->totals.net));
    m_txtCarriage->setText(numbox::text(r->totals.carriage));
    m_txtTax->setText(numbox::text(r->totals.tax));
    m_txtGross->setText(numbox::text(r->totals.gross));
}

// Handles Enter in the net box. It differs from recalculate in two ways: the carriage is neither
// read nor passed on, and an empty net does not end it but goes on as a missing amount.
void CreditNoteWindow::enterNet()
{
    auto refuse = [this](const QString& text, const QString& title, ui::Icon icon = ui::Icon::None) {
        ui::message(this, text, ui::Buttons::Ok, icon, title);
        m_txtNet->setFocus();
    };
    // Stays without a value when checkNet finds nothing to check, which lets credit::enterNet tell
    // an empty box from a typed zero.
    std::optional<Money> typed;
    switch (credit::checkNet(m_txtNet->text())) {
    case credit::NetCheck::Nothing: break;
    case credit::NetCheck::NotNumeric:
        return refuse(QStringLiteral("Net amount is not numeric"), QStringLiteral("Net Amount"), ui::Icon::Critical);
    case credit::NetCheck::TooLong:
        return refuse(QStringLiteral("Net is too large"), QStringLiteral("Net Amount"), ui::Icon::Critical);
    case credit::NetCheck::Ok:
        typed = Money::parse(m_txtNet->text());
        if (!typed)
            return refuse(QStringLiteral("Net amount is too large"), QStringLiteral("Net amount too high"));
        break;
    }
    if (!taxCodeListed())
        return;
    const MaybeMoney rate = chosenRate();
    if (!rate) {
        ui::message(this, QStringLiteral("VAT rate calulation error"), ui::Buttons::Ok, ui::Icon::None,
                    QStringLiteral("VAT error"));
        return;
    }

    ui::BusyCursor busy;
    auto r = credit::enterNet(*m_ctx.db, m_ctx.session, m_creditNo, typed, *rate);
    if (!r) {
        // Has to be tested before the general report, since here number 6 is shown as a net that
        // is too large and returns the focus to the box.
        if (r.error().number == 6)
            return refuse(QStringLiteral("Net amount is too large"), QStringLiteral("Net amount too high"));
        reportRefusalOrError(kWindow, QStringLiteral("txtNet"), r.error(), this);
        return;
    }
    // The outcome can be good and still bring no totals; the boxes then keep their text.
    if (!changed(r->outcome, "txtNet") || !r->totals)
        return;
    const QLocale locale;
    m_txtNet->setText(r->totals->net.toString2(locale));
    m_txtTax->setText(r->totals->tax.toString2(locale));
    m_txtGross->setText(r->totals->gross.toString2(locale));
}

// Asks first, and any answer but Yes leaves the note alone. After a deletion the list is turned to
// its first tab and the window closes.
void CreditNoteWindow::deleteNote()
{
    if (ui::message(this,
                    QStringLiteral("Are you sure you wish to delete this credit note?\r\nThis action cannot be reversed"),
                    ui::Buttons::YesNo, ui::Icon::None, QStringLiteral("Confirm Delete")) != ui::Answer::Yes)
        return;
    auto r = credit::deleteCreditNote(*m_ctx.db, m_ctx.session, m_creditNo);
    if (!r) {
        reportRefusalOrError(kWindow, QStringLiteral("cbtDelete"), r.error(), this);
        return;
    }
    // Only a note that is not pending keeps the window open. Gone is treated like Done: the note
    // no longer exists, which is what the user wanted.
    if (*r == credit::Change::NotPending) {
        ui::message(this, credit::notPendingMessage());
        return;
    }
    showListTab(0);
    closeWindow();
}

// Completes the note and then turns the list to its second tab. Any result but Completed is
// explained with its own message and leaves the window open. closeWindow comes last, so nothing of
// the window is used after it.
void CreditNoteWindow::complete()
{
    ui::BusyCursor busy;
    auto r = credit::completeCreditNote(*m_ctx.db, m_ctx.session, m_creditNo);
    if (!r) {
        if (r.error().kind == DbError::Kind::Refused)
            ui::message(this, r.error().description);
        else
            reportError(kWindow, QStringLiteral("cbtComplete"), r.error(), this);
        return;
    }
    if (*r != credit::Completion::Completed) {
        ui::message(this, credit::completionMessage(*r));
        return;
    }
    ui::message(this, credit::completionMessage(*r), ui::Buttons::Ok, ui::Icon::Information,
                QStringLiteral("Credit Note"));
    showListTab(1);
    closeWindow();
}

// m_hasItems goes along because notes with and without item lines have different printed reports.
void CreditNoteWindow::print() { m_ctx.navigator->printCreditNote(this, m_creditNo, m_hasItems); }

// ---------------------------------------------------------------- the credited units

void CreditNoteWindow::returnSelectedItem(bool asFaulty)
{
    // The popup has selected the pressed row by now. Without item lines the grid is hidden and
    // there is no unit to return.
    const int row = m_grid->currentRowIndex();
    if (!m_hasItems || row < 0)
        return;
    const QString barcode = m_grid->rows()->value(row, ItemBarcode).toString().trimmed();
    ui::BusyCursor busy;
    auto r = credit::returnCreditItem(*m_ctx.db, m_ctx.session, m_creditNo, barcode, asFaulty);
    if (!r) {
        reportRefusalOrError(QStringLiteral("MainMenuFrm"),
                             asFaulty ? QStringLiteral("mnuFaultyStock") : QStringLiteral("mnuReturnStock"),
                    r.error(), this);
        return;
    }
    // Any other outcome means the unit was not put back; the message is built from the result, the
    // barcode and the way of returning that was asked for.
    if (r->outcome != credit::StockAction::Done) {
        ui::message(this, credit::stockActionMessage(*r, barcode, asFaulty));
        return;
    }
    // Return to Stock of a unit whose condition is FAULTY counts it as faulty: the user is told.
    ui::services().setStatusText(asFaulty    ? QStringLiteral("%1 returned to stock as faulty").arg(barcode)
                                 : r->faulty ? QStringLiteral("%1 returned to stock as faulty: its condition is FAULTY")
                                                   .arg(barcode)
                                             : QStringLiteral("%1 returned to stock").arg(barcode));
    // The credit's item lines stay listed, so its other units can be put back too.
    if (auto again = credit::loadCreditNote(*m_ctx.db, m_creditNo); again && again->has_value()) {
        // Only the item lines are renewed, so amounts typed but not yet recalculated survive.
        // Refilling replaces the rows, hence the row is selected again. If the reload fails, the
        // old lines simply stay, as the return itself has already been done.
        fillItems((*again)->items);
        m_grid->selectRowIndex(row);
    }
}

// Looks up the fault report by the unit's barcode. A failed query goes to the error box, while a
// barcode that is not found is an ordinary result with its own message; in both cases the text of
// the fault box is left unchanged.
void CreditNoteWindow::showFaultOf(int row)
{
    if (row < 0 || row >= m_grid->rows()->rowCount())
        return;
    auto fault = returns::faultReportOf(*m_ctx.db, m_grid->rows()->value(row, ItemBarcode).toString());
    if (!fault) {
        reportError(kWindow, QStringLiteral("ItemsGrd"), fault.error(), this);
        return;
    }
    if (fault->has_value())
        m_txtFault->setPlainText(**fault);
    else
        ui::message(this, QStringLiteral("Item was not found in the entire database!"));
}

// The unit card of a credited unit back in stock; a unit still sold opens nothing.
void CreditNoteWindow::openUnitOf(int row)
{
    if (row < 0 || row >= m_grid->rows()->rowCount())
        return;
    const QString barcode = m_grid->rows()->value(row, ItemBarcode).toString();
    if (auto s = m_ctx.navigator->openCreditedUnitCard(barcode); !s)
        reportError(kWindow, QStringLiteral("ItemsGrd"), s.error(), this);
}

// ---------------------------------------------------------------- leaving

void CreditNoteWindow::showListTab(int index)
{
    // Does nothing when the list is not open, so deleteNote and complete can call it without
    // checking.
    if (auto* list = m_ctx.windows ? m_ctx.windows->find<CreditListWindow>(kCreditListName) : nullptr)
        list->selectTab(index);
}

// With a window registry the window is closed through it, otherwise by Qt's own close.
void CreditNoteWindow::closeWindow() { m_ctx.windows ? m_ctx.windows->unload(this) : close(); }
