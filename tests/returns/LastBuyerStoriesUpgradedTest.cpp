// Books of a unit several customers bought one after another (upgrade/previous/LastBuyerStories.h),
// made by the version before's own rules (tests/upgrade/last-buyer-story-*.json) and as the
// upgrade of the version after it left them (*-upgraded-to-21.json), are upgraded; then U is
// brought back, on a return naming nobody once the last buyer's card released it, else on a
// return of the last sale; that return is credited, and U is brought back once more. Each answer,
// booked (on which sale, at what) or refused in words, and each credit, equals what the same story
// gives on the books this version makes itself.
#include "upgrade/previous/LastBuyerStories.h"

#include "core/db/Schema.h"
#include "support/PreviousBooks.h"
#include "support/TestDatabase.h"

namespace {

using namespace lastbuyer;

// The road U comes back by.
QString roadOf(const StoryCase& c)
{
    return c.ending == Ending::ReleasedOnItsCard ? QStringLiteral("U on a return naming nobody")
                                                 : QStringLiteral("U on a return of %1 naming %2").arg(lastSale(c), lastBuyer(c));
}

class Answers {
public:
    Answers(Database& db, const StoryCase& c, const QMap<QString, qint64>& orders)
        : m_db(db), m_case(c), m_orders(orders), m_steps(db, m_user)
    {
    }

    // What the counter is told for U and who is given what, in order.
    QStringList of()
    {
        QStringList said;
        qint64 returnNo = 0;
        said << road() + QStringLiteral(": ") + bringUBack(returnNo);
        if (returnNo)
            said << QStringLiteral("that return credited: ") + credited(returnNo);
        said << QStringLiteral("again ") + road() + QStringLiteral(": ") + bringUBack(returnNo);
        return said;
    }

private:
    Database& m_db;
    const StoryCase& m_case;
    QMap<QString, qint64> m_orders;
    const Session m_user = userHolding(QStringLiteral("BOSS"), 0xFFF, true);
    returnstories::ReturnStory m_steps;

