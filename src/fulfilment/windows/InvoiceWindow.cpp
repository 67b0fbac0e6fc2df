/*
 * Builds the invoice window's three tabs in code, joins them to the list readers and change
 * notices, and moves between the list and one opened invoice. The list and the customer names are
 * read by helpers tied to the grid and the combo, so the tabs must exist before the readers do.
 * Opening an invoice, from a row or from another window, takes one path: fill the view, then the
 * customer, then the returns, then turn to the details tab. The state shared by these steps is
 * m_currentOrderNum: while it is 0 no invoice counts as shown and the window keeps to its list.
 */
#include "fulfilment/windows/InvoiceWindow.h"

#include "ui/WindowRegistry.h"

#include "core/LookupCache.h"
#include "core/db/Values.h"
#include "fulfilment/rules/InvoiceActions.h"
#include "fulfilment/rules/InvoiceList.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/KeyCombo.h"
#include "ui/OwedRead.h"
#include "ui/RowSetModel.h"
#include "ui/UiServices.h"
#include "ui/WindowHelpers.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QPrinter>
#include <QVBoxLayout>

using namespace invoices;

namespace {

const QString kModule = QStringLiteral("InvoiceFrm");

// A maxLength of 0 leaves the box's limit as namedBox made it. The card boxes pass a limit, so a
// longer text set into them is cut to it.
QLineEdit* locked(QWidget* parent, const char* name, int maxLength = 0)
{
    auto* e = namedBox(parent, name, true);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

QLabel* borderedLabel(QWidget* parent, const char* name, const QString& caption)
{
    auto* l = namedValueLabel(parent, name);
    l->setText(caption);
    return l;
}

// The white-on-grey captions of the totals block.
QLabel* rowCaption(QWidget* parent, const QString& text)
{
    auto* l = new QLabel(text, parent);
    // A label does not paint its own background unless this is set, so without it the white text
    // would stand on the window's colour instead of the dark grey.
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, QColor(64, 64, 64));
    p.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(p);
    l->setContentsMargins(4, 2, 4, 2);
    return l;
}

}  // namespace

