// A serial number, or a line's manufacturer or model, typed or scanned with a character that shows
// as nothing (a zero-width space, non-joiner or joiner, a word joiner, a byte-order mark) or with
// white space of another kind at either end is that key without it, as every key is: a serial
// booked in already is refused in the duplicate-serial words, and a maker or model finds the line
// of the maker and model without the character, so that no second key reads as the first.
#include "goodsin/NewUnitBarcodes.h"
#include "support/Utf8Text.h"

#include <tuple>

namespace {

using namespace newunitbarcode;

struct Mark {
    const char* name;
    const char* before;  // UTF-8
    const char* after;
};

void PrintTo(const Mark& m, std::ostream* os) { *os << m.name; }

QString marked(const Mark& m, const QString& key) { return utf8Text(m.before) + key + utf8Text(m.after); }

const auto kMarks = ::testing::Values(Mark{"TrailingZeroWidthSpace", "", "\u200B"},
                                      Mark{"LeadingZeroWidthSpace", "\u200B", ""},
                                      Mark{"TrailingZeroWidthNonJoiner", "", "\u200C"},
                                      Mark{"TrailingZeroWidthJoiner", "", "\u200D"},
                                      Mark{"TrailingWordJoiner", "", "\u2060"},
                                      Mark{"TrailingByteOrderMark", "", "\uFEFF"},
                                      Mark{"LeadingByteOrderMark", "\uFEFF", ""},
                                      Mark{"TrailingNoBreakSpace", "", "\u00A0"},
                                      Mark{"LeadingIdeographicSpace", "\u3000", ""},
                                      Mark{"MarksAndBlanksOnBothSides", "\uFEFF \u200B", "\u2060\t\u200D"});

// The books: the line of DELL E6410 units of purchase order 31, and on it in stock unit LAP-0001
// of serial number SN-77.
class KeysTypedWithMarks : public NewUnitBarcodes {
protected:
    void SetUp() override
    {
        NewUnitBarcodes::SetUp();
        barcode = QStringLiteral("LAP-0001");
        rows.unit(line, unitOfTheLine({{"Serial_No", "SN-77"}}));
        writeNextUnitAt();
    }
    qint64 lines() { return t->selectRaw(QStringLiteral("SELECT COUNT(*) FROM stock_batch"))->rows[0][0].toLongLong(); }
    QVariant newUnits(const char* column) { return rows.valueOf("stock_items", "id", kNextUnit, column); }
};

// ---------------------------------------------------------------- the serial number

enum class SerialRoad { AddModel, Finish };

const char* nameOf(SerialRoad r) { return r == SerialRoad::AddModel ? "AddModel" : "BookInFinish"; }

class SerialTypedWithAMark : public KeysTypedWithMarks,
                             public ::testing::WithParamInterface<std::tuple<SerialRoad, Mark>> {};

TEST_P(SerialTypedWithAMark, OfAUnitBookedInAlreadyIsRefusedAsTheSerialItself)
{
    const auto [road, mark] = GetParam();
    const QString serial = marked(mark, QStringLiteral("SN-77"));
    const QString before = books();
    QString window;
    switch (road) {
    case SerialRoad::AddModel: {
        QWidget* w = addModelWindow();
        ASSERT_NE(w, nullptr);
        childOf<QLineEdit>(w, "txtSerialNo")->setText(serial);
        ui.clear();
        ui.answerInput(QStringLiteral("LAP-0002"));
        press(w, "cbtAdd");
        window = kAddUnitWindowName;
        break;
    }
    case SerialRoad::Finish: {
        QWidget* w = bookInWindow(serial);
        ASSERT_NE(w, nullptr);
        ui.clear();
        ui.answerInput(QStringLiteral("LAP-0002"));
        press(w, "finCbt");
        window = kBookInWindowName;
        break;
    }
    }
    EXPECT_EQ(ui.messages(), QStringList{stock::duplicateSerialMessage()});
    EXPECT_EQ(books(), before);
    EXPECT_TRUE(windows.isLoaded(window));
}

INSTANTIATE_TEST_SUITE_P(Roads, SerialTypedWithAMark,
                         ::testing::Combine(::testing::Values(SerialRoad::AddModel, SerialRoad::Finish), kMarks),
                         [](const auto& info) {
                             return std::string(nameOf(std::get<0>(info.param))) + "_" + std::get<1>(info.param).name;
                         });

// ---------------------------------------------------------------- the maker and the model

enum class LineKey { Manufacturer, Model };

const char* nameOf(LineKey k) { return k == LineKey::Manufacturer ? "Manufacturer" : "Model"; }

class LineKeyTypedWithAMark : public KeysTypedWithMarks,
                              public ::testing::WithParamInterface<std::tuple<Road, LineKey, Mark>> {};

TEST_P(LineKeyTypedWithAMark, FindsTheLineOfTheKeyWithoutIt)
{
    const auto [road, key, mark] = GetParam();
    const qint64 before = lines();
    QWidget* w = bookInWindow(road == Road::Finish ? QStringLiteral("SN-78") : QString());
    ASSERT_NE(w, nullptr);
    auto* box = childOf<QComboBox>(w, key == LineKey::Manufacturer ? "manufacturerTxt" : "modelTxt");
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->currentText(), key == LineKey::Manufacturer ? "DELL" : "E6410") << "filled from the order";
    box->setEditText(marked(mark, box->currentText()));
    ui.clear();
    if (road == Road::Finish) {
        ui.answerInput(QStringLiteral("LAP-0002"));
        press(w, "finCbt");
        EXPECT_EQ(ui.messages(), QStringList{stock::unitAddedMessage(QStringLiteral("LAP-0002"))});
    } else {
        ui.answerInput(QStringLiteral("1"));
        press(w, "cbtMultiAdd");
        EXPECT_EQ(ui.messages(), QStringList{});
    }

    EXPECT_EQ(lines(), before) << "a second line of DELL E6410";
    EXPECT_EQ(newUnits("Batch_Code").toLongLong(), line);
    EXPECT_EQ(newUnits("Manufacturer").toString(), "DELL");
    EXPECT_EQ(newUnits("Model_Name").toString(), "E6410");
}

INSTANTIATE_TEST_SUITE_P(Roads, LineKeyTypedWithAMark,
                         ::testing::Combine(::testing::Values(Road::Finish, Road::MultipleAdd),
                                            ::testing::Values(LineKey::Manufacturer, LineKey::Model), kMarks),
                         [](const auto& info) {
                             return std::string(newunitbarcode::nameOf(std::get<0>(info.param))) + "_" +
                                    nameOf(std::get<1>(info.param)) + "_" + std::get<2>(info.param).name;
                         });

}  // namespace
