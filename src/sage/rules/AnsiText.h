#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// The accounting package reads its import files as Windows-1252 ("ANSI") text.
namespace sage {

// The text in Windows-1252; nullopt when a character has no place in it (`bad` then holds the
// first such character).
std::optional<QByteArray> toWindows1252(const QString& text, QChar* bad = nullptr);

// Lines joined, each ended by CR LF, in Windows-1252. When a line holds a character that has no
// place there, nullopt, and `why` names the line by `labels` (same order as the lines) and the
// character.
std::optional<QByteArray> ansiFile(const QStringList& lines, const QStringList& labels, QString* why);

// Writes the bytes as the whole file, replacing it; "" or why it could not.
QString writeWholeFile(const QString& path, const QByteArray& bytes);

}  // namespace sage
