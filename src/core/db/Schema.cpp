#include "core/db/Schema.h"

#include "core/Money.h"
#include "core/db/DataQueries.h"
#include "core/db/Database.h"
#include "core/db/EarlierInvoice.h"
#include "core/db/LastReturnedRow.h"
#include "core/db/MarkedBarcodes.h"
#include "core/db/NamedQuery.h"
#include "core/db/SchemaFirstStep.h"
#include "core/db/UseLock.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace schema {

namespace {

using K = Kind;

QVector<Column> buildUnitColumns()
{
    return {
        {"Category", K::Text},        {"Manufacturer", K::Text},   {"Model_Name", K::Text},
        {"Barcode_No", K::Text},      {"Serial_No", K::Text},      {"Specification", K::Text},
        {"Status", K::Text},          {"Location", K::Text},       {"Engineer", K::Text},
        {"Cosmetic_Damage", K::Flag}, {"Fault_Report", K::Text},   {"PO_No", K::Number},
        {"Supplier_No", K::Text},     {"Sales_Price", K::Money},   {"Grade", K::Text},
        {"Condition", K::Text},       {"Item_Picker", K::Text},    {"Allocated", K::Flag},
        {"Batch_Code", K::Number},    {"Stock_Code", K::Text},     {"Unit_Price", K::Money},
        {"Despatch_No", K::Number},   {"Sales_Order_No", K::Number}, {"Invoice_No", K::Number},
        {"Return_No", K::Number},     {"Entry_Date", K::DateTime}, {"Quantity", K::Number},
        {"Multi_Item", K::Flag},      {"Notes", K::Text},          {"Interface", K::Text},
        {"Sub_Category", K::Text},    {"Part_Number", K::Text},    {"Extra1", K::Text},
        {"Extra2", K::Text},          {"Extra3", K::Text},         {"Extra4", K::Text},
        {"Extra5", K::Text},          {"Direct", K::Flag},
    };
}

QVector<Table> buildTables()
{
    QVector<Table> t;

    // ---- stock
    t.append({"stock_batch",
              {{"id", K::AutoNumber},          {"Batch_Code", K::Number},     {"Category", K::Text},
               {"Sub_Category", K::Text},      {"Manufacturer", K::Text},     {"Model_Name", K::Text},
               {"Model_Specification", K::Text}, {"Part_Number", K::Text},    {"Stock_Code", K::Text},
               {"Serial_No", K::Text},         {"Interface", K::Text},        {"Quantity_available", K::Number},
               {"Allocated", K::Number},       {"Faulty", K::Number},         {"Cost_Price", K::Money},
               {"Sales_Price", K::Money},      {"Multi_Item", K::Flag},       {"Location", K::Text},
               {"Status", K::Text},            {"Reorder", K::Flag},          {"Reorder_Level", K::Number},
               {"PO_No", K::Number},           {"Supplier", K::Text},         {"Direct", K::Flag},
               {"Template", K::Text},          {"Condition", K::Text},        {"Bundle_No", K::Number}}});

    QVector<Column> items = unitColumns();
    items.append({"id", K::AutoNumber});
    items.append({"Despatch_Status", K::Flag});
    t.append({"stock_items", items});

    QVector<Column> released = unitColumns();
    released.append({"id", K::AutoNumber});
    t.append({"released_items", released});

    t.append({"invoice_items",
              {{"id", K::AutoNumber},      {"Sales_Order_No", K::Number}, {"Barcode_No", K::Text},
               {"Manufacturer", K::Text},  {"Model_Name", K::Text},       {"Specification", K::Text},
               {"Serial_No", K::Text},     {"Unit_Price", K::Money},      {"Sales_Price", K::Money},
               {"Return_No", K::Number},   {"Quantity", K::Number},       {"Value", K::Money},
               {"Batch_Code", K::Number},  {"Billed_Value", K::Money}, {"Last_Returned_Row", K::Number}}});

    t.append({"bundle", {{"id", K::AutoNumber}, {"DataName", K::Text}, {"DataValue", K::Text}, {"Misc", K::Text}}});
    t.append({"barcode", {{"ID", K::AutoNumber}, {"Barcode", K::Text}, {"Time", K::Text}}});

    // ---- trade documents
    t.append({"sales_order",
              {{"Sales_Order_No", K::AutoNumber}, {"Order_Date", K::DateTime}, {"Sales_Person", K::Text},
               {"Status", K::Text},           {"Customer_No", K::Text},    {"Delivery_Address", K::Text},
               {"Notes", K::Text},            {"Ref_No", K::Text},         {"Currency", K::Text},
               {"Payment_Type", K::Text},     {"Card_Type", K::Text},      {"Card_Details", K::Text},
               {"Card_Holder", K::Text},      {"Issue_No", K::Text},       {"Security_Code", K::Text},
               {"Valid_Date", K::Text},       {"Expire_Date", K::Text},    {"Issuing_Bank", K::Text},
               {"Tax_Code", K::Text},         {"CarrTax_Code", K::Text},   {"Net", K::Money},
               {"Tax", K::Money},             {"Carriage_Net", K::Money},  {"Carriage_Tax", K::Money},
               {"Gross", K::Money},           {"Margin", K::Money},        {"Surcharge", K::Money},
               {"Surcharge_Percent", K::Decimal}, {"Time", K::Text},  {"Tax_Rate", K::Decimal},
               {"CarrTax_Rate", K::Decimal}}});

    t.append({"despatch",
              {{"Despatch_No", K::AutoNumber}, {"Sales_Order_No", K::Number}, {"Return_No", K::Number},
               {"Return", K::Flag},            {"Customer_No", K::Text},      {"Status", K::Text},
               {"Sales_Person", K::Text},      {"Despatcher", K::Text},       {"Despatch_Date", K::DateTime},
               {"Invoice_No", K::Number},      {"Time", K::Text}}});

    t.append({"invoice",
              {{"Invoice_No", K::AutoNumber}, {"Sales_Order_No", K::Number}, {"Status", K::Text},
               {"Invoice_Date", K::DateTime}, {"Customer_No", K::Text},      {"Despatch_No", K::Number},
               {"Delivery_Reference", K::Text}, {"Paid", K::Flag},           {"Company_Name", K::Text},
               {"Billed", K::Money},          {"Tax_Code", K::Text},        {"Tax_Rate", K::Decimal},
               {"CarrTax_Code", K::Text},     {"CarrTax_Rate", K::Decimal}, {"Payment_Type", K::Text},
               {"Surcharge_Percent", K::Decimal}, {"Settled", K::Money}}});

    // What each hand-over or despatch that added to an invoice billed, priced once.
    t.append({"invoice_billing",
              {{"id", K::AutoNumber},         {"Invoice_No", K::Number},   {"Billed_At", K::DateTime},
               {"Goods_Net", K::Money},       {"Goods_Tax", K::Money},     {"Carriage_Net", K::Money},
               {"Carriage_Tax", K::Money},    {"Surcharge", K::Money},     {"Surcharge_Tax", K::Money},
               {"Gross", K::Money},           {"Exported", K::Flag},       {"Tax_Rate", K::Decimal},
               {"CarrTax_Rate", K::Decimal},  {"Surcharge_Percent", K::Decimal}}});

    t.append({"return_s",
              {{"Return_No", K::AutoNumber}, {"RMA_No", K::Number},        {"Status", K::Text},
               {"Engineer", K::Text},        {"Return_Date", K::DateTime}, {"Customer_No", K::Text},
               {"Sales_Order_No", K::Number}, {"Despatch_No", K::Number},  {"Invoice_No", K::Number},
               {"Notes", K::Text},           {"return_address", K::Text},  {"Priority", K::Text}}});

    t.append({"returned_items",
              {{"id", K::AutoNumber},         {"Return_No", K::Number},      {"Barcode_No", K::Text},
               {"Fault_Report", K::Text},     {"Manufacturer", K::Text},     {"Model_Name", K::Text},
               {"Specification", K::Text},    {"Customer_No", K::Text},      {"Sales_Price", K::Money},
               {"Quantity", K::Number},       {"Batch_Code", K::Number},     {"Status", K::Text},
               {"Return_Date", K::DateTime},  {"Length_Of_Time", K::Text},   {"Cost_Of_Time", K::Money},
               {"Warranty", K::Text},         {"Cost_Of_Parts", K::Money},   {"Parts_Used", K::Text},
               {"Labour", K::Text},           {"Despatch_No", K::Number},    {"Condition_Before", K::Text},
               {"Fault_Report_Before", K::Text}}});

    t.append({"credits",
              {{"Credit_No", K::AutoNumber}, {"Return_No", K::Number},     {"RMA_No", K::Number},
               {"Status", K::Text},          {"Credit_Date", K::DateTime}, {"Customer_No", K::Text},
               {"Sales_Person", K::Text},    {"Despatch_No", K::Number},   {"Sales_Order_No", K::Number},
               {"Tax_Code", K::Text},        {"Net", K::Money},            {"Tax", K::Money},
               {"Carriage_Net", K::Money},   {"Carriage_Tax", K::Money},   {"Gross", K::Money},
               {"Currency", K::Text},        {"Description", K::Text},     {"Margin", K::Money},
               {"Tax_Rate", K::Decimal},     {"CarrTax_Rate", K::Decimal}}});

    t.append({"credit_items",
              {{"id", K::AutoNumber},      {"credit_no", K::Number},   {"barcode_no", K::Text},
               {"manufacturer", K::Text},  {"model_name", K::Text},    {"unit_price", K::Money},
               {"sales_price", K::Money},  {"quantity", K::Number},    {"value", K::Money}}});

    t.append({"purchase_order",
              {{"PO_No", K::AutoNumber},     {"PO_Date", K::DateTime},       {"Delivery_Date", K::DateTime},
               {"Supplier_No", K::Text},     {"Status", K::Text},            {"Checked", K::Flag},
               {"Net", K::Money},            {"Tax", K::Money},              {"Carriage_Net", K::Money},
               {"Carriage_Tax", K::Money},   {"Gross", K::Money},            {"Currency", K::Text},
               {"Payment_Type", K::Text},    {"Payment_Terms", K::Text},     {"Ordered_By", K::Text},
               {"Notes", K::Text},           {"Surcharge", K::Flag},         {"Surcharge_Percent", K::Decimal},
               {"Surcharge_Amount", K::Money}, {"Tax_Code", K::Text},        {"CarrTax_Code", K::Text},
               {"Sales_Order_No", K::Number}, {"Direct", K::Flag}}});

    t.append({"purchase_order_items",
              {{"id", K::AutoNumber},       {"PO_No", K::Number},        {"Category", K::Text},
               {"SubCategory", K::Text},    {"Stock_Code", K::Text},     {"Batch_Code", K::Number},
               {"Model_No", K::Text},       {"Manufacturer", K::Text},   {"Specification", K::Text},
               {"Quantity", K::Number},     {"Unit_Price", K::Money},    {"Total_Price", K::Money},
               {"Received", K::Flag}}});

    // ---- contacts, users, company, settings, reference lists
    t.append({"contacts",
              {{"id", K::AutoNumber},       {"IDREF", K::Text},          {"Account_No", K::Text},
               {"Account_Name", K::Text},   {"Status", K::Text},         {"VAT_Number", K::Text},
               {"Street", K::Text},         {"Street_1", K::Text},       {"Town", K::Text},
               {"County", K::Text},         {"Country", K::Text},        {"Post_Code", K::Text},
               {"Contact_Name", K::Text},   {"Phone_No", K::Text},       {"Mobile", K::Text},
               {"Fax", K::Text},            {"Contact_Name_2", K::Text}, {"Phone_No_2", K::Text},
               {"Email", K::Text},          {"www", K::Text},            {"Notes", K::Text},
               {"Last_Payment", K::DateTime}, {"Balance", K::Money},     {"Credit_Terms", K::Text},
               {"Credit_Limit", K::Money},  {"Account_Ref_Name", K::Text}, {"Tax_Code", K::Text}}});

    // User_Name is compared byte for byte from step 2 on (it holds enciphered text).
    t.append({"users",
              {{"id", K::AutoNumber},     {"User_Name", K::Text},     {"Password", K::Text},
               {"Initials", K::Text},     {"admin", K::Flag},         {"toolbar_value", K::Number},
               {"Online", K::Flag},       {"ComputerName", K::Text}}});

    t.append({"company_details",
              {{"id", K::AutoNumber},        {"Name", K::Text},            {"Street_1", K::Text},
               {"Street_2", K::Text},        {"Town", K::Text},            {"County", K::Text},
               {"Country", K::Text},         {"Post_Code", K::Text},       {"Tel", K::Text},
               {"Tel_2", K::Text},           {"Fax", K::Text},             {"VAT_No", K::Text},
               {"Co_Reg", K::Text},          {"Invoice_Disclaimer", K::Text}, {"Purchase_Disclaimer", K::Text},
               {"Email", K::Text},           {"Registered_Address", K::Text}, {"Logo", K::Binary},
               {"Logo_Name", K::Text},       {"Logo_Size", K::Number}}});

    t.append({"settings", {{"id", K::AutoNumber}, {"Type", K::Text}, {"Name", K::Text}, {"Value", K::Text}}});
    t.append({"categories", {{"id", K::AutoNumber}, {"category", K::Text}}});
    t.append({"sub_cat", {{"id", K::AutoNumber}, {"Category", K::Text}, {"Sub_Category", K::Text}, {"Value", K::Text}}});
    t.append({"grade", {{"id", K::AutoNumber}, {"grade", K::Text}}});
    t.append({"condition", {{"id", K::AutoNumber}, {"condition", K::Text}}});
    t.append({"stock_attributes", {{"id", K::AutoNumber}, {"category", K::Text}, {"attribute", K::Text}}});
    t.append({"category_attributes",
              {{"id", K::AutoNumber}, {"category", K::Text}, {"attribute", K::Text}, {"value", K::Text}}});

    // What each workstation's committed work changed, for the others on the same file to read
    // (SQLite has no server to tell them); the newest entries only.
    t.append({"change_log", {{"id", K::AutoNumber}, {"Notice", K::Text}}});
    // The barcodes an earlier version stored with marks that the upgrade kept, under the key
    // their labels read as.
    t.append({"marked_barcodes", {{"id", K::AutoNumber}, {"Barcode_No", K::Text}, {"Barcode_Key", K::Text}}});
    return t;
}

// Step 1: every table of the stored layout with its indexes (SchemaFirstStep.cpp).
Status step1(Database& db) { return firstStep(db); }

// Step 2: user names are compared byte for byte. They hold enciphered text, in which two
// different names may differ only in the case of a letter; compared without regard to case
// they would collide. Only users.User_Name changes; every other text column stays as it is.
Status step2(Database& db)
{
    if (db.dialect().isPostgres())
        return db.execRaw(QStringLiteral("ALTER TABLE users ALTER COLUMN User_Name TYPE TEXT"));

    // SQLite cannot change a column's collation: the table is made again with the same
    // columns, rows and keys, and its sequence carried over so that no key is given twice.
    const QString columns = QStringLiteral("id, User_Name, Password, Initials, admin, toolbar_value, Online, ComputerName");
    const QStringList sql{
        QStringLiteral("CREATE TABLE users_exact (id INTEGER PRIMARY KEY AUTOINCREMENT, User_Name TEXT, "
                       "Password TEXT COLLATE UNOCASE, Initials TEXT COLLATE UNOCASE, admin TEXT COLLATE UNOCASE, "
                       "toolbar_value INTEGER, Online TEXT COLLATE UNOCASE, ComputerName TEXT COLLATE UNOCASE)"),
        QStringLiteral("INSERT INTO users_exact (%1) SELECT %1 FROM users ORDER BY id").arg(columns),
        QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT 'users_exact', seq FROM sqlite_sequence "
                       "WHERE name = 'users' AND NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'users_exact')"),
        QStringLiteral("UPDATE sqlite_sequence SET seq = (SELECT max(seq) FROM sqlite_sequence WHERE name IN "
                       "('users', 'users_exact')) WHERE name = 'users_exact'"),
        QStringLiteral("DROP TABLE users"),
        QStringLiteral("ALTER TABLE users_exact RENAME TO users"),
        QStringLiteral("CREATE UNIQUE INDEX ux_users_name ON users (User_Name)"),
    };
    for (const QString& statement : sql)
        if (auto s = db.execRaw(statement); !s)
            return s;
    return okStatus();
}

