// The searches keep their statement text whatever the user types: every value is bound, so a
// connection keeps one prepared statement for each kind of search, however many are run.
#include "core/db/Database.h"
#include "stock/rules/StockBrowser.h"
#include "support/Rows.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

TEST(StockSearchStatements, ValuesTypedDoNotAddStatements)
{
    TestDatabase t;
    Rows(t.db()).stockLine({{"Manufacturer", "DELL"}, {"Quantity_available", 2}});
    auto searchAll = [&](int round) {
        const QString typed = QStringLiteral("DE%1'_").arg(round);
        auto quick = stock::quickSearch(stock::SearchClass::Full, false, QStringLiteral("LAPTOP"),
                                        QStringLiteral("Manufacturer"), typed);
        ASSERT_TRUE(quick.ok());
        ASSERT_TRUE(stock::runSearch(t.db(), quick.statement).ok());
        auto number = stock::quickSearch(stock::SearchClass::Sales, true, {}, QStringLiteral("Batch Code"),
                                         QString::number(round));
        ASSERT_TRUE(stock::runSearch(t.db(), number.statement).ok());
        auto advanced = stock::advancedSearch(stock::SearchClass::Full, false, QStringLiteral("LAPTOP"),
                                              {{QStringLiteral("Model_Name"), QStringLiteral("LIKE"), typed + "*"}});
        ASSERT_TRUE(advanced.ok());
        ASSERT_TRUE(stock::runSearch(t.db(), advanced.statement).ok());
    };
    searchAll(0);
    const int afterFirst = t->cachedStatementCount();
    for (int round = 1; round < 50; ++round)
        searchAll(round);
    EXPECT_EQ(t->cachedStatementCount(), afterFirst);
}
