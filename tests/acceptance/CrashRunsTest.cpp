// A workstation killed in the middle of a write. The test runs this program again as a child
// that does one write of the roads on the test database and stops inside its transaction, at a
// fault point only the child's own connection has (a temporary trigger on SQLite, a trigger that
// waits only for a session that asks for it on PostgreSQL); the test kills it there with SIGKILL,
// opens the database afresh and finds the write wholly absent, then does it again and finds it
// whole, the integrity check passing both times.
#include "Integrity.h"
#include "fulfilment/DespatchFixture.h"
#include "fulfilment/InvoiceRows.h"
#include "fulfilment/rules/DespatchCompletion.h"
#include "fulfilment/rules/InvoiceActions.h"
#include "goodsin/rules/BookIn.h"
#include "returns/ReturnRows.h"
#include "returns/rules/ReturnCredit.h"
#include "sage/rules/TransactionExport.h"
#include "sales/rules/SalesOrders.h"
#include "stock/rules/StockCounters.h"
#include "stock/rules/StockLine.h"
#include "support/Rows.h"
#include "support/ServerWait.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <sys/prctl.h>

namespace {

// Fixed, so the staging, the child process and the second run all build their records with the
// same moment. The child makes its own copy from the same constants.
const QDateTime kNow(QDate(2026, 3, 2), QTime(14, 5, 9));
// Printed by the child and searched for by the test. It is an array and not a pointer because the
// test takes sizeof of it: 17 characters and the closing NUL make 18.
const char kReady[] = "crash point armed";

// The session the writes that need one run under, in the child and again in the test. ANNA is also
// the Sales_Person and the Despatcher on the rows staged for the order and despatch writes.
Session admin()
{
    Session s;
    s.currentUser = QStringLiteral("ANNA");
    s.userInitials = QStringLiteral("AN");
    s.adminUser = true;
    return s;
}

// Reads the database back and gathers every mismatch in `faults` instead of stopping at the first,
// so one failing run shows how much of a write was left behind or is absent. It uses no gtest
// macros; the caller compares `faults` with an empty list.
struct Probe {
    Database& db;
    QStringList faults;

