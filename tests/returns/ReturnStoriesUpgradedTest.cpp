// Books of the version before, made by its own rules from the stories of a unit billed while
// returns of it were open (upgrade/previous/ReturnStories.h, committed as
// tests/upgrade/returns-story-*.json), are upgraded, as they are and as the upgrade of the version
// after it left them (*-upgraded-to-21.json); then U is brought back on S, every open
// return of S is credited, and U is brought back once more. Each answer, booked or refused in
// words, and each credit, equals what the same story gives on the books this version makes
// itself.
#include "upgrade/previous/ReturnStories.h"

#include "core/db/Schema.h"
#include "support/PreviousBooks.h"
#include "support/TestDatabase.h"

namespace {

using namespace returnstories;

const QString kC1 = QStringLiteral("C1");

class Answers {
public:
    Answers(Database& db, const QMap<QString, qint64>& orders) : m_db(db), m_story(db, m_user), m_s(orders.value("S")) {}

    // What C1 is told and given for U, in order.
    QStringList of()
    {
        QStringList said;
        said << QStringLiteral("U on a new return of S: ") + bringUBack();
        auto open = m_db.selectRaw(QStringLiteral("SELECT Return_No FROM return_s r WHERE Sales_Order_No = ? AND "
                                                  "Status <> 'Complete' AND EXISTS (SELECT 1 FROM returned_items x "
                                                  "WHERE x.Return_No = r.Return_No) ORDER BY Return_No"),
                                   {m_s});
        EXPECT_TRUE(open.ok());
        if (open)
            for (const auto& row : open->rows)
                said << QStringLiteral("an open return of S credited: ") + credited(row[0].toLongLong());
        said << QStringLiteral("U on another new return of S: ") + bringUBack();
        return said;
    }

private:
    Database& m_db;
    const Session m_user = userHolding(QStringLiteral("BOSS"), 0xFFF, true);
    ReturnStory m_story;
    qint64 m_s;

    QVariant value(const char* sql, const QVariantList& params)
    {
        auto r = m_db.selectRaw(QLatin1String(sql), params);
        EXPECT_TRUE(r.ok()) << sql;
        return r && !r->isEmpty() ? r->rows[0][0] : QVariant();
    }
    QString bringUBack()
    {
        const qint64 returnNo = m_story.openReturn("again", kC1, m_s);
        auto b = m_story.book(returnNo, "U");
        if (!b)
            return b.error().description;
        if (!b->ok())
            return returns::bookingMessage(b->refusal, b->otherReturnNo).text;
        return QStringLiteral("booked at ") +
               Money::fromVariant(value("SELECT Sales_Price FROM returned_items WHERE Return_No = ? AND Barcode_No = 'U'",
                                        {returnNo}))
                   .toString2();
    }
    // "net + VAT; barcode price, ...; C1's balance moved by B".
    QString credited(qint64 returnNo)
    {
        const Money before = Money::fromVariant(value("SELECT Balance FROM contacts WHERE Account_No = ?", {kC1}));
        auto c = m_story.credit(returnNo);
        if (!c)
            return c.error().description;
        if (!c->ok())
            return returns::creditMessage(*c).text;
        QStringList lines;
        auto items = m_db.selectRaw(QStringLiteral("SELECT barcode_no, sales_price FROM credit_items WHERE credit_no = ? "
                                                   "ORDER BY barcode_no"),
                                    {c->creditNo});
        EXPECT_TRUE(items.ok());
        if (items)
            for (const auto& row : items->rows)
                lines << row[0].toString().trimmed() + QLatin1Char(' ') + Money::fromVariant(row[1]).toString2();
        const Money after = Money::fromVariant(value("SELECT Balance FROM contacts WHERE Account_No = ?", {kC1}));
        return QStringLiteral("%1 + %2; %3; C1's balance moved by %4")
            .arg(c->net.toString2(), c->tax.toString2(), lines.join(QStringLiteral(", ")),
                 MaybeMoney(after) - before ? (MaybeMoney(after) - before)->toString2() : QStringLiteral("?"));
    }
};

// The books the upgrade starts from.
enum class Books {
    MadeByTheVersionBefore,     // schema 20, as that version's rules wrote them
    AsAnEarlierUpgradeLeftThem  // the same, upgraded to schema 21 by the version after it
};
using Param = std::tuple<StoryCase, Books>;

class ReturnStoryUpgraded : public ::testing::TestWithParam<Param> {};

TEST_P(ReturnStoryUpgraded, AnswersForTheUnitAsBooksThisVersionMade)
{
    const auto& [c, books] = GetParam();

    TestDatabase made;
    ReturnStory story(made.db(), userHolding(QStringLiteral("BOSS"), 0xFFF, true));
    story.tell(c);
    ASSERT_FALSE(HasFatalFailure());
    const QStringList madeHere = Answers(made.db(), story.orders).of();

    // What the story itself owes C1 for U: V and U both on r1 after the billing, or U billed once
    // and never credited.
    const QStringList owed =
        c.story == Story::TakenAfterTheBilling
            ? QStringList{QStringLiteral("U on a new return of S: This unit is already booked on return %1, which is still "
                                         "open.")
                              .arg(story.returns.value("r1")),
                          QStringLiteral("an open return of S credited: 150.00 + 30.00; U 50.00, V 100.00; C1's balance "
                                         "moved by 180.00"),
                          QStringLiteral("U on another new return of S: There are more items returned than items sold")}
            : QStringList{QStringLiteral("U on a new return of S: booked at 50.00"),
                          QStringLiteral("an open return of S credited: 50.00 + 10.00; U 50.00; C1's balance moved by "
                                         "60.00"),
                          QStringLiteral("U on another new return of S: There are more items returned than items sold")};
    EXPECT_EQ(madeHere, owed);

    TestDatabase upgraded(false);
    auto loaded = loadPreviousBooks(upgraded.db(), booksName(c) + (books == Books::AsAnEarlierUpgradeLeftThem
                                                                      ? QStringLiteral("-upgraded-to-21")
                                                                      : QString()));
    ASSERT_TRUE(loaded.ok()) << loaded.error().description.toStdString();
    ASSERT_EQ(loaded->returns.value("r1"), story.returns.value("r1"));
    ASSERT_TRUE(schema::migrate(upgraded.db()).ok());
    EXPECT_EQ(Answers(upgraded.db(), loaded->orders).of(), madeHere);
}

INSTANTIATE_TEST_SUITE_P(Returns, ReturnStoryUpgraded,
                         ::testing::Combine(::testing::ValuesIn(kStories),
                                            ::testing::Values(Books::MadeByTheVersionBefore, Books::AsAnEarlierUpgradeLeftThem)),
                         [](const ::testing::TestParamInfo<Param>& i) {
                             return std::string(std::get<0>(i.param).name) +
                                    (std::get<1>(i.param) == Books::MadeByTheVersionBefore ? "_MadeByTheVersionBefore"
                                                                                           : "_AsAnEarlierUpgradeLeftThem");
                         });

}  // namespace
