// Every program must find the database where SQLite keeps it, however its path reaches the file:
// the lock beside it and SQLite's own "-shm" are looked for there.
#include "core/db/UseLock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>
#include <utility>

namespace {

struct PathCase {
    const char* name;
    const char* given;     // the path a program is started with, in the folder below
    const char* resolved;  // where SQLite keeps that database
};

class ResolvedFile : public ::testing::TestWithParam<PathCase> {};

}  // namespace

TEST_P(ResolvedFile, IsWhereSQLiteKeepsTheDatabase)
{
    // real/books.db, a folder link "link" to real, links beside the file, and a link to a file not yet made.
    QTemporaryDir dir;
    const QByteArray top = QFile::encodeName(dir.path());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("real")));
    QFile books(dir.filePath(QStringLiteral("real/books.db")));
    ASSERT_TRUE(books.open(QIODevice::WriteOnly));
    books.close();
    const std::pair<const char*, const char*> links[] = {
        {"link", "real"}, {"real/office.db", "books.db"}, {"real/chain.db", "office.db"}, {"real/new.db", "fresh.db"}};
    for (const auto& [at, to] : links)
        ASSERT_EQ(::symlink(to, (top + '/' + at).constData()), 0) << at;

    const QString canonicalTop = QDir(dir.path()).canonicalPath();
    EXPECT_EQ(uselock::resolvedFile(dir.filePath(QLatin1String(GetParam().given))),
              canonicalTop + QLatin1Char('/') + QLatin1String(GetParam().resolved));
}

INSTANTIATE_TEST_SUITE_P(
    UseLock, ResolvedFile,
    ::testing::Values(PathCase{"TheFileItself", "real/books.db", "real/books.db"},
                      PathCase{"ThroughALinkedFolder", "link/books.db", "real/books.db"},
                      PathCase{"ALinkBesideTheFile", "real/office.db", "real/books.db"},
                      PathCase{"ALinkToALink", "real/chain.db", "real/books.db"},
                      PathCase{"AFileNotYetMadeInALinkedFolder", "link/fresh.db", "real/fresh.db"},
                      PathCase{"ALinkToAFileNotYetMade", "real/new.db", "real/fresh.db"},
                      PathCase{"AFileNotYetMadeThroughALinkedFolderAndALink", "link/new.db", "real/fresh.db"}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });
