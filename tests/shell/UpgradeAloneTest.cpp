// An upgrade of the database runs only while no other Orvanta has it open: a workstation left
// running the version before would go on writing by its rules while the steps change what they
// mean. The other workstation is another process here, as it is in an office.
#include "app/Startup.h"
#include "app/UpgradeOnScreen.h"
#include "core/db/Schema.h"
#include "shell/windows/DbConnection.h"
#include "shell/UpgradeBooks.h"
#include "shell/windows/SplashWindow.h"
#include "support/KeptPictures.h"
#include "support/Rows.h"
#include "support/ScriptedUi.h"
#include "support/ServerWait.h"
#include "support/TestDatabase.h"
#include "ui/WindowHelpers.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

constexpr char kOpen[] = "database open";
constexpr char kUpgrading[] = "upgrading";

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
    auto db = openWaitingForTheServer(childTarget(), &err);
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

// Run only as a workstation that upgrades the database as the start-up does, beside its windows:
// it stops in the middle of the upgrade, on the upgrade's thread inside the step that turns the
// earlier invoices into billings, says so, and goes on when its input closes, which it does when
// the test that started it closes it or ends.
TEST(UpgradingWorkstation, DISABLED_HoldsTheUpgradeUntilItsInputCloses)
{
    DbError err;
    auto db = openWaitingForTheServer(childTarget(), &err);
    ASSERT_TRUE(db) << err.description.toStdString();
    bool held = false;
    const Status s = migrateBesideTheWindows(*db, {}, [&](qint64, qint64 total) {
        if (held || total == 0)
            return;
        held = true;
        std::printf("%s\n", kUpgrading);
        std::fflush(stdout);
        for (char c;;) {
            const ssize_t n = ::read(STDIN_FILENO, &c, 1);
            if (n == 0 || (n < 0 && errno != EINTR))
                break;
        }
    });
    ASSERT_TRUE(s.ok()) << s.error().description.toStdString();
    ASSERT_TRUE(held);
}

// The other workstation: another process of this test program with the database open.
class OtherWorkstation {
public:
    explicit OtherWorkstation(const TestDatabase& t, const char* program = "OtherWorkstation")
        : OtherWorkstation(t.target(), program)
    {
    }
    OtherWorkstation(const ConnectionTarget& target, const char* program)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child runs its one test whole, outside the supervisor's shards.
        for (const char* name : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "ORVANTA_TEST_SUPERVISE"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("ORVANTA_OTHER_FILE"), target.filePath);
        env.insert(QStringLiteral("ORVANTA_OTHER_SCHEMA"), target.schemaName);
        m_child.setProcessEnvironment(env);
        m_child.setProcessChannelMode(QProcess::MergedChannels);
        m_child.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--gtest_filter=%1.*").arg(QLatin1String(program)),
                       QStringLiteral("--gtest_also_run_disabled_tests")});
    }
    ~OtherWorkstation() { close(); }

    bool waitUntilOpen() { return waitFor(kOpen); }
    bool waitUntilUpgrading() { return waitFor(kUpgrading); }
    // Whether it says so before it ends, however long it takes.
    bool waitFor(const char* said)
    {
        m_child.waitForStarted(-1);
        while (!m_output.contains(said) && m_child.state() != QProcess::NotRunning) {
            m_child.waitForReadyRead(-1);
            m_output += m_child.readAll();
        }
        m_output += m_child.readAll();
        return m_output.contains(said);
    }
    // Whether it ran its test to the end and passed it.
    bool passed()
    {
        close();
        m_output += m_child.readAll();
        return m_child.exitStatus() == QProcess::NormalExit && m_child.exitCode() == 0;
    }
    // Ends the other program as a user closing it would.
    void close()
    {
        if (m_child.state() == QProcess::NotRunning)
            return;
        m_child.closeWriteChannel();
        m_child.waitForFinished(-1);
    }
    // Ends it as a crash or a switched-off workstation would.
    void kill()
    {
        m_child.kill();
        m_child.waitForFinished(-1);
    }
    QByteArray output() const { return m_output; }

