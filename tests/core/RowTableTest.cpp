/*
 * Checks that RowTable gives back what a RowSet holds for the same rows. A table is filled either
 * from a RowSet or by RowTable::read from a cursor, and is then compared cell by cell for Null,
 * value and, in places, kind and text. Other tests change rows in place and look at the
 * neighbours. The last one makes thousands of random changes to a keyed table and compares its
 * digests with those of a copy keyed afresh.
 */
#include "core/db/RowTable.h"
#include "support/Rows.h"
#include "support/TestDatabase.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// One value of every kind a statement gives, Nulls among them.
RowSet mixedRows()
{
    RowSet rs;
    rs.columns = {"Code", "Name", "Amount", "When", "Other"};
    // No time zone is given, so this is local time; the next one is UTC, lies before 1970 and has
    // milliseconds. The table has to keep the two apart.
    const QDateTime local(QDate(2025, 3, 30), QTime(1, 30, 5));
    const QDateTime utc(QDate(1899, 12, 30), QTime(23, 59, 59, 999), Qt::UTC);
    // The Amount column holds a double in one row and a whole number in the next, so the kind
    // belongs to the cell and not to the column. -9007199254740993 is one past 2^53 in size and
    // would change if it went through a double. The empty text is not a Null in Qt 6 and must not
    // become one.
    rs.rows = {
        {QVariant(qint64(1)), QVariant(QStringLiteral("LAPTOP")), QVariant(17.5), QVariant(local), QVariant(QByteArray("\x01\x02", 2))},
        {QVariant(qint64(-9007199254740993LL)), QVariant(QString()), QVariant(qint64(100)), QVariant(utc), QVariant(true)},
        {QVariant(), QVariant(QStringLiteral("caf\u00e9 \U0001F600")), QVariant(), QVariant(), QVariant()},
    };
    return rs;
}

// The digests a table keyed by `column` holds, in row order.
std::vector<quint32> digests(const RowTable& t)
{
    std::vector<quint32> out;
    for (int r = 0; r < t.size(); ++r)
        out.push_back(t.keyDigest(r));
    return out;
}

// The same table keyed afresh: what its digests must be.
std::vector<quint32> freshDigests(const RowTable& t)
{
    // Keys a copy, so that the digests under test are left as the row changes made them.
    RowTable copy = t;
    copy.keyBy(t.keyColumn());
    return digests(copy);
}

}  // namespace

TEST(RowTable, GivesBackEveryValueWithTheKindItCameIn)
{
    const RowSet rs = mixedRows();
    const RowTable t(rs);
    ASSERT_EQ(t.size(), rs.size());
    EXPECT_EQ(t.columns(), rs.columns);
    for (int r = 0; r < rs.size(); ++r)
        for (int c = 0; c < rs.columns.size(); ++c) {
            const QVariant want = rs.rows[r][c];
            const QVariant got = t.value(r, c);
            EXPECT_EQ(got.isNull(), want.isNull()) << r << "," << c;
            // For a Null cell only its being Null is compared, not the type the QVariant carries.
            if (want.isNull())
                continue;
            // The kind needs its own check, because QVariant calls a whole number and a double of
            // the same size equal.
            EXPECT_EQ(got.typeId(), want.typeId()) << r << "," << c;
            EXPECT_EQ(got, want) << r << "," << c;
            EXPECT_EQ(t.text(r, c), want.toString()) << r << "," << c;
        }
    EXPECT_EQ(t.value(0, 3).toDateTime().timeSpec(), Qt::LocalTime);
    EXPECT_EQ(t.value(1, 3).toDateTime().timeSpec(), Qt::UTC);
    // The name is found although its letter case differs from the column's "Amount".
    EXPECT_EQ(t.column(QStringLiteral("amount")), 2);
    // Row 3 is one past the last row; reading it gives an invalid QVariant.
    EXPECT_FALSE(t.value(3, 0).isValid());
}

TEST(RowTable, ARowChangedOrRemovedLeavesTheOthersAsTheyWere)
{
    RowTable t(mixedRows());
    // The new text is longer than the empty one it replaces, so the row after it is read too.
    t.setRow(1, {QVariant(qint64(7)), QVariant(QStringLiteral("NEW NAME")), QVariant(2.25), QVariant(), QVariant()});
    EXPECT_EQ(t.value(1, 1).toString(), QStringLiteral("NEW NAME"));
    EXPECT_EQ(t.value(1, 0).toLongLong(), 7);
    EXPECT_EQ(t.value(2, 1).toString(), QStringLiteral("caf\u00e9 \U0001F600"));
    // The later rows move up by one: the changed row is now row 0, and the one with a Null code is
    // row 1.
    t.removeRow(0);
    ASSERT_EQ(t.size(), 2);
    EXPECT_EQ(t.value(0, 1).toString(), QStringLiteral("NEW NAME"));
    EXPECT_TRUE(t.value(1, 0).isNull());
    // A swap is its own inverse, so this does not show which way permute reads its list.
    t.permute({1, 0});
    EXPECT_EQ(t.value(1, 0).toLongLong(), 7);
}

