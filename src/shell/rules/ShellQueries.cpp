#include "shell/rules/ShellQueries.h"

namespace q {

#define ORV_USER_COLUMNS "id, User_Name, Password, Initials, admin, toolbar_value, Online, ComputerName"

const NamedQuery UserCount{"UserCmd", "count", "SELECT COUNT(*) FROM users"};
const NamedQuery UserByName{"UserCmd", "by name", "SELECT " ORV_USER_COLUMNS " FROM users WHERE User_Name = ?"};
const NamedQuery UserById{"UserCmd", "by id", "SELECT " ORV_USER_COLUMNS " FROM users WHERE id = ?"};
const NamedQuery UserNames{"UserCmd", "names", "SELECT user_name FROM users ORDER BY id"};

#undef ORV_USER_COLUMNS

// Claims the user for this computer in one statement: allowed when no computer is recorded or
// the one recorded is this one (a stale mark of a crash here), refused when it names another.
const NamedQuery UserGoOnline{
    "UserCmd", "set online",
    "UPDATE users SET Online = 'TRUE', ComputerName = ? WHERE id = ? AND (ComputerName IS NULL "
    "OR TRIM(ComputerName) = '' OR UPPER(TRIM(ComputerName)) = UPPER(TRIM(CAST(? AS TEXT))))"};
const NamedQuery UserGoOffline{"UserCmd", "set offline",
                               "UPDATE users SET Online = 'FALSE', ComputerName = NULL WHERE id = ?"};

// Serialises the changes that test the whole table (the first user, the last administrator).
// On SQLite the write transaction already holds the database; on PostgreSQL a transaction-scoped
// advisory lock does it, also while the table is still empty.
const NamedQuery UserGuard{"UserCmd", "guard", "SELECT 1", "SELECT pg_advisory_xact_lock(CAST(20480 AS BIGINT))"};
const NamedQuery UserOtherAdmins{"UserCmd", "other admins",
                                 "SELECT COUNT(*) FROM users WHERE id <> CAST(? AS INTEGER) AND admin = 'TRUE'"};

const NamedQuery UserInsert{"UserCmd", "add",
                            "INSERT INTO users (User_Name, Password, toolbar_value, Initials, admin) "
                            "VALUES (?, ?, ?, ?, ?) RETURNING id"};
const NamedQuery UserUpdate{"UserCmd", "update",
                            "UPDATE users SET Initials = ?, admin = ?, toolbar_value = ? WHERE id = ?"};
const NamedQuery UserSetPassword{"UserCmd", "set password", "UPDATE users SET Password = ? WHERE id = ?"};
const NamedQuery UserReplacePassword{"UserCmd", "change password",
                                     "UPDATE users SET Password = ? WHERE id = ? AND Password = ?"};
const NamedQuery UserDelete{"UserCmd", "delete", "DELETE FROM users WHERE id = ?"};

}  // namespace q
