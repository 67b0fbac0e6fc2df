#pragma once

#include "core/db/NamedQuery.h"

// The statements of the returns and credits rules, by the name of the command they stand for.
namespace q {

// Credit margin.
extern const NamedQuery CreditMarginCredit;     // CreditDetailsCmd
extern const NamedQuery CreditMarginReturned;   // ReturnedItems2Cmd
extern const NamedQuery CreditMarginSale;       // ReturnsCmd
extern const NamedQuery CreditMarginLines;      // GetCreditItemsCmd
extern const NamedQuery CreditMarginUpdate;

}  // namespace q