// Step 3: only a unit's barcode is unique in stock. Order lines taken from one multi-item line
// may carry the same barcode (the line's), each on its own sales order.
Status step3(Database& db)
{
    const char* const sql[] = {
        "DROP INDEX ux_stock_items_barcode",
        "CREATE UNIQUE INDEX ux_stock_items_unit_barcode ON stock_items (Barcode_No) "
        "WHERE Multi_Item IS NULL OR Multi_Item <> 'TRUE'",
        "CREATE INDEX ix_stock_items_barcode ON stock_items (Barcode_No)",
    };
    for (const char* statement : sql)
        if (auto s = db.execRaw(QString::fromLatin1(statement)); !s)
            return s;
    return okStatus();
}

const QRegularExpression& nocase()
{
    static const QRegularExpression re(QStringLiteral("\\bCOLLATE\\s+NOCASE\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

// One table made again with its text columns under UNOCASE: its rows and keys, the sequence
// that gives new keys (so that no key is given twice), and its indexes.
Status retypeTable(Database& db, const QString& table, const QString& createSql)
{
    const qsizetype columns = createSql.indexOf(QLatin1Char('('));
    if (columns < 0)
        return DbError::make(0, QStringLiteral("The table %1 has no columns to retype.").arg(table));
    auto indexes = db.selectRaw(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? "
                                               "AND sql IS NOT NULL ORDER BY name"),
                                {table});
    if (!indexes)
        return indexes.error();

    const QString quoted = QLatin1Char('"') + QString(table).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    QStringList sql{
        QStringLiteral("CREATE TABLE orv_retype ") + createSql.mid(columns).replace(nocase(), QStringLiteral("COLLATE UNOCASE")),
        QStringLiteral("INSERT INTO orv_retype SELECT * FROM %1").arg(quoted),
    };
    if (createSql.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive)) {
        const QString name = QString(table).replace(QLatin1Char('\''), QStringLiteral("''"));
        sql << QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT 'orv_retype', seq FROM sqlite_sequence "
                              "WHERE name = '%1' AND NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'orv_retype')")
                   .arg(name)
            << QStringLiteral("UPDATE sqlite_sequence SET seq = (SELECT max(seq) FROM sqlite_sequence WHERE name IN "
                              "('%1', 'orv_retype')) WHERE name = 'orv_retype'")
                   .arg(name);
    }
    sql << QStringLiteral("DROP TABLE %1").arg(quoted) << QStringLiteral("ALTER TABLE orv_retype RENAME TO %1").arg(quoted);
    for (const QString& statement : sql)
        if (auto s = db.execRaw(statement); !s)
            return s;

    for (const auto& row : indexes->rows) {
        const QString index = row.value(0).toString().replace(nocase(), QStringLiteral("COLLATE UNOCASE"));
        if (auto s = db.execRaw(index); !s) {
            if (s.error().kind != DbError::Kind::UniqueViolation)
                return s;
            return DbError::make(0, QStringLiteral("The database cannot be brought up to date: the table %1 holds values "
                                                   "that differ only in the case of letters outside A to Z, which this "
                                                   "version takes for one value (%2). Make them differ with the earlier "
                                                   "version of Orvanta, then start again.")
                                        .arg(table, s.error().description));
        }
    }
    return okStatus();
}

