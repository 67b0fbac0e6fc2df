#pragma once

// Declared without sqlite3.h, which stays private to core: a program that opens an Orvanta file
// on a SQLite connection of its own (the benchmarks' floor) includes it itself.
struct sqlite3;

// Text that compares without regard to case on a SQLite connection as it does on PostgreSQL,
// whose citext columns lower-case every letter, not only ASCII ones.
//
// Registers on the connection:
// - the collation UNOCASE, which Dialect::textType() declares for every text column: two texts
//   are equal when they are equal letter for letter after lower-casing, and order by the code
//   points of the lower-cased texts;
// - like(pattern, text[, escape]), which every LIKE of the connection runs: % and _ as always,
//   letters compared lower-cased;
// - upper() and lower() over all of Unicode.
//
// Lower-casing is the simple mapping of one character to one character (the way PostgreSQL's
// lower() works character by character): "É" is "é", "Σ" is "σ" but the final "ς" stays itself,
// and "ß" is not "SS" on either engine.
//
// False when SQLite refused a registration; the connection must not be used then, since the
// schema's text columns need the collation.
bool registerUnicodeText(sqlite3* db);
