#include "stock/rules/UnitBarcode.h"

#include "core/TextHelpers.h"
#include "core/db/MarkedBarcodes.h"
#include "stock/rules/StockDataQueries.h"
#include "stock/rules/UnitQueries.h"

namespace stock {

namespace {

// A unit before an order line of the same barcode.
const NamedQuery InStockHolder{"StockItemCmd", "barcode holder",
                               "SELECT Batch_Code, CASE WHEN Multi_Item = 'TRUE' THEN 1 ELSE 0 END, Sales_Order_No "
                               "FROM stock_items WHERE Barcode_No = ? ORDER BY 2, id LIMIT 1"};
// The unit as it last left stock: a barcode sold, brought back and sold again before this rule
// held has a released row for each sale, and the newest says where the unit is.
const NamedQuery ReleasedHolder{"ReleasedItemCheckCmd", "barcode holder",
                                "SELECT r.Sales_Order_No, o.Customer_No, r.Batch_Code, "
                                "CASE WHEN r.Multi_Item = 'TRUE' THEN 1 ELSE 0 END FROM released_items r "
                                "LEFT JOIN sales_order o ON o.Sales_Order_No = r.Sales_Order_No "
                                "WHERE r.Barcode_No = ? ORDER BY 4, r.id DESC LIMIT 1"};
// The barcode table's numbers: one drawn for a barcode the program makes in place of a held one,
// and given back when that one is held too, so the table records only barcodes written.
const NamedQuery BarcodeDrawn{"BarcodeCmd", "draw for a unit",
                              "INSERT INTO barcode (Barcode) VALUES (NULL) RETURNING ID"};
const NamedQuery BarcodeNotMade{"BarcodeCmd", "not made for a unit", "DELETE FROM barcode WHERE ID = ?"};
const NamedQuery BarcodeRecorded{"BarcodeCmd", "record", "INSERT INTO barcode (Barcode) VALUES (?)"};

// Numbers drawn for one row before the program gives up making its barcode: each is held only
// where someone typed a barcode of exactly that form.
constexpr int kMostDraws = 100;

BarcodeHolder orderLine(const QVector<QVariant>& row, int line, int order)
{
    BarcodeHolder holder;
    holder.where = BarcodeHolder::Where::OrderLine;
    holder.line = text::num(row[line]);
    holder.order = text::num(row[order]);
    return holder;
}

// Writes `barcode` on the row; Again when another workstation's unit took it meanwhile.
Status writeBarcode(Database& db, qint64 unitId, const QString& barcode)
{
    if (auto n = db.exec(q::AddUnitSetBarcode, {barcode, unitId}); !n) {
        if (n.error().kind == DbError::Kind::UniqueViolation)
            return DbError::again();
        return n.error();
    }
    return okStatus();
}

// A barcode the program makes in place of `first`, held: the line's code and a number drawn from
// the barcode table, which records it. The last one tried, with its holder, when every number
// drawn is held.
Result<GivenBarcode> madeInsteadOf(Database& db, qint64 batchCode, GivenBarcode first)
{
    GivenBarcode last = std::move(first);
    for (int i = 0; i < kMostDraws; ++i) {
        auto drawn = db.insert(BarcodeDrawn, {});
        if (!drawn)
            return drawn.error();
        GivenBarcode made;
        made.barcode = automaticBarcode(batchCode, *drawn);
        auto holder = barcodeHolder(db, made.barcode);
        if (!holder)
            return holder.error();
        if (!*holder) {
            if (auto n = db.exec(q::BarcodeNumber, {made.barcode, *drawn}); !n)
                return n.error();
            return made;
        }
        if (auto n = db.exec(BarcodeNotMade, {*drawn}); !n)
            return n.error();
        made.holder = *holder;
        last = std::move(made);
    }
    return last;
}

}  // namespace

QString unitBarcodeText(const QString& typed) { return text::trimKey(typed); }

QString automaticBarcode(qint64 batchCode, qint64 unitId)
{
    return QString::number(batchCode) + QLatin1Char('-') + QString::number(unitId, 16).toUpper();
}

namespace {

Result<std::optional<BarcodeHolder>> holderOf(Database& db, const QString& barcode);

}  // namespace

Result<std::optional<BarcodeHolder>> barcodeHolder(Database& db, const QString& barcode)
{
    auto holder = holderOf(db, barcode);
    if (!holder || *holder)
        return holder;
    // A unit an earlier version stored with a mark no label shows, kept so by the upgrade, reads
    // as its label: a new unit of that label would be a second unit that reads the same.
    auto kept = schema::markedbarcodes::keptReadingAs(db, text::trimKey(barcode));
    if (!kept)
        return kept.error();
    for (const QString& marked : *kept) {
        holder = holderOf(db, marked);
        if (!holder || *holder)
            return holder;
    }
    return std::optional<BarcodeHolder>();
}

namespace {

Result<std::optional<BarcodeHolder>> holderOf(Database& db, const QString& barcode)
{
    // Stock is read before the released units: a unit that leaves stock while this reads is seen
    // in stock (its move not committed yet) or among the released units (committed), never in
    // neither. One that comes back meanwhile is caught by the barcode's unique index as the new
    // unit is written.
    BarcodeHolder holder;
    auto inStock = db.select(InStockHolder, {barcode});
    if (!inStock)
        return inStock.error();
    if (!inStock->isEmpty()) {
        const QVector<QVariant>& row = inStock->rows[0];
        if (text::num(row[1]) == 1)
            return std::optional<BarcodeHolder>(orderLine(row, 0, 2));
        holder.line = text::num(row[0]);
        return std::optional<BarcodeHolder>(holder);
    }
    auto released = db.select(ReleasedHolder, {barcode});
    if (!released)
        return released.error();
    if (released->isEmpty())
        return std::optional<BarcodeHolder>();
    const QVector<QVariant>& row = released->rows[0];
    if (text::num(row[3]) == 1)
        return std::optional<BarcodeHolder>(orderLine(row, 2, 0));
    holder.order = text::num(row[0]);
    holder.customer = text::str(row[1]).trimmed();
    auto waiting = db.select(q::ReturnDespatchWaiting, {barcode, holder.order, holder.order});
    if (!waiting)
        return waiting.error();
    if (!waiting->isEmpty()) {
        holder.where = BarcodeHolder::Where::GoingBack;
        holder.returnNo = text::num(waiting->value(0, QStringLiteral("Return_No")));
        holder.despatchNo = text::num(waiting->value(0, QStringLiteral("Despatch_No")));
    } else {
        holder.where = holder.order > 0 ? BarcodeHolder::Where::Sold : BarcodeHolder::Where::Released;
    }
    return std::optional<BarcodeHolder>(holder);
}

}  // namespace

QString barcodeHeldMessage(const QString& barcode, const BarcodeHolder& holder)
{
    const QString throughAReturn = QStringLiteral(": a unit that comes back is taken in through a return.");
    switch (holder.where) {
    case BarcodeHolder::Where::InStock:
        return QStringLiteral("The barcode %1 is already in stock on line %2.").arg(barcode).arg(holder.line);
    case BarcodeHolder::Where::Sold:
        return QStringLiteral("%1 was sold on order %2").arg(barcode).arg(holder.order) +
               (holder.customer.isEmpty() ? QString() : QStringLiteral(" to ") + holder.customer) + throughAReturn;
    case BarcodeHolder::Where::GoingBack:
        return QStringLiteral("%1 waits on Despatch No %2 to go back to its customer on Return No %3")
                   .arg(barcode)
                   .arg(holder.despatchNo)
                   .arg(holder.returnNo) +
               throughAReturn;
    case BarcodeHolder::Where::OrderLine:
        return QStringLiteral("The barcode %1 names a quantity of line %2").arg(barcode).arg(holder.line) +
               (holder.order > 0 ? QStringLiteral(" on order %1").arg(holder.order) : QString()) +
               QStringLiteral(": a new unit needs a barcode of its own.");
    case BarcodeHolder::Where::Released: break;
    }
    return QStringLiteral("%1 was released from stock with no sale: the Restock on its unit card takes it back "
                          "into stock.")
        .arg(barcode);
}

Result<GivenBarcode> giveNewUnitBarcode(Database& db, qint64 unitId, qint64 batchCode, const QString& typed,
                                        RecordMade record)
{
    GivenBarcode given;
    given.barcode = unitBarcodeText(typed);
    const bool made = given.barcode.isEmpty();
    if (made)
        given.barcode = automaticBarcode(batchCode, unitId);
    auto holder = barcodeHolder(db, given.barcode);
    if (!holder)
        return holder.error();
    given.holder = *holder;
    if (given.holder && made) {
        auto instead = madeInsteadOf(db, batchCode, std::move(given));
        if (!instead)
            return instead;
        given = std::move(*instead);
    } else if (made && record == RecordMade::Yes) {
        if (auto n = db.exec(BarcodeRecorded, {given.barcode}); !n)
            return n.error();
    }
    if (given.holder)
        return given;
    if (auto s = writeBarcode(db, unitId, given.barcode); !s)
        return s.error();
    return given;
}

}  // namespace stock
