/*
 * Shows one despatch with its header boxes and its units, and lets the user scan, print, set a
 * reference, cancel or complete it. showDespatch() stores the despatch in m_d, fills the boxes and
 * ends in RefreshList(), which reads the units from the database for the kind that kind() works
 * out. The status box is live state: kind(), printout() and closeEvent() read it, and
 * cancelOrder() and runCompletion() change it before they close the window. While it says
 * "Pending", closing, or showing a different despatch, gives the claim back. complete() and
 * override() differ in their checks and both finish in runCompletion().
 */
#include "fulfilment/windows/DespatchItemsWindow.h"

#include "core/TextHelpers.h"
#include "fulfilment/windows/DespatchListWindow.h"
#include "fulfilment/windows/DespatchNotePrint.h"
#include "fulfilment/windows/DespatchScanDialog.h"
#include "fulfilment/windows/DespatchWindows.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/Navigator.h"
#include "ui/RowSetModel.h"
#include "ui/UiServices.h"
#include "ui/WindowHelpers.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

using despatch::CompletionMode;
using despatch::ItemKind;

namespace {

// The module name that error reports from this window carry, next to the name of the control or
// method that failed.
const QString kModule = QStringLiteral("DespatchItemsFrm");

// Paints the barcode cell of a unit that is not picked red, with the highlighted-text colour.
class UnpickedCellDelegate : public QStyledItemDelegate {
public:
    // Keeps a reference to the caller's int, not a copy, so a status column changed by
    // RefreshList() counts at the next paint without a new delegate. The int must outlive the
    // delegate, so never pass a local or a temporary.
    UnpickedCellDelegate(const int& statusColumn, QObject* parent)
        : QStyledItemDelegate(parent), m_statusColumn(statusColumn)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base class goes first because it sets the background brush from the model; called
        // afterwards, it would wipe out the red.
        QStyledItemDelegate::initStyleOption(option, index);
        // Only the first column, the barcode, is coloured, and nothing is while the status column
        // is still -1.
        if (index.column() != 0 || m_statusColumn < 0)
            return;
        // The status is read from the same row in another column. Anything but "Picked" after
        // trimming, an empty status included, makes the barcode red.
        const QString status = index.sibling(index.row(), m_statusColumn).data().toString().trimmed();
        if (status != QLatin1String("Picked")) {
            option->backgroundBrush = QColor(255, 0, 0);
            option->palette.setColor(QPalette::Text, QApplication::palette().color(QPalette::HighlightedText));
        }
    }

private:
    const int& m_statusColumn;
};

QLabel* caption(QWidget* parent, const QString& text, const char* name = nullptr)
{
    auto* l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QLatin1String(name));
    return l;
}

// Gives an empty text for zero and below: 1234 shows as "1234", 0 as a blank box. Other methods
// rely on the blank, as setDeliveryReference() and cancelOrder() take an empty box to mean there
// is no such number.
QString numberText(qint64 n) { return n > 0 ? QString::number(n) : QString(); }

}  // namespace

DespatchItemsWindow::DespatchItemsWindow(AppContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setWindowTitle(QStringLiteral("Despatch Items"));
    setFixedSize(grid::twipsToPixels(11835), grid::twipsToPixels(7290));

    // The builders run in this order because Qt's default tab order follows the order in which
    // widgets are created. The layouts they return are put together further down.
    QGridLayout* header = buildHeader();
    QVBoxLayout* buttons = buildButtons();
    buildGrid();

    auto* top = new QHBoxLayout;
    top->addLayout(header, 1);
    top->addSpacing(8);
    top->addLayout(buttons);

    auto* refresh = namedButton(this, "cbtRefresh", QStringLiteral("Refresh List"), 81);
    connect(refresh, &QPushButton::clicked, this, &DespatchItemsWindow::RefreshList);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(refresh);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    outer->addLayout(top);
    outer->addWidget(m_grid, 1);
    outer->addLayout(bottom);
    // Must come last, as it touches widgets from all three builders.
    reset();
}

