/*
 * Exercises helpers that screens share: the error box and status line, conversion of text, numbers
 * and flags, and the sorting and sizing of grid columns. The first group runs inside a scripted
 * user interface that records what would be shown, so a test can read it back without a window.
 * The conversions and the heading widths are tables of cases, each run through a single assertion.
 * Sorting works in place on plain rows as well as on the compact table, and the last suite runs
 * both side by side, with the row sort as the measure for the table.
 */
#include "ui/ErrorBox.h"
#include "ui/GridHelpers.h"
#include "core/db/RowTable.h"
#include "core/TextHelpers.h"
#include "support/ScriptedUi.h"

#include <QDateTime>
#include <cmath>
#include <limits>
#include <gtest/gtest.h>

TEST(ErrorBox, ShowsOneLineWithOkNoIconAndTheApplicationTitle)
{
    // The scope has to stand before the call, since the message is counted and read back through
    // it.
    ScriptedUi::Scope s;
    reportError(QStringLiteral("OrvantaBas"), QStringLiteral("FileExists"), 52, QStringLiteral("Bad file name or number"));
    ASSERT_EQ(s.ui().count("message"), 1);
    const auto* m = s.ui().lastMessage();
    EXPECT_EQ(m->text, QStringLiteral("Error in OrvantaBas.FileExists : 52 : Bad file name or number"));
    EXPECT_EQ(m->title, QStringLiteral("Orvanta"));
    EXPECT_EQ(m->icon, ui::Icon::None);
    EXPECT_EQ(m->buttons, ui::Buttons::Ok);
}

TEST(ErrorBox, EmptyDescriptionKeepsTheSeparator)
{
    // With nothing to describe, the text still ends in the separator and its blank, so the parts
    // before it keep their places.
    EXPECT_EQ(errorBoxText("frmLogin", "cmdOK", -2147467259, ""), QStringLiteral("Error in frmLogin.cmdOK : -2147467259 : "));
}

TEST(StatusLine, KeepsTheLastTextAndEmpties)
{
    ScriptedUi::Scope s;
    setStatusText(QStringLiteral("Loading"));
    setStatusText(QString());
    EXPECT_EQ(s.ui().statusText(), QString());
    // Both texts are recorded, the emptying one too. A null QString equals an empty one in Qt, so
    // the entry matches "" although QString() was passed.
    EXPECT_EQ(s.ui().statusHistory, (QStringList{"Loading", ""}));
}

struct TextCase {
    const char* name;
    // A plain function pointer lets helpers of this one signature share the table; a helper with
    // further parameters needs a test of its own.
    QString (*fn)(const QString&);
    const char* in;
    const char* out;
};

