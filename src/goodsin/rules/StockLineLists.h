#pragma once

#include "core/db/Database.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// What the stock-line window lists and presets: label templates, and the categories,
// manufacturers, models and prices of a purchase order's lines (or, without a purchase order, the
// manufacturers of a category's stock lines). A purchase-order number that is no whole number
// has no lines.
namespace goodsin {

// The names of the label templates, in the order they were made.
Result<QStringList> labelTemplates(Database& db);

// The category of a purchase order's first line, trimmed; nullopt when it has no lines.
Result<std::optional<QString>> poFirstCategory(Database& db, const QString& poNo);
// The manufacturers of a purchase order's lines of a category, trimmed, each once, in line order.
Result<QStringList> poManufacturers(Database& db, const QString& poNo, const QString& category);
// The manufacturers of a category's stock lines (removed lines left out), trimmed, each once.
Result<QStringList> lineManufacturers(Database& db, const QString& category);
// The models of a purchase order's lines of a category and manufacturer (trimmed, exact), each once.
Result<QStringList> poModels(Database& db, const QString& poNo, const QString& category,
                             const QString& manufacturer);

// The first purchase-order line of a model: its columns as stored (Null stays invalid).
struct PoLinePrice {
    QVariant unitPrice, specification, quantity, stockCode, subCategory;
};
Result<std::optional<PoLinePrice>> poLinePrice(Database& db, const QString& poNo, const QString& manufacturer,
                                               const QString& category, const QString& model);

// "Cost Price has to be numerical" / "Sales Price has to be numerical" for a price box whose
// trimmed text is not empty and no amount; "" when the box is fine.
QString costPriceProblem(const QString& text);
QString salesPriceProblem(const QString& text);

}  // namespace goodsin
