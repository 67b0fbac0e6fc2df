#include "stock/rules/LockOrder.h"

#include "core/db/Database.h"
#include "stock/rules/StockQueries.h"

#include <algorithm>

namespace movements {

namespace {

const NamedQuery UnitHeldForWork{"StockItemCheckCmd", "held for a work over several units",
                                 "SELECT Batch_Code FROM stock_items WHERE id = ?{FOR_UPDATE}"};

void sortUnique(QList<qint64>& ids)
{
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

}  // namespace

Result<QList<qint64>> holdUnitsThenLines(Database& db, QList<qint64> stockItemIds)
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
    return holdLines(db, lines);
}

Result<QList<qint64>> holdLines(Database& db, QList<qint64> batchCodes)
{
    sortUnique(batchCodes);
    for (qint64 line : batchCodes)
        if (auto l = db.select(q::StockLineLock, {line}); !l)
            return l.error();
    return batchCodes;
}

}  // namespace movements
