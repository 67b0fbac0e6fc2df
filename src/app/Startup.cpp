#include "app/Startup.h"
#include "app/StartupAside.h"

#include "app/Registration.h"
#include "app/UpgradeOnScreen.h"
#include "core/db/Database.h"
#include "shell/windows/DbConnection.h"
#include "ui/ErrorBox.h"
#include "core/LookupCache.h"
#include "ui/QtUiServices.h"
#include "ui/WindowHelpers.h"
#include "shell/windows/Icons.h"
#include "shell/windows/MainWindow.h"
#include "shell/windows/OptionsWindow.h"
#include "shell/windows/SplashWindow.h"
#include "shell/rules/UserAccounts.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <utility>

namespace {

const QString kInvalidNetworkUser = QStringLiteral(
    "There is a connection error!\n\nThe user logged into the computer is not recognised by the Windows Server.\n"
    "Contact the network administrator to add a new username and password to the network or database server\n"
    "The application will now exit");

// How often a start that waits for another workstation's upgrade asks whether it has ended.
constexpr int kUpgradeAskedEveryMs = 500;

// Lets the windows paint and the timers run while the start-up waits.
void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

OrvantaRun::OrvantaRun(const AppPaths& paths)
    : m_desktopFont(QApplication::font()), m_preparedAside(startup::prepareWindowsAside())
{
    QApplication::setFont(programFont());
    m_ctx.paths = paths;
    m_ctx.windows = &m_windows;
    m_ctx.navigator = &m_navigator;
    registerAllWindows(m_ctx);
}

OrvantaRun::~OrvantaRun()
{
    // Windows refer to the cached lists and the connection: they go first.
    const QList<QWidget*> open = m_windows.loaded();
    for (QWidget* w : open)
        delete w;
    delete m_main.data();
    m_cache.reset();
    m_db.reset();
    QApplication::setFont(m_desktopFont);
}

void OrvantaRun::endStart(int code)
{
    m_exitCode = code;
    if (QWidget* splash = m_windows.find(QStringLiteral("frmSplash")))
        delete splash;
}

bool OrvantaRun::connect()
{
    auto* splash = m_windows.find<SplashWindow>(QStringLiteral("frmSplash"));
    DbConnection conn(m_ctx.paths);
    conn.migrate = [](Database& db) { return migrateBesideTheWindows(db, upgradeProgressDisplay()); };
    conn.open = [this](const ConnectionTarget& target, DbError* err) { return m_openedAside.open(target, err); };
    for (int attempt = 1;; ++attempt) {
        if (!conn.dbIniExists()) {
            if (auto s = conn.printFileDBConnection(); !s)
                reportError(QStringLiteral("OrvantaBas"), QStringLiteral("printFileDBConnection"), s.error(), splash);
        }
        auto outcome = conn.getDBConnection(splash);
        // Another workstation is upgrading the database: this one says so and asks again until
        // the upgrade has ended. Waiting is no failed attempt.
        if (outcome.failure && outcome.failure->kind == DbError::Kind::Upgrading) {
            while (outcome.failure && outcome.failure->kind == DbError::Kind::Upgrading) {
                ui::services().setStatusText(outcome.failure->description);
                pause(kUpgradeAskedEveryMs);
                outcome = conn.getDBConnection(splash);
            }
            ui::services().setStatusText(QStringLiteral("Connecting to Database"));
        }
        if (outcome.db) {
            m_db = std::move(outcome.db);
            m_ctx.db = m_db.get();
            return true;
        }
        if (outcome.restartRequired || outcome.exitRequested) {
            endStart(0);
            return false;
        }
        // Without a database nothing else can run.
        showConnectionFailure(outcome, splash);
        if (attempt == kAttempts
            || ui::message(splash, QStringLiteral("Do you wish to exit Orvanta?"), ui::Buttons::YesNo) == ui::Answer::Yes) {
            endStart(1);
            return false;
        }
    }
}

bool OrvantaRun::start()
{
    m_ctx.pick.singleItemMode = false;
    // The database the settings name is opened on a thread of its own while the splash is made.
    if (const auto named = DbConnection(m_ctx.paths).namedTarget())
        m_openedAside = startup::OpenedAside(*named);
    // The splash's first text would read the font configuration itself, a second time, if it is
    // still being read.
    startup::awaitFontConfig();
    auto* splash = m_windows.window<SplashWindow>(QStringLiteral("frmSplash"));
    splash->setCursor(Qt::WaitCursor);
    splash->show();

    // What the connection has to tell while it waits for an upgrade or runs one shows on the
    // splash; the main window's status bar starts empty.
    ui::services().setStatusPanel(splash->statusLine());
    splash->setStep(QStringLiteral("Connecting to Database"));
    const bool connected = connect();
    m_openedAside = {};
    ui::services().setStatusText({});
    ui::services().setStatusPanel(nullptr);
    if (!connected)
        return false;

    // The other workstations are followed from before the lists are read, so that nothing they
    // commit meanwhile is missed. A workstation that cannot follow them goes on all the same,
    // reading the contacts and purchase orders again where a window offers them.
    if (auto s = m_db->followOtherWorkstations(); !s)
        qWarning("Orvanta: the other workstations' changes will not be followed: %s", qPrintable(s.error().description));
    m_cache = std::make_unique<LookupCache>(*m_db);
    m_ctx.cache = m_cache.get();
    QVector<LookupCache::Step> first;
    for (LookupCache::Step& step : m_cache->startupSteps())
        (step.firstWindowNeedsIt ? first : m_laterSteps).append(std::move(step));
    if (!runSteps(first, splash))
        return false;

    // Loaded hidden, after the loaders, so its category menu holds the loaded categories.
    m_main = m_windows.window<MainWindow>(QStringLiteral("MainMenuFrm"));
    m_windows.unload(splash);
    return m_main != nullptr;
}

bool OrvantaRun::runSteps(const QVector<LookupCache::Step>& steps, SplashWindow* splash)
{
    QWidget* parent = splash ? static_cast<QWidget*>(splash) : m_main.data();
    for (const LookupCache::Step& step : steps) {
        if (splash)
            splash->setStep(step.caption);
        const Status s = step.run();
        if (s.ok())
            continue;
        if (s.error().kind == DbError::Kind::Connection) {
            // The server went away: nothing after this step can work.
            ui::message(parent, QStringLiteral("Unknown Server: Exiting program"));
            endStart(1);
            return false;
        }
        reportError(QStringLiteral("frmSplash"), QStringLiteral("Timer1"), s.error(), parent);
    }
    return true;
}

bool OrvantaRun::loadTheRest()
{
    const QVector<LookupCache::Step> rest = std::exchange(m_laterSteps, {});
    return runSteps(rest, nullptr);
}

bool OrvantaRun::checkUsers()
{
    m_main->setCursor(Qt::WaitCursor);
    UserAccounts accounts(*m_db);
    Result<bool> any = false;
    for (int attempt = 1;; ++attempt) {
        any = accounts.anyUsers();
        if (any.ok())
            break;
        reportError(QStringLiteral("OrvantaBas"), QStringLiteral("Main"), any.error(), m_main);
        if (any.error().kind == DbError::Kind::Connection) {
            ui::message(m_main, kInvalidNetworkUser, ui::Buttons::Ok, ui::Icon::Critical,
                        QStringLiteral("Invalid Network User"));
            m_exitCode = 1;
            return false;
        }
        if (attempt == kAttempts) {
            m_exitCode = 1;
            return false;
        }
    }
    m_main->unsetCursor();

    if (!*any) {
        // The options window reads the lists as it opens.
        if (!loadTheRest())
            return false;
        offerFirstUse(m_ctx, m_main);
        m_main->showMaximized();
        return true;
    }
    m_windows.open(QStringLiteral("frmLogin"));
    m_main->showMaximized();
    // The lists only later windows read are loaded once the main window and the login are on
    // the screen; the user's first keys wait in the queue until they are there.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return loadTheRest();
}

int runOrvanta(QApplication& app)
{
    QApplication::setOrganizationName(QStringLiteral("Brackwell"));
    QApplication::setApplicationName(QStringLiteral("Orvanta"));
    QApplication::setApplicationVersion(QStringLiteral("2015.1"));
    QApplication::setWindowIcon(icons::appIcon());

    const AppPaths paths = AppPaths::standard();
    ui::QtServices services(paths.roaming + QStringLiteral("SaveFolder.ini"));
    ui::setServices(&services);

    int code = 0;
    {
        OrvantaRun run(paths);
        if (!run.start())
            return run.exitCode();
        if (!run.checkUsers())
            return run.exitCode();
        app.setQuitOnLastWindowClosed(false);
        QObject::connect(run.mainWindow(), &MainWindow::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
        code = app.exec();
    }
    return code;
}
