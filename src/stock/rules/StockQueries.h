#pragma once

#include "core/db/NamedQuery.h"

// The statements of the stock browser, the unit list and the unit card's opening.
namespace q {

// The stock window's list, one statement per rights variant (StockBatchCmd).
extern const NamedQuery StockListAdminShowAll;
extern const NamedQuery StockListAdmin;
extern const NamedQuery StockListNormalShowAll;
extern const NamedQuery StockListNormal;
extern const NamedQuery StockListEngineerSales;
extern const NamedQuery StockListEngineerShowAll;
extern const NamedQuery StockListEngineer;
// The same lists for one line (the category, when bound, comes first, then the Batch_Code).
extern const NamedQuery StockLineAdminShowAll;
extern const NamedQuery StockLineAdmin;
extern const NamedQuery StockLineNormalShowAll;
extern const NamedQuery StockLineNormal;
extern const NamedQuery StockLineEngineerSales;
extern const NamedQuery StockLineEngineerShowAll;
extern const NamedQuery StockLineEngineer;
// ... and for the lines a notice named, with their reorder mark.
extern const NamedQuery StockLinesAdminShowAll;
extern const NamedQuery StockLinesAdmin;
extern const NamedQuery StockLinesNormalShowAll;
extern const NamedQuery StockLinesNormal;
extern const NamedQuery StockLinesEngineerSales;
extern const NamedQuery StockLinesEngineerShowAll;
extern const NamedQuery StockLinesEngineer;
// How every one of those lists orders two lines, for a line put in place among the listed ones.
extern const NamedQuery StockListOrder;
// Lines at or below their reorder level, over the whole table, and the same test for one line.
extern const NamedQuery StockReorderSet;
extern const NamedQuery StockReorderLine;

// The filter lists (AllStockCmd).
extern const NamedQuery FilterManufacturersShowAll;
extern const NamedQuery FilterManufacturers;
extern const NamedQuery FilterModels;

// The searches (FindStockCmd). Each is the base of a search: the search adds its own conditions,
// built from a fixed list of columns and bound values. The filter and quick searches share
// their bases but for the sales class with Show All.
extern const NamedQuery FindFullShowAll;
extern const NamedQuery FindFull;
extern const NamedQuery FindSales;
extern const NamedQuery FindFilterSalesShowAll;
extern const NamedQuery FindQuickSalesShowAll;
extern const NamedQuery FindAdvancedFull;
extern const NamedQuery FindAdvancedSales;

// One stock line (StockBatchCheckCmd).
extern const NamedQuery StockLineRow;
extern const NamedQuery StockLineBundleNo;
extern const NamedQuery StockLineUpdate;
extern const NamedQuery StockLineLock;
extern const NamedQuery StockLineHeld;
extern const NamedQuery StockLineMarkDeleted;

// The units of a line in stock (StockItemListCmd) and released (ReleasedItemListCmd).
extern const NamedQuery UnitListSales;
extern const NamedQuery UnitListAll;
extern const NamedQuery UnitListInStock;
extern const NamedQuery UnitListInStockUnallocated;
extern const NamedQuery ReleasedListAdmin;
extern const NamedQuery ReleasedListOthers;

// Every unit row of a line (StockItemsBatchCmd).
extern const NamedQuery LineUnitsUpdate;
extern const NamedQuery LineUnitsOnOrders;
extern const NamedQuery LineUnitsRemove;

// One unit by barcode (StockItemCheckCmd, ReleasedItemCheckCmd).
extern const NamedQuery UnitByBarcode;
extern const NamedQuery UnitDetailByBarcode;
extern const NamedQuery ReleasedUnitByBarcode;
extern const NamedQuery ReleasedUnitDetailByBarcode;

// Purchase orders (POrderCmd).
extern const NamedQuery PurchaseOrderDate;

}  // namespace q
