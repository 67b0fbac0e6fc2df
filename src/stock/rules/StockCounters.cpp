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

Status updatePartNums(Database& db)
{
    auto r = db.exec(q::UpdatePartNumbers);
    if (!r)
        return r.error();
    return okStatus();
}

Status adjustBundleQty(Database& db, qint64 batchCode)
{
    return inTransaction(db, [&]() -> Status {
        auto rows = db.select(q::BundlesUsingLine, {QString::number(batchCode)});
        if (!rows)
            return rows.error();
        // Every bundle name is read before anything is written.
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
        for (qint64 n : bundles)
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

}  // namespace counters
