#pragma once

#include "core/db/DbError.h"
#include "sage/rules/Ledger.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// The accounting package's data, reached through the ODBC data source named in the settings.
// It is only read. Each object holds its own connection, closed when the object goes.
namespace sage {

// An ODBC data source name that can go into a connection string as it is: at most 32
// characters, none of them a control character or one of []{}(),;?*=!@\ (which ODBC keeps
// for its own syntax).
bool validDataSourceName(const QString& name);

class LedgerSource {
public:
    ~LedgerSource();
    LedgerSource(const LedgerSource&) = delete;
    LedgerSource& operator=(const LedgerSource&) = delete;

    // Opens the data source of this name (no user name or password of its own: the data source
    // carries any login it needs). A name that is not valid is refused before anything is opened.
    static Result<std::unique_ptr<LedgerSource>> open(const QString& dataSourceName);

    // The names of one ledger's columns, upper-cased, as the data source describes its rows.
    Result<QStringList> columns(Ledger l);
    // Every row of one ledger, in the order the data source gives them.
    Result<QVector<LedgerRow>> readAll(Ledger l);
    // The row whose ACCOUNT_REF is exactly this value; nullopt when there is none.
    Result<std::optional<LedgerRow>> account(Ledger l, const QString& accountRef);
    // Every account reference of one ledger, trimmed.
    Result<QSet<QString>> accountRefs(Ledger l);

private:
    explicit LedgerSource(const QString& connectionName);
    QString m_connection;
};

// The error of a data source that is not set up: what a caller shows when there is none.
DbError noDataSource();

}  // namespace sage
