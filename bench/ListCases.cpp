#include "bench/BenchCases.h"
#include "bench/Floor.h"
#include "bench/Seed.h"

#include "core/db/Database.h"
#include "ui/RowSetModel.h"
#include "stock/rules/StockBrowser.h"
#include "stock/rules/StockQueries.h"

#include <QFile>
#include <benchmark/benchmark.h>
#include <set>

namespace bench {

namespace {

using floorapi::Param;

Database* g_db = nullptr;
sqlite3* g_raw = nullptr;
seed::Made g_made;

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

// The stock window's refresh: the list for the user, the reorder set, all rows in the grid's model.
void programList(benchmark::State& state, const Session& user, bool showAll, const QString& category)
{
    const stock::ListChoice choice = stock::chooseList(user, SalesPickContext{}, showAll);
    for (auto _ : state) {
        RowSetModel model;
        auto rows = stock::loadList(*g_db, choice, category);
        auto reorder = stock::reorderSet(*g_db);
        auto makers = stock::manufacturerFilter(*g_db, showAll, category);
        if (!rows || !reorder || !makers) {
            state.SkipWithError("list failed");
            break;
        }
        model.setRows(std::move(*rows));
        benchmark::DoNotOptimize(model.rowCount());
        benchmark::DoNotOptimize(reorder->size());
    }
}

void floorList(benchmark::State& state, const Session& user, bool showAll, const QString& category)
{
    const stock::ListChoice choice = stock::chooseList(user, SalesPickContext{}, showAll);
    const std::string sql = g_db->sqlFor(*choice.query).toStdString();
    const std::string reorder = g_db->sqlFor(q::StockReorderSet).toStdString();
    std::vector<Param> params;
    if (choice.bindsCategory)
        params.push_back(Param::of(category.toStdString()));
    // The manufacturer filter list: each name once, sorted.
    const std::string makers =
        g_db->sqlFor(showAll ? q::FilterManufacturersShowAll : q::FilterManufacturers).toStdString();
    std::vector<Param> makerParams;
    if (!showAll)
        makerParams.push_back(Param::of(category.toStdString()));
    for (auto _ : state) {
        std::vector<std::vector<std::string>> rows;
        floorapi::readAll(g_raw, sql.c_str(), params, &rows);
        benchmark::DoNotOptimize(floorapi::readAll(g_raw, reorder.c_str()));
        std::vector<std::vector<std::string>> names;
        floorapi::readAll(g_raw, makers.c_str(), makerParams, &names);
        std::set<std::string> unique;
        for (auto& n : names)
            if (!n[0].empty())
                unique.insert(n[0]);
        benchmark::DoNotOptimize(unique.size());
        benchmark::DoNotOptimize(rows.size());
    }
}

// A search: the statement the rules build, its rows in the search grid's model.
void programSearch(benchmark::State& state, const stock::SearchStatement& st)
{
    for (auto _ : state) {
        RowSetModel model;
        auto rows = stock::runSearch(*g_db, st);
        if (!rows) {
            state.SkipWithError("search failed");
            break;
        }
        model.setRows(std::move(*rows));
        benchmark::DoNotOptimize(model.rowCount());
    }
}

void floorSearch(benchmark::State& state, const stock::SearchStatement& st)
{
    const std::string sql = (g_db->sqlFor(*st.base) + st.tail).toStdString();
    std::vector<Param> params;
    for (const QVariant& v : st.params) {
        if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
            params.push_back(Param::of(v.toLongLong()));
        else
            params.push_back(Param::of(v.toString().toStdString()));
    }
    for (auto _ : state) {
        std::vector<std::vector<std::string>> rows;
        floorapi::readAll(g_raw, sql.c_str(), params, &rows);
        benchmark::DoNotOptimize(rows.size());
    }
}

// "VmRSS" (resident now) or "VmHWM" (the peak so far) of this process, in KiB.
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

// The largest grid: every stock line (an administrator's Show All), held in its model.
void reportLargestGrid()
{
    const stock::ListChoice choice = stock::chooseList(adminUser(), SalesPickContext{}, true);
    const long before = memoryKiB("VmRSS");
    auto* model = new RowSetModel;
    auto rows = stock::loadList(*g_db, choice, QString());
    if (!rows) {
        delete model;
        return;
    }
    const int n = rows->size();
    model->setRows(std::move(*rows));
    const long after = memoryKiB("VmRSS");
    const long peak = memoryKiB("VmHWM");
    extraReport().push_back(QStringLiteral("largest grid model: %1 rows, %2 MB while held; process %3 MB resident, "
                                           "peak %4 MB")
                                .arg(n)
                                .arg((after - before) / 1024.0, 0, 'f', 1)
                                .arg(after / 1024.0, 0, 'f', 1)
                                .arg(peak / 1024.0, 0, 'f', 1)
                                .toStdString());
    delete model;
}

}  // namespace

void registerListCases(Database& db, sqlite3* raw, const seed::Made& made)
{
    g_db = &db;
    g_raw = raw;
    g_made = made;
    const QString cat = made.sampleCategory;
    const QString big = made.bigLineCategory;
    auto reg = [](const char* name, auto fn) { benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond); };
    reg("Program/CategoryListAdmin", [cat](benchmark::State& s) { programList(s, adminUser(), false, cat); });
    reg("Floor/CategoryListAdmin", [cat](benchmark::State& s) { floorList(s, adminUser(), false, cat); });
    reg("Program/CategoryListSales", [cat](benchmark::State& s) { programList(s, salesUser(), false, cat); });
    reg("Floor/CategoryListSales", [cat](benchmark::State& s) { floorList(s, salesUser(), false, cat); });
    reg("Program/LargestCategoryAdmin", [big](benchmark::State& s) { programList(s, adminUser(), false, big); });
    reg("Floor/LargestCategoryAdmin", [big](benchmark::State& s) { floorList(s, adminUser(), false, big); });
    reg("Program/ShowAllAdmin", [](benchmark::State& s) { programList(s, adminUser(), true, QString()); });
    reg("Floor/ShowAllAdmin", [](benchmark::State& s) { floorList(s, adminUser(), true, QString()); });

    const QString maker = made.sampleManufacturer;
    const stock::BuiltSearch quick =
        stock::quickSearch(stock::SearchClass::Full, false, cat, QStringLiteral("Manufacturer"), maker.left(3));
    const stock::BuiltSearch quickAll =
        stock::quickSearch(stock::SearchClass::Sales, true, QString(), QStringLiteral("Model Name"), QStringLiteral("A12"));
    const stock::SearchStatement field =
        stock::filterSearch(stock::SearchClass::Full, false, cat, stock::FilterColumn::Manufacturer, maker);
    reg("Program/QuickSearch", [st = quick.statement](benchmark::State& s) { programSearch(s, st); });
    reg("Floor/QuickSearch", [st = quick.statement](benchmark::State& s) { floorSearch(s, st); });
    reg("Program/QuickSearchShowAll", [st = quickAll.statement](benchmark::State& s) { programSearch(s, st); });
    reg("Floor/QuickSearchShowAll", [st = quickAll.statement](benchmark::State& s) { floorSearch(s, st); });
    reg("Program/FieldSearch", [field](benchmark::State& s) { programSearch(s, field); });
    reg("Floor/FieldSearch", [field](benchmark::State& s) { floorSearch(s, field); });
    reportLargestGrid();
}

}  // namespace bench
