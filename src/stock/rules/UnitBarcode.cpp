#include "stock/rules/UnitBarcode.h"

#include "core/TextHelpers.h"
#include "stock/rules/StockDataQueries.h"
#include "stock/rules/UnitQueries.h"

namespace stock {

namespace {

const NamedQuery InStockHolder{"StockItemCmd", "barcode holder",
                               "SELECT Batch_Code FROM stock_items WHERE Barcode_No = ? "
                               "AND (Multi_Item IS NULL OR Multi_Item <> 'TRUE') LIMIT 1"};
// The unit as it last left stock: a barcode sold, brought back and sold again before this rule
// held has a released row for each sale, and the newest says where the unit is.
const NamedQuery ReleasedHolder{"ReleasedItemCheckCmd", "barcode holder",
                                "SELECT r.Sales_Order_No, o.Customer_No FROM released_items r "
                                "LEFT JOIN sales_order o ON o.Sales_Order_No = r.Sales_Order_No "
                                "WHERE r.Barcode_No = ? AND (r.Multi_Item IS NULL OR r.Multi_Item <> 'TRUE') "
                                "ORDER BY r.id DESC LIMIT 1"};

}  // namespace

Result<std::optional<BarcodeHolder>> barcodeHolder(Database& db, const QString& barcode)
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
        holder.line = text::num(inStock->rows[0][0]);
        return std::optional<BarcodeHolder>(holder);
    }
    auto released = db.select(ReleasedHolder, {barcode});
    if (!released)
        return released.error();
    if (released->isEmpty())
        return std::optional<BarcodeHolder>();
    holder.order = text::num(released->rows[0][0]);
    holder.customer = text::str(released->rows[0][1]).trimmed();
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
    case BarcodeHolder::Where::Released: break;
    }
    return QStringLiteral("%1 was released from stock with no sale: the Restock on its unit card takes it back "
                          "into stock.")
        .arg(barcode);
}

Result<std::optional<BarcodeHolder>> giveNewUnitBarcode(Database& db, qint64 unitId, const QString& barcode)
{
    auto holder = barcodeHolder(db, barcode);
    if (!holder || *holder)
        return holder;
    if (auto n = db.exec(q::AddUnitSetBarcode, {barcode, unitId}); !n) {
        if (n.error().kind == DbError::Kind::UniqueViolation)
            return DbError::again();
        return n.error();
    }
    return std::optional<BarcodeHolder>();
}

}  // namespace stock
