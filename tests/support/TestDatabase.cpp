#include "support/TestDatabase.h"

#include "core/db/Schema.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <gtest/gtest.h>

bool TestDatabase::postgresRequested() { return !qEnvironmentVariableIsEmpty("ORVANTA_TEST_PG"); }

namespace {

// A name of this test's own on the server, for a schema or a database.
QString ownName()
{
    return QStringLiteral("t_%1_%2")
        .arg(QCoreApplication::applicationPid())
        .arg(QRandomGenerator::global()->generate() & 0xffffff);
}

}  // namespace

TestDatabase::TestDatabase(bool migrate)
{
    if (postgresRequested()) {
        m_target = reachTestServer(m_admin);
        const QString schema = ownName();
        if (auto s = m_admin->execRaw(QStringLiteral("CREATE SCHEMA %1").arg(schema)); !s)
            throw std::runtime_error(s.error().description.toStdString());
        m_target.schemaName = schema;
    } else {
        m_target = ConnectionTarget::sqliteFile(m_dir.filePath(QStringLiteral("Orvanta.db")));
    }
    open(migrate);
}

TestDatabase::TestDatabase(const ServerLocale& locale)
{
    if (postgresRequested()) {
        m_target = reachTestServer(m_admin);
        m_target.databaseName = ownName();
        // The locale's name is a fixed text of the test, never a user's.
        const QString create = QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 LC_COLLATE '%2' LC_CTYPE '%2'");
        if (auto s = m_admin->execRaw(create.arg(m_target.databaseName, locale.name)); !s)
            throw std::runtime_error(s.error().description.toStdString());
        m_ownDatabase = true;
    } else {
        m_target = ConnectionTarget::sqliteFile(m_dir.filePath(QStringLiteral("Orvanta.db")));
    }
    open(true);
}

ConnectionTarget TestDatabase::reachTestServer(std::unique_ptr<Database>& admin)
{
    auto t = ConnectionTarget::parse(qEnvironmentVariable("ORVANTA_TEST_PG"));
    if (!t || t->engine != Engine::PostgreSQL)
        throw std::runtime_error("ORVANTA_TEST_PG is not a postgresql:// address");
    DbError err;
    admin = Database::open(*t, &err);
    if (!admin)
        throw std::runtime_error(("cannot reach the test server: " + err.description).toStdString());
    return *t;
}

void TestDatabase::open(bool migrate)
{
    DbError err;
    m_db = Database::open(m_target, &err, true);
    if (!m_db)
        throw std::runtime_error(("cannot open the test database: " + err.description).toStdString());
    if (migrate)
        if (auto s = schema::migrate(*m_db); !s)
            throw std::runtime_error(("migration failed: " + s.error().description).toStdString());
}

TestDatabase::~TestDatabase()
{
    m_db.reset();
    if (m_admin && !m_target.schemaName.isEmpty())
        m_admin->execRaw(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(m_target.schemaName));
    if (m_admin && m_ownDatabase)
        m_admin->execRaw(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_target.databaseName));
}

std::unique_ptr<Database> TestDatabase::openAnother()
{
    DbError err;
    auto d = Database::open(m_target, &err);
    if (!d)
        ADD_FAILURE() << "second connection: " << err.description.toStdString();
    return d;
}
