/*
 * Turns cached lookup lists into the builder's rows, typed values into spec text, and filled
 * values into stored ones. specRows reads only the cache and learnSpecValues writes only to the
 * database, so a newly learnt value does not appear in the rows until the cache holds it.
 */
#include "goodsin/rules/SpecText.h"

#include "core/LookupCache.h"
#include "goodsin/rules/GoodsInQueries.h"

namespace goodsin {

namespace {

bool same(const QString& a, const QString& b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; }

}  // namespace

QVector<SpecRow> specRows(const LookupCache& cache, const QString& category)
{
    QVector<SpecRow> rows;
    // Two blank texts count as the same, so a blank category would otherwise match list entries
    // that have no category.
    if (category.trimmed().isEmpty())
        return rows;
    for (const auto& a : cache.stockAttribList)
        if (!a[1].isEmpty() && same(a[0], category))
            rows.append({a[1], {}});
    // Without the value list the attributes are still returned, each with no known values.
    if (!cache.categoryAttribList)
        return rows;
    for (SpecRow& row : rows)
        for (const auto& v : *cache.categoryAttribList)
            if (same(v[0], category) && same(v[1], row.attribute) && !v[2].isEmpty())
                row.knownValues << v[2];
    return rows;
}

QString typedSpecValue(const QString& text) { return text.toUpper(); }

QString leftSpecValue(const QString& text, const QString& attribute)
{
    // The match is exact, so "yes" stays as it is; the text is expected to have gone through
    // typedSpecValue first.
    if (text == QLatin1String("YES"))
        return attribute.toUpper();
    if (text == QLatin1String("NONE"))
        return QStringLiteral("NO ") + attribute.toUpper();
    return text;
}

QString joinSpecText(const QStringList& values)
{
    // For example " I5 ", "" and "8GB" give "I5, 8GB".
    QStringList filled;
    for (const QString& v : values)
        if (!v.trimmed().isEmpty())
            filled << v.trimmed();
    return filled.isEmpty() ? noSpecText() : filled.join(QStringLiteral(", "));
}

QString noSpecText() { return QStringLiteral("There is no specification for this item."); }

QString emptyCategoryMessage() { return QStringLiteral("Please select a Stock Category first"); }
QString emptyCategoryTitle() { return QStringLiteral("Empty Category"); }

Result<int> learnSpecValues(Database& db, const QString& category, const QVector<SpecValue>& values)
{
    return inTransaction(db, [&]() -> Result<int> {
        int learnt = 0;
        for (const SpecValue& v : values) {
            if (v.value.trimmed().isEmpty())
                continue;
            auto n = db.exec(q::SpecLearnValue, {category.trimmed(), v.attribute.trimmed(), v.value.trimmed()});
            if (!n)
                return n.error();
            // The count is 1 for a value just stored and 0 for one already known.
            learnt += int(*n);
        }
        return learnt;
    });
}

}  // namespace goodsin
