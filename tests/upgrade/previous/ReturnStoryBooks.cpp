// The books of the return stories (ReturnStories.h, LastBuyerStories.h) as the version before the
// returned rows were recorded on invoice rows (schema 20) made them, one file a story:
// tests/upgrade/returns-story-<story>.json and tests/upgrade/last-buyer-story-<story>.json.
// scripts/make-previous-books.sh builds this file against that version and runs it; it is not part
// of this version's build.
#include "BooksFile.h"
#include "LastBuyerStories.h"
#include "ReturnStories.h"

#include "core/db/Schema.h"
#include "support/TestDatabase.h"

namespace {

class ReturnStoryBooks : public ::testing::TestWithParam<returnstories::StoryCase> {};

TEST_P(ReturnStoryBooks, AreWrittenAsTheVersionBeforeMadeThem)
{
    ASSERT_FALSE(TestDatabase::postgresRequested()) << "the books are made on SQLite";
    TestDatabase t;
    returnstories::ReturnStory story(t.db(), userHolding(QStringLiteral("BOSS"), 0xFFF, true));
    story.tell(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    writeBooksFile(t.db(), returnstories::booksName(GetParam()) + QStringLiteral(".json"), schema::latestVersion(),
                   story.orders, story.returns);
}

INSTANTIATE_TEST_SUITE_P(Stories, ReturnStoryBooks, ::testing::ValuesIn(returnstories::kStories),
                         [](const ::testing::TestParamInfo<returnstories::StoryCase>& i) { return std::string(i.param.name); });

class LastBuyerStoryBooks : public ::testing::TestWithParam<lastbuyer::StoryCase> {};

TEST_P(LastBuyerStoryBooks, AreWrittenAsTheVersionBeforeMadeThem)
{
    ASSERT_FALSE(TestDatabase::postgresRequested()) << "the books are made on SQLite";
    TestDatabase t;
    lastbuyer::LastBuyerStory story(t.db(), userHolding(QStringLiteral("BOSS"), 0xFFF, true));
    story.tell(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    writeBooksFile(t.db(), lastbuyer::booksName(GetParam()) + QStringLiteral(".json"), schema::latestVersion(),
                   story.orders(), story.returns());
}

INSTANTIATE_TEST_SUITE_P(Stories, LastBuyerStoryBooks, ::testing::ValuesIn(lastbuyer::kStories),
                         [](const ::testing::TestParamInfo<lastbuyer::StoryCase>& i) { return std::string(i.param.name); });

}  // namespace
