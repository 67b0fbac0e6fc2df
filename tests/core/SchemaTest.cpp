/*
 * Checks the stored layout and the steps that bring an older database up to it, on SQLite or
 * PostgreSQL, whichever TestDatabase gives. TestDatabase t is a database at the latest version,
 * while t(false) starts without tables. An upgrade test takes the empty one to a numbered step
 * with migrateTo, inserts rows as that layout held them, runs migrate for the remaining steps and
 * then reads the rows back. The other tests hold the finished layout against the lists of tables
 * and columns, and try its rules on case, uniqueness and keys.
 */
#include "core/Money.h"
#include "core/db/Schema.h"
#include "support/Catalogue.h"
#include "support/Rows.h"
#include "support/ServerWait.h"
#include "support/TestDatabase.h"

#include <QRegularExpression>
#include <QSet>
#include <atomic>
#include <thread>
#include <gtest/gtest.h>

namespace {

// The tables and columns of the stored layout, as the layout lists them (our own row keys
// named "id" were added to the tables that had none).
const QMap<QString, QString>& expectedTables()
{
    // Each value is one text of column names parted by spaces, compared as a set without regard to
    // letter case or order. A step that adds, renames or drops a column has to be matched here, or
    // FreshDatabaseHoldsEveryTableAndColumn fails.
    static const QMap<QString, QString> t{
        {"stock_batch", "id Batch_Code Category Sub_Category Manufacturer Model_Name Model_Specification Part_Number "
                        "Stock_Code Serial_No Interface Quantity_available Allocated Faulty Cost_Price Sales_Price "
                        "Multi_Item Location Status Reorder Reorder_Level PO_No Supplier Direct Template Condition Bundle_No"},
        {"stock_items", "Category Manufacturer Model_Name Barcode_No Serial_No Specification Status Location Engineer "
                        "Cosmetic_Damage Fault_Report PO_No Supplier_No Sales_Price Grade Condition Item_Picker Allocated "
                        "Batch_Code Stock_Code Unit_Price Despatch_No Sales_Order_No Invoice_No Return_No Entry_Date "
                        "Quantity Multi_Item Notes Interface Sub_Category Part_Number Extra1 Extra2 Extra3 Extra4 Extra5 "
                        "Direct id Despatch_Status"},
        {"released_items", "Category Manufacturer Model_Name Barcode_No Serial_No Specification Status Location Engineer "
                           "Cosmetic_Damage Fault_Report PO_No Supplier_No Sales_Price Grade Condition Item_Picker Allocated "
                           "Batch_Code Stock_Code Unit_Price Despatch_No Sales_Order_No Invoice_No Return_No Entry_Date "
                           "Quantity Multi_Item Notes Interface Sub_Category Part_Number Extra1 Extra2 Extra3 Extra4 Extra5 "
                           "Direct id"},
        {"invoice_items", "id Sales_Order_No Barcode_No Manufacturer Model_Name Specification Serial_No Unit_Price "
                          "Sales_Price Return_No Quantity Value Batch_Code Billed_Value Last_Returned_Row"},
        {"bundle", "id DataName DataValue Misc"},
        {"barcode", "ID Barcode Time"},
        {"sales_order", "Sales_Order_No Order_Date Sales_Person Status Customer_No Delivery_Address Notes Ref_No Currency "
                        "Payment_Type Card_Type Card_Details Card_Holder Issue_No Security_Code Valid_Date Expire_Date "
                        "Issuing_Bank Tax_Code CarrTax_Code Net Tax Carriage_Net Carriage_Tax Gross Margin Surcharge "
                        "Surcharge_Percent Time Tax_Rate CarrTax_Rate"},
        {"despatch", "Despatch_No Sales_Order_No Return_No Return Customer_No Status Sales_Person Despatcher "
                     "Despatch_Date Invoice_No Time"},
        {"invoice", "Invoice_No Sales_Order_No Status Invoice_Date Customer_No Despatch_No Delivery_Reference Paid Company_Name "
                    "Billed Tax_Code Tax_Rate CarrTax_Code CarrTax_Rate Payment_Type Surcharge_Percent Settled"},
        {"invoice_billing", "id Invoice_No Billed_At Goods_Net Goods_Tax Carriage_Net Carriage_Tax Surcharge Surcharge_Tax "
                            "Gross Exported Tax_Rate CarrTax_Rate Surcharge_Percent"},
        {"return_s", "Return_No RMA_No Status Engineer Return_Date Customer_No Sales_Order_No Despatch_No Invoice_No Notes "
                     "return_address Priority"},
        {"returned_items", "id Return_No Barcode_No Fault_Report Manufacturer Model_Name Specification Customer_No "
                           "Sales_Price Quantity Batch_Code Status Return_Date Length_Of_Time Cost_Of_Time Warranty "
                           "Cost_Of_Parts Parts_Used Labour Despatch_No Condition_Before Fault_Report_Before"},
        {"credits", "Credit_No Return_No RMA_No Status Credit_Date Customer_No Sales_Person Despatch_No Sales_Order_No "
                    "Tax_Code Net Tax Carriage_Net Carriage_Tax Gross Currency Description Margin Tax_Rate CarrTax_Rate"},
        {"credit_items", "id credit_no barcode_no manufacturer model_name unit_price sales_price quantity value"},
        {"purchase_order", "PO_No PO_Date Delivery_Date Supplier_No Status Checked Net Tax Carriage_Net Carriage_Tax Gross "
                           "Currency Payment_Type Payment_Terms Ordered_By Notes Surcharge Surcharge_Percent "
                           "Surcharge_Amount Tax_Code CarrTax_Code Sales_Order_No Direct"},
        {"purchase_order_items", "id PO_No Category SubCategory Stock_Code Batch_Code Model_No Manufacturer Specification "
                                 "Quantity Unit_Price Total_Price Received"},
        {"contacts", "id IDREF Account_No Account_Name Status VAT_Number Street Street_1 Town County Country Post_Code "
                     "Contact_Name Phone_No Mobile Fax Contact_Name_2 Phone_No_2 Email www Notes Last_Payment Balance "
                     "Credit_Terms Credit_Limit Account_Ref_Name Tax_Code"},
        {"users", "id User_Name Password Initials admin toolbar_value Online ComputerName"},
        {"company_details", "id Name Street_1 Street_2 Town County Country Post_Code Tel Tel_2 Fax VAT_No Co_Reg "
                            "Invoice_Disclaimer Purchase_Disclaimer Email Registered_Address Logo Logo_Name Logo_Size"},
        {"settings", "id Type Name Value"},
        {"categories", "id category"},
        {"sub_cat", "id Category Sub_Category Value"},
        {"grade", "id grade"},
        {"condition", "id condition"},
        {"stock_attributes", "id category attribute"},
        {"category_attributes", "id category attribute value"},
        {"change_log", "id Notice"},
    };
    return t;
}

QSet<QString> lowerWords(const QString& s)
{
    // Being a set, this hides a name listed twice. Empty parts are skipped, so a doubled space
    // where two literals join does no harm.
    QSet<QString> out;
    for (const QString& w : s.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        out.insert(w.toLower());
    return out;
}

// Column name -> declared type, read back from the database itself.
QMap<QString, QString> columnsOf(TestDatabase& t, const QString& table)
{
    // The map is sorted by name, so the table's own order is lost; columnsInOrder keeps it. A
    // table that does not exist gives an empty map, which then differs from any list of expected
    // columns.
    QMap<QString, QString> out;
    if (t.isPostgres()) {
        // PostgreSQL reports an extension's type such as citext only as USER-DEFINED, so the
        // udt_name is added: a citext column reads "USER-DEFINED/citext" and a money column
        // "numeric/numeric". The table name must be given in lower case, as PostgreSQL folds
        // unquoted names. current_schema() keeps out a table of the same name in another schema.
        auto r = t->selectRaw(QStringLiteral("SELECT column_name, data_type, udt_name FROM information_schema.columns "
                                             "WHERE table_schema = current_schema() AND table_name = ?"),
                              {table});
        for (const auto& row : r->rows)
            out.insert(row[0].toString().toLower(), row[1].toString() + QLatin1Char('/') + row[2].toString());
    } else {
        auto r = t->selectRaw(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), {table});
        for (const auto& row : r->rows)
            out.insert(row[0].toString().toLower(), row[1].toString());
    }
    return out;
}

// Column name (lower case) and declared type, in the table's order.
QVector<std::pair<QString, QString>> columnsInOrder(TestDatabase& t, const QString& table)
{
    // The type is put together in the same "data_type/udt_name" form as in columnsOf, so the same
    // expected texts serve for both.
    QVector<std::pair<QString, QString>> out;
    auto r = t.isPostgres()
                 ? t->selectRaw(QStringLiteral("SELECT column_name, data_type || '/' || udt_name FROM information_schema.columns "
                                               "WHERE table_schema = current_schema() AND table_name = ? ORDER BY ordinal_position"),
                                {table})
                 : t->selectRaw(QStringLiteral("SELECT name, type FROM pragma_table_info(?) ORDER BY cid"), {table});
    for (const auto& row : r->rows)
        out.append({row[0].toString().toLower(), row[1].toString()});
    return out;
}

}  // namespace