// The order of the steps matters. The tabs come first because the readers are given m_invoiceGrd
// and m_cboCustomer, which buildListTab creates; the readers come next because the first fills of
// the list, the company names and the customers go through them; the notices are connected last,
// when everything their handler touches exists.
InvoiceWindow::InvoiceWindow(AppContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setWindowTitle(QStringLiteral("Invoices"));
    setMinimumSize(797, 427);

    m_tab = new QTabBar(this);
    m_tab->setObjectName(QStringLiteral("InvoiceTab"));
    // The captions and the pages added below are in the same order, since one index serves both: 0
    // is the list, 1 the invoice details, 2 the customer details. A tab put in between would move
    // the numbers that selectTab and the Escape shortcut use.
    for (const char* caption : {"All Invoices", "Invoice Details", "Customer Details"})
        m_tab->addTab(QLatin1String(caption));
    m_frames = new QStackedWidget(this);
    m_frames->addWidget(buildListTab());
    m_frames->addWidget(buildDetailsTab());
    m_frames->addWidget(buildCustomerTab());
    // Connected only once the tabs and pages are there. A QTabBar signals currentChanged as its
    // first tab is added, and tabClicked would then use m_frames before it has been set.
    connect(m_tab, &QTabBar::currentChanged, this, &InvoiceWindow::tabClicked);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    outer->setSpacing(0);
    outer->addWidget(m_tab);
    outer->addWidget(m_frames, 1);
    // As tall as it was designed: taller, it ran past the bottom of a maximised main window.
    resize(1000, 575);

    m_listRead = new ui::AsideList<RowTable>(*m_ctx.db, m_invoiceGrd, QStringLiteral("invoices"),
                                             [this](const DbError& e) { tellListFailed(e); });
    m_unnamedRead = new ui::AsideList<RowSet>(*m_ctx.db, m_invoiceGrd, QStringLiteral("unnamed invoices"),
                                              [this](const DbError& e) {
                                                  reportError(kModule, QStringLiteral("FillCompanyNames"), e, this);
                                              });
    m_customersRead = new ui::AsideList<QStringList>(
        *m_ctx.db, m_cboCustomer, QStringLiteral("customers"),
        [this](const DbError& e) { reportError(kModule, QStringLiteral("PopCustomerCombo"), e, this); });
    ui::BusyCursor busy;
    m_owed = new OwedRead(this, [this] { listAgain(); });
    // Made after the list reader and m_owed because it is handed references to both, and to the
    // grid's row model. Those three must therefore stay in place for as long as m_listed is used.
    m_listed = std::make_unique<ui::ListedRows>(
        *m_listRead, *m_owed, *m_invoiceGrd->rows(), [this](const QList<qint64>& named) { return placeInvoices(named); },
        [this](const DbError& e) { tellListFailed(e); });
    fillCompanyNames();
    SetInvList();
    // buildDetailButtons leaves both upload controls hidden, so only the administrator's case
    // needs an action here.
    if (m_ctx.session.adminUser) {
        m_cbtUpload->setVisible(true);
        m_chkUpload->setVisible(true);
    }
    // The upload is the administrators': a user made one, or no longer one, elsewhere sees it so.
    if (m_ctx.windows)
        connect(m_ctx.windows, &WindowRegistry::rightsChanged, this, [this] {
            // The right is read from the session when the signal arrives, so the same two lines
            // serve a right given and a right taken away.
            m_cbtUpload->setVisible(m_ctx.session.adminUser);
            m_chkUpload->setVisible(m_ctx.session.adminUser);
        });
    popCustomerCombo();
    // The invoices a notice names are put in place at once, even while the list is read again, so
    // a press acts on an invoice as it stands. One raised or changed by another window (a despatch
    // completed, an order handed over with direct items, a delivery reference set) has the list
    // read again as well, as it was last asked for, and the invoice shown in the details shown as
    // it stands now. One written on another workstation changes only its own row of the list.
    connect(&m_ctx.db->notices(), &ChangeNotices::documentsChanged, this,
            [this](ChangeNotices::Document kind, const QList<qint64>& numbers) {
                if (kind != ChangeNotices::Document::Invoice)
                    return;
                // Done before the test of the author, so that this window's own writes also bring
                // their row in the list up to date.
                m_listed->follow(numbers);
                // The actions hold authoredBy(this) while they write and then refresh what they
                // changed themselves. Going on from here would have the list read a second time
                // for the same change.
                if (m_ctx.db->notices().author() == this)
                    return;
                // m_byCustomer decides how the list is read again, so a list narrowed to one
                // customer stays narrowed when another window changes an invoice.
                if (!m_ctx.db->notices().elsewhere()) {
                    if (m_byCustomer)
                        searcher();
                    else
                        SetInvList();
                }
                // Reached for changes from other windows and from other workstations alike. The
                // details are read again only when an invoice is shown, has its invoice row, and
                // is among the numbers named, so a notice about invoice 12 leaves a shown invoice
                // 15 alone.
                if (m_shown && m_hasInvoiceRow && numbers.contains(m_currentInvoiceNum))
                    renewShownInvoice();
            });
}

// Defined here and not in the header because m_batchPrinter is a unique_ptr to QPrinter, which the
// header only declares. Deleting it needs the complete type, which the QPrinter include above
// brings in.
InvoiceWindow::~InvoiceWindow() = default;

// ---------------------------------------------------------------- the window's parts

