/*
 * Checks reading from the ledgers over ODBC: whole ledgers, the set of references, one account,
 * and the error when the data source cannot be found. A LedgerFile has to exist before
 * LedgerSource::open is called, because its constructor makes the data source known. The last test
 * needs no ledger and only checks which names are accepted as data source names.
 */
#include "sage/rules/LedgerSource.h"

#include "LedgerFixture.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace sage;

TEST(LedgerSource, ReadsBothLedgersThroughTheDataSource)
{
    LedgerFile ledgers;
    ledgers.add(Ledger::Sales, QStringLiteral("ACME01"),
                {{QStringLiteral("NAME"), QStringLiteral("ACME LTD")},
                 {QStringLiteral("LAST_PAYMENT_DATE"), QStringLiteral("2024-03-01")},
                 {QStringLiteral("BALANCE"), 12.5},
                 {QStringLiteral("DEF_TAX_CODE"), 1}});
    ledgers.add(Ledger::Purchase, QStringLiteral("PARTS"));
    auto source = LedgerSource::open(LedgerFile::kDataSource);
    ASSERT_TRUE(source.ok()) << source.error().description.toStdString();
    auto sales = (*source)->readAll(Ledger::Sales);
    ASSERT_TRUE(sales.ok()) << sales.error().description.toStdString();
    // PARTS is in the purchase ledger, so a single row shows that the two ledgers are read apart.
    ASSERT_EQ(sales->size(), 1);
    const LedgerRow& row = sales->first();
    EXPECT_EQ(row.value(QStringLiteral("NAME")).toString(), QStringLiteral("ACME LTD"));
    // A column that add was not given is Null in the file and must arrive as Null.
    EXPECT_TRUE(row.value(QStringLiteral("VAT_REG_NUMBER")).isNull());
    auto account = mapLedgerRow(row, Ledger::Sales);
    ASSERT_TRUE(account.ok());
    // The date was stored as the text 2024-03-01 and has to survive the driver and the mapping as
    // a date.
    EXPECT_EQ(account->lastPayment.toDate(), QDate(2024, 3, 1));
    EXPECT_EQ(account->balance->toString2(), QStringLiteral("12.50"));
    EXPECT_EQ(account->taxCode.toString(), QStringLiteral("1"));
    auto refs = (*source)->accountRefs(Ledger::Purchase);
    ASSERT_TRUE(refs.ok());
    EXPECT_EQ(*refs, QSet<QString>{QStringLiteral("PARTS")});
    auto one = (*source)->account(Ledger::Sales, QStringLiteral("ACME01"));
    ASSERT_TRUE(one.ok());
    EXPECT_TRUE(one->has_value());
}

TEST(LedgerSource, AMissingDataSourceIsTheProvidersError)
{
    // Never read here; it points ODBCINI at a file that lists only the fixture's own data source,
    // so the name below is not found in it.
    LedgerFile ledgers;
    auto source = LedgerSource::open(QStringLiteral("NoSuchLedgers"));
    ASSERT_FALSE(source.ok());
    EXPECT_EQ(source.error().kind, DbError::Kind::Connection);
    EXPECT_FALSE(source.error().description.isEmpty());
}

class DataSourceNames : public testing::TestWithParam<std::pair<const char*, bool>> {};

TEST_P(DataSourceNames, OnlyPlainNamesGoIntoTheConnection)
{
    EXPECT_EQ(validDataSourceName(QString::fromUtf8(GetParam().first)), GetParam().second);
}

// Semicolons, equals signs and braces have a meaning of their own in an ODBC connection string, so
// a name holding them could be read as further settings. Blanks inside a name are fine, a line
// break is not. The last name has 26 + 7 = 33 plain characters, so its length alone is what
// refuses it. Cases are numbered because these texts cannot serve as test names.
INSTANTIATE_TEST_SUITE_P(
    Names, DataSourceNames,
    testing::Values(std::pair{"SageLine50v10", true}, std::pair{"Sage Line 50", true}, std::pair{"", false},
                    std::pair{"Sage;DRIVER={SQLite3}", false}, std::pair{"Sage=1", false}, std::pair{"{Sage}", false},
                    std::pair{"Sage\nLine", false}, std::pair{"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456", false}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });
