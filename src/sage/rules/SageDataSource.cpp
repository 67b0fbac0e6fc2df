/*
 * Reads the accounting data source's name from the settings and turns it into ODBC connection
 * text.
 */
#include "sage/rules/SageDataSource.h"

#include "core/ErrorReport.h"
#include "core/db/DataQueries.h"
#include "core/db/Database.h"

QString getSageODBC(Database& db, bool* ok)
{
    // ok is set before the error is reported, and is true for a setting that is merely empty.
    auto r = db.scalar(q::SettingsSageODBC);
    if (ok)
        *ok = r.ok();
    if (!r) {
        errors::report(QStringLiteral("OrvantaBas"), QStringLiteral("GetSageODBC"), r.error());
        return {};
    }
    return r->isNull() ? QString() : r->toString();
}

QString odbcConnectionString(const QString& dataSourceName)
{
    if (dataSourceName.isEmpty())
        return {};
    // Inside braces ODBC reads a doubled closing brace as one character of the name: a}b becomes
    // DSN={a}}b};.
    QString quoted = dataSourceName;
    quoted.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QStringLiteral("DSN={%1};").arg(quoted);
}

QString sageConnectionString(Database& db) { return odbcConnectionString(getSageODBC(db)); }
