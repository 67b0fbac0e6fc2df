#include "stock/rules/StockCounters.h"

#include "core/db/Database.h"
#include "stock/rules/StockDataQueries.h"
#include "stock/rules/StockQueries.h"

#include <QList>

namespace counters {

Status checkItemQty(Database& db, qint64 batchCode)
{
    // The lock is held to the end of the caller's transaction, and the count is a statement of
    // its own after it: a workstation that changed units of the line and recounts waits for the
    // other's commit here, and then counts its units too.
    return inTransaction(db, [&]() -> Status {
        if (auto l = db.select(q::StockLineLock, {batchCode}); !l)
            return l.error();
        if (auto r = db.exec(q::StockCounterRecount, {batchCode}); !r)
            return r.error();
        return okStatus();
    });
}

Status recountLockedLine(Database& db, qint64 batchCode)
{
    if (db.transactionDepth() == 0)
        return checkItemQty(db, batchCode);
    if (auto r = db.exec(q::StockCounterRecount, {batchCode}); !r)
        return r.error();
    return okStatus();
}

Result<std::optional<UnitOnLine>> unitCounts(Database& db, qint64 stockItemId)
{
    auto r = db.select(q::UnitCountOf, {stockItemId});
    if (!r)
        return r.error();
    if (r->isEmpty())
        return std::optional<UnitOnLine>();
    const QVector<QVariant>& row = r->rows[0];
    return std::optional<UnitOnLine>(
        UnitOnLine{row[0].toLongLong(), {row[1].toLongLong(), row[2].toLongLong(), row[3].toLongLong()}});
}

Status addUnitCounts(Database& db, qint64 batchCode, const UnitCounts& change)
{
    // Run even when nothing changes: the lock it takes is what a later recount in the same
    // transaction (recountLockedLine) relies on.
    if (auto n = db.exec(q::CounterAddUnits, {change.available, change.allocated, change.faulty, batchCode}); !n)
        return n.error();
    return okStatus();
}

Status updatePartNums(Database& db)
{
    return inTransaction(db, [&]() -> Status {
        auto filled = db.select(q::UpdatePartNumbers);
        if (!filled)
            return filled.error();
        // A window showing one of these lines shows its part number afresh.
        for (const auto& row : filled->rows)
            db.notices().stockLineChanged(row.value(0).toLongLong());
        return okStatus();
    });
}

Result<QList<qint64>> bundlesUsingLine(Database& db, qint64 batchCode)
{
    auto rows = db.select(q::BundlesUsingLine, {QString::number(batchCode)});
    if (!rows)
        return rows.error();
    QList<qint64> bundles;
    for (int i = 0; i < rows->size(); ++i) {
        const QString name = rows->text(i, QStringLiteral("DataName"));
        bool ok = false;
        const qint64 n = name.mid(6).trimmed().toLongLong(&ok);
        if (!ok)
            return DbError::make(13, QStringLiteral("Type mismatch (bundle name '%1')").arg(name));
        if (!bundles.contains(n))
            bundles << n;
    }
    return bundles;
}

Status adjustBundleQty(Database& db, qint64 batchCode)
{
    return inTransaction(db, [&]() -> Status {
        // Every bundle name is read before anything is written.
        auto bundles = bundlesUsingLine(db, batchCode);
        if (!bundles)
            return bundles.error();
        for (qint64 n : *bundles)
            if (auto s = checkBundleQty(db, n); !s)
                return s;
        return okStatus();
    });
}

Status checkBundleQty(Database& db, qint64 bundleNo)
{
    return inTransaction(db, [&]() -> Status {
        auto parts = db.select(q::BundleParts, {QStringLiteral("Bundle%1").arg(bundleNo)});
        if (!parts)
            return parts.error();
        qint64 quantity = 0;
        for (int i = 0; i < parts->size(); ++i) {
            const QString value = parts->text(i, QStringLiteral("DataValue"));
            bool ok = false;
            const qint64 part = value.trimmed().toLongLong(&ok);
            if (!ok)
                return DbError::make(13, QStringLiteral("Type mismatch (bundle part '%1')").arg(value));
            auto line = db.select(q::BundlePartAvailable, {part});
            if (!line)
                return line.error();
            if (line->isEmpty())
                continue;  // the part's line is gone: passed over
            const qint64 available = line->rows[0][0].toLongLong();
            if (i == 0 || available < quantity)
                quantity = available;
        }
        if (auto w = db.exec(q::BundleQtyUpdate, {quantity, bundleNo}); !w)
            return w.error();
        return okStatus();
    });
}

namespace {

// Why a change by a quantity changed no row.
Result<Change> whyUnchanged(Database& db, qint64 batchCode)
{
    auto kind = db.scalar(q::CounterLineKind, {batchCode});
    if (!kind)
        return kind.error();
    if (!kind->isValid())
        return Change::Gone;
    return kind->toLongLong() == 1 ? Change::NotEnough : Change::TrackedUnits;
}

Result<Change> change(Database& db, const NamedQuery& statement, const QVariantList& params, qint64 batchCode)
{
    auto n = db.exec(statement, params);
    if (!n)
        return n.error();
    if (*n > 0)
        return Change::Done;
    return whyUnchanged(db, batchCode);
}

// A line counted from its units takes no quantity back: its count comes from the units.
Status changeOrRecount(Database& db, const NamedQuery& statement, const QVariantList& params, qint64 batchCode)
{
    auto n = db.exec(statement, params);
    if (!n)
        return n.error();
    if (*n > 0)
        return okStatus();
    return checkItemQty(db, batchCode);
}

// A bundle's count is what its parts make, whatever its own order lines did: a head that took a
// quantity back is recounted from its parts, as the line it took it from would have been.
Status recountWhenBundleHead(Database& db, qint64 batchCode)
{
    auto bundle = db.scalar(q::StockLineBundleNo, {batchCode});
    if (!bundle)
        return bundle.error();
    const qint64 bundleNo = bundle->toLongLong();
    if (bundleNo == 0)
        return okStatus();
    return checkBundleQty(db, bundleNo);
}

}  // namespace

Result<Change> allocate(Database& db, qint64 batchCode, qint64 quantity)
{
    return change(db, q::CounterAllocate, {quantity, quantity, batchCode, quantity}, batchCode);
}

Result<Change> addAvailable(Database& db, qint64 batchCode, qint64 quantity)
{
    auto r = change(db, q::CounterAddAvailable, {quantity, batchCode}, batchCode);
    if (r && *r == Change::NotEnough)  // a bundle head
        return Change::TrackedUnits;
    return r;
}

Status giveBack(Database& db, qint64 batchCode, qint64 quantity)
{
    if (auto s = changeOrRecount(db, q::CounterGiveBack, {quantity, quantity, quantity, batchCode}, batchCode); !s)
        return s;
    return recountWhenBundleHead(db, batchCode);
}

Status sell(Database& db, qint64 batchCode, qint64 quantity)
{
    return changeOrRecount(db, q::CounterSell, {quantity, quantity, batchCode}, batchCode);
}

Status restock(Database& db, qint64 batchCode, qint64 quantity)
{
    if (auto s = changeOrRecount(db, q::CounterRestock, {quantity, batchCode}, batchCode); !s)
        return s;
    return recountWhenBundleHead(db, batchCode);
}

Status markFaulty(Database& db, qint64 batchCode, qint64 quantity)
{
    return changeOrRecount(db, q::CounterMarkFaulty, {quantity, batchCode}, batchCode);
}

Status allocateBundle(Database& db, qint64 headCode)
{
    if (auto n = db.exec(q::CounterAllocateBundle, {headCode}); !n)
        return n.error();
    return okStatus();
}

QueryList statements()
{
    return {&q::StockCounterRecount, &q::CounterAddUnits, &q::BundleQtyUpdate, &q::CounterAllocate,   &q::CounterAddAvailable,
            &q::CounterRestock,      &q::CounterGiveBack, &q::CounterSell,       &q::CounterMarkFaulty,
            &q::CounterAllocateBundle};
}

}  // namespace counters
