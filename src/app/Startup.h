#pragma once

#include "app/AppNavigator.h"
#include "app/StartupAside.h"
#include "ui/AppContext.h"
#include "ui/WindowRegistry.h"
#include "core/LookupCache.h"
#include "core/db/Schema.h"
#include "shell/windows/MainWindow.h"

#include <QFont>
#include <QPointer>
#include <functional>
#include <future>
#include <memory>

class Database;
class LookupCache;
class QApplication;
class SplashWindow;

// One run of the program, in the order it starts: the splash with the connection (waiting,
// while another workstation upgrades the database, until it has ended, and saying so; upgrading
// it beside the splash, which says so, when it is this workstation's to upgrade) and the
// cached lists the main window needs under their captions, the main window loaded hidden, then the
// first-use path or the login, the main window shown maximised, and then the other cached lists
// (on the first-use path they are loaded before the options window opens); the contacts among them
// are read on a connection of their own, so the main window takes keys before they are in.
// Everything it made is torn down with it, windows before the cached lists and the connection.
class OrvantaRun {
public:
    explicit OrvantaRun(const AppPaths& paths);
    ~OrvantaRun();
    OrvantaRun(const OrvantaRun&) = delete;
    OrvantaRun& operator=(const OrvantaRun&) = delete;

    // The splash's steps. False when the program must end (exitCode() says how).
    bool start();
    // The users check (the options window on its User page when there is no user, else the
    // login window), then the main window. False when the program must end.
    bool checkUsers();
    int exitCode() const { return m_exitCode; }

    AppContext& context() { return m_ctx; }
    MainWindow* mainWindow() const { return m_main; }

    // Attempts of a failing step before the program gives up.
    static constexpr int kAttempts = 3;

private:
    bool connect();
    void endStart(int code);
    // Runs the loads in order, each error reported and the next one run; false when the
    // connection is lost (the program must end). `splash` shows each caption when given.
    bool runSteps(const QVector<LookupCache::Step>& steps, SplashWindow* splash);
    // The loads the first window does not need, once.
    bool loadTheRest();

    // The program's font replaces the desktop's while the program runs.
    QFont m_desktopFont;
    // What the start-up prepares beside the window's thread; waited for when the run ends.
    std::future<void> m_preparedAside;
    AppContext m_ctx;
    WindowRegistry m_windows;
    AppNavigator m_navigator{m_ctx};
    // The database the settings name, opened beside the splash, until the connection takes it.
    startup::OpenedAside m_openedAside;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<LookupCache> m_cache;
    QVector<LookupCache::Step> m_laterSteps;
    QPointer<MainWindow> m_main;
    int m_exitCode = 0;
};

// The whole run of the program: settings, connection, cached lists, windows, event loop.
int runOrvanta(QApplication& app);
