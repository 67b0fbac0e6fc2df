#pragma once

#include "contacts/rules/Contacts.h"
#include "ui/RecordBoxes.h"

#include <QString>
#include <QWidget>

class QCalendarWidget;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
struct AppContext;

// The contact card "contactDetailsFrm": one customer, supplier or prospect with its account
// details, contact details, address and payment details. A new card takes a new account; an edit
// card shows an existing account of its kind, picked by name, and saves it back; a change of its
// contact announced by other work of this workstation (the sales order saving the customer's
// notes, a payment, a credit) is shown in every box the user has not changed.
class ContactCard : public QWidget {
    Q_OBJECT
public:
    explicit ContactCard(AppContext& ctx, QWidget* parent = nullptr);

    // A new card of this kind (a card opened by the sales order's New Customer button, with
    // `salesAdd`, is always a customer's and hands the new account to the order through the
    // navigator). Every box starts afresh. The card carries the right of its road: the Sales
    // right for the sales order's, else the right of the list of the kind.
    void openNew(const QString& contactType, bool salesAdd);
    // An edit card of this kind on the contact with this account number: the picker offers the
    // cached names of the kind. Every box starts afresh; false (after telling the user) when the
    // contact is not there. The card carries the right of the list of the kind.
    bool openExisting(const QString& contactType, const QString& accountNo);

    bool salesAdd() const { return m_salesAdd; }
    bool isNewContact() const { return m_newContact; }

public slots:
    // Lists the invoices of the account shown.
    void PopInvoiceCombo();
    // The hidden Upload button: the stored contact as a customer record for the accounting
    // package, unless its ledger already holds the account.
    void uploadContact();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // ---- building (ContactCardFrames.cpp)
    QGroupBox* buildAccountFrame();
    QGroupBox* buildDetailsFrame();
    QGroupBox* buildAddressFrame();
    QGroupBox* buildPaymentFrame();
    QWidget* buildButtons();
    // ---- filling (ContactCard.cpp)
    void reset(bool newContact);
    void setType(const QString& contactType);
    // The picker offers the contacts of the kind once they are in, `shown` (an account number) chosen.
    void offerNames(const QString& contactType, const QString& shown);
    void fillPicker(const QString& contactType);
    void pickerChosen(int index);
    bool loadContact(const QString& accountNo);
    void clearFields();
    void fillFields(const contacts::ContactRecord& c);
    // The boxes a save writes, each by the contact's column it shows.
    void addSavedBoxes();
    void onContactsChanged(const QStringList& contactTypes);
    void proposeAccountNumber();
    QString contactType() const;
    void takeRoad(Right road);
    // The account number of the card's contact: as stored for a contact loaded (the box may show
    // it cut to the length it takes), as the box keeps it typed for a new one.
    QString accountNumber() const;
    // ---- actions (ContactCardActions.cpp)
    contacts::CardInput input() const;
    void save();
    void afterSave(const QString& accountNo);
    void deleteContact();
    void getInvoice();
    void togglePaymentCalendar();
    void paymentDatePicked();
    void hideCalendar();
    void focusOn(contacts::Field field);
    QWidget* boxOf(contacts::Field field) const;
    void closeCard();

    AppContext& m_ctx;
    bool m_placed = false;
    bool m_newContact = true;
    bool m_salesAdd = false;
    // The right of the road the card was opened through, which its save and delete ask for.
    Right m_road = Right::Customer;
    // The contact as loaded: a save over one made elsewhere since is refused. The payment boxes
    // are written only when the user changed them.
    contacts::ContactRecord m_loaded;
    RecordBoxes m_boxes;

    QLineEdit* m_txtContactType;
    QComboBox* m_cmbContactType;
    QLineEdit* m_txtAccountName;
    QComboBox* m_cboAccountName;
    QLineEdit* m_txtAccountNumber;
    QLineEdit* m_txtVATNumber;
    QLineEdit* m_txtContactName;
    QLineEdit* m_txtTelephone;
    QLineEdit* m_txtFax;
    QLineEdit* m_txtMobile;
    QLineEdit* m_txtEmail;
    QLineEdit* m_txtWebsite;
    QLineEdit* m_txtContactName2;
    QLineEdit* m_txtTelephone2;
    QLineEdit* m_txtStreet1;
    QLineEdit* m_txtStreet2;
    QLineEdit* m_txtTown;
    QLineEdit* m_txtCounty;
    QLineEdit* m_txtCountry;
    QLineEdit* m_txtPostCode;
    QComboBox* m_cmbCreditTerms;
    QComboBox* m_cmbInvoices;
    QLineEdit* m_txtCreditLimit;
    QLineEdit* m_txtAccountRefName;
    QPlainTextEdit* m_txtAccountNotes;
    QLineEdit* m_txtDateLastPayment;
    QPushButton* m_cbtPayment;
    QCalendarWidget* m_paymentCal;
    QLineEdit* m_txtOutstandingBalance;
    QComboBox* m_cboTaxCode;
    QPushButton* m_finishCbt;
    QPushButton* m_deleteCbt;
    QList<QGroupBox*> m_frames;
};
