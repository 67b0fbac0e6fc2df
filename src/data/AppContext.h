#pragma once

#include "data/Session.h"
#include "data/StockEvents.h"

#include <QString>

class Database;
class LookupCache;
class WindowRegistry;

// The user's folders. `roaming` is the application-data folder (…/Brackwell/Orvanta/) that holds
// database.ini, Reports.ini and image/logo.dat; `local` stands in for it when a step there fails.
struct AppPaths {
    QString roaming;
    QString local;
    QString program;  // the folder of the program itself (the user guide)

    static AppPaths standard();
};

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
