// Two workstations at once, round after round: each race stages fresh records, lets both
// workstations (one connection each, on threads that meet at a barrier) call the same rule at
// the same moment, then checks the round: how many went through, what the other was told, and
// that nothing was lost or doubled. ORVANTA_RACE_ROUNDS sets the rounds (scripts/races.sh runs
// many); CI runs a few.
#include "Integrity.h"
#include "contacts/rules/Contacts.h"
#include "fulfilment/DespatchFixture.h"
#include "fulfilment/InvoiceRows.h"
#include "fulfilment/rules/DespatchClaim.h"
#include "fulfilment/rules/DespatchCompletion.h"
#include "fulfilment/rules/InvoiceActions.h"
#include "goodsin/rules/BookIn.h"
#include "returns/ReturnRows.h"
#include "returns/rules/ReturnCredit.h"
#include "sales/rules/SalesOrders.h"
#include "settings/rules/Financial.h"
#include "stock/rules/AddUnits.h"
#include "stock/rules/StockCounters.h"
#include "stock/rules/StockLine.h"
#include "support/Rows.h"
#include "support/ServerWait.h"
#include "support/TestDatabase.h"

#include <QThread>
#include <barrier>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace {

// An unset variable, or one that is no number, reads as 0, so 0 and negative values fall back to 3
// rounds.
int rounds()
{
    const int asked = qEnvironmentVariableIntValue("ORVANTA_RACE_ROUNDS");
    return asked > 0 ? asked : 3;
}

// One fixed moment serves as the clock of the rules and as the date of staged orders and invoices,
// so a run doesn't depend on the day it is made.
const QDateTime kNow(QDate(2026, 3, 2), QTime(14, 5, 9));
// The index is the side, 0 or 1, used throughout: side 0 is ANNA, side 1 is BOB. The checks look
// for these names in the despatcher column and in the claim message.
const QString kWorkstation[2] = {QStringLiteral("ANNA"), QStringLiteral("BOB")};

// Builds the session a rule is called with. Both sides hold the same rights; a race whose rule is
// called as an administrator passes admin as true.
Session user(const QString& name, bool admin = false)
{
    Session s;
    s.currentUser = name;
    s.userInitials = name.left(2);
    s.adminUser = admin;
    // Everyone here sells and despatches.
    s.heldRights = int(Right::Sales) | int(Right::Despatch);
    // Kept equal to the held rights, so the two fields of the session never disagree here.
    s.toolbarValue = s.heldRights;
    return s;
}

// The records one round of a race works on.
struct Stage {
    // Also goes into most keys, such as CLAIM0 and CLAIM1, because all rounds of a race share one
    // database and each needs records of its own.
    int round = 0;
    qint64 mine[2] = {0, 0};  // a record of each workstation's own (its order, ...)
    qint64 record = 0;        // the record both go for
    // Left at 0 by the races that stage no stock line; the round then skips the recount of the
    // line's counters.
    qint64 line = 0;          // the stock line the round's units belong to
    QString key;              // the barcode, account, model or name both go for
    RowSet loaded;            // what both workstations read before they acted
};

// What one workstation was told: nothing when its work went through, else the message it sees.
struct Told {
    // False until a side reports success, so a workstation that never acted counts as not gone
    // through.
    bool through = false;
    bool made = false;  // it made the record both were after (the first unit of a model)
    QString message;
};
// The flag matters only where both sides go through and the check must know which of them made the
// shared record.
Told through(bool made = false) { return {true, made, {}}; }
Told refused(const QString& message) { return {false, false, message}; }
template <class T>
Told failed(const Result<T>& r)
{
    // The prefix sets a failed call apart from a refusal by the rule, so the comparison with the
    // expected message shows it as a fault and prints its cause.
    return refused(QStringLiteral("failure: ") + r.error().description);
}

// A round as the checks see it.
struct Round {
    // This and the next two members are references to the test's own variables, so a Round is good
    // only until the next round is staged.
    Database& db;
    const Stage& stage;
    const Told (&told)[2];
    int winner;  // the side that went through (the first one when both did)

    // Gives the first column of the first row. When the query fails or finds nothing, it gives a
    // text in angle brackets instead, so that a text comparison reports the cause rather than an
    // empty value.
    QVariant value(const QString& sql, const QVariantList& params = {}) const
    {
        auto r = db.selectRaw(sql, params);
        if (!r || r->isEmpty())
            return QStringLiteral("<%1>").arg(r ? QStringLiteral("no row") : r.error().description);
        return r->rows[0][0];
    }
    qint64 number(const QString& sql, const QVariantList& params = {}) const { return value(sql, params).toLongLong(); }
    QString money(const QString& sql, const QVariantList& params = {}) const
    {
        // Brings the stored amount to a text with two decimals, so that checks compare with
        // literals such as 760.00 however the database returns the column.
        return Money::fromVariant(value(sql, params)).toString2();
    }
    // The line's counters as one text in the order available/allocated/faulty: 0/1/0 is a line
    // whose only unit is allocated.
    QString counters(qint64 line) const { return acceptance::countersOf(db, line); }
};

// Collects the breaches of a round, each saying what was found.
struct Faults {
    // Breaches are gathered rather than asserted one by one, so a failing round lists everything
    // that went wrong in it. The test then expects this list to be empty.
    QStringList list;
    template <class A, class B>
    void expect(const char* what, const A& found, const B& wanted)
    {
        // The values are compared in their own types and turned into text only for the message.
        // Both types must therefore have an equality and a form that QVariant can print.
        if (!(found == wanted))
            list << QStringLiteral("%1: %2, not %3").arg(QLatin1String(what), QVariant::fromValue(found).toString(),
                                                         QVariant::fromValue(wanted).toString());
    }
};

// A race is a row of data that the one test below runs. The stage function works on the test's
// connection while both workstations wait; act runs on each workstation's thread with that
// thread's own connection; refusal and check run on the test's connection once both have acted.
// Act must leave the stage as it is, since both threads read it at the same time.
struct Race {
    const char* name;
    int goThrough;  // 1: one winner; 2: both go through onto the one record only one of them made
    std::function<Stage(Database&, Rows&, int round)> stage;
    std::function<Told(Database&, const Stage&, int side)> act;
    // Called only when one winner was wanted and exactly one side won, so it may rely on the
    // winner being right.
    std::function<QString(const Round&)> refusal;  // what the other workstation is told
    std::function<void(const Round&, Faults&)> check;
};

// GoogleTest prints a parameter with this operator; without it a failing race would be shown as
// raw bytes.
std::ostream& operator<<(std::ostream& os, const Race& r) { return os << r.name; }

// ---------------------------------------------------------------- the races

qint64 pendingOrder(Rows& rows, const QString& salesPerson)
{
    // The order starts without units, so whatever is found on it after the race was put there by
    // the race.
    return rows.insert("sales_order", {{"Sales_Person", salesPerson},
                                       {"Status", "Pending"},
                                       {"Tax_Code", "T1"},
                                       {"CarrTax_Code", "T1"},
                                       {"Order_Date", kNow}});
}

