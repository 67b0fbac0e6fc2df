/*
 * Supplies the direct items of a sales order: one purchase order for each supplier, then the sale
 * of the items, the invoice and its billing. suppliersOf first reads and checks all items and
 * groups them, so its refusals come before the first write. raiseOrder totals one group and stores
 * it. supplyDirect runs the steps in order and stops at the first error; it opens no transaction
 * itself, so a caller that wants all or nothing must provide one.
 */
#include "sales/rules/DirectSupply.h"

#include "core/TextHelpers.h"
#include "purchasing/rules/DirectOrder.h"
#include "sales/rules/InvoiceFigures.h"
#include "sales/rules/OrderInvoice.h"
#include "sales/rules/OrderTotals.h"

namespace sales {

namespace {

// The left join keeps an item whose batch has no stock_batch row; it merely arrives without a
// Cost_Price.
const NamedQuery DirectItems{
    "StockItemCheck2Cmd", "direct supply",
    "SELECT i.id, i.Barcode_No, i.Supplier_No, i.Batch_Code, i.Quantity, i.Multi_Item, i.Unit_Price, i.Category, "
    "i.Stock_Code, i.Model_Name, i.Manufacturer, i.Specification, b.Cost_Price FROM stock_items i "
    "LEFT JOIN stock_batch b ON b.Batch_Code = i.Batch_Code WHERE i.Sales_Order_No = ? AND i.Direct = 'TRUE' "
    "ORDER BY i.id"};
// Only contacts with the status Supplier count. When several rows match, the one with the lowest
// id comes first and is the one used.
const NamedQuery SupplierTaxCode{"ContactsCmd", "direct supplier",
                                 "SELECT Account_No, Tax_Code FROM contacts "
                                 "WHERE Account_No = ? AND Status = 'Supplier' ORDER BY id"};

// The Refused kind sets a rule the user can act on apart from a database failure.
DbError refused(const QString& text) { return DbError::make(0, text, DbError::Kind::Refused); }

struct Item {
    SoldUnit unit;
    purchasing::DirectLine line;
};

struct Supplier {
    QString key;  // the supplier's account number as its contact holds it
    // The contact's own code, or the request's default when the contact has none.
    QString taxCode;
    Money percent;
    QVector<Item> items;
};

// The cost of a direct item: what the order line cost, else its stock line's cost price.
Money costOf(const RowSet& r, int i)
{
    // A Unit_Price of zero counts as not given: 0 with a Cost_Price of 12.50 costs 12.50, while
    // 10.00 with the same Cost_Price stays 10.00.
    const Money own = Money::fromVariant(r.value(i, QStringLiteral("Unit_Price")));
    return own.isZero() ? Money::fromVariant(r.value(i, QStringLiteral("Cost_Price"))) : own;
}

// The suppliers of the order's direct items with their items, or the refusal of the first item
// that cannot be ordered. Nothing is written.
Result<QVector<Supplier>> suppliersOf(Database& db, const DirectSupplyRequest& req, const TaxTable& taxes)
{
    auto rows = db.select(DirectItems, {req.orderNo});
    if (!rows)
        return rows.error();
    QVector<Supplier> out;
    for (int i = 0; i < rows->size(); ++i) {
        auto t = [&](const char* col) { return rows->text(i, QLatin1String(col)).trimmed(); };
        const QString barcode = t("Barcode_No");
        const QString named = text::trimKey(t("Supplier_No"));
        // The word DIRECT in any letter case stands for no supplier, just like a blank.
        if (named.isEmpty() || named.compare(QLatin1String("DIRECT"), Qt::CaseInsensitive) == 0)
            return refused(directWithoutSupplierMessage(barcode));
        // The supplier is the contact the database finds by the item's number, and its purchase
        // order names it as the contact holds its number, so that every road finds it again.
        auto contact = db.select(SupplierTaxCode, {named});
        if (!contact)
            return contact.error();
        if (contact->isEmpty())
            return refused(directSupplierUnknownMessage(named, barcode));
        const QString key = text::trimKey(contact->text(0, QStringLiteral("Account_No")));
        // Groups are matched by the contact's number, not the item's text, so items that lead to
        // the same contact share one purchase order.
        auto found = std::find_if(out.begin(), out.end(), [&](const Supplier& s) { return text::sameKey(s.key, key); });
        if (found == out.end()) {
            Supplier s;
            s.key = key;
            s.taxCode = contact->text(0, QStringLiteral("Tax_Code")).trimmed();
            if (s.taxCode.isEmpty())
                s.taxCode = req.defaultTaxCode.trimmed();
            // The rate is looked up once for each supplier, when its group is made; an unknown
            // code refuses the whole order while nothing is written yet.
            const auto percent = rateOf(taxes, s.taxCode);
            if (!percent)
                return refused(unknownTaxCodeMessage(s.taxCode));
            s.percent = *percent;
            out.append(s);
            // Appending can move the vector's storage and leave the old iterator invalid, so it is
            // taken again and points at the new group.
            found = out.end() - 1;
        }
        Item item;
        const QVariant quantity = rows->value(i, QStringLiteral("Quantity"));
        // A blank quantity counts as one piece, so blank gives 1 and "3" gives 3.
        item.unit = {rows->value(i, QStringLiteral("id")).toLongLong(), barcode,
                     text::isTrue(rows->value(i, QStringLiteral("Multi_Item"))),
                     text::num(rows->value(i, QStringLiteral("Batch_Code"))),
                     text::str(quantity).trimmed().isEmpty() ? 1 : text::num(quantity)};
        purchasing::DirectLine& l = item.line;
        l.category = t("Category");
        l.stockCode = t("Stock_Code");
        l.modelNo = t("Model_Name");
        l.manufacturer = t("Manufacturer");
        l.specification = t("Specification");
        // Batch and quantity are copied from the unit, so the purchase line and the sale work with
        // the same figures.
        l.batchCode = item.unit.batchCode;
        l.quantity = item.unit.quantity;
        l.unitPrice = costOf(*rows, i);
        found->items.append(item);
    }
    return out;
}

Result<qint64> raiseOrder(Database& db, const DirectSupplyRequest& req, const Supplier& s)
{
    purchasing::DirectOrder o;
    o.salesOrderNo = req.orderNo;
    o.poDate = QDateTime(req.now.date(), QTime(0, 0));
    o.supplierNo = s.key;
    o.taxCode = s.taxCode;
    // An amount out of range is an empty MaybeMoney, and sums with it stay empty. Three pieces at
    // 10.00 give a net of 30.00; at 20 percent the tax is 6.00 and the gross 36.00.
    MaybeMoney net = Money();
    for (const Item& item : s.items) {
        purchasing::DirectLine l = item.line;
        const MaybeMoney total = MaybeMoney(l.unitPrice) * l.quantity;
        // Added before the test below, so an overflowing line empties net as well and the order is
        // refused after the loop.
        net = net + total;
        if (!total)
            break;
        l.total = *total;
        o.lines.append(l);
    }
    const MaybeMoney tax = net ? moneyAtRate(*net, s.percent) : std::nullopt;
    // An empty net or tax makes the gross empty too, so this one check covers all three values
    // read below.
    const MaybeMoney gross = roundCurrency(net + tax, 2);
    if (!gross)
        return DbError::make(6, QStringLiteral("Overflow (a purchase order total is beyond %1)").arg(Money::rangeText()));
    o.net = *net;
    o.tax = *tax;
    o.gross = *gross;
    return purchasing::createDirectOrder(db, o);
}

}  // namespace

QString directWithoutSupplierMessage(const QString& barcode)
{
    return QStringLiteral("The direct item %1 has no supplier. Choose its supplier on the order before handing it over.")
        .arg(barcode);
}

QString directSupplierUnknownMessage(const QString& supplier, const QString& barcode)
{
    return QStringLiteral("%1, the supplier of the direct item %2, is not a supplier contact. "
                          "Choose a listed supplier for it.")
        .arg(supplier, barcode);
}

Result<DirectSupplyResult> supplyDirect(Database& db, const DirectSupplyRequest& req, const TaxTable& taxes)
{
    // An order without direct items gives an empty list: no purchase order is raised, but the
    // later steps still run.
    auto suppliers = suppliersOf(db, req, taxes);
    if (!suppliers)
        return suppliers.error();
    DirectSupplyResult out;
    QList<SoldUnit> units;
    for (const Supplier& s : *suppliers) {
        auto po = raiseOrder(db, req, s);
        if (!po)
            return po.error();
        out.purchaseOrders.append(*po);
        for (const Item& item : s.items)
            units << item.unit;
    }
    // Sold in the order of the items, whatever supplier sends them.
    std::sort(units.begin(), units.end(), [](const SoldUnit& a, const SoldUnit& b) { return a.id < b.id; });
    // The clock passed in returns the request's time, so the sale carries the same moment as the
    // billing below.
    if (auto s = sellUnits(db, units, SaleKind::Direct, true, [&req] { return req.now; }); !s)
        return s.error();
    // The invoice is dated to the start of the day, as the purchase orders are, while billInvoice
    // gets the full time.
    auto invoice = orderInvoice(
        db, {req.orderNo, req.customerNo, req.despatchNo, QDateTime(req.now.date(), QTime(0, 0)), {}}, nullptr);
    if (!invoice)
        return invoice.error();
    out.invoiceNo = *invoice;
    // Needs the number of the invoice just made; its gross is the amount reported as debited.
    auto billed = billInvoice(db, out.invoiceNo, req.now);
    if (!billed)
        return billed.error();
    out.debited = billed->gross;
    // Direct items that were the last of an order whose invoice was exported and bills nothing more.
    if (auto s = orderUploadedWhenDone(db, req.orderNo); !s)
        return s.error();
    return out;
}

}  // namespace sales
