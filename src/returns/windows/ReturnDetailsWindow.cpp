/*
 * Builds the return record window and brings a return from the database into its boxes.
 * SetNewReturn() creates a return and showReturn() loads one; both begin with clearBoxes(), set
 * m_currentReturnNum, and finish by filling the unit grid through RefreshLists(). A number of 0
 * means that no return is shown, and the actions and the notice handler rely on that.
 * applyStatus() alone decides which writing buttons are visible and enabled. Clicks in the grid go
 * by the barcode of the row, which is looked up in the database again.
 */
#include "returns/windows/ReturnDetailsWindow.h"

#include "core/LookupCache.h"
#include "core/TextHelpers.h"
#include "returns/rules/ReturnRecord.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/GridHelpers.h"
#include "ui/KeptNamesBox.h"
#include "ui/KeptWait.h"
#include "ui/Navigator.h"
#include "ui/RowSetModel.h"
#include "ui/UiServices.h"
#include "ui/WindowHelpers.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

const QString kModule = QStringLiteral("ReturnDetailsFrm");

QLabel* caption(QWidget* parent, const QString& text) { return new QLabel(text, parent); }

}  // namespace

ReturnDetailsWindow::ReturnDetailsWindow(AppContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setWindowTitle(QStringLiteral("Returns Record"));
    setFixedSize(grid::twipsToPixels(11775), grid::twipsToPixels(6585));
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(8.25);
    setFont(f);

    QWidget* header = buildHeader();
    QWidget* memos = buildMemos();
    m_itemsGrd = namedGrid(this, "ItemsGrd");
    m_itemsGrd->keepSelectionBy({QStringLiteral("Barcode_No")});
    QWidget* buttons = buildButtons();

    auto* left = new QVBoxLayout;
    left->addWidget(header);
    left->addWidget(memos);
    left->addWidget(m_itemsGrd, 1);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(8, 6, 8, 8);
    outer->addLayout(left, 1);
    outer->addWidget(buttons);

    connect(m_itemsGrd, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) { unitClicked(i.row()); });
    // A double click delivers a single click first, so unitClicked() has already run, and read the
    // fault report, before the unit is opened.
    connect(m_itemsGrd, &DataGrid::rowDoubleClicked, this, &ReturnDetailsWindow::unitDoubleClicked);

    m_itemsGrd->setRowHeightTwips(500);
    // Has to follow the build calls above: both functions touch boxes, grid and buttons that do
    // not exist before them.
    clearBoxes();
    applyStatus(false);

    // The return shown, changed by another window (a returned unit's outcome, its units sent back
    // on a despatch): its units are listed again, the sort forgotten as every listing forgets it.
    // The header boxes keep what they show, typing not yet saved included.
    connect(&m_ctx.db->notices(), &ChangeNotices::documentsChanged, this,
            [this](ChangeNotices::Document kind, const QList<qint64>& numbers) {
                // Changes made by this window are left out because the action itself brings the
                // display up to date, as scanClicked() does. The test for a number above 0 keeps
                // an empty window from listing anything.
                if (kind == ChangeNotices::Document::Return && m_ctx.db->notices().author() != this
                    && m_currentReturnNum > 0 && numbers.contains(m_currentReturnNum))
                    RefreshLists();
            });
}

