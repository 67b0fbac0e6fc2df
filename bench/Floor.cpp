/*
 * Runs SQL straight through libpq or the SQLite C library behind one Conn and one Row, with money
 * and dates turned into whole numbers. A statement goes through start, then step until it returns
 * false, then finish, as exec shows. start gets the statement from prepare, which keeps each one
 * for the life of the connection, and on PostgreSQL sends it through runPostgres. A Row holds
 * either a PostgreSQL result or a SQLite statement, and its readers choose by which is set.
 * Failures to connect, prepare or run are thrown as std::runtime_error.
 */
#include "bench/Floor.h"

#include "core/db/SqliteText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <stdexcept>
#include <unordered_map>

namespace floorapi {

namespace {

// "123.4500", "-0.25", "17": an amount in ten-thousandths.
long long parseMoney(std::string_view t)
{
    // The sign is kept apart from the digits because the whole part of "-0.25" is 0 and could not
    // carry it. There whole is 0 and frac becomes 2500, so the result is -2500.
    bool negative = false;
    size_t i = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+'))
        negative = t[i++] == '-';
    long long whole = 0;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i)
        whole = whole * 10 + (t[i] - '0');
    long long frac = 0;
    int places = 0;
    // At most four decimals are read and further digits are ignored.
    if (i < t.size() && t[i] == '.')
        for (++i; i < t.size() && t[i] >= '0' && t[i] <= '9' && places < 4; ++i, ++places)
            frac = frac * 10 + (t[i] - '0');
    // Pads the fraction to four places: ".5" is read as 5 after one place and becomes 5000.
    for (; places < 4; ++places)
        frac *= 10;
    const long long v = whole * 10000 + frac;
    return negative ? -v : v;
}

// "2025-01-06 08:00:00" as its fields in one number.
Stamp parseStamp(std::string_view t)
{
    // Reads len digits from a fixed position and stops at the end of the text. The characters are
    // not checked, so the text must already have the year-first layout.
    auto n = [&](size_t from, size_t len) {
        long long v = 0;
        for (size_t i = from; i < from + len && i < t.size(); ++i)
            v = v * 10 + (t[i] - '0');
        return v;
    };
    // Text too short for a date gives 0, the same value Row::date gives for null.
    if (t.size() < 10)
        return 0;
    // "2025-01-06" becomes 20250106; with "08:00:00" as 80000 the stamp is 20250106080000. Larger
    // numbers are later times, so stamps compare directly, but their difference is not a duration.
    // A date without a time counts as midnight.
    const long long date = (n(0, 4) * 100 + n(5, 2)) * 100 + n(8, 2);
    const long long time = t.size() >= 19 ? (n(11, 2) * 100 + n(14, 2)) * 100 + n(17, 2) : 0;
    return date * 1000000 + time;
}

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what); }

}  // namespace

// One statement as kept by the connection. SQLite uses only st; the other fields serve PostgreSQL,
// where params numbers the placeholders while the text is rewritten.
struct Conn::Prepared {
    sqlite3_stmt* st = nullptr;
    std::string name;  // PostgreSQL: the prepared statement's name
    std::string text;  // PostgreSQL: the text with $1, $2, ...
    bool sent = false;  // PostgreSQL: prepared on the server
    int params = 0;
};

// ---------------------------------------------------------------- rows

bool Row::null(int c) const
{
    return m_res ? PQgetisnull(m_res, m_row, c) != 0 : sqlite3_column_type(m_st, c) == SQLITE_NULL;
}

long long Row::i(int c) const
{
    // Null reads as 0 with either database, since libpq gives an empty string for it and SQLite
    // converts it to 0. Call null() first where the two must be told apart.
    if (m_res)
        return std::strtoll(PQgetvalue(m_res, m_row, c), nullptr, 10);
    return sqlite3_column_int64(m_st, c);
}

