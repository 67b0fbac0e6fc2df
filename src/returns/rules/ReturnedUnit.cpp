#include "returns/rules/ReturnedUnit.h"
#include "returns/rules/ReturnsQueries.h"

#include "core/Money.h"
#include "core/Session.h"
#include "core/TextHelpers.h"
#include "core/db/Schema.h"
#include "returns/rules/OrderLineBack.h"
#include "returns/rules/ReturnRecord.h"
#include "returns/rules/ReturnedRecord.h"
#include "returns/rules/TakenBack.h"
#include "stock/rules/PutBack.h"
#include "stock/rules/StockCounters.h"
#include "stock/rules/StockQueries.h"

namespace returns {

namespace {

const NamedQuery UnitOfReturn{"ReturnedItemsCheckCmd", "returned unit window",
                              "SELECT r.Status, r.Length_Of_Time, r.Cost_Of_Time, r.Warranty, r.Parts_Used, "
                              "r.Cost_Of_Parts, r.Labour, s.Status AS Return_Status, s.Customer_No AS Return_Customer "
                              "FROM returned_items r JOIN return_s s ON s.Return_No = r.Return_No "
                              "WHERE r.Return_No = ? AND r.Barcode_No = ? ORDER BY r.id LIMIT 1"};

// Every outcome takes the return's row first: two workstations acting on units of one return,
// or deleting it, happen one after the other.
const NamedQuery LockReturn{"ReturnsCmd", "lock for an outcome",
                            "SELECT Status, Customer_No, Sales_Order_No FROM return_s WHERE Return_No = ?{FOR_UPDATE}"};
const NamedQuery ReturnedRow{"RetItemsCmd", "",
                             "SELECT id, Status, Quantity, Fault_Report, Length_Of_Time, Cost_Of_Time, Warranty, "
                             "Parts_Used, Cost_Of_Parts, Labour FROM returned_items WHERE Return_No = ? AND Barcode_No = ? "
                             "ORDER BY id LIMIT 1{FOR_UPDATE}"};
const NamedQuery SaveLog{"RetItemsCmd", "save log",
                         "UPDATE returned_items SET Customer_No = ?, Length_Of_Time = ?, Cost_Of_Time = ?, Warranty = ?, "
                         "Parts_Used = ?, Cost_Of_Parts = ?, Labour = ? WHERE id = ?"};
const NamedQuery SetSentBack{"RetItemsCmd", "sent back",
                             "UPDATE returned_items SET Status = 'Returned to Customer', Despatch_No = ? WHERE id = ?"};

// The unit as its return booked it: among the units that left stock, back in stock, or a
// released row of no sale. A barcode sold, bought back and sold again has a released row for each
// sale: the return's own is the one its booking marked, else (a repair takes the mark off) the
// one of the return's sale; never one on another return, nor one of another sale while the return
// names its own, even when it carries the return's number along from its time in stock. That row
// is looked for before the one in stock: while the return is open the barcode may be in stock as
// a unit bought back since, which is not the return's.
#define ORV_OF_THE_RETURNS_SALE "(Sales_Order_No = ? OR Sales_Order_No IS NULL OR ? = 0)"
const NamedQuery ReleasedOfReturn{"ReleasedItemCheckCmd", "unit of the return",
                                  "SELECT id, Batch_Code, Multi_Item, Quantity, Fault_Report, Location, Condition "
                                  "FROM released_items WHERE Barcode_No = ? AND " ORV_OF_THE_RETURNS_SALE " AND "
                                  "(Return_No = ? OR (Return_No IS NULL AND Sales_Order_No = ? AND ? <> 0)) "
                                  "ORDER BY CASE WHEN Return_No = ? THEN 0 ELSE 1 END, id DESC LIMIT 1{FOR_UPDATE}"};
// In stock it is the return's unit only while nothing else holds it: an order it has been added
// to since, or a despatch it waits on, has it now.
const NamedQuery StockUnit{"StockItemCheckCmd", "returned unit",
                           "SELECT id, Batch_Code, Multi_Item, Quantity, Fault_Report, Location, Condition, Status, "
                           "Allocated, Sales_Order_No, Despatch_No FROM stock_items WHERE Barcode_No = ? ORDER BY id LIMIT 1"
                           "{FOR_UPDATE}"};
const NamedQuery ReleasedUnit{"ReleasedItemCheckCmd", "returned unit",
                              "SELECT id, Batch_Code, Multi_Item, Quantity, Fault_Report, Location, Condition "
                              "FROM released_items WHERE Barcode_No = ? AND " ORV_OF_THE_RETURNS_SALE " AND "
                              "(Return_No = ? OR Return_No IS NULL) ORDER BY CASE WHEN Return_No = ? THEN 0 WHEN Sales_Order_No = ? "
                              "THEN 1 ELSE 2 END, id DESC LIMIT 1{FOR_UPDATE}"};
#undef ORV_OF_THE_RETURNS_SALE
// Where the unit went when none of the above is the return's: sold on another order since.
const NamedQuery ReleasedOnAnotherSale{"ReleasedItemCheckCmd", "returned unit sold since",
                                       "SELECT Sales_Order_No FROM released_items WHERE Barcode_No = ? "
                                       "AND Sales_Order_No <> ? AND ? <> 0 ORDER BY id DESC LIMIT 1"};

const NamedQuery StockRepaired{"StockItemCheckCmd", "repaired",
                               "UPDATE stock_items SET Status = 'Sold', Fault_Report = ?, Condition = 'SECOND USER', "
                               "Return_No = NULL WHERE id = ?"};
const NamedQuery ReleasedRepaired{"ReleasedItemCheckCmd", "repaired",
                                  "UPDATE released_items SET Status = 'Sold', Fault_Report = ?, Condition = 'SECOND USER', "
                                  "Return_No = NULL WHERE id = ?"};
const NamedQuery StockBackIn{"StockItemCheckCmd", "back in stock",
                             "UPDATE stock_items SET Status = 'In Stock', Allocated = 'FALSE', Fault_Report = ?, "
                             "Location = ?, Condition = ?, Sales_Order_No = NULL, Despatch_No = NULL, Invoice_No = NULL, "
                             "Return_No = ? WHERE id = ?"};
const NamedQuery ReleasedBackIn{"ReleasedItemCheckCmd", "back in stock",
                                "UPDATE released_items SET Status = 'In Stock', Fault_Report = ?, Location = ?, "
                                "Condition = ?, Sales_Order_No = NULL, Despatch_No = NULL, Invoice_No = NULL, "
                                "Return_No = ? WHERE id = ?"};
const NamedQuery StockSentBack{"StockItemCheckCmd", "sent back",
                               "UPDATE stock_items SET Location = ?, Fault_Report = ?, Status = ?, Allocated = ?, "
                               "Despatch_No = ? WHERE id = ?"};
const NamedQuery ReleasedSentBack{"ReleasedItemCheckCmd", "sent back",
                                  "UPDATE released_items SET Location = ?, Fault_Report = ? WHERE id = ?"};

// Part of an order line of a multi-item line to the supplier: what came back becomes a stock row
// of its own (OrderLineBack.h says why the sold row stays as it was), on the line its quantity
// goes back to.
const QString kUnitColumns = schema::unitColumnList();
const NamedQuery ReleasedLinePartToStock{"ReturnItem", "part of a line",
                                         "INSERT INTO stock_items (" + kUnitColumns + ") SELECT " + kUnitColumns
                                             + " FROM released_items WHERE id = ? RETURNING id"};
const NamedQuery StockLinePartAtSupplier{"StockItemCheckCmd", "part of a line to supplier",
                                         "UPDATE stock_items SET Quantity = ?, Status = 'In Stock', Allocated = 'FALSE', "
                                         "Fault_Report = ?, Location = 'SUPPLIER', Sales_Order_No = NULL, "
                                         "Despatch_No = NULL, Invoice_No = NULL, Return_No = ?, Batch_Code = ? WHERE id = ?"};

// The return's despatch still to go: a unit sent back joins it, never one already complete.
const NamedQuery PendingReturnDespatch{"DespatchCmd", "pending of a return",
                                       "SELECT Despatch_No FROM despatch WHERE Return_No = ? AND Return = 'TRUE' "
                                       "AND Status = 'Pending' ORDER BY Despatch_No LIMIT 1"};
const NamedQuery NewReturnDespatch{"NewDespatchCmd", "return",
                                   "INSERT INTO despatch (Return_No, Customer_No, Status, Sales_Person, Time, Return) "
                                   "VALUES (?, ?, 'Pending', ?, ?, 'TRUE') RETURNING Despatch_No"};

DbError refused(const QString& text) { return DbError::make(0, text, DbError::Kind::Refused); }

QString noted(const QVariant& report, const QString& note) { return text::str(report).trimmed() + note; }

// A box's text, or the stored value when the box is empty.
QVariant boxOr(const QString& box, const QVariant& stored) { return box.isEmpty() ? stored : QVariant(box); }
QVariant moneyOr(const QString& box, const QVariant& stored)
{
    if (box.isEmpty())
        return stored;
    return Money::parse(box)->toSql();
}

struct UnitRow {
    enum class Where { None, Stock, Released } where = Where::None;
    qint64 id = 0;
    qint64 batchCode = 0;
    bool multiItem = false;
    qint64 quantity = 1;
    QVariant report;
    QVariant location;
    QVariant condition;
    QVariant status;
    QVariant allocated;
};

// The sale a return is of: 0 when its header names none yet, kNoSale when the returned row took
// back none of its billing (TakenBack.h).
struct ReturnOf {
    qint64 returnNo = 0;
    qint64 salesOrderNo = 0;
};

// Why the unit in stock is not the return's to act on: the order or despatch that holds it now;
// nullopt when nothing does. A unit an order or a despatch holds is allocated; the order and
// despatch a unit left with and still names once back in stock hold nothing.
std::optional<QString> heldElsewhere(const RowSet& unit, const QString& barcode, qint64 returnNo)
{
    if (!text::isTrue(unit.value(0, QStringLiteral("Allocated"))))
        return std::nullopt;
    const qint64 order = text::num(unit.value(0, QStringLiteral("Sales_Order_No")));
    const qint64 despatch = text::num(unit.value(0, QStringLiteral("Despatch_No")));
    QString where = QStringLiteral("an order");
    if (despatch > 0)
        where = order > 0 ? QStringLiteral("Despatch No %1 of Sales Order %2").arg(despatch).arg(order)
                          : QStringLiteral("Despatch No %1").arg(despatch);
    else if (order > 0)
        where = QStringLiteral("Sales Order %1").arg(order);
    return QStringLiteral("Item %1 is on %2 now, so it cannot be dealt with on Return No %3.")
        .arg(barcode, where)
        .arg(returnNo);
}

// The unit as the return booked it, its row locked and then its line. Refused, with where it is,
// when another order or despatch has it now; Where::None when it is nowhere to be found.
Result<UnitRow> findUnit(Database& db, const QString& barcode, const ReturnOf& of)
{
    UnitRow u;
    const qint64 sale = of.salesOrderNo;
    auto rows = db.select(ReleasedOfReturn, {barcode, sale, sale, of.returnNo, sale, sale, of.returnNo});
    if (!rows)
        return rows.error();
    u.where = UnitRow::Where::Released;
    if (rows->isEmpty()) {
        rows = db.select(StockUnit, {barcode});
        if (!rows)
            return rows.error();
        u.where = UnitRow::Where::Stock;
        if (!rows->isEmpty())
            if (auto held = heldElsewhere(*rows, barcode, of.returnNo))
                return refused(*held);
    }
    if (rows->isEmpty()) {
        rows = db.select(ReleasedUnit, {barcode, sale, sale, of.returnNo, of.returnNo, sale});
        if (!rows)
            return rows.error();
        u.where = UnitRow::Where::Released;
    }
    if (rows->isEmpty()) {
        auto since = db.scalar(ReleasedOnAnotherSale, {barcode, sale, sale});
        if (!since)
            return since.error();
        if (since->isValid() && !since->isNull())
            return refused(QStringLiteral("Item %1 has been sold on Sales Order %2 since, so it cannot be dealt with "
                                          "on Return No %3.")
                               .arg(barcode)
                               .arg(text::num(*since))
                               .arg(of.returnNo));
        return UnitRow{};
    }
    const RowSet* found = &*rows;
    u.id = text::num(found->value(0, QStringLiteral("id")));
    u.batchCode = text::num(found->value(0, QStringLiteral("Batch_Code")));
    u.multiItem = text::isTrue(found->value(0, QStringLiteral("Multi_Item")));
    if (const QVariant q = found->value(0, QStringLiteral("Quantity")); !q.isNull())
        u.quantity = text::num(q);
    u.report = found->value(0, QStringLiteral("Fault_Report"));
    u.location = found->value(0, QStringLiteral("Location"));
    u.condition = found->value(0, QStringLiteral("Condition"));
    if (u.where == UnitRow::Where::Stock) {
        u.status = found->value(0, QStringLiteral("Status"));
        u.allocated = found->value(0, QStringLiteral("Allocated"));
    }
    // The unit's row was locked as it was found; its line is locked after it, as every move takes
    // them, and before the unit changes.
    if (u.batchCode > 0)
        if (auto l = db.select(q::StockLineLock, {u.batchCode}); !l)
            return l.error();
    return u;
}

// The outcomes that may follow the one recorded: none yet, or a repair.
bool mayFollow(const QString& recorded) { return recorded.isEmpty() || recorded == QLatin1String("Repaired"); }

QString statusOf(Outcome o)
{
    switch (o) {
    case Outcome::Repaired: return QStringLiteral("Repaired");
    case Outcome::Restocked: return QStringLiteral("Restocked");
    case Outcome::ToSupplier: return QStringLiteral("Returned to Supplier");
    case Outcome::ToCustomer: return QStringLiteral("Returned to Customer");
    }
    return {};
}

struct Context {
    Database& db;
    const Session& session;
    const OutcomeRequest& request;
    QString customerNo;
    RowSet returned;  // the returned unit's row
    qint64 returnedId = 0;
    qint64 salesOrderNo = 0;  // the return's sale (kNoSale when the row took back none of its billing)

