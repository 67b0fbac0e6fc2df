// What the upgrade's tests start from: the previous version's books, on a connection or in a
// user's home folder for the whole start-up, and the splash that shows the upgrade.
#pragma once

#include "core/AppPaths.h"
#include "core/db/Database.h"
#include "core/db/Schema.h"
#include "shell/windows/SplashWindow.h"
#include "support/Rows.h"
#include "support/ScriptedUi.h"
#include "ui/AppContext.h"
#include "ui/WindowHelpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The schema version the database records, or why it could not be read.
inline QString versionOf(Database& db)
{
    auto v = schema::currentVersion(db);
    return v ? QString::number(*v) : v.error().description;
}

// The books of the version before, with `invoices` invoices (of an order each) for the upgrade
// to work on.
inline void previousBooks(Database& db, int invoices = 1)
{
    ASSERT_TRUE(schema::migrateTo(db, 12).ok());
    for (int order = 1; order <= invoices; ++order)
        Rows(db).insert("invoice",
                        {{"Sales_Order_No", order}, {"Customer_No", "C1"}, {"Status", "Complete"}, {"Billed", "120"}});
}

// The start-up's splash on its own, shown, with the status text going to its status line as it
// does while the start-up connects.
class SplashOnItsOwn {
    AppContext m_ctx;

public:
    explicit SplashOnItsOwn(ScriptedUi& ui) : splash(m_ctx)
    {
        splash.setFont(programFont());
        splash.show();
        ui.setStatusPanel(splash.statusLine());
    }
    SplashWindow splash;
};

// A user's folders for the whole start-up: database.ini names a SQLite file of the previous
// version's books. (A server's database cannot be named so: database.ini names no schema.)
class StartUpHome {
public:
    StartUpHome()
    {
        paths.roaming = m_dir.path() + QStringLiteral("/roaming/");
        paths.local = m_dir.path() + QStringLiteral("/local/");
        paths.program = m_dir.path() + QStringLiteral("/program/");
        if (!QDir().mkpath(paths.roaming))
            return;
        {
            DbError err;
            auto db = Database::open(ConnectionTarget::sqliteFile(file()), &err, true);
            if (!db)
                return;
            previousBooks(*db);
        }
        QFile ini(paths.roaming + QStringLiteral("database.ini"));
        m_ready = ini.open(QIODevice::WriteOnly) && ini.write((file() + QStringLiteral("\r\n")).toUtf8()) > 0;
    }
    bool ready() const { return m_ready && !::testing::Test::HasFatalFailure(); }
    QString file() const { return paths.roaming + QStringLiteral("Orvanta.db"); }
    ConnectionTarget target() const { return ConnectionTarget::sqliteFile(file()); }

    AppPaths paths;

private:
    QTemporaryDir m_dir;
    bool m_ready = false;
};