TEST(RowTable, ReadFromACursorHoldsWhatASelectGives)
{
    TestDatabase t;
    Rows rows(t.db());
    rows.category("LAPTOP");
    rows.stockLine({{"Quantity_available", 3}, {"Cost_Price", "12.5"}});
    rows.stockLine({{"Manufacturer", "HP"}, {"Cost_Price", "100"}, {"Template", QVariant()}});
    const QString sql = QStringLiteral(
        "SELECT Batch_Code, Manufacturer, Cost_Price, Quantity_available, Template FROM stock_batch ORDER BY Batch_Code");
    auto want = t->selectRaw(sql);
    ASSERT_TRUE(want.ok());
    // Must stay the same statement as the one above, with the same column and row order, since
    // cells are compared by position.
    static const NamedQuery q{"Test", "table", "SELECT Batch_Code, Manufacturer, Cost_Price, Quantity_available, "
                                               "Template FROM stock_batch ORDER BY Batch_Code"};
    auto got = RowTable::read(t->cursor(q));
    ASSERT_TRUE(got.ok()) << got.error().description.toStdString();
    ASSERT_EQ(got->size(), want->size());
    EXPECT_EQ(got->columns(), want->columns);
    for (int r = 0; r < want->size(); ++r)
        for (int c = 0; c < want->columns.size(); ++c) {
            EXPECT_EQ(got->value(r, c).isNull(), want->rows[r][c].isNull());
            if (!want->rows[r][c].isNull()) {
                EXPECT_EQ(got->value(r, c), want->rows[r][c]) << r << "," << c;
            }
        }
}

TEST(RowTable, AFailingCursorIsAFailure)
{
    TestDatabase t;
    static const NamedQuery q{"Test", "broken", "SELECT no_such_column FROM stock_batch"};
    // The cursor is handed straight to read, so the database's error has to come out as read's
    // result.
    EXPECT_FALSE(RowTable::read(t->cursor(q)).ok());
}

// Dates go into the table as their digits, without a QDateTime; what comes back is what a select
// gives, the date alone, a time at midnight and Null among them.
TEST(RowTable, DatesReadFromACursorAreTheDatesASelectGives)
{
    TestDatabase t;
    Rows rows(t.db());
    rows.category("LAPTOP");
    const qint64 line = rows.stockLine();
    rows.unit(line, {{"Entry_Date", QDateTime(QDate(2025, 3, 30), QTime(1, 30, 5))}});
    rows.unit(line, {{"Entry_Date", QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59))}});
    rows.unit(line, {{"Entry_Date", QDate(2024, 2, 29)}});
    rows.unit(line, {{"Entry_Date", QVariant()}});
    static const NamedQuery q{"Test", "dates", "SELECT id, Entry_Date FROM stock_items ORDER BY id"};
    auto want = t->select(q);
    ASSERT_TRUE(want.ok());
    auto got = RowTable::read(t->cursor(q));
    ASSERT_TRUE(got.ok()) << got.error().description.toStdString();
    ASSERT_EQ(got->size(), 4);
    for (int r = 0; r < 4; ++r) {
        const QVariant w = want->rows[r][1];
        EXPECT_EQ(got->value(r, 1).isNull(), w.isNull()) << r;
        if (w.isNull())
            continue;
        // A date alone also comes back as a QDateTime.
        EXPECT_EQ(got->value(r, 1).typeId(), QMetaType::QDateTime) << r;
        EXPECT_EQ(got->value(r, 1), w) << r;
        EXPECT_EQ(got->text(r, 1), w.toString()) << r;
    }
    // Fixed dates are checked as well, since agreement with the select would not show both being
    // wrong in the same way.
    EXPECT_EQ(got->value(0, 1).toDateTime(), QDateTime(QDate(2025, 3, 30), QTime(1, 30, 5)));
    EXPECT_EQ(got->value(2, 1).toDateTime(), QDate(2024, 2, 29).startOfDay());
}

