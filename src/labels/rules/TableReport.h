#pragma once

#include "core/db/DbError.h"
#include "core/db/Schema.h"
#include "core/db/Values.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <optional>

class Database;
class RowSet;

// The table report: one of a fixed list of tables, the columns the user ticks and conditions on
// its columns, written as a CSV file. Table and column names reach the statement only from the
// fixed list and from the columns read from the database; every value is bound.
namespace tablereport {

struct Table {
    QString caption;  // as listed and used in the file name
    QString name;     // the table queried
};
const QVector<Table>& tables();
const Table* table(const QString& caption);

// The operators a condition may use.
const QStringList& operators();

// The columns of a listed table, in the table's order, read from the database (so a column
// added meanwhile is offered); card numbers and security codes are left out.
Result<QStringList> columns(Database& db, const QString& caption);

struct Condition {
    QString column, op, value;
};

struct Query {
    QString sql;
    QVariantList params;
    QString refusal;  // why no statement was made, for the user ("" when made)
    bool silent = false;  // nothing to say: the request is not complete yet
    // A condition's value that its column cannot hold (a text against a number or an amount, a
    // flag other than TRUE or FALSE, a text longer than any compared): an error as the
    // database's own would be, taken before any statement runs.
    DbError misfit;
};

// The date a condition's value names, as the user types it or copies it from the report: day,
// month and year in the order of `locale`'s short date, with any of ". / -" or blanks between
// them, the year of four digits or of two, optionally followed by the time of day as the report
// writes it ("14:05:00" or "14:05"); also yyyy-MM-dd, and the short date with a month's name in a
// locale that writes one. A two-digit year is read as the one of the hundred years from 80 before
// `today`'s year to 19 after it (in 2025: 1945 to 2044), so a date the report wrote with two
// digits reads back as itself within that window. nullopt when the value is no date.
std::optional<sqlvalue::WallClock> readDate(const QString& value, const QLocale& locale, const QDate& today);

// The statement for the ticked columns and the conditions (rows without a column or an
// operator are passed over). A "*" in a value stands for any run of characters, and a
// backslash is an ordinary character. A column whose name holds "Date" takes the value as a
// date (readDate), compared as that moment. `offered` are the table's columns as columns() read
// them. Other than with LIKE, a value is read as its column's kind: whole numbers, amounts (in
// `locale` or with a decimal point) and flags are bound as such. With LIKE, an amount is matched
// as the file writes it (csvText in `locale`), another column as its text. A refusal of any row comes
// before a misfit of any row, as the user can mend what is refused in the open window.
Query build(const Database& db, const QString& caption, const QStringList& offered, const QStringList& ticked,
            const QVector<Condition>& conditions, const QLocale& locale = QLocale(),
            const QDate& today = QDate::currentDate());

// A value as the file holds it, in the user's form: Null as "(empty)"; an amount with two places
// as a price box shows it (a German user reads "1234,50"), a rate or percentage in its shortest
// form; a date in the short date form, with the time of day unless it is midnight; a flag as
// TRUE or FALSE; other values trimmed. What the file shows is what the program's boxes read back.
QString csvText(const QVariant& v, schema::Kind kind = schema::Kind::Text, const QLocale& locale = QLocale());
// One line: every field between double quotes, a double quote inside a field doubled; CR LF.
QByteArray csvLine(const QStringList& fields);

// Report_<caption>_<ddMMyy_HH_mm>.csv
QString proposedFileName(const QString& caption, const QDateTime& now);

// Writes the rows of the listed table `caption` (header of `columns`, then one line per row, each
// value in the form of its column's kind) to `path`, replacing it only once it is complete.
Status writeCsv(const RowSet& rows, const QString& caption, const QStringList& columns, const QString& path,
                const QLocale& locale = QLocale());

}  // namespace tablereport
