#pragma once

#include "core/db/Database.h"
#include "core/Money.h"
#include "core/Session.h"

#include <QLocale>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

// Rules of one stock line as the stock browser works on it: its row, the units it lists, the
// line edits and removal of the unit list, and the unit read for the unit card.
namespace stock {

// The recount of a line's stored counters from its units. The rules and windows that recount
// take it as an argument, so a test can hand in a stand-in; `recountLine` is the real one
// (counters::checkItemQty).
using RecountFn = std::function<Status(Database& db, qint64 batchCode)>;
Status recountLine(Database& db, qint64 batchCode);

// ---------------------------------------------------------------- the line

struct LineRecord {
    RowSet row;  // one row of stock_batch
    QVariant value(const QString& column) const { return row.value(0, column); }
    qint64 batchCode() const;
    qint64 available() const;
    qint64 allocated() const;
    qint64 faulty() const;
    bool multiItem() const;
    bool anyCounter() const { return available() > 0 || allocated() > 0 || faulty() > 0; }
};
Result<std::optional<LineRecord>> loadLine(Database& db, qint64 batchCode);
// The same row held until the caller's transaction ends: a second workstation saving the line
// waits here, then reads what the first one saved.
Result<std::optional<LineRecord>> holdLine(Database& db, qint64 batchCode);
// The bundle number of a bundle head; nullopt when the line is not there or has no bundle number.
Result<std::optional<qint64>> bundleNumber(Database& db, qint64 batchCode);

// SQL conditions on a row of stock_batch, one reading of its columns for the lists, the counters
// and every look-up. The Multi_Item flag is read as the windows read it: blanks, tabs and line
// breaks at its ends aside, in any case ('TRUE ', ' True' and 'true' are all set).
// - lineMultiItem: a multi-item line (a direct line is one).
// - lineCountedByQuantity: a multi-item line or a bundle head, whose counters move by quantities.
// - lineCountedByUnits: any other line, whose counters the recount counts from its units.
// - lineShown: a line the stock lists and the stock list export show, every line but a removed
//   one (Status 'Deleted'). A line whose Status is Null is shown, counted and takes units like any
//   other.
// - lineOfUnits: a line counted by units that the lists show, the only kind a unit is put on, so
//   that the lists show every unit in stock and the recount counts it. Every look-up that finds the
//   line a unit goes onto tests it: book-in's Finish and Multiple Add, the add-unit window's Add
//   and Multi Add, and a unit put back into stock (movements::returnItem).
QString lineMultiItem();
QString lineCountedByQuantity();
QString lineCountedByUnits();
QString lineShown(const QString& table = {});  // the columns of `table` (an alias) when named
QString lineOfUnits();

// A line's manufacturer, model name or specification as it is written and looked up: the text
// as every key is (text::trimKey), without the white space of every kind and the characters that
// show as nothing at either end, so that a maker typed with a zero-width space after it finds the
// line of the maker without. Book-in's Finish and Multiple Add write and look up a line by it, and
// the stock browser's filters list and search by it.
QString lineKeyText(const QString& typed);
// A unit's or a line's serial number as it is written and looked up, by the same rule: a serial
// typed or scanned with such a character beside it is the serial without it, and is refused where
// that serial is booked in already.
QString serialNoText(const QString& typed);

// ---------------------------------------------------------------- a save over another's

// A column a window saves, and how its stored value is compared with the one the window loaded:
// texts exactly, amounts and whole numbers by value, flags as yes or no ('True' is 'TRUE', Null is
// no). A Null text, amount or number equals only Null.
struct SavedColumn {
    enum class Kind { Text, Amount, Whole, Flag };
    const char* name;
    Kind kind;
};
// Whether `now` still holds in every one of `columns` what `loaded` read. A window's save goes
// ahead only then: otherwise it would put the values it showed back over what was saved since,
// on another workstation or in another window.
bool holdsAsLoaded(const LineRecord& loaded, const LineRecord& now, const QVector<SavedColumn>& columns);
// What a stock-line window tells the user when its save was refused for that.
QString lineChangedElsewhereMessage();

// ---------------------------------------------------------------- its units

// The units the stock window's opener lists for a line with any counter above 0: Sales users the
// units in stock that are not faulty, Booking In users every unit; anybody else, like the unit
// list's own refresh, the units in stock (unallocated ones only for a user who is no administrator).
Result<RowSet> openerUnits(Database& db, const Session& user, qint64 batchCode);
// The released units of a line whose counters are all 0 (administrators all, others the
// unallocated ones that are not faulty).
Result<RowSet> releasedUnits(Database& db, const Session& user, qint64 batchCode);
// The unit list's refresh: units in stock (others than administrators and Booking In users see
// only unallocated ones).
Result<RowSet> unitsInStock(Database& db, const Session& user, qint64 batchCode);

// The counters of the units a list shows, counted from its rows (the unit lists' columns): a row
// whose Allocated reads exactly "TRUE" is allocated; else one whose Condition reads exactly
// "FAULTY", blanks around it aside, is faulty; every other row is available. These are the word
// tests of the list's own faulty painting, not the line counters' (which ignore letter case).
struct ListedCounts {
    qint64 available = 0;
    qint64 allocated = 0;
    qint64 faulty = 0;
};
ListedCounts countListedUnits(const RowSet& units);

// A unit's spec text and engineer's report, shown when the user clicks its row.
struct UnitDetail {
    QString specification;
    QString faultReport;
};
Result<std::optional<UnitDetail>> unitDetail(Database& db, const QString& barcode, bool released);

// ---------------------------------------------------------------- the unit list's actions

enum class PriceProblem { None, CostEmpty, CostNotNumber, SalesEmpty, SalesNotNumber };
// A price is a number when Money::parse reads it in the user's locale (an amount in range).
PriceProblem checkPrices(const QString& cost, const QString& sales);
// The reason shown for a price problem ("Cost Price is empty!", ...).
QString priceProblemText(PriceProblem p);

struct LineEdit {
    // The names and model details are stored as every road that finds a line reads them
    // (lineKeyText); model details equal to those stored are left exactly as they are.
    QString manufacturer;
    QString modelName;
    QString specification;
    QString partNumber;     // stored trimmed
    bool reorder = false;
    qint64 reorderLevel = 0;  // stored only with `reorder`, else 0
    Money costPrice;
    Money salesPrice;
};

enum class EditOutcome { Done, NotAdmin, LineMissing, UnitsOnOrders, LineHasUnits, Changed };

// Saves the line's names, spec text, part number, reorder setting and prices; with
// `allUnits` also every unit row of the line in stock (a unit on a sales order keeps the price
// it is charged, and one its order's invoice lists the price it is billed). One unit of work; administrators only. `loaded` is the line as the window
// showed it: Changed (nothing written) when a column this save writes no longer holds what it
// read, because the line was saved elsewhere since; the counters, which sales move, are no
// reason. Done makes `loaded` the line as this save left it, so the window's next save goes on
// from there.
Result<EditOutcome> updateLine(Database& db, const Session& user, qint64 batchCode, const LineEdit& edit,
                               bool allUnits, LineRecord& loaded);
// Deletes every unit of the line and recounts it with `recount`, in one unit of work; refused
// while a unit of the line is on a sales order or being despatched. Administrators only.
Result<EditOutcome> removeAllUnits(Database& db, const Session& user, qint64 batchCode,
                                   const RecountFn& recount = recountLine);
// Marks the line 'Deleted' when no unit of it is left in stock_items (LineHasUnits when one was
// added meanwhile, LineMissing when the line has gone). Administrators only.
Result<EditOutcome> markLineDeleted(Database& db, const Session& user, qint64 batchCode);

// Whether the user may add units to a line.
bool mayAddStock(const Session& user);

// ---------------------------------------------------------------- the unit card's record

// One unit as the unit card shows it; Null columns stay invalid QVariants.
struct UnitRecord {
    bool released = false;
    RowSet row;  // one row of stock_items or released_items
    QVariant value(const QString& column) const { return row.value(0, column); }
};
Result<std::optional<UnitRecord>> loadUnit(Database& db, const QString& barcode, bool released);

struct PurchaseOrderInfo {
    QVariant deliveryDate;
    QVariant supplierNo;
};
// The purchase order a unit came from; nullopt for none (a Null or unknown number).
Result<std::optional<PurchaseOrderInfo>> loadPurchaseOrder(Database& db, const QVariant& poNo);

// ---------------------------------------------------------------- texts

// A date as the system writes it (with the time when it has one); "" for Null.
QString systemDateText(const QVariant& v);
// An amount as plain number text: 12.5, 150, -0.25; "" for Null.
QString plainAmountText(const QVariant& v);
// The same with the locale's decimal separator (12,5 in German), as a price box shows it and the
// price check reads it back.
QString plainAmountText(const QVariant& v, const QLocale& locale);

}  // namespace stock
