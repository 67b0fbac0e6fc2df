#include "returns/rules/OrderLineBack.h"

#include "core/db/NamedQuery.h"
#include "stock/rules/StockCounters.h"

namespace returns {
namespace {

const NamedQuery ReleasedLineKept{"ReleasedItemCheckCmd", "line kept",
                                  "UPDATE released_items SET Return_No = NULL WHERE id = ? AND Return_No = ?"};

}  // namespace

Status keepLineSold(Database& db, qint64 releasedId, qint64 returnNo)
{
    if (auto n = db.exec(ReleasedLineKept, {releasedId, returnNo}); !n)
        return n.error();
    return okStatus();
}

Status lineQuantityBack(Database& db, qint64 batchCode, qint64 quantity, bool faulty, qint64 releasedId,
                        qint64 returnNo)
{
    if (auto s = faulty ? counters::markFaulty(db, batchCode, quantity) : counters::restock(db, batchCode, quantity); !s)
        return s;
    if (releasedId > 0)
        if (auto s = keepLineSold(db, releasedId, returnNo); !s)
            return s;
    db.notices().stockLineChanged(batchCode);
    return okStatus();
}

}  // namespace returns
