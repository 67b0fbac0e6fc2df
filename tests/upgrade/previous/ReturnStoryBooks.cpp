// The books of the return stories (ReturnStories.h) as the version before the returned rows
// were recorded on invoice rows (schema 20) made them, one file a story:
// tests/upgrade/returns-story-<story>.json. scripts/make-previous-books.sh builds this file
// against that version and runs it; it is not part of this version's build.
#include "BooksFile.h"
#include "ReturnStories.h"

#include "core/db/Schema.h"
#include "support/TestDatabase.h"

namespace {

using namespace returnstories;

class ReturnStoryBooks : public ::testing::TestWithParam<StoryCase> {};

TEST_P(ReturnStoryBooks, AreWrittenAsTheVersionBeforeMadeThem)
{
    ASSERT_FALSE(TestDatabase::postgresRequested()) << "the books are made on SQLite";
    TestDatabase t;
    ReturnStory story(t.db(), userHolding(QStringLiteral("BOSS"), 0xFFF, true));
    story.tell(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    writeBooksFile(t.db(), booksName(GetParam()) + QStringLiteral(".json"), schema::latestVersion(), story.orders, story.returns);
}

INSTANTIATE_TEST_SUITE_P(Stories, ReturnStoryBooks, ::testing::ValuesIn(kStories),
                         [](const ::testing::TestParamInfo<StoryCase>& i) { return std::string(i.param.name); });

}  // namespace