// One unit and two orders, one for each side. The winner's order must hold the unit, the other
// must be empty, and the line must have counted the allocation once.
const Race kAllocate{
    "AllocateTheSameUnitToTwoOrders", 1,
    [](Database&, Rows& rows, int round) {
        Stage s;
        s.round = round;
        s.line = rows.stockLine();
        s.record = rows.unit(s.line);
        // The unit is allocated by barcode but checked by id, so the generated barcode is read
        // back here.
        s.key = rows.valueOf("stock_items", "id", s.record, "Barcode_No").toString();
        for (int side : {0, 1})
            s.mine[side] = pendingOrder(rows, kWorkstation[side]);
        return s;
    },
    [](Database& db, const Stage& s, int side) {
        auto r = sales::allocateUnit(db, user(kWorkstation[side]), Right::Sales, s.mine[side], s.key, *Money::fromInt(99));
        if (!r)
            return failed(r);
        // Only the answer for an already allocated unit carries the expected message; a missing
        // unit gets a text of its own and so fails the round.
        switch (*r) {
        case sales::Allocation::Allocated: return through();
        case sales::Allocation::AlreadyAllocated: return refused(sales::alreadyAllocatedMessage(s.key));
        case sales::Allocation::Missing: break;
        }
        return refused(QStringLiteral("the unit is missing"));
    },
    [](const Round& r) { return sales::alreadyAllocatedMessage(r.stage.key); },
    [](const Round& r, Faults& f) {
        const QString owner = QStringLiteral("SELECT Sales_Order_No FROM stock_items WHERE id = ?");
        f.expect("the unit's order", r.number(owner, {r.stage.record}), r.stage.mine[r.winner]);
        // The loser's order is looked at too: a refusal that still left something on it would
        // otherwise pass unseen.
        f.expect("units on the other order",
                 r.number(QStringLiteral("SELECT COUNT(*) FROM stock_items WHERE Sales_Order_No = ?"),
                          {r.stage.mine[1 - r.winner]}),
                 0);
        // The line has a single unit, so after one allocation nothing is available and one is
        // allocated. An allocation counted twice would show here.
        f.expect("counters (available/allocated/faulty)", r.counters(r.stage.line), QStringLiteral("0/1/0"));
    }};

const Race kClaim{
    "ClaimTheSameDespatch", 1,
    [](Database& db, Rows&, int round) {
        // The despatch is staged without naming a despatcher, so both sides start level; whoever
        // opens it first should be written into it.
        DespatchFixture f(db);
        Stage s;
        s.round = round;
        s.key = QStringLiteral("CLAIM%1").arg(round);
        f.customer(s.key);
        s.record = f.despatchOf(f.order(s.key), s.key);
        return s;
    },
    [](Database& db, const Stage& s, int side) {
        // Opening a despatch is also what claims it, so both sides simply open the same number.
        auto r = despatch::openDespatch(db, user(kWorkstation[side]), s.record, kNow);
        // This rule hands its refusal back as the error of the result. The description is passed
        // on without the failure prefix, because it must equal the expected message to the letter.
        if (!r)
            return refused(r.error().description);
        // Opening without getting the claim isn't a win. Its text differs from the expected
        // refusal, so the round would report it.
        return r->claimedByMe ? through() : refused(QStringLiteral("opened without the claim"));
    },
    [](const Round& r) { return QStringLiteral("This Sales Order is being processed by ") + kWorkstation[r.winner]; },
    [](const Round& r, Faults& f) {
        f.expect("despatcher",
                 r.value(QStringLiteral("SELECT Despatcher FROM despatch WHERE Despatch_No = ?"), {r.stage.record}).toString(),
                 kWorkstation[r.winner]);
    }};

