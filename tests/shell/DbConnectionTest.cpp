/*
 * Follows DbConnection from the line in database.ini to an open database, a question to the user
 * or a reported failure. A test lays out temporary data folders, writes the settings file, queues
 * the answers to the coming dialogs in ScriptedUi, and then calls getDBConnection. The result
 * tells the outcomes apart: an open db, exitRequested, restartRequired, or a failure that
 * showConnectionFailure puts into words. Answers must be queued before the call and in the order
 * of the dialogs. The last tests cover the parsing of connection lines, fileExists and the Sage
 * connection text.
 */
#include "shell/windows/DbConnection.h"
#include "sage/rules/SageDataSource.h"
#include "core/db/Schema.h"
#include "support/Rows.h"
#include "support/ScriptedUi.h"
#include "support/ServerWait.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Data folders of one test under a temporary directory that goes away with the struct. The roaming
// and local folders are only named here, not made, so a test can start as on a new computer. The
// paths end in a slash because file names are appended to them directly.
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
    // Makes the folder first, since opening a file for writing does not create its directory. The
    // content is written byte for byte, so each test chooses its own line ends.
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
    // The settings file holds the full path of the default database, closed by CR LF.
    EXPECT_EQ(f.readIni(), (f.paths.roaming + QStringLiteral("Orvanta.db\r\n")).toUtf8());

    auto out = c.getDBConnection();
    ASSERT_TRUE(out.db) << s.ui().messages().join('|').toStdString();
    EXPECT_TRUE(QFile::exists(f.paths.roaming + QStringLiteral("Orvanta.db")));
    // The new file must have been brought to the latest schema within the same call, not merely
    // created.
    EXPECT_EQ(schema::currentVersion(*out.db).value(), schema::latestVersion());
    EXPECT_EQ(s.ui().count("message"), 0);
}

TEST(DbConnection, OnlyTheFirstLineIsRead)
{
    ScriptedUi::Scope s;
    Folders f;
    TestDatabase t;
    // A server target has no file path to write into the settings file.
    if (t.isPostgres())
        GTEST_SKIP() << "file databases only";
    // The second line names a file that does not exist; if it were read, the browse dialog would
    // come up instead of an open database.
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
    // The asked list counts the file dialog as well, while messages() does not: 0 is the browse
    // message, 1 the file dialog, 2 "No changes were made".
    EXPECT_EQ(s.ui().asked[2].title, QStringLiteral("Invalid Entry"));
    EXPECT_EQ(s.ui().asked[2].icon, ui::Icon::Exclamation);
    // SQLite can create a missing file on opening, so this makes sure that a moved database is not
    // replaced by a new, empty one.
    EXPECT_FALSE(QFile::exists(QStringLiteral("/nowhere/moved.db")));
}

TEST(DbConnection, NoAnswerLoopsBackToTheBrowseDialog)
{
    ScriptedUi::Scope s;
    Folders f;
    f.writeIni("/nowhere/moved.db\r\n");
    // One full round in each line: browse message, cancelled dialog, "No changes were made", exit
    // question. No starts the second round, Yes ends it.
    s.ui().answer(ui::Answer::Ok).answerFile({}).answer(ui::Answer::Ok).answer(ui::Answer::No);
    s.ui().answer(ui::Answer::Ok).answerFile({}).answer(ui::Answer::Ok).answer(ui::Answer::Yes);
    DbConnection c(f.paths);
    auto out = c.getDBConnection();
    EXPECT_TRUE(out.exitRequested);
    EXPECT_EQ(s.ui().count("open"), 2);
    // The file dialog is offered the default database path, not the missing path from the
    // settings.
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
    // The second round picks a file that does not exist yet; the choice is still recorded and a
    // restart asked for.
    s.ui().answer(ui::Answer::Ok).answerFile(f.paths.roaming + QStringLiteral("chosen.db")).answer(ui::Answer::Ok);
    DbConnection c(f.paths);
    auto out = c.getDBConnection();
    EXPECT_TRUE(out.restartRequired);
    EXPECT_EQ(s.ui().count("open"), 2);
    EXPECT_EQ(s.ui().messages(), (QStringList{"Please browse to the shared Orvanta Database...", "No changes were made",
                                              "Do you wish to exit Orvanta?", "Please browse to the shared Orvanta Database...",
                                              "Orvanta must be restarted to realise changes"}));
    // The whole settings file is replaced, so the "/else.db" line of the Blanks case is gone as
    // well.
    EXPECT_EQ(f.readIni(), (f.paths.roaming + QStringLiteral("chosen.db\r\n")).toUtf8());
}

