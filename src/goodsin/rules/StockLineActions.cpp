/*
 * Carries out what a user can do to a multi-item or direct stock line: save it, add to it, sell
 * from it, edit it, remove it and set its label template. The check functions touch no database;
 * they answer with the first rule a box breaks, and a companion function words that answer. The
 * functions that write do not call those checks themselves, so a caller runs them first. Each
 * writing function opens one transaction and reads the user's right in it before anything else.
 * Where stored values decide the outcome, the row is locked before they are tested. Expected
 * refusals mostly come back as an outcome value, failures as a DbError.
 */
#include "goodsin/rules/StockLineActions.h"

#include "core/Money.h"
#include "core/Quantity.h"
#include "core/TextHelpers.h"
#include "core/db/StoredRights.h"
#include "goodsin/rules/GoodsInQueries.h"
#include "sales/rules/SalesQueries.h"
#include "stock/rules/AddUnits.h"
#include "stock/rules/StockCounters.h"
#include "stock/rules/StockQueries.h"
#include "stock/rules/UnitActions.h"
#include "stock/rules/UnitQueries.h"

#include <algorithm>

namespace goodsin {

namespace {

// An empty text becomes SQL Null, so that optional columns hold no value instead of an empty
// string.
QVariant textOrNull(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }
QVariant upperOrNull(const QString& s) { return textOrNull(s.trimmed().toUpper()); }

// An empty box passes because a price is optional. The same parser reads the value later, so a
// text accepted here is also readable at the save.
bool isAmountOrEmpty(const QString& text) { return text.trimmed().isEmpty() || Money::parse(text).has_value(); }

// A price box: its amount, 0 when empty.
QVariant amountOrZero(const QString& text) { return Money::parse(text).value_or(Money()).toSql(); }

// A price box's amount, Null when the box is empty. Text that is no amount in the user's locale
// ("25,50" in English, "25.50" in German) is an error: read as nought it would sell for nothing.
Result<QVariant> priceOrNull(const QString& text, const QString& what)
{
    // Emptiness is tested before parsing, as Money::parse gives no amount for text it cannot read
    // and the two cases need different answers: Null for an empty box, an error for the other.
    if (text.trimmed().isEmpty())
        return QVariant();
    const MaybeMoney amount = Money::parse(text);
    if (!amount)
        return DbError::make(13, QStringLiteral("Type mismatch (%1 '%2')").arg(what, text));
    return amount->toSql();
}

// Reads an optional whole number: " 1042 " gives 1042, an empty or blank box gives Null, and "12a"
// gives error 13 with the text as typed. The value is 64 bits wide.
Result<QVariant> wholeNumberOrNull(const QString& text, const QString& what)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QVariant();
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    if (!ok)
        return DbError::make(13, QStringLiteral("Type mismatch (%1 '%2')").arg(what, text));
    return QVariant(n);
}

// An optional column: (1, value) writes the value, (0, Null) keeps what is stored.
void optionalColumn(QVariantList& p, bool write, const QVariant& value)
{
    // Adds two parameters on each call, the flag and then the value. The statement takes its
    // parameters by position, so a call added, dropped or moved shifts all that follow it. With
    // the flag at 0 the value is replaced by Null, whatever was passed.
    p << (write ? 1 : 0) << (write ? value : QVariant());
}

const QString kInvalidEntry = QStringLiteral("Invalid Entry");
const QString kEntryError = QStringLiteral("Entry Error");
const QString kLocationMessage =
    QStringLiteral("Location has not been provided.\r\nPlease make sure a location exists for this item.");

// A ticked reorder box's level, read as the unit list reads it: nullopt when the box is unticked
// or empty (the stored level is kept), else the reading.
std::optional<quantity::TypedWhole> typedLevel(bool reorder, const QString& level)
{
    // The emptiness test does not trim, so a box holding only spaces goes on to readWhole and is
    // judged there.
    if (!reorder || level.isEmpty())
        return std::nullopt;
    return quantity::readWhole(level);
}
bool levelIs(const std::optional<quantity::TypedWhole>& level, quantity::TypedWhole::Reading reading)
{
    // No level at all matches no reading, so an unticked or empty reorder box passes the checks
    // built on this.
    return level && level->reading == reading;
}
// The refusal of a level that is no whole number the column holds, in the words of its check.
std::optional<DbError> levelRefused(const std::optional<quantity::TypedWhole>& level)
{
    using Reading = quantity::TypedWhole::Reading;
    if (levelIs(level, Reading::TooLarge))
        return DbError::make(0, quantity::reorderLevelTooLargeMessage(), DbError::Kind::Refused);
    if (levelIs(level, Reading::NotWhole))
        return DbError::make(0, quantity::reorderLevelNotWholeMessage(), DbError::Kind::Refused);
    return std::nullopt;
}

// A count of the line `batchCode` (0 available, 1 allocated) raised by `quantity` must stay in
// what the column holds; the line is held from here on. A line that is not there passes: the
// change that follows says so.
Status countStaysInColumn(Database& db, qint64 batchCode, int column, qint64 quantity)
{
    // The select locks the line's row, so the count read here is still the stored one when the
    // caller raises it later in the same transaction. Calling this outside a transaction would
    // lose that.
    auto counts = db.select(q::LineCountsLock, {batchCode});
    if (!counts)
        return counts.error();
    if (counts->isEmpty())
        return okStatus();
    // The sum is made in 64 bits, so it cannot wrap round before it is compared with the column's
    // limit. The column index picks the count: 0 for available, 1 for allocated, in the order the
    // query selects them.
    const qint64 now = counts->rows[0][column].toLongLong();
    if (quantity::fits(now + quantity))
        return okStatus();
    return DbError::make(0,
                         QStringLiteral("Stock line %1 would count more than %2 %3: nothing has been changed.")
                             .arg(batchCode)
                             .arg(QLocale().toString(quantity::kMost))
                             .arg(column == 0 ? QStringLiteral("available") : QStringLiteral("allocated")),
                         DbError::Kind::Refused);
}

}  // namespace

