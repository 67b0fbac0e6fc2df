#pragma once

#include "core/Money.h"
#include "core/db/Database.h"
#include "sales/rules/SalesOrders.h"
#include "stock/rules/StockMovements.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The sale of an order's units and the order's one invoice: shared by the despatch that sends
// the units and by the hand-over whose direct items the suppliers send. Each step joins the
// caller's transaction.
namespace sales {

struct SoldUnit {
    qint64 id = 0;  // the stock_items row
    QString barcode;
    bool multiItem = false;
    qint64 batchCode = 0;
    qint64 quantity = 1;
};

// Despatched units are also marked as sent; direct ones never pass despatch.
enum class SaleKind { Despatched, Direct };

// Every unit becomes 'Sold' and leaves stock (with its invoice line when `invoiceRows`); a
// multi-item order line takes its quantity off its stock line's Allocated (not below 0) and the
// single-unit lines are counted again. A unit no longer in stock refuses the whole sale.
Status sellUnits(Database& db, const QList<SoldUnit>& units, SaleKind kind, bool invoiceRows,
                 const movements::Clock& clock = movements::systemClock);

struct InvoiceRequest {
    qint64 orderNo = 0;
    QString customerNo;
    qint64 despatchNo = 0;  // 0 when no despatch goes with it
    QDateTime date;
    QString deliveryReference;  // "" for none
};
// The order's invoice number. An order has one invoice: it is raised ('Complete') only when
// the order has none yet, and then `raised` is set. An invoice found without a despatch (its
// despatch was cancelled, or it had none) is given the request's despatch.
Result<qint64> orderInvoice(Database& db, const InvoiceRequest& request, bool* raised);

// ---- the invoice's despatch

// The order's invoice, when it has no despatch (none went with it, or it was cancelled), goes
// with `despatchNo` from now on; nothing for 0.
Status linkDespatch(Database& db, qint64 orderNo, qint64 despatchNo);
// A despatch row is about to go: an invoice that named it names `replacement` instead (0 for
// none), so no invoice points at a despatch that is not there.
Status despatchGoing(Database& db, qint64 despatchNo, qint64 replacement);

}  // namespace sales
