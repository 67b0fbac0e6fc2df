// The contact card's frames and buttons, as the window lays them out.
#include "contacts/windows/ContactCard.h"

#include "contacts/rules/ContactFields.h"
#include "core/db/ChangeNotices.h"
#include "ui/AppContext.h"
#include "ui/UiServices.h"
#include "ui/WindowHelpers.h"
#include "ui/WindowRegistry.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QValidator>
#include <QVBoxLayout>

#include <algorithm>

using namespace contacts;

namespace {

// A box that keeps only what its typing rule leaves of what is typed, pasted or set, with the
// caret where the user left it. A box the user cannot type in shows what it is given: the number
// of a contact loaded is its key as stored, which the rule for a typed number would change
// ("acme01" would show as another contact's "ACME01").
class TypingRule : public QValidator {
public:
    // The parent must be the line edit itself: validate() finds it through parent() to see whether
    // it is read-only. The box also owns the validator and deletes it.
    TypingRule(QString (*rule)(const QString&), QObject* parent) : QValidator(parent), m_rule(rule) {}
    State validate(QString& input, int& pos) const override
    {
        if (auto* box = qobject_cast<const QLineEdit*>(parent()); box && box->isReadOnly())
            return Acceptable;
        // The caret is placed by running the rule on the text before it alone and taking the
        // length of the result. With a rule that drops spaces, "a bc" with the caret at 3 becomes
        // "abc", and "a b" becomes "ab", so the caret goes to 2, still between b and c.
        const QString before = input.left(pos);
        input = m_rule(input);
        // The limit keeps the caret inside the text where a rule leaves more of the beginning
        // alone than of the whole.
        pos = int(std::min<qsizetype>(m_rule(before).size(), input.size()));
        // The text has already been corrected in place, so no keystroke is refused; QLineEdit
        // takes over the changed text and caret.
        return Acceptable;
    }

private:
    QString (*m_rule)(const QString&);
};

QComboBox* dropDown(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    // The card keeps its size whatever the lists hold.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(8);
    return c;
}

// A frame's rows: a caption and its control, on a tight grid.
QGridLayout* rowsOf(QGroupBox* frame)
{
    // Passing the frame installs the grid as its layout, which alignCaptions() later casts back to
    // QGridLayout.
    auto* g = new QGridLayout(frame);
    g->setContentsMargins(8, 4, 8, 6);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(3);
    g->setColumnStretch(1, 1);
    return g;
}

void addRow(QGridLayout* g, const QString& caption, QWidget* control)
{
    // An empty QGridLayout already counts one row, so a frame's first caption goes to row 1 and
    // row 0 stays empty. The row just added is therefore rowCount() - 1.
    const int row = g->rowCount();
    g->addWidget(new QLabel(caption, control->parentWidget()), row, 0);
    g->addWidget(control, row, 1);
}

// Finds the widest caption of the two frames, then gives that width to the caption column of both:
// captions 70 and 95 wide make both columns at least 95. Captions are found as QLabel children at
// any depth, so another label put in a frame would count too.
void alignCaptions(QGroupBox* upper, QGroupBox* lower)
{
    int width = 0;
    for (QGroupBox* f : {upper, lower})
        for (const QLabel* l : f->findChildren<QLabel*>())
            width = std::max(width, l->sizeHint().width());
    for (QGroupBox* f : {upper, lower})
        static_cast<QGridLayout*>(f->layout())->setColumnMinimumWidth(0, width);
}

QGroupBox* frame(QWidget* parent, const char* name, const QString& caption)
{
    auto* f = new QGroupBox(caption, parent);
    f->setObjectName(QLatin1String(name));
    return f;
}

// The window's frame takes the size its contents ask for and keeps it (a fixed border).
void fixFrameSize(QWidget* w)
{
    // Before the first show the layout may not have run yet, and the size hints below could be out
    // of date.
    if (w->layout())
        w->layout()->activate();
    w->setFixedSize(w->sizeHint().expandedTo(w->minimumSizeHint()));
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
        sub->setWindowFlags(sub->windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        // The limits of an earlier fixed size are lifted first, or adjustSize() could not move
        // away from it.
        sub->setMinimumSize(0, 0);
        sub->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        sub->adjustSize();
        sub->setFixedSize(sub->size());
    }
}

}  // namespace

