/*
 * Looks users up by their enciphered names, checks passwords, records the computer each user is
 * on, and adds, changes or deletes users under the administrator rules. A plain name is enciphered
 * by storedName and bound into the query; readOne turns the row found into a record and deciphers
 * the name again. Updates and deletions start with adminTarget inside a transaction, and addUser
 * takes the same guard itself, so what they read about administrators still holds when they write.
 * Refusals by a rule come back as enum values, while database, cipher and hashing failures travel
 * as DbError.
 */
#include "shell/rules/UserAccounts.h"

#include "core/TextHelpers.h"
#include "core/db/Schema.h"
#include "core/db/StoredRights.h"
#include "shell/rules/CredentialCipher.h"
#include "shell/rules/PasswordHash.h"
#include "shell/rules/ShellQueries.h"
#include "shell/rules/ShellText.h"

#include <QSysInfo>

namespace {

// password::hash gives no reason with its nullopt, so each failure to hash is reported as this one
// error.
DbError hashFailed() { return DbError::make(7, QStringLiteral("Out of memory")); }

// The name of a workstation whose system gives none: its machine id does not change between
// runs and differs from other machines'.
QString unnamedComputer()
{
    const QByteArray id = QSysInfo::machineUniqueId();
    if (id.isEmpty())
        return QStringLiteral("UNNAMED-WORKSTATION");
    return QStringLiteral("UNNAMED-") + QString::fromLatin1(id).left(16).toUpper();
}

}  // namespace

// The condition is evaluated before the move, so computerName is still whole when it is tested. A
// name that is not blank is kept as given; UserGoOnline trims and capitalises both sides when it
// compares.
UserAccounts::UserAccounts(Database& db, QString computerName)
    : m_db(db), m_computer(computerName.trimmed().isEmpty() ? unnamedComputer() : std::move(computerName))
{
}

QString UserAccounts::thisComputerName()
{
    const QString name = QSysInfo::machineHostName();
    return name.trimmed().isEmpty() ? unnamedComputer() : name;
}

// " Smith " becomes "SMITH". Without this step the two spellings would encipher to different
// texts, and the lookup by stored name would miss the user.
QString UserAccounts::normaliseName(const QString& typed) { return typed.trimmed().toUpper(); }

// RC4 gives one byte for each byte of the name, so only the prefix adds length: a column of 50
// would leave 42 characters.
int UserAccounts::maxNameLength() { return schema::kUserNameWidth - cipher::kPrefixLength; }

std::optional<QString> UserAccounts::nameRefusal(const QString& name)
{
    // The size counts UTF-16 units. They match the cipher's bytes one for one in a name that also
    // passes the code page test below. An empty name passes both tests, so a caller that minds
    // must test for it.
    if (name.size() > maxNameLength())
        return shelltext::nameTooLong(maxNameLength());
    if (const QString c = cipher::firstOutsideCodePage(name); !c.isEmpty())
        return shelltext::nameCannotHold(c);
    return std::nullopt;
}

// Equal names must give equal texts, because users are found by comparing the stored form. They
// do, since the counter is the first one that works and not a random one.
Result<QString> UserAccounts::storedName(const QString& plainName) const
{
    return cipher::encryptWithCSP(plainName, m_passPhrase);
}

Result<bool> UserAccounts::anyUsers()
{
    auto n = m_db.scalar(q::UserCount);
    if (!n)
        return n.error();
    return text::num(*n) > 0;
}

// Reads the first row only. No row is a success holding nullopt, which lets callers tell an
// unknown user from a failed query. The password hash is not copied into the record, so callers
// that check it take it from the rows.
Result<std::optional<UserRecord>> UserAccounts::readOne(const RowSet& rows) const
{
    if (rows.isEmpty())
        return std::optional<UserRecord>();
    UserRecord u;
    u.id = text::num(rows.value(0, QStringLiteral("id")));
    u.storedName = rows.text(0, QStringLiteral("User_Name"));
    auto plain = cipher::decryptWithCSP(u.storedName, m_passPhrase);
    if (!plain)
        return plain.error();
    u.plainName = *plain;
    u.initials = rows.text(0, QStringLiteral("Initials"));
    u.admin = text::isTrue(rows.value(0, QStringLiteral("admin")));
    // A missing rights value gives no rights rather than a failed login.
    u.toolbarValue = int(text::num(rows.value(0, QStringLiteral("toolbar_value"))));
    u.computerName = rows.text(0, QStringLiteral("ComputerName"));
    return std::optional<UserRecord>(u);
}

// Takes the name already enciphered, so that addUser can look up and insert the very same text.
Result<std::optional<UserRecord>> UserAccounts::findStored(const QString& stored)
{
    auto rows = m_db.select(q::UserByName, {stored});
    if (!rows)
        return rows.error();
    return readOne(*rows);
}

Result<std::optional<UserRecord>> UserAccounts::findUser(const QString& plainName)
{
    auto stored = storedName(plainName);
    if (!stored)
        return stored.error();
    return findStored(*stored);
}

Result<std::optional<UserRecord>> UserAccounts::findUser(qint64 id)
{
    auto rows = m_db.select(q::UserById, {id});
    if (!rows)
        return rows.error();
    return readOne(*rows);
}

