// The contact card's opening, its contact's boxes and its events.
#include "contacts/windows/ContactCard.h"

#include "contacts/rules/ContactFields.h"
#include "contacts/rules/Contacts.h"
#include "core/LookupCache.h"
#include "core/Money.h"
#include "core/TextHelpers.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/UiServices.h"
#include "ui/WindowRegistry.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

using namespace contacts;

namespace {

const QString kWindow = QStringLiteral("contactDetailsFrm");

}  // namespace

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
        // The card's "0.00" in the form its save reads back on this workstation.
        m_txtCreditLimit->setText(numbox::text(Money()));
        m_txtOutstandingBalance->setText(numbox::text(Money()));
    }
    m_loadedBalance = m_txtOutstandingBalance->text();
    m_loadedLastPayment = m_txtDateLastPayment->text();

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
    m_loadedLastPayment = m_txtDateLastPayment->text();
    m_loaded = c;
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
