#pragma once

#include "core/db/Database.h"

#include <QString>
#include <QVector>
#include <variant>

// What the printed purchase order shows, every value as the page prints it.
namespace purchasing {

struct PrintedLine {
    QString quantity, stockCode, manufacturer, model, unitPrice, total, specification;
};

struct PrintedOrder {
    // The order.
    QString orderNo, poDate, deliveryDate, buyer, currency, paymentMethod, paymentTerms;
    QString carriage, subTotal, vat, surchargeCaption, surchargeAmount, gross;
    // The company ("TEL: ..." and "FAX ..." already formed; empty when not stored).
    QString name, street1, street2, town, county, postCode, country, tel, fax, email, disclaimer;
    // The supplier.
    QString supplierName, supplierStreet, supplierStreet1, supplierTown, supplierCounty, supplierPostCode,
        supplierCountry, supplierTel, supplierFax;
    QVector<PrintedLine> lines;
};

struct PrintRefusal {
    QString message;
    QString title;  // "" for the application title
};

// The order as it is stored (the editor saves it first). Refused when the order is gone, has no
// lines or no supplier: nothing half-filled is printed.
Result<std::variant<PrintedOrder, PrintRefusal>> printedOrder(Database& db, qint64 poNo);

}  // namespace purchasing
