#pragma once

#include "core/db/Database.h"

#include <optional>

// What the despatch details of a unit look up before they open its invoice or its order.
namespace despatch {

// The invoice number a despatch carries: nullopt when there is no such despatch, 0 while it has
// none (it has not gone out yet).
Result<std::optional<qint64>> invoiceOfDespatch(Database& db, qint64 despatchNo);
// The status of a sales order, trimmed; nullopt when there is no such order.
Result<std::optional<QString>> salesOrderStatus(Database& db, qint64 salesOrderNo);

}  // namespace despatch
