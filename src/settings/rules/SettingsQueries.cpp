#include "settings/rules/SettingsQueries.h"

#include "core/db/BilledUnits.h"

namespace q {

// ---- company logo
const NamedQuery CompanyLogoRow{"CompanyCmd", "logo",
                                "SELECT id, Logo, Logo_Size FROM company_details ORDER BY id LIMIT 1{FOR_UPDATE}"};
const NamedQuery CompanyLogoSize{"CompanyCmd", "logo size",
                                 "SELECT Logo_Size FROM company_details ORDER BY id LIMIT 1"};
const NamedQuery DocumentLogo{"CompanyDetailsCmd", "document logo",
                              "SELECT Logo FROM company_details ORDER BY id LIMIT 1"};
const NamedQuery CompanyLogoStore{"CompanyCmd", "store logo",
                                  "UPDATE company_details SET Logo_Name = ?, Logo_Size = ?, Logo = ? WHERE id = ?"};

// ---- company details
#define ORV_COMPANY_COLUMNS                                                                             \
    "Name, Street_1, Street_2, Town, County, Country, Post_Code, Tel, Tel_2, Fax, VAT_No, Co_Reg, " \
    "Invoice_Disclaimer, Purchase_Disclaimer"
const NamedQuery CompanyDetailsRow{"CompanyCmd", "details",
                                   "SELECT id, " ORV_COMPANY_COLUMNS " FROM company_details ORDER BY id LIMIT 1"};
const NamedQuery CompanyDetailsKey{"CompanyCmd", "details key",
                                   "SELECT id FROM company_details ORDER BY id LIMIT 1{FOR_UPDATE}"};
// Serialises the saves of the details while the table may still be empty (SQLite's write
// transaction does it there).
const NamedQuery CompanyDetailsGuard{"CompanyCmd", "details guard", "SELECT 1",
                                     "SELECT pg_advisory_xact_lock(CAST(20481 AS BIGINT))"};
const NamedQuery CompanyDetailsInsert{"CompanyCmd", "details insert",
                                      "INSERT INTO company_details (" ORV_COMPANY_COLUMNS
                                      ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"};
const NamedQuery CompanyDetailsUpdate{
    "CompanyCmd", "details update",
    "UPDATE company_details SET Name = ?, Street_1 = ?, Street_2 = ?, Town = ?, County = ?, Country = ?, "
    "Post_Code = ?, Tel = ?, Tel_2 = ?, Fax = ?, VAT_No = ?, Co_Reg = ?, Invoice_Disclaimer = ?, "
    "Purchase_Disclaimer = ? WHERE id = ?"};
#undef ORV_COMPANY_COLUMNS

// ---- financial settings
// A sale price change writes the units and lines it held, by their ids, handed back to it as one
// text of comma-separated ids: a unit or line another workstation adds once they are held (a unit
// booked in for an order) keeps the price it came with. SQLite reads the list as a JSON array.
#define ORV_HELD(column) column " IN (SELECT value FROM json_each('[' || ? || ']'))"
#define ORV_HELD_PG(column) column " IN (SELECT CAST(h AS BIGINT) FROM unnest(string_to_array(CAST(? AS TEXT), ',')) h)"
// A unit of an order handed over to despatch keeps its price, as a unit its order's invoice
// lists does: the order bills what it was handed over at, at the rates it was handed over with.
// Given back to the sales orders (its despatch's Cancel Order), it is re-priced by the next change.
#define ORV_NOT_HANDED_OVER                                                                              \
    " AND NOT EXISTS (SELECT 1 FROM sales_order handed WHERE handed.Sales_Order_No = stock_items.Sales_Order_No " \
    "AND handed.Status <> 'Pending')"
#define ORV_LINES_CHANGE "UPDATE stock_batch SET Sales_Price = ROUND(Sales_Price + Sales_Price * ?, 4) WHERE "
const NamedQuery SalePriceChangeLines{"SettingsCmd", "sale price change of lines", ORV_LINES_CHANGE ORV_HELD("Batch_Code"),
                                      ORV_LINES_CHANGE ORV_HELD_PG("Batch_Code")};
#undef ORV_LINES_CHANGE
// Every unit is held first, in id order, as a work over many units takes them, before their lines
// are changed; a unit its order's invoice lists, and one of an order handed over (both read once
// they are held), keeps its price. The ids held are the answer.
const NamedQuery SalePriceChangeHoldUnits{
    "SettingsCmd", "units of a sale price change",
    "SELECT group_concat(id, ',') FROM (SELECT id FROM stock_items ORDER BY id) held",
    "SELECT string_agg(CAST(id AS TEXT), ',' ORDER BY id) FROM (SELECT id FROM stock_items ORDER BY id FOR UPDATE) held"};
#define ORV_UNITS_CHANGE "UPDATE stock_items SET Sales_Price = ROUND(Sales_Price + Sales_Price * ?, 4) WHERE "
const NamedQuery SalePriceChangeUnits{
    "SettingsCmd", "sale price change of units",
    ORV_UNITS_CHANGE ORV_HELD("id") " AND NOT " + billed::onItsOrderInvoice(QStringLiteral("stock_items")) +
        ORV_NOT_HANDED_OVER,
    ORV_UNITS_CHANGE ORV_HELD_PG("id") " AND NOT " + billed::onItsOrderInvoice(QStringLiteral("stock_items")) +
        ORV_NOT_HANDED_OVER};
#undef ORV_UNITS_CHANGE
const NamedQuery SalePriceChangedLines{"SettingsCmd", "lines of a sale price change",
                                       "SELECT Batch_Code FROM stock_batch ORDER BY Batch_Code"};
// The 'Pending' orders whose units the change re-prices (those their order's invoice does not list).
#define ORV_REPRICED_ORDERS                                                                                 \
    "SELECT DISTINCT o.Sales_Order_No FROM sales_order o JOIN stock_items u ON u.Sales_Order_No = o.Sales_Order_No " \
    "WHERE o.Status = 'Pending' AND NOT "
const NamedQuery SalePriceChangeOrders{"SettingsCmd", "orders of a sale price change",
                                       ORV_REPRICED_ORDERS + billed::onItsOrderInvoice(QStringLiteral("u")) +
                                           " ORDER BY o.Sales_Order_No"};
// The same, of the units held.
const NamedQuery SalePriceChangeHeldOrders{
    "SettingsCmd", "orders of the units a sale price change held",
    ORV_REPRICED_ORDERS + billed::onItsOrderInvoice(QStringLiteral("u")) + " AND " ORV_HELD("u.id") " ORDER BY o.Sales_Order_No",
    ORV_REPRICED_ORDERS + billed::onItsOrderInvoice(QStringLiteral("u")) + " AND " ORV_HELD_PG("u.id") " ORDER BY o.Sales_Order_No"};
#undef ORV_REPRICED_ORDERS
// The complete lines are held after the units, in batch-code order, so that the prices the
// range is checked on are the prices the change then writes. The codes held are the answer.
const NamedQuery SalePriceChangeHoldLines{
    "SettingsCmd", "lines of a sale price change held",
    "SELECT group_concat(Batch_Code, ',') FROM (SELECT Batch_Code FROM stock_batch WHERE Status = 'Complete' "
    "ORDER BY Batch_Code) held",
    "SELECT string_agg(CAST(Batch_Code AS TEXT), ',' ORDER BY Batch_Code) FROM (SELECT Batch_Code FROM stock_batch "
    "WHERE Status = 'Complete' ORDER BY Batch_Code FOR UPDATE) held"};
// How many of the prices the change writes would leave the range of amounts, computed as the
// change computes them. The bound is a literal: on SQLite a bound text compares above any number.
#define ORV_BEYOND_RANGE "ABS(ROUND(Sales_Price + Sales_Price * ?, 4)) > 99999999999.9999"
const NamedQuery SalePriceChangeBeyondRange{
    "SettingsCmd", "sale prices a change takes beyond the range",
    "SELECT (SELECT COUNT(*) FROM stock_batch WHERE " ORV_BEYOND_RANGE " AND " ORV_HELD("Batch_Code") ") + "
    "(SELECT COUNT(*) FROM stock_items WHERE " ORV_BEYOND_RANGE " AND " ORV_HELD("id") " AND NOT " +
        billed::onItsOrderInvoice(QStringLiteral("stock_items")) + ORV_NOT_HANDED_OVER ")",
    "SELECT (SELECT COUNT(*) FROM stock_batch WHERE " ORV_BEYOND_RANGE " AND " ORV_HELD_PG("Batch_Code") ") + "
    "(SELECT COUNT(*) FROM stock_items WHERE " ORV_BEYOND_RANGE " AND " ORV_HELD_PG("id") " AND NOT " +
        billed::onItsOrderInvoice(QStringLiteral("stock_items")) + ORV_NOT_HANDED_OVER ")"};
#undef ORV_BEYOND_RANGE
#undef ORV_NOT_HANDED_OVER
#undef ORV_HELD
#undef ORV_HELD_PG

// The 'Pending' orders priced at a VAT code, goods or carriage, held by number before the code is
// listed: what each is worth is then worked out at the code's rate.
const NamedQuery TaxCodePendingOrders{
    "SettingsCmd", "pending orders of a tax code",
    "SELECT Sales_Order_No FROM sales_order WHERE Status = 'Pending' AND (TRIM(Tax_Code) = ? OR TRIM(CarrTax_Code) = ?) "
    "ORDER BY Sales_Order_No{FOR_UPDATE}"};

// ---- product reference lists
// Serialises the adds of the lists (SQLite's write transaction does it there).
const NamedQuery ProductListGuard{"CategoriesCmd", "guard", "SELECT 1",
                                  "SELECT pg_advisory_xact_lock(CAST(20482 AS BIGINT))"};
const NamedQuery CategoryFind{"CategoriesCmd", "find", "SELECT id FROM categories WHERE category = ?"};
const NamedQuery CategoryInsert{"CategoriesCmd", "insert", "INSERT INTO categories (category) VALUES (?)"};
const NamedQuery CategoryRemove{"CategoriesCmd", "remove", "DELETE FROM categories WHERE category = ?"};
const NamedQuery SubCategoryFind{"SubCatCmd", "find",
                                 "SELECT id FROM sub_cat WHERE Category = ? AND Sub_Category = ?"};
const NamedQuery SubCategoryInsert{"StockAttribCmd", "insert sub-category",
                                   "INSERT INTO sub_cat (Category, Sub_Category) VALUES (?, ?)"};
const NamedQuery SubCategoryRemove{"SubCatCmd", "remove",
                                   "DELETE FROM sub_cat WHERE Category = ? AND Sub_Category = ?"};
const NamedQuery SubCategoriesOfRemove{"SubCatCmd", "remove of category", "DELETE FROM sub_cat WHERE Category = ?"};
const NamedQuery GradeFind{"GradeCmd", "find", "SELECT id FROM grade WHERE grade = ?"};
const NamedQuery GradeInsert{"GradeCmd", "insert", "INSERT INTO grade (grade) VALUES (?)"};
const NamedQuery GradeRemove{"GradeCmd", "remove", "DELETE FROM grade WHERE grade = ?"};
const NamedQuery ConditionFind{"ConditionCmd", "find", "SELECT id FROM condition WHERE condition = ?"};
const NamedQuery ConditionInsert{"ConditionCmd", "insert", "INSERT INTO condition (condition) VALUES (?)"};
const NamedQuery ConditionRemove{"ConditionCmd", "remove", "DELETE FROM condition WHERE condition = ?"};
const NamedQuery AttributeFind{"StockAttribCmd", "find",
                               "SELECT id FROM stock_attributes WHERE category = ? AND attribute = ?"};
const NamedQuery AttributeInsert{"StockAttribCmd", "insert",
                                 "INSERT INTO stock_attributes (category, attribute) VALUES (?, ?)"};
const NamedQuery AttributeRemove{"StockAttribCmd", "remove",
                                 "DELETE FROM stock_attributes WHERE category = ? AND attribute = ?"};

}  // namespace q