QWidget* ReturnDetailsWindow::buildHeader()
{
    auto* part = new QWidget(this);
    m_txtRMA = namedBox(part, "txtRMA");
    m_cbtUpdate = namedButton(part, "cbtUpdate", QStringLiteral("Set"));
    m_cbtUpdate->setMaximumWidth(grid::twipsToPixels(735));
    m_txtReturnDate = namedBox(part, "txtReturnDate", true);
    m_txtSalesPerson = namedBox(part, "txtSalesPerson", true);
    m_txtEngineer = namedBox(part, "txtEngineer", true);
    m_txtCustomerNo = namedBox(part, "txtCustomerNo", true);
    m_txtInvoiceNo = namedBox(part, "txtInvoiceNo", true);
    m_txtCustomer = namedBox(part, "txtCustomer", true);
    m_cboCust = new QComboBox(part);
    m_cboCust->setObjectName(QStringLiteral("cboCust"));
    m_txtReturnNo = namedBox(part, "txtReturnNo", true);
    // Filled with the return's number but kept out of sight; the code works from
    // m_currentReturnNum, not from this box.
    m_txtReturnNo->hide();

    auto* rma = new QHBoxLayout;
    rma->addWidget(m_txtRMA, 1);
    rma->addWidget(m_cbtUpdate);
    // The name box and the customer list share one place: showCustomerName() shows the box and
    // hides the list, offerCustomers() shows the list, and clearBoxes() hides both.
    auto* customer = new QHBoxLayout;
    customer->addWidget(m_txtCustomer);
    customer->addWidget(m_cboCust);

    auto* g = new QGridLayout(part);
    g->setContentsMargins(0, 0, 0, 0);
    g->setVerticalSpacing(2);
    g->addWidget(caption(part, QStringLiteral("RMA No:")), 0, 0);
    g->addLayout(rma, 1, 0);
    g->addWidget(caption(part, QStringLiteral("Return Date:")), 2, 0);
    g->addWidget(m_txtReturnDate, 3, 0);
    g->addWidget(caption(part, QStringLiteral("Sales Person:")), 0, 1);
    g->addWidget(m_txtSalesPerson, 1, 1);
    g->addWidget(caption(part, QStringLiteral("Engineer:")), 2, 1);
    g->addWidget(m_txtEngineer, 3, 1);
    g->addWidget(caption(part, QStringLiteral("Customer No:")), 0, 2);
    g->addWidget(m_txtCustomerNo, 1, 2);
    g->addWidget(caption(part, QStringLiteral("Invoice No:")), 2, 2);
    g->addWidget(m_txtInvoiceNo, 3, 2);
    g->addWidget(caption(part, QStringLiteral("Customer:")), 0, 3);
    g->addLayout(customer, 1, 3);
    g->setColumnStretch(3, 2);
    for (int c = 0; c < 3; ++c)
        g->setColumnStretch(c, 1);

    connect(m_cbtUpdate, &QPushButton::clicked, this, &ReturnDetailsWindow::setRmaClicked);
    // activated is sent only for a choice made by the user, so setting the index in code does not
    // reach customerChosen().
    connect(m_cboCust, qOverload<int>(&QComboBox::activated), this, &ReturnDetailsWindow::customerChosen);
    // A line edit has no signal for a double click, so eventFilter() catches it and starts
    // correctDate().
    m_txtReturnDate->installEventFilter(this);
    return part;
}

QWidget* ReturnDetailsWindow::buildMemos()
{
    auto* part = new QWidget(this);
    m_txtRetAddress = namedMemo(part, "txtRetAddress");
    m_txtRetAddress->setToolTip(QStringLiteral("Please input your return address here."));
    m_txtFault = namedMemo(part, "txtFault");
    m_txtNotes = namedMemo(part, "txtNotes");
    // Lets eventFilter() see the focus arrive and take the placeholder text away.
    m_txtNotes->installEventFilter(this);
    // The three share the width beside the buttons equally, whatever each would like.
    for (QPlainTextEdit* memo : {m_txtRetAddress, m_txtFault, m_txtNotes})
        memo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    auto* g = new QGridLayout(part);
    g->setContentsMargins(0, 0, 0, 0);
    g->setVerticalSpacing(2);
    g->addWidget(caption(part, QStringLiteral("Return Address:")), 0, 0);
    g->addWidget(m_txtRetAddress, 1, 0);
    g->addWidget(caption(part, QStringLiteral("Engineer Report:")), 0, 1);
    g->addWidget(m_txtFault, 1, 1);
    g->addWidget(caption(part, QStringLiteral("Notes:")), 0, 2);
    g->addWidget(m_txtNotes, 1, 2);
    g->setColumnStretch(0, 1);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(2, 1);
    part->setFixedHeight(grid::twipsToPixels(1500));
    return part;
}

