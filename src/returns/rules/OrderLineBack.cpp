/*
 * Puts a returned quantity back on a stock line's count and takes the return's number off the sold
 * row, leaving that row's quantity alone.
 */
#include "returns/rules/OrderLineBack.h"

#include "core/db/NamedQuery.h"
#include "stock/rules/PutBack.h"
#include "stock/rules/StockCounters.h"

namespace returns {
namespace {

const NamedQuery ReleasedLineKept{"ReleasedItemCheckCmd", "line kept",
                                  "UPDATE released_items SET Return_No = NULL WHERE id = ? AND Return_No = ?"};

}  // namespace

Status keepLineSold(Database& db, qint64 releasedId, qint64 returnNo)
{
    // Matching no row still counts as success: the sold row may carry another return's number by
    // now.
    if (auto n = db.exec(ReleasedLineKept, {releasedId, returnNo}); !n)
        return n.error();
    return okStatus();
}

Result<qint64> lineQuantityBack(Database& db, qint64 batchCode, const QString& barcode, qint64 quantity, bool faulty,
                                qint64 releasedId, qint64 returnNo)
{
    // The receiving line is settled before anything is written, and it may differ from batchCode,
    // so the later steps use *line.
    auto line = stock::lineTakingQuantityBack(db, batchCode, barcode, quantity);
    if (!line)
        return line.error();
    if (auto s = faulty ? counters::markFaulty(db, *line, quantity) : counters::restock(db, *line, quantity); !s)
        return s.error();
    if (releasedId > 0)
        if (auto s = keepLineSold(db, releasedId, returnNo); !s)
            return s.error();
    db.notices().stockLineChanged(*line);
    return *line;
}

}  // namespace returns
