#pragma once

#include "core/AppPaths.h"
#include "core/Session.h"
#include "core/db/StockEvents.h"

#include <QString>

class Database;
class LookupCache;
class WindowRegistry;


// What every window is handed: the connection, the cached lists, the logged-in user,
// the sales-pick state, the window registry and the stock announcements.
struct AppContext {
    Database* db = nullptr;
    LookupCache* cache = nullptr;
    WindowRegistry* windows = nullptr;
    Session session;
    SalesPickContext pick;
    AppPaths paths;
    // The program that opens CSV reports for this run ("" until read from Reports.ini or
    // chosen), and the file the last export wrote.
    QString reportViewer;
    QString exportFile;
    // Where windows announce and hear of stock changes (one for the whole run).
    StockEvents stockEvents;
};
