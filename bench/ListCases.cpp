/*
 * Times the stock window's lists and searches twice over: once through the program's rules into a
 * grid model, and once as plain SQL read straight into a table, which serves as the floor.
 * registerListCases takes sample categories and a manufacturer from the seeded data and registers
 * each case as a pair of lambdas, program side and floor side. The floor statements are written
 * out by hand, so a change to what the rules select has to be repeated here for the two sides to
 * stay comparable. Registration ends by loading the full stock list once to report its memory use.
 */
#include "bench/BenchCases.h"

#include "core/db/Database.h"
#include "stock/rules/StockBrowser.h"
#include "ui/RowSetModel.h"

#include <algorithm>
#include <set>
#include <strings.h>
#include <unordered_set>

namespace bench {

namespace {

using floorapi::Param;
using floorapi::Row;

// ---- the floor's stock lines: the fields a list may show, each read as what it is, into one table

// `layout` names the field of each column: b code, m manufacturer, n model, s spec text,
// q quantity, a allocated, f faulty, c cost, x multi-item, k stock code, l location.
floorapi::Table readLines(const char* sql, const char* layout, const std::vector<Param>& params)
{
    // One kind per column, in the order of the select list: "bmnsqafcxkl" becomes "isssiiimsss".
    // The bound leaves the last byte zero, so the string stays terminated; a layout longer than 15
    // letters would lose its tail.
    char kinds[16] = {};
    for (size_t c = 0; layout[c] && c + 1 < sizeof kinds; ++c) {
        switch (layout[c]) {
        case 'b': case 'q': case 'a': case 'f': kinds[c] = 'i'; break;
        case 'c': kinds[c] = 'm'; break;
        default: kinds[c] = 's'; break;
        }
    }
    return floorapi::readTable(*ctx().floor, sql, params, kinds);
}

// The codes of the lines at their reorder level: the index on Reorder holds every column read.
std::unordered_set<long long> floorReorderSet()
{
    // A line exactly at its level counts: 5 available with a level of 5 is in, 6 is out. Lines
    // with no quantity or no level drop out, as the comparison with NULL is not true.
    std::unordered_set<long long> codes;
    ctx().floor->each("SELECT Batch_Code FROM stock_batch WHERE Reorder = 'TRUE' AND Quantity_available <= Reorder_Level",
                      {}, [&](const Row& r) { codes.insert(r.i(0)); });
    return codes;
}

// Each manufacturer once (as stored, letter case significant), trimmed, sorted.
std::vector<std::string> floorManufacturers(bool showAll, const std::string& category)
{
    floorapi::Conn& f = *ctx().floor;
    // The cast and the BINARY collation make DISTINCT tell "Acme" from "ACME" on either database,
    // whatever collation the column has. The showAll forms have no placeholder, so the parameter
    // list below must be empty for them.
    const char* sql = f.isPostgres()
        ? (showAll ? "SELECT DISTINCT Manufacturer::text FROM stock_batch WHERE (Quantity_available > 0 OR Allocated > 0 "
                     "OR Faulty > 0)"
                   : "SELECT DISTINCT Manufacturer::text FROM stock_batch WHERE (Quantity_available > 0 OR Allocated > 0 "
                     "OR Faulty > 0) AND Category = ?")
        : (showAll ? "SELECT DISTINCT Manufacturer COLLATE BINARY FROM stock_batch WHERE (Quantity_available > 0 OR "
                     "Allocated > 0 OR Faulty > 0)"
                   : "SELECT DISTINCT Manufacturer COLLATE BINARY FROM stock_batch WHERE (Quantity_available > 0 OR "
                     "Allocated > 0 OR Faulty > 0) AND Category = ?");
    std::set<std::string> names;
    f.each(sql, showAll ? std::vector<Param>{} : std::vector<Param>{Param::of(category)}, [&](const Row& r) {
        if (r.null(0))
            return;
        // Trimming comes after DISTINCT, so " Acme" and "Acme" arrive as two rows and the set
        // merges them. Only spaces are cut, and a name of nothing but spaces is kept as one empty
        // entry. The view points into the row's text; emplace makes the copy that outlasts the
        // row.
        std::string_view t = r.s(0);
        while (!t.empty() && t.front() == ' ')
            t.remove_prefix(1);
        while (!t.empty() && t.back() == ' ')
            t.remove_suffix(1);
        names.emplace(t);
    });
    std::vector<std::string> out(names.begin(), names.end());
    // The set is ordered by bytes, which puts "Zeta" before "acme"; this sort ignores letter case
    // and turns them round. Names that differ only in case both stay, in no fixed order between
    // themselves.
    std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    });
    return out;
}

