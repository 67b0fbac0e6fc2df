// orvanta-bench: the program's own code paths timed on a generated database, each beside its
// floor (the same rows the cheapest way, straight on the engine's C API).
//   orvanta-bench --db <file or postgresql:// address> [--schema <name>] [Google Benchmark flags]
#include "bench/BenchCases.h"

#include "core/db/Database.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace {

// Prints the usual table, then each program path beside its floor with the ratio of their
// medians and whether its target is met, as the rows of bench/RESULTS.md.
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
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            const bool single = r.run_type == Run::RT_Iteration && r.repetitions <= 1;
            if (!median && !single)
                continue;
            m_ms[r.run_name.function_name] = r.GetAdjustedRealTime() * unitToMs(r.time_unit);
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n| measurement | program ms | floor ms | ratio | target | |\n|---|---:|---:|---:|---|---|\n");
        for (const auto& [name, target] : bench::targets()) {
            const auto p = m_ms.find("Program/" + name);
            if (p == m_ms.end())
                continue;
            const std::string floorName = "Floor/" + (target.floorName.empty() ? name : target.floorName);
            const auto f = m_ms.find(floorName);
            const double ms = p->second;
            const double floor = f == m_ms.end() ? 0 : f->second;
            std::string want;
            if (target.ms > 0)
                want = "< " + number(target.ms) + " ms";
            if (target.ratio > 0)
                want += (want.empty() ? "" : ", ") + std::string("≤ ") + number(target.ratio) + "×";
            if (ms < 0 || floor < 0) {
                std::printf("| %s | FAILED | | | %s | |\n", target.what.c_str(), want.c_str());
                continue;
            }
            const bool hasFloor = f != m_ms.end() && floor > 0;
            const double ratio = hasFloor ? ms / floor : 0;
            const bool met = (target.ms <= 0 || ms < target.ms) && (target.ratio <= 0 || (hasFloor && ratio <= target.ratio));
            std::printf("| %s | %s | %s | %s | %s | %s |\n", target.what.c_str(), number(ms).c_str(),
                        hasFloor ? number(floor).c_str() : "–", hasFloor ? fixed(ratio).c_str() : "–", want.c_str(),
                        want.empty() ? "for comparison" : met ? "met" : "**missed**");
        }
        std::printf("\n");
        for (const auto& line : bench::extraReport())
            std::printf("%s\n", line.c_str());
        for (const auto& e : m_errors)
            std::printf("error: %s\n", e.c_str());
    }
    bool failed() const { return !m_errors.empty(); }

private:
    // Three significant figures, as the results table shows them.
    static std::string number(double v)
    {
        char b[32];
        if (v >= 100)
            std::snprintf(b, sizeof b, "%.0f", v);
        else if (v >= 10)
            std::snprintf(b, sizeof b, "%.1f", v);
        else if (v >= 1)
            std::snprintf(b, sizeof b, "%.2f", v);
        else
            std::snprintf(b, sizeof b, "%.3f", v);
        return b;
    }
    static std::string fixed(double v)
    {
        char b[32];
        std::snprintf(b, sizeof b, "%.2f", v);
        return b;
    }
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
    // Our own arguments first; the rest is Google Benchmark's.
    QString where = qEnvironmentVariable("ORVANTA_BENCH_DB");
    QString schema;
    bool probe = false;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--db" || a == "--schema") && i + 1 < argc) {
            (a == "--db" ? where : schema) = QString::fromLocal8Bit(argv[++i]);
            continue;
        }
        if (a == "--memory-probe") {
            probe = true;
            continue;
        }
        rest.push_back(argv[i]);
    }
    int restc = int(rest.size());
    QApplication app(restc, rest.data());
    auto target = ConnectionTarget::parse(where);
    if (!target) {
        std::fprintf(stderr, "name the database with --db (made by orvanta-seed)\n");
        return 2;
    }
    target->schemaName = schema;
    DbError err;
    auto db = Database::open(*target, &err);
    if (!db) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(where), qPrintable(err.description));
        return 1;
    }
    if (probe)
        return bench::memoryProbe(*db);
    bench::ctx().databaseArguments = {QStringLiteral("--db"), where};
    if (!schema.isEmpty())
        bench::ctx().databaseArguments << QStringLiteral("--schema") << schema;
    std::unique_ptr<floorapi::Conn> floor;
    try {
        floor = target->isFile() ? floorapi::Conn::sqlite(target->filePath.toStdString())
                                 : floorapi::Conn::postgres(where.toStdString(), schema.toStdString());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "the floor's connection: %s\n", e.what());
        return 1;
    }
    if (!bench::registerAll(*db, *floor, where))
        return 1;
    benchmark::Initialize(&restc, rest.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (auto& work : bench::atEnd())
        work();
    return reporter.failed() ? 1 : 0;
}
