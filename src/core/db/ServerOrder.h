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
// A list's statement of comparison is a named statement of its rules, written with these macros:
// groups of keys are bound as one JSON value, [[key, key, ...], ...], the cells of a key in the
// order's columns; `order` is the list's ORDER BY written on ORV_KEY(n) (ORV_KEY_PG(n) on
// PostgreSQL, a text there), the n-th cell of a key. The statement reads each key's group and
// place in it (both from 1) and its rank among the keys of its group, as the list's ORDER BY
// orders them: NULLs, letter case and the collation included, keys that order alike sharing one.
#define ORV_KEY(n) "json_extract(member.value, '$[" #n "]')"
#define ORV_RANKED(order)                                                                                  \
    "SELECT grp.key + 1 AS g, member.key + 1 AS m, rank() OVER (PARTITION BY grp.key ORDER BY " order \
    ") AS r FROM json_each(?) AS grp, json_each(grp.value) AS member"
#define ORV_KEY_PG(n) "(member.v->>" #n ")"
#define ORV_RANKED_PG(order)                                                                               \
    "SELECT grp.i AS g, member.j AS m, rank() OVER (PARTITION BY grp.i ORDER BY " order ") AS r FROM "     \
    "json_array_elements(CAST(? AS JSON)) WITH ORDINALITY AS grp(v, i) CROSS JOIN LATERAL "                \
    "json_array_elements(grp.v) WITH ORDINALITY AS member(v, j)"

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
    // rows[i], is asked first (and is the answer where nothing is asked). The statement's error
    // when it fails.
    Result<QVector<int>> places(const RowTable& listed, const QVector<int>& held, const RowTable& incoming,
                                const QVector<int>& rows, const QVector<int>& keys, const QVector<int>& guesses) const;
    // Each group of rows of `table` ranked apart, as the server orders them by the columns `keys`:
    // for each group, the rank of each of its rows (1 for the first; rows that order alike share
    // one). Every rank is 1 where nothing is asked. All the groups are one statement.
    Result<QVector<QVector<int>>> ranks(const RowTable& table, const QVector<QVector<int>>& groups,
                                        const QVector<int>& keys) const;

private:
    // The groups, as bound (see ORV_RANKED), ranked; `sizes` their sizes.
    Result<QVector<QVector<int>>> ranked(const QString& groups, const QVector<int>& sizes) const;

    Database* m_db = nullptr;
    const NamedQuery* m_compare = nullptr;
};
