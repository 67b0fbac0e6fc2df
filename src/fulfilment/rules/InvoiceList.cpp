#include "fulfilment/rules/InvoiceList.h"

#include "core/TextHelpers.h"
#include "fulfilment/rules/InvoiceQueries.h"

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
    for (const auto& row : r->rows) {
        const QString t = text::str(row.value(0)).trimmed();
        if (!out.contains(t, Qt::CaseSensitive))
            out << t;
    }
    return out;
}

Result<int> fillCompanyNames(Database& db, const QVector<ContactRow>& contacts)
{
    return inTransaction(db, [&]() -> Result<int> {
        auto r = db.select(q::InvoicesWithoutCompanyName);
        if (!r)
            return r.error();
        int named = 0;
        for (const auto& row : r->rows) {
            const QString account = text::str(row.value(1)).trimmed();
            for (const ContactRow& c : contacts) {
                if (c.status != QLatin1String("Customer") || c.accountNo != account)
                    continue;
                auto w = db.exec(q::InvoiceCompanyNameUpdate, {c.accountName, row.value(0)});
                if (!w)
                    return w.error();
                named += int(*w);
                break;
            }
        }
        return named;
    });
}

}  // namespace invoices