// ---- the stock window's refresh: the list for the user, the reorder set, the manufacturer list

void programList(benchmark::State& state, const Session& user, bool showAll, const QString& category)
{
    // Chosen once, outside the loop, so the timing covers the three reads and the model but not
    // the choice of list.
    const stock::ListChoice choice = stock::chooseList(user, SalesPickContext{}, showAll);
    RowSetModel model;  // the window keeps its model from one refresh to the next
    for (auto _ : state) {
        auto rows = stock::loadList(*ctx().db, choice, category);
        auto reorder = stock::reorderSet(*ctx().db);
        auto makers = stock::manufacturerFilter(*ctx().db, showAll, category);
        // All three reads have run before the check. After SkipWithError the loop has to be left
        // by hand, and the break also keeps a failed result from being dereferenced.
        if (!rows || !reorder || !makers) {
            state.SkipWithError("list failed");
            break;
        }
        // From the second iteration on this also replaces the rows of the one before, so letting
        // go of those is part of the time, as in a window that is refreshed.
        model.setRows(std::move(*rows));
        benchmark::DoNotOptimize(model.rowCount());
        benchmark::DoNotOptimize(reorder->size());
    }
}

// A floor statement with what is needed to run it. The layout has one letter for each selected
// column in the same order, and bindsCategory must be true exactly when the SQL holds its one
// placeholder.
struct ListFloor {
    const char* sql;
    const char* layout;
    bool bindsCategory;
};

const ListFloor kAdminCategory{
    "SELECT Batch_Code, Manufacturer, Model_Name, Model_Specification, Quantity_available, Allocated, Faulty, "
    "Cost_Price, Multi_Item, Stock_Code, Location FROM stock_batch WHERE Category = ? AND Status <> 'Deleted' "
    "ORDER BY Manufacturer, Model_Name, Batch_Code",
    "bmnsqafcxkl", true};
// No WHERE at all, so deleted lines and lines with nothing in stock come too, unlike the category
// statement above.
const ListFloor kAdminAll{
    "SELECT Batch_Code, Manufacturer, Model_Name, Model_Specification, Quantity_available, Allocated, Faulty, "
    "Cost_Price, Multi_Item, Stock_Code, Location FROM stock_batch ORDER BY Manufacturer, Model_Name, Batch_Code",
    "bmnsqafcxkl", false};
// Two columns fewer than the administrator's, Allocated and Stock_Code, and so two letters fewer
// in the layout. A line whose whole stock is allocated or faulty has nothing available and is left
// out.
const ListFloor kSalesCategory{
    "SELECT Batch_Code, Manufacturer, Model_Name, Model_Specification, Quantity_available, Faulty, Cost_Price, "
    "Multi_Item, Location FROM stock_batch WHERE Quantity_available > 0 AND Status <> 'Deleted' AND Category = ? "
    "ORDER BY Manufacturer, Model_Name, Batch_Code",
    "bmnsqfcxl", true};

// showAll reaches only the manufacturer query; the rows follow from `list` alone, so the caller
// has to pass a pair that agrees. The three results are freed at the end of each iteration, inside
// the timed part.
void floorList(benchmark::State& state, const ListFloor& list, bool showAll, const QString& category)
{
    const std::string cat = category.toStdString();
    const std::vector<Param> params = list.bindsCategory ? std::vector<Param>{Param::of(cat)} : std::vector<Param>{};
    for (auto _ : state) {
        auto rows = readLines(list.sql, list.layout, params);
        auto reorder = floorReorderSet();
        auto makers = floorManufacturers(showAll, cat);
        benchmark::DoNotOptimize(rows.rows() + reorder.size() + makers.size());
    }
}

