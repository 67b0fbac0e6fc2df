#pragma once

#include <QString>

class Database;

// The accounting data source named in the settings ('SageODBC'), or "" (after the error box
// when it cannot be read: `ok` tells the caller which).
QString getSageODBC(Database& db, bool* ok = nullptr);
// The ODBC connection text for that data source (the name brace-quoted, so it cannot add
// attributes of its own); "" when none is named.
QString sageConnectionString(Database& db);
QString odbcConnectionString(const QString& dataSourceName);
