// Customer C1 sends the unit RS2 back on return R, and the returned-unit window's Despatch to
// Customer with a despatch note leaves it sold, waiting on R's despatch to go back to them. The
// unit card's Restock of it, on this workstation or another, is refused in words naming the
// despatch and the return, and writes nothing: the despatch then takes it to C1, and it never was
// in stock to be sold. A Restock another workstation presses while the Despatch to Customer is
// being written waits for it, and is refused the same way.
#include "returns/ReturnRows.h"
#include "returns/ReturnWindowsFixture.h"
#include "returns/rules/ReturnBooking.h"
#include "returns/rules/ReturnedUnit.h"
#include "returns/windows/ReturnWindows.h"
#include "returns/windows/ReturnedUnitWindow.h"
#include "fulfilment/rules/DespatchCompletion.h"
#include "stock/rules/UnitActions.h"
#include "stock/windows/StockWindows.h"
#include "stock/windows/UnitCard.h"
#include "support/SecondWorkstation.h"
#include "support/WorkstationWindows.h"

#include <memory>
#include <optional>

namespace {

const QString kUnit = QStringLiteral("RS2");

class WaitingOnItsDespatch : public ReturnWindowsFixture {
protected:
    ReturnRows r{rows};
    ReturnRows::Sale sale;
    qint64 soldRow = 0;
    qint64 line = 0;
    qint64 ret = 0;

    // RS2 sold to C1 at 100.00 and booked onto their return R.
    void SetUp() override
    {
        ReturnWindowsFixture::SetUp();
        registerStockWindows(ctx);
        ctx.session.heldRights |= int(Right::Stock);
        rows.contact("C1");
        sale = r.sale("C1");
        soldRow = r.sold(sale, kUnit, {{"Location", "SHELF 2"}, {"Fault_Report", "NO POWER"}});
        r.billed(sale, kUnit, "100.00");
        line = rows.valueOf("released_items", "id", soldRow, "Batch_Code").toLongLong();
        ret = r.pendingReturn({{"Customer_No", "C1"}});
        auto booked = returns::bookUnit(t.db(), ctx.session, {ret, kUnit, std::nullopt, QString()});
        ASSERT_TRUE(booked.ok() && booked->ok()) << (booked ? int(booked->refusal) : -1);
    }

    // The returned-unit window's Despatch to Customer with a despatch note, RS2 waiting at BAY 4;
    // the return's despatch.
    qint64 sendBackWithANote()
    {
        ctx.navigator->openReturnedUnit(ret, kUnit);
        auto* w = windows.find<ReturnedUnitWindow>(kReturnedUnitName);
        EXPECT_NE(w, nullptr);
        if (!w)
            return 0;
        ui.clear();
        ui.answer(ui::Answer::Yes).answerInput(QStringLiteral("BAY 4"));
        press(w, "cbtReturnCustomer");
        EXPECT_FALSE(windows.isLoaded(kReturnedUnitName)) << ui.messages().join('\n').toStdString();
        return despatchOfTheReturn();
    }
    qint64 despatchOfTheReturn()
    {
        auto d = t->selectRaw("SELECT Despatch_No FROM despatch WHERE Return_No = ?", {ret});
        return d && !d->isEmpty() ? d->rows[0][0].toLongLong() : 0;
    }

