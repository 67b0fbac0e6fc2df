// The unit card saves only the boxes its user changed. A value written elsewhere while the card
// was open (an order's price for the unit) stays, and a box left alone shows it; a box the user
// typed is saved over it, the later of two cards winning; a price the unit's invoice bills stays.
#include "StockUiTest.h"
#include "core/db/BilledUnits.h"
#include "stock/rules/UnitActions.h"
#include "support/LocaleText.h"
#include "support/WorkstationWindows.h"
#include "support/UserHolding.h"

namespace {

class CardKeepsOthersWork : public StockUiTest {
protected:
    qint64 line = 0;
    qint64 unit = 0;

    void SetUp() override
    {
        StockUiTest::SetUp();
        useCategories({"LAPTOP"});
        cache.gradeList = QStringList{"A"};
        cache.conditionList = QStringList{"GOOD"};
        line = rows.stockLine({{"Quantity_available", 1}});
        unit = rows.unit(line, {{"Barcode_No", "K-1"}, {"Sales_Price", "0"}, {"Condition", "GOOD"}});
        asBookingIn();
    }

    // The card of `ctx`'s workstation on the unit, unlocked.
    static UnitCard* unlockedCard(AppContext& c)
    {
        auto u = stock::loadUnit(*c.db, "K-1", false);
        EXPECT_TRUE(u.ok() && u->has_value());
        EXPECT_TRUE(showUnitOnCard(c, **u, false, Right::Stock).ok());
        auto* card = c.windows->find<UnitCard>(kUnitCardName);
        EXPECT_NE(card, nullptr);
        if (card)
            click(card, "cbtUpdate");
        return card;
    }
    static void type(QWidget* w, const char* name, const QString& text)
    {
        auto* e = child<QLineEdit>(w, name);
        e->clear();
        QTest::keyClicks(e, text);
    }
    // Puts the unit on a new order at `price`, on the connection `db`, as the order's sales person.
    void putOnOrder(Database& db, const char* price)
    {
        const Session seller = userHolding(QStringLiteral("SELLER"), Right::Sales);
        const qint64 order = rows.insert("sales_order", {{"Status", "Pending"}, {"Sales_Person", "SELLER"}});
        auto r = stock::allocateToOrder(db, seller, Right::Sales, unit, order, *Money::parse(price, QLocale::c()),
                                        stock::recountLine);
        ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
        ASSERT_EQ(int(r->outcome), int(stock::UnitChange::Done));
    }
    QString stored(const char* column) { return rows.valueOf("stock_items", "id", unit, column).toString(); }
    QString storedPrice() { return Money::fromVariant(rows.valueOf("stock_items", "id", unit, "Sales_Price")).toString2(); }
};

// The card was filled while the unit had no price; another workstation puts it on an order at
// 100.00; the user moves it to another bay. The order keeps its price.
TEST_F(CardKeepsOthersWork, AnOrdersPriceSetOnAnotherWorkstationIsNotWrittenOverByTheBoxLeftAlone)
{
    UnitCard* card = unlockedCard(ctx);
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(boxText(card, "sellTxt"), "0");
    auto other = t.openAnother();
    putOnOrder(*other, "100.00");

    type(card, "locationTxt", "bay 4");
    click(card, "cbtUpdate");
    EXPECT_EQ(ui.messages(), QStringList{"Update successful!"});
    EXPECT_EQ(storedPrice(), "100.00");
    EXPECT_EQ(stored("Location"), "BAY 4");
    EXPECT_EQ(stored("Allocated"), "TRUE");
    // The card's own update renewed the box left alone.
    EXPECT_EQ(boxText(card, "sellTxt"), "100");
}

// On the same workstation the order's allocation is announced: the box left alone shows the new
// price at once, the box the user typed keeps what was typed.
TEST_F(CardKeepsOthersWork, ABoxLeftAloneShowsWhatThisWorkstationWroteMeanwhile)
{
    UnitCard* card = unlockedCard(ctx);
    ASSERT_NE(card, nullptr);
    type(card, "locationTxt", "bay 4");
    putOnOrder(t.db(), "100.00");
    EXPECT_EQ(boxText(card, "sellTxt"), "100");
    EXPECT_EQ(boxText(card, "locationTxt"), "bay 4");

    click(card, "cbtUpdate");
    EXPECT_EQ(ui.messages(), QStringList{"Update successful!"});
    EXPECT_EQ(storedPrice(), "100.00");
    EXPECT_EQ(stored("Location"), "BAY 4");
}

// Two cards on one unit, both unlocked before either saves: each saves what its user typed, and
// where both typed into one box the later save wins.
struct TwoCards {
    const char* name;
    const char *firstPrice, *firstLocation;    // "" where the first user typed nothing
    const char *secondPrice, *secondLocation;  // the same for the second, who saves last
    const char *price, *location;              // as stored after both
};

void PrintTo(const TwoCards& c, std::ostream* os) { *os << c.name; }

class TwoCardsOnOneUnit : public CardKeepsOthersWork, public ::testing::WithParamInterface<TwoCards> {};

TEST_P(TwoCardsOnOneUnit, EachSavesWhatItsUserTypedAndTheLaterWins)
{
    const TwoCards& c = GetParam();
    WorkstationWindows other(t, QStringLiteral("OTHER"), [](AppContext& octx, LookupCache& ocache) {
        ocache.gradeList = QStringList{"A"};
        ocache.conditionList = QStringList{"GOOD"};
        octx.session.bookingInRight = true;
        octx.session.heldRights = int(Right::Stock) | int(Right::BookingIn);
        registerStockWindows(octx);
    });
    UnitCard* first = unlockedCard(ctx);
    UnitCard* second = unlockedCard(other.ctx());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    auto typeInto = [](UnitCard* card, const char* price, const char* location) {
        if (*price)
            type(card, "sellTxt", inLocale(price));
        if (*location)
            type(card, "locationTxt", QString::fromUtf8(location));
    };
    typeInto(first, c.firstPrice, c.firstLocation);
    typeInto(second, c.secondPrice, c.secondLocation);

    click(first, "cbtUpdate");
    click(second, "cbtUpdate");
    EXPECT_EQ(ui.messages(), QStringList({"Update successful!", "Update successful!"}));
    EXPECT_EQ(storedPrice(), QString::fromUtf8(c.price));
    EXPECT_EQ(stored("Location"), QString::fromUtf8(c.location));
}

INSTANTIATE_TEST_SUITE_P(
    Cards, TwoCardsOnOneUnit,
    ::testing::Values(TwoCards{"BothTypedThePrice", "120.00", "", "130.00", "", "130.00", "SHELF 1"},
                      TwoCards{"EachTypedAnotherBox", "120.00", "", "", "bay 9", "120.00", "BAY 9"}),
    [](const auto& info) { return std::string(info.param.name); });

// A unit its order's invoice bills at 249.99: a price typed over it is refused and the rest saved;
// a price box left alone says nothing of it.
struct BilledCase {
    const char* name;
    const char* typedPrice;  // "" for none
    bool refused;
};

void PrintTo(const BilledCase& c, std::ostream* os) { *os << c.name; }

class BilledUnitOnTheCard : public CardKeepsOthersWork, public ::testing::WithParamInterface<BilledCase> {};

TEST_P(BilledUnitOnTheCard, KeepsItsBilledPrice)
{
    const qint64 order = rows.insert("sales_order", {{"Status", "In Despatch"}});
    ASSERT_TRUE(t->selectRaw("UPDATE stock_items SET Sales_Order_No = ?, Allocated = 'TRUE', Sales_Price = 249.99 "
                             "WHERE id = ?",
                             {order, unit})
                    .ok());
    rows.insert("invoice_items", {{"Sales_Order_No", order}, {"Barcode_No", "K-1"}, {"Sales_Price", "249.99"}});
    UnitCard* card = unlockedCard(ctx);
    ASSERT_NE(card, nullptr);
    if (*GetParam().typedPrice)
        type(card, "sellTxt", inLocale(GetParam().typedPrice));
    type(card, "locationTxt", "bay 4");
    click(card, "cbtUpdate");

    QStringList told{"Update successful!"};
    if (GetParam().refused)
        told.prepend(billed::repriceRefusedMessage("K-1", *Money::parse("249.99", QLocale::c())));
    EXPECT_EQ(ui.messages(), told);
    EXPECT_EQ(storedPrice(), "249.99");
    EXPECT_EQ(stored("Location"), "BAY 4");
    EXPECT_EQ(boxText(card, "sellTxt"), inLocale("249.99"));
}

INSTANTIATE_TEST_SUITE_P(Prices, BilledUnitOnTheCard,
                         ::testing::Values(BilledCase{"PriceTyped", "199.99", true},
                                           BilledCase{"PriceLeftAlone", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