// ---------------------------------------------------------------- the window's parts

QGridLayout* DespatchItemsWindow::buildHeader()
{
    // The position in this array is the label's index in m_labels, not its place on screen:
    // "Status:" is 4 and "Customer No:" is 5. Index 6 is the one that reset() and showDespatch()
    // reword for returns, so keep it in place when adding labels.
    const char* labels[] = {"Despatch No:", "Invoice No:", "Despatch Date:", "Despatcher:",
                            "Status:",      "Customer No:", "Sales Order No:"};
    for (int i = 0; i < 7; ++i) {
        m_labels[i] = caption(this, QString::fromLatin1(labels[i]));
        m_labels[i]->setObjectName(QStringLiteral("lblFieldLabel_%1").arg(i));
    }
    m_txtDespatchNo = namedBox(this, "txtDespatchNo", true);
    m_txtInvoiceNo = namedBox(this, "txtInvoiceNo", true);
    m_txtCustomerNo = namedBox(this, "txtCustomerNo", true);
    m_txtStatus = namedBox(this, "txtStatus", true);
    m_txtDespatcher = namedBox(this, "txtDespatcher", true);
    m_lblDelRef = caption(this, QStringLiteral("Del Ref:"), "lblDelRef");
    m_txtDelRef = namedBox(this, "txtDelRef");
    m_cbtSetDelRef = namedButton(this, "cbtSetDelRef", QStringLiteral("Set"), 40);
    m_txtDespatchDate = namedBox(this, "txtDespatchDate", true);
    keepShortDateTimeWhole(m_txtDespatchDate);
    m_txtSalesOrderNo = namedBox(this, "txtSalesOrderNo", true);
    m_txtRetNum = namedBox(this, "txtRetNum", true);
    m_txtSalesPerson = namedBox(this, "txtSalesPerson");
    m_txtDeliveryAddress = namedMemo(this, "txtDeliveryAddress");
    m_txtNotes = namedMemo(this, "txtNotes");
    m_txtItemNotes = namedMemo(this, "txtItemNotes", true);
    for (QPlainTextEdit* m : {m_txtDeliveryAddress, m_txtNotes, m_txtItemNotes})
        m->setFixedHeight(grid::twipsToPixels(1200));

    auto* g = new QGridLayout;
    g->setVerticalSpacing(2);
    // A caption goes in the given row and its box in the row below, so fields take rows in pairs:
    // 0 and 1, 2 and 3, 4 and 5.
    auto place = [&](int row, int col, QWidget* label, QWidget* box) {
        g->addWidget(label, row, col);
        g->addWidget(box, row + 1, col);
    };
    place(0, 0, m_labels[0], m_txtDespatchNo);
    place(0, 1, m_labels[1], m_txtInvoiceNo);
    place(0, 2, m_labels[5], m_txtCustomerNo);
    place(0, 3, m_labels[4], m_txtStatus);
    place(0, 4, m_labels[3], m_txtDespatcher);
    auto* delRef = new QHBoxLayout;
    delRef->addWidget(m_txtDelRef, 1);
    delRef->addWidget(m_cbtSetDelRef);
    g->addWidget(m_lblDelRef, 0, 5);
    g->addLayout(delRef, 1, 5);
    place(2, 0, m_labels[2], m_txtDespatchDate);
    // The sales order box and the return box share one cell; reset() and showDespatch() keep just
    // one of them visible.
    auto* orderOrReturn = new QHBoxLayout;
    orderOrReturn->setContentsMargins(0, 0, 0, 0);
    orderOrReturn->addWidget(m_txtSalesOrderNo);
    orderOrReturn->addWidget(m_txtRetNum);
    g->addWidget(m_labels[6], 2, 1);
    g->addLayout(orderOrReturn, 3, 1);
    place(2, 2, caption(this, QStringLiteral("Sales Person:")), m_txtSalesPerson);
    place(4, 0, caption(this, QStringLiteral("Delivery Address:")), m_txtDeliveryAddress);
    g->addWidget(caption(this, QStringLiteral("Notes:")), 4, 2);
    g->addWidget(m_txtNotes, 5, 2, 1, 2);
    g->addWidget(caption(this, QStringLiteral("Individual item Notes:")), 4, 4);
    g->addWidget(m_txtItemNotes, 5, 4, 1, 2);
    // place() gave the address a single column. It is taken out and added again so that it spans
    // columns 0 and 1.
    g->removeWidget(m_txtDeliveryAddress);
    g->addWidget(m_txtDeliveryAddress, 5, 0, 1, 2);

    connect(m_cbtSetDelRef, &QPushButton::clicked, this, &DespatchItemsWindow::setDeliveryReference);
    // Enter works like the Set button, except that it does nothing in an empty box; passing on an
    // empty reference takes the button.
    connect(m_txtDelRef, &QLineEdit::returnPressed, this, [this] {
        if (!m_txtDelRef->text().isEmpty())
            setDeliveryReference();
    });
    return g;
}

