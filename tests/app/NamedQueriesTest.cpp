#include "core/db/NamedQuery.h"
#include "support/TestDatabase.h"

#include <QHash>
#include <QRegularExpression>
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

// One text has one name: a second name for the same statement would let the two drift apart.
// Statements that differ on one engine only (a lock that SQLite's write transaction already
// holds, "SELECT 1" there) are different statements.
TEST(NamedQueries, NoTwoNamesForOneText)
{
    QHash<QString, QString> byText;
    for (const NamedQuery* q : allNamedQueries()) {
        const QString text =
            q->text(Engine::SQLite).simplified() + QLatin1Char('\n') + q->text(Engine::PostgreSQL).simplified();
        EXPECT_FALSE(byText.contains(text))
            << q->key().toStdString() << " and " << byText.value(text).toStdString() << " are one statement";
        byText.insert(text, q->key());
    }
}

// The statements of each library are checked even when nothing in this program calls them.
class NamedQueriesOfEachLibrary : public testing::TestWithParam<const char*> {};

TEST_P(NamedQueriesOfEachLibrary, AreRegistered)
{
    EXPECT_NE(findNamedQuery(QString::fromLatin1(GetParam())), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Libraries, NamedQueriesOfEachLibrary,
                         testing::Values("SettingsCmd/by type", "CreditDetailsCmd/CreditMargin", "CompanyCmd/logo",
                                         "UserCmd/count", "StockBatchCheckCmd/line", "AllStockCmd/stock list, Show All",
                                         "FindContactCmd", "GetContactIDREFCmd"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return QString::fromLatin1(info.param)
                                 .section(QLatin1Char('/'), 0, 0)
                                 .remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")))
                                 .toStdString();
                         });
