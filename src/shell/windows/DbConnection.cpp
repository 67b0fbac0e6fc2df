/*
 * Works out which database to use and opens it. The first line of database.ini, in the roaming or
 * else the local folder, names a file or a server; getDBConnection reads it into dbPath and parses
 * it. A server gets a single attempt, while a file goes to openFile, which keeps asking until one
 * opens, another is chosen, an error ends it or the user leaves. An existing database has its
 * contents checked before prepare migrates it, so a foreign one is not written to. Choosing
 * another database only rewrites database.ini and requires a restart.
 */
#include "shell/windows/DbConnection.h"

#include "core/db/DataQueries.h"
#include "ui/ErrorBox.h"
#include "core/db/Schema.h"
#include "ui/UiServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

#include <netdb.h>
#include <sys/socket.h>

bool fileExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo fi(path);
    // On Unix a name that starts with a dot is hidden, so an existing ".stock.db" is reported as
    // absent.
    return fi.exists() && fi.isFile() && !fi.isHidden();
}

// An unreadable file and an empty first line both give an empty string; only ok tells them apart.
static QString readFirstLine(const QString& path, bool* ok)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *ok = false;
        return {};
    }
    *ok = true;
    QString line = QString::fromUtf8(f.readLine());
    // Strips the line ending that writeIni adds, so "/data/a.db\r\n" becomes "/data/a.db".
    // Trailing spaces stay, as they may belong to the file name.
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}

// The file name is appended directly to the folder, which must therefore end with a separator. An
// empty folder fails at once, and iniPath is set only on success.
bool DbConnection::writeIni(const QString& folder, const QString& line, QString* iniPath)
{
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    const QString path = folder + QStringLiteral("database.ini");
    // QSaveFile writes to a temporary file and replaces the real one in commit, so a failure
    // leaves the earlier setting intact. A failed write also makes commit return false, which is
    // why the writes are not tested one by one.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(line.toUtf8());
    f.write("\r\n");
    if (!f.commit())
        return false;
    if (iniPath)
        *iniPath = path;
    return true;
}

bool DbConnection::dbIniExists()
{
    if (fileExists(m_paths.roaming + QStringLiteral("database.ini")))
        return true;
    return !m_paths.local.isEmpty() && fileExists(m_paths.local + QStringLiteral("database.ini"));
}

Status DbConnection::printFileDBConnection()
{
    dbPath = defaultDbPath();
    if (writeIni(m_paths.roaming, dbPath, nullptr))
        return okStatus();
    // The roaming folder cannot be written: keep the setting in the local folder instead.
    dbPath = m_paths.local + QStringLiteral("Orvanta.db");
    // Here the setting and the database it names both lie in the local folder. isDefaultDb accepts
    // that path too, which lets openFile create the database there.
    if (writeIni(m_paths.local, dbPath, nullptr))
        return okStatus();
    return DbError::make(75, QStringLiteral("Path/File access error: %1").arg(m_paths.roaming + QStringLiteral("database.ini")));
}

DbConnection::Browse DbConnection::setDBConnection(QWidget* parent)
{
    // Put back when the user cancels or no setting can be written, so that openFile goes on with
    // the path it had before.
    const QString kept = dbPath;
    dbPath.clear();
    ui::message(parent, QStringLiteral("Please browse to the shared Orvanta Database..."), ui::Buttons::Ok,
                ui::Icon::Information);
    const QString chosen = ui::services().openFile(parent, m_paths.roaming + QStringLiteral("Orvanta.db"),
                                                   QStringLiteral("SQLite Database (*.db *.sqlite *.sqlite3)"));
    if (chosen.isEmpty()) {
        ui::message(parent, QStringLiteral("No changes were made"), ui::Buttons::Ok, ui::Icon::Exclamation,
                    QStringLiteral("Invalid Entry"));
        dbPath = kept;
        return Browse::Cancelled;
    }
    dbPath = chosen;
    QString written;
    // The local folder is tried only after the roaming one has failed, and written receives the
    // path of whichever succeeded.
    if (!writeIni(m_paths.roaming, dbPath, &written) && !writeIni(m_paths.local, dbPath, &written)) {
        reportError(QStringLiteral("OrvantaBas"), QStringLiteral("SetDBConnection"), 75,
                    QStringLiteral("Path/File access error: %1").arg(m_paths.roaming + QStringLiteral("database.ini")),
                    parent);
        dbPath = kept;
        return Browse::Failed;
    }
    // Later reads in this run use the file just written.
    dbIniPath = written;
    ui::message(parent, QStringLiteral("Orvanta must be restarted to realise changes"));
    return Browse::Chosen;
}

