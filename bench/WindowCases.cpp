#include "bench/BenchCases.h"

#include "core/LookupCache.h"
#include "core/db/Database.h"
#include "stock/rules/StockLine.h"
#include "stock/windows/StockMainWindow.h"
#include "ui/AppContext.h"
#include "ui/QtUiServices.h"

#include <QApplication>
#include <QTabBar>
#include <cstdio>

namespace bench {

namespace {

using floorapi::Param;
using floorapi::Row;

// The program's own services, except that a message is printed (and fails the run) instead of
// waiting for a click.
class BenchServices : public ui::QtServices {
public:
    ui::Answer message(QWidget*, const QString& text, ui::Buttons, ui::Icon, const QString&) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        failed = true;
        return ui::Answer::Ok;
    }
    bool failed = false;
};

struct Window {
    BenchServices services;
    AppContext app;
    std::unique_ptr<LookupCache> cache;
    std::unique_ptr<StockMainWindow> window;
    int tab = -1;
};

Window& stockWindow()
{
    static Window w;
    if (!w.window) {
        ui::setServices(&w.services);
        w.app.db = ctx().db;
        w.cache = std::make_unique<LookupCache>(*ctx().db);
        w.cache->getStockCategories();
        w.app.cache = w.cache.get();
        w.app.session = adminUser();
        w.window = std::make_unique<StockMainWindow>(w.app, stock::recountLine);
        w.window->resize(1280, 800);
        w.window->show();
        QApplication::processEvents();
        w.tab = int(w.cache->categoryList.indexOf(ctx().made.sampleCategory));
        w.window->selectCategoryTab(w.tab);
        QApplication::processEvents();
        atEnd().push_back([] {
            stockWindow().window.reset();
            ui::setServices(nullptr);
        });
    }
    return w;
}

// Whatever the window asked to be painted is painted.
void painted() { QApplication::processEvents(); }

// One category's tab chosen: its list, reorder set and manufacturer list, the grid laid out and
// the window painted.
void programTab(benchmark::State& state)
{
    Window& w = stockWindow();
    for (auto _ : state) {
        w.window->selectCategoryTab(w.tab);
        w.window->repaint();
        painted();
    }
    if (w.services.failed)
        state.SkipWithError("the window showed a message");
}

// A change announced for one line of the open category: that line's row read again and painted.
void programLineChange(benchmark::State& state)
{
    Window& w = stockWindow();
    w.window->selectCategoryTab(w.tab);
    painted();
    const qint64 line = ctx().made.sampleLineCode;
    for (auto _ : state) {
        ctx().db->notices().stockLineChanged(line);
        painted();
    }
    if (w.services.failed)
        state.SkipWithError("the window showed a message");
}

// The same line's row and its reorder state, straight from the database.
void floorLineChange(benchmark::State& state)
{
    floorapi::Conn& f = *ctx().floor;
    const std::string category = ctx().made.sampleCategory.toStdString();
    const long long line = ctx().made.sampleLineCode;
    for (auto _ : state) {
        long long qty = 0, reorder = 0;
        std::string manufacturer;
        f.each("SELECT Batch_Code, Manufacturer, Model_Name, Model_Specification, Quantity_available, Allocated, "
               "Faulty, Cost_Price, Multi_Item, Stock_Code, Location FROM stock_batch WHERE Category = ? AND "
               "Status <> 'Deleted' AND Batch_Code = ?",
               {Param::of(category), Param::of(line)}, [&](const Row& r) {
                   manufacturer = r.s(1);
                   qty = r.i(4);
               });
        f.each("SELECT Batch_Code FROM stock_batch WHERE Reorder = 'TRUE' AND Quantity_available <= Reorder_Level AND "
               "Batch_Code = ?",
               {Param::of(line)}, [&](const Row& r) { reorder = r.i(0); });
        benchmark::DoNotOptimize(qty + reorder);
    }
}

}  // namespace

void registerWindowCases()
{
    // Open from the start, as it is in use on a workstation that despatches: what other work
    // commits reaches it as it would.
    stockWindow();
    pair("CategoryTab", {0, 30, "CategoryListAdmin", "one category's tab in the stock window, paint included"},
         programTab);
    pair("StockChangeOneLine", {0, 5, "", "a stock change in the open stock window (that line's row, painted)"},
         programLineChange, floorLineChange);
}

}  // namespace bench
