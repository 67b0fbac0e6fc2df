// Two workstations on one purchase order: one deletes, completes, saves the header, adds, changes
// or deletes a line or marks a line not received while the other does another of these or saves
// the header too. Each connection is a workstation.
#include "purchasing/rules/PoLines.h"
#include "purchasing/rules/PurchaseOrder.h"
#include "support/SecondWorkstation.h"
#include "support/Rows.h"
#include "support/TestDatabase.h"
#include "support/UserHolding.h"
#include "support/ServerWait.h"

#include <QThread>
#include <atomic>
#include <barrier>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace {

// The purchase orders' user, who reached them through the order list.
const Session kBuyer = userHolding(QStringLiteral("ANNA"), Right::Purchases);

using namespace purchasing;

const QDateTime kNow(QDate(2026, 12, 12), QTime(10, 30));

// One step a workstation takes on order `po`, whose one line `line` is received; what the user
// is told, empty when the step went through.
using Step = std::function<QString(Database&, qint64 po, qint64 line)>;

QString toldOf(const DbError& e) { return e.description.isEmpty() ? QStringLiteral("failure") : e.description; }

const Step addALine = [](Database& db, qint64 po, qint64) -> QString {
    const LineForm form{QStringLiteral("LAPTOP"), {}, {}, QStringLiteral("DELL"), {}, {}, QStringLiteral("2"),
                        QStringLiteral("5.00")};
    auto id = addLine(db, kBuyer, Right::Purchases, po, form, std::get<LineValues>(checkLine(form, QLocale::c())));
    return id ? QString() : toldOf(id.error());
};
const Step deleteTheOrder = [](Database& db, qint64 po, qint64) -> QString {
    auto d = deleteOrder(db, kBuyer, Right::Purchases, po);
    if (!d)
        return toldOf(d.error());
    return *d ? QString() : QStringLiteral("no order to delete");
};
const Step completeTheOrder = [](Database& db, qint64 po, qint64) -> QString {
    auto c = completeOrder(db, kBuyer, Right::Purchases, po);
    if (!c)
        return toldOf(c.error());
    switch (*c) {
    case CompleteOutcome::Completed: return {};
    case CompleteOutcome::NotReceived: return QStringLiteral("not received");
    case CompleteOutcome::NoLines: return QStringLiteral("no lines");
    case CompleteOutcome::Missing: return QStringLiteral("missing");
    case CompleteOutcome::AlreadyComplete: return QStringLiteral("already complete");
    }
    return {};
};
const Step deleteTheLine = [](Database& db, qint64, qint64 line) -> QString {
    auto d = deleteLine(db, kBuyer, Right::Purchases, line);
    if (!d)
        return toldOf(d.error());
    return *d ? QString() : QStringLiteral("no line to delete");
};
const Step changeTheLine = [](Database& db, qint64, qint64 line) -> QString {
    const LineForm form{QStringLiteral("LAPTOP"), {}, {}, {}, {}, {}, QStringLiteral("3"), QStringLiteral("10.00")};
    auto u = updateLine(db, kBuyer, Right::Purchases, line, form, std::get<LineValues>(checkLine(form, QLocale::c())));
    if (!u)
        return toldOf(u.error());
    return *u ? QString() : QStringLiteral("no line to change");
};
const Step untickTheLine = [](Database& db, qint64 po, qint64 line) -> QString {
    const Status s = setReceived(db, kBuyer, Right::Purchases, po, line, false);
    return s ? QString() : toldOf(s.error());
};

// The header as a workstation's editor saves it, with a carriage and a note of its own.
OrderForm savedHeader(const char* carriage, const char* notes)
{
    OrderForm f;
    f.poDate = kNow;
    f.deliveryDate = kNow.date().addDays(7);
    f.supplierNo = QStringLiteral("SUP1");
    f.paymentType = QStringLiteral("Account");
    f.currency = QStringLiteral("GBP");
    f.taxCode = f.carrTaxCode = QStringLiteral("T1");
    f.salesRatePercent = f.carriageRatePercent = 17.5;
    f.carriageNetText = QString::fromLatin1(carriage);
    f.notes = QString::fromLatin1(notes);
    return f;
}
QString saveTheOrder(Database& db, qint64 po, const OrderForm& form, OrderStamp* stamp = nullptr)
{
    auto s = saveOrder(db, kBuyer, Right::Purchases, po, form, QLocale::c(), stamp);
    if (!s)
        return toldOf(s.error());
    return s->refusal ? s->refusal->message : QString();
}