// The claimant completes at one workstation, an administrator at the other.
const Race kComplete{
    "CompleteTheSameDespatch", 1,
    [](Database& db, Rows& rows, int round) {
        // The customer starts at 1000.00 and the order is for 240.00, so one completion leaves
        // 760.00 and a second billing would leave 520.00. The two units at 100.00 add up to 200.00
        // only, which shows whether the order's total or the unit prices were billed.
        DespatchFixture f(db);
        Stage s;
        s.round = round;
        s.key = QStringLiteral("DONE%1").arg(round);
        f.customer(s.key, QStringLiteral("1000.00"));
        s.line = rows.stockLine();
        s.mine[0] = f.order(s.key, QStringLiteral("240.00"));
        // The claim is staged as already held by side 0, so this race is about the completion
        // alone.
        s.record = f.despatchOf(s.mine[0], s.key, {{"Despatcher", kWorkstation[0]}});
        for (int u = 1; u <= 2; ++u)
            f.unitOn(s.line, s.mine[0], s.record, QStringLiteral("%1-%2").arg(s.key).arg(u), true,
                     {{"Sales_Price", "100.00"}});  // the invoice bills the order's 240.00
        return s;
    },
    [](Database& db, const Stage& s, int side) {
        despatch::CompletionRequest request;
        request.despatchNo = s.record;
        request.mode = despatch::CompletionMode::AllPicked;
        request.salesPerson = QStringLiteral("SALLY");
        // The rule asks for the time through a function; a fixed answer gives both sides the same
        // moment.
        request.clock = [] { return kNow; };
        auto r = despatch::completeDespatch(db, user(kWorkstation[side], side == 1), request);
        return r ? through() : refused(r.error().description);
    },
    [](const Round&) { return despatch::kAlreadyComplete; },
    [](const Round& r, Faults& f) {
        // Completing moves both units out of stock into the released items and bills them on one
        // invoice with two rows. Each count would be off if the work were done twice or only in
        // part.
        const QVariantList order{r.stage.mine[0]};
        f.expect("invoices", r.number(QStringLiteral("SELECT COUNT(*) FROM invoice WHERE Sales_Order_No = ?"), order), 1);
        f.expect("invoice rows",
                 r.number(QStringLiteral("SELECT COUNT(*) FROM invoice_items WHERE Sales_Order_No = ?"), order), 2);
        f.expect("units released",
                 r.number(QStringLiteral("SELECT COUNT(*) FROM released_items WHERE Sales_Order_No = ?"), order), 2);
        f.expect("units still in stock",
                 r.number(QStringLiteral("SELECT COUNT(*) FROM stock_items WHERE Sales_Order_No = ?"), order), 0);
        f.expect("balance", r.money(QStringLiteral("SELECT Balance FROM contacts WHERE Account_No = ?"), {r.stage.key}),
                 QStringLiteral("760.00"));
        // Both units have left the line, so it must count none as available or allocated.
        f.expect("counters (available/allocated/faulty)", r.counters(r.stage.line), QStringLiteral("0/0/0"));
    }};

const Race kPaid{
    "MarkTheSameInvoicePaid", 1,
    [](Database&, Rows& rows, int round) {
        Stage s;
        s.round = round;
        s.key = QStringLiteral("PAID%1").arg(round);
        // The debt equals the invoice: marking it paid once brings -129.25 to 0.00, while a second
        // booking would leave the customer 129.25 in credit.
        rows.contact(s.key, QStringLiteral("Customer"), {{"Balance", "-129.25"}});
        InvoiceRows invoices{rows};
        s.record = invoices.sale(s.key, kNow).invoiceNo;
        return s;
    },
    [](Database& db, const Stage& s, int) {
        // Both sides act as the same administrator, so the side plays no part; only the two
        // connections compete.
        auto r = invoices::markPaid(db, user(kWorkstation[0], true), s.record, kNow.date());
        if (!r)
            return failed(r);
        // Every result other than marked or already paid ends in a text that doesn't match the
        // expected refusal.
        switch (r->result) {
        case invoices::Payment::Marked: return through();
        case invoices::Payment::AlreadyPaid: return refused(QStringLiteral("This Invoice has already been marked as paid."));
        case invoices::Payment::BilledMore:
        case invoices::Payment::NoInvoice: break;
        }
        return refused(QStringLiteral("no invoice"));
    },
    [](const Round&) { return QStringLiteral("This Invoice has already been marked as paid."); },
    [](const Round& r, Faults& f) {
        f.expect("paid", r.value(QStringLiteral("SELECT Paid FROM invoice WHERE Invoice_No = ?"), {r.stage.record}).toString(),
                 QStringLiteral("TRUE"));
        f.expect("balance", r.money(QStringLiteral("SELECT Balance FROM contacts WHERE Account_No = ?"), {r.stage.key}),
                 QStringLiteral("0.00"));
    }};

