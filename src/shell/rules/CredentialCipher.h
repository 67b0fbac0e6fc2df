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
// The counter prefix in front of every cipher text.
constexpr int kPrefixLength = 8;
// Counters tried before a text is given up as one that cannot be enciphered. A cipher byte is
// one of the four excluded values with a chance of 1 in 64, so a name of 20 characters needs
// a second counter about one time in four and never comes near the limit; only a text far
// longer than any stored name reaches it, and it is refused at once instead of taking minutes.
constexpr int kMaxAttempts = 1000;

// Text <-> Windows-1252 bytes. A character outside the code page becomes "?", as the system's
// conversion does.
QByteArray toAnsi(const QString& text);
QString fromAnsi(const QByteArray& bytes);
// The first character of the text that the code page has no byte for (a whole character, also
// when it takes two UTF-16 units); empty when the code page keeps the whole text.
QString firstOutsideCodePage(const QString& text);

// RC4 over the data with the given key.
QByteArray rc4(const QByteArray& key, const QByteArray& data);

// Encrypts or decrypts (the same transformation) the text under the key material.
QString encryptDecrypt(const QString& data, const QString& keyMaterial);

// The counter as its 8-character prefix, and back.
QString encodeCounter(int counter);
int decodeCounter(const QString& prefix);

// The enciphered text: the prefix of the first counter whose cipher holds no NUL, TAB, LF or CR,
// followed by that cipher; an error when none of the first kMaxAttempts counters gives one.
Result<QString> encryptWithCSP(const QString& plain, const QString& passPhrase);
// The plain text of an enciphered one; an error for a text shorter than the prefix.
Result<QString> decryptWithCSP(const QString& enciphered, const QString& passPhrase);

}  // namespace cipher
