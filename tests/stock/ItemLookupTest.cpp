// The item look-up: which search finds a code first, what reads as a batch code, and that
// nothing is searched for an empty code or "0".
#include "stock/rules/ItemLookup.h"
#include "support/Rows.h"
#include "support/TestDatabase.h"
#include "support/Utf8Text.h"

#include <gtest/gtest.h>
#include <functional>
#include <tuple>

namespace {

using stock::LookupSearch;

// Each test writes its rows into the fixture's own database and then asks stock::itemCheck for a
// code, so the expected answer rests on those rows alone. Parameter tables drive most of the
// tests: a case carries a function that arranges rows, the code to look up and, where something
// must be found, the search that must win. A hit holds either a stock line or a unit, and the
// tests check which of the two is filled as well as its row id. The last table needs no rows,
// since stock::lookupBatchCode works on the text alone.
class ItemLookup : public ::testing::Test {
protected:
    TestDatabase t;
    // Must stay below t: members are built in the order they are declared, and rows takes its
    // connection from t.
    Rows rows{t.db()};
};

// One row of the precedence table: the rows a case needs (answering the id of the row that must
// be found), the code, and the search that must find it.
struct PrecedenceCase {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores and must differ from the others in its table.
    const char* name;
    // A function and not ready rows, because the table is built before any fixture, and so any
    // database, exists. It answers the id column of the row, not its batch code.
    std::function<qint64(Rows&)> arrange;
    const char* code;
    LookupSearch search;
};

class LookupPrecedence : public ItemLookup, public ::testing::WithParamInterface<PrecedenceCase> {};

TEST_P(LookupPrecedence, TheFirstSearchThatFindsARowDecides)
{
    const PrecedenceCase& c = GetParam();
    const qint64 expected = c.arrange(rows);
    auto hit = stock::itemCheck(t.db(), utf8Text(c.code));
    // Asserted, since the lines below read through the result; a failed query ends the test here
    // with its description.
    ASSERT_TRUE(hit.ok()) << hit.error().description.toStdString();
    ASSERT_TRUE(hit->has_value()) << "nothing found";
    // The first star opens the result, the second the optional hit within it; both were checked
    // above.
    const stock::LookupHit& h = **hit;
    EXPECT_EQ(int(h.search), int(c.search));
    // These three searches answer a stock line in h.line, the rest a unit in h.unit. The other
    // member must stay empty, so a caller can tell the two by which one is set.
    const bool line = c.search == LookupSearch::LineBatchCode || c.search == LookupSearch::LineStockCode
        || c.search == LookupSearch::LineSerial;
    if (line) {
        ASSERT_TRUE(h.line.has_value());
        EXPECT_FALSE(h.unit.has_value());
        EXPECT_EQ(h.line->value("id").toLongLong(), expected);
    } else {
        ASSERT_TRUE(h.unit.has_value());
        EXPECT_FALSE(h.line.has_value());
        EXPECT_EQ(h.unit->value("id").toLongLong(), expected);
        // The flag has to agree with the search: true for the two released searches, false for a
        // unit found by barcode, serial or stock code among those in stock.
        EXPECT_EQ(h.unit->released,
                  c.search == LookupSearch::ReleasedBarcode || c.search == LookupSearch::ReleasedSerial);
    }
}

// Writes a stock line with a chosen batch code and answers its row id, which is what a hit is
// compared by. The code is inserted last, so it replaces a Batch_Code already in the map.
qint64 lineWithCode(Rows& r, qint64 code, const QVariantMap& more = {})
{
    QVariantMap v = more;
    v.insert("Batch_Code", code);
    r.stockLine(v);
    return r.valueOf("stock_batch", "Batch_Code", code, "id").toLongLong();
}

INSTANTIATE_TEST_SUITE_P(
    Table, LookupPrecedence,
    ::testing::Values(
        PrecedenceCase{"BarcodeOfOneUnitBeforeSerialOfAnother",
                       [](Rows& r) {
                           const qint64 line = r.stockLine();
                           // The unit with the matching serial is written first, so a look-up that
                           // merely took the earliest matching row would answer the wrong one.
                           r.unit(line, {{"Barcode_No", "B-2"}, {"Serial_No", "X1"}});
                           return r.unit(line, {{"Barcode_No", "X1"}});
                       },
                       "X1", LookupSearch::UnitBarcode},
        PrecedenceCase{"SerialOfAUnit",
                       [](Rows& r) { return r.unit(r.stockLine(), {{"Serial_No", "SN-77"}}); }, "SN-77",
                       LookupSearch::UnitSerial},
        PrecedenceCase{"StockCodeOfAUnitBeforeAStockLine",
                       [](Rows& r) {
                           // Line and unit share SC-1; the unit has to win although its line was
                           // written before it.
                           const qint64 line = r.stockLine({{"Stock_Code", "SC-1"}});
                           return r.unit(line, {{"Stock_Code", "SC-1"}});
                       },
                       "SC-1", LookupSearch::UnitStockCode},
        PrecedenceCase{"NumericBarcodeBeforeTheBatchCode",
                       [](Rows& r) {
                           // 4711 is a valid batch code with a line behind it, yet the unit whose
                           // barcode reads 4711 is found, so the number is tried only after the
                           // barcode.
                           lineWithCode(r, 4711);
                           return r.unit(r.stockLine(), {{"Barcode_No", "4711"}});
                       },
                       "4711", LookupSearch::UnitBarcode},
        PrecedenceCase{"BatchCodeWrittenWithAZeroFraction",
                       [](Rows& r) { return lineWithCode(r, 12); }, "12.0", LookupSearch::LineBatchCode},
        PrecedenceCase{"BatchCodeWithBlanksAndSign",
                       [](Rows& r) { return lineWithCode(r, 12); }, " +12 ", LookupSearch::LineBatchCode},
        PrecedenceCase{"StockCodeOfADeletedLine",
                       [](Rows& r) {
                           // stockLine answers the batch code, so the row id is read back through
                           // it. The status Deleted does not hide the line from this search.
                           return r.valueOf("stock_batch", "Batch_Code",
                                            r.stockLine({{"Stock_Code", "OLD-9"}, {"Status", "Deleted"}}), "id")
                               .toLongLong();
                       },
                       "OLD-9", LookupSearch::LineStockCode},
        PrecedenceCase{"TextThatIsNoNumberStillFindsALineBySerial",
                       [](Rows& r) {
                           // A decoy: were "12A" read as far as its digits go, the line with batch
                           // code 12 would be found in place of the one with the serial 12A.
                           lineWithCode(r, 12);
                           return r.valueOf("stock_batch", "Batch_Code", r.stockLine({{"Serial_No", "12A"}}), "id")
                               .toLongLong();
                       },
                       "12A", LookupSearch::LineSerial},
        PrecedenceCase{"StockLineBeforeAReleasedUnit",
                       [](Rows& r) {
                           const qint64 line = r.stockLine({{"Stock_Code", "R-1"}});
                           // The released unit carries the same text as the line's stock code;
                           // released units come after the stock lines.
                           r.releasedUnit(line, {{"Barcode_No", "R-1"}});
                           return r.valueOf("stock_batch", "Batch_Code", line, "id").toLongLong();
                       },
                       "R-1", LookupSearch::LineStockCode},
        PrecedenceCase{"BarcodeOfAReleasedUnit",
                       [](Rows& r) { return r.releasedUnit(r.stockLine(), {{"Barcode_No", "GONE-1"}}); }, "GONE-1",
                       LookupSearch::ReleasedBarcode},
        PrecedenceCase{"SerialOfAReleasedUnit",
                       [](Rows& r) { return r.releasedUnit(r.stockLine(), {{"Serial_No", "RS-5"}}); }, "RS-5",
                       LookupSearch::ReleasedSerial},
        PrecedenceCase{"LetterCaseDoesNotCount",
                       [](Rows& r) { return r.unit(r.stockLine(), {{"Barcode_No", "57-FF"}}); }, "57-ff",
                       LookupSearch::UnitBarcode},
        PrecedenceCase{"TheFirstOfTwoUnitsWithOneSerial",
                       [](Rows& r) {
                           const qint64 line = r.stockLine();
                           // Both units match equally well, so the one written first must be
                           // answered, and the same one each time.
                           const qint64 first = r.unit(line, {{"Serial_No", "TWIN"}});
                           r.unit(line, {{"Serial_No", "TWIN"}});
                           return first;
                       },
                       "TWIN", LookupSearch::UnitSerial}),
    [](const auto& info) { return std::string(info.param.name); });

// Codes that find nothing, though rows lie near them.
struct MissCase {
    const char* name;
    std::function<void(Rows&)> arrange;
    const char* code;
};

class LookupMiss : public ItemLookup, public ::testing::WithParamInterface<MissCase> {};

// A miss is a successful result with an empty optional, not an error, hence ok() is asserted
// before the hit is checked.
TEST_P(LookupMiss, FindsNothing)
{
    const MissCase& c = GetParam();
    c.arrange(rows);
    auto hit = stock::itemCheck(t.db(), utf8Text(c.code));
    ASSERT_TRUE(hit.ok()) << hit.error().description.toStdString();
    EXPECT_FALSE(hit->has_value());
}

// The rows lie where a loose reading would land: 1000 for "1,000", 100000 for "1e5", 12 for
// "12.5". The 30-digit number is beyond a qint64 and must give a miss, not an error. For the empty
// code and "0" a unit with exactly that barcode is stored, so the miss cannot come from a lack of
// rows.
INSTANTIATE_TEST_SUITE_P(
    Table, LookupMiss,
    ::testing::Values(
        MissCase{"UnknownCode", [](Rows& r) { r.unit(r.stockLine(), {{"Barcode_No", "B-1"}}); }, "NOPE"},
        MissCase{"AFractionIsNoBatchCode", [](Rows& r) { lineWithCode(r, 12); }, "12.5"},
        MissCase{"ThousandsSeparatorsAreNoNumber", [](Rows& r) { lineWithCode(r, 1000); }, "1,000"},
        MissCase{"AnExponentIsNoNumber", [](Rows& r) { lineWithCode(r, 100000); }, "1e5"},
        MissCase{"AnOverlongNumber", [](Rows&) {}, "123456789012345678901234567890"},
        MissCase{"ABlankInsideACodeCounts", [](Rows& r) { r.unit(r.stockLine(), {{"Barcode_No", "B-1"}}); },
                 "B -1"},
        MissCase{"AMarkInsideACodeCounts", [](Rows& r) { r.unit(r.stockLine(), {{"Barcode_No", "B-1"}}); },
                 "B\u200B-1"},
        MissCase{"QuotesAreOnlyText", [](Rows& r) { r.unit(r.stockLine(), {{"Barcode_No", "B-1"}}); },
                 "B-1' OR '1'='1"},
        MissCase{"EmptyCode", [](Rows& r) { r.unit(r.stockLine(), {{"Barcode_No", ""}}); }, ""},
        MissCase{"ZeroIsNoCode", [](Rows& r) { r.unit(r.stockLine(), {{"Barcode_No", "0"}}); }, "0"}),
    [](const auto& info) { return std::string(info.param.name); });

// A code comes in as every road writes a key: without the white space and the marks that show as
// nothing at either end, so that a code scanned or pasted with them finds the unit its label
// names, in stock or sold; such characters alone are no code that finds a unit.
struct Edge {
    const char* name;
    const char* before;  // UTF-8
    const char* after;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Edge.
// Without it a failed case would print the bytes of three pointers instead of a name.
void PrintTo(const Edge& e, std::ostream* os) { *os << e.name; }

// Single characters at one end, then a last case that mixes them. There the front is mark, blank,
// mark, so stripping blanks once and marks once is not enough: the trimming has to go on until
// neither is left.
const Edge kEdges[] = {
    {"LeadingBlank", " ", ""},
    {"TrailingTab", "", "\t"},
    {"TrailingNoBreakSpace", "", "\u00A0"},
    {"LeadingIdeographicSpace", "\u3000", ""},
    {"LeadingByteOrderMark", "\uFEFF", ""},
    {"TrailingByteOrderMark", "", "\uFEFF"},
    {"LeadingZeroWidthSpace", "\u200B", ""},
    {"TrailingZeroWidthSpace", "", "\u200B"},
    {"LeadingZeroWidthNonJoiner", "\u200C", ""},
    {"TrailingZeroWidthNonJoiner", "", "\u200C"},
    {"LeadingZeroWidthJoiner", "\u200D", ""},
    {"TrailingZeroWidthJoiner", "", "\u200D"},
    {"LeadingWordJoiner", "\u2060", ""},
    {"TrailingWordJoiner", "", "\u2060"},
    {"MarksAndBlanksOnBothSides", "\uFEFF \u200B", "\u2060\t\u200D"},
};

// Puts the edge around the code. With an empty code only the edge's own characters remain, which
// the second test below relies on.
QString wrapped(const Edge& e, const QString& code)
{
    return utf8Text(e.before) + code + utf8Text(e.after);
}

enum class Held { InStock, Sold };

// Each case pairs a Held with an Edge, so the 15 edges run once for a unit in stock and once for a
// sold one: 30 cases for each of the two tests.
class LookupOfAWrappedCode : public ItemLookup, public ::testing::WithParamInterface<std::tuple<Held, Edge>> {};

TEST_P(LookupOfAWrappedCode, FindsTheUnitOfTheCodeWithinThem)
{
    const auto [held, edge] = GetParam();
    const qint64 line = rows.stockLine();
    // Only the helper that writes the unit differs; barcode and line are the same, so both states
    // are held to the same trimming.
    const qint64 unit = held == Held::InStock ? rows.unit(line, {{"Barcode_No", "LAP-0001"}})
                                              : rows.releasedUnit(line, {{"Barcode_No", "LAP-0001"}});
    // Asked in small letters while the barcode is stored in capitals, so trimming and the
    // disregard of letter case must work together.
    auto hit = stock::itemCheck(t.db(), wrapped(edge, QStringLiteral("lap-0001")));
    ASSERT_TRUE(hit.ok()) << hit.error().description.toStdString();
    ASSERT_TRUE(hit->has_value()) << "nothing found";
    EXPECT_EQ(int((*hit)->search),
              int(held == Held::InStock ? LookupSearch::UnitBarcode : LookupSearch::ReleasedBarcode));
    ASSERT_TRUE((*hit)->unit.has_value());
    EXPECT_EQ((*hit)->unit->value("id").toLongLong(), unit);
}

TEST_P(LookupOfAWrappedCode, OfTheCharactersAloneFindsNoUnit)
{
    const auto [held, edge] = GetParam();
    const qint64 line = rows.stockLine();
    // A unit is stored so that there is something to find by mistake, for example by a search for
    // the empty text left after trimming.
    if (held == Held::InStock)
        rows.unit(line, {{"Barcode_No", "57-FF"}});
    else
        rows.releasedUnit(line, {{"Barcode_No", "57-FF"}});
    auto hit = stock::itemCheck(t.db(), wrapped(edge, QString()));
    ASSERT_TRUE(hit.ok()) << hit.error().description.toStdString();
    EXPECT_FALSE(hit->has_value());
}

INSTANTIATE_TEST_SUITE_P(Table, LookupOfAWrappedCode,
                         ::testing::Combine(::testing::Values(Held::InStock, Held::Sold), ::testing::ValuesIn(kEdges)),
                         [](const auto& info) {
                             // The prefix keeps the names apart, since each edge occurs twice:
                             // InStock_LeadingBlank and Sold_LeadingBlank.
                             return std::string(std::get<0>(info.param) == Held::InStock ? "InStock_" : "Sold_") +
                                    std::get<1>(info.param).name;
                         });

// A unit stored with such a character, before every road trimmed its barcode, is still found by
// the code as it came, and a code that finds a unit by its trimmed text finds that one first.
TEST_F(ItemLookup, FindsABarcodeStoredWithAMarkByTheCodeAsItCame)
{
    const qint64 line = rows.stockLine();
    const qint64 marked = rows.unit(line, {{"Barcode_No", QStringLiteral("\uFEFFLAP-0002")}});
    const qint64 spaced = rows.releasedUnit(line, {{"Barcode_No", QStringLiteral("LAP-0003\u200B")}});
    // This pair sets the two readings against each other: "LAP-0004" and the same text with a mark
    // at its end are both stored as barcodes.
    const qint64 plain = rows.unit(line, {{"Barcode_No", QStringLiteral("LAP-0004")}});
    rows.unit(line, {{"Barcode_No", QStringLiteral("LAP-0004\u200B")}});
    // Answers the id of the unit found, or 0 when the look-up fails, finds nothing or finds a
    // stock line instead of a unit.
    auto idOf = [&](const QString& code) -> qint64 {
        auto hit = stock::itemCheck(t.db(), code);
        EXPECT_TRUE(hit.ok());
        return hit.ok() && hit->has_value() && (*hit)->unit ? (*hit)->unit->value("id").toLongLong() : 0;
    };
    EXPECT_EQ(idOf(QStringLiteral("\uFEFFLAP-0002")), marked);
    EXPECT_EQ(idOf(QStringLiteral("LAP-0003\u200B")), spaced);
    // The code matches the marked barcode letter for letter, yet the plain unit is expected: the
    // trimmed text is tried before the code as it came.
    EXPECT_EQ(idOf(QStringLiteral("LAP-0004\u200B")), plain);
    // Only the code is trimmed, not the stored barcode, so the plain text does not reach the unit
    // stored with a mark in front.
    EXPECT_EQ(idOf(QStringLiteral("LAP-0002")), 0);
}

struct NumberCase {
    const char* name;
    const char* code;
    // Empty when the text is no batch code.
    std::optional<qint64> batchCode;
};

class LookupNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(LookupNumber, ReadsAsABatchCodeOnlyWhenItIsAWholeNumber)
{
    // Optionals are compared, so a text that is no number must give an empty one; a 0 in its place
    // would fail.
    EXPECT_EQ(stock::lookupBatchCode(QString::fromUtf8(GetParam().code)), GetParam().batchCode);
}

// A point may be followed by zeros or by nothing, so "9.00" and "9." both read as 9, but a point
// or a sign without digits is no number. "57-FF" must be refused as a whole and not read as 57.
INSTANTIATE_TEST_SUITE_P(Table, LookupNumber,
                         ::testing::Values(NumberCase{"Digits", "57", 57}, NumberCase{"Signed", "-3", -3},
                                           NumberCase{"Blanks", " 8 ", 8}, NumberCase{"ZeroFraction", "9.00", 9},
                                           NumberCase{"TrailingPoint", "9.", 9},
                                           NumberCase{"Fraction", "9.5", std::nullopt},
                                           NumberCase{"PointAlone", ".", std::nullopt},
                                           NumberCase{"SignAlone", "-", std::nullopt},
                                           NumberCase{"Hexadecimal", "&H10", std::nullopt},
                                           NumberCase{"Barcode", "57-FF", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
