#pragma once

#include <QString>
#include <QVector>

// One named, parameterised statement. `command` is the name the stored layout gives the
// command; `use` tells apart the statements one command runs for different callers.
// Parameters are positional "?" markers; identifiers never vary at run time except through
// the fixed lists of the callers. `pgSql`, when set, replaces `sql` on PostgreSQL.
struct NamedQuery {
    const char* command;
    const char* use;
    const char* sql;
    const char* pgSql = nullptr;

    QString key() const
    {
        return use && *use ? QString::fromLatin1(command) + QLatin1Char('/') + QLatin1String(use)
                           : QString::fromLatin1(command);
    }
};

// Each subsystem lists its statements in one function (dataQueries(), stockQueries(), ...);
// the application gathers them in allNamedQueries() for the test that prepares every one.
using QueryList = QVector<const NamedQuery*>;
