#pragma once

#include "core/db/Database.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

// What a despatch note prints: the units, and the order (a sale) or the return and its
// customer (a return sent back), with the business's own details and logo.
namespace despatch {

struct DespatchNoteData {
    bool isReturn = false;
    // Location, Barcode_No, Serial_No, Quantity, Manufacturer, Model_Name, Specification.
    RowSet rows;

    // A sale: the order's row (orderFound false when it is gone).
    bool orderFound = false;
    qint64 orderNo = 0;
    QString refNo;  // "" when the order has none
    QString customerNo;
    QDateTime orderDate;
    QString salesPerson;
    QString deliveryAddress;
    QString notes;

    // A return: its row and its customer's name and address (one line each, name first).
    bool returnFound = false;
    qint64 returnNo = 0;
    QString returnCustomerNo;
    QString accountName;
    QStringList addressLines;

    // The business: the first company_details row's name and address lines as printed, and its logo.
    QString companyName, street1, street2, town, county, postCode, country, tel, fax;
    QByteArray logo;
};

// The note of a despatch, by its status ("Pending" or "Complete"): a pending sale lists every
// unit of the order not despatched yet (on whichever despatch), a completed sale the order's
// invoice lines, a return the returned units sent back on the despatch `despatchNo`. nullopt when there is nothing to print at all (a
// completed return whose return names no order); the rows are empty when nothing is listed.
Result<std::optional<DespatchNoteData>> despatchNoteData(Database& db, bool isReturn, const QString& status,
                                                         qint64 salesOrderNo, qint64 returnNo, qint64 despatchNo);

}  // namespace despatch