QWidget* InvoiceWindow::buildListTab()
{
    auto* frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("SOFrames_0"));
    m_cboCustomer = new KeyCombo(frame, m_ctx.db);
    m_cboCustomer->setObjectName(QStringLiteral("cboCustomer"));
    m_cboCustomer->setEditable(true);
    m_cboCustomer->setMinimumWidth(180);
    // Its width is set here, not measured from every account that has an invoice (a hundred
    // thousand and more in an office's books) as the window first shows.
    m_cboCustomer->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The activated signal comes only from a choice the user makes. Filling the combo or setting
    // its text from code therefore starts no search.
    connect(m_cboCustomer, &QComboBox::activated, this, [this](int) { searcher(); });
    auto* refresh = namedButton(frame, "cbtRefresh", QStringLiteral("Refresh"), 81);
    // Refresh asks for the full list and not for listAgain, so it is also the way back from one
    // customer's invoices to all of them.
    connect(refresh, &QPushButton::clicked, this, &InvoiceWindow::SetInvList);

    m_invoiceGrd = namedGrid(frame, "InvoiceGrd");
    // The selection is tied to the invoice number because a row's position can change each time
    // the list is read again. Print Selected depends on the selection standing for the invoices
    // the user picked.
    m_invoiceGrd->keepSelectionBy({QStringLiteral("Invoice_No")});
    connect(m_invoiceGrd, &DataGrid::rowDoubleClicked, this, &InvoiceWindow::openRow);
    // The filter watches the viewport and not the grid, since it is the viewport whose width the
    // columns share. eventFilter answers its resize with sizeGrids.
    m_invoiceGrd->viewport()->installEventFilter(this);

    auto* close = namedButton(frame, "cbtClose_1", QStringLiteral("Close"), 81);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // Prints the invoices selected in the list, one every two seconds.
    m_cbtPrintPending = namedButton(frame, "cbtPrintPending", QStringLiteral("Print Selected"), 81);
    connect(m_cbtPrintPending, &QPushButton::clicked, this, &InvoiceWindow::printSelected);
    // Only prepared here: printSelected starts it, and endBatch or closeEvent stops it. The first
    // tick comes a full interval after the start, so ten invoices take at least twenty seconds.
    m_printSelTimer = new QTimer(this);
    m_printSelTimer->setObjectName(QStringLiteral("printSelTimer"));
    m_printSelTimer->setInterval(2000);
    connect(m_printSelTimer, &QTimer::timeout, this, &InvoiceWindow::printBatchTick);

    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("Customer:"), frame));
    search->addWidget(m_cboCustomer);
    search->addWidget(refresh);
    search->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_cbtPrintPending);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* v = new QVBoxLayout(frame);
    v->addLayout(search);
    v->addWidget(m_invoiceGrd, 1);
    v->addLayout(buttons);
    return frame;
}

QWidget* InvoiceWindow::buildDetailsTab()
{
    auto* frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("SOFrames_1"));
    m_txtSODate = locked(frame, "txtSODate");
    // QLineEdit has no signal for a double click, so the event filter catches it on this box and
    // calls changeDate.
    m_txtSODate->installEventFilter(this);
    keepTextWhole(m_txtSODate, kDateTimeSample);
    m_txtSalesPerson = locked(frame, "txtSalesPerson");
    // Not built with locked, unlike the other single-line boxes of this tab, so it takes typing.
    // What is typed does not choose the invoice: the actions go by m_currentInvoiceNum and
    // m_currentOrderNum.
    m_txtInvoiceNo = namedBox(frame, "txtInvoiceNo");
    m_txtAddress = namedMemo(frame, "txtAddress", true);
    m_txtAddress->setFixedHeight(90);
    m_txtSalesOrderNo = locked(frame, "txtSalesOrderNo");
    m_txtCustomerNo1 = locked(frame, "txtCustomerNo1");
    m_txtCustomerName = locked(frame, "txtCustomerName");

    auto* head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("Date:"), frame), 0, 0);
    head->addWidget(m_txtSODate, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("Sales Person:"), frame), 1, 0);
    head->addWidget(m_txtSalesPerson, 1, 1);
    head->addWidget(new QLabel(QStringLiteral("Invoice No:"), frame), 2, 0);
    head->addWidget(m_txtInvoiceNo, 2, 1);
    head->addWidget(new QLabel(QStringLiteral("Address:"), frame), 0, 2);
    head->addWidget(m_txtAddress, 0, 3, 3, 1);
    head->addWidget(new QLabel(QStringLiteral("Sales Order No:"), frame), 0, 4);
    head->addWidget(m_txtSalesOrderNo, 0, 5);
    head->addWidget(new QLabel(QStringLiteral("Customer A/C No:"), frame), 1, 4);
    head->addWidget(m_txtCustomerNo1, 1, 5);
    head->addWidget(new QLabel(QStringLiteral("Customer Name:"), frame), 2, 4);
    head->addWidget(m_txtCustomerName, 2, 5);
    // Only the three columns that hold boxes stretch, the address taking twice the share of the
    // others. Of 400 spare pixels about 200 go to the address and 100 to each of the other two;
    // the caption columns keep their width.
    head->setColumnStretch(3, 2);
    head->setColumnStretch(1, 1);
    head->setColumnStretch(5, 1);

    m_itemsGrd = namedGrid(frame, "InvoiceItemsGrd");
    m_itemsGrd->setRowHeightTwips(700);
    m_itemsGrd->viewport()->installEventFilter(this);

    auto* v = new QVBoxLayout(frame);
    v->addLayout(head);
    v->addWidget(m_itemsGrd, 1);
    auto* below = new QWidget(frame);
    below->setObjectName(QStringLiteral("fraButton"));
    auto* b = new QHBoxLayout(below);
    b->setContentsMargins(0, 4, 0, 0);
    b->addWidget(buildDetailButtons(), 1);
    b->addWidget(buildTotals());
    v->addWidget(below);
    return frame;
}