// Surrounding spaces are allowed: " 3 " gives 3. "0", "-2", "1.5" and an empty text give nullopt,
// and so does a number too large for an int, because toInt then reports failure.
std::optional<int> stockQuantity(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < 1)
        return std::nullopt;
    return n;
}

QString zeroQuantityMessage() { return QStringLiteral("Quantity cannot be zero!"); }

QString quantityMessage(const QString& text)
{
    // Meant for a text stockQuantity has already refused. It tells only "too large" apart; an
    // empty box, letters or a negative number all get the zero message.
    return quantity::isBeyond(text) ? quantity::tooLargeMessage() : zeroQuantityMessage();
}

// ---------------------------------------------------------------- a new line

NewLineCheck checkNewLine(const NewLineEntry& e)
{
    // The order of the tests is the order in which the user is told of problems, since the first
    // failure returns. Both quantity answers hang on stockQuantity refusing the text; isBeyond
    // merely chooses between them.
    if (!stockQuantity(e.quantity))
        return quantity::isBeyond(e.quantity) ? NewLineCheck::QuantityTooLarge : NewLineCheck::Quantity;
    // A direct line needs neither a location nor a purchase order, hence the exemption here and in
    // the two purchase-order tests below.
    if (e.location.trimmed().isEmpty() && !e.direct)
        return NewLineCheck::Location;
    if (e.model.trimmed().isEmpty())
        return NewLineCheck::Model;
    if (e.manufacturer.trimmed().isEmpty())
        return NewLineCheck::Manufacturer;
    if (!isAmountOrEmpty(e.cost))
        return NewLineCheck::UnitPrice;
    if (!isAmountOrEmpty(e.sell))
        return NewLineCheck::SalesPrice;
    // Passes when either the stored line's label or the list's text is filled. A number typed in
    // the list without choosing an entry gets past this test and is stopped by PoNotChosen further
    // down.
    if (e.poLabel.isEmpty() && e.poNo.isEmpty() && !e.direct)
        return NewLineCheck::PoNumber;
    if (e.specification.trimmed().isEmpty())
        return NewLineCheck::Specification;
    if (!e.direct && !e.poChosen)
        return NewLineCheck::PoNotChosen;
    if (!e.categoryChosen)
        return NewLineCheck::CategoryNotChosen;
    // An unticked or empty reorder box gives no level and matches neither reading, so a new line
    // may be saved without one.
    const auto level = typedLevel(e.reorder, e.reorderLevel);
    if (levelIs(level, quantity::TypedWhole::Reading::NotWhole))
        return NewLineCheck::ReorderNotWhole;
    if (levelIs(level, quantity::TypedWhole::Reading::TooLarge))
        return NewLineCheck::ReorderTooLarge;
    return NewLineCheck::Ok;
}

