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
// The same lists, of the accounts a notice named only.
const NamedQuery ContactListOfTypeNamed{
    "ContactsCmd", "list, named accounts",
    ORV_LIST_COLUMNS " WHERE Status = ? AND " ORV_AMONG("Account_No") " ORDER BY Account_No",
    ORV_LIST_COLUMNS " WHERE Status = ? AND " ORV_AMONG_TEXTS_PG("Account_No") " ORDER BY Account_No"};
const NamedQuery ContactListOfTypeByNameNamed{
    "ContactsCmd", "list by name, named accounts",
    ORV_LIST_COLUMNS " WHERE Account_Name LIKE ? ESCAPE '\\' AND Status = ? AND " ORV_AMONG("Account_No")
                     " ORDER BY Account_No",
    ORV_LIST_COLUMNS " WHERE Account_Name LIKE ? ESCAPE '\\' AND Status = ? AND " ORV_AMONG_TEXTS_PG("Account_No")
                     " ORDER BY Account_No"};
// How those lists order two account numbers (see ServerOrder).
const NamedQuery ContactListOrder{"ContactsCmd", "order of account numbers",
                                  ORV_HELD_NOT_AFTER(ORV_SIDE(0) " COLLATE UNOCASE"),
                                  ORV_HELD_NOT_AFTER_PG("CAST(" ORV_SIDE_PG(0) " AS CITEXT)")};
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