QVBoxLayout* DespatchItemsWindow::buildButtons()
{
    auto* cbtClose = namedButton(this, "cbtClose", QStringLiteral("Close"), 81);
    m_cbtScanItems = namedButton(this, "cbtScanItems", QStringLiteral("Scan Items"), 81);
    m_cbtPrint = namedButton(this, "cbtPrint", QStringLiteral("Printout"), 81);
    m_cbtComplete = namedButton(this, "cbtComplete", QStringLiteral("Complete"), 81);
    QFont bold = m_cbtComplete->font();
    bold.setBold(true);
    m_cbtComplete->setFont(bold);
    m_cbtCancel = namedButton(this, "cbtCancel", QStringLiteral("Cancel Order"), 81);
    m_cbtOverride = namedButton(this, "cbtOverride", QStringLiteral("Override"), 81);

    auto* col = new QVBoxLayout;
    for (QPushButton* b : {cbtClose, m_cbtScanItems, m_cbtPrint, m_cbtComplete, m_cbtCancel, m_cbtOverride})
        col->addWidget(b);
    col->addStretch(1);

    connect(cbtClose, &QPushButton::clicked, this, &DespatchItemsWindow::closeWindow);
    connect(m_cbtScanItems, &QPushButton::clicked, this, &DespatchItemsWindow::scanItems);
    connect(m_cbtPrint, &QPushButton::clicked, this, &DespatchItemsWindow::printout);
    connect(m_cbtComplete, &QPushButton::clicked, this, &DespatchItemsWindow::complete);
    connect(m_cbtCancel, &QPushButton::clicked, this, &DespatchItemsWindow::cancelOrder);
    connect(m_cbtOverride, &QPushButton::clicked, this, &DespatchItemsWindow::override);
    return col;
}

void DespatchItemsWindow::buildGrid()
{
    m_grid = namedGrid(this, "DesBatchItemsGrd");
    m_grid->keepSelectionBy({QStringLiteral("id")});
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setItemDelegate(new UnpickedCellDelegate(m_statusColumn, m_grid));
    // The despatcher finds a unit by its barcode and sees by its status whether it was picked.
    m_grid->keepValuesWhole({QStringLiteral("Barcode_No"), QStringLiteral("Status")});
    // Both a click and a double-click identify the unit by the value in column 0, its barcode: the
    // click fetches its notes, the double-click looks the item up.
    connect(m_grid, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) { showItemNotes(i.row()); });
    connect(m_grid, &DataGrid::rowDoubleClicked, this, [this](int row) {
        if (m_ctx.navigator)
            m_ctx.navigator->lookUpItem(m_grid->rows()->value(row, 0).toString(), Right::Despatch);
    });
}

