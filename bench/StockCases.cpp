#include "bench/BenchCases.h"

#include "core/db/Database.h"
#include "stock/rules/StockCounters.h"
#include "stock/rules/StockLine.h"
#include "stock/rules/StockListExport.h"
#include "stock/rules/StockMovements.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

namespace bench {

namespace {

using floorapi::Param;
using floorapi::Row;

// ---- the recount: one pass over the line's units, answered by the index on the columns read

const char* const kFloorRecount =
    "UPDATE stock_batch SET (Quantity_available, Allocated, Faulty) = (SELECT "
    "COUNT(CASE WHEN u.Allocated = 'FALSE' AND (u.Condition IS NULL OR u.Condition <> 'FAULTY') THEN 1 END), "
    "COUNT(CASE WHEN u.Allocated = 'TRUE' THEN 1 END), "
    "COUNT(CASE WHEN u.Allocated = 'FALSE' AND u.Condition = 'FAULTY' THEN 1 END) "
    "FROM stock_items u WHERE u.Batch_Code = stock_batch.Batch_Code AND u.Multi_Item = 'FALSE' "
    "AND (u.Location IS NULL OR u.Location <> 'INTERNAL')) WHERE Batch_Code = ? AND (Multi_Item IS NULL OR "
    "Multi_Item <> 'TRUE')";

const char* begin() { return ctx().postgres ? "BEGIN" : "BEGIN IMMEDIATE"; }

// On PostgreSQL a count that must see what another workstation committed while this one waited
// takes the line's row lock in a statement of its own first (the UPDATE's own snapshot is taken
// before it waits). On SQLite the write transaction already keeps every other writer out.
void floorLockLine(floorapi::Conn& f, long long line)
{
    if (f.isPostgres())
        f.each("SELECT Batch_Code FROM stock_batch WHERE Batch_Code = ? FOR UPDATE", {Param::of(line)},
               [](const Row&) {});
}

void programRecount(benchmark::State& state, qint64 line)
{
    for (auto _ : state) {
        Transaction tx(*ctx().db);
        const bool ok = tx.ok() && counters::checkItemQty(*ctx().db, line).ok();
        tx.rollback();
        if (!ok)
            state.SkipWithError("recount failed");
    }
}

void floorRecount(benchmark::State& state, qint64 line)
{
    floorapi::Conn& f = *ctx().floor;
    for (auto _ : state) {
        f.exec(begin());
        floorLockLine(f, line);
        f.exec(kFloorRecount, {Param::of(line)});
        f.exec("ROLLBACK");
    }
}

// ---- release of one unit and its return, each with the line's recount, in one transaction
// that is rolled back so that every run starts from the same rows

void programMovement(benchmark::State& state)
{
    Database& db = *ctx().db;
    auto unit = db.selectRaw(QStringLiteral("SELECT id FROM stock_items WHERE Barcode_No = ?"),
                             {ctx().made.sampleBarcode});
    if (!unit || unit->isEmpty()) {
        state.SkipWithError("no sample unit");
        return;
    }
    const qint64 unitId = unit->rows[0][0].toLongLong();
    for (auto _ : state) {
        Transaction tx(db);
        auto out = movements::releaseStockItem(db, unitId, false);
        bool ok = tx.ok() && out.ok() && counters::recountLockedLine(db, out.batchCode).ok();
        if (ok) {
            auto back = movements::returnItem(db, out.rowId);
            ok = back.ok() && counters::recountLockedLine(db, back.batchCode).ok();
        }
        tx.rollback();
        if (!ok)
            state.SkipWithError("movement failed");
    }
}

#define ORV_UNIT_COLUMNS                                                                                          \
    "Category, Manufacturer, Model_Name, Barcode_No, Serial_No, Specification, Status, Location, Engineer, "      \
    "Cosmetic_Damage, Fault_Report, PO_No, Supplier_No, Sales_Price, Grade, Condition, Item_Picker, Allocated, "  \
    "Batch_Code, Stock_Code, Unit_Price, Despatch_No, Sales_Order_No, Invoice_No, Return_No, Entry_Date, "        \
    "Quantity, Multi_Item, Notes, Interface, Sub_Category, Part_Number, Extra1, Extra2, Extra3, Extra4, Extra5, " \
    "Direct"
// The unit moves inside the database, row and all; the floor applies none of the column rules.
const char* const kFloorRelease = "INSERT INTO released_items (" ORV_UNIT_COLUMNS ") SELECT " ORV_UNIT_COLUMNS
                                  " FROM stock_items WHERE Barcode_No = ?";
const char* const kFloorBack = "INSERT INTO stock_items (" ORV_UNIT_COLUMNS ") SELECT " ORV_UNIT_COLUMNS
                               " FROM released_items WHERE Barcode_No = ?";
const char* const kFloorInvoiceRow =
    "INSERT INTO invoice_items (Sales_Order_No, Barcode_No, Manufacturer, Model_Name, Specification, Serial_No, "
    "Unit_Price, Sales_Price, Return_No, Quantity, Value) SELECT Sales_Order_No, Barcode_No, Manufacturer, "
    "Model_Name, Specification, Serial_No, Unit_Price, Sales_Price, Return_No, Quantity, Sales_Price * Quantity "
    "FROM stock_items WHERE Barcode_No = ? ON CONFLICT (Barcode_No, Sales_Order_No) DO NOTHING";
#undef ORV_UNIT_COLUMNS

void floorMovement(benchmark::State& state)
{
    floorapi::Conn& f = *ctx().floor;
    const std::string barcode = ctx().made.sampleBarcode.toStdString();
    const long long line = ctx().made.sampleLineCode;
    for (auto _ : state) {
        f.exec(begin());
        floorLockLine(f, line);
        f.exec(kFloorRelease, {Param::of(barcode)});
        f.exec("DELETE FROM stock_items WHERE Barcode_No = ?", {Param::of(barcode)});
        f.exec(kFloorRecount, {Param::of(line)});
        f.exec(kFloorBack, {Param::of(barcode)});
        f.exec("DELETE FROM released_items WHERE Barcode_No = ?", {Param::of(barcode)});
        f.exec(kFloorRecount, {Param::of(line)});
        f.exec("ROLLBACK");
    }
}

// ---- a scan: one unit looked up by its barcode, every column of its row

struct Unit {
    long long id = 0, poNo = 0, batch = 0, despatch = 0, order = 0, invoice = 0, ret = 0, quantity = 0;
    long long salesPrice = 0, unitPrice = 0;
    floorapi::Stamp entered = 0;
    std::string text[26];
};

const char* const kFloorUnit =
    "SELECT id, Category, Manufacturer, Model_Name, Barcode_No, Serial_No, Specification, Status, Location, Engineer, "
    "Cosmetic_Damage, Fault_Report, PO_No, Supplier_No, Sales_Price, Grade, Condition, Item_Picker, Allocated, "
    "Batch_Code, Stock_Code, Unit_Price, Despatch_No, Sales_Order_No, Invoice_No, Return_No, Entry_Date, Quantity, "
    "Multi_Item, Notes, Interface, Sub_Category, Part_Number, Extra1, Extra2, Extra3, Extra4, Extra5, Direct, "
    "Despatch_Status FROM stock_items WHERE Barcode_No = ?";

Unit floorLookUp(const std::string& barcode)
{
    Unit u;
    ctx().floor->each(kFloorUnit, {Param::of(barcode)}, [&](const Row& r) {
        u.id = r.i(0);
        int t = 0;
        for (int c : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 16, 17, 18, 20, 28, 29, 30, 31, 32, 33, 34, 35, 36})
            u.text[t++] = r.s(c);
        u.poNo = r.i(12);
        u.salesPrice = r.money(14);
        u.batch = r.i(19);
        u.unitPrice = r.money(21);
        u.despatch = r.i(22);
        u.order = r.i(23);
        u.invoice = r.i(24);
        u.ret = r.i(25);
        u.entered = r.date(26);
        u.quantity = r.i(27);
    });
    return u;
}

void programLookUp(benchmark::State& state)
{
    const QString barcode = ctx().made.sampleBarcode;
    for (auto _ : state) {
        auto unit = stock::loadUnit(*ctx().db, barcode, false);
        if (!unit || !*unit)
            state.SkipWithError("look-up failed");
    }
}

void floorLookUpCase(benchmark::State& state)
{
    const std::string barcode = ctx().made.sampleBarcode.toStdString();
    for (auto _ : state)
        benchmark::DoNotOptimize(floorLookUp(barcode).id);
}

// ---- a despatch scan on the largest line: the unit looked up, released onto its order's
// invoice, the line recounted and the work committed. Each run is put back afterwards, out of
// the time measured.

bool programScan(Database& db, const QString& barcode)
{
    auto unit = stock::loadUnit(db, barcode, false);
    if (!unit || !*unit)
        return false;
    Transaction tx(db);
    auto out = movements::releaseStockItem(db, (*unit)->value(QStringLiteral("id")).toLongLong(), true);
    if (!tx.ok() || !out.ok() || !counters::recountLockedLine(db, out.batchCode).ok())
        return false;
    return tx.commit().ok();
}

// The unit back in stock, on its order again, and its invoice row gone.
bool putBack(Database& db, const QString& barcode, qint64 line)
{
    Transaction tx(db);
    auto released = db.selectRaw(QStringLiteral("SELECT id FROM released_items WHERE Barcode_No = ? ORDER BY id DESC"),
                                 {barcode});
    if (!released || released->isEmpty())
        return false;
    auto back = movements::returnItem(db, released->rows[0][0].toLongLong());
    if (!back.ok())
        return false;
    db.selectRaw(QStringLiteral("UPDATE stock_items SET Allocated = 'TRUE' WHERE Barcode_No = ?"), {barcode});
    db.selectRaw(QStringLiteral("DELETE FROM invoice_items WHERE Barcode_No = ?"), {barcode});
    return counters::checkItemQty(db, line).ok() && tx.commit().ok();
}

void programDespatchScan(benchmark::State& state)
{
    Database& db = *ctx().db;
    const QString barcode = ctx().made.despatchBarcode;
    const qint64 line = ctx().made.bigLineCode;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool ok = programScan(db, barcode);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!ok || !putBack(db, barcode, line)) {
            state.SkipWithError("despatch scan failed");
            break;
        }
    }
}

void floorDespatchScan(benchmark::State& state)
{
    floorapi::Conn& f = *ctx().floor;
    const std::string barcode = ctx().made.despatchBarcode.toStdString();
    const long long line = ctx().made.bigLineCode;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(floorLookUp(barcode).id);
        f.exec(begin());
        floorLockLine(f, line);
        f.exec(kFloorInvoiceRow, {Param::of(barcode)});
        f.exec(kFloorRelease, {Param::of(barcode)});
        f.exec("DELETE FROM stock_items WHERE Barcode_No = ?", {Param::of(barcode)});
        f.exec(kFloorRecount, {Param::of(line)});
        f.exec("COMMIT");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        f.exec(begin());
        f.exec(kFloorBack, {Param::of(barcode)});
        f.exec("DELETE FROM released_items WHERE Barcode_No = ?", {Param::of(barcode)});
        f.exec("DELETE FROM invoice_items WHERE Barcode_No = ?", {Param::of(barcode)});
        f.exec(kFloorRecount, {Param::of(line)});
        f.exec("COMMIT");
    }
}

// ---- the stock list CSV of the whole database, after the part numbers are filled in

QString exportPath()
{
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("Stock_List.csv"));
}

void programExport(benchmark::State& state)
{
    for (auto _ : state) {
        if (auto s = counters::updatePartNums(*ctx().db); !s) {
            state.SkipWithError("part numbers failed");
            break;
        }
        auto r = stocklist::writeStockList(*ctx().db, stocklist::Scope{true, {}}, exportPath());
        if (!r) {
            state.SkipWithError("export failed");
            break;
        }
        benchmark::DoNotOptimize(*r);
    }
}

