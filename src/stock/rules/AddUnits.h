#pragma once

#include "stock/rules/StockLine.h"
#include "stock/rules/UnitBarcode.h"

#include <QDateTime>
#include <functional>
#include <optional>

// Adding units of a model that is in stock to its line, without the book-in window: one unit with
// its own serial number and barcode, or several with made-up serial numbers and automatic
// barcodes. Each add is one unit of work with the line's recount; a failure leaves nothing.
namespace stock {

// What the add-unit window's labels carry (the line, the model and its delivery), as the texts the
// opener wrote there.
struct UnitTemplate {
    QString batch, category, manufacturer, modelName, specification, supplier, poNo, engineer, cost, sales,
        stockCode, subCategory, partNumber, interface;
};

// What the units list hands the add-unit window for one of its lines: the line and its model as
// the window shows them (empty where the line's column is Null; a line has no interface), the
// user as the engineer, and the delivery date of the line's purchase order (empty when that order
// is not there or has no date). nullopt when the line is not there.
struct LineTemplate {
    UnitTemplate unit;
    QString deliveryDate;
};
Result<std::optional<LineTemplate>> templateOfLine(Database& db, const Session& user, qint64 batchCode);

// What the user typed for the unit.
struct UnitEntry {
    QString serialNo, location, faultReport, condition, grade;
    QString extras[5];
};

// ---------------------------------------------------------------- one unit

// The checks of Add, in order. The serial number and the location are checked trimmed: blanks
// alone are no serial number.
enum class AddUnitCheck { Ok, SerialNo, Location, Condition, Grade };
AddUnitCheck checkAddUnit(const UnitEntry& entry);
// "Serial No cannot be empty!", ... (OK button, the application title); "" for Ok.
QString addUnitMessage(AddUnitCheck check);

// Whether a unit of this serial number (trimmed) is in stock on the line. Units of other lines and
// released units do not count.
Result<bool> serialInLine(Database& db, qint64 batchCode, const QString& serialNo);
// "This item's serial number and type is already booked into the system!" and its second line.
QString duplicateSerialMessage();

// What a line is to Add, read as the line is taken (held until the caller's transaction ends): a
// line of units (lineOfUnits), the only kind that takes a unit; one counted by quantity (a
// multi-item line or a bundle head), which would never count it; a removed line, hidden from every
// list with whatever is on it; or gone (no row of that code), where a unit would be on no line.
enum class LineKind { OfUnits, CountedByQuantity, Removed, Gone };
Result<LineKind> lineKindForUnits(Database& db, qint64 batchCode);
// Why Add refuses the line `batchCode` of that kind, with what to do instead (Book In, or Multi
// Add, which finds or makes a line of units of the model).
QString notALineOfUnitsMessage(qint64 batchCode, LineKind kind);

enum class AddOutcome { Added, NotPermitted, DuplicateSerial, DuplicateBarcode, NotALineOfUnits };
struct AddUnitResult {
    AddOutcome outcome = AddOutcome::Added;
    qint64 unitId = 0;
    QString barcode;         // the unit's barcode (Added), or the one refused (DuplicateBarcode)
    BarcodeHolder holder;    // where the unit that carries the refused barcode is
    LineKind lineKind = LineKind::OfUnits;  // what the line is, when it is no line of units
};
// Adds one unit to the template's line: its texts as the line and the model give them, the
// serial number trimmed and upper-cased, the report likewise, the location trimmed; a unit
// (Multi_Item 'FALSE', Quantity 1), in stock, not allocated, entered `now`. Its barcode is
// `scannedBarcode` trimmed (unitBarcodeText) or, when that is empty, one the program makes
// (giveNewUnitBarcode). The serial number must be new among the line's units in stock, and no unit
// in stock or out of stock and not back, nor an order line, may carry a scanned barcode
// (DuplicateBarcode, with where that unit is, and nothing written). A line that is no line of
// units (lineKindForUnits), gone ones included, is refused (NotALineOfUnits, with its kind) before
// anything is written. A template whose line code, purchase order or sales price is no number is
// an error.
Result<AddUnitResult> addOneUnit(Database& db, const Session& user, const UnitTemplate& tpl, const UnitEntry& entry,
                                 const QString& scannedBarcode, const QDateTime& now, const RecountFn& recount);

// "Unit has been successfully entered into database" and "The barcode number is: <barcode>".
QString unitAddedMessage(const QString& barcode);

// ---------------------------------------------------------------- several units

// The checks of Multi Add, in order, on the trimmed texts.
enum class MultiAddCheck { Ok, Location, Grade, Condition };
MultiAddCheck checkMultiAdd(const UnitEntry& entry);
// "Please enter a Location for these Items", ... (OK button, the application title); "" for Ok.
QString multiAddMessage(MultiAddCheck check);
// The quantity question's prompt and title.
QString multiAddQuantityPrompt();
QString multiAddQuantityTitle();

// The answer to the quantity question as a whole number (halves to the even one, as the
// question's number rules go): nullopt for an empty answer; an error for text that is no number
// (13, "Type mismatch") and for a number beyond 32,767 either way (6, "Overflow").
Result<std::optional<int>> multiAddQuantity(const QString& answer);

// A model as its line of units is found and made: manufacturer, model name, specification and
// purchase order (Null: none), with the category, supplier and prices a new line takes.
struct ModelLine {
    QString manufacturer;
    QString modelName;
    QString specification;
    QString category;
    QVariant poNo;
    QVariant supplier;
    QVariant costPrice;
    QVariant salesPrice;
};
struct LineOfUnitsFound {
    qint64 batchCode = 0;
    qint64 available = 0;  // its counters as found (0 for a line made)
    qint64 faulty = 0;
    bool made = false;
};
// The line of units the lists show (lineOfUnits) that takes more units of `model`, held until the
// caller's transaction ends: `preferred` when it is one of the model's manufacturer, model name and
// purchase order; else the first of the model's manufacturer, model name, specification and
// purchase order, as book-in's Multiple Add finds one; else a new 'Pending' line of units of the
// model, made here. A removed line or one counted by quantity is never the answer, so units sent
// after one of them all join the same line of units.
Result<LineOfUnitsFound> lineOfUnitsForModel(Database& db, const ModelLine& model, qint64 preferred);

struct MultiAddResult {
    qint64 batchCode = 0;
    bool newLine = false;
    QStringList serialNumbers;
    QList<qint64> unitIds;
};
// Adds `quantity` units to the line of units of the template's model and purchase order (none: a
// line without a purchase order), the template's own line when it is one (lineOfUnitsForModel);
// when there is none, a new 'Pending' line of units of that model is made, with the template's
// prices and supplier. The k-th unit's serial number is the model, trimmed, the line's code and base + k, where base is the line's
// available units before (its faulty units when the condition reads FAULTY), 0 for a new line.
// Each unit gets a barcode the program makes (giveNewUnitBarcode); the line is recounted at the
// end. `progress` hears (k, quantity) before each unit. Nothing is added for a user who may not
// add stock, nor when every barcode the program drew is held (Kind::Refused, in the words of
// barcodeHeldMessage).
Result<MultiAddResult> addSeveralUnits(Database& db, const Session& user, const UnitTemplate& tpl,
                                       const UnitEntry& entry, int quantity, const QDateTime& now,
                                       const std::function<void(int, int)>& progress, const RecountFn& recount);

}  // namespace stock
