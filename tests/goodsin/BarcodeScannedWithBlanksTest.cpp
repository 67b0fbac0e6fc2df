// A barcode typed or scanned with white space around it (blanks, a tab, a no-break space) is the
// barcode without it, on every road that takes one: it is stored so, and a sold unit's barcode
// with a blank beside it is refused in the sold unit's words, as the barcode itself is. White
// space alone is no barcode: the unit gets the one the program makes.
#include "goodsin/NewUnitBarcodes.h"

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
    return QString::fromUtf8(b.before) + barcode + QString::fromUtf8(b.after);
}

const auto kRoads = ::testing::Values(Road::Finish, Road::AddModel);

std::string caseName(const ::testing::TestParamInfo<std::tuple<Road, Blanks>>& info)
{
    return std::string(nameOf(std::get<0>(info.param))) + "_" + std::get<1>(info.param).name;
}

class BarcodeScannedWithBlanks : public NewUnitBarcodes,
                                 public ::testing::WithParamInterface<std::tuple<Road, Blanks>> {
protected:
    void SetUp() override
    {
        NewUnitBarcodes::SetUp();
        barcode = QStringLiteral("LAP-0001");
        hold(Held::Sold);
        writeNextUnitAt();
    }
};

TEST_P(BarcodeScannedWithBlanks, IsStoredWithoutThem)
{
    const auto [road, blanks] = GetParam();
    const QString window = take(road, wrapped(blanks, QStringLiteral("LAP-0002")));
    EXPECT_EQ(ui.messages(), addedMessages(road, QStringLiteral("LAP-0002")));
    EXPECT_EQ(newUnitsBarcode(), "LAP-0002");
    EXPECT_FALSE(windows.isLoaded(window));
}

TEST_P(BarcodeScannedWithBlanks, OfASoldUnitIsRefusedInTheSoldUnitsWords)
{
    const auto [road, blanks] = GetParam();
    const QString before = books();
    const QString window = take(road, wrapped(blanks, barcode));
    EXPECT_EQ(ui.messages(), QStringList{refusal(Held::Sold)});
    EXPECT_EQ(books(), before);
    EXPECT_TRUE(windows.isLoaded(window));
}

INSTANTIATE_TEST_SUITE_P(
    Roads, BarcodeScannedWithBlanks,
    ::testing::Combine(kRoads, ::testing::Values(Blanks{"LeadingBlank", " ", ""}, Blanks{"TrailingBlank", "", " "},
                                                 Blanks{"TrailingTab", "", "\t"}, Blanks{"LeadingTab", "\t", ""},
                                                 Blanks{"TrailingNoBreakSpace", "", "\u00A0"},
                                                 Blanks{"MixedOnBothSides", "\u00A0 ", " \t\u00A0"})),
    caseName);

class BarcodeOfBlanksOnly : public NewUnitBarcodes, public ::testing::WithParamInterface<std::tuple<Road, Blanks>> {
protected:
    void SetUp() override
    {
        NewUnitBarcodes::SetUp();
        writeNextUnitAt();
    }
};

TEST_P(BarcodeOfBlanksOnly, IsNoBarcodeAndTheUnitGetsTheOneTheProgramMakes)
{
    const auto [road, blanks] = GetParam();
    const QString window = take(road, wrapped(blanks, QString()));
    const QString made = stock::automaticBarcode(line, kNextUnit);
    EXPECT_EQ(ui.messages(), addedMessages(road, made));
    EXPECT_EQ(newUnitsBarcode(), made);
    EXPECT_FALSE(windows.isLoaded(window));
}

INSTANTIATE_TEST_SUITE_P(Roads, BarcodeOfBlanksOnly,
                         ::testing::Combine(kRoads, ::testing::Values(Blanks{"ThreeBlanks", "   ", ""},
                                                                      Blanks{"Tab", "\t", ""},
                                                                      Blanks{"NoBreakSpace", "\u00A0", ""},
                                                                      Blanks{"Mixed", " \t", "\u00A0 "})),
                         caseName);

}  // namespace