// A return of two units (100.00 × 1 and 50.00 × 2 at 17.5 % VAT) of a customer at -500.00.
const Race kCredit{
    "RaiseACreditFromTheSameReturn", 1,
    [](Database&, Rows& rows, int round) {
        Stage s;
        s.round = round;
        s.key = QStringLiteral("CRED%1").arg(round);
        rows.contact(s.key, QStringLiteral("Customer"), {{"Balance", "-500.00"}});
        ReturnRows returns{rows};
        const auto sale = returns.sale(s.key);
        s.record = returns.pendingReturn({{"Sales_Order_No", sale.order}, {"Despatch_No", sale.despatch},
                                          {"Customer_No", s.key}});
        // Each of the two items is written with the same barcode, price and quantity as a sold
        // unit, an invoice line and a returned item, such as CRED0-1 and CRED0-2 in round 0. The
        // credit is worked out from records that agree.
        for (const auto& [suffix, price, quantity] : {std::tuple{"1", "100.00", 1}, std::tuple{"2", "50.00", 2}}) {
            const QString barcode = s.key + QLatin1String("-") + QLatin1String(suffix);
            returns.sold(sale, barcode, {{"Sales_Price", price}, {"Quantity", quantity}});
            InvoiceRows{rows}.line(sale.order, barcode, {{"Sales_Price", price}, {"Quantity", quantity}});
            rows.insert("returned_items", {{"Return_No", s.record}, {"Barcode_No", barcode}, {"Manufacturer", "DELL"},
                                           {"Model_Name", "LATITUDE"}, {"Sales_Price", price}, {"Quantity", quantity},
                                           {"Customer_No", s.key}});
        }
        return s;
    },
    [](Database& db, const Stage& s, int side) {
        // The rate is held with four decimals: 175000 units are 17.5 percent.
        const sales::TaxTable taxes{{"T1", *Money::fromUnits(175000)}};
        auto r = returns::creditReturn(db, user(kWorkstation[side], true), taxes, s.record, std::nullopt, kNow.date());
        if (!r)
            return failed(r);
        // Two answers are looked at: the call itself may fail, or it may succeed and carry a
        // refusal, whose text is the message shown to the user.
        return r->ok() ? through() : refused(returns::creditMessage(*r).text);
    },
    [](const Round& r) {
        // The number of the credit note isn't known until the race is over, so it is read back to
        // build the message the other side should have seen.
        const qint64 credit = r.number(QStringLiteral("SELECT MIN(Credit_No) FROM credits WHERE Return_No = ?"), {r.stage.record});
        return QStringLiteral("This return has already been credited on credit note %1.").arg(credit);
    },
    [](const Round& r, Faults& f) {
        const QVariantList ret{r.stage.record};
        f.expect("credit notes", r.number(QStringLiteral("SELECT COUNT(*) FROM credits WHERE Return_No = ?"), ret), 1);
        // One row for each returned item, so two, although the quantities add up to three.
        f.expect("credit rows",
                 r.number(QStringLiteral("SELECT COUNT(*) FROM credit_items i JOIN credits c ON c.Credit_No = i.credit_no "
                                         "WHERE c.Return_No = ?"),
                          ret),
                 2);
        f.expect("return", r.value(QStringLiteral("SELECT Status FROM return_s WHERE Return_No = ?"), ret).toString(),
                 QStringLiteral("Complete"));
        // 100.00 + 2 x 50.00 = 200.00 net, 35.00 VAT, 235.00 gross; -500.00 + 235.00 = -265.00.
        // Crediting twice would give -30.00.
        f.expect("balance", r.money(QStringLiteral("SELECT Balance FROM contacts WHERE Account_No = ?"), {r.stage.key}),
                 QStringLiteral("-265.00"));
    }};

// A complete entry as it is typed, amounts included as text. Only the model and the serial number
// vary, so two entries for one model belong on the same stock line.
goodsin::BookInEntry firstUnitOf(const QString& model, const QString& serial)
{
    goodsin::BookInEntry e;
    e.category = QStringLiteral("LAPTOP");
    e.manufacturer = QStringLiteral("DELL");
    e.model = model;
    e.specification = QStringLiteral("I5, 8GB");
    e.cost = QStringLiteral("100");
    e.sell = QStringLiteral("150");
    e.poNo = QStringLiteral("7");
    e.supplier = QStringLiteral("SUPPLIER01");
    e.serialNo = serial;
    e.location = QStringLiteral("SHELF");
    e.grade = QStringLiteral("A");
    e.condition = QStringLiteral("GOOD");
    return e;
}

