// The contact card's opening, its contact's boxes and its events.
#include "contacts/windows/ContactCard.h"

#include "contacts/rules/ContactFields.h"
#include "contacts/rules/Contacts.h"
#include "contacts/rules/CustomerBalance.h"
#include "core/LookupCache.h"
#include "core/Money.h"
#include "core/TextHelpers.h"
#include "core/db/ChangeNotices.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/KeptNamesBox.h"
#include "ui/KeptWait.h"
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
    // The cached contacts are brought in step: the proposed number must be free of the numbers
    // other workstations have added meanwhile.
    if (m_ctx.cache)
        m_ctx.cache->keepCurrent();
    m_salesAdd = salesAdd;
    takeRoad(salesAdd ? Right::Sales : rightOfKind(contactType));
    reset(true);
    setType(salesAdd ? QStringLiteral("Customer") : contactType);
    WindowRegistry::placeTopLeft(this);
    m_txtAccountName->setFocus();
}

bool ContactCard::openExisting(const QString& contactType, const QString& accountNo)
{
    m_salesAdd = false;
    takeRoad(rightOfKind(contactType));
    reset(false);
    setType(contactType);
    offerNames(contactType, text::trimKey(accountNo));
    WindowRegistry::placeTopLeft(this);
    m_cboAccountName->setFocus();
    return loadContact(accountNo);
}

void ContactCard::takeRoad(Right road)
{
    m_road = road;
    if (m_ctx.windows)
        m_ctx.windows->carryRight(this, road);
}