LineMessage newLineMessage(NewLineCheck check)
{
    // The third value picks the icon: true for information, false for the exclamation mark. An
    // empty title stands for the application's own. There is no default label, so a compiler that
    // warns about unhandled enum values can point out a check added without a message.
    switch (check) {
    case NewLineCheck::Quantity: return {zeroQuantityMessage(), QString(), false};
    case NewLineCheck::QuantityTooLarge: return {quantity::tooLargeMessage(), kInvalidEntry, false};
    case NewLineCheck::ReorderNotWhole: return {quantity::reorderLevelNotWholeMessage(), kInvalidEntry, false};
    case NewLineCheck::ReorderTooLarge: return {quantity::reorderLevelTooLargeMessage(), kInvalidEntry, false};
    case NewLineCheck::Location: return {kLocationMessage, kInvalidEntry, false};
    case NewLineCheck::Model: return {QStringLiteral("Model has not been provided."), kInvalidEntry, false};
    case NewLineCheck::Manufacturer:
        return {QStringLiteral("Manufacturer has not been provided."), kInvalidEntry, false};
    case NewLineCheck::UnitPrice: return {QStringLiteral("Unit Price should be numeric"), kInvalidEntry, false};
    case NewLineCheck::SalesPrice: return {QStringLiteral("Sales Price should be numeric"), kInvalidEntry, false};
    case NewLineCheck::PoNumber: return {QStringLiteral("You have not selected a PO Number"), kInvalidEntry, false};
    case NewLineCheck::Specification:
        return {QStringLiteral("Specification has not been provided."), kInvalidEntry, false};
    case NewLineCheck::PoNotChosen: return {QStringLiteral("Po No has not been selected"), kEntryError, true};
    case NewLineCheck::CategoryNotChosen:
        return {QStringLiteral("Category has not been selected"), kEntryError, true};
    case NewLineCheck::Ok: break;
    }
    return {};
}

LineMessage saveQuantityMessage() { return {QStringLiteral("Cannot add zero quantity"), kEntryError, true}; }

// Answers the new line's key, or an empty optional when the user may not book stock in; an error
// means the save failed. Callers must tell the empty optional from an error, as both leave them
// without a key.
Result<std::optional<qint64>> saveNewLine(Database& db, const Session& user, Right road, const NewLineEntry& e)
{
    // The quantity is parsed again because the insert does not carry it: it is added to the
    // available count as a separate step after the line exists.
    const std::optional<int> quantity = stockQuantity(e.quantity);
    if (!quantity)
        return DbError::make(13, QStringLiteral("Type mismatch (quantity '%1')").arg(e.quantity));
    // A direct line is given an empty text here, so its purchase order is stored as Null even when
    // the list shows one.
    auto po = wholeNumberOrNull(e.direct ? QString() : e.poNo, QStringLiteral("PO number"));
    if (!po)
        return po.error();
    const auto level = typedLevel(e.reorder, e.reorderLevel);
    if (auto refused = levelRefused(level))
        return *refused;
    // Ticked alone is not enough: a ticked box with an empty level is stored as FALSE with level
    // 0, while ticked with "5" is stored as TRUE with 5.
    const bool reorder = level.has_value();
    // Without a stock code of its own the line takes the text of the batch code box. If both are
    // empty, textOrNull below stores Null.
    const QString stockCode = e.stockCode.isEmpty() ? e.batchCode : e.stockCode;
    return inTransaction(db, [&]() -> Result<std::optional<qint64>> {
        auto may = stock::mayChangeUnitsNow(db, user, road);
        if (!may)
            return may.error();
        // The right is read before the first write, so this exit leaves nothing to undo.
        if (!*may)
            return std::optional<qint64>();
        // The values stand in the order of the statement's placeholders. Model, manufacturer,
        // category, location, serial number, sub-category and part number are put in capitals;
        // specification, supplier, condition and stock code keep their case.
        auto id = db.insert(q::SaveMultiLine,
                            {stock::lineKeyText(e.model).toUpper(), stock::lineKeyText(e.manufacturer).toUpper(),
                             stock::lineKeyText(e.specification),
                             e.category.trimmed().toUpper(), textOrNull(e.supplier.trimmed()), *po,
                             e.location.trimmed().toUpper(), upperOrNull(e.subCategory), upperOrNull(e.partNumber),
                             textOrNull(stock::serialNoText(e.serialNo).toUpper()), amountOrZero(e.sell), amountOrZero(e.cost), textOrNull(stockCode),
                             reorder ? QStringLiteral("TRUE") : QStringLiteral("FALSE"),
                             reorder ? QVariant(level->value) : QVariant(0),
                             textOrNull(e.condition.trimmed()),
                             e.direct ? QStringLiteral("TRUE") : QStringLiteral("FALSE")});
        if (!id)
            return id.error();
        // Needs the key the insert has just answered, so it cannot be folded into the insert.
        // Being in the same transaction, the line and its count are saved together or not at all.
        if (auto n = db.exec(q::LineComplete, {*id}); !n)
            return n.error();
        if (auto n = counters::addAvailable(db, *id, *quantity); !n)
            return n.error();
        db.notices().stockLineChanged(*id);
        return std::optional<qint64>(*id);
    });
}

