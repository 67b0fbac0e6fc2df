/*
 * Turns text into enciphered text and back with RC4, holding each cipher byte as one character.
 * Text is first mapped to Windows-1252 bytes; toAnsi undoes fromAnsi for all 256 byte values, so
 * cipher bytes survive being kept in a QString. encryptWithCSP puts an encoded counter in front of
 * its result, and decryptWithCSP reads it to rebuild the same key.
 */
#include "shell/rules/CredentialCipher.h"

#include <QCryptographicHash>
#include <QHash>
#include <array>

namespace cipher {

namespace {

// Bytes 0x80 to 0x9F of Windows-1252; every other byte stands for the code point of its value.
// The five bytes the code page leaves undefined map to the C1 control of the same value.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

const QHash<char16_t, uchar>& reverseHigh()
{
    static const QHash<char16_t, uchar> map = [] {
        QHash<char16_t, uchar> m;
        for (int i = 0; i < int(kHigh.size()); ++i)
            m.insert(kHigh[i], uchar(0x80 + i));
        return m;
    }();
    return map;
}

// Fixed for the whole system: it is part of every stored name and must never change.
const char kOffset[9] = "31415926";

DbError cipherError(const QString& text) { return DbError::make(kErrorNumber, text); }

// The bytes that become the characters NUL, TAB, LF and CR.
bool holdsExcluded(const QByteArray& bytes)
{
    for (char b : bytes)
        if (b == 0 || b == 9 || b == 10 || b == 13)
            return true;
    return false;
}

QByteArray rc4Key(const QString& keyMaterial)
{
    const QByteArray digest = QCryptographicHash::hash(toAnsi(keyMaterial), QCryptographicHash::Md5);
    // A 40-bit RC4 key with the provider's default salt of eleven zero bytes.
    QByteArray key = digest.left(5);
    key.append(QByteArray(11, '\0'));
    return key;
}

// The range test comes before the cast: U+120AC cut to 16 bits would be 0x20AC and pass for the
// euro sign.
bool inCodePage(char32_t u)
{
    return u < 0x80 || (u >= 0xA0 && u <= 0xFF) || (u <= 0xFFFF && reverseHigh().contains(char16_t(u)));
}

}  // namespace

// Works on UTF-16 units: a character outside the code page becomes one question mark, or two when
// it is a surrogate pair. firstOutsideCodePage finds such a character beforehand.
QByteArray toAnsi(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.append(char(u));
        } else {
            const auto it = reverseHigh().constFind(u);
            out.append(it == reverseHigh().constEnd() ? '?' : char(*it));
        }
    }
    return out;
}

QString firstOutsideCodePage(const QString& text)
{
    for (int i = 0; i < text.size(); ++i) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const char32_t u = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
        if (!inCodePage(u))
            return text.mid(i, pair ? 2 : 1);
        if (pair)
            ++i;
    }
    return {};
}

QString fromAnsi(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        // char may be signed; without the cast, bytes from 0x80 up could turn negative and miss
        // the table.
        const uchar b = uchar(ch);
        out.append(b >= 0x80 && b <= 0x9F ? QChar(kHigh[b - 0x80]) : QChar(char16_t(b)));
    }
    return out;
}

// The key stream is XORed onto the data, so the same call with the same key also deciphers.
QByteArray rc4(const QByteArray& key, const QByteArray& data)
{
    std::array<uchar, 256> s{};
    for (int i = 0; i < 256; ++i)
        s[i] = uchar(i);
    // An empty key skips the mixing, as the remainder by its size would divide by zero.
    if (!key.isEmpty()) {
        int j = 0;
        for (int i = 0; i < 256; ++i) {
            j = (j + s[i] + uchar(key[i % key.size()])) & 0xFF;
            std::swap(s[i], s[j]);
        }
    }
    QByteArray out(data.size(), Qt::Uninitialized);
    int i = 0, j = 0;
    for (int n = 0; n < data.size(); ++n) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        out[n] = char(uchar(data[n]) ^ s[(s[i] + s[j]) & 0xFF]);
    }
    return out;
}

QString encryptDecrypt(const QString& data, const QString& keyMaterial)
{
    return fromAnsi(rc4(rc4Key(keyMaterial), toAnsi(data)));
}

// Adds each of the eight decimal digits to the offset character in its place: counter 12 is
// 00000012 and gives 31415938. Sums past 9 run on into the characters after it, so counter 5 ends
// in a semicolon, not a digit.
QString encodeCounter(int counter)
{
    const QString digits = QStringLiteral("%1").arg(counter, 8, 10, QLatin1Char('0')).right(8);
    QString out;
    for (int k = 0; k < 8; ++k)
        out.append(QChar(char16_t(kOffset[k] + (digits[k].unicode() - u'0'))));
    return out;
}

// Takes the offsets off again: 31415938 leaves 00000012, read as 12.
int decodeCounter(const QString& prefix)
{
    int value = 0;
    for (int k = 0; k < 8 && k < prefix.size(); ++k)
        value = value * 10 + (int(prefix[k].unicode()) - int(kOffset[k]));
    return value;
}

// The counter is part of the key material, so each attempt uses new material until the result
// holds no excluded byte. Counting starts at 0, so the same text and phrase give the same output
// each time.
Result<QString> encryptWithCSP(const QString& plain, const QString& passPhrase)
{
    const QByteArray data = toAnsi(plain);
    for (int counter = 0; counter < kMaxAttempts; ++counter) {
        const QByteArray cipher = rc4(rc4Key(passPhrase + QString::number(counter)), data);
        if (!holdsExcluded(cipher))
            return encodeCounter(counter) + fromAnsi(cipher);
    }
    return cipherError(QStringLiteral("This Data cannot be successfully encrypted"));
}

// A string of just the prefix deciphers to empty text; a shorter one is refused before the counter
// is read.
Result<QString> decryptWithCSP(const QString& enciphered, const QString& passPhrase)
{
    if (enciphered.size() < kPrefixLength)
        return DbError::make(5, QStringLiteral("Invalid procedure call or argument"));
    const int counter = decodeCounter(enciphered.left(kPrefixLength));
    return encryptDecrypt(enciphered.mid(kPrefixLength), passPhrase + QString::number(counter));
}

}  // namespace cipher
