// Stories of a unit billed by a sale while returns of it were open, told through the rules as an
// office tells them. The same steps make the schema-20 books of the version before
// (ReturnStoryBooks.cpp, built against that version by scripts/make-previous-books.sh) and the
// books this version makes itself, so that the upgraded books can be held against them.
//
// C1's order S bills V (100.00) on a part despatch; its remainder (W) is given back and
// cancelled, so S is pending again. Then one of two stories about U (50.00):
//   Taken after the billing: D1 bought U on S0 and brings it back on r2; the card's Restock puts
//     it back; S takes U and bills it; r2 is deleted; C1 brings U back on r1, beside V. r1 stays
//     open throughout.
//   Taken before the billing: U was sold to C3 on O3 and given back to C3 on its card; r1 of S
//     takes back V and U (U at 0.00, since S never billed it), is credited, and U goes back into
//     stock from the note; released LOST, U comes back on r2 of O3 (C3), the card puts it back,
//     S takes it and bills it, and r2 is deleted.
// Either story opens r1 before r2 or r2 before r1.
#pragma once

#include "fulfilment/rules/DespatchClaim.h"
#include "fulfilment/rules/DespatchCompletion.h"
#include "returns/rules/Credits.h"
#include "returns/rules/ReturnBooking.h"
#include "returns/rules/ReturnCredit.h"
#include "returns/rules/ReturnRecord.h"
#include "returns/rules/ReturnsList.h"
#include "stock/rules/StockCounters.h"
#include "stock/rules/UnitActions.h"
#include "support/OrderBooks.h"
#include "support/Rows.h"
#include "support/UserHolding.h"

#include <QMap>
#include <gtest/gtest.h>

namespace returnstories {

inline const QDateTime kNow(QDate(2026, 3, 2), QTime(10, 15));

enum class Story {
    TakenAfterTheBilling,   // U brought back on r1 once S has billed it
    TakenBeforeTheBilling,  // U on r1 at 0.00 before S billed it
};
// When r1 of S is opened and when it takes V and U.
enum class FirstReturn {
    OpenedFirst,                   // r1 opened and given V before r2 is opened
    OpenedLast,                    // r2 opened first (holding X in the story before the billing)
    OpenedEmptyFirst,              // r1 opened first with no header; its customer, sale and V come later
    OpenedFirstTakesUBeforeDelete  // as OpenedFirst, U booked on r1 before r2 is deleted
};

struct StoryCase {
    const char* name;
    Story story;
    FirstReturn first;
};

inline const StoryCase kStories[] = {
    {"TakenAfterTheBillingOnTheEarlierReturn", Story::TakenAfterTheBilling, FirstReturn::OpenedFirst},
    {"TakenAfterTheBillingOnTheLaterReturn", Story::TakenAfterTheBilling, FirstReturn::OpenedLast},
    {"TakenAfterTheBillingOnAReturnOpenedEmpty", Story::TakenAfterTheBilling, FirstReturn::OpenedEmptyFirst},
    {"TakenAfterTheBillingBeforeTheDelete", Story::TakenAfterTheBilling, FirstReturn::OpenedFirstTakesUBeforeDelete},
    {"TakenBeforeTheBillingOnTheEarlierReturn", Story::TakenBeforeTheBilling, FirstReturn::OpenedFirst},
    {"TakenBeforeTheBillingOnTheLaterReturn", Story::TakenBeforeTheBilling, FirstReturn::OpenedLast},
};

// The file of a story's books made by the version before (tests/upgrade/<name>.json).
inline QString booksName(const StoryCase& c) { return QStringLiteral("returns-story-") + QLatin1String(c.name); }

class ReturnStory {
public:
    ReturnStory(Database& db, const Session& user) : m_db(db), m_user(user), m_rows(db) {}

    // The orders (S, S0, O3) and returns (r1, r2) by their names in the story.
    QMap<QString, qint64> orders, returns;

    void tell(const StoryCase& c)
    {
        m_rows.setting(QStringLiteral("Tax_Code"), QStringLiteral("T1"), QStringLiteral("20"));
        for (const char* customer : {"C1", "D1", "C3"})
            m_rows.contact(QLatin1String(customer), QStringLiteral("Customer"), {{"Balance", "0.00"}});
        const qint64 line = m_rows.stockLine();
        for (const auto& [barcode, price] : {std::pair{"V", "100.00"}, {"W", "10.00"}, {"U", "50.00"}, {"X", "30.00"}})
            m_rows.unit(line, {{"Barcode_No", barcode}, {"Sales_Price", price}, {"Unit_Price", "40.00"},
                               {"Condition", "GOOD"}});
        ASSERT_TRUE(counters::checkItemQty(m_db, line).ok());
        sIsPendingAfterBillingV();
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        if (c.story == Story::TakenAfterTheBilling)
            takenAfterTheBilling(c.first);
        else
            takenBeforeTheBilling(c.first);
    }

