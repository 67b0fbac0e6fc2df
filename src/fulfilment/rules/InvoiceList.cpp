#include "fulfilment/rules/InvoiceList.h"

#include "core/TextHelpers.h"
#include "fulfilment/rules/InvoiceQueries.h"

#include <QHash>
#include <QSet>

namespace invoices {

Result<RowTable> allInvoices(Database& db) { return RowTable::read(db.cursor(q::InvoiceListAll)); }

Result<RowTable> invoicesOf(Database& db, const QString& customerNo)
{
    return RowTable::read(db.cursor(q::InvoiceListOfCustomer, {customerNo.trimmed()}));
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

Result<int> fillCompanyNames(Database& db, LookupCache& contacts)
{
    // Read before the transaction: the names are written only where an invoice still has none,
    // so what another workstation named meanwhile stays.
    auto r = db.select(q::InvoicesWithoutCompanyName);
    if (!r)
        return r.error();
    if (r->isEmpty())
        return 0;
    // An account this workstation's contacts do not hold under any kind (a customer another
    // workstation added since they were read) has them read again first. An account held as
    // another kind (a prospect's invoice) does not: the list would name it no better.
    QSet<QString> held;
    for (const ContactRow& c : contacts.contactList)
        held.insert(text::trimKey(c.accountNo));
    for (const auto& row : r->rows)
        if (!held.contains(text::trimKey(text::str(row.value(1))))) {
            contacts.getContacts();
            break;
        }
    // The customers by account number, the first of a number kept, looked up once an invoice
    // rather than searched for among every contact.
    QHash<QString, const ContactRow*> customers;
    for (const ContactRow& c : contacts.contactList)
        if (c.status == QLatin1String("Customer") && !customers.contains(text::trimKey(c.accountNo)))
            customers.insert(text::trimKey(c.accountNo), &c);
    return inTransaction(db, [&]() -> Result<int> {
        int named = 0;
        for (const auto& row : r->rows) {
            const ContactRow* c = customers.value(text::trimKey(text::str(row.value(1))));
            if (!c)
                continue;
            auto w = db.exec(q::InvoiceCompanyNameUpdate, {c->accountName, row.value(0)});
            if (!w)
                return w.error();
            named += int(*w);
        }
        return named;
    });
}

}  // namespace invoices