    // Every row of RS2: among the released units (order, status, location, return, report) and
    // in stock; and what its return recorded.
    QString whereItIs()
    {
        QStringList out;
        auto rel = t->selectRaw("SELECT Sales_Order_No, Status, Location, Return_No, Fault_Report FROM released_items "
                                "WHERE Barcode_No = ? ORDER BY id",
                                {kUnit});
        for (const auto& row : rel->rows)
            out << QStringLiteral("sold on %1, %2, %3, return %4, %5")
                       .arg(row[0].toLongLong() == sale.order ? QStringLiteral("{sale}") : row[0].toString(),
                            row[1].toString(), row[2].toString(),
                            row[3].toLongLong() == ret ? QStringLiteral("{return}") : row[3].toString(),
                            row[4].toString());
        auto s = t->selectRaw("SELECT Status, Location FROM stock_items WHERE Barcode_No = ? ORDER BY id", {kUnit});
        for (const auto& row : s->rows)
            out << QStringLiteral("in stock %1, %2").arg(row[0].toString(), row[1].toString());
        auto recorded = t->selectRaw("SELECT Status FROM returned_items WHERE Return_No = ?", {ret});
        out << QStringLiteral("recorded %1").arg(recorded->rows.value(0).value(0).toString());
        return out.join(QStringLiteral(" | "));
    }
    QString counters()
    {
        auto c = t->selectRaw("SELECT Quantity_available, Allocated, Faulty FROM stock_batch WHERE Batch_Code = ?", {line});
        return QStringLiteral("%1/%2/%3")
            .arg(c->rows[0][0].toLongLong())
            .arg(c->rows[0][1].toLongLong())
            .arg(c->rows[0][2].toLongLong());
    }
    QString refusal(qint64 despatchNo) const
    {
        return QStringLiteral("Item RS2 waits on Despatch No %1 to go back to its customer on Return No %2, so it "
                              "cannot come back into stock.")
            .arg(despatchNo)
            .arg(ret);
    }
    // The return's despatch completed: RS2 goes to C1.
    void despatchGoes(qint64 despatchNo)
    {
        despatch::CompletionRequest done;
        done.despatchNo = despatchNo;
        auto completed = despatch::completeDespatch(t.db(), ctx.session, done);
        ASSERT_TRUE(completed.ok()) << completed.error().description.toStdString();
    }
};

const char* const kWaiting =
    "sold on {sale}, Sold, BAY 4, return {return}, NO POWER - ITEM RETURNED TO CUSTOMER | recorded Returned to Customer";

// The card's Restock pressed on this workstation, or on another one with windows and a connection
// of its own.
struct CardOf {
    const char* name;
    bool anotherWorkstation;
};

void PrintTo(const CardOf& c, std::ostream* os) { *os << c.name; }

class RestockWhileItWaits : public WaitingOnItsDespatch, public ::testing::WithParamInterface<CardOf> {};

TEST_P(RestockWhileItWaits, IsRefusedAndTheDespatchTakesTheUnitToTheCustomer)
{
    const qint64 despatchNo = sendBackWithANote();
    ASSERT_GT(despatchNo, 0);
    ASSERT_EQ(whereItIs(), kWaiting);
    ASSERT_EQ(counters(), "0/0/0");

    std::unique_ptr<WorkstationWindows> other;
    AppContext* at = &ctx;
    if (GetParam().anotherWorkstation) {
        other = std::make_unique<WorkstationWindows>(t, QStringLiteral("OTHER"), [](AppContext& o, LookupCache&) {
            o.session.adminUser = true;
            o.session.heldRights = int(Right::Stock);
            registerStockWindows(o);
        });
        at = &other->ctx();
    }
    ASSERT_TRUE(at->navigator->openUnitCard(kUnit, true, Right::Stock).ok());
    auto* card = at->windows->find<UnitCard>(kUnitCardName);
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(child<QPushButton>(card, "cbtRelease")->text(), "Restock");
    ui.clear();
    ui.answer(ui::Answer::Yes);
    press(card, "cbtRelease");

    ASSERT_NE(ui.lastMessage(), nullptr);
    EXPECT_EQ(ui.lastMessage()->text, refusal(despatchNo)) << ui.messages().join('\n').toStdString();
    EXPECT_EQ(ui.lastMessage()->title, "Invalid Request");
    EXPECT_TRUE(at->windows->isLoaded(kUnitCardName));
    EXPECT_EQ(whereItIs(), kWaiting);
    EXPECT_EQ(counters(), "0/0/0");

    // C1 has it: it left with the despatch as it was sold, and none of it is in stock.
    despatchGoes(despatchNo);
    EXPECT_EQ(whereItIs(), kWaiting);
    EXPECT_EQ(rows.valueOf("despatch", "Despatch_No", despatchNo, "Status").toString(), "Complete");
    EXPECT_EQ(counters(), "0/0/0");
}

INSTANTIATE_TEST_SUITE_P(Returns, RestockWhileItWaits,
                         ::testing::Values(CardOf{"OnThisWorkstation", false}, CardOf{"OnAnotherWorkstation", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Another workstation presses the card's Restock while this one writes RS2's Despatch to Customer:
// the Restock waits for the unit's row, then finds it on its way back to C1 and is refused, with
// nothing written; the unit stays sold, waiting on the despatch.
TEST_F(WaitingOnItsDespatch, ARestockWhileTheUnitIsBeingSentBackWaitsAndIsRefused)
{
    Transaction mine(t.db());
    ASSERT_TRUE(mine.ok());
    returns::OutcomeRequest req;
    req.returnNo = ret;
    req.barcode = kUnit;
    req.outcome = returns::Outcome::ToCustomer;
    req.despatchNote = true;
    req.location = QStringLiteral("BAY 4");
    auto sent = returns::recordOutcome(t.db(), ctx.session, req);
    ASSERT_TRUE(sent.ok()) << sent.error().description.toStdString();

    std::optional<Result<stock::UnitChangeResult>> theirs;
    ASSERT_TRUE(whileHolding(t.target(), mine, [&](Database& db) {
        Session admin;
        admin.currentUser = QStringLiteral("OTHER");
        admin.adminUser = true;
        theirs = stock::restockUnit(db, admin, soldRow, stock::recountLine);
    }));
    ASSERT_TRUE(theirs.has_value());
    ASSERT_FALSE(theirs->ok()) << "restocked: " << int((*theirs)->outcome);
    EXPECT_EQ(theirs->error().kind, DbError::Kind::Refused);
    EXPECT_EQ(theirs->error().description, refusal(sent->despatchNo));
    EXPECT_EQ(whereItIs(), kWaiting);
    EXPECT_EQ(counters(), "0/0/0");
}

}  // namespace
