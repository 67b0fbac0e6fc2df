// The spec builder's rules: the rows of a category, how typed values are written, the
// text they make, and learning values once.
#include "core/LookupCache.h"
#include "goodsin/rules/SpecText.h"
#include "support/Rows.h"
#include "support/SecondWorkstation.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

// Tests the rules beneath the spec builder without a window: which rows a category gets, how a
// typed value is rewritten, how values join into one text, and how new ones are stored. The row
// tests fill the cache's lists by hand, while the learning tests go to the database and count what
// is there. One test joins the two halves by loading a learnt value into the cache and asking for
// the rows again.
class SpecText : public ::testing::Test {
protected:
    // Declared first because rows and cache are both built on its connection.
    TestDatabase t;
    Rows rows{t.db()};
    LookupCache cache{t.db()};

    qint64 valuesOf(const QString& attribute)
    {
        auto r = t->selectRaw("SELECT count(*) FROM category_attributes WHERE attribute = ?", {attribute});
        return r->rows[0][0].toLongLong();
    }
};

TEST_F(SpecText, RowsFollowTheAttributeOrderAndMatchTheCategoryWhateverItsCase)
{
    cache.stockAttribList = {{"Laptops", "Memory"}, {"DESKTOP", "Case"}, {"laptops", "Colour"}};
    cache.categoryAttribList = QVector<std::array<QString, 3>>{
        {"LAPTOPS", "MEMORY", "4GB"}, {"Laptops", "Memory", "8GB"}, {"Desktop", "Memory", "16GB"},
        {"Laptops", "Colour", "RED"}};
    // The blanks around the name are ignored, as is its case. DESKTOP's Case stands between the
    // two laptop attributes and is left out, and so is the 16GB known for Desktop memory.
    const auto rows = goodsin::specRows(cache, " LAPTOPS ");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].attribute, "Memory");
    EXPECT_EQ(rows[0].knownValues, (QStringList{"4GB", "8GB"}));
    EXPECT_EQ(rows[1].attribute, "Colour");
    EXPECT_EQ(rows[1].knownValues, QStringList{"RED"});
    EXPECT_TRUE(goodsin::specRows(cache, "PRINTER").isEmpty());
    EXPECT_TRUE(goodsin::specRows(cache, "").isEmpty());
}

TEST_F(SpecText, RowsWithoutAnyKnownValue)
{
    cache.stockAttribList = {{"LAPTOP", "Wifi"}};
    // No list at all, which is a different state from an empty one: the row must still come, with
    // nothing to offer.
    cache.categoryAttribList.reset();
    const auto rows = goodsin::specRows(cache, "LAPTOP");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].knownValues.isEmpty());
}

struct LeftCase {
    const char* name;
    const char* typed;
    const char* left;
};

class SpecValueLeft : public ::testing::TestWithParam<LeftCase> {};

TEST_P(SpecValueLeft, YesAndNoneNameTheAttribute)
{
    // The two steps run in the order tested here: the typed text is normalised first, and the
    // result is then compared with the words that stand for the attribute.
    const QString typed = goodsin::typedSpecValue(QString::fromUtf8(GetParam().typed));
    EXPECT_EQ(goodsin::leftSpecValue(typed, "Bluetooth"), QString::fromUtf8(GetParam().left));
}

// Just the whole word counts: "yes" becomes BLUETOOTH, but "yes!" stays a value of its own and is
// merely put in capitals.
INSTANTIATE_TEST_SUITE_P(Table, SpecValueLeft,
                         ::testing::Values(LeftCase{"Yes", "yes", "BLUETOOTH"}, LeftCase{"None", "None", "NO BLUETOOTH"},
                                           LeftCase{"Other", "4.0", "4.0"}, LeftCase{"YesInAWord", "yes!", "YES!"},
                                           LeftCase{"Empty", "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SpecTextJoin, FilledValuesJoinTrimmedOtherwiseThereIsNoSpecText)
{
    EXPECT_EQ(goodsin::joinSpecText({"4GB", "", " RED ", "   "}), "4GB, RED");
    EXPECT_EQ(goodsin::joinSpecText({"", "  "}), "There is no specification for this item.");
    EXPECT_EQ(goodsin::joinSpecText({}), "There is no specification for this item.");
}

TEST_F(SpecText, NewValuesAreLearntOnceWhateverTheirCase)
{
    rows.insert("category_attributes", {{"category", "LAPTOP"}, {"attribute", "Colour"}, {"value", "Red"}});
    // Four pairs, one stored: RED matches the Red already there, " 4GB " is new, the second 4GB
    // repeats it once trimmed, and the blank Wifi value is dropped.
    auto n = goodsin::learnSpecValues(t.db(), " LAPTOP ",
                                      {{"Colour", "RED"}, {"Memory", " 4GB "}, {"Memory", "4GB"}, {"Wifi", "  "}});
    ASSERT_TRUE(n.ok()) << n.error().description.toStdString();
    EXPECT_EQ(*n, 1);
    EXPECT_EQ(valuesOf("Colour"), 1);
    EXPECT_EQ(valuesOf("Memory"), 1);
    EXPECT_EQ(valuesOf("Wifi"), 0);
    auto stored = t->selectRaw("SELECT category, value FROM category_attributes WHERE attribute = 'Memory'");
    // Category and value are stored trimmed, although both were passed with blanks around them.
    EXPECT_EQ(stored->rows[0][0].toString(), "LAPTOP");
    EXPECT_EQ(stored->rows[0][1].toString(), "4GB");

    ASSERT_TRUE(cache.getCategoryAttributes().ok());
    cache.stockAttribList = {{"LAPTOP", "Memory"}};
    EXPECT_EQ(goodsin::specRows(cache, "laptop").first().knownValues, QStringList{"4GB"});
}

// Two workstations learn the same value at the same moment: it is stored once.
TEST_F(SpecText, TwoUsersLearningOneValueStoreItOnce)
{
    // Stays open while the second workstation tries, so its BLUE is not yet committed when the
    // other one starts.
    Transaction first(t.db());
    ASSERT_TRUE(goodsin::learnSpecValues(t.db(), "LAPTOP", {{"Colour", "BLUE"}}).ok());

    std::optional<Result<int>> second;
    ASSERT_TRUE(whileHolding(t.target(), first, [&](Database& db) {
        second = goodsin::learnSpecValues(db, "LAPTOP", {{"Colour", "blue"}});
    }));

    ASSERT_TRUE(second.has_value());
    ASSERT_TRUE(second->ok()) << second->error().description.toStdString();
    // Finding the value already learnt is a success that stored 0, not an error; "blue" and "BLUE"
    // count as one value.
    EXPECT_EQ(**second, 0);
    EXPECT_EQ(valuesOf("Colour"), 1);
}

}  // namespace