QWidget* ReturnDetailsWindow::buildButtons()
{
    auto* part = new QWidget(this);
    const int width = grid::twipsToPixels(1215);
    m_cbtClose = namedButton(part, "cbtClose", QStringLiteral("Close"), width);
    m_cbtSave = namedButton(part, "cbtSave", QStringLiteral("Save"), width);
    m_cbtSave->setDefault(true);
    m_cbtScan = namedButton(part, "cbtScan", QStringLiteral("Scan Barcode"), width);
    m_cbtCredit = namedButton(part, "cbtCredit", QStringLiteral("Credit"), width);
    m_cbtComplete = namedButton(part, "cbtComplete", QStringLiteral("Complete"), width);
    m_cmdPrint = namedButton(part, "cmdPrint", QStringLiteral("Print"), width);
    auto* v = new QVBoxLayout(part);
    v->setContentsMargins(0, 0, 0, 0);
    for (QPushButton* b : {m_cbtClose, m_cbtSave, m_cbtScan, m_cbtCredit, m_cbtComplete, m_cmdPrint})
        v->addWidget(b);
    v->addStretch(1);

    connect(m_cbtClose, &QPushButton::clicked, this, &ReturnDetailsWindow::closeClicked);
    connect(m_cbtSave, &QPushButton::clicked, this, &ReturnDetailsWindow::saveClicked);
    connect(m_cbtScan, &QPushButton::clicked, this, &ReturnDetailsWindow::scanClicked);
    connect(m_cbtCredit, &QPushButton::clicked, this, &ReturnDetailsWindow::creditClicked);
    connect(m_cbtComplete, &QPushButton::clicked, this, &ReturnDetailsWindow::completeClicked);
    connect(m_cmdPrint, &QPushButton::clicked, this, &ReturnDetailsWindow::printClicked);
    return part;
}

// ---------------------------------------------------------------- opening

void ReturnDetailsWindow::clearBoxes()
{
    // Reset before anything is loaded, so a load that fails leaves 0 behind instead of the
    // previous return's number. saveClicked() and correctDate() then do nothing.
    m_currentReturnNum = 0;
    m_returnSONum.reset();
    for (QLineEdit* box : {m_txtRMA, m_txtReturnDate, m_txtSalesPerson, m_txtEngineer, m_txtCustomerNo, m_txtInvoiceNo,
                           m_txtCustomer, m_txtReturnNo}) {
        // Emptying the boxes is not typing, so their signals are held back one box at a time.
        QSignalBlocker block(box);
        box->clear();
    }
    for (QPlainTextEdit* memo : {m_txtRetAddress, m_txtFault, m_txtNotes}) {
        QSignalBlocker block(memo);
        memo->clear();
    }
    m_cboCust->setCurrentIndex(-1);
    m_txtCustomer->hide();
    m_cboCust->hide();
    // Takes the previous return's units away at once, so they do not stand beside the boxes of
    // another return if the load fails.
    m_itemsGrd->rows()->clear();
}

// The customers offered for a return without one: the kept customers' names, current as the
// notices keep them, so that a customer another workstation added is among them.
void ReturnDetailsWindow::offerCustomers()
{
    {
        // Leaves the list without a choice even while the contacts are still on their way; the
        // filling below may run later.
        QSignalBlocker block(m_cboCust);
        m_cboCust->setCurrentIndex(-1);
    }
    m_cboCust->show();
    if (m_ctx.cache)
        ui::whenContactsIn(*m_ctx.cache, m_cboCust, [this] {
            ui::showKeptNames(m_cboCust, *m_ctx.cache, KeptContacts::Kind::Customer);
            // Filling an empty combo can make its first entry the current one. The index is set
            // back to -1 so that no customer looks chosen before the user picks one.
            QSignalBlocker block(m_cboCust);
            m_cboCust->setCurrentIndex(-1);
        });
}

void ReturnDetailsWindow::customerChosen(int index)
{
    // Each entry carries its customer's number: of two customers of one name, the one chosen.
    const QString chosen = m_cboCust->itemData(index, KeptNamesModel::NumberRole).toString().trimmed();
    // An entry without a number leaves the box as it was. The choice only changes the box here; it
    // reaches the database when saveClicked() sends the header.
    if (!chosen.isEmpty())
        m_txtCustomerNo->setText(chosen);
}

void ReturnDetailsWindow::showCustomerName(const QString& accountNo)
{
    // The number is trimmed before the lookup. With no cache, a blank number or an unknown
    // customer the function returns early and leaves both name box and list as they were.
    const QString wanted = accountNo.trimmed();
    if (!m_ctx.cache || wanted.isEmpty())
        return;
    const auto c = m_ctx.cache->findContact(QStringLiteral("Customer"), LookupCache::ContactBy::Number, wanted);
    if (!c)
        return;
    m_txtCustomer->setText(c->accountName.trimmed());
    m_cboCust->hide();
    m_txtCustomer->show();
}

