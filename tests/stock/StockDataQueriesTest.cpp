#include "stock/rules/StockDataQueries.h"
#include "stock/rules/StockListExport.h"
#include "support/TestDatabase.h"

#include <QSet>
#include <gtest/gtest.h>

// Every statement of the movements, counters, credit margin, logo and stock list prepares
// against the schema on the engine under test.
TEST(StockDataQueries, EveryStatementPrepares)
{
    TestDatabase t;
    QueryList all = q::stockDataQueries();
    all += stocklist::stockListQueries();
    QSet<QString> keys;
    for (const NamedQuery* nq : all) {
        EXPECT_FALSE(keys.contains(nq->key())) << "two statements named " << nq->key().toStdString();
        keys.insert(nq->key());
        const auto s = t->prepareOnly(*nq);
        EXPECT_TRUE(s.ok()) << nq->key().toStdString() << ": " << s.error().description.toStdString();
    }
}
