// Stories of a unit that several customers bought one after another, one of whose returns is
// deleted after a later sale billed the unit, told through the rules as an office tells them. The
// same steps make the schema-20 books of the version before (ReturnStoryBooks.cpp, built against
// that version by scripts/make-previous-books.sh) and the books this version makes itself, so that
// the upgraded books can be held against them. U sells at 50.00; T1 is 20 %.
//
//   Three buyers: C1's o1 bills U, and C1's return ra of o1 takes it back; credited, the credit
//     note's Return to Stock puts U back. C2's o2 bills U; C2's return rb of o2 takes it and stays
//     open; the card's Restock puts it back. C3's o3 bills U, and rb is deleted.
//   Billed after its return: C1's S bills V on a part despatch, its remainder cancelled. U was sold
//     to C3 on O3 and given back to C3 on its card; C1's return r1 of S takes V and U (U at 0.00,
//     since S never billed it), is credited, and U goes back from the note. Released LOST, U comes
//     back on C3's return r2 of O3; the card puts it back; S bills U; r2 is deleted.
// A variant puts a row of U at 0.00 on C4's return rz of o4 (o4 billed X, never U) somewhere in
// the story, U taken out on its card for it. Three buyers may open rb (and rc) first, empty, and
// give it its customer and order when it takes U; ra may stay open instead and be deleted once o2
// has billed U, and C3's rc take U back from o3 and stay open. Either
// story may end with the last buyer's card taking U back into stock and releasing it on no sale,
// for a return naming nobody to take it.
//   Named return opened first: C2's o2 bills X and C3's o3 bills U. C2's return ra of o2 is opened,
//     empty, then C3's return rz of o3 takes U at its price; credited, U goes back from the note.
//     Released LOANED on its card, U comes back on ra at 0.00 (o2 never billed it); the card puts it
//     back; D1's s bills U, its invoice row naming ra; ra is deleted.
#pragma once

#include "ReturnStories.h"

namespace lastbuyer {

using returnstories::kNow;

enum class Tale { ThreeBuyers, BilledAfterItsReturn, NamedReturnOpenedFirst };
// Where C4's return rz takes U at 0.00.
enum class ZeroRow {
    None,
    BeforeTheSecondSale,  // three buyers: after ra, before o2 bills U
    AfterTheSecondSale,   // three buyers: after o2 billed U, before rb takes it
    BeforeTheBilling,     // billed after its return: after r1, before r2 and S's billing
};
// Three buyers: which returns are opened first, empty, and what becomes of ra.
enum class Returns {
    InTurn,             // ra credited and U put back from the note; rb opened when it takes U
    SecondOpenedFirst,  // the same, rb opened before everything else
    // C3's return rc of o3, then rb, opened before everything else; ra stays open, the card puts U
    // back, and ra is deleted once o2 has billed U; rc takes U once o3 has billed it, and stays open
    LastOpenedFirstFirstDeleted,
};
// What the last sale billed U at.
enum class LastPrice { Its, Nothing };
// Whether the story ends with U taken back on the last buyer's card and released on no sale.
enum class Ending { HeldByTheLastBuyer, ReleasedOnItsCard };

struct StoryCase {
    const char* name;
    Tale tale;
    ZeroRow zero;
    LastPrice price;
    Ending ending;
    Returns returns = Returns::InTurn;
};

inline const StoryCase kStories[] = {
    {"ThreeBuyersTheLastReleasedOnItsCard", Tale::ThreeBuyers, ZeroRow::None, LastPrice::Its, Ending::ReleasedOnItsCard},
    {"ThreeBuyersWithAZeroRowBeforeTheSecondSale", Tale::ThreeBuyers, ZeroRow::BeforeTheSecondSale, LastPrice::Its,
     Ending::ReleasedOnItsCard},
    {"ThreeBuyersWithAZeroRowAfterTheSecondSale", Tale::ThreeBuyers, ZeroRow::AfterTheSecondSale, LastPrice::Its,
     Ending::ReleasedOnItsCard},
    {"BilledAfterItsReturnThenReleasedOnItsCard", Tale::BilledAfterItsReturn, ZeroRow::None, LastPrice::Its,
     Ending::ReleasedOnItsCard},
    {"BilledAfterItsReturnWithAZeroRowBeforeTheBilling", Tale::BilledAfterItsReturn, ZeroRow::BeforeTheBilling,
     LastPrice::Its, Ending::ReleasedOnItsCard},
    {"BilledAtNothingAfterItsReturn", Tale::BilledAfterItsReturn, ZeroRow::None, LastPrice::Nothing,
     Ending::HeldByTheLastBuyer},
    {"BilledAtNothingAfterItsReturnThenReleasedOnItsCard", Tale::BilledAfterItsReturn, ZeroRow::None,
     LastPrice::Nothing, Ending::ReleasedOnItsCard},
    {"ThreeBuyersTheSecondReturnOpenedFirst", Tale::ThreeBuyers, ZeroRow::None, LastPrice::Its,
     Ending::ReleasedOnItsCard, Returns::SecondOpenedFirst},
    {"ThreeBuyersTheLastBroughtItBackOnAReturnOpenedFirst", Tale::ThreeBuyers, ZeroRow::None, LastPrice::Its,
     Ending::ReleasedOnItsCard, Returns::LastOpenedFirstFirstDeleted},
    {"NamedReturnOpenedBeforeAPricedOneThenReleasedOnItsCard", Tale::NamedReturnOpenedFirst, ZeroRow::None,
     LastPrice::Its, Ending::ReleasedOnItsCard},
};

// The file of a story's books made by the version before (tests/upgrade/<name>.json).
inline QString booksName(const StoryCase& c) { return QStringLiteral("last-buyer-story-") + QLatin1String(c.name); }

// The last buyer, and the order that billed U last, by their names in the story.
inline QString lastBuyer(const StoryCase& c)
{
    switch (c.tale) {
    case Tale::ThreeBuyers: return QStringLiteral("C3");
    case Tale::BilledAfterItsReturn: return QStringLiteral("C1");
    case Tale::NamedReturnOpenedFirst: return QStringLiteral("D1");
    }
    return {};
}
inline QString lastSale(const StoryCase& c)
{
    switch (c.tale) {
    case Tale::ThreeBuyers: return QStringLiteral("o3");
    case Tale::BilledAfterItsReturn: return QStringLiteral("S");
    case Tale::NamedReturnOpenedFirst: return QStringLiteral("s");
    }
    return {};
}

class LastBuyerStory {
public:
    LastBuyerStory(Database& db, const Session& user) : m_db(db), m_steps(db, user), m_user(user), m_rows(db) {}

