// Laptops an earlier version booked in with a character that shows as nothing scanned before or
// after their barcodes, and stored so (upgrade/previous/MarkedUnits.h, committed as
// tests/upgrade/marked-units.json), half of them sold to C1: once upgraded, each is found, brought
// back and credited, and held against a second unit of its label, on every road, as the laptops
// this version books in from the same scans are. A twin that version let in beside one of them
// keeps both barcodes as they were, and the marked one says so in its notes.
#include "upgrade/previous/MarkedUnits.h"

#include "core/db/MarkedBarcodes.h"
#include "core/db/Schema.h"
#include "returns/rules/Credits.h"
#include "returns/rules/ReturnCredit.h"
#include "returns/rules/ReturnRecord.h"
#include "stock/rules/ItemLookup.h"
#include "support/PreviousBooks.h"
#include "support/TestDatabase.h"

#include <functional>

namespace {

using namespace markedunits;

enum class Road {
    LabelScanned,             // the item look-up of the label's text
    StoredTextScanned,        // the item look-up of what the scanner gave
    ReturnNamingNobody,       // a new return's Scan of the label, then its credit
    ReturnNamingTheBuyer,     // a return of C1's o1: Scan of what the scanner gave, then its credit
    AddModelOfThePlainText,   // another laptop booked in under the label's text
};
const std::pair<Road, const char*> kRoads[] = {{Road::LabelScanned, "LabelScanned"},
                                               {Road::StoredTextScanned, "StoredTextScanned"},
                                               {Road::ReturnNamingNobody, "ReturnNamingNobody"},
                                               {Road::ReturnNamingTheBuyer, "ReturnNamingTheBuyer"},
                                               {Road::AddModelOfThePlainText, "AddModelOfThePlainText"}};

// A text with every character beyond printable ASCII written as its code.
QString spelt(const QString& text) { return schema::markedbarcodes::spelledOut(text); }

class Counter {
public:
    Counter(Database& db, const QMap<QString, qint64>& orders)
        : m_db(db), m_orders(orders), m_o1(orders.value(QStringLiteral("o1")))
    {
    }

    // What the road answers for the laptop of `mark`.
    QString answer(Road road, int mark, bool sold)
    {
        const QString label = labelOf(mark, sold);
        const QString scanned = scannedOf(mark, sold);
        switch (road) {
        case Road::LabelScanned: return lookedUp(label);
        case Road::StoredTextScanned: return lookedUp(scanned);
        case Road::ReturnNamingNobody: return broughtBack(label, false);
        case Road::ReturnNamingTheBuyer: return broughtBack(scanned, true);
        case Road::AddModelOfThePlainText: return bookedInAgain(label);
        }
        return {};
    }
    // What the road answers for `code`, as given.
    QString answerFor(Road road, const QString& code)
    {
        switch (road) {
        case Road::LabelScanned:
        case Road::StoredTextScanned: return lookedUp(code);
        case Road::ReturnNamingNobody: return broughtBack(code, false);
        case Road::ReturnNamingTheBuyer: return broughtBack(code, true);
        case Road::AddModelOfThePlainText: return bookedInAgain(code);
        }
        return {};
    }

