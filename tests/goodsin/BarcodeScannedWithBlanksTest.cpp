// A barcode typed or scanned with white space around it (blanks, a tab, a no-break space) or with a
// character that shows as nothing (a byte-order mark pasted out of a UTF-8 file, a zero-width
// space, non-joiner or joiner, a word joiner) is the barcode without them, on every road that
// takes one: it is stored so, and the barcode of a unit sold or in stock with such a character
// beside it is refused in that unit's words, as the barcode itself is. Such characters alone are
// no barcode: the unit gets the one the program makes.
#include "goodsin/NewUnitBarcodes.h"
#include "support/Utf8Text.h"

#include <tuple>

namespace {

using namespace newunitbarcode;

struct Blanks {
    const char* name;
    const char* before;  // UTF-8
    const char* after;
};

void PrintTo(const Blanks& b, std::ostream* os) { *os << b.name; }

QString wrapped(const Blanks& b, const QString& barcode)
{
    return utf8Text(b.before) + barcode + utf8Text(b.after);
}

const auto kRoads = ::testing::Values(Road::Finish, Road::FinishForTheOpenOrder, Road::AddModel);
const auto kHeld = ::testing::Values(Held::Sold, Held::InStock);

using Case = std::tuple<Road, Held, Blanks>;

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    return std::string(nameOf(std::get<0>(info.param))) + "_Beside" + nameOf(std::get<1>(info.param)) + "_" +
           std::get<2>(info.param).name;
}

// LAP-0001 is held, sold to OBRIEN or in stock on the line.
class NewUnitBarcodeText : public NewUnitBarcodes, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        NewUnitBarcodes::SetUp();
        barcode = QStringLiteral("LAP-0001");
        hold(std::get<1>(GetParam()));
        writeNextUnitAt();
    }
};

using BarcodeScannedWithBlanks = NewUnitBarcodeText;

TEST_P(BarcodeScannedWithBlanks, IsStoredWithoutThem)
{
    const auto [road, held, blanks] = GetParam();
    const QString window = take(road, wrapped(blanks, QStringLiteral("LAP-0002")));
    EXPECT_EQ(ui.messages(), addedMessages(road, QStringLiteral("LAP-0002")));
    EXPECT_EQ(newUnitsBarcode(), "LAP-0002");
    EXPECT_FALSE(windows.isLoaded(window));
}

TEST_P(BarcodeScannedWithBlanks, OfAUnitHeldIsRefusedInTheWordsOfWhereItIs)
{
    const auto [road, held, blanks] = GetParam();
    const QString before = books();
    const QString window = take(road, wrapped(blanks, barcode));
    EXPECT_EQ(ui.messages(), QStringList{refusal(held)});
    EXPECT_EQ(books(), before);
    EXPECT_TRUE(windows.isLoaded(window));
}

INSTANTIATE_TEST_SUITE_P(
    Roads, BarcodeScannedWithBlanks,
    ::testing::Combine(kRoads, kHeld,
                       ::testing::Values(Blanks{"LeadingBlank", " ", ""}, Blanks{"TrailingBlank", "", " "},
                                         Blanks{"TrailingTab", "", "\t"}, Blanks{"LeadingTab", "\t", ""},
                                         Blanks{"TrailingNoBreakSpace", "", "\u00A0"},
                                         Blanks{"MixedOnBothSides", "\u00A0 ", " \t\u00A0"},
                                         Blanks{"LeadingByteOrderMark", "\uFEFF", ""},
                                         Blanks{"TrailingByteOrderMark", "", "\uFEFF"},
                                         Blanks{"LeadingZeroWidthSpace", "\u200B", ""},
                                         Blanks{"TrailingZeroWidthSpace", "", "\u200B"},
                                         Blanks{"LeadingZeroWidthNonJoiner", "\u200C", ""},
                                         Blanks{"TrailingZeroWidthNonJoiner", "", "\u200C"},
                                         Blanks{"LeadingZeroWidthJoiner", "\u200D", ""},
                                         Blanks{"TrailingZeroWidthJoiner", "", "\u200D"},
                                         Blanks{"LeadingWordJoiner", "\u2060", ""},
                                         Blanks{"TrailingWordJoiner", "", "\u2060"},
                                         Blanks{"MarksAndBlanksOnBothSides", "\uFEFF \u200B", "\u2060\t\u200D"})),
    caseName);

using BarcodeOfBlanksOnly = NewUnitBarcodeText;

TEST_P(BarcodeOfBlanksOnly, IsNoBarcodeAndTheUnitGetsTheOneTheProgramMakes)
{
    const auto [road, held, blanks] = GetParam();
    const QString window = take(road, wrapped(blanks, QString()));
    const QString made = stock::automaticBarcode(line, kNextUnit);
    EXPECT_EQ(ui.messages(), addedMessages(road, made));
    EXPECT_EQ(newUnitsBarcode(), made);
    EXPECT_FALSE(windows.isLoaded(window));
}

INSTANTIATE_TEST_SUITE_P(Roads, BarcodeOfBlanksOnly,
                         ::testing::Combine(kRoads, kHeld,
                                            ::testing::Values(Blanks{"ThreeBlanks", "   ", ""}, Blanks{"Tab", "\t", ""},
                                                              Blanks{"NoBreakSpace", "\u00A0", ""},
                                                              Blanks{"Mixed", " \t", "\u00A0 "},
                                                              Blanks{"ByteOrderMark", "\uFEFF", ""},
                                                              Blanks{"ZeroWidthSpace", "\u200B", ""},
                                                              Blanks{"ZeroWidthNonJoiner", "\u200C", ""},
                                                              Blanks{"ZeroWidthJoiner", "\u200D", ""},
                                                              Blanks{"WordJoiner", "\u2060", ""},
                                                              Blanks{"MarksAndBlanks", "\uFEFF\u200B ", "\u2060"})),
                         caseName);

}  // namespace
