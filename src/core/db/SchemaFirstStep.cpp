/*
 * Builds the first layout of a database from fixed lists of statements: one list of CREATE TABLE
 * texts for each engine and one list of indexes that both engines share. The single entry point
 * asks the connection which engine it talks to, prepares the case-insensitive text type where
 * PostgreSQL needs it, then sends the matching tables and after them the indexes. Each statement
 * goes through the same connection, one at a time, and the first failure ends the work and becomes
 * the result. The order matters, because tables name the text type and indexes name the tables.
 */
#include "core/db/SchemaFirstStep.h"

#include "core/db/Database.h"

// The layout the first step makes, written out in full for each engine. It does not follow the
// table list of Schema.cpp or the column types of Dialect: when the layout changes, a new step
// makes the change on every database, and this text stays as it is. (returned_items.Despatch_No
// and invoice.Billed are not here: their steps add them.)

namespace schema {

namespace {

// Text compares through our UNOCASE collation (SqliteText.h); keys come from AUTOINCREMENT, so a
// key once given is never given again.
const char* const kSqliteTables[] = {
    "CREATE TABLE stock_batch (id INTEGER PRIMARY KEY AUTOINCREMENT, Batch_Code INTEGER, "
    "Category TEXT COLLATE UNOCASE, Sub_Category TEXT COLLATE UNOCASE, Manufacturer TEXT COLLATE UNOCASE, "
    "Model_Name TEXT COLLATE UNOCASE, Model_Specification TEXT COLLATE UNOCASE, Part_Number TEXT COLLATE UNOCASE, "
    "Stock_Code TEXT COLLATE UNOCASE, Serial_No TEXT COLLATE UNOCASE, Interface TEXT COLLATE UNOCASE, "
    "Quantity_available INTEGER, Allocated INTEGER, Faulty INTEGER, Cost_Price NUMERIC(19,4), "
    "Sales_Price NUMERIC(19,4), Multi_Item TEXT COLLATE UNOCASE, Location TEXT COLLATE UNOCASE, "
    "Status TEXT COLLATE UNOCASE, Reorder TEXT COLLATE UNOCASE, Reorder_Level INTEGER, PO_No INTEGER, "
    "Supplier TEXT COLLATE UNOCASE, Direct TEXT COLLATE UNOCASE, Template TEXT COLLATE UNOCASE, "
    "Condition TEXT COLLATE UNOCASE, Bundle_No INTEGER)",
    "CREATE TABLE stock_items (Category TEXT COLLATE UNOCASE, Manufacturer TEXT COLLATE UNOCASE, "
    "Model_Name TEXT COLLATE UNOCASE, Barcode_No TEXT COLLATE UNOCASE, Serial_No TEXT COLLATE UNOCASE, "
    "Specification TEXT COLLATE UNOCASE, Status TEXT COLLATE UNOCASE, Location TEXT COLLATE UNOCASE, "
    "Engineer TEXT COLLATE UNOCASE, Cosmetic_Damage TEXT COLLATE UNOCASE, Fault_Report TEXT COLLATE UNOCASE, "
    "PO_No INTEGER, Supplier_No TEXT COLLATE UNOCASE, Sales_Price NUMERIC(19,4), Grade TEXT COLLATE UNOCASE, "
    "Condition TEXT COLLATE UNOCASE, Item_Picker TEXT COLLATE UNOCASE, Allocated TEXT COLLATE UNOCASE, "
    "Batch_Code INTEGER, Stock_Code TEXT COLLATE UNOCASE, Unit_Price NUMERIC(19,4), Despatch_No INTEGER, "
    "Sales_Order_No INTEGER, Invoice_No INTEGER, Return_No INTEGER, Entry_Date TIMESTAMP, Quantity INTEGER, "
    "Multi_Item TEXT COLLATE UNOCASE, Notes TEXT COLLATE UNOCASE, Interface TEXT COLLATE UNOCASE, "
    "Sub_Category TEXT COLLATE UNOCASE, Part_Number TEXT COLLATE UNOCASE, Extra1 TEXT COLLATE UNOCASE, "
    "Extra2 TEXT COLLATE UNOCASE, Extra3 TEXT COLLATE UNOCASE, Extra4 TEXT COLLATE UNOCASE, "
    "Extra5 TEXT COLLATE UNOCASE, Direct TEXT COLLATE UNOCASE, id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "Despatch_Status TEXT COLLATE UNOCASE)",
    "CREATE TABLE released_items (Category TEXT COLLATE UNOCASE, Manufacturer TEXT COLLATE UNOCASE, "
    "Model_Name TEXT COLLATE UNOCASE, Barcode_No TEXT COLLATE UNOCASE, Serial_No TEXT COLLATE UNOCASE, "
    "Specification TEXT COLLATE UNOCASE, Status TEXT COLLATE UNOCASE, Location TEXT COLLATE UNOCASE, "
    "Engineer TEXT COLLATE UNOCASE, Cosmetic_Damage TEXT COLLATE UNOCASE, Fault_Report TEXT COLLATE UNOCASE, "
    "PO_No INTEGER, Supplier_No TEXT COLLATE UNOCASE, Sales_Price NUMERIC(19,4), Grade TEXT COLLATE UNOCASE, "
    "Condition TEXT COLLATE UNOCASE, Item_Picker TEXT COLLATE UNOCASE, Allocated TEXT COLLATE UNOCASE, "
    "Batch_Code INTEGER, Stock_Code TEXT COLLATE UNOCASE, Unit_Price NUMERIC(19,4), Despatch_No INTEGER, "
    "Sales_Order_No INTEGER, Invoice_No INTEGER, Return_No INTEGER, Entry_Date TIMESTAMP, Quantity INTEGER, "
    "Multi_Item TEXT COLLATE UNOCASE, Notes TEXT COLLATE UNOCASE, Interface TEXT COLLATE UNOCASE, "
    "Sub_Category TEXT COLLATE UNOCASE, Part_Number TEXT COLLATE UNOCASE, Extra1 TEXT COLLATE UNOCASE, "
    "Extra2 TEXT COLLATE UNOCASE, Extra3 TEXT COLLATE UNOCASE, Extra4 TEXT COLLATE UNOCASE, "
    "Extra5 TEXT COLLATE UNOCASE, Direct TEXT COLLATE UNOCASE, id INTEGER PRIMARY KEY AUTOINCREMENT)",
    "CREATE TABLE invoice_items (id INTEGER PRIMARY KEY AUTOINCREMENT, Sales_Order_No INTEGER, "
    "Barcode_No TEXT COLLATE UNOCASE, Manufacturer TEXT COLLATE UNOCASE, Model_Name TEXT COLLATE UNOCASE, "
    "Specification TEXT COLLATE UNOCASE, Serial_No TEXT COLLATE UNOCASE, Unit_Price NUMERIC(19,4), "
    "Sales_Price NUMERIC(19,4), Return_No INTEGER, Quantity INTEGER, Value NUMERIC(19,4), Batch_Code INTEGER)",
    "CREATE TABLE bundle (id INTEGER PRIMARY KEY AUTOINCREMENT, DataName TEXT COLLATE UNOCASE, "
    "DataValue TEXT COLLATE UNOCASE, Misc TEXT COLLATE UNOCASE)",
    "CREATE TABLE barcode (ID INTEGER PRIMARY KEY AUTOINCREMENT, Barcode TEXT COLLATE UNOCASE, "
    "Time TEXT COLLATE UNOCASE)",
    "CREATE TABLE sales_order (Sales_Order_No INTEGER PRIMARY KEY AUTOINCREMENT, Order_Date TIMESTAMP, "
    "Sales_Person TEXT COLLATE UNOCASE, Status TEXT COLLATE UNOCASE, Customer_No TEXT COLLATE UNOCASE, "
    "Delivery_Address TEXT COLLATE UNOCASE, Notes TEXT COLLATE UNOCASE, Ref_No TEXT COLLATE UNOCASE, "
    "Currency TEXT COLLATE UNOCASE, Payment_Type TEXT COLLATE UNOCASE, Card_Type TEXT COLLATE UNOCASE, "
    "Card_Details TEXT COLLATE UNOCASE, Card_Holder TEXT COLLATE UNOCASE, Issue_No TEXT COLLATE UNOCASE, "
    "Security_Code TEXT COLLATE UNOCASE, Valid_Date TEXT COLLATE UNOCASE, Expire_Date TEXT COLLATE UNOCASE, "
    "Issuing_Bank TEXT COLLATE UNOCASE, Tax_Code TEXT COLLATE UNOCASE, CarrTax_Code TEXT COLLATE UNOCASE, "
    "Net NUMERIC(19,4), Tax NUMERIC(19,4), Carriage_Net NUMERIC(19,4), Carriage_Tax NUMERIC(19,4), "
    "Gross NUMERIC(19,4), Margin NUMERIC(19,4), Surcharge NUMERIC(19,4), Surcharge_Percent NUMERIC(19,4), "
    "Time TEXT COLLATE UNOCASE)",
    "CREATE TABLE despatch (Despatch_No INTEGER PRIMARY KEY AUTOINCREMENT, Sales_Order_No INTEGER, "
    "Return_No INTEGER, Return TEXT COLLATE UNOCASE, Customer_No TEXT COLLATE UNOCASE, Status TEXT COLLATE UNOCASE, "
    "Sales_Person TEXT COLLATE UNOCASE, Despatcher TEXT COLLATE UNOCASE, Despatch_Date TIMESTAMP, "
    "Invoice_No INTEGER, Time TEXT COLLATE UNOCASE)",
    "CREATE TABLE invoice (Invoice_No INTEGER PRIMARY KEY AUTOINCREMENT, Sales_Order_No INTEGER, "
    "Status TEXT COLLATE UNOCASE, Invoice_Date TIMESTAMP, Customer_No TEXT COLLATE UNOCASE, Despatch_No INTEGER, "
    "Delivery_Reference TEXT COLLATE UNOCASE, Paid TEXT COLLATE UNOCASE, Company_Name TEXT COLLATE UNOCASE)",
    "CREATE TABLE return_s (Return_No INTEGER PRIMARY KEY AUTOINCREMENT, RMA_No INTEGER, "
    "Status TEXT COLLATE UNOCASE, Engineer TEXT COLLATE UNOCASE, Return_Date TIMESTAMP, "
    "Customer_No TEXT COLLATE UNOCASE, Sales_Order_No INTEGER, Despatch_No INTEGER, Invoice_No INTEGER, "
    "Notes TEXT COLLATE UNOCASE, return_address TEXT COLLATE UNOCASE, Priority TEXT COLLATE UNOCASE)",
    "CREATE TABLE returned_items (id INTEGER PRIMARY KEY AUTOINCREMENT, Return_No INTEGER, "
    "Barcode_No TEXT COLLATE UNOCASE, Fault_Report TEXT COLLATE UNOCASE, Manufacturer TEXT COLLATE UNOCASE, "
    "Model_Name TEXT COLLATE UNOCASE, Specification TEXT COLLATE UNOCASE, Customer_No TEXT COLLATE UNOCASE, "
    "Sales_Price NUMERIC(19,4), Quantity INTEGER, Batch_Code INTEGER, Status TEXT COLLATE UNOCASE, "
    "Return_Date TIMESTAMP, Length_Of_Time TEXT COLLATE UNOCASE, Cost_Of_Time NUMERIC(19,4), "
    "Warranty TEXT COLLATE UNOCASE, Cost_Of_Parts NUMERIC(19,4), Parts_Used TEXT COLLATE UNOCASE, "
    "Labour TEXT COLLATE UNOCASE)",
    "CREATE TABLE credits (Credit_No INTEGER PRIMARY KEY AUTOINCREMENT, Return_No INTEGER, RMA_No INTEGER, "
    "Status TEXT COLLATE UNOCASE, Credit_Date TIMESTAMP, Customer_No TEXT COLLATE UNOCASE, "
    "Sales_Person TEXT COLLATE UNOCASE, Despatch_No INTEGER, Sales_Order_No INTEGER, Tax_Code TEXT COLLATE UNOCASE, "
    "Net NUMERIC(19,4), Tax NUMERIC(19,4), Carriage_Net NUMERIC(19,4), Carriage_Tax NUMERIC(19,4), "
    "Gross NUMERIC(19,4), Currency TEXT COLLATE UNOCASE, Description TEXT COLLATE UNOCASE, Margin NUMERIC(19,4))",
    "CREATE TABLE credit_items (id INTEGER PRIMARY KEY AUTOINCREMENT, credit_no INTEGER, "
    "barcode_no TEXT COLLATE UNOCASE, manufacturer TEXT COLLATE UNOCASE, model_name TEXT COLLATE UNOCASE, "
    "unit_price NUMERIC(19,4), sales_price NUMERIC(19,4), quantity INTEGER, value NUMERIC(19,4))",
    "CREATE TABLE purchase_order (PO_No INTEGER PRIMARY KEY AUTOINCREMENT, PO_Date TIMESTAMP, "
    "Delivery_Date TIMESTAMP, Supplier_No TEXT COLLATE UNOCASE, Status TEXT COLLATE UNOCASE, "
    "Checked TEXT COLLATE UNOCASE, Net NUMERIC(19,4), Tax NUMERIC(19,4), Carriage_Net NUMERIC(19,4), "
    "Carriage_Tax NUMERIC(19,4), Gross NUMERIC(19,4), Currency TEXT COLLATE UNOCASE, "
    "Payment_Type TEXT COLLATE UNOCASE, Payment_Terms TEXT COLLATE UNOCASE, Ordered_By TEXT COLLATE UNOCASE, "
    "Notes TEXT COLLATE UNOCASE, Surcharge TEXT COLLATE UNOCASE, Surcharge_Percent NUMERIC(19,4), "
    "Surcharge_Amount NUMERIC(19,4), Tax_Code TEXT COLLATE UNOCASE, CarrTax_Code TEXT COLLATE UNOCASE, "
    "Sales_Order_No INTEGER, Direct TEXT COLLATE UNOCASE)",
    "CREATE TABLE purchase_order_items (id INTEGER PRIMARY KEY AUTOINCREMENT, PO_No INTEGER, "
    "Category TEXT COLLATE UNOCASE, SubCategory TEXT COLLATE UNOCASE, Stock_Code TEXT COLLATE UNOCASE, "
    "Batch_Code INTEGER, Model_No TEXT COLLATE UNOCASE, Manufacturer TEXT COLLATE UNOCASE, "
    "Specification TEXT COLLATE UNOCASE, Quantity INTEGER, Unit_Price NUMERIC(19,4), Total_Price NUMERIC(19,4), "
    "Received TEXT COLLATE UNOCASE)",
    "CREATE TABLE contacts (id INTEGER PRIMARY KEY AUTOINCREMENT, IDREF TEXT COLLATE UNOCASE, "
    "Account_No TEXT COLLATE UNOCASE, Account_Name TEXT COLLATE UNOCASE, Status TEXT COLLATE UNOCASE, "
    "VAT_Number TEXT COLLATE UNOCASE, Street TEXT COLLATE UNOCASE, Street_1 TEXT COLLATE UNOCASE, "
    "Town TEXT COLLATE UNOCASE, County TEXT COLLATE UNOCASE, Country TEXT COLLATE UNOCASE, "
    "Post_Code TEXT COLLATE UNOCASE, Contact_Name TEXT COLLATE UNOCASE, Phone_No TEXT COLLATE UNOCASE, "
    "Mobile TEXT COLLATE UNOCASE, Fax TEXT COLLATE UNOCASE, Contact_Name_2 TEXT COLLATE UNOCASE, "
    "Phone_No_2 TEXT COLLATE UNOCASE, Email TEXT COLLATE UNOCASE, www TEXT COLLATE UNOCASE, "
    "Notes TEXT COLLATE UNOCASE, Last_Payment TIMESTAMP, Balance NUMERIC(19,4), Credit_Terms TEXT COLLATE UNOCASE, "
    "Credit_Limit NUMERIC(19,4), Account_Ref_Name TEXT COLLATE UNOCASE, Tax_Code TEXT COLLATE UNOCASE)",
    "CREATE TABLE users (id INTEGER PRIMARY KEY AUTOINCREMENT, User_Name TEXT COLLATE UNOCASE, "
    "Password TEXT COLLATE UNOCASE, Initials TEXT COLLATE UNOCASE, admin TEXT COLLATE UNOCASE, "
    "toolbar_value INTEGER, Online TEXT COLLATE UNOCASE, ComputerName TEXT COLLATE UNOCASE)",
    "CREATE TABLE company_details (id INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT COLLATE UNOCASE, "
    "Street_1 TEXT COLLATE UNOCASE, Street_2 TEXT COLLATE UNOCASE, Town TEXT COLLATE UNOCASE, "
    "County TEXT COLLATE UNOCASE, Country TEXT COLLATE UNOCASE, Post_Code TEXT COLLATE UNOCASE, "
    "Tel TEXT COLLATE UNOCASE, Tel_2 TEXT COLLATE UNOCASE, Fax TEXT COLLATE UNOCASE, VAT_No TEXT COLLATE UNOCASE, "
    "Co_Reg TEXT COLLATE UNOCASE, Invoice_Disclaimer TEXT COLLATE UNOCASE, "
    "Purchase_Disclaimer TEXT COLLATE UNOCASE, Email TEXT COLLATE UNOCASE, Registered_Address TEXT COLLATE UNOCASE, "
    "Logo BLOB, Logo_Name TEXT COLLATE UNOCASE, Logo_Size INTEGER)",
    "CREATE TABLE settings (id INTEGER PRIMARY KEY AUTOINCREMENT, Type TEXT COLLATE UNOCASE, "
    "Name TEXT COLLATE UNOCASE, Value TEXT COLLATE UNOCASE)",
    "CREATE TABLE categories (id INTEGER PRIMARY KEY AUTOINCREMENT, category TEXT COLLATE UNOCASE)",
    "CREATE TABLE sub_cat (id INTEGER PRIMARY KEY AUTOINCREMENT, Category TEXT COLLATE UNOCASE, "
    "Sub_Category TEXT COLLATE UNOCASE, Value TEXT COLLATE UNOCASE)",
    "CREATE TABLE grade (id INTEGER PRIMARY KEY AUTOINCREMENT, grade TEXT COLLATE UNOCASE)",
    "CREATE TABLE condition (id INTEGER PRIMARY KEY AUTOINCREMENT, condition TEXT COLLATE UNOCASE)",
    "CREATE TABLE stock_attributes (id INTEGER PRIMARY KEY AUTOINCREMENT, category TEXT COLLATE UNOCASE, "
    "attribute TEXT COLLATE UNOCASE)",
    "CREATE TABLE category_attributes (id INTEGER PRIMARY KEY AUTOINCREMENT, category TEXT COLLATE UNOCASE, "
    "attribute TEXT COLLATE UNOCASE, value TEXT COLLATE UNOCASE)",
};

// Text is citext; keys are identity columns; times are kept to the second.
const char* const kPostgresTables[] = {
    "CREATE TABLE stock_batch (id INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, Batch_Code INTEGER, "
    "Category CITEXT, Sub_Category CITEXT, Manufacturer CITEXT, Model_Name CITEXT, Model_Specification CITEXT, "
    "Part_Number CITEXT, Stock_Code CITEXT, Serial_No CITEXT, Interface CITEXT, Quantity_available INTEGER, "
    "Allocated INTEGER, Faulty INTEGER, Cost_Price NUMERIC(19,4), Sales_Price NUMERIC(19,4), Multi_Item CITEXT, "
    "Location CITEXT, Status CITEXT, Reorder CITEXT, Reorder_Level INTEGER, PO_No INTEGER, Supplier CITEXT, "
    "Direct CITEXT, Template CITEXT, Condition CITEXT, Bundle_No INTEGER)",
    "CREATE TABLE stock_items (Category CITEXT, Manufacturer CITEXT, Model_Name CITEXT, Barcode_No CITEXT, "
    "Serial_No CITEXT, Specification CITEXT, Status CITEXT, Location CITEXT, Engineer CITEXT, "
    "Cosmetic_Damage CITEXT, Fault_Report CITEXT, PO_No INTEGER, Supplier_No CITEXT, Sales_Price NUMERIC(19,4), "
    "Grade CITEXT, Condition CITEXT, Item_Picker CITEXT, Allocated CITEXT, Batch_Code INTEGER, Stock_Code CITEXT, "
    "Unit_Price NUMERIC(19,4), Despatch_No INTEGER, Sales_Order_No INTEGER, Invoice_No INTEGER, Return_No INTEGER, "
    "Entry_Date TIMESTAMP(0), Quantity INTEGER, Multi_Item CITEXT, Notes CITEXT, Interface CITEXT, "
    "Sub_Category CITEXT, Part_Number CITEXT, Extra1 CITEXT, Extra2 CITEXT, Extra3 CITEXT, Extra4 CITEXT, "
    "Extra5 CITEXT, Direct CITEXT, id INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, Despatch_Status CITEXT)",
    "CREATE TABLE released_items (Category CITEXT, Manufacturer CITEXT, Model_Name CITEXT, Barcode_No CITEXT, "
    "Serial_No CITEXT, Specification CITEXT, Status CITEXT, Location CITEXT, Engineer CITEXT, "
    "Cosmetic_Damage CITEXT, Fault_Report CITEXT, PO_No INTEGER, Supplier_No CITEXT, Sales_Price NUMERIC(19,4), "
    "Grade CITEXT, Condition CITEXT, Item_Picker CITEXT, Allocated CITEXT, Batch_Code INTEGER, Stock_Code CITEXT, "
    "Unit_Price NUMERIC(19,4), Despatch_No INTEGER, Sales_Order_No INTEGER, Invoice_No INTEGER, Return_No INTEGER, "
    "Entry_Date TIMESTAMP(0), Quantity INTEGER, Multi_Item CITEXT, Notes CITEXT, Interface CITEXT, "
    "Sub_Category CITEXT, Part_Number CITEXT, Extra1 CITEXT, Extra2 CITEXT, Extra3 CITEXT, Extra4 CITEXT, "
    "Extra5 CITEXT, Direct CITEXT, id INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY)",
    "CREATE TABLE invoice_items (id INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, Sales_Order_No INTEGER, "
    "Barcode_No CITEXT, Manufacturer CITEXT, Model_Name CITEXT, Specification CITEXT, Serial_No CITEXT, "
    "Unit_Price NUMERIC(19,4), Sales_Price NUMERIC(19,4), Return_No INTEGER, Quantity INTEGER, Value NUMERIC(19,4), "
    "Batch_Code INTEGER)",
    "CREATE TABLE bundle (id INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, DataName CITEXT, "
    "DataValue CITEXT, Misc CITEXT)",
    "CREATE TABLE barcode (ID INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, Barcode CITEXT, Time CITEXT)",
    "CREATE TABLE sales_order (Sales_Order_No INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, "
    "Order_Date TIMESTAMP(0), Sales_Person CITEXT, Status CITEXT, Customer_No CITEXT, Delivery_Address CITEXT, "
    "Notes CITEXT, Ref_No CITEXT, Currency CITEXT, Payment_Type CITEXT, Card_Type CITEXT, Card_Details CITEXT, "
    "Card_Holder CITEXT, Issue_No CITEXT, Security_Code CITEXT, Valid_Date CITEXT, Expire_Date CITEXT, "
    "Issuing_Bank CITEXT, Tax_Code CITEXT, CarrTax_Code CITEXT, Net NUMERIC(19,4), Tax NUMERIC(19,4), "
    "Carriage_Net NUMERIC(19,4), Carriage_Tax NUMERIC(19,4), Gross NUMERIC(19,4), Margin NUMERIC(19,4), "
    "Surcharge NUMERIC(19,4), Surcharge_Percent NUMERIC(19,4), Time CITEXT)",
    "CREATE TABLE despatch (Despatch_No INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, "
    "Sales_Order_No INTEGER, Return_No INTEGER, Return CITEXT, Customer_No CITEXT, Status CITEXT, "
    "Sales_Person CITEXT, Despatcher CITEXT, Despatch_Date TIMESTAMP(0), Invoice_No INTEGER, Time CITEXT)",
    "CREATE TABLE invoice (Invoice_No INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, Sales_Order_No INTEGER, "
    "Status CITEXT, Invoice_Date TIMESTAMP(0), Customer_No CITEXT, Despatch_No INTEGER, Delivery_Reference CITEXT, "
    "Paid CITEXT, Company_Name CITEXT)",
    "CREATE TABLE return_s (Return_No INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, RMA_No INTEGER, "
    "Status CITEXT, Engineer CITEXT, Return_Date TIMESTAMP(0), Customer_No CITEXT, Sales_Order_No INTEGER, "
    "Despatch_No INTEGER, Invoice_No INTEGER, Notes CITEXT, return_address CITEXT, Priority CITEXT)",
    "CREATE TABLE returned_items (id INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, Return_No INTEGER, "
    "Barcode_No CITEXT, Fault_Report CITEXT, Manufacturer CITEXT, Model_Name CITEXT, Specification CITEXT, "
    "Customer_No CITEXT, Sales_Price NUMERIC(19,4), Quantity INTEGER, Batch_Code INTEGER, Status CITEXT, "
    "Return_Date TIMESTAMP(0), Length_Of_Time CITEXT, Cost_Of_Time NUMERIC(19,4), Warranty CITEXT, "
    "Cost_Of_Parts NUMERIC(19,4), Parts_Used CITEXT, Labour CITEXT)",
    "CREATE TABLE credits (Credit_No INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, Return_No INTEGER, "
    "RMA_No INTEGER, Status CITEXT, Credit_Date TIMESTAMP(0), Customer_No CITEXT, Sales_Person CITEXT, "
    "Despatch_No INTEGER, Sales_Order_No INTEGER, Tax_Code CITEXT, Net NUMERIC(19,4), Tax NUMERIC(19,4), "
    "Carriage_Net NUMERIC(19,4), Carriage_Tax NUMERIC(19,4), Gross NUMERIC(19,4), Currency CITEXT, "
    "Description CITEXT, Margin NUMERIC(19,4))",
    "CREATE TABLE credit_items (id INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, credit_no INTEGER, "
    "barcode_no CITEXT, manufacturer CITEXT, model_name CITEXT, unit_price NUMERIC(19,4), "
    "sales_price NUMERIC(19,4), quantity INTEGER, value NUMERIC(19,4))",
    "CREATE TABLE purchase_order (PO_No INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, PO_Date TIMESTAMP(0), "
    "Delivery_Date TIMESTAMP(0), Supplier_No CITEXT, Status CITEXT, Checked CITEXT, Net NUMERIC(19,4), "
    "Tax NUMERIC(19,4), Carriage_Net NUMERIC(19,4), Carriage_Tax NUMERIC(19,4), Gross NUMERIC(19,4), "
    "Currency CITEXT, Payment_Type CITEXT, Payment_Terms CITEXT, Ordered_By CITEXT, Notes CITEXT, Surcharge CITEXT, "
    "Surcharge_Percent NUMERIC(19,4), Surcharge_Amount NUMERIC(19,4), Tax_Code CITEXT, CarrTax_Code CITEXT, "
    "Sales_Order_No INTEGER, Direct CITEXT)",
    "CREATE TABLE purchase_order_items (id INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, PO_No INTEGER, "
    "Category CITEXT, SubCategory CITEXT, Stock_Code CITEXT, Batch_Code INTEGER, Model_No CITEXT, "
    "Manufacturer CITEXT, Specification CITEXT, Quantity INTEGER, Unit_Price NUMERIC(19,4), "
    "Total_Price NUMERIC(19,4), Received CITEXT)",
    "CREATE TABLE contacts (id INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, IDREF CITEXT, "
    "Account_No CITEXT, Account_Name CITEXT, Status CITEXT, VAT_Number CITEXT, Street CITEXT, Street_1 CITEXT, "
    "Town CITEXT, County CITEXT, Country CITEXT, Post_Code CITEXT, Contact_Name CITEXT, Phone_No CITEXT, "
    "Mobile CITEXT, Fax CITEXT, Contact_Name_2 CITEXT, Phone_No_2 CITEXT, Email CITEXT, www CITEXT, Notes CITEXT, "
    "Last_Payment TIMESTAMP(0), Balance NUMERIC(19,4), Credit_Terms CITEXT, Credit_Limit NUMERIC(19,4), "
    "Account_Ref_Name CITEXT, Tax_Code CITEXT)",
    "CREATE TABLE users (id INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, User_Name CITEXT, "
    "Password CITEXT, Initials CITEXT, admin CITEXT, toolbar_value INTEGER, Online CITEXT, ComputerName CITEXT)",
    "CREATE TABLE company_details (id INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, Name CITEXT, "
    "Street_1 CITEXT, Street_2 CITEXT, Town CITEXT, County CITEXT, Country CITEXT, Post_Code CITEXT, Tel CITEXT, "
    "Tel_2 CITEXT, Fax CITEXT, VAT_No CITEXT, Co_Reg CITEXT, Invoice_Disclaimer CITEXT, Purchase_Disclaimer CITEXT, "
    "Email CITEXT, Registered_Address CITEXT, Logo BYTEA, Logo_Name CITEXT, Logo_Size INTEGER)",
    "CREATE TABLE settings (id INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, Type CITEXT, Name CITEXT, "
    "Value CITEXT)",
    "CREATE TABLE categories (id INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, category CITEXT)",
    "CREATE TABLE sub_cat (id INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, Category CITEXT, "
    "Sub_Category CITEXT, Value CITEXT)",
    "CREATE TABLE grade (id INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, grade CITEXT)",
    "CREATE TABLE condition (id INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, condition CITEXT)",
    "CREATE TABLE stock_attributes (id INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, category CITEXT, "
    "attribute CITEXT)",
    "CREATE TABLE category_attributes (id INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, category CITEXT, "
    "attribute CITEXT, value CITEXT)",
};

// Uniqueness the data must keep, and the indexes the look-ups need: one text for both engines.
const char* const kIndexes[] = {
    "CREATE UNIQUE INDEX ux_stock_batch_code ON stock_batch (Batch_Code)",
    "CREATE INDEX ix_stock_batch_category ON stock_batch (Category)",
    "CREATE INDEX ix_stock_batch_bundle ON stock_batch (Bundle_No)",
    "CREATE UNIQUE INDEX ux_stock_items_barcode ON stock_items (Barcode_No)",
    "CREATE INDEX ix_stock_items_batch ON stock_items (Batch_Code)",
    "CREATE INDEX ix_stock_items_order ON stock_items (Sales_Order_No)",
    "CREATE INDEX ix_stock_items_despatch ON stock_items (Despatch_No)",
    "CREATE INDEX ix_stock_items_serial ON stock_items (Serial_No)",
    "CREATE INDEX ix_released_items_barcode ON released_items (Barcode_No)",
    "CREATE INDEX ix_released_items_batch ON released_items (Batch_Code)",
    "CREATE INDEX ix_released_items_order ON released_items (Sales_Order_No)",
    "CREATE INDEX ix_released_items_serial ON released_items (Serial_No)",
    "CREATE INDEX ix_released_items_return ON released_items (Return_No)",
    "CREATE UNIQUE INDEX ux_invoice_items_unit ON invoice_items (Barcode_No, Sales_Order_No)",
    "CREATE INDEX ix_invoice_items_order ON invoice_items (Sales_Order_No)",
    "CREATE INDEX ix_bundle_name ON bundle (DataName)",
    "CREATE INDEX ix_bundle_value ON bundle (DataValue)",
    "CREATE INDEX ix_barcode_barcode ON barcode (Barcode)",
    "CREATE INDEX ix_sales_order_customer ON sales_order (Customer_No)",
    "CREATE INDEX ix_despatch_order ON despatch (Sales_Order_No)",
    "CREATE INDEX ix_despatch_return ON despatch (Return_No)",
    "CREATE UNIQUE INDEX ux_invoice_order ON invoice (Sales_Order_No)",
    "CREATE INDEX ix_returned_items_return ON returned_items (Return_No, Barcode_No)",
    "CREATE INDEX ix_credits_return ON credits (Return_No)",
    "CREATE INDEX ix_credit_items_credit ON credit_items (credit_no)",
    "CREATE INDEX ix_purchase_order_items_po ON purchase_order_items (PO_No)",
    "CREATE INDEX ix_purchase_order_order ON purchase_order (Sales_Order_No)",
    "CREATE UNIQUE INDEX ux_contacts_idref ON contacts (IDREF)",
    "CREATE INDEX ix_contacts_account ON contacts (Account_No)",
    "CREATE UNIQUE INDEX ux_users_name ON users (User_Name)",
    "CREATE INDEX ix_settings_type ON settings (Type, Name)",
    "CREATE UNIQUE INDEX ux_settings_list ON settings (Type, Name) "
    "WHERE Type IN ('Tax_Code', 'Payment', 'Card', 'Currency', 'Credit_Term')",
    "CREATE UNIQUE INDEX ux_settings_single ON settings (Type) "
    "WHERE Type IN ('Default_Tax_Code', 'Default_Payment', 'SURCHARGE', 'SageODBC', 'Intermec', 'EPOS')",
    "CREATE UNIQUE INDEX ux_categories ON categories (category)",
    "CREATE UNIQUE INDEX ux_grade ON grade (grade)",
    "CREATE UNIQUE INDEX ux_condition ON condition (condition)",
    "CREATE INDEX ix_sub_cat ON sub_cat (Category)",
    "CREATE INDEX ix_stock_attributes ON stock_attributes (category)",
    "CREATE INDEX ix_category_attributes ON category_attributes (category, attribute)",
};

}  // namespace