// Writes nothing to the database: the race is about a model that has no line yet, so a fresh name
// is all a round needs.
Stage newModel(int round)
{
    Stage s;
    s.round = round;
    s.key = QStringLiteral("MODEL%1").arg(round);
    return s;
}

Told bookFirstUnit(Database& db, const Stage& s, const QString& serial, int side)
{
    // Both booking races come through here and differ only in the serial numbers they pass.
    auto r = goodsin::bookInUnit(db, user(kWorkstation[side], true), Right::BookingIn, firstUnitOf(s.key, serial), 0,
                                 kNow,
                                 stock::recountLine);
    if (!r)
        return failed(r);
    switch (r->outcome) {
    // Passes on whether this booking had to make the stock line, which the race with two serial
    // numbers counts.
    case goodsin::BookInOutcome::Booked: return through(r->newLine);
    case goodsin::BookInOutcome::DuplicateSerial: return refused(stock::duplicateSerialMessage());
    default: break;
    }
    return refused(QStringLiteral("outcome %1").arg(int(r->outcome)));
}

// Whichever side was first, the model must have a single line that holds all its units, with the
// counters saying the same.
void expectOneLineOf(const Round& r, Faults& f, qint64 units)
{
    const QVariantList model{r.stage.key};
    f.expect("lines of the model", r.number(QStringLiteral("SELECT COUNT(*) FROM stock_batch WHERE Model_Name = ?"), model), 1);
    f.expect("units of the model", r.number(QStringLiteral("SELECT COUNT(*) FROM stock_items WHERE Model_Name = ?"), model),
             units);
    // The line was made during the race, so its number is looked up by the model.
    const qint64 line = r.number(QStringLiteral("SELECT MIN(Batch_Code) FROM stock_batch WHERE Model_Name = ?"), model);
    f.expect("counters (available/allocated/faulty)", r.counters(line), QStringLiteral("%1/0/0").arg(units));
}

// Both scan the same unit: one books it, the other is told its serial number is in stock.
const Race kBookOneSerial{
    "BookTheFirstUnitOfANewModelTwice", 1, [](Database&, Rows&, int round) { return newModel(round); },
    [](Database& db, const Stage& s, int side) { return bookFirstUnit(db, s, s.key + QLatin1String("-SN"), side); },
    [](const Round&) { return stock::duplicateSerialMessage(); },
    [](const Round& r, Faults& f) { expectOneLineOf(r, f, 1); }};

// Each books a unit of its own: one makes the model's line, the other's unit joins it.
const Race kBookTwoSerials{
    "BookTheFirstUnitsOfANewModel", 2, [](Database&, Rows&, int round) { return newModel(round); },
    [](Database& db, const Stage& s, int side) {
        // Each side has its own serial number, MODEL0-SN0 and MODEL0-SN1 in round 0, so neither
        // booking is a duplicate and both should succeed.
        return bookFirstUnit(db, s, s.key + QLatin1String("-SN") + QString::number(side), side);
    },
    [](const Round&) { return QString(); },
    [](const Round& r, Faults& f) {
        // Exactly one may report a new line: two would mean the model was given two lines, none
        // that nobody owned up to making it.
        f.expect("workstations that made the line", int(r.told[0].made) + int(r.told[1].made), 1);
        expectOneLineOf(r, f, 2);
    }};