// Step 4: text compares without regard to case over all of Unicode on SQLite as it always has
// on PostgreSQL (the collation UNOCASE, see SqliteText.h, in place of SQLite's ASCII-only NOCASE).
// SQLite cannot change a column's collation in place, so every table still declared with NOCASE
// is made again. A file in which two values of a unique column become one ("écran" and "ÉCRAN")
// stops the step: nothing changes and the message names the table.
Status step4(Database& db)
{
    if (db.dialect().isPostgres())
        return okStatus();  // citext has lower-cased every letter from the start
    auto tables = db.selectRaw(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    if (!tables)
        return tables.error();
    for (const auto& row : tables->rows) {
        const QString sql = row.value(1).toString();
        if (!sql.contains(nocase()))
            continue;
        if (auto s = retypeTable(db, row.value(0).toString(), sql); !s)
            return s;
    }
    return okStatus();
}

// Step 5: the item look-up searches stock codes of units and lines and serial numbers of lines
// by index; a category's attribute keeps each value once, so two workstations learning one
// value store it once (a value stored twice before is kept once, the first).
Status step5(Database& db)
{
    const char* const sql[] = {
        "CREATE INDEX ix_stock_items_stock_code ON stock_items (Stock_Code)",
        "CREATE INDEX ix_stock_batch_stock_code ON stock_batch (Stock_Code)",
        "CREATE INDEX ix_stock_batch_serial ON stock_batch (Serial_No)",
        "DELETE FROM category_attributes WHERE id NOT IN "
        "(SELECT MIN(id) FROM category_attributes GROUP BY category, attribute, value)",
        "DROP INDEX ix_category_attributes",
        "CREATE UNIQUE INDEX ux_category_attributes ON category_attributes (category, attribute, value)",
    };
    for (const char* statement : sql)
        if (auto s = db.execRaw(QString::fromLatin1(statement)); !s)
            return s;
    return okStatus();
}

// Step 6: indexes that answer the two look-ups every stock change runs from the index alone.
// The recount reads only these unit columns of the line; the reorder set reads only the lines
// whose Reorder is on, and from them only these columns. (The narrower index on a unit's line
// stays: it gives a line's units in the order they were booked in.)
Status step6(Database& db)
{
    const char* const sql[] = {
        "CREATE INDEX ix_stock_items_counted ON stock_items (Batch_Code, Multi_Item, Location, Allocated, Condition)",
        "CREATE INDEX ix_stock_batch_reorder ON stock_batch (Reorder, Batch_Code, Quantity_available, Reorder_Level)",
    };
    for (const char* statement : sql)
        if (auto s = db.execRaw(QString::fromLatin1(statement)); !s)
            return s;
    return okStatus();
}

// Step 7: booking in finds the line of a model by its manufacturer and model name.
Status step7(Database& db)
{
    return db.execRaw(QStringLiteral("CREATE INDEX ix_stock_batch_model ON stock_batch (Manufacturer, Model_Name)"));
}

// Step 8: a returned unit sent back to the customer names the return despatch it travels on, so
// each despatch of a return lists, picks and completes its own units only.
Status step8(Database& db)
{
    const char* const sql[] = {
        "ALTER TABLE returned_items ADD COLUMN Despatch_No INTEGER",
        "CREATE INDEX ix_returned_items_despatch ON returned_items (Despatch_No)",
    };
    for (const char* statement : sql)
        if (auto s = db.execRaw(QString::fromLatin1(statement)); !s)
            return s;
    return okStatus();
}

// Step 9: a bundle number belongs to one bundle head, so two workstations making a bundle at
// once cannot both take it.
Status step9(Database& db)
{
    return db.execRaw(
        QStringLiteral("CREATE UNIQUE INDEX ux_stock_batch_bundle_no ON stock_batch (Bundle_No) WHERE Bundle_No <> 0"));
}

// Step 10: a label template has one row of each of its own kinds ('Template', 'LabelSize',
// 'BarcodeSize') per name, whatever the letter case, so two workstations saving one new template
// at once end with one. Copies an earlier version left are dropped; the first saved stays, as it
// is the one every reader has been taking.
Status step10(Database& db)
{
    const char* const sql[] = {
        "DELETE FROM settings WHERE Type IN ('Template', 'LabelSize', 'BarcodeSize') AND id NOT IN "
        "(SELECT MIN(id) FROM settings WHERE Type IN ('Template', 'LabelSize', 'BarcodeSize') GROUP BY Type, Name)",
        "CREATE UNIQUE INDEX ux_settings_template ON settings (Type, Name) "
        "WHERE Type IN ('Template', 'LabelSize', 'BarcodeSize')",
    };
    for (const char* statement : sql)
        if (auto s = db.execRaw(QString::fromLatin1(statement)); !s)
            return s;
    return okStatus();
}

// Step 11: the invoice window lists the customers that have invoices, each once, in the order of
// their numbers: from the index, without sorting every invoice the business has raised.
Status step11(Database& db)
{
    return db.execRaw(QStringLiteral("CREATE INDEX ix_invoice_customer ON invoice (Customer_No, Invoice_No)"));
}

// Step 12: an invoice keeps the gross its customer has been debited for it, so that a later
// hand-over or despatch adding rows to it debits only the difference and Paid gives back what it
// billed. An invoice raised before knows no such figure: it was debited its order's gross where
// the rules then in force had done so (an invoice without despatch, or an order with a completed
// sale despatch), and nothing otherwise, so its next completion debits the whole of it.
Status step12(Database& db)
{
    const char* const sql[] = {
        "ALTER TABLE invoice ADD COLUMN Billed NUMERIC(19,4)",
        "UPDATE invoice SET Billed = COALESCE((SELECT o.Gross FROM sales_order o WHERE o.Sales_Order_No = "
        "invoice.Sales_Order_No), 0) WHERE Billed IS NULL AND (COALESCE(Despatch_No, 0) = 0 OR EXISTS "
        "(SELECT 1 FROM despatch d WHERE d.Sales_Order_No = invoice.Sales_Order_No AND d.Status = 'Complete' "
        "AND (d.Return IS NULL OR d.Return <> 'TRUE')))",
        "UPDATE invoice SET Billed = 0 WHERE Billed IS NULL",
    };
    for (const char* statement : sql)
        if (auto s = db.execRaw(QString::fromLatin1(statement)); !s)
            return s;
    return okStatus();
}

// What step 13 reads of the earlier invoices: their rows' values and, with their orders' pricing,
// the invoices themselves.
const NamedQuery EarlierRowValues{"SoldItemsCmd", "upgrade", "SELECT Sales_Order_No, Value FROM invoice_items"};
const NamedQuery EarlierInvoices{
    "GetInvoiceCmd", "upgrade",
    "SELECT o.Net, o.Tax, o.Carriage_Net, o.Carriage_Tax, o.Surcharge, i.Invoice_No, i.Billed, i.Paid, i.Status, "
    "i.Invoice_Date, o.Tax_Code, o.Tax_Rate, o.CarrTax_Code, o.CarrTax_Rate, o.Payment_Type, o.Surcharge_Percent, "
    "i.Sales_Order_No FROM invoice i LEFT JOIN sales_order o ON o.Sales_Order_No = i.Sales_Order_No "
    "ORDER BY i.Invoice_No"};

// Hands each row of `q` to `each` as it is read, telling `progress` that the upgrade goes on as
// it starts and every so many rows: on large books a read of every row takes seconds.
template <class Each>
Status eachRow(Database& db, const NamedQuery& q, const UpgradeProgress& progress, Each&& each)
{
    constexpr qint64 kRowsBetweenReports = 5000;
    if (progress)
        progress(0, 0);
    auto c = db.cursor(q);
    if (!c)
        return c.error();
    for (qint64 read = 1; c->next(); ++read) {
        each(*c);
        if (progress && read % kRowsBetweenReports == 0)
            progress(0, 0);
    }
    if (c->error().isError())
        return c->error();
    return okStatus();
}

// Step 13: an invoice owns its figures. Each hand-over or despatch that adds to it bills only
// what it adds, priced once at the order's own rates, and keeps what it billed as a row of its
// own; an order keeps the rates its figures were worked out with; an invoice row keeps how much
// of its value has been billed; Paid settles what is outstanding. Earlier invoices become one
// billing each, of what they had billed, split into its parts (see EarlierInvoice.h) and priced
// at the rates it was billed at, settled in full when paid and exported in full when uploaded;
// an invoice that had billed nothing yet bills its rows at its next completion, as before.
// Orders take the rates the settings hold now. On large books this is the upgrade's long part:
// it tells how many of the invoices it has done.
Status step13(Database& db, const UpgradeProgress& progress)
{
    const auto goingOn = [&] {
        if (progress)
            progress(0, 0);
    };
    const Dialect& d = db.dialect();
    const QString text = d.textType(), money = d.moneyType();
    const QStringList ddl{
        QStringLiteral("ALTER TABLE sales_order ADD COLUMN Tax_Rate %1").arg(money),
        QStringLiteral("ALTER TABLE sales_order ADD COLUMN CarrTax_Rate %1").arg(money),
        QStringLiteral("ALTER TABLE invoice_items ADD COLUMN Billed_Value %1").arg(money),
        QStringLiteral("ALTER TABLE invoice ADD COLUMN Tax_Code %1").arg(text),
        QStringLiteral("ALTER TABLE invoice ADD COLUMN Tax_Rate %1").arg(money),
        QStringLiteral("ALTER TABLE invoice ADD COLUMN CarrTax_Code %1").arg(text),
        QStringLiteral("ALTER TABLE invoice ADD COLUMN CarrTax_Rate %1").arg(money),
        QStringLiteral("ALTER TABLE invoice ADD COLUMN Payment_Type %1").arg(text),
        QStringLiteral("ALTER TABLE invoice ADD COLUMN Surcharge_Percent %1").arg(money),
        QStringLiteral("ALTER TABLE invoice ADD COLUMN Settled %1").arg(money),
        QStringLiteral("CREATE TABLE invoice_billing (id %1, Invoice_No INTEGER, Billed_At %2, Goods_Net %3, "
                       "Goods_Tax %3, Carriage_Net %3, Carriage_Tax %3, Surcharge %3, Surcharge_Tax %3, Gross %3, "
                       "Exported %4)")
            .arg(d.idType(), d.dateTimeType(), money, text),
        QStringLiteral("CREATE INDEX ix_invoice_billing_invoice ON invoice_billing (Invoice_No)"),
    };
    for (const QString& statement : ddl)
        if (auto s = db.execRaw(statement); !s)
            return s;

    goingOn();
    auto codes = db.selectRaw(QStringLiteral("SELECT Name, Value FROM settings WHERE Type = 'Tax_Code' ORDER BY id"));
    if (!codes)
        return codes.error();
    QVector<TaxCodeRate> rates;
    for (const auto& c : codes->rows) {
        const QString code = c.value(0).toString().trimmed();
        const MaybeMoney rate = Money::parse(c.value(1).toString().trimmed(), QLocale::c());
        if (code.isEmpty() || !rate)
            continue;
        rates.append({code, *rate});
        for (const char* sql : {"UPDATE sales_order SET Tax_Rate = CAST(? AS NUMERIC(19,4)) "
                                "WHERE TRIM(Tax_Code) = ? AND Tax_Rate IS NULL",
                                "UPDATE sales_order SET CarrTax_Rate = CAST(? AS NUMERIC(19,4)) "
                                "WHERE TRIM(CarrTax_Code) = ? AND CarrTax_Rate IS NULL"}) {
            goingOn();
            if (auto s = db.selectRaw(QString::fromLatin1(sql), {rate->toSql(), code}); !s)
                return s.error();
        }
    }
    const char* const noCode[] = {
        "UPDATE sales_order SET Tax_Rate = 0 WHERE Tax_Rate IS NULL AND (Tax_Code IS NULL OR TRIM(Tax_Code) = '')",
        "UPDATE sales_order SET CarrTax_Rate = 0 WHERE CarrTax_Rate IS NULL "
        "AND (CarrTax_Code IS NULL OR TRIM(CarrTax_Code) = '')",
    };
    for (const char* sql : noCode) {
        goingOn();
        if (auto s = db.execRaw(QString::fromLatin1(sql)); !s)
            return s;
    }

    // The values of each order's invoice rows, added up here: SQLite keeps them as doubles.
    QHash<qint64, Money> rowsNet;
    if (auto s = eachRow(db, EarlierRowValues, progress,
                         [&](const Cursor& v) {
                             Money& net = rowsNet[v.value(0).toLongLong()];
                             net = (MaybeMoney(net) + Money::fromVariant(v.value(1))).value_or(net);
                         });
        !s)
        return s;

    QVector<QVariantList> invoices;
    if (auto s = eachRow(db, EarlierInvoices, progress,
                         [&](const Cursor& c) {
                             QVariantList row;
                             for (int i = 0; i < c.columnCount(); ++i)
                                 row << c.value(i);
                             invoices << row;
                         });
        !s)
        return s;
    const qint64 total = invoices.size();
    qint64 done = 0;
    for (const QVariantList& row : invoices) {
        if (progress)
            progress(done++, total);
        const auto m = [&](int i) { return Money::fromVariant(row.value(i)); };
        const auto str = [&](int i) { return row.value(i).toString().trimmed(); };
        const QVariant invoiceNo = row.value(5);
        const Money billed = m(6);
        const bool paid = str(7) == QLatin1String("TRUE");
        // A stored rate is bound as exact decimal text, as every amount is.
        const auto rate = [&](int i) { return row.value(i).isNull() ? QVariant() : m(i).toSql(); };
        QVariantList pricing{row.value(10), rate(11), row.value(12), rate(13), row.value(14), rate(15)};
        BilledSplit p;
        if (!billed.isZero()) {
            p = splitEarlierInvoice({billed, rowsNet.value(row.value(16).toLongLong()), str(10), str(12), str(14), m(15),
                                     m(2), m(0), m(1), m(3), m(4)},
                                    rates);
            pricing = {p.taxCode, p.taxRate.toSql(), p.carriageTaxCode, p.carriageTaxRate.toSql(), p.paymentType,
                       p.surchargePercent.toSql()};
        }
        auto w = db.selectRaw(
            QStringLiteral("UPDATE invoice SET Billed = CAST(? AS NUMERIC(19,4)), Settled = CAST(? AS NUMERIC(19,4)), "
                           "Tax_Code = ?, Tax_Rate = CAST(? AS NUMERIC(19,4)), CarrTax_Code = ?, "
                           "CarrTax_Rate = CAST(? AS NUMERIC(19,4)), Payment_Type = ?, "
                           "Surcharge_Percent = CAST(? AS NUMERIC(19,4)) WHERE Invoice_No = ?"),
            QVariantList{billed.toSql(), (paid ? billed : Money()).toSql()} + pricing + QVariantList{invoiceNo});
        if (!w)
            return w.error();
        if (billed.isZero())
            continue;
        const bool uploaded = str(8) == QLatin1String("Uploaded");
        auto b = db.selectRaw(
            QStringLiteral("INSERT INTO invoice_billing (Invoice_No, Billed_At, Goods_Net, Goods_Tax, Carriage_Net, "
                           "Carriage_Tax, Surcharge, Surcharge_Tax, Gross, Exported) VALUES (?, ?, "
                           "CAST(? AS NUMERIC(19,4)), CAST(? AS NUMERIC(19,4)), CAST(? AS NUMERIC(19,4)), "
                           "CAST(? AS NUMERIC(19,4)), CAST(? AS NUMERIC(19,4)), CAST(? AS NUMERIC(19,4)), "
                           "CAST(? AS NUMERIC(19,4)), ?)"),
            {invoiceNo, row.value(9), p.goodsNet.toSql(), p.goodsTax.toSql(), p.carriageNet.toSql(),
             p.carriageTax.toSql(), p.surcharge.toSql(), p.surchargeTax.toSql(), billed.toSql(),
             QString::fromLatin1(uploaded ? "TRUE" : "FALSE")});
        if (!b)
            return b.error();
    }
    if (progress)
        progress(total, total);
    // What an invoice had billed covered every row it had; one that had billed nothing yet bills
    // its rows at its next completion.
    goingOn();
    return db.execRaw(QStringLiteral(
        "UPDATE invoice_items SET Billed_Value = CASE WHEN EXISTS (SELECT 1 FROM invoice i WHERE "
        "i.Sales_Order_No = invoice_items.Sales_Order_No AND i.Billed <> 0) THEN Value ELSE 0 END"));
}

// Step 14: an order line of a multi-item line released under its barcode with the time appended
// keeps that barcode to itself, so two workstations releasing order lines of one barcode at once
// cannot both store one suffix. Nothing else among the released rows is held unique: a unit sold,
// bought back and sold again has a row for each sale. An earlier version could store one suffixed
// barcode twice; the first row keeps it and each later one gets "-2", "-3", ... after it, a form
// no release makes, so the rule can be kept and each row still be found and taken back on its own.
Status step14(Database& db)
{
#define ORV_SUFFIXED_LINE(r) r "Multi_Item = 'TRUE' AND " r "Barcode_No LIKE '%@%'"
    const QString earlier = QStringLiteral("FROM released_items r WHERE " ORV_SUFFIXED_LINE("r.")
                                           " AND r.Barcode_No = d.Barcode_No AND r.id < d.id");
    auto later = db.selectRaw(QStringLiteral("SELECT d.id, d.Barcode_No, (SELECT COUNT(*) ") + earlier
                              + QStringLiteral(") FROM released_items d WHERE " ORV_SUFFIXED_LINE("d.")
                                               " AND EXISTS (SELECT 1 ")
                              + earlier + QStringLiteral(") ORDER BY d.id"));
    if (!later)
        return later.error();
    for (const auto& row : later->rows) {
        const QString barcode = row.value(1).toString() + QLatin1Char('-') + QString::number(row.value(2).toLongLong() + 1);
        auto renamed = db.selectRaw(QStringLiteral("UPDATE released_items SET Barcode_No = ? WHERE id = ? RETURNING id"),
                                    {barcode, row.value(0)});
        if (!renamed)
            return renamed.error();
    }
    return db.execRaw(QStringLiteral("CREATE UNIQUE INDEX ux_released_items_line_barcode ON released_items (Barcode_No) "
                                     "WHERE " ORV_SUFFIXED_LINE("")));
#undef ORV_SUFFIXED_LINE
}

// Step 15: each billing keeps the rates it was priced at, so that a later billing at the same
// rates rounds over what the invoice billed so far. What was billed before took its invoice's
// rates, the only ones it knew, but a billing that charged no surcharge was surcharged at no
// percentage: an earlier invoice in whose Billed no surcharge was found (EarlierInvoice.h) keeps
// its card percentage for what it bills later, which surcharges only its own share.
Status step15(Database& db)
{
    const QString money = db.dialect().moneyType();
    for (const char* column : {"Tax_Rate", "CarrTax_Rate", "Surcharge_Percent"}) {
        const QString name = QLatin1String(column);
        if (auto s = db.execRaw(QStringLiteral("ALTER TABLE invoice_billing ADD COLUMN %1 %2").arg(name, money)); !s)
            return s;
        if (auto s = db.execRaw(QStringLiteral("UPDATE invoice_billing SET %1 = (SELECT i.%1 FROM invoice i "
                                               "WHERE i.Invoice_No = invoice_billing.Invoice_No)")
                                    .arg(name));
            !s)
            return s;
    }
    return db.execRaw(QStringLiteral("UPDATE invoice_billing SET Surcharge_Percent = 0 WHERE Surcharge = 0"));
}

// Step 16: what a return has still to put back is recorded on its own row of the unit
// (returned_items.Status), and a credit note puts back only a row with nothing recorded. An
// earlier version put a credited unit back from its credit note without recording it; such a row
// is recorded as restocked when no sold row of the return's sale carries the return's number any
// more: the unit was moved back into stock (and perhaps sold again), or the order line was taken
// off the return, or cut down to what the customer kept, as its quantity went back. So nothing
// comes back a second time. A credited row whose sold row still carries its return's number was
// never put back, and still can be.
Status step16(Database& db)
{
    return db.execRaw(QStringLiteral(
        "UPDATE returned_items SET Status = 'Restocked' WHERE (Status IS NULL OR TRIM(Status) = '') "
        "AND EXISTS (SELECT 1 FROM credits c WHERE c.Return_No = returned_items.Return_No) "
        "AND NOT EXISTS (SELECT 1 FROM released_items r JOIN return_s s ON s.Return_No = r.Return_No "
        "WHERE r.Return_No = returned_items.Return_No AND r.Barcode_No = returned_items.Barcode_No "
        "AND (r.Sales_Order_No = s.Sales_Order_No OR r.Sales_Order_No IS NULL OR COALESCE(s.Sales_Order_No, 0) = 0))"));
}

// Step 17: a credit note keeps the rates it gave VAT back at, so that the credits of one
// invoice's returns are rounded over all they gave back at a rate, as its billings are. A credit
// of a return made before gave it back at its invoice's rates when its VAT is what those rates
// make of its net (or carriage); otherwise, or without a priced invoice, the rate is not known
// now and stays empty.
Status step17(Database& db)
{
    const QString money = db.dialect().moneyType();
    for (const char* column : {"Tax_Rate", "CarrTax_Rate"})
        if (auto s = db.execRaw(QStringLiteral("ALTER TABLE credits ADD COLUMN %1 %2").arg(QLatin1String(column), money)); !s)
            return s;
    auto credits = db.selectRaw(QStringLiteral(
        "SELECT c.Credit_No, c.Net, c.Tax, c.Carriage_Net, c.Carriage_Tax, i.Tax_Rate, i.CarrTax_Rate FROM credits c "
        "JOIN invoice i ON i.Sales_Order_No = c.Sales_Order_No WHERE c.Return_No IS NOT NULL AND i.Tax_Rate IS NOT NULL "
        "ORDER BY c.Credit_No"));
    if (!credits)
        return credits.error();
    for (const auto& row : credits->rows) {
        const auto m = [&](int i) { return Money::fromVariant(row.value(i)); };
        const auto rateIfItFits = [&](int amount, int vat, int rate) -> QVariant {
            if (row.value(rate).isNull())
                return QVariant();
            const MaybeMoney at = moneyAtRate(m(amount), m(rate));
            return at && *at == m(vat) ? m(rate).toSql() : QVariant();
        };
        auto w = db.selectRaw(QStringLiteral("UPDATE credits SET Tax_Rate = CAST(? AS NUMERIC(19,4)), "
                                             "CarrTax_Rate = CAST(? AS NUMERIC(19,4)) WHERE Credit_No = ? RETURNING Credit_No"),
                              {rateIfItFits(1, 2, 5), rateIfItFits(3, 4, 6), row.value(0)});
        if (!w)
            return w.error();
    }
    return okStatus();
}

// Step 18: a booking that marks the sold unit faulty keeps, on the return's own row of it, the
// condition and report the mark replaced, so that deleting the return takes its marks away. A
// return booked before does not know them: its Delete takes only its number off the unit, as it
// did.
Status step18(Database& db)
{
    const QString text = db.dialect().textType();
    for (const char* column : {"Condition_Before", "Fault_Report_Before"})
        if (auto s = db.execRaw(QStringLiteral("ALTER TABLE returned_items ADD COLUMN %1 %2").arg(QLatin1String(column), text));
            !s)
            return s;
    return okStatus();
}

// Step 19: the log of what workstations committed, which the others on a SQLite file read to
// keep their lists in step (on a server the notices travel without it).
Status step19(Database& db)
{
    return db.execRaw(QStringLiteral("CREATE TABLE change_log (id %1, Notice %2)")
                          .arg(db.dialect().idType(), db.dialect().textType()));
}

// Step 20: each unit sold looks up the return it was last booked onto, and each booking the
// returns of its barcode: by the barcode's index, not a pass over every returned unit.
Status step20(Database& db)
{
    return db.execRaw(QStringLiteral("CREATE INDEX ix_returned_items_barcode ON returned_items (Barcode_No)"));
}

// Step 21: a unit's invoice row records, beside the return the unit was last booked onto when the
// sale billed it, that return's row of the unit, by its number: rows are numbered as they are
// booked and no number is given twice, so the rows booked before the billing are known whatever is
// deleted since. A row written before takes the row its return holds; where that return has been
// deleted, the place among the kept rows that they give the billing (lastreturned::fillStatement).
Status step21(Database& db)
{
    if (auto s = db.execRaw(QStringLiteral("ALTER TABLE invoice_items ADD COLUMN Last_Returned_Row INTEGER")); !s)
        return s;
    return db.execRaw(lastreturned::fillStatement());
}

// Step 22: a contact looked up by name or by account number while the kept contacts are still
// being read is found through an index on the very expression the look-up compares (the name
// or number trimmed as the kept list holds it), so it costs its own rows, not a pass over every
// contact.
Status step22(Database& db)
{
    const Engine engine = db.dialect().engine();
    for (const auto& [name, key] : {std::pair{"ix_contacts_name_trimmed", q::contactNameKey(engine)},
                                    std::pair{"ix_contacts_number_trimmed", q::contactNumberKey(engine)}})
        if (auto s = db.execRaw(QStringLiteral("CREATE INDEX %1 ON contacts (%2)").arg(QLatin1String(name), key)); !s)
            return s;
    return okStatus();
}

// Step 23: books an earlier step 21 upgraded keep what it guessed for an invoice row whose return
// had been deleted: the newest row of the unit on a return numbered below it, or nothing. A return
// numbered below may have taken the unit after the billing, and nothing counts every row of the
// sale's returns as taken after it and the sale as billed before every row. What the kept rows
// contradict is given the value step 21 gives now; a guess they cannot tell from the truth stays.
Status step23(Database& db) { return db.execRaw(lastreturned::mendStatement()); }

// Step 24: a barcode an earlier version stored as it was scanned, with a character no label shows
// at its end, is found by no road that trims what it is given: the marks come off where that makes
// no two barcodes alike, and a unit whose barcode keeps them says so in its notes.
Status step24(Database& db) { return markedbarcodes::takeMarksOff(db); }

// Step 25: what step 23 kept of an earlier step 21's guesses, where the kept rows cannot prove it
// wrong, is replaced by the place the rows give the billing as step 21 now fills it; a row of the
// sale's own return at nothing, where the sale billed nothing, keeps the side the guess gave it.
// (A guess is never the program's own value: that is the named return's own row.)
Status step25(Database& db) { return db.execRaw(lastreturned::replaceGuessesStatement()); }

// Step 26: the barcodes that keep their marks (step 24) are listed under the key their label
// reads as, so that every road finds such a unit by its label through one indexed look-up.
Status step26(Database& db) { return markedbarcodes::listKept(db); }

using Step = Status (*)(Database&, const UpgradeProgress&);
// A step that has nothing to tell while it runs.
template <Status (*step)(Database&)>
Status quiet(Database& db, const UpgradeProgress&)
{
    return step(db);
}
const Step kSteps[] = {quiet<step1>,  quiet<step2>,  quiet<step3>,  quiet<step4>,  quiet<step5>,
                       quiet<step6>,  quiet<step7>,  quiet<step8>,  quiet<step9>,  quiet<step10>,
                       quiet<step11>, quiet<step12>, step13,        quiet<step14>, quiet<step15>,
                       quiet<step16>, quiet<step17>, quiet<step18>, quiet<step19>, quiet<step20>,
                       quiet<step21>, quiet<step22>, quiet<step23>, quiet<step24>, quiet<step25>,
                       quiet<step26>};

}  // namespace

const QVector<Column>& unitColumns()
{
    static const QVector<Column> c = buildUnitColumns();
    return c;
}

QString unitColumnList()
{
    QStringList names;
    for (const Column& c : unitColumns())
        names << QLatin1String(c.name);
    return names.join(QStringLiteral(", "));
}

const QVector<Table>& tables()
{
    static const QVector<Table> t = buildTables();
    return t;
}

const Table* table(const QString& name)
{
    for (const Table& t : tables())
        if (name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

Kind kindOf(const QString& table, const QString& column)
{
    if (const Table* t = schema::table(table))
        for (const Column& c : t->columns)
            if (column.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
                return c.kind;
    return Kind::Text;
}

QString canonicalColumn(const QString& name)
{
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> h;
        for (const Table& t : tables())
            for (const Column& c : t.columns) {
                const QString n = QLatin1String(c.name);
                // The first spelling wins (credit_items' lower-case names come last).
                if (!h.contains(n.toLower()))
                    h.insert(n.toLower(), n);
            }
        return h;
    }();
    if (name != name.toLower())
        return name;  // already spelt by the statement (an alias in quotes, or SQLite's own)
    return names.value(name, name);
}

int latestVersion() { return int(std::size(kSteps)); }

Result<int> currentVersion(Database& db)
{
    auto r = db.selectRaw(db.dialect().isPostgres()
                              ? QStringLiteral("SELECT count(*) FROM information_schema.tables "
                                               "WHERE table_schema = current_schema() AND table_name = 'schema_version'")
                              : QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'schema_version'"));
    if (!r)
        return r.error();
    if (r->rows.value(0).value(0).toLongLong() == 0)
        return 0;
    auto v = db.selectRaw(QStringLiteral("SELECT max(version) FROM schema_version"));
    if (!v)
        return v.error();
    return int(v->rows.value(0).value(0).toLongLong());
}

Result<Contents> contents(Database& db)
{
    auto r = db.selectRaw(db.dialect().isPostgres()
                              ? QStringLiteral("SELECT table_name FROM information_schema.tables "
                                               "WHERE table_schema = current_schema() AND table_type = 'BASE TABLE'")
                              : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                               "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
    if (!r)
        return r.error();
    QStringList names;
    for (const auto& row : r->rows)
        names << row.value(0).toString().toLower();
    if (names.isEmpty())
        return Contents::Empty;
    if (!names.contains(QLatin1String("schema_version")))
        return Contents::Foreign;
    // The version table comes first and the users table with the first step: a start cut short
    // between the two leaves the version table alone.
    if (names.size() == 1 || names.contains(QLatin1String("users")))
        return Contents::Orvanta;
    return Contents::Foreign;
}

Status migrate(Database& db, const UpgradeProgress& progress)
{
    // An upgrade runs alone: a workstation left running meanwhile would go on writing by the
    // rules of the version before, under the new steps' feet. A new database is made by whoever
    // starts first (migrateTo lets the others wait for it).
    auto before = currentVersion(db);
    if (!before)
        return before.error();
    // Every step is there: nothing to run, and no step's transaction, nor on a server its lock on
    // the versions, at every start of every workstation.
    if (*before == latestVersion())
        return okStatus();
    const bool upgrade = *before > 0 && *before < latestVersion();
    if (upgrade) {
        if (auto s = uselock::beginSoleUse(db); !s)
            return s;
        if (progress)
            progress(0, 0);
    }
    const Status migrated = migrateTo(db, latestVersion(), upgrade ? progress : UpgradeProgress());
    if (upgrade)
        uselock::endSoleUse(db);
    if (!migrated)
        return migrated;
    auto cur = currentVersion(db);
    if (!cur)
        return cur.error();
    if (*cur > latestVersion())
        return DbError::make(0, QStringLiteral("This database was made by a newer version of Orvanta (schema %1; this program knows %2).")
                                    .arg(*cur)
                                    .arg(latestVersion()));
    return okStatus();
}

Status migrateTo(Database& db, int version, const UpgradeProgress& progress)
{
    // Two workstations starting on a new PostgreSQL database at once may both create the table;
    // the one that loses finds it there on its second try.
    const QString create = QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    if (auto s = db.execRaw(create); !s)
        if (auto again = db.execRaw(create); !again)
            return again;
    for (int step = 1; step <= std::min(version, latestVersion()); ++step) {
        Transaction tx(db);
        if (!tx.ok())
            return tx.error();
        if (db.dialect().isPostgres())
            if (auto s = db.execRaw(QStringLiteral("LOCK TABLE schema_version IN EXCLUSIVE MODE")); !s)
                return s;
        // Read inside the transaction: two workstations starting on a new database at once
        // must not both run a step.
        auto v = db.selectRaw(QStringLiteral("SELECT count(*) FROM schema_version WHERE version >= ?"), {step});
        if (!v)
            return v.error();
        if (v->rows.value(0).value(0).toLongLong() > 0)
            continue;
        // Whatever step it is in, whoever started the upgrade hears that it goes on.
        if (progress)
            progress(0, 0);
        if (auto s = kSteps[step - 1](db, progress); !s)
            return s;
        auto ins = db.selectRaw(QStringLiteral("INSERT INTO schema_version (version) VALUES (?) RETURNING version"), {step});
        if (!ins)
            return ins.error();
        if (progress)
            progress(0, 0);
        if (auto s = tx.commit(); !s)
            return s;
    }
    return okStatus();
}

}  // namespace schema
