#pragma once

#include "core/db/DbError.h"

#include <QDate>
#include <QStringList>

class Database;

namespace labels {

// A sheet barcode number: the day and month ("DDMM") followed by the barcode row's key in
// upper-case hexadecimal (row 1234 on 9 April gives "09044D2").
QString sheetNumber(qint64 id, const QDate& day);

// Makes `count` new barcode rows in one transaction, numbers them, and returns the numbers in
// the order the rows were made. The rows are known by their keys, so two workstations
// printing at the same moment never share a number. A count below 1 or above what one sheet
// holds (kMostSheetLabels) is refused and makes none.
Result<QStringList> newSheetNumbers(Database& db, int count, const QDate& day);

}  // namespace labels
