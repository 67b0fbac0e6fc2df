/*
 * Times stock operations twice over: once through the program's own functions (counters,
 * movements, stock, stocklist) and once as plain SQL sent straight through floorapi, called the
 * floor. Each pair does the same job on the same rows, taken from ctx().made, so the two times can
 * be set side by side. Cases that change units either roll back or put the unit back, because the
 * next iteration needs the same starting rows. registerStockCases names the pairs and then, on
 * PostgreSQL, counts round trips directly. It reads ctx() while registering, so the connections
 * and sample data must exist before it is called.
 */
#include "bench/BenchCases.h"

#include "core/db/Database.h"
#include "stock/rules/StockCounters.h"
#include "stock/rules/StockLine.h"
#include "stock/rules/StockListExport.h"
#include "stock/rules/StockMovements.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <strings.h>
#include <unistd.h>
#include <unordered_map>

namespace bench {

namespace {

using floorapi::Param;
using floorapi::Row;

// ---- the recount: one pass over the line's units, answered by the index on the columns read

const char* const kFloorRecount =
    "UPDATE stock_batch SET (Quantity_available, Allocated, Faulty) = (SELECT "
    "COUNT(CASE WHEN u.Allocated = 'FALSE' AND (u.Condition IS NULL OR u.Condition <> 'FAULTY') THEN 1 END), "
    "COUNT(CASE WHEN u.Allocated = 'TRUE' THEN 1 END), "
    "COUNT(CASE WHEN u.Allocated = 'FALSE' AND u.Condition = 'FAULTY' THEN 1 END) "
    "FROM stock_items u WHERE u.Batch_Code = stock_batch.Batch_Code AND u.Multi_Item = 'FALSE' "
    "AND (u.Location IS NULL OR u.Location <> 'INTERNAL')) WHERE Batch_Code = ? AND (Multi_Item IS NULL OR "
    "Multi_Item <> 'TRUE')";

// BEGIN IMMEDIATE takes SQLite's write lock at once instead of at the first write; PostgreSQL has
// no such form and relies on floorLockLine instead.
const char* begin() { return ctx().postgres ? "BEGIN" : "BEGIN IMMEDIATE"; }

// On PostgreSQL a count that must see what another workstation committed while this one waited
// takes the line's row lock in a statement of its own first (the UPDATE's own snapshot is taken
// before it waits). On SQLite the write transaction already keeps every other writer out.
void floorLockLine(floorapi::Conn& f, long long line)
{
    // The row read is thrown away, since the statement is run for its lock, which lasts until the
    // transaction ends. It must therefore come after begin(). SQLite has no FOR UPDATE clause.
    if (f.isPostgres())
        f.each("SELECT Batch_Code FROM stock_batch WHERE Batch_Code = ? FOR UPDATE", {Param::of(line)},
               [](const Row&) {});
}

// The && chain skips the recount if the transaction did not start. The rollback comes before the
// result is looked at, so a failed recount is undone as well.
void programRecount(benchmark::State& state, qint64 line)
{
    for (auto _ : state) {
        Transaction tx(*ctx().db);
        const bool ok = tx.ok() && counters::checkItemQty(*ctx().db, line).ok();
        tx.rollback();
        if (!ok)
            state.SkipWithError("recount failed");
    }
}

// The same work as programRecount in plain statements. The lock has to be a separate statement
// ahead of the UPDATE, and ROLLBACK both frees it and restores the counts.
void floorRecount(benchmark::State& state, qint64 line)
{
    floorapi::Conn& f = *ctx().floor;
    for (auto _ : state) {
        f.exec(begin());
        floorLockLine(f, line);
        f.exec(kFloorRecount, {Param::of(line)});
        f.exec("ROLLBACK");
    }
}

// ---- release of one unit and its return, each with the line's recount, in one transaction
// that is rolled back so that every run starts from the same rows

void programMovement(benchmark::State& state)
{
    Database& db = *ctx().db;
    // The id is looked up once, outside the timed loop. It stays valid for every iteration because
    // each one rolls its release back.
    auto unit = db.selectRaw(QStringLiteral("SELECT id FROM stock_items WHERE Barcode_No = ?"),
                             {ctx().made.sampleBarcode});
    if (!unit || unit->isEmpty()) {
        state.SkipWithError("no sample unit");
        return;
    }
    const qint64 unitId = unit->rows[0][0].toLongLong();
    for (auto _ : state) {
        Transaction tx(db);
        // The release hands on what the next steps need: batchCode says which line to recount, and
        // rowId is the id that returnItem takes. The original unitId is of no use for the return.
        auto out = movements::releaseStockItem(db, unitId, false);
        bool ok = tx.ok() && out.ok() && counters::recountLockedLine(db, out.batchCode).ok();
        if (ok) {
            auto back = movements::returnItem(db, out.rowId);
            ok = back.ok() && counters::recountLockedLine(db, back.batchCode).ok();
        }
        tx.rollback();
        if (!ok)
            state.SkipWithError("movement failed");
    }
}

// A macro, so that the list can be joined to the SQL text at compile time and the INSERT and
// SELECT halves keep the same columns in the same order. The id column is not in it, so a moved
// row does not carry its id along; the floor statements find the unit by barcode instead.
#define ORV_UNIT_COLUMNS                                                                                          \
    "Category, Manufacturer, Model_Name, Barcode_No, Serial_No, Specification, Status, Location, Engineer, "      \
    "Cosmetic_Damage, Fault_Report, PO_No, Supplier_No, Sales_Price, Grade, Condition, Item_Picker, Allocated, "  \
    "Batch_Code, Stock_Code, Unit_Price, Despatch_No, Sales_Order_No, Invoice_No, Return_No, Entry_Date, "        \
    "Quantity, Multi_Item, Notes, Interface, Sub_Category, Part_Number, Extra1, Extra2, Extra3, Extra4, Extra5, " \
    "Direct"
// The unit moves inside the database, row and all; the floor applies none of the column rules.
const char* const kFloorRelease = "INSERT INTO released_items (" ORV_UNIT_COLUMNS ") SELECT " ORV_UNIT_COLUMNS
                                  " FROM stock_items WHERE Barcode_No = ?";
const char* const kFloorBack = "INSERT INTO stock_items (" ORV_UNIT_COLUMNS ") SELECT " ORV_UNIT_COLUMNS
                               " FROM released_items WHERE Barcode_No = ?";
// Value is worked out here as Sales_Price * Quantity. An invoice row already there for the same
// barcode and order is left as it is, without an error. The row is read from stock_items, so this
// must run before the unit is deleted from there.
const char* const kFloorInvoiceRow =
    "INSERT INTO invoice_items (Sales_Order_No, Barcode_No, Manufacturer, Model_Name, Specification, Serial_No, "
    "Unit_Price, Sales_Price, Return_No, Quantity, Value) SELECT Sales_Order_No, Barcode_No, Manufacturer, "
    "Model_Name, Specification, Serial_No, Unit_Price, Sales_Price, Return_No, Quantity, Sales_Price * Quantity "
    "FROM stock_items WHERE Barcode_No = ? ON CONFLICT (Barcode_No, Sales_Order_No) DO NOTHING";
#undef ORV_UNIT_COLUMNS

void floorMovement(benchmark::State& state)
{
    floorapi::Conn& f = *ctx().floor;
    const std::string barcode = ctx().made.sampleBarcode.toStdString();
    const long long line = ctx().made.sampleLineCode;
    for (auto _ : state) {
        f.exec(begin());
        floorLockLine(f, line);
        // Copy first, delete second: the INSERT reads the row that the DELETE removes. The way
        // back below keeps the same order, and each recount follows a finished move, so it sees
        // the unit gone and then present again.
        f.exec(kFloorRelease, {Param::of(barcode)});
        f.exec("DELETE FROM stock_items WHERE Barcode_No = ?", {Param::of(barcode)});
        f.exec(kFloorRecount, {Param::of(line)});
        f.exec(kFloorBack, {Param::of(barcode)});
        f.exec("DELETE FROM released_items WHERE Barcode_No = ?", {Param::of(barcode)});
        f.exec(kFloorRecount, {Param::of(line)});
        f.exec("ROLLBACK");
    }
}

// ---- a scan: one unit looked up by its barcode, every column of its row

struct Unit {
    // The zero defaults are what floorLookUp returns for a barcode with no row, as its callback
    // then never runs.
    long long id = 0, poNo = 0, batch = 0, despatch = 0, order = 0, invoice = 0, ret = 0, quantity = 0;
    // Prices are whole numbers in ten-thousandths, the scale that SequentialList::money turns into
    // two decimal places.
    long long salesPrice = 0, unitPrice = 0;
    floorapi::Stamp entered = 0;
    // One slot for each of the 26 column numbers in floorLookUp's loop. A column added to that
    // loop needs a larger array, or the write runs past the end.
    std::string text[26];
};

// The order of these columns is a contract with floorLookUp, which reads them by position counting
// from 0. A column inserted in the middle shifts every index after it.
const char* const kFloorUnit =
    "SELECT id, Category, Manufacturer, Model_Name, Barcode_No, Serial_No, Specification, Status, Location, Engineer, "
    "Cosmetic_Damage, Fault_Report, PO_No, Supplier_No, Sales_Price, Grade, Condition, Item_Picker, Allocated, "
    "Batch_Code, Stock_Code, Unit_Price, Despatch_No, Sales_Order_No, Invoice_No, Return_No, Entry_Date, Quantity, "
    "Multi_Item, Notes, Interface, Sub_Category, Part_Number, Extra1, Extra2, Extra3, Extra4, Extra5, Direct, "
    "Despatch_Status FROM stock_items WHERE Barcode_No = ?";

Unit floorLookUp(const std::string& barcode)
{
    Unit u;
    // If several rows share the barcode, each overwrites the one before and the last one read is
    // returned.
    ctx().floor->each(kFloorUnit, {Param::of(barcode)}, [&](const Row& r) {
        u.id = r.i(0);
        int t = 0;
        // Text columns are packed without gaps, so the slot is not the column number: 1 to 11 fill
        // text[0] to text[10], column 13 goes to text[11] and column 20 to text[16]. The skipped
        // numbers up to 27 are read as numbers, money or a date below.
        for (int c : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 16, 17, 18, 20, 28, 29, 30, 31, 32, 33, 34, 35, 36})
            u.text[t++] = r.s(c);
        u.poNo = r.i(12);
        u.salesPrice = r.money(14);
        u.batch = r.i(19);
        u.unitPrice = r.money(21);
        u.despatch = r.i(22);
        u.order = r.i(23);
        u.invoice = r.i(24);
        u.ret = r.i(25);
        u.entered = r.date(26);
        u.quantity = r.i(27);
    });
    return u;
}

void programLookUp(benchmark::State& state)
{
    const QString barcode = ctx().made.sampleBarcode;
    for (auto _ : state) {
        // The result has two layers, and both are tested: the look-up itself may have failed, or
        // it may have worked and hold no unit.
        auto unit = stock::loadUnit(*ctx().db, barcode, false);
        if (!unit || !*unit)
            state.SkipWithError("look-up failed");
    }
}

void floorLookUpCase(benchmark::State& state)
{
    // Converted before the loop, so that the change of string type is not part of the time.
    const std::string barcode = ctx().made.sampleBarcode.toStdString();
    for (auto _ : state)
        benchmark::DoNotOptimize(floorLookUp(barcode).id);
}

// ---- a despatch scan on the largest line: the unit looked up, released onto its order's
// invoice, the line recounted and the work committed. Each run is put back afterwards, out of
// the time measured.

bool programScan(Database& db, const QString& barcode)
{
    // The look-up is done before the transaction opens, and floorDespatchScan keeps the same
    // order. The commit at the end is reached only when the release and the recount have both
    // succeeded.
    auto unit = stock::loadUnit(db, barcode, false);
    if (!unit || !*unit)
        return false;
    Transaction tx(db);
    auto out = movements::releaseStockItem(db, (*unit)->value(QStringLiteral("id")).toLongLong(), true);
    if (!tx.ok() || !out.ok() || !counters::recountLockedLine(db, out.batchCode).ok())
        return false;
    return tx.commit().ok();
}

// The unit back in stock, on its order again, and its invoice row gone.
bool putBack(Database& db, const QString& barcode, qint64 line)
{
    Transaction tx(db);
    // Newest first, so that rows[0] is the latest release if the barcode has been released more
    // than once.
    auto released = db.selectRaw(QStringLiteral("SELECT id FROM released_items WHERE Barcode_No = ? ORDER BY id DESC"),
                                 {barcode});
    if (!released || released->isEmpty())
        return false;
    auto back = movements::returnItem(db, released->rows[0][0].toLongLong());
    if (!back.ok())
        return false;
    // Must come before the recount below, which has to count the unit as allocated again.
    // Otherwise the line's totals would not match the state the next scan starts from.
    db.selectRaw(QStringLiteral("UPDATE stock_items SET Allocated = 'TRUE' WHERE Barcode_No = ?"), {barcode});
    db.selectRaw(QStringLiteral("DELETE FROM invoice_items WHERE Barcode_No = ?"), {barcode});
    return counters::checkItemQty(db, line).ok() && tx.commit().ok();
}

void programDespatchScan(benchmark::State& state)
{
    Database& db = *ctx().db;
    const QString barcode = ctx().made.despatchBarcode;
    const qint64 line = ctx().made.bigLineCode;
    for (auto _ : state) {
        // The time is taken by hand around programScan, commit included, and reported before
        // putBack runs. steady_clock is used because changes to the system time do not move it.
        const auto start = std::chrono::steady_clock::now();
        const bool ok = programScan(db, barcode);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // The loop ends here on failure because the unit may no longer be in stock, and every
        // later scan needs it there.
        if (!ok || !putBack(db, barcode, line)) {
            state.SkipWithError("despatch scan failed");
            break;
        }
    }
}

void floorDespatchScan(benchmark::State& state)
{
    floorapi::Conn& f = *ctx().floor;
    const std::string barcode = ctx().made.despatchBarcode.toStdString();
    const long long line = ctx().made.bigLineCode;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(floorLookUp(barcode).id);
        f.exec(begin());
        floorLockLine(f, line);
        // The invoice row comes first because it is selected from stock_items, which the release
        // then empties of this unit.
        f.exec(kFloorInvoiceRow, {Param::of(barcode)});
        f.exec(kFloorRelease, {Param::of(barcode)});
        f.exec("DELETE FROM stock_items WHERE Barcode_No = ?", {Param::of(barcode)});
        f.exec(kFloorRecount, {Param::of(line)});
        f.exec("COMMIT");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // Restores the rows after the time has been reported. Allocated is among the copied
        // columns, so the unit comes back with its old value and needs no separate UPDATE as in
        // putBack.
        f.exec(begin());
        f.exec(kFloorBack, {Param::of(barcode)});
        f.exec("DELETE FROM released_items WHERE Barcode_No = ?", {Param::of(barcode)});
        // Without this the next iteration's invoice INSERT could meet its own earlier row and do
        // nothing, and less work would be timed.
        f.exec("DELETE FROM invoice_items WHERE Barcode_No = ?", {Param::of(barcode)});
        f.exec(kFloorRecount, {Param::of(line)});
        f.exec("COMMIT");
    }
}