// ---- searches: the statement the rules build, its rows in the search grid's model

void programSearch(benchmark::State& state, const stock::SearchStatement& st)
{
    RowSetModel model;  // as the search window keeps its grid's
    for (auto _ : state) {
        // The statement was built at registration, so the time covers running it and filling the
        // model, not building it.
        auto rows = stock::runSearch(*ctx().db, st);
        if (!rows) {
            state.SkipWithError("search failed");
            break;
        }
        model.setRows(std::move(*rows));
        benchmark::DoNotOptimize(model.rowCount());
    }
}

// Reads only the rows: a search refreshes neither the reorder set nor the manufacturer list, so
// neither is read here.
void floorSearch(benchmark::State& state, const char* sql, const char* layout, std::vector<Param> params)
{
    for (auto _ : state) {
        auto rows = readLines(sql, layout, params);
        benchmark::DoNotOptimize(rows.rows());
    }
}

// ---- the largest stock grid: every line (an administrator's Show All), held in its model

void reportLargestGrid()
{
    const stock::ListChoice choice = stock::chooseList(adminUser(), SalesPickContext{}, true);
    // Taken before the model and its rows exist, so the difference below covers both, along with
    // whatever else the process kept from the loading.
    const long before = memoryKiB("VmRSS");
    auto* model = new RowSetModel;
    auto rows = stock::loadList(*ctx().db, choice, QString());
    if (!rows) {
        delete model;
        return;
    }
    // Counted before the rows are moved into the model, since the moved-from result can no longer
    // be relied on for its size.
    const int n = rows->size();
    model->setRows(std::move(*rows));
    const long after = memoryKiB("VmRSS");
    // The figures arrive in KiB and are divided by 1024, so 204800 is printed as 200.0. The peak
    // is that of the whole process up to now, which an earlier step may have set. A failed load
    // returns above and adds no line.
    extraReport().push_back(QStringLiteral("largest stock grid (every line): %1 rows, model %2 MB; process %3 MB "
                                           "resident (%4 MB more than before), peak %5 MB")
                                .arg(n)
                                .arg(model->table().bytes() / 1048576.0, 0, 'f', 1)
                                .arg(after / 1024.0, 0, 'f', 1)
                                .arg((after - before) / 1024.0, 0, 'f', 1)
                                .arg(memoryKiB("VmHWM") / 1024.0, 0, 'f', 1)
                                .toStdString());
    delete model;
}

}  // namespace