void ContactCard::reset(bool newContact)
{
    m_newContact = newContact;
    m_loaded = {};
    m_finishCbt->setText(newContact ? QStringLiteral("Finish") : QStringLiteral("Update"));
    m_txtAccountName->setVisible(newContact);
    m_txtAccountName->setReadOnly(!newContact);
    m_cboAccountName->setVisible(!newContact);
    m_txtAccountNumber->setReadOnly(!newContact);
    // A balance is typed only by those who may move money on an account; the rule asks again.
    m_txtOutstandingBalance->setReadOnly(!mayTypeBalance(m_ctx.session));
    // A new card has no contact to delete.
    m_deleteCbt->setEnabled(!newContact);

    m_txtAccountName->clear();
    {
        const QSignalBlocker block(m_cboAccountName);
        m_cboAccountName->setCurrentIndex(-1);
    }
    clearFields();
    if (newContact) {
        m_txtVATNumber->setText(QStringLiteral("none"));
        // The card's "0.00" in the form its save reads back on this workstation.
        m_txtCreditLimit->setText(numbox::text(Money()));
        m_txtOutstandingBalance->setText(numbox::text(Money()));
    }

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

QString ContactCard::accountNumber() const
{
    if (m_newContact)
        return storedAccountNumber(m_txtAccountNumber->text());
    return text::trimKey(text::str(m_loaded.value(QStringLiteral("Account_No"))));
}

void ContactCard::offerNames(const QString& contactType, const QString& shown)
{
    if (!m_ctx.cache)
        return;
    // The contact itself is read from the database at once; its picker offers the kept names of
    // its kind once the kept contacts are in, with the contact shown chosen.
    ui::whenContactsIn(*m_ctx.cache, m_cboAccountName, [this, contactType, shown] {
        fillPicker(contactType);
        const auto* names = qobject_cast<const KeptNamesModel*>(m_cboAccountName->model());
        const QSignalBlocker block(m_cboAccountName);
        m_cboAccountName->setCurrentIndex(names ? names->rowOfNumber(shown) : -1);
    });
}

// The picker shows the kept names of the kind, each entry carrying its account number: two
// contacts of one name are two entries.
void ContactCard::fillPicker(const QString& contactType)
{
    const auto kind = KeptContacts::kindOf(contactType);
    if (!m_ctx.cache || !kind)
        return;
    ui::showKeptNames(m_cboAccountName, *m_ctx.cache, *kind);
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
    const QString key = text::trimKey(accountNo).isEmpty() ? QString() : idref(accountNo, contactType());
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
    if (const QString t = c.text(QStringLiteral("Account_Name")); !t.isEmpty())
        m_txtAccountName->setText(t);
    if (const QString t = c.text(QStringLiteral("Account_No")); !t.isEmpty())
        m_txtAccountNumber->setText(t);
    m_loaded = c;
    m_boxes.showAll(c.row, m_loaded.row);
}

void ContactCard::addSavedBoxes()
{
    auto text = [](const RowSet& contact, const char* column) {
        return ContactRecord{contact}.text(QLatin1String(column));
    };
    auto stored = [](const RowSet& contact, const char* column) { return contact.value(0, QLatin1String(column)); };
    auto add = [this](const char* column, RecordBoxes::Read read, RecordBoxes::Show show) {
        m_boxes.add(QLatin1String(column), std::move(read), std::move(show));
    };
    auto box = [&](QLineEdit* e, const char* column) {
        add(column, [e] { return e->text(); }, [e, column, text](const RowSet& contact) { e->setText(text(contact, column)); });
    };
    box(m_txtVATNumber, "VAT_Number");
    box(m_txtStreet1, "Street");
    box(m_txtStreet2, "Street_1");
    box(m_txtTown, "Town");
    box(m_txtCounty, "County");
    box(m_txtCountry, "Country");
    box(m_txtPostCode, "Post_Code");
    box(m_txtContactName, "Contact_Name");
    box(m_txtTelephone, "Phone_No");
    box(m_txtMobile, "Mobile");
    box(m_txtFax, "Fax");
    box(m_txtEmail, "Email");
    box(m_txtWebsite, "www");
    box(m_txtContactName2, "Contact_Name_2");
    box(m_txtTelephone2, "Phone_No_2");
    add("Credit_Terms", [this] { return m_cmbCreditTerms->currentText(); }, [this, text](const RowSet& contact) {
        const QSignalBlocker block(m_cmbCreditTerms);
        const QString term = text(contact, "Credit_Terms");
        int i = term.isEmpty() ? -1 : m_cmbCreditTerms->findText(term, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (!term.isEmpty() && i < 0) {
            // A term the kind's list does not hold is shown as it is stored, and saved back so.
            m_cmbCreditTerms->addItem(term);
            i = m_cmbCreditTerms->count() - 1;
        }
        m_cmbCreditTerms->setCurrentIndex(i);
    });
    add("Credit_Limit", [this] { return m_txtCreditLimit->text(); },
        [this, stored](const RowSet& contact) { m_txtCreditLimit->setText(amountText(stored(contact, "Credit_Limit"))); });
    box(m_txtAccountRefName, "Account_Ref_Name");
    add("Notes", [this] { return m_txtAccountNotes->toPlainText(); },
        [this, text](const RowSet& contact) { m_txtAccountNotes->setPlainText(text(contact, "Notes")); });
    add("Last_Payment", [this] { return m_txtDateLastPayment->text(); }, [this, stored](const RowSet& contact) {
        const QVariant paid = stored(contact, "Last_Payment");
        m_txtDateLastPayment->setText(paid.isNull() ? QString() : dateText(sqlvalue::toDate(paid)));
    });
    add("Balance", [this] { return m_txtOutstandingBalance->text(); },
        [this, stored](const RowSet& contact) { m_txtOutstandingBalance->setText(balanceText(stored(contact, "Balance"))); });
    add("Tax_Code", [this] { return m_cboTaxCode->currentText(); }, [this, text](const RowSet& contact) {
        const QSignalBlocker block(m_cboTaxCode);
        const QString code = text(contact, "Tax_Code");
        int chosen = -1;
        for (int i = 0; i < m_cboTaxCode->count() && chosen < 0 && !code.isEmpty(); ++i)
            if (m_cboTaxCode->itemText(i).trimmed() == code)
                chosen = i;
        m_cboTaxCode->setCurrentIndex(chosen);
    });
}

// Work of this workstation in another window changed a contact of the card's kind (the sales
// order saved the customer's notes, an invoice was paid, a credit booked): every box the user has
// not changed shows the contact as stored now, so the card's Update does not refuse its own user.
// A box the user changed keeps what was typed, and is refused when the contact's column was
// written meanwhile.
void ContactCard::onContactsChanged(const QStringList& contactTypes)
{
    if (m_newContact || !contactTypes.contains(contactType()) || m_ctx.db->notices().author() == this)
        return;
    const QString key = idref(accountNumber(), contactType());
    auto found = contacts::loadContact(*m_ctx.db, key);
    if (!found) {
        reportError(kWindow, QStringLiteral("RefreshContact"), found.error(), this);
        return;
    }
    // A contact deleted meanwhile is told by the save.
    if (*found)
        m_boxes.renewUnchanged((*found)->row, m_loaded.row);
}

void ContactCard::PopInvoiceCombo()
{
    m_cmbInvoices->clear();
    m_cmbInvoices->setEditText(QString());
    auto invoices = invoicesOf(*m_ctx.db, accountNumber(), contactType());
    if (!invoices) {
        reportError(kWindow, QStringLiteral("cboAccountName"), invoices.error(), this);
        return;
    }
    m_cmbInvoices->addItems(*invoices);
    m_cmbInvoices->setCurrentIndex(invoices->isEmpty() ? -1 : 0);
}

void ContactCard::proposeAccountNumber()
{
    auto propose = [this] {
        if (m_txtAccountName->text().isEmpty() || !m_txtAccountNumber->text().isEmpty()
            || m_txtAccountNumber->isReadOnly())
            return;
        const KeptContacts none;
        const KeptContacts& cached = m_ctx.cache ? m_ctx.cache->contactList : none;
        m_txtAccountNumber->setText(contacts::proposeAccountNumber(m_txtAccountName->text(), cached, randomDraw()));
    };
    // The number proposed is free of every number kept: proposed once the contacts are in.
    if (m_ctx.cache && !m_txtAccountName->text().isEmpty() && m_txtAccountNumber->text().isEmpty()
        && !m_txtAccountNumber->isReadOnly())
        ui::whenContactsIn(*m_ctx.cache, m_txtAccountNumber, propose);
    else
        propose();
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