// ---- the stock list CSV of the whole database, after the part numbers are filled in

QString exportPath()
{
    // Created on the first call and kept until the program ends, when the directory is removed
    // with its contents. The export cases share the one path, so each export replaces the last.
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("Stock_List.csv"));
}

// `joined`: through the one statement that follows the category index, as every category's
// list was written before it read each table once.
void programExport(benchmark::State& state, bool joined)
{
    for (auto _ : state) {
        // Part of the timed work, as the matching UPDATE is in floorExport.
        if (auto s = counters::updatePartNums(*ctx().db); !s) {
            state.SkipWithError("part numbers failed");
            break;
        }
        const stocklist::Scope everyCategory{true, {}};
        auto r = joined ? stocklist::writeStockListJoined(*ctx().db, everyCategory, exportPath())
                        : stocklist::writeStockList(*ctx().db, everyCategory, exportPath());
        if (!r) {
            state.SkipWithError("export failed");
            break;
        }
        benchmark::DoNotOptimize(*r);
    }
}

// The floor reads each table once from end to end: the listed lines (sorted here), then every
// unallocated unit, each put with its line through a table of batch codes; the rows go into
// one buffer in the list's order and the file is written at once. The texts go as they are
// stored (no field here needs a change).
class SequentialList {
public:
    // The order is fixed: readUnits needs the m_codes that readLines fills, and write needs both.
    // Nothing is cleared between runs, so an object serves for one run.
    void run(floorapi::Conn& f, const std::string& path)
    {
        readLines(f);
        readUnits(f);
        write(path);
    }
    long long rows() const { return m_rows; }

private:
    void readLines(floorapi::Conn& f)
    {
        // Lines whose three counts are all zero or NULL are left out, and so is a line with a NULL
        // Status, since the comparison with 'Deleted' is then not true.
        f.each("SELECT id, Category, Model_Name, Manufacturer, Model_Specification, Part_Number, Stock_Code, "
               "Batch_Code, Condition, Quantity_available, Faulty, Allocated, Cost_Price, Sales_Price, Multi_Item FROM "
               "stock_batch WHERE (Quantity_available > 0 OR Faulty > 0 OR Allocated > 0) AND Status <> 'Deleted'",
               {}, [&](const Row& r) {
                   Line l;
                   l.id = r.i(0);
                   // Positions are kept as offsets, not pointers, because m_lineText moves in
                   // memory as it grows. The '\0' after each sort key lets strcasecmp read it in
                   // place.
                   l.category = m_lineText.size();
                   append(m_lineText, r.s(1));
                   m_lineText.push_back('\0');
                   l.manufacturer = m_lineText.size();
                   append(m_lineText, r.s(3));
                   m_lineText.push_back('\0');
                   l.multi = r.s(14) == "TRUE";
                   // A Multi_Item line is written as one finished CSV row with its own counts. Any
                   // other line gives no row itself; its units do.
                   if (l.multi) {
                       l.row = m_lineText.size();
                       for (int c : {1, 2, 3, 4, 5, 6}) {
                           append(m_lineText, r.s(c));
                           m_lineText.push_back(',');
                       }
                       number(m_lineText, r.i(7));
                       m_lineText.push_back(',');
                       append(m_lineText, r.s(8));
                       for (int c : {9, 10, 11}) {
                           m_lineText.push_back(',');
                           number(m_lineText, r.i(c));
                       }
                       for (int c : {12, 13}) {
                           m_lineText.push_back(',');
                           money(m_lineText, r.money(c));
                       }
                       m_lineText += "\r\n";
                       l.rowSize = m_lineText.size() - l.row;
                   } else if (!r.null(7)) {
                       // Must run before the push_back below: m_lines.size() is the index this
                       // line is about to get. If a batch code occurs twice, emplace keeps the
                       // first line.
                       m_codes.emplace(r.i(7), m_lines.size());
                   }
                   m_lines.push_back(l);
               });
        // The list's order: category, maker (letter case aside), line.
        m_order.resize(m_lines.size());
        for (size_t k = 0; k < m_order.size(); ++k)
            m_order[k] = k;
        // Sorts indexes and leaves m_lines alone, because m_codes and Unit::line refer to
        // positions in it. The id settles ties, which std::sort would otherwise leave in no fixed
        // order.
        std::sort(m_order.begin(), m_order.end(), [&](size_t a, size_t b) {
            const Line& x = m_lines[a];
            const Line& y = m_lines[b];
            if (int c = strcasecmp(m_lineText.data() + x.category, m_lineText.data() + y.category))
                return c < 0;
            if (int c = strcasecmp(m_lineText.data() + x.manufacturer, m_lineText.data() + y.manufacturer))
                return c < 0;
            return x.id < y.id;
        });
    }

