#include "returns/rules/BilledPrice.h"

#include "core/TextHelpers.h"

namespace returns {
namespace {

const NamedQuery InvoiceRowOfSale{"SoldItemsCmd", "billed price of a sold unit",
                                  "SELECT Sales_Price, Quantity, Value FROM invoice_items "
                                  "WHERE Sales_Order_No = ? AND Barcode_No = ? ORDER BY id LIMIT 1"};

// The unit as its sale sold it: the sale's sold row, else the sale's invoice row, else (a unit of
// no sale) a released row of none, else the unit in stock.
const NamedQuery SoldRowOfSale{"ReleasedItemCheckCmd", "unit of the sale",
                               "SELECT Unit_Price, Sales_Price, Multi_Item FROM released_items "
                               "WHERE Barcode_No = ? AND Sales_Order_No = ? ORDER BY id DESC LIMIT 1"};
const NamedQuery InvoiceRowOfUnit{"SoldItemsCmd", "unit of the sale",
                                  "SELECT Unit_Price, Sales_Price FROM invoice_items "
                                  "WHERE Sales_Order_No = ? AND Barcode_No = ? ORDER BY id LIMIT 1"};
const NamedQuery ReleasedOfNoSale{"ReleasedItemCheckCmd", "unit of no sale",
                                  "SELECT Unit_Price, Sales_Price, Multi_Item FROM released_items "
                                  "WHERE Barcode_No = ? AND (Sales_Order_No IS NULL OR ? = 0) ORDER BY id LIMIT 1"};
const NamedQuery InStockOfNoSale{"StockItemCheckCmd", "unit of no sale",
                                 "SELECT Unit_Price, Sales_Price, Multi_Item FROM stock_items "
                                 "WHERE Barcode_No = ? ORDER BY id LIMIT 1"};

// Whether a row bills everything it lists at its price: its value is the price times the
// quantity, to the penny as invoices value their rows now or exactly as earlier ones did.
bool billsAtItsPrice(Money price, qint64 quantity, Money value)
{
    const MaybeMoney shown = roundCurrency(price, 2) * quantity;
    const MaybeMoney exact = MaybeMoney(price) * quantity;
    return (shown && *shown == value) || (exact && *exact == value);
}

}  // namespace

Result<Money> billedPrice(Database& db, const SoldUnit& unit)
{
    if (unit.salesOrderNo <= 0)
        return Money();
    auto row = db.select(InvoiceRowOfSale, {unit.salesOrderNo, unit.barcode});
    if (!row)
        return row.error();
    if (row->isEmpty())
        return unit.multiItem ? unit.salePrice : Money();
    if (row->rows[0][0].isNull())
        return unit.salePrice;
    const Money price = Money::fromVariant(row->rows[0][0]);
    if (!unit.multiItem)
        return price;
    if (!billsAtItsPrice(price, text::num(row->rows[0][1]), Money::fromVariant(row->rows[0][2])))
        return unit.salePrice;
    return price;
}

Result<bool> billedBySale(Database& db, qint64 salesOrderNo, const QString& barcode)
{
    if (salesOrderNo <= 0)
        return false;
    auto row = db.select(InvoiceRowOfSale, {salesOrderNo, barcode});
    if (!row)
        return row.error();
    if (!row->isEmpty())
        return true;
    auto sold = unitAsSold(db, salesOrderNo, barcode);
    if (!sold)
        return sold.error();
    return sold->has_value() && (**sold).stillSold && (**sold).multiItem;
}

Result<std::optional<AsSold>> unitAsSold(Database& db, qint64 salesOrderNo, const QString& barcode)
{
    const qint64 sale = std::max<qint64>(0, salesOrderNo);
    const std::initializer_list<std::pair<const NamedQuery*, QVariantList>> lookups{
        {&SoldRowOfSale, {barcode, sale}},
        {&InvoiceRowOfUnit, {sale, barcode}},
        {&ReleasedOfNoSale, {barcode, sale}},
        {&InStockOfNoSale, {barcode}},
    };
    for (const auto& [query, params] : lookups) {
        auto found = db.select(*query, params);
        if (!found)
            return found.error();
        if (found->isEmpty())
            continue;
        AsSold u;
        u.cost = Money::fromVariant(found->value(0, QStringLiteral("Unit_Price")));
        u.price = Money::fromVariant(found->value(0, QStringLiteral("Sales_Price")));
        // An invoice row does not tell: it is read only for a unit, which is all that leaves a sale.
        u.multiItem = text::isTrue(found->value(0, QStringLiteral("Multi_Item")));
        u.stillSold = query == &SoldRowOfSale;
        return std::optional<AsSold>(u);
    }
    return std::optional<AsSold>();
}

}  // namespace returns