// ---------------------------------------------------------------- showing a despatch

void DespatchItemsWindow::reset()
{
    // Returns every control to the state of a pending sale with nothing filled in. It leaves m_d
    // alone, but clears the status box, so whatever depends on the previous despatch's status has
    // to be done before this call.
    for (QLineEdit* e : {m_txtDespatchNo, m_txtInvoiceNo, m_txtCustomerNo, m_txtStatus, m_txtDespatcher, m_txtDelRef,
                         m_txtDespatchDate, m_txtSalesOrderNo, m_txtRetNum, m_txtSalesPerson})
        e->clear();
    for (QPlainTextEdit* m : {m_txtDeliveryAddress, m_txtNotes, m_txtItemNotes})
        m->clear();
    m_grid->rows()->clear();
    m_labels[6]->setText(QStringLiteral("Sales Order No:"));
    m_txtSalesOrderNo->show();
    m_txtRetNum->hide();
    m_lblDelRef->hide();
    m_txtDelRef->hide();
    m_cbtSetDelRef->hide();
    // An earlier despatch may have hidden these buttons (a complete one) or disabled Cancel (a
    // return), so both visibility and enabling are restored.
    for (QPushButton* b : {m_cbtScanItems, m_cbtPrint, m_cbtComplete, m_cbtCancel}) {
        b->show();
        b->setEnabled(true);
    }
    m_cbtOverride->hide();
}

void DespatchItemsWindow::showDespatch(const despatch::OpenedDespatch& d, const QString& caption)
{
    // The window shows one despatch at a time: the one it showed before gives its claim back.
    if (m_d.despatchNo > 0 && m_d.despatchNo != d.despatchNo && m_txtStatus->text().trimmed() == QLatin1String("Pending"))
        despatch::releaseClaim(*m_ctx.db, m_ctx.session, m_d.despatchNo);
    // Only now may the old status and number go, since the claim check above needed both.
    reset();
    m_d = d;
    // Lets the new despatch's list have its columns sized once, even when it is a pending sale.
    m_sized = false;
    setWindowTitle(caption);
    // Only the despatch list, whose right is Despatch, shows a despatch here.
    if (m_ctx.windows)
        m_ctx.windows->carryRight(this, Right::Despatch);
    const bool complete = d.status == QLatin1String("Complete");
    // A complete despatch can no longer be scanned, completed or cancelled here, but its delivery
    // reference can be set. On one that is not complete, an administrator also gets Override.
    if (complete) {
        for (QPushButton* b : {m_cbtCancel, m_cbtComplete, m_cbtScanItems})
            b->hide();
        for (QWidget* w : std::initializer_list<QWidget*>{m_lblDelRef, m_txtDelRef, m_cbtSetDelRef})
            w->show();
    } else if (m_ctx.session.adminUser) {
        m_cbtOverride->show();
    }
    // A return shows its return number in place of the sales order. The sales order box stays
    // empty and Cancel is disabled.
    if (d.isReturn) {
        m_labels[6]->setText(QStringLiteral("Return No:"));
        m_txtSalesOrderNo->hide();
        m_txtRetNum->show();
        m_txtRetNum->setText(numberText(d.returnNo));
        m_cbtCancel->setEnabled(false);
    } else {
        m_txtSalesOrderNo->setText(numberText(d.salesOrderNo));
    }
    m_txtCustomerNo->setText(d.customerNo);
    m_txtDespatchDate->setText(QLocale().toString(d.despatchDate, QLocale::ShortFormat));
    // Puts the cursor at the start so that a text wider than the box shows its beginning, not its
    // end.
    m_txtDespatchDate->setCursorPosition(0);
    m_txtDespatchNo->setText(QString::number(d.despatchNo));
    m_txtInvoiceNo->setText(numberText(d.invoiceNo));
    m_txtStatus->setText(d.status);
    m_txtDespatcher->setText(d.despatcher);
    m_txtSalesPerson->setText(d.salesPerson);
    m_txtDeliveryAddress->setPlainText(d.deliveryAddress);
    m_txtNotes->setPlainText(d.notes);
    m_txtDelRef->setText(d.deliveryReference);
    // Has to follow the filling of the status box, because kind() decides from that box which list
    // is read.
    RefreshList();
}

