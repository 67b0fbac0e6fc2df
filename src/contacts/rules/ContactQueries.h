#pragma once

#include "core/db/NamedQuery.h"

// The statements of the contact windows, by the name of the command they stand for.
namespace q {

// One contact by its key (FindContactCmd).
extern const NamedQuery ContactByIdref;
// The same row, held until the save that read it commits.
extern const NamedQuery ContactHeldByIdref;
// The contact list of one kind, whole or by the beginning of the name (ContactsCmd).
extern const NamedQuery ContactListOfType;
extern const NamedQuery ContactListOfTypeByName;
// The same, of named accounts only.
extern const NamedQuery ContactListOfTypeNamed;
extern const NamedQuery ContactListOfTypeByNameNamed;
// How those lists order two account numbers, for a row put in place among the listed ones.
extern const NamedQuery ContactListOrder;
// Saving and deleting one contact (ContactsCmd, SelContactCmd).
extern const NamedQuery ContactInsert;
extern const NamedQuery ContactUpdate;
extern const NamedQuery ContactLastPaymentTyped;
// The notes alone, saved by another window (SelContactCmd).
extern const NamedQuery ContactNotesHeld;
extern const NamedQuery ContactNotesUpdate;
extern const NamedQuery ContactDelete;
// The invoices of an account, and the sales order of an invoice (GetCustInvCmd, InvoiceCmd).
extern const NamedQuery ContactInvoices;
extern const NamedQuery InvoiceSalesOrder;

}  // namespace q
