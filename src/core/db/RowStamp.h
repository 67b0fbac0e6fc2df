#pragma once

#include "core/db/Database.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

// What a window last read or wrote of the columns its save writes, for one row of one table. A
// save through the stamp is refused when one of those columns no longer holds what the stamp
// says (another workstation, or another window of this one, saved it meanwhile); once the save
// is committed the stamp takes what it wrote. An empty stamp checks nothing.
struct RowStamp {
    QVariantMap columns;

    bool isEmpty() const { return columns.isEmpty(); }
    // `columns` of the first row of `row` as stored; empty when there is no row.
    static RowStamp of(const RowSet& row, const QStringList& columns);
    // `columns` as `from` holds them; the others are kept.
    void take(const RowStamp& from, const QStringList& columns);
    // Whether `now` holds in every one of `columns` what this stamp says, each value of `table`
    // compared as a window means it: texts trimmed (Null and "" alike), amounts exact, dates as
    // dates.
    bool heldBy(const RowStamp& now, const QString& table, const QStringList& columns) const;
};