// ---------------------------------------------------------------- building

ContactCard::ContactCard(AppContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    auto* frames = new QGridLayout;
    frames->setHorizontalSpacing(8);
    frames->setVerticalSpacing(6);
    // Each build function appends its frame to m_frames, so the order of these calls sets the
    // indexes used below: 0 account, 1 details, 2 address, 3 payment.
    frames->addWidget(buildAccountFrame(), 0, 0);
    frames->addWidget(buildDetailsFrame(), 0, 1);
    frames->addWidget(buildAddressFrame(), 1, 0);
    frames->addWidget(buildPaymentFrame(), 1, 1);
    frames->setColumnMinimumWidth(0, 313);
    frames->setColumnMinimumWidth(1, 313);
    // The frames of one column share the width of their captions, so their boxes line up.
    alignCaptions(m_frames[0], m_frames[2]);
    alignCaptions(m_frames[1], m_frames[3]);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(8, 0, 8, 8);
    outer->setSpacing(12);
    outer->addLayout(frames, 1);
    outer->addWidget(buildButtons());

    // The calendar lies over the payment frame while it is shown.
    m_paymentCal = new QCalendarWidget(this);
    m_paymentCal->setObjectName(QStringLiteral("PaymentCal"));
    m_paymentCal->setGridVisible(true);
    m_paymentCal->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_paymentCal->hide();
    // A mouse click gives clicked, Enter or a double-click gives activated; both end in the same
    // slot.
    connect(m_paymentCal, &QCalendarWidget::clicked, this, &ContactCard::paymentDatePicked);
    connect(m_paymentCal, &QCalendarWidget::activated, this, &ContactCard::paymentDatePicked);

    // The card filters its own events as well as those of its frames, so eventFilter() sees them
    // before the normal handlers do. The account number box got the same filter in
    // buildAccountFrame().
    installEventFilter(this);
    for (QGroupBox* f : m_frames)
        f->installEventFilter(this);

    addSavedBoxes();
    if (m_ctx.db)
        connect(&m_ctx.db->notices(), &ChangeNotices::contactsChanged, this, &ContactCard::onContactsChanged);
    // Comes last, once the frames, the buttons and the calendar exist.
    reset(true);
}

QGroupBox* ContactCard::buildAccountFrame()
{
    QGroupBox* f = frame(this, "Frame1", QStringLiteral("Account Details"));
    m_txtContactType = namedBox(f, "txtContactType", true);
    m_txtContactType->setFocusPolicy(Qt::NoFocus);
    // The card's kind, set by the opener only: never shown.
    m_cmbContactType = dropDown(f, "cmbContactType");
    m_cmbContactType->addItems(contactTypes());
    m_cmbContactType->setEnabled(false);
    // It is not put in the grid either, so it would lie loose over the frame if it were shown.
    m_cmbContactType->hide();
    m_txtAccountName = namedBox(f, "txtAccountName");
    m_txtAccountName->setValidator(new TypingRule(&accountNameAsTyped, m_txtAccountName));
    m_cboAccountName = dropDown(f, "cboAccountName");
    setComboDropWidth(m_cboAccountName, 330);
    m_txtAccountNumber = namedBox(f, "txtAccountNumber");
    m_txtAccountNumber->setMaxLength(kMaxNumberLength);
    m_txtAccountNumber->setValidator(new TypingRule(&accountNumberAsTyped, m_txtAccountNumber));
    m_txtAccountNumber->installEventFilter(this);
    m_txtVATNumber = namedBox(f, "txtVATNumber");

    QGridLayout* g = rowsOf(f);
    addRow(g, QStringLiteral("Contact Type:"), m_txtContactType);
    // The name box of a new card and the picker of an edit card share one place.
    addRow(g, QStringLiteral("Account Name:"), m_txtAccountName);
    // The type is in row 1 and the name in row 2, so rowCount() is 3 here and the picker joins the
    // name box in row 2. Sharing a cell, the two would cover each other if both were visible.
    g->addWidget(m_cboAccountName, g->rowCount() - 1, 1);
    addRow(g, QStringLiteral("Account Number:"), m_txtAccountNumber);
    addRow(g, QStringLiteral("VAT Number:"), m_txtVATNumber);
    // The empty row after the last one takes the spare height, which keeps the rows together at
    // the top when the frame beside this one is taller.
    g->setRowStretch(g->rowCount(), 1);

    // activated comes only from the user's choice, so filling the list or setting its index in
    // code does not call pickerChosen().
    connect(m_cboAccountName, &QComboBox::activated, this, &ContactCard::pickerChosen);
    m_frames << f;
    return f;
}

