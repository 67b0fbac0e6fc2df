// The stock list of every category, read in two scans, against the same list through the one
// joined statement that follows the category index, on a generated database with the rows the
// generator never makes added: the two files must be the same, byte for byte.
#include "bench/Seed.h"

#include "core/db/Database.h"
#include "stock/rules/StockListExport.h"
#include "support/Rows.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class SeededStockList : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto made = seed::generate(t.db(), seed::Scale::tiny());
        ASSERT_TRUE(made.ok()) << made.error().description.toStdString();
        seeded = *made;
    }

    // Both files, compared whole; the rows written by each.
    void expectTheSameFile()
    {
        const QString scanned = dir.filePath(QStringLiteral("scanned.csv"));
        const QString joined = dir.filePath(QStringLiteral("joined.csv"));
        auto fromScans = stocklist::writeStockList(t.db(), {true, {}}, scanned);
        auto fromJoin = stocklist::writeStockListJoined(t.db(), {true, {}}, joined);
        ASSERT_TRUE(fromScans.ok()) << fromScans.error().description.toStdString();
        ASSERT_TRUE(fromJoin.ok()) << fromJoin.error().description.toStdString();
        EXPECT_EQ(*fromScans, *fromJoin);
        const QByteArray a = bytesOf(scanned), b = bytesOf(joined);
        ASSERT_EQ(a.size(), b.size());
        if (a != b) {
            qsizetype at = 0;
            while (a[at] == b[at])
                ++at;
            ADD_FAILURE() << "the files part at byte " << at << ":\n"
                          << a.mid(at - 80, 240).toStdString() << "\n----\n"
                          << b.mid(at - 80, 240).toStdString();
        }
        rowsWritten = *fromScans;
    }

    TestDatabase t;
    Rows rows{t.db()};
    QTemporaryDir dir;
    seed::Made seeded;
    int rowsWritten = 0;
};

TEST_F(SeededStockList, EveryCategoryInTwoScansIsTheFileOfTheJoinedStatement)
{
    expectTheSameFile();
    // Most units of the generated stock are listed, one row each.
    EXPECT_GT(rowsWritten, seeded.unitsInStock / 2);
}

TEST_F(SeededStockList, RowsTheGeneratorNeverMakesKeepTheirPlaceAndForm)
{
    // Lines without a category or a maker come first.
    rows.stockLine({{"Category", QVariant()}, {"Manufacturer", QVariant()}, {"Multi_Item", "TRUE"},
                    {"Quantity_available", 2}});
    const qint64 noMaker = rows.stockLine({{"Category", QVariant()}, {"Manufacturer", QVariant()},
                                           {"Quantity_available", 1}});
    rows.unit(noMaker, {{"Category", QVariant()}, {"Model_Name", QVariant()}});
    // Categories equal but for letter case sort as one; makers and accents as the engine's
    // collation orders them.
    for (const char* category : {"zeta", "ZETA", "Zéta", "ZETA2"}) {
        for (const char* maker : {"b", "A", "Ä", "a"}) {
            const qint64 line = rows.stockLine({{"Category", category}, {"Manufacturer", maker},
                                                {"Quantity_available", 2}});
            rows.unit(line, {{"Category", category}, {"Manufacturer", maker}});
            rows.unit(line, {{"Allocated", "false"}, {"Condition", "faulty"}});
        }
    }
    // A line whose flag is spelt otherwise, with units of its own that give no row.
    const qint64 spelt = rows.stockLine({{"Category", "ZETA"}, {"Multi_Item", " true "}, {"Allocated", 3}});
    rows.unit(spelt);
    // Fields that need a change, in a line's row and in a unit's.
    rows.stockLine({{"Category", "ZETA"}, {"Manufacturer", "=HYPERLINK(\"x\")"}, {"Model_Name", "A, B\r\n"},
                    {"Multi_Item", "TRUE"}, {"Faulty", 1}, {"Sales_Price", "-3.125"}});
    const qint64 hostile = rows.stockLine({{"Category", "ZETA"}, {"Quantity_available", 1}});
    rows.unit(hostile, {{"Model_Name", "15\" SCREEN"}, {"Part_Number", "+44"}, {"Specification", "A\nB"},
                        {"Unit_Price", "0.005"}});
    // Lines that give no row whatever their units: deleted, no counter above 0, no batch code.
    const qint64 deleted = rows.stockLine({{"Category", "ZETA"}, {"Status", "Deleted"}, {"Quantity_available", 1}});
    rows.unit(deleted);
    const qint64 empty = rows.stockLine({{"Category", "ZETA"}});
    rows.unit(empty);
    rows.stockLine({{"Category", "ZETA"}, {"Batch_Code", QVariant()}, {"Quantity_available", 1}});
    // Units of no listed line.
    rows.unit(999999);

    expectTheSameFile();
}

}  // namespace
