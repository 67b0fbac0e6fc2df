// Dates read from the database: with the time zone as the program settles it at start-up, and with
// TZ unset as it was before (each local-time conversion then makes the C library look at
// /etc/localtime again).
#include "bench/BenchCases.h"

#include "core/db/Database.h"
#include "core/db/RowTable.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdlib>
#include <ctime>

namespace bench {

namespace {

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

const NamedQuery kOrderDatesQuery{"SalesOrderListCmd", "order dates", QString::fromLatin1(kOrderDates)};

// As a list reads them: into a compact table, each date kept as its digits.
void programOrderDates(benchmark::State& state)
{
    for (auto _ : state) {
        auto r = RowTable::read(ctx().db->cursor(kOrderDatesQuery));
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

// Into QVariants, each date a QDateTime in local time (what a RowSet holds), TZ unset and not.
void programOrderDateTimes(benchmark::State& state)
{
    for (auto _ : state) {
        auto r = ctx().db->select(kOrderDatesQuery);
        if (!r) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(r->size());
    }
}

void programOrderDateTimesTzUnset(benchmark::State& state)
{
    TzUnset unset;
    programOrderDateTimes(state);
}

void floorOrderDates(benchmark::State& state)
{
    struct Order {
        long long no;
        floorapi::Stamp date;
    };
    for (auto _ : state) {
        std::vector<Order> rows;
        ctx().floor->each(kOrderDates, {}, [&](const floorapi::Row& r) { rows.push_back({r.i(0), r.date(1)}); });
        benchmark::DoNotOptimize(rows.size());
    }
}

}  // namespace

void registerDateCases()
{
    pair("OrderDates", {1.3, 0, "", "every sales order's date into a list's table, zone settled at start-up"}, programOrderDates,
         floorOrderDates);
    pair("OrderDatesTzUnset", {1.3, 0, "OrderDates", "the same with TZ unset"}, programOrderDatesTzUnset);
    pair("OrderDateTimes", {0, 0, "OrderDates", "every sales order's date as a QDateTime, zone settled"},
         programOrderDateTimes);
    pair("OrderDateTimesTzUnset", {0, 0, "OrderDates", "every sales order's date as a QDateTime, TZ unset"},
         programOrderDateTimesTzUnset);
}

}  // namespace bench
