// The stock window's searches as rules: which class of search a user gets, the statements the
// quick, filter and advanced searches build, and what they find when run.
#include "stock/rules/StockBrowser.h"
#include "support/Rows.h"
#include "support/TestDatabase.h"

#include <QMap>
#include <gtest/gtest.h>

using namespace stock;

namespace {

// Each test starts from these seven lines in a database of its own. Lines given no category are
// found by the LAPTOP searches, so L6, the DESKTOP one, appears only when a search covers every
// category, and I, whose location is INTERNAL, is the one a Sales search has to leave out.
class Searches : public ::testing::Test {
protected:
    TestDatabase t;
    Rows rows{t.db()};
    // Codes are handed out on insert, so the tables name lines by label; found() looks labels up
    // backwards by code, which needs each code to be unique.
    QMap<QString, qint64> code;  // label -> batch code

    void SetUp() override
    {
        auto line = [&](const char* label, QVariantMap v) {
            // A quantity given by the line is kept and a missing one becomes 1. The advanced case
            // with Quantity_available > 2 relies on this: among the LAPTOP lines only L1, with 3,
            // passes it.
            v.insert("Quantity_available", v.value("Quantity_available", 1));
            code[label] = rows.stockLine(v);
        };
        line("L1", {{"Manufacturer", "DELL"}, {"PO_No", 7}, {"Location", "SHELF 1"}, {"Quantity_available", 3}});
        line("L2", {{"Manufacturer", "O'NEIL"}, {"PO_No", 8}, {"Location", "BAY 2"}});
        line("L3", {{"Manufacturer", "100% KIT"}, {"Location", "SHELF 9"}});
        // L4 and L5 differ just in the middle character. Were "_" taken as a wildcard, a search
        // for it would match AXB and the other makers too, not A_B alone.
        line("L4", {{"Manufacturer", "A_B"}, {"Location", "BAY 4"}});
        // The model name is a lone percent sign, so an exact search for "%" has one line to find,
        // while a pattern search would bring back others.
        line("L5", {{"Manufacturer", "AXB"}, {"Model_Name", "%"}, {"Location", "BAY 5"}});
        line("L6", {{"Manufacturer", "DELL"}, {"Category", "DESKTOP"}, {"Quantity_available", 5}});
        line("I", {{"Manufacturer", "DELL"}, {"Location", "INTERNAL"}});
    }

