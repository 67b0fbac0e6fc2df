#pragma once

#include "core/Session.h"
#include "core/db/RowTable.h"

#include <QStringList>
#include <QVector>

// The rows of a list as the user reads them, cell by cell under its column names: a grid's rows,
// or those of a fresh read of its list, to hold one against the other.
inline QVector<QStringList> cells(const RowTable& t)
{
    QVector<QStringList> out{t.columns()};
    for (int r = 0; r < t.size(); ++r) {
        QStringList row;
        for (int c = 0; c < t.columnCount(); ++c)
            row << t.text(r, c);
        out << row;
    }
    return out;
}

// The user the lists are read for: an administrator sees every column (the order list's Time).
inline Session listsAdministrator()
{
    Session s;
    s.currentUser = QStringLiteral("ANN");
    s.adminUser = true;
    return s;
}