// Visibility follows the state of the return, enabling mostly the rights of the user. An open
// return seen by a user who may change returns but is no administrator shows all these buttons,
// with Credit greyed out. Close and Print are not touched, so they remain usable on a completed
// return.
void ReturnDetailsWindow::applyStatus(bool complete)
{
    // An invoice opens its returns for any user who sees the invoice: only those who may change
    // returns get the buttons that write.
    const bool mayChange = returns::mayChangeReturns(m_ctx.session);
    m_cbtScan->setVisible(!complete);
    m_cbtScan->setEnabled(!complete && mayChange);
    m_cbtCredit->setVisible(!complete);
    // Crediting asks for more than the right to change returns: it is tied to adminUser.
    m_cbtCredit->setEnabled(!complete && m_ctx.session.adminUser);
    m_cbtComplete->setVisible(!complete);
    m_cbtComplete->setEnabled(mayChange);
    m_cbtSave->setVisible(!complete);
    m_cbtSave->setEnabled(mayChange);
    m_cbtUpdate->setVisible(!complete);
    m_cbtUpdate->setEnabled(mayChange);
}

// The return is created in the database right away, before the user has entered anything, so
// closing the window afterwards does not take it back. If the creation fails, the window stays
// empty with number 0.
void ReturnDetailsWindow::SetNewReturn()
{
    const auto mine = m_ctx.db->notices().authoredBy(this);
    ui::BusyCursor busy;
    clearBoxes();
    applyStatus(false);
    // Taken once, so the moment given to createReturn and the date in the box cannot differ, even
    // around midnight.
    const QDateTime now = QDateTime::currentDateTime();
    auto n = returns::createReturn(*m_ctx.db, m_ctx.session, now);
    if (!n) {
        reportError(kModule, QStringLiteral("SetNewReturn"), n.error(), this);
        return;
    }
    m_currentReturnNum = *n;
    m_txtReturnNo->setText(QString::number(*n));
    // The RMA box starts with the return's own number: return 1234 shows RMA 1234 until the user
    // sets another.
    m_txtRMA->setText(QString::number(*n));
    m_txtEngineer->setText(m_ctx.session.currentUser);
    m_txtReturnDate->setText(returns::returnDateText(now));
    m_txtCustomer->hide();
    offerCustomers();
    RefreshLists();
}

// Loads one return into emptied boxes. Optional header values that are missing simply leave their
// box blank, as clearBoxes() has already emptied it.
void ReturnDetailsWindow::showReturn(qint64 returnNo)
{
    ui::BusyCursor busy;
    clearBoxes();
    auto r = returns::loadReturn(*m_ctx.db, returnNo);
    if (!r) {
        reportError(kModule, QStringLiteral("SetupForm"), r.error(), this);
        return;
    }
    // The read itself worked but found no such return, which is a different case from the error
    // above.
    if (!r->has_value()) {
        ui::message(this, QStringLiteral("There is an error with this record. It does not seem to exist!"),
                    ui::Buttons::Ok, ui::Icon::Critical, QStringLiteral("Invalid Record"));
        // With no return to work on, the buttons that write are hidden as if it were complete.
        applyStatus(true);
        return;
    }
    const returns::ReturnHeader& h = **r;
    m_currentReturnNum = h.returnNo;
    m_returnSONum = h.salesOrderNo;
    // Either the customer's name is shown or the list is offered, so a return that already has a
    // customer gives no list to choose from.
    if (h.hasCustomer && !h.customerNo.isEmpty()) {
        m_txtCustomerNo->setText(h.customerNo);
        // Shown before the lookup, so a customer whose number the cache does not hold still gets
        // the name box, empty, and not the list.
        m_txtCustomer->show();
        showCustomerName(h.customerNo);
    } else {
        offerCustomers();
    }
    m_txtEngineer->setText(h.engineer);
    m_txtReturnDate->setText(returns::returnDateText(h.returnDate));
    m_txtReturnNo->setText(QString::number(h.returnNo));
    if (h.rmaNo)
        m_txtRMA->setText(QString::number(*h.rmaNo));
    if (h.invoiceNo)
        m_txtInvoiceNo->setText(QString::number(*h.invoiceNo));
    m_txtRetAddress->setPlainText(h.returnAddress);
    const QString notes = h.notes.value_or(QString()).trimmed();
    // Missing notes and notes of spaces alone both show the placeholder, which eventFilter()
    // removes when the user enters the box.
    m_txtNotes->setPlainText(notes.isEmpty() ? returns::kNotesPlaceholder : notes);
    if (h.salesOrderNo) {
        // An invoice number stored with the return takes precedence; the one of the sales order is
        // looked up only when there is none.
        if (!h.invoiceNo)
            GetInvoiceNo(*h.salesOrderNo);
        // A failed read leaves the sales person blank and does not keep the rest of the return
        // from being shown.
        auto person = returns::salesPersonOfOrder(*m_ctx.db, *h.salesOrderNo);
        if (person)
            m_txtSalesPerson->setText(*person);
    }
    applyStatus(h.isComplete());
    RefreshLists();
}