QWidget* InvoiceWindow::buildDetailButtons()
{
    auto* w = new QWidget(this);
    m_txtDelRef = locked(w, "txtDelRef");
    m_cboRetItem = new QComboBox(w);
    m_cboRetItem->setObjectName(QStringLiteral("CboRetItem"));
    m_cboRetItem->setMinimumWidth(90);
    auto* open = namedButton(w, "CmdOpen", QStringLiteral("Open"), 60);
    connect(open, &QPushButton::clicked, this, &InvoiceWindow::openReturn);
    m_lblTaxCode = borderedLabel(w, "lblTaxCode", QStringLiteral("Tax Code: "));
    m_lblCarrTaxCode = borderedLabel(w, "lblCarrTaxCode", QStringLiteral("Carr/Tax Code:"));

    auto* close = namedButton(w, "cbtClose_0", QStringLiteral("Close"), 81);
    connect(close, &QPushButton::clicked, this, &InvoiceWindow::closeDetails);
    // The shortcut belongs to the whole window, so it fires on whichever tab is in front. The
    // index test lets it act on the details tab only, and it goes through the button so that
    // Escape and Close do the same.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, [this, close] {
        if (m_frames->currentIndex() == 1)
            close->click();
    });
    m_cbtPrint = namedButton(w, "cbtPrint", QStringLiteral("Print"), 81);
    connect(m_cbtPrint, &QPushButton::clicked, this, &InvoiceWindow::printClicked);
    m_cbtEmail = namedButton(w, "cbtEmail", QStringLiteral("Email"), 81);
    connect(m_cbtEmail, &QPushButton::clicked, this, &InvoiceWindow::emailClicked);
    m_chkPaid = new QCheckBox(QStringLiteral("Paid"), w);
    m_chkPaid->setObjectName(QStringLiteral("chkPaid"));
    QFont bold = m_chkPaid->font();
    bold.setBold(true);
    m_chkPaid->setFont(bold);
    // Connected to clicked, which setChecked does not send. paidClicked can therefore put the tick
    // back after a failure without calling itself; the upload box below relies on the same.
    connect(m_chkPaid, &QCheckBox::clicked, this, &InvoiceWindow::paidClicked);
    // What the invoice has billed and Paid has not settled yet (more billed after a payment).
    m_lblOutstanding = new QLabel(w);
    m_lblOutstanding->setObjectName(QStringLiteral("lblOutstanding"));
    m_lblOutstanding->setVisible(false);
    m_cbtUpload = namedButton(w, "cbtUpload", QStringLiteral("Upload"), 81);
    // Hidden from the start, so that a user who is not an administrator does not see it appear and
    // vanish. The constructor shows it where the session allows.
    m_cbtUpload->setVisible(false);
    connect(m_cbtUpload, &QPushButton::clicked, this, &InvoiceWindow::uploadClicked);
    m_chkUpload = new QCheckBox(QStringLiteral("Upload"), w);
    m_chkUpload->setObjectName(QStringLiteral("chkUpload"));
    m_chkUpload->setVisible(false);
    connect(m_chkUpload, &QCheckBox::clicked, this, &InvoiceWindow::uploadBoxClicked);

    auto* grid = new QGridLayout(w);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Delivery Reference:"), w), 0, 0);
    grid->addWidget(m_txtDelRef, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Return No:"), w), 1, 0);
    grid->addWidget(m_cboRetItem, 1, 1);
    grid->addWidget(open, 1, 2);
    grid->addWidget(m_lblTaxCode, 2, 0, 1, 2);
    grid->addWidget(m_lblCarrTaxCode, 3, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    // The list's type is written out because the buttons, check boxes and label have different
    // pointer types, from which the compiler cannot deduce one for a bare braced list.
    for (QWidget* c : std::initializer_list<QWidget*>{close, m_cbtPrint, m_cbtEmail, m_chkPaid, m_lblOutstanding,
                                                                  m_cbtUpload, m_chkUpload})
        buttons->addWidget(c);
    buttons->addStretch(1);
    grid->addLayout(buttons, 4, 0, 1, 4);
    grid->setColumnStretch(3, 1);
    return w;
}

QWidget* InvoiceWindow::buildTotals()
{
    auto* w = new QWidget(this);
    auto* grid = new QGridLayout(w);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    // Makes one locked, right-aligned amount box of fixed width, so the two columns of figures
    // line up. It starts with the text of a zero amount, so the block reads as zeros and not as
    // blanks before an invoice is opened.
    auto amount = [w](const char* name) {
        auto* e = locked(w, name);
        e->setAlignment(Qt::AlignRight);
        e->setFixedWidth(100);
        e->setText(numbox::text(Money()));
        return e;
    };
    m_txtTotalsNet = amount("txtTotalsNet");
    m_txtTotalsVAT = amount("txtTotalsVAT");
    m_txtCarriageNet = amount("txtCarriageNet");
    m_txtCarriageVAT = amount("txtCarriageVAT");
    m_txtSurcharge = amount("txtSurcharge");
    m_txtSurVat = amount("txtSurVat");
    m_txtGross = amount("txtGross");
    m_txtTotalTax = amount("txtTotalTax");
    // Each entry is one row: the caption, the net amount, then its VAT. The last row puts the
    // gross total under the net amounts and the total tax under the VAT.
    const std::array<std::tuple<const char*, QLineEdit*, QLineEdit*>, 4> rows{{
        {"Totals", m_txtTotalsNet, m_txtTotalsVAT},
        {"Carriage", m_txtCarriageNet, m_txtCarriageVAT},
        {"Surcharge", m_txtSurcharge, m_txtSurVat},
        {"Gross", m_txtGross, m_txtTotalTax},
    }};
    // The bound has to match the size of the array above; a fifth row needs both changed.
    for (int r = 0; r < 4; ++r) {
        grid->addWidget(rowCaption(w, QLatin1String(std::get<0>(rows[r]))), r, 0);
        grid->addWidget(std::get<1>(rows[r]), r, 1);
        grid->addWidget(std::get<2>(rows[r]), r, 2);
    }
    return w;
}

QWidget* InvoiceWindow::buildCustomerTab()
{
    auto* frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("SOFrames_2"));
    m_txtAddress2 = namedMemo(frame, "txtAddress2", true);
    m_txtNotes = namedMemo(frame, "txtNotes", true);
    m_txtSalesOrderNo2 = locked(frame, "txtSalesOrderNo2");
    m_txtCustPhoneNo = locked(frame, "txtCustPhoneNo");
    m_txtContactName = locked(frame, "txtContactName");
    m_txtInvoiceStatus = locked(frame, "txtInvoiceStatus");
    m_txtDespatchStatus = locked(frame, "txtDespatchStatus");
    m_txtDueDate = locked(frame, "txtDueDate");
    // None of the layouts below takes this box, so if it were visible it would lie over the top
    // left corner of the tab.
    m_txtDueDate->setVisible(false);
    m_lblPaymentType = borderedLabel(frame, "lblPaymentType", QString());
    m_lblPaymentType->setAutoFillBackground(true);
    m_lblPaymentType->setStyleSheet(QStringLiteral("background: white"));

    auto* left = new QFormLayout;
    left->addRow(QStringLiteral("Deliver To:"), m_txtAddress2);
    left->addRow(QStringLiteral("Notes"), m_txtNotes);
    auto* right = new QFormLayout;
    right->addRow(QStringLiteral("Order No:"), m_txtSalesOrderNo2);
    right->addRow(QStringLiteral("Phone No:"), m_txtCustPhoneNo);
    right->addRow(QStringLiteral("Contact:"), m_txtContactName);
    right->addRow(QStringLiteral("Invoice Status:"), m_txtInvoiceStatus);
    right->addRow(QStringLiteral("Despatch No:"), m_txtDespatchStatus);
    right->addRow(QStringLiteral("Payment type:"), m_lblPaymentType);

    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addSpacing(12);
    top->addLayout(right, 1);
    auto* v = new QVBoxLayout(frame);
    v->addLayout(top);
    v->addWidget(buildCardFrame());
    v->addStretch(1);
    return frame;
}