void registerListCases()
{
    const seed::Made& made = ctx().made;
    const QString cat = made.sampleCategory;
    const QString big = made.bigLineCategory;
    const Target list{1.3, 150, "", ""};
    // Takes the target by value, so each case gets its own copy with its text filled in and the
    // shared one stays as it was.
    auto named = [](Target t, const char* what) {
        t.what = what;
        return t;
    };
    // The lambdas hold the category by value because this function's locals are gone once it
    // returns. Both sides get the same category and the same showAll, which keeps the pair
    // comparable.
    pair("CategoryListAdmin", named(list, "one category's list, administrator (list, reorder set, manufacturers, model)"),
         [cat](benchmark::State& s) { programList(s, adminUser(), false, cat); },
         [cat](benchmark::State& s) { floorList(s, kAdminCategory, false, cat); });
    pair("CategoryListSales", named(list, "one category's list, sales user"),
         [cat](benchmark::State& s) { programList(s, salesUser(), false, cat); },
         [cat](benchmark::State& s) { floorList(s, kSalesCategory, false, cat); });
    pair("LargestCategoryAdmin", named(list, "largest category's list, administrator"),
         [big](benchmark::State& s) { programList(s, adminUser(), false, big); },
         [big](benchmark::State& s) { floorList(s, kAdminCategory, false, big); });
    // An empty category goes to both sides here: the Show All statements have no placeholder for
    // it, and floorList then binds nothing.
    pair("ShowAllAdmin", named({1.3, 0, "", ""}, "every line (administrator's Show All)"),
         [](benchmark::State& s) { programList(s, adminUser(), true, QString()); },
         [](benchmark::State& s) { floorList(s, kAdminAll, true, QString()); });

    // The quick search is given the first three letters, so "Acme" is searched as "Acm", while the
    // field search further down is given the whole name.
    const QString maker = made.sampleManufacturer;
    const stock::BuiltSearch quick =
        stock::quickSearch(stock::SearchClass::Full, false, cat, QStringLiteral("Manufacturer"), maker.left(3));
    const stock::BuiltSearch quickAll =
        stock::quickSearch(stock::SearchClass::Sales, true, QString(), QStringLiteral("Model Name"), QStringLiteral("A12"));
    const stock::SearchStatement field =
        stock::filterSearch(stock::SearchClass::Full, false, cat, stock::FilterColumn::Manufacturer, maker);
    const Target search{1.3, 100, "", ""};
    // The floor's pattern comes from the rules' own likeContains, not from a second spelling of it
    // here. The strings live in the lambda and so outlast every parameter made from them.
    pair("QuickSearch", named(search, "quick search (manufacturer, one category)"),
         [st = quick.statement](benchmark::State& s) { programSearch(s, st); },
         [c = cat.toStdString(), m = stock::likeContains(maker.left(3)).toStdString()](benchmark::State& s) {
             // The doubled backslash is C++ escaping; the database receives a single one as the
             // LIKE escape character. The ten letters leave out k, as Stock_Code is not selected.
             floorSearch(s,
                         "SELECT Batch_Code, Manufacturer, Model_Name, Model_Specification, Quantity_available, "
                         "Allocated, Faulty, Cost_Price, Multi_Item, Location FROM stock_batch WHERE (Quantity_available "
                         "> 0 OR Allocated > 0 OR Faulty > 0) AND Category = ? AND Manufacturer LIKE ? ESCAPE '\\'",
                         "bmnsqafcxl", {Param::of(c), Param::of(m)});
         });
    // Show All drops the category, so the model text is the only parameter. For the sales user,
    // stock that is only allocated does not count, and lines at the INTERNAL location are left
    // out.
    pair("QuickSearchShowAll", named(search, "quick search (model, Show All, sales user)"),
         [st = quickAll.statement](benchmark::State& s) { programSearch(s, st); },
         [m = stock::likeContains(QStringLiteral("A12")).toStdString()](benchmark::State& s) {
             floorSearch(s,
                         "SELECT Batch_Code, Manufacturer, Model_Name, Model_Specification, Quantity_available, Faulty, "
                         "Cost_Price, Multi_Item, Location FROM stock_batch WHERE Location <> 'INTERNAL' AND "
                         "(Quantity_available > 0 OR Faulty > 0) AND Model_Name LIKE ? ESCAPE '\\'",
                         "bmnsqfcxl", {Param::of(m)});
         });
    // Compares the whole manufacturer name with =, so no pattern and no escape are needed. The
    // category is still bound first, in the order of the placeholders.
    pair("FieldSearch", named(search, "field search (manufacturer filter)"),
         [field](benchmark::State& s) { programSearch(s, field); },
         [c = cat.toStdString(), m = maker.toStdString()](benchmark::State& s) {
             floorSearch(s,
                         "SELECT Batch_Code, Manufacturer, Model_Name, Model_Specification, Quantity_available, "
                         "Allocated, Faulty, Cost_Price, Multi_Item, Location FROM stock_batch WHERE (Quantity_available "
                         "> 0 OR Allocated > 0 OR Faulty > 0) AND Category = ? AND Manufacturer = ?",
                         "bmnsqafcxl", {Param::of(c), Param::of(m)});
         });
    // Runs during registration and outside any timed loop, so its load is in no case's figures.
    reportLargestGrid();
}

}  // namespace bench