void floorExport(benchmark::State& state)
{
    floorapi::Conn& f = *ctx().floor;
    const std::string path = exportPath().toStdString();
    const char* const partNumbers =
        "UPDATE stock_batch SET Part_Number = (SELECT u.Part_Number FROM stock_items u WHERE u.Batch_Code = "
        "stock_batch.Batch_Code ORDER BY u.id LIMIT 1) WHERE Part_Number IS NULL AND (SELECT u.Part_Number FROM "
        "stock_items u WHERE u.Batch_Code = stock_batch.Batch_Code ORDER BY u.id LIMIT 1) <> ''";
    const char* const list =
        "SELECT b.id, b.Category, b.Model_Name, b.Manufacturer, b.Model_Specification, b.Part_Number, b.Stock_Code, "
        "b.Batch_Code, b.Condition, b.Quantity_available, b.Faulty, b.Allocated, b.Cost_Price, b.Sales_Price, "
        "b.Multi_Item, u.id, u.Category, u.Model_Name, u.Manufacturer, u.Specification, u.Part_Number, u.Stock_Code, "
        "u.Batch_Code, u.Condition, u.Allocated, u.Unit_Price, u.Sales_Price FROM stock_batch b LEFT JOIN stock_items "
        "u ON u.Batch_Code = b.Batch_Code AND u.Allocated = 'FALSE' WHERE (b.Quantity_available > 0 OR b.Faulty > 0 "
        "OR b.Allocated > 0) AND b.Status <> 'Deleted' ORDER BY b.Category, b.Manufacturer, b.id, u.id";
    for (auto _ : state) {
        f.exec(partNumbers);
        FILE* out = std::fopen(path.c_str(), "w");
        long long lastLine = -1, rows = 0;
        auto text = [](const Row& r, int c) { return std::string(r.s(c)); };
        f.each(list, {}, [&](const Row& r) {
            const long long line = r.i(7);
            const bool multi = r.s(14) == "TRUE";
            if (multi && line != lastLine)
                std::fprintf(out, "%s,%s,%s,%s,%s,%s,%lld,%s,%lld,%lld,%lld,%.2f,%.2f\r\n", text(r, 1).c_str(),
                             text(r, 2).c_str(), text(r, 3).c_str(), text(r, 4).c_str(), text(r, 5).c_str(),
                             text(r, 6).c_str(), line, text(r, 8).c_str(), r.i(9), r.i(10), r.i(11),
                             r.money(12) / 10000.0, r.money(13) / 10000.0);
            if (!multi && !r.null(15))
                std::fprintf(out, "%s,%s,%s,%s,%s,%s,%lld,%s,1,0,0,%.2f,%.2f\r\n", text(r, 16).c_str(),
                             text(r, 17).c_str(), text(r, 18).c_str(), text(r, 19).c_str(), text(r, 20).c_str(),
                             text(r, 21).c_str(), line, text(r, 23).c_str(), r.money(25) / 10000.0,
                             r.money(26) / 10000.0);
            lastLine = line;
            ++rows;
        });
        std::fclose(out);
        benchmark::DoNotOptimize(rows);
    }
}

