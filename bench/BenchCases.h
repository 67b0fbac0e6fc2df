#pragma once

#include "bench/Floor.h"
#include "bench/Seed.h"
#include "bench/Verdict.h"

#include "core/Session.h"

#include <QString>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <functional>
#include <map>
#include <string>
#include <vector>

class Database;

namespace bench {

// What every case works on: the program's connection, the floor's own connection to the same
// database, and what the generator made.
struct Context {
    Database* db = nullptr;
    floorapi::Conn* floor = nullptr;
    seed::Made made;
    bool postgres = false;
    // How this run names its database, for a measurement made in a process of its own.
    QStringList databaseArguments;
};
Context& ctx();

// What a measurement must meet: at most `ratio` times its floor, under `ms` (0: no such limit).
struct Target {
    double ratio = 0;
    double ms = 0;
    std::string floorName;  // the floor it is set against when not its own ("" for its own)
    std::string what;       // the words of the results table
    bool manualTime = false;  // the case times only part of each run itself
    double atLeastMs = 0;     // no less than this (what is promised to wait so long)
    int iterations = 0;       // each run (the floor's too) this many times (a run of seconds that times a part of it)
    Limits limits() const { return {ratio, ms, atLeastMs}; }
};
// In the order they were registered.
std::vector<std::pair<std::string, Target>>& targets();

// Registers "Program/<name>" and, when given, "Floor/<name>", both in milliseconds.
void pair(const std::string& name, const Target& target, std::function<void(benchmark::State&)> program,
          std::function<void(benchmark::State&)> floor = {});

// Work done before the program ends, while the application object still exists (closing windows).
std::vector<std::function<void()>>& atEnd();

// Lines printed after the table (memory, rows held) for what has no target.
std::vector<std::string>& extraReport();

// A measurement made once, outside the timed table, with the limit it must keep; printed with
// whether it kept it.
struct Check {
    std::string what;
    double figure = 0;
    std::string unit;  // "ms", "MB", "round trips"
    double limit = 0;
    bool inclusive = false;  // "at most the limit" rather than "under it"
    bool met() const { return inclusive ? figure <= limit : figure < limit; }
};
std::vector<Check>& checks();

// The messages a PostgreSQL connection waits for while `work` runs (one per statement sent and
// answered); -1 on SQLite.
int roundTrips(Database& db, const std::function<void()>& work);

// "VmRSS" (resident now) or "VmHWM" (the peak so far) of this process, in KiB.
long memoryKiB(const char* field);

Session adminUser();
Session salesUser();

bool registerAll(Database& db, floorapi::Conn& floor, const QString& where);

// Run as `orvanta-bench --db ... --memory-probe`: the grid of every sales order opened in a process
// that has done nothing else, its memory printed on one line.
int memoryProbe(Database& db);
void registerCacheCases();
void registerListCases();
void registerStockCases();
void registerDocumentCases();
void registerWindowCases();
void registerDateCases();
void registerFollowCases();
void registerResponsivenessCases();
void registerShownCases();

}  // namespace bench
