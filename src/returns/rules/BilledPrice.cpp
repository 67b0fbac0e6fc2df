#include "returns/rules/BilledPrice.h"

#include "core/TextHelpers.h"

namespace returns {
namespace {

const NamedQuery InvoiceRowOfSale{"SoldItemsCmd", "billed price of a sold unit",
                                  "SELECT Sales_Price, Quantity, Value FROM invoice_items "
                                  "WHERE Sales_Order_No = ? AND Barcode_No = ? ORDER BY id LIMIT 1"};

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
        return unit.salePrice;
    auto row = db.select(InvoiceRowOfSale, {unit.salesOrderNo, unit.barcode});
    if (!row)
        return row.error();
    if (row->isEmpty() || row->rows[0][0].isNull())
        return unit.salePrice;
    const Money price = Money::fromVariant(row->rows[0][0]);
    if (!unit.multiItem)
        return price;
    if (!billsAtItsPrice(price, text::num(row->rows[0][1]), Money::fromVariant(row->rows[0][2])))
        return unit.salePrice;
    return price;
}

}  // namespace returns