    // The orders and returns by their names in the story.
    QMap<QString, qint64>& orders() { return m_steps.orders; }
    QMap<QString, qint64>& returns() { return m_steps.returns; }

    void tell(const StoryCase& c)
    {
        m_rows.setting(QStringLiteral("Tax_Code"), QStringLiteral("T1"), QStringLiteral("20"));
        for (const char* customer : {"C1", "C2", "C3", "C4"})
            m_rows.contact(QLatin1String(customer), QStringLiteral("Customer"), {{"Balance", "0.00"}});
        const qint64 line = m_rows.stockLine();
        for (const auto& [barcode, price] : {std::pair{"V", "100.00"}, {"W", "10.00"}, {"U", "50.00"}, {"X", "30.00"}})
            m_rows.unit(line, {{"Barcode_No", barcode}, {"Sales_Price", price}, {"Unit_Price", "40.00"},
                               {"Condition", "GOOD"}});
        ASSERT_TRUE(counters::checkItemQty(m_db, line).ok());
        if (c.returns == Returns::LastOpenedFirstFirstDeleted)
            m_steps.openReturn("rc");
        if (c.returns != Returns::InTurn)
            m_steps.openReturn("rb");
        if (c.zero != ZeroRow::None) {
            m_steps.bills(m_steps.newOrder("o4", QStringLiteral("C4")), QStringLiteral("C4"), {QStringLiteral("X")});
            ASSERT_FALSE(::testing::Test::HasFatalFailure());
        }
        if (c.tale == Tale::ThreeBuyers)
            threeBuyers(c);
        else if (c.tale == Tale::BilledAfterItsReturn)
            billedAfterItsReturn(c);
        else
            namedReturnOpenedFirst();
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        if (c.ending == Ending::ReleasedOnItsCard) {
            m_steps.restockOnItsCard("U");
            m_steps.releaseOnItsCard("U", QStringLiteral("EXCHANGE FOR ") + lastBuyer(c));
        }
    }

private:
    Database& m_db;
    returnstories::ReturnStory m_steps;
    Session m_user;
    Rows m_rows;

    // C4's return rz of o4 takes U, out of stock on no sale, at 0.00.
    void zeroRow()
    {
        m_steps.booked(m_steps.openReturn("rz", QStringLiteral("C4"), orders()["o4"]), "U");
    }
    // The order bills U at `price`, despatched in one go.
    void billsU(qint64 order, const QString& customer, const Money& price)
    {
        auto r = sales::allocateUnit(m_db, m_user, Right::Sales, order, QStringLiteral("U"), price);
        ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
        ASSERT_TRUE(orderbooks::completeDespatch(m_db, m_user, m_steps.handOver(order, customer),
                                                 despatch::CompletionMode::Override, {}, kNow));
    }
    void creditedAndBackFromTheNote(qint64 returnNo)
    {
        auto c = m_steps.credit(returnNo);
        ASSERT_TRUE(c.ok() && c->ok()) << (c ? int(c->refusal) : -1);
        auto back = credit::returnCreditItem(m_db, m_user, c->creditNo, QStringLiteral("U"), false);
        ASSERT_TRUE(back.ok()) << back.error().description.toStdString();
        ASSERT_EQ(int(back->outcome), int(credit::StockAction::Done));
    }