// A return stays a Return whatever its status. For a sale the status box decides, not m_d.status,
// which keeps the value from opening; any status other than "Complete", such as "Cancelled",
// counts as a pending sale.
ItemKind DespatchItemsWindow::kind() const
{
    if (m_d.isReturn)
        return ItemKind::Return;
    return m_txtStatus->text().trimmed() == QLatin1String("Complete") ? ItemKind::CompletedSale : ItemKind::PendingSale;
}

void DespatchItemsWindow::RefreshList()
{
    // Nothing is read without a despatch number and either a sales order or a return. With
    // returnNo 57 and no sales order, a return passes this test and is read by 57.
    if (m_d.despatchNo <= 0 || (m_d.salesOrderNo <= 0 && m_d.returnNo <= 0))
        return;
    const ItemKind k = kind();
    auto rows = despatch::despatchItems(*m_ctx.db, k, m_d.despatchNo, m_d.isReturn ? m_d.returnNo : m_d.salesOrderNo);
    if (!rows) {
        // After a failed read the rows listed before stay on show.
        reportError(kModule, QStringLiteral("RefreshList"), rows.error(), this);
        return;
    }
    // Set before the rows go in, so that the delegate checks the right column when the new list is
    // painted.
    m_statusColumn = despatch::statusColumn(k);
    if (rows->isEmpty()) {
        m_grid->rows()->clear();
        return;
    }
    m_grid->rows()->setRows(*rows);
    sizeColumns();
}

// The row id is kept for the scanner, never shown. A pending sale's list keeps the widths it was
// given when the despatch was opened; the others are sized for their kind on every refresh.
void DespatchItemsWindow::sizeColumns()
{
    // A hidden window has no settled width to share out, so sizing waits; showEvent() calls again
    // once the window is visible.
    if (!isVisible() || m_grid->rows()->rowCount() == 0)
        return;
    const ItemKind k = kind();
    if (k == ItemKind::PendingSale && m_sized)
        return;
    // The index is passed one higher: an "id" at index 6 goes in as 7.
    const int hidden = m_grid->rows()->columnIndex(QStringLiteral("id")) + 1;
    // Applies any outstanding layout first, so the grid has its real width when the columns are
    // measured against it.
    layout()->activate();
    switch (k) {
    case ItemKind::PendingSale: m_grid->sizeColumns(4, 0.42, 0, 0, hidden); break;
    case ItemKind::CompletedSale: m_grid->sizeColumns(4, 0.5, 7, 0.05, hidden); break;
    case ItemKind::Return: m_grid->sizeColumns(4, 0.5, 7, 0.1, hidden); break;
    }
    m_sized = true;
}

void DespatchItemsWindow::showEvent(QShowEvent* e)
{
    // showDespatch() may fill the list while the window is still hidden, in which case
    // sizeColumns() did nothing; the columns get their widths here.
    QWidget::showEvent(e);
    sizeColumns();
}

void DespatchItemsWindow::showItemNotes(int row)
{
    if (row < 0 || row >= m_grid->rows()->rowCount())
        return;
    auto notes = despatch::unitNotes(*m_ctx.db, m_grid->rows()->value(row, 0).toString());
    if (!notes) {
        reportError(kModule, QStringLiteral("DesBatchItemsGrd"), notes.error(), this);
        return;
    }
    if (!notes->isEmpty())
        m_txtItemNotes->setPlainText(*notes);
}

// ---------------------------------------------------------------- the actions

