#pragma once

#include "core/Money.h"
#include "core/db/Database.h"
#include "sales/rules/SalesOrders.h"

#include <QDateTime>
#include <QString>
#include <QVector>

// Direct supply: the order's direct items are sent to the customer by their suppliers. It runs
// inside the hand-over's transaction, so purchase orders, sale and invoice happen together or
// not at all.
namespace sales {

// "The direct item X has no supplier ..." for an item whose supplier is blank or the
// placeholder DIRECT.
QString directWithoutSupplierMessage(const QString& barcode);
// "X, the supplier of the direct item Y, is not a supplier contact ..."
QString directSupplierUnknownMessage(const QString& supplier, const QString& barcode);

struct DirectSupplyRequest {
    qint64 orderNo = 0;
    QString customerNo;     // trimmed
    qint64 despatchNo = 0;  // the despatch of the order's other items; 0 when it has none
    QString defaultTaxCode;
    QDateTime now;
};

struct DirectSupplyResult {
    QVector<qint64> purchaseOrders;  // one per supplier, in the order the suppliers first occur
    qint64 invoiceNo = 0;
    Money debited;  // what the customer's balance went down by: what the direct items added to the invoice
};

// One purchase order per supplier of the order's direct items (in the order the suppliers first
// occur among the items), every line received and priced at cost: the order line's cost, else
// its stock line's cost price. The supplier's tax code (the default code when the supplier has
// none) sets the order's VAT. The direct units are then sold onto the order's invoice, which is
// raised now unless the order has one (an earlier hand-over of the same order raised it), and the
// customer is debited what the direct items add to what the invoice bills.
// Refused (Kind::Refused) when an item has no real supplier, its supplier is not a supplier
// contact, or a supplier's tax code is not in `taxes`.
Result<DirectSupplyResult> supplyDirect(Database& db, const DirectSupplyRequest& request, const TaxTable& taxes);

}  // namespace sales
