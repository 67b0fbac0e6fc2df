/*
 * Checks how scanned codes are matched to the units of a despatch, and how chosen units are then
 * marked as picked in the database. The matching cases need no database: a case feeds its codes in
 * turn to one ScanSession, which remembers what it has taken, and compares the answers and the ids
 * taken with the expected ones. The picking cases write rows for two despatches or two returns,
 * pass the ids of both to markPicked, and read the rows back to see that just the one asked for
 * has changed.
 */
#include "fulfilment/rules/DespatchItems.h"
#include "DespatchFixture.h"

#include <gtest/gtest.h>

namespace {

using despatch::ScanRow;
using despatch::ScanSession;
using Match = ScanSession::Match;

// Five units: three of batch 40 (one of them picked already), one of batch 41, and one whose row
// gives no batch code.
QList<ScanRow> despatchRows()
{
    // The values are id, barcode, batch code and whether the unit is picked already. Their order
    // counts: a batch code takes the first free row, so moving rows changes the expected ids.
    return {ScanRow{1, "A-1", "40", false}, ScanRow{2, "A-2", "40", true}, ScanRow{3, "A-3", "40", false},
            ScanRow{4, "B-1", "41", false}, ScanRow{5, "C-1", "", false}};
}

struct ScanCase {
    const char* name;
    QStringList codes;
    // One answer per code, in the order scanned.
    QList<Match> matches;
    // A unit that was picked beforehand is not listed here, even when its code was scanned.
    QList<qint64> takenIds;
};

class Scanning : public ::testing::TestWithParam<ScanCase> {};

TEST_P(Scanning, TakesEachUnitOfTheDespatchOnce)
{
    ScanSession s(despatchRows());
    QList<Match> got;
    for (const QString& code : GetParam().codes)
        got << s.scan(code);
    EXPECT_EQ(got, GetParam().matches);
    QList<qint64> ids;
    // taken() gives positions in rows(), not ids, so each one is translated before comparing.
    for (int i : s.taken())
        ids << s.rows()[i].id;
    EXPECT_EQ(ids, GetParam().takenIds);
}

// Scanning "40" three times takes unit 1, passes over unit 2 because it is picked, and takes unit
// 3. The third scan answers AlreadyTaken rather than NoMatch: the batch is known but has no free
// unit left.
INSTANTIATE_TEST_SUITE_P(
    Codes, Scanning,
    ::testing::Values(
        ScanCase{"BarcodeTakesItsUnit", {"B-1"}, {Match::Taken}, {4}},
        ScanCase{"BatchCodeTakesTheFirstUnitOfTheBatch", {"40"}, {Match::Taken}, {1}},
        ScanCase{"BatchCodeAgainTakesTheNextUnitNotPicked", {"40", "40", "40"},
                 {Match::Taken, Match::Taken, Match::AlreadyTaken}, {1, 3}},
        ScanCase{"SameBarcodeTwiceIsTakenOnce", {"A-1", "A-1"}, {Match::Taken, Match::AlreadyTaken}, {1}},
        ScanCase{"APickedUnitIsNotTakenAgain", {"A-2"}, {Match::AlreadyTaken}, {}},
        ScanCase{"CaseMatters", {"b-1"}, {Match::NoMatch}, {}},
        ScanCase{"AnUnknownCodeTakesNothing", {"ZZ"}, {Match::NoMatch}, {}}),
    [](const ::testing::TestParamInfo<ScanCase>& i) { return std::string(i.param.name); });

// A code with a blank or a no-break space at either end, as a scanner or a clerk may give it, is
// the code without it, against barcodes and batch codes alike; one that matches nothing still
// takes nothing.
INSTANTIATE_TEST_SUITE_P(
    Blanks, Scanning,
    ::testing::Values(ScanCase{"BarcodeWithABlankBefore", {" B-1"}, {Match::Taken}, {4}},
                      ScanCase{"BarcodeWithABlankAfter", {"B-1 "}, {Match::Taken}, {4}},
                      ScanCase{"BarcodeWithANoBreakSpaceBefore", {"\u00A0B-1"}, {Match::Taken}, {4}},
                      ScanCase{"BarcodeWithANoBreakSpaceAfter", {"B-1\u00A0"}, {Match::Taken}, {4}},
                      ScanCase{"BatchCodeWithABlankBefore", {" 40"}, {Match::Taken}, {1}},
                      ScanCase{"BatchCodeWithABlankAfter", {"40 "}, {Match::Taken}, {1}},
                      ScanCase{"BatchCodeWithANoBreakSpaceBefore", {"\u00A040"}, {Match::Taken}, {1}},
                      ScanCase{"BatchCodeWithANoBreakSpaceAfter", {"40\u00A0"}, {Match::Taken}, {1}},
                      ScanCase{"TheSameBarcodeWithAndWithoutBlanksIsTakenOnce",
                               {"A-1", " A-1\u00A0"},
                               {Match::Taken, Match::AlreadyTaken},
                               {1}},
                      ScanCase{"APickedUnitWithBlanksIsNotTakenAgain", {"\u00A0A-2 "}, {Match::AlreadyTaken}, {}},
                      ScanCase{"AnUnknownCodeWithBlanksTakesNothing", {" ZZ\u00A0"}, {Match::NoMatch}, {}},
                      ScanCase{"BlanksAloneTakeNothing", {" \u00A0 "}, {Match::NoMatch}, {}}),
    [](const ::testing::TestParamInfo<ScanCase>& i) { return std::string(i.param.name); });

class Picking : public ::testing::Test {
protected:
    // Must stay above f, which is built from this database; members are constructed in the order
    // they are declared.
    TestDatabase t;
    DespatchFixture f{t.db()};
};

TEST_F(Picking, MarksOnlyUnitsStillOnTheDespatchWithThePicker)
{
    f.customer("C001");
    const qint64 line = f.rows().stockLine();
    const qint64 order = f.order("C001");
    const qint64 d = f.despatchOf(order, "C001");
    // Same order and customer as the first, so the despatch number is all that separates the two
    // units.
    const qint64 other = f.despatchOf(order, "C001");
    const qint64 mine = f.unitOn(line, order, d, "U1", false);
    const qint64 theirs = f.unitOn(line, order, other, "U2", false);

    // A foreign id is no error: it is passed over, and the count returned covers the units marked,
    // here 1 of 2.
    auto n = despatch::markPicked(t.db(), DespatchFixture::user("ANNA"), false, d, 0, {mine, theirs});
    ASSERT_TRUE(n.ok());
    EXPECT_EQ(*n, 1);
    EXPECT_EQ(f.value("SELECT Status FROM stock_items WHERE id = ?", {mine}).toString(), "Picked");
    EXPECT_EQ(f.value("SELECT Item_Picker FROM stock_items WHERE id = ?", {mine}).toString(), "ANNA");
    EXPECT_EQ(f.value("SELECT Status FROM stock_items WHERE id = ?", {theirs}).toString(), "In Stock");
}

// Both rows carry the barcode R1, so marking by barcode would hit the other return too. For a
// return the despatch number is 0 and the return number, here 7, decides.
TEST_F(Picking, AReturnMarksOnlyItsOwnRowOfABarcodeInTwoReturns)
{
    const qint64 mine = f.rows().insert("returned_items", {{"Return_No", 7}, {"Barcode_No", "R1"}});
    const qint64 theirs = f.rows().insert("returned_items", {{"Return_No", 8}, {"Barcode_No", "R1"}});

    auto n = despatch::markPicked(t.db(), DespatchFixture::user("ANNA"), true, 0, 7, {mine, theirs});
    ASSERT_TRUE(n.ok());
    EXPECT_EQ(*n, 1);
    EXPECT_EQ(f.value("SELECT Status FROM returned_items WHERE id = ?", {mine}).toString(), "Picked");
    EXPECT_TRUE(f.value("SELECT Status FROM returned_items WHERE id = ?", {theirs}).isNull());
}

}  // namespace