const Step saveTheHeader = [](Database& db, qint64 po, qint64) -> QString {
    return saveTheOrder(db, po, savedHeader("50.00", "Deliver to the side door"));
};
// Complete in the editor: its own save, "Purchase Order Saved" on screen for a moment, then the
// completion.
const Step completeInTheEditor = [](Database& db, qint64 po, qint64 line) -> QString {
    if (QString told = saveTheOrder(db, po, savedHeader("10.00", "")); !told.isEmpty())
        return told;
    QThread::msleep(3);
    return completeTheOrder(db, po, line);
};

// The header as both workstations' editors showed it when the round's order was staged.
OrderStamp openedInBothEditors;

// Save in an editor that showed the order as staged, with a carriage and a note of its own.
Step saveInAnEditor(const char* carriage, const char* notes)
{
    return [=](Database& db, qint64 po, qint64) -> QString {
        OrderStamp stamp = openedInBothEditors;
        return saveTheOrder(db, po, savedHeader(carriage, notes), &stamp);
    };
}

// The order as the round left it.
struct OrderState {
    QString status;  // "" when the order is gone
    qint64 lines = 0, unreceived = 0;
};

OrderState stateOf(Database& db, qint64 po)
{
    OrderState s;
    if (auto h = loadOrder(db, po); h && *h)
        s.status = (*h)->status;
    if (auto lines = loadLines(db, po)) {
        s.lines = lines->size();
        for (const LineRow& l : *lines)
            s.unreceived += l.received ? 0 : 1;
    }
    return s;
}

// The same with what the header holds.
struct RoundEnd : OrderState {
    QString carriage, gross, notes;
};

RoundEnd roundEnd(Database& db, qint64 po)
{
    RoundEnd s;
    static_cast<OrderState&>(s) = stateOf(db, po);
    if (auto h = loadOrder(db, po); h && *h) {
        s.carriage = (*h)->carriageNet.toString2();
        s.gross = (*h)->gross.toString2();
        s.notes = (*h)->notes;
    }
    return s;
}

class PurchaseOrderRace : public ::testing::Test {
protected:
    TestDatabase t;
    Rows rows{t.db()};

    void SetUp() override { rows.setting("Tax_Code", "T1", "17.5"); }

    // A pending order with one received line: the order and the line.
    std::pair<qint64, qint64> stage()
    {
        const qint64 po = *createOrder(t.db(), kBuyer, Right::Purchases, kNow);
        const qint64 line = rows.insert("purchase_order_items", {{"PO_No", po}, {"Category", "LAPTOP"}, {"Quantity", 1},
                                                                 {"Unit_Price", "10.00"}, {"Received", "TRUE"}});
        openedInBothEditors = (*loadOrder(t.db(), po))->stamp;
        return {po, line};
    }
};

// ---------------------------------------------------------------- at fixed points

// The first workstation's step is done but not yet committed when the second starts its own;
// the second waits for it (SQLite's busy wait, PostgreSQL's row lock) and must then act on what
// the first committed.
struct Interleaving {
    const char* name;
    Step first, second;
    const char* secondTold;
    OrderState after;
};

void PrintTo(const Interleaving& c, std::ostream* os) { *os << c.name; }

class Interleaved : public PurchaseOrderRace, public ::testing::WithParamInterface<Interleaving> {};

TEST_P(Interleaved, TheSecondActsOnWhatTheFirstCommitted)
{
    const Interleaving& c = GetParam();
    const auto [po, line] = stage();

    Transaction first(t.db());
    ASSERT_TRUE(first.ok());
    ASSERT_EQ(c.first(t.db(), po, line), QString());

    QString secondTold = QStringLiteral("not run");
    ASSERT_TRUE(whileHolding(t.target(), first, [&](Database& db) { secondTold = c.second(db, po, line); }));

    EXPECT_EQ(secondTold, QString::fromUtf8(c.secondTold));
    const OrderState s = stateOf(t.db(), po);
    EXPECT_EQ(s.status, c.after.status);
    EXPECT_EQ(s.lines, c.after.lines);
    EXPECT_EQ(s.unreceived, c.after.unreceived);
}

