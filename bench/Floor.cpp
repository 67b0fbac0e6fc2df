#include "bench/Floor.h"

#include <map>
#include <stdexcept>

namespace floorapi {

// Each statement is prepared once and kept, as any program that runs it again would.
static sqlite3_stmt* prepare(sqlite3* db, const char* sql, const std::vector<Param>& params)
{
    static std::map<std::pair<sqlite3*, std::string>, sqlite3_stmt*> prepared;
    sqlite3_stmt*& st = prepared[{db, sql}];
    if (!st && sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    for (size_t i = 0; i < params.size(); ++i) {
        if (params[i].kind == Param::Int)
            sqlite3_bind_int64(st, int(i + 1), params[i].i);
        else
            sqlite3_bind_text(st, int(i + 1), params[i].s.data(), int(params[i].s.size()), SQLITE_STATIC);
    }
    return st;
}

long long readAll(sqlite3* db, const char* sql, const std::vector<Param>& params,
                  std::vector<std::vector<std::string>>* out)
{
    sqlite3_stmt* st = prepare(db, sql, params);
    const int n = sqlite3_column_count(st);
    long long rows = 0;
    std::vector<std::vector<std::string>> local;
    auto& sink = out ? *out : local;
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::vector<std::string> row;
        row.reserve(n);
        for (int c = 0; c < n; ++c) {
            const unsigned char* t = sqlite3_column_text(st, c);
            row.emplace_back(t ? reinterpret_cast<const char*>(t) : "", size_t(sqlite3_column_bytes(st, c)));
        }
        sink.push_back(std::move(row));
        ++rows;
    }
    sqlite3_reset(st);
    return rows;
}

long long exec(sqlite3* db, const char* sql, const std::vector<Param>& params)
{
    sqlite3_stmt* st = prepare(db, sql, params);
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
    return sqlite3_changes(db);
}

}  // namespace floorapi