// Blanks holds three spaces and then a usable-looking second line: the blank line counts as empty
// and the next line does not stand in for it.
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

// Runs the refusal for a foreign database at a chosen path, a zero-byte file at a chosen path, and
// a foreign database at the default path.
class NotOrvantaFile : public ::testing::TestWithParam<ForeignCase> {};

TEST_P(NotOrvantaFile, IsRefusedAndLeftUnchanged)
{
    const ForeignCase& c = GetParam();
    ScriptedUi::Scope s;
    Folders f;
    QDir().mkpath(f.paths.roaming);
    const QString path = f.paths.roaming + (c.atDefaultPath ? QStringLiteral("Orvanta.db") : QStringLiteral("ledger.sqlite"));
    // Leaves a zero-byte file: the temporary QFile closes at the end of the statement. SQLite
    // reads such a file as a database without tables, and the case without SQL stays like this.
    QFile(path).open(QIODevice::WriteOnly);
    if (!c.sql.isEmpty()) {
        DbError err;
        // The connection lives only inside this block, so it is closed before the bytes are taken
        // for the comparison.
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
    // Taken before getDBConnection runs; the same read afterwards must give identical bytes.
    const QByteArray before = bytes();
    f.writeIni((path + QStringLiteral("\r\n")).toUtf8());
    // The refusal comes first; after it the dialogs are the same as for a missing database.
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
    // Apart from the settings file only the refused database may be in the folder: no journal, no
    // copy and no new default database beside it.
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
    // A zero-byte file again, but at the default path. There it is taken for an unfinished first
    // start and filled, whereas the AnEmptyFile case above, at a chosen path, is refused.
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
    // The last Ok answers the restart notice; after a choice there is no exit question.
    s.ui().answer(ui::Answer::Ok).answerFile(t.target().filePath).answer(ui::Answer::Ok);
    DbConnection c(f.paths);
    auto out = c.getDBConnection();
    EXPECT_TRUE(out.restartRequired);
    // The chosen database is only written to the settings file; this run does not open it.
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
    // Set by hand because getDBConnection, which otherwise fills it, is not called here.
    c.dbPath = QStringLiteral("/some/where.db");
    // Only three answers: setDBConnection stops after "No changes were made". The exit question
    // belongs to getDBConnection.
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
    // These bytes lack the header of an SQLite file. The file does exist, so the road leads to a
    // failure on opening and not to the browse dialog.
    j.write(QByteArray(4096, 'x'));
    j.close();
    // Written without a line end; the path must be read all the same.
    f.writeIni(junk.toUtf8());
    DbConnection c(f.paths);
    auto out = c.getDBConnection();
    EXPECT_FALSE(out.db);
    // A failed opening leaves no path behind, so dbPath does not name a database that is not open.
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
    // The .invalid ending is reserved and never resolves, so the host is unknown on whatever
    // network the test runs.
    f.writeIni("postgresql://orvanta@no-such-host.invalid:5432/orvanta\r\n");
    DbConnection c(f.paths);
    auto out = c.getDBConnection();
    EXPECT_FALSE(out.db);
    EXPECT_TRUE(out.unknownServer);
    showConnectionFailure(out);
    ASSERT_EQ(s.ui().count("message"), 1);
    // An unknown server gets this fixed text and title in place of the general "Error in ..."
    // message.
    EXPECT_EQ(s.ui().lastMessage()->text, QStringLiteral("Unknown Server"));
    EXPECT_EQ(s.ui().lastMessage()->title, QStringLiteral("Invalid Server"));
}

TEST(DbConnection, AnUnwritableDataFolderFallsBackToTheLocalOne)
{
    ScriptedUi::Scope s;
    Folders f;
    // The roaming folder cannot be made: a file stands where it should be.
    QDir().mkpath(QFileInfo(f.paths.roaming.chopped(1)).path());
    // Without its closing slash the path names a file. While that file stands there, neither the
    // roaming folder nor a database.ini in it can be made.
    QFile block(f.paths.roaming.chopped(1));
    ASSERT_TRUE(block.open(QIODevice::WriteOnly));
    block.close();
    DbConnection c(f.paths);
    ASSERT_TRUE(c.printFileDBConnection());
    EXPECT_TRUE(c.dbIniExists());
    auto out = c.getDBConnection();
    ASSERT_TRUE(out.db) << s.ui().messages().join('|').toStdString();
    // Both the settings file and the default database move to the local folder, without a message.
    EXPECT_EQ(c.dbPath, f.paths.local + QStringLiteral("Orvanta.db"));
    EXPECT_TRUE(s.ui().messages().isEmpty());
}

TEST(DbConnection, BrowseCancelledWithoutASettingsFileOpensNothing)
{
    ScriptedUi::Scope s;
    Folders f;
    DbConnection c(f.paths);
    // printFileDBConnection was not called, so there is no settings file and getDBConnection
    // starts with the browse message. Cancelling here ends in a failure, not in the exit question
    // a missing database leads to.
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

// What the start-up opens aside before the connection asks: the database getDBConnection would
// open, worked out without asking anything, and nothing where it would ask.
TEST(DbConnection, TheDatabaseTheSettingsNameIsKnownWithoutAskingAnything)
{
    ScriptedUi::Scope s;
    QTemporaryDir d;
    const QString existing = d.filePath(QStringLiteral("books.db"));
    QFile(existing).open(QIODevice::WriteOnly);
    // No such server has to answer: naming a target only reads the settings and does not connect.
    const QString server = QStringLiteral("postgresql://clerk@db.office:5433/shop");
    struct Case {
        const char* what;
        QByteArray roaming, local;  // a null array: no file
        QString named;              // the target's line; "" for none
    };
    // Empty braces in the second or third place give a null array, so that folder gets no settings
    // file. The address with a password is one that ConnectionTarget::parse refuses, so it names
    // nothing.
    const Case cases[] = {
        {"a file that exists", (existing + "\r\n").toUtf8(), {}, existing},
        {"only its first line", (existing + "\r\n/nowhere/else.db\r\n").toUtf8(), {}, existing},
        {"a server", (server + "\r\n").toUtf8(), {}, server},
        {"the local file where only it exists", {}, (existing + "\r\n").toUtf8(), existing},
        {"the roaming file before the local one", (server + "\r\n").toUtf8(), (existing + "\r\n").toUtf8(), server},
        {"a file that does not exist", "/nowhere/else.db\r\n", {}, {}},
        {"an empty line", "  \r\n", {}, {}},
        {"an address it cannot read", "postgresql://clerk:secret@db/shop\r\n", {}, {}},
        {"no settings file", {}, {}, {}},
    };
    for (const Case& c : cases) {
        Folders f;
        for (const auto& [folder, content] : {std::pair{f.paths.roaming, c.roaming}, std::pair{f.paths.local, c.local}}) {
            // Tests for null and not for empty, because an empty array would stand for a settings
            // file without content.
            if (content.isNull())
                continue;
            QDir().mkpath(folder);
            QFile ini(folder + QStringLiteral("database.ini"));
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
            ini.write(content);
        }
        // A new connection for each case, so nothing read for an earlier one carries over.
        const auto named = DbConnection(f.paths).namedTarget();
        // Both sides pass through toLine, so the comparison does not hang on how an address was
        // spelled. No target and an empty expectation both become an empty string.
        EXPECT_EQ(named ? named->toLine() : QString(), c.named.isEmpty() ? QString() : ConnectionTarget::parse(c.named)->toLine())
            << c.what;
    }
    EXPECT_EQ(s.ui().count("message"), 0);
}

// The start-up hands the connection a database it opened aside: every road that opens an existing
// database opens it through what it is handed, once, for the database the settings name.
TEST(DbConnection, AnExistingDatabaseIsOpenedThroughTheOpenerHandedOver)
{
    ScriptedUi::Scope s;
    Folders f;
    TestDatabase t;
    f.writeIni((t.target().toLine() + QStringLiteral("\r\n")).toUtf8());
    DbConnection c(f.paths);
    ASSERT_TRUE(c.namedTarget());
    EXPECT_EQ(c.namedTarget()->toLine(), t.target().toLine());
    QStringList opened;
    // The test's own database: a line of database.ini names no schema of a server.
    c.open = [&](const ConnectionTarget& target, DbError* err) {
        // Records the target DbConnection asks for, although the database opened is the test's
        // own.
        opened << target.toLine();
        return openWaitingForTheServer(t.target(), err);
    };
    auto out = c.getDBConnection();
    ASSERT_TRUE(out.db) << s.ui().messages().join('|').toStdString();
    // One entry means one opening: the schema check must use the same connection and not open
    // another.
    EXPECT_EQ(opened, QStringList{t.target().toLine()});
    EXPECT_EQ(schema::currentVersion(*out.db).value(), schema::latestVersion());

    // What the opener says of a failure is what the connection reports.
    c.open = [](const ConnectionTarget&, DbError* err) -> std::unique_ptr<Database> {
        *err = DbError::make(0, QStringLiteral("refused aside"));
        // A null pointer with the error filled in is how an opener reports failure.
        return nullptr;
    };
    // The same connection is asked again; the replaced opener must be used, and nothing kept from
    // the first success.
    out = c.getDBConnection();
    EXPECT_FALSE(out.db);
    ASSERT_TRUE(out.failure);
    EXPECT_EQ(out.failure->description, QStringLiteral("refused aside"));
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
    // The host parameter after the question mark takes precedence over localhost. A path there is
    // the folder of a Unix socket.
    auto socket = ConnectionTarget::parse(QStringLiteral("postgresql://clerk@localhost/shop?host=/run/postgresql"));
    ASSERT_TRUE(socket);
    EXPECT_EQ(socket->host, QStringLiteral("/run/postgresql"));
    QString why;
    // A password in the address makes the whole line unreadable; the reason is handed back through
    // the second argument.
    EXPECT_FALSE(ConnectionTarget::parse(QStringLiteral("postgresql://clerk:secret@db/shop"), &why));
    EXPECT_TRUE(why.contains(QStringLiteral("password")));
}

TEST(FileExists, OnlyRegularVisibleFiles)
{
    QTemporaryDir d;
    // Opening for writing and closing at once leaves an empty file, which is enough for
    // fileExists.
    QFile(d.filePath("a.db")).open(QIODevice::WriteOnly);
    QFile(d.filePath(".hidden.db")).open(QIODevice::WriteOnly);
    EXPECT_TRUE(fileExists(d.filePath("a.db")));
    EXPECT_FALSE(fileExists(d.path()));
    // On Unix a leading dot makes a file hidden, and a hidden file counts as missing.
    EXPECT_FALSE(fileExists(d.filePath(".hidden.db")));
    EXPECT_FALSE(fileExists(d.filePath("missing.db")));
    EXPECT_FALSE(fileExists(QString()));
}

TEST(SageConnection, NamedDataSourceOrNothing)
{
    ScriptedUi::Scope s;
    TestDatabase t;
    // Without the setting both the name and the connection text are empty, not a DSN with an empty
    // name.
    EXPECT_EQ(getSageODBC(t.db()), QString());
    EXPECT_EQ(sageConnectionString(t.db()), QString());
    Rows(t.db()).setting(QStringLiteral("SageODBC"), QStringLiteral("Ledger;UID=x}"));
    EXPECT_EQ(getSageODBC(t.db()), QStringLiteral("Ledger;UID=x}"));
    // The name cannot add attributes of its own to the connection text.
    EXPECT_EQ(sageConnectionString(t.db()), QStringLiteral("DSN={Ledger;UID=x}}};"));
}
