#include "sales/rules/OrderInvoice.h"

#include "core/SettingsTypes.h"
#include "core/TextHelpers.h"
#include "core/db/DataQueries.h"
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
                              "Delivery_Reference) VALUES (?, 'Complete', ?, ?, ?, ?) RETURNING Invoice_No"};
const NamedQuery RelinkInvoice{"GetInvoiceCmd", "despatch",
                               "UPDATE invoice SET Despatch_No = ? WHERE Sales_Order_No = ? AND (COALESCE(Despatch_No, 0) = 0 "
                               "OR NOT EXISTS (SELECT 1 FROM despatch d WHERE d.Despatch_No = invoice.Despatch_No))"};
const NamedQuery InvoiceDespatchGoing{"GetInvoiceCmd", "despatch going",
                                      "UPDATE invoice SET Despatch_No = ? WHERE Despatch_No = ?"};
// Taken first, and held to the end of the transaction: two workstations adding to one invoice
// at once bill it one after the other, each from what the other committed.
const NamedQuery InvoiceBilling{"GetInvoiceCmd", "billing",
                                "SELECT Sales_Order_No, Customer_No, Billed FROM invoice WHERE Invoice_No = ?{FOR_UPDATE}"};
const NamedQuery InvoicePricing{"GetSalesOrderCmd", "invoice pricing",
                                "SELECT Tax_Code, CarrTax_Code, Payment_Type, Carriage_Net, Surcharge_Percent "
                                "FROM sales_order WHERE Sales_Order_No = ?"};
const NamedQuery InvoiceRowValues{"SoldItemsCmd", "billed", "SELECT Value FROM invoice_items WHERE Sales_Order_No = ? ORDER BY id"};
const NamedQuery StoreBilled{"GetInvoiceCmd", "billed", "UPDATE invoice SET Billed = CAST(? AS NUMERIC(19,4)) WHERE Invoice_No = ?"};
const NamedQuery DebitCustomer{"DebitCustomer", "",
                               "UPDATE contacts SET Balance = COALESCE(Balance, 0) - CAST(? AS NUMERIC(19,4)) "
                               "WHERE Account_No = ? AND Status = 'Customer'"};

// A blank code is no tax; any other must be one of the listed codes.
Result<Money> rateFor(const TaxTable& taxes, const QString& code)
{
    if (code.trimmed().isEmpty())
        return Money();
    const auto rate = rateOf(taxes, code);
    if (!rate)
        return refusal(unknownTaxCodeMessage(code));
    return *rate;
}

}  // namespace

Result<OrderTotals> billedTotals(Database& db, qint64 orderNo, const TaxTable& taxes)
{
    auto order = db.select(InvoicePricing, {orderNo});
    if (!order)
        return order.error();
    if (order->isEmpty())
        return refusal(kNoOrderMessage);
    const auto col = [&](const char* c) { return order->value(0, QLatin1String(c)); };
    auto goodsRate = rateFor(taxes, text::str(col("Tax_Code")));
    if (!goodsRate)
        return goodsRate.error();
    auto carriageRate = rateFor(taxes, text::str(col("CarrTax_Code")));
    if (!carriageRate)
        return carriageRate.error();
    auto values = db.select(InvoiceRowValues, {orderNo});
    if (!values)
        return values.error();
    TotalsInput in;
    for (const auto& r : values->rows)
        in.lines.append(TotalsLine{false, Money::fromVariant(r.value(0)), Money(), 1});
    in.carriage = Money::fromVariant(col("Carriage_Net"));
    in.salesRatePercent = *goodsRate;
    in.carriageRatePercent = *carriageRate;
    in.paymentType = text::str(col("Payment_Type")).trimmed();
    in.surchargePercent = Money::fromVariant(col("Surcharge_Percent"));
    const auto t = computeTotals(in);
    if (!t)
        return DbError::make(6, QStringLiteral("Overflow (an invoice total is beyond %1)").arg(Money::rangeText()));
    return *t;
}

Status sellUnits(Database& db, const QList<SoldUnit>& units, SaleKind kind, bool invoiceRows,
                 const movements::Clock& clock)
{
    QList<qint64> recount, locked;  // locked: the lines whose lock a move has taken
    for (const SoldUnit& u : units) {
        if (auto s = db.exec(kind == SaleKind::Despatched ? MarkSold : MarkSoldDirect, {u.id}); !s)
            return s.error();
        if (u.multiItem) {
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
    for (qint64 line : recount)
        if (auto s = locked.contains(line) ? counters::recountLockedLine(db, line) : counters::checkItemQty(db, line); !s)
            return s;
    return okStatus();
}

Result<qint64> orderInvoice(Database& db, const InvoiceRequest& request, bool* raised)
{
    if (auto lock = db.select(InvoicedOrderLock, {request.orderNo}); !lock)
        return lock.error();
    auto found = db.scalar(OrderInvoice, {request.orderNo});
    if (!found)
        return found.error();
    if (found->isValid() && !found->isNull()) {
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
    if (raised)
        *raised = true;
    db.notices().documentChanged(ChangeNotices::Document::Invoice, *inv);
    return *inv;
}

Result<TaxTable> storedTaxTable(Database& db)
{
    auto rows = db.select(q::SettingsByType, {QString(settingtypes::TaxCode)});
    if (!rows)
        return rows.error();
    QVector<std::array<QVariant, 2>> codes;
    for (const auto& r : rows->rows)
        codes.append({r.value(1), r.value(2)});
    return taxTableOf(codes);
}

Result<Money> billInvoice(Database& db, qint64 invoiceNo, const TaxTable& taxes)
{
    auto inv = db.select(InvoiceBilling, {invoiceNo});
    if (!inv)
        return inv.error();
    if (inv->isEmpty())
        return refusal(QStringLiteral("Invoice %1 is no longer there.").arg(invoiceNo));
    auto totals = billedTotals(db, text::num(inv->value(0, QStringLiteral("Sales_Order_No"))), taxes);
    if (!totals)
        return totals.error();
    const Money gross = totals->gross;
    const MaybeMoney difference = MaybeMoney(gross) - Money::fromVariant(inv->value(0, QStringLiteral("Billed")));
    if (!difference)
        return DbError::make(6, QStringLiteral("Overflow (an invoice total is beyond %1)").arg(Money::rangeText()));
    if (difference->isZero())
        return Money();
    if (auto s = db.exec(StoreBilled, {gross.toSql(), invoiceNo}); !s)
        return s.error();
    db.notices().documentChanged(ChangeNotices::Document::Invoice, invoiceNo);
    const QString customer = inv->text(0, QStringLiteral("Customer_No")).trimmed();
    if (auto s = db.exec(DebitCustomer, {difference->toSql(), customer}); !s)
        return s.error();
    db.notices().contactChanged(QStringLiteral("Customer"));
    return *difference;
}

Status linkDespatch(Database& db, qint64 orderNo, qint64 despatchNo)
{
    if (despatchNo <= 0)
        return okStatus();
    if (auto l = db.exec(RelinkInvoice, {despatchNo, orderNo}); !l)
        return l.error();
    return okStatus();
}

Status despatchGoing(Database& db, qint64 despatchNo, qint64 replacement)
{
    if (auto s = db.exec(InvoiceDespatchGoing, {replacement, despatchNo}); !s)
        return s.error();
    return okStatus();
}

}  // namespace sales