std::string_view Row::s(int c) const
{
    // The view points into the result or the statement's current row and is not a copy. It must be
    // used or copied before the next step on SQLite, and before finish on either.
    if (m_res)
        return {PQgetvalue(m_res, m_row, c), size_t(PQgetlength(m_res, m_row, c))};
    // The text is asked for before its length, because this call may convert the value and the
    // byte count must be that of the converted text.
    const unsigned char* t = sqlite3_column_text(m_st, c);
    return t ? std::string_view(reinterpret_cast<const char*>(t), size_t(sqlite3_column_bytes(m_st, c)))
             : std::string_view();
}

long long Row::money(int c) const
{
    if (m_res)
        return parseMoney(s(c));
    // SQLite stores a type with each value, so one column can hold 17, 17.5 and "17.50". They
    // become 170000, 175000 and 175000; the float is rounded so that a binary fraction just under
    // the amount does not lose a unit.
    switch (sqlite3_column_type(m_st, c)) {
    case SQLITE_INTEGER: return sqlite3_column_int64(m_st, c) * 10000;
    case SQLITE_FLOAT: return std::llround(sqlite3_column_double(m_st, c) * 10000);
    case SQLITE_NULL: return 0;
    default: return parseMoney(s(c));
    }
}

Stamp Row::date(int c) const { return null(c) ? 0 : parseStamp(s(c)); }

// ---------------------------------------------------------------- the connection

Conn::~Conn() { close(); }

void Conn::close()
{
    // Statements are finalized before the connection is closed, because sqlite3_close refuses to
    // close while any are left.
    for (auto& p : m_prepared)
        if (p->st)
            sqlite3_finalize(p->st);
    m_prepared.clear();
    m_byText.clear();
    if (m_lite)
        sqlite3_close(m_lite);
    if (m_pg)
        PQfinish(m_pg);
    // With both pointers null a second close does nothing, which matters because the destructor
    // calls it again.
    m_lite = nullptr;
    m_pg = nullptr;
}

void Conn::reopen()
{
    // Every prepared statement goes with the old connection and is prepared again on its next use.
    // The path or URI, the schema and the kind of database are kept.
    close();
    connect();
}

