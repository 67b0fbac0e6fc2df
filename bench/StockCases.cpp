#include "bench/BenchCases.h"
#include "bench/Floor.h"
#include "bench/Seed.h"

#include "data/Database.h"

#include <benchmark/benchmark.h>

namespace bench {

// The stock window's lists, searches, recounts, movements and the stock list export.
void registerStockCases(Database& db, sqlite3* raw, const seed::Made& made)
{
    (void)db;
    (void)raw;
    (void)made;
}

}  // namespace bench
