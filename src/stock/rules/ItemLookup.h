#pragma once

#include "stock/rules/StockLine.h"

#include <optional>

// The item look-up: one scanned or typed code, searched in a fixed order across the units in
// stock, the stock lines and the units that have left stock. The first search that finds a row
// decides what opens. It only reads.
namespace stock {

// The searches, in the order they run.
enum class LookupSearch {
    UnitBarcode,      // stock_items.Barcode_No
    UnitSerial,       // stock_items.Serial_No
    UnitStockCode,    // stock_items.Stock_Code
    LineBatchCode,    // stock_batch.Batch_Code, only for a code that reads as a whole number
    LineStockCode,    // stock_batch.Stock_Code
    LineSerial,       // stock_batch.Serial_No
    ReleasedBarcode,  // released_items.Barcode_No
    ReleasedSerial,   // released_items.Serial_No
};

// What a search found: a unit (in stock, or released for the last two searches) for the unit
// card, or a stock line (of any kind and status, deleted ones too) for the stock-line window.
struct LookupHit {
    LookupSearch search = LookupSearch::UnitBarcode;
    std::optional<UnitRecord> unit;
    std::optional<LineRecord> line;
    // Neither, where the code reads as the barcodes of several units an earlier version stored
    // with marks no label shows (kept so by the upgrade): those barcodes, as stored.
    QStringList units;
};

// Whether the look-up runs at all: an empty code and "0" end it before anything is searched.
bool lookupWanted(const QString& code);
// The batch code a code names when it reads as a number (blanks around it, an optional sign,
// digits and an optional decimal part: "12", " +12 ", "12.0", "12."); nullopt for anything else,
// and for a number that is no whole number or too large, which no batch code can equal.
std::optional<qint64> lookupBatchCode(const QString& code);
// Runs the searches in order with the code trimmed as every key is (text::trimKey: white space
// and the marks that show as nothing at either end; letter case does not count) and answers the
// first row found; when none finds one, runs them again with the code as given, which finds a
// row stored with such a character at its end; when that finds none either, a unit whose barcode
// keeps such marks and reads as the code (one, found as above; several, named in `units`).
// nullopt when no search finds one.
Result<std::optional<LookupHit>> itemCheck(Database& db, const QString& code);

// The barcodes kept with their marks that `code` reads as once trimmed as every key is, as stored,
// of units in stock or released: what a road asks after the code as given and as trimmed found
// nothing. One is the unit meant; several are named to the user (severalUnitsText), none chosen.
Result<QStringList> keptUnitsReadingAs(Database& db, const QString& code);

// What the user is told when a code reads as several units' barcodes (LookupHit::units), each
// spelled with its marks as codes.
QString severalUnitsText(const QString& code, const QStringList& units);

// "This Item cannot be found either by Barcode or Serial Number" (title "Invalid Result").
QString itemNotFoundText();
QString itemNotFoundTitle();

}  // namespace stock
