#pragma once

#include "core/db/DbError.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class Database;

namespace schema {

// Kinds of column of the stored layout.
enum class Kind {
    AutoNumber,  // the row's key, assigned by the insert
    Number,      // a whole number
    Money,       // an amount, NUMERIC(19,4)
    Decimal,     // a rate or percentage, NUMERIC(19,4)
    Text,        // compared without regard to case
    Flag,        // the text 'TRUE' or 'FALSE'
    DateTime,
    Binary,
};

struct Column {
    const char* name;
    Kind kind;
};

struct Table {
    const char* name;
    QVector<Column> columns;
};

// Every table of the database as the latest step leaves it, with the kind of each column, in the
// tables' order. The steps do not read it: a change of the layout is a new step and a change here.
const QVector<Table>& tables();
const Table* table(const QString& name);
// The kind of `column` of `table`, both found without regard to case; Text when either is unknown.
Kind kindOf(const QString& table, const QString& column);

// The width of users.User_Name in characters: it keeps the enciphered name, whose counter
// prefix takes 8 of them.
constexpr int kUserNameWidth = 28;

// The most characters of a value compared with a column. SQLite refuses a LIKE pattern of more
// than 50,000 bytes, which this many characters of up to four bytes each never reach; no text a
// user keeps in a record comes near it.
constexpr int kLongestText = 12500;

// The 38 columns a unit carries from stock (stock_items) to the released units
// (released_items) and back, in the order the tables and the moving statements list them.
const QVector<Column>& unitColumns();
// Their names joined with ", ", for a statement's column list.
QString unitColumnList();

// The spelling the stored layout gives a column (PostgreSQL returns names in lower case).
QString canonicalColumn(const QString& name);

// The schema version a fresh database ends at.
int latestVersion();
// How far an upgrade has come, for whoever started it to show: (done, total) for the earlier
// invoices it turns into billings, its long part on large books, before each one and once all
// are done; (0, 0), which gives no count, as it begins and then often enough in every step (as
// each begins and ends, between the statements of a long one) that nobody is left to wonder
// whether it still runs. Called on the thread that runs the upgrade, inside a step's
// transaction: it never touches the database, and whoever shows it on the windows' thread
// carries it there (the start-up runs the upgrade on a thread of its own).
using UpgradeProgress = std::function<void(qint64 done, qint64 total)>;
// Brings the database to the latest version, one numbered step per transaction. A database of
// an earlier version is upgraded only while no other Orvanta has it open: otherwise refused
// (Kind::Refused, with what to close) and left unchanged (see uselock::beginSoleUse); while
// another program upgrades it, Kind::Upgrading. `progress` hears of an upgrade only, never of
// the making of a new database.
Status migrate(Database& db, const UpgradeProgress& progress = {});
// Runs the steps up to `version` only (an older program's database, for the tests of a step).
Status migrateTo(Database& db, int version, const UpgradeProgress& progress = {});
// The version recorded in the database; 0 for a database without our tables.
Result<int> currentVersion(Database& db);

// What a database holds before the program writes anything into it.
enum class Contents {
    Empty,    // no table at all: a new database, ready for the schema
    Orvanta,  // this program's tables (possibly of an older version, or a first start cut short)
    Foreign,  // tables of something else: the program leaves such a database alone
};
Result<Contents> contents(Database& db);

}  // namespace schema
