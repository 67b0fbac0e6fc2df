// An upgrade of the database runs only while no other Orvanta has it open: a workstation left
// running the version before would go on writing by its rules while the steps change what they
// mean. The other workstation is another process here, as it is in an office.
#include "core/db/Schema.h"
#include "shell/windows/DbConnection.h"
#include "support/Rows.h"
#include "support/ScriptedUi.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

constexpr char kOpen[] = "database open";

ConnectionTarget childTarget()
{
    if (TestDatabase::postgresRequested()) {
        ConnectionTarget t = *ConnectionTarget::parse(qEnvironmentVariable("ORVANTA_TEST_PG"));
        t.schemaName = qEnvironmentVariable("ORVANTA_OTHER_SCHEMA");
        return t;
    }
    return ConnectionTarget::sqliteFile(qEnvironmentVariable("ORVANTA_OTHER_FILE"));
}

// Run only as the other workstation (started with the disabled tests allowed): opens the
// database, says so, and keeps it open until its input is closed.
TEST(OtherWorkstation, DISABLED_KeepsTheDatabaseOpenUntilItsInputCloses)
{
    DbError err;
    auto db = Database::open(childTarget(), &err);
    ASSERT_TRUE(db) << err.description.toStdString();
    ASSERT_TRUE(db->selectRaw(QStringLiteral("SELECT count(*) FROM schema_version")).ok());
    std::printf("%s\n", kOpen);
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
}

// Run only as a workstation of the version before on a SQLite file: that version held no lock
// file; it reads the database through Qt's own SQLite driver, as it did.
TEST(PreviousVersionWorkstation, DISABLED_KeepsTheFileOpenUntilItsInputCloses)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("previous"));
        db.setDatabaseName(qEnvironmentVariable("ORVANTA_OTHER_FILE"));
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT count(*) FROM schema_version"))) << q.lastError().text().toStdString();
        std::printf("%s\n", kOpen);
        std::fflush(stdout);
        while (std::getchar() != EOF) {
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("previous"));
}

// The other workstation: another process of this test program with the database open.
class OtherWorkstation {
public:
    explicit OtherWorkstation(const TestDatabase& t, const char* program = "OtherWorkstation")
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child runs its one test whole, outside the supervisor's shards.
        for (const char* name : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "ORVANTA_TEST_SUPERVISE"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("ORVANTA_OTHER_FILE"), t.target().filePath);
        env.insert(QStringLiteral("ORVANTA_OTHER_SCHEMA"), t.target().schemaName);
        m_child.setProcessEnvironment(env);
        m_child.setProcessChannelMode(QProcess::MergedChannels);
        m_child.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--gtest_filter=%1.*").arg(QLatin1String(program)),
                       QStringLiteral("--gtest_also_run_disabled_tests")});
    }
    ~OtherWorkstation() { close(); }

    bool waitUntilOpen()
    {
        QDeadlineTimer deadline(30000);
        while (!m_output.contains(kOpen) && !deadline.hasExpired() && m_child.state() != QProcess::NotRunning) {
            m_child.waitForReadyRead(50);
            m_output += m_child.readAll();
        }
        return m_output.contains(kOpen);
    }
    // Ends the other program as a user closing it would.
    void close()
    {
        if (m_child.state() == QProcess::NotRunning)
            return;
        m_child.closeWriteChannel();
        if (!m_child.waitForFinished(30000))
            m_child.kill();
        m_child.waitForFinished(5000);
    }
    // Ends it as a crash or a switched-off workstation would.
    void kill()
    {
        m_child.kill();
        m_child.waitForFinished(10000);
    }
    QByteArray output() const { return m_output; }

private:
    QProcess m_child;
    QByteArray m_output;
};

QString versionOf(Database& db)
{
    auto v = schema::currentVersion(db);
    return v ? QString::number(*v) : v.error().description;
}

}  // namespace

