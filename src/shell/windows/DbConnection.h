#pragma once

#include "ui/AppContext.h"
#include "core/db/Database.h"
#include "core/db/Schema.h"

#include <functional>
#include <memory>
#include <optional>

class QWidget;

// True when a regular file stands at the path (a folder or a hidden file counts as absent).
bool fileExists(const QString& path);

// The per-user database setting (database.ini) and the opening of the database it names.
class DbConnection {
public:
    explicit DbConnection(const AppPaths& paths) : m_paths(paths) {}

    // The default database: Orvanta.db in the application-data folder.
    QString defaultDbPath() const { return m_paths.roaming + QStringLiteral("Orvanta.db"); }

    // True when database.ini exists in the application-data folder (or the local one).
    bool dbIniExists();
    // Writes the default database path as the one line of a new database.ini (in the local
    // folder when the application-data folder cannot be written). A failure is returned for the
    // caller to show.
    Status printFileDBConnection();

    enum class Browse { Cancelled, Chosen, Failed };
    // Lets the user browse for the database. On a choice database.ini is written and the user
    // has been told "Orvanta must be restarted to realise changes": the caller then marks the
    // user off line, closes the connection and ends the program.
    Browse setDBConnection(QWidget* parent = nullptr);

    struct Outcome {
        std::unique_ptr<Database> db;  // open and at the latest schema; null on failure
        bool exitRequested = false;    // the user chose to leave the program
        bool restartRequired = false;  // a database was chosen: the program must end
        // Why no database was opened, for the caller to show (showConnectionFailure); none when
        // the user chose to leave or to restart. Kind::Upgrading while another program upgrades
        // the database: asking again once it has ended will do.
        std::optional<DbError> failure;
        bool unknownServer = false;    // the failure: the server's name is not known
    };
    // Reads database.ini, insists on an existing Orvanta database (creating the default one when
    // that is what it names, and asking for another while it names no file or a file that is
    // not Orvanta's), opens it and brings its schema up to date. Only a new database is given
    // the schema: one holding tables of something else is refused and left unchanged. What it
    // asks on the way (another database, whether to leave) it asks itself.
    Outcome getDBConnection(QWidget* parent = nullptr);

    QString dbIniPath;  // the settings file in use; kept for the run once worked out
    QString dbPath;     // the database last read, chosen or defaulted; "" after a failure
    // Brings the database getDBConnection opened up to the latest schema: schema::migrate unless
    // set (the start-up runs the upgrade beside its splash).
    std::function<Status(Database&)> migrate;
    // Opens an existing database for getDBConnection: Database::open unless set (the start-up
    // hands over the one it opened beside its splash).
    std::function<std::unique_ptr<Database>(const ConnectionTarget&, DbError*)> open;

    // The existing database that database.ini names as it stands, worked out as getDBConnection
    // does but without asking anything: none when there is no such file, or no such database file.
    std::optional<ConnectionTarget> namedTarget() const;

private:
    // database.ini in the application-data folder, else the local one where only that exists.
    QString iniPath() const;
    std::unique_ptr<Database> openExisting(const ConnectionTarget& target, DbError* err);
    bool writeIni(const QString& folder, const QString& line, QString* iniPath);
    bool isDefaultDb(const QString& path) const;
    // The database file named by dbPath, asking for another until one opens or the user leaves.
    Outcome openFile(QWidget* parent);
    Outcome prepare(std::unique_ptr<Database> db, const ConnectionTarget& target);
    Outcome failed(const ConnectionTarget& target, const DbError& err);
    void refuse(const QString& named, QWidget* parent);
    AppPaths m_paths;
};

// Shows why a connection failed: "Unknown Server" for a server whose name is not known, the
// refused upgrade's message (titled "Upgrade Refused") while another workstation has the
// database open, else the error box (module "OrvantaBas", procedure "GetDBConnection").
void showConnectionFailure(const DbConnection::Outcome& outcome, QWidget* parent = nullptr);

