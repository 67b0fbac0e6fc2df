#include "support/TestDatabase.h"

#include "core/db/Schema.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <gtest/gtest.h>

bool TestDatabase::postgresRequested() { return !qEnvironmentVariableIsEmpty("ORVANTA_TEST_PG"); }

TestDatabase::TestDatabase(bool migrate)
{
    DbError err;
    if (postgresRequested()) {
        auto t = ConnectionTarget::parse(qEnvironmentVariable("ORVANTA_TEST_PG"));
        if (!t || t->engine != Engine::PostgreSQL)
            throw std::runtime_error("ORVANTA_TEST_PG is not a postgresql:// address");
        m_admin = Database::open(*t, &err);
        if (!m_admin)
            throw std::runtime_error(("cannot reach the test server: " + err.description).toStdString());
        const QString schema = QStringLiteral("t_%1_%2")
                                   .arg(QCoreApplication::applicationPid())
                                   .arg(QRandomGenerator::global()->generate() & 0xffffff);
        if (auto s = m_admin->execRaw(QStringLiteral("CREATE SCHEMA %1").arg(schema)); !s)
            throw std::runtime_error(s.error().description.toStdString());
        m_target = *t;
        m_target.schemaName = schema;
    } else {
        m_target = ConnectionTarget::sqliteFile(m_dir.filePath(QStringLiteral("Orvanta.db")));
    }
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
}

std::unique_ptr<Database> TestDatabase::openAnother()
{
    DbError err;
    auto d = Database::open(m_target, &err);
    if (!d)
        ADD_FAILURE() << "second connection: " << err.description.toStdString();
    return d;
}
