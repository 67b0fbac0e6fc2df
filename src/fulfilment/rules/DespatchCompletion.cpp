#include "fulfilment/rules/DespatchCompletion.h"

#include "core/Session.h"
#include "core/TextHelpers.h"
#include "core/db/StoredRights.h"
#include "fulfilment/rules/DespatchClaim.h"
#include "sales/rules/InvoiceFigures.h"
#include "sales/rules/OrderInvoice.h"
#include "stock/rules/LockOrder.h"
#include "stock/rules/StockCounters.h"

#include <QList>
#include <QSet>

namespace despatch {

namespace {

// Taken first: the despatch is completed by whoever changes it from 'Pending', and by nobody
// else. A second completion of the same despatch waits here for the first and then finds it
// complete.
const NamedQuery TakeForCompletion{
    "DespatchCmd", "complete",
    "UPDATE despatch SET Status = 'Complete', Despatcher = ? WHERE Despatch_No = ? AND Status = 'Pending' "
    "AND (Despatcher IS NULL OR TRIM(Despatcher) = '' OR Despatcher = ? OR CAST(? AS TEXT) = 'TRUE')"};
const NamedQuery CompletionRow{"DespatchCmd", "completion",
                               "SELECT Despatch_No, Invoice_No, Sales_Order_No, Return_No, Return, Status, "
                               "Customer_No, Despatcher FROM despatch WHERE Despatch_No = ?"};
// The units are held as they are read, in id order: a completion takes all its units before any
// of their lines, as every work over several units does.
const NamedQuery UnitsOnDespatch{"StockItemCheckCmd", "despatch units",
                                 "SELECT id, Barcode_No, Status, Multi_Item, Batch_Code, Quantity, Direct "
                                 "FROM stock_items WHERE Despatch_No = ? ORDER BY id{FOR_UPDATE}"};
const NamedQuery CountUnpicked{"StockItemCheckCmd", "unpicked",
                               "SELECT COUNT(*) FROM stock_items WHERE Despatch_No = ? "
                               "AND (Status IS NULL OR TRIM(Status) <> 'Picked')"};

const NamedQuery NewRemainder{"NewDespatchCmd", "remainder",
                              "INSERT INTO despatch (Sales_Order_No, Customer_No, Status, Sales_Person, Despatcher, Time) "
                              "VALUES (?, ?, 'Pending', ?, 'part despatch', ?) RETURNING Despatch_No"};
const NamedQuery MoveUnpicked{"PartDespatch", "move",
                              "UPDATE stock_items SET Despatch_No = ? WHERE Despatch_No = ? "
                              "AND (Direct IS NULL OR Direct <> 'TRUE') AND (Status IS NULL OR TRIM(Status) <> 'Picked')"};
// A remainder split off a remainder carries units whose rows were written with the first split:
// written again, they would be billed twice.
const NamedQuery UnitsOnRemainder{"PartDespatch", "units",
                                  "SELECT s.id FROM stock_items s WHERE s.Despatch_No = ? AND NOT EXISTS (SELECT 1 FROM "
                                  "invoice_items i WHERE i.Sales_Order_No = s.Sales_Order_No AND i.Barcode_No = s.Barcode_No) "
                                  "ORDER BY s.id"};
// The units of the despatch whose rows are on their order's invoice already: those of a part
// despatch's remainder, put there when it was split off, also after a Cancel Order put them back
// on the order and a later hand-over on another despatch.
const NamedQuery UnitsInvoicedAhead{"PartDespatch", "invoiced ahead",
                                    "SELECT s.id FROM stock_items s WHERE s.Despatch_No = ? AND EXISTS (SELECT 1 FROM "
                                    "invoice_items i WHERE i.Sales_Order_No = s.Sales_Order_No AND i.Barcode_No = s.Barcode_No)"};

const NamedQuery DeleteDespatch{"DespatchCmd", "delete empty", "DELETE FROM despatch WHERE Despatch_No = ?"};
const NamedQuery LinkInvoice{"DespatchCmd", "invoice", "UPDATE despatch SET Invoice_No = ? WHERE Despatch_No = ?"};

const NamedQuery ReturnedPicked{"ReturnedItemsCheckCmd", "sent",
                                "UPDATE returned_items SET Status = 'Returned to Customer' "
                                "WHERE Despatch_No = ? AND Status = 'Picked'"};

// A unit sent back on the despatch that was out of stock already (released on its card while the
// return was open) and names no sale: the newest such row of each barcode, the return's own.
const NamedQuery SentBackOfNoSale{"ReleasedItemCheckCmd", "sent back of no sale",
                                  "SELECT rel.id, rel.Barcode_No, ri.Return_No FROM returned_items ri "
                                  "JOIN released_items rel ON rel.Barcode_No = ri.Barcode_No AND rel.Return_No = ri.Return_No "
                                  "WHERE ri.Despatch_No = ? AND rel.Sales_Order_No IS NULL "
                                  "AND (rel.Multi_Item IS NULL OR rel.Multi_Item <> 'TRUE') ORDER BY rel.id DESC"};

DbError refused(const QString& text) { return DbError::make(0, text, DbError::Kind::Refused); }

struct Unit {
    qint64 id = 0;
    QString barcode;
    bool picked = false;
    bool multiItem = false;
    qint64 batchCode = 0;
    qint64 quantity = 1;
};

Result<QList<Unit>> unitsOn(Database& db, qint64 despatchNo)
{
    auto rows = db.select(UnitsOnDespatch, {despatchNo});
    if (!rows)
        return rows.error();
    QList<Unit> out;
    for (const auto& r : rows->rows) {
        Unit u;
        u.id = r.value(0).toLongLong();
        u.barcode = text::str(r.value(1)).trimmed();
        u.picked = text::str(r.value(2)).trimmed() == QLatin1String("Picked");
        u.multiItem = text::isTrue(r.value(3));
        u.batchCode = text::num(r.value(4));
        u.quantity = text::str(r.value(5)).trimmed().isEmpty() ? 1 : text::num(r.value(5));
        out << u;
    }
    return out;
}

// The lines of the units, once all the units are held; a bundle's own line is one of them when
// its order line is on the despatch. Selling what was allocated leaves the bundles' quantities.
Status holdLinesOf(Database& db, const QList<Unit>& units)
{
    QList<qint64> lines;
    for (const Unit& u : units)
        lines << u.batchCode;
    if (auto held = movements::holdLines(db, lines, movements::Bundles::Left); !held)
        return held.error();
    return okStatus();
}

// The units leave stock the way every sale of an order's units does, each put on the order's
// invoice unless it is there already: a multi-item line put there twice would bill its quantity
// twice.
Status sell(Database& db, qint64 despatchNo, const QList<Unit>& units, const movements::Clock& clock)
{
    if (auto s = holdLinesOf(db, units); !s)
        return s;
    auto ahead = db.select(UnitsInvoicedAhead, {despatchNo});
    if (!ahead)
        return ahead.error();
    QSet<qint64> invoiced;
    for (const auto& r : ahead->rows)
        invoiced.insert(r.value(0).toLongLong());
    QList<sales::SoldUnit> fresh, onInvoice;
    for (const Unit& u : units)
        (invoiced.contains(u.id) ? onInvoice : fresh) << sales::SoldUnit{u.id, u.barcode, u.multiItem, u.batchCode, u.quantity};
    if (auto s = sales::sellUnits(db, fresh, sales::SaleKind::Despatched, true, clock); !s)
        return s;
    return sales::sellUnits(db, onInvoice, sales::SaleKind::Despatched, false, clock);
}

// The part despatch: a new pending despatch of the order takes the units not picked, each
// with its invoice line written now (the invoice lists every unit of the order that was on
// this despatch). Returns the new despatch's number.
Result<qint64> splitOffRemainder(Database& db, const RowSet& row, const CompletionRequest& request)
{
    const qint64 despatchNo = request.despatchNo;
    const QString time = request.clock().time().toString(QStringLiteral("HHmmss"));
    auto remainder = db.insert(NewRemainder, {row.value(0, QStringLiteral("Sales_Order_No")),
                                              row.text(0, QStringLiteral("Customer_No")).trimmed(),
                                              request.salesPerson.trimmed(), time});
    if (!remainder)
        return remainder.error();
    if (auto m = db.exec(MoveUnpicked, {*remainder, despatchNo}); !m)
        return m.error();
    db.notices().documentChanged(ChangeNotices::Document::Despatch, *remainder);
    auto moved = db.select(UnitsOnRemainder, {*remainder});
    if (!moved)
        return moved.error();
    for (const auto& r : moved->rows)
        if (auto s = movements::invoiceStockItem(db, r.value(0).toLongLong(), request.clock); !s)
            return s.error();
    return *remainder;
}

// The order's invoice, raised when it has none (the hand-over of direct items raises it first),
// going with `despatchNo`.
Result<qint64> orderInvoice(Database& db, qint64 orderNo, const QString& customerNo, qint64 despatchNo,
                            const CompletionRequest& request, bool* raised)
{
    const QDateTime now = request.clock();
    const QDateTime date(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
    return sales::orderInvoice(db, {orderNo, customerNo, despatchNo, date, request.deliveryReference}, raised);
}

Result<CompletionOutcome> completeSale(Database& db, const RowSet& row, const CompletionRequest& request)
{
    CompletionOutcome out;
    const qint64 despatchNo = request.despatchNo;
    const qint64 orderNo = text::num(row.value(0, QStringLiteral("Sales_Order_No")));
    const QString customerNo = row.text(0, QStringLiteral("Customer_No")).trimmed();
    auto units = unitsOn(db, despatchNo);
    if (!units)
        return units.error();
    const bool anyUnpicked = std::any_of(units->begin(), units->end(), [](const Unit& u) { return !u.picked; });
    if (request.mode == CompletionMode::AllPicked && anyUnpicked)
        return refused(kNotAllPicked);
    if (request.mode == CompletionMode::PartDespatch && anyUnpicked) {
        if (orderNo <= 0)
            return refused(QStringLiteral("This despatch has no sales order to part despatch."));
        auto remainder = splitOffRemainder(db, row, request);
        if (!remainder)
            return remainder.error();
        out.remainderDespatchNo = *remainder;
        units = unitsOn(db, despatchNo);
        if (!units)
            return units.error();
    }

    if (auto s = sell(db, despatchNo, *units, request.clock); !s)
        return s.error();
    out.unitsSent = int(units->size());
    // A despatch left without units goes; the invoice that named it follows its remainder.
    if (units->isEmpty()) {
        if (auto g = sales::despatchGoing(db, despatchNo, out.remainderDespatchNo); !g)
            return g.error();
        if (auto d = db.exec(DeleteDespatch, {despatchNo}); !d)
            return d.error();
        out.despatchDeleted = true;
    }
    if (orderNo <= 0)
        return out;

    const qint64 invoiceDespatch = out.despatchDeleted ? out.remainderDespatchNo : despatchNo;
    auto inv = orderInvoice(db, orderNo, customerNo, invoiceDespatch, request, &out.invoiceRaised);
    if (!inv)
        return inv.error();
    out.invoiceNo = *inv;
    for (qint64 d : {out.despatchDeleted ? 0 : despatchNo, out.remainderDespatchNo})
        if (d > 0)
            if (auto l = db.exec(LinkInvoice, {out.invoiceNo, d}); !l)
                return l.error();
    auto billed = sales::billInvoice(db, out.invoiceNo, request.clock());
    if (!billed)
        return billed.error();
    out.debited = billed->gross;
    // The last of an order whose invoice was exported before and bills nothing more.
    if (auto s = sales::orderUploadedWhenDone(db, orderNo); !s)
        return s.error();
    return out;
}

// A return sent back: the units the return attached to this despatch leave stock (no invoice,
// no debit), each as sold on the sale the return was booked against, and the returned units
// picked on it are recorded as sent.
Result<CompletionOutcome> completeReturn(Database& db, const RowSet& row, const CompletionRequest& request)
{
    CompletionOutcome out;
    auto units = unitsOn(db, request.despatchNo);
    if (!units)
        return units.error();
    if (auto s = holdLinesOf(db, *units); !s)
        return s.error();
    const qint64 returnNo = text::num(row.value(0, QStringLiteral("Return_No")));
    QList<qint64> recount, locked;  // locked: the lines whose lock a move has taken
    for (const Unit& u : *units) {
        const movements::Outcome o = movements::releaseToCustomer(db, u.id, returnNo, request.clock);
        if (!o.ok() && o.kind != movements::Outcome::Kind::NotFound)
            return o.error;
        if (o.ok())
            locked << o.batchCode;
        if (!u.multiItem && !recount.contains(u.batchCode))
            recount << u.batchCode;
    }
    for (qint64 line : recount)
        if (auto s = locked.contains(line) ? counters::recountLockedLine(db, line) : counters::checkItemQty(db, line); !s)
            return s.error();
    // What went back that had left stock before goes back as sold on the return's sale too.
    auto outOfStock = db.select(SentBackOfNoSale, {request.despatchNo});
    if (!outOfStock)
        return outOfStock.error();
    QSet<QString> seen;
    for (int i = 0; i < outOfStock->size(); ++i) {
        const QString barcode = outOfStock->text(i, QStringLiteral("Barcode_No"));
        if (seen.contains(barcode))
            continue;
        seen.insert(barcode);
        if (auto s = movements::soldOnReturnsSale(db, text::num(outOfStock->value(i, QStringLiteral("id"))),
                                                  text::num(outOfStock->value(i, QStringLiteral("Return_No"))));
            !s)
            return s.error();
    }
    out.unitsSent = int(units->size());
    if (auto s = db.exec(ReturnedPicked, {request.despatchNo}); !s)
        return s.error();
    return out;
}

}  // namespace

Result<CompletionOutcome> completeDespatch(Database& db, const Session& session, const CompletionRequest& request)
{
    return inTransaction(db, [&]() -> Result<CompletionOutcome> {
        auto acting = storedrights::actingUser(db, session);
        if (!acting)
            return acting.error();
        // It bills and debits the customer: the Despatch right as stored now, so one taken away on
        // another workstation completes nothing.
        if (!acting->mayUse(Right::Despatch))
            return refused(kCompletingNeedsTheDespatchRight);
        if (request.mode == CompletionMode::Override && !acting->adminUser)
            return refused(QStringLiteral("Only an administrator can override the picking check."));
        auto taken = db.exec(TakeForCompletion, {session.currentUser, request.despatchNo, session.currentUser,
                                                 text::flag(acting->adminUser)});
        if (!taken)
            return taken.error();
        auto row = db.select(CompletionRow, {request.despatchNo});
        if (!row)
            return row.error();
        if (row->isEmpty())
            return refused(QStringLiteral("This despatch is no longer there."));
        if (*taken == 0) {
            if (row->text(0, QStringLiteral("Status")).trimmed() == QLatin1String("Complete"))
                return refused(kAlreadyComplete);
            return refused(QStringLiteral("This Sales Order is being processed by ")
                           + row->text(0, QStringLiteral("Despatcher")).trimmed());
        }
        db.notices().documentChanged(ChangeNotices::Document::Despatch, request.despatchNo);
        if (text::isTrue(row->value(0, QStringLiteral("Return")))) {
            if (const qint64 returnNo = text::num(row->value(0, QStringLiteral("Return_No"))); returnNo > 0)
                db.notices().documentChanged(ChangeNotices::Document::Return, returnNo);
            return completeReturn(db, *row, request);
        }
        if (const qint64 orderNo = text::num(row->value(0, QStringLiteral("Sales_Order_No"))); orderNo > 0)
            db.notices().documentChanged(ChangeNotices::Document::SalesOrder, orderNo);
        return completeSale(db, *row, request);
    });
}

Result<int> unpickedUnits(Database& db, qint64 despatchNo)
{
    auto n = db.scalar(CountUnpicked, {despatchNo});
    if (!n)
        return n.error();
    return int(n->toLongLong());
}

}  // namespace despatch
