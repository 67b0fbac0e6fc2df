#include "bench/BenchCases.h"

#include "bench/Floor.h"
#include "bench/Seed.h"

#include "core/db/Database.h"
#include "core/LookupCache.h"

#include <QFile>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace bench {

std::vector<std::string>& extraReport()
{
    static std::vector<std::string> lines;
    return lines;
}

namespace {

Database* g_db = nullptr;
sqlite3* g_raw = nullptr;
seed::Made g_made;

void checkOk(benchmark::State& state, bool ok, const char* what)
{
    if (!ok)
        state.SkipWithError(what);
}

// ---- the look-up cache at start-up
void programCacheLoad(benchmark::State& state)
{
    for (auto _ : state) {
        LookupCache cache(*g_db);
        bool ok = true;
        for (auto& step : cache.startupSteps())
            ok = step.run().ok() && ok;
        checkOk(state, ok, "cache load failed");
        benchmark::DoNotOptimize(cache.contactList.size());
    }
}

void floorCacheLoad(benchmark::State& state)
{
    using floorapi::Param;
    for (auto _ : state) {
        long long n = 0;
        n += floorapi::readAll(g_raw, "SELECT category FROM categories ORDER BY category");
        n += floorapi::readAll(g_raw, "SELECT grade FROM grade ORDER BY id");
        n += floorapi::readAll(g_raw, "SELECT condition FROM condition ORDER BY id");
        n += floorapi::readAll(g_raw,
                               "SELECT Status, Account_Name, Account_No, Street, Street_1, Town, County, Country, "
                               "Post_Code, Phone_No, Contact_Name, Fax, Tax_Code, Mobile, Email FROM contacts "
                               "ORDER BY Account_No, id");
        n += floorapi::readAll(g_raw, "SELECT PO_No, Delivery_Date, Supplier_No FROM purchase_order ORDER BY PO_No DESC");
        for (const char* type : {"Tax_Code", "Payment", "Card", "Currency", "Credit_Term", "Default_Tax_Code"})
            n += floorapi::readAll(g_raw, "SELECT Type, Name, Value FROM settings WHERE Type = ? ORDER BY id",
                                   {Param::of(std::string(type))});
        n += floorapi::readAll(g_raw, "SELECT category, attribute FROM stock_attributes ORDER BY id");
        n += floorapi::readAll(g_raw, "SELECT category, attribute, value FROM category_attributes ORDER BY id");
        n += floorapi::readAll(g_raw, "SELECT Category, Sub_Category, Value FROM sub_cat ORDER BY id");
        benchmark::DoNotOptimize(n);
    }
}

}  // namespace

void registerStockCases(Database& db, sqlite3* raw, const seed::Made& made);
void registerDateCases(Database& db, sqlite3* raw);

bool registerAll(Database& db, sqlite3* raw, const QString& path)
{
    g_db = &db;
    g_raw = raw;
    auto made = seed::describe(db);
    if (!made) {
        std::fprintf(stderr, "cannot read the database: %s\n", qPrintable(made.error().description));
        return false;
    }
    g_made = *made;
    std::printf("database %s\n%s\n", qPrintable(path), qPrintable(g_made.summary()));
    benchmark::RegisterBenchmark("Program/CacheLoad", programCacheLoad)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Floor/CacheLoad", floorCacheLoad)->Unit(benchmark::kMillisecond);
    registerStockCases(db, raw, g_made);
    registerDateCases(db, raw);
    return true;
}

}  // namespace bench