    void readUnits(floorapi::Conn& f)
    {
        f.each("SELECT id, Category, Model_Name, Manufacturer, Specification, Part_Number, Stock_Code, Batch_Code, "
               "Condition, Unit_Price, Sales_Price FROM stock_items WHERE Allocated = 'FALSE'",
               {}, [&](const Row& r) {
                   if (r.null(7))
                       return;
                   const auto line = m_codes.find(r.i(7));
                   // Drops units whose line was not listed and units of Multi_Item lines, which
                   // are not in m_codes.
                   if (line == m_codes.end())
                       return;
                   Unit u{line->second, r.i(0), m_unitText.size(), 0};
                   for (int c : {1, 2, 3, 4, 5, 6}) {
                       append(m_unitText, r.s(c));
                       m_unitText.push_back(',');
                   }
                   number(m_unitText, r.i(7));
                   m_unitText.push_back(',');
                   const std::string_view condition = r.s(8);
                   append(m_unitText, condition);
                   // The length is checked first because a string_view need not end in a zero
                   // byte. Letter case is ignored.
                   const bool faulty = condition.size() == 6 && strncasecmp(condition.data(), "FAULTY", 6) == 0;
                   // Fills Quantity, Faulty and Allocated for a single unit: a faulty one gives
                   // 0,1,0 and any other 1,0,0. Allocated is 0 because the query reads only
                   // unallocated units. The outer commas close Condition and open Cost Price.
                   m_unitText += faulty ? ",0,1,0," : ",1,0,0,";
                   money(m_unitText, r.money(9));
                   m_unitText.push_back(',');
                   money(m_unitText, r.money(10));
                   m_unitText += "\r\n";
                   u.size = m_unitText.size() - u.at;
                   m_units.push_back(u);
               });
    }