TEST(Schema, FreshDatabaseHoldsEveryTableAndColumn)
{
    TestDatabase t;
    for (auto it = expectedTables().constBegin(); it != expectedTables().constEnd(); ++it) {
        const auto actual = columnsOf(t, it.key());
        // Comparing whole sets finds a column too many as well as one that is missing.
        const QSet<QString> actualNames(actual.keyBegin(), actual.keyEnd());
        EXPECT_EQ(actualNames, lowerWords(it.value())) << it.key().toStdString();
    }
    EXPECT_EQ(schema::currentVersion(t.db()).value(), schema::latestVersion());
}

TEST(Schema, KindsOfColumn)
{
    TestDatabase t;
    const auto batch = columnsOf(t, QStringLiteral("stock_batch"));
    if (t.isPostgres()) {
        EXPECT_EQ(batch.value("cost_price"), QStringLiteral("numeric/numeric"));
        EXPECT_EQ(batch.value("manufacturer"), QStringLiteral("USER-DEFINED/citext"));
        EXPECT_EQ(batch.value("multi_item"), QStringLiteral("USER-DEFINED/citext"));
        EXPECT_EQ(columnsOf(t, "stock_items").value("entry_date"), QStringLiteral("timestamp without time zone/timestamp"));
    } else {
        EXPECT_EQ(batch.value("cost_price"), QStringLiteral("NUMERIC(19,4)"));
        // SQLite's table_info gives the declared type without its COLLATE clause, so the expected
        // text is cut down to its first word, TEXT. This line therefore says nothing about the
        // collation; TextComparesWithoutRegardToCase does.
        EXPECT_EQ(batch.value("manufacturer"), QStringLiteral("TEXT COLLATE NOCASE").split(' ').first());
        EXPECT_EQ(columnsOf(t, "stock_items").value("entry_date"), QStringLiteral("TIMESTAMP"));
    }
}

TEST(Schema, MigratingTwiceChangesNothing)
{
    TestDatabase t;
    // The database is already at the latest version, so this is the second run.
    ASSERT_TRUE(schema::migrate(t.db()).ok());
    auto r = t->selectRaw(QStringLiteral("SELECT count(*) FROM schema_version"));
    // schema_version holds one row for each step taken, so the count equals the latest version. A
    // step run again would leave a row too many.
    EXPECT_EQ(r->rows[0][0].toLongLong(), schema::latestVersion());
}

// A database at this version, as every workstation finds it at each start: its version is read,
// and nothing else is run; no transaction, no lock on the versions.
TEST(Schema, ADatabaseAtThisVersionOnlyHasItsVersionRead)
{
    TestDatabase t;
    // Declared outside the lambda, because statementsRun gives back the statements seen and the
    // result of migrate has to be kept apart.
    Status migrated = okStatus();
    const QVector<StatementSeen> seen = t->statementsRun([&] { migrated = schema::migrate(t.db()); });
    ASSERT_TRUE(migrated.ok()) << migrated.error().description.toStdString();
    QStringList sql;
    for (const StatementSeen& s : seen)
        sql << s.sql;
    // Stops here if the count is wrong, as the next lines index both entries. The message lists
    // the statements that were run.
    ASSERT_EQ(sql.size(), 2) << sql.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(sql[0].contains(QStringLiteral("schema_version"))) << sql[0].toStdString();
    EXPECT_EQ(sql[1], QStringLiteral("SELECT max(version) FROM schema_version"));
}

TEST(Schema, TextComparesWithoutRegardToCase)
{
    TestDatabase t;
    Rows rows(t.db());
    // The flag is stored as "True" and asked for as 'TRUE': flags are text and follow the same
    // rule as names.
    const qint64 line = rows.stockLine({{"Manufacturer", "O'NEIL"}, {"Reorder", "True"}});
    auto r = t->selectRaw(QStringLiteral("SELECT Batch_Code FROM stock_batch WHERE Manufacturer = ? AND Reorder = 'TRUE'"),
                          {QStringLiteral("o'neil")});
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    ASSERT_EQ(r->size(), 1);
    EXPECT_EQ(r->rows[0][0].toLongLong(), line);
    // Stored unchanged, apostrophe and all.
    EXPECT_EQ(rows.valueOf("stock_batch", "Batch_Code", line, "Manufacturer").toString(), QStringLiteral("O'NEIL"));
    // LIKE must disregard case too; %neil% finds O'NEIL.
    auto like = t->selectRaw(QStringLiteral("SELECT count(*) FROM stock_batch WHERE Manufacturer LIKE ?"), {QStringLiteral("%neil%")});
    EXPECT_EQ(like->rows[0][0].toLongLong(), 1);
}

// Two statements that each hold on their own but not together. The first must succeed, so that the
// refusal of the second is due to the row already there.
struct UniqueCase {
    const char* name;
    const char* first;
    const char* second;
};

class UniqueRule : public ::testing::TestWithParam<UniqueCase> {};

TEST_P(UniqueRule, SecondRowIsRefused)
{
    TestDatabase t;
    const UniqueCase& c = GetParam();
    ASSERT_TRUE(t->execRaw(QString::fromLatin1(c.first)).ok());
    auto s = t->execRaw(QString::fromLatin1(c.second));
    ASSERT_FALSE(s.ok());
    // The kind tells a broken uniqueness rule from any other failure, such as a mistake in the
    // statement itself.
    EXPECT_EQ(s.error().kind, DbError::Kind::UniqueViolation) << s.error().description.toStdString();
}