Result<UserAccounts::Login> UserAccounts::login(const QString& name, const QString& password)
{
    Login out;
    if (nameRefusal(name)) {
        out.result = LoginResult::BadName;
        return out;
    }
    auto stored = storedName(name);
    if (!stored)
        return stored.error();
    auto rows = m_db.select(q::UserByName, {*stored});
    if (!rows)
        return rows.error();
    auto user = readOne(*rows);
    if (!user)
        return user.error();
    // The result still has its starting value, NoSuchUser.
    if (!user->has_value())
        return out;
    // Filled before the password test, so WrongPassword and InUse carry the record too.
    out.user = **user;
    if (!password::verify(rows->text(0, QStringLiteral("Password")), password)) {
        out.result = LoginResult::WrongPassword;
        return out;
    }
    // The computer name is bound twice: first as the value to write, then as the one compared with
    // the row's present mark.
    auto claimed = m_db.exec(q::UserGoOnline, {m_computer, out.user.id, m_computer});
    if (!claimed)
        return claimed.error();
    // The condition sits in the UPDATE itself, so two computers logging in at once cannot both
    // claim the user: the first changes 1 row, the second finds another name there and changes 0,
    // which gives InUse.
    out.result = *claimed == 1 ? LoginResult::LoggedIn : LoginResult::InUse;
    // The record was read before the claim and would otherwise still show the old mark.
    if (out.result == LoginResult::LoggedIn)
        out.user.computerName = m_computer;
    return out;
}

// An id of 0 or less stands for no stored user and succeeds without a statement. The number of
// rows changed is not looked at, so an id that is gone succeeds as well.
Status UserAccounts::setUserOffline(qint64 userId)
{
    if (userId <= 0)
        return okStatus();
    auto r = m_db.exec(q::UserGoOffline, {userId});
    if (!r)
        return r.error();
    return okStatus();
}

Result<QStringList> UserAccounts::userNames()
{
    auto rows = m_db.select(q::UserNames);
    if (!rows)
        return rows.error();
    QStringList names;
    for (int i = 0; i < rows->size(); ++i) {
        auto plain = cipher::decryptWithCSP(rows->text(i, QStringLiteral("User_Name")), m_passPhrase);
        // A name that cannot be deciphered is left out and the rest are still listed, whereas
        // readOne fails on it. The list can therefore be shorter than the table.
        if (plain)
            names << *plain;
    }
    return names;
}

// Counts the administrators other than this user; 0 means the last one. The answer holds only
// while the caller's transaction has the guard: without it, two deletions at once could each count
// the other's target as the administrator who remains.
Result<bool> UserAccounts::isLastAdmin(const UserRecord& user)
{
    if (!user.admin)
        return false;
    auto others = m_db.scalar(q::UserOtherAdmins, {user.id});
    if (!others)
        return others.error();
    return text::num(*others) == 0;
}

Result<bool> UserAccounts::actsAsAdmin(const Session& actor)
{
    if (!actor.loggedIn() || actor.userId <= 0)
        return false;
    return storedrights::isAdministrator(m_db, actor);
}

Result<UserAccounts::Change> UserAccounts::addUser(const Session& actor, const UserDetails& user,
                                                   const QString& password)
{
    if (nameRefusal(user.name))
        return Change::BadName;
    auto stored = storedName(user.name);
    if (!stored)
        return stored.error();
    // Hashing takes a moment: done before the transaction holds the database.
    const auto hash = password::hash(password);
    if (!hash)
        return hashFailed();

    Transaction tx(m_db);
    if (!tx.ok())
        return tx.error();
    // Must come before the table is read. When two workstations add the first user together, the
    // later one then sees the earlier one's row and gets UsersExist.
    if (auto g = m_db.exec(q::UserGuard); !g)
        return g.error();
    // Says only that nobody is logged in; whether the table is really empty is tested next.
    const bool firstUse = !actor.loggedIn();
    if (firstUse) {
        auto any = anyUsers();
        if (!any)
            return any.error();
        if (*any)
            return Change::UsersExist;
    } else {
        auto admin = actsAsAdmin(actor);
        if (!admin)
            return admin.error();
        if (!*admin)
            return Change::NotAllowed;
    }
    auto existing = findStored(*stored);
    if (!existing)
        return existing.error();
    if (existing->has_value())
        return Change::Exists;
    // The first user is the one who manages the others.
    const bool admin = firstUse || user.admin;
    auto id = m_db.insert(q::UserInsert, {*stored, *hash, user.toolbarValue, user.initials, text::flag(admin)});
    if (!id) {
        // A duplicate name found by the database, here or only at the commit, gets the same answer
        // as one found by the lookup above.
        if (id.error().kind == DbError::Kind::UniqueViolation)
            return Change::Exists;
        return id.error();
    }
    if (auto c = tx.commit(); !c) {
        if (c.error().kind == DbError::Kind::UniqueViolation)
            return Change::Exists;
        return c.error();
    }
    return Change::Done;
}

