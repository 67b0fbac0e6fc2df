/*
 * Checks the order and line functions straight against a test database, with no window involved. A
 * fixture holds the database, a helper that inserts rows and a fixed clock; its small methods make
 * an order, put lines on it, build a form and read back single columns. Most order tests go the
 * same way: create an order, insert lines, save or complete it, then compare what is stored with
 * amounts worked out by hand. A refused save comes back as a successful result carrying a refusal,
 * so tests check for an error first and for a refusal second. The overdue and line-form checks
 * need no database and run on plain values.
 */
#include "purchasing/rules/PoLines.h"
#include "purchasing/rules/PurchaseOrder.h"
#include "support/Rows.h"
#include "support/TestDatabase.h"
#include "support/LocaleText.h"
#include "support/UserHolding.h"

#include <gtest/gtest.h>

namespace {

// The purchase orders' user, who reached them through the order list.
const Session kBuyer = userHolding(QStringLiteral("ANNA"), Right::Purchases);

using namespace purchasing;

// An order with lines, and a form that passes every check.
class PurchaseOrderRules : public ::testing::Test, public EnglishUser {
protected:
    // Must stay declared before rows: members are built in declaration order, and rows is built
    // from this database's connection.
    TestDatabase t;
    Rows rows{t.db()};
    // A fixed moment rather than the clock, so a stored order date can be compared exactly.
    const QDateTime now{QDate(2026, 12, 12), QTime(10, 30)};

