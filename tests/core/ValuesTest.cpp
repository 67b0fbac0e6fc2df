#include "core/Money.h"
#include "core/db/Database.h"
#include "support/TestDatabase.h"

#include <QTimeZone>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

// A value bound into a column of each kind comes back in one form on both engines.
struct ValueCase {
    const char* name;
    const char* table;
    const char* key;
    const char* column;
    QVariant bound;
    QVariant expected;  // its type matters as much as its value
};

class ValueTable : public testing::TestWithParam<ValueCase> {};

TEST_P(ValueTable, ReadsBackInTheFormOfTheTable)
{
    const ValueCase& c = GetParam();
    TestDatabase t;
    // Identifiers from the fixed cases below; the value is bound.
    auto key = t->selectRaw(QStringLiteral("INSERT INTO %1 (%2) VALUES (?) RETURNING %3")
                                .arg(QLatin1String(c.table), QLatin1String(c.column), QLatin1String(c.key)),
                            {c.bound});
    ASSERT_TRUE(key.ok()) << key.error().description.toStdString();
    auto r = t->selectRaw(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                              .arg(QLatin1String(c.column), QLatin1String(c.table), QLatin1String(c.key)),
                          {key->rows[0][0]});
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    const QVariant got = r->rows[0][0];
    EXPECT_EQ(got.metaType(), c.expected.metaType()) << got.typeName() << " for " << c.expected.typeName();
    EXPECT_EQ(got, c.expected);
    if (got.typeId() == QMetaType::QDateTime) {
        EXPECT_EQ(got.toDateTime().timeSpec(), Qt::LocalTime);
    }
}

static const QDateTime kWhen(QDate(2026, 3, 4), QTime(14, 5, 9));

INSTANTIATE_TEST_SUITE_P(
    Kinds, ValueTable,
    testing::Values(
        ValueCase{"WholeNumber", "stock_batch", "id", "Quantity_available", QVariant(int(7)), QVariant(qint64(7))},
        ValueCase{"WholeNumberFromText", "stock_batch", "id", "Reorder_Level", QVariant(QStringLiteral("12")),
                  QVariant(qint64(12))},
        ValueCase{"MoneyValue", "stock_batch", "id", "Cost_Price", QVariant::fromValue(*Money::fromUnits(12345)),
                  QVariant(QStringLiteral("1.2345"))},
        ValueCase{"MoneyText", "stock_batch", "id", "Cost_Price", Money::fromUnits(125000)->toSql(),
                  QVariant(QStringLiteral("12.5000"))},
        ValueCase{"MoneyWhole", "stock_batch", "id", "Sales_Price", QVariant(qint64(5)), QVariant(QStringLiteral("5.0000"))},
        ValueCase{"MoneyNegative", "stock_batch", "id", "Sales_Price", QVariant(-0.13), QVariant(QStringLiteral("-0.1300"))},
        ValueCase{"MoneyZero", "stock_batch", "id", "Sales_Price", QVariant(0), QVariant(QStringLiteral("0.0000"))},
        ValueCase{"Flag", "stock_batch", "id", "Multi_Item", QVariant(true), QVariant(QStringLiteral("TRUE"))},
        ValueCase{"Text", "stock_batch", "id", "Model_Name", QVariant(QStringLiteral("Ünïcode 'quoted' ?")),
                  QVariant(QStringLiteral("Ünïcode 'quoted' ?"))},
        ValueCase{"TextWithANulCharacter", "stock_batch", "id", "Model_Name",
                  QVariant(QStringLiteral("AB") + QChar(0) + QStringLiteral("CD \u03A9")),
                  QVariant(QStringLiteral("ABCD \u03A9"))},
        ValueCase{"Null", "stock_batch", "id", "Model_Name", QVariant(), QVariant()},
        ValueCase{"DateAndTime", "stock_items", "id", "Entry_Date", QVariant(kWhen), QVariant(kWhen)},
        ValueCase{"DateAlone", "stock_items", "id", "Entry_Date", QVariant(QDate(2026, 3, 4)),
                  QVariant(QDateTime(QDate(2026, 3, 4), QTime(0, 0)))},
        ValueCase{"DateInUtcKeepsItsDigits", "stock_items", "id", "Entry_Date",
                  QVariant(QDateTime(QDate(2026, 3, 4), QTime(14, 5, 9), Qt::UTC)), QVariant(kWhen)},
        ValueCase{"Bytes", "company_details", "id", "Logo", QVariant(QByteArray("\x00\x01\xff'\\x", 6)),
                  QVariant(QByteArray("\x00\x01\xff'\\x", 6))}),
    [](const testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });

const NamedQuery kEntryDates{"ValuesTest", "entry dates", "SELECT Entry_Date FROM stock_items"};

// A reader hands a date and time over in the form it is stored in, whatever the engine.
TEST(ValueTable, CursorTextOfADateIsItsStoredForm)
{
    TestDatabase t;
    ASSERT_TRUE(t->selectRaw(QStringLiteral("INSERT INTO stock_items (Entry_Date, Unit_Price) VALUES (?, ?)"),
                             {kWhen, QVariant()})
                    .ok());
    auto c = t->cursor(kEntryDates);
    ASSERT_TRUE(c.ok()) << c.error().description.toStdString();
    ASSERT_TRUE(c->next());
    EXPECT_EQ(c->text(0), QStringLiteral("2026-03-04 14:05:09"));
}

// Settling the zone names the file the C library would read anyway: every date converts as before.
TEST(LocalTimeZone, SettlingKeepsTheSystemZoneAndLeavesAChosenOneAlone)
{
    const QByteArray saved = qgetenv("TZ");
    const bool wasSet = qEnvironmentVariableIsSet("TZ");
    const QDateTime summer(QDate(2026, 7, 1), QTime(12, 0));

    ::unsetenv("TZ");
    ::tzset();
    const QByteArray systemZone = QTimeZone::systemTimeZoneId();
    const int offset = QDateTime(summer.date(), summer.time()).offsetFromUtc();
    sqlvalue::settleLocalTimeZone();
    EXPECT_EQ(qgetenv("TZ"), QByteArray(":/etc/localtime"));
    EXPECT_EQ(QTimeZone::systemTimeZoneId(), systemZone);
    EXPECT_EQ(QDateTime(summer.date(), summer.time()).offsetFromUtc(), offset);

    ::setenv("TZ", "Europe/London", 1);
    ::tzset();
    sqlvalue::settleLocalTimeZone();
    EXPECT_EQ(qgetenv("TZ"), QByteArray("Europe/London"));

    if (wasSet)
        ::setenv("TZ", saved.constData(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}