// The name only selects the row and is never rewritten. Without a new password the stored hash
// stays as it is. Hashing comes before the transaction, as in addUser.
Result<UserAccounts::Change> UserAccounts::updateUser(const Session& actor, const UserDetails& user,
                                                      const std::optional<QString>& newPassword)
{
    if (nameRefusal(user.name))
        return Change::BadName;
    std::optional<QString> hash;
    if (newPassword) {
        hash = password::hash(*newPassword);
        if (!hash)
            return hashFailed();
    }
    return inTransaction(m_db, [&]() -> Result<Change> {
        auto target = adminTarget(actor, user.name);
        if (!target)
            return target.error();
        if (target->refused != Change::Done)
            return target->refused;
        const UserRecord& row = target->row;
        // Only taking the flag away can leave the table without an administrator. With one
        // administrator A and an ordinary user B, saving A without the flag counts 0 others and
        // gives LastAdmin, while saving B goes on.
        if (!user.admin) {
            auto last = isLastAdmin(row);
            if (!last)
                return last.error();
            if (*last)
                return Change::LastAdmin;
        }
        if (auto r = m_db.exec(q::UserUpdate, {user.initials, text::flag(user.admin), user.toolbarValue, row.id}); !r)
            return r.error();
        if (hash) {
            if (auto r = m_db.exec(q::UserSetPassword, {*hash, row.id}); !r)
                return r.error();
        }
        return Change::Done;
    });
}

// The order matters: the guard first, so that the rows read afterwards stay true until the write;
// then the actor's own right; and the target last, so an actor without the right gets NotAllowed
// whether or not the name exists.
Result<UserAccounts::Target> UserAccounts::adminTarget(const Session& actor, const QString& plainName)
{
    if (auto g = m_db.exec(q::UserGuard); !g)
        return g.error();
    auto admin = actsAsAdmin(actor);
    if (!admin)
        return admin.error();
    if (!*admin)
        return Target{Change::NotAllowed, {}};
    auto found = findUser(plainName);
    if (!found)
        return found.error();
    if (!found->has_value())
        return Target{Change::NoSuchUser, {}};
    return Target{Change::Done, **found};
}

Result<UserAccounts::Change> UserAccounts::deleteUser(const Session& actor, const QString& plainName)
{
    return inTransaction(m_db, [&]() -> Result<Change> {
        auto target = adminTarget(actor, plainName);
        if (!target)
            return target.error();
        if (target->refused != Change::Done)
            return target->refused;
        // Uses the row adminTarget has just read under the guard, not what a window showed
        // earlier.
        auto last = isLastAdmin(target->row);
        if (!last)
            return last.error();
        if (*last)
            return Change::LastAdmin;
        if (auto r = m_db.exec(q::UserDelete, {target->row.id}); !r)
            return r.error();
        return Change::Done;
    });
}

Result<UserAccounts::PasswordState> UserAccounts::checkPassword(qint64 userId, const QString& password)
{
    auto rows = m_db.select(q::UserById, {userId});
    if (!rows)
        return rows.error();
    if (rows->isEmpty())
        return PasswordState::NoSuchUser;
    return password::verify(rows->text(0, QStringLiteral("Password")), password) ? PasswordState::Right
                                                                                 : PasswordState::Wrong;
}

Result<UserAccounts::PasswordState> UserAccounts::changePassword(qint64 userId, const QString& oldPassword,
                                                                 const QString& newPassword)
{
    auto rows = m_db.select(q::UserById, {userId});
    if (!rows)
        return rows.error();
    if (rows->isEmpty())
        return PasswordState::NoSuchUser;
    // Kept exactly as read, because the UPDATE below compares it with the column.
    const QString current = rows->text(0, QStringLiteral("Password"));
    if (!password::verify(current, oldPassword))
        return PasswordState::Wrong;
    const auto hash = password::hash(newPassword);
    if (!hash)
        return hashFailed();
    // Written only over the password just checked: a change made meanwhile elsewhere wins.
    auto r = m_db.exec(q::UserReplacePassword, {*hash, userId, current});
    if (!r)
        return r.error();
    // 0 rows means the stored hash is no longer the one checked, so the answer is Wrong although
    // the old password matched a moment before.
    return *r == 1 ? PasswordState::Right : PasswordState::Wrong;
}

// Only answers a question: unlike login it does not claim the user for this computer, so a user on
// line elsewhere can still confirm here.
Result<UserAccounts::AdminCheck> UserAccounts::adminLogin(const QString& name, const QString& password)
{
    const QString normal = normaliseName(name);
    if (normal.isEmpty())
        return AdminCheck::Incorrect;
    if (nameRefusal(normal))
        return AdminCheck::BadName;
    auto stored = storedName(normal);
    if (!stored)
        return stored.error();
    auto rows = m_db.select(q::UserByName, {*stored});
    if (!rows)
        return rows.error();
    // An unknown name and a wrong password give the same answer.
    if (rows->isEmpty() || !password::verify(rows->text(0, QStringLiteral("Password")), password))
        return AdminCheck::Incorrect;
    return rows->text(0, QStringLiteral("admin")) == QLatin1String("TRUE") ? AdminCheck::Admin : AdminCheck::NotAdmin;
}
