/*
 * Two lookups by number, an invoice for a despatch and a status for a sales order, in which a
 * failed query comes back as an error and a missing row as a successful nullopt.
 */
#include "fulfilment/rules/DespatchDetails.h"

#include "core/TextHelpers.h"
#include "sales/rules/SalesQueries.h"

namespace despatch {

namespace {
const NamedQuery DespatchInvoice{"GetDespatchCmd", "invoice", "SELECT Invoice_No FROM despatch WHERE Despatch_No = ?"};
}  // namespace

Result<std::optional<qint64>> invoiceOfDespatch(Database& db, qint64 despatchNo)
{
    auto r = db.select(DespatchInvoice, {despatchNo});
    if (!r)
        return r.error();
    // Tested before the row is read, since rows[0] exists only when something was found.
    if (r->isEmpty())
        return std::optional<qint64>();
    return std::optional<qint64>(text::num(r->rows[0][0]));
}

Result<std::optional<QString>> salesOrderStatus(Database& db, qint64 salesOrderNo)
{
    auto r = db.select(sq::OrderStatus, {salesOrderNo});
    if (!r)
        return r.error();
    if (r->isEmpty())
        return std::optional<QString>();
    return std::optional<QString>(text::str(r->rows[0][0]).trimmed());
}

}  // namespace despatch
