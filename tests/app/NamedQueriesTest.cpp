#include "app/AllQueries.h"
#include "support/TestDatabase.h"

#include <QSet>
#include <gtest/gtest.h>

// Every named statement of the program compiles against a fresh schema on this engine.
TEST(NamedQueries, EveryStatementPreparesAgainstTheSchema)
{
    TestDatabase t;
    const QueryList all = allNamedQueries();
    ASSERT_FALSE(all.isEmpty());
    for (const NamedQuery* q : all) {
        auto s = t->prepareOnly(*q);
        EXPECT_TRUE(s.ok()) << q->key().toStdString() << ": " << s.error().description.toStdString() << "\n  "
                            << t->sqlFor(*q).toStdString();
    }
}

TEST(NamedQueries, KeysAreUnique)
{
    QSet<QString> keys;
    for (const NamedQuery* q : allNamedQueries()) {
        EXPECT_FALSE(keys.contains(q->key())) << "twice: " << q->key().toStdString();
        keys.insert(q->key());
    }
}
