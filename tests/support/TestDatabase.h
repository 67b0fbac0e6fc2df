#pragma once

#include "support/GtestQt.h"

#include "core/db/Database.h"

#include <QTemporaryDir>
#include <memory>

// A fresh database for one test: a SQLite file in a temporary folder, or, when the environment
// variable ORVANTA_TEST_PG names a PostgreSQL server (a postgresql:// URI), a schema of its
// own on that server. Migrated to the latest schema unless asked not to.
class TestDatabase {
public:
    explicit TestDatabase(bool migrate = true);
    // On PostgreSQL, a database of its own on the server whose texts compare and order by this
    // locale (LC_COLLATE and LC_CTYPE, e.g. "de_DE.utf8"), as an office's server may be made; on
    // SQLite, the file as above, whose texts order by the program's own collation whatever the
    // locale.
    struct ServerLocale {
        QString name;
    };
    explicit TestDatabase(const ServerLocale& locale);
    ~TestDatabase();

    Database& db() { return *m_db; }
    Database* operator->() { return m_db.get(); }
    Engine engine() const { return m_target.engine; }
    bool isPostgres() const { return m_target.engine == Engine::PostgreSQL; }
    // Another connection to the same database (a second workstation).
    std::unique_ptr<Database> openAnother();
    // Closes the test's own connection, for a test whose other program must find the database
    // closed here; db() is gone from then on.
    void close() { m_db.reset(); }
    const ConnectionTarget& target() const { return m_target; }
    QString folder() const { return m_dir.path(); }

    static bool postgresRequested();

    // The test server ORVANTA_TEST_PG names, and `admin` connected to it as its administrator;
    // throws when it cannot be reached.
    static ConnectionTarget reachTestServer(std::unique_ptr<Database>& admin);

private:
    void open(bool migrate);

    QTemporaryDir m_dir;
    ConnectionTarget m_target;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<Database> m_admin;  // makes and drops the test's own schema or database
    bool m_ownDatabase = false;
};
