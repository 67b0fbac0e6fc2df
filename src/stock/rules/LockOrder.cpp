#include "stock/rules/LockOrder.h"

#include "core/db/Database.h"
#include "stock/rules/StockCounters.h"
#include "stock/rules/StockQueries.h"

#include <algorithm>

namespace movements {

namespace {

const NamedQuery UnitHeldForWork{"StockItemCheckCmd", "held for a work over several units",
                                 "SELECT Batch_Code FROM stock_items WHERE id = ?{FOR_UPDATE}"};
const NamedQuery BundleOwnLine{"StockBatchCheckCmd", "bundle's own line",
                               "SELECT Batch_Code FROM stock_batch WHERE Bundle_No = ?"};
// The server takes the rows as they come out of the sort: in id order, in one statement.
const NamedQuery UnitsOfLineHeld{"StockItemsBatchCmd", "units of a line held",
                                 "SELECT id FROM stock_items WHERE Batch_Code = ? ORDER BY id{FOR_UPDATE}"};
const NamedQuery UnitsOfLine{"StockItemsBatchCmd", "units of a line",
                             "SELECT id FROM stock_items WHERE Batch_Code = ? ORDER BY id"};

void sortUnique(QList<qint64>& ids)
{
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

Status lockEach(Database& db, const QList<qint64>& batchCodes)
{
    for (qint64 line : batchCodes)
        if (auto l = db.select(q::StockLineLock, {line}); !l)
            return l.error();
    return okStatus();
}

Result<QList<qint64>> unitsOfLine(Database& db, const NamedQuery& statement, qint64 batchCode)
{
    auto r = db.select(statement, {batchCode});
    if (!r)
        return r.error();
    QList<qint64> ids;
    for (const auto& row : r->rows)
        ids << row[0].toLongLong();
    return ids;
}

// The lines of the bundles that have one of `lines` among their parts, ascending.
Result<QList<qint64>> bundleLinesOf(Database& db, const QList<qint64>& lines)
{
    QList<qint64> out;
    for (qint64 line : lines) {
        auto bundles = counters::bundlesUsingLine(db, line);
        if (!bundles)
            return bundles.error();
        for (qint64 bundleNo : *bundles) {
            auto own = db.scalar(BundleOwnLine, {bundleNo});
            if (!own)
                return own.error();
            if (own->isValid() && !own->isNull())
                out << own->toLongLong();
        }
    }
    sortUnique(out);
    return out;
}

}  // namespace

Result<QList<qint64>> holdUnitsThenLines(Database& db, QList<qint64> stockItemIds, Bundles bundles)
{
    sortUnique(stockItemIds);
    QList<qint64> lines;
    for (qint64 id : stockItemIds) {
        auto line = db.scalar(UnitHeldForWork, {id});
        if (!line)
            return line.error();
        if (line->isValid() && !line->isNull())
            lines << line->toLongLong();
    }
    return holdLines(db, lines, bundles);
}

Result<QList<qint64>> holdLines(Database& db, QList<qint64> batchCodes, Bundles bundles)
{
    sortUnique(batchCodes);
    if (bundles == Bundles::Left) {
        if (auto s = lockEach(db, batchCodes); !s)
            return s.error();
        return batchCodes;
    }
    // Which bundles a line is part of is known only after the look-up, and taking a line as a
    // part waits for the line's lock: once the lines are held, a second look-up is final. A bundle
    // that took one of them before has its own line unheld, and taking that line now would break
    // the order.
    auto before = bundleLinesOf(db, batchCodes);
    if (!before)
        return before.error();
    QList<qint64> all = batchCodes + *before;
    sortUnique(all);
    if (auto s = lockEach(db, all); !s)
        return s.error();
    auto after = bundleLinesOf(db, batchCodes);
    if (!after)
        return after.error();
    if (!std::includes(all.cbegin(), all.cend(), after->cbegin(), after->cend()))
        return DbError::again();
    return all;
}

Status holdUnitsOfLine(Database& db, qint64 batchCode)
{
    // A unit is booked in (or restocked) with its line's recount in the same work, which waits
    // for the line's lock: once the line is held, a second look-up of its units is final. A unit
    // that came in between is not held, and taking it now, after the line, would break the order.
    auto held = unitsOfLine(db, UnitsOfLineHeld, batchCode);
    if (!held)
        return held.error();
    if (auto s = lockEach(db, {batchCode}); !s)
        return s.error();
    auto now = unitsOfLine(db, UnitsOfLine, batchCode);
    if (!now)
        return now.error();
    if (!std::includes(held->cbegin(), held->cend(), now->cbegin(), now->cend()))
        return DbError::again();
    return okStatus();
}

}  // namespace movements