QGroupBox* InvoiceWindow::buildCardFrame()
{
    m_fraCard = new QGroupBox(QStringLiteral("Card Details"), this);
    m_fraCard->setObjectName(QStringLiteral("fraCard"));
    m_cboCardType = new KeyCombo(m_fraCard, m_ctx.db);
    m_cboCardType->setObjectName(QStringLiteral("cboCardType"));
    m_cboCardType->setEditable(true);
    // The combo is editable so that it can show a text that is not among its items, and its line
    // edit is read-only so that nobody can type there. setEditable has to come first, because a
    // combo that is not editable has no line edit.
    m_cboCardType->lineEdit()->setReadOnly(true);
    auto* number = new QHBoxLayout;
    for (int i = 0; i < 5; ++i) {
        // Five boxes of four characters give room for a number of up to twenty, named txtCardNo_0
        // to txtCardNo_4. The temporary byte array lives until the call has returned, so the name
        // pointer is valid while locked uses it.
        m_txtCardNo[i] = locked(m_fraCard, QStringLiteral("txtCardNo_%1").arg(i).toLatin1().constData(), 4);
        m_txtCardNo[i]->setFixedWidth(52);
        number->addWidget(m_txtCardNo[i]);
    }
    number->addStretch(1);
    m_txtCardHolder = locked(m_fraCard, "txtCardHolder");
    m_txtSwitch = locked(m_fraCard, "txtSwitch", 2);
    // The security code is never stored, so it is never shown.
    m_txtSecurityCode = locked(m_fraCard, "txtSecurityCode", 4);
    m_txtValid = locked(m_fraCard, "txtValid", 5);
    m_txtExpires = locked(m_fraCard, "txtExpires", 5);
    m_txtIssuingBank = locked(m_fraCard, "txtIssuingBank", 50);
    auto* f = new QFormLayout(m_fraCard);
    f->addRow(QStringLiteral("Card Type:"), m_cboCardType);
    f->addRow(QStringLiteral("Card Number:"), number);
    f->addRow(QStringLiteral("Card Holder:"), m_txtCardHolder);
    f->addRow(QStringLiteral("Issue No (Debit):"), m_txtSwitch);
    f->addRow(QStringLiteral("Security Code:"), m_txtSecurityCode);
    f->addRow(QStringLiteral("Valid From:"), m_txtValid);
    f->addRow(QStringLiteral("Expires:"), m_txtExpires);
    f->addRow(QStringLiteral("Issuing Bank:"), m_txtIssuingBank);
    // Qt disables the children along with their group, so this also keeps the card type list from
    // being opened, which the read-only line edit alone would not do.
    m_fraCard->setEnabled(false);
    return m_fraCard;
}

