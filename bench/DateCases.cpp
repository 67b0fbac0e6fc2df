// Dates read from the database, with the time zone as the program settles it at start-up and
// with TZ unset (where each local-time conversion makes the C library look at /etc/localtime).
#include "bench/Floor.h"

#include "core/db/Database.h"

#include <QByteArray>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <ctime>

namespace bench {

namespace {

Database* g_db = nullptr;
sqlite3* g_raw = nullptr;

const char* const kOrderDates = "SELECT Sales_Order_No, Order_Date FROM sales_order ORDER BY Sales_Order_No";

// Runs the benchmark's body with TZ unset, and puts back what was there.
class TzUnset {
public:
    TzUnset() : m_was(qgetenv("TZ")), m_set(qEnvironmentVariableIsSet("TZ"))
    {
        ::unsetenv("TZ");
        ::tzset();
    }
    ~TzUnset()
    {
        if (m_set)
            ::setenv("TZ", m_was.constData(), 1);
        ::tzset();
    }

private:
    QByteArray m_was;
    bool m_set;
};

void programOrderDates(benchmark::State& state)
{
    for (auto _ : state) {
        auto r = g_db->selectRaw(QString::fromLatin1(kOrderDates));
        if (!r) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(r->size());
    }
}

void programOrderDatesTzUnset(benchmark::State& state)
{
    TzUnset unset;
    programOrderDates(state);
}

void floorOrderDates(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(floorapi::readAll(g_raw, kOrderDates));
}

}  // namespace

void registerDateCases(Database& db, sqlite3* raw)
{
    g_db = &db;
    g_raw = raw;
    benchmark::RegisterBenchmark("Program/OrderDates", programOrderDates)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Floor/OrderDates", floorOrderDates)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Program/OrderDatesTzUnset", programOrderDatesTzUnset)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Floor/OrderDatesTzUnset", floorOrderDates)->Unit(benchmark::kMillisecond);
}

}  // namespace bench
