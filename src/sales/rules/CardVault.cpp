/*
 * Seals card numbers for storage and opens them again with a key read from a file. Both ways of
 * opening a vault compare the key's fingerprint with the one in the settings table, and only a
 * match puts the key into the vault. A missing or different key is not an error result: the vault
 * comes back with ready() false and a text in problem(), so callers must check for both. seal and
 * unseal share one text layout and have to change together.
 */
#include "sales/rules/CardVault.h"

#include "core/db/DataQueries.h"
#include "core/SettingsTypes.h"
#include "core/db/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <sodium.h>

namespace sales {

namespace {

const QString kType = settingtypes::CardKey;
const QString kFingerprint = QStringLiteral("fingerprint");
// Marks a sealed value and its layout. unseal rejects text without it, so changing it would make
// the numbers already stored unreadable.
const QString kPrefix = QStringLiteral("v1:");

bool sodiumReady()
{
    // sodium_init gives 0 at the first start, 1 when already started and -1 on failure. The static
    // keeps the answer for later calls.
    static const bool ok = sodium_init() >= 0;
    return ok;
}

QString fingerprintOf(const QByteArray& key)
{
    // 16 bytes become 32 hex digits. The hash is one-way, so the recorded fingerprint does not
    // give the key away.
    unsigned char out[16];
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(key.constData()), size_t(key.size()),
                       nullptr, 0);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(out), sizeof out).toHex());
}

QString installMessage(const QString& keyFile)
{
    return QStringLiteral("The card key of this database is not installed on this workstation, so card numbers are "
                          "neither stored nor shown. Copy the card key file from a workstation that has it to %1, "
                          "readable by you only (mode 0600), and open the order again.")
        .arg(QDir::toNativeSeparators(keyFile));
}

}  // namespace

QString CardVault::keyFilePath(const QString& userFolder)
{
    QFile ini(QDir(userFolder).filePath(QStringLiteral("cardkey.ini")));
    if (ini.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // The line is returned as it stands; a relative path in it is not joined to the user's
        // folder.
        const QString line = QString::fromUtf8(ini.readLine()).trimmed();
        if (!line.isEmpty())
            return line;
    }
    return QDir(userFolder).filePath(QStringLiteral("card.key"));
}

Result<CardVault> CardVault::open(Database& db, const QString& keyFile)
{
    CardVault v;
    if (!sodiumReady()) {
        v.m_problem = QStringLiteral("The cryptographic library could not be started.");
        return v;
    }
    QByteArray key;
    if (QFile f(keyFile); f.open(QIODevice::ReadOnly))
        key = f.readAll();
    // A file of the wrong length counts as no key, since the secretbox calls read 32 bytes without
    // checking the length.
    if (!key.isEmpty() && key.size() != crypto_secretbox_KEYBYTES)
        key.clear();

    // Gives the fingerprint the database holds, whether found or just recorded; the key is
    // compared with it afterwards.
    auto made = inTransaction(db, [&]() -> Result<QString> {
        // Only the fingerprint row counts: a label template saved under this name before the name
        // was reserved left position rows of the same Type, which are no key.
        auto rows = db.select(q::SettingsFind, {kType, kFingerprint});
        if (!rows)
            return rows.error();
        if (!rows->isEmpty())
            return rows->text(0, QStringLiteral("Value"));
        // No key is recorded: this workstation's key (made now when it has none) becomes the key.
        if (key.isEmpty()) {
            key.resize(crypto_secretbox_KEYBYTES);
            randombytes_buf(key.data(), size_t(key.size()));
            QDir().mkpath(QFileInfo(keyFile).absolutePath());
            // The key file is written before its fingerprint is recorded. If writing fails, no
            // fingerprint is left for a key that nobody has; if the insert fails, the next open
            // finds the file and uses its key.
            QSaveFile out(keyFile);
            if (!out.open(QIODevice::WriteOnly) || out.write(key) != key.size() || !out.commit())
                return DbError::make(0, QStringLiteral("The card key file %1 could not be written.").arg(keyFile));
            QFile::setPermissions(keyFile, QFile::ReadOwner | QFile::WriteOwner);
        }
        const QString print = fingerprintOf(key);
        if (auto w = db.insert(q::SettingsInsert, {kType, kFingerprint, print}); !w)
            return w.error();
        return print;
    });
    if (!made)
        return made.error();
    // A key made above matches by construction, so this turns away a workstation whose file is
    // missing or holds another key.
    if (key.isEmpty() || fingerprintOf(key) != *made) {
        v.m_problem = installMessage(keyFile);
        return v;
    }
    v.m_key = key;
    return v;
}