bool DbConnection::isDefaultDb(const QString& path) const
{
    // Both sides are made absolute before comparing. An empty local folder is left out, because a
    // bare "Orvanta.db" would resolve against the working directory and pass for the default.
    const QString abs = QFileInfo(path).absoluteFilePath();
    return abs == QFileInfo(defaultDbPath()).absoluteFilePath()
        || (!m_paths.local.isEmpty()
            && abs == QFileInfo(m_paths.local + QStringLiteral("Orvanta.db")).absoluteFilePath());
}

namespace {

// The server's name is unknown to the name service. Asked again rather than read from the
// failure's text, which the client library writes in the workstation's language.
bool hostIsUnknown(const QString& host)
{
    if (host.isEmpty() || host.startsWith(QLatin1Char('/')))
        return false;  // a socket folder names no host
    addrinfo hints{};
    // Only the name matters here, so no service is given; fixing the socket type avoids one result
    // per type for the same address. The call blocks until the resolver answers.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int rc = getaddrinfo(host.toUtf8().constData(), nullptr, &hints, &found);
    if (found)
        freeaddrinfo(found);
    // Only answers that deny the name count. A temporary failure such as EAI_AGAIN gives false, so
    // the original error is shown instead of "Unknown Server".
    return rc == EAI_NONAME || rc == EAI_FAIL
#ifdef EAI_NODATA
        || rc == EAI_NODATA
#endif
        ;
}

}  // namespace

DbConnection::Outcome DbConnection::failed(const ConnectionTarget& target, const DbError& err)
{
    dbPath.clear();
    const QString d = err.description;
    // The text is tested first, so the lookup is made only when neither English phrase occurs and
    // the target is a server.
    const bool unknownHost = d.contains(QLatin1String("could not translate host name"))
        || d.contains(QLatin1String("Name or service not known")) || (!target.isFile() && hostIsUnknown(target.host));
    Outcome out;
    out.failure = err;
    // The target is tested again because the phrases could match in a file's error as well.
    out.unknownServer = !target.isFile() && unknownHost;
    return out;
}

void showConnectionFailure(const DbConnection::Outcome& outcome, QWidget* parent)
{
    if (!outcome.failure)
        return;
    if (outcome.unknownServer)
        ui::message(parent, QStringLiteral("Unknown Server"), ui::Buttons::Ok, ui::Icon::Exclamation,
                    QStringLiteral("Invalid Server"));
    else if (outcome.failure->kind == DbError::Kind::Refused)
        // The upgrade waits for the other workstations: what to close, not an error to report.
        ui::message(parent, outcome.failure->description, ui::Buttons::Ok, ui::Icon::Exclamation,
                    QStringLiteral("Upgrade Refused"));
    else
        reportError(QStringLiteral("OrvantaBas"), QStringLiteral("GetDBConnection"), *outcome.failure, parent);
}

void DbConnection::refuse(const QString& named, QWidget* parent)
{
    ui::message(parent, QStringLiteral("%1 is not an Orvanta database.\nIt was left unchanged.").arg(named),
                ui::Buttons::Ok, ui::Icon::Exclamation, QStringLiteral("Invalid Database"));
}

DbConnection::Outcome DbConnection::prepare(std::unique_ptr<Database> db, const ConnectionTarget& target)
{
    // When the migration fails, db is still owned by the parameter and goes with it, so the
    // outcome carries only the error.
    if (auto s = migrate ? migrate(*db) : schema::migrate(*db); !s)
        return failed(target, s.error());
    Outcome out;
    out.db = std::move(db);
    return out;
}

QString DbConnection::iniPath() const
{
    const QString roaming = m_paths.roaming + QStringLiteral("database.ini");
    const QString local = m_paths.local + QStringLiteral("database.ini");
    // The local file wins only when it exists and the roaming one does not; with neither present
    // the roaming path is returned.
    return !fileExists(roaming) && fileExists(local) ? local : roaming;
}

std::optional<ConnectionTarget> DbConnection::namedTarget() const
{
    bool ok = false;
    // Works on local values and leaves dbIniPath and dbPath as they are, so asking does not affect
    // a later getDBConnection.
    const QString line = readFirstLine(dbIniPath.isEmpty() ? iniPath() : dbIniPath, &ok);
    if (!ok || line.trimmed().isEmpty())
        return std::nullopt;
    const auto target = ConnectionTarget::parse(line);
    // The whole line serves as the path, as dbPath does in openFile, so both arrive at the same
    // target.
    if (target && target->isFile())
        return fileExists(line) ? std::optional(ConnectionTarget::sqliteFile(line)) : std::nullopt;
    return target;
}

