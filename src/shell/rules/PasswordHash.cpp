/*
 * Makes and checks password hash strings through libsodium, with the password taken as UTF-8 both
 * times so that a hash and a later check see the same bytes.
 */
#include "shell/rules/PasswordHash.h"

#include <sodium.h>

namespace password {

static bool ready()
{
    // sodium_init gives 1 when the library is already initialised, so only a negative result is a
    // failure.
    static const bool ok = sodium_init() >= 0;
    return ok;
}

std::optional<QString> hash(const QString& plain)
{
    if (!ready())
        return std::nullopt;
    const QByteArray bytes = plain.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), quint64(bytes.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return std::nullopt;
    return QString::fromLatin1(out);
}

bool verify(const QString& storedHash, const QString& plain)
{
    if (!ready() || storedHash.isEmpty())
        return false;
    const QByteArray h = storedHash.toLatin1();
    // A genuine hash string fits crypto_pwhash_STRBYTES together with its closing NUL.
    if (h.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray bytes = plain.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), bytes.constData(), quint64(bytes.size())) == 0;
}

}  // namespace password
