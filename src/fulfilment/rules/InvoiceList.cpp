#include "fulfilment/rules/InvoiceList.h"

#include "core/TextHelpers.h"
#include "core/db/NamedKeys.h"
#include "core/db/Values.h"
#include "fulfilment/rules/InvoiceQueries.h"

#include <QHash>
#include <QSet>

namespace invoices {

namespace {

// Dates as the grid shows dates, whichever engine read them: the list's read gives every
// well-formed date as a date already; one handed over as text is made a date here, where the
// list is read, so that the window's thread is handed rows it only paints.
Result<RowTable> datesAsDates(Result<RowTable> read)
{
    if (!read)
        return read;
    RowTable& rows = *read;
    for (int i = 0; i < rows.size(); ++i) {
        const RowTable::Tag tag = rows.tag(i, ListInvoiceDate);
        if (tag != RowTable::Tag::Text && tag != RowTable::Tag::Other)
            continue;
        if (const QDateTime dt = sqlvalue::toDateTime(rows.value(i, ListInvoiceDate)); dt.isValid()) {
            QVector<QVariant> row;
            for (int c = 0; c < rows.columnCount(); ++c)
                row << (c == ListInvoiceDate ? QVariant(dt) : rows.value(i, c));
            rows.setRow(i, row);
        }
    }
    return read;
}

}  // namespace

Result<RowTable> allInvoices(Database& db) { return datesAsDates(RowTable::read(db.cursor(q::InvoiceListAll))); }

Result<RowTable> invoicesOf(Database& db, const QString& customerNo)
{
    return datesAsDates(RowTable::read(db.cursor(q::InvoiceListOfCustomer, {customerNo.trimmed()})));
}

Result<RowTable> namedInvoices(Database& db, const QList<qint64>& invoiceNos)
{
    return datesAsDates(RowTable::read(db.cursor(q::InvoiceListAllNamed, {namedkeys::numbers(invoiceNos)})));
}

Result<RowTable> namedInvoicesOf(Database& db, const QString& customerNo, const QList<qint64>& invoiceNos)
{
    return datesAsDates(
        RowTable::read(db.cursor(q::InvoiceListOfCustomerNamed, {customerNo.trimmed(), namedkeys::numbers(invoiceNos)})));
}

Result<QStringList> invoiceCustomers(Database& db)
{
    auto r = db.select(q::InvoiceCustomerNumbers);
    if (!r)
        return r.error();
    QStringList out;
    QSet<QString> seen;
    for (const auto& row : r->rows) {
        const QString t = text::str(row.value(0)).trimmed();
        if (!seen.contains(t)) {
            seen.insert(t);
            out << t;
        }
    }
    return out;
}

Result<RowSet> invoicesWithoutCompanyName(Database& db) { return db.select(q::InvoicesWithoutCompanyName); }

Result<RowSet> invoicesToName(Database& db) { return db.select(q::InvoicesToName); }

Result<int> fillCompanyNames(Database& db, LookupCache& contacts)
{
    auto unnamed = invoicesWithoutCompanyName(db);
    if (!unnamed)
        return unnamed.error();
    auto named = nameInvoices(db, contacts, *unnamed);
    if (!named)
        return named.error();
    return int(named->size());
}

Result<QList<qint64>> nameInvoices(Database& db, LookupCache& contacts, const RowSet& unnamed)
{
    // The invoices were read before the transaction: the names are written only where an invoice
    // still has none, so what another workstation named meanwhile stays.
    if (unnamed.isEmpty())
        return QList<qint64>();
    // The contacts as the other workstations left them (a customer added elsewhere is named).
    // Only the accounts of the invoices without a name are looked up, each in the kept index:
    // a prospect's invoice, or one of a customer since deleted, stays without a name for good, and
    // must not cost a search, let alone a whole read of the contacts, at every opening.
    if (db.followsOtherWorkstations()) {
        contacts.keepCurrent();
        // Being read on a connection of their own (or not read): the invoices are named at an
        // opening after they are in, rather than from a list not in yet.
        if (contacts.contactsState() != LookupCache::ReadState::In)
            return QList<qint64>();
    } else {
        // A connection that hears nobody reads the contacts again when an account is held by none
        // of them (a customer another workstation added since they were read). An account held
        // as another kind (a prospect's invoice) does not: the list would name it no better.
        for (const auto& row : unnamed.rows)
            if (contacts.contactList.placesOf(text::str(row.value(1))).isEmpty()) {
                contacts.getContacts();
                break;
            }
    }
    // Each account is looked up in the kept contacts' index: the first customer of a number, in
    // list order, names its invoices.
    QHash<QString, const ContactRow*> customers;
    for (const auto& row : unnamed.rows) {
        const QString key = text::trimKey(text::str(row.value(1)));
        if (customers.contains(key))
            continue;
        const ContactRow* customer = nullptr;
        for (int place : contacts.contactList.placesOf(key))
            if (contacts.contactList.at(place).status == QLatin1String("Customer")) {
                customer = &contacts.contactList.at(place);
                break;
            }
        customers.insert(key, customer);
    }
    struct Naming {
        QVariant invoiceNo;
        const ContactRow* customer;
    };
    QVector<Naming> naming;
    for (const auto& row : unnamed.rows)
        if (const ContactRow* c = customers.value(text::trimKey(text::str(row.value(1)))))
            naming.push_back({row.value(0), c});
    // The write lock only for names to write: opening the invoices with none to name (a
    // prospect's, a deleted customer's) holds up no other workstation's work, nor waits for it.
    if (naming.isEmpty())
        return QList<qint64>();
    return inTransaction(db, [&]() -> Result<QList<qint64>> {
        QList<qint64> named;
        for (const Naming& n : naming) {
            auto w = db.exec(q::InvoiceCompanyNameUpdate, {n.customer->accountName, n.invoiceNo});
            if (!w)
                return w.error();
            if (*w > 0)
                named << n.invoiceNo.toLongLong();
        }
        return named;
    });
}

}  // namespace invoices
