#include "bench/BenchCases.h"

#include "core/db/Database.h"
#include "core/db/Values.h"
#include "core/LookupCache.h"

#include <memory>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <libpq-fe.h>

namespace bench {

Context& ctx()
{
    static Context c;
    return c;
}

std::vector<std::pair<std::string, Target>>& targets()
{
    static std::vector<std::pair<std::string, Target>> t;
    return t;
}

std::vector<std::function<void()>>& atEnd()
{
    static std::vector<std::function<void()>> work;
    return work;
}

std::vector<std::string>& extraReport()
{
    static std::vector<std::string> lines;
    return lines;
}

std::vector<Check>& checks()
{
    static std::vector<Check> c;
    return c;
}

namespace {

// A floor that fails (a statement the engine refuses) ends its run with the reason.
std::function<void(benchmark::State&)> guarded(std::function<void(benchmark::State&)> fn)
{
    return [fn = std::move(fn)](benchmark::State& state) {
        try {
            fn(state);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
        }
    };
}

}  // namespace

void pair(const std::string& name, const Target& target, std::function<void(benchmark::State&)> program,
          std::function<void(benchmark::State&)> floor)
{
    targets().emplace_back(name, target);
    auto* p = benchmark::RegisterBenchmark(("Program/" + name).c_str(), guarded(std::move(program)));
    p->Unit(benchmark::kMillisecond);
    if (target.manualTime)
        p->UseManualTime();
    if (target.iterations > 0)
        p->Iterations(target.iterations);
    if (floor) {
        auto* f = benchmark::RegisterBenchmark(("Floor/" + name).c_str(), guarded(std::move(floor)));
        f->Unit(benchmark::kMillisecond);
        if (target.manualTime)
            f->UseManualTime();
        if (target.iterations > 0)
            f->Iterations(target.iterations);
    }
}

int roundTrips(Database& db, const std::function<void()>& work) { return db.roundTrips(work); }

long memoryKiB(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

Session adminUser()
{
    Session s;
    s.currentUser = QStringLiteral("ANN");
    s.adminUser = true;
    s.heldRights = s.toolbarValue = 4095;
    s.bookingInRight = s.salesRight = true;
    return s;
}

Session salesUser()
{
    Session s;
    s.currentUser = QStringLiteral("SAM");
    s.heldRights = s.toolbarValue = int(Right::Sales) | int(Right::Stock);
    s.salesRight = true;
    return s;
}

// ---- the look-up cache at start-up

namespace {

// With TZ unset (the usual desktop) the program names the system's zone file at start-up, so the C
// library reads it once; a TZ the user set is kept. The cache load is measured both ways.
void setZone(bool set)
{
    if (set) {
        qputenv("TZ", "UTC");
    } else {
        qunsetenv("TZ");
        sqlvalue::settleLocalTimeZone();
    }
    tzset();
}

void programCacheLoad(benchmark::State& state, bool zoneSet)
{
    const QByteArray before = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    setZone(zoneSet);
    for (auto _ : state) {
        auto cache = std::make_unique<LookupCache>(*ctx().db);
        bool ok = true;
        for (auto& step : cache->startupSteps())
            ok = step.run().ok() && ok;
        // Every list, as the floor reads them: the contacts, read on a connection of their own
        // while the others are read here, waited for.
        cache->awaitWholeReads();
        ok = cache->contactList.size() > 0 && ok;
        if (!ok)
            state.SkipWithError("cache load failed");
        benchmark::DoNotOptimize(cache->contactList.size());
        // The lists are let go of when the program ends, not at start-up: on both sides that
        // is left out of the time.
        state.PauseTiming();
        cache.reset();
        state.ResumeTiming();
    }
    if (hadZone)
        qputenv("TZ", before);
    else
        qunsetenv("TZ");
    tzset();
}

// What the floor's cache load holds: each list in a table of its own.
struct Held {
    floorapi::Table categories{1}, grades{1}, conditions{1}, settings{3}, attributes{2}, categoryAttributes{3},
        subCategories{3}, contacts{15}, orders{3};
};

void floorCacheLoad(benchmark::State& state)
{
    using floorapi::Param;
    using floorapi::Row;
    floorapi::Conn& f = *ctx().floor;
    auto texts = [&](const char* sql, floorapi::Table& out, const std::vector<Param>& params = {}) {
        f.each(sql, params, [&](const Row& r) {
            for (int c = 0; c < out.columns(); ++c)
                out.text(r.s(c));
        });
    };
    for (auto _ : state) {
        // On the connection that is open, as the program's start-up keeps the one it opened.
        auto held = std::make_unique<Held>();
        Held& h = *held;
        texts("SELECT category FROM categories ORDER BY category", h.categories);
        texts("SELECT grade FROM grade ORDER BY id", h.grades);
        texts("SELECT condition FROM condition ORDER BY id", h.conditions);
        texts("SELECT Status, Account_Name, Account_No, Street, Street_1, Town, County, Country, Post_Code, Phone_No, "
              "Contact_Name, Fax, Tax_Code, Mobile, Email FROM contacts ORDER BY Account_No, id",
              h.contacts);
        f.each("SELECT PO_No, Delivery_Date, Supplier_No FROM purchase_order ORDER BY PO_No DESC", {},
               [&](const Row& r) {
                   h.orders.number(r.i(0));
                   h.orders.number(r.date(1));
                   h.orders.text(r.s(2));
               });
        for (const char* type : {"Tax_Code", "Payment", "Card", "Currency", "Credit_Term", "Default_Tax_Code"})
            texts("SELECT Type, Name, Value FROM settings WHERE Type = ? ORDER BY id", h.settings,
                  {Param::of(std::string(type))});
        texts("SELECT category, attribute FROM stock_attributes ORDER BY id", h.attributes);
        texts("SELECT category, attribute, value FROM category_attributes ORDER BY id", h.categoryAttributes);
        texts("SELECT Category, Sub_Category, Value FROM sub_cat ORDER BY id", h.subCategories);
        benchmark::DoNotOptimize(h.contacts.rows() + h.orders.rows() + h.settings.rows());
        state.PauseTiming();
        held.reset();
        state.ResumeTiming();
    }
}

}  // namespace

void registerCacheCases()
{
    pair("CacheLoad", {1.3, 300, "", "look-up cache load at start-up, TZ unset"},
         [](benchmark::State& s) { programCacheLoad(s, false); }, floorCacheLoad);
    pair("CacheLoadZoneSet", {1.3, 300, "CacheLoad", "look-up cache load at start-up, TZ set"},
         [](benchmark::State& s) { programCacheLoad(s, true); });
}

bool registerAll(Database& db, floorapi::Conn& floor, const QString& where)
{
    Context& c = ctx();
    c.db = &db;
    c.floor = &floor;
    c.postgres = db.dialect().isPostgres();
    auto made = seed::describe(db);
    if (!made) {
        std::fprintf(stderr, "cannot read the database: %s\n", qPrintable(made.error().description));
        return false;
    }
    c.made = *made;
    std::printf("database %s\n%s\n", qPrintable(where), qPrintable(c.made.summary()));
    // The memory of the largest grids is measured first, in a process that has done little else.
    registerDocumentCases();
    registerCacheCases();
    registerListCases();
    registerStockCases();
    registerWindowCases();
    registerDateCases();
    registerFollowCases();
    registerShownCases();
    registerResponsivenessCases();
    return true;
}

}  // namespace bench
