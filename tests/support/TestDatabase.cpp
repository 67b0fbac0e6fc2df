/*
 * Gives each test a database of its own and takes it away afterwards: a file in the object's
 * folder, or, when ORVANTA_TEST_PG is set, a schema or a whole database on a PostgreSQL server. On
 * the server an admin connection is opened first, makes the schema or database, and stays open to
 * drop it at the end; the test's own connection is opened in between. Connections go through a
 * retry loop that repeats only tries ended by the connect bound, and only while the test's time
 * allows another. What cannot be set up is thrown from the constructor as std::runtime_error.
 */
#include "support/TestDatabase.h"

#include "core/db/ConnectBound.h"
#include "core/db/Schema.h"
#include "support/ServerWait.h"
#include "support/TestSupervisor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

bool TestDatabase::postgresRequested() { return !qEnvironmentVariableIsEmpty("ORVANTA_TEST_PG"); }

namespace {

// A name of this test's own on the server, for a schema or a database.
QString ownName()
{
    // The process number keeps test programs running at once apart, the random part (up to
    // 16777215) the objects within one. Only lower-case letters, digits and underscores occur, so
    // the name can go into SQL unquoted.
    return QStringLiteral("t_%1_%2")
        .arg(QCoreApplication::applicationPid())
        .arg(QRandomGenerator::global()->generate() & 0xffffff);
}

}  // namespace

bool whileTheServerLetsNoSessionIn(bool onServer, const std::function<bool(DbError&)>& once, DbError* error,
                                   const std::function<void(const QString&)>& say,
                                   const std::function<void()>& beforeAgain)
{
    using Clock = std::chrono::steady_clock;
    const auto allowed = std::chrono::seconds(testsupervisor::timeoutSeconds());
    const auto bound = std::chrono::seconds(kConnectBoundSeconds);
    // libpq counts its bound in whole seconds of the clock: a try it gave up on lasted at least a
    // second less than the bound. A try that failed as late is taken for one the bound ended; the
    // server's own refusals come as soon as it answers.
    const auto gaveUpAfter = bound - std::chrono::seconds(1);
    // Taken once, before the first try, so the pauses between tries count towards the time the
    // test may use.
    const auto first = Clock::now();
    for (int attempt = 1;; ++attempt) {
        DbError err;
        if (attempt > 1 && beforeAgain)
            beforeAgain();
        // Taken after the pause: otherwise a quick refusal following a long pause would look like
        // a try the bound had ended.
        const auto tried = Clock::now();
        const bool done = once(err);
        const auto now = Clock::now();
        const auto waited = std::chrono::duration_cast<std::chrono::seconds>(now - first).count();
        // Were the bound 10 s, a connection failure after 9 s would be tried again and one after 2
        // s given back. With 60 s allowed, another try would follow at 50 s but not at 51 s, when
        // it could end only at 61 s.
        const bool timedOut = !done && onServer && err.kind == DbError::Kind::Connection && now - tried >= gaveUpAfter;
        // The next try must end before the supervisor would stop the test, so that what the test
        // says is the server's failure, not a hang.
        if (!timedOut || now - first + bound > allowed) {
            // `error` is left untouched on success, even after failed tries, and may be null.
            if (!done && error) {
                *error = err;
                if (attempt > 1)
                    error->description += QStringLiteral(" (tried %1 times over %2 s)").arg(attempt).arg(waited);
            }
            return done;
        }
        const QString line = QStringLiteral("[ RETRYING ] the test server let no session in within %1 s (%2); try %3 "
                                            "after %4 s of the %5 s a test may wait")
                                 .arg(kConnectBoundSeconds)
                                 .arg(err.description)
                                 .arg(attempt + 1)
                                 .arg(waited)
                                 .arg(allowed.count());
        if (say) {
            say(line);
        } else {
            std::fflush(stdout);
            std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
            // Flushed at once, so the line is out even if the test is stopped during the next try.
            std::fflush(stdout);
        }
    }
}

std::unique_ptr<Database> openWaitingForTheServer(const ConnectionTarget& target, DbError* error, bool create,
                                                  const std::function<void(const QString&)>& say)
{
    std::unique_ptr<Database> db;
    whileTheServerLetsNoSessionIn(
        target.engine == Engine::PostgreSQL,
        [&](DbError& err) {
            // A failed try leaves `db` null, so the caller learns of the failure from the pointer,
            // and the loop's own result is not needed.
            db = Database::open(target, &err, create);
            return db != nullptr;
        },
        error, say);
    return db;
}

