/*
 * Turns lines of text into Windows-1252 bytes and puts bytes on disk as one file. ansiFile sends
 * the lines one by one through toWindows1252, which asks byteOf for the byte of a character. One
 * character without a byte fails the whole text, so no partial or substituted output comes back.
 * writeWholeFile takes bytes that are already encoded.
 */
#include "sage/rules/AnsiText.h"

#include <QSaveFile>

namespace sage {

namespace {

// The characters of 0x80..0x9F; 0 where the code page has none.
constexpr char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

std::optional<char> byteOf(char16_t c)
{
    // These ranges have the same value in both encodings. 0x80..0x9F does not: as it is not in
    // kHigh either, it comes to nullopt.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    // The index is the offset from 0x80: 0x201A stands at index 2 and gives byte 0x82.
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] != 0 && kHigh[i] == c)
            return char(0x80 + i);
    return std::nullopt;
}

}  // namespace

std::optional<QByteArray> toWindows1252(const QString& text, QChar* bad)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const auto b = byteOf(c.unicode());
        if (!b) {
            if (bad)
                *bad = c;
            return std::nullopt;
        }
        out.append(*b);
    }
    return out;
}

std::optional<QByteArray> ansiFile(const QStringList& lines, const QStringList& labels, QString* why)
{
    QByteArray out;
    for (int i = 0; i < lines.size(); ++i) {
        QChar bad;
        const auto bytes = toWindows1252(lines[i], &bad);
        if (!bytes) {
            if (why)
                *why = QStringLiteral("%1 holds the character \"%2\" (U+%3), which the accounting package cannot read.")
                           .arg(labels.value(i), QString(bad))
                           .arg(uint(bad.unicode()), 4, 16, QLatin1Char('0'));
            return std::nullopt;
        }
        out += *bytes;
        out += "\r\n";
    }
    return out;
}

QString writeWholeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return f.errorString();
    if (f.write(bytes) != bytes.size())
        return f.errorString();
    // QSaveFile writes to a temporary file until commit, so a failure before this leaves an
    // existing file as it was.
    if (!f.commit())
        return f.errorString();
    return {};
}

}  // namespace sage