INSTANTIATE_TEST_SUITE_P(
    TwoWorkstations, Interleaved,
    ::testing::Values(
        Interleaving{"DeleteThenAddLine", deleteTheOrder, addALine, "This Purchase Order does not exist!", {"", 0, 0}},
        Interleaving{"AddLineThenDelete", addALine, deleteTheOrder, "", {"", 0, 0}},
        Interleaving{"CompleteThenAddLine", completeTheOrder, addALine,
                     "This Purchase Order is complete: no more items can be added to it.", {"Complete", 1, 0}},
        Interleaving{"AddLineThenComplete", addALine, completeTheOrder, "not received", {"Pending", 2, 1}},
        Interleaving{"UntickThenComplete", untickTheLine, completeTheOrder, "not received", {"Pending", 1, 1}},
        // Lawful: a completed order's lines can still be marked either way.
        Interleaving{"CompleteThenUntick", completeTheOrder, untickTheLine, "", {"Complete", 1, 1}},
        // The completion waits for the line's delete and finds the order without lines.
        Interleaving{"DeleteLineThenComplete", deleteTheLine, completeTheOrder, "no lines", {"Pending", 0, 0}},
        Interleaving{"CompleteThenDeleteLine", completeTheOrder, deleteTheLine,
                     "This Purchase Order is complete: its items can no longer be deleted.", {"Complete", 1, 0}},
        // Lawful: a completed order's lines can still be corrected.
        Interleaving{"CompleteThenChangeLine", completeTheOrder, changeTheLine, "", {"Complete", 1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- round after round

// Both workstations are set off together (or one a moment after the other), round after round.
// ORVANTA_RACE_ROUNDS sets the rounds (scripts/races.sh runs many).
int rounds()
{
    const int asked = qEnvironmentVariableIntValue("ORVANTA_RACE_ROUNDS");
    return asked > 0 ? asked : 12;
}

void lag(int round, int side)
{
    static constexpr int kMillis[] = {0, 0, 1, 3};
    if (side == (round / 4) % 2 && kMillis[round % 4] > 0)
        QThread::msleep(kMillis[round % 4]);
}

struct Race {
    const char* name;
    Step side[2];
    // The faults of one round: what each side was told and the order as it was left.
    std::function<QStringList(const QString (&told)[2], const RoundEnd&)> check;
};

void PrintTo(const Race& r, std::ostream* os) { *os << r.name; }

QStringList expect(bool holds, const QString& fault) { return holds ? QStringList() : QStringList{fault}; }

class Rounds : public PurchaseOrderRace, public ::testing::WithParamInterface<Race> {};

TEST_P(Rounds, EveryRoundEndsAsOneOrderOfTheTwoStepsWould)
{
    const Race& race = GetParam();
    const int total = rounds();
    std::barrier meet(3);
    qint64 po = 0, line = 0;
    QString told[2];
    auto workstation = [&](int side) {
        DbError err;
        std::unique_ptr<Database> db = openWaitingForTheServer(t.target(), &err);
        for (int round = 0; round < total; ++round) {
            meet.arrive_and_wait();
            lag(round, side);
            told[side] = db ? race.side[side](*db, po, line) : err.description;
            meet.arrive_and_wait();
        }
    };
    std::thread first(workstation, 0), second(workstation, 1);
    for (int round = 0; round < total; ++round) {
        std::tie(po, line) = stage();
        meet.arrive_and_wait();
        meet.arrive_and_wait();
        const RoundEnd s = roundEnd(t.db(), po);
        const QStringList faults = race.check(told, s);
        EXPECT_TRUE(faults.isEmpty()) << "round " << round << ": " << faults.join(QStringLiteral("; ")).toStdString()
                                      << " (told: '" << told[0].toStdString() << "', '" << told[1].toStdString()
                                      << "'; status '" << s.status.toStdString() << "', " << s.lines << " lines, "
                                      << s.unreceived << " not received, carriage " << s.carriage.toStdString()
                                      << ", gross " << s.gross.toStdString() << ")";
    }
    first.join();
    second.join();
}

const Race kDeleteWhileAdding{
    "DeleteTheOrderWhileALineIsAdded",
    {deleteTheOrder, addALine},
    [](const QString (&told)[2], const OrderState& s) {
        return expect(told[0].isEmpty(), QStringLiteral("the delete was refused"))
               + expect(told[1].isEmpty() || told[1] == kOrderGone, QStringLiteral("the line was refused wrongly"))
               + expect(s.status.isEmpty() && s.lines == 0, QStringLiteral("something of the order outlived it"));
    }};

const Race kCompleteWhileAdding{
    "CompleteTheOrderWhileALineIsAdded",
    {completeTheOrder, addALine},
    [](const QString (&told)[2], const OrderState& s) {
        const bool completed = told[0].isEmpty(), added = told[1].isEmpty();
        return expect(completed != added, QStringLiteral("not exactly one went through"))
               + expect(completed || told[0] == QLatin1String("not received"), QStringLiteral("completion told wrongly"))
               + expect(added || told[1] == kOrderClosedToLines, QStringLiteral("the line was refused wrongly"))
               + expect(s.status == (completed ? kComplete : kPending), QStringLiteral("the status is not as told"))
               + expect(s.unreceived == (added ? 1 : 0), QStringLiteral("a line not received on a completed order"));
    }};

const Race kCompleteWhileUnticking{
    "CompleteTheOrderWhileItsLineIsMarkedNotReceived",
    {completeTheOrder, untickTheLine},
    [](const QString (&told)[2], const OrderState& s) {
        const bool completed = told[0].isEmpty();
        return expect(completed || told[0] == QLatin1String("not received"), QStringLiteral("completion told wrongly"))
               + expect(told[1].isEmpty(), QStringLiteral("the line was not marked"))
               + expect(s.status == (completed ? kComplete : kPending), QStringLiteral("the status is not as told"))
               + expect(s.unreceived == 1, QStringLiteral("the mark was lost"));
    }};

const Race kCompleteWhileDeletingTheLine{
    "CompleteTheOrderWhileItsLineIsDeleted",
    {completeTheOrder, deleteTheLine},
    [](const QString (&told)[2], const OrderState& s) {
        const bool completed = told[0].isEmpty(), deleted = told[1].isEmpty();
        return expect(completed != deleted, QStringLiteral("not exactly one went through"))
               + expect(completed || told[0] == QLatin1String("no lines"), QStringLiteral("completion told wrongly"))
               + expect(deleted || told[1] == kOrderClosedToDeletes, QStringLiteral("the delete was refused wrongly"))
               + expect(s.status == (completed ? kComplete : kPending), QStringLiteral("the status is not as told"))
               + expect(s.lines == (deleted ? 0 : 1), QStringLiteral("the line is not as told"));
    }};

// Whichever save comes last, the completed order holds that save's header whole, and totals that
// add up to it over the order's one line (10.00 at 17.5 %).
const Race kCompleteWhileSaving{
    "CompleteTheOrderWhileItsHeaderIsSavedElsewhere",
    {completeInTheEditor, saveTheHeader},
    [](const QString (&told)[2], const RoundEnd& s) {
        const bool theirs = s.notes == QLatin1String("Deliver to the side door");
        return expect(told[0].isEmpty() && told[1].isEmpty(), QStringLiteral("a step was refused"))
               + expect(s.status == kComplete, QStringLiteral("the order was not completed"))
               + expect(s.carriage == (theirs ? "50.00" : "10.00"),
                        QStringLiteral("the carriage of one save beside the note of the other"))
               + expect(s.gross == (theirs ? "70.50" : "23.50"), QStringLiteral("the totals do not add up to the header"));
    }};

// Two editors that showed the order as staged save it at the same moment: one saves, the other
// is told the order was saved elsewhere, and the header is the first one's whole, with totals
// that add up to it.
const Race kSaveWhileSaving{
    "SaveTheHeaderInTwoEditors",
    {saveInAnEditor("10.00", ""), saveInAnEditor("50.00", "Deliver to the side door")},
    [](const QString (&told)[2], const RoundEnd& s) {
        const bool first = told[0].isEmpty(), second = told[1].isEmpty();
        return expect(first != second, QStringLiteral("not exactly one save went through"))
               + expect((first || told[0] == kChangedElsewhereMessage) && (second || told[1] == kChangedElsewhereMessage),
                        QStringLiteral("a save was refused wrongly"))
               + expect(s.carriage == (second ? "50.00" : "10.00")
                            && s.notes == (second ? "Deliver to the side door" : ""),
                        QStringLiteral("the header is not the saved one's"))
               + expect(s.gross == (second ? "70.50" : "23.50"), QStringLiteral("the totals do not add up to the header"));
    }};

INSTANTIATE_TEST_SUITE_P(Races, Rounds,
                         ::testing::Values(kDeleteWhileAdding, kCompleteWhileAdding, kCompleteWhileUnticking,
                                           kCompleteWhileDeletingTheLine, kCompleteWhileSaving, kSaveWhileSaving),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
