// Laptops booked in through Add Model with a character that shows as nothing scanned before or
// after their barcode, half of them sold to C1 on o1 and billed (249.99 each), told through the
// rules as an office tells it. The same steps make the books of the version that stored such a
// barcode as it was scanned (BooksOfSchema21.cpp, built against that version by
// scripts/make-previous-books.sh) and the books this version makes itself, which store the
// barcode its label shows. That version also let Add Model put a unit beside one of them under the
// barcode without its mark, or with another mark (the twins).
#pragma once

#include "returns/rules/ReturnBooking.h"
#include "sales/rules/SalesOrders.h"
#include "stock/rules/AddUnits.h"
#include "stock/rules/StockCounters.h"
#include "support/OrderBooks.h"
#include "support/Rows.h"
#include "support/UserHolding.h"

#include <QMap>
#include <gtest/gtest.h>

namespace markedunits {

inline const QDateTime kNow(QDate(2026, 3, 2), QTime(10, 15));

struct Mark {
    const char* name;
    char16_t character;
    bool inFront;
};

inline const Mark kMarks[] = {
    {"ZeroWidthSpaceAfter", u'\u200B', false},   {"ZeroWidthNonJoinerAfter", u'\u200C', false},
    {"ZeroWidthJoinerAfter", u'\u200D', false},  {"WordJoinerAfter", u'\u2060', false},
    {"ByteOrderMarkAfter", u'\uFEFF', false},    {"ZeroWidthSpaceInFront", u'\u200B', true},
    {"ZeroWidthNonJoinerInFront", u'\u200C', true}, {"ZeroWidthJoinerInFront", u'\u200D', true},
    {"WordJoinerInFront", u'\u2060', true},      {"ByteOrderMarkInFront", u'\uFEFF', true},
};
inline constexpr int kMarkCount = int(std::size(kMarks));

// The barcode a unit's label shows: LAP-01nn for the sold ones, LAP-02nn for those in stock.
inline QString labelOf(int mark, bool sold)
{
    return QStringLiteral("LAP-0%1%2").arg(sold ? 1 : 2).arg(mark, 2, 10, QLatin1Char('0'));
}
inline QString withMark(const QString& text, const Mark& m)
{
    const QString mark(QChar(m.character));
    return m.inFront ? mark + text : text + mark;
}
// What the scanner gave for it.
inline QString scannedOf(int mark, bool sold) { return withMark(labelOf(mark, sold), kMarks[mark]); }

// The twins: a sold unit and one in stock of the same label, each with a zero-width space after
// it, beside which Add Model put the label's text plain, and one with a zero-width non-joiner.
inline const QString kSoldTwin = QStringLiteral("LAP-0301");
inline const QString kStockTwin = QStringLiteral("LAP-0302");
inline QString markedTwin(const QString& label) { return label + QChar(u'\u200B'); }
inline QString otherTwin(const QString& label) { return label == kSoldTwin ? label : label + QChar(u'\u200C'); }

class MarkedUnitsStory {
public:
    MarkedUnitsStory(Database& db, const Session& user) : m_db(db), m_user(user), m_rows(db) {}

    QMap<QString, qint64> orders;
    qint64 line = 0;

    void tell()
    {
        m_rows.setting(QStringLiteral("Tax_Code"), QStringLiteral("T1"), QStringLiteral("20"));
        m_rows.contact(QStringLiteral("C1"), QStringLiteral("Customer"), {{"Balance", "0.00"}});
        line = m_rows.stockLine({{"Cost_Price", "200.00"}, {"Sales_Price", "249.99"}});
        QList<std::pair<qint64, QString>> sold;  // the unit and what the scanner gave
        for (int m = 0; m < kMarkCount; ++m)
            for (bool isSold : {true, false}) {
                const qint64 unit = addModel(scannedOf(m, isSold));
                if (isSold)
                    sold.append({unit, scannedOf(m, isSold)});
            }
        sold.append({addModel(markedTwin(kSoldTwin)), markedTwin(kSoldTwin)});
        addModel(markedTwin(kStockTwin));
        ASSERT_FALSE(::testing::Test::HasFailure());

        auto o = sales::createOrder(m_db, m_user, QStringLiteral("T1"), kNow);
        ASSERT_TRUE(o.ok());
        orders[QStringLiteral("o1")] = *o;
        ASSERT_TRUE(sales::setCustomer(m_db, m_user, *o, QStringLiteral("C1"), {}, {}).ok());
        // Picked from the unit list, which hands on each barcode as it reads it; where that finds
        // nothing (a version that lost a byte-order mark in front as it read the text), scanned.
        for (const auto& [unit, scanned] : sold) {
            auto stored = m_db.selectRaw(QStringLiteral("SELECT Barcode_No FROM stock_items WHERE id = ?"), {unit});
            ASSERT_TRUE(stored.ok() && !stored->isEmpty());
            const Money price = Money::fromVariant(QStringLiteral("249.99"));
            auto r = sales::allocateUnit(m_db, m_user, Right::Sales, *o, stored->rows[0][0].toString(), price);
            ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
            if (*r == sales::Allocation::Missing)
                r = sales::allocateUnit(m_db, m_user, Right::Sales, *o, scanned, price);
            ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
            ASSERT_EQ(int(*r), int(sales::Allocation::Allocated)) << unit;
        }
        sales::HandOverInput in = orderbooks::onAccount(m_user);
        in.customerNo = QStringLiteral("C1");
        auto handed = sales::handOver(m_db, m_user, *o, in, orderbooks::taxes(), kNow);
        ASSERT_TRUE(handed.ok()) << handed.error().description.toStdString();
        ASSERT_TRUE(orderbooks::completeDespatch(m_db, m_user, handed->despatchNo, despatch::CompletionMode::Override, {},
                                                 kNow));

        // The twins, where Add Model lets them in.
        addModel(otherTwin(kSoldTwin), false);
        addModel(otherTwin(kStockTwin), false);
    }

private:
    Database& m_db;
    Session m_user;
    Rows m_rows;
    int m_serial = 0;