const Race kSettings{
    "AddTheSameCardType", 1,
    [](Database&, Rows&, int round) {
        Stage s;
        s.round = round;
        s.key = QStringLiteral("VISA%1").arg(round);
        return s;
    },
    [](Database& db, const Stage& s, int side) {
        // Typed in other letter cases: card types are kept in capitals, so it is one entry.
        auto r = financial::addEntry(db, user(kWorkstation[side], true), financial::List::Card,
                                     side == 0 ? s.key : s.key.toLower() + QLatin1Char(' '));
        if (!r)
            return failed(r);
        if (*r == financial::Outcome::Done)
            return through();
        // The rule gives an outcome and not a text, so the expected message is put in here for a
        // duplicate; other outcomes show their number and fail the round.
        return refused(*r == financial::Outcome::Duplicate ? QStringLiteral("Card type already exists")
                                                           : QStringLiteral("outcome %1").arg(int(*r)));
    },
    [](const Round&) { return QStringLiteral("Card type already exists"); },
    [](const Round& r, Faults& f) {
        // Side 1 types visa0 and a blank in round 0. Only one entry may exist under the name in
        // capitals, whichever side got in first.
        f.expect("entries", r.number(QStringLiteral("SELECT COUNT(*) FROM settings WHERE Type = 'Card' AND Name = ?"),
                                     {r.stage.key}),
                 1);
    }};

// Both opened the card; one changes the town, the other the telephone.
const Race kContact{
    "SaveTheSameContact", 1,
    [](Database& db, Rows& rows, int round) {
        Stage s;
        s.round = round;
        s.key = QStringLiteral("EDIT%1").arg(round);
        rows.contact(s.key, QStringLiteral("Customer"),
                     {{"Account_Name", "ACME TRADING"}, {"Town", "LEEDS"}, {"Balance", "100.00"}});
        // The card is read once and handed to both sides, as if both had opened it before either
        // saved. The key is the account number followed by the type in capitals, such as
        // EDIT0CUSTOMER.
        auto loaded = contacts::loadContact(db, s.key + QStringLiteral("CUSTOMER"));
        if (loaded && *loaded)
            s.loaded = (*loaded)->row;
        return s;
    },
    [](Database& db, const Stage& s, int side) {
        // The row as it was read goes back with the save, so the rule can tell that the contact
        // has changed since and refuse the later save.
        const contacts::ContactRecord loaded{s.loaded};
        contacts::CardInput card;
        card.type = QStringLiteral("Customer");
        card.accountNo = s.key;
        card.accountName = loaded.text(QStringLiteral("Account_Name"));
        card.lastPayment = QStringLiteral("02/03/2026");
        // Each side alters one field and sends the other as it was staged: side 0 keeps the
        // telephone empty, side 1 keeps LEEDS. The stored row then shows whose save it holds.
        card.town = side == 0 ? QStringLiteral("YORK") : loaded.text(QStringLiteral("Town"));
        card.phoneNo = side == 1 ? QStringLiteral("01144960000") : QString();
        auto r = contacts::updateContact(db, user(kWorkstation[side], true), Right::Customer, card, loaded, {});
        if (!r)
            return failed(r);
        switch (*r) {
        case contacts::SaveOutcome::Saved: return through();
        case contacts::SaveOutcome::Changed: return refused(contacts::changedElsewhereMessage());
        default: break;
        }
        return refused(QStringLiteral("outcome %1").arg(int(*r)));
    },
    [](const Round&) { return contacts::changedElsewhereMessage(); },
    [](const Round& r, Faults& f) {
        auto column = [&](const char* c) {
            return r.value(QStringLiteral("SELECT %1 FROM contacts WHERE Account_No = ?").arg(QLatin1String(c)), {r.stage.key})
                .toString();
        };
        // Both fields must come from the same save: YORK with no telephone, or LEEDS with the
        // number. YORK together with the number would mean that both saves got in.
        f.expect("town", column("Town"), r.winner == 0 ? QStringLiteral("YORK") : QStringLiteral("LEEDS"));
        f.expect("telephone", column("Phone_No"), r.winner == 1 ? QStringLiteral("01144960000") : QString());
        // The balance isn't part of what either side changed, so saving the card must leave it
        // alone.
        f.expect("balance", r.money(QStringLiteral("SELECT Balance FROM contacts WHERE Account_No = ?"), {r.stage.key}),
                 QStringLiteral("100.00"));
    }};

// ---------------------------------------------------------------- the rounds

