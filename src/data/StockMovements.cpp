/*
 * Both moves answer Failed with an error numbered 0 and never use the database they are given, so
 * ok() is false and no unit changes tables.
 */
#include "data/StockMovements.h"

// Placeholder until the movements land.
namespace movements {
Outcome releaseStockItem(Database&, const QString&, bool)
{
    return {Outcome::Kind::Failed, DbError::make(0, QStringLiteral("Stock movements are not built yet."))};
}
Outcome returnItem(Database&, const QString&)
{
    return {Outcome::Kind::Failed, DbError::make(0, QStringLiteral("Stock movements are not built yet."))};
}
QString releaseMessage(const Outcome&, const QString&) { return {}; }
QString returnMessage(const Outcome&, const QString&) { return {}; }
}  // namespace movements