// ---------------------------------------------------------------- stock and orders

Result<LineChange> addToStock(Database& db, const Session& user, Right road, qint64 batchCode, int quantity)
{
    // Guards callers that did not get the number from stockQuantity; a negative quantity would
    // lower the count.
    if (quantity < 1)
        return DbError::make(13, QStringLiteral("Type mismatch (quantity %1)").arg(quantity));
    return inTransaction(db, [&]() -> Result<LineChange> {
        auto may = stock::mayChangeUnitsNow(db, user, road);
        if (!may)
            return may.error();
        if (!*may)
            return LineChange::NotPermitted;
        // Comes before the change because it both locks the row and refuses a total the column
        // cannot hold. It lets a line that is not there through, and the change below then answers
        // for it.
        if (auto s = countStaysInColumn(db, batchCode, 0, quantity); !s)
            return s.error();
        auto n = counters::addAvailable(db, batchCode, quantity);
        if (!n)
            return n.error();
        // Any answer but Done is reported as NotMultiItem.
        if (*n != counters::Change::Done)
            return LineChange::NotMultiItem;
        db.notices().stockLineChanged(batchCode);
        return LineChange::Done;
    });
}

QString notMultiItemMessage() { return QStringLiteral("Stock can only be added to a multi-item line."); }

// The line's own text wins. Without it, category "CABLE", manufacturer "NORTH" and model "X1" give
// "CABLE: NORTH X1". The parts are joined as they are, so an empty one leaves its separator
// behind.
QString orderLineSpecification(const OrderLineEntry& e)
{
    if (!e.specification.isEmpty())
        return e.specification;
    return e.category + QStringLiteral(": ") + e.manufacturer + QLatin1Char(' ') + e.model;
}

QString notEnoughMessage() { return QStringLiteral("Not enough available stock"); }

QString unitsOneByOneMessage()
{
    return QStringLiteral("The units of this stock line are sold one by one.\r\n"
                          "Add them to the order from the line's list of units.");
}