    void threeBuyers(const StoryCase& c)
    {
        const Money price = Money::fromVariant(QStringLiteral("50.00"));
        const qint64 o1 = m_steps.newOrder("o1", QStringLiteral("C1"));
        billsU(o1, QStringLiteral("C1"), price);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        const qint64 ra = m_steps.openReturn("ra", QStringLiteral("C1"), o1);
        m_steps.booked(ra, "U");
        if (c.returns == Returns::LastOpenedFirstFirstDeleted)
            m_steps.restockOnItsCard("U");
        else
            creditedAndBackFromTheNote(ra);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        if (c.zero == ZeroRow::BeforeTheSecondSale) {
            m_steps.releaseOnItsCard("U", QStringLiteral("LOANED"));
            zeroRow();
            m_steps.restockOnItsCard("U");
        }
        const qint64 o2 = m_steps.newOrder("o2", QStringLiteral("C2"));
        billsU(o2, QStringLiteral("C2"), price);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        if (c.returns == Returns::LastOpenedFirstFirstDeleted) {
            ASSERT_TRUE(returns::deleteReturn(m_db, m_user, ra).ok());
        }
        if (c.zero == ZeroRow::AfterTheSecondSale) {
            m_steps.restockOnItsCard("U");
            m_steps.releaseOnItsCard("U", QStringLiteral("LOANED"));
            zeroRow();
        }
        if (c.returns == Returns::InTurn)
            m_steps.openReturn("rb", QStringLiteral("C2"), o2);
        else
            m_steps.setHeader(returns()["rb"], QStringLiteral("C2"), o2);
        m_steps.booked(returns()["rb"], "U");
        m_steps.restockOnItsCard("U");
        const qint64 o3 = m_steps.newOrder("o3", QStringLiteral("C3"));
        billsU(o3, QStringLiteral("C3"), c.price == LastPrice::Its ? price : Money());
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        ASSERT_TRUE(returns::deleteReturn(m_db, m_user, returns()["rb"]).ok());
        if (c.returns == Returns::LastOpenedFirstFirstDeleted) {
            m_steps.setHeader(returns()["rc"], QStringLiteral("C3"), o3);
            m_steps.booked(returns()["rc"], "U");
        }
    }

    void namedReturnOpenedFirst()
    {
        m_rows.contact(QStringLiteral("D1"), QStringLiteral("Customer"), {{"Balance", "0.00"}});
        const Money price = Money::fromVariant(QStringLiteral("50.00"));
        const qint64 o2 = m_steps.newOrder("o2", QStringLiteral("C2"));
        m_steps.bills(o2, QStringLiteral("C2"), {QStringLiteral("X")});
        const qint64 o3 = m_steps.newOrder("o3", QStringLiteral("C3"));
        billsU(o3, QStringLiteral("C3"), price);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        const qint64 ra = m_steps.openReturn("ra", QStringLiteral("C2"), o2);
        const qint64 rz = m_steps.openReturn("rz", QStringLiteral("C3"), o3);
        m_steps.booked(rz, "U");
        creditedAndBackFromTheNote(rz);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        m_steps.releaseOnItsCard("U", QStringLiteral("LOANED"));
        m_steps.booked(ra, "U");
        m_steps.restockOnItsCard("U");
        billsU(m_steps.newOrder("s", QStringLiteral("D1")), QStringLiteral("D1"), price);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        ASSERT_TRUE(returns::deleteReturn(m_db, m_user, ra).ok());
    }

    void billedAfterItsReturn(const StoryCase& c)
    {
        m_steps.sIsPendingAfterBillingV();
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        const qint64 s = orders()["S"];
        const qint64 o3 = m_steps.newOrder("O3", QStringLiteral("C3"));
        m_steps.bills(o3, QStringLiteral("C3"), {QStringLiteral("U")});
        m_steps.restockOnItsCard("U");
        m_steps.releaseOnItsCard("U", QStringLiteral("BACK TO C3"));

        const qint64 r1 = m_steps.openReturn("r1", QStringLiteral("C1"), s);
        m_steps.booked(r1, "V");
        m_steps.booked(r1, "U");
        creditedAndBackFromTheNote(r1);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        m_steps.releaseOnItsCard("U", QStringLiteral("LOST"));
        if (c.zero == ZeroRow::BeforeTheBilling) {
            zeroRow();
            m_steps.restockOnItsCard("U");
            m_steps.releaseOnItsCard("U", QStringLiteral("LOST"));
        }
        m_steps.booked(m_steps.openReturn("r2", QStringLiteral("C3"), o3), "U");
        m_steps.restockOnItsCard("U");
        billsU(s, QStringLiteral("C1"), c.price == LastPrice::Its ? Money::fromVariant(QStringLiteral("50.00")) : Money());
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        ASSERT_TRUE(returns::deleteReturn(m_db, m_user, returns()["r2"]).ok());
    }
};

}  // namespace lastbuyer
