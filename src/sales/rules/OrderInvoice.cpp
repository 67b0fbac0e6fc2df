#include "sales/rules/OrderInvoice.h"

#include "stock/rules/StockCounters.h"

namespace sales {

namespace {

const NamedQuery MarkSold{"StockItemCheckCmd", "sold",
                          "UPDATE stock_items SET Status = 'Sold', Despatch_Status = 'TRUE' WHERE id = ?"};
const NamedQuery MarkSoldDirect{"StockItemCheckCmd", "sold direct", "UPDATE stock_items SET Status = 'Sold' WHERE id = ?"};
const NamedQuery LowerAllocated{"StockBatchCheckCmd", "despatched",
                                "UPDATE stock_batch SET Allocated = CASE WHEN COALESCE(Allocated, 0) - ? > 0 "
                                "THEN COALESCE(Allocated, 0) - ? ELSE 0 END WHERE Batch_Code = ?"};
const NamedQuery OrderInvoice{"GetInvoiceCmd", "", "SELECT Invoice_No FROM invoice WHERE Sales_Order_No = ? ORDER BY Invoice_No"};
const NamedQuery RaiseInvoice{"GetInvoiceCmd", "raise",
                              "INSERT INTO invoice (Sales_Order_No, Status, Invoice_Date, Customer_No, Despatch_No, "
                              "Delivery_Reference) VALUES (?, 'Complete', ?, ?, ?, ?) RETURNING Invoice_No"};
const NamedQuery OrderGross{"GetSalesOrderCmd", "gross", "SELECT Gross FROM sales_order WHERE Sales_Order_No = ?"};
const NamedQuery DebitCustomer{"DebitCustomer", "",
                               "UPDATE contacts SET Balance = COALESCE(Balance, 0) - CAST(? AS NUMERIC(19,4)) "
                               "WHERE Account_No = ? AND Status = 'Customer'"};

}  // namespace

Status sellUnits(Database& db, const QList<SoldUnit>& units, SaleKind kind, bool invoiceRows,
                 const movements::Clock& clock)
{
    QList<qint64> recount, locked;  // locked: the lines whose lock a move has taken
    for (const SoldUnit& u : units) {
        if (auto s = db.exec(kind == SaleKind::Despatched ? MarkSold : MarkSoldDirect, {u.id}); !s)
            return s.error();
        if (u.multiItem) {
            if (u.quantity > 0)
                if (auto s = db.exec(LowerAllocated, {u.quantity, u.quantity, u.batchCode}); !s)
                    return s.error();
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
    for (qint64 line : recount)
        if (auto s = locked.contains(line) ? counters::recountLockedLine(db, line) : counters::checkItemQty(db, line); !s)
            return s;
    return okStatus();
}

Result<qint64> orderInvoice(Database& db, const InvoiceRequest& request, bool* raised)
{
    auto found = db.scalar(OrderInvoice, {request.orderNo});
    if (!found)
        return found.error();
    if (found->isValid() && !found->isNull())
        return found->toLongLong();
    const QString& ref = request.deliveryReference;
    auto inv = db.insert(RaiseInvoice, {request.orderNo, request.date, request.customerNo, request.despatchNo,
                                        ref.isEmpty() ? QVariant() : QVariant(ref)});
    if (!inv)
        return inv.error();
    if (raised)
        *raised = true;
    return *inv;
}

Result<Money> debitCustomer(Database& db, qint64 orderNo, const QString& customerNo)
{
    auto gross = db.scalar(OrderGross, {orderNo});
    if (!gross)
        return gross.error();
    const Money amount = Money::fromVariant(*gross);
    if (auto s = db.exec(DebitCustomer, {amount.toSql(), customerNo}); !s)
        return s.error();
    db.notices().contactChanged(QStringLiteral("Customer"));
    return amount;
}

}  // namespace sales
