// Work that writes many rows in one transaction after it has already written others: every unit
// of a large line changed, a large order's items taken off or the order cancelled, and the
// upgrade of an office's books made at the previous schema. Such a statement keeps a journal of
// every page it changes, so that it can be undone alone; a journal of more than a megabyte must
// not make it fail.
#include "core/Money.h"
#include "core/Session.h"
#include "core/db/Schema.h"
#include "sales/rules/SalesOrders.h"
#include "stock/rules/StockLine.h"
#include "support/Rows.h"
#include "support/TestDatabase.h"

#include <QDateTime>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The edit test always uses this full size; the tests that take units off an order get theirs from
// unitsOnTheOrder() instead.
constexpr int kLineUnits = 10000;

// Taking units off an order recounts their line unit by unit, which at 10,000 units takes
// minutes on a server: CI takes 1,000 of them off, ORVANTA_LARGE_LINE_UNITS=10000 all of them.
int unitsOnTheOrder()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("ORVANTA_LARGE_LINE_UNITS", &ok);
    // An unset or non-numeric variable leaves ok false, and zero or a negative number is refused
    // by the second test; in each case the size is 1,000. A line of no units would let the order
    // tests pass without doing any work.
    return ok && n > 0 ? n : 1000;
}

Session administrator()
{
    Session s;
    s.currentUser = QStringLiteral("ADMIN");
    s.adminUser = true;
    return s;
}

// A failed query is reported here without ending the test, and the -1 returned can match no
// expected count, so the caller's comparison fails too.
qint64 count(Database& db, const QString& sql, const QVariantList& params = {})
{
    auto r = db.selectRaw(sql, params);
    EXPECT_TRUE(r.ok()) << (r.ok() ? QString() : r.error().description).toStdString();
    return r.ok() ? r->rows.value(0).value(0).toLongLong() : -1;
}

// ---------------------------------------------------------------- a large line

// A line of `units` units in stock, all of them on one pending order when `onOrder` is given.
class LargeLine : public ::testing::Test {
protected:
    TestDatabase t;
    // Built from t's database, so t has to stay declared above it: members are initialised in
    // order of declaration.
    Rows rows{t.db()};
    Session admin = administrator();
    qint64 line = 0;
    qint64 orderNo = 0;

    int units = 0;

    // Writes the line's totals and its unit rows so that they agree, and leaves line, orderNo and
    // units set for the test to compare against. Without an order, orderNo stays 0 and each unit
    // is free.
    void fill(int count, bool onOrder)
    {
        // Inside this body the parameter hides the free function count(), so the size is kept in a
        // member for the checks made later.
        units = count;
        if (onOrder)
            orderNo = rows.insert("sales_order", {{"Sales_Person", "ADMIN"}, {"Status", "Pending"}, {"Tax_Code", "T1"},
                                                  {"CarrTax_Code", "T1"},
                                                  {"Order_Date", QDateTime(QDate(2026, 3, 2), QTime(10, 15))}});
        // The whole line is either available or allocated, never split: fill(1000, true) stores 0
        // available and 1,000 allocated, fill(10000, false) stores 10,000 available and 0
        // allocated.
        line = rows.stockLine({{"Quantity_available", onOrder ? 0 : units}, {"Allocated", onOrder ? units : 0}});
        // One transaction spans all the unit rows, so they are committed once rather than row by
        // row.
        Transaction tx(t.db());
        ASSERT_TRUE(tx.ok());
        // The values given to add() below are matched to these columns by position, so a column
        // added or moved here needs the same change there.
        BulkInsert rowsOfUnits(t.db(), "stock_items",
                         {"Category", "Manufacturer", "Model_Name", "Barcode_No", "Serial_No", "Specification", "Status",
                          "Location", "Engineer", "Cosmetic_Damage", "Fault_Report", "Supplier_No", "Sales_Price",
                          "Unit_Price", "Grade", "Condition", "Allocated", "Batch_Code", "Sales_Order_No", "Entry_Date",
                          "Quantity", "Multi_Item", "Direct"});
        const QDateTime booked(QDate(2026, 1, 5), QTime(9, 30));
        for (int i = 1; i <= units; ++i)
            ASSERT_TRUE(rowsOfUnits
                            .add({"LAPTOP", "DELL", "LATITUDE 5490", QStringLiteral("%1-%2").arg(line).arg(i, 5, 16, QLatin1Char('0')),
                                  QStringLiteral("SN%1").arg(9000000 + i), "I5-8350U, 8GB, 256GB SSD, 14\" FHD",
                                  "In Stock", "SHELF 4", "TESTER", "FALSE", "Tested, wiped, fully working",
                                  "SUPP01", "150.00", "100.00", "A", "GOOD", onOrder ? "TRUE" : "FALSE", line,
                                  onOrder ? QVariant(orderNo) : QVariant(), booked, 1, "FALSE", "FALSE"})
                            .ok());
        ASSERT_TRUE(rowsOfUnits.finish().ok());
        ASSERT_TRUE(tx.commit().ok());
    }
    // A unit counts as free only when it has lost its order number and its allocated flag
    // together; one released by halves is left out, and the comparison with units then fails.
    qint64 freeUnits()
    {
        return count(t.db(), "SELECT count(*) FROM stock_items WHERE Batch_Code = ? AND Sales_Order_No IS NULL "
                             "AND Allocated = 'FALSE'",
                     {line});
    }
    // Reads the totals stored on the line itself. They are kept apart from the unit rows, so the
    // order tests check both this and freeUnits().
    QVariant lineValue(const char* column) { return rows.valueOf("stock_batch", "Batch_Code", line, column); }
};