    // The unit added, or 0.
    qint64 addModel(const QString& scanned, bool mustAdd = true)
    {
        auto tpl = stock::templateOfLine(m_db, m_user, line);
        EXPECT_TRUE(tpl.ok() && tpl->has_value());
        if (!tpl || !*tpl)
            return 0;
        stock::UnitEntry entry;
        entry.serialNo = QStringLiteral("SN-%1").arg(++m_serial);
        entry.location = QStringLiteral("SHELF 1");
        entry.condition = QStringLiteral("GOOD");
        entry.grade = QStringLiteral("A");
        auto added = stock::addOneUnit(m_db, m_user, (*tpl)->unit, entry, scanned, kNow, stock::recountLine);
        EXPECT_TRUE(added.ok()) << added.error().description.toStdString();
        if (!added)
            return 0;
        if (mustAdd) {
            EXPECT_EQ(int(added->outcome), int(stock::AddOutcome::Added)) << scanned.toStdString();
        }
        return added->outcome == stock::AddOutcome::Added ? added->unitId : 0;
    }
};

// Labels that read as more than one unit once the marks are off: two laptops of one label, each
// with its own mark, sold to C2 on o2 and to C3 on o3; a laptop in stock with a zero-width space
// beside one of the same label plain, sold to C2 on o2; and two in stock of another label, each
// with its own mark. The upgrade keeps every one of these marks.
inline const QString kSoldPair = QStringLiteral("LAP-0401");
inline const QString kBesideSold = QStringLiteral("LAP-0402");
inline const QString kStockPair = QStringLiteral("LAP-0403");
inline QString nonJoined(const QString& label) { return label + QChar(u'\u200C'); }

class MarkedLabelsStory {
public:
    MarkedLabelsStory(Database& db, const Session& user) : m_db(db), m_user(user), m_rows(db) {}

    QMap<QString, qint64> orders;
    qint64 line = 0;

    void tell()
    {
        m_rows.setting(QStringLiteral("Tax_Code"), QStringLiteral("T1"), QStringLiteral("20"));
        m_rows.contact(QStringLiteral("C2"), QStringLiteral("Customer"), {{"Balance", "0.00"}});
        m_rows.contact(QStringLiteral("C3"), QStringLiteral("Customer"), {{"Balance", "0.00"}});
        line = m_rows.stockLine({{"Cost_Price", "200.00"}, {"Sales_Price", "249.99"}});
        for (const QString& scanned : {markedTwin(kSoldPair), nonJoined(kSoldPair), kBesideSold, markedTwin(kBesideSold),
                                       markedTwin(kStockPair), nonJoined(kStockPair)})
            addModel(scanned);
        ASSERT_FALSE(::testing::Test::HasFailure());
        sell(QStringLiteral("o2"), QStringLiteral("C2"), {markedTwin(kSoldPair), kBesideSold});
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        sell(QStringLiteral("o3"), QStringLiteral("C3"), {nonJoined(kSoldPair)});
    }

private:
    Database& m_db;
    Session m_user;
    Rows m_rows;
    int m_serial = 0;

    void addModel(const QString& scanned)
    {
        auto tpl = stock::templateOfLine(m_db, m_user, line);
        ASSERT_TRUE(tpl.ok() && tpl->has_value());
        stock::UnitEntry entry;
        entry.serialNo = QStringLiteral("SN-4%1").arg(++m_serial);
        entry.location = QStringLiteral("SHELF 1");
        entry.condition = QStringLiteral("GOOD");
        entry.grade = QStringLiteral("A");
        auto added = stock::addOneUnit(m_db, m_user, (*tpl)->unit, entry, scanned, kNow, stock::recountLine);
        ASSERT_TRUE(added.ok()) << added.error().description.toStdString();
        EXPECT_EQ(int(added->outcome), int(stock::AddOutcome::Added)) << scanned.toStdString();
    }

    // Each barcode picked from the unit list as it is stored, billed at 249.99, handed over on
    // account and despatched.
    void sell(const QString& name, const QString& customer, const QStringList& barcodes)
    {
        auto o = sales::createOrder(m_db, m_user, QStringLiteral("T1"), kNow);
        ASSERT_TRUE(o.ok());
        orders[name] = *o;
        ASSERT_TRUE(sales::setCustomer(m_db, m_user, *o, customer, {}, {}).ok());
        for (const QString& barcode : barcodes) {
            auto r = sales::allocateUnit(m_db, m_user, Right::Sales, *o, barcode, Money::fromVariant(QStringLiteral("249.99")));
            ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
            ASSERT_EQ(int(*r), int(sales::Allocation::Allocated)) << barcode.toStdString();
        }
        sales::HandOverInput in = orderbooks::onAccount(m_user);
        in.customerNo = customer;
        auto handed = sales::handOver(m_db, m_user, *o, in, orderbooks::taxes(), kNow);
        ASSERT_TRUE(handed.ok()) << handed.error().description.toStdString();
        ASSERT_TRUE(orderbooks::completeDespatch(m_db, m_user, handed->despatchNo, despatch::CompletionMode::Override, {},
                                                 kNow));
    }
};

}  // namespace markedunits