    // A new return's Scan of `code`, then its credit; the return names `customer` and the order of
    // that name, or nobody where `customer` is empty.
    QString broughtBackBy(const QString& code, const QString& customer, const QString& order)
    {
        auto opened = returns::createReturn(m_db, m_user, kNow);
        if (!opened)
            return opened.error().description;
        if (!customer.isEmpty()) {
            returns::HeaderInput header;
            header.customerNo = customer;
            header.salesOrderNo = m_orders.value(order);
            auto saved = returns::saveHeader(m_db, m_user, *opened, header);
            EXPECT_TRUE(saved.ok() && *saved);
        }
        auto booked = returns::bookUnit(m_db, m_user, {*opened, code, std::nullopt, QString()});
        if (!booked)
            return booked.error().description;
        if (!booked->ok())
            return returns::bookingMessage(booked->refusal, booked->otherReturnNo, booked->units).text;
        auto buyer = m_db.selectRaw(QStringLiteral("SELECT Customer_No FROM return_s WHERE Return_No = ?"), {*opened});
        EXPECT_TRUE(buyer.ok() && !buyer->isEmpty());
        const QString credited = buyer && !buyer->isEmpty() ? buyer->rows[0][0].toString() : QString();
        const Money before = balance(credited);
        auto c = returns::creditReturn(m_db, m_user, orderbooks::taxes(), *opened, std::nullopt, kNow.date());
        if (!c)
            return c.error().description;
        if (!c->ok())
            return returns::creditMessage(*c).text;
        // The pennies of the VAT depend on what the invoice's earlier credits gave back of it.
        const QString on = m_orders.key(booked->unit.salesOrderNo, QString::number(booked->unit.salesOrderNo));
        const MaybeMoney gross = MaybeMoney(c->net) + c->tax;
        const MaybeMoney moved = MaybeMoney(balance(credited)) - before;
        if (gross && moved && *gross == *moved)
            return QStringLiteral("booked on %1; %2 and its VAT credited to %3").arg(on, c->net.toString2(), credited);
        return QStringLiteral("booked on %1; credited %2 + %3; %4's balance moved by %5")
            .arg(on, c->net.toString2(), c->tax.toString2(), credited, moved ? moved->toString2() : QStringLiteral("?"));
    }

private:
    Database& m_db;
    QMap<QString, qint64> m_orders;
    qint64 m_o1;
    const Session m_user = userHolding(QStringLiteral("BOSS"), 0xFFF, true);