// ---------------------------------------------------------------- opening an invoice

void InvoiceWindow::openRow(int row)
{
    ui::BusyCursor busy;
    RowSetModel* m = m_invoiceGrd->rows();
    if (row < 0 || row >= m->rowCount())
        return;
    // The two numbers and the status are taken from the row before InvoiceView(0, 0) is called,
    // because zeros tell it to keep the current numbers and it then shows the invoice set here.
    m_currentInvoiceNum = m->value(row, ListInvoiceNo).toLongLong();
    m_currentOrderNum = m->value(row, ListOrderNo).toLongLong();
    m_invoiceStatus = m->value(row, ListStatus).toString().trimmed();
    InvoiceView(0, 0);
    // InvoiceView leaves the order number at 0 when the order is gone, and has told the user so.
    // The window then stays on the list instead of turning to empty details.
    if (m_currentOrderNum == 0)
        return;
    CustDetailsInit();
    GetReturnItem();
    selectTab(1);
}

// The same path as openRow, but with the numbers given by the caller, so it does not matter
// whether the invoice is in the list at present.
void InvoiceWindow::showInvoice(qint64 invoiceNo, qint64 orderNo)
{
    // A 0 must not reach InvoiceView, which takes it as keeping the current order: the invoice
    // already open would be shown in place of the one asked for. On this way out the window's
    // state is untouched.
    if (orderNo == 0) {
        ui::message(this, QStringLiteral("Invoice %1 cannot be found.").arg(invoiceNo), ui::Buttons::Ok,
                    ui::Icon::Exclamation);
        return;
    }
    InvoiceView(invoiceNo, orderNo);
    if (m_currentOrderNum == 0)
        return;
    CustDetailsInit();
    GetReturnItem();
    selectTab(1);
}