void DespatchItemsWindow::scanItems()
{
    const RowSetModel* model = m_grid->rows();
    if (model->rowCount() == 0) {
        ui::message(this, QStringLiteral("There are no items on this despatch to scan."));
        return;
    }
    // The scanner's rows are copied from the list as shown. The batch code and status sit in
    // different columns for each kind, so their positions are asked for by kind, while the barcode
    // is column 0 and the id is found by name.
    const ItemKind k = kind();
    QList<despatch::ScanRow> rows;
    for (int r = 0; r < model->rowCount(); ++r) {
        despatch::ScanRow s;
        s.id = model->value(r, QStringLiteral("id")).toLongLong();
        s.barcode = model->value(r, 0).toString().trimmed();
        s.batchCode = model->value(r, despatch::batchColumn(k)).toString();
        s.picked = model->value(r, despatch::statusColumn(k)).toString().trimmed() == QLatin1String("Picked");
        rows << s;
    }
    DespatchScanDialog dialog(m_ctx, rows, m_d.isReturn, m_d.despatchNo, m_d.returnNo, this);
    // Units are listed again only if the dialog was accepted.
    if (dialog.exec() == QDialog::Accepted)
        RefreshList();
}

void DespatchItemsWindow::printout()
{
    // The status is passed separately because the box can be newer than the one in m_d.
    printDespatchNote(m_ctx, m_d, m_txtStatus->text().trimmed(), this, m_noteWindow);
}

void DespatchItemsWindow::setDeliveryReference()
{
    // The box is blank when the despatch has no invoice, and then there is nothing to attach the
    // reference to.
    const QString invoice = m_txtInvoiceNo->text().trimmed();
    if (invoice.isEmpty())
        return;
    auto s = despatch::setDeliveryReference(*m_ctx.db, m_ctx.session, invoice.toLongLong(),
                                            m_txtDelRef->text().trimmed());
    if (!s)
        reportRefusalOrError(kModule, QStringLiteral("cbtSetDelRef"), s.error(), this);
}

void DespatchItemsWindow::cancelOrder()
{
    // Needs a sales order number, unless the despatcher box holds the part despatch mark, which
    // lets the cancellation through without one.
    if (m_txtDespatcher->text() != despatch::kPartDespatchMark && m_txtSalesOrderNo->text().trimmed().isEmpty())
        return;
    {
        // The block ends the busy cursor before the success message waits for an answer.
        ui::BusyCursor busy;
        auto s = despatch::cancelOrder(*m_ctx.db, m_ctx.session, m_d.despatchNo);
        if (!s) {
            if (s.error().kind == DbError::Kind::Refused)
                ui::message(this, s.error().description);
            else
                reportError(kModule, QStringLiteral("cbtCancel"), s.error(), this);
            return;
        }
    }
    ui::message(this, QStringLiteral("This Order has been returned to Sales Pending"), ui::Buttons::Ok,
                ui::Icon::Information, QStringLiteral("Confirm Cancel"));
    // Must precede closeWindow(): closeEvent() would still find "Pending" and release the claim of
    // a despatch just cancelled.
    m_txtStatus->setText(QStringLiteral("Cancelled"));
    // Brings the list to its Pending tab; selectTab() reads the list again even if that tab was
    // already in front.
    if (auto* list = m_ctx.windows->find<DespatchListWindow>(kDespatchListName))
        list->selectTab(0);
    closeWindow();
}