    // ---- the steps, as the windows call the rules

    // A new order of `customer` (S0, O3, ...).
    qint64 newOrder(const char* name, const QString& customer)
    {
        auto o = sales::createOrder(m_db, m_user, QStringLiteral("T1"), kNow);
        EXPECT_TRUE(o.ok());
        EXPECT_TRUE(o && sales::setCustomer(m_db, m_user, *o, customer, {}, {}).ok());
        return orders[QLatin1String(name)] = o.valueOr(0);
    }
    void allocate(const char* barcode, qint64 onto)
    {
        auto price = m_db.selectRaw(QStringLiteral("SELECT Sales_Price FROM stock_items WHERE Barcode_No = ?"),
                                    {QLatin1String(barcode)});
        ASSERT_TRUE(price.ok() && !price->isEmpty()) << barcode;
        auto r = sales::allocateUnit(m_db, m_user, Right::Sales, onto, QLatin1String(barcode),
                                     Money::fromVariant(price->rows[0][0]));
        ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    }
    qint64 handOver(qint64 order, const QString& customer)
    {
        sales::HandOverInput in = orderbooks::onAccount(m_user);
        in.customerNo = customer;
        auto r = sales::handOver(m_db, m_user, order, in, orderbooks::taxes(), kNow);
        EXPECT_TRUE(r.ok()) << r.error().description.toStdString();
        return r ? r->despatchNo : 0;
    }
    // The order takes `barcodes` from stock and bills them, despatched in one go.
    void bills(qint64 order, const QString& customer, const QStringList& barcodes)
    {
        for (const QString& barcode : barcodes)
            allocate(barcode.toLatin1().constData(), order);
        ASSERT_TRUE(orderbooks::completeDespatch(m_db, m_user, handOver(order, customer),
                                                 despatch::CompletionMode::Override, {}, kNow));
    }
    void sIsPendingAfterBillingV()
    {
        const qint64 s = newOrder("S", QStringLiteral("C1"));
        allocate("V", s);
        allocate("W", s);
        ASSERT_TRUE(orderbooks::completeDespatch(m_db, m_user, handOver(s, QStringLiteral("C1")),
                                                 despatch::CompletionMode::PartDespatch, {QStringLiteral("V")}, kNow));
        auto remainder = m_db.selectRaw(
            QStringLiteral("SELECT Despatch_No FROM despatch WHERE Sales_Order_No = ? AND Status = 'Pending'"), {s});
        ASSERT_TRUE(remainder.ok() && !remainder->isEmpty());
        const qint64 despatchNo = remainder->rows[0][0].toLongLong();
        ASSERT_TRUE(despatch::openDespatch(m_db, m_user, despatchNo, kNow).ok());
        ASSERT_TRUE(despatch::releaseClaim(m_db, m_user, despatchNo).ok());
        ASSERT_TRUE(despatch::cancelOrder(m_db, m_user, despatchNo).ok());
    }
    // A new return, named `name`; with a header for `customer`'s `order` unless `customer` is empty.
    qint64 openReturn(const char* name, const QString& customer = {}, qint64 order = 0)
    {
        auto opened = returns::createReturn(m_db, m_user, kNow);
        EXPECT_TRUE(opened.ok());
        const qint64 returnNo = returns[QLatin1String(name)] = opened.valueOr(0);
        if (!customer.isEmpty())
            setHeader(returnNo, customer, order);
        return returnNo;
    }
    void setHeader(qint64 returnNo, const QString& customer, qint64 order)
    {
        returns::HeaderInput header;
        header.customerNo = customer;
        header.salesOrderNo = order;
        auto saved = returns::saveHeader(m_db, m_user, returnNo, header);
        EXPECT_TRUE(saved.ok() && *saved);
    }
    Result<returns::BookingCheck> book(qint64 returnNo, const char* barcode)
    {
        return returns::bookUnit(m_db, m_user, {returnNo, QLatin1String(barcode), std::nullopt, QString()});
    }
    void booked(qint64 returnNo, const char* barcode)
    {
        auto b = book(returnNo, barcode);
        ASSERT_TRUE(b.ok()) << b.error().description.toStdString();
        ASSERT_TRUE(b->ok()) << barcode << " refused: " << returns::bookingMessage(b->refusal, b->otherReturnNo).text.toStdString();
    }
    qint64 newestReleasedRowOf(const char* barcode)
    {
        auto r = m_db.selectRaw(QStringLiteral("SELECT id FROM released_items WHERE Barcode_No = ? ORDER BY id DESC"),
                                {QLatin1String(barcode)});
        EXPECT_TRUE(r.ok() && !r->isEmpty()) << barcode;
        return r && !r->isEmpty() ? r->rows[0][0].toLongLong() : 0;
    }
    void restockOnItsCard(const char* barcode)
    {
        auto r = stock::restockUnit(m_db, m_user, newestReleasedRowOf(barcode), stock::recountLine);
        ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
        ASSERT_EQ(int(r->outcome), int(stock::UnitChange::Done));
    }
    void releaseOnItsCard(const char* barcode, const QString& cause)
    {
        auto id = m_db.selectRaw(QStringLiteral("SELECT id FROM stock_items WHERE Barcode_No = ?"), {QLatin1String(barcode)});
        ASSERT_TRUE(id.ok() && !id->isEmpty()) << barcode;
        auto r = stock::releaseUnit(m_db, m_user, id->rows[0][0].toLongLong(), cause, QStringLiteral("GOOD"), false,
                                    stock::recountLine);
        ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
        ASSERT_EQ(int(r->outcome), int(stock::UnitChange::Done));
    }
    Result<returns::CreditOutcome> credit(qint64 returnNo)
    {
        return returns::creditReturn(m_db, m_user, orderbooks::taxes(), returnNo, std::nullopt, kNow.date());
    }