    // The labels of the lines a statement finds, sorted; "!" and the reason when it fails.
    QString found(const SearchStatement& s)
    {
        auto r = runSearch(t.db(), s);
        // A failed statement comes back as text starting with "!", which equals no expected list,
        // so the database's reason shows up in the test's failure message.
        if (!r)
            return QStringLiteral("!") + r.error().description;
        QStringList out;
        // The first column of a result has to be the batch code. A code that belongs to no label
        // is listed as "?", so an unexpected line fails the comparison instead of vanishing.
        for (int i = 0; i < r->size(); ++i)
            out << code.key(r->rows[i][0].toLongLong(), QStringLiteral("?"));
        // Sorting makes the expected text independent of the statement's own order; "I" comes
        // before "L1".
        out.sort();
        return out.join(',');
    }
    // Turns "#L2" into the digits of that line's code, which the case table cannot hold because
    // the line is stored only in SetUp. Other text passes through as it is.
    QString text(const char* t) const
    {
        const QString s = QString::fromUtf8(t);
        return s.startsWith('#') ? QString::number(code.value(s.mid(1))) : s;
    }
};

// ---------------------------------------------------------------- the class of search

struct ClassCase {
    // Also used as the test's name, so it must be unique in its suite and hold nothing that
    // GoogleTest does not accept in a name.
    const char* name;
    bool admin, bookingIn, sales;
    SearchClass expected;
};
class SearchClassOf : public ::testing::TestWithParam<ClassCase> {};

TEST_P(SearchClassOf, FollowsTheUsersRights)
{
    const ClassCase& c = GetParam();
    Session u;
    u.adminUser = c.admin;
    u.bookingInRight = c.bookingIn;
    u.salesRight = c.sales;
    EXPECT_EQ(searchClass(u), c.expected);
}

// The sales right outweighs the booking-in right: a user with both gets the Sales class, and
// booking-in gives Full only without it. An administrator stays Full even with the sales right,
// and a user with no right at all falls to Sales.
INSTANTIATE_TEST_SUITE_P(Rights, SearchClassOf,
                         ::testing::Values(ClassCase{"Administrator", true, false, true, SearchClass::Full},
                                           ClassCase{"BookingIn", false, true, false, SearchClass::Full},
                                           ClassCase{"BookingInAndSales", false, true, true, SearchClass::Sales},
                                           ClassCase{"Sales", false, false, true, SearchClass::Sales},
                                           ClassCase{"Neither", false, false, false, SearchClass::Sales}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- quick search

struct QuickCase {
    const char* name;
    SearchClass cls;
    const char* field;
    const char* text;  // "#L2" stands for the code of line L2
    bool showAll;
    const char* found;
    // For a refused search the text in found is not looked at, since no statement is run.
    SearchRefusal::Kind refusal;
};
class QuickSearch : public Searches, public ::testing::WithParamInterface<QuickCase> {};

TEST_P(QuickSearch, FindsTheTextLiterallyInTheChosenField)
{
    const QuickCase& c = GetParam();
    const BuiltSearch b = quickSearch(c.cls, c.showAll, QStringLiteral("LAPTOP"), QString::fromUtf8(c.field), text(c.text));
    EXPECT_EQ(b.refusal.kind, c.refusal);
    // A refusal must name the field as it was typed, even when it is one the search does not know.
    if (!b.ok()) {
        EXPECT_EQ(b.refusal.field, QString::fromUtf8(c.field));
        return;
    }
    EXPECT_EQ(found(b.statement), QString::fromUtf8(c.found));
}

constexpr auto kFull = SearchClass::Full;
constexpr auto kSales = SearchClass::Sales;
constexpr auto kNone = SearchRefusal::Kind::None;

// "ell" finds DELL, so letter case does not matter and the text may stand anywhere in the value.
// Without showAll L6 is missing because it is a DESKTOP line; with it L6 joins, and the Sales
// class still drops I. Batch code and purchase order are compared whole, and a batch code that is
// not a number is refused before any statement is run. An unknown field name is refused too,
// because a column name cannot be bound like a value.
INSTANTIATE_TEST_SUITE_P(
    Fields, QuickSearch,
    ::testing::Values(QuickCase{"TextAnywhere", kFull, "Manufacturer", "ell", false, "I,L1", kNone},
                      QuickCase{"ShowAllEveryCategory", kFull, "Manufacturer", "ell", true, "I,L1,L6", kNone},
                      QuickCase{"SalesShowAllLeavesInternalLinesOut", kSales, "Manufacturer", "ell", true, "L1,L6", kNone},
                      QuickCase{"BatchCodeExactly", kFull, "Batch Code", "#L2", false, "L2", kNone},
                      QuickCase{"PurchaseOrderExactly", kSales, "PO No", "7", false, "L1", kNone},
                      QuickCase{"TypedFieldName", kFull, "Location", "shelf", false, "L1,L3", kNone},
                      QuickCase{"SqlLookingText", kFull, "Manufacturer", "' OR 1=1 --", false, "", kNone},
                      QuickCase{"Apostrophe", kFull, "Manufacturer", "O'NE", false, "L2", kNone},
                      QuickCase{"PercentIsNoWildcard", kFull, "Manufacturer", "%", false, "L3", kNone},
                      QuickCase{"UnderscoreIsNoWildcard", kFull, "Manufacturer", "_", false, "L4", kNone},
                      QuickCase{"BatchCodeMustBeANumber", kFull, "Batch Code", "1 OR 1=1", false, "",
                                SearchRefusal::Kind::NotANumber},
                      QuickCase{"UnknownField", kFull, "Colour; DROP TABLE stock_batch", "red", false, "",
                                SearchRefusal::Kind::UnknownField}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Searches, QuickSearchColumnsFollowTheClassAndShowAll)
{
    const QString laptop = QStringLiteral("LAPTOP");
    const QString dell = QStringLiteral("DELL");
    EXPECT_TRUE(quickSearch(kFull, false, laptop, "Manufacturer", dell).statement.layout.headers.contains("Allo"));
    // For Sales the allocated and location columns are gone from the list of one category, yet the
    // location returns once every category is shown.
    const LineGridLayout sales = quickSearch(kSales, false, laptop, "Manufacturer", dell).statement.layout;
    EXPECT_FALSE(sales.headers.contains("Allo"));
    EXPECT_FALSE(sales.headers.contains("Location"));
    EXPECT_TRUE(quickSearch(kSales, true, laptop, "Manufacturer", dell).statement.layout.headers.contains("Location"));
    // These positions belong to the shorter Sales layout; adding or dropping a column before them
    // moves them.
    EXPECT_EQ(sales.moneyColumn, 6);
    EXPECT_EQ(sales.hiddenColumn, 7);
}

// ---------------------------------------------------------------- filter lists

TEST_F(Searches, AFilterFindsTheValueExactlyInTheCategoryOrEverywhere)
{
    // The spaces around the value are ignored: " DELL " finds the same lines as "DELL".
    EXPECT_EQ(found(filterSearch(kFull, false, "LAPTOP", FilterColumn::Manufacturer, " DELL ")), "I,L1");
    EXPECT_EQ(found(filterSearch(kFull, true, "LAPTOP", FilterColumn::Manufacturer, "DELL")), "I,L1,L6");
    EXPECT_EQ(found(filterSearch(kSales, true, "LAPTOP", FilterColumn::Manufacturer, "DELL")), "L1,L6");
    // A filter compares for equality, so "%" finds L5, whose model name is that very character,
    // and not the other lines.
    EXPECT_EQ(found(filterSearch(kFull, false, "LAPTOP", FilterColumn::ModelName, "%")), "L5");
    EXPECT_EQ(found(filterSearch(kFull, false, "LAPTOP", FilterColumn::Manufacturer, "x' OR '1'='1")), "");
}

// ---------------------------------------------------------------- advanced search

struct AdvancedCase {
    const char* name;
    // Column, operator and value, in that order.
    QVector<SearchCondition> conditions;
    bool showAll;
    const char* found;
    SearchRefusal::Kind refusal;
};
class AdvancedSearch : public Searches, public ::testing::WithParamInterface<AdvancedCase> {};

TEST_P(AdvancedSearch, JoinsTheConditionsAndBindsEveryValue)
{
    const AdvancedCase& c = GetParam();
    const BuiltSearch b = advancedSearch(kFull, c.showAll, QStringLiteral("LAPTOP"), c.conditions);
    EXPECT_EQ(b.refusal.kind, c.refusal);
    // A refused case ends with the check of its kind; unlike the quick search, the field named in
    // the refusal is not compared.
    if (b.ok()) {
        EXPECT_EQ(found(b.statement), QString::fromUtf8(c.found));
    }
}

// Conditions are joined with AND: "e" alone finds I, L1 and L2, and more than 2 available leaves
// L1 with its 3. "*" widens a LIKE to every value, but with "=" it stands for a literal percent
// sign and finds L5. An empty list of conditions is refused in the same way as an empty value. An
// operator becomes part of the statement and cannot be bound, so one that is not known is refused,
// under the same kind as an unknown column.
INSTANTIATE_TEST_SUITE_P(
    Conditions, AdvancedSearch,
    ::testing::Values(
        AdvancedCase{"OneCondition", {{"Manufacturer", "LIKE", "ell"}}, false, "I,L1", kNone},
        AdvancedCase{"TwoJoined", {{"Manufacturer", "LIKE", "e"}, {"Quantity_available", ">", "2"}}, false, "L1", kNone},
        AdvancedCase{"ShowAllDropsTheCategory", {{"Manufacturer", "=", "DELL"}}, true, "I,L1,L6", kNone},
        AdvancedCase{"StarLikeFindsEveryValue", {{"Location", "LIKE", "*"}}, false, "I,L1,L2,L3,L4,L5", kNone},
        AdvancedCase{"StarWithEqualsIsAPercentSign", {{"Model_Name", "=", "*"}}, false, "L5", kNone},
        AdvancedCase{"SqlLookingValue", {{"Manufacturer", "=", "x' OR '1'='1"}}, false, "", kNone},
        AdvancedCase{"EmptyValue", {{"Manufacturer", "=", ""}}, false, "", SearchRefusal::Kind::EmptyValue},
        AdvancedCase{"NoCondition", {}, false, "", SearchRefusal::Kind::EmptyValue},
        AdvancedCase{"NumberColumn", {{"Quantity_available", ">", "2 OR 1=1"}}, false, "",
                     SearchRefusal::Kind::NotANumber},
        AdvancedCase{"UnknownColumn", {{"Colour", "=", "red"}}, false, "", SearchRefusal::Kind::UnknownField},
        AdvancedCase{"UnknownOperator", {{"Manufacturer", "; DELETE", "x"}}, false, "",
                     SearchRefusal::Kind::UnknownField}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
