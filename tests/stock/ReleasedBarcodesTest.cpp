// Order lines of a multi-item line that share its barcode, released by two workstations at once:
// every released row is stored under a barcode of its own, and where the workstations are not
// made to take turns the database refuses the second copy and the user is told to try again.
#include "stock/rules/StockMovements.h"
#include "support/Rows.h"
#include "support/SecondWorkstation.h"
#include "support/ServerWait.h"
#include "support/TestDatabase.h"

#include <barrier>
#include <gtest/gtest.h>
#include <thread>

namespace {

const QDateTime kNow(QDate(2026, 3, 2), QTime(14, 5, 9));
const QString kTryAgain = QStringLiteral("Another user is changing stock at this moment; please try again.");

// Both workstations' clocks stop at the same second, so each suffix is wanted by both.
movements::Outcome releaseNow(Database& db, qint64 stockItemId)
{
    return movements::releaseStockItem(db, stockItemId, false, [] { return kNow; });
}

qint64 count(Database& db, const QString& sql, const QVariantList& params = {})
{
    auto r = db.selectRaw(sql, params);
    return r && !r->isEmpty() ? r->rows[0][0].toLongLong() : -1;
}

// Forty order lines of one line, all with the line's barcode, released twenty by each
// workstation, one of each at the same moment: forty released rows under forty barcodes.
TEST(ReleasedBarcodes, FortyOrderLinesReleasedFromTwoWorkstationsKeepFortyBarcodes)
{
    constexpr int kEach = 20;
    TestDatabase t;
    Rows rows(t.db());
    const qint64 line = rows.stockLine({{"Multi_Item", "TRUE"}});
    QVector<qint64> orderLines[2];
    for (int i = 0; i < kEach; ++i)
        for (int side : {0, 1})
            orderLines[side] << rows.unit(line, {{"Barcode_No", "ML-40"}, {"Multi_Item", "TRUE"}, {"Quantity", 1}});

    std::barrier meet(2);
    QStringList failures[2];
    const ConnectionTarget target = t.target();
    auto workstation = [&](int side) {
        DbError err;
        std::unique_ptr<Database> db = openWaitingForTheServer(target, &err);
        for (int i = 0; i < kEach; ++i) {
            meet.arrive_and_wait();
            if (!db) {
                failures[side] << err.description;
                continue;
            }
            const movements::Outcome o = releaseNow(*db, orderLines[side][i]);
            if (!o.ok())
                failures[side] << movements::releaseMessage(o, QStringLiteral("ML-40"));
        }
    };
    std::thread first(workstation, 0), second(workstation, 1);
    first.join();
    second.join();

    EXPECT_EQ(failures[0] + failures[1], QStringList());
    const QString released = QStringLiteral("FROM released_items WHERE Barcode_No LIKE 'ML-40%'");
    EXPECT_EQ(count(t.db(), QStringLiteral("SELECT COUNT(*) ") + released), 2 * kEach);
    EXPECT_EQ(count(t.db(), QStringLiteral("SELECT COUNT(DISTINCT Barcode_No) ") + released), 2 * kEach);
    EXPECT_EQ(rows.count("stock_items"), 0);
}

// Two lines whose order lines carry one barcode (typed, or given by an earlier version): their
// releases do not wait for each other's line, so both may choose the same suffix. The second to
// store it is refused in the program's words and writes nothing; SQLite lets one writer at a time
// in, so there the second finds the suffix taken and stores the next.
TEST(ReleasedBarcodes, ASuffixStoredByAnotherLineAtTheSameMomentIsRefusedWithNothingWritten)
{
    TestDatabase t;
    Rows rows(t.db());
    const qint64 lineA = rows.stockLine({{"Multi_Item", "TRUE"}});
    const qint64 lineB = rows.stockLine({{"Multi_Item", "TRUE"}});
    rows.releasedUnit(lineA, {{"Barcode_No", "SHARED"}, {"Multi_Item", "TRUE"}});
    const QVariantMap orderLine{{"Barcode_No", "SHARED"}, {"Multi_Item", "TRUE"}, {"Quantity", 1}};
    const qint64 mine = rows.unit(lineA, orderLine);
    const qint64 theirs = rows.unit(lineB, orderLine);

    Transaction tx(t.db());
    ASSERT_TRUE(tx.ok());
    const movements::Outcome first = releaseNow(t.db(), mine);
    ASSERT_TRUE(first.ok()) << first.error.description.toStdString();
    EXPECT_EQ(first.storedBarcode, "SHARED@140509");
    movements::Outcome second;
    ASSERT_TRUE(whileHolding(t.target(), tx, [&](Database& db) { second = releaseNow(db, theirs); }));

    const QString inStock = QStringLiteral("SELECT COUNT(*) FROM stock_items WHERE id = ?");
    if (t.isPostgres()) {
        EXPECT_EQ(second.kind, movements::Outcome::Kind::Failed);
        EXPECT_EQ(second.error.description, kTryAgain);
        EXPECT_EQ(count(t.db(), inStock, {theirs}), 1);
    } else {
        ASSERT_TRUE(second.ok()) << second.error.description.toStdString();
        EXPECT_EQ(second.storedBarcode, "SHARED@140510");
        EXPECT_EQ(count(t.db(), inStock, {theirs}), 0);
    }
    EXPECT_EQ(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM released_items WHERE Barcode_No = ?"),
                    {QStringLiteral("SHARED@140509")}),
              1);
}

}  // namespace
