// The unit card's actions pressed while another workstation moves the card's unit (a despatch
// releasing it, a credit note taking it back): the move has the unit's row and then takes its
// line's lock. The card waits for the unit and is then told it has gone; the two never hold
// what the other waits for, so neither is stopped by the server.
#include "StockUiTest.h"
#include "stock/rules/StockMovements.h"
#include "support/SecondWorkstation.h"
#include "support/ServerWait.h"

#include <atomic>
#include <semaphore>
#include <thread>

namespace {

// Another workstation's move of one row: it takes the row, lets the card (on the session `card`)
// go on into its action, and once that waits for the row moves the row (which takes the line's
// lock) and commits.
class OtherWorkstation {
public:
    OtherWorkstation(const ConnectionTarget& target, qint64 rowId, bool released, qint64 card)
        : m_target(target), m_rowId(rowId), m_released(released), m_card(card)
    {
    }
    ~OtherWorkstation() { finish(); }

    // Returns once the other workstation holds the row.
    void start()
    {
        m_thread = std::thread([this] { run(); });
        m_holding.acquire();
    }
    // The card's action has ended; returns once the other workstation has too.
    void finish()
    {
        m_cardDone = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    bool started() const { return m_thread.joinable() || !m_failure.isEmpty() || m_moved; }
    bool moved() const { return m_moved; }
    QString failure() const { return m_failure; }

private:
    void run()
    {
        DbError err;
        auto db = openWaitingForTheServer(m_target, &err);
        if (!db) {
            m_failure = err.description;
            m_holding.release();
            return;
        }
        Transaction tx(*db);
        const QString table = m_released ? QStringLiteral("released_items") : QStringLiteral("stock_items");
        QString take = QStringLiteral("SELECT id FROM %1 WHERE id = ?").arg(table);
        if (db->dialect().isPostgres())
            take += QStringLiteral(" FOR UPDATE");
        auto held = db->selectRaw(take, {m_rowId});
        m_holding.release();
        if (!tx.ok() || !held || held->isEmpty()) {
            m_failure = QStringLiteral("the row was not taken");
            return;
        }
        untilTheOtherWaits(m_target, m_card, m_cardDone);
        const movements::Outcome o =
            m_released ? movements::returnItem(*db, m_rowId) : movements::releaseStockItem(*db, m_rowId, false);
        if (!o.ok()) {
            m_failure = o.error.description;
            return;
        }
        if (auto c = tx.commit(); !c) {
            m_failure = c.error().description;
            return;
        }
        m_moved = true;
    }

    ConnectionTarget m_target;
    qint64 m_rowId;
    bool m_released;
    qint64 m_card;
    std::atomic<bool> m_cardDone{false};
    std::thread m_thread;
    std::binary_semaphore m_holding{0};
    QString m_failure;
    bool m_moved = false;
};

struct Meeting {
    const char* name;
    const char* button;
    bool released;        // the card shows a released row (Restock)
    const char* during;   // the question during which the other workstation takes the row ("": before the press)
    const char* told;     // what the card says after it ("": nothing)
};

class CardMeetsAMove : public StockUiTest, public ::testing::WithParamInterface<Meeting> {};

TEST_P(CardMeetsAMove, TheCardWaitsForTheMoveAndFindsTheUnitGone)
{
    const Meeting& m = GetParam();
    useCategories({"LAPTOP"});
    cache.gradeList = QStringList{"A"};
    cache.conditionList = QStringList{"GOOD"};
    const qint64 line = rows.stockLine({{"Quantity_available", 1}});
    const qint64 row = m.released ? rows.releasedUnit(line, {{"Barcode_No", "M-1"}, {"Status", "Released"}})
                                  : rows.unit(line, {{"Barcode_No", "M-1"}, {"Sales_Price", "0"}, {"Condition", "GOOD"}});
    asAdmin();
    // Picking stock for an open order shows Add to Order in place of Release.
    if (QByteArray(m.button) == "cbtAddOrder") {
        ctx.pick.singleItemMode = true;
        ctx.pick.currentSONum = rows.insert("sales_order", {{"Status", "Pending"}});
        nav.salesOrders = true;
    }
    auto u = stock::loadUnit(t.db(), "M-1", m.released);
    ASSERT_TRUE(u.ok() && u->has_value());
    ASSERT_TRUE(showUnitOnCard(ctx, **u, false, Right::Stock).ok());
    UnitCard* card = unitCard();
    ASSERT_NE(card, nullptr);

    OtherWorkstation other(t.target(), row, m.released, backendOf(t.db()));
    int before = 0;
    ui.whileAsked = [&](const ScriptedUi::Asked& a) {
        if (a.text == QLatin1String(m.during) && !other.started()) {
            other.start();
            before = ui.messages().size();
        }
    };
    if (QByteArray(m.button) == "cbtUpdate")
        click(card, "cbtUpdate");  // Unlock
    ui.answer(ui::Answer::Yes).answerInput(QStringLiteral("Scrapped"));
    if (!*m.during) {
        other.start();
        before = ui.messages().size();
    }
    click(card, m.button);
    other.finish();

    EXPECT_EQ(other.failure(), QString());
    EXPECT_TRUE(other.moved());
    EXPECT_EQ(ui.messages().mid(before), *m.told ? QStringList{QString::fromUtf8(m.told)} : QStringList());
    const qint64 expected[2] = {m.released ? 1 : 0, m.released ? 0 : 1};  // in stock, released
    EXPECT_EQ(t->selectRaw("SELECT COUNT(*) FROM stock_items WHERE Barcode_No = 'M-1'")->rows[0][0].toLongLong(), expected[0]);
    EXPECT_EQ(t->selectRaw("SELECT COUNT(*) FROM released_items WHERE Barcode_No = 'M-1'")->rows[0][0].toLongLong(),
              expected[1]);
}

const char* const kNotInStock = "This machine is not in the Stock Database and is already Released/Sold";

INSTANTIATE_TEST_SUITE_P(
    Actions, CardMeetsAMove,
    ::testing::Values(
        Meeting{"Update", "cbtUpdate", false, "", kNotInStock},
        Meeting{"Release", "cbtRelease", false,
                "This Unit will be marked as released and no longer held in stock\r\nDo you wish to continue?", kNotInStock},
        // A unit gone from stock is not added, and the card says nothing of it.
        Meeting{"AddToOrder", "cbtAddOrder", false, "Leave Sales Price as zero?", ""},
        Meeting{"Restock", "cbtRelease", true, "This Unit will be returned into the Stock Database.",
                "This machine is not in the Released Database"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
