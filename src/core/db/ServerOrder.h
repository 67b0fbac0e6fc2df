#pragma once

#include "core/db/DbError.h"

#include <QVector>

class Database;
class NamedQuery;
class RowTable;

// Where rows go in an open list, as the list's statement orders them on the server. PostgreSQL
// orders texts by the locale its database was made with (de_DE puts Ö with O and weighs hyphens
// and blanks only where the letters alone are equal; ICU and C differ again), which the program
// cannot reproduce; a SQLite file orders by the program's own collation (UNOCASE), so there the
// program's comparison is the engine's and nothing is asked.
//
// A row is placed among the rows the list holds, never after a row found in the table: the list
// may not hold that one yet (committed elsewhere, its notice still on its way). The program's own
// comparison gives a first guess; the server confirms it by comparing the row's key with the held
// keys around it, for every row of a notice in one statement; where it says the guess is off, the
// search gallops and then narrows, each round again one statement for every row still open. A
// wrong local collation costs a few more rounds, never a wrong place, and no round reads the
// table, so the cost does not grow with the list or depend on the table's statistics.
//
// A list's statement of comparison is a named statement of its rules, written with these
// macros: the pairs of keys are bound as one JSON value, [[key placed], [key held]] each, the
// cells of a key in the order's columns; `order` is the list's ORDER BY written on ORV_SIDE(n)
// (ORV_SIDE_PG(n) on PostgreSQL, a text there), the n-th cell of a key. The statement reads the
// number (from 1) of each pair whose held key orders before the placed key or alike, as the
// list's ORDER BY orders them: NULLs, letter case and the collation included.
#define ORV_SIDE(n) "json_extract(pair.value, '$[' || side.s || '][" #n "]')"
#define ORV_HELD_NOT_AFTER(order)                                                                       \
    "SELECT i FROM (SELECT pair.key + 1 AS i, side.s, rank() OVER (PARTITION BY pair.key ORDER BY " order \
    ") AS r FROM json_each(?) AS pair CROSS JOIN (SELECT 0 AS s UNION ALL SELECT 1) AS side) AS ranked "  \
    "WHERE s = 1 AND r = 1"
#define ORV_SIDE_PG(n) "(pair.v->side.s->>" #n ")"
#define ORV_HELD_NOT_AFTER_PG(order)                                                                        \
    "SELECT i FROM (SELECT pair.i, side.s, rank() OVER (PARTITION BY pair.i ORDER BY " order ") AS r FROM " \
    "json_array_elements(CAST(? AS JSON)) WITH ORDINALITY AS pair(v, i) CROSS JOIN (VALUES (0), (1)) AS "   \
    "side(s)) AS ranked WHERE s = 1 AND r = 1"

class ServerOrder {
public:
    // The program's own comparison orders the list.
    ServerOrder() = default;
    // The list's statement of comparison, asked on PostgreSQL; on SQLite nothing is asked.
    ServerOrder(Database& db, const NamedQuery& compare);

    bool asksServer() const { return m_db != nullptr; }

    // For each of the rows `rows` of `incoming`: how many of the rows `held` of `listed` (in the
    // list's order) order before it or alike, by the cells of the columns `keys` of both tables,
    // as the server compares them. `guesses[i]`, where the program's own comparison puts
    // rows[i], is asked first. The list's own error when a statement fails.
    Result<QVector<int>> places(const RowTable& listed, const QVector<int>& held, const RowTable& incoming,
                                const QVector<int>& rows, const QVector<int>& keys, const QVector<int>& guesses) const;

private:
    Database* m_db = nullptr;
    const NamedQuery* m_compare = nullptr;
};
