#pragma once

#include "core/Money.h"
#include "core/db/Database.h"

#include <QDateTime>
#include <QString>
#include <QVector>

// A purchase order raised for the direct items of a sales order: the supplier sends them
// straight to the customer, so the order is born with every line received.
namespace purchasing {

struct DirectLine {
    QString category, stockCode, modelNo, manufacturer, specification;
    qint64 batchCode = 0;
    qint64 quantity = 1;
    Money unitPrice, total;
};

struct DirectOrder {
    qint64 salesOrderNo = 0;
    QDateTime poDate;
    QString supplierNo;
    QString taxCode;  // for the goods and the carriage alike
    Money net, tax, gross;
    QVector<DirectLine> lines;
};

// Writes the order ('Pending', in GBP, paid on account, marked direct) and its lines, inside
// the caller's transaction; its number, given by the insert.
Result<qint64> createDirectOrder(Database& db, const DirectOrder& order);

}  // namespace purchasing
