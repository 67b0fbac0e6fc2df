/*
 * Reads the accounting package's ledgers through a named Qt connection on the ODBC driver. open
 * checks the data source name, registers a connection under a name of its own and returns the
 * object that owns it; the destructor closes and unregisters it. The object keeps only the
 * connection's name, and each reading method fetches the handle again by that name. Column names
 * are upper-cased both in the rows and in the column list, so the two can be compared whatever
 * case the driver uses.
 */
#include "sage/rules/LedgerSource.h"

#include "core/TextHelpers.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace sage {

namespace {

// Numbers the connections, since Qt replaces an existing connection when another is added under
// the same name.
QAtomicInt g_nextConnection;

// Prefers the data source's own message to the driver's general one. A native code that is not a
// plain number, an empty one included, becomes -1.
DbError errorOf(const QSqlError& e)
{
    bool numeric = false;
    const qint64 number = e.nativeErrorCode().toLongLong(&numeric);
    QString text = e.driverText();
    if (!e.databaseText().isEmpty())
        text = e.databaseText();
    return DbError::make(numeric ? number : -1, text.trimmed(), DbError::Kind::Connection);
}

LedgerRow rowOf(const QSqlRecord& r)
{
    LedgerRow row;
    for (int i = 0; i < r.count(); ++i)
        row.insert(r.fieldName(i).toUpper(), r.value(i));
    return row;
}

// The statements read fixed tables; only the account reference is a value, and it is bound.
QString selectAll(Ledger l) { return QStringLiteral("SELECT * FROM %1").arg(ledgerTable(l)); }

}  // namespace

// Length is counted before trimming, so 32 characters pass and 33 do not. Blanks inside a name are
// allowed.
bool validDataSourceName(const QString& name)
{
    if (name.isEmpty() || name.size() > 32)
        return false;
    static const QString reserved = QStringLiteral("[]{}(),;?*=!@\\");
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control || reserved.contains(c))
            return false;
    return true;
}

DbError noDataSource()
{
    return DbError::make(0, QStringLiteral("No accounting data source is set up."), DbError::Kind::Refused);
}

LedgerSource::LedgerSource(const QString& connectionName) : m_connection(connectionName) {}

// The inner block matters: the QSqlDatabase handle must be gone before removeDatabase is called,
// as Qt warns that a connection is still in use while a handle to it exists.
LedgerSource::~LedgerSource()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

Result<std::unique_ptr<LedgerSource>> LedgerSource::open(const QString& dataSourceName)
{
    // A name of blanks only counts as not set up, which gives the user a different message from an
    // invalid name.
    if (dataSourceName.trimmed().isEmpty())
        return noDataSource();
    if (!validDataSourceName(dataSourceName))
        return DbError::make(0, QStringLiteral("The accounting data source name \"%1\" is not valid.").arg(dataSourceName),
                             DbError::Kind::Refused);
    const QString name = QStringLiteral("sage-ledgers-%1").arg(g_nextConnection.fetchAndAddRelaxed(1));
    // The owner is made before the connection is added, so each early return below unregisters it.
    // The local handle is declared later and therefore destroyed first, as the destructor needs.
    std::unique_ptr<LedgerSource> source(new LedgerSource(name));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
    if (!db.isValid())
        return DbError::make(0, QStringLiteral("The ODBC driver of Qt is not installed."), DbError::Kind::Connection);
    // A bare name is opened as "DSN=<name>".
    db.setDatabaseName(dataSourceName);
    if (!db.open())
        return errorOf(db.lastError());
    return source;
}

Result<QStringList> LedgerSource::columns(Ledger l)
{
    // The false argument keeps Qt from opening the connection again by itself; on a closed one the
    // query fails and its error is returned.
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    // No row is needed: the driver describes the columns of a result that has none.
    if (!q.exec(selectAll(l) + QStringLiteral(" WHERE 1 = 0")))
        return errorOf(q.lastError());
    const QSqlRecord r = q.record();
    QStringList names;
    for (int i = 0; i < r.count(); ++i)
        names << r.fieldName(i).toUpper();
    return names;
}

Result<QVector<LedgerRow>> LedgerSource::readAll(Ledger l)
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    if (!q.exec(selectAll(l)))
        return errorOf(q.lastError());
    QVector<LedgerRow> rows;
    while (q.next())
        rows.append(rowOf(q.record()));
    // next() answers false both at the end of the rows and on a failed fetch. Without this check a
    // ledger cut off halfway would be imported as if it were complete.
    if (q.lastError().isValid())
        return errorOf(q.lastError());
    return rows;
}

Result<std::optional<LedgerRow>> LedgerSource::account(Ledger l, const QString& accountRef)
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    if (!q.prepare(selectAll(l) + QStringLiteral(" WHERE ACCOUNT_REF = ?")))
        return errorOf(q.lastError());
    q.addBindValue(accountRef);
    if (!q.exec())
        return errorOf(q.lastError());
    if (!q.next())
        return std::optional<LedgerRow>();
    return std::optional<LedgerRow>(rowOf(q.record()));
}

Result<QSet<QString>> LedgerSource::accountRefs(Ledger l)
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT ACCOUNT_REF FROM %1").arg(ledgerTable(l))))
        return errorOf(q.lastError());
    QSet<QString> refs;
    // The references are trimmed with the same helper the transaction export uses for its account
    // numbers; references that differ only in what it trims become one entry of the set.
    while (q.next())
        refs.insert(text::trimKey(text::str(q.value(0))));
    return refs;
}

}  // namespace sage