// Expects a database without these tables: no CREATE TABLE or CREATE INDEX here says IF NOT
// EXISTS, so a second run on the same database fails at stock_batch, the first table. The function
// neither opens a transaction nor undoes anything itself. When a statement fails halfway, the
// tables made before it are still there until the transaction around the step is rolled back; both
// engines can roll back the making of tables and indexes. A caller that ran it outside a
// transaction could be left with part of the layout, which a new run would then refuse to build
// upon.
Status firstStep(Database& db)
{
    // Read once and used for both choices below, so that the extension and the table list agree:
    // the PostgreSQL list uses CITEXT in every table and cannot run before the extension exists,
    // while the SQLite list relies on the UNOCASE collation instead. That collation has to be
    // registered on this connection before the step starts, since SQLite refuses a CREATE TABLE
    // that names a collation it does not know.
    const bool postgres = db.dialect().isPostgres();
    if (postgres) {
        // citext is a trusted extension: the database's owner may create it.
        if (auto s = db.execRaw(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext")); !s)
            return s;
    }
    // The parameter is a reference to the array itself, which keeps its length in the type; the
    // range-for needs that length and would not compile on a plain pointer. The `auto` lets one
    // lambda take arrays of different lengths, here the 25 tables and the 39 indexes, so a
    // statement added to a list needs no count or end marker. The return type is spelled out so
    // that each path, the failed statement's status and the final success, gives the same Status.
    auto run = [&db](const auto& statements) -> Status {
        // Statements run in the order of the list, and nothing after a failed one is sent. The
        // tables carry no foreign keys, so their order among themselves is free; what must hold is
        // that each table exists before an index names it. The texts are read as Latin-1, which is
        // exact for the plain ASCII they hold; a letter outside ASCII, saved in the source as
        // UTF-8, would reach the engine as two or more wrong characters.
        for (const char* sql : statements)
            if (auto s = db.execRaw(QString::fromLatin1(sql)); !s)
                return s;
        // Reached only when the whole list has gone through, so a success from this lambda means
        // that every statement in the list was accepted; the step from tables to indexes rests on
        // that.
        return okStatus();
    };
    // Both lists make the same 25 tables, but the engines treat them differently. PostgreSQL
    // rounds an amount to four decimals, while SQLite takes NUMERIC(19,4) only as a hint and
    // stores what it is given. Both accept a key supplied by the insert, yet after a row with id
    // 500 SQLite goes on from 501, whereas PostgreSQL's identity sequence does not notice and
    // continues from its own count. In either list stock_items is released_items plus
    // Despatch_Status: 38 shared unit columns and an id of its own in each table, so a unit's id
    // need not survive a move.
    if (auto s = postgres ? run(kPostgresTables) : run(kSqliteTables); !s)
        return s;
    // The unique indexes make the engine refuse duplicates, and text keys ignore case: barcodes
    // 'ab1' and 'AB1' cannot both be in stock_items. Rows whose key is NULL do not clash, so
    // several units may lack a barcode. An invoice_items barcode may appear under orders 10 and 11
    // but not twice under 10, and an order has at most one invoice. The two partial indexes on
    // settings cover only their listed types: 'Currency' may have many rows with different names,
    // 'EPOS' just one row whatever its name, and a type in neither list may repeat freely.
    return run(kIndexes);
}

}  // namespace schema
