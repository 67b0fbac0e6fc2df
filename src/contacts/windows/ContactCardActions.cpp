// The contact card's actions: save, delete, Get Invoice and the last-payment calendar.
#include "contacts/windows/ContactCard.h"

#include "contacts/rules/ContactFields.h"
#include "contacts/rules/Contacts.h"
#include "core/LookupCache.h"
#include "core/TextHelpers.h"
#include "core/db/ChangeNotices.h"
#include "sage/rules/AnsiText.h"
#include "sage/rules/CustomerRecord.h"
#include "sage/rules/LedgerSource.h"
#include "sage/rules/SageDataSource.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/Navigator.h"
#include "ui/UiServices.h"
#include "ui/WindowRegistry.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace contacts;

namespace {

const QString kWindow = QStringLiteral("contactDetailsFrm");
const QString kInvalidEntry = QStringLiteral("Invalid Entry");

}  // namespace

// Takes the boxes as raw text and parses none of it; save() hands the result to checkCard first.
// The account number comes from accountNumber() rather than straight from its box, so an existing
// contact is saved under its stored number even if the box shows it cut short.
CardInput ContactCard::input() const
{
    CardInput c;
    c.type = contactType();
    c.accountNo = accountNumber();
    c.accountName = m_txtAccountName->text();
    c.vatNumber = m_txtVATNumber->text();
    c.street = m_txtStreet1->text();
    // The box names run one ahead of the columns: m_txtStreet1 is Street and m_txtStreet2 is
    // Street_1, the same pairing addSavedBoxes uses.
    c.street1 = m_txtStreet2->text();
    c.town = m_txtTown->text();
    c.county = m_txtCounty->text();
    c.country = m_txtCountry->text();
    c.postCode = m_txtPostCode->text();
    c.contactName = m_txtContactName->text();
    c.phoneNo = m_txtTelephone->text();
    c.fax = m_txtFax->text();
    c.mobile = m_txtMobile->text();
    c.email = m_txtEmail->text();
    c.www = m_txtWebsite->text();
    c.contactName2 = m_txtContactName2->text();
    c.phoneNo2 = m_txtTelephone2->text();
    c.creditTerms = m_cmbCreditTerms->currentText();
    c.creditLimit = m_txtCreditLimit->text();
    c.accountRefName = m_txtAccountRefName->text();
    c.notes = m_txtAccountNotes->toPlainText();
    c.lastPayment = m_txtDateLastPayment->text();
    c.balance = m_txtOutstandingBalance->text();
    c.taxCode = m_cboTaxCode->currentText();
    return c;
}

QWidget* ContactCard::boxOf(Field field) const
{
    switch (field) {
    case Field::AccountName: return m_txtAccountName;
    case Field::AccountNumber: return m_txtAccountNumber;
    case Field::CreditLimit: return m_txtCreditLimit;
    case Field::Balance: return m_txtOutstandingBalance;
    case Field::LastPayment: return m_txtDateLastPayment;
    case Field::Telephone: return m_txtTelephone;
    case Field::Telephone2: return m_txtTelephone2;
    case Field::Mobile: return m_txtMobile;
    case Field::Fax: return m_txtFax;
    case Field::Email: return m_txtEmail;
    }
    // The switch has no default case. A Field that checkCard can report needs its own case above,
    // because focusOn calls setFocus on the result directly.
    return nullptr;
}

void ContactCard::focusOn(Field field)
{
    QWidget* box = boxOf(field);
    box->setFocus();
    // boxOf returns a plain QWidget, so the cast finds out whether there is text to select. With
    // the text selected, the next key typed replaces the refused entry.
    if (auto* e = qobject_cast<QLineEdit*>(box))
        e->selectAll();
}

// ---------------------------------------------------------------- save

