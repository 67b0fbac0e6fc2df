#pragma once

#include "core/AppPaths.h"
#include "core/Session.h"

#include <QString>

class Database;
class LookupCache;
class WindowRegistry;
namespace ui {
class Navigator;
}


// What every window is handed: the connection (whose notices tell what committed work
// changed), the cached lists, the logged-in user, the sales-pick state, the window registry and
// the navigator to the other windows.
struct AppContext {
    Database* db = nullptr;
    LookupCache* cache = nullptr;
    WindowRegistry* windows = nullptr;
    ui::Navigator* navigator = nullptr;
    Session session;
    SalesPickContext pick;
    AppPaths paths;
    // The program that opens CSV reports for this run ("" until read from Reports.ini or
    // chosen), and the file the last export wrote.
    QString reportViewer;
    QString exportFile;
};
