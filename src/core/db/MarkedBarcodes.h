#pragma once

#include "core/db/DbError.h"

#include <QString>

class Database;

// Barcodes an earlier version stored with white space or a character that shows as nothing (a
// zero-width space, joiner or non-joiner, a word joiner, a byte-order mark) at either end, as it was
// scanned. Every road now takes a key by text::trimKey, so such a unit is found by none of them: a
// return's Scan of its label or of the stored text finds no unit, and Add Model puts a second unit
// that reads the same beside it.
namespace schema::markedbarcodes {

// The note added to the Notes of a unit whose barcode keeps its marks, naming the barcode with
// each character beyond printable ASCII written as its code ("LAP-0009<U+200B>").
QString keptNote(const QString& barcode);

// Takes the marks off each such barcode of a unit or order line, in stock or released, and off the
// same barcode on its invoice, returned and credited rows, where that makes no two barcodes alike:
// no row of those tables holds the barcode without them, and no other barcode is the same without
// its own (both by the database's comparison of keys). A barcode that would be alike, or nothing
// once trimmed, keeps its marks, and its rows in stock or released get keptNote in their Notes.
Status takeMarksOff(Database& db);

}  // namespace schema::markedbarcodes
