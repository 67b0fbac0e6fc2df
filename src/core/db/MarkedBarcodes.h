#pragma once

#include "core/db/DbError.h"

#include <QString>
#include <QStringList>

class Database;

// Barcodes an earlier version stored with white space or a character that shows as nothing (a
// zero-width space, joiner or non-joiner, a word joiner, a byte-order mark) at either end, as it was
// scanned. Every road now takes a key by text::trimKey, so such a unit is found by none of them: a
// return's Scan of its label or of the stored text finds no unit, and Add Model puts a second unit
// that reads the same beside it.
namespace schema::markedbarcodes {

// The barcode with each character beyond printable ASCII written as its code ("LAP-0009<U+200B>").
QString spelledOut(const QString& barcode);

// The note added to the Notes of a unit whose barcode keeps its marks, naming the barcode with
// each character beyond printable ASCII written as its code ("LAP-0009<U+200B>").
QString keptNote(const QString& barcode);

// Takes the marks off each such barcode of a unit or order line, in stock or released, and off the
// same barcode on its invoice, returned and credited rows, where that makes no two barcodes alike:
// no row of those tables holds the barcode without them, and no other barcode is the same without
// its own (both by the database's comparison of keys). A barcode that would be alike, or nothing
// once trimmed, keeps its marks, and its rows in stock or released get keptNote in their Notes.
// The barcodes are found by one pass over each unit table, and each is then looked for and
// written through the barcode indexes: its cost grows with the marked barcodes, not the units.
Status takeMarksOff(Database& db);

// Makes the list of the barcodes that keep their marks (every barcode of a unit in stock or
// released that loses something to text::trimKey once takeMarksOff has run), each under its key.
Status listKept(Database& db);

// The barcodes kept with their marks whose key is `key` (by the database's comparison), as stored,
// that a unit in stock or released still carries: what a label of that text may stand for beside a
// barcode stored as the label reads. Empty for almost every key: one indexed look-up.
Result<QStringList> keptReadingAs(Database& db, const QString& key);

}  // namespace schema::markedbarcodes