    qint64 number(const QString& sql, const QVariantList& params = {})
    {
        // A failed query or an empty result is noted in `faults` with its SQL, and -1 is returned,
        // which matches none of the counts wanted here, so the expect() around it adds its own
        // fault too.
        auto r = db.selectRaw(sql, params);
        if (!r || r->isEmpty()) {
            faults << sql + QStringLiteral(": ") + (r ? QStringLiteral("no row") : r.error().description);
            return -1;
        }
        return r->rows[0][0].toLongLong();
    }
    QString text(const QString& sql, const QVariantList& params = {})
    {
        // Unlike number(), a failed query is not noted here: it comes back as "<no row>", which
        // then fails the comparison. A NULL column gives an empty string, so the two cases stay
        // apart.
        auto r = db.selectRaw(sql, params);
        return r && !r->isEmpty() ? r->rows[0][0].toString().trimmed() : QStringLiteral("<no row>");
    }
    QString money(const QString& sql, const QVariantList& params = {})
    {
        // Goes through Money so that amounts compare as two-decimal text, however the engine hands
        // the column back.
        auto r = db.selectRaw(sql, params);
        return r && !r->isEmpty() ? Money::fromVariant(r->rows[0][0]).toString2() : QStringLiteral("<no row>");
    }
    // Two type parameters because the value found and the value wanted often differ in type, such
    // as a qint64 count against a plain int.
    template <class A, class B>
    void expect(const char* what, const A& found, const B& wanted)
    {
        if (!(found == wanted))
            faults << QStringLiteral("%1: %2, not %3").arg(QLatin1String(what), QVariant::fromValue(found).toString(),
                                                           QVariant::fromValue(wanted).toString());
    }
    // The line's stock counters as one string. One free unit and two allocated ones read "1/2/0".
    QString counters(qint64 line) { return acceptance::countersOf(db, line); }
};

// The records a write works on.
struct Staged {
    // These three values are all that passes from the test to the child, as environment variables,
    // so a write's `run` must be able to work from them alone. Those a write does not use stay 0
    // or empty.
    qint64 record = 0;  // the order, despatch, invoice or return written
    qint64 line = 0;
    QString key;        // the customer's account, or the model booked
};

// One case of the test. `stage` runs once, in the test process; `run` is called in the child,
// where it is killed, and again in the test on the reopened database. `before` must hold after the
// kill and `after` once the second run has ended, so neither may depend on anything kept in memory
// by `stage` beyond the Staged it returns.
struct Write {
    // Also the suffix of the gtest name and the key by which the child finds its write, so it must
    // be unique among kWrites and made of letters, digits and underscores.
    const char* name;
    // Where the child stops: after a row of this table is written (INSERT or UPDATE).
    const char* table;
    // Pasted with `table` into the CREATE TRIGGER text, so both must be plain SQL words. The pair
    // has to be something the write really does, or the child runs to its end and the test fails.
    const char* event;
    std::function<Staged(Database&, Rows&)> stage;
    // The write itself, as the window calls it; `folder` takes any file it writes.
    std::function<Status(Database&, const Staged&, const QString& folder)> run;
    // The database as it was before the write, and as the write leaves it.
    std::function<void(Probe&, const Staged&)> before;
    std::function<void(Probe&, const Staged&)> after;
};

// Drops the value of a result and keeps its success or error, so that writes with different result
// types fit the one signature of Write::run.
template <class T>
Status statusOf(const Result<T>& r)
{
    return r ? okStatus() : Status(r.error());
}

// ---------------------------------------------------------------- the writes

goodsin::BookInEntry entryOf(const QString& model)
{
    goodsin::BookInEntry e;
    e.category = QStringLiteral("LAPTOP");
    e.manufacturer = QStringLiteral("DELL");
    e.model = model;
    e.specification = QStringLiteral("I5, 8GB");
    e.cost = QStringLiteral("100");
    e.sell = QStringLiteral("150");
    e.poNo = QStringLiteral("7");
    e.serialNo = QStringLiteral("SN-1");
    e.location = QStringLiteral("SHELF");
    e.grade = QStringLiteral("A");
    e.condition = QStringLiteral("GOOD");
    return e;
}

// The first unit of a new model: its line made, the unit, its barcode recorded, the recount.
const Write kBookIn{
    "BookingTheFirstUnitOfAModel", "stock_items", "INSERT",
    [](Database&, Rows&) { return Staged{0, 0, QStringLiteral("CRASHBOOK")}; },
    [](Database& db, const Staged& s, const QString&) {
        // A booking can come back without a database error and still not be booked. That outcome
        // is turned into an error, or the second run would count a refusal as success.
        auto r = goodsin::bookInUnit(db, admin(), Right::BookingIn, entryOf(s.key), 0, kNow, stock::recountLine);
        if (r && r->outcome != goodsin::BookInOutcome::Booked)
            return Status(DbError::make(0, QStringLiteral("not booked: %1").arg(int(r->outcome))));
        return statusOf(r);
    },
    [](Probe& p, const Staged& s) {
        p.expect("lines", p.number(QStringLiteral("SELECT COUNT(*) FROM stock_batch WHERE Model_Name = ?"), {s.key}), 0);
        p.expect("units", p.number(QStringLiteral("SELECT COUNT(*) FROM stock_items WHERE Model_Name = ?"), {s.key}), 0);
        // Counts the whole table, which works because the staging of this write records no
        // barcode.
        p.expect("barcodes recorded", p.number(QStringLiteral("SELECT COUNT(*) FROM barcode")), 0);
    },
    [](Probe& p, const Staged& s) {
        p.expect("lines", p.number(QStringLiteral("SELECT COUNT(*) FROM stock_batch WHERE Model_Name = ?"), {s.key}), 1);
        p.expect("units with a barcode",
                 p.number(QStringLiteral("SELECT COUNT(*) FROM stock_items WHERE Model_Name = ? AND Barcode_No IS NOT NULL"),
                          {s.key}),
                 1);
        p.expect("barcodes recorded", p.number(QStringLiteral("SELECT COUNT(*) FROM barcode")), 1);
        // The line is made by the write itself, so Staged::line is 0 and it has to be looked up by
        // model. MIN returns a row even when there is no line; its NULL then reads as 0.
        const qint64 line = p.number(QStringLiteral("SELECT MIN(Batch_Code) FROM stock_batch WHERE Model_Name = ?"), {s.key});
        p.expect("counters", p.counters(line), QStringLiteral("1/0/0"));
    }};

// A pending order of two allocated units handed over to despatch.
const Write kHandOver{
    "HandingAnOrderOver", "despatch", "INSERT",
    [](Database&, Rows& rows) {
        Staged s;
        s.key = QStringLiteral("C001");
        rows.contact(s.key);
        s.line = rows.stockLine();
        s.record = rows.insert("sales_order", {{"Sales_Person", "ANNA"},
                                               {"Status", "Pending"},
                                               {"Customer_No", s.key},
                                               {"Tax_Code", "T1"},
                                               {"CarrTax_Code", "T1"},
                                               {"Order_Date", kNow}});
        // Two units at 100.00 already allocated to the order; at the 20 % tax given in `run` they
        // make the 240.00 gross that `after` looks for.
        for (int i = 0; i < 2; ++i)
            rows.unit(s.line, {{"Allocated", "TRUE"}, {"Sales_Order_No", s.record}, {"Sales_Price", "100.00"}});
        // A third unit, free and on no order. It gives the first counter its 1, and it must still
        // be off the despatch afterwards, where exactly two units are expected.
        rows.unit(s.line);
        return s;
    },
    [](Database& db, const Staged& s, const QString&) {
        sales::HandOverInput in;
        in.pricing.taxCode = in.pricing.carriageTaxCode = QStringLiteral("T1");
        in.pricing.paymentType = QStringLiteral("CASH");
        in.pricing.surchargePercent = Money();
        in.customerNo = s.key;
        in.paymentType = QStringLiteral("CASH");
        in.currency = QStringLiteral("GBP");
        in.salesPerson = QStringLiteral("ANNA");
        // The rate for the T1 code that both the goods and the carriage of this order use, as a
        // whole percentage.
        const sales::TaxTable taxes{{"T1", *Money::fromInt(20)}};
        return statusOf(sales::handOver(db, admin(), s.record, in, taxes, kNow));
    },
    [](Probe& p, const Staged& s) {
        p.expect("order", p.text(QStringLiteral("SELECT Status FROM sales_order WHERE Sales_Order_No = ?"), {s.record}),
                 QStringLiteral("Pending"));
        p.expect("despatches", p.number(QStringLiteral("SELECT COUNT(*) FROM despatch WHERE Sales_Order_No = ?"), {s.record}), 0);
        p.expect("units on a despatch",
                 p.number(QStringLiteral("SELECT COUNT(*) FROM stock_items WHERE Despatch_No IS NOT NULL")), 0);
        // The counters are the same before and after, since units handed over stay allocated. This
        // check therefore cannot tell the two states apart; the status, the despatch count and the
        // units on the despatch do.
        p.expect("counters", p.counters(s.line), QStringLiteral("1/2/0"));
    },
    [](Probe& p, const Staged& s) {
        p.expect("order", p.text(QStringLiteral("SELECT Status FROM sales_order WHERE Sales_Order_No = ?"), {s.record}),
                 QStringLiteral("In Despatch"));
        p.expect("despatches", p.number(QStringLiteral("SELECT COUNT(*) FROM despatch WHERE Sales_Order_No = ?"), {s.record}), 1);
        p.expect("units on its despatch",
                 p.number(QStringLiteral("SELECT COUNT(*) FROM stock_items u JOIN despatch d ON d.Despatch_No = u.Despatch_No "
                                         "WHERE d.Sales_Order_No = ?"),
                          {s.record}),
                 2);
        // 2 × 100.00 is 200.00 net, and 20 % of that is 40.00, so 240.00.
        p.expect("gross", p.money(QStringLiteral("SELECT Gross FROM sales_order WHERE Sales_Order_No = ?"), {s.record}),
                 QStringLiteral("240.00"));
        p.expect("counters", p.counters(s.line), QStringLiteral("1/2/0"));
    }};

// Two picked units at 100.00 of a 240.00 order (20 % VAT) of a customer at 1000.00.
const Write kComplete{
    "CompletingADespatch", "invoice", "INSERT",
    [](Database& db, Rows& rows) {
        DespatchFixture f(db);
        Staged s;
        s.key = QStringLiteral("C001");
        f.customer(s.key, QStringLiteral("1000.00"));
        s.line = rows.stockLine();
        const qint64 order = f.order(s.key, QStringLiteral("240.00"));
        s.record = f.despatchOf(order, s.key, {{"Despatcher", "ANNA"}});
        // The two units and the order's 240.00 agree: 2 × 100.00 plus 20 %. No free unit is
        // staged, hence "0/2/0" before and "0/0/0" after.
        f.unitOn(s.line, order, s.record, QStringLiteral("U1"), true, {{"Sales_Price", "100.00"}});
        f.unitOn(s.line, order, s.record, QStringLiteral("U2"), true, {{"Sales_Price", "100.00"}});
        return s;
    },
    [](Database& db, const Staged& s, const QString&) {
        despatch::CompletionRequest request;
        request.despatchNo = s.record;
        request.mode = despatch::CompletionMode::AllPicked;
        request.salesPerson = QStringLiteral("SALLY");
        // The completion takes its time from a callback; a fixed one gives both runs the same
        // moment.
        request.clock = [] { return kNow; };
        return statusOf(despatch::completeDespatch(db, admin(), request));
    },
    [](Probe& p, const Staged& s) {
        p.expect("despatch", p.text(QStringLiteral("SELECT Status FROM despatch WHERE Despatch_No = ?"), {s.record}),
                 QStringLiteral("Pending"));
        p.expect("invoices", p.number(QStringLiteral("SELECT COUNT(*) FROM invoice")), 0);
        // Completing moves units from stock_items to released_items, so the two counts are checked
        // together: 2 and 0 before, 0 and 2 after. A half-done move would show as a unit in both
        // tables or in neither.
        p.expect("units in stock", p.number(QStringLiteral("SELECT COUNT(*) FROM stock_items")), 2);
        p.expect("units released", p.number(QStringLiteral("SELECT COUNT(*) FROM released_items")), 0);
        p.expect("balance", p.money(QStringLiteral("SELECT Balance FROM contacts WHERE Account_No = ?"), {s.key}),
                 QStringLiteral("1000.00"));
        p.expect("counters", p.counters(s.line), QStringLiteral("0/2/0"));
    },
    [](Probe& p, const Staged& s) {
        p.expect("despatch", p.text(QStringLiteral("SELECT Status FROM despatch WHERE Despatch_No = ?"), {s.record}),
                 QStringLiteral("Complete"));
        p.expect("invoices", p.number(QStringLiteral("SELECT COUNT(*) FROM invoice")), 1);
        p.expect("invoice rows", p.number(QStringLiteral("SELECT COUNT(*) FROM invoice_items")), 2);
        p.expect("units in stock", p.number(QStringLiteral("SELECT COUNT(*) FROM stock_items")), 0);
        p.expect("units released", p.number(QStringLiteral("SELECT COUNT(*) FROM released_items")), 2);
        // The order's gross is taken off the balance: 1000.00 - 240.00 = 760.00.
        p.expect("balance", p.money(QStringLiteral("SELECT Balance FROM contacts WHERE Account_No = ?"), {s.key}),
                 QStringLiteral("760.00"));
        p.expect("counters", p.counters(s.line), QStringLiteral("0/0/0"));
    }};

const Write kPaid{
    "MarkingAnInvoicePaid", "invoice", "UPDATE",
    [](Database&, Rows& rows) {
        Staged s;
        s.key = QStringLiteral("C001");
        // The balance is the invoice's amount owed, so that paying it must bring the customer to
        // exactly 0.00.
        rows.contact(s.key, QStringLiteral("Customer"), {{"Balance", "-129.25"}});
        InvoiceRows invoices{rows};
        s.record = invoices.sale(s.key, kNow).invoiceNo;
        return s;
    },
    [](Database& db, const Staged& s, const QString&) {
        auto r = invoices::markPaid(db, admin(), s.record, kNow.date());
        // Marking can end without an error and without having marked anything; that counts as a
        // failure here.
        if (r && r->result != invoices::Payment::Marked)
            return Status(DbError::make(0, QStringLiteral("not marked: %1").arg(int(r->result))));
        return statusOf(r);
    },
    [](Probe& p, const Staged& s) {
        // An unpaid invoice has NULL or an empty string in Paid, and text() gives an empty string
        // for both. An invoice that had vanished would give "<no row>" and fail.
        p.expect("paid", p.text(QStringLiteral("SELECT Paid FROM invoice WHERE Invoice_No = ?"), {s.record}), QString());
        p.expect("balance", p.money(QStringLiteral("SELECT Balance FROM contacts WHERE Account_No = ?"), {s.key}),
                 QStringLiteral("-129.25"));
    },
    [](Probe& p, const Staged& s) {
        p.expect("paid", p.text(QStringLiteral("SELECT Paid FROM invoice WHERE Invoice_No = ?"), {s.record}),
                 QStringLiteral("TRUE"));
        p.expect("balance", p.money(QStringLiteral("SELECT Balance FROM contacts WHERE Account_No = ?"), {s.key}),
                 QStringLiteral("0.00"));
    }};

// A return of two units (100.00 × 1 and 50.00 × 2 at 17.5 % VAT) of a customer at -500.00.
const Write kCredit{
    "RaisingACreditFromAReturn", "credit_items", "INSERT",
    [](Database&, Rows& rows) {
        Staged s;
        s.key = QStringLiteral("C001");
        rows.contact(s.key, QStringLiteral("Customer"), {{"Balance", "-500.00"}});
        ReturnRows returns{rows};
        const auto sale = returns.sale(s.key);
        s.record = returns.pendingReturn({{"Sales_Order_No", sale.order}, {"Despatch_No", sale.despatch},
                                          {"Customer_No", s.key}});
        // The same barcode, price and quantity go in three places: the unit sold, the line on the
        // sale's invoice and the item on the return. Quantities of 1 and 2 make a credit that
        // ignored quantity show up, as it would net 150.00 and not 200.00.
        for (const auto& [barcode, price, quantity] : {std::tuple{"R1", "100.00", 1}, std::tuple{"R2", "50.00", 2}}) {
            returns.sold(sale, QString::fromLatin1(barcode), {{"Sales_Price", price}, {"Quantity", quantity}});
            InvoiceRows{rows}.line(sale.order, QString::fromLatin1(barcode), {{"Sales_Price", price}, {"Quantity", quantity}});
            rows.insert("returned_items", {{"Return_No", s.record}, {"Barcode_No", barcode}, {"Manufacturer", "DELL"},
                                           {"Model_Name", "LATITUDE"}, {"Sales_Price", price}, {"Quantity", quantity},
                                           {"Customer_No", s.key}});
        }
        return s;
    },
    [](Database& db, const Staged& s, const QString&) {
        // fromUnits counts in ten-thousandths, so 175000 is 17.5, a rate fromInt could not give.
        const sales::TaxTable taxes{{"T1", *Money::fromUnits(175000)}};
        auto r = returns::creditReturn(db, admin(), taxes, s.record, std::nullopt, kNow.date());
        // A refusal by the credit rules arrives as a successful result that is not ok(). Its
        // message is carried into the error so that a failing run says why.
        if (r && !r->ok())
            return Status(DbError::make(0, returns::creditMessage(*r).text));
        return statusOf(r);
    },
    [](Probe& p, const Staged& s) {
        p.expect("credit notes", p.number(QStringLiteral("SELECT COUNT(*) FROM credits")), 0);
        p.expect("credit rows", p.number(QStringLiteral("SELECT COUNT(*) FROM credit_items")), 0);
        p.expect("return", p.text(QStringLiteral("SELECT Status FROM return_s WHERE Return_No = ?"), {s.record}),
                 QStringLiteral("Pending"));
        p.expect("balance", p.money(QStringLiteral("SELECT Balance FROM contacts WHERE Account_No = ?"), {s.key}),
                 QStringLiteral("-500.00"));
    },
    [](Probe& p, const Staged& s) {
        p.expect("credit notes", p.number(QStringLiteral("SELECT COUNT(*) FROM credits")), 1);
        p.expect("credit rows", p.number(QStringLiteral("SELECT COUNT(*) FROM credit_items")), 2);
        p.expect("return", p.text(QStringLiteral("SELECT Status FROM return_s WHERE Return_No = ?"), {s.record}),
                 QStringLiteral("Complete"));
        // 100.00 × 1 + 50.00 × 2 is 200.00 net, and 17.5 % tax is 35.00. Crediting 235.00 takes
        // the balance from -500.00 to -265.00.
        p.expect("balance", p.money(QStringLiteral("SELECT Balance FROM contacts WHERE Account_No = ?"), {s.key}),
                 QStringLiteral("-265.00"));
    }};

// Two completed invoices and a credit note to export; the file goes to the given folder.
const Write kExport{
    "ExportingTransactions", "invoice", "UPDATE",
    [](Database&, Rows& rows) {
        Staged s;
        s.key = QStringLiteral("C001");
        rows.contact(s.key);
        InvoiceRows invoices{rows};
        // The two invoices are dated kNow and the day before. Each order also gets a released
        // unit, the goods the invoice was for.
        for (int i = 0; i < 2; ++i) {
            const auto sale = invoices.sale(s.key, kNow.addDays(-i));
            rows.insert("released_items", {{"Sales_Order_No", sale.orderNo}, {"Manufacturer", "DELL"},
                                           {"Category", "LAPTOP"}, {"Quantity", 1}});
        }
        rows.insert("credits", {{"Status", "Complete"}, {"Customer_No", s.key}, {"Credit_Date", kNow},
                                {"Net", "50"}, {"Tax", "8.75"}, {"Carriage_Net", "0"}, {"Carriage_Tax", "0"}});
        return s;
    },
    [](Database& db, const Staged&, const QString& folder) {
        // Both runs are given the same path, and the checks look at the database alone: what the
        // killed run may have left in the folder is not examined.
        return statusOf(sage::exportTransactions(db, folder + QStringLiteral("/transactions.csv"), QStringLiteral("T1"),
                                                 kNow.date()));
    },
    [](Probe& p, const Staged&) {
        p.expect("invoices to export", p.number(QStringLiteral("SELECT COUNT(*) FROM invoice WHERE Status = 'Complete'")), 2);
        // Counts orders already marked Uploaded, so 0 is the state before the export and 2, one
        // for each invoice, the state after it.
        p.expect("orders to export",
                 p.number(QStringLiteral("SELECT COUNT(*) FROM sales_order WHERE Status = 'Uploaded'")), 0);
        p.expect("credits to export", p.number(QStringLiteral("SELECT COUNT(*) FROM credits WHERE Status = 'Complete'")), 1);
    },
    [](Probe& p, const Staged&) {
        p.expect("invoices exported", p.number(QStringLiteral("SELECT COUNT(*) FROM invoice WHERE Status = 'Uploaded'")), 2);
        p.expect("orders exported",
                 p.number(QStringLiteral("SELECT COUNT(*) FROM sales_order WHERE Status = 'Uploaded'")), 2);
        p.expect("credits exported", p.number(QStringLiteral("SELECT COUNT(*) FROM credits WHERE Status = 'Uploaded'")), 1);
    }};

// Serves both processes: the test takes its parameters from it and the child looks its write up in
// it. A new write does nothing until it is listed here.
const Write* const kWrites[] = {&kBookIn, &kHandOver, &kComplete, &kPaid, &kCredit, &kExport};

// Gives null for a name that is not in kWrites, which the child asserts against before it opens
// the database.
const Write* writeNamed(const QString& name)
{
    for (const Write* w : kWrites)
        if (name == QLatin1String(w->name))
            return w;
    return nullptr;
}

// ---------------------------------------------------------------- the fault point

// SQLite: the child's own temporary trigger first writes to a file of its own (made by the test,
// as the child's connection makes no files), whose journal then tells the test that the write
// has begun, and then keeps the transaction busy until the child is killed.
Status makeGate(const QString& gate)
{
    DbError err;
    auto db = Database::open(ConnectionTarget::sqliteFile(gate), &err, true);
    if (!db)
        return err;
    // The table has to be there before the child writes, as its trigger inserts into it.
    return db->execRaw(QStringLiteral("CREATE TABLE crash_mark (x INTEGER)"));
}

// The order matters: the gate is attached before its journal mode is set, and crash_burn is filled
// before the trigger that reads it exists. In DELETE mode SQLite keeps a "-journal" file beside
// the database while a write is open, which is the file the test watches for; in WAL mode there
// would be none.
Status armSqlite(Database& db, const Write& w, const QString& gate)
{
    auto attached = db.selectRaw(QStringLiteral("ATTACH DATABASE ? AS gate"), {gate});
    if (!attached)
        return attached.error();
    for (const char* sql : {"PRAGMA gate.journal_mode = DELETE",
                            "CREATE TEMP TABLE crash_burn (x INTEGER)",
                            "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000) "
                            "INSERT INTO crash_burn SELECT x FROM c"}) {
        if (auto r = db.selectRaw(QLatin1String(sql)); !r)
            return r.error();
    }
    // The insert comes first, so the journal shows before the long SELECT starts. SQLite allows no
    // database name on an INSERT inside a trigger, so crash_mark must be a name found in the gate
    // alone. The SELECT walks 2000 × 2000 × 2000, or 8,000,000,000, combinations. Its sum is
    // 2,001,000 cubed, about 8.0e18, just under the 64-bit limit of about 9.2e18; more than 2047
    // rows would make sum() fail with an overflow.
    return db.execRaw(QStringLiteral("CREATE TEMP TRIGGER crash_point AFTER %1 ON %2 BEGIN "
                                     "INSERT INTO crash_mark VALUES (1); "
                                     "SELECT sum(a.x * b.x * c.x) FROM crash_burn a, crash_burn b, crash_burn c; END")
                          .arg(QLatin1String(w.event), QLatin1String(w.table)));
}

// PostgreSQL: the trigger is the test database's, but waits only in a session that asks for it,
// until the session ends; the dead client is noticed within a tenth of a second.
Status installPostgresPoint(Database& db, const Write& w)
{
    // With `true` as its second argument current_setting gives NULL for a setting never made, so
    // the IF is not taken and other sessions pass straight through. That includes the test's
    // second run, for which the trigger is still in place. The NULL returned is ignored, as the
    // trigger fires after the row is written.
    if (auto s = db.execRaw(QStringLiteral(
            "CREATE FUNCTION crash_point() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
            "IF current_setting('orvanta.crash_point', true) = 'on' THEN LOOP PERFORM pg_sleep(1); END LOOP; END IF; "
            "RETURN NULL; END $$"));
        !s)
        return s;
    return db.execRaw(QStringLiteral("CREATE TRIGGER crash_point AFTER %1 ON %2 FOR EACH ROW EXECUTE FUNCTION crash_point()")
                          .arg(QLatin1String(w.event), QLatin1String(w.table)));
}

Status armPostgres(Database& db)
{
    // In milliseconds. Without it the server would not look at the connection while it sleeps in
    // the trigger, and the dead child's transaction would keep its locks.
    if (auto s = db.execRaw(QStringLiteral("SET client_connection_check_interval = 100")); !s)
        return s;
    // SET, not SET LOCAL, so that it still holds inside the transaction the write opens later.
    return db.execRaw(QStringLiteral("SET orvanta.crash_point = 'on'"));
}

// ---------------------------------------------------------------- the child

// Run only as the child (the test below starts it with the disabled tests allowed).
TEST(CrashChild, DISABLED_RunsOneWriteUntilItIsKilled)
{
    // It holds its write until it is killed, and goes with the test that started it should that
    // end first.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Everything the child needs to know comes through ORVANTA_CRASH_ variables set by the test
    // below, apart from the PostgreSQL server itself, which it reads from the inherited
    // ORVANTA_TEST_PG.
    const Write* w = writeNamed(qEnvironmentVariable("ORVANTA_CRASH_WRITE"));
    ASSERT_NE(w, nullptr);
    ConnectionTarget target;
    if (TestDatabase::postgresRequested()) {
        target = *ConnectionTarget::parse(qEnvironmentVariable("ORVANTA_TEST_PG"));
        // The test's own schema, so the child works on the rows that were staged there.
        target.schemaName = qEnvironmentVariable("ORVANTA_CRASH_SCHEMA");
    } else {
        target = ConnectionTarget::sqliteFile(qEnvironmentVariable("ORVANTA_CRASH_FILE"));
    }
    DbError err;
    auto db = openWaitingForTheServer(target, &err);
    ASSERT_TRUE(db) << err.description.toStdString();
    const QString folder = qEnvironmentVariable("ORVANTA_CRASH_FOLDER");
    // Rebuilt from text, not staged again: the records are already in the database, and the test
    // checks those very ones.
    Staged s;
    s.record = qEnvironmentVariable("ORVANTA_CRASH_RECORD").toLongLong();
    s.line = qEnvironmentVariable("ORVANTA_CRASH_LINE").toLongLong();
    s.key = qEnvironmentVariable("ORVANTA_CRASH_KEY");
    // Armed on the connection that will run the write, since a temporary trigger and a session
    // setting both belong to one connection.
    const Status armed = db->engine() == Engine::SQLite ? armSqlite(*db, *w, folder + QStringLiteral("/gate.db"))
                                                        : armPostgres(*db);
    ASSERT_TRUE(armed.ok()) << armed.error().description.toStdString();
    // Stays 0 on SQLite. It is printed all the same, and any number that is not negative tells the
    // test that the child is armed.
    qint64 backend = 0;
    if (db->engine() == Engine::PostgreSQL)
        backend = db->selectRaw(QStringLiteral("SELECT pg_backend_pid()"))->rows[0][0].toLongLong();
    std::printf("%s %lld\n", kReady, static_cast<long long>(backend));
    // Stdout is a pipe here and so buffered in blocks. Unflushed, the line would stay in the
    // child, which is about to block and then be killed, and the test would never see it.
    std::fflush(stdout);
    const Status done = w->run(*db, s, folder);
    // Reaching here means the fault point never held the write.
    ADD_FAILURE() << "the write ended: " << (done ? std::string("ok") : done.error().description.toStdString());
}

// ---------------------------------------------------------------- the test

class CrashRuns : public ::testing::TestWithParam<const Write*> {};

TEST_P(CrashRuns, AWriteKilledInItsMiddleLeavesNothingAndCanBeDoneAgain)
{
    // The order is fixed: stage, set the fault point, start the child, watch until it is inside
    // the write, kill it and wait for its end, reopen, check `before`, run again, check `after`.
    const Write& w = *GetParam();
    TestDatabase t;
    Rows rows(t.db());
    QTemporaryDir folder;
    const Staged s = w.stage(t.db(), rows);
    // Applies to the writes that staged a stock line, the hand-over and the despatch completion.
    // The others leave it 0.
    if (s.line) {
        ASSERT_TRUE(counters::checkItemQty(t.db(), s.line).ok());
    }
    // On PostgreSQL this puts the trigger in the test database after the staging is done. On
    // SQLite it makes just the gate file; the trigger comes later, from the child. The name
    // gate.db is repeated where the child attaches it and where the journal is looked for, and
    // must agree.
    const Status point = t.isPostgres() ? installPostgresPoint(t.db(), w)
                                        : makeGate(folder.filePath(QStringLiteral("gate.db")));
    ASSERT_TRUE(point.ok()) << point.error().description.toStdString();

    QProcess child;
    // Starts from this process's own environment so that the child is told of the same PostgreSQL
    // server, if one is in use.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORVANTA_CRASH_WRITE"), QLatin1String(w.name));
    env.insert(QStringLiteral("ORVANTA_CRASH_FILE"), t.target().filePath);
    env.insert(QStringLiteral("ORVANTA_CRASH_SCHEMA"), t.target().schemaName);
    env.insert(QStringLiteral("ORVANTA_CRASH_FOLDER"), folder.path());
    env.insert(QStringLiteral("ORVANTA_CRASH_RECORD"), QString::number(s.record));
    env.insert(QStringLiteral("ORVANTA_CRASH_LINE"), QString::number(s.line));
    env.insert(QStringLiteral("ORVANTA_CRASH_KEY"), s.key);
    // The child runs its one test whichever shard of the program this test runs in.
    for (const char* shard : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "ORVANTA_TEST_SUPERVISE"})
        env.remove(QLatin1String(shard));
    child.setProcessEnvironment(env);
    // Gtest's failures and any error output then arrive in one stream, which is shown if the child
    // never gets inside the write.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=CrashChild.*"), QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForStarted(-1));

