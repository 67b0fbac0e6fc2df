// orvanta-bench: the program's own code paths timed on a generated database, each beside its
// floor (the same result straight from the sqlite3 C API).
//   orvanta-bench --db <file made by orvanta-seed> [Google Benchmark flags]
#include "bench/BenchCases.h"
#include "bench/Floor.h"

#include "core/db/Database.h"
#include "core/db/SqliteText.h"

#include <QApplication>
#include <QSqlDriver>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <map>

namespace {

// Prints the usual table, then each program path beside its floor with the ratio of their medians.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred) {
                m_errors.push_back(r.run_name.function_name + ": " + r.error_message);
                m_ms[r.run_name.function_name] = -1;
                continue;
            }
            const std::string name = r.benchmark_name();
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            const bool single = r.run_type == Run::RT_Iteration && r.repetitions <= 1;
            if (!median && !single)
                continue;
            std::string base = r.run_name.function_name;
            m_ms[base] = r.GetAdjustedRealTime() * unitToMs(r.time_unit);
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-34s %12s %12s %8s\n", "measurement", "program ms", "floor ms", "ratio");
        for (const auto& [name, ms] : m_ms) {
            if (name.rfind("Program/", 0) != 0)
                continue;
            const std::string what = name.substr(8);
            const auto f = m_ms.find("Floor/" + what);
            if (ms < 0 || (f != m_ms.end() && f->second < 0))
                std::printf("%-34s %12s %12s %8s\n", what.c_str(), ms < 0 ? "FAILED" : "", "", "");
            else if (f == m_ms.end())
                std::printf("%-34s %12.3f %12s %8s\n", what.c_str(), ms, "-", "-");
            else
                std::printf("%-34s %12.3f %12.3f %8.2f\n", what.c_str(), ms, f->second, ms / f->second);
        }
        for (const auto& line : bench::extraReport())
            std::printf("%s\n", line.c_str());
        for (const auto& e : m_errors)
            std::printf("error: %s\n", e.c_str());
    }
    bool failed() const { return !m_errors.empty(); }

private:
    static double unitToMs(benchmark::TimeUnit u)
    {
        switch (u) {
        case benchmark::kNanosecond: return 1e-6;
        case benchmark::kMicrosecond: return 1e-3;
        case benchmark::kMillisecond: return 1;
        case benchmark::kSecond: return 1e3;
        }
        return 1;
    }
    std::map<std::string, double> m_ms;
    std::vector<std::string> m_errors;
};

}  // namespace

int main(int argc, char** argv)
{
    sqlvalue::settleLocalTimeZone();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Our own argument first; the rest is Google Benchmark's.
    QString dbPath = qEnvironmentVariable("ORVANTA_BENCH_DB");
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::string(argv[i]) == "--db" && i + 1 < argc) {
            dbPath = QString::fromLocal8Bit(argv[++i]);
            continue;
        }
        rest.push_back(argv[i]);
    }
    int restc = int(rest.size());
    QApplication app(restc, rest.data());
    if (dbPath.isEmpty()) {
        std::fprintf(stderr, "name the database with --db (made by orvanta-seed)\n");
        return 2;
    }
    DbError err;
    auto db = Database::open(ConnectionTarget::sqliteFile(dbPath), &err);
    if (!db) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(dbPath), qPrintable(err.description));
        return 1;
    }
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(dbPath.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s with sqlite3\n", qPrintable(dbPath));
        return 1;
    }
    sqlite3_busy_timeout(raw, 5000);
    registerUnicodeText(raw);  // the schema's text columns need the collation
    if (!bench::registerAll(*db, raw, dbPath))
        return 1;
    benchmark::Initialize(&restc, rest.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    sqlite3_close(raw);
    return reporter.failed() ? 1 : 0;
}