TEST_F(LargeLine, EveryUnitOfTheLineTakesItsNewNamesAndPrices)
{
    fill(kLineUnits, false);
    auto loaded = stock::loadLine(t.db(), line);
    // Two things are checked, that the load succeeded and that it found a line, because **loaded
    // below goes through both.
    ASSERT_TRUE(loaded.ok() && *loaded);
    // The names, specification and prices all differ from what fill() wrote (DELL, LATITUDE 5490,
    // 100.00 and 150.00), so each unit row has something to change.
    stock::LineEdit edit;
    edit.manufacturer = "HP";
    edit.modelName = "ELITEBOOK 840";
    edit.specification = "I7, 16GB";
    edit.costPrice = *Money::fromInt(110);
    edit.salesPrice = *Money::fromInt(175);
    auto done = stock::updateLine(t.db(), admin, line, edit, true, **loaded);
    ASSERT_TRUE(done.ok()) << done.error().description.toStdString();
    EXPECT_EQ(*done, stock::EditOutcome::Done);
    // The three columns must match in the same row, so a unit that kept any one of its old values
    // drops out of the count.
    EXPECT_EQ(count(t.db(), "SELECT count(*) FROM stock_items WHERE Batch_Code = ? AND Manufacturer = 'HP' "
                            "AND Model_Name = 'ELITEBOOK 840' AND Specification = 'I7, 16GB'",
                    {line}),
              kLineUnits);
}

TEST_F(LargeLine, DeleteItemTakesEveryUnitOffTheOrder)
{
    fill(unitsOnTheOrder(), true);
    // The bulk insert hands back no row ids, so they are read from the table by order number.
    auto ids = t->selectRaw("SELECT id FROM stock_items WHERE Sales_Order_No = ? ORDER BY id", {orderNo});
    ASSERT_TRUE(ids.ok());
    QList<qint64> all;
    for (const auto& row : ids->rows)
        all << row.value(0).toLongLong();
    // Confirms that the order really holds the whole line before the removal, so the figures
    // checked afterwards come from removing all of it in one call.
    ASSERT_EQ(all.size(), units);
    const Status s = sales::removeItems(t.db(), admin, orderNo, all);
    ASSERT_TRUE(s.ok()) << s.error().description.toStdString();
    EXPECT_EQ(freeUnits(), units);
    EXPECT_EQ(lineValue("Quantity_available").toLongLong(), units);
    EXPECT_EQ(lineValue("Allocated").toLongLong(), 0);
}

TEST_F(LargeLine, CancelOrderFreesEveryUnitAndDeletesTheOrder)
{
    fill(unitsOnTheOrder(), true);
    const Status s = sales::deleteOrder(t.db(), admin, orderNo);
    ASSERT_TRUE(s.ok()) << s.error().description.toStdString();
    // fill() made the only order, so none may remain. The units must outlive it: they are counted
    // as free, and the line's totals move from allocated back to available.
    EXPECT_EQ(rows.count("sales_order"), 0);
    EXPECT_EQ(freeUnits(), units);
    EXPECT_EQ(lineValue("Quantity_available").toLongLong(), units);
    EXPECT_EQ(lineValue("Allocated").toLongLong(), 0);
}

// ---------------------------------------------------------------- an office's books

