#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct pg_conn;
struct pg_result;

// The floor of each measurement: the cheapest code a database engineer would write for the same
// rows on the same schema, straight on the engine's C API (sqlite3, or libpq for PostgreSQL).
// Each statement is prepared once and kept (found again by where its text is kept, so a statement
// text must be one that lives as long as the connection: a literal); every column is read as
// what it is (a whole number, an amount in ten-thousandths, a date, a text) into plain values,
// never through a generic value type.
namespace floorapi {

struct Param {
    enum Kind { Int, Text } kind;
    long long i = 0;
    std::string s;
    static Param of(long long v) { return {Int, v, {}}; }
    static Param of(std::string v) { return {Text, 0, std::move(v)}; }
};

// A date and time as its fields packed into one number (a floor keeps dates as they are stored).
using Stamp = long long;

class Conn;

// Rows of a list held as cheaply as they can be: every cell one number in one array (a text's
// place and length in the one buffer of texts), no allocation for a row or a cell.
class Table {
public:
    explicit Table(int columns) : m_columns(columns) {}
    // Room for `rows` rows (and their texts at `textBytes` a row) ahead of time.
    void reserve(size_t rows, size_t textBytes = 0)
    {
        m_cells.reserve(rows * size_t(m_columns));
        m_text.reserve(rows * textBytes);
    }
    void number(long long v) { m_cells.push_back(v); }
    void text(std::string_view t)
    {
        m_cells.push_back(static_cast<long long>(m_text.size() << 24 | (t.size() & 0xffffff)));
        m_text.insert(m_text.end(), t.begin(), t.end());
    }
    int columns() const { return m_columns; }
    size_t rows() const { return m_cells.size() / size_t(m_columns); }
    long long numberAt(size_t row, int c) const { return m_cells[row * size_t(m_columns) + size_t(c)]; }
    std::string_view textAt(size_t row, int c) const
    {
        const auto cell = static_cast<unsigned long long>(numberAt(row, c));
        return {m_text.data() + (cell >> 24), size_t(cell & 0xffffff)};
    }

private:
    int m_columns;
    std::vector<long long> m_cells;
    std::vector<char> m_text;
};

// The current row of a statement.
class Row {
public:
    bool null(int c) const;
    long long i(int c) const;          // a whole number; 0 for Null
    std::string_view s(int c) const;   // a text; empty for Null
    long long money(int c) const;      // an amount in ten-thousandths; 0 for Null
    Stamp date(int c) const;           // 0 for Null

private:
    friend class Conn;
    sqlite3_stmt* m_st = nullptr;
    pg_result* m_res = nullptr;
    int m_row = 0;
};

class Conn {
public:
    ~Conn();
    // A file made by orvanta-seed.
    static std::unique_ptr<Conn> sqlite(const std::string& path);
    // A postgresql:// address; `schema` ("" for none) is put first on the search path.
    static std::unique_ptr<Conn> postgres(const std::string& uri, const std::string& schema);
    bool isPostgres() const { return m_pg != nullptr; }
    // Closes the connection and opens it again, as the program renews its own when it starts:
    // every statement is prepared anew (with its first run) and the engine's caches of this
    // connection start empty.
    void reopen();
    // Rows the statement's current answer holds, when the engine knows them before they are
    // read (PostgreSQL); 0 otherwise.
    static size_t rowsKnown(const Row& r);

    // Runs `sql` ("?" marks each value) and calls `row` for each row; returns the rows.
    template <class F>
    long long each(const char* sql, const std::vector<Param>& params, F&& row)
    {
        return each(sql, params, [](const Row&) {}, std::forward<F>(row));
    }
    // The same, calling `started` once before the first row (to reserve room for the rows).
    template <class S, class F>
    long long each(const char* sql, const std::vector<Param>& params, S&& started, F&& row)
    {
        Row r;
        long long n = 0;
        start(sql, params, r);
        started(const_cast<const Row&>(r));
        while (step(r)) {
            row(const_cast<const Row&>(r));
            ++n;
        }
        finish(r);
        return n;
    }
    // Runs a statement that returns no rows; returns the rows it changed.
    long long exec(const char* sql, const std::vector<Param>& params = {});

private:
    Conn() = default;
    void connect();
    struct Prepared;
    Prepared& prepare(const char* sql);
    void start(const char* sql, const std::vector<Param>& params, Row& r);
    bool step(Row& r);
    void finish(Row& r);

    void close();
    pg_result* runPostgres(const char* sql, Prepared& p, const std::vector<Param>& params);

    std::string m_where, m_schema;
    bool m_postgres = false;
    sqlite3* m_lite = nullptr;
    pg_conn* m_pg = nullptr;
    std::vector<std::unique_ptr<Prepared>> m_prepared;
    std::unordered_map<const char*, Prepared*> m_byText;
};

// Every row `sql` gives into a table. `kinds` names each column's kind, in order: i a whole
// number, m an amount (ten-thousandths), d a date, s a text.
Table readTable(Conn& c, const char* sql, const std::vector<Param>& params, const char* kinds);

}  // namespace floorapi
