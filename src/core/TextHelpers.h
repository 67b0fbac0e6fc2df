#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

// Small text helpers shared by the windows, the CSV writers and the credential code.
namespace text {

// Every apostrophe doubled. Kept for the few places that must produce SQL-quoted text
// (never used to put a value into a statement: statements take bound parameters).
QString quoteSql(const QString& s);
QString quoteEncrypted(const QString& s);
// Every comma removed (fields of unquoted CSV lines).
QString stripCommas(const QString& s);
// The text without its line end: a trailing CR LF, LF or CR is removed.
QString trimCarriage(const QString& s);
// The text without the blanks at either end; line breaks and tabs stay. Never a null text.
QString trimBlanks(const QString& s);
// Whether a key loses `c` at either end: white space of every kind (blanks, tabs, line breaks,
// no-break and ideographic spaces: every character QChar::isSpace names) and the characters that
// show as nothing at all (the zero-width space, non-joiner and joiner, the word joiner and the
// byte-order mark a paste out of a UTF-8 file or a scanner may put in front). A label shows a key
// without either, so a key that kept them would be a second key that reads as the first.
bool isKeyEdge(QChar c);
// A key (a contact's account number, a unit's barcode) as every road stores, finds and compares
// it: without the characters isKeyEdge names at either end, its letters and their case as given,
// since the database compares keys by its own rules of letter case. Such characters inside a key
// stay. Never a null text.
QString trimKey(const QString& s);
// The same, as a view into `s`, for an index that compares keys without copying them.
QStringView trimKeyView(QStringView s);
// Two keys read from stored rows are one key when they are the same letter for letter once
// trimmed. The database holds no two keys of one kind that it takes for one, so a key read from a
// row finds that row and no other; comparing without regard to case here would follow Qt's rules
// of letter case, which are not the engine's ("ſ" is "s" to Qt, "İ" is "i" to PostgreSQL).
bool sameKey(const QString& a, const QString& b);
// The characters QString::trimmed() takes from either end (every one QChar::isSpace names), by
// which the kept lists trim a contact's name, for a statement that trims a column as they do:
// SQL's own trim() takes blanks only.
const QString& spaceCharacters();
// Every character isKeyEdge names, those of spaceCharacters() first: a statement trims a key by
// them as trimKey does.
const QString& keyEdgeCharacters();
// Two texts in the order of SQLite's UNOCASE collation (core/db/SqliteText.h), by which the text
// columns of a SQLite file order: by their code points, every letter lower-cased one character to
// one. Negative, 0 or positive.
int compareLowered(QStringView a, QStringView b);
// Every blank replaced by "_".
QString spaceToUnderscore(const QString& s);

// ---- fields of the CSV files a spreadsheet opens
// A text that begins with =, +, - or @ with an apostrophe in front: a spreadsheet would run it as
// a formula (=HYPERLINK(...) opens a link), and with the apostrophe it stays text. Any other text
// comes back as it is. Only for texts: amounts and counts keep their minus sign.
QString guardFormula(const QString& s);
// The field between double quotes, each double quote inside it doubled (RFC 4180).
QString csvQuoted(const QString& s);

// Flags are the texts 'TRUE' and 'FALSE'; readers compare without regard to case.
inline QString flag(bool on) { return on ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }
bool isTrue(const QVariant& v);
// 'TRUE' or 'FALSE' in any letter case; anything else is no flag at all.
std::optional<bool> parseFlag(const QVariant& v);
// A text column read with Null as "".
inline QString str(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }
// A whole number: Null, and text that is no number (junk, "nan"), read as 0; a text with a
// fraction is cut toward zero ("12.7" is 12), a stored fraction rounded; a number beyond the
// 64-bit range ("1e30", "-1e30", "inf") is held at the nearest end of it, so it keeps its place
// among other numbers.
qint64 num(const QVariant& v);
// A moment as its date number in plain decimal text: the days since 30 December 1899, the time of
// day as the fraction (noon on 31 December 1899 is 1.5). Windows write it into the status line
// as they open.
QString dateNumber(const QDateTime& moment);

// What a window says when its save was refused because what it shows was saved since it read it:
// by another workstation, or by another window (or another action) of this one. `record` begins
// the sentence ("This account").
QString changedElsewhereMessage(const QString& record);

}  // namespace text
