#pragma once

#include "core/db/NamedQuery.h"

// The statements of the specification builder and the stock-line window's lists.
namespace q {

// Learning a value of a category's attribute (StockAttributesListCmd): a value known already,
// in any letter case, is not stored twice.
extern const NamedQuery SpecLearnValue;

// The stock-line window's lists from a purchase order (POItemsCmd) and from the stock lines.
extern const NamedQuery PoFirstCategory;
extern const NamedQuery PoManufacturers;
extern const NamedQuery PoModels;
extern const NamedQuery PoLinePrice;
extern const NamedQuery LineManufacturers;

}  // namespace q
