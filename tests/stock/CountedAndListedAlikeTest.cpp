// The lists and searches take a unit or line the way the line counters do: an empty Location or
// Condition is an ordinary one (not internal, not faulty), and the words compare without regard
// to letter case, on both engines.
#include "stock/rules/StockBrowser.h"
#include "stock/rules/StockCounters.h"
#include "stock/rules/StockLine.h"
#include "support/Rows.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

// An invalid QVariant, which Qt binds as SQL null; it stands for a column that was never filled
// in.
const QVariant kNull;

enum class Lister { SalesUnits, ReleasedUnits, SalesFilterSearch, SalesQuickSearch };

struct ListCase {
    const char* name;
    Lister lister;
    QVariant value;  // the unit's Condition, or the line's Location for the searches
    bool listed;
};

class CountedAndListedAlike : public ::testing::TestWithParam<ListCase> {
protected:
    TestDatabase t;
    Rows rows{t.db()};

    // Has the sales right but is no administrator, because it is for such a user that faulty units
    // are left out of the lists.
    static Session salesUser()
    {
        Session s;
        s.currentUser = QStringLiteral("SALLY");
        s.salesRight = true;
        return s;
    }
    qint64 storedAvailable(qint64 line)
    {
        return rows.valueOf("stock_batch", "Batch_Code", line, "Quantity_available").toLongLong();
    }
};

TEST_P(CountedAndListedAlike, EmptyValuesAreOrdinaryOnes)
{
    const ListCase& c = GetParam();
    const Session user = salesUser();
    // Starts as a successful empty result, so each branch has to assign it: a forgotten one would
    // let the cases that expect no row pass without any search.
    Result<RowSet> found = RowSet{};
    switch (c.lister) {
    // The braces give the branch its own scope; C++ does not allow a jump to a later case past the
    // initialisation of line.
    case Lister::SalesUnits: {
        const qint64 line = rows.stockLine();
        rows.unit(line, {{"Condition", c.value}});
        // The units were put in directly, so the counter is brought up to date before it is
        // compared with the list.
        ASSERT_TRUE(counters::checkItemQty(t.db(), line).ok());
        found = stock::openerUnits(t.db(), user, line);
        ASSERT_TRUE(found.ok()) << found.error().description.toStdString();
        // The header's count and the list the user is shown agree.
        EXPECT_EQ(storedAvailable(line), found->size());
        break;
    }
    case Lister::ReleasedUnits: {
        const qint64 line = rows.stockLine();
        rows.releasedUnit(line, {{"Condition", c.value}});
        found = stock::releasedUnits(t.db(), user, line);
        break;
    }
    case Lister::SalesFilterSearch:
        // Here the value is the line's Location, and the quantity of 1 is written directly, as no
        // units are made for it.
        rows.stockLine({{"Manufacturer", "ACME"}, {"Location", c.value}, {"Quantity_available", 1}});
        found = stock::runSearch(t.db(), stock::filterSearch(stock::SearchClass::Sales, true, QString(),
                                                             stock::FilterColumn::Manufacturer, "ACME"));
        break;
    case Lister::SalesQuickSearch: {
        rows.stockLine({{"Manufacturer", "ACME"}, {"Location", c.value}, {"Quantity_available", 1}});
        const stock::BuiltSearch b =
            stock::quickSearch(stock::SearchClass::Sales, true, QString(), "Manufacturer", "ACME");
        // Checked before the statement is used, because building a quick search can fail on its
        // own, apart from running it.
        ASSERT_TRUE(b.ok());
        found = stock::runSearch(t.db(), b.statement);
        break;
    }
    }
    ASSERT_TRUE(found.ok()) << found.error().description.toStdString();
    EXPECT_EQ(found->size(), c.listed ? 1 : 0);
}

// The null cases matter because in SQL a comparison such as "Condition <> 'FAULTY'" is unknown for
// null, and the row silently drops out. The same words in several spellings guard against a
// comparison that depends on letter case, which would show a unit stored as "Faulty" to the sales
// user.
INSTANTIATE_TEST_SUITE_P(
    Cases, CountedAndListedAlike,
    ::testing::Values(ListCase{"UnitWithoutConditionIsListed", Lister::SalesUnits, kNull, true},
                      ListCase{"GoodUnitIsListed", Lister::SalesUnits, "GOOD", true},
                      ListCase{"FaultyUnitIsNot", Lister::SalesUnits, "FAULTY", false},
                      ListCase{"FaultyInOtherLetterCaseIsNot", Lister::SalesUnits, "Faulty", false},
                      ListCase{"ReleasedUnitWithoutConditionIsListed", Lister::ReleasedUnits, kNull, true},
                      ListCase{"ReleasedFaultyUnitIsNot", Lister::ReleasedUnits, "faulty", false},
                      ListCase{"FilterFindsALineWithoutLocation", Lister::SalesFilterSearch, kNull, true},
                      ListCase{"FilterFindsALineOnAShelf", Lister::SalesFilterSearch, "SHELF 1", true},
                      ListCase{"FilterSkipsAnInternalLine", Lister::SalesFilterSearch, "internal", false},
                      ListCase{"QuickFindsALineWithoutLocation", Lister::SalesQuickSearch, kNull, true},
                      ListCase{"QuickSkipsAnInternalLine", Lister::SalesQuickSearch, "INTERNAL", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Remove All leaves a line alone while any unit of it is allocated, picked or sold, in whatever
// letter case the flag or status was written; a unit with neither is removed.
struct RemoveCase {
    const char* name;
    QVariant allocated, status;
    bool removed;
};
class RemoveAllTakesWordsAlike : public ::testing::TestWithParam<RemoveCase> {
protected:
    TestDatabase t;
    Rows rows{t.db()};
};

TEST_P(RemoveAllTakesWordsAlike, UnitsOnOrdersKeepTheLine)
{
    const RemoveCase& c = GetParam();
    Session admin;
    admin.currentUser = QStringLiteral("ADMIN");
    admin.adminUser = true;
    const qint64 line = rows.stockLine();
    // Both columns are always given, so what the test helper writes by default has no part in the
    // result.
    rows.unit(line, {{"Allocated", c.allocated}, {"Status", c.status}});

    auto r = stock::removeAllUnits(t.db(), admin, line);
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    EXPECT_EQ(*r, c.removed ? stock::EditOutcome::Done : stock::EditOutcome::UnitsOnOrders);
    // The outcome alone is not enough: a refusal must leave the unit's row in place, and a removal
    // must take it out of stock_items.
    EXPECT_EQ(rows.count("stock_items"), c.removed ? 0 : 1);
}

// Each refused case has one reason only: the allocated unit is still "In Stock", and the sold and
// picked ones have the flag at FALSE, so a rule that read just one of the columns would fail. With
// both columns null the unit counts as free, where a plain SQL comparison would give neither yes
// nor no.
INSTANTIATE_TEST_SUITE_P(Words, RemoveAllTakesWordsAlike,
                         ::testing::Values(RemoveCase{"FreeUnit", "FALSE", "In Stock", true},
                                           RemoveCase{"NeitherWritten", kNull, kNull, true},
                                           RemoveCase{"AllocatedAsWord", "True", "In Stock", false},
                                           RemoveCase{"SoldInSmallLetters", "FALSE", "sold", false},
                                           RemoveCase{"PickedInCapitals", "FALSE", "PICKED", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
