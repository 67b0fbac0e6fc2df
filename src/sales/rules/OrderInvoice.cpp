/*
 * Marks an order's units as sold, takes them out of stock, and finds or raises the invoice for the
 * order. sellUnits does the stock side, while orderInvoice returns the invoice number and uses
 * linkDespatch when the invoice already exists. linkDespatch and despatchGoing keep the invoice's
 * despatch number in step with the despatch rows. Each returns at the first error with its earlier
 * writes still pending, so the caller must roll back.
 */
#include "sales/rules/OrderInvoice.h"

#include "core/TextHelpers.h"
#include "stock/rules/LockOrder.h"
#include "stock/rules/StockCounters.h"

namespace sales {

namespace {

const NamedQuery MarkSold{"StockItemCheckCmd", "sold",
                          "UPDATE stock_items SET Status = 'Sold', Despatch_Status = 'TRUE' WHERE id = ?"};
const NamedQuery MarkSoldDirect{"StockItemCheckCmd", "sold direct", "UPDATE stock_items SET Status = 'Sold' WHERE id = ?"};
// The order's row is held while its invoice is raised: a Save on another workstation then either
// finishes before the invoice reads the order, or finds the invoice and keeps what it stands on.
const NamedQuery InvoicedOrderLock{"GetSalesOrderCmd", "invoice lock",
                                   "SELECT Sales_Order_No FROM sales_order WHERE Sales_Order_No = ?{FOR_UPDATE}"};
const NamedQuery OrderInvoice{"GetInvoiceCmd", "", "SELECT Invoice_No FROM invoice WHERE Sales_Order_No = ? ORDER BY Invoice_No"};
const NamedQuery RaiseInvoice{"GetInvoiceCmd", "raise",
                              "INSERT INTO invoice (Sales_Order_No, Status, Invoice_Date, Customer_No, Despatch_No, "
                              "Delivery_Reference, Billed, Settled) VALUES (?, 'Complete', ?, ?, ?, ?, 0, 0) "
                              "RETURNING Invoice_No"};
// Null and 0 both count as no despatch, and so does a number whose despatch row is gone. An
// invoice naming existing despatch 12 keeps it when 15 is offered.
const NamedQuery RelinkInvoice{"GetInvoiceCmd", "despatch",
                               "UPDATE invoice SET Despatch_No = ? WHERE Sales_Order_No = ? AND (COALESCE(Despatch_No, 0) = 0 "
                               "OR NOT EXISTS (SELECT 1 FROM despatch d WHERE d.Despatch_No = invoice.Despatch_No))"};
const NamedQuery InvoiceDespatchGoing{"GetInvoiceCmd", "despatch going",
                                      "UPDATE invoice SET Despatch_No = ? WHERE Despatch_No = ?"};

}  // namespace

Status sellUnits(Database& db, const QList<SoldUnit>& units, SaleKind kind, bool invoiceRows,
                 const movements::Clock& clock)
{
    // All the units first, then their lines, as every work over several units takes them. A sale
    // leaves the bundles made of the lines as they are: what it sells was allocated already.
    QList<qint64> ids;
    for (const SoldUnit& u : units)
        ids << u.id;
    if (auto held = movements::holdUnitsThenLines(db, ids, movements::Bundles::Left); !held)
        return held.error();
    QList<qint64> recount, locked;  // locked: the lines whose lock a move has taken
    for (const SoldUnit& u : units) {
        if (auto s = db.exec(kind == SaleKind::Despatched ? MarkSold : MarkSoldDirect, {u.id}); !s)
            return s.error();
        if (u.multiItem) {
            // A quantity of zero or less leaves the line's counter alone, though the unit is still
            // marked and released.
            if (u.quantity > 0)
                if (auto s = counters::sell(db, u.batchCode, u.quantity); !s)
                    return s;
        } else if (!recount.contains(u.batchCode)) {
            recount << u.batchCode;
        }
        const movements::Outcome o = movements::releaseStockItem(db, u.id, invoiceRows, clock);
        if (o.kind == movements::Outcome::Kind::NotFound)
            return DbError::make(0, u.barcode + QStringLiteral("could not be found!"), DbError::Kind::Refused);
        if (!o.ok())
            return o.error;
        locked << o.batchCode;
    }
    // Counting waits until every unit has been moved, so one count per line sees the final state.
    // Lines a move has locked take the variant for a lock already held.
    for (qint64 line : recount)
        if (auto s = locked.contains(line) ? counters::recountLockedLine(db, line) : counters::checkItemQty(db, line); !s)
            return s;
    return okStatus();
}

Result<qint64> orderInvoice(Database& db, const InvoiceRequest& request, bool* raised)
{
    // Must come before the look-up: a second caller for the same order waits here and then finds
    // the first one's invoice instead of raising another.
    if (auto lock = db.select(InvoicedOrderLock, {request.orderNo}); !lock)
        return lock.error();
    auto found = db.scalar(OrderInvoice, {request.orderNo});
    if (!found)
        return found.error();
    if (found->isValid() && !found->isNull()) {
        // An existing invoice takes only the despatch number from the request; its date, customer
        // and delivery reference stay as they were.
        if (auto l = linkDespatch(db, request.orderNo, request.despatchNo); !l)
            return l.error();
        db.notices().documentChanged(ChangeNotices::Document::Invoice, found->toLongLong());
        return found->toLongLong();
    }
    const QString& ref = request.deliveryReference;
    auto inv = db.insert(RaiseInvoice, {request.orderNo, request.date, request.customerNo, request.despatchNo,
                                        ref.isEmpty() ? QVariant() : QVariant(ref)});
    if (!inv)
        return inv.error();
    // Never set to false here, so the caller must initialise it; a null pointer is allowed.
    if (raised)
        *raised = true;
    db.notices().documentChanged(ChangeNotices::Document::Invoice, *inv);
    return *inv;
}

Status linkDespatch(Database& db, qint64 orderNo, qint64 despatchNo)
{
    // Without this stop, a 0 would overwrite the number of a despatch whose row is gone.
    if (despatchNo <= 0)
        return okStatus();
    if (auto l = db.exec(RelinkInvoice, {despatchNo, orderNo}); !l)
        return l.error();
    return okStatus();
}

// Call it with 0 and the invoice is open to linkDespatch again: 12 becomes 0, and a later link to
// 15 takes hold. No matching invoice is not an error.
Status despatchGoing(Database& db, qint64 despatchNo, qint64 replacement)
{
    if (auto s = db.exec(InvoiceDespatchGoing, {replacement, despatchNo}); !s)
        return s.error();
    return okStatus();
}

}  // namespace sales