// Lists the units of m_currentReturnNum afresh, so that number has to be set before the call. The
// header boxes are left alone, which lets the notice handler call this while the user is typing.
void ReturnDetailsWindow::RefreshLists()
{
    UpdatesSuspender suspend(this);
    auto units = returns::returnedUnits(*m_ctx.db, m_currentReturnNum);
    if (!units) {
        // Emptied before the error box opens, so units from an earlier listing do not pass for the
        // current ones.
        m_itemsGrd->rows()->clear();
        reportError(kModule, QStringLiteral("RefreshLists"), units.error(), this);
        return;
    }
    const bool any = !units->isEmpty();
    m_itemsGrd->rows()->setRows(*units);
    // A return without units shows an empty grid, without even its header.
    m_itemsGrd->horizontalHeader()->setVisible(any);
    // With no rows the header is hidden, so there are no columns worth sizing.
    if (any)
        m_itemsGrd->sizeColumns(4, 0.45, 0, 0, 0);
}

// Looks up the invoice of a sales order for a return or unit that carries no invoice number
// itself. On failure the box keeps what it showed.
void ReturnDetailsWindow::GetInvoiceNo(qint64 salesOrderNo)
{
    auto inv = returns::invoiceOfOrder(*m_ctx.db, salesOrderNo);
    if (!inv) {
        reportError(kModule, QStringLiteral("GetInvoiceNo"), inv.error(), this);
        return;
    }
    m_txtInvoiceNo->setText(*inv);
}

bool ReturnDetailsWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_txtReturnDate && event->type() == QEvent::MouseButtonDblClick) {
        correctDate();
        // Ends the event here, so the line edit does not also select the word under the pointer.
        return true;
    }
    // Only the exact placeholder is removed; notes the user wrote stay. The event is not consumed,
    // so the memo still receives its focus.
    if (watched == m_txtNotes && event->type() == QEvent::FocusIn
        && m_txtNotes->toPlainText() == returns::kNotesPlaceholder)
        m_txtNotes->clear();
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- the unit grid

void ReturnDetailsWindow::unitClicked(int row)
{
    // A click that belongs to no row arrives as -1 and has no barcode to look up.
    if (row < 0)
        return;
    // The barcode is taken by position, the third column of the rows from returnedUnits(). If
    // their order changes, this index and the one in unitDoubleClicked() have to follow.
    const QString barcode = m_itemsGrd->rows()->value(row, 2).toString().trimmed();
    auto fault = returns::faultReportOf(*m_ctx.db, barcode);
    if (!fault) {
        reportError(kModule, QStringLiteral("ItemsGrd"), fault.error(), this);
        return;
    }
    if (fault->has_value())
        m_txtFault->setPlainText(**fault);
}

void ReturnDetailsWindow::unitDoubleClicked(int row)
{
    if (row < 0)
        return;
    const QString barcode = m_itemsGrd->rows()->value(row, 2).toString().trimmed();
    // Read again because the grid may be older than the database: the unit could have left the
    // return since it was listed. The result only proves that it is still there; the window that
    // opens gets the return number and the barcode.
    auto unit = returns::bookedUnit(*m_ctx.db, m_currentReturnNum, barcode);
    if (!unit) {
        reportError(kModule, QStringLiteral("ItemsGrd"), unit.error(), this);
        return;
    }
    if (!unit->has_value()) {
        ui::message(this, QStringLiteral("Item could not be found in Returned Items database!"), ui::Buttons::Ok,
                    ui::Icon::Critical);
        return;
    }
    m_ctx.navigator->openReturnedUnit(m_currentReturnNum, barcode);
}
