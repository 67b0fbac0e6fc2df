/*
 * Each counter call fails with the same error, numbered 0, and leaves the database untouched, so
 * callers that check the status stop there.
 */
#include "data/StockCounters.h"

// Placeholder until the counters land.
namespace counters {
static Status notBuilt() { return DbError::make(0, QStringLiteral("Stock counters are not built yet.")); }
Status checkItemQty(Database&, qint64) { return notBuilt(); }
Status updatePartNums(Database&) { return notBuilt(); }
Status adjustBundleQty(Database&, qint64) { return notBuilt(); }
Status checkBundleQty(Database&, qint64) { return notBuilt(); }
}  // namespace counters
