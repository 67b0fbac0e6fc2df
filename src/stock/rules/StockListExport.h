#pragma once

#include "core/db/DbError.h"

#include <QDate>
#include <QString>

class Database;
struct AppPaths;

// The stock list CSV: its file name and its writer.
namespace stocklist {

// Which stock lines the list holds: every category (Show All), or the one of the selected tab.
struct Scope {
    bool showAll = false;
    QString category;
};

// The file the save dialog proposes: Stock_List_<ddMMyy>.csv in the application-data folder.
QString proposedFileName(const AppPaths& paths, const QDate& today);

// Writes the stock list file (replacing it, and only once it is complete): the header line,
// then one row per multi-item line and one per unallocated unit of every other line that has
// any counter above 0 and is not deleted, by Category and Manufacturer. The number of rows.
// Every category's list reads each table once from end to end; one category's list follows the
// category index to its lines and their units.
Result<int> writeStockList(Database& db, const Scope& scope, const QString& path);

// The same file through one statement that follows the category index for either scope: what
// writeStockList does for one category. Every category's list written this way is the same
// file, read far slower from a large database.
Result<int> writeStockListJoined(Database& db, const Scope& scope, const QString& path);

}  // namespace stocklist