void ContactCard::save()
{
    // Read once, so the values checked are the very values written.
    const CardInput card = input();
    if (const auto problem = checkCard(card, QDate::currentDate())) {
        ui::message(this, problem->message, ui::Buttons::Ok, ui::Icon::Exclamation, kInvalidEntry);
        focusOn(problem->field);
        return;
    }
    const QString number = accountNumber();
    // Declared outside the block so that the busy cursor is gone before a message is shown. The
    // starting value is a placeholder; both branches below assign the real outcome.
    Result<SaveOutcome> saved = SaveOutcome::Saved;
    {
        ui::BusyCursor busy;
        // Names this card as the author of the change notices its own save sends.
        // onContactsChanged returns at once for that author, so the card does not reload its boxes
        // in the middle of its save.
        const auto mine = m_ctx.db->notices().authoredBy(this);
        // Invoices, payments and credits move the stored balance on their own, so an untouched box
        // must not be written back. For example, the card shows 100.00 and another workstation
        // bills 20.00, leaving 80.00 stored: saving the old box text would restore 100.00 and lose
        // the debit.
        const TypedBoxes typed{m_boxes.changed(QStringLiteral("Balance")), m_boxes.changed(QStringLiteral("Last_Payment"))};
        // A new contact has nothing to compare with. An update also passes m_loaded, the contact
        // as this card last read it, against which a change made elsewhere is noticed and answered
        // with SaveOutcome::Changed.
        saved = m_newContact ? addContact(*m_ctx.db, m_ctx.session, m_road, card)
                             : updateContact(*m_ctx.db, m_ctx.session, m_road, card, m_loaded, typed);
    }
    if (!saved) {
        // The card stays open with what the user typed.
        reportRefusalOrError(kWindow, QStringLiteral("finishCbt"), saved.error(), this, ui::Icon::Exclamation,
                             kInvalidEntry);
        return;
    }
    // These are answers of a save that ran without an error. Every outcome but Saved returns here
    // with the card still open and its boxes untouched.
    switch (*saved) {
    case SaveOutcome::Duplicate:
        ui::message(this, QStringLiteral("This Account Number already exists.\nPlease create another."), ui::Buttons::Ok,
                    ui::Icon::Exclamation, kInvalidEntry);
        focusOn(Field::AccountNumber);
        return;
    case SaveOutcome::NotFound:
        ui::message(this, QStringLiteral("Account cannot be found"), ui::Buttons::Ok, ui::Icon::Exclamation,
                    QStringLiteral("Invalid Record"));
        return;
    case SaveOutcome::Changed:
        ui::message(this, changedElsewhereMessage(), ui::Buttons::Ok, ui::Icon::Exclamation,
                    QStringLiteral("Invalid Record"));
        return;
    case SaveOutcome::Saved:
        break;
    }
    // The cache is renewed for this account before afterSave hands the number to the sales order.
    if (m_ctx.cache)
        m_ctx.cache->getContacts(number);
    if (m_newContact)
        ui::message(this, QStringLiteral("This %1 has been successfully entered into database").arg(card.type),
                    ui::Buttons::Ok, ui::Icon::Information, QStringLiteral("Successful Entry"));
    afterSave(number);
}

// m_salesAdd is set by openNew and cleared by openExisting, so an edit card never changes the
// customer of the order. The number is handed over before the card closes.
void ContactCard::afterSave(const QString& accountNo)
{
    // The contact list follows the change notice of the save.
    if (m_salesAdd)
        m_ctx.navigator->setSalesOrderCustomer(accountNo);
    closeCard();
}

// ---------------------------------------------------------------- delete

void ContactCard::deleteContact()
{
    // reset() disables the button on a new card; this check holds for a call by any other way.
    if (m_newContact)
        return;
    if (ui::message(this, QStringLiteral("Are you sure you wish to remove this entry\nThis is permanent and non-recoverable"),
                    ui::Buttons::YesNo, ui::Icon::None, QStringLiteral("Confirm Delete"))
        != ui::Answer::Yes)
        return;
    const QString number = accountNumber();
    Result<DeleteOutcome> deleted = DeleteOutcome::Deleted;
    {
        ui::BusyCursor busy;
        // The namespace must be written out: inside the class, the plain name finds the member
        // function and hides the free one.
        deleted = contacts::deleteContact(*m_ctx.db, m_ctx.session, m_road, number, contactType());
    }
    if (!deleted) {
        reportRefusalOrError(kWindow, QStringLiteral("deleteCbt"), deleted.error(), this);
        return;
    }
    // Both outcomes go on to renew the cache and close the card. Only an error, handled above,
    // leaves it open.
    if (*deleted == DeleteOutcome::Deleted)
        ui::message(this, QStringLiteral("This entry has been deleted"), ui::Buttons::Ok, ui::Icon::Information,
                    QStringLiteral("Confirm Delete"));
    else
        ui::message(this, QStringLiteral("Account cannot be found"), ui::Buttons::Ok, ui::Icon::Exclamation,
                    QStringLiteral("Invalid Record"));
    // Deleted here or elsewhere, the contact is gone: the cached list follows.
    if (m_ctx.cache)
        m_ctx.cache->getContacts(number);
    closeCard();
}

// ---------------------------------------------------------------- invoices

void ContactCard::getInvoice()
{
    // The box can be typed in as well as picked from, so its text is sorted into empty, not
    // numeric or a number before any query runs.
    const InvoiceChoice choice = readInvoiceNumber(m_cmbInvoices->currentText());
    if (choice.kind != InvoiceChoice::Kind::Number) {
        ui::message(this,
                    choice.kind == InvoiceChoice::Kind::Empty ? QStringLiteral("No invoice selected")
                                                              : QStringLiteral("Invoice is not numeric"),
                    ui::Buttons::Ok, ui::Icon::Exclamation, QStringLiteral("Invalid selected"));
        m_cmbInvoices->setFocus();
        return;
    }
    auto order = salesOrderOfInvoice(*m_ctx.db, choice.number);
    if (!order) {
        reportError(kWindow, QStringLiteral("cbtInvoice"), order.error(), this);
        return;
    }
    // The invoice of the contact shown: the window is the right's of the contact's list, so another
    // right given or taken (the Invoices right too) leaves it as it is.
    m_ctx.navigator->openInvoice(choice.number, *order, contacts::rightOfKind(contactType()));
}

