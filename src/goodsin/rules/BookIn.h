#pragma once

#include "core/Session.h"
#include "core/db/Database.h"
#include "stock/rules/StockLine.h"
#include "stock/rules/UnitBarcode.h"

#include <QDateTime>
#include <QString>
#include <functional>

// Booking units into stock through the book-in window: barcode numbers from the counter table,
// one barcoded unit into the line of its model (made when there is none), and a quantity of
// units of one model at once. Each booking is one unit of work: the line, the units, their
// barcodes, the recount and the allocation to the open sales order are written together or not
// at all.
namespace goodsin {

// ---------------------------------------------------------------- barcode numbers

// Draws the next barcode number: a new row of the counter table, whose key in hexadecimal
// (capitals, no leading zeros: 255 gives FF) is the number and is written into the row. Refused
// (Kind::Refused, "Only a user with the Booking In right can book stock in.", or the right of
// another road), nothing drawn, to a user who no longer holds the right of the road the book-in
// window was opened through, as stored now.
Result<QString> drawBarcodeNumber(Database& db, const Session& user, Right road);

// ---------------------------------------------------------------- one barcoded unit

// The book-in window's boxes, as typed.
struct BookInEntry {
    QString category, subCategory, manufacturer, model, specification, stockCode, partNumber, interface;
    QString cost, sell;
    QString poNo, supplier, engineer;
    QString serialNo, location, grade, condition, faultReport, barcode;
    QString extras[5];
};

// The checks of Finish, in order. Texts are checked trimmed: blanks alone are nothing.
enum class BookInCheck { Ok, Model, Manufacturer, Grade, Condition, UnitPrice, SalesPrice, PoNumber, Specification,
                         Location };
// `forOrder`: the unit goes onto the open sales order, which needs no purchase order.
BookInCheck checkBookIn(const BookInEntry& entry, bool forOrder);
// "Model has not been entered.", ... (title "Invalid Entry"); "" for Ok.
QString bookInMessage(BookInCheck check);
// Grade and Condition are told with the information icon, the others with the exclamation mark.
bool bookInCheckIsInformation(BookInCheck check);

// A report of exactly "None", "none" or "NONE" means no report.
QString bookedReport(const QString& typed);

enum class BookInOutcome { Booked, DuplicateSerial, DuplicateBarcode, NoOrder };
struct BookInResult {
    BookInOutcome outcome = BookInOutcome::Booked;
    qint64 batchCode = 0;
    qint64 unitId = 0;
    bool newLine = false;
    QString barcode;              // the unit's barcode, or the one refused
    stock::BarcodeHolder holder;  // where the unit that carries a refused barcode is
};

// Books the entry's unit in. The line of units of its spec text, manufacturer, model and purchase
// order (an empty purchase order is 0) takes it, or a new 'Complete' line of those values is made,
// with its flags 'FALSE'; two workstations booking the first unit of a model make one line. A
// multi-item line, a bundle head and a removed line never take a unit: they do not count units.
// The line is held from the moment it is found, so its removal on another workstation waits for
// the booking and then sees the unit. The serial number must be new among the units in stock of the
// manufacturer and model. Its barcode is the one given, trimmed (stock::unitBarcodeText), which no
// unit in stock or out of stock and not back, nor an order line, may carry: DuplicateBarcode, with
// where that unit is, and nothing written. Without one (blanks alone are none) the program makes
// one, which the counter table records (stock::giveNewUnitBarcode).
// With `salesOrderNo` (not 0) the unit goes onto that order: NoOrder when there is no such order,
// refused with the message when it is no longer 'Pending' or the user may not change it
// (core/db/OrderHold.h); the order stores its totals with the unit (sales::storeTotalsAsItStands).
// The line is recounted. Booking needs the right of the road the window was opened through
// (`road`), as stored now, and nothing more: a sales user books from the sales order for the order
// being picked, the prices as the window let them be typed; refused (Kind::Refused, as
// drawBarcodeNumber) without it, nothing written.
Result<BookInResult> bookInUnit(Database& db, const Session& user, Right road, const BookInEntry& entry,
                                qint64 salesOrderNo, const QDateTime& now, const stock::RecountFn& recount);

// The message after a booking: "Unit has been successfully entered into database" and the barcode.
QString bookedMessage(const QString& barcode);

// ---------------------------------------------------------------- a quantity at once

// The question of Multiple Add and its title.
QString multipleAddPrompt();
QString multipleAddTitle();

struct MultipleAddResult {
    qint64 batchCode = 0;
    bool newLine = false;
    QStringList serialNumbers;
    QStringList barcodes;
};
// Adds `quantity` units of the entry's model to the line of units of its spec text, manufacturer
// and model (any purchase order; multi-item lines, bundle heads and removed lines passed over), or
// to a new 'Complete' line of the model with the sell price. The three texts are written and
// looked up as Finish writes them: trimmed (stock::lineKeyText), the manufacturer and model in
// capitals; a line stored with a blank at an end is left as it is, and not joined. An existing
// line's prices, when set and not 0, go to the units; a new line's units get no prices. The line is recounted from its
// units. The k-th unit's serial number is the model, the line's code and its faulty count (when
// the condition reads FAULTY) or available count, plus the quantity, plus k (0 plus k on a new
// line); each unit gets a barcode the program makes, recorded in the counter table
// (stock::giveNewUnitBarcode). Administrators only: for anyone else, or a quantity below 1,
// nothing happens.
// `progress` hears (k, quantity) before each unit.
Result<MultipleAddResult> multipleAdd(Database& db, const Session& user, const BookInEntry& entry, int quantity,
                                      const QDateTime& now, const std::function<void(int, int)>& progress);

}  // namespace goodsin
