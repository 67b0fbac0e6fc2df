#include "bench/BenchCases.h"
#include "bench/Floor.h"
#include "bench/Seed.h"

#include "core/db/NamedQuery.h"
#include "core/db/Database.h"
#include "stock/rules/StockCounters.h"
#include "stock/rules/StockMovements.h"
#include "ui/RowSetModel.h"
#include "stock/rules/StockBrowser.h"
#include "stock/rules/StockListExport.h"

#include <QFile>

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace bench {

namespace {

using floorapi::Param;

Database* g_db = nullptr;
sqlite3* g_raw = nullptr;
seed::Made g_made;

// The recount the plainest way: one statement, three counts.
const char* const kFloorRecount =
    "UPDATE stock_batch SET "
    "Quantity_available = (SELECT COUNT(*) FROM stock_items u WHERE u.Batch_Code = stock_batch.Batch_Code "
    "AND u.Multi_Item = 'FALSE' AND (u.Location IS NULL OR u.Location <> 'INTERNAL') AND u.Allocated = 'FALSE' "
    "AND (u.Condition IS NULL OR u.Condition <> 'FAULTY')), "
    "Allocated = (SELECT COUNT(*) FROM stock_items u WHERE u.Batch_Code = stock_batch.Batch_Code "
    "AND u.Multi_Item = 'FALSE' AND (u.Location IS NULL OR u.Location <> 'INTERNAL') AND u.Allocated = 'TRUE'), "
    "Faulty = (SELECT COUNT(*) FROM stock_items u WHERE u.Batch_Code = stock_batch.Batch_Code "
    "AND u.Multi_Item = 'FALSE' AND (u.Location IS NULL OR u.Location <> 'INTERNAL') AND u.Allocated = 'FALSE' "
    "AND u.Condition = 'FAULTY') WHERE Batch_Code = ?";

void programRecount(benchmark::State& state, qint64 line)
{
    for (auto _ : state) {
        Transaction tx(*g_db);
        const bool ok = tx.ok() && counters::checkItemQty(*g_db, line).ok();
        tx.rollback();
        if (!ok)
            state.SkipWithError("recount failed");
    }
}

void floorRecount(benchmark::State& state, qint64 line)
{
    for (auto _ : state) {
        floorapi::exec(g_raw, "BEGIN IMMEDIATE");
        floorapi::exec(g_raw, kFloorRecount, {Param::of(line)});
        floorapi::exec(g_raw, "ROLLBACK");
    }
}

// Release of one unit and its return, each with the line's recount, in one transaction
// that is rolled back so that every run starts from the same rows.
void programMovement(benchmark::State& state)
{
    auto unit = g_db->selectRaw(QStringLiteral("SELECT id FROM stock_items WHERE Barcode_No = ?"),
                                {g_made.sampleBarcode});
    if (!unit || unit->isEmpty()) {
        state.SkipWithError("no sample unit");
        return;
    }
    const qint64 unitId = unit->rows[0][0].toLongLong();
    for (auto _ : state) {
        Transaction tx(*g_db);
        auto out = movements::releaseStockItem(*g_db, unitId, false);
        bool ok = tx.ok() && out.ok() && counters::checkItemQty(*g_db, out.batchCode).ok();
        if (ok) {
            auto back = movements::returnItem(*g_db, out.storedBarcode);
            ok = back.ok() && counters::checkItemQty(*g_db, out.batchCode).ok();
        }
        tx.rollback();
        if (!ok)
            state.SkipWithError("movement failed");
    }
}

const char* const kUnitColumns =
    "Category, Manufacturer, Model_Name, Barcode_No, Serial_No, Specification, Status, Location, Engineer, "
    "Cosmetic_Damage, Fault_Report, PO_No, Supplier_No, Sales_Price, Grade, Condition, Item_Picker, Allocated, "
    "Batch_Code, Stock_Code, Unit_Price, Despatch_No, Sales_Order_No, Invoice_No, Return_No, Entry_Date, Quantity, "
    "Multi_Item, Notes, Interface, Sub_Category, Part_Number, Extra1, Extra2, Extra3, Extra4, Extra5, Direct";

void floorMovement(benchmark::State& state)
{
    const std::string barcode = g_made.sampleBarcode.toStdString();
    const std::string cols = kUnitColumns;
    const std::string out = "INSERT INTO released_items (" + cols + ") SELECT " + cols +
                            " FROM stock_items WHERE Barcode_No = ?";
    const std::string back = "INSERT INTO stock_items (" + cols + ") SELECT " + cols +
                             " FROM released_items WHERE Barcode_No = ?";
    const long long line = g_made.sampleLineCode;
    for (auto _ : state) {
        floorapi::exec(g_raw, "BEGIN IMMEDIATE");
        floorapi::exec(g_raw, out.c_str(), {Param::of(barcode)});
        floorapi::exec(g_raw, "DELETE FROM stock_items WHERE Barcode_No = ?", {Param::of(barcode)});
        floorapi::exec(g_raw, kFloorRecount, {Param::of(line)});
        floorapi::exec(g_raw, back.c_str(), {Param::of(barcode)});
        floorapi::exec(g_raw, "DELETE FROM released_items WHERE Barcode_No = ?", {Param::of(barcode)});
        floorapi::exec(g_raw, kFloorRecount, {Param::of(line)});
        floorapi::exec(g_raw, "ROLLBACK");
    }
}

QString exportPath()
{
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("Stock_List.csv"));
}

void programExport(benchmark::State& state)
{
    for (auto _ : state) {
        auto r = stocklist::writeStockList(*g_db, stocklist::Scope{true, {}}, exportPath());
        if (!r)
            state.SkipWithError("export failed");
        else
            benchmark::DoNotOptimize(*r);
    }
}

// The same file the plainest way: one query, each row printed.
void floorExport(benchmark::State& state)
{
    // The program's own statement: the same rows in the same order.
    const NamedQuery* q = findNamedQuery(QStringLiteral("AllStockCmd/stock list, Show All"));
    const std::string sqlText = q ? g_db->sqlFor(*q).toStdString() : std::string();
    const char* sql = sqlText.c_str();
    const std::string path = exportPath().toStdString();
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "w");
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(g_raw, sql, -1, &st, nullptr);
        long long lastLine = -1;
        long long rows = 0;
        auto text = [&](int c) {
            const unsigned char* t = sqlite3_column_text(st, c);
            return t ? reinterpret_cast<const char*>(t) : "";
        };
        while (sqlite3_step(st) == SQLITE_ROW) {
            const long long line = sqlite3_column_int64(st, 7);
            const bool multi = sqlite3_strnicmp(text(14), "TRUE", 5) == 0;
            if (multi && line != lastLine)
                std::fprintf(f, "%s,%s,%s,%s,%s,%s,%lld,%s,%lld,%lld,%lld,%.2f,%.2f\r\n", text(1), text(2), text(3),
                             text(4), text(5), text(6), line, text(8), sqlite3_column_int64(st, 9),
                             sqlite3_column_int64(st, 10), sqlite3_column_int64(st, 11), sqlite3_column_double(st, 12),
                             sqlite3_column_double(st, 13));
            if (!multi && sqlite3_column_type(st, 15) != SQLITE_NULL)
                std::fprintf(f, "%s,%s,%s,%s,%s,%s,%lld,%s,1,0,0,%.2f,%.2f\r\n", text(16), text(17), text(18),
                             text(19), text(20), text(21), line, text(23), sqlite3_column_double(st, 25),
                             sqlite3_column_double(st, 26));
            lastLine = line;
            ++rows;
        }
        sqlite3_finalize(st);
        std::fclose(f);
        benchmark::DoNotOptimize(rows);
    }
}

}  // namespace

void registerListCases(Database& db, sqlite3* raw, const seed::Made& made);

// The stock window's lists, searches, recounts, movements and the stock list export.
void registerStockCases(Database& db, sqlite3* raw, const seed::Made& made)
{
    g_db = &db;
    g_raw = raw;
    g_made = made;
    const qint64 line = made.sampleLineCode;
    const qint64 big = made.bigLineCode;
    benchmark::RegisterBenchmark("Program/RecountLine", [line](benchmark::State& s) { programRecount(s, line); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Floor/RecountLine", [line](benchmark::State& s) { floorRecount(s, line); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Program/RecountBigLine", [big](benchmark::State& s) { programRecount(s, big); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Floor/RecountBigLine", [big](benchmark::State& s) { floorRecount(s, big); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Program/ReleaseAndReturn", programMovement)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Floor/ReleaseAndReturn", floorMovement)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Program/StockListExport", programExport)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Floor/StockListExport", floorExport)->Unit(benchmark::kMillisecond);
    registerListCases(db, raw, made);
}


}  // namespace bench