void DespatchItemsWindow::complete()
{
    // A return goes straight to completion, with no count of unpicked units and no offer of a part
    // despatch.
    if (m_d.isReturn) {
        runCompletion(CompletionMode::AllPicked);
        return;
    }
    // Whether every unit is picked is read from the database, not from the list as last shown.
    auto unpicked = despatch::unpickedUnits(*m_ctx.db, m_d.despatchNo);
    if (!unpicked) {
        reportError(kModule, QStringLiteral("cbtComplete"), unpicked.error(), this);
        return;
    }
    // With 0 unpicked the despatch is completed whole. With 3, say, the user has to answer Yes and
    // then OK before a part despatch runs; any other answer leaves the despatch as it was.
    if (*unpicked == 0) {
        runCompletion(CompletionMode::AllPicked);
        return;
    }
    if (ui::message(this, QStringLiteral("Some Items have not been Picked and Scanned yet! Do you wish to part despatch?"),
                    ui::Buttons::YesNo, ui::Icon::None, QStringLiteral("Info"))
        != ui::Answer::Yes)
        return;
    if (ui::message(this,
                    QStringLiteral("Remaining items will be entered to a new pending Despatch Record\n\nClick OK to continue"),
                    ui::Buttons::OkCancel, ui::Icon::None, QStringLiteral("Part Despatch"))
        != ui::Answer::Ok)
        return;
    runCompletion(CompletionMode::PartDespatch);
}

void DespatchItemsWindow::override()
{
    // Checks the right itself and does not lean on the button being hidden. No unpicked units are
    // counted on this path.
    if (!m_ctx.session.adminUser)
        return;
    runCompletion(CompletionMode::Override);
}

void DespatchItemsWindow::runCompletion(CompletionMode mode)
{
    despatch::CompletionRequest request;
    request.despatchNo = m_d.despatchNo;
    request.mode = mode;
    request.salesPerson = m_txtSalesPerson->text();
    // If the prompt yields no value the reference is empty, and completion goes on all the same.
    request.deliveryReference = ui::services()
                                    .input(this, QStringLiteral("Does this Order have a Delivery Reference?"),
                                           QStringLiteral("Delivery Reference"))
                                    .value_or(QString());
    // Declared outside the block so that the result outlives the two guards; the error it starts
    // with is replaced by the call's result.
    Result<despatch::CompletionOutcome> done(DbError{});
    {
        ui::BusyCursor busy;
        UpdatesSuspender frozen(this);
        done = despatch::completeDespatch(*m_ctx.db, m_ctx.session, request);
    }
    if (!done) {
        if (done.error().kind == DbError::Kind::Refused)
            ui::message(this, done.error().description);
        else
            reportError(kModule, QStringLiteral("cbtComplete"), done.error(), this);
        // The window stays open after a refusal or an error, so the units are read again to show
        // how they now stand.
        RefreshList();
        return;
    }
    // Set before closeWindow(), so that closeEvent() no longer sees a pending despatch and leaves
    // the claim alone.
    m_txtStatus->setText(QStringLiteral("Complete"));
    ui::message(this, QStringLiteral("This Order has been successfully fulfilled."), ui::Buttons::Ok,
                ui::Icon::Information, QStringLiteral("Completion"));
    if (auto* list = m_ctx.windows->window<DespatchListWindow>(kDespatchListName)) {
        m_ctx.windows->open(kDespatchListName);
        // Tab 1 is Complete, where the despatch is now listed.
        list->selectTab(1);
    }
    closeWindow();
}

// ---------------------------------------------------------------- closing

void DespatchItemsWindow::closeWindow()
{
    if (m_ctx.windows)
        m_ctx.windows->unload(this);
    else
        close();
}

// A pending despatch's claim goes back however the window closes.
void DespatchItemsWindow::closeEvent(QCloseEvent* e)
{
    // The status box tells whether a claim is still held; after a completion or a cancellation it
    // no longer says "Pending". A failed release is reported, but the window closes anyway.
    if (m_d.despatchNo > 0 && m_txtStatus->text().trimmed() == QLatin1String("Pending")) {
        auto s = despatch::releaseClaim(*m_ctx.db, m_ctx.session, m_d.despatchNo);
        if (!s)
            reportError(kModule, QStringLiteral("cbtClose"), s.error(), this);
    }
    // Forgets the despatch, so that a later showDespatch() does not try to release the same claim
    // again.
    m_d = {};
    QWidget::closeEvent(e);
}
