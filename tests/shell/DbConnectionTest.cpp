#include "shell/windows/DbConnection.h"
#include "sage/rules/SageDataSource.h"
#include "core/db/Schema.h"
#include "support/Rows.h"
#include "support/ScriptedUi.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Folders {
    QTemporaryDir dir;
    AppPaths paths;
    Folders()
    {
        paths.roaming = dir.filePath(QStringLiteral("roaming/Brackwell/Orvanta/"));
        paths.local = dir.filePath(QStringLiteral("local/Brackwell/Orvanta/"));
        paths.program = dir.path() + QLatin1Char('/');
    }
    QString ini() const { return paths.roaming + QStringLiteral("database.ini"); }
    void writeIni(const QByteArray& content) const
    {
        QDir().mkpath(paths.roaming);
        QFile f(ini());
        f.open(QIODevice::WriteOnly);
        f.write(content);
    }
    QByteArray readIni() const
    {
        QFile f(ini());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
};

}  // namespace

TEST(DbConnection, FirstStartWritesTheDefaultAndCreatesAnEmptyDatabase)
{
    ScriptedUi::Scope s;
    Folders f;
    DbConnection c(f.paths);
    EXPECT_FALSE(c.dbIniExists());
    ASSERT_TRUE(c.printFileDBConnection());  // the folder did not exist
    EXPECT_TRUE(c.dbIniExists());
    EXPECT_EQ(f.readIni(), (f.paths.roaming + QStringLiteral("Orvanta.db\r\n")).toUtf8());

    auto out = c.getDBConnection();
    ASSERT_TRUE(out.db) << s.ui().messages().join('|').toStdString();
    EXPECT_TRUE(QFile::exists(f.paths.roaming + QStringLiteral("Orvanta.db")));
    EXPECT_EQ(schema::currentVersion(*out.db).value(), schema::latestVersion());
    EXPECT_EQ(s.ui().count("message"), 0);
}

TEST(DbConnection, OnlyTheFirstLineIsRead)
{
    ScriptedUi::Scope s;
    Folders f;
    TestDatabase t;
    if (t.isPostgres())
        GTEST_SKIP() << "file databases only";
    f.writeIni((t.target().filePath + QStringLiteral("\r\n/nowhere/else.db\r\n")).toUtf8());
    DbConnection c(f.paths);
    auto out = c.getDBConnection();
    ASSERT_TRUE(out.db);
    EXPECT_EQ(c.dbPath, t.target().filePath);
}

TEST(DbConnection, MissingChosenDatabaseAsksToBrowseThenToExit)
{
    ScriptedUi::Scope s;
    Folders f;
    f.writeIni("/nowhere/moved.db\r\n");
    s.ui().answer(ui::Answer::Ok);   // "Please browse ..."
    s.ui().answerFile(QString());    // cancelled
    s.ui().answer(ui::Answer::Ok);   // "No changes were made"
    s.ui().answer(ui::Answer::Yes);  // "Do you wish to exit Orvanta?"
    DbConnection c(f.paths);
    auto out = c.getDBConnection();
    EXPECT_FALSE(out.db);
    EXPECT_TRUE(out.exitRequested);
    EXPECT_EQ(s.ui().messages(), (QStringList{"Please browse to the shared Orvanta Database...", "No changes were made",
                                              "Do you wish to exit Orvanta?"}));
    EXPECT_EQ(s.ui().asked[2].title, QStringLiteral("Invalid Entry"));
    EXPECT_EQ(s.ui().asked[2].icon, ui::Icon::Exclamation);
    EXPECT_FALSE(QFile::exists(QStringLiteral("/nowhere/moved.db")));
}

TEST(DbConnection, NoAnswerLoopsBackToTheBrowseDialog)
{
    ScriptedUi::Scope s;
    Folders f;
    f.writeIni("/nowhere/moved.db\r\n");
    s.ui().answer(ui::Answer::Ok).answerFile({}).answer(ui::Answer::Ok).answer(ui::Answer::No);
    s.ui().answer(ui::Answer::Ok).answerFile({}).answer(ui::Answer::Ok).answer(ui::Answer::Yes);
    DbConnection c(f.paths);
    auto out = c.getDBConnection();
    EXPECT_TRUE(out.exitRequested);
    EXPECT_EQ(s.ui().count("open"), 2);
    EXPECT_EQ(s.ui().asked[1].text, f.paths.roaming + QStringLiteral("Orvanta.db"));
}

