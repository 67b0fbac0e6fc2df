#include "goodsin/rules/GoodsInQueries.h"

namespace q {

const NamedQuery SpecLearnValue{"StockAttributesListCmd", "learn",
                                "INSERT INTO category_attributes (category, attribute, value) VALUES (?, ?, ?) "
                                "ON CONFLICT DO NOTHING"};

const NamedQuery PoFirstCategory{"POItemsCmd", "first category",
                                 "SELECT Category FROM purchase_order_items WHERE PO_No = ? ORDER BY id LIMIT 1"};
const NamedQuery PoManufacturers{"POItemsCmd", "manufacturers",
                                 "SELECT Manufacturer FROM purchase_order_items WHERE PO_No = ? AND Category = ? "
                                 "ORDER BY id"};
const NamedQuery PoModels{"POItemsCmd", "models",
                          "SELECT Manufacturer, Model_No FROM purchase_order_items WHERE PO_No = ? AND Category = ? "
                          "ORDER BY id"};
const NamedQuery PoLinePrice{"POItemsCmd", "cost price",
                             "SELECT Unit_Price, Specification, Quantity, Stock_Code, SubCategory "
                             "FROM purchase_order_items WHERE PO_No = ? AND Manufacturer = ? AND Category = ? "
                             "AND Model_No = ? ORDER BY id LIMIT 1"};
// Lines that were removed are hidden here as everywhere else.
const NamedQuery LineManufacturers{"POItemsCmd", "line manufacturers",
                                   "SELECT Manufacturer FROM stock_batch WHERE Category = ? "
                                   "AND (Status IS NULL OR Status <> 'Deleted') ORDER BY id"};

}  // namespace q
