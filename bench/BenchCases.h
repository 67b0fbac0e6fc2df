#pragma once

#include <QString>
#include <sqlite3.h>
#include <string>
#include <vector>

class Database;

namespace bench {

// Registers every measurement pair ("Program/<what>" and "Floor/<what>").
bool registerAll(Database& db, sqlite3* raw, const QString& path);
// Lines printed after the table (memory and the like).
std::vector<std::string>& extraReport();

}  // namespace bench