    void write(const std::string& path)
    {
        // The units of each line together, by id within it (they come by id from the scan).
        std::vector<size_t> first(m_lines.size() + 1, 0);
        for (const Unit& u : m_units)
            ++first[u.line + 1];
        for (size_t k = 1; k < first.size(); ++k)
            first[k] += first[k - 1];
        std::vector<size_t> byLine(m_units.size());
        // A separate copy to advance while placing units, because first is still needed below for
        // the bounds of each line. Units of one line keep the order in which they were read.
        std::vector<size_t> next(first.begin(), first.end() - 1);
        for (size_t k = 0; k < m_units.size(); ++k)
            byLine[next[m_units[k].line]++] = k;
        std::string out = "Category, Model Name, Manufacturer, Specification, Part Number, Stock Code, Batch Code, "
                          "Condition, Quantity, Faulty, Allocated, Cost Price, Sales Price\r\n";
        // Enough for the whole file, so the appends do not reallocate. It is somewhat too large,
        // as m_lineText also holds the sort keys.
        out.reserve(m_unitText.size() + m_lineText.size() + out.size());
        for (size_t line : m_order) {
            const Line& l = m_lines[line];
            if (l.multi) {
                out.append(m_lineText, l.row, l.rowSize);
                ++m_rows;
                continue;
            }
            // An empty range, for a line without unallocated units, writes nothing.
            for (size_t k = first[line]; k < first[line + 1]; ++k) {
                const Unit& u = m_units[byLine[k]];
                out.append(m_unitText, u.at, u.size);
                ++m_rows;
            }
        }
        // The file replaced only once complete, as the program must: written aside, made
        // durable, renamed over the old one.
        const std::string aside = path + ".new";
        FILE* file = std::fopen(aside.c_str(), "w");
        std::fwrite(out.data(), 1, out.size(), file);
        // Moves the text from stdio's buffer to the system first; fsync can only make durable what
        // the system already has.
        std::fflush(file);
        ::fsync(fileno(file));
        std::fclose(file);
        std::rename(aside.c_str(), path.c_str());
    }

