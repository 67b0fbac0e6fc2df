#pragma once

#include "core/db/NamedQuery.h"

// The statements of the purchasing rules, by the name of the command they stand for.
namespace q {

// ---- the order's header
extern const NamedQuery PoCreate;          // POrderCmd
extern const NamedQuery PoHeader;          // SelPOrderCmd
extern const NamedQuery PoLock;            // SelPOrderCmd, taken before a write
extern const NamedQuery PoLockHeader;      // SelPOrderCmd, the same lock reading the whole header
extern const NamedQuery PoSave;
extern const NamedQuery PoComplete;
extern const NamedQuery PoCompletedTotals;
extern const NamedQuery PoDeleteLines;
extern const NamedQuery PoDeleteHeader;
extern const NamedQuery PoList;            // POListCmd
extern const NamedQuery PoListNamed;       // the same, of named orders only
extern const NamedQuery PoOfSalesOrder;

// ---- the order's lines
extern const NamedQuery PoLines;           // POItemsListCmd
extern const NamedQuery PoLine;            // GetPOItemCmd
extern const NamedQuery PoOfLine;          // GetPOItemCmd: the order a line is on
extern const NamedQuery PoLineAdd;         // POItemsCmd
extern const NamedQuery PoLineUpdate;
extern const NamedQuery PoLineDelete;
extern const NamedQuery PoLineReceived;
extern const NamedQuery PoLineSetReceived;

// ---- the document
extern const NamedQuery PoCompany;         // CompanyCmd
extern const NamedQuery PoContactByIdref;  // GetContactsCmd
extern const NamedQuery PoSalesOrder;      // GetSalesOrderCmd
extern const NamedQuery PoInvoiceOfOrder;  // InvoiceCmd

}  // namespace q
