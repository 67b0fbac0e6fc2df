#include "returns/rules/ReturnsQueries.h"

namespace q {

// ---- credit margin
const NamedQuery CreditMarginCredit{"CreditDetailsCmd", "CreditMargin",
                                    "SELECT Credit_No, Return_No FROM credits WHERE Credit_No = ?{FOR_UPDATE}"};
const NamedQuery CreditMarginReturned{"ReturnedItems2Cmd", "CreditMargin",
                                      "SELECT Barcode_No, Quantity FROM returned_items WHERE Return_No = ? ORDER BY id"};
const NamedQuery CreditMarginSale{"ReturnsCmd", "CreditMargin", "SELECT Sales_Order_No FROM return_s WHERE Return_No = ?"};
const NamedQuery CreditMarginOfReturn{
    "ReleasedItemCheckCmd", "CreditMargin of the return",
    "SELECT Unit_Price, Sales_Price FROM released_items WHERE Barcode_No = ? AND (Return_No = ? OR "
    "(Return_No IS NULL AND Sales_Order_No = ? AND ? <> 0)) ORDER BY CASE WHEN Return_No = ? THEN 0 ELSE 1 END, "
    "id DESC LIMIT 1"};
const NamedQuery CreditMarginBackInStock{
    "StockItemCheckCmd", "CreditMargin back in stock",
    "SELECT Unit_Price, Sales_Price FROM stock_items WHERE Barcode_No = ? AND Return_No = ? ORDER BY id LIMIT 1"};
const NamedQuery CreditMarginReleased{
    "ReleasedItemCheckCmd", "CreditMargin",
    "SELECT Unit_Price, Sales_Price FROM released_items WHERE Barcode_No = ? ORDER BY id LIMIT 1"};
const NamedQuery CreditMarginInStock{
    "StockItemCheckCmd", "CreditMargin",
    "SELECT Unit_Price, Sales_Price FROM stock_items WHERE Barcode_No = ? ORDER BY id LIMIT 1"};
const NamedQuery CreditMarginUpdate{"CreditDetailsCmd", "margin", "UPDATE credits SET Margin = ? WHERE Credit_No = ?"};

}  // namespace q
