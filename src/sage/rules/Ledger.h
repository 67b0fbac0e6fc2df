#pragma once

#include "core/Money.h"
#include "core/db/DbError.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>
#include <optional>

class Database;

// The accounting package's two ledgers, read over ODBC, and how one of their accounts becomes a
// row of the contacts.
namespace sage {

enum class Ledger { Sales, Purchase };

QString ledgerTable(Ledger l);      // SALES_LEDGER, PURCHASE_LEDGER
QString contactStatus(Ledger l);    // Customer, Supplier
QString keySuffix(Ledger l);        // CUSTOMER, SUPPLIER
QString ledgerWords(Ledger l);      // sales ledger, purchase ledger
// The contact key of an account reference: the reference trimmed as every key is (its case kept)
// and the suffix (contacts::idref).
QString contactKey(const QVariant& accountRef, Ledger l);

// One ledger row as read: its values by column name in upper case.
using LedgerRow = QVariantMap;

// The two imports: every account of a ledger, or one account chosen by itself.
enum class Import { WholeLedger, ChosenAccount };

// The ledger columns an import reads, in the order of the mapping: all of them for the whole
// ledger, all but DEF_TAX_CODE for a chosen account (which leaves the tax code alone).
QStringList columnsRead(Import kind);
// Refused (Kind::Refused), naming each column of those the import reads that the ledger's columns
// (`ledgerColumns`, as the data source names them, in any letter case) lack: a column that is not
// there would be taken as Null and blank what the contacts hold.
Status requireColumns(const QStringList& ledgerColumns, Ledger l, Import kind);

// One ledger account as the contacts take it: the key, the status, and one value for each
// contacts column written. A text value is a QString or Null; an amount is nullopt for Null.
struct LedgerAccount {
    QString idref;
    QString status;
    QString accountNo;
    QVariant accountName, vatNumber, street, street1, town, county, postCode, contactName, phone, fax,
        contactName2, phone2, email, www, creditTerms, taxCode;
    QVariant lastPayment;  // QDate or Null
    std::optional<Money> balance, creditLimit;
    bool writesTaxCode = true;
};

// An account read for the whole ledger's import: every text trimmed (address line 1 and the
// terms excepted) and Null as empty, the reference standing in for a missing name, both amounts
// required. Fails, naming the account, when an amount is missing or not a number, and refuses
// (Kind::Refused, naming the account's name) an account whose reference is empty once trimmed:
// it has no contact of its own to go to.
Result<LedgerAccount> mapLedgerRow(const LedgerRow& row, Ledger l);

// Refused (Kind::Refused, naming both) when two accounts of one run come to one contact: their
// keys are equal as the database compares the contacts' keys (letter case aside by the engine's
// own rules, white space at either end trimmed off before), so the later would be written over
// the earlier.
Status requireOneAccountAContact(Database& db, const QVector<LedgerAccount>& accounts, Ledger l);

// An account chosen by itself: Nulls stay Null, the name has no stand-in and the tax code is not
// written. A new customer keeps its texts as held (spaces and all) and its amounts as held; an
// existing customer's texts are trimmed; a supplier's texts are trimmed and both amounts are
// required, as in the whole ledger's import. An empty reference is refused as there.
Result<LedgerAccount> mapSelectedRow(const LedgerRow& row, Ledger l, bool existingContact);

// An amount as the ledger gives it (a number, or numeric text with a point); nullopt when Null,
// not a number or out of the range of amounts.
std::optional<Money> ledgerAmount(const QVariant& v);

}  // namespace sage
