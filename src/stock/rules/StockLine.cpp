/*
 * Holds the rules for one stock line: SQL conditions that sort lines into kinds, reads of the line
 * and its units, the administrator edits, and the texts shown for dates and amounts. Lookups pass
 * a database failure on as an error and give nullopt when no row is found. The edits work inside a
 * transaction: they check the right, hold the rows they depend on, test whether the change may go
 * ahead, write, and then report the line as changed. Where an edit touches all units, these are
 * held before the line's row, and that order has to stay the same throughout. A rule that stops an
 * edit comes back as an EditOutcome; only a reorder level that is too large comes back as an error
 * of kind Refused.
 */
#include "stock/rules/StockLine.h"

#include "stock/rules/StockCounters.h"
#include "core/Quantity.h"
#include "core/TextHelpers.h"
#include "core/db/DataQueries.h"
#include "core/db/StoredRights.h"
#include "stock/rules/LockOrder.h"
#include "stock/rules/StockQueries.h"

#include <QDateTime>
#include <QLocale>

namespace stock {

namespace {

// Cuts a result to its first row, keeping the column names so that values can still be read by
// name. An empty result becomes nullopt, which lets callers tell "no such row" from a failed
// select.
Result<std::optional<RowSet>> oneRow(Result<RowSet> r)
{
    if (!r)
        return r.error();
    if (r->isEmpty())
        return std::optional<RowSet>();
    RowSet one;
    one.columns = r->columns;
    one.rows.append(r->rows.first());
    return std::optional<RowSet>(std::move(one));
}

}  // namespace

Status recountLine(Database& db, qint64 batchCode) { return counters::checkItemQty(db, batchCode); }

// The flag is read as the windows read it (text::isTrue): white space at its ends aside, in any
// case. The column's collation does not help here, since a function's result has none on SQLite.
QString lineMultiItem()
{
    // COALESCE turns a Null flag into '', so the comparison is false rather than Null.
    // lineCountedByUnits negates this condition, and NOT Null is still Null, so without it a line
    // with a Null flag would be in neither group. The C++ escapes put a real tab, carriage return
    // and line feed into the SQL's trim set.
    return QStringLiteral("COALESCE(UPPER(TRIM(Multi_Item, ' \t\r\n')), '') = 'TRUE'");
}

QString lineCountedByQuantity()
{
    // The outer parentheses are needed: callers put NOT in front and AND behind, which would
    // otherwise bind to only one side of the OR. A Null Bundle_No counts as 0, so as no bundle.
    return QStringLiteral("(") + lineMultiItem() + QStringLiteral(" OR COALESCE(Bundle_No, 0) <> 0)");
}

QString lineCountedByUnits() { return QStringLiteral("NOT ") + lineCountedByQuantity(); }

QString lineShown(const QString& table)
{
    const QString status = table.isEmpty() ? QStringLiteral("Status") : table + QStringLiteral(".Status");
    // Null <> 'Deleted' is Null in SQL, which a WHERE drops, hence the separate IS NULL test. One
    // arg() call fills both places of %1.
    return QStringLiteral("(%1 IS NULL OR %1 <> 'Deleted')").arg(status);
}

QString lineOfUnits() { return lineCountedByUnits() + QStringLiteral(" AND ") + lineShown(); }

QString lineKeyText(const QString& typed) { return text::trimKey(typed); }

QString serialNoText(const QString& typed) { return text::trimKey(typed); }

// ---------------------------------------------------------------- the line

qint64 LineRecord::batchCode() const { return text::num(value(QStringLiteral("Batch_Code"))); }
qint64 LineRecord::available() const { return text::num(value(QStringLiteral("Quantity_available"))); }
qint64 LineRecord::allocated() const { return text::num(value(QStringLiteral("Allocated"))); }
qint64 LineRecord::faulty() const { return text::num(value(QStringLiteral("Faulty"))); }
// The C++ counterpart of the SQL in lineMultiItem; the two have to read the flag alike, or a
// window and a list would treat the same line differently.
bool LineRecord::multiItem() const { return text::isTrue(value(QStringLiteral("Multi_Item"))); }

Result<std::optional<LineRecord>> loadLine(Database& db, qint64 batchCode)
{
    auto r = oneRow(db.select(q::StockLineRow, {batchCode}));
    if (!r)
        return r.error();
    if (!*r)
        return std::optional<LineRecord>();
    return std::optional<LineRecord>(LineRecord{std::move(**r)});
}

Result<std::optional<LineRecord>> holdLine(Database& db, qint64 batchCode)
{
    auto r = oneRow(db.select(q::StockLineHeld, {batchCode}));
    if (!r)
        return r.error();
    if (!*r)
        return std::optional<LineRecord>();
    return std::optional<LineRecord>(LineRecord{std::move(**r)});
}

Result<std::optional<qint64>> bundleNumber(Database& db, qint64 batchCode)
{
    auto r = db.select(q::StockLineBundleNo, {batchCode});
    if (!r)
        return r.error();
    // A missing line and a Null bundle number give the same answer, so a caller can't tell them
    // apart here.
    if (r->isEmpty() || r->rows[0][0].isNull())
        return std::optional<qint64>();
    return std::optional<qint64>(text::num(r->rows[0][0]));
}

// ---------------------------------------------------------------- a save over another's

bool holdsAsLoaded(const LineRecord& loaded, const LineRecord& now, const QVector<SavedColumn>& columns)
{
    using Kind = SavedColumn::Kind;
    for (const SavedColumn& c : columns) {
        const QVariant was = loaded.value(QLatin1String(c.name));
        const QVariant is = now.value(QLatin1String(c.name));
        // Flags are compared before the Null test because a Null flag means no: Null against
        // 'FALSE' is no change.
        if (c.kind == Kind::Flag) {
            if (text::isTrue(was) != text::isTrue(is))
                return false;
            continue;
        }
        // Past this test both values are Null or neither is. A level that went from Null to 0 is
        // therefore a change, whatever number a Null would convert to.
        if (was.isNull() != is.isNull())
            return false;
        switch (c.kind) {
        case Kind::Text:
            if (text::str(was) != text::str(is))
                return false;
            break;
        case Kind::Amount:
            if (Money::fromVariant(was) != Money::fromVariant(is))
                return false;
            break;
        case Kind::Whole:
            if (text::num(was) != text::num(is))
                return false;
            break;
        // Flags never get this far, as the loop has already moved on; the case only completes the
        // switch.
        case Kind::Flag: break;
        }
    }
    return true;
}

QString lineChangedElsewhereMessage()
{
    return text::changedElsewhereMessage(QStringLiteral("This stock line"));
}

// ---------------------------------------------------------------- its units

Result<RowSet> openerUnits(Database& db, const Session& user, qint64 batchCode)
{
    // The order decides for users with several rights: Sales is tested first, so someone with both
    // Sales and Booking In gets the sales list. The administrator flag matters only in the
    // fallback, through unitsInStock.
    if (user.salesRight)
        return db.select(q::UnitListSales, {batchCode});
    if (user.bookingInRight)
        return db.select(q::UnitListAll, {batchCode});
    return unitsInStock(db, user, batchCode);
}

Result<RowSet> releasedUnits(Database& db, const Session& user, qint64 batchCode)
{
    return db.select(user.adminUser ? q::ReleasedListAdmin : q::ReleasedListOthers, {batchCode});
}

Result<RowSet> unitsInStock(Database& db, const Session& user, qint64 batchCode)
{
    const bool all = user.adminUser || user.bookingInRight;
    return db.select(all ? q::UnitListInStock : q::UnitListInStockUnallocated, {batchCode});
}

ListedCounts countListedUnits(const RowSet& units)
{
    const int allocatedColumn = units.column(QStringLiteral("Allocated"));
    const int conditionColumn = units.column(QStringLiteral("Condition"));
    ListedCounts c;
    // Each row is counted once, with allocation tested first, so the three counts add up to the
    // number of rows. For example, TRUE with FAULTY counts as allocated, "True" with " FAULTY " as
    // faulty because the case differs, and a row with neither word as available.
    for (const QVector<QVariant>& row : units.rows) {
        if (text::str(row.value(allocatedColumn)) == QLatin1String("TRUE"))
            ++c.allocated;
        else if (text::str(row.value(conditionColumn)).trimmed() == QLatin1String("FAULTY"))
            ++c.faulty;
        else
            ++c.available;
    }
    return c;
}

Result<std::optional<UnitDetail>> unitDetail(Database& db, const QString& barcode, bool released)
{
    auto r = db.select(released ? q::ReleasedUnitDetailByBarcode : q::UnitDetailByBarcode, {barcode});
    if (!r)
        return r.error();
    if (r->isEmpty())
        return std::optional<UnitDetail>();
    // Read by position: both statements must select the specification first and the fault report
    // second.
    return std::optional<UnitDetail>(
        UnitDetail{text::str(r->rows[0][0]).trimmed(), text::str(r->rows[0][1]).trimmed()});
}

// ---------------------------------------------------------------- the unit list's actions

PriceProblem checkPrices(const QString& cost, const QString& sales)
{
    // Stops at the first problem, cost before sales. Empty is tested before parsing so that it
    // gets its own message; a text of blanks is not empty and is left to Money::parse.
    if (cost.isEmpty())
        return PriceProblem::CostEmpty;
    if (!Money::parse(cost))
        return PriceProblem::CostNotNumber;
    if (sales.isEmpty())
        return PriceProblem::SalesEmpty;
    if (!Money::parse(sales))
        return PriceProblem::SalesNotNumber;
    return PriceProblem::None;
}

QString priceProblemText(PriceProblem p)
{
    switch (p) {
    case PriceProblem::CostEmpty: return QStringLiteral("Cost Price is empty!");
    case PriceProblem::CostNotNumber: return QStringLiteral("Cost Price is not a number!");
    case PriceProblem::SalesEmpty: return QStringLiteral("Sales Price is empty!");
    case PriceProblem::SalesNotNumber: return QStringLiteral("Sales Price is not a number!");
    case PriceProblem::None: break;
    }
    return {};
}

Result<EditOutcome> updateLine(Database& db, const Session& user, qint64 batchCode, const LineEdit& e, bool allUnits,
                               LineRecord& loaded)
{
    using Kind = SavedColumn::Kind;
    // Has to name the same columns that StockLineUpdate writes below. One left out could be
    // overwritten without notice; a counter added here would refuse the save after each sale.
    static const QVector<SavedColumn> kSaved{
        {"Manufacturer", Kind::Text}, {"Model_Name", Kind::Text}, {"Model_Specification", Kind::Text},
        {"Reorder", Kind::Flag},      {"Reorder_Level", Kind::Whole}, {"Part_Number", Kind::Text},
        {"Cost_Price", Kind::Amount}, {"Sales_Price", Kind::Amount}};
    // The level is a count: past what its column holds it is refused, on either engine alike.
    if (e.reorder && !quantity::fits(e.reorderLevel))
        return DbError::make(0, quantity::reorderLevelTooLargeMessage(), DbError::Kind::Refused);
    // Made again from its start when a unit was booked into the line while its units were taken.
    std::optional<LineRecord> saved;
    auto outcome = inTransactionWithRetries(db, [&]() -> Result<EditOutcome> {
        // The right is asked for through the database in each attempt, instead of trusting the
        // flag held in the session.
        auto admin = storedrights::isAdministrator(db, user);
        if (!admin)
            return admin.error();
        if (!*admin)
            return EditOutcome::NotAdmin;
        // The block may run several times, so a row kept by an earlier attempt is dropped first.
        saved.reset();
        // Every unit is written too: they are taken before the line, as any work over several units
        // takes them, so a unit card's Update or a Delete Item holding one of them finishes first.
        if (allUnits)
            if (auto s = movements::holdUnitsOfLine(db, batchCode); !s)
                return s.error();
        // The row is held before it is compared, so no other save can come between the comparison
        // and the update.
        auto held = holdLine(db, batchCode);
        if (!held)
            return held.error();
        if (!*held)
            return EditOutcome::LineMissing;
        if (!holdsAsLoaded(loaded, **held, kSaved))
            return EditOutcome::Changed;
        const QString manufacturer = lineKeyText(e.manufacturer);
        const QString model = lineKeyText(e.modelName);
        // The box shows the stored text and gives it back untouched when the user left it alone:
        // an Update of the prices does not rewrite model details stored in another form.
        const QVariant storedSpec = (*held)->value(QStringLiteral("Model_Specification"));
        // With "8 GB " stored, an untouched box writes "8 GB " back, while typing "16 GB " stores
        // "16 GB". A stored Null never counts as untouched and takes the typed text.
        const QVariant specification =
            !storedSpec.isNull() && e.specification == storedSpec.toString() ? storedSpec
                                                                              : QVariant(lineKeyText(e.specification));
        // Without reorder the level is written as 0, so switching reorder off with 5 in the box
        // loses the 5. That is also why the size check above applies only with reorder set.
        auto n = db.exec(q::StockLineUpdate,
                         {manufacturer, model, specification, text::flag(e.reorder), e.reorder ? e.reorderLevel : 0,
                          e.partNumber.trimmed(), e.costPrice.toSql(), e.salesPrice.toSql(), batchCode});
        if (!n)
            return n.error();
        if (*n == 0)
            return EditOutcome::LineMissing;
        if (allUnits) {
            // The units get the very values written to the line, including model details left in
            // their stored form, so that line and units agree.
            auto u = db.exec(q::LineUnitsUpdate, {manufacturer, model, specification, e.partNumber.trimmed(),
                                                  e.costPrice.toSql(), e.salesPrice.toSql(), batchCode});
            if (!u)
                return u.error();
        }
        // Read back after the writes, so the window's next save is compared with what the database
        // really holds and not with what was typed.
        auto after = holdLine(db, batchCode);
        if (!after)
            return after.error();
        saved = std::move(*after);
        db.notices().stockLineChanged(batchCode);
        return EditOutcome::Done;
    });
    // Done only after the transaction helper has returned, so an attempt that failed or was
    // repeated leaves the window's copy as it was.
    if (outcome && *outcome == EditOutcome::Done && saved)
        loaded = std::move(*saved);
    return outcome;
}

Result<EditOutcome> removeAllUnits(Database& db, const Session& user, qint64 batchCode, const RecountFn& recount)
{
    // Made again from its start when a unit was booked into the line while its units were taken.
    return inTransactionWithRetries(db, [&]() -> Result<EditOutcome> {
        auto admin = storedrights::isAdministrator(db, user);
        if (!admin)
            return admin.error();
        if (!*admin)
            return EditOutcome::NotAdmin;
        // The units in id order, then the line (the recount), as the unit list's Update takes them:
        // a delete takes rows where the server keeps them, in no order another work could share.
        if (auto s = movements::holdUnitsOfLine(db, batchCode); !s)
            return s.error();
        // Counted once the units are held. A single unit on an order refuses the whole removal:
        // with one of ten on an order, none is deleted.
        auto onOrders = db.scalar(q::LineUnitsOnOrders, {batchCode});
        if (!onOrders)
            return onOrders.error();
        if (text::num(*onOrders) > 0)
            return EditOutcome::UnitsOnOrders;
        auto del = db.exec(q::LineUnitsRemove, {batchCode});
        if (!del)
            return del.error();
        // Must follow the delete, since it counts the units that are left. Its failure is returned
        // as an error from within the same transaction, so the removal doesn't stand with old
        // counters.
        if (auto s = recount(db, batchCode); !s)
            return s.error();
        db.notices().stockLineChanged(batchCode);
        return EditOutcome::Done;
    });
}

Result<EditOutcome> markLineDeleted(Database& db, const Session& user, qint64 batchCode)
{
    Transaction tx(db);
    if (!tx.ok())
        return tx.error();
    auto admin = storedrights::isAdministrator(db, user);
    if (!admin)
        return admin.error();
    if (!*admin)
        return EditOutcome::NotAdmin;
    // The line's row is locked first: a unit added in a transaction that also recounts the line
    // has then either been committed, and is seen below, or waits for this decision.
    auto line = db.select(q::StockLineLock, {batchCode});
    if (!line)
        return line.error();
    if (line->isEmpty())
        return EditOutcome::LineMissing;
    auto n = db.exec(q::StockLineMarkDeleted, {batchCode});
    if (!n)
        return n.error();
    // The lock above has already found the row, so no row changed means that the statement's own
    // condition on remaining units was not met, not that the line is missing.
    if (*n == 0)
        return EditOutcome::LineHasUnits;
    db.notices().stockLineChanged(batchCode);
    if (auto s = tx.commit(); !s)
        return s.error();
    return EditOutcome::Done;
}

bool mayAddStock(const Session& user) { return user.adminUser || user.bookingInRight; }

// ---------------------------------------------------------------- the unit card's record

Result<std::optional<UnitRecord>> loadUnit(Database& db, const QString& barcode, bool released)
{
    auto r = oneRow(db.select(released ? q::ReleasedUnitByBarcode : q::UnitByBarcode, {barcode}));
    if (!r)
        return r.error();
    if (!*r)
        return std::optional<UnitRecord>();
    // Keeps the `released` choice with the row, as the row alone doesn't say which of the two
    // tables it came from.
    return std::optional<UnitRecord>(UnitRecord{released, std::move(**r)});
}

Result<std::optional<PurchaseOrderInfo>> loadPurchaseOrder(Database& db, const QVariant& poNo)
{
    // A Null number is answered without a query, as converting it would look up some order number
    // that the unit never had.
    if (poNo.isNull())
        return std::optional<PurchaseOrderInfo>();
    auto r = db.select(q::PONumOfOrder, {text::num(poNo)});
    if (!r)
        return r.error();
    if (r->isEmpty())
        return std::optional<PurchaseOrderInfo>();
    // Read by position: the delivery date is the second column of the statement and the supplier
    // number the third.
    return std::optional<PurchaseOrderInfo>(PurchaseOrderInfo{r->rows[0][1], r->rows[0][2]});
}

// ---------------------------------------------------------------- texts

QString systemDateText(const QVariant& v)
{
    const QDateTime dt = sqlvalue::toDateTime(v);
    // What can't be read as a date is shown as its stored text instead of being lost.
    if (!dt.isValid())
        return text::str(v);
    const QLocale loc;
    // A time of exactly 00:00 is taken as a date without a time: 5 March 00:00 shows only the
    // date, 5 March 14:30 shows both.
    if (dt.time() == QTime(0, 0))
        return loc.toString(dt.date(), QLocale::ShortFormat);
    return loc.toString(dt, QLocale::ShortFormat);
}

QString plainAmountText(const QVariant& v)
{
    // Null is caught before the conversion, so a missing price stays blank and isn't shown as an
    // amount.
    if (v.isNull())
        return {};
    return Money::fromVariant(v).toPlainText();
}

QString plainAmountText(const QVariant& v, const QLocale& locale)
{
    return v.isNull() ? QString() : numbox::text(Money::fromVariant(v), numbox::Form::Plain, locale);
}

}  // namespace stock
