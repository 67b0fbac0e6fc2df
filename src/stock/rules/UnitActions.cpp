/*
 * Carries out the changes made to a single stock unit: editing it, releasing it from stock,
 * restocking it and putting it on a sales order, with the checks and reads around them. Each
 * change runs in one transaction that asks for the user's rights again, holds the order's row
 * before touching the unit where an order is involved, writes, and then has the caller's recount
 * function bring the stock line up to date. Refusals the user should hear about mostly come back
 * as a UnitChangeResult, while database failures come back as errors. Release and restock can meet
 * a refusal after a write and then undo it; an update starts again when the unit's pending order
 * changes under it.
 */
#include "stock/rules/UnitActions.h"

#include "core/TextHelpers.h"
#include "core/db/OrderHold.h"
#include "core/db/StoredRights.h"
#include "stock/rules/StockDataQueries.h"
#include "stock/rules/StockMovements.h"
#include "stock/rules/UndoableWork.h"
#include "stock/rules/UnitQueries.h"

namespace stock {

namespace {

QString upperTrimmed(const QString& s) { return s.trimmed().toUpper(); }

// A column of the update: (1, value) writes the value, (0, value) keeps what is stored.
void column(QVariantList& params, bool write, const QVariant& value) { params << (write ? 1 : 0) << value; }

// A price box: empty saves 0.
Money priceOf(const QString& box) { return box.isEmpty() ? Money() : Money::parse(box).value_or(Money()); }

// A batch code of 0 says that the answer was reached before the unit's line was known, as with
// NotPermitted.
UnitChangeResult outcome(UnitChange o, qint64 batchCode = 0)
{
    UnitChangeResult r;
    r.outcome = o;
    r.batchCode = batchCode;
    return r;
}

}  // namespace

// Judges only the session it is given and asks the database nothing. Inside a change use
// mayChangeUnitsNow, which applies this same test to the user as read at that moment.
bool mayChangeUnits(const Session& user) { return user.adminUser || user.bookingInRight; }

Result<bool> mayChangeUnitsNow(Database& db, const Session& user)
{
    // A failed read is passed on as an error, never as false, so that a caller can tell "could not
    // ask" from "not allowed".
    auto acting = storedrights::actingUser(db, user);
    if (!acting)
        return acting.error();
    return mayChangeUnits(*acting);
}

// Needs two things at once: the general right to change units and the right for the road the user
// came by. Being an administrator settles the first only; mayUse still decides the second.
Result<bool> mayChangeUnitsNow(Database& db, const Session& user, Right road)
{
    auto acting = storedrights::actingUser(db, user);
    if (!acting)
        return acting.error();
    return mayChangeUnits(*acting) && acting->mayUse(road);
}

Result<std::optional<UnitRecord>> loadUnitById(Database& db, qint64 unitId)
{
    auto r = db.select(q::UnitById, {unitId});
    if (!r)
        return r.error();
    // An unknown id is an empty optional and not an error, so the caller can say that the unit is
    // gone.
    if (r->isEmpty())
        return std::optional<UnitRecord>();
    // Columns and first row are put in a row set of their own, so the record holds exactly one
    // row.
    RowSet one;
    one.columns = r->columns;
    one.rows.append(r->rows.first());
    return std::optional<UnitRecord>(UnitRecord{false, std::move(one)});
}

// ---------------------------------------------------------------- Update

UnitEditCheck checkUnitEdit(const UnitEdit& e)
{
    // The first failure ends the check, so this order is the order in which the user is told of
    // several mistakes. A box holding only blanks counts as empty.
    if (e.location.trimmed().isEmpty())
        return UnitEditCheck::Location;
    if (e.modelName.trimmed().isEmpty())
        return UnitEditCheck::Model;
    if (e.manufacturer.trimmed().isEmpty())
        return UnitEditCheck::Manufacturer;
    if (e.specification.trimmed().isEmpty())
        return UnitEditCheck::Specification;
    if (e.grade.trimmed().isEmpty())
        return UnitEditCheck::Grade;
    if (e.condition.trimmed().isEmpty())
        return UnitEditCheck::Condition;
    // An empty price is fine and is saved as 0, but unreadable text must stop here: priceOf would
    // turn "abc" into 0 without a word. updateUnit does not repeat this check, so it has to pass
    // first.
    if (!e.unitPrice.isEmpty() && !Money::parse(e.unitPrice))
        return UnitEditCheck::UnitPrice;
    if (!e.salesPrice.isEmpty() && !Money::parse(e.salesPrice))
        return UnitEditCheck::SalesPrice;
    return UnitEditCheck::Ok;
}

QString unitEditMessage(UnitEditCheck check)
{
    // There is no default case, which lets a compiler warn when a new check has no text. Ok falls
    // through to the empty string.
    switch (check) {
    case UnitEditCheck::Location:
        return QStringLiteral("Location has not been provided.\r\nPlease make sure a location exists for this item.");
    case UnitEditCheck::Model: return QStringLiteral("Model has not been entered.");
    case UnitEditCheck::Manufacturer: return QStringLiteral("Manufacturer has not been entered.");
    case UnitEditCheck::Specification: return QStringLiteral("Specification has not been entered.");
    case UnitEditCheck::Grade: return QStringLiteral("Grade has not been specified.");
    case UnitEditCheck::Condition: return QStringLiteral("Condition has not been specified.");
    case UnitEditCheck::UnitPrice: return QStringLiteral("Unit Price should be numeric in currency format");
    case UnitEditCheck::SalesPrice: return QStringLiteral("Sales Price should be numeric in currency format");
    case UnitEditCheck::Ok: break;
    }
    return {};
}

bool unitEditMessageIsInformation(UnitEditCheck check)
{
    return check == UnitEditCheck::Grade || check == UnitEditCheck::Condition;
}

QString unitEditTitle() { return QStringLiteral("Invalid Entry"); }

QString savedFaultReport(const QString& typed)
{
    // Only these three spellings count as no fault: " None" or "nONE" is kept as typed. The empty
    // result also sets the extra flag in unitUpdateValues.
    if (typed == QLatin1String("None") || typed == QLatin1String("none") || typed == QLatin1String("NONE"))
        return QStringLiteral("");
    return typed;
}

namespace {

// A box the user left alone keeps what is stored now, written meanwhile or not.
bool typedIn(const UnitEdit& e, const char* column) { return !e.changed || e.changed->contains(QLatin1String(column)); }

// The values of q::UnitUpdate for the unit's row: each column with whether it is written.
QVariantList unitUpdateValues(const UnitEdit& e, qint64 unitId)
{
    // An edit without a list of changed columns counts every box as typed, so it writes them all.
    auto typed = [&](const char* column) { return typedIn(e, column); };
    const QString fault = savedFaultReport(e.faultReport);
    // The values are positional and must follow the placeholders of q::UnitUpdate, mostly in pairs
    // of flag and value. If only Grade was changed, Manufacturer gives 0 and its text, and Grade
    // gives 1 and its text.
    QVariantList p;
    column(p, typed("Manufacturer"), upperTrimmed(e.manufacturer));
    column(p, typed("Model_Name"), upperTrimmed(e.modelName));
    column(p, typed("Fault_Report"), fault);
    // A single flag outside the pairs: 1 when the user emptied the report or typed "None", 0 when
    // there is text or the box was left alone.
    p << (typed("Fault_Report") && fault.isEmpty() ? 1 : 0);
    column(p, typed("Grade"), e.grade);
    // These are saved only when given: an emptied box keeps the stored value.
    auto optional = [&](const char* name, const QString& value) { column(p, typed(name) && !value.isEmpty(), value); };
    optional("Sub_Category", upperTrimmed(e.subCategory));
    optional("Part_Number", upperTrimmed(e.partNumber));
    optional("Interface", upperTrimmed(e.interface));
    // These names are compared letter by letter with those in e.changed, so a different spelling
    // would leave a typed box unsaved.
    const char* extras[5] = {"Extra1", "Extra2", "Extra3", "Extra4", "Extra5"};
    for (int i = 0; i < 5; ++i)
        optional(extras[i], e.extras[i]);
    column(p, typed("Condition"), e.condition);
    column(p, typed("Location"), upperTrimmed(e.location));
    column(p, typed("Serial_No"), upperTrimmed(e.serialNo));
    column(p, typed("Specification"), upperTrimmed(e.specification));
    column(p, typed("Stock_Code"), upperTrimmed(e.stockCode));
    // An emptied price box is written as 0, unlike the optional boxes above, where empty means
    // keep.
    column(p, typed("Sales_Price"), priceOf(e.salesPrice).toSql());
    column(p, typed("Unit_Price"), priceOf(e.unitPrice).toSql());
    p << unitId;
    return p;
}

// The 'Pending' order the unit is on; 0 when none.
Result<qint64> pendingOrderOf(Database& db, qint64 unitId)
{
    auto r = db.scalar(q::UnitPendingOrder, {unitId});
    if (!r)
        return r.error();
    // No row gives an invalid value, which becomes 0. Callers rely on 0 never being a real order
    // number.
    return r->isValid() ? r->toLongLong() : qint64(0);
}

// Again unless the unit's pending order is still `orderNo` (0: none).
Status stillOnOrder(Database& db, qint64 unitId, qint64 orderNo)
{
    auto on = pendingOrderOf(db, unitId);
    if (!on)
        return on.error();
    // Any difference counts: from order 7 to order 8, from 7 to none, or from none to 7.
    if (*on != orderNo)
        return DbError::again();
    return okStatus();
}

// The pending order a unit is on, its row held, and whether the user may change it.
struct HeldOrder {
    qint64 orderNo = 0;  // 0: the unit is on no pending order, and nothing is held
    // Keeps this value when orderNo is 0, so look at orderNo first: Missing then says nothing
    // about an order.
    orders::Hold hold = orders::Hold::Missing;
};

// The unit's price is what its pending order is worth: the order's row is held before the unit's,
// as every change of an order takes them. The order is read before anything is held and again
// once it is: an order handed over, or the unit put on another order or taken off, meanwhile
// makes the work start again, letting go of what it held, so that nothing waits for the unit
// while holding an order that is not its pending one (a despatch's completion holds its units
// before their order).
Result<HeldOrder> holdPendingOrderOf(Database& db, const Session& user, qint64 unitId)
{
    HeldOrder held;
    auto on = pendingOrderOf(db, unitId);
    if (!on)
        return on.error();
    held.orderNo = *on;
    // Nothing to hold. The caller has to ask again once it has the unit's row, as the unit may be
    // put on an order until then.
    if (held.orderNo == 0)
        return held;
    auto hold = orders::holdOrder(db, user, held.orderNo, true);
    if (!hold)
        return hold.error();
    // A hold that was refused is handed on as a value, because it matters only if the price really
    // changes; updateUnit decides that later.
    held.hold = *hold;
    // Waiting for the order's row may have taken a while, and the unit may have left the order in
    // that time.
    if (auto s = stillOnOrder(db, unitId, held.orderNo); !s)
        return s.error();
    return held;
}

}  // namespace

// Saves the boxes the user changed and answers with the sales price that now stands. The work goes
// from rights to order, unit, invoice price, write, order totals and recount. An order the user
// may not change gives an error from holdRefusal and not an outcome, and the edit as a whole is
// then not saved.
Result<UnitChangeResult> updateUnit(Database& db, const Session& user, Right road, qint64 unitId, const UnitEdit& e,
                                    bool giveLinePartNumber, const RecountFn& recount,
                                    const orders::StoreTotalsFn& storeTotals)
{
    // These two depend on the edit alone, so they are worked out once. Whatever is read from the
    // database must stay inside the lambda, or a second try would go on with old values.
    const bool priceTyped = typedIn(e, "Sales_Price");
    const Money typed = priceOf(e.salesPrice);
    return inTransactionWithRetries(db, [&]() -> Result<UnitChangeResult> {
        auto may = mayChangeUnitsNow(db, user, road);
        if (!may)
            return may.error();
        if (!*may)
            return outcome(UnitChange::NotPermitted);
        // A price typed may change what the unit's pending order is worth: that order's row
        // first, then the unit's, then its line (the part number, the recount).
        HeldOrder order;
        // With the price box untouched no order is held, so editing a location, say, does not wait
        // for someone working on the order.
        if (priceTyped) {
            auto held = holdPendingOrderOf(db, user, unitId);
            if (!held)
                return held.error();
            order = *held;
        }
        auto state = db.select(q::UnitStateById, {unitId});
        if (!state)
            return state.error();
        if (state->isEmpty())
            return outcome(UnitChange::Gone);
        // The earlier check was made before the unit's row was held. Repeated now, its answer
        // lasts to the end of the transaction, and with order number 0 it also catches a unit that
        // was put on an order a moment ago.
        if (priceTyped)
            if (auto s = stillOnOrder(db, unitId, order.orderNo); !s)
                return s.error();
        // Rows of q::UnitStateById are read by position throughout: 0 is the batch code, 1 the
        // allocated flag, 3 the sales order number and 4 the sales price. A change to its columns
        // has to be followed in each place.
        const qint64 batchCode = text::num(state->rows[0][0]);
        const Money stored = Money::fromVariant(state->rows[0][4]);

        // Read after the unit's row is held: a despatch that put the unit on its invoice has
        // committed by then.
        auto billedRow = db.select(q::UnitBilledPrice, {unitId});
        if (!billedRow)
            return billedRow.error();
        UnitChangeResult done = outcome(UnitChange::Done, batchCode);
        done.salesPrice = priceTyped ? typed : stored;
        // For a unit already billed, the answer carries the stored price and not the one typed.
        if (!billedRow->isEmpty() && priceTyped) {
            done.salesPrice = stored;
            // The box shows the price to two places: a price left as shown is no change.
            if (roundCurrency(stored, 2) != typed) {
                // Filled only for a real difference, so that the caller can name the unit and the
                // price that stands. With 12.3412 stored, typing 12.34 leaves both unset and
                // typing 13.00 fills them.
                done.barcode = text::str(billedRow->rows[0][0]).trimmed();
                done.billedPrice = Money::fromVariant(billedRow->rows[0][1]);
            }
        }
        // The order is worth something else only when the price written is another: the other
        // boxes, and a price typed as it stands, change nothing the order's owner must agree to.
        const bool reprices = priceTyped && billedRow->isEmpty() && typed != stored && order.orderNo > 0;
        // The refused hold counts only now, so a user who may not change the order can still edit
        // the unit's other boxes.
        if (reprices && order.hold != orders::Hold::Held)
            return orders::holdRefusal(order.hold);

        auto n = db.exec(q::UnitUpdate, unitUpdateValues(e, unitId));
        if (!n)
            return n.error();
        // Nothing has been written at this point, so the answer can be returned without undoing
        // anything.
        if (*n == 0)
            return outcome(UnitChange::Gone);
        if (reprices) {
            // Must follow the unit's update, so that the order's totals are taken from the new
            // price.
            if (auto s = storeTotals(db, user, order.orderNo); !s)
                return s.error();
            db.notices().documentChanged(ChangeNotices::Document::SalesOrder, order.orderNo);
        }

        if (giveLinePartNumber)
            if (auto w = db.exec(q::LinePartNumberWhenNone, {e.partNumber.trimmed(), batchCode}); !w)
                return w.error();
        // Location and Condition decide how the line's counters take a unit, so the line is
        // recounted after an edit even when no quantity was touched.
        if (auto s = recount(db, batchCode); !s)
            return s.error();
        db.notices().stockLineChanged(batchCode);
        return done;
    });
}

// ---------------------------------------------------------------- Release and Restock

Result<bool> unitInStock(Database& db, qint64 unitId)
{
    auto r = db.select(q::UnitStateById, {unitId});
    if (!r)
        return r.error();
    // Tells only whether the id is still found; the unit's status is not looked at here.
    return !r->isEmpty();
}

Result<bool> unitReleased(Database& db, qint64 releasedItemId)
{
    auto r = db.scalar(q::ReleasedRowExists, {releasedItemId});
    if (!r)
        return r.error();
    return r->isValid();
}

Result<UnitChangeResult> releaseUnit(Database& db, const Session& user, qint64 unitId, const QString& cause,
                                     const QString& condition, bool sold, const RecountFn& recount)
{
    // The plain transaction is enough, without retries: no order's row is held here, so there is
    // no order to find changed.
    return inUndoableTransaction<UnitChangeResult>(db, [&](auto undo) -> Result<UnitChangeResult> {
        auto admin = storedrights::isAdministrator(db, user);
        if (!admin)
            return admin.error();
        if (!*admin)
            return outcome(UnitChange::NotPermitted);
        auto state = db.select(q::UnitStateById, {unitId});
        if (!state)
            return state.error();
        if (state->isEmpty())
            return outcome(UnitChange::Gone);
        const QVector<QVariant>& row = state->rows[0];
        const qint64 batchCode = text::num(row[0]);
        // An allocated unit stops the release unless it is already sold: with status 'Picked' the
        // answer names its sales order, with 'Sold' the release goes on.
        if (text::isTrue(row[1]) && text::str(row[2]).trimmed() != QLatin1String("Sold")) {
            UnitChangeResult r = outcome(UnitChange::OnSalesOrder, batchCode);
            r.salesOrderNo = text::num(row[3]);
            return r;
        }

        // The cause is added behind the existing report: "Cracked case" and "Scrapped" give
        // "Cracked case - RELEASED - Scrapped". This is written before the move, while the unit
        // can still be reached by its id.
        const QString report = text::trimBlanks(text::str(row[5])) + QStringLiteral(" - RELEASED - ") + cause;
        if (auto n = db.exec(q::UnitMarkReleased, {report, user.currentUser, condition, unitId}); !n)
            return n.error();
        const movements::Outcome moved = movements::releaseStockItem(db, unitId, sold);
        // The mark is written by now, so a plain return would commit it for a unit that was not
        // moved. undo rolls it back and still gives the caller Gone as an answer.
        if (moved.kind == movements::Outcome::Kind::NotFound)
            return undo(outcome(UnitChange::Gone));
        if (!moved.ok())
            return moved.error;
        // Comes after the move, so that the line is counted without the unit.
        if (auto s = recount(db, batchCode); !s)
            return s.error();
        return outcome(UnitChange::Done, batchCode);
    });
}

Result<UnitChangeResult> restockUnit(Database& db, const Session& user, qint64 releasedItemId,
                                     const RecountFn& recount)
{
    return inUndoableTransaction<UnitChangeResult>(db, [&](auto undo) -> Result<UnitChangeResult> {
        auto admin = storedrights::isAdministrator(db, user);
        if (!admin)
            return admin.error();
        if (!*admin)
            return outcome(UnitChange::NotPermitted);
        // Restocking runs the release backwards: read the released row, mark it, move it, cut its
        // order links and recount the line.
        auto found = db.select(q::ReleasedRowById, {releasedItemId});
        if (!found)
            return found.error();
        if (found->isEmpty())
            return outcome(UnitChange::Gone);
        const QVector<QVariant>& row = found->rows[0];
        // Nothing has been written yet, so this refusal needs no undo. Column 1 is the batch code,
        // as the result shows.
        if (text::isTrue(row[2]))
            return outcome(UnitChange::OrderLine, text::num(row[1]));

        if (auto n = db.exec(q::ReleasedMarkInStock, {row[0]}); !n)
            return n.error();
        // From here on the unit is known by what the move reports, its stored barcode and batch
        // code, since releasedItemId stood for the row it has left.
        const movements::Outcome moved = movements::returnItem(db, releasedItemId);
        if (moved.kind == movements::Outcome::Kind::NotFound)
            return undo(outcome(UnitChange::Gone));
        if (!moved.ok())
            return moved.error;
        // Back in stock the unit belongs to no order: nothing that lists an order's units finds it.
        if (auto n = db.exec(q::UnitClearOrderLinks, {moved.storedBarcode}); !n)
            return n.error();
        if (auto s = recount(db, moved.batchCode); !s)
            return s.error();
        return outcome(UnitChange::Done, moved.batchCode);
    });
}

// ---------------------------------------------------------------- Add to Order

Result<std::optional<UnitOrderState>> unitOrderState(Database& db, qint64 unitId)
{
    auto r = db.select(q::UnitStateById, {unitId});
    if (!r)
        return r.error();
    if (r->isEmpty())
        return std::optional<UnitOrderState>();
    const QVector<QVariant>& row = r->rows[0];
    UnitOrderState s;
    s.allocated = text::isTrue(row[1]);
    s.salesPrice = Money::fromVariant(row[4]);
    // A missing price and a stored 0 are treated alike: either way the unit has no price to be
    // sold at.
    s.priceless = row[4].isNull() || s.salesPrice.isZero();
    return std::optional<UnitOrderState>(s);
}

Result<UnitChangeResult> allocateToOrder(Database& db, const Session& user, Right road, qint64 unitId,
                                         qint64 salesOrderNo, const std::optional<Money>& price,
                                         const RecountFn& recount)
{
    // Settled before a transaction is opened, as 0 and negative numbers cannot be orders.
    if (salesOrderNo <= 0)
        return outcome(UnitChange::NoOrder);
    // No retries are needed: the order is given by the caller and held first, not looked up from
    // the unit, so it cannot turn out to be another one.
    return inTransaction(db, [&]() -> Result<UnitChangeResult> {
        if (auto may = storedrights::requireRight(db, user, road, QStringLiteral("add a unit to an order")); !may)
            return may.error();
        auto order = orders::holdOrder(db, user, salesOrderNo, true);
        if (!order)
            return order.error();
        // A missing order is an answer the caller can show; any other refused hold becomes an
        // error.
        if (*order == orders::Hold::Missing)
            return outcome(UnitChange::NoOrder);
        if (*order != orders::Hold::Held)
            return orders::holdRefusal(*order);
        auto barcode = db.scalar(q::UnitBarcode, {unitId});
        if (!barcode)
            return barcode.error();
        // A unit already on this order's invoice must not join the order a second time.
        auto soldBefore = movements::onOrderInvoice(db, barcode->toString(), salesOrderNo);
        if (!soldBefore)
            return soldBefore.error();
        if (*soldBefore)
            return outcome(UnitChange::SoldOnOrderBefore);
        // Without a price the flag sent before it is 0, and this 0 only fills the placeholder.
        const QVariant priceValue = price ? price->toSql() : Money().toSql();
        auto n = db.exec(q::UnitAllocate, {salesOrderNo, price ? 1 : 0, priceValue, unitId});
        if (!n)
            return n.error();
        // Read after the update and not before, so that it can explain an update that changed no
        // row: either the unit is gone, or it is already on an order, whose number is then given.
        // Testing first and writing later would let two users take the same unit.
        auto state = db.select(q::UnitStateById, {unitId});
        if (!state)
            return state.error();
        if (state->isEmpty())
            return outcome(UnitChange::Gone);
        const qint64 batchCode = text::num(state->rows[0][0]);
        if (*n == 0) {
            UnitChangeResult r = outcome(UnitChange::AlreadyAllocated, batchCode);
            r.salesOrderNo = text::num(state->rows[0][3]);
            return r;
        }
        if (auto s = recount(db, batchCode); !s)
            return s.error();
        db.notices().stockLineChanged(batchCode);
        db.notices().documentChanged(ChangeNotices::Document::SalesOrder, salesOrderNo);
        return outcome(UnitChange::Done, batchCode);
    });
}

std::optional<Money> acceptedSalesPrice(const QString& typed)
{
    const std::optional<Money> m = Money::parse(typed);
    // Zero is refused along with negative amounts and unreadable text. This is stricter than
    // priceOf, which lets an empty box stand for 0.
    if (!m || *m <= Money())
        return std::nullopt;
    return m;
}

// ---------------------------------------------------------------- Goods Out

Result<GoodsOut> goodsOutDetails(Database& db, const QString& barcode, qint64 rowId, bool released)
{
    GoodsOut g;
    // Starts as an empty row set, so that without a row id the search goes straight on to the
    // barcode.
    Result<RowSet> unit = RowSet();
    bool inStock = !released;
    if (rowId > 0) {
        unit = db.select(released ? q::GoodsOutReleasedRow : q::GoodsOutUnitRow, {rowId});
        if (!unit)
            return unit.error();
    }
    if (unit->isEmpty()) {
        unit = db.select(q::GoodsOutUnit, {barcode});
        if (!unit)
            return unit.error();
        // The unit may have moved between the tables since the caller looked, so the flag now
        // follows the table where the row was found and no longer `released`.
        inStock = !unit->isEmpty();
        if (!inStock) {
            unit = db.select(q::GoodsOutReleased, {barcode});
            if (!unit)
                return unit.error();
        }
    }
    if (!unit->isEmpty()) {
        const QVector<QVariant>& row = unit->rows[0];
        g.picker = text::str(row[0]);
        g.despatchNo = text::num(row[1]);
        g.salesOrderNo = text::num(row[2]);
        // Only the stock row's fourth column is taken as an invoice number; for a released unit
        // the number can come only from the order's invoice below.
        if (inStock)
            g.invoiceNo = text::num(row[3]);
    }

    // This and the next two lookups run even when no unit was found. Each one that finds nothing
    // leaves its field as it was.
    auto customer = db.select(q::GoodsOutCustomer, {g.salesOrderNo});
    if (!customer)
        return customer.error();
    if (!customer->isEmpty() && !customer->rows[0][0].isNull())
        g.customer = text::str(customer->rows[0][0]).trimmed();
    auto invoice = db.select(q::GoodsOutInvoice, {g.salesOrderNo});
    if (!invoice)
        return invoice.error();
    // Replaces the number taken from the unit's row, so the order's invoice wins where there is
    // one.
    if (!invoice->isEmpty() && !invoice->rows[0][0].isNull())
        g.invoiceNo = text::num(invoice->rows[0][0]);
    auto despatch = db.select(q::GoodsOutDespatch, {g.despatchNo});
    if (!despatch)
        return despatch.error();
    if (!despatch->isEmpty()) {
        const QVector<QVariant>& row = despatch->rows[0];
        if (!row[0].isNull())
            g.despatchDate = row[0];
        // The despatch's picker likewise replaces the unit's, but a NULL keeps the earlier name.
        if (!row[1].isNull())
            g.picker = text::str(row[1]).trimmed();
    }
    return g;
}

// ---------------------------------------------------------------- texts

QString twoPlaces(const QString& amount)
{
    // Reads and writes in the default locale, so the decimal sign follows its settings: with a
    // point, "12.5" becomes "12.50". Text that is no amount comes back unchanged.
    const std::optional<Money> m = Money::parse(amount, QLocale());
    return m ? m->toString2(QLocale()) : amount;
}

}  // namespace stock