void waitMs(int ms)
{
    QElapsedTimer clock;
    clock.start();
    // processEvents can return before its time is up, hence the loop. The time left is kept at 1
    // ms or more, as the clock may pass `ms` between the check and the subtraction.
    while (!clock.hasExpired(ms))
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents,
                                        int(std::max<qint64>(1, ms - clock.elapsed())));
}

Status followWaitingForTheServer(Database& db, const std::function<void(const QString&)>& say)
{
    DbError error;
    const bool done = whileTheServerLetsNoSessionIn(
        db.target().engine == Engine::PostgreSQL,
        [&](DbError& err) {
            const Status followed = db.followOtherWorkstations();
            // Hands the listener's error to the loop, which decides by its kind whether to try
            // again.
            if (!followed)
                err = followed.error();
            return followed.ok();
        },
        &error, say);
    if (!done)
        return error;
    return okStatus();
}

TestDatabase::TestDatabase(bool migrate)
{
    if (postgresRequested()) {
        m_target = reachTestServer(m_admin);
        const QString schema = ownName();
        if (auto s = m_admin->execRaw(QStringLiteral("CREATE SCHEMA %1").arg(schema)); !s)
            throw std::runtime_error(s.error().description.toStdString());
        // Set only once the schema exists; the destructor drops the schema named here.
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
        // PostgreSQL fixes collation and character type when a database is created, so a schema
        // would not do. template0 is the template that allows a locale other than its own. On a
        // file, `locale` has no effect.
        m_target.databaseName = ownName();
        // The locale's name is a fixed text of the test, never a user's.
        const QString create = QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 LC_COLLATE '%2' LC_CTYPE '%2'");
        if (auto s = m_admin->execRaw(create.arg(m_target.databaseName, locale.name)); !s)
            throw std::runtime_error(s.error().description.toStdString());
        // Set only after the creation succeeded, so that the destructor drops no database this
        // object did not make.
        m_ownDatabase = true;
    } else {
        m_target = ConnectionTarget::sqliteFile(m_dir.filePath(QStringLiteral("Orvanta.db")));
    }
    open(true);
}

// The target returned is the address as given; the constructors then put their own schema or
// database name into it, while `admin` stays connected to the original.
ConnectionTarget TestDatabase::reachTestServer(std::unique_ptr<Database>& admin)
{
    auto t = ConnectionTarget::parse(qEnvironmentVariable("ORVANTA_TEST_PG"));
    if (!t || t->engine != Engine::PostgreSQL)
        throw std::runtime_error("ORVANTA_TEST_PG is not a postgresql:// address");
    DbError err;
    admin = openWaitingForTheServer(*t, &err);
    if (!admin)
        throw std::runtime_error(("cannot reach the test server: " + err.description).toStdString());
    return *t;
}

void TestDatabase::open(bool migrate)
{
    DbError err;
    // `create` is true here, unlike in openAnother(), which expects the database to be there
    // already.
    m_db = openWaitingForTheServer(m_target, &err, true);
    if (!m_db)
        throw std::runtime_error(("cannot open the test database: " + err.description).toStdString());
    if (migrate)
        if (auto s = schema::migrate(*m_db); !s)
            throw std::runtime_error(("migration failed: " + s.error().description).toStdString());
}

TestDatabase::~TestDatabase()
{
    // Closed before the drops, which would otherwise meet this object's own session still using
    // what they remove.
    m_db.reset();
    if (m_admin && !m_target.schemaName.isEmpty())
        m_admin->execRaw(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(m_target.schemaName));
    // Sent through the admin session because a session cannot drop the database it is connected
    // to. FORCE ends other sessions still on it, such as one from openAnother().
    if (m_admin && m_ownDatabase)
        m_admin->execRaw(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_target.databaseName));
}

std::unique_ptr<Database> TestDatabase::openAnother()
{
    DbError err;
    auto d = openWaitingForTheServer(m_target, &err);
    // ADD_FAILURE marks the test failed without stopping it, so the caller still gets a null
    // pointer and has to check for it.
    if (!d)
        ADD_FAILURE() << "second connection: " << err.description.toStdString();
    return d;
}