    Result<UnitRow> unit() { return findUnit(db, request.barcode.trimmed(), {request.returnNo, salesOrderNo}); }
    // Whether this return found a fault when the unit was booked onto it.
    bool faultReported() const { return returns::faultReported(returned.value(0, QStringLiteral("Fault_Report"))); }
    // The condition the single unit `u` goes back into stock with from this return.
    Result<QVariant> conditionBack(const UnitRow& u)
    {
        return conditionGoingBack(db, salesOrderNo, request.barcode, u.condition, faultReported());
    }
    // How many the return took back: of an order line of a multi-item line, part of it.
    qint64 quantityReturned() const
    {
        const QVariant qty = returned.value(0, QStringLiteral("Quantity"));
        return qty.isNull() ? 1 : text::num(qty);
    }
};

Status writeLog(Context& c)
{
    const RowSet& r = c.returned;
    const RepairLog& log = c.request.log;
    auto w = c.db.exec(SaveLog, {c.customerNo.isEmpty() ? QVariant() : QVariant(c.customerNo),
                                 boxOr(log.lengthOfTime, r.value(0, QStringLiteral("Length_Of_Time"))),
                                 moneyOr(log.costOfTime, r.value(0, QStringLiteral("Cost_Of_Time"))),
                                 boxOr(log.warranty, r.value(0, QStringLiteral("Warranty"))),
                                 boxOr(log.partsUsed, r.value(0, QStringLiteral("Parts_Used"))),
                                 moneyOr(log.costOfParts, r.value(0, QStringLiteral("Cost_Of_Parts"))),
                                 boxOr(log.labour, r.value(0, QStringLiteral("Labour"))), c.returnedId});
    if (!w)
        return w.error();
    return okStatus();
}

// A unit booked onto a return has no costs yet: its outcome does not wait for them, and the log
// goes with the outcome only when both costs are numbers.
Status writeValidLog(Context& c)
{
    if (checkRepairLog(c.request.log))
        return okStatus();
    return writeLog(c);
}

// Moves a released unit back into stock after its row was made ready; `u` then names the line it
// went onto (movements::returnItem: another line of units of its model when its own was removed).
Status bringBack(Context& c, UnitRow& u)
{
    const movements::Outcome moved = movements::returnItem(c.db, u.id, c.request.clock);
    if (moved.kind == movements::Outcome::Kind::NotFound)
        return refused(kRestockNotFound);
    // The barcode is in stock already as a unit bought back since: the returned unit cannot join
    // it there, and the user is told so rather than shown a database error.
    if (moved.error.kind == DbError::Kind::UniqueViolation)
        return refused(moved.error.description);
    if (!moved.ok())
        return moved.error;
    u.batchCode = moved.batchCode;
    return okStatus();
}

Status recount(Context& c, const UnitRow& u)
{
    if (u.multiItem || u.batchCode <= 0)
        return okStatus();
    return counters::checkItemQty(c.db, u.batchCode);
}

Status repaired(Context& c)
{
    auto u = c.unit();
    if (!u)
        return u.error();
    if (u->where == UnitRow::Where::None)
        return refused(kRepairedNotFound);
    if (!u->multiItem) {
        const QString report = noted(u->report, QStringLiteral(" - UNIT REPAIRED"));
        if (u->where == UnitRow::Where::Released) {
            if (auto s = c.db.exec(ReleasedRepaired, {report, u->id}); !s)
                return s.error();
            // Out of stock already (released on its card) and of no sale, the unit the customer
            // keeps is theirs as sold on the return's sale, as one repaired in stock leaves.
            if (auto s = movements::soldOnReturnsSale(c.db, u->id, c.request.returnNo); !s)
                return s;
        } else {
            // The customer keeps a repaired unit: it leaves stock rather than stay a sold unit there,
            // as sold on the sale the return was booked against.
            if (auto s = c.db.exec(StockRepaired, {report, u->id}); !s)
                return s.error();
            const movements::Outcome out =
                movements::releaseToCustomer(c.db, u->id, c.request.returnNo, c.request.clock);
            if (!out.ok())
                return out.kind == movements::Outcome::Kind::NotFound ? refused(kRepairedNotFound) : out.error;
            if (auto s = recount(c, *u); !s)
                return s;
        }
    }
    return writeValidLog(c);
}

Status restocked(Context& c)
{
    auto u = c.unit();
    if (!u)
        return u.error();
    if (u->where == UnitRow::Where::None)
        return refused(kRestockNotFound);
    if (u->multiItem) {
        // The line takes back the quantity returned; the sold line stays among the released units.
        // It comes back as faulty when this return found a fault, as a single unit keeps the
        // FAULTY its booking gave it.
        const qint64 soldRow = u->where == UnitRow::Where::Released ? u->id : 0;
        auto onto = lineQuantityBack(c.db, u->batchCode, c.request.barcode.trimmed(), c.quantityReturned(),
                                     c.faultReported(), soldRow, c.request.returnNo);
        if (!onto)
            return onto.error();
    } else {
        const QString report = noted(u->report, QStringLiteral(" - ITEM RESTOCKED"));
        auto condition = c.conditionBack(*u);
        if (!condition)
            return condition.error();
        const QVariantList values{report, u->location, *condition, c.request.returnNo, u->id};
        if (auto s = c.db.exec(u->where == UnitRow::Where::Stock ? StockBackIn : ReleasedBackIn, values); !s)
            return s.error();
        if (u->where == UnitRow::Where::Released)
            if (auto s = bringBack(c, *u); !s)
                return s;
        c.db.notices().stockLineChanged(u->batchCode);
        if (auto s = recount(c, *u); !s)
            return s;
    }
    return writeValidLog(c);
}

// Only what came back goes to the supplier: it is a stock row of its own, at SUPPLIER, while the
// sold line keeps the sale of what the customer kept. An order line is counted by its quantity,
// not on its line's counters, so neither changes them.
Status partOfLineToSupplier(Context& c, const UnitRow& u, const QString& report)
{
    auto line = stock::lineTakingQuantityBack(c.db, u.batchCode, c.request.barcode.trimmed(), c.quantityReturned());
    if (!line)
        return line.error();
    auto made = c.db.insert(ReleasedLinePartToStock, {u.id});
    if (!made)
        return made.error();
    if (auto s = c.db.exec(StockLinePartAtSupplier, {c.quantityReturned(), report, c.request.returnNo, *line, *made});
        !s)
        return s.error();
    if (auto s = keepLineSold(c.db, u.id, c.request.returnNo); !s)
        return s;
    c.db.notices().stockLineChanged(*line);
    return okStatus();
}

Status toSupplier(Context& c)
{
    auto u = c.unit();
    if (!u)
        return u.error();
    if (u->where == UnitRow::Where::None)
        return refused(kRestockNotFound);
    const bool inStock = u->where == UnitRow::Where::Stock;
    const QString report =
        noted(u->report, inStock ? QStringLiteral(" - Returned to Supplier under Warranty")
                                 : QStringLiteral("- Returned to Supplier under Warranty"));
    if (!inStock && u->multiItem && c.quantityReturned() < u->quantity)
        return partOfLineToSupplier(c, *u, report);
    // A whole order line keeps the condition it was sold with: its line counts it by quantity.
    QVariant condition = u->condition;
    if (!u->multiItem) {
        auto back = c.conditionBack(*u);
        if (!back)
            return back.error();
        condition = *back;
    }
    const QVariantList values{report, QStringLiteral("SUPPLIER"), condition, c.request.returnNo, u->id};
    if (auto s = c.db.exec(inStock ? StockBackIn : ReleasedBackIn, values); !s)
        return s.error();
    if (!inStock)
        if (auto s = bringBack(c, *u); !s)
            return s;
    c.db.notices().stockLineChanged(u->batchCode);
    return recount(c, *u);
}

// The return's pending return despatch, made when it has none.
Result<OutcomeResult> pendingDespatch(Context& c)
{
    OutcomeResult out;
    auto found = c.db.scalar(PendingReturnDespatch, {c.request.returnNo});
    if (!found)
        return found.error();
    if (found->isValid() && !found->isNull()) {
        out.despatchNo = found->toLongLong();
        return out;
    }
    auto made = c.db.insert(NewReturnDespatch, {c.request.returnNo, c.customerNo, c.session.currentUser,
                                                c.request.clock().time().toString(QStringLiteral("HH:mm"))});
    if (!made)
        return made.error();
    out.despatchNo = *made;
    c.db.notices().documentChanged(ChangeNotices::Document::Despatch, out.despatchNo);
    out.despatchMade = true;
    return out;
}

Result<OutcomeResult> toCustomer(Context& c)
{
    auto u = c.unit();
    if (!u)
        return u.error();
    if (u->where == UnitRow::Where::None)
        return refused(kSendBackNotFound);
    OutcomeResult out;
    if (c.request.despatchNote) {
        auto d = pendingDespatch(c);
        if (!d)
            return d.error();
        out = *d;
    }
    if (!u->multiItem) {
        const QString location = c.request.location.trimmed();
        const QVariant where = location.isEmpty() ? u->location : QVariant(location);
        const QString report = noted(u->report, QStringLiteral(" - ITEM RETURNED TO CUSTOMER"));
        if (u->where == UnitRow::Where::Released) {
            if (auto s = c.db.exec(ReleasedSentBack, {where, report, u->id}); !s)
                return s.error();
        } else {
            // On the despatch the unit is held for the customer (allocated), so nobody sells it
            // meanwhile; without a despatch it stays as it was.
            const bool onDespatch = c.request.despatchNote;
            if (auto s = c.db.exec(StockSentBack,
                                   {where, report, onDespatch ? QVariant(QStringLiteral("Sold")) : u->status,
                                    onDespatch ? QVariant(QStringLiteral("TRUE")) : u->allocated,
                                    onDespatch ? QVariant(out.despatchNo) : QVariant(), u->id});
                !s)
                return s.error();
            c.db.notices().stockLineChanged(u->batchCode);
            if (auto s = recount(c, *u); !s)
                return s.error();
        }
    }
    return out;
}

Result<OutcomeResult> apply(Context& c)
{
    const OutcomeRequest& r = c.request;
    auto ret = c.db.select(LockReturn, {r.returnNo});
    if (!ret)
        return ret.error();
    if (ret->isEmpty())
        return refused(QStringLiteral("Return No %1 is no longer there.").arg(r.returnNo));
    if (ret->text(0, QStringLiteral("Status")).trimmed() == QLatin1String("Complete"))
        return refused(QStringLiteral("Return No %1 is complete.").arg(r.returnNo));
    c.customerNo = ret->text(0, QStringLiteral("Customer_No")).trimmed();
    c.salesOrderNo = text::num(ret->value(0, QStringLiteral("Sales_Order_No")));

    auto returned = c.db.select(ReturnedRow, {r.returnNo, r.barcode.trimmed()});
    if (!returned)
        return returned.error();
    if (returned->isEmpty())
        return refused(QStringLiteral("Item could not be found in Returned Items database!"));
    c.returned = *returned;
    c.returnedId = text::num(returned->value(0, QStringLiteral("id")));
    const QString recorded = returned->text(0, QStringLiteral("Status")).trimmed();
    if (!mayFollow(recorded) || (r.outcome == Outcome::Repaired && !recorded.isEmpty()))
        return refused(QStringLiteral("Item %1 has already been recorded as %2.").arg(r.barcode.trimmed(), recorded));
    // A unit the return's sale billed only after the return took it back is that sale's
    // customer's: the return holds no sold row of that sale.
    auto sale = saleOfReturnedUnit(c.db, r.returnNo, r.barcode, c.salesOrderNo);
    if (!sale)
        return sale.error();
    c.salesOrderNo = *sale;

    OutcomeResult out;
    switch (r.outcome) {
    case Outcome::Repaired:
        if (auto s = repaired(c); !s)
            return s.error();
        break;
    case Outcome::Restocked:
        if (auto s = restocked(c); !s)
            return s.error();
        break;
    case Outcome::ToSupplier:
        if (auto s = toSupplier(c); !s)
            return s.error();
        break;
    case Outcome::ToCustomer: {
        auto sent = toCustomer(c);
        if (!sent)
            return sent.error();
        out = *sent;
        // Without a despatch note nothing is recorded: the unit is still to be dealt with.
        if (!r.despatchNote)
            return out;
        if (auto s = c.db.exec(SetSentBack, {out.despatchNo, c.returnedId}); !s)
            return s.error();
        return out;
    }
    }
    if (auto s = recordReturned(c.db, c.returnedId, statusOf(r.outcome)); !s)
        return s.error();
    return out;
}

}  // namespace

Result<std::optional<ReturnedUnit>> loadReturnedUnit(Database& db, qint64 returnNo, const QString& barcode)
{
    auto r = db.select(UnitOfReturn, {returnNo, barcode.trimmed()});
    if (!r)
        return r.error();
    if (r->isEmpty())
        return std::optional<ReturnedUnit>();
    ReturnedUnit u;
    u.returnNo = returnNo;
    u.barcode = barcode.trimmed();
    u.customerNo = r->text(0, QStringLiteral("Return_Customer")).trimmed();
    u.status = r->text(0, QStringLiteral("Status")).trimmed();
    u.returnComplete = r->text(0, QStringLiteral("Return_Status")).trimmed() == QLatin1String("Complete");
    const auto money = [&](const char* column) {
        const QVariant v = r->value(0, QLatin1String(column));
        return v.isNull() ? QString() : numbox::text(Money::fromVariant(v));  // as the repair log's boxes read it back
    };
    u.log.lengthOfTime = r->text(0, QStringLiteral("Length_Of_Time"));
    u.log.costOfTime = money("Cost_Of_Time");
    u.log.warranty = r->text(0, QStringLiteral("Warranty"));
    u.log.partsUsed = r->text(0, QStringLiteral("Parts_Used"));
    u.log.costOfParts = money("Cost_Of_Parts");
    u.log.labour = r->text(0, QStringLiteral("Labour"));
    return std::optional<ReturnedUnit>(u);
}

std::optional<LogProblem> checkRepairLog(const RepairLog& log)
{
    if (!Money::parse(log.costOfTime))
        return LogProblem{QStringLiteral("Cost of time is numeric"), "txtCostofTime"};
    if (!Money::parse(log.costOfParts))
        return LogProblem{QStringLiteral("Cost of parts in numeric"), "txtCostofParts"};
    return std::nullopt;
}

Status saveRepairLog(Database& db, const Session& user, qint64 returnNo, const QString& barcode,
                     const RepairLog& log)
{
    if (auto problem = checkRepairLog(log))
        return refused(problem->message);
    return inTransaction(db, [&]() -> Status {
        if (auto may = returnsRight(db, user); !may)
            return may;
        auto ret = db.select(LockReturn, {returnNo});
        if (!ret)
            return ret.error();
        auto returned = db.select(ReturnedRow, {returnNo, barcode.trimmed()});
        if (!returned)
            return returned.error();
        if (ret->isEmpty() || returned->isEmpty())
            return okStatus();  // nothing to write to, as a missing row always was
        const Session nobody;
        OutcomeRequest request;
        request.log = log;
        Context c{db, nobody, request, ret->text(0, QStringLiteral("Customer_No")).trimmed(), *returned,
                  text::num(returned->value(0, QStringLiteral("id")))};
        db.notices().documentChanged(ChangeNotices::Document::Return, returnNo);
        return writeLog(c);
    });
}

Result<OutcomeResult> recordOutcome(Database& db, const Session& session, const OutcomeRequest& request)
{
    return inTransaction(db, [&]() -> Result<OutcomeResult> {
        if (auto may = returnsRight(db, session); !may)
            return may.error();
        Context c{db, session, request, {}, {}, 0};
        db.notices().documentChanged(ChangeNotices::Document::Return, request.returnNo);
        return apply(c);
    });
}

}  // namespace returns
