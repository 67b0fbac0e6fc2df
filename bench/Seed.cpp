/*
 * Fills a database whose tables already exist with a made-up trading history, and reads back its
 * size and a few sample rows. The generator works in stages, each in a transaction of its own:
 * reference lists, contacts, purchase orders, units, stock lines, then the documents drawn from
 * them. Stock lines live in memory while their units are written, because their counters are known
 * only afterwards, and the invoices, returns and purchase order lines are built from the units and
 * orders made before. Random draws come from seeded sequences, so the order of the draws is part
 * of the result. The last stage brings PostgreSQL's key sequences up to date, refreshes the
 * planner's statistics and takes the samples from the finished rows.
 */
#include "bench/Seed.h"

#include "core/db/Database.h"
#include "core/Money.h"
#include "core/db/Schema.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <random>

namespace seed {

namespace {

// Position matters here: a line stores its category as an index, earlier entries are drawn more
// often, and a smaller scale takes just the first so many. Reordering the list changes the data
// made from a given seed.
const char* const kCategories[] = {
    "LAPTOP", "DESKTOP", "MONITOR", "PRINTER", "SERVER", "SWITCH", "ROUTER", "TABLET", "PHONE", "SCANNER",
    "PROJECTOR", "KEYBOARD", "MOUSE", "DOCKING STATION", "HARD DRIVE", "MEMORY", "PROCESSOR", "GRAPHICS CARD",
    "POWER SUPPLY", "UPS", "CABLE", "TONER", "INK", "CAMERA", "HEADSET", "SPEAKER", "TILL", "LABEL PRINTER",
    "BARCODE SCANNER", "THIN CLIENT", "STORAGE ARRAY", "TAPE DRIVE", "FIREWALL", "ACCESS POINT", "MODEM"};
// The apostrophe in one name is there on purpose to be handled: account numbers, stock codes and
// serial numbers strip it from the prefix they take, while the name columns keep it.
const char* const kManufacturers[] = {
    "DELL", "HP", "LENOVO", "ACER", "ASUS", "APPLE", "SAMSUNG", "TOSHIBA", "FUJITSU", "SONY", "CISCO", "NETGEAR",
    "BROTHER", "EPSON", "CANON", "XEROX", "LEXMARK", "KYOCERA", "RICOH", "IIYAMA", "BENQ", "VIEWSONIC", "LOGITECH",
    "MICROSOFT", "INTEL", "AMD", "NVIDIA", "SEAGATE", "WESTERN DIGITAL", "KINGSTON", "CRUCIAL", "APC", "EATON",
    "ZEBRA", "HONEYWELL", "O'NEIL", "PANASONIC", "SHARP", "NEC", "JABRA"};
// Units draw from the first three only; the fourth is given by a separate draw that also moves the
// unit to the faulty counter. Keep those three in front, or faulty units would appear without
// being counted as such.
const char* const kConditions[] = {"NEW", "GOOD", "FAIR", "FAULTY", "SECOND USER"};
// Units choose among these with a fixed bound of four, so a shorter list would be read past its
// end and a longer one would leave its tail undrawn.
const char* const kGrades[] = {"A", "B", "C", "D"};
// INTERNAL and DIRECT are deliberately not in this list: the code sets them itself, and a unit at
// INTERNAL is kept out of its line's counters.
const char* const kLocations[] = {"SHELF A1", "SHELF A2", "SHELF B1", "SHELF B2", "RACK 3", "RACK 4", "CAGE",
                                  "WAREHOUSE 2", "BENCH", "DESPATCH BAY"};
const char* const kSpecWords[] = {"I3", "I5", "I7", "8GB", "16GB", "32GB", "256GB SSD", "512GB SSD", "1TB HDD",
                                  "WIN 10", "WIN 11", "15.6\"", "14\"", "24\"", "27\"", "USB-C", "A4", "A3",
                                  "COLOUR", "MONO", "DUPLEX", "WIFI", "GIGABIT", "24 PORT", "48 PORT"};
const char* const kTowns[] = {"LEEDS", "YORK", "HULL", "BATH", "DERBY", "ELY", "LEICESTER", "BRISTOL", "LONDON",
                              "MANCHESTER", "GLASGOW", "CARDIFF", "NORWICH", "EXETER", "DURHAM"};

// One stock line, held in memory from its drawing until its row is written. A line is at most one
// of multi and direct, and neither of those kinds gets rows for single units.
struct Line {
    qint64 code = 0;
    int category = 0;
    int manufacturer = 0;
    QString model;
    QString spec;
    QString stockCode;
    Money cost, price;
    bool multi = false, direct = false, deleted = false;
    qint64 available = 0, allocated = 0, faulty = 0;
    // Counts the units in stock, internal ones included, and those already released, so it is what
    // must have been bought: the purchase order line takes its quantity from it.
    int units = 0;
};

QString hexUpper(qint64 v) { return QString::number(v, 16).toUpper(); }


// Indexed by order number modulo the list's length, so an order, its despatches and its credits
// name the same person without a lookup. With six names, order 7 belongs to ANN.
const char* const kSalesPeople[] = {"SALES", "ANN", "SAM", "JOE", "KIM", "LEE"};

// Leaves the enclosing function with the error when a step fails. The expression is evaluated
// once, and the do/while makes the macro a single statement, so it can stand as the body of an
// unbraced if or for.
#define DOC_TRY(expr)                 \
    do {                              \
        if (auto _s = (expr); !_s)    \
            return _s.error();        \
    } while (0)

// The documents of the trade, in the ratios of a business some years old: every order that holds
// units has its despatch (complete once a unit of it is sold, with the rest on a pending
// despatch of its own) and, once sold, its invoice with a line per unit sold; a few orders are
// still being entered; one unit sold in fifty comes back on a return, most returns are credited;
// each stock line was bought on a purchase order line. Drawn with a random sequence of its own,
// so the stock rows are the same whatever is made here.
Status documents(Database& db, Made& made, const QDateTime& base, const QStringList& customers,
                 const QHash<QString, QString>& customerNames,
                 const QVector<quint8>& orderHolds, const QVector<qint64>& orderValue, const QVector<Line>& lines,
                 const QVector<bool>& poComplete, quint32 seed, int schemaVersion,
                 const std::function<void(const QString&)>& tell)
{
    // The generator of the stock rows starts from the plain seed. Without the XOR this one would
    // repeat the same numbers that made the contacts.
    std::mt19937_64 rng(seed ^ 0x5EEDD0C5ULL);
    // Gives 0 to n - 1; n must be above zero, since it is the divisor.
    auto pick = [&](int n) { return int(rng() % quint64(n)); };
    auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
    // Bits, and the same two values as the enum in generate, which fills the array; change both
    // together. An order with both set, 3, went out in part and still has units waiting.
    enum : quint8 { HoldsSold = 1, HoldsAllocated = 2 };
    // Orders are numbered from 1 and index the arrays directly, so element 0 is a filler and is
    // not counted.
    const qint64 orders = orderHolds.size() - 1;
    // With 3000 orders that hold units this gives 100 more, numbered 3001 to 3100. Small databases
    // still get one.
    const qint64 entering = std::max<qint64>(1, orders / 30);  // orders still being entered, without units yet
    // The customer follows from the order number alone, so the order, despatch, invoice, return
    // and credit agree without being looked up. The list must not be empty; generate puts a
    // fallback account in when no customer was drawn.
    auto customerOf = [&](qint64 o) { return customers[int(o % customers.size())]; };
    // Orders come ten minutes apart, 144 to a day, so a higher number is also a later date.
    auto orderDate = [&](qint64 o) { return base.addSecs(o * 600); };
    auto money = [](qint64 units) { return Money::fromUnits(units).value_or(Money()).toSql(); };

    tell(QStringLiteral("sales orders"));
    {
        Transaction tx(db);
        // A transaction that could not begin ends the stage before a row is written. The error is
        // wrapped in a Status so that both arms of the conditional have one type.
        DOC_TRY(tx.ok() ? okStatus() : Status(tx.error()));
        BulkInsert ins(db, "sales_order",
                       {"Sales_Order_No", "Order_Date", "Sales_Person", "Status", "Customer_No", "Tax_Code",
                        "CarrTax_Code", "Currency", "Payment_Type", "Net", "Tax", "Carriage_Net", "Carriage_Tax",
                        "Gross", "Margin"});
        // The orders still being entered come after those with units. They have no entry in
        // orderValue, hence the test before it is read.
        for (qint64 o = 1; o <= orders + entering; ++o) {
            const bool held = o <= orders;
            const qint64 net = held ? orderValue[o] : 0;
            const qint64 carriage = held ? 95000 : 0;
            // Money is reckoned in whole units, multiplying before dividing, at the 17.5 % that T1
            // has in the settings. A net of 1000000 with carriage of 95000 gives 191625 tax and a
            // gross of 1286625; the goods' 175000 and the carriage's 16625 are stored apart.
            const qint64 tax = (net + carriage) * 175 / 1000;
            // Values are matched to the column list by position. The margin is a fifth of the net
            // because a price is its cost plus a quarter: cost 100, price 125, margin 25.
            DOC_TRY(ins.add({o, orderDate(o), QString::fromLatin1(kSalesPeople[o % std::size(kSalesPeople)]),
                             held ? "In Despatch" : "Pending", customerOf(o), "T1", "T1", "GBP",
                             chance(0.7) ? "Account" : "Card", money(net), money(net * 175 / 1000), money(carriage),
                             money(carriage * 175 / 1000), money(net + carriage + tax), money(net / 5)}));
        }
        // Finished inside the transaction and checked, so that a failure reported here still
        // prevents the commit.
        DOC_TRY(ins.finish());
        DOC_TRY(tx.commit());
        made.salesOrders = orders + entering;
    }

    tell(QStringLiteral("despatches and invoices"));
    {
        Transaction tx(db);
        DOC_TRY(tx.ok() ? okStatus() : Status(tx.error()));
        BulkInsert despatches(db, "despatch",
                              {"Despatch_No", "Sales_Order_No", "Customer_No", "Status", "Sales_Person", "Despatcher",
                               "Despatch_Date", "Invoice_No", "Time"});
        BulkInsert invoices(db, "invoice",
                            {"Invoice_No", "Sales_Order_No", "Status", "Invoice_Date", "Customer_No", "Despatch_No",
                             "Paid", "Company_Name"});
        // A part-despatched order's remainder takes a number after the orders'.
        qint64 remainder = orders;
        // Stops at the orders that hold units: those still being entered have nothing to despatch
        // or invoice.
        for (qint64 o = 1; o <= orders; ++o) {
            const bool sold = orderHolds[o] & HoldsSold;
            const bool allocated = orderHolds[o] & HoldsAllocated;
            if (!sold && !allocated)
                continue;
            const QString person = QString::fromLatin1(kSalesPeople[o % std::size(kSalesPeople)]);
            const QDateTime shipped = orderDate(o).addDays(1);
            const QString time = orderDate(o).toString(QStringLiteral("HH:mm"));
            if (sold) {
                // The complete despatch and the invoice both take the order's own number. The
                // released units and the returns rely on this when they write one number in all
                // three columns.
                DOC_TRY(despatches.add({o, o, customerOf(o), "Complete", person, "DESPATCH", shipped, o, time}));
                // Older invoices have gone to the accounts; most are paid. The invoice window has
                // named each invoice after its customer, as it does when it opens; a prospect's
                // invoice stays without a name.
                const QString name = customerNames.value(customerOf(o));
                // Status goes by age: with 3000 orders, invoices numbered below 2700 are uploaded.
                // A customer missing from customerNames yields an empty name, which is stored as
                // NULL rather than as empty text.
                DOC_TRY(invoices.add({o, o, o < orders * 9 / 10 ? "Uploaded" : "Complete", shipped, customerOf(o), o,
                                      chance(0.8) ? "TRUE" : "FALSE", name.isEmpty() ? QVariant() : QVariant(name)}));
                ++made.despatches;
                ++made.invoices;
            }
            if (allocated) {
                // An order that sold nothing yet uses its own number, which no complete despatch
                // has taken. With 3000 orders, the first one despatched in part gets 3001 for its
                // remainder, the next 3002.
                const qint64 no = sold ? ++remainder : o;
                DOC_TRY(despatches.add({no, o, customerOf(o), "Pending", person,
                                        sold ? QVariant(QStringLiteral("part despatch")) : QVariant(), QVariant(),
                                        QVariant(), time}));
                ++made.despatches;
            }
        }
        // Both inserts have to be finished before the statements below, which update and join the
        // invoice rows just added.
        DOC_TRY(despatches.finish());
        DOC_TRY(invoices.finish());
        // A line per unit sold, as the despatch wrote it.
        DOC_TRY(db.execRaw(QStringLiteral(
            "INSERT INTO invoice_items (Sales_Order_No, Barcode_No, Manufacturer, Model_Name, Specification, "
            "Serial_No, Unit_Price, Sales_Price, Return_No, Quantity, Value, Batch_Code) SELECT Sales_Order_No, "
            "Barcode_No, Manufacturer, Model_Name, Specification, Serial_No, Unit_Price, Sales_Price, NULL, 1, "
            "Sales_Price, Batch_Code FROM released_items WHERE Status = 'Sold' ORDER BY id")));
        // Each invoice billed its order's figures in one go when the order went out whole, at the
        // rates the order was handed over with; a paid one is settled, an uploaded one exported.
        const char* const billed[] = {
            "UPDATE sales_order SET Tax_Rate = (SELECT CAST(t.Value AS NUMERIC(19,4)) FROM settings t WHERE "
            "t.Type = 'Tax_Code' AND t.Name = sales_order.Tax_Code), CarrTax_Rate = (SELECT CAST(t.Value AS "
            "NUMERIC(19,4)) FROM settings t WHERE t.Type = 'Tax_Code' AND t.Name = sales_order.CarrTax_Code)",
            "UPDATE invoice SET Billed = (SELECT o.Gross FROM sales_order o WHERE o.Sales_Order_No = "
            "invoice.Sales_Order_No)",
            "UPDATE invoice SET Settled = CASE WHEN Paid = 'TRUE' THEN Billed ELSE 0 END, Tax_Code = (SELECT "
            "o.Tax_Code FROM sales_order o WHERE o.Sales_Order_No = invoice.Sales_Order_No), CarrTax_Code = (SELECT "
            "o.CarrTax_Code FROM sales_order o WHERE o.Sales_Order_No = invoice.Sales_Order_No), Tax_Rate = (SELECT "
            "COALESCE(o.Tax_Rate, 0) FROM sales_order o WHERE o.Sales_Order_No = invoice.Sales_Order_No), "
            "CarrTax_Rate = (SELECT COALESCE(o.CarrTax_Rate, 0) FROM sales_order o WHERE o.Sales_Order_No = "
            "invoice.Sales_Order_No), Payment_Type = (SELECT o.Payment_Type FROM sales_order o WHERE "
            "o.Sales_Order_No = invoice.Sales_Order_No), Surcharge_Percent = (SELECT o.Surcharge_Percent FROM "
            "sales_order o WHERE o.Sales_Order_No = invoice.Sales_Order_No)",
            "INSERT INTO invoice_billing (Invoice_No, Billed_At, Goods_Net, Goods_Tax, Carriage_Net, Carriage_Tax, "
            "Surcharge, Surcharge_Tax, Gross, Exported) SELECT i.Invoice_No, i.Invoice_Date, COALESCE(o.Net, 0), "
            "COALESCE(o.Tax, 0), COALESCE(o.Carriage_Net, 0), COALESCE(o.Carriage_Tax, 0), COALESCE(o.Surcharge, 0), "
            "ROUND(COALESCE(o.Surcharge, 0) * 7 / 47, 2), COALESCE(o.Gross, 0), CASE WHEN i.Status = 'Uploaded' "
            "THEN 'TRUE' ELSE 'FALSE' END FROM invoice i JOIN sales_order o ON o.Sales_Order_No = i.Sales_Order_No "
            "ORDER BY i.Invoice_No",
            "UPDATE invoice_items SET Billed_Value = Value",
        };
        // Before invoices kept their own figures, an invoice kept only the gross it had billed.
        const bool figuresOfTheirOwn = schemaVersion == 0 || schemaVersion >= 13;
        // The order of the list counts: an order's rates are set before its invoice copies them,
        // and Billed is set before Settled is taken from it. Schema version 12 runs just the
        // Billed statement, while 13, or 0, runs the five. That one is recognised by its opening
        // words, so rewording it changes what an earlier schema gets.
        for (const char* sql : billed)
            if (figuresOfTheirOwn || QByteArray(sql).startsWith("UPDATE invoice SET Billed ="))
                DOC_TRY(db.execRaw(QString::fromLatin1(sql)));
        DOC_TRY(tx.commit());
        // The invoice lines were copied one for each released unit marked Sold, which is what
        // generate counted in sold, so no query is needed.
        made.invoiceLines = made.sold;
    }

    tell(QStringLiteral("returns and credits"));
    {
        // Ordered by id so that the draws below meet the same units on each run with the same
        // seed. The rows are read by position further down: 0 barcode, 1 order, 2 manufacturer, 3
        // model, 4 specification, 5 sales price, 6 unit price, 7 batch code.
        auto sample = db.selectRaw(QStringLiteral(
            "SELECT Barcode_No, Sales_Order_No, Manufacturer, Model_Name, Specification, Sales_Price, Unit_Price, "
            "Batch_Code FROM released_items WHERE Status = 'Sold' AND id % 50 = 0 ORDER BY id"));
        if (!sample)
            return sample.error();
        Transaction tx(db);
        DOC_TRY(tx.ok() ? okStatus() : Status(tx.error()));
        BulkInsert returns(db, "return_s",
                           {"Return_No", "RMA_No", "Status", "Engineer", "Return_Date", "Customer_No",
                            "Sales_Order_No", "Despatch_No", "Invoice_No", "Notes", "return_address"});
        BulkInsert returned(db, "returned_items",
                            {"Return_No", "Barcode_No", "Fault_Report", "Manufacturer", "Model_Name", "Specification",
                             "Customer_No", "Sales_Price", "Quantity", "Batch_Code", "Status", "Return_Date"});
        BulkInsert credits(db, "credits",
                           {"Credit_No", "Return_No", "RMA_No", "Status", "Credit_Date", "Customer_No", "Sales_Person",
                            "Despatch_No", "Sales_Order_No", "Tax_Code", "Net", "Tax", "Carriage_Net", "Carriage_Tax",
                            "Gross", "Currency", "Description", "Margin"});
        BulkInsert creditLines(db, "credit_items",
                               {"credit_no", "barcode_no", "manufacturer", "model_name", "unit_price", "sales_price",
                                "quantity", "value"});
        const char* const outcomes[] = {"Restocked", "Repaired", "Returned to Customer", "Returned to Supplier"};
        qint64 credit = 0;
        for (int i = 0; i < sample->size(); ++i) {
            const auto& u = sample->rows[i];
            const qint64 no = i + 1;
            const qint64 order = u[1].toLongLong();
            // Ten to 69 days after the order, which puts the return later than the despatch of the
            // day after it.
            const QDateTime when = orderDate(order).addDays(10 + pick(60));
            const bool complete = chance(0.85);
            // The order number is written as despatch and invoice number too; that holds because
            // the sampled units are sold ones, whose documents share it.
            DOC_TRY(returns.add({no, no, complete ? "Complete" : "Pending", "ENGINEER", when, customerOf(order), order,
                                 order, order, "FAULTY ON ARRIVAL", QVariant()}));
            // The outcome stays NULL while the return is pending. Values in a braced list are
            // evaluated from left to right, so a draw made inside one has a fixed place in the
            // sequence.
            DOC_TRY(returned.add({no, u[0], "NO POWER", u[2], u[3], u[4], customerOf(order), u[5], 1, u[7],
                                  complete ? QVariant(QString::fromLatin1(outcomes[pick(4)])) : QVariant(), when}));
            // The second draw is made for completed returns alone. Of 100 returns about 85 are
            // complete and 68 of those credited; the numbering of credits therefore runs behind
            // that of returns.
            if (!complete || !chance(0.8))
                continue;
            ++credit;
            const Money price = Money::fromVariant(u[5]);
            const Money tax = Money::fromUnits(price.units() * 175 / 1000).value_or(Money());
            // Credits the goods and their tax but no carriage. The description holds the model and
            // the price, parted by a tab and closed by a line end.
            DOC_TRY(credits.add({credit, no, no, chance(0.7) ? "Uploaded" : "Complete",
                                 when.addDays(2), customerOf(order),
                                 QString::fromLatin1(kSalesPeople[order % std::size(kSalesPeople)]), order, order,
                                 "T1", price.toSql(), tax.toSql(), "0", "0", (price + tax).value_or(Money()).toSql(), "GBP",
                                 u[3].toString() + QStringLiteral("\t") + price.toSql().toString() + QStringLiteral("\r\n"),
                                 money(price.units() / 5)}));
            DOC_TRY(creditLines.add({credit, u[0], u[2], u[3], u[6], u[5], 1, u[5]}));
        }
        // A few credits without a return, still being written.
        for (int i = 0; i < std::max<int>(1, int(credit / 100)); ++i) {
            // Numbers go on from the credits just made. The figures are fixed and agree with each
            // other: 10 net and 1.75 tax at 17.5 % make 11.75.
            ++credit;
            DOC_TRY(credits.add({credit, QVariant(), QVariant(), "Pending", base.addDays(pick(600)),
                                 customerOf(pick(int(orders)) + 1), "SALES", QVariant(), QVariant(), "T1", "10", "1.75",
                                 "0", "0", "11.75", "GBP", "GOODWILL", QVariant()}));
        }
        DOC_TRY(returns.finish());
        DOC_TRY(returned.finish());
        DOC_TRY(credits.finish());
        DOC_TRY(creditLines.finish());
        DOC_TRY(tx.commit());
        // Each sampled unit gave one return, so the sample's size is the count; the credits
        // include those without a return.
        made.returns = sample->size();
        made.credits = credit;
    }

    tell(QStringLiteral("purchase order lines"));
    {
        Transaction tx(db);
        DOC_TRY(tx.ok() ? okStatus() : Status(tx.error()));
        BulkInsert ins(db, "purchase_order_items",
                       {"PO_No", "Category", "SubCategory", "Stock_Code", "Batch_Code", "Model_No", "Manufacturer",
                        "Specification", "Quantity", "Unit_Price", "Total_Price", "Received"});
        const qint64 nPO = poComplete.size() - 1;
        // The total is rounded to two places here, line by line, and the order's net is later
        // summed from these totals, so the two agree. Just the direct lines carry their batch
        // code.
        auto addLine = [&](qint64 po, const Line& l, qint64 quantity) {
            return ins.add({po, QString::fromLatin1(kCategories[l.category]), "REFURBISHED", l.stockCode,
                            l.direct ? QVariant(l.code) : QVariant(), l.model,
                            QString::fromLatin1(kManufacturers[l.manufacturer]), l.spec, quantity, l.cost.toSql(),
                            roundCurrency(l.cost * quantity, 2).value_or(Money()).toSql(),
                            poComplete[po] ? "TRUE" : "FALSE"});
        };
        QVector<bool> hasLine(nPO + 1);
        for (const Line& l : lines) {
            const qint64 po = 1 + (l.code % nPO);
            hasLine[po] = true;
            // Multi-item lines have no unit rows, so their quantity is drawn, 10 to 59. A line
            // that no unit happened to fall on still counts as one bought.
            DOC_TRY(addLine(po, l, std::max(1, l.units + (l.multi ? 10 + pick(50) : 0))));
        }
        // More orders than stock lines: the orders left without a line bought again what an earlier
        // line holds.
        qint64 reorders = 0;
        // With 5 lines and 8 orders, the lines fill orders 2 to 6, and orders 1, 7 and 8 get
        // theirs here; order 7 buys the third line again. Without lines the loop does not start,
        // which also keeps the modulo from dividing by zero.
        for (qint64 po = 1; po <= nPO && !lines.isEmpty(); ++po)
            if (!hasLine[po]) {
                DOC_TRY(addLine(po, lines[int(po % lines.size())], 1 + pick(20)));
                ++reorders;
            }
        // The totals below are summed from these rows, so they must be in the table first.
        DOC_TRY(ins.finish());
        // The orders' totals from their lines.
        DOC_TRY(db.execRaw(QStringLiteral(
            "UPDATE purchase_order SET Net = (SELECT SUM(i.Total_Price) FROM purchase_order_items i WHERE i.PO_No = "
            "purchase_order.PO_No), Tax_Code = 'T1', CarrTax_Code = 'T1', Payment_Type = 'Account'")));
        // A statement of its own, because the right-hand sides of an UPDATE see the row as it was
        // before it. Joined to the one above, tax and gross would be worked out from the old net.
        DOC_TRY(db.execRaw(QStringLiteral(
            "UPDATE purchase_order SET Tax = ROUND(Net * 0.175, 2), Gross = Net + ROUND(Net * 0.175, 2)")));
        DOC_TRY(tx.commit());
        made.purchaseOrderLines = lines.size() + reorders;
    }
    return okStatus();
}

#undef DOC_TRY

}  // namespace

QString Made::summary() const
{
    // An arg call fills the lowest numbered marker still left, so the values must follow the
    // numbers. Calls with two strings fill both markers in one pass, which keeps a percent sign in
    // the first text from being taken for a marker.
    return QStringLiteral(
               "stock lines %1 (multi-item %2, direct %3, bundles %4)\n"
               "units in stock %5 (allocated %6, faulty %7, internal %8)\n"
               "units released %9 (sold %10)\n"
               "contacts %11, purchase orders %12 (lines %13), sales orders %14\n"
               "despatches %15, invoices %16 (lines %17), returns %18, credit notes %19\n"
               "largest line %20 (%21), sample category %22, sample line %23, sample barcode %24, awaiting despatch %25\n"
               "made in %26 s")
        .arg(stockLines).arg(multiItemLines).arg(directLines).arg(bundles)
        .arg(unitsInStock).arg(allocated).arg(faulty).arg(internal)
        .arg(released).arg(sold)
        .arg(contacts).arg(purchaseOrders).arg(purchaseOrderLines).arg(salesOrders)
        .arg(despatches).arg(invoices).arg(invoiceLines).arg(returns).arg(credits)
        .arg(bigLineCode).arg(bigLineCategory, sampleCategory).arg(sampleLineCode).arg(sampleBarcode, despatchBarcode)
        .arg(seconds, 0, 'f', 1);
}

// Expects the schema to be in place and numbers its rows from 1 without looking for existing ones.
// An error ends the run at once, but the stages committed before it stay in the database, so a
// failed run leaves it partly filled.
Result<Made> generate(Database& db, const Scale& scale, const std::function<void(const QString&)>& progress)
{
    QElapsedTimer timer;
    timer.start();
    Made made;
    // The stages here share this one sequence, so adding, removing or moving a draw changes the
    // rows made after it. The engine's numbers are fixed by the C++ standard; those of the
    // distributions may differ between standard libraries.
    std::mt19937_64 rng(scale.seed);
    auto pick = [&](int n) { return int(rng() % quint64(n)); };
    auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
    auto tell = [&](const QString& s) {
        if (progress)
            progress(QStringLiteral("%1 (at %2 s)").arg(s).arg(timer.elapsed() / 1000.0, 0, 'f', 1));
    };
#define SEED_TRY(expr)                \
    do {                              \
        if (auto _s = (expr); !_s)    \
            return _s.error();        \
    } while (0)

    // The negative value is SQLite's way of giving the size in KiB, here about 400 MB. The result
    // is not checked, as a refusal would cost speed and not rows.
    if (!db.dialect().isPostgres()) {
        // A generous page cache keeps the indexes in memory while a million rows go in.
        db.execRaw(QStringLiteral("PRAGMA cache_size = -400000"));
    }
    const int nCat = std::min<int>(scale.categories, int(std::size(kCategories)));
    // A fixed start, so that the dates of units, sales orders and their documents do not depend on
    // the day of the run.
    const QDateTime base(QDate(2025, 1, 6), QTime(8, 0));

    // ---- reference rows and settings
    tell(QStringLiteral("reference lists and settings"));
    {
        Transaction tx(db);
        SEED_TRY(tx.ok() ? okStatus() : Status(tx.error()));
        BulkInsert cats(db, "categories", {"category"});
        BulkInsert subs(db, "sub_cat", {"Category", "Sub_Category"});
        BulkInsert attrs(db, "stock_attributes", {"category", "attribute"});
        for (int c = 0; c < nCat; ++c) {
            const QString cat = QString::fromLatin1(kCategories[c]);
            SEED_TRY(cats.add({cat}));
            // REFURBISHED has to be among these: the units, stock lines and purchase order lines
            // are written with it as their sub-category.
            for (const char* s : {"REFURBISHED", "NEW", "SPARES"})
                SEED_TRY(subs.add({cat, QString::fromLatin1(s)}));
            for (const char* a : {"MODEL", "SPEED", "SIZE"})
                SEED_TRY(attrs.add({cat, QString::fromLatin1(a)}));
        }
        SEED_TRY(cats.finish());
        SEED_TRY(subs.finish());
        SEED_TRY(attrs.finish());
        BulkInsert grades(db, "grade", {"grade"});
        for (const char* g : kGrades)
            SEED_TRY(grades.add({QString::fromLatin1(g)}));
        SEED_TRY(grades.finish());
        BulkInsert conds(db, "condition", {"condition"});
        for (const char* c : kConditions)
            SEED_TRY(conds.add({QString::fromLatin1(c)}));
        SEED_TRY(conds.finish());
        BulkInsert settings(db, "settings", {"Type", "Name", "Value"});
        // The 17.5 of T1 is also built into the integer sums and the SQL of documents. Changing it
        // here alone would leave invoices whose rate does not match their tax.
        const QList<QVariantList> rows = {
            {"Tax_Code", "T0", "0"},        {"Tax_Code", "T1", "17.5"},     {"Tax_Code", "T5", "5"},
            {"Payment", "Cash", {}},        {"Payment", "Cheque", {}},      {"Payment", "Card", {}},
            {"Payment", "Account", {}},     {"Card", "VISA", {}},           {"Card", "MASTERCARD", {}},
            {"Currency", "GBP", {}},        {"Currency", "EUR", {}},        {"Credit_Term", "30 DAYS", {}},
            {"Credit_Term", "PROFORMA", {}}, {"Default_Tax_Code", "Default Tax Code", "T1"},
            {"Default_Payment", "Default Payment", "Cash"}, {"SURCHARGE", "SURCHARGE", "2.5"},
            {"EPOS", {}, "FALSE"},          {"Intermec", {}, "FALSE"}};
        for (const auto& r : rows)
            SEED_TRY(settings.add(r));
        SEED_TRY(settings.finish());
        BulkInsert company(db, "company_details", {"Name", "Street_1", "Town", "Post_Code", "Tel"});
        SEED_TRY(company.add({"BRACKWELL TRADING LTD", "1 MILL LANE", "LEEDS", "LS1 1AA", "0113 000 0000"}));
        SEED_TRY(tx.commit());
    }

    // ---- contacts
    tell(QStringLiteral("contacts"));
    // The second list takes prospects as well as customers, so orders fall on both; the hash of
    // names is what tells them apart later.
    QStringList suppliers, customers;
    QHash<QString, QString> customerNames;  // of the customers proper (not prospects)
    {
        Transaction tx(db);
        SEED_TRY(tx.ok() ? okStatus() : Status(tx.error()));
        BulkInsert ins(db, "contacts",
                       {"IDREF", "Account_No", "Account_Name", "Status", "Street", "Town", "Post_Code", "Phone_No",
                        "Contact_Name", "Email", "Last_Payment", "Balance", "Credit_Limit", "Tax_Code"});
        for (int i = 0; i < scale.contacts; ++i) {
            // Seven kinds in ten are customers, two suppliers and one a prospect.
            const int kind = pick(10);
            const QString status = kind < 7 ? QStringLiteral("Customer") : (kind < 9 ? QStringLiteral("Supplier")
                                                                                     : QStringLiteral("Prospect"));
            const QString word = QString::fromLatin1(kManufacturers[pick(int(std::size(kManufacturers)))]).left(4).remove(' ').remove('\'');
            // Contact 42 with the word DELL becomes DEL00042. The running number makes the account
            // unique, however often a prefix comes up.
            const QString acc = QStringLiteral("%1%2").arg(word.left(3)).arg(i, 5, 10, QLatin1Char('0'));
            (status == QLatin1String("Supplier") ? suppliers : customers) << acc;
            const QString name = QStringLiteral("%1 TRADING %2").arg(word).arg(i);
            if (status == QLatin1String("Customer"))
                customerNames.insert(acc, name);
            SEED_TRY(ins.add({acc + status.toUpper(), acc, name, status,
                              QStringLiteral("%1 HIGH STREET").arg(1 + pick(200)),
                              QString::fromLatin1(kTowns[pick(int(std::size(kTowns)))]),
                              QStringLiteral("LS%1 %2AB").arg(1 + pick(30)).arg(pick(9)),
                              QStringLiteral("0113 %1").arg(100000 + pick(899999)), QStringLiteral("ACCOUNTS"),
                              QStringLiteral("accounts%1@example.com").arg(i),
                              QDateTime(QDate(1900, 1, 1), QTime(0, 0)), Money::fromUnits(qint64(pick(2000000)) * 100)->toSql(),
                              QStringLiteral("5000"), QStringLiteral("T1")}));
        }
        SEED_TRY(ins.finish());
        SEED_TRY(tx.commit());
        made.contacts = scale.contacts;
        // At a small scale one of the kinds may not be drawn. Later stages pick from both lists
        // and take remainders by their size, so neither may stay empty.
        if (suppliers.isEmpty())
            suppliers << QStringLiteral("SUPP01");
        if (customers.isEmpty())
            customers << QStringLiteral("CUST01");
    }

    // ---- purchase orders
    tell(QStringLiteral("purchase orders"));
    QVector<bool> poComplete;
    // Unless a number is asked for, there is one order to 20 stock lines and at least 10: 5000
    // lines give 250. The result is above zero, as the remainders taken by it need.
    const int nPO = scale.purchaseOrders > 0 ? scale.purchaseOrders : std::max(10, scale.stockLines / 20);
    {
        Transaction tx(db);
        SEED_TRY(tx.ok() ? okStatus() : Status(tx.error()));
        BulkInsert ins(db, "purchase_order",
                       {"PO_No", "PO_Date", "Delivery_Date", "Supplier_No", "Status", "Checked", "Ordered_By", "Currency"});
        poComplete.resize(nPO + 1);
        // Orders are raised up to the day the database is made, over its last 600 days; what is
        // still pending is mostly what was ordered in the last five weeks (the goods take one to
        // four weeks to come, so about half of those are past their delivery day), with one old
        // order in a hundred never received. The pending list's overdue marking depends on today,
        // hence the dates from the day of seeding rather than from the fixed start of the history.
        const QDate today = QDate::currentDate();
        for (int i = 1; i <= nPO; ++i) {
            const QString& supplier = suppliers[pick(int(suppliers.size()))];
            // Drawn before the order's age is looked at, for old and recent ones alike. The number
            // of draws thus does not depend on today's date, and the rows of later stages stay the
            // same whatever day the database is made.
            const bool drawn = chance(0.9);
            // Spreads the orders evenly, the last one falling on today: of 250 orders, number 125
            // is 300 days old. The multiplication is done in 64 bits and before the division, so
            // nothing is lost to early rounding.
            const QDate ordered = today.addDays(-qint64(nPO - i) * 600 / nPO);
            const bool recent = ordered.daysTo(today) < 35;
            // A recent order is complete in one case in ten. An older one is pending only when the
            // draw fails and its number ends in 0, a tenth of a tenth.
            poComplete[i] = recent ? !drawn : (drawn || i % 10 != 0);
            // Seven to 28 days, scattered by the order's number without a draw: order 1 takes 28
            // days, order 2 takes 27.
            const QDate delivery = ordered.addDays(7 + (i * 7919) % 22);
            SEED_TRY(ins.add({i, QDateTime(ordered, QTime(9, 0)), QDateTime(delivery, QTime(0, 0)), supplier,
                              poComplete[i] ? "Complete" : "Pending", poComplete[i] ? "TRUE" : "FALSE", "ADMIN", "GBP"}));
        }
        SEED_TRY(ins.finish());
        SEED_TRY(tx.commit());
        made.purchaseOrders = nPO;
    }

    // ---- stock lines (counters filled once the units are known)
    tell(QStringLiteral("stock lines"));
    // Must not be resized once filled: big is a reference into it, and the largest line is told
    // from the others by its address.
    QVector<Line> lines(scale.stockLines);
    // Categories are of unequal size, as in a real shop.
    std::vector<double> weights(nCat);
    // The weight falls with the position: 1 for the first category, about 0.87 for the second,
    // 0.77 for the third and 0.4 for the eleventh.
    for (int c = 0; c < nCat; ++c)
        weights[c] = 1.0 / (1.0 + c * 0.15);
    std::discrete_distribution<int> catDist(weights.begin(), weights.end());
    for (int i = 0; i < scale.stockLines; ++i) {
        Line& l = lines[i];
        l.code = i + 1;
        l.category = catDist(rng);
        l.manufacturer = pick(int(std::size(kManufacturers)));
        l.model = QStringLiteral("%1%2").arg(QChar('A' + pick(26))).arg(100 + pick(9900));
        QStringList words;
        for (int w = 0; w < 3; ++w)
            words << QString::fromLatin1(kSpecWords[pick(int(std::size(kSpecWords)))]);
        l.spec = words.join(QStringLiteral(", "));
        l.stockCode = QStringLiteral("%1-%2-%3")
                          .arg(QString::fromLatin1(kCategories[l.category]).left(3),
                               QString::fromLatin1(kManufacturers[l.manufacturer]).left(3).remove('\''))
                          .arg(l.code, 6, 10, QLatin1Char('0'));
        l.cost = *Money::fromUnits(qint64(5 + pick(1500)) * 10000 + pick(100) * 100);
        // A quarter on top of the cost, which is why documents can take a fifth of any price as
        // its margin.
        l.price = *(l.cost + Money::fromUnits(l.cost.units() / 4));
        l.multi = chance(0.05);
        // Tested after multi so that a line cannot be both; for a multi-item line the second draw
        // is not made at all.
        l.direct = !l.multi && chance(0.01);
        l.deleted = chance(0.02);
    }
    // The largest line: an ordinary single-unit line of the first category.
    Line& big = lines[std::min(scale.stockLines - 1, 7)];
    // Cleared because the counters of the other two kinds are made up when their rows are written,
    // which would overwrite those counted from this line's units.
    big.multi = big.direct = big.deleted = false;
    big.category = 0;

    // ---- units
    tell(QStringLiteral("units"));
    // Used for stock_items and released_items alike. The row built in addUnit lists its values in
    // this order, so a column added here needs its value at the same place there.
    const QStringList unitCols{"id", "Category", "Manufacturer", "Model_Name", "Barcode_No", "Serial_No",
                               "Specification", "Status", "Location", "Engineer", "Cosmetic_Damage", "Fault_Report",
                               "PO_No", "Supplier_No", "Sales_Price", "Grade", "Condition", "Item_Picker", "Allocated",
                               "Batch_Code", "Stock_Code", "Unit_Price", "Despatch_No", "Sales_Order_No", "Invoice_No",
                               "Entry_Date", "Quantity", "Multi_Item", "Sub_Category", "Part_Number", "Direct"};
    // Sales orders, three units each: the units sold make up the older orders; the units still
    // allocated the newest ones, numbered after every sold order once those are counted (their
    // rows carry the newest order's number below zero meanwhile). One allocated unit in twenty
    // belongs to the latest sold order: an order despatched in part.
    enum : quint8 { HoldsSold = 1, HoldsAllocated = 2 };
    qint64 soldUnits = 0, heldUnits = 0, heldInPart = 0;
    QVector<quint8> soldHolds(1);
    QVector<qint64> soldValue(1), heldValue(1);
    // Puts one unit on an order and returns the number for its row: positive for a sold order,
    // negative for one numbered later. The seventh sold unit opens order 3; the first three held
    // units return -1, the fourth -2. The twentieth held unit, the fortieth and so on join the
    // latest sold order, provided one exists. It also adds the price to the order's value, so call
    // it once for each unit.
    auto onOrder = [&](quint8 what, const Money& price) -> qint64 {
        if (what == HoldsSold || (heldInPart++ % 20 == 19 && soldUnits > 0)) {
            const qint64 order = what == HoldsSold ? 1 + (soldUnits++ / 3) : soldValue.size() - 1;
            if (order >= soldValue.size()) {
                soldHolds.resize(order + 1);
                soldValue.resize(order + 1);
            }
            // Added to what is there, so that a sold order receiving an allocated unit ends with
            // both bits and documents gives it a second, pending despatch.
            soldHolds[order] |= what;
            soldValue[order] += price.units();
            return order;
        }
        const qint64 newest = 1 + (heldUnits++ / 3);
        if (newest >= heldValue.size())
            heldValue.resize(newest + 1);
        heldValue[newest] += price.units();
        return -newest;
    };
    QVector<quint8> orderHolds(1);
    QVector<qint64> orderValue(1);
    // Units of the largest line that are available, by id and barcode: some go on orders
    // awaiting despatch once every unit is written.
    QVector<QPair<qint64, QString>> bigAvailable;
    {
        Transaction tx(db);
        SEED_TRY(tx.ok() ? okStatus() : Status(tx.error()));
        BulkInsert stockIns(db, "stock_items", unitCols);
        BulkInsert releasedIns(db, "released_items", unitCols);
        // One count for both tables, so a unit's id, and the barcode and serial number made from
        // it, does not depend on whether it was released.
        qint64 id = 0;
        // Version 0 counts as one that stores plain scans, the same as 24 and later.
        const bool marksScans = scale.schemaVersion > 0 && scale.schemaVersion < 24;
        QString lastPlainScan;
        // Makes one unit: draws its state, counts it in its line and in the totals, puts it on an
        // order where needed and writes it to the table it belongs in. Counters and row change
        // together here, which is what keeps the stock line's figures equal to its units.
        auto addUnit = [&](Line& l, bool forceInStock) -> Status {
            ++id;
            const bool inStock = forceInStock || chance(0.55);
            const bool scanned = chance(0.4);
            // Scanned codes are 13 digits; automatic ones are the line's code and the unit's number in hex.
            QString barcode = scanned
                ? QStringLiteral("50%1").arg((id * 7919 + 1234567) % 100000000000LL, 11, 10, QLatin1Char('0'))
                : QStringLiteral("%1-%2").arg(l.code).arg(hexUpper(id));
            // Books of a version that stored a scan as it came: one scan in ten carries a mark that
            // shows as nothing, after it or in front, and one of those in twenty is a scan of the
            // unit before it, whose plain barcode it then reads as.
            if (marksScans && scanned) {
                if (chance(0.1)) {
                    // A twin drops its own code and takes the last scan stored without a mark,
                    // from whichever line that was. The remembered scan is then cleared, so it is
                    // read a second time at most once.
                    const bool twin = !lastPlainScan.isEmpty() && chance(0.05);
                    const QString plain = twin ? lastPlainScan : barcode;
                    barcode = chance(0.5) ? plain + QChar(0x200B) : QChar(0xFEFF) + plain;
                    if (twin)
                        lastPlainScan.clear();
                } else {
                    lastPlainScan = barcode;
                }
            }
            // The modulus is 36 to the sixth power, so the middle part fits six base-36 digits and
            // is padded to that width.
            const QString serial = QString::fromLatin1(kManufacturers[l.manufacturer]).left(2).remove('\'')
                + QString::number((id * 2654435761LL) % 2176782336LL, 36).toUpper().rightJustified(6, QLatin1Char('0'))
                + QString::number(id % 97);
            QString status = QStringLiteral("In Stock");
            QString location = QString::fromLatin1(kLocations[pick(int(std::size(kLocations)))]);
            QString condition = QString::fromLatin1(kConditions[pick(3)]);
            QString allocatedFlag = QStringLiteral("FALSE");
            QVariant order, invoice, picker;
            if (inStock) {
                // The shares follow one another, each taken from what the one before left. Of
                // 10000 units not forced into stock, about 200 are internal, 784 allocated and 451
                // faulty. Units of the largest line are not allocated here but after the last unit
                // is written.
                if (chance(0.02)) {
                    location = QStringLiteral("INTERNAL");
                    ++made.internal;
                } else if (!forceInStock && chance(0.08)) {
                    allocatedFlag = QStringLiteral("TRUE");
                    order = onOrder(HoldsAllocated, l.price);
                    ++made.allocated;
                } else if (chance(0.05)) {
                    condition = QStringLiteral("FAULTY");
                    ++made.faulty;
                }
                // Internal units have a row and count in the total, but not in the line's
                // available, allocated or faulty figures.
                if (location != QLatin1String("INTERNAL")) {
                    if (allocatedFlag == QLatin1String("TRUE"))
                        ++l.allocated;
                    else if (condition == QLatin1String("FAULTY"))
                        ++l.faulty;
                    else
                        ++l.available;
                }
                ++made.unitsInStock;
                // A first choice, a free unit of an ordinary line; the one describe finds at the
                // end replaces it if there is one.
                if (made.sampleBarcode.isEmpty() && allocatedFlag == QLatin1String("FALSE") && location != QLatin1String("INTERNAL")
                    && &l != &big)
                    made.sampleBarcode = barcode;
                if (&l == &big && location != QLatin1String("INTERNAL") && condition != QLatin1String("FAULTY"))
                    bigAvailable.append({id, barcode});
            } else {
                // Of the units gone, 88 in 100 were sold and have an order and invoice; the rest
                // left without either, so those columns stay NULL.
                if (chance(0.88)) {
                    status = QStringLiteral("Sold");
                    order = onOrder(HoldsSold, l.price);
                    invoice = order;
                    picker = QStringLiteral("DESPATCH");
                    ++made.sold;
                } else {
                    status = QStringLiteral("Released");
                    picker = QStringLiteral("ADMIN");
                }
                ++made.released;
            }
            ++l.units;
            // The invoice number fills the despatch column too, as sold orders use one number for
            // both. An allocated unit still in stock has just its order. Entry dates spread over
            // some 578 days from the start.
            const QVariantList row{id, QString::fromLatin1(kCategories[l.category]),
                                   QString::fromLatin1(kManufacturers[l.manufacturer]), l.model, barcode, serial, l.spec,
                                   status, location, QStringLiteral("ENGINEER"), QStringLiteral("FALSE"),
                                   QStringLiteral("none"), 1 + (l.code % nPO), suppliers[int(l.code % suppliers.size())],
                                   l.price.toSql(), QString::fromLatin1(kGrades[pick(4)]), condition, picker,
                                   allocatedFlag, l.code, chance(0.8) ? QVariant(l.stockCode) : QVariant(),
                                   l.cost.toSql(), invoice, order, invoice, base.addSecs(id * 37 % 50000000),
                                   1, QStringLiteral("FALSE"), QStringLiteral("REFURBISHED"),
                                   QStringLiteral("PN-%1").arg(l.code), QStringLiteral("FALSE")};
            return inStock ? stockIns.add(row) : releasedIns.add(row);
        };
        // The largest line goes first, so its units have the lowest ids, and it cannot take more
        // than the scale's total.
        for (int k = 0; k < std::min(scale.bigLineUnits, scale.units); ++k)
            SEED_TRY(addUnit(big, true));
        // Multi-item and direct lines hold no single units, and the largest line has its share
        // already. Deleted lines stay in.
        QVector<int> candidates;
        for (int i = 0; i < lines.size(); ++i)
            if (!lines[i].multi && !lines[i].direct && &lines[i] != &big)
                candidates << i;
        const qint64 rest = std::max<qint64>(0, scale.units - scale.bigLineUnits);
        for (qint64 k = 0; k < rest && !candidates.isEmpty(); ++k) {
            // Most lines hold a handful of units; the order of lines is random.
            Line& l = lines[candidates[pick(int(candidates.size()))]];
            SEED_TRY(addUnit(l, false));
        }
        // The updates below change rows of these inserts, so both are finished first.
        SEED_TRY(stockIns.finish());
        SEED_TRY(releasedIns.finish());
        // One in fifty of the largest line's units is on an order awaiting despatch.
        for (int k = 0; k < bigAvailable.size(); k += 50) {
            // With 120 available units, those at positions 0, 50 and 100 are taken. The row was
            // written as free, so row, line counters and total are all moved across here.
            const qint64 order = onOrder(HoldsAllocated, big.price);
            SEED_TRY(db.selectRaw(QStringLiteral("UPDATE stock_items SET Allocated = 'TRUE', Sales_Order_No = ? "
                                                 "WHERE id = ?"),
                                  {order, bigAvailable[k].first}));
            --big.available;
            ++big.allocated;
            ++made.allocated;
        }
        const qint64 soldOrders = soldValue.size() - 1;
        // Turns the provisional numbers into real ones: with 1000 sold orders, -1 becomes 1001 and
        // -2 becomes 1002. It has to wait for the last call of onOrder, and allocated units on a
        // sold order, being positive, are left alone.
        SEED_TRY(db.selectRaw(QStringLiteral("UPDATE stock_items SET Sales_Order_No = ? - Sales_Order_No "
                                             "WHERE Sales_Order_No < 0"),
                              {soldOrders}));
        // The held orders are appended in the order of their provisional numbers, so number k
        // lands at the index the update above gave its units.
        orderHolds = soldHolds;
        orderValue = soldValue;
        for (qint64 k = 1; k < heldValue.size(); ++k) {
            orderHolds << HoldsAllocated;
            orderValue << heldValue[k];
        }
        SEED_TRY(tx.commit());
    }

    // ---- stock lines with their counters
    tell(QStringLiteral("stock lines"));
    {
        Transaction tx(db);
        SEED_TRY(tx.ok() ? okStatus() : Status(tx.error()));
        BulkInsert ins(db, "stock_batch",
                       {"id", "Batch_Code", "Category", "Sub_Category", "Manufacturer", "Model_Name",
                        "Model_Specification", "Part_Number", "Stock_Code", "Quantity_available", "Allocated", "Faulty",
                        "Cost_Price", "Sales_Price", "Multi_Item", "Location", "Status", "Reorder", "Reorder_Level",
                        "PO_No", "Supplier", "Direct", "Condition", "Bundle_No"});
        for (Line& l : lines) {
            // These lines have no units to count, so their figures are set here: up to 499
            // available and 19 allocated, or a constant for direct lines.
            if (l.multi) {
                l.available = pick(500);
                l.allocated = pick(20);
                ++made.multiItemLines;
            } else if (l.direct) {
                l.available = 999999;
                ++made.directLines;
            }
            // Kept in a variable because two columns depend on it: the level is 2 to 6 when the
            // flag is set and 0 otherwise.
            const bool reorder = chance(0.1);
            SEED_TRY(ins.add({l.code, l.code, QString::fromLatin1(kCategories[l.category]), QStringLiteral("REFURBISHED"),
                              QString::fromLatin1(kManufacturers[l.manufacturer]), l.model, l.spec,
                              QStringLiteral("PN-%1").arg(l.code), l.stockCode, l.available, l.allocated, l.faulty,
                              l.cost.toSql(), l.price.toSql(), l.multi ? "TRUE" : "FALSE",
                              l.direct ? QStringLiteral("DIRECT")
                                       : QString::fromLatin1(kLocations[pick(int(std::size(kLocations)))]),
                              l.deleted ? "Deleted" : "Complete", reorder ? "TRUE" : "FALSE", reorder ? 2 + pick(5) : 0,
                              1 + (l.code % nPO), suppliers[int(l.code % suppliers.size())], l.direct ? "TRUE" : "FALSE",
                              l.multi ? QVariant(QStringLiteral("NEW")) : QVariant(), 0}));
        }
        SEED_TRY(ins.finish());
        SEED_TRY(tx.commit());
        made.stockLines = lines.size();
        made.bigLineCode = big.code;
        made.bigLineCategory = QString::fromLatin1(kCategories[big.category]);
    }

    // ---- sales orders and the documents behind them
    SEED_TRY(documents(db, made, base, customers, customerNames, orderHolds, orderValue, lines, poComplete, scale.seed,
                       scale.schemaVersion, tell));

    // ---- keys continue after the rows made here
    if (db.dialect().isPostgres()) {
        // A database left at an earlier schema lacks the tables of the later steps.
        auto there = db.selectRaw(QStringLiteral("SELECT table_name FROM information_schema.tables "
                                                 "WHERE table_schema = current_schema()"));
        if (!there)
            return there.error();
        // Compared in lower case, since PostgreSQL folds unquoted names to it while the schema's
        // own list may use capitals.
        QSet<QString> present;
        for (const auto& row : there->rows)
            present.insert(row.value(0).toString().toLower());
        QVector<schema::Table> tables;
        for (const schema::Table& t : schema::tables())
            if (present.contains(QString::fromLatin1(t.name).toLower()))
                tables.append(t);
        // The rows above came with their numbers, which does not move a sequence. With false as
        // the last argument the value set is the next one given: after a highest id of 120 that is
        // 121, and 1 for an empty table. The column is put in lower case because
        // pg_get_serial_sequence takes it literally.
        for (const schema::Table& t : tables)
            for (const schema::Column& c : t.columns)
                if (c.kind == schema::Kind::AutoNumber)
                    SEED_TRY(db.execRaw(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), "
                                                       "COALESCE((SELECT max(%2) FROM %1), 0) + 1, false)")
                                            .arg(QLatin1String(t.name), QString::fromLatin1(c.name).toLower())));
        QStringList names;
        for (const schema::Table& t : tables)
            names << QLatin1String(t.name);
        // PostgreSQL refuses VACUUM inside a transaction, so this stands after the last stage has
        // committed.
        SEED_TRY(db.execRaw(QStringLiteral("VACUUM ANALYZE ") + names.join(QStringLiteral(", "))));
    } else {
        SEED_TRY(db.execRaw(QStringLiteral("ANALYZE")));
    }

    auto d = describe(db);
    if (!d)
        return d.error();
    // Only the samples are taken over. The counts stay as generate made them, because describe
    // does not work out the allocated, faulty, internal and sold figures.
    made.sampleCategory = d->sampleCategory;
    made.sampleLineCode = d->sampleLineCode;
    made.sampleManufacturer = d->sampleManufacturer;
    if (!d->sampleBarcode.isEmpty())
        made.sampleBarcode = d->sampleBarcode;
    made.despatchBarcode = d->despatchBarcode;
    made.seconds = timer.elapsed() / 1000.0;
    return made;
