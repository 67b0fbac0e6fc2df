#include "contacts/rules/ContactQueries.h"

#include "core/db/NamedKeys.h"
#include "core/db/ServerOrder.h"

namespace q {

const NamedQuery ContactByIdref{"FindContactCmd", "", "SELECT * FROM contacts WHERE IDREF = ?"};
const NamedQuery ContactHeldByIdref{"FindContactCmd", "held for a save",
                                    "SELECT c.* FROM contacts c WHERE c.IDREF = ?{FOR_UPDATE}"};

#define ORV_LIST_COLUMNS \
    "SELECT Account_No, Account_Name, Contact_Name, Phone_No, Phone_No_2, Email, Last_Payment, Balance FROM contacts"
const NamedQuery ContactListOfType{"ContactsCmd", "list", ORV_LIST_COLUMNS " WHERE Status = ? ORDER BY Account_No"};
// The pattern is the name's beginning with its wildcards escaped, followed by "%".
const NamedQuery ContactListOfTypeByName{
    "ContactsCmd", "list by name",
    ORV_LIST_COLUMNS " WHERE Account_Name LIKE ? ESCAPE '\\' AND Status = ? ORDER BY Account_No"};
// The same lists, of the accounts a notice named only. On PostgreSQL each named account is looked
// up by the account number's index apart, whatever the planner knows of the table: on a table it
// has no statistics for (just after the books were loaded) it would scan the whole table for them.
// The list's own values are bound first, as on SQLite.
#define ORV_NAMED_PG(values, where)                                                                        \
    "SELECT c.Account_No, c.Account_Name, c.Contact_Name, c.Phone_No, c.Phone_No_2, c.Email, c.Last_Payment, " \
    "c.Balance FROM (SELECT " values ", CAST(? AS JSON) AS Named) f CROSS JOIN LATERAL (SELECT DISTINCT "   \
    "CAST(k AS CITEXT) AS Account_No FROM json_array_elements_text(f.Named) AS named(k)) a CROSS JOIN "       \
    "LATERAL (SELECT Account_No, Account_Name, Contact_Name, Phone_No, Phone_No_2, Email, Last_Payment, "    \
    "Balance FROM contacts WHERE Account_No = a.Account_No AND " where " OFFSET 0) c ORDER BY c.Account_No"
const NamedQuery ContactListOfTypeNamed{
    "ContactsCmd", "list, named accounts",
    ORV_LIST_COLUMNS " WHERE Status = ? AND " ORV_AMONG("Account_No") " ORDER BY Account_No",
    ORV_NAMED_PG("CAST(? AS CITEXT) AS Status", "Status = f.Status")};
const NamedQuery ContactListOfTypeByNameNamed{
    "ContactsCmd", "list by name, named accounts",
    ORV_LIST_COLUMNS " WHERE Account_Name LIKE ? ESCAPE '\\' AND Status = ? AND " ORV_AMONG("Account_No")
                     " ORDER BY Account_No",
    ORV_NAMED_PG("CAST(? AS CITEXT) AS Pattern, CAST(? AS CITEXT) AS Status",
                 "Account_Name LIKE f.Pattern ESCAPE '\\' AND Status = f.Status")};
#undef ORV_NAMED_PG
// How those lists order account numbers (see ServerOrder).
const NamedQuery ContactListOrder{"ContactsCmd", "order of account numbers", ORV_RANKED(ORV_KEY(0) " COLLATE UNOCASE"),
                                  ORV_RANKED_PG("CAST(" ORV_KEY_PG(0) " AS CITEXT)")};
#undef ORV_LIST_COLUMNS

// Columns whose value is empty are written as Null.
const NamedQuery ContactInsert{
    "ContactsCmd", "insert",
    "INSERT INTO contacts (IDREF, Account_No, Account_Name, Status, VAT_Number, Street, Street_1, Town, County, "
    "Country, Post_Code, Contact_Name, Phone_No, Mobile, Fax, Contact_Name_2, Phone_No_2, Email, www, Notes, "
    "Last_Payment, Balance, Credit_Terms, Credit_Limit, Account_Ref_Name, Tax_Code) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"};
// The payment boxes are written apart, and only when the user changed them.
const NamedQuery ContactUpdate{
    "ContactsCmd", "update",
    "UPDATE contacts SET Status = ?, VAT_Number = ?, Street = ?, Street_1 = ?, Town = ?, County = ?, Country = ?, "
    "Post_Code = ?, Contact_Name = ?, Phone_No = ?, Mobile = ?, Fax = ?, Contact_Name_2 = ?, Phone_No_2 = ?, "
    "Email = ?, www = ?, Notes = ?, Credit_Terms = ?, Credit_Limit = ?, Account_Ref_Name = ?, Tax_Code = ? "
    "WHERE IDREF = ?"};
const NamedQuery ContactLastPaymentTyped{"ContactsCmd", "typed last payment",
                                         "UPDATE contacts SET Last_Payment = ? WHERE IDREF = ?"};
// The notes a window other than the card saves (the sales order's customer notes).
const NamedQuery ContactNotesHeld{"SelContactCmd", "notes held for a save",
                                  "SELECT Notes FROM contacts WHERE IDREF = ?{FOR_UPDATE}"};
const NamedQuery ContactNotesUpdate{"SelContactCmd", "notes update", "UPDATE contacts SET Notes = ? WHERE IDREF = ?"};
const NamedQuery ContactDelete{"SelContactCmd", "delete", "DELETE FROM contacts WHERE IDREF = ?"};

const NamedQuery ContactInvoices{"GetCustInvCmd", "",
                                 "SELECT Invoice_No FROM invoice WHERE Customer_No = ? ORDER BY Invoice_No"};
const NamedQuery InvoiceSalesOrder{"InvoiceCmd", "sales order of invoice",
                                   "SELECT Sales_Order_No FROM invoice WHERE Invoice_No = ?"};
}  // namespace q
