#include "contacts/rules/ContactQueries.h"

#include "core/db/NamedKeys.h"

namespace q {

const NamedQuery ContactByIdref{"FindContactCmd", "", "SELECT * FROM contacts WHERE IDREF = ?"};
const NamedQuery ContactHeldByIdref{"FindContactCmd", "held for a save",
                                    "SELECT c.* FROM contacts c WHERE c.IDREF = ?{FOR_UPDATE}"};

#define ORV_LIST_FIELDS "Account_No, Account_Name, Contact_Name, Phone_No, Phone_No_2, Email, Last_Payment, Balance"
#define ORV_LIST_COLUMNS "SELECT " ORV_LIST_FIELDS " FROM contacts"
const NamedQuery ContactListOfType{"ContactsCmd", "list", ORV_LIST_COLUMNS " WHERE Status = ? ORDER BY Account_No"};
// The pattern is the name's beginning with its wildcards escaped, followed by "%".
const NamedQuery ContactListOfTypeByName{
    "ContactsCmd", "list by name",
    ORV_LIST_COLUMNS " WHERE Account_Name LIKE ? ESCAPE '\\' AND Status = ? ORDER BY Account_No"};
// The same lists, of the accounts a notice named only. On PostgreSQL each row comes with the
// account the list puts just before it (Listed_After, Null for the first), by the list's own
// conditions: the database's locale orders the account numbers there, and the program cannot
// reproduce its order (ContactListWindow puts a row after that account). The account number's
// index finds it from the row's own place. The name's pattern is bound once, for the list and for
// the account before each row.
#define ORV_LISTED_AFTER(name)                                                                                \
    ", (SELECT p.Account_No FROM contacts p WHERE " name "p.Status = c.Status AND p.Account_No < c.Account_No " \
    "ORDER BY p.Account_No DESC LIMIT 1) AS Listed_After"
const NamedQuery ContactListOfTypeNamed{
    "ContactsCmd", "list, named accounts",
    ORV_LIST_COLUMNS " WHERE Status = ? AND " ORV_AMONG("Account_No") " ORDER BY Account_No",
    "SELECT " ORV_LIST_FIELDS ORV_LISTED_AFTER("") " FROM contacts c WHERE Status = ? AND "
        ORV_AMONG_TEXTS_PG("Account_No") " ORDER BY Account_No"};
const NamedQuery ContactListOfTypeByNameNamed{
    "ContactsCmd", "list by name, named accounts",
    ORV_LIST_COLUMNS " WHERE Account_Name LIKE ? ESCAPE '\\' AND Status = ? AND " ORV_AMONG("Account_No")
                     " ORDER BY Account_No",
    "SELECT " ORV_LIST_FIELDS ORV_LISTED_AFTER("p.Account_Name LIKE f.Pattern ESCAPE '\\' AND ")
    " FROM (SELECT CAST(? AS CITEXT) AS Pattern) f CROSS JOIN contacts c WHERE c.Account_Name LIKE f.Pattern "
    "ESCAPE '\\' AND c.Status = ? AND " ORV_AMONG_TEXTS_PG("c.Account_No") " ORDER BY c.Account_No"};
#undef ORV_LISTED_AFTER
#undef ORV_LIST_COLUMNS
#undef ORV_LIST_FIELDS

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