class TextHelper : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextHelper, Transforms)
{
    const auto& c = GetParam();
    EXPECT_EQ(c.fn(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
}

// Each helper removes only its own characters. Without its commas "1,2, 3" is "12 3", the blank
// staying. Trimming blanks from "  spec \r\n " takes the two in front and the one after the line
// end, but not the one before it, which is not at the edge of the text.
INSTANTIATE_TEST_SUITE_P(
    Text, TextHelper,
    ::testing::Values(TextCase{"quote_doubles_each", text::quoteSql, "O'NEIL's", "O''NEIL''s"},
                      TextCase{"quote_plain_unchanged", text::quoteSql, "DELL", "DELL"},
                      TextCase{"strip_commas", text::stripCommas, "1,2, 3", "12 3"},
                      TextCase{"trim_crlf", text::trimCarriage, "spec\r\n", "spec"},
                      TextCase{"trim_bare_lf_keeps_last_letter", text::trimCarriage, "spec\n", "spec"},
                      TextCase{"trim_just_lf", text::trimCarriage, "\n", ""},
                      TextCase{"trim_nothing", text::trimCarriage, "spec", "spec"},
                      TextCase{"blanks_trimmed_line_end_kept", text::trimBlanks, "  spec \r\n ", "spec \r\n"},
                      TextCase{"blanks_only", text::trimBlanks, "   ", ""},
                      TextCase{"underscores", text::spaceToUnderscore, "Model Name", "Model_Name"}),
    [](const auto& info) { return std::string(info.param.name); });

struct NumCase {
    const char* name;
    // A QVariant rather than text, because the stored type decides the rounding: the text "-12.7"
    // is cut to -12, while the stored double 12.7 is rounded to 13.
    QVariant in;
    qint64 out;
};

class WholeNumber : public ::testing::TestWithParam<NumCase> {};

TEST_P(WholeNumber, ReadsAsDefined)
{
    EXPECT_EQ(text::num(GetParam().in), GetParam().out);
}

constexpr qint64 kMost = std::numeric_limits<qint64>::max();
constexpr qint64 kLeast = std::numeric_limits<qint64>::min();

// What cannot be read as a number, Null and NaN included, gives 0, but a number out of range stops
// at the nearer end. So "9223372036854775808", one above the top, gives kMost, and so does
// "1e400", which is too large even for a double. The lowest value is itself in range and must come
// through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Text, WholeNumber,
    ::testing::Values(NumCase{"null", QVariant(), 0},
                      NumCase{"whole_text", QStringLiteral(" 42 "), 42},
                      NumCase{"junk", QStringLiteral("12A"), 0},
                      NumCase{"fraction_cut_toward_zero", QStringLiteral("-12.7"), -12},
                      NumCase{"stored_fraction_rounded", QVariant(12.7), 13},
                      NumCase{"exponent_beyond_range", QStringLiteral("1e30"), kMost},
                      NumCase{"negative_exponent_beyond_range", QStringLiteral("-1e30"), kLeast},
                      NumCase{"one_past_the_top", QStringLiteral("9223372036854775808"), kMost},
                      NumCase{"the_bottom_itself", QStringLiteral("-9223372036854775808"), kLeast},
                      NumCase{"too_many_digits_for_a_double", QStringLiteral("1e400"), kMost},
                      NumCase{"infinity", QStringLiteral("-inf"), kLeast},
                      NumCase{"not_a_number", QStringLiteral("nan"), 0},
                      NumCase{"stored_number_beyond_range", QVariant(1e30), kMost},
                      NumCase{"stored_negative_beyond_range", QVariant(-1e30), kLeast},
                      NumCase{"stored_not_a_number", QVariant(std::nan("")), 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Flags, ReadWithoutRegardToCase)
{
    EXPECT_TRUE(text::isTrue(QStringLiteral("TRUE")));
    EXPECT_TRUE(text::isTrue(QStringLiteral("True")));
    EXPECT_TRUE(text::isTrue(QStringLiteral("true")));
    EXPECT_FALSE(text::isTrue(QStringLiteral("FALSE")));
    EXPECT_FALSE(text::isTrue(QVariant()));
    // Text that is neither flag gives an empty optional, which a caller can tell from a flag that
    // was read as false.
    EXPECT_FALSE(text::parseFlag(QStringLiteral("maybe")).has_value());
    EXPECT_EQ(text::flag(true), QStringLiteral("TRUE"));
}

TEST(SortGrid, SameHeaderCyclesMarksAndDirection)
{
    // The state and the headers carry over from click to click; a fresh state would make every
    // click a first one and the direction would not turn.
    grid::SortState st;
    QStringList headers{"Code", "Name"};
    const QStringList marks[] = {{"> Code", "Name"}, {"< Code", "Name"}, {"> Code", "Name"}};
    const bool directions[] = {true, false, true};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(grid::headerClick(st, 0, headers, 3));
        EXPECT_EQ(headers, marks[i]);
        EXPECT_EQ(st.ascending, directions[i]);
    }
    // A click on another column takes the mark off the old heading as well as setting the new one,
    // so no two headings are marked at once.
    ASSERT_TRUE(grid::headerClick(st, 1, headers, 3));
    EXPECT_EQ(headers, (QStringList{"Code", "> Name"}));
    EXPECT_EQ(st.column, 1);
}

TEST(SortGrid, HeaderOnlyGridChangesNothing)
{
    grid::SortState st;
    QStringList headers{"Code"};
    // With 0 as the last argument the click is refused before anything is touched: no mark is set,
    // and the sort column stays at -1, its value before a first click.
    EXPECT_FALSE(grid::headerClick(st, 0, headers, 0));
    EXPECT_EQ(headers, QStringList{"Code"});
    EXPECT_EQ(st.column, -1);
}

static QVector<QVector<QVariant>> column(std::initializer_list<const char*> values)
{
    // One row for each value, each holding a single text cell, so that the sorts below can be
    // written and compared as flat lists.
    QVector<QVector<QVariant>> rows;
    for (const char* v : values)
        rows.append({QString::fromUtf8(v)});
    return rows;
}

TEST(SortGrid, NumericWhenTheFirstRowIsANumberElseCaseSensitiveText)
{
    // The leading "10" makes the comparison numeric, with the grouping comma read over: as text,
    // "1,234.50" would come first and "10" before "2".
    auto nums = column({"10", "2", "1,234.50", "7"});
    grid::sortRows(nums, 0, true);
    EXPECT_EQ(nums, column({"2", "7", "10", "1,234.50"}));
    // Text is compared by character code, which puts both capitalised words ahead of "apple".
    auto words = column({"banana", "Cherry", "apple", "Banana"});
    grid::sortRows(words, 0, true);
    EXPECT_EQ(words, column({"Banana", "Cherry", "apple", "banana"}));
    grid::sortRows(words, 0, false);
    EXPECT_EQ(words, column({"banana", "apple", "Cherry", "Banana"}));
}

TEST(SortGrid, AColumnLedByAnEmptyCellSortsByTheNumbersBelowIt)
{
    // An amount column whose first row has no amount still sorts by the amounts.
    auto amounts = column({"", "25.00", "1,299.90", "3.00", "999.00"});
    // The blank cell does not settle the kind of the column; the "25.00" below it does. The blank
    // itself sorts ahead of the amounts.
    grid::sortRows(amounts, 0, true);
    EXPECT_EQ(amounts, column({"", "3.00", "25.00", "999.00", "1,299.90"}));
    RowSet rs;
    rs.columns = {"Cost_Price"};
    rs.rows = {{QVariant()}, {QVariant(25.0)}, {QVariant(1299.9)}, {QVariant(qint64(3))}};
    RowTable table(rs);
    // The compact table must follow the same rule with stored values: the Null leads, and the
    // whole 3 and the real 25.0 are ordered together as numbers.
    grid::sortRows(table, 0, true);
    EXPECT_EQ(table.value(0, 0), QVariant());
    EXPECT_EQ(table.value(1, 0), QVariant(qint64(3)));
    EXPECT_EQ(table.value(2, 0), QVariant(25.0));
    EXPECT_EQ(table.value(3, 0), QVariant(1299.9));
    // Here the first cell with content is "b", so the column sorts as text and "10" comes ahead of
    // "a" by its characters, not its value.
    auto words = column({"", "b", "10", "a"});
    grid::sortRows(words, 0, true);
    EXPECT_EQ(words, column({"", "10", "a", "b"}));
}

TEST(SizeGridColumns, SharesTheWidth)
{
    // With no column named, each gets an equal share less 30: 4000 / 4 - 30 = 970.
    EXPECT_EQ(grid::sizeColumns(4000, 4, 0, 0, 0, 0, 0), (QVector<int>{970, 970, 970, 970}));
    // The fourth column takes 42 % less 30; the rest share what is left, 50 less each.
    const auto w = grid::sizeColumns(10000, 5, 4, 0.42, 0, 0, 0);
    // Columns are named counting from 1, with 0 for none, while the result counts from 0: column 4
    // is w[3].
    EXPECT_EQ(w[3], 4170);
    EXPECT_EQ(w[0], 1408);  // (10000 - 4170) / 4 - 50 = 1407.5, halves to even
    // A hidden last column is not counted.
    const auto h = grid::sizeColumns(3000, 4, 0, 0, 0, 0, 4);
    // The hidden column gets width 0 and the other three share the whole: 3000 / 3 - 30 = 970.
    EXPECT_EQ(h, (QVector<int>{970, 970, 970, 0}));
    // Negative arguments leave the widths.
    EXPECT_EQ(grid::sizeColumns(3000, 2, -1, 0, 0, 0, 0), (QVector<int>{-1, -1}));
    // Two named columns.
    const auto two = grid::sizeColumns(10000, 4, 1, 0.3, 2, 0.2, 0);
    // The named ones take 3000 - 30 and 2000 - 30; the other two share the remaining 5060, less 50
    // each: 5060 / 2 - 50 = 2480.
    EXPECT_EQ(two, (QVector<int>{2970, 1970, 2480, 2480}));
}

namespace {

struct HeadingCase {
    const char* label;
    QVector<int> shared;  // as the rule shared the width out
    QVector<int> least;   // what each heading needs
    double width;
    QVector<int> expected;
};

class HeadingsWhole : public ::testing::TestWithParam<HeadingCase> {};

// A column narrower than its heading takes the difference from the columns that can spare it.
TEST_P(HeadingsWhole, NarrowColumnsBorrowFromTheOthers)
{
    const HeadingCase c = GetParam();
    // A copy, because the widths are adjusted in place and the case itself is const.
    QVector<int> widths = c.shared;
    grid::keepHeadingsWhole(widths, c.least, c.width);
    EXPECT_EQ(widths, c.expected);
}

// In the last case the first column lacks 300 and the fourth has 1100 to spare, so it drops from
// 1700 to 1400. The columns at 0 and -1 keep those values although their headings ask for 900.
INSTANTIATE_TEST_SUITE_P(
    Grids, HeadingsWhole,
    ::testing::Values(
        HeadingCase{"EveryHeadingFits", {1000, 1000, 1000}, {500, 600, 700}, 3000, {1000, 1000, 1000}},
        // The narrow one is raised, the two that can spare width give half of it each.
        HeadingCase{"OneNarrowColumn", {400, 1300, 1300}, {800, 500, 500}, 3000, {800, 1100, 1100}},
        // A column that only just fits its own heading gives nothing.
        HeadingCase{"AGiverAtItsHeading", {400, 500, 2100}, {800, 500, 500}, 3000, {800, 500, 1700}},
        // The headings together need more than the grid: the shared-out widths stand.
        HeadingCase{"NoRoomForEveryHeading", {400, 500, 500}, {800, 600, 600}, 1400, {400, 500, 500}},
        // Hidden and untouched columns neither borrow nor give.
        HeadingCase{"HiddenAndUntouchedColumns", {300, 0, -1, 1700}, {600, 900, 900, 600}, 2000, {600, 0, -1, 1400}}),
    [](const ::testing::TestParamInfo<HeadingCase>& i) { return std::string(i.param.label); });

}  // namespace

// ---- the compact table sorts exactly as the rows do

namespace {

// Columns of every kind a list holds: codes with a Null, amounts of both kinds (SQLite gives a
// whole amount as a number and any other as a real), texts in both cases, dates with a Null,
// numbers with grouping commas, and a column of mixed kinds.
QVector<QVector<QVariant>> sortFixture()
{
    auto dt = [](int d, int h) { return QVariant(QDateTime(QDate(2025, 1, d), QTime(h, 0))); };
    // Some values occur twice on purpose: code 4, amount 17.5 and the date of the 1st at 9.
    // Without such ties the sort could not show what becomes of equal rows.
    return {
        {QVariant(qint64(30)), QVariant(17.5), QVariant(QStringLiteral("banana")), dt(3, 8), QVariant(QStringLiteral("1,234.5")), QVariant(qint64(5))},
        {QVariant(qint64(4)), QVariant(qint64(100)), QVariant(QStringLiteral("Cherry")), QVariant(), QVariant(QStringLiteral("99")), QVariant(QStringLiteral("x"))},
        {QVariant(), QVariant(2.25), QVariant(QStringLiteral("apple")), dt(1, 9), QVariant(QStringLiteral("7")), QVariant()},
        {QVariant(qint64(4)), QVariant(qint64(3)), QVariant(), dt(1, 9), QVariant(), dt(2, 1)},
        {QVariant(qint64(12)), QVariant(17.5), QVariant(QStringLiteral("Banana")), dt(2, 23), QVariant(QStringLiteral("12")), QVariant(2.5)},
    };
}

std::string sortCaseName(const ::testing::TestParamInfo<std::tuple<int, bool>>& i)
{
    // The parameter's name must be unique and made of letters, digits or underscores for
    // GoogleTest, as in "Column0Ascending".
    return "Column" + std::to_string(std::get<0>(i.param)) + (std::get<1>(i.param) ? "Ascending" : "Descending");
}

class CompactSort : public ::testing::TestWithParam<std::tuple<int, bool>> {};

}  // namespace

TEST_P(CompactSort, EndsInTheOrderOfTheRowSort)
{
    const auto [column, ascending] = GetParam();
    // Sorted first on another column, so that ties show whether the order they stood in is kept.
    for (int first = 0; first < 6; ++first) {
        // A new fixture for each pass, since both sorts work in place and would otherwise start
        // from the order the last pass left.
        QVector<QVector<QVariant>> rows = sortFixture();
        RowSet rs;
        rs.columns = {"A", "B", "C", "D", "E", "F"};
        rs.rows = rows;
        RowTable table(rs);
        // Sorted first on column 1, the row with amount 3 stands before the one with 100. Both
        // have code 4, so a later sort on column 0 agrees only if rows and table treat ties alike.
        grid::sortRows(rows, first, true);
        grid::sortRows(table, first, true);
        grid::sortRows(rows, column, ascending);
        grid::sortRows(table, column, ascending);
        // The table gives back a plain QVariant() for a Null cell, so Nulls of the rows are turned
        // into that before comparing.
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < 6; ++c)
                EXPECT_EQ(table.value(r, c), rows[r][c].isNull() ? QVariant() : rows[r][c])
                    << "first " << first << " row " << r << " column " << c;
    }
}

// Range leaves out its end, so this covers columns 0 to 5 in both directions; a column added to
// the fixture needs this bound, the column names and the loops in the test widened too.
INSTANTIATE_TEST_SUITE_P(EveryColumn, CompactSort,
                         ::testing::Combine(::testing::Range(0, 6), ::testing::Bool()), sortCaseName);
