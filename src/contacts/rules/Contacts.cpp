#include "contacts/rules/Contacts.h"

#include "contacts/rules/ContactFields.h"
#include "contacts/rules/ContactQueries.h"
#include "contacts/rules/CustomerBalance.h"
#include "core/TextHelpers.h"
#include "core/db/NamedKeys.h"
#include "core/db/StoredRights.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace contacts {

namespace {

// The columns a card's save writes (the payment boxes apart): a save goes ahead only while they
// hold what the card loaded.
constexpr const char* kCardColumns[] = {
    "Status",       "VAT_Number", "Street", "Street_1", "Town",           "County",     "Country", "Post_Code",
    "Contact_Name", "Phone_No",   "Mobile", "Fax",      "Contact_Name_2", "Phone_No_2", "Email",   "www",
    "Notes",        "Credit_Terms", "Credit_Limit", "Account_Ref_Name", "Tax_Code"};

// An amount box that passes the card's check: numeric text within the range of amounts.
MaybeMoney amountOf(const QString& text) { return numbox::read(text); }

// A text bound as Null when empty.
QVariant orNull(const QString& stored) { return stored.isEmpty() ? QVariant() : QVariant(stored); }

QVariant textValue(const QString& box) { return orNull(storedText(box)); }

QVariant lastPaymentValue(const QString& box)
{
    const auto d = parseDateText(box);
    return QVariant(d ? *d : noPaymentDate());
}

// The columns both the insert and the update write, in the statements' order from VAT_Number to
// Tax_Code (the insert puts Last_Payment and Balance between Notes and Credit_Terms).
struct Values {
    QVariantList head;  // VAT_Number ... Notes
    QVariantList tail;  // Credit_Terms ... Tax_Code
};

Values valuesOf(const CardInput& c)
{
    Values v;
    v.head = {textValue(c.vatNumber), textValue(c.street), textValue(c.street1), textValue(c.town),
              textValue(c.county),    textValue(c.country), textValue(c.postCode), textValue(c.contactName),
              textValue(c.phoneNo),   textValue(c.mobile), textValue(c.fax),      textValue(c.contactName2),
              textValue(c.phoneNo2),  textValue(c.email),  textValue(c.www),      textValue(c.notes)};
    v.tail = {textValue(c.creditTerms), amountOf(c.creditLimit).value_or(Money{}).toSql(), textValue(c.accountRefName),
              orNull(c.taxCode.trimmed())};
    return v;
}

}  // namespace

// ---------------------------------------------------------------- the card as typed

std::optional<Problem> checkCard(const CardInput& c, const QDate& today)
{
    // Names and numbers are stored trimmed: blanks alone are no name and no number.
    if (storedAccountName(c.accountName).isEmpty())
        return Problem{Field::AccountName, QStringLiteral("Account Name cannot be empty!")};
    if (storedAccountNumber(c.accountNo).isEmpty())
        return Problem{Field::AccountNumber, QStringLiteral("Account Number cannot be empty!")};
    if (!amountOf(c.creditLimit))
        return Problem{Field::CreditLimit, QStringLiteral("Credit Limit must be a numeric figure!")};
    if (!amountOf(c.balance))
        return Problem{Field::Balance, QStringLiteral("Balance should be numerical!")};
    if (storedAccountName(c.accountName).size() > kMaxNameLength)
        return Problem{Field::AccountName, QStringLiteral("Account name can not be more than 50 chars long")};
    if (!c.lastPayment.trimmed().isEmpty()) {
        const auto d = parseDateText(c.lastPayment);
        if (!d)
            return Problem{Field::LastPayment, QStringLiteral("Last payment date must be a date")};
        if (*d > today)
            return Problem{Field::LastPayment, QStringLiteral("Last payment date can not be in the future")};
    }
    if (!validPhone(c.phoneNo, false))
        return Problem{Field::Telephone, QStringLiteral("Telephone number is invalid")};
    if (!validPhone(c.phoneNo2, false))
        return Problem{Field::Telephone2, QStringLiteral("Telephone number is invalid")};
    if (!validPhone(c.mobile, false))
        return Problem{Field::Mobile, QStringLiteral("Mobile number is invalid")};
    if (!validPhone(c.fax, false))
        return Problem{Field::Fax, QStringLiteral("Fax number is invalid")};
    if (!validEmail(c.email))
        return Problem{Field::Email, QStringLiteral("Email address is invalid")};
    return std::nullopt;
}

// ---------------------------------------------------------------- one contact

QString ContactRecord::text(const QString& column) const { return text::str(value(column)).trimmed(); }

