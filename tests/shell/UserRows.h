#pragma once

#include "core/TextHelpers.h"
#include "shell/rules/CredentialCipher.h"
#include "support/Rows.h"

#include <sodium.h>

// The stored form of a password, made at libsodium's lowest cost: the string carries its own
// cost, so the program verifies it as it verifies its own hashes, in microseconds instead of a
// tenth of a second. Only for users a test needs to exist; what the program itself stores is
// what the password tests check.
inline QString cheapPasswordHash(const QString& pwd)
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot start");
    const QByteArray bytes = pwd.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), quint64(bytes.size()), crypto_pwhash_OPSLIMIT_MIN,
                          crypto_pwhash_MEMLIMIT_MIN)
        != 0)
        throw std::runtime_error("libsodium cannot hash");
    return QString::fromLatin1(out);
}

// A user row as another workstation or an earlier run left it (the name in its stored,
// enciphered form; the password as its hash), written straight into the table: the rules'
// own checks are what the tests drive, not the means of setting a test up.
inline qint64 seedUser(Database& db, const QString& name, const QString& pwd, bool admin = false,
                       int rightsValue = 4095, const QString& initials = QStringLiteral("XX"))
{
    return Rows(db).insert(QStringLiteral("users"), {{"User_Name", *cipher::encryptWithCSP(name, QString())},
                                                     {"Password", cheapPasswordHash(pwd)},
                                                     {"Initials", initials},
                                                     {"admin", text::flag(admin)},
                                                     {"toolbar_value", rightsValue}});
}
