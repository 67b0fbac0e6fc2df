#include "core/db/Database.h"
#include "support/Rows.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

// A connection whose stock notices are recorded, with the transaction depth each arrived at.
class Notices : public ::testing::Test {
protected:
    TestDatabase t;
    QList<QList<qint64>> heard;
    QList<int> depthWhenHeard;

    void SetUp() override
    {
        QObject::connect(&t->notices(), &ChangeNotices::stockChanged, [this](const QList<qint64>& lines) {
            heard << lines;
            depthWhenHeard << t->transactionDepth();
        });
    }
};

TEST_F(Notices, CommittedWorkAnnouncesItsLinesOnceAfterTheCommit)
{
    Transaction tx(t.db());
    ASSERT_TRUE(tx.ok());
    t->notices().stockLineChanged(7);
    t->notices().stockLineChanged(3);
    t->notices().stockLineChanged(7);
    EXPECT_TRUE(heard.isEmpty());
    ASSERT_TRUE(tx.commit().ok());
    EXPECT_EQ(heard, (QList<QList<qint64>>{{3, 7}}));
    EXPECT_EQ(depthWhenHeard, QList<int>{0});
}

TEST_F(Notices, WorkRolledBackAnnouncesNothing)
{
    {
        Transaction tx(t.db());
        t->notices().stockLineChanged(7);
    }
    {
        Transaction tx(t.db());
        t->notices().stockLineChanged(8);
        tx.rollback();
    }
    EXPECT_TRUE(heard.isEmpty());
}

TEST_F(Notices, InnerWorkJoinsTheOuterWorkAndARolledBackPartIsDropped)
{
    Transaction outer(t.db());
    t->notices().stockLineChanged(1);
    {
        Transaction kept(t.db());
        t->notices().stockLineChanged(2);
        ASSERT_TRUE(kept.commit().ok());
    }
    {
        Transaction dropped(t.db());
        t->notices().stockLineChanged(3);
    }
    EXPECT_TRUE(heard.isEmpty());  // nothing before the outermost commit
    ASSERT_TRUE(outer.commit().ok());
    EXPECT_EQ(heard, (QList<QList<qint64>>{{1, 2}}));
}

TEST_F(Notices, InnerWorkCommittedInsideOuterWorkRolledBackAnnouncesNothing)
{
    {
        Transaction outer(t.db());
        Transaction inner(t.db());
        t->notices().stockLineChanged(2);
        ASSERT_TRUE(inner.commit().ok());
    }
    EXPECT_TRUE(heard.isEmpty());
}

TEST_F(Notices, WorkWhoseCommitFailsAnnouncesNothing)
{
    Transaction tx(t.db());
    t->notices().stockLineChanged(5);
    EXPECT_FALSE(t->execRaw("INSERT INTO no_such_table VALUES (1)").ok());
    EXPECT_FALSE(tx.commit().ok());
    EXPECT_TRUE(heard.isEmpty());
}

TEST_F(Notices, ContactsAreAnnouncedByKindBesideTheLinesOfTheSameWork)
{
    QList<QStringList> kinds;
    QObject::connect(&t->notices(), &ChangeNotices::contactsChanged, [&](const QStringList& k) { kinds << k; });
    {
        Transaction dropped(t.db());
        t->notices().contactChanged("Prospect");
    }
    Transaction tx(t.db());
    t->notices().contactChanged("Supplier");
    t->notices().stockLineChanged(9);
    t->notices().contactChanged("Customer");
    t->notices().contactChanged("Supplier");
    EXPECT_TRUE(kinds.isEmpty());
    ASSERT_TRUE(tx.commit().ok());
    EXPECT_EQ(kinds, (QList<QStringList>{{"Customer", "Supplier"}}));
    EXPECT_EQ(heard, (QList<QList<qint64>>{{9}}));
    t->notices().contactChanged("Prospect");
    EXPECT_EQ(kinds.size(), 2);
    EXPECT_TRUE(heard.size() == 1);
}

TEST_F(Notices, AChangeOutsideAnyTransactionIsAnnouncedAtOnce)
{
    t->notices().stockLineChanged(4);
    EXPECT_EQ(heard, (QList<QList<qint64>>{{4}}));
}

}  // namespace