Result<std::optional<ContactRecord>> loadContact(Database& db, const QString& key)
{
    auto r = db.select(q::ContactByIdref, {key});
    if (!r)
        return r.error();
    if (r->isEmpty())
        return std::optional<ContactRecord>();
    ContactRecord c;
    c.row.columns = r->columns;
    c.row.rows.append(r->rows.first());
    return std::optional<ContactRecord>(std::move(c));
}

Right rightOfKind(const QString& type)
{
    return type.trimmed().compare(QLatin1String("Supplier"), Qt::CaseInsensitive) == 0 ? Right::Supplier
                                                                                         : Right::Customer;
}

Result<SaveOutcome> addContact(Database& db, const Session& user, Right road, const CardInput& c)
{
    const QString number = storedAccountNumber(c.accountNo);
    const Values v = valuesOf(c);
    const Money opening = amountOf(c.balance).value_or(Money{});
    QVariantList params{idref(number, c.type), number, storedAccountName(c.accountName), c.type.trimmed()};
    params += v.head;
    params << lastPaymentValue(c.lastPayment) << opening.toSql();
    params += v.tail;
    auto added = inTransaction(db, [&]() -> Result<SaveOutcome> {
        if (auto may = storedrights::requireRight(db, user, road, QStringLiteral("add a contact")); !may)
            return may.error();
        // An opening balance moves money as a typed one does; 0 is no move.
        if (!opening.isZero())
            if (auto may = balanceRight(db, user); !may)
                return may.error();
        auto r = db.exec(q::ContactInsert, params);
        if (!r)
            return r.error();
        db.notices().contactChanged(c.type.trimmed(), number);
        return SaveOutcome::Saved;
    });
    // Two workstations adding the same key at once meet at the unique key, and the second is told
    // the number exists.
    if (!added && added.error().kind == DbError::Kind::UniqueViolation)
        return SaveOutcome::Duplicate;
    return added;
}

Result<SaveOutcome> updateContact(Database& db, const Session& user, Right road, const CardInput& c,
                                  const ContactRecord& loaded, TypedBoxes typed)
{
    const Values v = valuesOf(c);
    QVariantList params{c.type.trimmed()};
    params += v.head;
    params += v.tail;
    const QString key = idref(c.accountNo, c.type);
    params << key;
    return inTransaction(db, [&]() -> Result<SaveOutcome> {
        // Holding the row makes a second workstation saving the same card wait here, then find
        // the first one's values in place of those it loaded.
        auto now = db.select(q::ContactHeldByIdref, {key});
        if (!now)
            return now.error();
        if (now->isEmpty())
            return SaveOutcome::NotFound;
        // The rights are read after the wait for the row, so one taken away meanwhile counts.
        if (auto may = storedrights::requireRight(db, user, road, QStringLiteral("change a contact")); !may)
            return may.error();
        if (typed.balance)
            if (auto may = balanceRight(db, user); !may)
                return may.error();
        auto held = [&](const char* column) { return now->value(0, QLatin1String(column)); };
        auto wasLoaded = [&](const char* column) { return loaded.value(QLatin1String(column)); };
        for (const char* column : kCardColumns) {
            const QVariant was = wasLoaded(column);
            const QVariant is = held(column);
            if (was.isNull() != is.isNull() || text::str(was) != text::str(is))
                return SaveOutcome::Changed;
        }
        // A typed balance or payment date replaces the one the card showed, not one that a sale,
        // payment or credit booked since: that booking would be lost without a trace.
        if (typed.balance && !sameBalance(wasLoaded("Balance"), held("Balance")))
            return SaveOutcome::Changed;
        if (typed.lastPayment) {
            const QVariant was = wasLoaded("Last_Payment");
            const QVariant is = held("Last_Payment");
            if (was.isNull() != is.isNull() || text::str(was) != text::str(is))
                return SaveOutcome::Changed;
        }
        auto r = db.exec(q::ContactUpdate, params);
        if (!r)
            return r.error();
        if (*r == 0)
            return SaveOutcome::NotFound;
        if (typed.balance)
            if (auto b = writeTypedBalance(db, key, amountOf(c.balance).value_or(Money{})); !b)
                return b.error();
        if (typed.lastPayment)
            if (auto p = db.exec(q::ContactLastPaymentTyped, {lastPaymentValue(c.lastPayment), key}); !p)
                return p.error();
        db.notices().contactChanged(c.type.trimmed(), storedAccountNumber(c.accountNo));
        return SaveOutcome::Saved;
    });
}

QString changedElsewhereMessage()
{
    return text::changedElsewhereMessage(QStringLiteral("This account"));
}

