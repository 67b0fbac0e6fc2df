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

private:
    QTemporaryDir m_dir;
    ConnectionTarget m_target;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<Database> m_admin;
};