    static void append(std::string& to, std::string_view t) { to.append(t.data(), t.size()); }
    static void number(std::string& to, long long v)
    {
        char b[24];
        // 24 characters are enough, as the longest long long takes 20 with its sign. to_chars
        // writes no end mark, so the returned pointer gives the length.
        to.append(b, std::to_chars(b, b + sizeof b, v).ptr);
    }
    // Ten-thousandths to two places, rounded half away from zero.
    static void money(std::string& to, long long v)
    {
        // For example 123450 becomes 1235 cents and prints as 12.35, and -50 becomes -1 and prints
        // as -0.01. The sign is tested on the rounded cents, so -49 prints as 0.00 without a
        // minus.
        const long long cents = (v >= 0 ? v + 50 : v - 50) / 100;
        if (cents < 0)
            to.push_back('-');
        const long long a = cents < 0 ? -cents : cents;
        number(to, a / 100);
        to.push_back('.');
        to.push_back(char('0' + a / 10 % 10));
        to.push_back(char('0' + a % 10));
    }

    // category, manufacturer and row are offsets into m_lineText; row and rowSize are set only for
    // a Multi_Item line.
    struct Line {
        long long id = 0;
        size_t category = 0, manufacturer = 0, row = 0, rowSize = 0;
        bool multi = false;
    };
    // line is an index into m_lines, and at and size mark the unit's finished CSV row in
    // m_unitText. Inside this class the name hides the Unit used by floorLookUp.
    struct Unit {
        size_t line;
        long long id;
        size_t at, size;
    };
    std::vector<Line> m_lines;
    std::vector<size_t> m_order;
    // Batch code to index in m_lines, for lines that are listed through their units.
    std::unordered_map<long long, size_t> m_codes;
    std::vector<Unit> m_units;
    std::string m_lineText, m_unitText;
    long long m_rows = 0;
};