    QString lookedUp(const QString& code)
    {
        auto hit = stock::itemCheck(m_db, code);
        if (!hit)
            return hit.error().description;
        if (*hit && !(*hit)->units.isEmpty())
            return stock::severalUnitsText(code, (*hit)->units);
        if (!*hit || !(*hit)->unit)
            return QStringLiteral("nothing found");
        const stock::UnitRecord& unit = *(*hit)->unit;
        return (unit.released ? QStringLiteral("released ") : QStringLiteral("in stock ")) +
               spelt(unit.value(QStringLiteral("Barcode_No")).toString());
    }
    QString broughtBack(const QString& code, bool namingTheBuyer)
    {
        return namingTheBuyer ? broughtBackBy(code, QStringLiteral("C1"), QStringLiteral("o1")) : broughtBackBy(code, {}, {});
    }
    QString bookedInAgain(const QString& label)
    {
        auto line = m_db.selectRaw(QStringLiteral("SELECT Batch_Code FROM stock_batch"));
        EXPECT_TRUE(line.ok() && line->size() == 1);
        auto tpl = stock::templateOfLine(m_db, m_user, line ? line->rows.value(0).value(0).toLongLong() : 0);
        EXPECT_TRUE(tpl.ok() && tpl->has_value());
        if (!tpl || !*tpl)
            return {};
        stock::UnitEntry entry;
        entry.serialNo = QStringLiteral("SN-AGAIN");
        entry.location = QStringLiteral("SHELF 1");
        entry.condition = QStringLiteral("GOOD");
        entry.grade = QStringLiteral("A");
        auto added = stock::addOneUnit(m_db, m_user, (*tpl)->unit, entry, label, kNow, stock::recountLine);
        if (!added)
            return added.error().description;
        if (added->outcome == stock::AddOutcome::DuplicateBarcode)
            return stock::barcodeHeldMessage(added->barcode, added->holder);
        return QStringLiteral("added %1").arg(spelt(added->barcode));
    }
    Money balance(const QString& customer)
    {
        auto r = m_db.selectRaw(QStringLiteral("SELECT Balance FROM contacts WHERE Account_No = ?"), {customer});
        EXPECT_TRUE(r.ok() && !r->isEmpty());
        return r && !r->isEmpty() ? Money::fromVariant(r->rows[0][0]) : Money();
    }
};

// What a laptop of that label, sold to C1 on o1 (order `o1`) or in stock on line `line`, answers.
QString owed(Road road, const QString& label, bool sold, qint64 o1, qint64 line)
{
    switch (road) {
    case Road::LabelScanned:
    case Road::StoredTextScanned: return (sold ? QStringLiteral("released ") : QStringLiteral("in stock ")) + label;
    case Road::ReturnNamingNobody:
    case Road::ReturnNamingTheBuyer:
        return sold ? QStringLiteral("booked on o1; 249.99 and its VAT credited to C1")
                    : QStringLiteral("This Unit was not found in the Sold items database!");
    case Road::AddModelOfThePlainText:
        return sold ? QStringLiteral("%1 was sold on order %2 to C1: a unit that comes back is taken in through a return.")
                          .arg(label)
                          .arg(o1)
                    : QStringLiteral("The barcode %1 is already in stock on line %2.").arg(label).arg(line);
    }
    return {};
}

qint64 lineOf(Database& db)
{
    auto r = db.selectRaw(QStringLiteral("SELECT Batch_Code FROM stock_batch"));
    EXPECT_TRUE(r.ok() && r->size() == 1);
    return r && !r->isEmpty() ? r->rows[0][0].toLongLong() : 0;
}

// ---- this version's own books of the same scans

using OwnParam = std::tuple<bool, std::pair<Road, const char*>>;
class MarkedUnitsBookedInNow : public ::testing::TestWithParam<OwnParam> {};

TEST_P(MarkedUnitsBookedInNow, AnswerAsTheirLabels)
{
    const auto& [sold, road] = GetParam();
    TestDatabase t;
    MarkedUnitsStory story(t.db(), userHolding(QStringLiteral("BOSS"), 0xFFF, true));
    story.tell();
    ASSERT_FALSE(HasFatalFailure());
    Counter counter(t.db(), story.orders);
    for (int m = 0; m < kMarkCount; ++m)
        EXPECT_EQ(counter.answer(road.first, m, sold), owed(road.first, labelOf(m, sold), sold, story.orders.value("o1"), story.line))
            << kMarks[m].name;
}

INSTANTIATE_TEST_SUITE_P(Returns, MarkedUnitsBookedInNow, ::testing::Combine(::testing::Bool(), ::testing::ValuesIn(kRoads)),
                         [](const ::testing::TestParamInfo<OwnParam>& i) {
                             return std::string(std::get<0>(i.param) ? "Sold_" : "InStock_") + std::get<1>(i.param).second;
                         });

// ---- the books of the version that stored the marks, upgraded

using Param = std::tuple<int, bool, std::pair<Road, const char*>>;
class MarkedUnitUpgraded : public ::testing::TestWithParam<Param> {};

TEST_P(MarkedUnitUpgraded, AnswersAsTheSameUnitBookedInNow)
{
    const auto& [mark, sold, road] = GetParam();
    TestDatabase t(false);
    auto books = loadPreviousBooks(t.db(), QStringLiteral("marked-units"));
    ASSERT_TRUE(books.ok()) << books.error().description.toStdString();
    ASSERT_TRUE(schema::migrate(t.db()).ok());
    EXPECT_EQ(Counter(t.db(), books->orders).answer(road.first, mark, sold),
              owed(road.first, labelOf(mark, sold), sold, books->orders.value("o1"), lineOf(t.db())));
}

INSTANTIATE_TEST_SUITE_P(Returns, MarkedUnitUpgraded,
                         ::testing::Combine(::testing::Range(0, kMarkCount), ::testing::Bool(), ::testing::ValuesIn(kRoads)),
                         [](const ::testing::TestParamInfo<Param>& i) {
                             return std::string(kMarks[std::get<0>(i.param)].name) +
                                    (std::get<1>(i.param) ? "_Sold_" : "_InStock_") + std::get<2>(i.param).second;
                         });

// The twins: a laptop sold with a zero-width space after its barcode beside one in stock under the
// plain label, and two in stock whose barcodes differ only by their marks. Neither is trimmed, the
// marked ones are named in their notes, and the label finds the one that holds it as it is.
TEST(MarkedTwinsUpgraded, KeepTheirBarcodesAndTheMarkedOnesSaySo)
{
    TestDatabase t(false);
    auto books = loadPreviousBooks(t.db(), QStringLiteral("marked-units"));
    ASSERT_TRUE(books.ok()) << books.error().description.toStdString();
    ASSERT_TRUE(schema::migrate(t.db()).ok());

    QStringList units;
    for (const char* table : {"stock_items", "released_items"}) {
        auto r = t->selectRaw(QStringLiteral("SELECT Barcode_No, Notes FROM %1 WHERE Barcode_No LIKE 'LAP-03%' "
                                             "ORDER BY id")
                                  .arg(QLatin1String(table)));
        ASSERT_TRUE(r.ok());
        for (const auto& row : r->rows)
            units << QStringLiteral("%1 %2: %3").arg(QLatin1String(table), spelt(row[0].toString()), row[1].toString());
    }
    const QString marked = spelt(markedTwin(kSoldTwin));
    EXPECT_EQ(units, (QStringList{
                         QStringLiteral("stock_items LAP-0302<U+200B>: ") + schema::markedbarcodes::keptNote(markedTwin(kStockTwin)),
                         QStringLiteral("stock_items LAP-0301: "),
                         QStringLiteral("stock_items LAP-0302<U+200C>: ") + schema::markedbarcodes::keptNote(otherTwin(kStockTwin)),
                         QStringLiteral("released_items ") + marked + QStringLiteral(": ") +
                             schema::markedbarcodes::keptNote(markedTwin(kSoldTwin)),
                     }));
    auto hit = stock::itemCheck(t.db(), kSoldTwin);
    ASSERT_TRUE(hit.ok() && hit->has_value() && (*hit)->unit);
    EXPECT_EQ(spelt((*hit)->unit->value(QStringLiteral("Barcode_No")).toString()), kSoldTwin);
}

// The twins once upgraded, on each road: the sold laptop whose barcode kept its zero-width space
// because a laptop in stock carries the plain label, and the two in stock that differ only by
// their marks. The sold one is brought back and credited by its barcode as stored, and by its
// label on a return of its own sale, which sold it and not the one in stock. The two in stock
// hold their label against a third laptop as a laptop of that label would, and a look-up of the
// label names both rather than choosing one.
struct TwinCase {
    const char* name;
    Road road;
    QString code;
    std::function<QString(qint64 o1, qint64 line)> owed;
};

const QString kBackOnO1 = QStringLiteral("booked on o1; 249.99 and its VAT credited to C1");

const TwinCase kTwinCases[] = {
    {"SoldOneByItsStoredTextOnAReturnNamingNobody", Road::ReturnNamingNobody, markedTwin(kSoldTwin),
     [](qint64, qint64) { return kBackOnO1; }},
    {"SoldOneByItsStoredTextOnAReturnOfItsSale", Road::ReturnNamingTheBuyer, markedTwin(kSoldTwin),
     [](qint64, qint64) { return kBackOnO1; }},
    {"SoldOneByItsLabelOnAReturnOfItsSale", Road::ReturnNamingTheBuyer, kSoldTwin, [](qint64, qint64) { return kBackOnO1; }},
    {"InStockPairByTheirLabelLookedUp", Road::LabelScanned, kStockTwin,
     [](qint64, qint64) {
         return QStringLiteral("LAP-0302 reads as the barcodes of 2 units: LAP-0302<U+200B>, LAP-0302<U+200C>. Their Notes "
                               "spell each; scan or type the one you mean as it is stored.");
     }},
    {"InStockPairHoldTheirLabelAgainstAddModel", Road::AddModelOfThePlainText, kStockTwin,
     [](qint64, qint64 line) { return QStringLiteral("The barcode LAP-0302 is already in stock on line %1.").arg(line); }},
};

class MarkedTwinUpgraded : public ::testing::TestWithParam<TwinCase> {};

TEST_P(MarkedTwinUpgraded, AnswersForTheUnitItsTextNames)
{
    const TwinCase& c = GetParam();
    TestDatabase t(false);
    auto books = loadPreviousBooks(t.db(), QStringLiteral("marked-units"));
    ASSERT_TRUE(books.ok()) << books.error().description.toStdString();
    ASSERT_TRUE(schema::migrate(t.db()).ok());
    EXPECT_EQ(Counter(t.db(), books->orders).answerFor(c.road, c.code), c.owed(books->orders.value("o1"), lineOf(t.db())));
}

INSTANTIATE_TEST_SUITE_P(Returns, MarkedTwinUpgraded, ::testing::ValuesIn(kTwinCases),
                         [](const ::testing::TestParamInfo<TwinCase>& i) { return std::string(i.param.name); });

// Two laptops of one label sold to two customers, each barcode kept with its own mark (the books
// of marked-labels.json, once upgraded). A return naming nobody does not choose between them by
// the label: it names both, each mark spelled. A return of one customer's sale takes the one that
// sale sold, and the stored text takes its own laptop on any return.
struct PairCase {
    const char* name;
    QString code;
    const char* customer;  // "" for a return naming nobody
    const char* order;
    QString owed;
};

const PairCase kPairCases[] = {
    {"LabelOnAReturnNamingNobody", kSoldPair, "", "",
     QStringLiteral("This barcode reads as 2 sold units: LAP-0401<U+200B>, LAP-0401<U+200C>. Scan the unit's barcode "
                    "as it is stored, which its Notes spell, or book it on a return of the order that sold it.")},
    {"LabelOnAReturnOfTheFirstBuyersSale", kSoldPair, "C2", "o2",
     QStringLiteral("booked on o2; 249.99 and its VAT credited to C2")},
    {"LabelOnAReturnOfTheSecondBuyersSale", kSoldPair, "C3", "o3",
     QStringLiteral("booked on o3; 249.99 and its VAT credited to C3")},
    {"FirstStoredTextOnAReturnNamingNobody", markedTwin(kSoldPair), "", "",
     QStringLiteral("booked on o2; 249.99 and its VAT credited to C2")},
    {"SecondStoredTextOnAReturnNamingNobody", nonJoined(kSoldPair), "", "",
     QStringLiteral("booked on o3; 249.99 and its VAT credited to C3")},
};

class MarkedSoldPairUpgraded : public ::testing::TestWithParam<PairCase> {};

TEST_P(MarkedSoldPairUpgraded, IsBroughtBackOnlyWhereTheTextOrTheReturnNamesOne)
{
    const PairCase& c = GetParam();
    TestDatabase t(false);
    auto books = loadPreviousBooks(t.db(), QStringLiteral("marked-labels"));
    ASSERT_TRUE(books.ok()) << books.error().description.toStdString();
    ASSERT_TRUE(schema::migrate(t.db()).ok());
    EXPECT_EQ(Counter(t.db(), books->orders).broughtBackBy(c.code, QLatin1String(c.customer), QLatin1String(c.order)),
              c.owed);
}

INSTANTIATE_TEST_SUITE_P(Returns, MarkedSoldPairUpgraded, ::testing::ValuesIn(kPairCases),
                         [](const ::testing::TestParamInfo<PairCase>& i) { return std::string(i.param.name); });

}  // namespace