std::unique_ptr<Database> DbConnection::openExisting(const ConnectionTarget& target, DbError* err)
{
    return open ? open(target, err) : Database::open(target, err);
}

DbConnection::Outcome DbConnection::getDBConnection(QWidget* parent)
{
    Outcome out;
    if (dbIniPath.isEmpty())
        dbIniPath = iniPath();
    if (!fileExists(dbIniPath)) {
        // Unless a database is chosen, control falls through to the read below, where a missing
        // file becomes failure 53.
        const Browse b = setDBConnection(parent);
        if (b == Browse::Chosen) {
            out.restartRequired = true;
            return out;
        }
    }
    bool ok = false;
    dbPath = readFirstLine(dbIniPath, &ok);
    if (!ok) {
        out.failure = DbError::make(53, QStringLiteral("File not found: %1").arg(dbIniPath));
        dbPath.clear();
        return out;
    }
    // An empty line names no file: the database is asked for as a missing one is.
    if (dbPath.trimmed().isEmpty())
        return openFile(parent);

    QString why;
    const auto target = ConnectionTarget::parse(dbPath, &why);
    if (!target) {
        out.failure = DbError::make(0, why);
        dbPath.clear();
        return out;
    }
    if (target->isFile())
        return openFile(parent);

    DbError err;
    auto db = openExisting(*target, &err);
    if (!db)
        return failed(*target, err);
    // Looked at before prepare, since migrating would write tables into whatever is there.
    const auto held = schema::contents(*db);
    if (!held)
        return failed(*target, held.error());
    if (*held == schema::Contents::Foreign) {
        // A new server database is empty; one holding something else's tables is not ours to fill.
        refuse(dbPath, parent);
        // The outcome returned here has neither a database nor a failure, because refuse has
        // already told the user.
        dbPath.clear();
        return out;
    }
    return prepare(std::move(db), *target);
}

DbConnection::Outcome DbConnection::openFile(QWidget* parent)
{
    Outcome out;
    // A file found not to be an Orvanta database is not opened again: the user is asked for another.
    QString refused;
    for (;;) {
        // Rebuilt on each round, because dbPath may have changed in between.
        const ConnectionTarget target = ConnectionTarget::sqliteFile(dbPath);
        if (fileExists(dbPath) && dbPath != refused) {
            DbError err;
            auto db = openExisting(target, &err);
            if (!db)
                return failed(target, err);
            const auto held = schema::contents(*db);
            if (!held)
                return failed(target, held.error());
            // Only the program's own default file may be empty: any other file chosen must
            // already be an Orvanta database, and nothing is written into one that is not.
            if (*held == schema::Contents::Orvanta || (*held == schema::Contents::Empty && isDefaultDb(dbPath)))
                return prepare(std::move(db), target);
            // Closed before the message appears, so the file is not held open while the user reads
            // it.
            db.reset();
            refuse(dbPath, parent);
            refused = dbPath;
        } else if (!dbPath.trimmed().isEmpty() && isDefaultDb(dbPath) && !QFileInfo::exists(dbPath)
                   && QDir().mkpath(QFileInfo(dbPath).absolutePath())) {
            // The program ships no database: the default one is made here, empty.
            DbError err;
            // Opened directly and not through openExisting, whose hook is meant for databases that
            // already exist. The file was absent a moment ago, so its contents are not examined.
            auto db = Database::open(target, &err, true);
            if (!db)
                return failed(target, err);
            return prepare(std::move(db), target);
        }

        // Reached when the file is missing, was refused or could not be given a folder.
        if (setDBConnection(parent) == Browse::Chosen) {
            out.restartRequired = true;
            return out;
        }
        // After a cancelled choice dbPath is the old path again. If that file is still missing or
        // refused, the user may leave; answering No starts another round, which skips a refused
        // file and asks for a database again. A file that has turned up meanwhile is tried without
        // the question.
        if (!fileExists(dbPath) || dbPath == refused) {
            const auto answer = ui::message(parent, QStringLiteral("Do you wish to exit Orvanta?"), ui::Buttons::YesNo);
            if (answer == ui::Answer::Yes) {
                out.exitRequested = true;
                return out;
            }
        }
    }
}
