/*
 * Writes test rows straight into the database as SQL text and reads single values back. The row
 * builders lay a caller's values over a set of defaults and hand the result to insert(), which
 * checks the names against the schema, runs the statement and returns the key the engine gave the
 * row. Codes that contain that key, such as a line's Batch_Code or a unit's barcode, are written
 * by a second statement once the key is known. Failed inserts and updates throw
 * std::runtime_error, while the reading methods answer a failure with an empty value, -1 or a
 * marker text.
 */
#include "support/Rows.h"

#include "core/db/Schema.h"

#include <QDateTime>
#include <stdexcept>

// Gives the first AutoNumber column's name, or an empty string when the table has none. insert()
// puts this name after RETURNING, so it needs a table that has such a column.
static QString keyColumnOf(const schema::Table& t)
{
    for (const auto& c : t.columns)
        if (c.kind == schema::Kind::AutoNumber)
            return QLatin1String(c.name);
    return {};
}

// The table, once every name of `values` is known to be one of its columns.
static const schema::Table& tableOf(const QString& table, const QVariantMap& values)
{
    // Table and column names go into the SQL as text, since placeholders can stand only for
    // values. Checking them here turns a misspelt name into an error that says which one it is,
    // before a statement is run.
    const schema::Table* t = schema::table(table);
    if (!t)
        throw std::runtime_error(("no such table: " + table).toStdString());
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        bool known = false;
        // Case is ignored, so "status" passes for a column named "Status".
        for (const auto& c : t->columns)
            known = known || it.key().compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0;
        if (!known)
            throw std::runtime_error(("no such column: " + table + "." + it.key()).toStdString());
    }
    return *t;
}

