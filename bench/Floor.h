#pragma once

#include <sqlite3.h>
#include <string>
#include <vector>

// The floor of each measurement: the plainest code straight on the sqlite3 C API.
// One prepared statement; rows stepped and every column read into a plain value.
namespace floorapi {

struct Param {
    enum Kind { Int, Text } kind;
    long long i = 0;
    std::string s;
    static Param of(long long v) { return {Int, v, {}}; }
    static Param of(std::string v) { return {Text, 0, std::move(v)}; }
};

// Runs `sql` and reads every column of every row; returns the number of rows.
long long readAll(sqlite3* db, const char* sql, const std::vector<Param>& params = {},
                  std::vector<std::vector<std::string>>* out = nullptr);
// Runs a statement that returns no rows; returns the rows changed.
long long exec(sqlite3* db, const char* sql, const std::vector<Param>& params = {});

}  // namespace floorapi
