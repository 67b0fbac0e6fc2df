#pragma once

#include <QString>
#include <optional>

// Passwords are kept only as Argon2id hashes (libsodium's string form, which carries its own
// salt and cost); they are never deciphered, shown or compared inside SQL.
namespace password {

// The hash of a password; nullopt when the library cannot make one (out of memory).
std::optional<QString> hash(const QString& plain);
// True when the password matches the stored hash; false for anything that is no such hash.
bool verify(const QString& storedHash, const QString& plain);

}  // namespace password
