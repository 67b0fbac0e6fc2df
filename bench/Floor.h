#pragma once

#include <cstdint>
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
// Each statement is prepared once and kept; every column is read as what it is (a whole
// number, an amount in ten-thousandths, a date, a text) into plain values, never through a
// generic value type.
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
    // Closes the connection and opens it again, as a program does when it starts: every
    // statement is prepared anew and the engine's caches of this connection start empty.
    void reopen();

    // Runs `sql` ("?" marks each value) and calls `row` for each row; returns the rows.
    template <class F>
    long long each(const char* sql, const std::vector<Param>& params, F&& row)
    {
        Row r;
        long long n = 0;
        start(sql, params, r);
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

    std::string m_where, m_schema;
    bool m_postgres = false;
    sqlite3* m_lite = nullptr;
    pg_conn* m_pg = nullptr;
    std::vector<std::unique_ptr<Prepared>> m_prepared;
    std::unordered_map<std::string, Prepared*> m_byText;
};

}  // namespace floorapi