// ---------------------------------------------------------------- the last-payment calendar

void ContactCard::togglePaymentCalendar()
{
    if (!m_paymentCal->isVisible()) {
        // An empty or unreadable date box opens the calendar on today.
        const auto shown = parseDateText(m_txtDateLastPayment->text());
        m_paymentCal->setSelectedDate(shown ? *shown : QDate::currentDate());
        // Over the payment frame, below the date box.
        auto* frame = findChild<QGroupBox*>(QStringLiteral("Frame3"));
        // Lines up the calendar's right edge 4 pixels inside the frame's, 20 down from its top, in
        // the card's coordinates. With a frame 300 wide and a calendar 220 wide, it starts 76 from
        // the frame's left.
        const QPoint at = frame->mapTo(this, QPoint(frame->width() - m_paymentCal->sizeHint().width() - 4, 20));
        m_paymentCal->resize(m_paymentCal->sizeHint());
        // A calendar wider than the frame can give a negative position, which is held at the
        // card's edge: a frame at 10 and 200 wide with a calendar of 260 gives -54, so 0 is used.
        m_paymentCal->move(std::max(0, at.x()), std::max(0, at.y()));
        m_paymentCal->raise();
        m_paymentCal->show();
        // Keeps the button pressed in while the calendar is open; hideCalendar releases it.
        m_cbtPayment->setChecked(true);
    } else {
        hideCalendar();
    }
}

void ContactCard::paymentDatePicked()
{
    m_txtDateLastPayment->setText(dateText(m_paymentCal->selectedDate()));
    hideCalendar();
}

void ContactCard::hideCalendar()
{
    m_paymentCal->hide();
    m_cbtPayment->setChecked(false);
}

// ---------------------------------------------------------------- leaving

void ContactCard::closeCard()
{
    hideCalendar();
    if (m_ctx.windows)
        m_ctx.windows->unload(this);
    else
        close();
}

// ---------------------------------------------------------------- the upload

void ContactCard::uploadContact()
{
    ui::BusyCursor busy;
    const QString type = contactType();
    sage::Ledger ledger;
    if (type == QLatin1String("Customer")) {
        ledger = sage::Ledger::Sales;
    } else if (type == QLatin1String("Supplier")) {
        ledger = sage::Ledger::Purchase;
    } else {
        if (type == QLatin1String("Prospect"))
            ui::message(this, QStringLiteral("Not available for Prospective contacts"));
        return;
    }
    const QString account = accountNumber();
    // The time is written with a hyphen because Windows file names cannot hold a colon: a file
    // proposed at 14:07 ends in _14-07.csv.
    const QString proposed =
        account + QLatin1Char('_') + QDateTime::currentDateTime().toString(QStringLiteral("ddMMyy_HH-mm")) +
        QStringLiteral(".csv");
    const QString path = ui::services().saveFile(this, proposed, QString());
    if (path.isEmpty())
        return;
    // Asked before the database or the ledger is read, so answering No leaves the existing file as
    // it was.
    if (QFileInfo::exists(path) &&
        ui::message(this, QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(path),
                    ui::Buttons::YesNo, ui::Icon::Exclamation) != ui::Answer::Yes)
        return;
    m_ctx.exportFile = path;

    auto fail = [this](const DbError& e) { reportError(kWindow, QStringLiteral("cbtUpload"), e, this); };
    // The record comes from the stored contact, not from the boxes.
    auto row = sage::contactRow(*m_ctx.db, idref(account, type));
    // Two cases are kept apart: no result is a database error and ends the upload, while a result
    // without a row means the contact is not stored, and the ledger is then not opened.
    if (!row)
        return fail(row.error());
    QStringList lines;
    if (*row) {
        auto source = sage::LedgerSource::open(getSageODBC(*m_ctx.db));
        if (!source)
            return fail(source.error());
        auto held = (*source)->accountRefs(ledger);
        if (!held)
            return fail(held.error());
        // An account the ledger already holds adds no line, so the record is not sent twice.
        if (!held->contains(account))
            lines << sage::customerRecord(sage::columnsOf(**row), sage::uploadStyle(),
                                          m_ctx.cache ? m_ctx.cache->defaultTaxCode : QString());
    }
    QString why;
    const auto bytes = sage::ansiFile(lines, {QStringLiteral("Account ") + account}, &why);
    // Without bytes nothing is written and the reason from ansiFile is reported. Otherwise
    // writeWholeFile gives its own reason, empty when the file was written.
    const QString failed = bytes ? sage::writeWholeFile(path, *bytes) : why;
    if (!failed.isEmpty())
        fail(DbError::make(0, failed));
}