QGroupBox* ContactCard::buildDetailsFrame()
{
    QGroupBox* f = frame(this, "Frame4", QStringLiteral("Details"));
    m_txtContactName = namedBox(f, "txtContactName");
    m_txtTelephone = namedBox(f, "txtTelephone");
    m_txtFax = namedBox(f, "txtFax");
    m_txtMobile = namedBox(f, "txtMobile");
    m_txtEmail = namedBox(f, "txtEmail");
    m_txtWebsite = namedBox(f, "txtWebsite");
    m_txtContactName2 = namedBox(f, "txtContactName2");
    m_txtTelephone2 = namedBox(f, "txtTelephone2");

    QGridLayout* g = rowsOf(f);
    addRow(g, QStringLiteral("Contact Name:"), m_txtContactName);
    addRow(g, QStringLiteral("Tel:"), m_txtTelephone);
    addRow(g, QStringLiteral("Fax:"), m_txtFax);
    addRow(g, QStringLiteral("Mobile:"), m_txtMobile);
    addRow(g, QStringLiteral("Email:"), m_txtEmail);
    addRow(g, QStringLiteral("Web:"), m_txtWebsite);
    addRow(g, QStringLiteral("Alternate Contact:"), m_txtContactName2);
    // The second "Tel:" belongs to the alternate contact in the row above; only the object name
    // tells the two boxes apart.
    addRow(g, QStringLiteral("Tel:"), m_txtTelephone2);
    m_frames << f;
    return f;
}

QGroupBox* ContactCard::buildAddressFrame()
{
    QGroupBox* f = frame(this, "Frame2", QStringLiteral("Address"));
    m_txtStreet1 = namedBox(f, "txtStreet1");
    m_txtStreet2 = namedBox(f, "txtStreet2");
    m_txtTown = namedBox(f, "txtTown");
    m_txtCounty = namedBox(f, "txtCounty");
    m_txtCountry = namedBox(f, "txtCountry");
    m_txtPostCode = namedBox(f, "txtPostCode");

    QGridLayout* g = rowsOf(f);
    addRow(g, QStringLiteral("Street 1:"), m_txtStreet1);
    addRow(g, QStringLiteral("Street 2:"), m_txtStreet2);
    addRow(g, QStringLiteral("Town:"), m_txtTown);
    addRow(g, QStringLiteral("County:"), m_txtCounty);
    addRow(g, QStringLiteral("Country:"), m_txtCountry);
    addRow(g, QStringLiteral("Post Code:"), m_txtPostCode);
    g->setRowStretch(g->rowCount(), 1);
    m_frames << f;
    return f;
}

QGroupBox* ContactCard::buildPaymentFrame()
{
    QGroupBox* f = frame(this, "Frame3", QStringLiteral("Payment Details"));
    m_cmbCreditTerms = dropDown(f, "cmbCreditTerms");
    m_cmbInvoices = dropDown(f, "cmbInvoices");
    m_cmbInvoices->setEditable(true);
    // A text outside the list can be typed, and Enter does not add it to the entries.
    m_cmbInvoices->setInsertPolicy(QComboBox::NoInsert);
    m_txtCreditLimit = namedBox(f, "txtCreditLimit");
    m_txtAccountRefName = namedBox(f, "txtAccountRefName");
    m_txtAccountNotes = namedMemo(f, "txtAccountNotes");
    // Two lines of text and 10 pixels more: with a line spacing of 16 the height is 42.
    m_txtAccountNotes->setFixedHeight(m_txtAccountNotes->fontMetrics().lineSpacing() * 2 + 10);
    m_txtDateLastPayment = namedBox(f, "txtDateLastPayment", true);
    m_cbtPayment = namedButton(f, "cbtPayment", QStringLiteral("..."));
    // The button stays down or up between clicks, and its state has already changed when clicked
    // reaches togglePaymentCalendar().
    m_cbtPayment->setCheckable(true);
    m_cbtPayment->setFixedWidth(24);
    QFont bold = m_cbtPayment->font();
    bold.setBold(true);
    m_cbtPayment->setFont(bold);
    m_txtOutstandingBalance = namedBox(f, "txtOutstandingBalance");
    m_txtOutstandingBalance->setMaxLength(18);
    m_cboTaxCode = dropDown(f, "cboTaxCode");

    auto* date = new QHBoxLayout;
    date->setSpacing(2);
    date->addWidget(m_txtDateLastPayment, 1);
    date->addWidget(m_cbtPayment);

    QGridLayout* g = rowsOf(f);
    addRow(g, QStringLiteral("Credit Terms:"), m_cmbCreditTerms);
    addRow(g, QStringLiteral("Invoices:"), m_cmbInvoices);
    addRow(g, QStringLiteral("Credit Limit:"), m_txtCreditLimit);
    addRow(g, QStringLiteral("Account Ref Name:"), m_txtAccountRefName);
    addRow(g, QStringLiteral("Account Notes:"), m_txtAccountNotes);
    // The date box and its button share one cell as a layout, which addRow() does not take. The
    // row is read once, beforehand: with five rows in it is 6, while after the label is added
    // rowCount() would give 7 and put the boxes a row below their caption.
    const int row = g->rowCount();
    g->addWidget(new QLabel(QStringLiteral("Date Last Payment:"), f), row, 0);
    g->addLayout(date, row, 1);
    addRow(g, QStringLiteral("Outstanding Balance:"), m_txtOutstandingBalance);
    addRow(g, QStringLiteral("Tax Code:"), m_cboTaxCode);

    connect(m_cbtPayment, &QPushButton::clicked, this, &ContactCard::togglePaymentCalendar);
    m_frames << f;
    return f;
}

QWidget* ContactCard::buildButtons()
{
    auto* column = new QWidget(this);
    auto* cancelCbt = namedButton(column, "cancelCbt", QStringLiteral("Cancel"), 89);
    m_finishCbt = namedButton(column, "finishCbt", QStringLiteral("Finish"), 89);
    QFont bold = m_finishCbt->font();
    bold.setBold(true);
    m_finishCbt->setFont(bold);
    m_deleteCbt = namedButton(column, "deleteCbt", QStringLiteral("Delete"), 89);
    auto* cbtInvoice = namedButton(column, "cbtInvoice", QStringLiteral("Get Invoice"), 89);
    // The account export's button: the card never shows it.
    auto* cbtUpload = namedButton(column, "cbtUpload", QStringLiteral("Upload"), 89);
    cbtUpload->setEnabled(false);
    cbtUpload->hide();

    auto* v = new QVBoxLayout(column);
    v->setContentsMargins(0, 8, 0, 0);
    v->setSpacing(7);
    v->addWidget(cancelCbt);
    v->addWidget(m_finishCbt);
    v->addSpacing(32);
    v->addWidget(m_deleteCbt);
    v->addStretch(1);
    v->addWidget(cbtInvoice);
    // A hidden widget takes no room in a layout but this spacing does, so Get Invoice stays at
    // least 90 pixels above the bottom of the column.
    v->addSpacing(90);
    v->addWidget(cbtUpload);

    connect(cancelCbt, &QPushButton::clicked, this, &ContactCard::closeCard);
    connect(m_finishCbt, &QPushButton::clicked, this, &ContactCard::save);
    connect(cbtUpload, &QPushButton::clicked, this, &ContactCard::uploadContact);
    connect(m_deleteCbt, &QPushButton::clicked, this, &ContactCard::deleteContact);
    connect(cbtInvoice, &QPushButton::clicked, this, &ContactCard::getInvoice);
    return column;
}

// Size and place are set on the first show only, not in the constructor, where the subwindow that
// fixFrameSize() looks for need not be the parent yet. Later shows leave the window as it is.
void ContactCard::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!m_placed) {
        // Set before the work, so that a show event raised during it does not start it again.
        m_placed = true;
        fixFrameSize(this);
        WindowRegistry::placeTopLeft(this);
    }
}
