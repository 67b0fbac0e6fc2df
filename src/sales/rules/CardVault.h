#pragma once

#include "core/db/DbError.h"

#include <QByteArray>
#include <QString>
#include <optional>

class Database;

// The card numbers of sales orders are stored sealed (libsodium secretbox) under a 32-byte key
// kept in a file outside the database, readable by its user only. The database records the
// key's fingerprint: the first workstation that needs a key makes one; every other workstation
// must be given a copy of that file, and one whose key does not match stores and shows no number.
namespace sales {

class CardVault {
public:
    // The key file of a user: the one line of cardkey.ini in the user's folder when there is one,
    // else card.key in that folder.
    static QString keyFilePath(const QString& userFolder);

    // Reads the key file, or makes the key when the database records none. A vault that cannot
    // seal or open says why in problem().
    static Result<CardVault> open(Database& db, const QString& keyFile);
    // Reads the key file for opening stored numbers only: never makes a key and writes nothing,
    // so a database that records no key gives a vault that opens nothing.
    static Result<CardVault> openToRead(Database& db, const QString& keyFile);

    bool ready() const { return !m_key.isEmpty(); }
    const QString& problem() const { return m_problem; }
    QString seal(const QString& number) const;
    // The number; nullopt when the text was not sealed under this key.
    std::optional<QString> unseal(const QString& stored) const;
    // Every character but the last four masked.
    static QString masked(const QString& number);

private:
    QByteArray m_key;
    QString m_problem;
};

}  // namespace sales