void floorExport(benchmark::State& state)
{
    floorapi::Conn& f = *ctx().floor;
    const std::string path = exportPath().toStdString();
    // Fills a missing part number from the line's unit with the lowest id. If that unit has none,
    // or there is no unit, the comparison with '' is not true and the line stays untouched. Lines
    // filled by one iteration no longer match in the next.
    const char* const partNumbers =
        "UPDATE stock_batch SET Part_Number = (SELECT u.Part_Number FROM stock_items u WHERE u.Batch_Code = "
        "stock_batch.Batch_Code ORDER BY u.id LIMIT 1) WHERE Part_Number IS NULL AND (SELECT u.Part_Number FROM "
        "stock_items u WHERE u.Batch_Code = stock_batch.Batch_Code ORDER BY u.id LIMIT 1) <> ''";
    for (auto _ : state) {
        f.exec(partNumbers);
        SequentialList list;
        list.run(f, path);
        benchmark::DoNotOptimize(list.rows());
    }
}

// ---- round trips of the scan paths (PostgreSQL)

void reportRoundTrips()
{
    Database& db = *ctx().db;
    if (!db.dialect().isPostgres())
        return;
    const seed::Made& m = ctx().made;
    // Once before counting, so that what is prepared once per connection is.
    programScan(db, m.despatchBarcode);
    // A scan needs the unit in stock, so each one is followed by putBack, outside the counted
    // calls. putBack also calls checkItemQty, which readies that path before the recount is
    // counted below.
    putBack(db, m.despatchBarcode, m.bigLineCode);
    stock::loadUnit(db, m.sampleBarcode, false);
    const int lookUp = roundTrips(db, [&] { stock::loadUnit(db, m.sampleBarcode, false); });
    const int scan = roundTrips(db, [&] { programScan(db, m.despatchBarcode); });
    putBack(db, m.despatchBarcode, m.bigLineCode);
    const int recount = roundTrips(db, [&] { counters::checkItemQty(db, m.sampleLineCode); });
    // The look-up and the scan are entered as checks, while the recount's figure goes only into
    // the report text.
    checks().push_back({"round trips of one barcode look-up (PostgreSQL)", double(lookUp), "round trips", 1, true});
    checks().push_back({"round trips of one despatch scan (PostgreSQL)", double(scan), "round trips", 8, true});
    extraReport().push_back(QStringLiteral("round trips of a recount: %1").arg(recount).toStdString());
}

}  // namespace

