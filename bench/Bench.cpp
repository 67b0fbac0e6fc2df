// orvanta-bench: the program's own code paths timed on a generated database, each beside its
// floor (the same rows the cheapest way, straight on the engine's C API).
//   orvanta-bench --db <file or postgresql:// address> [--schema <name>] [Google Benchmark flags]
#include "bench/BenchCases.h"
#include "bench/PlainNumbers.h"

#include "core/db/Database.h"

#include <QApplication>
#include <QFile>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

namespace {

// The load average of the last minute, as the kernel gives it.
double loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return f.readLine().split(' ').value(0).toDouble();
}

// Prints the usual table (medians when the rows are repeated), then each program path beside
// its floor: the medians of all its runs, their ratio, the spread of the single runs (over the
// floor, or in milliseconds for a row without one), how many
// of them kept the target, and whether the median keeps it. The machine's load is sampled as
// the runs go and printed with the table, as the rows of bench/RESULTS.md.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() { sampleLoad(); }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        sampleLoad();
        std::vector<Run> shown;
        for (const Run& r : runs) {
            const bool single = r.run_type == Run::RT_Iteration;
            if (!single || r.repetitions <= 1)
                shown.push_back(r);
            if (!single)
                continue;
            const std::string& name = r.run_name.function_name;
            if (r.error_occurred) {
                m_errors.push_back(name + ": " + r.error_message);
                m_failed.insert(name);
                continue;
            }
            m_ms[name].push_back(r.GetAdjustedRealTime() * unitToMs(r.time_unit));
        }
        if (!shown.empty())
            ConsoleReporter::ReportRuns(shown);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        sampleLoad();
        std::printf("\nload average (1 min): %.2f at the start, %.2f–%.2f while the runs went, %.2f at the end\n",
                    m_loads.front(), *std::min_element(m_loads.begin(), m_loads.end()),
                    *std::max_element(m_loads.begin(), m_loads.end()), m_loads.back());
        std::printf("\n| measurement | runs | program ms | floor ms | ratio | single runs | target | met in | |\n"
                    "|---|---:|---:|---:|---:|---|---|---:|---|\n");
        int missed = 0;
        for (const auto& [name, target] : bench::targets()) {
            const std::string programName = "Program/" + name;
            const std::string floorName = "Floor/" + (target.floorName.empty() ? name : target.floorName);
            const auto p = m_ms.find(programName);
            const bool failed = m_failed.count(programName) || m_failed.count(floorName);
            if (p == m_ms.end() && !failed)
                continue;  // filtered out of this run
            const std::string want = wanted(target);
            if (failed || p == m_ms.end()) {
                std::printf("| %s | | FAILED | | | | %s | | **missed** |\n", target.what.c_str(), want.c_str());
                ++missed;
                continue;
            }
            const auto f = m_ms.find(floorName);
            const bench::Verdict v = bench::judge(target.limits(), p->second, f == m_ms.end() ? std::vector<double>{}
                                                                                              : f->second);
            const bool hasFloor = v.floorMs > 0;
            // Beside a floor, each run over the floor's median; without one, the runs themselves.
            std::string spread;
            if (v.runs > 1 && hasFloor) {
                spread = fixed(v.lowestRatio) + "–" + fixed(v.highestRatio) + "×";
            } else if (v.runs > 1) {
                const auto [lo, hi] = std::minmax_element(p->second.begin(), p->second.end());
                spread = number(*lo) + "–" + number(*hi) + " ms";
            }
            const std::string metIn = want.empty() ? "" : std::to_string(v.runsMet) + " of " + std::to_string(v.runs);
            if (!want.empty() && !v.met)
                ++missed;
            std::printf("| %s | %d | %s | %s | %s | %s | %s | %s | %s |\n", target.what.c_str(), v.runs,
                        number(v.programMs).c_str(), hasFloor ? number(v.floorMs).c_str() : "–",
                        hasFloor ? fixed(v.ratio).c_str() : "–", spread.c_str(), want.c_str(), metIn.c_str(),
                        want.empty() ? "for comparison" : v.met ? "met" : "**missed**");
        }
        if (!bench::checks().empty()) {
            std::printf("\n| measured once | figure | target | |\n|---|---:|---|---|\n");
            for (const bench::Check& c : bench::checks()) {
                if (!c.met())
                    ++missed;
                std::printf("| %s | %s %s | %s %s %s | %s |\n", c.what.c_str(), number(c.figure).c_str(),
                            c.unit.c_str(), c.inclusive ? "≤" : "<", number(c.limit).c_str(), c.unit.c_str(),
                            c.met() ? "met" : "**missed**");
            }
        }
        std::printf("\ntargets missed: %d\n\n", missed);
        for (const auto& line : bench::extraReport())
            std::printf("- %s\n", line.c_str());
        for (const auto& e : m_errors)
            std::printf("error: %s\n", e.c_str());
    }
    bool failed() const { return !m_errors.empty(); }

private:
    void sampleLoad() { m_loads.push_back(loadAverage()); }

    static std::string wanted(const bench::Target& target)
    {
        std::string want;
        if (target.ms > 0)
            want = "< " + number(target.ms) + " ms";
        if (target.atLeastMs > 0)
            want = "≥ " + number(target.atLeastMs) + " ms" + (want.empty() ? "" : ", " + want);
        if (target.ratio > 0)
            want += (want.empty() ? "" : ", ") + std::string("≤ ") + fixed(target.ratio) + "×";
        return want;
    }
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
    std::map<std::string, std::vector<double>> m_ms;  // every run's time of each benchmark
    std::set<std::string> m_failed;
    std::vector<std::string> m_errors;
    std::vector<double> m_loads;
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
        // The table judges each row from every run of it, so the single runs must reach it.
        if (a.rfind("--benchmark_report_aggregates_only", 0) == 0
            || a.rfind("--benchmark_display_aggregates_only", 0) == 0)
            continue;
        rest.push_back(argv[i]);
    }
    int restc = int(rest.size());
    QApplication app(restc, rest.data());
    bench::plainNumbers();
    benchmark::Initialize(&restc, rest.data());
    // An option the library could not read is said, not run without.
    if (benchmark::ReportUnrecognizedArguments(restc, rest.data()))
        return 2;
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
    // What the cases keep open (windows among them) goes before the application does.
    auto finish = [](int code) {
        for (auto& work : bench::atEnd())
            work();
        return code;
    };
    if (!bench::registerAll(*db, *floor, where))
        return finish(1);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return finish(reporter.failed() ? 1 : 0);
}
