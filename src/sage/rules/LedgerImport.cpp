/*
 * Copies accounts from a ledger of the accounting package into the contacts table, either a whole
 * ledger or one chosen account. Both ways check the ledger's columns first, map what was read to a
 * LedgerAccount and hand it to writeAccount inside a transaction. writeAccount chooses insert or
 * update by the contact key, and the account's writesTaxCode chooses the statement with or without
 * Tax_Code. Values are bound by position, so the column lists, mappedValues and the order in
 * writeAccount have to change together.
 */
#include "sage/rules/LedgerImport.h"

#include "core/db/Database.h"
#include "sage/rules/LedgerSource.h"

namespace sage {

namespace {

// The 19 columns that both updates set. A column added here also needs a place in
// ORV_INSERT_COLUMNS, a placeholder in both inserts and a value at the same position in
// mappedValues.
#define ORV_MAPPED_COLUMNS                                                                                     \
    "Account_Name = ?, VAT_Number = ?, Street = ?, Street_1 = ?, Town = ?, County = ?, Post_Code = ?, "      \
    "Contact_Name = ?, Phone_No = ?, Fax = ?, Contact_Name_2 = ?, Phone_No_2 = ?, Email = ?, www = ?, "      \
    "Status = ?, Last_Payment = ?, Balance = ?, Credit_Terms = ?, Credit_Limit = ?"
// The bracket of the column list stays open so that each insert can close it, one of them after
// adding Tax_Code. The 21 columns are IDREF, Account_No and the 19 mapped ones, hence 22
// placeholders with the tax code and 21 without.
#define ORV_INSERT_COLUMNS                                                                                     \
    "INSERT INTO contacts (IDREF, Account_No, Account_Name, VAT_Number, Street, Street_1, Town, County, "     \
    "Post_Code, Contact_Name, Phone_No, Fax, Contact_Name_2, Phone_No_2, Email, www, Status, Last_Payment, "  \
    "Balance, Credit_Terms, Credit_Limit"

const NamedQuery ContactKeyFound{"GetContactIDREFCmd", "", "SELECT IDREF FROM contacts WHERE IDREF = ?"};
const NamedQuery LedgerContactInsert{
    "GetContactIDREFCmd", "insert",
    ORV_INSERT_COLUMNS ", Tax_Code) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"};
// The key is bound last here but first in the inserts, which is why writeAccount builds its
// parameter list separately for each case.
const NamedQuery LedgerContactUpdate{"GetContactIDREFCmd", "update",
                                     "UPDATE contacts SET " ORV_MAPPED_COLUMNS ", Tax_Code = ? WHERE IDREF = ?"};
// An account chosen by itself leaves the tax code alone.
const NamedQuery SelectedContactInsert{
    "ContactsCmd", "selective import insert",
    ORV_INSERT_COLUMNS ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"};
const NamedQuery SelectedContactUpdate{"ContactsCmd", "selective import update",
                                       "UPDATE contacts SET " ORV_MAPPED_COLUMNS " WHERE IDREF = ?"};
#undef ORV_MAPPED_COLUMNS
#undef ORV_INSERT_COLUMNS

// An absent amount becomes an empty QVariant rather than a zero, so the two stay distinct.
QVariant amount(const std::optional<Money>& m) { return m ? m->toSql() : QVariant(); }

// The mapped columns from Account_Name to Credit_Limit, in the statements' order.
QVariantList mappedValues(const LedgerAccount& a)
{
    return {a.accountName, a.vatNumber,    a.street,     a.street1,     a.town,
            a.county,      a.postCode,     a.contactName, a.phone,      a.fax,
            a.contactName2, a.phone2,      a.email,       a.www,        a.status,
            a.lastPayment, amount(a.balance), a.creditTerms, amount(a.creditLimit)};
}

// Whether a contact was found is read from the variant being valid, not from its value. A failed
// query is passed on as an error, because taking it for "no contact" would make writeAccount
// insert.
Result<bool> contactExists(Database& db, const QString& key)
{
    auto r = db.scalar(ContactKeyFound, {key});
    if (!r)
        return r.error();
    return r->isValid();
}

Status requireLedgerColumns(LedgerSource& source, Ledger l, Import kind)
{
    auto columns = source.columns(l);
    if (!columns)
        return columns.error();
    return requireColumns(*columns, l, kind);
}

}  // namespace

// Looks the key up and then writes, and opens no transaction of its own: both callers wrap it in
// one so that the two steps belong together.
Result<bool> writeAccount(Database& db, const LedgerAccount& a)
{
    auto exists = contactExists(db, a.idref);
    if (!exists)
        return exists.error();
    QVariantList params;
    if (!*exists) {
        params << a.idref << a.accountNo << mappedValues(a);
        if (a.writesTaxCode)
            params << a.taxCode;
        auto r = db.exec(a.writesTaxCode ? LedgerContactInsert : SelectedContactInsert, params);
        if (!r)
            return r.error();
    } else {
        params << mappedValues(a);
        if (a.writesTaxCode)
            params << a.taxCode;
        params << a.idref;
        auto r = db.exec(a.writesTaxCode ? LedgerContactUpdate : SelectedContactUpdate, params);
        if (!r)
            return r.error();
    }
    db.notices().contactChanged(a.status, a.accountNo);
    // The look-up was made before the write, so its negation still tells an added contact from an
    // updated one.
    return !*exists;
}

Result<ImportCount> importLedger(Database& db, LedgerSource& source, Ledger l, const Progress& progress)
{
    // Calling an empty std::function throws, so a caller that passes no progress is handled here
    // once.
    auto report = [&](int value, int maximum) {
        if (progress)
            progress(value, maximum);
    };
    report(0, 1);
    if (auto s = requireLedgerColumns(source, l, Import::WholeLedger); !s)
        return s.error();
    auto rows = source.readAll(l);
    if (!rows)
        return rows.error();
    // The maximum is at least 1: a ledger of 250 rows gives 250, an empty one gives 1.
    const int maximum = rows->isEmpty() ? 1 : int(rows->size());
    report(0, maximum);

    // Reading pass: every account is taken before anything is written.
    QVector<LedgerAccount> accounts;
    accounts.reserve(rows->size());
    for (const LedgerRow& row : *rows) {
        // The account of this row is not in the list yet, so the count plus one makes the first
        // row report 1.
        report(int(accounts.size()) + 1, maximum);
        auto a = mapLedgerRow(row, l);
        if (!a)
            return a.error();
        accounts.append(*a);
    }
    // Has to come before the writing: two accounts with one key would otherwise both pass, the
    // second updating the contact the first had just added.
    if (auto s = requireOneAccountAContact(db, accounts, l); !s)
        return s.error();
    report(0, maximum);

    // Writing pass, all or nothing.
    return inTransaction(db, [&]() -> Result<ImportCount> {
        ImportCount count;
        for (int i = 0; i < accounts.size(); ++i) {
            auto added = writeAccount(db, accounts[i]);
            if (!added) {
                // The error is copied so that the account number can go in front of its text;
                // without it the user could not tell which account of the ledger was refused.
                DbError e = added.error();
                e.description = QStringLiteral("Account %1: %2").arg(accounts[i].accountNo, e.description);
                return e;
            }
            ++(*added ? count.added : count.updated);
            report(i, maximum);
        }
        return count;
    });
}

Result<std::optional<bool>> importSelected(Database& db, LedgerSource& source, Ledger l, const QString& accountRef)
{
    if (auto s = requireLedgerColumns(source, l, Import::ChosenAccount); !s)
        return s.error();
    auto row = source.account(l, accountRef);
    if (!row)
        return row.error();
    if (!*row)
        return std::optional<bool>();
    // This look-up only serves the mapping, which depends on whether the contact is already there.
    // writeAccount makes its own look-up inside the transaction and decides by that one.
    auto exists = contactExists(db, contactKey(accountRef, l));
    if (!exists)
        return exists.error();
    auto a = mapSelectedRow(**row, l, *exists);
    if (!a)
        return a.error();
    // One row: the key's look-up and the write are one unit, so a contact added meanwhile on
    // another workstation is met at the unique key instead of being written twice.
    auto added = inTransaction(db, [&]() { return writeAccount(db, *a); });
    if (!added)
        return added.error();
    // Three answers are kept apart: an error in the Result, nullopt for an account not found, and
    // true or false for added or updated.
    return std::optional<bool>(*added);
}

}  // namespace sage