void registerStockCases()
{
    const seed::Made& made = ctx().made;
    // Copied into locals so that the lambdas capture plain values, which stay valid after this
    // function returns.
    const qint64 line = made.sampleLineCode;
    const qint64 big = made.bigLineCode;
    pair("RecountLine", {1.5, 5, "", "recount of an ordinary line"},
         [line](benchmark::State& s) { programRecount(s, line); },
         [line](benchmark::State& s) { floorRecount(s, line); });
    pair("RecountBigLine", {1.5, 0, "", "recount of a line with 10,000 units"},
         [big](benchmark::State& s) { programRecount(s, big); },
         [big](benchmark::State& s) { floorRecount(s, big); });
    pair("ReleaseAndReturn", {1.5, 10, "", "release of a unit and its return, each with the recount"},
         programMovement, floorMovement);
    pair("BarcodeLookUp", {0, 1, "", "one barcode looked up (a scan)"}, programLookUp, floorLookUpCase);
    // The two functions of this pair report their own time through SetIterationTime, and this is
    // the one entry whose description ends in true.
    pair("DespatchScan", {1.5, 0, "", "despatch scan on the 10,000-unit line (look-up, release, recount, commit)", true},
         programDespatchScan, floorDespatchScan);
    pair("StockListExport", {1.5, 0, "", "stock list CSV of the whole database, part numbers first"},
         [](benchmark::State& s) { programExport(s, false); }, floorExport);
    // Has no floor function of its own and names StockListExport instead, the case that writes the
    // same list.
    pair("StockListExportJoined",
         {0, 0, "StockListExport", "the same through one joined statement (the category index's plan)"},
         [](benchmark::State& s) { programExport(s, true); });
    // Runs at once, during registration, and on PostgreSQL it commits scans and their put-backs to
    // the database.
    reportRoundTrips();
}

}  // namespace bench