#undef SEED_TRY
}

// Works from the tables alone, so it also serves a database filled in an earlier run. The queries
// for samples break ties by a key, so the same rows give the same answers. Allocated, faulty,
// internal, bundles, sold and seconds are left at their defaults.
Result<Made> describe(Database& db)
{
    Made m;
    // The first column of the first row. No row gives a null value and not an error, so callers
    // can tell nothing found from a failed query.
    auto one = [&](const char* sql, const QVariantList& params = {}) -> Result<QVariant> {
        auto r = db.selectRaw(QString::fromLatin1(sql), params);
        if (!r)
            return r.error();
        return r->isEmpty() ? QVariant() : r->rows[0][0];
    };
    // A failed count gives -1, apart from the 0 of an empty table, and does not stop the rest.
    auto n = [&](const char* sql) -> qint64 {
        auto r = one(sql);
        return r ? r->toLongLong() : -1;
    };
    m.stockLines = n("SELECT count(*) FROM stock_batch");
    m.multiItemLines = n("SELECT count(*) FROM stock_batch WHERE Multi_Item = 'TRUE'");
    m.directLines = n("SELECT count(*) FROM stock_batch WHERE Direct = 'TRUE'");
    m.unitsInStock = n("SELECT count(*) FROM stock_items");
    m.released = n("SELECT count(*) FROM released_items");
    m.contacts = n("SELECT count(*) FROM contacts");
    m.purchaseOrders = n("SELECT count(*) FROM purchase_order");
    m.purchaseOrderLines = n("SELECT count(*) FROM purchase_order_items");
    m.salesOrders = n("SELECT count(*) FROM sales_order");
    m.despatches = n("SELECT count(*) FROM despatch");
    m.invoices = n("SELECT count(*) FROM invoice");
    m.invoiceLines = n("SELECT count(*) FROM invoice_items");
    m.returns = n("SELECT count(*) FROM return_s");
    m.credits = n("SELECT count(*) FROM credits");
    // The largest line, and a category and a line of ordinary size.
    auto big = db.selectRaw(QStringLiteral("SELECT Batch_Code, count(*) AS n FROM stock_items GROUP BY Batch_Code "
                                           "ORDER BY n DESC, Batch_Code LIMIT 1"));
    if (!big)
        return big.error();
    if (!big->isEmpty())
        m.bigLineCode = big->rows[0][0].toLongLong();
    // A failed query and a missing row both end as an empty category.
    auto bigCat = one("SELECT Category FROM stock_batch WHERE Batch_Code = ?", {m.bigLineCode});
    m.bigLineCategory = bigCat ? bigCat->toString() : QString();
    auto cats = db.selectRaw(QStringLiteral("SELECT Category, count(*) AS n FROM stock_batch GROUP BY Category ORDER BY n, Category"));
    if (!cats)
        return cats.error();
    // The middle of the list sorted by number of lines: of 35 categories, the one at index 17,
    // neither the fullest nor the emptiest.
    if (!cats->isEmpty())
        m.sampleCategory = cats->rows[cats->size() / 2][0].toString();
    // The first line with single units and more than one available. The largest line is shut out,
    // so that the two samples differ in size. If none fits, the line code and manufacturer keep
    // their defaults.
    auto line = db.selectRaw(QStringLiteral("SELECT Batch_Code, Manufacturer FROM stock_batch WHERE Category = ? AND "
                                            "Multi_Item = 'FALSE' AND Quantity_available > 1 AND Batch_Code <> ? "
                                            "ORDER BY Batch_Code LIMIT 1"),
                             {m.sampleCategory, m.bigLineCode});
    if (!line)
        return line.error();
    if (!line->isEmpty()) {
        m.sampleLineCode = line->rows[0][0].toLongLong();
        m.sampleManufacturer = line->rows[0][1].toString();
    }
    auto unit = one("SELECT Barcode_No FROM stock_items WHERE Batch_Code = ? AND Allocated = 'FALSE' ORDER BY id LIMIT 1",
                    {m.sampleLineCode});
    m.sampleBarcode = unit ? unit->toString() : QString();
    // A unit of the largest line that is allocated to an order and still in stock; generate puts
    // one in fifty there. Without one the barcode is empty.
    auto waiting = one("SELECT Barcode_No FROM stock_items WHERE Batch_Code = ? AND Allocated = 'TRUE' AND "
                       "Sales_Order_No IS NOT NULL ORDER BY id LIMIT 1",
                       {m.bigLineCode});
    m.despatchBarcode = waiting ? waiting->toString() : QString();
    return m;
}

}  // namespace seed