TEST(UpgradeAlone, IsRefusedWhileAnotherWorkstationHasTheDatabaseOpenAndRunsOnceItIsClosed)
{
    ScriptedUi::Scope s;
    TestDatabase t(false);
    ASSERT_TRUE(schema::migrateTo(t.db(), 12).ok());
    Rows(t.db()).insert("invoice", {{"Sales_Order_No", 1}, {"Customer_No", "C1"}, {"Status", "Complete"}, {"Billed", "120"}});

    OtherWorkstation other(t);
    ASSERT_TRUE(other.waitUntilOpen()) << other.output().toStdString();
    const Status refused = schema::migrate(t.db());
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().kind, DbError::Kind::Refused);
    EXPECT_TRUE(refused.error().description.contains(
        QStringLiteral("Close Orvanta on every other workstation, then start this version again. Nothing has been changed.")))
        << refused.error().description.toStdString();
    // Nothing of the upgrade was done.
    EXPECT_EQ(versionOf(t.db()), QStringLiteral("12"));
    EXPECT_FALSE(t->selectRaw(QStringLiteral("SELECT count(*) FROM invoice_billing")).ok());

    // What the user sees at start-up: the refusal itself, not an error report.
    DbConnection::Outcome out;
    out.failure = refused.error();
    showConnectionFailure(out);
    ASSERT_EQ(s.ui().count("message"), 1);
    EXPECT_EQ(s.ui().lastMessage()->title, QStringLiteral("Upgrade Refused"));
    EXPECT_EQ(s.ui().lastMessage()->icon, ui::Icon::Exclamation);
    EXPECT_EQ(s.ui().lastMessage()->text, refused.error().description);

    other.close();
    const Status upgraded = schema::migrate(t.db());
    ASSERT_TRUE(upgraded.ok()) << upgraded.error().description.toStdString();
    EXPECT_EQ(versionOf(t.db()), QString::number(schema::latestVersion()));
    EXPECT_EQ(t->selectRaw(QStringLiteral("SELECT count(*) FROM invoice_billing"))->rows[0][0].toLongLong(), 1);
}

// A workstation still running the version before holds no lock file, but SQLite marks the open
// log of every program that has the file open.
TEST(UpgradeAlone, IsRefusedWhileTheVersionBeforeHasTheFileOpen)
{
    TestDatabase t(false);
    if (t.isPostgres())
        GTEST_SKIP() << "on a server the version before is counted as this one is, by its application name";
    ASSERT_TRUE(schema::migrateTo(t.db(), 12).ok());
    OtherWorkstation other(t, "PreviousVersionWorkstation");
    ASSERT_TRUE(other.waitUntilOpen()) << other.output().toStdString();
    const Status refused = schema::migrate(t.db());
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().kind, DbError::Kind::Refused);
    EXPECT_EQ(versionOf(t.db()), QStringLiteral("12"));
    other.close();
    const Status upgraded = schema::migrate(t.db());
    ASSERT_TRUE(upgraded.ok()) << upgraded.error().description.toStdString();
    EXPECT_EQ(versionOf(t.db()), QString::number(schema::latestVersion()));
}

// Once upgraded, every workstation starts beside the others as before.
TEST(UpgradeAlone, ADatabaseAtThisVersionStartsWhileOthersHaveItOpen)
{
    TestDatabase t;
    OtherWorkstation other(t);
    ASSERT_TRUE(other.waitUntilOpen()) << other.output().toStdString();
    const Status s = schema::migrate(t.db());
    EXPECT_TRUE(s.ok()) << s.error().description.toStdString();
}

// The lock of a program that ended without closing is let go with it: the upgrade runs.
TEST(UpgradeAlone, AWorkstationThatWasKilledHoldsNothingBack)
{
    TestDatabase t(false);
    ASSERT_TRUE(schema::migrateTo(t.db(), 12).ok());
    {
        OtherWorkstation other(t);
        ASSERT_TRUE(other.waitUntilOpen()) << other.output().toStdString();
        other.kill();
    }
    // The server notices a dropped session a moment later.
    Status s = schema::migrate(t.db());
    for (QDeadlineTimer deadline(10000); !s.ok() && s.error().kind == DbError::Kind::Refused && !deadline.hasExpired();) {
        QThread::msleep(50);
        s = schema::migrate(t.db());
    }
    EXPECT_TRUE(s.ok()) << s.error().description.toStdString();
    EXPECT_EQ(versionOf(t.db()), QString::number(schema::latestVersion()));
}
