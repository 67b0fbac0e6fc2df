#pragma once

#include "core/db/DbError.h"

#include <QByteArray>
#include <QString>

// The cipher of stored user names: RC4 keyed from the MD5 digest of the credential pass phrase
// followed by a counter, with the counter stored in front of the cipher text as an 8-character
// prefix. The bytes are those of the earlier installations' cryptographic provider: the key is
// the first five digest bytes followed by eleven zero bytes, and texts become bytes through one
// fixed single-byte code page (Windows-1252).
namespace cipher {

// The error number every cipher failure carries.
constexpr qint64 kErrorNumber = -2147220505;  // &H800403E7

// Text <-> Windows-1252 bytes. A character outside the code page becomes "?", as the system's
// conversion does.
QByteArray toAnsi(const QString& text);
QString fromAnsi(const QByteArray& bytes);

// RC4 over the data with the given key.
QByteArray rc4(const QByteArray& key, const QByteArray& data);

// Encrypts or decrypts (the same transformation) the text under the key material.
QString encryptDecrypt(const QString& data, const QString& keyMaterial);

// The counter as its 8-character prefix, and back.
QString encodeCounter(int counter);
int decodeCounter(const QString& prefix);

// The enciphered text: the prefix of the first counter whose cipher holds no NUL, TAB, LF or CR,
// followed by that cipher.
Result<QString> encryptWithCSP(const QString& plain, const QString& passPhrase);
// The plain text of an enciphered one; an error for a text shorter than the prefix.
Result<QString> decryptWithCSP(const QString& enciphered, const QString& passPhrase);

}  // namespace cipher
