// The books of the version whose upgrade first kept the returned row an invoice row billed after
// (schema 21), made by its own code: the return stories' books of the version before
// (returns-story-*.json, last-buyer-story-*.json) as its upgrade left them
// (<story>-upgraded-to-21.json), and the laptops it booked in with a mark scanned beside their
// barcodes (marked-units.json), and those whose labels read as more than one unit
// (marked-labels.json). scripts/make-previous-books.sh builds this file against that
// version and runs it; it is not part of this version's build.
#include "BooksFile.h"
#include "LastBuyerStories.h"
#include "MarkedUnits.h"
#include "ReturnStories.h"

#include "core/db/Schema.h"
#include "support/PreviousBooks.h"
#include "support/TestDatabase.h"

namespace {

class UpgradedOnce : public ::testing::TestWithParam<QString> {};

TEST_P(UpgradedOnce, AreWrittenAsThatVersionsUpgradeLeftThem)
{
    ASSERT_FALSE(TestDatabase::postgresRequested()) << "the books are made on SQLite";
    TestDatabase t(false);
    auto books = loadPreviousBooks(t.db(), GetParam());
    ASSERT_TRUE(books.ok()) << books.error().description.toStdString();
    ASSERT_TRUE(schema::migrate(t.db()).ok());
    writeBooksFile(t.db(), GetParam() + QStringLiteral("-upgraded-to-21.json"), schema::latestVersion(), books->orders,
                   books->returns);
}

std::vector<QString> storyBooks()
{
    std::vector<QString> names;
    for (const auto& c : returnstories::kStories)
        names.push_back(returnstories::booksName(c));
    for (const auto& c : lastbuyer::kStories)
        names.push_back(lastbuyer::booksName(c));
    return names;
}

INSTANTIATE_TEST_SUITE_P(Stories, UpgradedOnce, ::testing::ValuesIn(storyBooks()),
                         [](const ::testing::TestParamInfo<QString>& i) {
                             return QString(i.param).replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
                         });

TEST(MarkedUnitBooks, AreWrittenAsThatVersionMadeThem)
{
    ASSERT_FALSE(TestDatabase::postgresRequested()) << "the books are made on SQLite";
    TestDatabase t;
    markedunits::MarkedUnitsStory story(t.db(), userHolding(QStringLiteral("BOSS"), 0xFFF, true));
    story.tell();
    ASSERT_FALSE(HasFatalFailure());
    writeBooksFile(t.db(), QStringLiteral("marked-units.json"), schema::latestVersion(), story.orders, {});
}

TEST(MarkedLabelBooks, AreWrittenAsThatVersionMadeThem)
{
    ASSERT_FALSE(TestDatabase::postgresRequested()) << "the books are made on SQLite";
    TestDatabase t;
    markedunits::MarkedLabelsStory story(t.db(), userHolding(QStringLiteral("BOSS"), 0xFFF, true));
    story.tell();
    ASSERT_FALSE(HasFatalFailure());
    writeBooksFile(t.db(), QStringLiteral("marked-labels.json"), schema::latestVersion(), story.orders, {});
}

}  // namespace