    // ---- the stories

    void takenAfterTheBilling(FirstReturn first)
    {
        const qint64 s = orders["S"];
        const qint64 s0 = newOrder("S0", QStringLiteral("D1"));
        bills(s0, QStringLiteral("D1"), {QStringLiteral("U")});
        const auto r1WithV = [&] {
            booked(openReturn("r1", QStringLiteral("C1"), s), "V");
        };
        if (first == FirstReturn::OpenedEmptyFirst)
            openReturn("r1");
        else if (first != FirstReturn::OpenedLast)
            r1WithV();
        booked(openReturn("r2", QStringLiteral("D1"), s0), "U");
        if (first == FirstReturn::OpenedLast)
            r1WithV();
        restockOnItsCard("U");
        bills(s, QStringLiteral("C1"), {QStringLiteral("U")});
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        if (first == FirstReturn::OpenedFirstTakesUBeforeDelete)
            booked(returns["r1"], "U");
        ASSERT_TRUE(returns::deleteReturn(m_db, m_user, returns["r2"]).ok());
        if (first == FirstReturn::OpenedEmptyFirst) {
            setHeader(returns["r1"], QStringLiteral("C1"), s);
            booked(returns["r1"], "V");
        }
        if (first != FirstReturn::OpenedFirstTakesUBeforeDelete)
            booked(returns["r1"], "U");
    }

    void takenBeforeTheBilling(FirstReturn first)
    {
        const qint64 s = orders["S"];
        const qint64 o3 = newOrder("O3", QStringLiteral("C3"));
        bills(o3, QStringLiteral("C3"), {QStringLiteral("U"), QStringLiteral("X")});
        restockOnItsCard("U");
        releaseOnItsCard("U", QStringLiteral("BACK TO C3"));
        if (first == FirstReturn::OpenedLast)
            booked(openReturn("r2", QStringLiteral("C3"), o3), "X");

        const qint64 r1 = openReturn("r1", QStringLiteral("C1"), s);
        booked(r1, "V");
        booked(r1, "U");
        auto c = credit(r1);
        ASSERT_TRUE(c.ok() && c->ok()) << (c ? int(c->refusal) : -1);
        auto back = credit::returnCreditItem(m_db, m_user, c->creditNo, QStringLiteral("U"), false);
        ASSERT_TRUE(back.ok()) << back.error().description.toStdString();
        ASSERT_EQ(int(back->outcome), int(credit::StockAction::Done));

        releaseOnItsCard("U", QStringLiteral("LOST"));
        if (first == FirstReturn::OpenedLast)
            booked(returns["r2"], "U");
        else
            booked(openReturn("r2", QStringLiteral("C3"), o3), "U");
        restockOnItsCard("U");
        bills(s, QStringLiteral("C1"), {QStringLiteral("U")});
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        ASSERT_TRUE(returns::deleteReturn(m_db, m_user, returns["r2"]).ok());
    }

private:
    Database& m_db;
    Session m_user;
    Rows m_rows;
};

}  // namespace returnstories
