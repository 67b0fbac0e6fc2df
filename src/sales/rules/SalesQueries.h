#pragma once

#include "core/db/NamedQuery.h"
#include "core/db/OrderHold.h"

// The statements of the sales orders, by the name of the command they stand for.
namespace sq {

// ---- the order row (GetSalesOrderCmd, SalesOrderCmd)
extern const NamedQuery OrderInsert;
extern const NamedQuery OrderRow;
using orders::OrderLock;
extern const NamedQuery OrderStatus;
extern const NamedQuery OrderRepairTaxCodes;
extern const NamedQuery OrderTotalsUpdate;
extern const NamedQuery OrderTotalsSave;
extern const NamedQuery OrderCustomerUpdate;
extern const NamedQuery OrderHeaderSave;
extern const NamedQuery OrderRates;
extern const NamedQuery OrderInvoiced;
extern const NamedQuery OrderCardSave;
extern const NamedQuery OrderCardNumberSave;
extern const NamedQuery OrderHandOverHeader;
extern const NamedQuery OrderDelete;
extern const NamedQuery OrderPaperwork;
extern const NamedQuery OrderSalesPersons;

// ---- the order list (SalesOrderListCmd) and its search: each as an administrator sees it [0]
// and without the Time column, as every other user sees it [1]
extern const NamedQuery OrderList[2];
extern const NamedQuery OrderListOfPerson[2];
extern const NamedQuery SearchCustomerLike[2];
extern const NamedQuery SearchCustomerEqual[2];
extern const NamedQuery SearchCustomerAbove[2];
extern const NamedQuery SearchCustomerBelow[2];
extern const NamedQuery SearchEmailLike[2];
extern const NamedQuery SearchEmailEqual[2];
extern const NamedQuery SearchEmailAbove[2];
extern const NamedQuery SearchEmailBelow[2];
// The same, of named orders only (their numbers bound last).
extern const NamedQuery OrderListNamed[2];
extern const NamedQuery OrderListOfPersonNamed[2];
extern const NamedQuery SearchCustomerLikeNamed[2];
extern const NamedQuery SearchCustomerEqualNamed[2];
extern const NamedQuery SearchCustomerAboveNamed[2];
extern const NamedQuery SearchCustomerBelowNamed[2];
extern const NamedQuery SearchEmailLikeNamed[2];
extern const NamedQuery SearchEmailEqualNamed[2];
extern const NamedQuery SearchEmailAboveNamed[2];
extern const NamedQuery SearchEmailBelowNamed[2];

// ---- the order's items (SOItemsListCmd, StockItemCheckCmd, StockBatchCheckCmd)
extern const NamedQuery OrderItems;
extern const NamedQuery OrderItem;
extern const NamedQuery ItemLineMinimum;
extern const NamedQuery ItemPriceUpdate;
extern const NamedQuery ItemBilledPrice;
extern const NamedQuery ItemSpecUpdate;
extern const NamedQuery ItemNotesRead;
extern const NamedQuery ItemNotesUpdate;
extern const NamedQuery ItemSupplierUpdate;
extern const NamedQuery ItemFree;
extern const NamedQuery ItemDelete;
extern const NamedQuery LineDirectLock;

// ---- adding stock
extern const NamedQuery UnitForOrder;
extern const NamedQuery UnitAllocate;
extern const NamedQuery LinePriceWhenNone;

// ---- the hand-over (StockCounterCmd, NewDespatchCmd)
extern const NamedQuery DirectItemCount;
extern const NamedQuery DespatchItemCount;
extern const NamedQuery DespatchItemsWithoutSupplier;
extern const NamedQuery DespatchInsert;
extern const NamedQuery DespatchStampUnits;
extern const NamedQuery DespatchStamp;

// ---- the customer (SelContactCmd)
extern const NamedQuery CustomerNotes;

}  // namespace sq
