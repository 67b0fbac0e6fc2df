/*
 * Writes a purchase order and its lines in one transaction and returns the number the database
 * gave it. The order row goes first, because each line carries its number; the first insert that
 * fails ends the work with its error. Amounts are stored as the caller worked them out.
 */
#include "purchasing/rules/DirectOrder.h"

namespace purchasing {

namespace {

const NamedQuery DirectOrderInsert{
    "GetDirectPOCmd", "new",
    "INSERT INTO purchase_order (Sales_Order_No, PO_Date, Supplier_No, Tax_Code, CarrTax_Code, Currency, "
    "Payment_Type, Direct, Status, Net, Tax, Gross) "
    "VALUES (?, ?, ?, ?, ?, 'GBP', 'Account', 'TRUE', 'Pending', ?, ?, ?) RETURNING PO_No"};
const NamedQuery DirectLineInsert{
    "POItemsCmd", "direct",
    "INSERT INTO purchase_order_items (PO_No, Category, Stock_Code, Batch_Code, Model_No, Manufacturer, "
    "Specification, Quantity, Unit_Price, Total_Price, Received) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'TRUE') "
    "RETURNING id"};

}  // namespace

Result<qint64> createDirectOrder(Database& db, const DirectOrder& o)
{
    // One work (a part of the caller's), so that its notice names the order it wrote.
    return inTransaction(db, [&]() -> Result<qint64> {
        // The tax code is bound twice, for Tax_Code and CarrTax_Code; the values must keep the
        // order of the column list.
        auto po = db.insert(DirectOrderInsert, {o.salesOrderNo, o.poDate, o.supplierNo, o.taxCode, o.taxCode,
                                                o.net.toSql(), o.tax.toSql(), o.gross.toSql()});
        if (!po)
            return po.error();
        for (const DirectLine& l : o.lines) {
            auto w = db.insert(DirectLineInsert, {*po, l.category, l.stockCode, l.batchCode, l.modelNo,
                                                  l.manufacturer, l.specification, l.quantity, l.unitPrice.toSql(),
                                                  l.total.toSql()});
            if (!w)
                return w.error();
        }
        // Announced only after the last line is in, so a failed line leaves no notice of the
        // order.
        db.notices().documentChanged(ChangeNotices::Document::PurchaseOrder, *po);
        return *po;
    });
}

}  // namespace purchasing
