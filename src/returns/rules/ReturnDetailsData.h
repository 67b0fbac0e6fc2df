#pragma once

#include "core/db/Database.h"

#include <QString>
#include <QVector>
#include <optional>

// What the printed return details show: the return's number, customer, date and notes, and the
// units booked onto it, every value as the page prints it.
namespace returns {

struct PrintedReturnedUnit {
    QString barcode, manufacturer, model, specification, faultReport;
};

struct PrintedReturn {
    QString returnNo, customerNo, returnDate;
    QString notes;  // "Not Available" when the return has none
    QVector<PrintedReturnedUnit> units;  // in the order they were booked
};

// The return as stored; nullopt when there is no such return.
Result<std::optional<PrintedReturn>> printedReturn(Database& db, qint64 returnNo);

}  // namespace returns
