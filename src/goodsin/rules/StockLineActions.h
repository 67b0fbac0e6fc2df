#pragma once

#include "core/Session.h"
#include "core/db/Database.h"
#include "stock/rules/StockLine.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <optional>

// What the stock-line window does to a multi-item or direct line: saving a new one, adding stock
// to one, putting a quantity of one on the open sales order, updating, removing, and storing the
// label template it prints with. Each is one unit of work, which reads in it, as stored, the
// right of the road the window was opened through (`road`: Booking In's from the Booking In menu,
// the Sales right's from the sales order, the stock window's, the look-up's): a user who no longer
// holds it (nor the administrator mark) is answered NotPermitted, or refused (Kind::Refused,
// storedrights::onlyWithRight) where a work has no such answer, and nothing is written.
namespace goodsin {

// A check's message and how it is told: its title ("" for the application title) and whether it
// carries the information icon (else the exclamation mark).
struct LineMessage {
    QString text;
    QString title;
    bool information = false;
};

// The quantity of Add to Stock: a whole number of at least 1; nullopt for anything else.
std::optional<int> stockQuantity(const QString& text);
// "Quantity cannot be zero!" (the application title).
QString zeroQuantityMessage();
// What a quantity box that stockQuantity refuses is told: beyond what a count column holds
// (quantity::tooLargeMessage), or zeroQuantityMessage.
QString quantityMessage(const QString& text);

// ---------------------------------------------------------------- a new line

// The window's boxes for a new line, as shown.
struct NewLineEntry {
    QString model, manufacturer, specification, category, quantity;
    QString supplier;          // the supplier label
    QString poNo;              // the purchase-order list's text
    bool poChosen = false;     // an entry of the purchase-order list is selected
    QString poLabel;           // the purchase order shown for a stored line
    bool categoryChosen = false;
    QString location, subCategory, partNumber, serialNo, cost, sell, stockCode, batchCode;
    bool reorder = false;
    QString reorderLevel;
    QString condition;
    bool direct = false;
};

// The checks of Add to Stock for a new line, in order, then those of the save itself.
enum class NewLineCheck { Ok, Quantity, QuantityTooLarge, ReorderNotWhole, ReorderTooLarge, Location, Model, Manufacturer, UnitPrice, SalesPrice, PoNumber,
                          Specification, PoNotChosen, CategoryNotChosen };
NewLineCheck checkNewLine(const NewLineEntry& entry);
LineMessage newLineMessage(NewLineCheck check);
// A zero quantity as the save words it when Print Barcode saves the line: "Cannot add zero
// quantity" ("Entry Error", information).
LineMessage saveQuantityMessage();

// Saves the new line: a multi-item line ('Complete', its key as its code) of the entry's values,
// upper-cased where the stored layout keeps capitals; a direct line when `direct`. Answers the
// line's code. Only users who may book stock in save.
Result<std::optional<qint64>> saveNewLine(Database& db, const Session& user, Right road, const NewLineEntry& entry);

// ---------------------------------------------------------------- stock and orders

enum class LineChange { Done, NotPermitted, NotMultiItem, NotEnough, NoOrder, Gone, OnOrder, Changed };

// Adds `quantity` to a multi-item line's available count; a line whose units are counted from
// their rows takes nothing (NotMultiItem). NotPermitted for a user who may not book stock in.
Result<LineChange> addToStock(Database& db, const Session& user, Right road, qint64 batchCode, int quantity);
// "Stock can only be added to a multi-item line."
QString notMultiItemMessage();

// The line's boxes that the order line copies.
struct OrderLineEntry {
    QString category, manufacturer, model, serialNo, specification, location, poNo, supplier, sell, cost;
};
struct OrderLineResult {
    LineChange outcome = LineChange::Done;
    qint64 unitId = 0;
    QString barcode;
};
// Puts `quantity` (at least 1) of the line on sales order `salesOrderNo` as one order line (NoOrder
// when there is no such order; refused, with the message, when it is no longer 'Pending' or the
// user may not change it, see core/db/OrderHold.h): a
// direct line (as stored) raises its allocated count only, any other moves the quantity from
// available to allocated, refused (NotEnough) when fewer are available as stored. A line whose
// units are counted one by one takes nothing (NotMultiItem): its units go on the order one by one.
// The order line gets a barcode the program makes (stock::giveNewUnitBarcode); its serial number
// is the line's. Its prices are the entry's read in the user's locale, none for an empty box; a
// price that is no amount there is an error, and nothing is written.
Result<OrderLineResult> addLineToOrder(Database& db, const Session& user, Right road, qint64 batchCode,
                                       const OrderLineEntry& entry, int quantity, qint64 salesOrderNo,
                                       const QDateTime& now);
// The spec text of an order line: the line's, or "<category>: <manufacturer> <model>".
QString orderLineSpecification(const OrderLineEntry& entry);
// "Not enough available stock".
QString notEnoughMessage();
// Add to Order refused on a line whose units are counted one by one: the user is sent to its units.
QString unitsOneByOneMessage();

// ---------------------------------------------------------------- update and removal

struct LineEdit {
    QString specification, location, manufacturer, model, category, cost, sell;
    bool reorder = false;
    QString reorderLevel;
    QString serialNo, subCategory, stockCode, partNumber, templateName, condition;
    // The columns (Category, Model_Name, Cost_Price, ...) of the boxes the user changed. A column
    // not among them keeps what is stored: a box the window filled and the user left alone never
    // carries what it shows back over the line. Unset: every box is saved.
    std::optional<QSet<QString>> changed;
};
enum class LineEditCheck { Ok, Specification, Location, UnitPrice, SalesPrice, ReorderNotWhole, ReorderTooLarge };
LineEditCheck checkLineEdit(const LineEdit& edit);
LineMessage lineEditMessage(LineEditCheck check);

// Writes the boxes the user changed (`edit.changed`) into the line: the texts trimmed, the
// manufacturer, model and model details as every road that finds a line keeps them
// (stock::lineKeyText), the template as shown; an empty optional box and an unticked reorder box
// keep what is stored. Gone when the line is not there (or removed).
// `loaded` is the line as the window showed it: Changed (nothing written) when a column this edit
// writes no longer holds what it read, because the line was saved elsewhere since; the
// counters, which sales move, and the columns the edit leaves alone are no reason. Done makes
// `loaded` the line as this save left it. NotPermitted for a user who may not book stock in.
Result<LineChange> updateLine(Database& db, const Session& user, Right road, qint64 batchCode, const LineEdit& edit,
                              stock::LineRecord& loaded);

// Marks the line 'Deleted' (administrators only). Refused (OnOrder) while a unit or order line of
// it is on a sales order; Gone when no line of that key and code is there.
Result<LineChange> removeLine(Database& db, const Session& user, qint64 id, qint64 batchCode);
// "This stock line has units on a sales order and cannot be removed."
QString onOrderMessage();

// Stores the label template a line prints with.
Status storeLineTemplate(Database& db, const Session& user, Right road, qint64 batchCode, const QString& templateName);

}  // namespace goodsin