void InvoiceWindow::tabClicked(int index)
{
    // With no invoice shown only the list can be seen.
    if (m_currentOrderNum == 0 && index != 0) {
        // The tab bar has already moved to the tab that was clicked, so it is set back as well as
        // the page. selectTab blocks the bar's signal, so this does not lead back into tabClicked.
        selectTab(0);
        return;
    }
    m_frames->setCurrentIndex(index);
}

// Turns the tab bar and the page together from code. The bar's signal is blocked so that
// tabClicked does not run, which is why the page has to be set here as well. The blocker's scope
// ends before that, so the user's next click is heard again.
void InvoiceWindow::selectTab(int index)
{
    {
        const QSignalBlocker block(m_tab);
        m_tab->setCurrentIndex(index);
    }
    m_frames->setCurrentIndex(index);
}

// Clearing the order number is what shuts the other two tabs: until another invoice is opened,
// tabClicked sends each click on them back to the list.
void InvoiceWindow::closeDetails()
{
    clearInvoiceView();
    m_currentOrderNum = 0;
    selectTab(0);
}

// Runs from eventFilter when either viewport is resized, and sizes both grids each time. On a grid
// 1000 wide the Specification column gets 400.
void InvoiceWindow::sizeGrids()
{
    m_invoiceGrd->sizeColumns(0, 0, 0, 0, 0);
    m_itemsGrd->sizeColumns(4, 0.4, 0, 0, 0);
}

void InvoiceWindow::closeEvent(QCloseEvent* event)
{
    // A batch still printing ends with the window.
    if (m_printSelTimer->isActive()) {
        m_printSelTimer->stop();
        // printSelected set the progress and the busy state through the shared UI services, which
        // outlive this window, so they must be put back here. endBatch is not used because it
        // would open its summary message while the window is closing.
        ui::services().setProgress(0, 0);
        ui::services().setBusy(false);
    }
    // The last printed invoice is shown only as long as the window that printed it.
    if (m_reportWindow)
        m_reportWindow->close();
    // Leaves no invoice counted as open, so a closed window that still exists refuses to print and
    // keeps its detail tabs shut.
    m_currentOrderNum = 0;
    QWidget::closeEvent(event);
}