Result<SaveOutcome> saveNotes(Database& db, const QString& accountNo, const QString& type, const QString& notes,
                              const QString& loaded)
{
    const QString key = idref(accountNo, type);
    return inTransaction(db, [&]() -> Result<SaveOutcome> {
        // Held as the card's Update holds it: of two saves at one moment, the second finds the
        // first one's notes.
        auto now = db.select(q::ContactNotesHeld, {key});
        if (!now)
            return now.error();
        if (now->isEmpty())
            return SaveOutcome::NotFound;
        if (text::str(now->rows[0][0]).trimmed() != loaded.trimmed())
            return SaveOutcome::Changed;
        if (auto w = db.exec(q::ContactNotesUpdate, {notes, key}); !w)
            return w.error();
        db.notices().contactChanged(type.trimmed(), accountNo);
        return SaveOutcome::Saved;
    });
}

Result<DeleteOutcome> deleteContact(Database& db, const Session& user, Right road, const QString& accountNo,
                                    const QString& type)
{
    return inTransaction(db, [&]() -> Result<DeleteOutcome> {
        if (auto may = storedrights::requireRight(db, user, road, QStringLiteral("delete a contact")); !may)
            return may.error();
        auto r = db.exec(q::ContactDelete, {idref(accountNo, type)});
        if (!r)
            return r.error();
        if (*r == 0)
            return DeleteOutcome::NotFound;
        db.notices().contactChanged(type.trimmed(), accountNo);
        return DeleteOutcome::Deleted;
    });
}

// ---------------------------------------------------------------- lists

namespace {

// The name filter as a LIKE pattern: the name's beginning, its wildcards taken literally.
QString namePattern(const QString& prefix)
{
    QString pattern;
    for (const QChar ch : prefix) {
        if (ch == QLatin1Char('%') || ch == QLatin1Char('_') || ch == QLatin1Char('\\'))
            pattern += QLatin1Char('\\');
        pattern += ch;
    }
    return pattern + QLatin1Char('%');
}

}  // namespace

Result<RowSet> listContacts(Database& db, const QString& type, const QString& nameFilter)
{
    const QString prefix = nameFilter.trimmed();
    if (prefix.isEmpty())
        return db.select(q::ContactListOfType, {type});
    return db.select(q::ContactListOfTypeByName, {namePattern(prefix), type});
}

Result<RowTable> listContactsTable(Database& db, const QString& type, const QString& nameFilter)
{
    const QString prefix = nameFilter.trimmed();
    if (prefix.isEmpty())
        return RowTable::read(db.cursor(q::ContactListOfType, {type}));
    return RowTable::read(db.cursor(q::ContactListOfTypeByName, {namePattern(prefix), type}));
}

Result<RowSet> listContacts(Database& db, const QString& type, const QString& nameFilter, const QStringList& accounts)
{
    const QString prefix = nameFilter.trimmed();
    const QString named = namedkeys::texts(accounts);
    if (prefix.isEmpty())
        return db.select(q::ContactListOfTypeNamed, {type, named});
    return db.select(q::ContactListOfTypeByNameNamed, {namePattern(prefix), type, named});
}

ServerOrder listOrder(Database& db) { return ServerOrder(db, q::ContactListOrder); }

Result<QStringList> invoicesOf(Database& db, const QString& accountNo, const QString& type)
{
    const QString number = text::trimKey(accountNo);
    if (number.isEmpty() || type.trimmed() != QLatin1String("Customer"))
        return QStringList();
    auto r = db.select(q::ContactInvoices, {number});
    if (!r)
        return r.error();
    QStringList out;
    for (const auto& row : r->rows)
        out << text::str(row[0]);
    return out;
}

InvoiceChoice readInvoiceNumber(const QString& text)
{
    InvoiceChoice c;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return c;
    c.kind = InvoiceChoice::Kind::NotNumeric;
    if (!isNumericText(t))
        return c;
    bool ok = false;
    const double d = QLocale().toDouble(t, &ok);
    if (!ok)
        return c;
    // The nearest whole number, a half going to the even one.
    const double n = std::nearbyint(d);
    if (!(n >= double(std::numeric_limits<qint32>::min()) && n <= double(std::numeric_limits<qint32>::max())))
        return c;
    c.kind = InvoiceChoice::Kind::Number;
    c.number = qint64(n);
    return c;
}

Result<qint64> salesOrderOfInvoice(Database& db, qint64 invoiceNo)
{
    auto r = db.scalar(q::InvoiceSalesOrder, {invoiceNo});
    if (!r)
        return r.error();
    return text::num(*r);
}

// ---------------------------------------------------------------- texts of the card

QString balanceText(const QVariant& v, const QLocale& locale)
{
    return v.isNull() ? QString() : numbox::text(Money::fromVariant(v), numbox::Form::Grouped, locale);
}

QString amountText(const QVariant& v, const QLocale& locale)
{
    return v.isNull() ? QString() : numbox::text(Money::fromVariant(v), numbox::Form::TwoPlaces, locale);
}

}  // namespace contacts