Result<OrderLineResult> addLineToOrder(Database& db, const Session& user, Right road, qint64 batchCode,
                                       const OrderLineEntry& e, int quantity, qint64 salesOrderNo, const QDateTime& now)
{
    // Shared with the transaction body by reference. Its outcome starts as Done, so each early
    // exit that is not an error has to set another outcome before returning.
    OrderLineResult result;
    if (quantity < 1)
        return DbError::make(13, QStringLiteral("Type mismatch (quantity %1)").arg(quantity));
    // The number and both prices are read before the transaction opens, so a text that cannot be
    // read is refused without any row being locked.
    auto po = wholeNumberOrNull(e.poNo, QStringLiteral("PO number"));
    if (!po)
        return po.error();
    auto sell = priceOrNull(e.sell, QStringLiteral("sales price"));
    if (!sell)
        return sell.error();
    auto cost = priceOrNull(e.cost, QStringLiteral("cost price"));
    if (!cost)
        return cost.error();
    return inTransaction(db, [&]() -> Result<OrderLineResult> {
        // LineChange has a NotPermitted value, but here a missing right comes back as an error
        // that carries its own message.
        if (auto may = storedrights::requireRight(db, user, road, QStringLiteral("add stock to an order")); !may)
            return may.error();
        // The order's row before the line's, as every allocation takes them.
        auto order = orders::holdOrder(db, user, salesOrderNo, true);
        if (!order)
            return order.error();
        // A missing order is an outcome the caller words itself. Any other state but Held is
        // returned as a refusal with its message.
        if (*order == orders::Hold::Missing) {
            result.outcome = LineChange::NoOrder;
            return result;
        }
        if (*order != orders::Hold::Held)
            return orders::holdRefusal(*order);
        // Reads whether the line is direct as it is stored, not as the window shows it, and locks
        // the row until the transaction ends.
        auto line = db.select(sq::LineDirectLock, {batchCode});
        if (!line)
            return line.error();
        if (line->isEmpty()) {
            result.outcome = LineChange::Gone;
            return result;
        }
        const bool direct = text::isTrue(line->rows[0][0]);
        // Column 1 is the allocated count, which this sale raises for direct and other lines
        // alike.
        if (auto s = countStaysInColumn(db, batchCode, 1, quantity); !s)
            return s.error();
        // Allocates before the order line is inserted, so that a shortage or a line with tracked
        // units leaves with no order line written.
        auto taken = counters::allocate(db, batchCode, quantity);
        if (!taken)
            return taken.error();
        if (*taken != counters::Change::Done) {
            result.outcome = *taken == counters::Change::TrackedUnits ? LineChange::NotMultiItem : LineChange::NotEnough;
            return result;
        }
        // A direct line shows DIRECT in place of its supplier. Otherwise the first eight
        // characters are kept: "NORTHERN SUPPLY" becomes "NORTHERN". An empty supplier is stored
        // as Null.
        const QString supplier = direct ? QStringLiteral("DIRECT") : e.supplier.left(8);
        // The order line records both the sales order and the batch code, which ties it to the
        // line it was taken from. An empty price box arrives here as Null, not as 0.
        auto id = db.insert(q::OrderLineInsert,
                            {e.category, stock::lineKeyText(e.manufacturer).toUpper(),
                             stock::lineKeyText(e.model).toUpper(), stock::serialNoText(e.serialNo).toUpper(),
                             orderLineSpecification(e), e.location, user.currentUser, *po, textOrNull(supplier),
                             *sell, *cost, salesOrderNo, batchCode, QVariant(now),
                             quantity, direct ? QStringLiteral("TRUE") : QStringLiteral("FALSE")});
        if (!id)
            return id.error();
        result.unitId = *id;
        // The barcode is made for the key the insert answered, so it has to come after it.
        auto given = stock::giveNewUnitBarcode(db, *id, batchCode, QString(), stock::RecordMade::No);
        if (!given)
            return given.error();
        // The count and the order line are already written at this point, so this must be an error
        // and not an outcome: a normal answer would let both stand without a barcode of their own.
        if (given->holder)
            return DbError::make(0, stock::barcodeHeldMessage(given->barcode, *given->holder),
                                 DbError::Kind::Refused);
        result.barcode = given->barcode;
        db.notices().stockLineChanged(batchCode);
        db.notices().documentChanged(ChangeNotices::Document::SalesOrder, salesOrderNo);
        return result;
    });
}

// ---------------------------------------------------------------- update and removal

LineEditCheck checkLineEdit(const LineEdit& e)
{
    if (e.specification.isEmpty())
        return LineEditCheck::Specification;
    if (e.location.isEmpty())
        return LineEditCheck::Location;
    if (!isAmountOrEmpty(e.cost))
        return LineEditCheck::UnitPrice;
    if (!isAmountOrEmpty(e.sell))
        return LineEditCheck::SalesPrice;
    const auto level = typedLevel(e.reorder, e.reorderLevel);
    if (levelIs(level, quantity::TypedWhole::Reading::NotWhole))
        return LineEditCheck::ReorderNotWhole;
    if (levelIs(level, quantity::TypedWhole::Reading::TooLarge))
        return LineEditCheck::ReorderTooLarge;
    return LineEditCheck::Ok;
}

