#include "app/Startup.h"

#include "data/AppContext.h"
#include "data/DbConnection.h"
#include "data/ErrorBox.h"
#include "data/LookupCache.h"
#include "data/QtUiServices.h"
#include "data/WindowRegistry.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QStatusBar>

int runOrvanta(QApplication& app)
{
    QApplication::setOrganizationName(QStringLiteral("Brackwell"));
    QApplication::setApplicationName(QStringLiteral("Orvanta"));
    QApplication::setApplicationVersion(QStringLiteral("2015.1"));

    ui::QtServices services;
    ui::setServices(&services);

    AppContext ctx;
    ctx.paths = AppPaths::standard();
    DbConnection conn(ctx.paths);
    if (!conn.dbIniExists())
        conn.printFileDBConnection();
    auto outcome = conn.getDBConnection();
    if (!outcome.db)
        return outcome.restartRequired || outcome.exitRequested ? 0 : 1;

    LookupCache cache(*outcome.db);
    for (auto& step : cache.startupSteps())
        if (auto s = step.run(); !s)
            reportError(QStringLiteral("frmSplash"), QStringLiteral("Timer1"), s.error());

    WindowRegistry windows;
    ctx.db = outcome.db.get();
    ctx.cache = &cache;
    ctx.windows = &windows;

    QMainWindow main;
    main.setObjectName(QStringLiteral("MainMenuFrm"));
    main.setWindowTitle(QStringLiteral("Orvanta"));
    auto* area = new QMdiArea(&main);
    main.setCentralWidget(area);
    auto* panel = new QLabel(&main);
    panel->setObjectName(QStringLiteral("statusPanel1"));
    main.statusBar()->addWidget(panel, 1);
    services.setStatusBar(main.statusBar());
    main.showMaximized();
    return app.exec();
}
