#pragma once

#include "core/db/Database.h"
#include "core/Session.h"

#include <QString>
#include <QStringList>
#include <optional>

// One row of the users table as the program reads it.
struct UserRecord {
    qint64 id = 0;
    QString storedName;  // the enciphered name as stored
    QString plainName;   // the deciphered name
    QString initials;
    bool admin = false;
    int toolbarValue = 0;
    QString computerName;
};

// The details of a user as the User page writes them.
struct UserDetails {
    QString name;  // trimmed and in capitals
    QString initials;
    int toolbarValue = 0;
    bool admin = false;
};

// The rules of the users table: the first-use test, login and the on-line record, user
// administration, password change and the administrator prompt. User names are stored
// enciphered under the credential pass phrase (empty for the whole run) and always bound as
// parameters; passwords are stored as hashes and checked here, never in SQL.
class UserAccounts {
public:
    explicit UserAccounts(Database& db, QString computerName = thisComputerName());

    // This workstation's name, as the system gives it. A machine that gives none is known by its
    // machine id: an empty name would read as "no computer recorded" and let the user log in
    // twice.
    static QString thisComputerName();
    // A typed user name as it is looked up: without leading and trailing blanks, in capitals.
    static QString normaliseName(const QString& typed);
    // The longest user name the users table keeps (its enciphered form has the cipher's prefix).
    static int maxNameLength();
    // Why a user name (normalised) cannot be stored, or nullopt when it can: it is longer than
    // the table keeps, or holds a character that the cipher's code page has no byte for (such
    // characters would all turn into "?", and different names would become one user).
    static std::optional<QString> nameRefusal(const QString& name);
    const QString& computerName() const { return m_computer; }

    Result<bool> anyUsers();

    // BadName: a name nameRefusal() refuses; no user can have it.
    enum class LoginResult { NoSuchUser, WrongPassword, InUse, LoggedIn, BadName };
    struct Login {
        LoginResult result = LoginResult::NoSuchUser;
        UserRecord user;
    };
    // Checks the name (already normalised) and the password exactly as typed and, when both are
    // right, marks the user on line on this computer in one conditional statement: a user whose
    // row names another computer is refused, whatever its Online flag says.
    Result<Login> login(const QString& name, const QString& password);
    // Marks the user off line (Online 'FALSE', no computer).
    Status setUserOffline(qint64 userId);

    // The deciphered names of all users, in the order they were added.
    Result<QStringList> userNames();
    Result<std::optional<UserRecord>> findUser(const QString& plainName);
    Result<std::optional<UserRecord>> findUser(qint64 id);

    // NotAllowed: the session asking is not an administrator (any more); BadName: a name
    // nameRefusal() refuses.
    enum class Change { Done, Exists, NoSuchUser, LastAdmin, UsersExist, NotAllowed, BadName };
    // Changes to users are made on behalf of `actor`, the session asking, which must belong to
    // a user who is an administrator when the change runs. The one exception is the first use:
    // with nobody logged in a user is added only while the table is empty, and that first
    // user is always an administrator.
    Result<Change> addUser(const Session& actor, const UserDetails& user, const QString& password);
    // Changes initials, rights and the administrator flag, and the password when one is given.
    // The last administrator keeps the flag.
    Result<Change> updateUser(const Session& actor, const UserDetails& user,
                              const std::optional<QString>& newPassword);
    // Deletes a user; the last administrator cannot be deleted. The logged-in user can: that
    // session goes on until its logout, with no rights to change users any more.
    Result<Change> deleteUser(const Session& actor, const QString& plainName);

    enum class PasswordState { Right, Wrong, NoSuchUser };
    // Checks a password against the one stored for the user.
    Result<PasswordState> checkPassword(qint64 userId, const QString& password);
    // Checks the old password against the stored one and stores the new one (Right: changed).
    Result<PasswordState> changePassword(qint64 userId, const QString& oldPassword, const QString& newPassword);

    enum class AdminCheck { Incorrect, NotAdmin, Admin, BadName };
    // The administrator prompt: the name is normalised as the login does.
    Result<AdminCheck> adminLogin(const QString& name, const QString& password);

    // The stored (enciphered) form of a plain user name.
    Result<QString> storedName(const QString& plainName) const;

private:
    Result<std::optional<UserRecord>> readOne(const RowSet& rows) const;
    Result<std::optional<UserRecord>> findStored(const QString& stored);
    Result<bool> isLastAdmin(const UserRecord& user);
    // Whether the session belongs to a user who is an administrator now (read inside the
    // caller's transaction).
    Result<bool> actsAsAdmin(const Session& actor);
    // Inside the caller's transaction: takes the users lock, checks that the session acts as an
    // administrator and finds the user. `refused` is Done when the change may go on.
    struct Target {
        Change refused = Change::Done;
        UserRecord row;
    };
    Result<Target> adminTarget(const Session& actor, const QString& plainName);

    Database& m_db;
    QString m_computer;
    QString m_passPhrase;  // the credential pass phrase: empty for the whole run
};
