#pragma once

#include "core/db/Database.h"

#include <QByteArray>
#include <QString>
#include <QVector>
#include <optional>

// What the printed invoice shows of one sales order: every text of its header, lines and
// footer, ready to be drawn.
namespace invoices {

struct PrintedLine {
    QString barcode, manufacturer, model, serial, quantity, price, specification;
};

struct PrintedInvoice {
    QByteArray logo;  // the stored picture; empty for none
    // The company block; a line is absent (nullopt) when its column is Null, so an empty
    // telephone still prints "Telephone: ".
    std::optional<QString> name, street1, street2, town, county, postCode, country, tel, fax;
    QString disclaimer;
    // The customer block (empty without the customer's contact row).
    QString attention, customerName, street, street1Customer, townCustomer, countyCustomer, postCodeCustomer,
        countryCustomer;
    QString invoiceNo, invoiceDate, accountNo, customerReference, deliveryReference;
    QString officeNote, currency;
    // What the invoice bills and the figures that make it up: net, carriage, VAT and surcharge
    // add up to the total.
    QString net, carriage, vat;
    QString total;
    std::optional<QString> surcharge;  // printed only when the bill carries one
    QVector<PrintedLine> lines;
};

enum class PrintGap { None, NoItems, NoOrder, NoInvoice };
// The message that stops a print for want of rows: "Cannot find items!" and the others.
QString printGapMessage(PrintGap gap);

struct PrintLoad {
    PrintGap gap = PrintGap::None;
    PrintedInvoice invoice;
};
// The printed invoice of the order; a gap says which rows are missing (the lines first, then the
// order, then the invoice), and nothing is to be printed then.
Result<PrintLoad> loadPrintedInvoice(Database& db, qint64 orderNo);

}  // namespace invoices