private:
    QProcess m_child;
    QByteArray m_output;
};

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
    // The server notices a dropped session a moment later, however long that moment is.
    Status s = schema::migrate(t.db());
    while (!s.ok() && s.error().kind == DbError::Kind::Refused) {
        QThread::msleep(50);
        s = schema::migrate(t.db());
    }
    EXPECT_TRUE(s.ok()) << s.error().description.toStdString();
    EXPECT_EQ(versionOf(t.db()), QString::number(schema::latestVersion()));
}

// ---- a program that reaches the file by another path

namespace {

// Who has the database open while another upgrades it, and by which path each reaches the file.
// This version is seen by its lock file: its file is kept in rollback-journal mode (as on a
// network share), so that SQLite's "-shm", which shows every program in write-ahead-log mode,
// cannot see it in the lock file's place. The version before is seen by that "-shm" alone.
struct LinkCase {
    const char* name;
    const char* holder;     // the other workstation's test program
    const char* link;       // a symbolic link to real/books.db, in the folder of the test
    const char* linkTarget;
    bool holderByTheLink;   // else the upgrading program reaches the file by the link
};

class UpgradeByAnotherPath : public ::testing::TestWithParam<LinkCase> {};

}  // namespace

TEST_P(UpgradeByAnotherPath, IsRefusedWhileAProgramHasTheFileOpenByTheOtherOne)
{
    if (TestDatabase::postgresRequested())
        GTEST_SKIP() << "a database on a server is reached by its address alone";
    const LinkCase& c = GetParam();
    const bool previousVersion = QLatin1String(c.holder) == QLatin1String("PreviousVersionWorkstation");
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("real")) && QDir(dir.path()).mkpath(QStringLiteral("link")));
    const QString real = dir.filePath(QStringLiteral("real/books.db"));
    const QString link = dir.filePath(QLatin1String(c.link));
    ASSERT_EQ(::symlink(c.linkTarget, QFile::encodeName(link).constData()), 0);
    {
        DbError err;
        auto db = Database::open(ConnectionTarget::sqliteFile(real), &err, true);
        ASSERT_TRUE(db) << err.description.toStdString();
        ASSERT_TRUE(schema::migrateTo(*db, 12).ok());
        if (!previousVersion) {
            ASSERT_TRUE(db->selectRaw(QStringLiteral("PRAGMA journal_mode=DELETE")).ok());
        }
    }

    OtherWorkstation other(ConnectionTarget::sqliteFile(c.holderByTheLink ? link : real), c.holder);
    ASSERT_TRUE(other.waitUntilOpen()) << other.output().toStdString();
    DbError err;
    auto db = Database::open(ConnectionTarget::sqliteFile(c.holderByTheLink ? real : link), &err);
    ASSERT_TRUE(db) << err.description.toStdString();
    const Status refused = schema::migrate(*db);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().kind, DbError::Kind::Refused);
    EXPECT_EQ(versionOf(*db), QStringLiteral("12"));

    other.close();
    const Status upgraded = schema::migrate(*db);
    ASSERT_TRUE(upgraded.ok()) << upgraded.error().description.toStdString();
    EXPECT_EQ(versionOf(*db), QString::number(schema::latestVersion()));
}

