/*
 * Holds the SQL behind a credit note's margin: the credit's row leads to its return, the return to
 * its sale and units, the credit's lines give prices and quantities, and an update stores the
 * result.
 */
#include "returns/rules/ReturnsQueries.h"

namespace q {

// ---- credit margin
const NamedQuery CreditMarginCredit{"CreditDetailsCmd", "CreditMargin",
                                    "SELECT Credit_No, Return_No FROM credits WHERE Credit_No = ?{FOR_UPDATE}"};
// Read in id order, so the rows come the same way each time.
const NamedQuery CreditMarginReturned{"ReturnedItems2Cmd", "CreditMargin",
                                      "SELECT Barcode_No, Quantity FROM returned_items WHERE Return_No = ? ORDER BY id"};
const NamedQuery CreditMarginSale{"ReturnsCmd", "CreditMargin", "SELECT Sales_Order_No FROM return_s WHERE Return_No = ?"};
const NamedQuery CreditMarginLines{"GetCreditItemsCmd", "CreditMargin",
                                   "SELECT barcode_no, unit_price, sales_price, quantity FROM credit_items WHERE credit_no = ? "
                                   "ORDER BY id"};
const NamedQuery CreditMarginUpdate{"CreditDetailsCmd", "margin", "UPDATE credits SET Margin = ? WHERE Credit_No = ?"};

}  // namespace q