Result<CardVault> CardVault::openToRead(Database& db, const QString& keyFile)
{
    CardVault v;
    if (!sodiumReady()) {
        v.m_problem = QStringLiteral("The cryptographic library could not be started.");
        return v;
    }
    auto rows = db.select(q::SettingsFind, {kType, kFingerprint});
    if (!rows)
        return rows.error();
    QByteArray key;
    if (QFile f(keyFile); f.open(QIODevice::ReadOnly))
        key = f.readAll();
    // The length is tested before the hash and the row before its text, so each part relies on
    // those to its left.
    if (rows->isEmpty() || key.size() != crypto_secretbox_KEYBYTES
        || fingerprintOf(key) != rows->text(0, QStringLiteral("Value"))) {
        v.m_problem = installMessage(keyFile);
        return v;
    }
    v.m_key = key;
    return v;
}

QString CardVault::seal(const QString& number) const
{
    if (!ready())
        return {};
    const QByteArray plain = number.toUtf8();
    // A fresh nonce for each call makes the same number seal to a different text every time, so
    // stored values cannot be compared to find equal numbers.
    QByteArray nonce(crypto_secretbox_NONCEBYTES, Qt::Uninitialized);
    randombytes_buf(nonce.data(), size_t(nonce.size()));
    // The sealed part is 16 bytes longer than the number. For 16 digits that is 32 bytes, 56 with
    // the 24-byte nonce, which gives 76 Base64 characters after the prefix.
    QByteArray sealed(int(crypto_secretbox_MACBYTES) + plain.size(), Qt::Uninitialized);
    crypto_secretbox_easy(reinterpret_cast<unsigned char*>(sealed.data()),
                          reinterpret_cast<const unsigned char*>(plain.constData()), size_t(plain.size()),
                          reinterpret_cast<const unsigned char*>(nonce.constData()),
                          reinterpret_cast<const unsigned char*>(m_key.constData()));
    return kPrefix + QString::fromLatin1((nonce + sealed).toBase64());
}

std::optional<QString> CardVault::unseal(const QString& stored) const
{
    if (!ready() || !stored.startsWith(kPrefix))
        return std::nullopt;
    const QByteArray raw = QByteArray::fromBase64(stored.mid(kPrefix.size()).toLatin1());
    // Nonce and authentication tag take 40 bytes; with fewer, the size computed for plain would be
    // negative.
    if (raw.size() < int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return std::nullopt;
    const QByteArray nonce = raw.left(crypto_secretbox_NONCEBYTES);
    const QByteArray sealed = raw.mid(crypto_secretbox_NONCEBYTES);
    QByteArray plain(sealed.size() - int(crypto_secretbox_MACBYTES), Qt::Uninitialized);
    // A result other than 0 means the tag did not match, through another key or altered text, and
    // nothing of plain is returned.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                   reinterpret_cast<const unsigned char*>(sealed.constData()), size_t(sealed.size()),
                                   reinterpret_cast<const unsigned char*>(nonce.constData()),
                                   reinterpret_cast<const unsigned char*>(m_key.constData())) != 0)
        return std::nullopt;
    return QString::fromUtf8(plain);
}

// "12345" becomes "*2345", while a text of four characters or fewer comes back unchanged.
QString CardVault::masked(const QString& number)
{
    if (number.size() <= 4)
        return number;
    return QString(number.size() - 4, QLatin1Char('*')) + number.right(4);
}

}  // namespace sales
