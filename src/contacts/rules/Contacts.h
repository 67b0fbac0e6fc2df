#pragma once

#include "core/db/Database.h"
#include "core/db/RowTable.h"
#include "core/db/ServerOrder.h"
#include "core/Money.h"
#include "core/Session.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// Rules of one contact as the contact windows work on it: the checks of a card before it is saved,
// adding, updating and deleting a contact, the contacts of one kind, and the invoices of an account.
namespace contacts {

// ---------------------------------------------------------------- the card as typed

// The boxes of a contact card, as the user left them.
struct CardInput {
    QString type;  // "Customer", "Supplier" or "Prospect"
    QString accountNo, accountName, vatNumber;
    QString street, street1, town, county, country, postCode;
    QString contactName, phoneNo, fax, mobile, email, www, contactName2, phoneNo2;
    QString creditTerms, creditLimit, accountRefName, notes, lastPayment, balance, taxCode;
};

// The boxes the checks name, in the order of the checks.
enum class Field { AccountName, AccountNumber, CreditLimit, Balance, LastPayment, Telephone, Telephone2, Mobile, Fax, Email };

struct Problem {
    Field field;
    QString message;  // shown under "Invalid Entry"
};

// The first failing check of a card, in the card's order (name, number, credit limit, balance,
// name length, last payment, the four phone numbers, e-mail); nullopt when all pass. The name
// and number are judged as they would be stored (trimmed); a last-payment date after `today` fails.
std::optional<Problem> checkCard(const CardInput& card, const QDate& today);

// ---------------------------------------------------------------- one contact

// A contact's row as stored; Null columns stay invalid QVariants.
struct ContactRecord {
    RowSet row;
    QVariant value(const QString& column) const { return row.value(0, column); }
    // A text column as the card shows it: trimmed, "" for Null.
    QString text(const QString& column) const;
};
// The contact with this key (see idref); nullopt when there is none.
Result<std::optional<ContactRecord>> loadContact(Database& db, const QString& key);

enum class SaveOutcome { Saved, Duplicate, NotFound, Changed };

// The right of the list of a kind: the Customers right for customers and for prospects (reached
// from the customers), the Suppliers right for suppliers.
Right rightOfKind(const QString& type);

// Each change below is one unit of work; a contact saved or deleted is announced on the connection's
// notices by its kind (ChangeNotices::contactsChanged). Each reads in its work, as stored, the
// right of the road the card was opened through (`road`: the right of the list of the contact's
// kind, or the Sales right for the sales order's New Customer): a user who no longer holds it (nor
// the administrator mark) is refused (Kind::Refused, storedrights::onlyWithRight), nothing written.

// Adds the contact of a checked card: Duplicate when its account number is taken for its kind,
// by this workstation or any other (the key is unique in the database). The name and number are
// stored trimmed and in capitals, the other texts trimmed without commas; an empty box leaves its
// column Null; an empty last payment is stored as 1 January 1900. An opening balance other than 0
// is refused (Kind::Refused, kBalanceNeedsTheInvoicesRight) to a user who may not type a balance
// (contacts/rules/CustomerBalance.h).
Result<SaveOutcome> addContact(Database& db, const Session& user, Right road, const CardInput& card);
// The payment boxes of a card that the user changed since it was loaded. Payments, sales and
// credits write them too, on this workstation or another, so a card writes back only what its
// user typed.
struct TypedBoxes {
    bool balance = false;
    bool lastPayment = false;
};
// Saves the boxes of a checked card over its contact (found by its account number and kind;
// the name and number are not written): NotFound when the contact is gone, Changed (nothing
// written) when a column the card writes no longer holds what `loaded` read, because it was
// saved elsewhere since (another workstation, or another window of this one). The balance and
// the last payment are written only when `typed` says the user changed them, so what a payment,
// sale or credit booked meanwhile is kept; a typed one that is no longer the one `loaded` read
// is Changed too. A typed balance is refused (Kind::Refused, kBalanceNeedsTheInvoicesRight, nothing
// written) to a user who may not type one, and replaces a balance stored beyond the range.
Result<SaveOutcome> updateContact(Database& db, const Session& user, Right road, const CardInput& card,
                                  const ContactRecord& loaded, TypedBoxes typed);
// What the card tells the user after Changed.
QString changedElsewhereMessage();
// Writes the notes of the account `accountNo` of kind `type` from a window other than the card
// (the sales order's customer notes), inside the caller's transaction when there is one: Changed
// (nothing written) when the stored notes no longer read `loaded`, blanks around either aside,
// because they were saved elsewhere since that window read them; NotFound when there is no such
// contact.
Result<SaveOutcome> saveNotes(Database& db, const QString& accountNo, const QString& type, const QString& notes,
                              const QString& loaded);

enum class DeleteOutcome { Deleted, NotFound };
// Deletes the contact of this account number and kind; documents that name the account number
// keep it.
Result<DeleteOutcome> deleteContact(Database& db, const Session& user, Right road, const QString& accountNo,
                                    const QString& type);

// ---------------------------------------------------------------- lists

// The contact list of one kind (Account_No, Account_Name, Contact_Name, Phone_No, Phone_No_2,
// Email, Last_Payment, Balance), in account-number order; with a name filter, those whose name
// begins with it (blanks around it ignored, letter case ignored, "%" and "_" taken literally).
Result<RowSet> listContacts(Database& db, const QString& type, const QString& nameFilter);
// The same list as a compact table, streamed: what the list window shows, read on a connection of
// its own.
Result<RowTable> listContactsTable(Database& db, const QString& type, const QString& nameFilter);
// The rows of that list of the named accounts only, in one statement and in the list's order: an
// account the list would not show (another kind, a name the filter does not find, gone) is not
// among them.
Result<RowSet> listContacts(Database& db, const QString& type, const QString& nameFilter, const QStringList& accounts);
// How the engine orders those lists' account numbers, for a row put in place among the listed ones
// (a server's locale is not the program's: see ServerOrder).
ServerOrder listOrder(Database& db);

// The invoice numbers of a customer's account, in number order. Invoices record no kind of
// contact, so a supplier or prospect with the same account number lists none.
Result<QStringList> invoicesOf(Database& db, const QString& accountNo, const QString& type);

// The invoice number the Get Invoice button reads from its box: Empty for blanks, NotNumeric for
// text that is no number (or none of a 32-bit invoice number); a fraction is rounded to the even
// whole number.
struct InvoiceChoice {
    enum class Kind { Empty, NotNumeric, Number } kind = Kind::Empty;
    qint64 number = 0;
};
InvoiceChoice readInvoiceNumber(const QString& text);
// The sales order of an invoice; 0 when there is no such invoice.
Result<qint64> salesOrderOfInvoice(Database& db, qint64 invoiceNo);

// ---------------------------------------------------------------- texts of the card

// The balance as the card shows it, grouped in the user's locale ("1,234.50", "1.234,50"); "" for
// Null.
QString balanceText(const QVariant& v, const QLocale& locale = QLocale());
// The credit limit as the card shows it: two places in the user's locale; "" for Null.
QString amountText(const QVariant& v, const QLocale& locale = QLocale());

}  // namespace contacts
