/*
 * Turns rows of the sales or purchase ledger into LedgerAccount values and refuses input that
 * would damage the contacts. requireColumns checks the column names, mapLedgerRow or
 * mapSelectedRow maps one row, and requireOneAccountAContact compares the keys of the mapped
 * accounts. Both mappers start from keyed, which sets the key, status and last payment date, and
 * differ in how they treat Null, spaces and amounts. Nothing is written here: failures come back
 * as a DbError, and the caller has to stop on it.
 */
#include "sage/rules/Ledger.h"

#include "contacts/rules/ContactFields.h"
#include "core/TextHelpers.h"
#include "core/db/TextKeys.h"
#include "core/db/Values.h"

#include <QLocale>

namespace sage {

QString ledgerTable(Ledger l)
{
    return l == Ledger::Sales ? QStringLiteral("SALES_LEDGER") : QStringLiteral("PURCHASE_LEDGER");
}

QString contactStatus(Ledger l) { return l == Ledger::Sales ? QStringLiteral("Customer") : QStringLiteral("Supplier"); }

QString keySuffix(Ledger l) { return l == Ledger::Sales ? QStringLiteral("CUSTOMER") : QStringLiteral("SUPPLIER"); }

QString ledgerWords(Ledger l)
{
    return l == Ledger::Sales ? QStringLiteral("sales ledger") : QStringLiteral("purchase ledger");
}

QString contactKey(const QVariant& accountRef, Ledger l)
{
    return contacts::idref(text::str(accountRef), contactStatus(l));
}

std::optional<Money> ledgerAmount(const QVariant& v)
{
    // Tested first, so that Null comes out as nullopt and not as an amount of zero.
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    // Numbers are converted by their own type; anything else goes through its text. The C locale
    // makes "1234.56" read the same whatever the regional settings of the machine.
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return Money::fromDouble(v.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return Money::fromInt(v.toLongLong());
    default:
        return Money::parse(v.toString(), QLocale::c());
    }
}

QStringList columnsRead(Import kind)
{
    QStringList columns;
    for (const char* c : {"ACCOUNT_REF", "NAME", "VAT_REG_NUMBER", "ADDRESS_1", "ADDRESS_2", "ADDRESS_3", "ADDRESS_4",
                          "ADDRESS_5", "CONTACT_NAME", "TELEPHONE", "FAX", "TRADE_CONTACT", "TELEPHONE_2", "E_MAIL",
                          "WEB_ADDRESS", "LAST_PAYMENT_DATE", "BALANCE", "TERMS", "CREDIT_LIMIT"})
        columns << QString::fromLatin1(c);
    // Only mapLedgerRow reads this column. A chosen account can therefore be imported from a
    // ledger that lacks it.
    if (kind == Import::WholeLedger)
        columns << QStringLiteral("DEF_TAX_CODE");
    return columns;
}

// Has to pass before rows are mapped: LedgerRow::value gives an invalid QVariant for an absent
// column, and the mappers cannot tell that from a Null.
Status requireColumns(const QStringList& ledgerColumns, Ledger l, Import kind)
{
    QStringList missing;
    // All missing columns are gathered before the refusal, so one message names them all.
    for (const QString& c : columnsRead(kind))
        if (!ledgerColumns.contains(c, Qt::CaseInsensitive))
            missing << c;
    if (missing.isEmpty())
        return okStatus();
    return DbError::make(0,
                         QStringLiteral("The %1 (%2) lacks %3, which the import reads. Nothing has been imported.")
                             .arg(ledgerWords(l), ledgerTable(l),
                                  (missing.size() == 1 ? QStringLiteral("the column ") : QStringLiteral("the columns ")) +
                                      missing.join(QStringLiteral(", "))),
                         DbError::Kind::Refused);
}

namespace {

// Why VB-style code would stop: "Invalid use of Null".
constexpr qint64 kInvalidUseOfNull = 94;
// Both codes go into the error's first argument; the refusals in this file pass 0 there and
// Kind::Refused instead.
constexpr qint64 kTypeMismatch = 13;

// The trimmed reference, used for the account number and in the amount errors, so a message names
// the account as the contacts would hold it.
QString refOf(const LedgerRow& row) { return text::trimKey(text::str(row.value(QStringLiteral("ACCOUNT_REF")))); }

Result<Money> requiredAmount(const LedgerRow& row, const char* column)
{
    const QVariant v = row.value(QString::fromLatin1(column));
    // Missing and unreadable amounts are told apart here, because ledgerAmount returns nullopt for
    // both.
    if (v.isNull() || !v.isValid())
        return DbError::make(kInvalidUseOfNull, QStringLiteral("Invalid use of Null: account %1 has no %2")
                                                    .arg(refOf(row), QString::fromLatin1(column)));
    if (auto m = ledgerAmount(v))
        return *m;
    return DbError::make(kTypeMismatch, QStringLiteral("Type mismatch: the %2 of account %1 is not an amount")
                                            .arg(refOf(row), QString::fromLatin1(column)));
}

// An amount the ledger may leave out: Null stays Null, and anything else must be an amount, as
// for the required ones. Written as Null, a balance beyond the range would wipe the one held.
Result<std::optional<Money>> optionalAmount(const LedgerRow& row, const char* column)
{
    const QVariant v = row.value(QString::fromLatin1(column));
    if (v.isNull() || !v.isValid())
        return std::optional<Money>();
    // Only a value that is present gets here, so an error means that it is not an amount. It is
    // passed on and not turned into Null.
    auto m = requiredAmount(row, column);
    if (!m)
        return m.error();
    return std::optional<Money>(*m);
}

// The text of a column; Null as empty (a zero-length text, never Null).
QString textOf(const LedgerRow& row, const char* column)
{
    const QString s = text::str(row.value(QString::fromLatin1(column)));
    return s.isNull() ? QStringLiteral("") : s;
}
// Goes through textOf, so Null comes out as empty text; nullable below is the one that keeps Null.
QVariant trimmed(const LedgerRow& row, const char* column) { return text::trimBlanks(textOf(row, column)); }

// Null stays Null; otherwise the text, trimmed or as held.
QVariant nullable(const LedgerRow& row, const char* column, bool trim)
{
    const QVariant v = row.value(QString::fromLatin1(column));
    if (v.isNull() || !v.isValid())
        return QVariant();
    return trim ? text::trimBlanks(v.toString()) : v.toString();
}

QVariant dateOf(const LedgerRow& row)
{
    const QVariant v = row.value(QStringLiteral("LAST_PAYMENT_DATE"));
    if (v.isNull() || !v.isValid())
        return QVariant();
    // A date that cannot be read becomes Null and does not stop the import, unlike an amount that
    // cannot be read.
    const QDate d = sqlvalue::toDate(v);
    return d.isValid() ? QVariant(d) : QVariant();
}

// The account with its key. An empty reference would key every such account as one contact, the
// suffix alone.
Result<LedgerAccount> keyed(const LedgerRow& row, Ledger l)
{
    LedgerAccount a;
    a.accountNo = refOf(row);
    // Tested after trimming, so a reference made only of blanks is refused too. The message gives
    // the account's name, as there is no reference to show.
    if (a.accountNo.isEmpty())
        return DbError::make(0,
                             QStringLiteral("The account \"%1\" of the %2 has no account reference, by which its "
                                            "contact is found. Nothing has been imported.")
                                 .arg(text::trimBlanks(textOf(row, "NAME")), ledgerWords(l)),
                             DbError::Kind::Refused);
    a.idref = contacts::idref(a.accountNo, contactStatus(l));
    a.status = contactStatus(l);
    a.lastPayment = dateOf(row);
    return a;
}

}  // namespace

// Maps a row for the whole ledger's import. writesTaxCode keeps its default of true, so the tax
// code read below is meant to be written.
Result<LedgerAccount> mapLedgerRow(const LedgerRow& row, Ledger l)
{
    auto key = keyed(row, l);
    if (!key)
        return key.error();
    // A reference into the Result, not a copy: what is set through it is what `return key` hands
    // back.
    LedgerAccount& a = *key;
    const QString name = text::trimBlanks(textOf(row, "NAME"));
    // A name that is Null, empty or only blanks gives way to the reference: account "A100" without
    // a name is called "A100".
    a.accountName = name.isEmpty() ? a.accountNo : name;
    a.vatNumber = trimmed(row, "VAT_REG_NUMBER");
    a.street = textOf(row, "ADDRESS_1");
    a.street1 = trimmed(row, "ADDRESS_2");
    a.town = trimmed(row, "ADDRESS_3");
    a.county = trimmed(row, "ADDRESS_4");
    a.postCode = trimmed(row, "ADDRESS_5");
    a.contactName = trimmed(row, "CONTACT_NAME");
    a.phone = trimmed(row, "TELEPHONE");
    a.fax = trimmed(row, "FAX");
    a.contactName2 = trimmed(row, "TRADE_CONTACT");
    a.phone2 = trimmed(row, "TELEPHONE_2");
    a.email = trimmed(row, "E_MAIL");
    a.www = trimmed(row, "WEB_ADDRESS");
    a.creditTerms = textOf(row, "TERMS");
    a.taxCode = textOf(row, "DEF_TAX_CODE");
    // Both amounts are checked before either is stored. If both are bad, the error names BALANCE,
    // as it is read first.
    auto balance = requiredAmount(row, "BALANCE");
    if (!balance)
        return balance.error();
    auto limit = requiredAmount(row, "CREDIT_LIMIT");
    if (!limit)
        return limit.error();
    a.balance = *balance;
    a.creditLimit = *limit;
    return key;
}

// Maps a row for the import of one account. existingContact matters only for the sales ledger: a
// supplier's texts are trimmed either way.
Result<LedgerAccount> mapSelectedRow(const LedgerRow& row, Ledger l, bool existingContact)
{
    auto key = keyed(row, l);
    if (!key)
        return key.error();
    LedgerAccount& a = *key;
    a.writesTaxCode = false;
    // The name is trimmed even for a new customer, and a Null name becomes empty text, since
    // textOf is used here and not nullable.
    a.accountName = text::trimBlanks(textOf(row, "NAME"));
    // Trimmed in every case, whatever `trim` below comes to.
    a.vatNumber = nullable(row, "VAT_REG_NUMBER", true);
    // A new customer keeps its texts as the ledger holds them; everyone else has them trimmed.
    const bool trim = l == Ledger::Purchase || existingContact;
    a.street = nullable(row, "ADDRESS_1", trim);
    a.street1 = nullable(row, "ADDRESS_2", trim);
    a.town = nullable(row, "ADDRESS_3", trim);
    a.county = nullable(row, "ADDRESS_4", trim);
    a.postCode = nullable(row, "ADDRESS_5", trim);
    a.contactName = nullable(row, "CONTACT_NAME", trim);
    a.phone = nullable(row, "TELEPHONE", trim);
    a.fax = nullable(row, "FAX", trim);
    a.contactName2 = nullable(row, "TRADE_CONTACT", trim);
    a.phone2 = nullable(row, "TELEPHONE_2", trim);
    a.email = nullable(row, "E_MAIL", trim);
    a.www = nullable(row, "WEB_ADDRESS", trim);
    a.creditTerms = nullable(row, "TERMS", trim);
    // A supplier without a balance or credit limit fails here, while a customer's Null amount
    // passes as nullopt. A value that is present but is not an amount fails for both.
    if (l == Ledger::Purchase) {
        auto balance = requiredAmount(row, "BALANCE");
        if (!balance)
            return balance.error();
        auto limit = requiredAmount(row, "CREDIT_LIMIT");
        if (!limit)
            return limit.error();
        a.balance = *balance;
        a.creditLimit = *limit;
    } else {
        auto balance = optionalAmount(row, "BALANCE");
        if (!balance)
            return balance.error();
        auto limit = optionalAmount(row, "CREDIT_LIMIT");
        if (!limit)
            return limit.error();
        a.balance = *balance;
        a.creditLimit = *limit;
    }
    return key;
}

Status requireOneAccountAContact(Database& db, const QVector<LedgerAccount>& accounts, Ledger l)
{
    // Keys as the contacts compare them: by the database's own comparison, which sets letter case
    // aside by the engine's rules, so that no account of the run is written over another's
    // contact by the unique key.
    QStringList keys;
    keys.reserve(accounts.size());
    for (const LedgerAccount& a : accounts)
        keys << a.idref;
    // Gives for each key the index of the first key equal to it, so a key with no earlier equal
    // points to itself. The accounts must stay in the order of `keys`, as the indexes are used on
    // both.
    auto first = textkeys::firstEqualKeys(db, keys);
    if (!first)
        return first.error();
    // Stops at the first account that repeats an earlier one. If the database finds keys 0 and 2
    // of three equal, the indexes are 0, 1, 0: the loop passes 0 and 1, and at 2 names account 0
    // as the earlier and account 2 as the later.
    for (int i = 0; i < accounts.size(); ++i) {
        if ((*first)[i] == i)
            continue;
        const LedgerAccount& a = accounts[(*first)[i]];
        const LedgerAccount& b = accounts[i];
        return DbError::make(
            0,
            QStringLiteral("The accounts %1 (\"%2\") and %3 (\"%4\") of the %5 would be one contact: references that "
                           "differ only in letter case, or in white space before or after them, are one account here. "
                           "Nothing has been imported.")
                .arg(a.accountNo, a.accountName.toString(), b.accountNo, b.accountName.toString(), ledgerWords(l)),
            DbError::Kind::Refused);
    }
    return okStatus();
}

}  // namespace sage
