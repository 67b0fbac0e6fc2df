/*
 * Builds a database under a side name and moves it to the target only once it is closed and whole.
 * buildFile clears leftovers, opens the part, hands it to the caller's fill, then checks that no
 * log remains before the rename. Errors after the clearing go through one lambda that deletes the
 * part.
 */
#include "bench/SeedFile.h"

#include "core/db/Database.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace seed {

namespace {

DbError fileError(const QString& what, const QString& path)
{
    // The two-argument arg() substitutes both in one pass, so a path containing "%1" is kept as it
    // is.
    return DbError::make(75, QStringLiteral("%1: %2").arg(what, path));
}

// A SQLite file with the journal files that belong to it.
Status removeDatabaseFile(const QString& path)
{
    for (const QString& p : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm"),
                             path + QStringLiteral("-journal")})
        if (QFileInfo::exists(p) && !QFile::remove(p))
            return fileError(QStringLiteral("cannot remove"), p);
    return okStatus();
}

}  // namespace

QString partPath(const QString& target) { return target + QStringLiteral(".part"); }

Result<Built> buildFile(const QString& target, bool replace, const std::function<Status(Database&)>& fill)
{
    if (QFileInfo::exists(target) && !replace)
        return Built::Exists;
    const QString part = partPath(target);
    if (auto s = removeDatabaseFile(part); !s)
        return s.error();

    // The result of the removal is dropped so that the caller gets the first error.
    auto fail = [&](const DbError& e) -> Result<Built> {
        removeDatabaseFile(part);
        return e;
    };
    {
        DbError err;
        std::unique_ptr<Database> db = Database::open(ConnectionTarget::sqliteFile(part), &err, true);
        if (!db)
            return fail(err);
        // The connection is closed before the part is removed, as fail deletes files it would
        // still hold open.
        if (auto s = fill(*db); !s) {
            db.reset();
            return fail(s.error());
        }
        // Closing the last connection writes the log back into the file.
    }
    // Only the main file is renamed, so rows still in the log would be lost.
    if (QFileInfo::exists(part + QStringLiteral("-wal")))
        return fail(fileError(QStringLiteral("the log was not written back"), part));

    // The journal files of the database replaced would be read as the new file's.
    for (const char* journal : {"-wal", "-shm", "-journal"})
        if (const QString p = target + QLatin1String(journal); QFileInfo::exists(p) && !QFile::remove(p))
            return fail(fileError(QStringLiteral("cannot remove"), p));
    // QFile::rename would refuse an existing target. The errno text is built before fail's own
    // file calls can change it.
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0)
        return fail(fileError(QString::fromLocal8Bit(std::strerror(errno)), target));
    return Built::Done;
}

}  // namespace seed