INSTANTIATE_TEST_SUITE_P(
    UpgradeAlone, UpgradeByAnotherPath,
    ::testing::Values(
        LinkCase{"ThisVersionByALinkInAnotherFolder", "OtherWorkstation", "link/books.db", "../real/books.db", true},
        LinkCase{"ThisVersionWhileTheUpgradeGoesByALinkInAnotherFolder", "OtherWorkstation", "link/books.db",
                 "../real/books.db", false},
        LinkCase{"ThisVersionByALinkBesideTheFile", "OtherWorkstation", "real/office.db", "books.db", true},
        LinkCase{"ThisVersionWhileTheUpgradeGoesByALinkBesideTheFile", "OtherWorkstation", "real/office.db",
                 "books.db", false},
        LinkCase{"VersionBeforeByALinkInAnotherFolder", "PreviousVersionWorkstation", "link/books.db",
                 "../real/books.db", true},
        LinkCase{"VersionBeforeWhileTheUpgradeGoesByALinkInAnotherFolder", "PreviousVersionWorkstation",
                 "link/books.db", "../real/books.db", false},
        LinkCase{"VersionBeforeByALinkBesideTheFile", "PreviousVersionWorkstation", "real/office.db", "books.db", true},
        LinkCase{"VersionBeforeWhileTheUpgradeGoesByALinkBesideTheFile", "PreviousVersionWorkstation",
                 "real/office.db", "books.db", false}),
    [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

// ---- a program started while another upgrades

namespace {

// What the start-up meets: the opening of the database, then its upgrade.
DbError startOn(const ConnectionTarget& target)
{
    DbError err;
    auto db = openWaitingForTheServer(target, &err);
    if (!db)
        return err;
    const Status s = schema::migrate(*db);
    return s.ok() ? DbError() : s.error();
}

struct UpgradeEnd {
    const char* name;
    bool killed;
};

class StartWhileAnotherUpgrades : public ::testing::TestWithParam<UpgradeEnd> {};

}  // namespace

// An upgrade that ends badly is rolled back in its step and lets go of the database with its
// program: the start that waited then upgrades the database itself.
TEST_P(StartWhileAnotherUpgrades, WaitsForTheUpgradeAndStartsAtTheLatestVersionOnceItHasEnded)
{
    TestDatabase t(false);
    previousBooks(t.db());
    const ConnectionTarget target = t.target();
    t.close();
    OtherWorkstation upgrader(target, "UpgradingWorkstation");
    ASSERT_TRUE(upgrader.waitUntilUpgrading()) << upgrader.output().toStdString();

    const DbError waiting = startOn(target);
    EXPECT_EQ(waiting.kind, DbError::Kind::Upgrading) << waiting.description.toStdString();
    EXPECT_EQ(waiting.description, DbError::upgradingText());

    if (GetParam().killed) {
        upgrader.kill();
    } else {
        EXPECT_TRUE(upgrader.passed()) << upgrader.output().toStdString();
    }
    // The server notices a dropped session a moment later, however long that moment is.
    DbError started = startOn(target);
    while (started.isError() && started.kind != DbError::Kind::Other) {
        QThread::msleep(50);
        started = startOn(target);
    }
    EXPECT_FALSE(started.isError()) << started.description.toStdString();
    DbError err;
    auto db = openWaitingForTheServer(target, &err);
    ASSERT_TRUE(db) << err.description.toStdString();
    EXPECT_EQ(versionOf(*db), QString::number(schema::latestVersion()));
    EXPECT_EQ(db->selectRaw(QStringLiteral("SELECT count(*) FROM invoice_billing"))->rows[0][0].toLongLong(), 1);
}

INSTANTIATE_TEST_SUITE_P(UpgradeAlone, StartWhileAnotherUpgrades,
                         ::testing::Values(UpgradeEnd{"UpgradeEnds", false}, UpgradeEnd{"UpgraderIsKilled", true}),
                         [](const ::testing::TestParamInfo<UpgradeEnd>& info) { return std::string(info.param.name); });

// The whole start-up, as a user starting the program meets it: the splash says that it waits.
TEST(UpgradeAlone, TheStartUpSaysThatItWaitsForAnotherWorkstationsUpgradeAndStartsOnceItHasEnded)
{
    if (TestDatabase::postgresRequested())
        GTEST_SKIP() << "database.ini names no schema of the test server";
    ScriptedUi::Scope scope;
    ScriptedUi& ui = scope.ui();
    StartUpHome home;
    ASSERT_TRUE(home.ready());

    OtherWorkstation upgrader(home.target(), "UpgradingWorkstation");
    ASSERT_TRUE(upgrader.waitUntilUpgrading()) << upgrader.output().toStdString();
    OrvantaRun run(home.paths);
    // Once the start says that it waits, the other workstation's upgrade goes on to its end.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!ui.statusHistory.contains(DbError::upgradingText()))
            return;
        watch.stop();
        if (QWidget* splash = run.context().windows->find(QStringLiteral("frmSplash")))
            keptPictures::keep(splash, QStringLiteral("splash-waiting-for-an-upgrade"));
        upgrader.close();
    });
    watch.start(50);
    ASSERT_TRUE(run.start());

    EXPECT_TRUE(ui.statusHistory.contains(DbError::upgradingText())) << ui.statusHistory.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ui.messages(), QStringList());
    EXPECT_TRUE(upgrader.passed()) << upgrader.output().toStdString();
    EXPECT_EQ(versionOf(*run.context().db), QString::number(schema::latestVersion()));
    // The main window's status bar starts empty.
    EXPECT_EQ(ui.statusText(), QString());
}

// ---- what an upgrade shows while it runs

namespace {

struct ShownCase {
    const char* name;
    // How long the upgrade works after each time it tells how far it has come: in the steps
    // before the invoices (from its first step on), on each invoice, and once every invoice is done.
    qint64 msBeforeTheInvoices, msAnInvoice, msAfterTheInvoices;
    QStringList shown;
};

class UpgradeShown : public ::testing::TestWithParam<ShownCase> {};

}  // namespace

TEST_P(UpgradeShown, OnceItRunsPastTwoSecondsSaysSoWhateverStepItIsIn)
{
    const ShownCase& c = GetParam();
    ScriptedUi::Scope scope;
    TestDatabase t(false);
    previousBooks(t.db(), 3);
    SplashOnItsOwn shown(scope.ui());

    qint64 now = 0;
    int told = 0;
    bool counting = false, counted = false;
    auto display = upgradeProgressDisplay([&] { return now; });
    const Status s = schema::migrate(t.db(), [&](qint64 done, qint64 total) {
        display(done, total);
        counting = counting || total > 0;
        counted = counted || (total > 0 && done == total);
        now += counted ? c.msAfterTheInvoices : counting ? c.msAnInvoice : told > 0 ? c.msBeforeTheInvoices : 0;
        ++told;
    });
    ASSERT_TRUE(s.ok()) << s.error().description.toStdString();
    EXPECT_EQ(scope.ui().statusHistory, c.shown);
    if (!c.shown.isEmpty())
        keptPictures::keep(&shown.splash, QStringLiteral("splash-upgrading"));
}

INSTANTIATE_TEST_SUITE_P(
    UpgradeAlone, UpgradeShown,
    ::testing::Values(ShownCase{"WithinTwoSecondsNothing", 0, 600, 0, {}},
                      // At most ten times a second, and the last count.
                      ShownCase{"PastTwoSecondsTheInvoicesDone",
                                0,
                                1000,
                                0,
                                {QStringLiteral("Upgrading the database: 2 of 3 invoices done"),
                                 QStringLiteral("Upgrading the database: 3 of 3 invoices done")}},
                      ShownCase{"AStepBeforeTheInvoicesPastTwoSeconds",
                                2500,
                                0,
                                0,
                                {QStringLiteral("Upgrading the database"),
                                 QStringLiteral("Upgrading the database: 0 of 3 invoices done"),
                                 QStringLiteral("Upgrading the database: 3 of 3 invoices done")}},
                      ShownCase{"AStepAfterTheInvoicesPastTwoSeconds", 0, 0, 2500, {QStringLiteral("Upgrading the database")}}),
    [](const ::testing::TestParamInfo<ShownCase>& info) { return std::string(info.param.name); });

