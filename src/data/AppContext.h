#pragma once

#include "data/Session.h"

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
// the sales-pick state and the window registry.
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
};