struct EmptyLineCase {
    const char* name;
    QByteArray ini;
};

class EmptyFirstLine : public ::testing::TestWithParam<EmptyLineCase> {};

TEST_P(EmptyFirstLine, AsksForTheDatabaseAsForAMissingFile)
{
    ScriptedUi::Scope s;
    Folders f;
    f.writeIni(GetParam().ini);
    s.ui().answer(ui::Answer::Ok).answerFile({}).answer(ui::Answer::Ok).answer(ui::Answer::No);
    s.ui().answer(ui::Answer::Ok).answerFile(f.paths.roaming + QStringLiteral("chosen.db")).answer(ui::Answer::Ok);
    DbConnection c(f.paths);
    auto out = c.getDBConnection();
    EXPECT_TRUE(out.restartRequired);
    EXPECT_EQ(s.ui().count("open"), 2);
    EXPECT_EQ(s.ui().messages(), (QStringList{"Please browse to the shared Orvanta Database...", "No changes were made",
                                              "Do you wish to exit Orvanta?", "Please browse to the shared Orvanta Database...",
                                              "Orvanta must be restarted to realise changes"}));
    EXPECT_EQ(f.readIni(), (f.paths.roaming + QStringLiteral("chosen.db\r\n")).toUtf8());
}

INSTANTIATE_TEST_SUITE_P(DbConnection, EmptyFirstLine,
                         ::testing::Values(EmptyLineCase{"Empty", "\r\n"}, EmptyLineCase{"Blanks", "   \r\n/else.db\r\n"},
                                           EmptyLineCase{"NoLineEnd", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// A database file that is not Orvanta's: either chosen or standing at the default path.
struct ForeignCase {
    const char* name;
    bool atDefaultPath;
    QByteArray sql;  // what the file holds; nothing at all when empty
};

class NotOrvantaFile : public ::testing::TestWithParam<ForeignCase> {};

TEST_P(NotOrvantaFile, IsRefusedAndLeftUnchanged)
{
    const ForeignCase& c = GetParam();
    ScriptedUi::Scope s;
    Folders f;
    QDir().mkpath(f.paths.roaming);
    const QString path = f.paths.roaming + (c.atDefaultPath ? QStringLiteral("Orvanta.db") : QStringLiteral("ledger.sqlite"));
    QFile(path).open(QIODevice::WriteOnly);
    if (!c.sql.isEmpty()) {
        DbError err;
        auto other = Database::open(ConnectionTarget::sqliteFile(path), &err);
        ASSERT_TRUE(other) << err.description.toStdString();
        ASSERT_TRUE(other->execRaw(QString::fromLatin1(c.sql)).ok());
        ASSERT_TRUE(other->execRaw(QStringLiteral("INSERT INTO ledger VALUES (1, 'opening balance')")).ok());
    }
    const auto bytes = [&] {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    };
    const QByteArray before = bytes();
    f.writeIni((path + QStringLiteral("\r\n")).toUtf8());
    s.ui().answer(ui::Answer::Ok);   // the refusal
    s.ui().answer(ui::Answer::Ok);   // "Please browse ..."
    s.ui().answerFile(QString());    // cancelled
    s.ui().answer(ui::Answer::Ok);   // "No changes were made"
    s.ui().answer(ui::Answer::Yes);  // "Do you wish to exit Orvanta?"

    DbConnection conn(f.paths);
    auto out = conn.getDBConnection();
    EXPECT_FALSE(out.db);
    EXPECT_TRUE(out.exitRequested);
    ASSERT_FALSE(s.ui().messages().isEmpty());
    EXPECT_EQ(s.ui().messages()[0], path + QStringLiteral(" is not an Orvanta database.\nIt was left unchanged."));
    EXPECT_EQ(s.ui().asked[0].title, QStringLiteral("Invalid Database"));
    EXPECT_EQ(s.ui().asked[0].icon, ui::Icon::Exclamation);
    EXPECT_EQ(s.ui().count("open"), 1);
    EXPECT_EQ(s.ui().messages().last(), QStringLiteral("Do you wish to exit Orvanta?"));
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(QDir(f.paths.roaming).entryList(QDir::Files), (QStringList{"database.ini", QFileInfo(path).fileName()}));
}

INSTANTIATE_TEST_SUITE_P(
    DbConnection, NotOrvantaFile,
    ::testing::Values(ForeignCase{"AnotherProgramsDatabase", false, "CREATE TABLE ledger (id INTEGER, text TEXT)"},
                      ForeignCase{"AnEmptyFile", false, ""},
                      ForeignCase{"AnotherProgramsDatabaseAtTheDefaultPath", true,
                                  "CREATE TABLE ledger (id INTEGER, text TEXT)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DbConnection, AnEmptyDefaultDatabaseIsGivenTheSchema)
{
    // A first start cut short after the file was made.
    ScriptedUi::Scope s;
    Folders f;
    QDir().mkpath(f.paths.roaming);
    QFile(f.paths.roaming + QStringLiteral("Orvanta.db")).open(QIODevice::WriteOnly);
    f.writeIni((f.paths.roaming + QStringLiteral("Orvanta.db\r\n")).toUtf8());
    DbConnection c(f.paths);
    auto out = c.getDBConnection();
    ASSERT_TRUE(out.db) << s.ui().messages().join('|').toStdString();
    EXPECT_EQ(schema::currentVersion(*out.db).value(), schema::latestVersion());
    EXPECT_TRUE(s.ui().messages().isEmpty());
}

TEST(DbConnection, ChoosingADatabaseWritesItAndAsksForARestart)
{
    ScriptedUi::Scope s;
    Folders f;
    TestDatabase t(false);
    if (t.isPostgres())
        GTEST_SKIP() << "file databases only";
    f.writeIni("/nowhere/moved.db\r\n");
    s.ui().answer(ui::Answer::Ok).answerFile(t.target().filePath).answer(ui::Answer::Ok);
    DbConnection c(f.paths);
    auto out = c.getDBConnection();
    EXPECT_TRUE(out.restartRequired);
    EXPECT_FALSE(out.db);
    EXPECT_EQ(s.ui().messages().last(), QStringLiteral("Orvanta must be restarted to realise changes"));
    EXPECT_EQ(f.readIni(), (t.target().filePath + QStringLiteral("\r\n")).toUtf8());
}

TEST(DbConnection, CancellingFromTheMenuChangesNothing)
{
    ScriptedUi::Scope s;
    Folders f;
    f.writeIni("/some/where.db\r\n");
    DbConnection c(f.paths);
    c.dbPath = QStringLiteral("/some/where.db");
    s.ui().answer(ui::Answer::Ok).answerFile({}).answer(ui::Answer::Ok);
    EXPECT_EQ(c.setDBConnection(), DbConnection::Browse::Cancelled);
    EXPECT_EQ(c.dbPath, QStringLiteral("/some/where.db"));
    EXPECT_EQ(f.readIni(), QByteArray("/some/where.db\r\n"));
}

TEST(DbConnection, AFileThatIsNoDatabaseIsReported)
{
    ScriptedUi::Scope s;
    Folders f;
    QDir().mkpath(f.paths.roaming);
    const QString junk = f.paths.roaming + QStringLiteral("junk.db");
    QFile j(junk);
    j.open(QIODevice::WriteOnly);
    j.write(QByteArray(4096, 'x'));
    j.close();
    f.writeIni(junk.toUtf8());
    DbConnection c(f.paths);
    auto out = c.getDBConnection();
    EXPECT_FALSE(out.db);
    EXPECT_TRUE(c.dbPath.isEmpty());
    ASSERT_TRUE(out.failure);
    EXPECT_FALSE(out.unknownServer);
    EXPECT_EQ(s.ui().count("message"), 0);  // the caller tells
    showConnectionFailure(out);
    ASSERT_EQ(s.ui().count("message"), 1);
    EXPECT_TRUE(s.ui().messages()[0].startsWith(QStringLiteral("Error in OrvantaBas.GetDBConnection : ")));
}

TEST(DbConnection, AnUnknownServerSaysSo)
{
    ScriptedUi::Scope s;
    Folders f;
    f.writeIni("postgresql://orvanta@no-such-host.invalid:5432/orvanta\r\n");
    DbConnection c(f.paths);
    auto out = c.getDBConnection();
    EXPECT_FALSE(out.db);
    EXPECT_TRUE(out.unknownServer);
    showConnectionFailure(out);
    ASSERT_EQ(s.ui().count("message"), 1);
    EXPECT_EQ(s.ui().lastMessage()->text, QStringLiteral("Unknown Server"));
    EXPECT_EQ(s.ui().lastMessage()->title, QStringLiteral("Invalid Server"));
}

TEST(DbConnection, AnUnwritableDataFolderFallsBackToTheLocalOne)
{
    ScriptedUi::Scope s;
    Folders f;
    // The roaming folder cannot be made: a file stands where it should be.
    QDir().mkpath(QFileInfo(f.paths.roaming.chopped(1)).path());
    QFile block(f.paths.roaming.chopped(1));
    ASSERT_TRUE(block.open(QIODevice::WriteOnly));
    block.close();
    DbConnection c(f.paths);
    ASSERT_TRUE(c.printFileDBConnection());
    EXPECT_TRUE(c.dbIniExists());
    auto out = c.getDBConnection();
    ASSERT_TRUE(out.db) << s.ui().messages().join('|').toStdString();
    EXPECT_EQ(c.dbPath, f.paths.local + QStringLiteral("Orvanta.db"));
    EXPECT_TRUE(s.ui().messages().isEmpty());
}

TEST(DbConnection, BrowseCancelledWithoutASettingsFileOpensNothing)
{
    ScriptedUi::Scope s;
    Folders f;
    DbConnection c(f.paths);
    s.ui().answer(ui::Answer::Ok).answerFile({}).answer(ui::Answer::Ok);
    auto out = c.getDBConnection();
    EXPECT_FALSE(out.db);
    EXPECT_FALSE(out.exitRequested);
    EXPECT_TRUE(c.dbPath.isEmpty());
    ASSERT_TRUE(out.failure);
    EXPECT_EQ(out.failure->number, 53);
    showConnectionFailure(out);
    const QStringList m = s.ui().messages();
    ASSERT_EQ(m.size(), 3);
    EXPECT_EQ(m[1], QStringLiteral("No changes were made"));
    EXPECT_TRUE(m[2].startsWith(QStringLiteral("Error in OrvantaBas.GetDBConnection : 53 : ")));
}

TEST(ConnectionTarget, ReadsFilesAndPostgresAddresses)
{
    auto file = ConnectionTarget::parse(QStringLiteral("/home/a/Orvanta.db"));
    ASSERT_TRUE(file && file->isFile());
    auto pg = ConnectionTarget::parse(QStringLiteral("postgresql://clerk@db.office:5433/shop"));
    ASSERT_TRUE(pg);
    EXPECT_EQ(pg->engine, Engine::PostgreSQL);
    EXPECT_EQ(pg->host, QStringLiteral("db.office"));
    EXPECT_EQ(pg->port, 5433);
    EXPECT_EQ(pg->userName, QStringLiteral("clerk"));
    EXPECT_EQ(pg->databaseName, QStringLiteral("shop"));
    auto socket = ConnectionTarget::parse(QStringLiteral("postgresql://clerk@localhost/shop?host=/run/postgresql"));
    ASSERT_TRUE(socket);
    EXPECT_EQ(socket->host, QStringLiteral("/run/postgresql"));
    QString why;
    EXPECT_FALSE(ConnectionTarget::parse(QStringLiteral("postgresql://clerk:secret@db/shop"), &why));
    EXPECT_TRUE(why.contains(QStringLiteral("password")));
}

TEST(FileExists, OnlyRegularVisibleFiles)
{
    QTemporaryDir d;
    QFile(d.filePath("a.db")).open(QIODevice::WriteOnly);
    QFile(d.filePath(".hidden.db")).open(QIODevice::WriteOnly);
    EXPECT_TRUE(fileExists(d.filePath("a.db")));
    EXPECT_FALSE(fileExists(d.path()));
    EXPECT_FALSE(fileExists(d.filePath(".hidden.db")));
    EXPECT_FALSE(fileExists(d.filePath("missing.db")));
    EXPECT_FALSE(fileExists(QString()));
}

TEST(SageConnection, NamedDataSourceOrNothing)
{
    ScriptedUi::Scope s;
    TestDatabase t;
    EXPECT_EQ(getSageODBC(t.db()), QString());
    EXPECT_EQ(sageConnectionString(t.db()), QString());
    Rows(t.db()).setting(QStringLiteral("SageODBC"), QStringLiteral("Ledger;UID=x}"));
    EXPECT_EQ(getSageODBC(t.db()), QStringLiteral("Ledger;UID=x}"));
    // The name cannot add attributes of its own to the connection text.
    EXPECT_EQ(sageConnectionString(t.db()), QStringLiteral("DSN={Ledger;UID=x}}};"));
}
