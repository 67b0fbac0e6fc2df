#pragma once

#include <QString>

// The user's folders. `roaming` is the application-data folder (…/Brackwell/Orvanta/) that holds
// database.ini, Reports.ini and image/logo.dat; `local` stands in for it when a step there fails.
struct AppPaths {
    QString roaming;
    QString local;
    QString program;  // the folder of the program itself (the user guide)

    static AppPaths standard();
};
