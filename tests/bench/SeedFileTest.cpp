// The benchmark database file: built aside and renamed when complete, so that a run stopped
// half-way never leaves a file the next run or the benchmarks take for a finished database.
#include "bench/Seed.h"
#include "bench/SeedFile.h"

#include "core/db/Database.h"
#include "core/db/Schema.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class SeedFile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString target = dir.filePath(QStringLiteral("bench.db"));

    static std::unique_ptr<Database> openFile(const QString& path)
    {
        DbError err;
        auto db = Database::open(ConnectionTarget::sqliteFile(path), &err);
        EXPECT_NE(db, nullptr) << qPrintable(err.description);
        return db;
    }
    // The names written into the table `t` of a file, in order.
    static QStringList names(const QString& path)
    {
        auto db = openFile(path);
        auto r = db ? db->selectRaw(QStringLiteral("SELECT name FROM t ORDER BY rowid")) : Result<RowSet>(DbError());
        QStringList out;
        if (r)
            for (const auto& row : r->rows)
                out << row[0].toString();
        return out;
    }
    // A fill that makes the table and writes `rows` names into it, then fails when `failAfter`
    // names were written (as a run that breaks off half-way).
    static std::function<Status(Database&)> writer(const QString& prefix, int rows, int failAfter = -1)
    {
        return [=](Database& db) -> Status {
            if (auto s = db.execRaw(QStringLiteral("CREATE TABLE t (name TEXT)")); !s)
                return s;
            for (int i = 0; i < rows; ++i) {
                if (i == failAfter)
                    return DbError::make(1, QStringLiteral("stopped"));
                if (auto r = db.selectRaw(QStringLiteral("INSERT INTO t (name) VALUES (?) RETURNING rowid"),
                                          {prefix + QString::number(i)});
                    !r)
                    return r.error();
            }
            return okStatus();
        };
    }
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TEST_F(SeedFile, TheFileTakesItsNameOnlyWhenComplete)
{
    bool seenBeforeRename = true;
    auto fill = [&](Database& db) {
        seenBeforeRename = QFileInfo::exists(target);
        return writer(QStringLiteral("a"), 3)(db);
    };
    auto built = seed::buildFile(target, false, fill);
    ASSERT_TRUE(built.ok()) << qPrintable(built.error().description);
    EXPECT_EQ(*built, seed::Built::Done);
    EXPECT_FALSE(seenBeforeRename);
    EXPECT_EQ(names(target), (QStringList{"a0", "a1", "a2"}));
    EXPECT_FALSE(QFileInfo::exists(seed::partPath(target)));
    EXPECT_FALSE(QFileInfo::exists(seed::partPath(target) + "-wal"));
}

TEST_F(SeedFile, APartLeftByAnInterruptedRunIsStartedAfresh)
{
    // What a killed run leaves: a database with some tables and rows, and its log.
    ASSERT_TRUE(seed::buildFile(dir.filePath("old.db"), false, writer(QStringLiteral("old"), 2)).ok());
    ASSERT_TRUE(QFile::rename(dir.filePath("old.db"), seed::partPath(target)));
    write(seed::partPath(target) + "-wal", "left over");

    auto built = seed::buildFile(target, false, writer(QStringLiteral("new"), 2));
    ASSERT_TRUE(built.ok()) << qPrintable(built.error().description);
    EXPECT_EQ(names(target), (QStringList{"new0", "new1"}));
}

TEST_F(SeedFile, ARunThatBreaksOffLeavesNoFile)
{
    auto built = seed::buildFile(target, false, writer(QStringLiteral("a"), 10, 4));
    ASSERT_FALSE(built.ok());
    EXPECT_EQ(built.error().description, QStringLiteral("stopped"));
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_FALSE(QFileInfo::exists(seed::partPath(target)));
}

TEST_F(SeedFile, AnExistingDatabaseIsKeptUnlessReplacedAndUntilTheNewOneIsComplete)
{
    ASSERT_TRUE(seed::buildFile(target, false, writer(QStringLiteral("first"), 1)).ok());
    auto again = seed::buildFile(target, false, writer(QStringLiteral("second"), 1));
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(*again, seed::Built::Exists);
    EXPECT_EQ(names(target), QStringList{"first0"});

    EXPECT_FALSE(seed::buildFile(target, true, writer(QStringLiteral("second"), 5, 2)).ok());
    EXPECT_EQ(names(target), QStringList{"first0"});

    // A log beside the old file belongs to it, not to the new one.
    write(target + "-wal", "old log");
    ASSERT_TRUE(seed::buildFile(target, true, writer(QStringLiteral("second"), 1)).ok());
    EXPECT_FALSE(QFileInfo::exists(target + "-wal"));
    EXPECT_EQ(names(target), QStringList{"second0"});
}

// The generator itself, killed while it writes a million units, then run again without --replace.
TEST_F(SeedFile, AKilledGeneratorLeavesNoDatabaseAndTheNextRunMakesOne)
{
    QProcess run;
    run.start(QStringLiteral(ORVANTA_SEED_PROGRAM), {QStringLiteral("--db"), target});
    ASSERT_TRUE(run.waitForStarted(-1));
    // Killed once its first table is written and it is busy with the next.
    QByteArray out;
    while (out.count("writing ") < 2 && run.state() == QProcess::Running) {
        run.waitForReadyRead(-1);
        out += run.readAllStandardOutput();
    }
    ASSERT_EQ(run.state(), QProcess::Running) << out.constData();
    run.kill();
    run.waitForFinished(-1);
    EXPECT_TRUE(QFileInfo::exists(seed::partPath(target)));
    EXPECT_FALSE(QFileInfo::exists(target));

    QProcess again;
    again.start(QStringLiteral(ORVANTA_SEED_PROGRAM), {QStringLiteral("--db"), target, QStringLiteral("--tiny")});
    ASSERT_TRUE(again.waitForFinished(-1));
    EXPECT_EQ(again.exitCode(), 0) << again.readAllStandardError().constData();
    EXPECT_FALSE(QFileInfo::exists(seed::partPath(target)));
    auto db = openFile(target);
    ASSERT_NE(db, nullptr);
    auto made = seed::describe(*db);
    ASSERT_TRUE(made.ok()) << qPrintable(made.error().description);
    EXPECT_EQ(made->stockLines, seed::Scale::tiny().stockLines);
}

}  // namespace