// How the two workstations are set off: together, or one a moment after the other, so the
// rounds meet the rules at different steps.
void lag(int round, int side)
{
    // The pattern repeats every eight rounds: side 0 waits 1 ms in round 2 and 3 ms in round 3,
    // side 1 does so in rounds 6 and 7, and the others start together. Fewer than eight rounds
    // don't reach every case.
    static constexpr int kMillis[] = {0, 0, 1, 3};
    if (side == (round / 4) % 2 && kMillis[round % 4] > 0)
        QThread::msleep(kMillis[round % 4]);
}

// The fixture holds no state; each race gets its own database inside the test.
class TwoWorkstations : public ::testing::TestWithParam<Race> {};

TEST_P(TwoWorkstations, OneGoesThroughTheOtherIsToldAndNothingIsLostOrDoubled)
{
    const Race& race = GetParam();
    TestDatabase t;
    Rows rows(t.db());
    // Read once, since the test and both threads must loop equally often; a party that left the
    // barrier early would keep the others waiting forever.
    const int total = rounds();

    // Every round: the test stages its records, all three meet, both workstations act, all meet
    // again and the test checks the round while both wait.
    std::barrier meet(3);
    // These three are shared without a lock. The barrier keeps the order: the test writes the
    // stage and clears the answers only while the workstations wait, and between the two meetings
    // each side writes just its own slot.
    Stage stage;
    Told told[2];
    QString openFailure[2];
    auto workstation = [&](int side) {
        DbError err;
        // Opened inside the thread, so that each workstation has a connection of its own and the
        // database has to settle the race.
        std::unique_ptr<Database> db = openWaitingForTheServer(t.target(), &err);
        if (!db)
            openFailure[side] = err.description;
        // The loop runs even when no connection could be opened: the side still keeps its two
        // meetings a round and merely doesn't act.
        for (int round = 0; round < total; ++round) {
            meet.arrive_and_wait();
            if (db) {
                lag(round, side);
                told[side] = race.act(*db, stage, side);
            }
            meet.arrive_and_wait();
        }
    };
    std::thread first(workstation, 0), second(workstation, 1);

    for (int round = 0; round < total; ++round) {
        stage = race.stage(t.db(), rows, round);
        // Units are staged as plain rows, so the line's counters are brought into step with them
        // before the race; otherwise the later check would measure the staging.
        if (stage.line) {
            EXPECT_TRUE(counters::checkItemQty(t.db(), stage.line).ok());
        }
        // Cleared so that an answer from the round before can't be taken for one of this round.
        told[0] = told[1] = Told{};
        // The first meeting sets both workstations off; the second returns once both have acted.
        // After that they wait for the next round, and the test may read their answers.
        meet.arrive_and_wait();
        meet.arrive_and_wait();
        SCOPED_TRACE(QStringLiteral("round %1").arg(round).toStdString());
        // No early return: both workstations wait at the barrier for every round.
        EXPECT_TRUE(openFailure[0].isEmpty() && openFailure[1].isEmpty()) << openFailure[0].toStdString()
                                                                          << openFailure[1].toStdString();
        const int wentThrough = int(told[0].through) + int(told[1].through);
        EXPECT_EQ(wentThrough, race.goThrough) << told[0].message.toStdString() << " | " << told[1].message.toStdString();
        // When neither went through this gives side 1. The check still runs and lists what it
        // finds, but no refusal is compared.
        const int winner = told[0].through ? 0 : 1;
        const Round r{t.db(), stage, told, winner};
        if (race.goThrough == 1 && wentThrough == 1) {
            EXPECT_EQ(told[1 - winner].message, race.refusal(r));
        }
        Faults faults;
        race.check(r, faults);
        EXPECT_EQ(faults.list, QStringList());
        EXPECT_EQ(acceptance::integrityFaults(t.db()), QStringList());
    }
    // Both threads use variables of this function and must have ended before it returns;
    // destroying a thread that hasn't been joined would end the program.
    first.join();
    second.join();
}

// A new race runs only once it is listed here. Its name becomes part of the test's name, so it
// must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Races, TwoWorkstations,
                         ::testing::Values(kAllocate, kClaim, kComplete, kPaid, kCredit, kBookOneSerial, kBookTwoSerials,
                                           kSettings, kContact),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
