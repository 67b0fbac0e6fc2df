#include "core/db/UseLock.h"

#include "core/db/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDeadlineTimer>
#include <QHash>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace uselock {

namespace {

// The lock is on a file of its own, never on the database file, whose locks are SQLite's, and
// never a transaction, which would keep the other workstations waiting. A lock of the open file
// rather than of the process: asking for it exclusive and failing leaves the shared one held.
// The system lets it go when the program ends, however it ends.
struct Held {
    int fd = -1;
    int connections = 0;
    QByteArray lockFile;
};

// Kept to the end of the program (never destroyed): a connection closed by a static's
// destructor still finds them.
std::mutex& guard()
{
    static auto* m = new std::mutex;
    return *m;
}

QHash<QString, Held>& held()
{
    static auto* h = new QHash<QString, Held>;
    return *h;
}

// Another program's last close takes the lock alone for as long as it needs to take the file
// away; a lock held alone for longer is an upgrade's.
constexpr int kLastCloseMs = 100;

bool lock(int fd, short type, bool wait)
{
    struct flock f {};
    f.l_type = type;
    f.l_whence = SEEK_SET;
    int rc;
    do
        rc = fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &f);
    while (rc < 0 && errno == EINTR);
    return rc == 0;
}

QString refusedText(const QString& who)
{
    return QStringLiteral("This version of Orvanta must upgrade the database before it can start, and it upgrades "
                          "it only while no other workstation has it open.\n\n%1\n\nClose Orvanta on every other "
                          "workstation, then start this version again. Nothing has been changed.")
        .arg(who);
}

// A program of the version before holds no lock file. A database in write-ahead-log mode tells
// of every program that has it open all the same: SQLite keeps a read lock on byte 128 of its
// "-shm" file (each connection's "dead man switch") for as long as the connection is open. It
// is read from the system's list of locks: opening that file here and closing it again would
// let go of this program's own locks on it.
bool anotherProgramInTheLog(const QString& databaseFile)
{
    struct stat st {};
    if (::stat(QFile::encodeName(databaseFile + QStringLiteral("-shm")).constData(), &st) != 0)
        return false;
    QFile list(QStringLiteral("/proc/locks"));
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // "1: POSIX  ADVISORY  READ 4321 08:01:1234567 128 128"; a waiter's line has "->" after the number.
    const QByteArray file = QString::asprintf("%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                                              static_cast<unsigned long long>(st.st_ino))
                                .toLatin1();
    const QByteArray self = QByteArray::number(qint64(::getpid()));
    for (const QByteArray& line : list.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() < 8 || f[1] != "POSIX" || f[5] != file || f[4] == self)
            continue;
        const qint64 from = f[6].toLongLong();
        if (from <= 128 && (f[7] == "EOF" || f[7].toLongLong() >= 128))
            return true;
    }
    return false;
}

// Sessions of a program that ended badly count until the server notices they are gone.
Status othersOnTheServer(Database& db)
{
    auto r = db.selectRaw(QStringLiteral(
        "SELECT count(*), string_agg(DISTINCT COALESCE(client_hostname, host(client_addr)), ', ') "
        "FROM pg_stat_activity WHERE datname = current_database() "
        "AND application_name = current_setting('application_name') AND pid <> pg_backend_pid()"));
    if (!r)
        return r.error();
    const qint64 others = r->rows.value(0).value(0).toLongLong();
    if (others == 0)
        return okStatus();
    QString who = others == 1 ? QStringLiteral("1 other workstation is")
                              : QStringLiteral("%1 other workstations are").arg(others);
    if (const QString where = r->rows.value(0).value(1).toString(); !where.isEmpty())
        who += QStringLiteral(" (%1)").arg(where);
    return DbError::make(0, refusedText(QStringLiteral("%1 still connected to the database with Orvanta.").arg(who)),
                         DbError::Kind::Refused);
}

// An upgrade on a server holds a lock of the server's own, one for each schema, from before it
// counts the others to its end: a program started meanwhile finds it taken and waits for the
// upgrade, rather than being told to close the workstation that upgrades. The server lets it go
// with the session, however the program ends.
#define ORV_UPGRADE_LOCK "hashtext('orvanta upgrade'), hashtext(current_schema())"

