#include "contacts/windows/ContactCard.h"

#include "contacts/rules/ContactFields.h"
#include "contacts/rules/Contacts.h"
#include "core/LookupCache.h"
#include "core/TextHelpers.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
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
#include <QSignalBlocker>
#include <QValidator>
#include <QVBoxLayout>

#include <algorithm>

using namespace contacts;

namespace {

const QString kWindow = QStringLiteral("contactDetailsFrm");

// A box that keeps only what its typing rule leaves of what is typed, pasted or set, with the
// caret where the user left it.
class TypingRule : public QValidator {
public:
    TypingRule(QString (*rule)(const QString&), QObject* parent) : QValidator(parent), m_rule(rule) {}
    State validate(QString& input, int& pos) const override
    {
        const QString before = input.left(pos);
        input = m_rule(input);
        pos = int(std::min<qsizetype>(m_rule(before).size(), input.size()));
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
    auto* g = new QGridLayout(frame);
    g->setContentsMargins(8, 4, 8, 6);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(3);
    g->setColumnStretch(1, 1);
    return g;
}

void addRow(QGridLayout* g, const QString& caption, QWidget* control)
{
    const int row = g->rowCount();
    g->addWidget(new QLabel(caption, control->parentWidget()), row, 0);
    g->addWidget(control, row, 1);
}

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
    if (w->layout())
        w->layout()->activate();
    w->setFixedSize(w->sizeHint().expandedTo(w->minimumSizeHint()));
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
        sub->setWindowFlags(sub->windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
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
    crossings.openInvoice = [](QWidget* from, qint64, qint64) {
        ui::message(from, QStringLiteral("The invoice window is not available yet."), ui::Buttons::Ok,
                    ui::Icon::Information);
    };
    crossings.customerForSalesOrder = [](QWidget* from, const QString&) {
        ui::message(from, QStringLiteral("The sales order window is not available yet."), ui::Buttons::Ok,
                    ui::Icon::Information);
    };

    auto* frames = new QGridLayout;
    frames->setHorizontalSpacing(8);
    frames->setVerticalSpacing(6);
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
    connect(m_paymentCal, &QCalendarWidget::clicked, this, &ContactCard::paymentDatePicked);
    connect(m_paymentCal, &QCalendarWidget::activated, this, &ContactCard::paymentDatePicked);

    installEventFilter(this);
    for (QGroupBox* f : m_frames)
        f->installEventFilter(this);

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
    g->addWidget(m_cboAccountName, g->rowCount() - 1, 1);
    addRow(g, QStringLiteral("Account Number:"), m_txtAccountNumber);
    addRow(g, QStringLiteral("VAT Number:"), m_txtVATNumber);
    g->setRowStretch(g->rowCount(), 1);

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
    m_cmbInvoices->setInsertPolicy(QComboBox::NoInsert);
    m_txtCreditLimit = namedBox(f, "txtCreditLimit");
    m_txtAccountRefName = namedBox(f, "txtAccountRefName");
    m_txtAccountNotes = new QPlainTextEdit(f);
    m_txtAccountNotes->setObjectName(QStringLiteral("txtAccountNotes"));
    m_txtAccountNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_txtAccountNotes->setTabChangesFocus(true);
    m_txtAccountNotes->setFixedHeight(m_txtAccountNotes->fontMetrics().lineSpacing() * 2 + 10);
    m_txtDateLastPayment = namedBox(f, "txtDateLastPayment", true);
    m_cbtPayment = namedButton(f, "cbtPayment", QStringLiteral("..."));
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
    v->addSpacing(90);
    v->addWidget(cbtUpload);

    connect(cancelCbt, &QPushButton::clicked, this, &ContactCard::closeCard);
    connect(m_finishCbt, &QPushButton::clicked, this, &ContactCard::save);
    connect(m_deleteCbt, &QPushButton::clicked, this, &ContactCard::deleteContact);
    connect(cbtInvoice, &QPushButton::clicked, this, &ContactCard::getInvoice);
    return column;
}

// ---------------------------------------------------------------- opening

void ContactCard::openNew(const QString& contactType, bool salesAdd)
{
    // The cached contacts are read again: the proposed number must be free of the numbers other
    // workstations have added meanwhile.
    if (m_ctx.cache)
        m_ctx.cache->getContacts();
    m_salesAdd = salesAdd;
    reset(true);
    setType(salesAdd ? QStringLiteral("Customer") : contactType);
    WindowRegistry::placeTopLeft(this);
    m_txtAccountName->setFocus();
}

bool ContactCard::openExisting(const QString& contactType, const QString& accountNo)
{
    if (m_ctx.cache)
        m_ctx.cache->getContacts();
    m_salesAdd = false;
    reset(false);
    setType(contactType);
    fillPicker(contactType);
    WindowRegistry::placeTopLeft(this);
    const int entry = m_cboAccountName->findData(accountNo.trimmed(), Qt::UserRole, Qt::MatchFixedString);
    {
        const QSignalBlocker block(m_cboAccountName);
        m_cboAccountName->setCurrentIndex(entry);
    }
    m_cboAccountName->setFocus();
    return loadContact(accountNo);
}

void ContactCard::reset(bool newContact)
{
    m_newContact = newContact;
    m_finishCbt->setText(newContact ? QStringLiteral("Finish") : QStringLiteral("Update"));
    m_txtAccountName->setVisible(newContact);
    m_txtAccountName->setReadOnly(!newContact);
    m_cboAccountName->setVisible(!newContact);
    m_txtAccountNumber->setReadOnly(!newContact);
    // A new card has no contact to delete.
    m_deleteCbt->setEnabled(!newContact);

    m_txtAccountName->clear();
    {
        const QSignalBlocker block(m_cboAccountName);
        m_cboAccountName->clear();
    }
    clearFields();
    if (newContact) {
        m_txtVATNumber->setText(QStringLiteral("none"));
        m_txtCreditLimit->setText(QStringLiteral("0.00"));
        m_txtOutstandingBalance->setText(QStringLiteral("0.00"));
    }
    m_loadedBalance = m_txtOutstandingBalance->text();

    {
        const QSignalBlocker block(m_cboTaxCode);
        m_cboTaxCode->clear();
        if (m_ctx.cache)
            for (const auto& row : m_ctx.cache->taxCodeList)
                if (const QString code = text::str(row[0]); !code.isEmpty())
                    m_cboTaxCode->addItem(code);
        m_cboTaxCode->setCurrentIndex(-1);
    }
    m_cbtPayment->setChecked(false);
    m_paymentCal->hide();
    m_paymentCal->setSelectedDate(QDate::currentDate());
}

void ContactCard::setType(const QString& contactType)
{
    const QString type = contactType.trimmed();
    setWindowTitle(type);
    {
        const QSignalBlocker block(m_cmbContactType);
        m_cmbContactType->setCurrentIndex(m_cmbContactType->findText(type, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    m_txtContactType->setText(m_cmbContactType->currentText());
    // A term chosen before stays chosen when the kind's list holds it too.
    const QString term = m_cmbCreditTerms->currentText();
    const QSignalBlocker block(m_cmbCreditTerms);
    m_cmbCreditTerms->clear();
    m_cmbCreditTerms->addItems(creditTermsOf(m_cmbContactType->currentText()));
    m_cmbCreditTerms->setCurrentIndex(m_cmbCreditTerms->findText(term, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

QString ContactCard::contactType() const { return m_cmbContactType->currentText(); }

void ContactCard::fillPicker(const QString& contactType)
{
    const QSignalBlocker block(m_cboAccountName);
    m_cboAccountName->clear();
    if (!m_ctx.cache)
        return;
    // Each entry carries its account number: two contacts of one name are two entries.
    QVector<const ContactRow*> rows;
    for (const ContactRow& row : m_ctx.cache->contactList)
        if (row.status == contactType.trimmed() && !row.accountName.isEmpty())
            rows << &row;
    std::stable_sort(rows.begin(), rows.end(), [](const ContactRow* a, const ContactRow* b) {
        return a->accountName.compare(b->accountName, Qt::CaseInsensitive) < 0;
    });
    for (const ContactRow* row : rows)
        m_cboAccountName->addItem(row->accountName, row->accountNo);
}

void ContactCard::pickerChosen(int index)
{
    if (index >= 0)
        loadContact(m_cboAccountName->itemData(index).toString());
}

// ---------------------------------------------------------------- one contact

bool ContactCard::loadContact(const QString& accountNo)
{
    ui::BusyCursor busy;
    const QString key = accountNo.trimmed().isEmpty() ? QString() : idref(accountNo, contactType());
    auto found = contacts::loadContact(*m_ctx.db, key);
    if (!found) {
        reportError(kWindow, QStringLiteral("cboAccountName"), found.error(), this);
        return false;
    }
    if (!*found) {
        ui::message(this, key + QStringLiteral(" account does not exist!"), ui::Buttons::Ok, ui::Icon::Exclamation);
        return false;
    }
    clearFields();
    fillFields(**found);
    PopInvoiceCombo();
    return true;
}

void ContactCard::clearFields()
{
    for (QLineEdit* e : {m_txtAccountNumber, m_txtVATNumber, m_txtStreet1, m_txtStreet2, m_txtTown, m_txtCounty,
                         m_txtCountry, m_txtPostCode, m_txtContactName, m_txtTelephone, m_txtMobile, m_txtFax,
                         m_txtEmail, m_txtWebsite, m_txtContactName2, m_txtTelephone2, m_txtCreditLimit,
                         m_txtAccountRefName, m_txtDateLastPayment, m_txtOutstandingBalance})
        e->clear();
    m_txtAccountNotes->clear();
    m_cmbInvoices->clear();
    m_cmbInvoices->setEditText(QString());
    for (QComboBox* c : {m_cmbCreditTerms, m_cboTaxCode}) {
        const QSignalBlocker block(c);
        c->setCurrentIndex(-1);
    }
    // A term kept only for a contact shown earlier goes with it.
    const QStringList terms = creditTermsOf(contactType());
    while (m_cmbCreditTerms->count() > terms.size())
        m_cmbCreditTerms->removeItem(m_cmbCreditTerms->count() - 1);
}

void ContactCard::fillFields(const ContactRecord& c)
{
    auto put = [&](QLineEdit* box, const char* column) {
        if (const QString t = c.text(QLatin1String(column)); !t.isEmpty())
            box->setText(t);
    };
    put(m_txtAccountName, "Account_Name");
    put(m_txtAccountNumber, "Account_No");
    put(m_txtVATNumber, "VAT_Number");
    put(m_txtStreet1, "Street");
    put(m_txtStreet2, "Street_1");
    put(m_txtTown, "Town");
    put(m_txtCounty, "County");
    put(m_txtCountry, "Country");
    put(m_txtPostCode, "Post_Code");
    put(m_txtContactName, "Contact_Name");
    put(m_txtTelephone, "Phone_No");
    put(m_txtMobile, "Mobile");
    put(m_txtFax, "Fax");
    put(m_txtEmail, "Email");
    put(m_txtWebsite, "www");
    put(m_txtContactName2, "Contact_Name_2");
    put(m_txtTelephone2, "Phone_No_2");
    if (const QString term = c.text(QStringLiteral("Credit_Terms")); !term.isEmpty()) {
        const QSignalBlocker block(m_cmbCreditTerms);
        int i = m_cmbCreditTerms->findText(term, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (i < 0) {
            // A term the kind's list does not hold is shown as it is stored, and saved back so.
            m_cmbCreditTerms->addItem(term);
            i = m_cmbCreditTerms->count() - 1;
        }
        m_cmbCreditTerms->setCurrentIndex(i);
    }
    m_txtCreditLimit->setText(amountText(c.value(QStringLiteral("Credit_Limit"))));
    put(m_txtAccountRefName, "Account_Ref_Name");
    if (const QString notes = c.text(QStringLiteral("Notes")); !notes.isEmpty())
        m_txtAccountNotes->setPlainText(notes);
    if (const QVariant paid = c.value(QStringLiteral("Last_Payment")); !paid.isNull())
        m_txtDateLastPayment->setText(dateText(sqlvalue::toDate(paid)));
    m_txtOutstandingBalance->setText(balanceText(c.value(QStringLiteral("Balance"))));
    m_loadedBalance = m_txtOutstandingBalance->text();
    if (const QVariant code = c.value(QStringLiteral("Tax_Code")); !code.isNull()) {
        const QSignalBlocker block(m_cboTaxCode);
        int chosen = -1;
        for (int i = 0; i < m_cboTaxCode->count() && chosen < 0; ++i)
            if (m_cboTaxCode->itemText(i).trimmed() == code.toString().trimmed())
                chosen = i;
        m_cboTaxCode->setCurrentIndex(chosen);
    }
}

void ContactCard::PopInvoiceCombo()
{
    m_cmbInvoices->clear();
    m_cmbInvoices->setEditText(QString());
    auto invoices = invoicesOf(*m_ctx.db, m_txtAccountNumber->text(), contactType());
    if (!invoices) {
        reportError(kWindow, QStringLiteral("cboAccountName"), invoices.error(), this);
        return;
    }
    m_cmbInvoices->addItems(*invoices);
    m_cmbInvoices->setCurrentIndex(invoices->isEmpty() ? -1 : 0);
}

void ContactCard::proposeAccountNumber()
{
    if (m_txtAccountName->text().isEmpty() || !m_txtAccountNumber->text().isEmpty() || m_txtAccountNumber->isReadOnly())
        return;
    const QVector<ContactRow> cached = m_ctx.cache ? m_ctx.cache->contactList : QVector<ContactRow>();
    m_txtAccountNumber->setText(contacts::proposeAccountNumber(m_txtAccountName->text(), cached, randomDraw()));
}

// ---------------------------------------------------------------- events

bool ContactCard::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_txtAccountNumber && (e->type() == QEvent::FocusIn || e->type() == QEvent::MouseButtonPress))
        proposeAccountNumber();
    else if (e->type() == QEvent::MouseButtonPress
             && (watched == this || m_frames.contains(qobject_cast<QGroupBox*>(watched))))
        hideCalendar();
    return QWidget::eventFilter(watched, e);
}

void ContactCard::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!m_placed) {
        m_placed = true;
        fixFrameSize(this);
        WindowRegistry::placeTopLeft(this);
    }
}