    qint64 newOrder() { return *createOrder(t.db(), kBuyer, Right::Purchases, now); }
    // Inserts straight into the table, past the checks of checkLine and addLine, and leaves
    // Total_Price unset. The received argument is a QVariant so that a test can also store NULL, a
    // line nobody has marked yet.
    qint64 line(qint64 po, qint64 qty, const char* price, const QVariant& received = QStringLiteral("FALSE"))
    {
        return rows.insert("purchase_order_items", {{"PO_No", po}, {"Category", "LAPTOP"}, {"Quantity", qty},
                                                    {"Unit_Price", price}, {"Received", received}});
    }
    // Returns a fresh copy on each call, so a test can spoil one field without touching another
    // form. The surcharge, the notes and the carriage are left at their defaults.
    OrderForm form() const
    {
        OrderForm f;
        f.poDate = now;
        f.deliveryDate = QDate(2026, 12, 20);
        f.supplierNo = QStringLiteral("SUP1");
        f.paymentType = QStringLiteral("Account");
        f.currency = QStringLiteral("GBP");
        f.orderedBy = QStringLiteral("ANNA");
        f.salesRatePercent = 17.5;
        f.carriageRatePercent = 17.5;
        f.taxCode = QStringLiteral("T1");
        f.carrTaxCode = QStringLiteral("T1");
        return f;
    }
    // A NULL column reads as an empty string here, so comparing with "" means "nothing stored" and
    // does not tell NULL from empty text.
    QString stored(qint64 po, const char* column)
    {
        return rows.valueOf("purchase_order", "PO_No", po, QString::fromLatin1(column)).toString();
    }
    // Goes through Money so that amounts are compared as two-decimal text, whatever type the
    // database driver returns for the column.
    Money storedMoney(qint64 po, const char* column)
    {
        return Money::fromVariant(rows.valueOf("purchase_order", "PO_No", po, QString::fromLatin1(column)));
    }
};

TEST_F(PurchaseOrderRules, ANewOrderIsNumberedByItsInsertEvenForAnApostropheInTheName)
{
    const qint64 a = newOrder();
    // The apostrophe would end a quoted SQL string early if the name were pasted into a statement;
    // the name has to come back whole below.
    const auto b = createOrder(t.db(), userHolding(QStringLiteral("O'BRIEN"), Right::Purchases), Right::Purchases, now);
    ASSERT_TRUE(b.ok());
    // Only a higher number is required, not the next one: gaps in the numbering are allowed.
    EXPECT_GT(*b, a);
    // The star takes the value out of the database result; what is left is an optional that is
    // empty when no such order exists.
    const auto h = *loadOrder(t.db(), *b);
    ASSERT_TRUE(h.has_value());
    EXPECT_EQ(h->orderedBy, "O'BRIEN");
    EXPECT_EQ(h->status, kPending);
    EXPECT_EQ(h->poDate, now);
    // Only two orders exist here, so this number belongs to none. A missing order is an empty
    // optional, not an error.
    EXPECT_FALSE(loadOrder(t.db(), *b + 10)->has_value());
}

// One way of spoiling a good form, with the refusal it must give.
struct FormCase {
    const char* name;
    // Applied to a form that passes, so whatever is refused comes from this change or from the
    // missing line.
    std::function<void(OrderForm&)> change;
    bool noLines;
    const char* message;
    FormField field;
};

class SaveChecks : public PurchaseOrderRules, public ::testing::WithParamInterface<FormCase> {};

// The message and the field are both compared, because a form can have several faults and the
// first check that fails has to be the one reported.
TEST_P(SaveChecks, RefuseInOrderAndWriteNothing)
{
    const qint64 po = newOrder();
    if (!GetParam().noLines)
        line(po, 1, "10.00");
    OrderForm f = form();
    GetParam().change(f);
    const auto r = saveOrder(t.db(), kBuyer, Right::Purchases, po, f);
    // An error would mean the save could not be carried out; a form that fails a check is still an
    // ok result, with the refusal inside.
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    ASSERT_TRUE(r->refusal.has_value());
    EXPECT_EQ(r->refusal->message, GetParam().message);
    EXPECT_EQ(r->refusal->field, GetParam().field);
    // A new order has no supplier, so an empty column after the refused save shows that the form's
    // header did not reach the table.
    EXPECT_EQ(stored(po, "Supplier_No"), "");
}

// The first four cases carry a later fault as well, which fixes the order of the checks.
// NoSupplier, for example, also lacks a delivery date and lines, yet must name the supplier;
// NoLines also has the four-letter EURO, which is reported only once the order has a line.
INSTANTIATE_TEST_SUITE_P(
    Orders, SaveChecks,
    ::testing::Values(
        FormCase{"NoSupplier", [](OrderForm& f) { f.supplierNo.clear(); f.deliveryDate = {}; }, true,
                 "Enter a Supplier No.", FormField::Supplier},
        FormCase{"NoDeliveryDate", [](OrderForm& f) { f.deliveryDate = {}; f.paymentType.clear(); }, true,
                 "Enter a date in the Delivery Date field.", FormField::DeliveryDate},
        FormCase{"NoPaymentType", [](OrderForm& f) { f.paymentType.clear(); }, true, "Select a Payment method",
                 FormField::PaymentType},
        FormCase{"NoLines", [](OrderForm& f) { f.currency = QStringLiteral("EURO"); }, true,
                 "There are no items in this Purchase Order.\nThis Purchase Order cannot be saved.", FormField::Lines},
        FormCase{"FourLetterCurrency", [](OrderForm& f) { f.currency = QStringLiteral("EURO"); }, false,
                 "Currency code is invalid!", FormField::Currency},
        FormCase{"CarriageInLetters", [](OrderForm& f) { f.carriageNetText = QStringLiteral("ten"); }, false,
                 "Carriage Net value is not numeric!", FormField::CarriageNet}),
    [](const auto& info) { return std::string(info.param.name); });

// Saves twice through the same form: first with a card surcharge, then paid in cash, to see which
// stored values change and which stay.
TEST_F(PurchaseOrderRules, SaveStoresTheTotalsOfTheStoredLinesAndTheHeader)
{
    const qint64 po = newOrder();
    line(po, 1, "100.00");
    OrderForm f = form();
    f.carriageNetText = QStringLiteral("10");
    f.paymentType = QStringLiteral("Credit Card");
    f.surcharge = true;
    f.surchargePercent = 2.5;
    f.notes = QStringLiteral("Ring Bob's mobile");
    // An empty currency passes, unlike a code of the wrong length.
    f.currency.clear();

    const auto r = saveOrder(t.db(), kBuyer, Right::Purchases, po, f);
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    ASSERT_FALSE(r->refusal.has_value());
    EXPECT_EQ(storedMoney(po, "Net").toString2(), "100.00");
    EXPECT_EQ(storedMoney(po, "Carriage_Tax").toString2(), "1.75");
    // 100.00 + 17.50 VAT + 10.00 carriage + 1.75 VAT = 129.25; 2.5 % of that is 3.23125, kept as
    // 3.23. The surcharge is therefore taken on the total with VAT and carriage, not on the net.
    EXPECT_EQ(storedMoney(po, "Surcharge_Amount").toString2(), "3.23");
    // 129.25 + 3.23.
    EXPECT_EQ(storedMoney(po, "Gross").toString2(), "132.48");
    EXPECT_EQ(stored(po, "Surcharge"), "TRUE");
    EXPECT_EQ(stored(po, "Notes"), "Ring Bob's mobile");
    EXPECT_EQ(stored(po, "Tax_Code"), "T1");
    EXPECT_EQ(stored(po, "Status"), "Pending");

    // Again without the card: the surcharge goes although the box is still ticked; the codes
    // not chosen keep what is stored.
    f.paymentType = QStringLiteral("Cash");
    // Only the code is emptied; the form still carries its 17.5 % rate, so the VAT stays in the
    // gross below.
    f.taxCode.clear();
    ASSERT_TRUE(saveOrder(t.db(), kBuyer, Right::Purchases, po, f).ok());
    EXPECT_EQ(stored(po, "Surcharge"), "FALSE");
    EXPECT_EQ(storedMoney(po, "Surcharge_Amount").toString2(), "0.00");
    // The same 129.25 as before, now without the 3.23.
    EXPECT_EQ(storedMoney(po, "Gross").toString2(), "129.25");
    EXPECT_EQ(stored(po, "Tax_Code"), "T1");
}

// No order is created in this test, so the number cannot be found. That too is a refusal inside an
// ok result, not a database error.
TEST_F(PurchaseOrderRules, SaveOfAnOrderDeletedElsewhereIsRefused)
{
    const auto r = saveOrder(t.db(), kBuyer, Right::Purchases, 999, form());
    ASSERT_TRUE(r.ok());
    ASSERT_TRUE(r->refusal.has_value());
    EXPECT_EQ(r->refusal->message, "Very strange! This PO Number cannot be found!");
    EXPECT_EQ(r->refusal->title, "System Error!");
}

// A save through the stamp of the order as its window read it, after another save (or other
// work) on the order: refused, with nothing written, when a column the window saves holds
// something else now; the totals and the lines, which every save works out again, refuse nothing.
// Once saved, the stamp holds what was written, and the next save through it goes through.
struct SavedElsewhereCase {
    const char* name;
    const char* meanwhile;  // a statement on order %1
    bool refused;
};
// GoogleTest finds this overload by the argument's type and prints the case's name in place of the
// raw bytes of the struct.
void PrintTo(const SavedElsewhereCase& c, std::ostream* os) { *os << c.name; }

class SaveThroughAStamp : public PurchaseOrderRules, public ::testing::WithParamInterface<SavedElsewhereCase> {};

TEST_P(SaveThroughAStamp, IsRefusedWhenAColumnItSavesWasWrittenElsewhere)
{
    const SavedElsewhereCase& c = GetParam();
    const qint64 po = newOrder();
    line(po, 1, "10.00");
    // Read before the other connection writes: the stamp has to hold the order as it was then, or
    // the change below would go unnoticed.
    OrderStamp stamp = (*loadOrder(t.db(), po))->stamp;
    // A second connection to the same database plays the other workstation.
    auto other = t.openAnother();
    ASSERT_TRUE(other->execRaw(QString::fromLatin1(c.meanwhile).arg(po)).ok());

    // The stamp is passed by address because a successful save renews it for the next one.
    const auto r = saveOrder(t.db(), kBuyer, Right::Purchases, po, form(), QLocale(), &stamp);
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    if (c.refused) {
        ASSERT_TRUE(r->refusal.has_value());
        EXPECT_EQ(r->refusal->kind, Refusal::Kind::ChangedElsewhere);
        EXPECT_EQ(r->refusal->message, kChangedElsewhereMessage);
        EXPECT_EQ(stored(po, "Supplier_No"), "");
        return;
    }
    // The streamed text is evaluated only when the assertion fails, which is when there is a
    // refusal to read.
    ASSERT_FALSE(r->refusal.has_value()) << r->refusal->message.toStdString();
    EXPECT_EQ(stored(po, "Supplier_No"), "SUP1");
    OrderForm again = form();
    again.notes = QStringLiteral("Second save");
    // The first save changed Supplier_No from empty to SUP1. A stamp still holding the old value
    // would see that as somebody else's change and refuse this save.
    const auto second = saveOrder(t.db(), kBuyer, Right::Purchases, po, again, QLocale(), &stamp);
    ASSERT_TRUE(second.ok() && !second->refusal);
    EXPECT_EQ(stored(po, "Notes"), "Second save");
}

// The five refused cases write columns that the form itself saves. The last three must pass: an
// empty note equals no note, and totals or an extra line are not part of what is compared.
INSTANTIATE_TEST_SUITE_P(
    Orders, SaveThroughAStamp,
    ::testing::Values(
        SavedElsewhereCase{"Notes", "UPDATE purchase_order SET Notes = 'Side door' WHERE PO_No = %1", true},
        SavedElsewhereCase{"Carriage", "UPDATE purchase_order SET Carriage_Net = 50 WHERE PO_No = %1", true},
        SavedElsewhereCase{"DeliveryDate", "UPDATE purchase_order SET Delivery_Date = '2026-12-24' WHERE PO_No = %1",
                           true},
        SavedElsewhereCase{"TaxCode", "UPDATE purchase_order SET Tax_Code = 'T2' WHERE PO_No = %1", true},
        SavedElsewhereCase{"Surcharge",
                           "UPDATE purchase_order SET Surcharge = 'TRUE', Surcharge_Percent = 2 WHERE PO_No = %1", true},
        // An empty note over none: the box shows nothing either way.
        SavedElsewhereCase{"AnEmptyNoteOverNone", "UPDATE purchase_order SET Notes = '' WHERE PO_No = %1", false},
        SavedElsewhereCase{"TheTotals", "UPDATE purchase_order SET Net = 99, Gross = 116.33 WHERE PO_No = %1", false},
        SavedElsewhereCase{"ALine",
                           "INSERT INTO purchase_order_items (PO_No, Category, Quantity, Unit_Price, Received) "
                           "VALUES (%1, 'LAPTOP', 1, 5, 'FALSE')",
                           false}),
    [](const auto& info) { return std::string(info.param.name); });

// Takes one order through the outcomes in turn: no lines, a line not received, completed, already
// complete, and an order that does not exist. They are values of an ok result, so a caller must
// look at the outcome and not only for an error.
TEST_F(PurchaseOrderRules, CompleteNeedsEveryLineReceived)
{
    const qint64 po = newOrder();
    EXPECT_EQ(*completeOrder(t.db(), kBuyer, Right::Purchases, po), CompleteOutcome::NoLines);
    const qint64 a = line(po, 1, "1", QStringLiteral("TRUE"));
    const qint64 b = line(po, 1, "1", QVariant());  // never marked: not received
    EXPECT_EQ(*completeOrder(t.db(), kBuyer, Right::Purchases, po), CompleteOutcome::NotReceived);
    // Marking works on a line whose Received is NULL just as on one stored as FALSE.
    ASSERT_TRUE(setReceived(t.db(), kBuyer, Right::Purchases, po, b, true).ok());
    EXPECT_EQ(*completeOrder(t.db(), kBuyer, Right::Purchases, po), CompleteOutcome::Completed);
    EXPECT_EQ(stored(po, "Status"), "Complete");
    EXPECT_EQ(stored(po, "Checked"), "TRUE");
    EXPECT_EQ(*completeOrder(t.db(), kBuyer, Right::Purchases, po), CompleteOutcome::AlreadyComplete);
    // The only order here is po, so the next number is free.
    EXPECT_EQ(*completeOrder(t.db(), kBuyer, Right::Purchases, po + 1), CompleteOutcome::Missing);
    (void)a;
}

// Completing works the totals out again over the lines it completes, from the header as the last
// save stored it: its carriage, its card surcharge and the listed rates of its tax codes.
struct CompletedTotalsCase {
    const char* name;
    // Changes the form before it is saved; completing gets no form and sees only what that save
    // stored.
    std::function<void(OrderForm&)> header;
    const char* addedAfterTheSave;  // the price of one more line, received, added once saved; "" for none
    // Expected amounts as two-decimal text. The carriage itself is 10.00 in each case, so it has
    // no field here.
    const char *net, *tax, *carriageTax, *surcharge, *gross;
};
void PrintTo(const CompletedTotalsCase& c, std::ostream* os) { *os << c.name; }

class CompletedTotals : public PurchaseOrderRules, public ::testing::WithParamInterface<CompletedTotalsCase> {};

TEST_P(CompletedTotals, AreThoseOfTheStoredHeaderOverTheLinesCompleted)
{
    const CompletedTotalsCase& c = GetParam();
    // Completing looks up the rate by the code stored on the order, while the save takes its
    // percentages from the form. Code and percentage must therefore agree in each case, such as T1
    // with 17.5.
    rows.setting("Tax_Code", "T1", "17.5");
    rows.setting("Tax_Code", "T2", "5");
    const qint64 po = newOrder();
    // 20.00 net, already received so that the order can be completed.
    line(po, 2, "10.00", QStringLiteral("TRUE"));
    OrderForm f = form();
    f.carriageNetText = QStringLiteral("10");
    c.header(f);
    const auto saved = saveOrder(t.db(), kBuyer, Right::Purchases, po, f);
    ASSERT_TRUE(saved.ok() && !saved->refusal) << saved.error().description.toStdString();
    // Tests the first character, which is the terminating zero for "". The line goes straight into
    // the table after the save, so the header still has totals without it until the order is
    // completed.
    if (*c.addedAfterTheSave)
        line(po, 1, c.addedAfterTheSave, QStringLiteral("TRUE"));

    ASSERT_EQ(*completeOrder(t.db(), kBuyer, Right::Purchases, po), CompleteOutcome::Completed);
    EXPECT_EQ(storedMoney(po, "Net").toString2(), c.net);
    EXPECT_EQ(storedMoney(po, "Tax").toString2(), c.tax);
    EXPECT_EQ(storedMoney(po, "Carriage_Net").toString2(), "10.00");
    EXPECT_EQ(storedMoney(po, "Carriage_Tax").toString2(), c.carriageTax);
    EXPECT_EQ(storedMoney(po, "Surcharge_Amount").toString2(), c.surcharge);
    EXPECT_EQ(storedMoney(po, "Gross").toString2(), c.gross);
}

// In the first case 20.00 + 3.50 VAT + 10.00 carriage + 1.75 VAT = 35.25, the same as the save
// worked out. The other two add a received line of 30.00, taking the net to 50.00.
INSTANTIATE_TEST_SUITE_P(
    Orders, CompletedTotals,
    ::testing::Values(
        CompletedTotalsCase{"TheSavedLinesKeepTheSavedTotals", [](OrderForm&) {}, "", "20.00", "3.50", "1.75", "0.00",
                            "35.25"},
        // 50.00 + 8.75 VAT + 10.00 + 0.50 VAT = 69.25, and 2.5 % of that.
        CompletedTotalsCase{"ALineAddedAfterTheSaveUnderACardSurcharge",
                            [](OrderForm& f) {
                                // A carriage code different from the goods' code shows that each
                                // VAT amount uses its own rate: 8.75 at 17.5 % and 0.50 at 5 %.
                                f.carrTaxCode = QStringLiteral("T2");
                                f.carriageRatePercent = 5;
                                f.paymentType = QStringLiteral("Credit Card");
                                f.surcharge = true;
                                // 2.5 % of 69.25 is 1.73125, kept as 1.73, which makes the gross
                                // 70.98.
                                f.surchargePercent = 2.5;
                            },
                            "30.00", "50.00", "8.75", "0.50", "1.73", "70.98"},
        // Saved while the tax list was empty: the window priced it without VAT.
        CompletedTotalsCase{"NoTaxCodeStored",
                            [](OrderForm& f) {
                                // With no code stored there is no rate to look up, and completing
                                // must go through at no VAT: 50.00 + 10.00 = 60.00.
                                f.taxCode.clear();
                                f.carrTaxCode.clear();
                                f.salesRatePercent = f.carriageRatePercent = 0;
                            },
                            "30.00", "50.00", "0.00", "0.00", "0.00", "60.00"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PurchaseOrderRules, ReceiptTogglesAndRefusesWhatIsAlreadySo)
{
    const qint64 po = newOrder();
    const qint64 id = line(po, 1, "1");
    ASSERT_TRUE(setReceived(t.db(), kBuyer, Right::Purchases, po, id, true).ok());
    EXPECT_TRUE((*loadLine(t.db(), id))->received);
    // Asking for the state the line already has is refused rather than passed over, so a user
    // working from an old view hears of it.
    const Status again = setReceived(t.db(), kBuyer, Right::Purchases, po, id, true);
    EXPECT_EQ(again.error().kind, DbError::Kind::Refused);
    ASSERT_TRUE(setReceived(t.db(), kBuyer, Right::Purchases, po, id, false).ok());
    EXPECT_FALSE((*loadLine(t.db(), id))->received);
    // The line exists but belongs to po: order number and line must match, or the change is
    // refused.
    EXPECT_EQ(setReceived(t.db(), kBuyer, Right::Purchases, po + 1, id, true).error().kind, DbError::Kind::Refused);
}

// Two workstations mark the same line received at the same moment: the first wins, the second is
// told, and the line stays received (a toggle would have undone the first).
TEST_F(PurchaseOrderRules, TwoWorkstationsReceivingOneLineHaveOneWinner)
{
    const qint64 po = newOrder();
    const qint64 id = line(po, 1, "1");
    auto other = t.openAnother();
    {
        // The block ends the first workstation's transaction before the second one starts.
        Transaction first(t.db());
        ASSERT_TRUE(first.ok());
        ASSERT_TRUE(setReceived(t.db(), kBuyer, Right::Purchases, po, id, true).ok());
        // The second waits for the first to commit (SQLite's busy wait, PostgreSQL's row lock),
        // so it is run once the first has committed: it then finds the line received.
        ASSERT_TRUE(first.commit().ok());
    }
    // Goes through the second connection and still asks for "received", not for the opposite of
    // what is stored.
    const Status second = setReceived(*other, kBuyer, Right::Purchases, po, id, true);
    EXPECT_EQ(second.error().kind, DbError::Kind::Refused);
    EXPECT_EQ(second.error().description, "This line has already been marked received on another workstation.");
    EXPECT_TRUE((*loadLine(t.db(), id))->received);
}

// A completed order can be deleted as well, and the lines of another order must stay.
TEST_F(PurchaseOrderRules, DeleteTakesTheLinesWithTheOrder)
{
    const qint64 po = newOrder();
    line(po, 1, "1", QStringLiteral("TRUE"));
    const qint64 other = newOrder();
    line(other, 1, "1");
    ASSERT_TRUE(completeOrder(t.db(), kBuyer, Right::Purchases, po).ok());
    // True means an order was removed; the repeat at the end gives false, without an error, as
    // there is nothing left to delete.
    EXPECT_TRUE(*deleteOrder(t.db(), kBuyer, Right::Purchases, po));
    EXPECT_FALSE(loadOrder(t.db(), po)->has_value());
    EXPECT_TRUE(loadLines(t.db(), po)->isEmpty());
    EXPECT_EQ(loadLines(t.db(), other)->size(), 1);
    EXPECT_FALSE(*deleteOrder(t.db(), kBuyer, Right::Purchases, po));
}

// The three orders share one order date, so the date cannot settle their sequence: the higher
// number has to come first. Completing the middle one leaves c and then a on the pending list.
TEST_F(PurchaseOrderRules, ListIsOfOneStatusNewestFirst)
{
    const qint64 a = newOrder();
    const qint64 b = newOrder();
    const qint64 c = newOrder();
    line(b, 1, "1", QStringLiteral("TRUE"));
    ASSERT_TRUE(completeOrder(t.db(), kBuyer, Right::Purchases, b).ok());
    const auto pending = listOrders(t.db(), kPending);
    ASSERT_TRUE(pending.ok());
    ASSERT_EQ(pending->size(), 2);
    EXPECT_EQ(pending->value(0, pending->column("PO_No")).toLongLong(), c);
    EXPECT_EQ(pending->value(1, pending->column("PO_No")).toLongLong(), a);
    EXPECT_EQ(listOrders(t.db(), kComplete)->size(), 1);
}

struct OverdueCase {
    const char* name;
    // A QVariant because the delivery value may be a date, a date with a time, text or nothing at
    // all.
    QVariant delivery;
    bool overdue;
};
class Overdue : public ::testing::TestWithParam<OverdueCase> {};
TEST_P(Overdue, WhenTheDeliveryDayIsPast)
{
    // Today is given as 10 December 2026, so the cases do not depend on the day the tests are run.
    EXPECT_EQ(isOverdue(GetParam().delivery, QDate(2026, 12, 10)), GetParam().overdue);
}
// The whole date counts, not the day of the month: the 28th of November is past although 28 is
// more than 10, and the 5th of January is not although 5 is less. A delivery at 00:01 today is not
// overdue, since the time is ignored, and neither is an order without a date.
INSTANTIATE_TEST_SUITE_P(
    Days, Overdue,
    ::testing::Values(OverdueCase{"Yesterday", QDate(2026, 12, 9), true},
                      OverdueCase{"EarlierTodayIsNot", QDateTime(QDate(2026, 12, 10), QTime(0, 1)), false},
                      OverdueCase{"TwentyEighthOfLastMonth", QStringLiteral("2026-11-28 00:00:00"), true},
                      OverdueCase{"FifthOfNextMonth", QDate(2027, 1, 5), false},
                      OverdueCase{"NoDate", QVariant(), false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the lines

struct LineCase {
    const char* name;
    // The text as typed, so that reading the numbers is part of what is tested.
    const char *qty, *price;
    const char* message;  // "" when the line passes
    // The quantity and the total are compared only for a line that passes.
    qint64 quantity;
    const char* total;
};
class LineChecks : public ::testing::TestWithParam<LineCase> {};
TEST_P(LineChecks, ReadNumbersAsNumbersWhateverTheSeparators)
{
    const LineCase& c = GetParam();
    // The fields are filled by position: the category, five empty texts, then quantity and price.
    // A field put into LineForm before these would shift them without a compile error in this
    // list.
    LineForm f{QStringLiteral("LAPTOP"), {}, {}, {}, {}, {}, QString::fromLatin1(c.qty), QString::fromLatin1(c.price)};
    // The locale is given outright, because it decides that the comma in "1,000" separates
    // thousands.
    const auto r = checkLine(f, QLocale(QLocale::English, QLocale::UnitedKingdom));
    if (*c.message) {
        ASSERT_TRUE(std::holds_alternative<LineRefusal>(r));
        EXPECT_EQ(std::get<LineRefusal>(r).message, c.message);
    } else {
        // If this fails, the result holds the refusal instead, so reading its message here cannot
        // throw.
        ASSERT_TRUE(std::holds_alternative<LineValues>(r)) << std::get<LineRefusal>(r).message.toStdString();
        EXPECT_EQ(std::get<LineValues>(r).quantity, c.quantity);
        EXPECT_EQ(std::get<LineValues>(r).total.toString2(), c.total);
    }
}
// An empty quantity and a blank one have different messages. The last two cases both multiply out
// to 1,000,000,000,000: in TooLarge the quantity fits its column and the product is refused, while
// in the other the quantity is over its limit and that is reported first.
INSTANTIATE_TEST_SUITE_P(
    Lines, LineChecks,
    ::testing::Values(LineCase{"ThreeAt1999", "3", "19.99", "", 3, "59.97"},
                      LineCase{"AThousandWithItsSeparator", "1,000", "2.50", "", 1000, "2500.00"},
                      LineCase{"EmptyQuantity", "", "1", "No Quantity specified!", 0, ""},
                      LineCase{"BlankQuantity", " ", "1", "Only numbers should be entered in Quantity field!", 0, ""},
                      LineCase{"NegativeQuantity", "-2", "10", "The quantity must be a whole number of 1 or more!", 0, ""},
                      LineCase{"FractionalQuantity", "2.5", "10", "The quantity must be a whole number of 1 or more!", 0, ""},
                      LineCase{"EmptyPrice", "1", "", "Unit Price field is empty!", 0, ""},
                      LineCase{"PriceInLetters", "1", "abc",
                               "Use only numerical characters in the Unit Price field!\ne.g. 199.99", 0, ""},
                      LineCase{"NegativePrice", "1", "-1", "The unit price cannot be less than 0!", 0, ""},
                      LineCase{"TooLarge", "1000000000", "1000", "Quantity * unit price is too large", 0, ""},
                      LineCase{"QuantityBeyondItsColumn", "1000000000000", "1",
                               "A quantity cannot be more than 2,147,483,647.", 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The empty form lacks a quantity and a price too; the category has to be named before them.
TEST(LineCheck, ACategoryComesFirst)
{
    const auto r = checkLine(LineForm{});
    ASSERT_TRUE(std::holds_alternative<LineRefusal>(r));
    EXPECT_EQ(std::get<LineRefusal>(r).message, "No Category selected!");
}

TEST_F(PurchaseOrderRules, LinesAreAddedUnreceivedAndUpdatedWhole)
{
    const qint64 po = newOrder();
    // The quotes and commas in the specification must come back unchanged from both the insert and
    // the update.
    LineForm f{QStringLiteral("LAPTOP"), QStringLiteral("14 INCH"), QStringLiteral("LT1"), QStringLiteral("DELL"),
               QStringLiteral("E7450"), QStringLiteral("i5, 8GB, 'refurbished'"), QStringLiteral("3"),
               QStringLiteral("19.99")};
    // checkLine turns the typed numbers into values; addLine and updateLine take both the form,
    // for its texts, and these values, for quantity, price and total.
    const auto v = std::get<LineValues>(checkLine(f));
    const auto id = addLine(t.db(), kBuyer, Right::Purchases, po, f, v);
    ASSERT_TRUE(id.ok());
    // The first star takes the database result's value, the second the line inside it.
    auto l = **loadLine(t.db(), *id);
    EXPECT_FALSE(l.received);
    EXPECT_EQ(l.totalPrice.toString2(), "59.97");
    EXPECT_EQ(l.specification, "i5, 8GB, 'refurbished'");

    f.category = QStringLiteral("DESKTOP");
    f.manufacturer = QStringLiteral("HP");
    // The update writes the form's texts as a whole, so the specification below survives because
    // the form still holds it.
    ASSERT_TRUE(*updateLine(t.db(), kBuyer, Right::Purchases, *id, f, v));
    l = **loadLine(t.db(), *id);
    EXPECT_EQ(l.category, "DESKTOP");
    EXPECT_EQ(l.manufacturer, "HP");
    EXPECT_EQ(l.specification, "i5, 8GB, 'refurbished'");
    EXPECT_TRUE(*deleteLine(t.db(), kBuyer, Right::Purchases, *id));
    // The line is gone by now: updating it gives false and no error, so a caller has to check the
    // value as well.
    EXPECT_FALSE(*updateLine(t.db(), kBuyer, Right::Purchases, *id, f, v));
}

}  // namespace