void endOnTheServer(Database& db) { db.selectRaw(QStringLiteral("SELECT pg_advisory_unlock(" ORV_UPGRADE_LOCK ")")); }

Status beginOnTheServer(Database& db)
{
    auto r = db.selectRaw(
        QStringLiteral("SELECT CASE WHEN pg_try_advisory_lock(" ORV_UPGRADE_LOCK ") THEN 1 ELSE 0 END"));
    if (!r)
        return r.error();
    if (r->rows.value(0).value(0).toLongLong() != 1)
        return DbError::make(0, DbError::upgradingText(), DbError::Kind::Upgrading);
    const Status others = othersOnTheServer(db);
    if (!others)
        endOnTheServer(db);
    return others;
}

#undef ORV_UPGRADE_LOCK

}  // namespace

bool hold(const QString& databaseFile)
{
    std::lock_guard<std::mutex> g(guard());
    const QString file = resolvedFile(databaseFile);
    if (auto it = held().find(file); it != held().end()) {
        ++it->connections;
        return true;
    }
    const QByteArray path = QFile::encodeName(file + QStringLiteral(".lock"));
    // The last program to close the database takes the file away (letGo); one that opened it
    // just before holds a lock on a file no longer there, and opens the new one instead.
    const QDeadlineTimer upgrade(kLastCloseMs);
    for (;;) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        // A folder that takes no new file holds no database this program could upgrade either.
        if (fd < 0) {
            held().insert(file, Held{-1, 1, {}});
            return true;
        }
        const bool locked = lock(fd, F_RDLCK, false);
        struct stat opened {}, named {};
        const bool stillNamed = ::fstat(fd, &opened) == 0 && ::stat(path.constData(), &named) == 0
            && opened.st_ino == named.st_ino && opened.st_dev == named.st_dev;
        if (locked && stillNamed) {
            held().insert(file, Held{fd, 1, path});
            return true;
        }
        ::close(fd);
        if (!locked && stillNamed) {
            if (upgrade.hasExpired())
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}

void letGo(const QString& databaseFile)
{
    std::lock_guard<std::mutex> g(guard());
    auto it = held().find(resolvedFile(databaseFile));
    if (it == held().end() || --it->connections > 0)
        return;
    // The last user of the database leaves nothing behind in its folder.
    if (it->fd >= 0) {
        if (lock(it->fd, F_WRLCK, false))
            ::unlink(it->lockFile.constData());
        ::close(it->fd);
    }
    held().erase(it);
}

QString resolvedFile(const QString& databaseFile)
{
    QFileInfo at(QFileInfo(databaseFile).absoluteFilePath());
    // SQLite makes a file not yet made where a link at its path points.
    for (int links = 0; !at.exists() && at.isSymLink() && links < 40; ++links)
        at = QFileInfo(at.symLinkTarget());
    if (at.exists())
        return at.canonicalFilePath();
    const QString folder = QFileInfo(at.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QDir::cleanPath(at.absoluteFilePath()) : QDir(folder).filePath(at.fileName());
}

Status beginSoleUse(Database& db)
{
    if (db.dialect().isPostgres())
        return beginOnTheServer(db);
    const QString file = resolvedFile(db.target().filePath);
    std::lock_guard<std::mutex> g(guard());
    auto it = held().find(file);
    if (it == held().end() || it->fd < 0 || lock(it->fd, F_WRLCK, false)) {
        if (!anotherProgramInTheLog(file))
            return okStatus();
        if (it != held().end() && it->fd >= 0)
            lock(it->fd, F_RDLCK, false);
    }
    return DbError::make(0,
                         refusedText(QStringLiteral("Orvanta is still running with the database %1 on another "
                                                    "workstation, or a second time on this one.")
                                         .arg(QDir::toNativeSeparators(db.target().filePath))),
                         DbError::Kind::Refused);
}

void endSoleUse(Database& db)
{
    if (db.dialect().isPostgres()) {
        endOnTheServer(db);
        return;
    }
    const QString file = resolvedFile(db.target().filePath);
    std::lock_guard<std::mutex> g(guard());
    auto it = held().find(file);
    if (it != held().end() && it->fd >= 0)
        lock(it->fd, F_RDLCK, false);
}

}  // namespace uselock
