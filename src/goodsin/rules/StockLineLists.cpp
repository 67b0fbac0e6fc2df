/*
 * Supplies the choices and suggested prices shown when a stock line is entered, and words the
 * complaint about a price that is no number. The lookups only read, and they need no particular
 * order of calls. Those that start from a purchase order turn its text into a number first and
 * answer empty, without a query, when it is none. Manufacturer and model keys pass through
 * stock::lineKeyText, so that they compare alike whichever lookup they came from.
 */
#include "goodsin/rules/StockLineLists.h"

#include "core/Money.h"
#include "core/SettingsTypes.h"
#include "core/TextHelpers.h"
#include "core/db/DataQueries.h"
#include "goodsin/rules/GoodsInQueries.h"
#include "stock/rules/StockLine.h"

namespace goodsin {

namespace {

// " 1042 " gives 1042; an empty text or "PO12" gives nullopt, which callers treat as having
// nothing to list, not as an error.
std::optional<qint64> poNumber(const QString& poNo)
{
    bool ok = false;
    const qint64 n = poNo.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// The keys of one column as every road trims them (stock::lineKeyText), each once, in row order.
QStringList distinctTrimmed(const RowSet& rows, int column)
{
    QStringList out;
    for (const auto& row : rows.rows) {
        const QString v = stock::lineKeyText(text::str(row.value(column)));
        // A Null key is left out, but a key that is empty without being Null is kept once. The
        // test for repeats runs on the trimmed text, so keys differing only in what is trimmed off
        // give one entry.
        if (!row.value(column).isNull() && !out.contains(v))
            out << v;
    }
    return out;
}

// An empty box counts as numeric, so clearing a price brings no complaint.
bool numeric(const QString& text) { return text.trimmed().isEmpty() || Money::parse(text).has_value(); }

}  // namespace

Result<QStringList> labelTemplates(Database& db)
{
    auto r = db.select(q::SettingsByType, {QString(settingtypes::Template)});
    if (!r)
        return r.error();
    QStringList names;
    for (int i = 0; i < r->size(); ++i)
        names << r->text(i, QStringLiteral("Name"));
    return names;
}

// An empty optional means that the text is no number or that the order has no category row; a
// failed query is an error. The category is taken from the first row only.
Result<std::optional<QString>> poFirstCategory(Database& db, const QString& poNo)
{
    const auto po = poNumber(poNo);
    if (!po)
        return std::optional<QString>();
    auto r = db.select(q::PoFirstCategory, {*po});
    if (!r)
        return r.error();
    if (r->isEmpty())
        return std::optional<QString>();
    return std::optional<QString>(text::str(r->rows[0][0]).trimmed());
}

Result<QStringList> poManufacturers(Database& db, const QString& poNo, const QString& category)
{
    const auto po = poNumber(poNo);
    if (!po)
        return QStringList();
    auto r = db.select(q::PoManufacturers, {*po, category});
    if (!r)
        return r.error();
    return distinctTrimmed(*r, 0);
}

Result<QStringList> lineManufacturers(Database& db, const QString& category)
{
    auto r = db.select(q::LineManufacturers, {category});
    if (!r)
        return r.error();
    return distinctTrimmed(*r, 0);
}

Result<QStringList> poModels(Database& db, const QString& poNo, const QString& category, const QString& manufacturer)
{
    const auto po = poNumber(poNo);
    if (!po)
        return QStringList();
    // The query narrows by order and category only. The manufacturer is compared in the loop, with
    // both sides trimmed alike, so a stored key with stray spaces still matches the one chosen
    // from the list.
    auto r = db.select(q::PoModels, {*po, category});
    if (!r)
        return r.error();
    QStringList models;
    for (const auto& row : r->rows) {
        if (stock::lineKeyText(text::str(row[0])) != stock::lineKeyText(manufacturer) || row[1].isNull())
            continue;
        const QString model = stock::lineKeyText(text::str(row[1]));
        if (!models.contains(model))
            models << model;
    }
    return models;
}

Result<std::optional<PoLinePrice>> poLinePrice(Database& db, const QString& poNo, const QString& manufacturer,
                                               const QString& category, const QString& model)
{
    const auto po = poNumber(poNo);
    if (!po)
        return std::optional<PoLinePrice>();
    // Here the trimmed manufacturer and model go into the query itself, while the category is
    // passed as given.
    auto r = db.select(q::PoLinePrice, {*po, stock::lineKeyText(manufacturer), category, stock::lineKeyText(model)});
    if (!r)
        return r.error();
    if (r->isEmpty())
        return std::optional<PoLinePrice>();
    const QVector<QVariant>& row = r->rows[0];
    // The five columns fill PoLinePrice by position, so the query's column order and the struct's
    // field order must change together. Only the first matching row is used.
    return std::optional<PoLinePrice>(PoLinePrice{row[0], row[1], row[2], row[3], row[4]});
}

// An empty answer means there is no problem, so callers test the text for emptiness before showing
// it.
QString costPriceProblem(const QString& text)
{
    return numeric(text) ? QString() : QStringLiteral("Cost Price has to be numerical");
}

QString salesPriceProblem(const QString& text)
{
    return numeric(text) ? QString() : QStringLiteral("Sales Price has to be numerical");
}

}  // namespace goodsin
