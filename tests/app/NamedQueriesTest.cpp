#include "core/db/NamedQuery.h"
#include "stock/rules/StockCounters.h"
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

// A stock line's counters change only through the stock rules' counter calls: a statement that
// writes them anywhere else, in an UPDATE or in a new line's INSERT with anything but 0, is named.
namespace {

const QRegularExpression kCounter(QStringLiteral("^(Quantity_available|Allocated|Faulty)$"),
                                  QRegularExpression::CaseInsensitiveOption);

// The parts of a list split at its top-level commas.
QStringList topLevelParts(const QString& list)
{
    QStringList parts{QString()};
    int depth = 0;
    for (QChar c : list) {
        depth += c == QLatin1Char('(') ? 1 : c == QLatin1Char(')') ? -1 : 0;
        if (c == QLatin1Char(',') && depth == 0)
            parts << QString();
        else
            parts.last() += c;
    }
    for (QString& p : parts)
        p = p.trimmed();
    return parts;
}

// The counters a statement's text writes.
QStringList countersWritten(const QString& sql)
{
    QStringList written;
    const QString text = sql.simplified();
    static const QRegularExpression update(QStringLiteral("\\bUPDATE\\s+stock_batch\\s+SET\\s+(.*)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression insert(
        QStringLiteral("\\bINSERT\\s+INTO\\s+stock_batch\\s*\\(([^)]*)\\)\\s*(VALUES\\s*\\((.*)\\))?"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression where(QStringLiteral("\\sWHERE\\s"), QRegularExpression::CaseInsensitiveOption);
    if (auto m = update.match(text); m.hasMatch()) {
        QString set = m.captured(1);
        // The assignments end at the statement's own WHERE, the first one outside brackets.
        int depth = 0;
        for (int i = 0; i < set.size(); ++i) {
            depth += set[i] == QLatin1Char('(') ? 1 : set[i] == QLatin1Char(')') ? -1 : 0;
            if (depth == 0 && where.match(set, i, QRegularExpression::NormalMatch,
                                          QRegularExpression::AnchorAtOffsetMatchOption).hasMatch()) {
                set.truncate(i);
                break;
            }
        }
        for (const QString& assignment : topLevelParts(set)) {
            QString target = assignment.section(QLatin1Char('='), 0, 0).trimmed();
            target.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
            for (const QString& column : target.split(QLatin1Char(',')))
                if (kCounter.match(column.trimmed()).hasMatch())
                    written << column.trimmed();
        }
    }
    if (auto m = insert.match(text); m.hasMatch()) {
        const QStringList columns = topLevelParts(m.captured(1));
        const QStringList values = topLevelParts(m.captured(3));
        for (int i = 0; i < columns.size(); ++i)
            if (kCounter.match(columns[i]).hasMatch() && (i >= values.size() || values[i] != QLatin1String("0")))
                written << columns[i];
    }
    return written;
}

}  // namespace

TEST(NamedQueries, OnlyTheCounterRulesWriteALinesCounters)
{
    const QueryList owners = counters::statements();
    for (const NamedQuery* q : owners)
        EXPECT_FALSE(countersWritten(q->text(Engine::SQLite)).isEmpty()) << q->key().toStdString();
    for (const NamedQuery* q : allNamedQueries()) {
        if (owners.contains(q))
            continue;
        for (Engine engine : {Engine::SQLite, Engine::PostgreSQL})
            EXPECT_EQ(countersWritten(q->text(engine)), QStringList()) << q->key().toStdString();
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