// ---- what stops an upgrade

namespace {

struct Stop {
    const char* name;
    bool anotherWorkstation;  // else an amount the upgrade reads is beyond the range of amounts
    const char* title;
    QStringList told;         // what the first message says, among other things
};

class UpgradeStopped : public ::testing::TestWithParam<Stop> {};

}  // namespace

// The upgrade's refusal, and a failure in its middle, come back from the upgrade's thread as its
// answer: the start-up tells them through the UI services on the windows' thread, and the
// upgrade's reads beyond the range (kept on its own thread) are told once, as its refusal.
TEST_P(UpgradeStopped, IsToldOnTheWindowsThreadAndNothingElseStarts)
{
    const Stop& c = GetParam();
    if (TestDatabase::postgresRequested())
        GTEST_SKIP() << "database.ini names no schema of the test server";
    ScriptedUi::Scope scope;
    ScriptedUi& ui = scope.ui();
    StartUpHome home;
    ASSERT_TRUE(home.ready());
    std::optional<OtherWorkstation> other;
    if (c.anotherWorkstation) {
        other.emplace(home.target(), "OtherWorkstation");
        ASSERT_TRUE(other->waitUntilOpen()) << other->output().toStdString();
    } else {
        DbError err;
        auto db = openWaitingForTheServer(home.target(), &err);
        ASSERT_TRUE(db) << err.description.toStdString();
        ASSERT_TRUE(db->selectRaw(QStringLiteral("UPDATE invoice SET Billed = ?"), {QStringLiteral("950000000000000")}).ok());
    }

    QVector<bool> onTheWindowsThread;
    ui.whileAsked = [&](const ScriptedUi::Asked&) { onTheWindowsThread << (QThread::currentThread() == qApp->thread()); };
    // The box, then "Do you wish to exit Orvanta?".
    ui.answer(ui::Answer::Ok).answer(ui::Answer::Yes);
    {
        OrvantaRun run(home.paths);
        EXPECT_FALSE(run.start());
        EXPECT_EQ(run.exitCode(), 1);
        EXPECT_EQ(run.mainWindow(), nullptr);
        EXPECT_EQ(run.context().db, nullptr);
        // Whatever the upgrade's thread left to be told has been told by now.
        QCoreApplication::processEvents();
    }
    const QStringList messages = ui.messages();
    ASSERT_EQ(messages.size(), 2) << messages.join(QStringLiteral("\n--\n")).toStdString();
    EXPECT_EQ(ui.asked.first().title, QLatin1String(c.title));
    for (const QString& part : c.told)
        EXPECT_TRUE(messages.first().contains(part)) << messages.first().toStdString();
    EXPECT_EQ(messages.last(), QStringLiteral("Do you wish to exit Orvanta?"));
    EXPECT_EQ(onTheWindowsThread, QVector<bool>(2, true));

    if (other)
        other->close();
    DbError err;
    auto db = openWaitingForTheServer(home.target(), &err);
    ASSERT_TRUE(db) << err.description.toStdString();
    EXPECT_EQ(versionOf(*db), QStringLiteral("12"));
}

INSTANTIATE_TEST_SUITE_P(
    UpgradeAlone, UpgradeStopped,
    ::testing::Values(Stop{"AnotherWorkstationHasTheDatabaseOpen",
                           true,
                           "Upgrade Refused",
                           {QStringLiteral("Close Orvanta on every other workstation, then start this version again.")}},
                      Stop{"AnAmountBeyondTheRange",
                           false,
                           "Orvanta",
                           {QStringLiteral("Error in OrvantaBas.GetDBConnection : 6 : Overflow: an amount stored in the "
                                           "database is beyond the range of amounts"),
                            QStringLiteral("950000000000000.0000. Nothing was written.")}}),
    [](const ::testing::TestParamInfo<Stop>& info) { return std::string(info.param.name); });
