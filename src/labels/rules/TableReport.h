#pragma once

#include "core/db/DbError.h"
#include "core/db/Schema.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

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

// The statement for the ticked columns and the conditions (rows without a column or an
// operator are passed over). A "*" in a value stands for any run of characters. A column whose
// name holds "Date" takes the value as a date in `locale`'s short order (or yyyy-MM-dd).
// `offered` are the table's columns as columns() read them. Other than with LIKE, a value is
// read as its column's kind: whole numbers, amounts (in `locale` or with a decimal point) and
// flags are bound as such.
Query build(const Database& db, const QString& caption, const QStringList& offered, const QStringList& ticked,
            const QVector<Condition>& conditions, const QLocale& locale = QLocale());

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
