#pragma once

#include "core/TextHelpers.h"
#include "shell/rules/CredentialCipher.h"
#include "shell/rules/PasswordHash.h"
#include "support/Rows.h"

// A user row as another workstation or an earlier run left it (the name in its stored,
// enciphered form; the password as its hash), written straight into the table: the rules'
// own checks are what the tests drive, not the means of setting a test up.
inline qint64 seedUser(Database& db, const QString& name, const QString& pwd, bool admin = false,
                       int rightsValue = 4095, const QString& initials = QStringLiteral("XX"))
{
    return Rows(db).insert(QStringLiteral("users"), {{"User_Name", *cipher::encryptWithCSP(name, QString())},
                                                     {"Password", *password::hash(pwd)},
                                                     {"Initials", initials},
                                                     {"admin", text::flag(admin)},
                                                     {"toolbar_value", rightsValue}});
}
