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

// ---- what the invoice bills

// The tax codes and their rates as the settings hold them now.
Result<TaxTable> storedTaxTable(Database& db);

// What the invoice of order `orderNo` bills, figure by figure: its rows (each row's value as the
// invoice shows it) priced as its order is: the order's tax code, carriage with its tax code, and
// the card surcharge when its payment type is a credit card; a blank tax code is no tax, a code
// `taxes` does not hold is refused, as is an order that is not there.
Result<OrderTotals> billedTotals(Database& db, qint64 orderNo, const TaxTable& taxes);

// The customer pays for what the invoice bills, once: what it bills is the gross of its rows
// priced as billedTotals prices them. The invoice's customer is debited the
// difference between what it bills now and what it had billed so far (all of it when it is
// new), and the invoice keeps the new figure for Paid to give back. Called whenever rows have
// been added to the invoice; the amount debited (zero when nothing was added).
Result<Money> billInvoice(Database& db, qint64 invoiceNo, const TaxTable& taxes);

// ---- the invoice's despatch

// The order's invoice, when it has no despatch (none went with it, or it was cancelled), goes
// with `despatchNo` from now on; nothing for 0.
Status linkDespatch(Database& db, qint64 orderNo, qint64 despatchNo);
// A despatch row is about to go: an invoice that named it names `replacement` instead (0 for
// none), so no invoice points at a despatch that is not there.
Status despatchGoing(Database& db, qint64 despatchNo, qint64 replacement);

}  // namespace sales