LineMessage lineEditMessage(LineEditCheck check)
{
    switch (check) {
    case LineEditCheck::Specification: return {QStringLiteral("Specification must not be empty."), QString(), false};
    case LineEditCheck::Location: return {kLocationMessage, kInvalidEntry, false};
    case LineEditCheck::UnitPrice:
        return {QStringLiteral("Unit Price should be numeric in currency format"), kInvalidEntry, false};
    case LineEditCheck::SalesPrice:
        return {QStringLiteral("Sales Price should be numeric in currency format"), kInvalidEntry, false};
    case LineEditCheck::ReorderNotWhole: return {quantity::reorderLevelNotWholeMessage(), kInvalidEntry, false};
    case LineEditCheck::ReorderTooLarge: return {quantity::reorderLevelTooLargeMessage(), kInvalidEntry, false};
    case LineEditCheck::Ok: break;
    }
    return {};
}

// Builds the parameter list and the list of guarded columns side by side before the transaction,
// then compares and writes under the line's lock. `loaded` is both input and output: the state the
// edit was based on, and after Done the state to base the next one on.
Result<LineChange> updateLine(Database& db, const Session& user, Right road, qint64 batchCode, const LineEdit& e,
                              stock::LineRecord& loaded)
{
    using Kind = stock::SavedColumn::Kind;
    const auto level = typedLevel(e.reorder, e.reorderLevel);
    if (auto refused = levelRefused(level))
        return *refused;
    // A box the user left alone keeps what is stored now, written meanwhile or not.
    auto typedIn = [&](const char* column) { return !e.changed || e.changed->contains(QLatin1String(column)); };
    QVariantList p;
    // The columns this edit writes, each guarded against a save made elsewhere since the line was shown.
    QVector<stock::SavedColumn> saved;
    // Keeps the two lists in step: a column is guarded exactly when it is written. A changed
    // location adds (1, text) and a guard on Location; one left alone adds (0, Null) and no guard,
    // so a change to it elsewhere does not block this save.
    auto column = [&](bool write, const QVariant& value, stock::SavedColumn c) {
        optionalColumn(p, write, value);
        if (write)
            saved << c;
    };
    auto typed = [&](const QVariant& value, stock::SavedColumn c) { column(typedIn(c.name), value, c); };
    // An optional box left empty keeps what is stored too.
    auto optional = [&](const QString& box, const QVariant& value, stock::SavedColumn c) {
        // Emptiness is judged on the box, not on the value, because a value made from an empty box
        // may look real: amountOrZero gives 0 for it, and writing that would wipe a stored price.
        column(typedIn(c.name) && !box.trimmed().isEmpty(), value, c);
    };
    // From here to the batch code the calls follow the statement's parameter order. Specification,
    // location, manufacturer, model and category use `typed`, so an emptied box among them is
    // written as empty.
    typed(stock::lineKeyText(e.specification), {"Model_Specification", Kind::Text});
    typed(e.location.trimmed(), {"Location", Kind::Text});
    typed(stock::lineKeyText(e.manufacturer), {"Manufacturer", Kind::Text});
    typed(stock::lineKeyText(e.model), {"Model_Name", Kind::Text});
    typed(e.category.trimmed(), {"Category", Kind::Text});
    optional(e.cost, amountOrZero(e.cost), {"Cost_Price", Kind::Amount});
    optional(e.sell, amountOrZero(e.sell), {"Sales_Price", Kind::Amount});
    // The tick and the level are written together when either was changed. If only the level goes
    // from "5" to "8" on a ticked box, the parameters are 1 for the tick and (1, 8) for the level,
    // and both columns are guarded.
    const bool reorder =
        e.reorder && !e.reorderLevel.isEmpty() && (typedIn("Reorder") || typedIn("Reorder_Level"));
    // A lone flag with no value after it, unlike the pairs around it. Unticking the box gives 0
    // here and so leaves the stored setting alone.
    p << (reorder ? 1 : 0);
    if (reorder)
        saved << stock::SavedColumn{"Reorder", Kind::Flag};
    // The fallback 0 merely avoids reading an absent level. Whenever `reorder` is true a level
    // exists, as both rest on the same tick and non-empty text.
    column(reorder, level ? level->value : 0, {"Reorder_Level", Kind::Whole});
    optional(stock::serialNoText(e.serialNo), stock::serialNoText(e.serialNo), {"Serial_No", Kind::Text});
    optional(e.subCategory, e.subCategory.trimmed(), {"Sub_Category", Kind::Text});
    optional(e.stockCode, e.stockCode.trimmed(), {"Stock_Code", Kind::Text});
    optional(e.partNumber, e.partNumber.trimmed(), {"Part_Number", Kind::Text});
    optional(e.templateName, e.templateName, {"Template", Kind::Text});
    optional(e.condition, e.condition.trimmed(), {"Condition", Kind::Text});
    p << batchCode;
    // Kept outside the transaction body so that `loaded` can be replaced after the transaction has
    // ended, not while it may still fail.
    std::optional<stock::LineRecord> after;
    auto r = inTransaction(db, [&]() -> Result<LineChange> {
        auto may = stock::mayChangeUnitsNow(db, user, road);
        if (!may)
            return may.error();
        if (!*may)
            return LineChange::NotPermitted;
        auto held = stock::holdLine(db, batchCode);
        if (!held)
            return held.error();
        if (!*held)
            return LineChange::Gone;
        // Compares under the lock and before the update. Done earlier, another save could slip in
        // between the comparison and the write and be overwritten unnoticed.
        if (!stock::holdsAsLoaded(loaded, **held, saved))
            return LineChange::Changed;
        auto n = db.exec(q::LineUpdate, p);
        if (!n)
            return n.error();
        if (*n == 0)
            return LineChange::Gone;
        // Reads the line again after the update, because the stored row can differ from `loaded`
        // in columns this edit left alone.
        auto now = stock::holdLine(db, batchCode);
        if (!now)
            return now.error();
        after = std::move(*now);
        db.notices().stockLineChanged(batchCode);
        return LineChange::Done;
    });
    // Only a finished save moves the baseline. After an error or a refusal `loaded` stays as
    // shown, so a second attempt is still compared with what the user saw.
    if (r && *r == LineChange::Done && after)
        loaded = std::move(*after);
    return r;
}