// Thousands of rows grow the table's buffers many times over; texts that are not ASCII take the
// decoder's way in between plain ones. Every value, and a copy of the table, stay as read.
TEST(RowTable, ALongReadKeepsEveryValueThroughItsGrowth)
{
    TestDatabase t;
    // The first matching WHEN decides: row 5 is "café 5", row 7 is Null, row 8 is "unit 8", and
    // row 35, divisible by both, is Null.
    const QString sql = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
        "SELECT i, CASE WHEN i % 7 = 0 THEN NULL WHEN i % 5 = 0 THEN 'caf\u00e9 ' || i ELSE 'unit ' || i END "
        "FROM n ORDER BY i");
    auto want = t->selectRaw(sql);
    ASSERT_TRUE(want.ok()) << want.error().description.toStdString();
    static const NamedQuery q{"Test", "long read", sql};
    auto got = RowTable::read(t->cursor(q));
    ASSERT_TRUE(got.ok()) << got.error().description.toStdString();
    ASSERT_EQ(got->size(), 5000);
    const RowTable copy = *got;
    // The cast gives both pointers one type, which the braced list needs.
    for (const RowTable* table : {static_cast<const RowTable*>(&*got), &copy})
        for (int r = 0; r < want->size(); ++r) {
            ASSERT_EQ(table->value(r, 0).toLongLong(), want->rows[r][0].toLongLong()) << r;
            ASSERT_EQ(table->value(r, 1).isNull(), want->rows[r][1].isNull()) << r;
            ASSERT_EQ(table->text(r, 1), want->rows[r][1].toString()) << r;
        }
}

// A table keyed by a column keeps each row's digest in step through every way a list's rows
// change, so that a notice's keys found by digest are the keys a fresh look at every row finds.
TEST(RowTable, TheDigestsOfItsKeysFollowEveryChangeOfItsRows)
{
    // The fixed seed repeats the same random numbers on each run, so a failing step can be met
    // again.
    std::mt19937 random(20261218);
    // Only fifty numbers are drawn from, so equal keys turn up often, some of them apart only by
    // the spaces around them.
    auto key = [&]() -> QVariant {
        switch (random() % 4) {
        case 0: return qint64(random() % 50);
        case 1: return QVariant();
        case 2: return QStringLiteral("  K%1 ").arg(random() % 50);
        default: return QStringLiteral("K%1").arg(random() % 50);
        }
    };
    auto row = [&] { return QVector<QVariant>{key(), QStringLiteral("NAME %1").arg(random() % 9)}; };
    RowSet start;
    start.columns = {"Key", "Name"};
    for (int i = 0; i < 30; ++i)
        start.rows.append(row());
    RowTable t(start);
    t.keyBy(0);
    // This table is not keyed, so a row taken from it brings no digest along and t must still end
    // up with the right one.
    RowTable other(start);
    for (int step = 0; step < 3000; ++step) {
        // Taken before the change; the cases that pick an existing row are skipped at 0, as a
        // remainder by nought is undefined.
        const int n = t.size();
        switch (random() % 8) {
        case 0: t.appendRow(row()); break;
        case 1: if (n) t.setRow(int(random() % n), row()); break;
        case 2: if (n) t.removeRow(int(random() % n)); break;
        case 3: t.appendRowFrom(other, int(random() % other.size())); break;
        case 4: if (n) t.setRowFrom(int(random() % n), other, int(random() % other.size())); break;
        case 5: if (n) t.moveRow(int(random() % n), int(random() % n)); break;
        case 6: {
            std::vector<int> order(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i)
                order[size_t(i)] = i;
            std::shuffle(order.begin(), order.end(), random);
            t.permute(order);
            break;
        }
        default:
            // One step in 320 on average empties the table, about nine times in the whole run; the
            // key column must outlive that.
            if (random() % 40 == 0)
                t.clear();
            break;
        }
        ASSERT_EQ(t.keyColumn(), 0);
        ASSERT_EQ(digests(t), freshDigests(t)) << "step " << step;
    }
    // Keys that read alike once trimmed have one digest; a whole number and its digits another.
    RowSet alike;
    alike.columns = {"Key"};
    alike.rows = {{QStringLiteral(" C1 ")}, {QStringLiteral("C1")}, {qint64(7)}, {QVariant()}};
    RowTable a(alike);
    a.keyBy(0);
    EXPECT_EQ(a.keyDigest(0), a.keyDigest(1));
    EXPECT_EQ(a.keyDigest(0), RowTable::textDigest(u"C1"));
    EXPECT_EQ(a.keyDigest(2), RowTable::numberDigest(7));
    // A Null key has the digest 0.
    EXPECT_EQ(a.keyDigest(3), 0u);
    // New columns end the keying, as the old key column may no longer be there.
    a.setColumns({"Other"});
    EXPECT_EQ(a.keyColumn(), -1);
}