    bool namingNobody() const { return m_case.ending == Ending::ReleasedOnItsCard; }
    QString road() const { return roadOf(m_case); }
    QVariant value(const char* sql, const QVariantList& params)
    {
        auto r = m_db.selectRaw(QLatin1String(sql), params);
        EXPECT_TRUE(r.ok()) << sql;
        return r && !r->isEmpty() ? r->rows[0][0] : QVariant();
    }
    QMap<QString, Money> balances()
    {
        QMap<QString, Money> b;
        auto r = m_db.selectRaw(QStringLiteral("SELECT Account_No, Balance FROM contacts"));
        EXPECT_TRUE(r.ok());
        if (r)
            for (const auto& row : r->rows)
                b.insert(row[0].toString().trimmed(), Money::fromVariant(row[1]));
        return b;
    }
    // "booked on <order> at <price>", or the refusal; `returnNo` is the return booked, else 0.
    QString bringUBack(qint64& returnNo)
    {
        returnNo = 0;
        const qint64 opened = namingNobody() ? m_steps.openReturn("again")
                                             : m_steps.openReturn("again", lastBuyer(m_case), m_orders.value(lastSale(m_case)));
        auto b = m_steps.book(opened, "U");
        if (!b)
            return b.error().description;
        if (!b->ok())
            return returns::bookingMessage(b->refusal, b->otherReturnNo).text;
        returnNo = opened;
        return QStringLiteral("booked on %1 at %2")
            .arg(m_orders.key(b->unit.salesOrderNo, QString::number(b->unit.salesOrderNo)),
                 Money::fromVariant(value("SELECT Sales_Price FROM returned_items WHERE Return_No = ? AND Barcode_No = 'U'",
                                          {opened}))
                     .toString2());
    }
    // "net + VAT; barcode price; <customer>'s balance moved by B" for each balance moved.
    QString credited(qint64 returnNo)
    {
        const QMap<QString, Money> before = balances();
        auto c = m_steps.credit(returnNo);
        if (!c)
            return c.error().description;
        if (!c->ok())
            return returns::creditMessage(*c).text;
        QStringList parts{QStringLiteral("%1 + %2").arg(c->net.toString2(), c->tax.toString2())};
        auto items = m_db.selectRaw(QStringLiteral("SELECT barcode_no, sales_price FROM credit_items WHERE credit_no = ? "
                                                   "ORDER BY barcode_no"),
                                    {c->creditNo});
        EXPECT_TRUE(items.ok());
        if (items)
            for (const auto& row : items->rows)
                parts << row[0].toString().trimmed() + QLatin1Char(' ') + Money::fromVariant(row[1]).toString2();
        const QMap<QString, Money> after = balances();
        for (auto it = after.begin(); it != after.end(); ++it)
            if (it.value() != before.value(it.key()))
                parts << QStringLiteral("%1's balance moved by %2")
                             .arg(it.key(), (MaybeMoney(it.value()) - before.value(it.key()))->toString2());
        return parts.join(QStringLiteral("; "));
    }
};

// U booked on the last sale at what it billed, that return credited, and U refused once more.
QStringList bookedOnTheLastSale(const StoryCase& c)
{
    const bool priced = c.price == LastPrice::Its;
    QString credit = priced ? QStringLiteral("50.00 + 10.00; U 50.00") : QStringLiteral("0.00 + 0.00; U 0.00");
    if (priced)
        credit += QStringLiteral("; %1's balance moved by 60.00").arg(lastBuyer(c));
    return {roadOf(c) + QStringLiteral(": booked on %1 at %2").arg(lastSale(c), priced ? QStringLiteral("50.00")
                                                                                      : QStringLiteral("0.00")),
            QStringLiteral("that return credited: ") + credit,
            QStringLiteral("again ") + roadOf(c) + QStringLiteral(": There are more items returned than items sold")};
}

// What the story owes for U: it is the last buyer's, brought back once and credited what the last
// sale billed for it, whoever brings it; while the last buyer's own return holds it, it is that
// return's.
QStringList owed(const StoryCase& c, const QMap<QString, qint64>& returns)
{
    if (c.returns == Returns::LastOpenedFirstFirstDeleted) {
        const QString held = QStringLiteral(": This unit is already booked on return %1, which is still open.")
                                 .arg(returns.value(QStringLiteral("rc")));
        return {roadOf(c) + held, QStringLiteral("again ") + roadOf(c) + held};
    }
    return bookedOnTheLastSale(c);
}

// The books the upgrade starts from.
enum class Books {
    MadeByTheVersionBefore,      // schema 20, as that version's rules wrote them
    AsAnEarlierUpgradeLeftThem,  // the same, upgraded to schema 21 by the version after it
    // those, brought to schema 24 by the steps the version before this one ran, then on
    AsTheLastUpgradeLeftThem,
};
// The schema the version before this one left its books at.
constexpr int kLastUpgradeLeftThemAt = 24;

// What an upgrade of the version before's books cannot tell from their rows (README, "Upgrading an
// office"), where the return the last sale's invoice named is deleted: a row at 0.00 on a return
// of that sale, which billed the unit at nothing, is taken as booked after the billing, so it holds
// the unit against the sale. An earlier upgrade's books keep what it chose.
std::optional<QStringList> declared(const StoryCase& c, Books books)
{
    if (books != Books::MadeByTheVersionBefore || c.price != LastPrice::Nothing)
        return std::nullopt;
    const QString refused = QStringLiteral("There are more items returned than items sold");
    return QStringList{roadOf(c) + QStringLiteral(": ") + refused, QStringLiteral("again ") + roadOf(c) + QStringLiteral(": ") + refused};
}

const char* booksName(Books books)
{
    switch (books) {
    case Books::MadeByTheVersionBefore: return "_MadeByTheVersionBefore";
    case Books::AsAnEarlierUpgradeLeftThem: return "_AsAnEarlierUpgradeLeftThem";
    case Books::AsTheLastUpgradeLeftThem: return "_AsTheLastUpgradeLeftThem";
    }
    return "";
}

using Param = std::tuple<StoryCase, Books>;

class LastBuyerStoryUpgraded : public ::testing::TestWithParam<Param> {};

TEST_P(LastBuyerStoryUpgraded, AnswersForTheUnitAsBooksThisVersionMade)
{
    const auto& [c, books] = GetParam();

    TestDatabase made;
    LastBuyerStory story(made.db(), userHolding(QStringLiteral("BOSS"), 0xFFF, true));
    story.tell(c);
    ASSERT_FALSE(HasFatalFailure());
    const QStringList madeHere = Answers(made.db(), c, story.orders()).of();
    EXPECT_EQ(madeHere, owed(c, story.returns()));

    TestDatabase upgraded(false);
    const QString name = booksName(c) + (books == Books::MadeByTheVersionBefore ? QString()
                                                                                : QStringLiteral("-upgraded-to-21"));
    auto loaded = loadPreviousBooks(upgraded.db(), name);
    ASSERT_TRUE(loaded.ok()) << loaded.error().description.toStdString();
    ASSERT_EQ(loaded->orders, story.orders());
    if (books == Books::AsTheLastUpgradeLeftThem) {
        ASSERT_TRUE(schema::migrateTo(upgraded.db(), kLastUpgradeLeftThemAt).ok());
    }
    ASSERT_TRUE(schema::migrate(upgraded.db()).ok());
    EXPECT_EQ(Answers(upgraded.db(), c, loaded->orders).of(), declared(c, books).value_or(madeHere));
}

INSTANTIATE_TEST_SUITE_P(Returns, LastBuyerStoryUpgraded,
                         ::testing::Combine(::testing::ValuesIn(kStories),
                                            ::testing::Values(Books::MadeByTheVersionBefore, Books::AsAnEarlierUpgradeLeftThem,
                                                              Books::AsTheLastUpgradeLeftThem)),
                         [](const ::testing::TestParamInfo<Param>& i) {
                             return std::string(std::get<0>(i.param).name) + booksName(std::get<1>(i.param));
                         });

}  // namespace
