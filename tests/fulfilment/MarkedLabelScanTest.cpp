// The despatch scan on the books of the version that stored a barcode as it was scanned
// (upgrade/previous/MarkedUnits.h, committed as tests/upgrade/marked-labels.json), once upgraded:
// a laptop in stock whose barcode kept its zero-width space because a sold laptop carries the
// plain label, and two in stock whose barcodes differ only by their marks. The scan reads a label
// as the item look-up does: one laptop kept under it is taken, several are named and none is
// taken, and each is taken by its barcode as stored.
#include "upgrade/previous/MarkedUnits.h"

#include "core/db/MarkedBarcodes.h"
#include "core/db/Schema.h"
#include "fulfilment/rules/DespatchItems.h"
#include "stock/rules/ItemLookup.h"
#include "support/PreviousBooks.h"
#include "support/TestDatabase.h"

namespace {

using namespace markedunits;
using Match = despatch::ScanSession::Match;

// A text with every character beyond printable ASCII written as its code.
QString spelt(const QString& text) { return schema::markedbarcodes::spelledOut(text); }

struct ScanCase {
    const char* name;
    QStringList onTheDespatch;  // as stored, picked from the unit list
    QStringList scanned;        // one after another
    QStringList owed;           // each scan's "taken <barcode>", or what the user is told
};

const QString kPairNamed = QStringLiteral("LAP-0403 reads as the barcodes of 2 units: LAP-0403<U+200B>, LAP-0403<U+200C>. "
                                          "Their Notes spell each; scan or type the one you mean as it is stored.");

// The units that carry one label cannot be told apart by the packer: where the despatch holds
// them, the label takes them one after another; a stored text names its own unit only; a label
// that reads as several units, none of them on the despatch, names them.
const ScanCase kCases[] = {
    {"OneMarkedUnitByItsLabel", {markedTwin(kBesideSold)}, {kBesideSold}, {QStringLiteral("taken LAP-0402<U+200B>")}},
    {"OneMarkedUnitByItsStoredText", {markedTwin(kBesideSold)}, {markedTwin(kBesideSold)},
     {QStringLiteral("taken LAP-0402<U+200B>")}},
    {"TwoMarkedUnitsByTheirLabelTwice", {markedTwin(kStockPair), nonJoined(kStockPair)}, {kStockPair, kStockPair, kStockPair},
     {QStringLiteral("taken LAP-0403<U+200B>"), QStringLiteral("taken LAP-0403<U+200C>"), QStringLiteral("already taken")}},
    {"TwoMarkedUnitsTheSecondByItsStoredTextThenTheLabel", {markedTwin(kStockPair), nonJoined(kStockPair)},
     {nonJoined(kStockPair), kStockPair, kStockPair},
     {QStringLiteral("taken LAP-0403<U+200C>"), QStringLiteral("taken LAP-0403<U+200B>"), QStringLiteral("already taken")}},
    {"OneOfTwoMarkedUnitsByTheirLabel", {markedTwin(kStockPair)}, {kStockPair}, {QStringLiteral("taken LAP-0403<U+200B>")}},
    {"OneOfTwoMarkedUnitsTheOtherByItsStoredText", {markedTwin(kStockPair)}, {nonJoined(kStockPair)},
     {QStringLiteral("nothing taken")}},
    {"TwoMarkedUnitsNeitherOnTheDespatch", {markedTwin(kBesideSold)}, {kStockPair}, {kPairNamed}},
};

class MarkedLabelScanned : public ::testing::TestWithParam<ScanCase> {};

TEST_P(MarkedLabelScanned, TakesTheUnitItsTextNamesOrNamesThemAll)
{
    const ScanCase& c = GetParam();
    TestDatabase t(false);
    auto books = loadPreviousBooks(t.db(), QStringLiteral("marked-labels"));
    ASSERT_TRUE(books.ok()) << books.error().description.toStdString();
    ASSERT_TRUE(schema::migrate(t.db()).ok());

    const Session user = userHolding(QStringLiteral("BOSS"), 0xFFF, true);
    auto o = sales::createOrder(t.db(), user, QStringLiteral("T1"), kNow);
    ASSERT_TRUE(o.ok());
    ASSERT_TRUE(sales::setCustomer(t.db(), user, *o, QStringLiteral("C2"), {}, {}).ok());
    for (const QString& barcode : c.onTheDespatch) {
        auto r = sales::allocateUnit(t.db(), user, Right::Sales, *o, barcode, Money::fromVariant(QStringLiteral("249.99")));
        ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
        ASSERT_EQ(int(*r), int(sales::Allocation::Allocated)) << spelt(barcode).toStdString();
    }
    sales::HandOverInput in = orderbooks::onAccount(user);
    in.customerNo = QStringLiteral("C2");
    auto handed = sales::handOver(t.db(), user, *o, in, orderbooks::taxes(), kNow);
    ASSERT_TRUE(handed.ok()) << handed.error().description.toStdString();

    auto items = despatch::despatchItems(t.db(), despatch::ItemKind::PendingSale, handed->despatchNo, *o);
    ASSERT_TRUE(items.ok());
    QList<despatch::ScanRow> rows;
    for (int r = 0; r < items->size(); ++r)
        rows << despatch::ScanRow{items->value(r, QStringLiteral("id")).toLongLong(), items->text(r, QStringLiteral("Barcode_No")),
                                  items->text(r, QStringLiteral("Batch_Code")), false};
    ASSERT_EQ(rows.size(), c.onTheDespatch.size());
    despatch::ScanSession session(rows);

    QStringList got;
    for (const QString& scanned : c.scanned) {
        int taken = -1;
        QStringList readsAs;
        auto m = despatch::scanCode(t.db(), session, scanned, &taken, &readsAs);
        ASSERT_TRUE(m.ok()) << m.error().description.toStdString();
        switch (*m) {
        case Match::Taken: got << QStringLiteral("taken ") + spelt(session.rows()[taken].barcode); break;
        case Match::Several: got << stock::severalUnitsText(scanned, readsAs); break;
        case Match::AlreadyTaken: got << QStringLiteral("already taken"); break;
        case Match::NoMatch: got << QStringLiteral("nothing taken"); break;
        }
    }
    EXPECT_EQ(got, c.owed);
    EXPECT_EQ(session.taken().size(), c.owed.filter(QStringLiteral("taken LAP")).size());
}

INSTANTIATE_TEST_SUITE_P(Despatch, MarkedLabelScanned, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ScanCase>& i) { return std::string(i.param.name); });

}  // namespace
