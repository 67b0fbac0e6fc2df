#include "returns/rules/ReturnsQueries.h"

namespace q {

// ---- credit margin
const NamedQuery CreditMarginCredit{"CreditDetailsCmd", "CreditMargin",
                                    "SELECT Credit_No, Return_No FROM credits WHERE Credit_No = ?{FOR_UPDATE}"};
const NamedQuery CreditMarginReturned{"ReturnedItems2Cmd", "CreditMargin",
                                      "SELECT Barcode_No, Quantity FROM returned_items WHERE Return_No = ? ORDER BY id"};
const NamedQuery CreditMarginReleased{
    "ReleasedItemCheckCmd", "CreditMargin",
    "SELECT Unit_Price, Sales_Price FROM released_items WHERE Barcode_No = ? ORDER BY id LIMIT 1"};
const NamedQuery CreditMarginInStock{
    "StockItemCheckCmd", "CreditMargin",
    "SELECT Unit_Price, Sales_Price FROM stock_items WHERE Barcode_No = ? ORDER BY id LIMIT 1"};
const NamedQuery CreditMarginUpdate{"CreditDetailsCmd", "margin", "UPDATE credits SET Margin = ? WHERE Credit_No = ?"};

}  // namespace q