void Conn::connect()
{
    if (m_postgres) {
        // The session's settings go with the connection itself: no round trip of their own.
        std::string options = "-c client_min_messages=warning -c search_path=";
        // No blank follows the comma, because the server splits the options at blanks. A schema
        // named abc gives search_path=abc,public.
        if (!m_schema.empty())
            options.append(m_schema).append(1, ',');
        options.append("public");
        const char* keys[] = {"dbname", "options", nullptr};
        const char* values[] = {m_where.c_str(), options.c_str(), nullptr};
        // The last argument lets dbname hold a whole connection URI, not just a database name.
        m_pg = PQconnectdbParams(keys, values, 1);
        if (PQstatus(m_pg) != CONNECTION_OK)
            fail(std::string("cannot connect: ") + PQerrorMessage(m_pg));
        return;
    }
    // One thread uses the connection, as the program's: no lock around each call.
    if (sqlite3_open_v2(m_where.c_str(), &m_lite, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        fail("cannot open " + m_where);
    // A lock held by another connection is waited for up to 5000 milliseconds before a call fails
    // as busy.
    sqlite3_busy_timeout(m_lite, 5000);
    // The schema's text columns compare through the program's collation.
    if (!registerUnicodeText(m_lite))
        fail("cannot register the text collation");
    // As the program's connection: a page cache of this size, and with write-ahead logging a
    // commit that waits for the log only.
    exec("PRAGMA cache_size = -65536");
    bool wal = false;
    each("PRAGMA journal_mode", {}, [&](const Row& r) { wal = r.s(0) == "wal"; });
    if (wal)
        exec("PRAGMA synchronous = NORMAL");
}

std::unique_ptr<Conn> Conn::sqlite(const std::string& path)
{
    // Owned from the start, so if connect throws, the destructor still releases the handle that
    // was opened.
    std::unique_ptr<Conn> c(new Conn);
    c->m_where = path;
    c->connect();
    return c;
}

std::unique_ptr<Conn> Conn::postgres(const std::string& uri, const std::string& schema)
{
    std::unique_ptr<Conn> c(new Conn);
    c->m_where = uri;
    c->m_schema = schema;
    c->m_postgres = true;
    c->connect();
    return c;
}

Conn::Prepared& Conn::prepare(const char* sql)
{
    auto it = m_byText.find(sql);
    if (it != m_byText.end())
        return *it->second;
    auto p = std::make_unique<Prepared>();
    if (m_pg) {
        // "?" becomes $1, $2, ... outside quoted text. The statement is prepared on the server
        // with its first run, in the same round trip.
        bool quoted = false;
        // A doubled quote inside a literal flips the flag twice and so leaves it right. "a = ? AND
        // b = 'x?' AND c = ?" gets $1 and $2, and the quoted mark stays.
        for (const char* s = sql; *s; ++s) {
            if (*s == '\'')
                quoted = !quoted;
            if (*s == '?' && !quoted)
                p->text.append(1, '$').append(std::to_string(++p->params));
            else
                p->text += *s;
        }
        // Names run floor1, floor2 and so on. After a reopen they start again at floor1, which is
        // free because prepared statements belong to the server session.
        p->name = std::string("floor").append(std::to_string(m_prepared.size() + 1));
    } else if (sqlite3_prepare_v2(m_lite, sql, -1, &p->st, nullptr) != SQLITE_OK) {
        fail(std::string(sqlite3_errmsg(m_lite)) + " in " + sql);
    }
    // The list owns the statement and the map only points to it. As each is allocated on its own,
    // references handed out stay valid when the list grows.
    m_prepared.push_back(std::move(p));
    m_byText.emplace(sql, m_prepared.back().get());
    return *m_prepared.back();
}

// libpq holds the whole result, so its row count is known at once. SQLite finds rows as it steps,
// and 0 here means not known.
size_t Conn::rowsKnown(const Row& r) { return r.m_res ? size_t(PQntuples(r.m_res)) : 0; }

// One round trip: the values as text (a whole number written into a buffer on the stack), and
// on the statement's first run its preparation sent ahead of it.
pg_result* Conn::runPostgres(const char* sql, Prepared& p, const std::vector<Param>& params)
{
    constexpr size_t kMost = 16;
    if (params.size() > kMost)
        fail(std::string("too many values for ") + sql);
    char numbers[kMost][24];
    const char* values[kMost];
    for (size_t i = 0; i < params.size(); ++i) {
        // A 64-bit number needs at most 20 characters with its sign, so 23 are enough and the 24th
        // place is left for the terminator.
        if (params[i].kind == Param::Int) {
            *std::to_chars(numbers[i], numbers[i] + 23, params[i].i).ptr = '\0';
            values[i] = numbers[i];
        } else {
            values[i] = params[i].s.c_str();
        }
    }
    const int n = int(params.size());
    if (p.sent)
        return PQexecPrepared(m_pg, p.name.c_str(), n, values, nullptr, nullptr, 0);
    // Any step that fails skips the rest, and then no answers are awaited. No parameter types are
    // given, so the server infers them from the statement.
    bool sent = PQenterPipelineMode(m_pg) && PQsendPrepare(m_pg, p.name.c_str(), p.text.c_str(), 0, nullptr)
        && PQsendQueryPrepared(m_pg, p.name.c_str(), n, values, nullptr, nullptr, 0) && PQpipelineSync(m_pg);
    PGresult* answers[2] = {nullptr, nullptr};
    if (sent) {
        // In pipeline mode a null ends each command's results, so the first pass collects the
        // answer to the preparation and the second that of the query. The sync marker follows and
        // must be read too before the mode can be left.
        for (PGresult*& a : answers)
            while (PGresult* r = PQgetResult(m_pg)) {
                if (!a)
                    a = r;
                else
                    PQclear(r);
            }
        while (PGresult* r = PQgetResult(m_pg)) {
            const bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
            PQclear(r);
            if (sync)
                break;
        }
    }
    PQexitPipelineMode(m_pg);
    // Only the preparation decides this. If it worked but the query failed, the statement remains
    // usable, and start finds the error in the returned result.
    p.sent = answers[0] && PQresultStatus(answers[0]) == PGRES_COMMAND_OK;
    if (!p.sent) {
        // The message is copied first because it belongs to the result that is cleared next.
        const std::string why = answers[0] ? PQresultErrorMessage(answers[0]) : PQerrorMessage(m_pg);
        PQclear(answers[0]);
        PQclear(answers[1]);
        fail(why + " in " + p.text);
    }
    PQclear(answers[0]);
    return answers[1];
}

void Conn::start(const char* sql, const std::vector<Param>& params, Row& r)
{
    Prepared& p = prepare(sql);
    if (m_pg) {
        PGresult* res = runPostgres(sql, p, params);
        const auto status = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            const std::string why = res ? PQresultErrorMessage(res) : PQerrorMessage(m_pg);
            PQclear(res);
            fail(why + " in " + sql);
        }
        r.m_res = res;
        // step moves on before it tests, so the row starts one before the first.
        r.m_row = -1;
        return;
    }
    // Bindings can be changed only on a reset statement, and an earlier run that threw may not
    // have reached finish. As equal SQL shares one statement, starting it again while its rows are
    // being read would cut that reading short.
    sqlite3_reset(p.st);
    sqlite3_clear_bindings(p.st);
    for (size_t i = 0; i < params.size(); ++i) {
        // SQLITE_STATIC makes SQLite use the text where it lies, without a copy, so params must
        // live until the last step.
        if (params[i].kind == Param::Int)
            sqlite3_bind_int64(p.st, int(i + 1), params[i].i);
        else
            sqlite3_bind_text(p.st, int(i + 1), params[i].s.data(), int(params[i].s.size()), SQLITE_STATIC);
    }
    r.m_st = p.st;
}

bool Conn::step(Row& r)
{
    if (r.m_res)
        return ++r.m_row < PQntuples(r.m_res);
    const int rc = sqlite3_step(r.m_st);
    if (rc == SQLITE_ROW)
        return true;
    // Anything but a row or the normal end is an error, including a lock that outlasted the busy
    // timeout.
    if (rc != SQLITE_DONE)
        fail(sqlite3_errmsg(m_lite));
    return false;
}

void Conn::finish(Row& r)
{
    if (r.m_res) {
        PQclear(r.m_res);
        r.m_res = nullptr;
    } else if (r.m_st) {
        // The reset ends the run and lets go of its locks but keeps the statement prepared for the
        // next start.
        sqlite3_reset(r.m_st);
    }
}

long long Conn::exec(const char* sql, const std::vector<Param>& params)
{
    Row r;
    start(sql, params, r);
    if (r.m_res) {
        // PQcmdTuples gives an empty string for commands that have no row count, which atoll reads
        // as 0.
        const long long n = std::atoll(PQcmdTuples(r.m_res));
        finish(r);
        return n;
    }
    // SQLite does its work in step, so the statement must be run to its end even when its rows are
    // not wanted.
    while (step(r)) {
    }
    finish(r);
    return sqlite3_changes(m_lite);
}

Table readTable(Conn& c, const char* sql, const std::vector<Param>& params, const char* kinds)
{
    // Each letter of kinds describes the column at its position, so the query must return at least
    // that many columns. "ims" reads a whole number, an amount and a text.
    const int columns = int(std::strlen(kinds));
    Table t(columns);
    c.each(
        sql, params, [&](const Row& r) { t.reserve(Conn::rowsKnown(r), 48); },
        [&](const Row& r) {
            for (int k = 0; k < columns; ++k) {
                switch (kinds[k]) {
                case 'i': t.number(r.i(k)); break;
                case 'm': t.number(r.money(k)); break;
                case 'd': t.number(r.date(k)); break;
                default: t.text(r.s(k)); break;
                }
            }
        });
    return t;
}

}  // namespace floorapi