// The books of an office at the previous schema, as that version wrote them: `orders` orders of
// one or two units each, every one despatched and invoiced, most of the invoices exported and
// paid, some by card with a surcharge.
void fillPreviousBooks(Database& db, int orders)
{
    Rows rows(db);
    // The 20 stored for T1 is the percentage used for the tax sums below, and each order carries
    // T1 for both goods and carriage.
    rows.setting("Tax_Code", "T1", "20");
    rows.setting("Tax_Code", "T0", "0");
    const qint64 line = rows.stockLine();
    Transaction tx(db);
    ASSERT_TRUE(tx.ok());
    // The five inserts stay open side by side because each pass of the loop adds to all of them;
    // they are finished together after it.
    BulkInsert order(db, "sales_order",
                     {"Sales_Order_No", "Order_Date", "Sales_Person", "Status", "Customer_No", "Delivery_Address", "Notes",
                      "Ref_No", "Currency", "Payment_Type", "Tax_Code", "CarrTax_Code", "Net", "Tax", "Carriage_Net",
                      "Carriage_Tax", "Gross", "Margin", "Surcharge", "Surcharge_Percent", "Time"});
    BulkInsert released(db, "released_items",
                        {"Category", "Manufacturer", "Model_Name", "Barcode_No", "Serial_No", "Specification", "Status",
                         "Location", "Engineer", "Cosmetic_Damage", "Fault_Report", "Supplier_No", "Sales_Price",
                         "Unit_Price", "Grade", "Condition", "Allocated", "Batch_Code", "Despatch_No", "Sales_Order_No",
                         "Invoice_No", "Entry_Date", "Quantity", "Multi_Item", "Direct"});
    BulkInsert billedRows(db, "invoice_items",
                          {"Sales_Order_No", "Barcode_No", "Manufacturer", "Model_Name", "Specification", "Serial_No",
                           "Unit_Price", "Sales_Price", "Quantity", "Value", "Batch_Code"});
    BulkInsert despatch(db, "despatch",
                        {"Despatch_No", "Sales_Order_No", "Customer_No", "Status", "Sales_Person", "Despatcher",
                         "Despatch_Date", "Invoice_No", "Time"});
    BulkInsert invoice(db, "invoice",
                       {"Invoice_No", "Sales_Order_No", "Status", "Invoice_Date", "Customer_No", "Despatch_No", "Paid",
                        "Company_Name", "Billed"});
    const QDateTime first(QDate(2024, 1, 8), QTime(9, 0));
    for (int o = 1; o <= orders; ++o) {
        // Orders are 90 minutes apart, so 3,840 of them cover about 240 days.
        const QDateTime taken = first.addSecs(qint64(o) * 5400);
        // Customers repeat after 400 orders: order 5 belongs to C00005, and order 400 to C00000.
        const QString customer = QStringLiteral("C%1").arg(o % 400, 5, 10, QLatin1Char('0'));
        const bool card = o % 5 == 0;
        // Odd orders have two units and even ones have one, so 3,840 orders make 5,760 unit rows.
        const int units = 1 + o % 2;
        // In pence: every figure is whole pence, as the order's totals were.
        const auto pounds = [](qint64 pence) { return *Money::fromUnits(pence * (Money::kScale / 100)); };
        // Order 5, for example: the price is 125 * 100 + 2 * 49 = 12598 pence, and two units make
        // 25196 net.
        const qint64 pricePence = (120 + o % 37) * 100 + (o % 3) * 49;
        const qint64 netPence = pricePence * units, carriagePence = 1000;
        // Adding 50 before the division rounds to the nearest penny: for order 5, 5039.2 becomes
        // 5039. With carriage and its tax the order comes to 31435 pence, and the 2 percent card
        // surcharge, 628.7, becomes 629, for a gross of 32064.
        const qint64 taxPence = (netPence * 20 + 50) / 100, carriageTaxPence = 200;
        const qint64 beforeSurcharge = netPence + taxPence + carriagePence + carriageTaxPence;
        const qint64 surchargePence = card ? (beforeSurcharge * 2 + 50) / 100 : 0;
        const Money price = pounds(pricePence), net = pounds(netPence), tax = pounds(taxPence);
        const Money carriage = pounds(carriagePence), carriageTax = pounds(carriageTaxPence);
        const Money surcharge = pounds(surchargePence), gross = pounds(beforeSurcharge + surchargePence);
        // Integer division drops any part of a penny, so the margin is in whole pence like the
        // other figures.
        const Money margin = pounds(netPence / 4);
        // An order on account has a surcharge of zero but a null percentage; a card order stores
        // 2, the rate used in the sum above.
        ASSERT_TRUE(order.add({o, taken, "ANN", "Complete", customer,
                               QStringLiteral("%1 TRADING LTD\nUnit %2, Riverside Business Park\nMill Lane\n"
                                              "Reading\nBerkshire\nRG1 %3AB")
                                   .arg(customer)
                                   .arg(o % 90 + 1)
                                   .arg(o % 9),
                               "Deliver before noon to goods in at the rear; call the buyer on arrival",
                               QStringLiteral("PO-%1").arg(70000 + o),
                               "GBP", card ? "Credit Card" : "Account", "T1", "T1", net.toSql(), tax.toSql(),
                               carriage.toSql(), carriageTax.toSql(), gross.toSql(), margin.toSql(),
                               surcharge.toSql(), card ? QVariant("2") : QVariant(), taken.toString("HH:mm")})
                        .ok());
        for (int u = 0; u < units; ++u) {
            // No order has more than two units, so 2 * o + u never repeats: order 5 uses 10 and
            // 11, order 6 uses 12. The released row and the billed row share the barcode and
            // serial made from it.
            const QString barcode = QStringLiteral("%1-%2").arg(line).arg(2 * o + u, 6, 16, QLatin1Char('0'));
            const QString serial = QStringLiteral("CN0%1").arg(4000000 + 2 * o + u);
            ASSERT_TRUE(released
                            .add({"LAPTOP", "DELL", "LATITUDE 5490", barcode, serial, "I5-8350U, 8GB, 256GB SSD",
                                  "Sold", "DESPATCHED", "TESTER", "FALSE", "Tested, wiped, fully working", "SUPP01",
                                  price.toSql(), "100.00", "A", "GOOD", "TRUE", line, o, o, o, first, 1, "FALSE",
                                  "FALSE"})
                            .ok());
            // Each row bills a quantity of one, so Value equals the unit's price. The upgrade test
            // later compares Billed_Value with it.
            ASSERT_TRUE(billedRows
                            .add({o, barcode, "DELL", "LATITUDE 5490", "I5-8350U, 8GB, 256GB SSD", serial, "100.00",
                                  price.toSql(), 1, price.toSql(), line})
                            .ok());
        }
        const QDateTime shipped = taken.addDays(1);
        ASSERT_TRUE(despatch.add({o, o, customer, "Complete", "ANN", "DESPATCH", shipped, o, taken.toString("HH:mm")}).ok());
        // With 3,840 orders the limit is 3,456: invoices 1 to 3,455 are Uploaded and the last 385
        // Complete. One in five, where o % 5 is 4, is unpaid, so card orders are always paid.
        // Billed holds the gross with its surcharge.
        ASSERT_TRUE(invoice
                        .add({o, o, o < orders * 9 / 10 ? "Uploaded" : "Complete", shipped, customer, o,
                              o % 5 < 4 ? "TRUE" : "FALSE", customer + QStringLiteral(" TRADING LTD"), gross.toSql()})
                        .ok());
    }
    // Each insert is finished, and its result checked, before the commit that covers all five
    // tables.
    for (BulkInsert* b : {&order, &released, &billedRows, &despatch, &invoice})
        ASSERT_TRUE(b->finish().ok());
    ASSERT_TRUE(tx.commit().ok());
}

