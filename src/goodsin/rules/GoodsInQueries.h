#pragma once

#include "core/db/NamedQuery.h"
#include "stock/rules/UnitQueries.h"

// The statements of the SpecBuilder dialog and the stock-line window's lists.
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

// Barcode numbers (BarcodeCmd): a counter row drawn, then given its number (q::BarcodeNumber of
// the stock rules).
extern const NamedQuery BarcodeDraw;

// Booking in (StockItemCmd, StockBatchCmd). Finding or making the line of a model runs under
// one guard (q::LineMakeGuard of the stock rules), so two workstations booking the first unit of a
// model make one line.
extern const NamedQuery BookInSerialTaken;
extern const NamedQuery BookInLine;
extern const NamedQuery BookInNewLine;
extern const NamedQuery LineComplete;
extern const NamedQuery BookInUnit;
extern const NamedQuery MultipleAddLine;
extern const NamedQuery MultipleAddNewLine;
extern const NamedQuery MultipleAddUnit;

// The stock-line window (StockBatchCheckCmd, StockBatchCmd, StockItemCmd).
extern const NamedQuery SaveMultiLine;
extern const NamedQuery OrderLineInsert;
extern const NamedQuery LineUpdate;
extern const NamedQuery LineUnitsOnOrder;
extern const NamedQuery LineMarkDeleted;
extern const NamedQuery LineTemplate;

// A line's counts, held for the change by a quantity that follows.
extern const NamedQuery LineCountsLock;

}  // namespace q
