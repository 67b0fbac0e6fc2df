// A barcode names one unit: a new unit is not booked in under the barcode of a unit in stock, nor
// of one that left stock and has not come back (sold, on its way back to its customer on a
// return's despatch, or released on its card with no sale), nor of an order line of a multi-item
// line (on its order or sold), on any road that takes a barcode typed or scanned: the book-in
// window's Finish and the Add Model window's Add. Each refuses in words that say where the unit
// is, and writes nothing. A unit back in stock through its return is in stock, and is refused as
// any unit in stock is.
//
// A road that makes the barcode itself (Finish and Add with none scanned, Multiple Add, Multi Add)
// is never refused for a barcode the user did not type: where a unit typed in earlier carries the
// one it would make, it makes another of the same form, recorded in the barcode table, and adds
// the unit.
#include "goodsin/NewUnitBarcodes.h"

#include <tuple>

namespace {

using namespace newunitbarcode;

// The barcode table's next number, and with it the barcode a road makes in place of a held one.
constexpr qint64 kNextDrawn = 0x2000;

std::string caseName(const ::testing::TestParamInfo<std::tuple<Road, Held>>& info)
{
    return std::string(nameOf(std::get<0>(info.param))) + "_" + nameOf(std::get<1>(info.param));
}

class NewUnitUnderAHeldBarcode : public NewUnitBarcodes, public ::testing::WithParamInterface<std::tuple<Road, Held>> {
protected:
    void SetUp() override
    {
        NewUnitBarcodes::SetUp();
        hold(std::get<1>(GetParam()));
        writeNextUnitAt();
    }
};

TEST_P(NewUnitUnderAHeldBarcode, IsRefusedSayingWhereTheUnitIsAndNothingIsWritten)
{
    const auto [road, held] = GetParam();
    const QString before = books();
    const QString window = take(road, barcode);
    EXPECT_EQ(ui.messages(), QStringList{refusal(held)});
    if (const auto* said = ui.lastMessage()) {
        EXPECT_EQ(said->title, "Invalid Entry");
        EXPECT_EQ(said->icon, ui::Icon::Exclamation);
    }
    EXPECT_EQ(books(), before);
    EXPECT_TRUE(windows.isLoaded(window)) << "the window stays open for the user to put right";
}

INSTANTIATE_TEST_SUITE_P(Roads, NewUnitUnderAHeldBarcode,
                         ::testing::Combine(::testing::Values(Road::Finish, Road::AddModel),
                                            ::testing::Values(Held::InStock, Held::Sold, Held::GoingBack,
                                                              Held::Released, Held::BackThroughItsReturn,
                                                              Held::OrderLineOnItsOrder, Held::OrderLineSold)),
                         caseName);

class AutomaticBarcodeHeldByATypedUnit : public NewUnitBarcodes,
                                         public ::testing::WithParamInterface<std::tuple<Road, Held>> {
protected:
    void SetUp() override
    {
        NewUnitBarcodes::SetUp();
        hold(std::get<1>(GetParam()));
        writeNextUnitAt();
        rows.nextKeyIs("barcode", kNextDrawn);
    }
    // The rows that carry the held barcode, as they stand.
    QString holders()
    {
        QStringList out;
        for (const char* table : {"stock_items", "released_items"}) {
            auto r = t->selectRaw(QStringLiteral("SELECT id, Batch_Code, Status, Sales_Order_No FROM %1 "
                                                 "WHERE Barcode_No = ? ORDER BY id")
                                      .arg(QLatin1String(table)),
                                  {barcode});
            if (!r)
                return r.error().description;
            for (const auto& row : r->rows)
                out << QLatin1String(table) + QLatin1Char(':') + row[0].toString() + QLatin1Char('|') +
                           row[1].toString() + QLatin1Char('|') + row[2].toString() + QLatin1Char('|') +
                           row[3].toString();
        }
        return out.join(QLatin1Char('\n'));
    }
};

TEST_P(AutomaticBarcodeHeldByATypedUnit, IsMadeAgainFromTheBarcodeTableAndTheUnitIsAdded)
{
    const Road road = std::get<0>(GetParam());
    const QString held = holders();
    ASSERT_FALSE(held.isEmpty());
    const QString window = take(road, QString());

    const QString made = stock::automaticBarcode(line, kNextDrawn);
    EXPECT_EQ(ui.messages(), addedMessages(road, made));
    EXPECT_EQ(newUnitsBarcode(), made);
    EXPECT_EQ(rows.valueOf("stock_items", "id", kNextUnit, "Batch_Code").toLongLong(), line);
    EXPECT_EQ(recorded(made), 1) << "the barcode the program made is recorded";
    EXPECT_EQ(recorded(barcode), 0) << "the held one was not made";
    EXPECT_EQ(holders(), held) << "the unit that carries it keeps it";
    EXPECT_FALSE(windows.isLoaded(window));
}

INSTANTIATE_TEST_SUITE_P(Roads, AutomaticBarcodeHeldByATypedUnit,
                         ::testing::Combine(::testing::Values(Road::Finish, Road::MultipleAdd, Road::AddModel,
                                                              Road::AddModelMultiAdd),
                                            ::testing::Values(Held::InStock, Held::Sold, Held::GoingBack,
                                                              Held::Released, Held::BackThroughItsReturn)),
                         caseName);

}  // namespace