Result<LineChange> removeLine(Database& db, const Session& user, qint64 id, qint64 batchCode)
{
    // The line's lock first: a unit being put on an order meanwhile is either on it before the
    // check or waits until the line is removed.
    return inTransaction(db, [&]() -> Result<LineChange> {
        // Asks for the administrator mark and takes no `road`, so the right to book stock in does
        // not allow a removal.
        auto admin = storedrights::isAdministrator(db, user);
        if (!admin)
            return admin.error();
        if (!*admin)
            return LineChange::NotPermitted;
        // Only the lock matters here; the rows are not looked at. A line that is not there is
        // found out by the update's row count below.
        if (auto l = db.select(q::StockLineLock, {batchCode}); !l)
            return l.error();
        auto onOrder = db.select(q::LineUnitsOnOrder, {batchCode});
        if (!onOrder)
            return onOrder.error();
        if (!onOrder->isEmpty())
            return LineChange::OnOrder;
        // Both the key and the batch code are passed to pick the line; a pair that matches no row
        // changes nothing and is answered Gone.
        auto n = db.exec(q::LineMarkDeleted, {id, batchCode});
        if (!n)
            return n.error();
        if (*n == 0)
            return LineChange::Gone;
        db.notices().stockLineChanged(batchCode);
        return LineChange::Done;
    });
}

QString onOrderMessage()
{
    return QStringLiteral("This stock line has units on a sales order and cannot be removed.");
}

// Writes the name as given, even an empty one. This differs from updateLine, where an empty
// template box keeps the stored name.
Status storeLineTemplate(Database& db, const Session& user, Right road, qint64 batchCode, const QString& templateName)
{
    return inTransaction(db, [&]() -> Status {
        if (auto may = storedrights::requireRight(db, user, road, QStringLiteral("change a stock line")); !may)
            return may;
        if (auto n = db.exec(q::LineTemplate, {templateName, batchCode}); !n)
            return n.error();
        return okStatus();
    });
}

}  // namespace goodsin