// ---- round trips of the scan paths (PostgreSQL)

void reportRoundTrips()
{
    Database& db = *ctx().db;
    if (!db.dialect().isPostgres())
        return;
    const seed::Made& m = ctx().made;
    // Once before counting, so that what is prepared once per connection is.
    programScan(db, m.despatchBarcode);
    putBack(db, m.despatchBarcode, m.bigLineCode);
    stock::loadUnit(db, m.sampleBarcode, false);
    const int lookUp = roundTrips(db, [&] { stock::loadUnit(db, m.sampleBarcode, false); });
    const int scan = roundTrips(db, [&] { programScan(db, m.despatchBarcode); });
    putBack(db, m.despatchBarcode, m.bigLineCode);
    const int recount = roundTrips(db, [&] { counters::checkItemQty(db, m.sampleLineCode); });
    extraReport().push_back(QStringLiteral("round trips: barcode look-up %1 (target 1), despatch scan %2 (target ≤ 8), "
                                           "recount %3")
                                .arg(lookUp)
                                .arg(scan)
                                .arg(recount)
                                .toStdString());
}

}  // namespace

void registerStockCases()
{
    const seed::Made& made = ctx().made;
    const qint64 line = made.sampleLineCode;
    const qint64 big = made.bigLineCode;
    pair("RecountLine", {1.5, 5, "", "recount of an ordinary line"},
         [line](benchmark::State& s) { programRecount(s, line); },
         [line](benchmark::State& s) { floorRecount(s, line); });
    pair("RecountBigLine", {1.5, 0, "", "recount of a line with 10,000 units"},
         [big](benchmark::State& s) { programRecount(s, big); },
         [big](benchmark::State& s) { floorRecount(s, big); });
    pair("ReleaseAndReturn", {1.5, 10, "", "release of a unit and its return, each with the recount"},
         programMovement, floorMovement);
    pair("BarcodeLookUp", {0, 1, "", "one barcode looked up (a scan)"}, programLookUp, floorLookUpCase);
    pair("DespatchScan", {1.5, 0, "", "despatch scan on the 10,000-unit line (look-up, release, recount, commit)", true},
         programDespatchScan, floorDespatchScan);
    pair("StockListExport", {1.5, 0, "", "stock list CSV of the whole database, part numbers first"}, programExport,
         floorExport);
    reportRoundTrips();
}

}  // namespace bench
