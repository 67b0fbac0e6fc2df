/*
 * Takes the folders from Qt, ending each non-empty one in a slash.
 */
#include "core/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

static QString withSlash(const QString& p)
{
    // An empty location stays empty: a slash alone would name the root folder.
    if (p.isEmpty())
        return p;
    return p.endsWith(QLatin1Char('/')) ? p : p + QLatin1Char('/');
}

AppPaths AppPaths::standard()
{
    AppPaths p;
    p.roaming = withSlash(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    p.local = withSlash(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
    p.program = withSlash(QCoreApplication::applicationDirPath());
    return p;
}
