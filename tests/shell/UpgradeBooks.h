// The books the upgrade's tests start from: the previous version's, on a connection or in a
// user's home folder for the whole start-up.
#pragma once

#include "core/AppPaths.h"
#include "core/db/Database.h"
#include "core/db/Schema.h"
#include "support/Rows.h"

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

// The books of the version before, with an invoice for the upgrade to work on.
inline void previousBooks(Database& db)
{
    ASSERT_TRUE(schema::migrateTo(db, 12).ok());
    Rows(db).insert("invoice", {{"Sales_Order_No", 1}, {"Customer_No", "C1"}, {"Status", "Complete"}, {"Billed", "120"}});
}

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