    // Armed, then inside the write: the journal of the child's own file, or its session waiting
    // in the trigger. Watched for as long as the child runs.
    QByteArray output;
    // -1 means the ready line has not been read yet; 0 is a SQLite child that is armed.
    qint64 backend = -1;
    bool inside = false;
    while (!inside && child.state() == QProcess::Running) {
        // Doubles as the pause between looks, 20 ms at most when the child is silent, and lets
        // QProcess notice that the child has ended, as no event loop is running here.
        child.waitForReadyRead(20);
        output += child.readAll();
        if (backend < 0 && output.contains(kReady)) {
            // sizeof is 18, one more than the 17 characters of the text, and so also steps over
            // the space printed between it and the number. For "crash point armed 4711" this lands
            // on the first 4.
            const qsizetype at = output.indexOf(kReady) + qsizetype(sizeof kReady);
            backend = output.mid(at, output.indexOf('\n', at) - at).trimmed().toLongLong();
        }
        // Until the child is armed there is no session number to ask about, and a journal seen now
        // could come from setting up the gate and not from the write.
        if (backend < 0)
            continue;
        if (t.isPostgres()) {
            auto waiting = t->selectRaw(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity "
                                                       "WHERE pid = ? AND wait_event = 'PgSleep'"),
                                        {backend});
            // A failed query leaves `inside` false and the loop asks again.
            inside = waiting && waiting->rows[0][0].toLongLong() == 1;
        } else {
            inside = QFile::exists(folder.filePath(QStringLiteral("gate.db-journal")));
        }
    }
    // Sent while QProcess still counts the child as running, so its process number cannot have
    // passed to another process. SIGKILL cannot be caught: no destructor runs and no rollback is
    // sent.
    if (child.state() == QProcess::Running)
        ::kill(pid_t(child.processId()), SIGKILL);
    // The child has to be gone before the database is opened again, or its locks on a SQLite file
    // could still be held.
    child.waitForFinished(-1);
    output += child.readAll();
    // Asserted after the kill and the wait, so that a failure leaves no child running.
    ASSERT_TRUE(inside) << "the child never stopped inside the write:\n" << output.toStdString();
    // QProcess reports CrashExit for an end by signal. A normal exit would mean that the child
    // finished by itself before it was killed.
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    // Opened afresh, as the next start of the program would.
    DbError err;
    // A new connection sees committed rows only, so the child's open transaction counts for
    // nothing even if the PostgreSQL server has not yet noticed that its client is dead.
    auto reopened = openWaitingForTheServer(t.target(), &err);
    ASSERT_TRUE(reopened) << err.description.toStdString();
    EXPECT_EQ(acceptance::integrityFaults(*reopened), QStringList());
    Probe none{*reopened, {}};
    w.before(none, s);
    EXPECT_EQ(none.faults, QStringList()) << "left half-done";

    // The same write on the same records, now not held: the temporary trigger went with the
    // child's connection, and this session never set orvanta.crash_point. It would fail if the
    // killed run had left a status or a row that stands in its way.
    const Status again = w.run(*reopened, s, folder.path());
    ASSERT_TRUE(again.ok()) << again.error().description.toStdString();
    EXPECT_EQ(acceptance::integrityFaults(*reopened), QStringList());
    // A fresh Probe, so that faults found after the kill are not reported a second time.
    Probe whole{*reopened, {}};
    w.after(whole, s);
    EXPECT_EQ(whole.faults, QStringList());
}

// Each case is named after its Write, so a failure says which write did not come back whole.
INSTANTIATE_TEST_SUITE_P(Roads, CrashRuns, ::testing::ValuesIn(kWrites),
                         [](const auto& info) { return std::string(info.param->name); });

}  // namespace