qint64 Rows::insert(const QString& table, const QVariantMap& values)
{
    const schema::Table& t = tableOf(table, values);
    // A QVariantMap gives keys() and values() in the same order, sorted by key, so the nth column
    // name meets the nth bound value. For columns A and B of a table T with key id the text is
    // "INSERT INTO T (A, B) VALUES (?, ?) RETURNING id".
    const QStringList cols = values.keys();
    const QStringList marks(cols.size(), QStringLiteral("?"));
    const QString key = keyColumnOf(t);
    // With no columns the second form would give empty parentheses, which PostgreSQL and SQLite
    // both reject, so an all-default row needs DEFAULT VALUES.
    const QString sql = cols.isEmpty()
        ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING %2").arg(table, key)
        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
              .arg(table, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")), key);
    auto r = m_db.selectRaw(sql, values.values());
    if (!r || r->isEmpty())
        throw std::runtime_error(("insert into " + table + " failed: " + r.error().description).toStdString());
    // RETURNING makes the insert answer with one row of one column, the new key.
    return r->rows[0][0].toLongLong();
}

// Only the names in `values` are checked against the schema; `keyColumn` goes into the statement
// as it is given. `values` must hold at least one column, as an empty SET list is not valid SQL.
void Rows::update(const QString& table, const QString& keyColumn, qint64 key, const QVariantMap& values)
{
    tableOf(table, values);
    QStringList sets;
    for (const QString& column : values.keys())
        sets << column + QStringLiteral(" = ?");
    // The key is bound last because its placeholder, in the WHERE clause, comes after those of the
    // SET list.
    QVariantList params = values.values();
    params << key;
    auto r = m_db.selectRaw(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(table, sets.join(QStringLiteral(", ")), keyColumn),
                            params);
    if (!r)
        throw std::runtime_error(("update of " + table + " failed: " + r.error().description).toStdString());
}

// Entries of `over` replace those of `base` and new ones are added. Keys are compared with case,
// so an override must be spelled as the default is: "status" would not replace "Status", and both
// would land in the statement.
static QVariantMap merged(QVariantMap base, const QVariantMap& over)
{
    for (auto it = over.constBegin(); it != over.constEnd(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

// Returns the line's Batch_Code, which is what unit() and countersOf() take, and not always the
// row's id: a test that gives Batch_Code 500 gets 500 back, whatever id the row has.
qint64 Rows::stockLine(const QVariantMap& values)
{
    const QVariantMap defaults{
        {QStringLiteral("Category"), QStringLiteral("LAPTOP")},
        {QStringLiteral("Manufacturer"), QStringLiteral("DELL")},
        {QStringLiteral("Model_Name"), QStringLiteral("LATITUDE")},
        {QStringLiteral("Model_Specification"), QStringLiteral("I5, 8GB")},
        {QStringLiteral("Quantity_available"), 0},
        {QStringLiteral("Allocated"), 0},
        {QStringLiteral("Faulty"), 0},
        {QStringLiteral("Cost_Price"), QStringLiteral("100.00")},
        {QStringLiteral("Sales_Price"), QStringLiteral("150.00")},
        {QStringLiteral("Multi_Item"), QStringLiteral("FALSE")},
        {QStringLiteral("Location"), QStringLiteral("SHELF 1")},
        {QStringLiteral("Status"), QStringLiteral("Complete")},
        {QStringLiteral("Reorder"), QStringLiteral("FALSE")},
        {QStringLiteral("Reorder_Level"), 0},
        {QStringLiteral("PO_No"), 0},
        {QStringLiteral("Supplier"), QStringLiteral("SUPP01")},
        {QStringLiteral("Direct"), QStringLiteral("FALSE")},
        {QStringLiteral("Bundle_No"), 0},
    };
    QVariantMap v = merged(defaults, values);
    const bool codeGiven = values.contains(QStringLiteral("Batch_Code"));
    // The id exists only once the row is written, so a code that was not given is filled in
    // afterwards: a row with id 7 gets Batch_Code 7.
    const qint64 id = insert(QStringLiteral("stock_batch"), v);
    if (!codeGiven)
        m_db.selectRaw(QStringLiteral("UPDATE stock_batch SET Batch_Code = id WHERE id = ?"), {id});
    return codeGiven ? values.value(QStringLiteral("Batch_Code")).toLongLong() : id;
}

// Columns for a unit of either table, stock_items or released_items. Barcode_No is left out
// because insertUnit() makes it from the row's id. Entry_Date is a fixed moment, so it is the same
// on whatever day the test runs.
static QVariantMap unitDefaults(qint64 batchCode)
{
    return {
        {QStringLiteral("Category"), QStringLiteral("LAPTOP")},
        {QStringLiteral("Manufacturer"), QStringLiteral("DELL")},
        {QStringLiteral("Model_Name"), QStringLiteral("LATITUDE")},
        {QStringLiteral("Specification"), QStringLiteral("I5, 8GB")},
        {QStringLiteral("Status"), QStringLiteral("In Stock")},
        {QStringLiteral("Location"), QStringLiteral("SHELF 1")},
        {QStringLiteral("Engineer"), QStringLiteral("TESTER")},
        {QStringLiteral("Cosmetic_Damage"), QStringLiteral("FALSE")},
        {QStringLiteral("Fault_Report"), QStringLiteral("none")},
        {QStringLiteral("PO_No"), 0},
        {QStringLiteral("Supplier_No"), QStringLiteral("SUPP01")},
        {QStringLiteral("Sales_Price"), QStringLiteral("150.00")},
        {QStringLiteral("Unit_Price"), QStringLiteral("100.00")},
        {QStringLiteral("Grade"), QStringLiteral("A")},
        {QStringLiteral("Condition"), QStringLiteral("GOOD")},
        {QStringLiteral("Allocated"), QStringLiteral("FALSE")},
        {QStringLiteral("Batch_Code"), batchCode},
        {QStringLiteral("Entry_Date"), QDateTime(QDate(2026, 1, 5), QTime(9, 30))},
        {QStringLiteral("Quantity"), 1},
        {QStringLiteral("Multi_Item"), QStringLiteral("FALSE")},
        {QStringLiteral("Direct"), QStringLiteral("FALSE")},
    };
}

// Shared by unit() and releasedUnit(), which differ in the table and the default Status. Returns
// the row's id, not its barcode.
static qint64 insertUnit(Rows& rows, Database& db, const QString& table, qint64 batchCode, const QVariantMap& values)
{
    QVariantMap v = merged(unitDefaults(batchCode), values);
    const bool barcodeGiven = values.contains(QStringLiteral("Barcode_No"));
    // The automatic barcode contains the id, so the row goes in under a passing value, which is
    // replaced below once insert() has returned the id.
    if (!barcodeGiven)
        v.insert(QStringLiteral("Barcode_No"), QStringLiteral("PENDING-%1").arg(QDateTime::currentMSecsSinceEpoch()));
    const qint64 id = rows.insert(table, v);
    if (!barcodeGiven)
        db.selectRaw(QStringLiteral("UPDATE %1 SET Barcode_No = ? WHERE id = ?").arg(table),
                     {QStringLiteral("%1-%2").arg(batchCode).arg(QString::number(id, 16).toUpper()), id});
    return id;
}

qint64 Rows::unit(qint64 batchCode, const QVariantMap& values)
{
    return insertUnit(*this, m_db, QStringLiteral("stock_items"), batchCode, values);
}

qint64 Rows::releasedUnit(qint64 batchCode, const QVariantMap& values)
{
    // Status is settled before insertUnit() merges, as the shared defaults would otherwise make
    // the released unit "In Stock". A Status from the test still wins.
    QVariantMap v = values;
    if (!v.contains(QStringLiteral("Status")))
        v.insert(QStringLiteral("Status"), QStringLiteral("Sold"));
    return insertUnit(*this, m_db, QStringLiteral("released_items"), batchCode, v);
}

// IDREF joins the trimmed account number and the upper-case status, so "AB01" with "Customer"
// gives "AB01CUSTOMER". Account_No itself keeps any spaces around it. `values` can override each
// of these columns, but IDREF is built from the arguments and does not follow an overridden
// Status.
qint64 Rows::contact(const QString& accountNo, const QString& status, const QVariantMap& values)
{
    const QVariantMap defaults{
        {QStringLiteral("IDREF"), accountNo.trimmed() + status.toUpper()},
        {QStringLiteral("Account_No"), accountNo},
        {QStringLiteral("Account_Name"), accountNo + QStringLiteral(" LTD")},
        {QStringLiteral("Status"), status},
        {QStringLiteral("Last_Payment"), QDateTime(QDate(1900, 1, 1), QTime(0, 0))},
        {QStringLiteral("Balance"), QStringLiteral("0")},
    };
    return insert(QStringLiteral("contacts"), merged(defaults, values));
}

qint64 Rows::setting(const QString& type, const QVariant& name, const QVariant& value)
{
    return insert(QStringLiteral("settings"),
                  {{QStringLiteral("Type"), type}, {QStringLiteral("Name"), name}, {QStringLiteral("Value"), value}});
}

qint64 Rows::category(const QString& name)
{
    return insert(QStringLiteral("categories"), {{QStringLiteral("category"), name}});
}

// An invalid QVariant means that no row has this key or that the query failed; the two are not
// told apart.
QVariant Rows::valueOf(const QString& table, const QString& keyColumn, qint64 key, const QString& column)
{
    auto r = m_db.selectRaw(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(column, table, keyColumn), {key});
    if (!r || r->isEmpty())
        return {};
    return r->rows[0][0];
}

qint64 Rows::count(const QString& table)
{
    auto r = m_db.selectRaw(QStringLiteral("SELECT count(*) FROM %1").arg(table));
    // -1 stands for a failed query, so that it cannot be taken for an empty table, which gives 0.
    return r && !r->isEmpty() ? r->rows[0][0].toLongLong() : -1;
}

// Both engines hand out the number after the one stored, so key - 1 is stored: for a next key of
// 100 the counter is set to 99.
void Rows::nextKeyIs(const QString& table, qint64 key)
{
    const schema::Table& t = tableOf(table, {});
    const QString name = QLatin1String(t.name);
    // pg_get_serial_sequence takes its column argument literally, without folding case as SQL does
    // for unquoted names, hence toLower(). SQLite keeps its counters as plain rows of
    // sqlite_sequence, where a table has no row until its first insert; deleting and then
    // inserting works whether or not there is one.
    auto set = m_db.dialect().isPostgres()
                   ? m_db.selectRaw(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), CAST(? AS BIGINT))"),
                                    {name, keyColumnOf(t).toLower(), key - 1})
                   : m_db.selectRaw(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ?"), {name});
    // Runs only if the delete succeeded, so that `set` still holds the first error for the check
    // below.
    if (set && !m_db.dialect().isPostgres())
        set = m_db.selectRaw(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"), {name, key - 1});
    if (!set)
        throw std::runtime_error(set.error().description.toStdString());
}

// Reads the line by its Batch_Code, not by its id. A line with 5 available, 2 allocated and 1
// faulty gives "5/2/1", so one comparison in a test covers all three counters. A failed query also
// gives "<no line>".
QString countersOf(Database& db, qint64 line)
{
    auto r = db.selectRaw(QStringLiteral("SELECT Quantity_available, Allocated, Faulty FROM stock_batch "
                                         "WHERE Batch_Code = ?"),
                          {line});
    if (!r || r->isEmpty())
        return QStringLiteral("<no line>");
    return QStringLiteral("%1/%2/%3").arg(r->rows[0][0].toLongLong()).arg(r->rows[0][1].toLongLong()).arg(r->rows[0][2].toLongLong());
}