// 3,840 orders is what an office of a few years holds; ORVANTA_UPGRADE_ORDERS sets another size.
int officeOrders()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("ORVANTA_UPGRADE_ORDERS", &ok);
    return ok && n > 0 ? n : 3840;
}

TEST(LargeUpgrade, AnOfficesBooksFromThePreviousVersionAreBroughtUpInFull)
{
    TestDatabase t(false);
    // The schema is stopped at 12 so that the rows go in under the old layout and migrate() then
    // has to convert full tables, not empty ones.
    ASSERT_TRUE(schema::migrateTo(t.db(), 12).ok());
    const int orders = officeOrders();
    fillPreviousBooks(t.db(), orders);
    // A failed ASSERT inside the helper returns only from the helper, so the test has to stop
    // itself before upgrading half-filled books.
    if (::testing::Test::HasFatalFailure())
        return;

    const Status s = schema::migrate(t.db());
    ASSERT_TRUE(s.ok()) << s.error().description.toStdString();
    auto version = schema::currentVersion(t.db());
    ASSERT_TRUE(version.ok());
    EXPECT_EQ(*version, schema::latestVersion());
    // Every invoice keeps what it billed, as one billing of its own, and every row it billed is billed.
    EXPECT_EQ(count(t.db(), "SELECT count(*) FROM invoice_billing"), orders);
    // The join passes over an invoice that has no billing, so this check relies on the count of
    // billings above it.
    EXPECT_EQ(count(t.db(), "SELECT count(*) FROM invoice i JOIN invoice_billing b ON b.Invoice_No = i.Invoice_No "
                            "WHERE b.Gross <> i.Billed"),
              0);
    // Null is tested on its own because in SQL a comparison with null is not true, and an unfilled
    // row would otherwise go uncounted.
    EXPECT_EQ(count(t.db(), "SELECT count(*) FROM invoice_items WHERE Billed_Value IS NULL OR Billed_Value <> Value"), 0);
    EXPECT_EQ(count(t.db(), "SELECT count(*) FROM sales_order WHERE Tax_Rate IS NULL"), 0);
}

}  // namespace