// Several pairs differ only in letter case, such as 'A1-3F' and 'a1-3f', so uniqueness has to
// follow the columns' way of comparing. In settings_single_row the Name is NULL both times; a
// plain unique index takes two Nulls as different, so the rule must cover that case on its own.
// The last pair also has its flag written once as 'TRUE' and once as 'True'.
INSTANTIATE_TEST_SUITE_P(
    Schema, UniqueRule,
    ::testing::Values(
        UniqueCase{"barcode_in_stock", "INSERT INTO stock_items (Barcode_No, Multi_Item) VALUES ('A1-3F', 'FALSE')",
                   "INSERT INTO stock_items (Barcode_No, Multi_Item) VALUES ('a1-3f', 'FALSE')"},
        UniqueCase{"one_invoice_per_order", "INSERT INTO invoice (Sales_Order_No) VALUES (7)",
                   "INSERT INTO invoice (Sales_Order_No) VALUES (7)"},
        UniqueCase{"invoice_item_per_barcode_and_order",
                   "INSERT INTO invoice_items (Barcode_No, Sales_Order_No) VALUES ('X1', 7)",
                   "INSERT INTO invoice_items (Barcode_No, Sales_Order_No) VALUES ('X1', 7)"},
        UniqueCase{"settings_list_entry", "INSERT INTO settings (Type, Name) VALUES ('Payment', 'Cash')",
                   "INSERT INTO settings (Type, Name) VALUES ('Payment', 'CASH')"},
        UniqueCase{"settings_single_row", "INSERT INTO settings (Type, Name, Value) VALUES ('EPOS', NULL, 'TRUE')",
                   "INSERT INTO settings (Type, Name, Value) VALUES ('EPOS', NULL, 'FALSE')"},
        UniqueCase{"label_template_row", "INSERT INTO settings (Type, Name, Value) VALUES ('LabelSize', 'Shelf', 'A')",
                   "INSERT INTO settings (Type, Name, Value) VALUES ('labelsize', 'SHELF', 'B')"},
        UniqueCase{"contact_key", "INSERT INTO contacts (IDREF) VALUES ('JONES123CUSTOMER')",
                   "INSERT INTO contacts (IDREF) VALUES ('JONES123CUSTOMER')"},
        UniqueCase{"stock_line_code", "INSERT INTO stock_batch (Batch_Code) VALUES (12)",
                   "INSERT INTO stock_batch (Batch_Code) VALUES (12)"},
        UniqueCase{"released_order_line_under_a_suffix",
                   "INSERT INTO released_items (Barcode_No, Multi_Item) VALUES ('ML-1@140509', 'TRUE')",
                   "INSERT INTO released_items (Barcode_No, Multi_Item) VALUES ('ml-1@140509', 'True')"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Schema, OrderLinesOfOneMultiItemLineMayShareTheirBarcode)
{
    TestDatabase t;
    // Two orders, 7 and 8, take from the same multi-item line, and each has its own row under the
    // line's barcode.
    for (int order : {7, 8})
        EXPECT_TRUE(t->execRaw(QStringLiteral("INSERT INTO stock_items (Barcode_No, Multi_Item, Sales_Order_No) "
                                              "VALUES ('SN-LINE-9', 'TRUE', %1)").arg(order)).ok());
    // ...but not with a unit's barcode.
    EXPECT_TRUE(t->execRaw("INSERT INTO stock_items (Barcode_No, Multi_Item) VALUES ('SN-UNIT', 'FALSE')").ok());
    // A Null in Multi_Item counts as a unit and not as a multi-item line, so this row meets the
    // uniqueness rule of units.
    EXPECT_FALSE(t->execRaw("INSERT INTO stock_items (Barcode_No, Multi_Item) VALUES ('SN-UNIT', NULL)").ok());
}

// A unit sold, bought back and sold again leaves a released row for each sale.
TEST(Schema, AUnitSoldTwiceHasTwoReleasedRowsOfItsBarcode)
{
    TestDatabase t;
    // With Multi_Item 'FALSE' a repeated barcode is allowed among released rows, suffix and all;
    // with 'TRUE' the same pair is refused, as released_order_line_under_a_suffix shows.
    for (int order : {7, 8})
        EXPECT_TRUE(t->execRaw(QStringLiteral("INSERT INTO released_items (Barcode_No, Multi_Item, Sales_Order_No) "
                                              "VALUES ('SN-UNIT@1', 'FALSE', %1)").arg(order)).ok());
}

TEST(Schema, TwoWorkstationsStartingOnANewDatabaseBothGetThere)
{
    // Left without tables, so that both threads can find a new database and try to build it.
    TestDatabase t(false);
    std::atomic<int> ok{0};
    // Each thread opens a connection of its own, as two workstations would. The count is atomic
    // because both threads may add to it at once, and migrate is tried only if the connection was
    // opened.
    auto start = [&] {
        DbError err;
        auto db = openWaitingForTheServer(t.target(), &err, true);
        if (db && schema::migrate(*db).ok())
            ++ok;
    };
    std::thread a(start), b(start);
    // Both threads must have ended before the count is read, and before t, which they use by
    // reference, goes away.
    a.join();
    b.join();
    EXPECT_EQ(ok.load(), 2);
    auto r = t->selectRaw("SELECT count(*) FROM schema_version");
    ASSERT_TRUE(r.ok());
    // One row for each step means that every step was recorded once between the two threads, not
    // once by each.
    EXPECT_EQ(r->rows[0][0].toLongLong(), schema::latestVersion());
}

TEST(Schema, TellsItsOwnTablesFromAnotherProgramsAndFromNone)
{
    using C = schema::Contents;
    TestDatabase t(false);
    // A database without tables is Empty, which is told apart from one that belongs to another
    // program.
    EXPECT_EQ(schema::contents(t.db()).value(), C::Empty);
    ASSERT_TRUE(t->execRaw(QStringLiteral("CREATE TABLE schema_version (version INTEGER NOT NULL)")).ok());
    EXPECT_EQ(schema::contents(t.db()).value(), C::Orvanta) << "a first start cut short";
    ASSERT_TRUE(t->execRaw(QStringLiteral("CREATE TABLE ledger (id INTEGER)")).ok());
    // schema_version alone passes for our own unfinished start, but beside a strange table and
    // without ours it proves nothing: another program may have a table of that name.
    EXPECT_EQ(schema::contents(t.db()).value(), C::Foreign);
    ASSERT_TRUE(t->execRaw(QStringLiteral("DROP TABLE schema_version")).ok());
    EXPECT_EQ(schema::contents(t.db()).value(), C::Foreign);

    TestDatabase ours;
    EXPECT_EQ(schema::contents(ours.db()).value(), C::Orvanta);
    // The same extra table does not change the answer once our own tables are there, so users may
    // add tables to the database.
    ASSERT_TRUE(ours->execRaw(QStringLiteral("CREATE TABLE ledger (id INTEGER)")).ok());
    EXPECT_EQ(schema::contents(ours.db()).value(), C::Orvanta) << "a table of the user's own beside ours";
}

TEST(Schema, LabelRowsMayRepeatTheirTypeAndName)
{
    // Label templates keep several rows per (Type, Name); only the list Types are unique.
    TestDatabase t;
    ASSERT_TRUE(t->execRaw("INSERT INTO settings (Type, Name, Value) VALUES ('LabelField', 'Small', 'Barcode')").ok());
    EXPECT_TRUE(t->execRaw("INSERT INTO settings (Type, Name, Value) VALUES ('LabelField', 'Small', 'Serial')").ok());
}

TEST(Schema, NewRowsTakeTheirKeyFromTheInsert)
{
    TestDatabase t;
    auto a = t->selectRaw(QStringLiteral("INSERT INTO sales_order (Status) VALUES ('Pending') RETURNING Sales_Order_No"));
    auto b = t->selectRaw(QStringLiteral("INSERT INTO sales_order (Status) VALUES ('Pending') RETURNING Sales_Order_No"));
    ASSERT_TRUE(a.ok() && b.ok());
    // The keys follow one another because nothing else inserts into this database between the two
    // statements. RETURNING gives the key in the insert itself, with no second query.
    EXPECT_EQ(b->rows[0][0].toLongLong(), a->rows[0][0].toLongLong() + 1);
}

TEST(Schema, UserNamesCompareExactlyAndOtherTextDoesNot)
{
    // User names hold enciphered text: two names differing only in letter case are two users.
    TestDatabase t;
    Rows rows(t.db());
    // The second and third names differ only in letter case; the first also has another bracket.
    // The inserts are not checked here: the count of 3 at the end shows that all three rows went
    // in.
    rows.insert("users", {{"User_Name", "Ab}x"}, {"Initials", "XY"}});
    rows.insert("users", {{"User_Name", "AB]X"}, {"Initials", "XY"}});
    rows.insert("users", {{"User_Name", "aB]x"}, {"Initials", "XY"}});
    // The very same name is still refused, so the names are unique as well as exact.
    auto again = t->execRaw(QStringLiteral("INSERT INTO users (User_Name) VALUES ('AB]X')"));
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().kind, DbError::Kind::UniqueViolation);

    // "ab]x" matches two of the stored names but for case, and must find neither.
    auto exact = t->selectRaw(QStringLiteral("SELECT count(*) FROM users WHERE User_Name = ?"), {QStringLiteral("ab]x")});
    EXPECT_EQ(exact->rows[0][0].toLongLong(), 0);
    auto one = t->selectRaw(QStringLiteral("SELECT count(*) FROM users WHERE User_Name = ?"), {QStringLiteral("aB]x")});
    EXPECT_EQ(one->rows[0][0].toLongLong(), 1);
    // The same table's Initials still disregard case: "xy" finds all three rows stored as "XY".
    auto initials = t->selectRaw(QStringLiteral("SELECT count(*) FROM users WHERE Initials = ?"), {QStringLiteral("xy")});
    EXPECT_EQ(initials->rows[0][0].toLongLong(), 3);
}

TEST(Schema, AnExistingDatabaseKeepsItsUsersThroughTheUpgrade)
{
    TestDatabase t(false);
    // Step 1 is the layout in which user names still compared without regard to case.
    ASSERT_TRUE(schema::migrateTo(t.db(), 1).ok());
    ASSERT_EQ(schema::currentVersion(t.db()).value(), 1);
    Rows rows(t.db());
    // ComputerName is left out, so that the upgrade is also seen to keep a Null as a Null. The key
    // is kept to check that the row comes through under the same one.
    const qint64 ann = rows.insert("users", {{"User_Name", "ANN"}, {"Password", "hash"}, {"Initials", "AN"},
                                             {"admin", "TRUE"}, {"toolbar_value", 4095}, {"Online", "FALSE"}});
    // This row takes the highest key and is deleted again. If the upgrade lost the table's key
    // counter, the next insert would be given this key once more, which the check against gone
    // would show.
    const qint64 gone = rows.insert("users", {{"User_Name", "BOB"}});
    ASSERT_TRUE(t->execRaw(QStringLiteral("DELETE FROM users WHERE User_Name = 'BOB'")).ok());
    // Before the upgrade, names in another letter case collide.
    EXPECT_FALSE(t->execRaw(QStringLiteral("INSERT INTO users (User_Name) VALUES ('ann')")).ok());

    ASSERT_TRUE(schema::migrate(t.db()).ok());
    EXPECT_EQ(schema::currentVersion(t.db()).value(), schema::latestVersion());
    auto r = t->selectRaw(QStringLiteral("SELECT id, User_Name, Password, Initials, admin, toolbar_value, Online, "
                                         "ComputerName FROM users"));
    // One row also shows that the refused 'ann' left nothing behind.
    ASSERT_EQ(r->size(), 1);
    EXPECT_EQ(r->rows[0][0].toLongLong(), ann);
    EXPECT_EQ(r->rows[0][1].toString(), QStringLiteral("ANN"));
    EXPECT_EQ(r->rows[0][2].toString(), QStringLiteral("hash"));
    EXPECT_EQ(r->rows[0][3].toString(), QStringLiteral("AN"));
    EXPECT_EQ(r->rows[0][4].toString(), QStringLiteral("TRUE"));
    EXPECT_EQ(r->rows[0][5].toLongLong(), 4095);
    EXPECT_EQ(r->rows[0][6].toString(), QStringLiteral("FALSE"));
    EXPECT_TRUE(r->rows[0][7].isNull());
    // The other text columns still compare without regard to case.
    auto initials = t->selectRaw(QStringLiteral("SELECT count(*) FROM users WHERE Initials = 'an' AND admin = 'true'"));
    EXPECT_EQ(initials->rows[0][0].toLongLong(), 1);
    // A key once given is not given again, and the names are exact now.
    EXPECT_GT(rows.insert("users", {{"User_Name", "ann"}}), gone);
    auto dup = t->execRaw(QStringLiteral("INSERT INTO users (User_Name) VALUES ('ANN')"));
    ASSERT_FALSE(dup.ok());
    EXPECT_EQ(dup.error().kind, DbError::Kind::UniqueViolation);
}

namespace {

// A file of the earlier version: its text columns declared with SQLite's ASCII-only NOCASE.
void makeLikeTheEarlierVersion(TestDatabase& t)
{
    // Call this on an empty TestDatabase(false) and before inserting rows: an index filled under
    // one collation would be out of order under the other. SQLite only.
    ASSERT_TRUE(schema::migrateTo(t.db(), 3).ok());
    // With writable_schema on, SQLite lets the stored CREATE statements be updated like ordinary
    // rows. Exchanging the collation's name there gives the earlier declarations without
    // rebuilding a table.
    for (const char* sql : {"PRAGMA writable_schema = ON",
                            "UPDATE sqlite_master SET sql = replace(sql, 'COLLATE UNOCASE', 'COLLATE NOCASE')",
                            "PRAGMA writable_schema = OFF"})
        ASSERT_TRUE(t->execRaw(QString::fromLatin1(sql)).ok()) << sql;
    // The open connection still holds the schema it parsed before the change; a new one reads the
    // edited text.
    ASSERT_TRUE(t->reconnect().ok());
}

// The schema as SQLite keeps it, with the quotes a renamed table's name gets taken off.
QStringList sqliteSchema(TestDatabase& t)
{
    // Sorted by type and name, so that two files compare alike whatever order their tables and
    // indexes were made in.
    auto r = t->selectRaw(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name"));
    QStringList out;
    for (const auto& row : r->rows) {
        // The text is empty for the indexes SQLite makes by itself, which have no CREATE
        // statement; they are then compared by type, name and table.
        QString sql = row[3].toString();
        sql.replace(QRegularExpression(QStringLiteral("^CREATE TABLE \"(\\w+)\"")), QStringLiteral("CREATE TABLE \\1"));
        out << QStringList{row[0].toString(), row[1].toString(), row[2].toString(), sql}.join(QLatin1Char('|'));
    }
    return out;
}

bool declaresAsciiNocase(TestDatabase& t, const QString& table)
{
    // The word boundary matters: UNOCASE contains NOCASE, but no word begins at its N, so the
    // newer collation does not match. A table that is not found gives an empty text and so false.
    auto r = t->selectRaw(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"), {table});
    return r->rows.value(0).value(0).toString().contains(
        QRegularExpression(QStringLiteral("\\bNOCASE\\b"), QRegularExpression::CaseInsensitiveOption));
}

}  // namespace

TEST(Schema, AnEarlierFileComparesLettersBeyondAsciiWithoutRegardToCaseAfterTheUpgrade)
{
    TestDatabase t(false);
    if (t.isPostgres())
        GTEST_SKIP() << "citext columns have lower-cased every letter from the start";
    makeLikeTheEarlierVersion(t);
    // An ASSERT that fails in the helper ends only the helper, so the test makes sure here that it
    // starts from the earlier form.
    ASSERT_TRUE(declaresAsciiNocase(t, "categories"));
    Rows rows(t.db());
    const qint64 laptop = rows.category("Laptop");
    const qint64 gone = rows.category("Monitor");
    const qint64 ecran = rows.category("écran");
    // 'monitor' deletes "Monitor": the ASCII-only rule already disregards the case of plain
    // letters. What it does not match is É with é.
    ASSERT_TRUE(t->execRaw(QStringLiteral("DELETE FROM categories WHERE category = 'monitor'")).ok());
    const qint64 line = rows.stockLine({{"Manufacturer", "ÉCRAN-TECH"}});

    ASSERT_TRUE(schema::migrate(t.db()).ok());

    // The same schema as a new file's, and every row kept with its key.
    TestDatabase fresh;
    // The whole text of each table and index is compared, so an upgraded file that lacked an index
    // or kept one old collation would show up here.
    EXPECT_EQ(sqliteSchema(t), sqliteSchema(fresh));
    auto cats = t->selectRaw(QStringLiteral("SELECT id, category FROM categories ORDER BY id"));
    ASSERT_EQ(cats->size(), 2);
    EXPECT_EQ(cats->rows[0][0].toLongLong(), laptop);
    // The category in the middle was deleted, so the keys have a gap; each row must keep its own
    // key rather than be numbered anew.
    EXPECT_EQ(cats->rows[1][0].toLongLong(), ecran);
    EXPECT_EQ(cats->rows[1][1].toString(), QStringLiteral("écran"));
    // Stored as "ÉCRAN-TECH" and asked for as "écran-tech". Under the earlier collation this finds
    // nothing, as É and é differ there.
    auto found = t->selectRaw(QStringLiteral("SELECT Batch_Code FROM stock_batch WHERE Manufacturer = ?"),
                              {QStringLiteral("écran-tech")});
    ASSERT_EQ(found->size(), 1);
    EXPECT_EQ(found->rows[0][0].toLongLong(), line);

    // The unique index must follow the new rule too, not just comparisons: "ÉCRAN" is now the same
    // category as "écran".
    auto dup = t->selectRaw(QStringLiteral("INSERT INTO categories (category) VALUES (?)"), {QStringLiteral("ÉCRAN")});
    ASSERT_FALSE(dup.ok());
    EXPECT_EQ(dup.error().kind, DbError::Kind::UniqueViolation);
    EXPECT_GT(rows.category("Printer"), gone);  // a key once given is not given again
}

TEST(Schema, AnEarlierFileWhoseValuesWouldBecomeOneIsLeftAsItWas)
{
    TestDatabase t(false);
    if (t.isPostgres())
        GTEST_SKIP() << "citext never let such values in";
    makeLikeTheEarlierVersion(t);
    Rows rows(t.db());
    rows.category("écran");
    rows.category("ÉCRAN");  // two categories under ASCII-only rules

    const Status s = schema::migrate(t.db());
    ASSERT_FALSE(s.ok());
    // The message has to name the table, so that the user can find the two values and change one
    // of them.
    EXPECT_TRUE(s.error().description.contains(QLatin1String("the table categories holds values that differ only in "
                                                             "the case of letters")))
        << s.error().description.toStdString();
    // The failed step leaves no trace: the version is still 3, both rows are there and the
    // declarations are the old ones. A file left half changed would have some tables comparing by
    // one rule and some by the other.
    EXPECT_EQ(schema::currentVersion(t.db()).value(), 3);
    EXPECT_EQ(rows.count("categories"), 2);
    EXPECT_TRUE(declaresAsciiNocase(t, "categories"));
    // stock_batch has no clashing values of its own, yet it must not be left converted when
    // categories fails.
    EXPECT_TRUE(declaresAsciiNocase(t, "stock_batch"));
}

TEST(Schema, AnUpgradeKeepsEachKnownSpecificationValueOnce)
{
    TestDatabase t(false);
    // At step 4 nothing yet stops the same value being saved twice for a category and attribute.
    ASSERT_TRUE(schema::migrateTo(t.db(), 4).ok());
    Rows rows(t.db());
    const qint64 first = rows.insert("category_attributes", {{"category", "LAPTOP"}, {"attribute", "Colour"}, {"value", "Red"}});
    // Differs from the first row only in letter case, in all three columns, so the upgrade takes
    // the two as one value and keeps the one saved first.
    rows.insert("category_attributes", {{"category", "laptop"}, {"attribute", "COLOUR"}, {"value", "RED"}});
    rows.insert("category_attributes", {{"category", "LAPTOP"}, {"attribute", "Colour"}, {"value", "Blue"}});

    ASSERT_TRUE(schema::migrate(t.db()).ok());
    auto r = t->selectRaw(QStringLiteral("SELECT id FROM category_attributes WHERE value = 'red'"));
    ASSERT_EQ(r->size(), 1);
    EXPECT_EQ(r->rows[0][0].toLongLong(), first);
    // Red once and Blue: only the repeated row is gone.
    EXPECT_EQ(rows.count("category_attributes"), 2);
    // From now on the database itself refuses the repeat, whatever the letter case of the three
    // columns.
    auto again = t->execRaw(QStringLiteral("INSERT INTO category_attributes (category, attribute, value) "
                                           "VALUES ('Laptop', 'colour', 'blue')"));
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().kind, DbError::Kind::UniqueViolation);
}

TEST(Schema, AnUpgradeKeepsTheFirstSavedRowOfEachOfATemplatesOwnKinds)
{
    TestDatabase t(false);
    // The layout before the step that keeps one row of each of a template's own kinds.
    ASSERT_TRUE(schema::migrateTo(t.db(), 9).ok());
    Rows rows(t.db());
    auto row = [&](const char* type, const char* name, const QVariant& value) {
        return rows.insert("settings", {{"Type", type}, {"Name", name}, {"Value", value}});
    };
    // The size that was saved first; its key is kept to check that this row stays and not the
    // later one in capitals.
    const qint64 size = row("LabelSize", "Shelf", "63.5 x 33.9 mm");
    row("LabelSize", "SHELF", "45.7 x 25.5 mm");
    // These two have no Value, so they can be told to be repeats by their type and name alone.
    row("Template", "Shelf", QVariant());
    row("template", "shelf", QVariant());
    row("BarcodeSize", "Shelf", "32");
    row("LabelField", "Shelf", "Barcode");
    row("LabelField", "Shelf", "Stock Code");  // a template's fields are many

    ASSERT_TRUE(schema::migrate(t.db()).ok());
    // Grouping disregards case like any other comparison of these columns, so a "template" left
    // beside "Template" would be counted with it and give 2.
    auto kept = t->selectRaw(QStringLiteral("SELECT Type, count(*), MIN(id) FROM settings GROUP BY Type ORDER BY Type"));
    ASSERT_TRUE(kept.ok()) << kept.error().description.toStdString();
    QStringList counts;
    for (const auto& r : kept->rows)
        counts << QStringLiteral("%1 %2").arg(r[0].toString()).arg(r[1].toLongLong());
    // The three kinds a template has once are down to one row each, while both LabelField rows
    // stay, though they share type and name.
    EXPECT_EQ(counts, (QStringList{"BarcodeSize 1", "LabelField 2", "LabelSize 1", "Template 1"}));
    EXPECT_EQ(rows.valueOf("settings", "id", size, "Value").toString(), QStringLiteral("63.5 x 33.9 mm"));
}

TEST(Schema, AnUpgradedInvoiceHasBilledWhatTheEarlierRulesDebited)
{
    TestDatabase t(false);
    // The layout before invoices kept what they billed.
    ASSERT_TRUE(schema::migrateTo(t.db(), 11).ok());
    Rows rows(t.db());
    // Makes an order and its invoice as the layout at step 11 held them. A null despatchStatus
    // means that the order has no despatch: no row is made for it and the invoice's Despatch_No is
    // 0.
    auto sale = [&](const char* gross, const char* despatchStatus) {
        const qint64 order = rows.insert("sales_order", {{"Gross", gross}, {"Status", "In Despatch"}});
        const qint64 despatch =
            despatchStatus ? rows.insert("despatch", {{"Sales_Order_No", order}, {"Status", despatchStatus}}) : 0;
        return rows.insert("invoice", {{"Sales_Order_No", order}, {"Customer_No", "C1"}, {"Despatch_No", despatch}});
    };
    // The three orders have the same status, In Despatch, so what was billed must be found from
    // the despatch: none at all or a completed one bills the order's gross, a pending one bills
    // nothing.
    const qint64 direct = sale("120.00", nullptr);      // direct items only: debited at its hand-over
    const qint64 despatched = sale("60.00", "Complete");  // debited at its completed despatch
    const qint64 waiting = sale("180.00", "Pending");    // direct items of an order still in despatch

    ASSERT_TRUE(schema::migrate(t.db()).ok());
    auto billed = [&](qint64 invoice) { return Money::fromVariant(rows.valueOf("invoice", "Invoice_No", invoice, "Billed")); };
    EXPECT_EQ(billed(direct).toString2(), "120.00");
    EXPECT_EQ(billed(despatched).toString2(), "60.00");
    EXPECT_EQ(billed(waiting).toString2(), "0.00");
    // An invoice that has billed nothing holds a stored nought, not a Null.
    EXPECT_FALSE(rows.valueOf("invoice", "Invoice_No", waiting, "Billed").isNull());
}

// Invoices raised before invoices kept their own figures: each becomes one billing of what it
// billed, split into its parts (EarlierInvoiceTest has each rule; here: its order's figures where
// nothing else adds up to it, else the rest as goods with the VAT taken out at the order's rate);
// paid ones are settled in full, uploaded ones exported in full,
// and one that had billed nothing yet keeps its rows to be billed. Orders take the rates the
// settings hold.
TEST(Schema, AnUpgradedInvoiceKeepsWhatItBilledAsItsOwnFigures)
{
    TestDatabase t(false);
    ASSERT_TRUE(schema::migrateTo(t.db(), 12).ok());
    Rows rows(t.db());
    rows.setting("Tax_Code", "T1", "20");
    // Fills in the usual values of an order; what the caller gives replaces the value of the same
    // name, as inserting into a QVariantMap does.
    const auto order = [&](const QVariantMap& v) {
        QVariantMap base{{"Status", "In Despatch"}, {"Tax_Code", "T1"}, {"CarrTax_Code", "T1"}, {"Payment_Type", "Cash"}};
        for (auto it = v.begin(); it != v.end(); ++it)
            base.insert(it.key(), it.value());
        return rows.insert("sales_order", base);
    };
    // The parts add up to the gross: 100 + 20 + 10 + 2 + 2.82 = 134.82. The same sum is billed
    // below, so the billing can take over the order's own figures.
    const qint64 whole = order({{"Net", "100"}, {"Tax", "20"}, {"Carriage_Net", "10"}, {"Carriage_Tax", "2"},
                                {"Surcharge", "2.82"}, {"Gross", "134.82"}, {"Payment_Type", "Credit Card"},
                                {"Surcharge_Percent", "2"}});
    // The order comes to 60 but its invoice has billed 180, so the order's parts cannot explain
    // the sum. All of it is taken as goods, with the VAT at 20% taken out: 180 / 1.2 = 150 net and
    // 30 VAT.
    const qint64 again = order({{"Net", "50"}, {"Tax", "10"}, {"Gross", "60"}});  // handed over again since
    const qint64 waiting = order({{"Net", "40"}, {"Tax", "8"}, {"Gross", "48"}});
    // The settings hold no code ZZ, so there is no rate to take and this order's Tax_Rate must
    // stay Null rather than become 0.
    const qint64 unknown = order({{"Tax_Code", "ZZ"}, {"CarrTax_Code", ""}});
    const auto invoice = [&](qint64 o, const char* billed, const QVariantMap& v = {}) {
        QVariantMap base{{"Sales_Order_No", o}, {"Customer_No", "C1"}, {"Status", "Complete"}, {"Billed", billed}};
        for (auto it = v.begin(); it != v.end(); ++it)
            base.insert(it.key(), it.value());
        return rows.insert("invoice", base);
    };
    // Paid and Uploaded are separate marks with separate effects: the first makes Settled the full
    // 134.82, the second makes the billing count as exported.
    const qint64 paid = invoice(whole, "134.82", {{"Paid", "TRUE"}, {"Status", "Uploaded"}});
    const qint64 more = invoice(again, "180.00");
    const qint64 none = invoice(waiting, "0");
    rows.insert("invoice_items", {{"Sales_Order_No", whole}, {"Barcode_No", "A"}, {"Value", "100"}});
    rows.insert("invoice_items", {{"Sales_Order_No", waiting}, {"Barcode_No", "W"}, {"Value", "40"}});

    ASSERT_TRUE(schema::migrate(t.db()).ok());
    // Gives the seven amounts and the exported mark of an invoice's billings in one line. No
    // billing gives an empty text, and a second billing would make the line longer, so one
    // comparison checks the number of billings too.
    auto billing = [&](qint64 invoiceNo) {
        auto r = t->selectRaw("SELECT Goods_Net, Goods_Tax, Carriage_Net, Carriage_Tax, Surcharge, Surcharge_Tax, Gross, "
                              "Exported FROM invoice_billing WHERE Invoice_No = ?",
                              {invoiceNo});
        QStringList out;
        for (const auto& row : r->rows) {
            for (int i = 0; i < 7; ++i)
                out << Money::fromVariant(row[i]).toString2();
            out << row[7].toString();
        }
        return out.join(' ');
    };
    // The 0.42 of surcharge VAT is contained in the 2.82 and not added to it; otherwise the parts
    // would not come to 134.82.
    EXPECT_EQ(billing(paid), "100.00 20.00 10.00 2.00 2.82 0.42 134.82 TRUE");
    EXPECT_EQ(billing(more), "150.00 30.00 0.00 0.00 0.00 0.00 180.00 FALSE");
    // Nothing had been billed, so no billing is made, not even one of noughts.
    EXPECT_EQ(billing(none), "");
    const auto inv = [&](qint64 no, const char* column) { return rows.valueOf("invoice", "Invoice_No", no, column); };
    EXPECT_EQ(Money::fromVariant(inv(paid, "Settled")).toString2(), "134.82");
    EXPECT_EQ(Money::fromVariant(inv(more, "Settled")).toString2(), "0.00");
    // None of these was given when the invoice was inserted: the code and the payment type come
    // from its order, and the rate from the settings.
    EXPECT_EQ(inv(paid, "Tax_Code").toString(), "T1");
    EXPECT_EQ(Money::fromVariant(inv(paid, "Tax_Rate")).toString2(), "20.00");
    EXPECT_EQ(inv(paid, "Payment_Type").toString(), "Credit Card");
    const auto billedValue = [&](const char* barcode) {
        return Money::fromVariant(t->selectRaw("SELECT Billed_Value FROM invoice_items WHERE Barcode_No = ?", {barcode})
                                      ->rows[0][0])
            .toString2();
    };
    // Goods on an invoice that has billed count as billed at their value. Goods on the waiting
    // invoice stay at 0.00, so that the next billing still charges them.
    EXPECT_EQ(billedValue("A"), "100.00");
    EXPECT_EQ(billedValue("W"), "0.00");
    const auto rate = [&](qint64 o, const char* column) { return rows.valueOf("sales_order", "Sales_Order_No", o, column); };
    // Orders get their rate whether or not they have been billed.
    EXPECT_EQ(Money::fromVariant(rate(waiting, "Tax_Rate")).toString2(), "20.00");
    // Null is tested for itself, to tell an unknown rate from a rate of nought.
    EXPECT_TRUE(rate(unknown, "Tax_Rate").isNull());
    EXPECT_EQ(Money::fromVariant(rate(unknown, "CarrTax_Rate")).toString2(), "0.00");
}

// Order lines an earlier version released under one suffixed barcode: the first keeps it, each
// later one gets a number after it, so every released row can be found and taken back on its own.
TEST(Schema, AnUpgradeGivesEachReleasedOrderLineABarcodeOfItsOwn)
{
    TestDatabase t(false);
    // The layout before released order lines kept their barcodes apart.
    ASSERT_TRUE(schema::migrateTo(t.db(), 12).ok());
    Rows rows(t.db());
    auto released = [&](const char* barcode, const char* multiItem) {
        return rows.insert("released_items", {{"Barcode_No", barcode}, {"Multi_Item", multiItem}, {"Batch_Code", 5}});
    };
    // These rows stand in the order of their keys, which is the order the numbers are given in.
    // The second differs from the first in letter case only, and another barcode lies between it
    // and the third.
    const qint64 first = released("ML-1@140509", "TRUE");
    const qint64 second = released("ml-1@140509", "True");
    const qint64 other = released("ML-2@0509", "TRUE");
    const qint64 third = released("ML-1@140509", "TRUE");
    // Barcodes without an @ suffix, repeated on a multi-item line.
    const qint64 bare[] = {released("ML-1", "TRUE"), released("ML-1", "TRUE")};
    // Units, which may have several released rows of one barcode, even with a suffix.
    const qint64 units[] = {released("U-1@7", "FALSE"), released("U-1@7", "FALSE")};

    ASSERT_TRUE(schema::migrate(t.db()).ok());
    auto barcode = [&](qint64 id) { return rows.valueOf("released_items", "id", id, "Barcode_No").toString(); };
    EXPECT_EQ(barcode(first), "ML-1@140509");
    // The number is added to the row's own text, so its small letters stay. Counting disregards
    // case: "ml-1" is the second and the later "ML-1" the third.
    EXPECT_EQ(barcode(second), "ml-1@140509-2");
    EXPECT_EQ(barcode(third), "ML-1@140509-3");
    EXPECT_EQ(barcode(other), "ML-2@0509");
    // Repeats without a suffix, and repeats among units, must come through unchanged.
    for (qint64 id : bare)
        EXPECT_EQ(barcode(id), "ML-1");
    for (qint64 id : units)
        EXPECT_EQ(barcode(id), "U-1@7");
    // Once the repeats have their own numbers, the database refuses another row under the same
    // suffixed barcode.
    auto again = t->execRaw(QStringLiteral("INSERT INTO released_items (Barcode_No, Multi_Item) VALUES ('ML-1@140509', 'TRUE')"));
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().kind, DbError::Kind::UniqueViolation);
}

// Billings made before each kept its own rates take the rates of their invoice, the only ones
// they were priced at, but one that charged no surcharge was surcharged at no percentage; an
// invoice that never priced a billing leaves them empty.
TEST(Schema, AnEarlierBillingKeepsTheRatesOfItsInvoice)
{
    TestDatabase t(false);
    ASSERT_TRUE(schema::migrateTo(t.db(), 14).ok());
    Rows rows(t.db());
    const qint64 priced = rows.insert("invoice", {{"Sales_Order_No", 1}, {"Status", "Uploaded"}, {"Tax_Rate", "17.5"},
                                                  {"CarrTax_Rate", "0"}, {"Surcharge_Percent", "2.5"}});
    // No rates are given, so there is nothing its billing could take over.
    const qint64 unpriced = rows.insert("invoice", {{"Sales_Order_No", 2}, {"Status", "Complete"}});
    // The first two leave Surcharge out, the fourth charged 0.15 and the last has a surcharge of
    // 0. The third belongs to the invoice without rates.
    const qint64 billings[] = {rows.insert("invoice_billing", {{"Invoice_No", priced}, {"Goods_Net", "10.03"}}),
                               rows.insert("invoice_billing", {{"Invoice_No", priced}, {"Goods_Net", "9.99"}}),
                               rows.insert("invoice_billing", {{"Invoice_No", unpriced}, {"Goods_Net", "1.00"}}),
                               rows.insert("invoice_billing", {{"Invoice_No", priced}, {"Goods_Net", "5.00"}, {"Surcharge", "0.15"}}),
                               rows.insert("invoice_billing", {{"Invoice_No", priced}, {"Goods_Net", "5.00"}, {"Surcharge", "0"}})};

    ASSERT_TRUE(schema::migrate(t.db()).ok());
    // Writes a dash for Null, so that an unknown rate cannot be mistaken for a rate of 0.00.
    auto rates = [&](qint64 billing) {
        QStringList out;
        for (const char* column : {"Tax_Rate", "CarrTax_Rate", "Surcharge_Percent"}) {
            const QVariant v = rows.valueOf("invoice_billing", "id", billing, column);
            out << (v.isNull() ? QStringLiteral("-") : Money::fromVariant(v).toString2());
        }
        return out.join(' ');
    };
    // Where no Surcharge was given, the invoice's 2.5 is kept; the last billing, with a surcharge
    // of 0, gets 0.00 instead. Its two VAT rates are those of the invoice all the same.
    EXPECT_EQ(rates(billings[0]), "17.50 0.00 2.50");
    EXPECT_EQ(rates(billings[1]), "17.50 0.00 2.50");
    EXPECT_EQ(rates(billings[2]), "- - -");
    EXPECT_EQ(rates(billings[3]), "17.50 0.00 2.50");
    EXPECT_EQ(rates(billings[4]), "17.50 0.00 0.00");
}

// Credits of returns made before each kept its rates gave VAT back at their invoice's rates when
// their VAT is what those rates make of them; at another rate (T1 changed in Options before the
// credit), without a priced invoice, or without a return, the rate is left unknown.
TEST(Schema, AnEarlierCreditKeepsTheRatesOfItsInvoiceWhereItsVatFitsThem)
{
    TestDatabase t(false);
    ASSERT_TRUE(schema::migrateTo(t.db(), 15).ok());
    Rows rows(t.db());
    // Goods at 20% and carriage at 0%: two different rates, so a mix-up of the two columns would
    // show.
    rows.insert("invoice", {{"Sales_Order_No", 1}, {"Status", "Complete"}, {"Tax_Rate", "20"}, {"CarrTax_Rate", "0"}});
    rows.insert("invoice", {{"Sales_Order_No", 2}, {"Status", "Complete"}});
    const auto credit = [&](qint64 order, QVariant ret, const char* net, const char* tax, const char* carriage,
                            const char* carriageTax) {
        return rows.insert("credits", {{"Sales_Order_No", order}, {"Return_No", ret}, {"Status", "Complete"},
                                       {"Net", net}, {"Tax", tax}, {"Carriage_Net", carriage},
                                       {"Carriage_Tax", carriageTax}});
    };
    // The first fits: 20% of 249.99 is 49.998, rounded to 50.00, and carriage at 0% has no VAT.
    // The second was made at 17.5%: 43.748 gives 43.75, and 10.00 gives 1.75. The third would fit
    // 20%, but its invoice has no rates. The fourth fits 20% of 100.00, but has no return.
    const qint64 credits[] = {credit(1, 11, "249.99", "50.00", "10.00", "0.00"),
                              credit(1, 12, "249.99", "43.75", "10.00", "1.75"),
                              credit(2, 13, "100.00", "20.00", "0.00", "0.00"),
                              credit(1, QVariant(), "100.00", "20.00", "0.00", "0.00")};

    ASSERT_TRUE(schema::migrate(t.db()).ok());
    auto rates = [&](qint64 credit) {
        QStringList out;
        for (const char* column : {"Tax_Rate", "CarrTax_Rate"}) {
            const QVariant v = rows.valueOf("credits", "Credit_No", credit, column);
            out << (v.isNull() ? QStringLiteral("-") : Money::fromVariant(v).toString2());
        }
        return out.join(' ');
    };
    EXPECT_EQ(rates(credits[0]), "20.00 0.00");
    // The invoice's rates are not forced on a credit they do not explain: both stay Null.
    EXPECT_EQ(rates(credits[1]), "- -");
    EXPECT_EQ(rates(credits[2]), "- -");
    EXPECT_EQ(rates(credits[3]), "- -");
}

TEST(Schema, ADatabaseBroughtUpFromStepOneEndsAsAFreshOne)
{
    TestDatabase fresh;
    TestDatabase stepped(false);
    // The fixture's own connection is no workstation: an upgrade waits for every other one.
    stepped->close();
    {
        // A program of the first version made the database and closed it.
        auto first = stepped.openAnother();
        ASSERT_TRUE(first);
        ASSERT_TRUE(schema::migrateTo(*first, 1).ok());
    }
    // This version opens it and takes it through every later step.
    auto later = stepped.openAnother();
    ASSERT_TRUE(later);
    ASSERT_TRUE(schema::migrate(*later).ok());
    ASSERT_EQ(schema::currentVersion(*later).value(), schema::latestVersion());

    const QStringList made = catalogue(fresh.db());
    const QStringList upgraded = catalogue(*later);
    // Looks for the listed tables first: if the catalogue came back empty for both databases, the
    // comparison below would find no difference and pass.
    for (const schema::Table& t : schema::tables())
        EXPECT_TRUE(made.contains(QStringLiteral("table ") + QLatin1String(t.name), Qt::CaseInsensitive)) << t.name;
    // Compared with an empty list rather than tested for emptiness, so that a failure prints the
    // differences themselves.
    EXPECT_EQ(catalogueDifferences(made, QStringLiteral("the fresh database"), upgraded,
                                   QStringLiteral("the database brought up from step 1")),
              QStringList());
}

TEST(Schema, TheTableListNamesEveryColumnOfTheDatabaseWithItsKind)
{
    // The report builder, the stock search and the unit moves read the layout from the list;
    // the steps build it on their own, so the two must agree.
    TestDatabase t;
    const bool pg = t.isPostgres();
    // The kinds each declared type may hold (a flag is text, a key a whole number).
    using K = schema::Kind;
    // The list is finer than the database: money and other decimals share one declared type, as do
    // text and flags, so one type allows several kinds. A new kind or declared type needs an entry
    // here.
    const struct {
        const char* sqlite;
        const char* postgres;
        QList<K> kinds;
    } types[] = {
        {"INTEGER", "integer/int4", {K::Number, K::AutoNumber}},
        {"NUMERIC(19,4)", "numeric/numeric", {K::Money, K::Decimal}},
        {"TEXT", "USER-DEFINED/citext", {K::Text, K::Flag}},
        {"TEXT", "text/text", {K::Text}},  // the user name, compared exactly
        {"TIMESTAMP", "timestamp without time zone/timestamp", {K::DateTime}},
        {"BLOB", "bytea/bytea", {K::Binary}},
    };
    // Goes on past the first entry with the right type, because TEXT stands twice for SQLite and
    // any of its entries may hold the kind.
    auto holds = [&](const QString& type, K kind) {
        for (const auto& declared : types)
            if (type == QLatin1String(pg ? declared.postgres : declared.sqlite) && declared.kinds.contains(kind))
                return true;
        return false;
    };
    for (const schema::Table& table : schema::tables()) {
        QStringList listed, found;
        for (const schema::Column& c : table.columns)
            listed << QString::fromLatin1(c.name).toLower();
        const auto columns = columnsInOrder(t, table.name);
        for (const auto& [name, type] : columns)
            found << name;
        // Order counts as well as names. It must be an ASSERT: the loop below uses one index for
        // both lists, which is valid only while they have the same length and order.
        ASSERT_EQ(found, listed) << table.name;
        for (qsizetype i = 0; i < columns.size(); ++i)
            EXPECT_TRUE(holds(columns[i].second, table.columns[i].kind))
                << table.name << "." << table.columns[i].name << " is " << columns[i].second.toStdString();
    }
}
