#include "fulfilment/rules/DespatchClaim.h"
#include "support/SecondWorkstation.h"
#include "fulfilment/rules/DespatchCompletion.h"
#include "fulfilment/rules/InvoiceActions.h"
#include "sales/rules/InvoiceFigures.h"
#include "DespatchFixture.h"

#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

using despatch::CompletionMode;
using despatch::CompletionRequest;

class Completion : public ::testing::Test {
protected:
    TestDatabase t;
    DespatchFixture f{t.db()};
    qint64 line = 0;
    qint64 order = 0;
    qint64 despatchNo = 0;
    Session anna = DespatchFixture::user("ANNA");

    void SetUp() override
    {
        f.customer("C001", "1000.00");
        line = f.rows().stockLine();
        order = f.order("C001", "240.00");
        despatchNo = f.despatchOf(order, "C001", {{"Despatcher", "ANNA"}});
    }

    Result<despatch::CompletionOutcome> complete(qint64 despatch, CompletionMode mode, const Session& who,
                                                 Database* db = nullptr)
    {
        CompletionRequest r;
        r.despatchNo = despatch;
        r.mode = mode;
        r.salesPerson = "SALLY";
        r.clock = [] { return DespatchFixture::now(); };
        return despatch::completeDespatch(db ? *db : t.db(), who, r);
    }
    qint64 count(const char* table) { return f.rows().count(table); }
    // The hand-over invoiced a direct item of the order: 50.00, billed and debited 60.00, not
    // exported yet.
    qint64 invoicedAtHandOver(const QVariantMap& billing = {})
    {
        const qint64 invoice = f.rows().insert("invoice", {{"Sales_Order_No", order}, {"Status", "Complete"},
                                                           {"Customer_No", "C001"}, {"Despatch_No", despatchNo},
                                                           {"Billed", "60.00"}});
        f.rows().insert("invoice_items", {{"Sales_Order_No", order}, {"Barcode_No", "D1"}, {"Sales_Price", "50.00"},
                                          {"Quantity", 1}, {"Value", "50.00"}, {"Billed_Value", "50.00"}});
        QVariantMap b{{"Invoice_No", invoice}, {"Goods_Net", "50.00"}, {"Goods_Tax", "10.00"}, {"Gross", "60.00"},
                      {"Exported", "FALSE"}};
        for (auto it = billing.begin(); it != billing.end(); ++it)
            b.insert(it.key(), it.value());
        f.rows().insert("invoice_billing", b);
        t->selectRaw("UPDATE contacts SET Balance = 940 WHERE Account_No = 'C001'");
        return invoice;
    }
    // The transaction export records what it collected as sent, in a transaction of its own.
    bool recordExported(Database& db, const sales::InvoiceToExport& sent)
    {
        auto r = inTransaction(db, [&]() -> Result<bool> { return sales::recordExported(db, sent); });
        return r.ok() && *r;
    }
    // Everything waiting for the export is sent.
    void exportAll()
    {
        auto waiting = sales::invoicesToExport(t.db());
        ASSERT_TRUE(waiting.ok());
        for (const sales::InvoiceToExport& sent : *waiting)
            ASSERT_TRUE(recordExported(t.db(), sent));
    }
    QString orderStatus() { return f.value("SELECT Status FROM sales_order WHERE Sales_Order_No = ?", {order}).toString(); }
    QString invoiceStatus(qint64 invoice)
    {
        return f.value("SELECT Status FROM invoice WHERE Invoice_No = ?", {invoice}).toString();
    }
    qint64 invoiceCount() { return f.number("SELECT COUNT(*) FROM invoice WHERE Sales_Order_No = ?", {order}); }
    QString despatchStatus(qint64 d)
    {
        return f.value("SELECT Status FROM despatch WHERE Despatch_No = ?", {d}).toString();
    }
};

// The customer is debited what the invoice bills (two units at 150.00 and 20 % VAT), not the
// gross the order row happens to hold.
TEST_F(Completion, EveryUnitPickedSellsThemRaisesOneInvoiceAndDebitsWhatItBills)
{
    f.unitOn(line, order, despatchNo, "U1", true);
    f.unitOn(line, order, despatchNo, "U2", true);

    auto c = complete(despatchNo, CompletionMode::AllPicked, anna);
    ASSERT_TRUE(c.ok()) << c.error().description.toStdString();

    EXPECT_EQ(c->unitsSent, 2);
    EXPECT_TRUE(c->invoiceRaised);
    EXPECT_EQ(count("stock_items"), 0);
    EXPECT_EQ(f.number("SELECT COUNT(*) FROM released_items WHERE Status = 'Sold'"), 2);
    EXPECT_EQ(f.number("SELECT COUNT(*) FROM invoice_items WHERE Sales_Order_No = ?", {order}), 2);
    EXPECT_EQ(invoiceCount(), 1);
    EXPECT_EQ(f.number("SELECT Invoice_No FROM despatch WHERE Despatch_No = ?", {despatchNo}), c->invoiceNo);
    EXPECT_EQ(f.number("SELECT Despatch_No FROM invoice WHERE Invoice_No = ?", {c->invoiceNo}), despatchNo);
    EXPECT_EQ(despatchStatus(despatchNo), "Complete");
    EXPECT_EQ(c->debited.toString2(), "360.00");
    EXPECT_EQ(f.balance("C001").toString2(), "640.00");
    EXPECT_EQ(f.number("SELECT Quantity_available + Allocated + Faulty FROM stock_batch WHERE Batch_Code = ?", {line}), 0);
}

TEST_F(Completion, AnUnpickedUnitRefusesAWholeCompletionAndChangesNothing)
{
    f.unitOn(line, order, despatchNo, "U1", true);
    f.unitOn(line, order, despatchNo, "U2", false);

    auto c = complete(despatchNo, CompletionMode::AllPicked, anna);
    ASSERT_FALSE(c.ok());
    EXPECT_EQ(c.error().description, despatch::kNotAllPicked);
    EXPECT_EQ(count("stock_items"), 2);
    EXPECT_EQ(despatchStatus(despatchNo), "Pending");
    EXPECT_EQ(f.balance("C001").toString2(), "1000.00");
}

TEST_F(Completion, OverrideSendsUnpickedUnitsForAnAdministratorOnly)
{
    f.unitOn(line, order, despatchNo, "U1", false);

    auto refused = complete(despatchNo, CompletionMode::Override, anna);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(count("stock_items"), 1);

    auto c = complete(despatchNo, CompletionMode::Override, DespatchFixture::user("BOSS", true));
    ASSERT_TRUE(c.ok()) << c.error().description.toStdString();
    EXPECT_EQ(count("stock_items"), 0);
    EXPECT_EQ(f.value("SELECT Despatcher FROM despatch WHERE Despatch_No = ?", {despatchNo}).toString(), "BOSS");
}

TEST_F(Completion, AnotherUsersDespatchIsRefusedToAUser)
{
    f.unitOn(line, order, despatchNo, "U1", true);
    auto c = complete(despatchNo, CompletionMode::AllPicked, DespatchFixture::user("BOB"));
    ASSERT_FALSE(c.ok());
    EXPECT_EQ(c.error().description, "This Sales Order is being processed by ANNA");
    EXPECT_EQ(count("stock_items"), 1);
}

TEST_F(Completion, CompletingTwiceDoesNothingTheSecondTime)
{
    f.unitOn(line, order, despatchNo, "U1", true);
    ASSERT_TRUE(complete(despatchNo, CompletionMode::AllPicked, anna).ok());
    auto again = complete(despatchNo, CompletionMode::AllPicked, anna);
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().description, despatch::kAlreadyComplete);
    EXPECT_EQ(invoiceCount(), 1);
    EXPECT_EQ(f.balance("C001").toString2(), "820.00");
}

// A multi-item order line takes its quantity off the line's Allocated count, never below 0.
struct AllocatedCase {
    const char* name;
    int allocated;
    int after;
};
class MultiItemAllocated : public Completion, public ::testing::WithParamInterface<AllocatedCase> {};

TEST_P(MultiItemAllocated, GoesDownByTheQuantityNotBelowZero)
{
    const qint64 multi = f.rows().stockLine({{"Multi_Item", "TRUE"}, {"Allocated", GetParam().allocated}});
    f.unitOn(multi, order, despatchNo, "M1", true, {{"Multi_Item", "TRUE"}, {"Quantity", 5}});
    ASSERT_TRUE(complete(despatchNo, CompletionMode::AllPicked, anna).ok());
    EXPECT_EQ(f.number("SELECT Allocated FROM stock_batch WHERE Batch_Code = ?", {multi}), GetParam().after);
    EXPECT_EQ(f.number("SELECT Quantity FROM invoice_items WHERE Barcode_No = 'M1'"), 5);
}

INSTANTIATE_TEST_SUITE_P(Lines, MultiItemAllocated,
                         ::testing::Values(AllocatedCase{"EightLeavesThree", 8, 3}, AllocatedCase{"ThreeLeavesZero", 3, 0},
                                           AllocatedCase{"FiveLeavesZero", 5, 0}),
                         [](const ::testing::TestParamInfo<AllocatedCase>& i) { return std::string(i.param.name); });

// The hand-over invoiced a direct item (50.00, billed and debited 60.00); the despatch adds its
// unit to the same invoice and the customer is debited what that adds: 180.00 more.
TEST_F(Completion, AnOrderInvoicedAtHandOverKeepsItsInvoiceAndIsDebitedWhatTheDespatchAdds)
{
    const qint64 direct = f.rows().insert("invoice", {{"Sales_Order_No", order}, {"Status", "Complete"},
                                                      {"Customer_No", "C001"}, {"Despatch_No", despatchNo},
                                                      {"Billed", "60.00"}});
    f.rows().insert("invoice_items", {{"Sales_Order_No", order}, {"Barcode_No", "D1"}, {"Sales_Price", "50.00"},
                                      {"Quantity", 1}, {"Value", "50.00"}, {"Billed_Value", "50.00"}});
    f.rows().insert("invoice_billing", {{"Invoice_No", direct}, {"Goods_Net", "50.00"}, {"Goods_Tax", "10.00"},
                                        {"Gross", "60.00"}, {"Exported", "FALSE"}});
    t->selectRaw("UPDATE contacts SET Balance = 940 WHERE Account_No = 'C001'");
    f.unitOn(line, order, despatchNo, "U1", true);

    auto c = complete(despatchNo, CompletionMode::AllPicked, anna);
    ASSERT_TRUE(c.ok());
    EXPECT_FALSE(c->invoiceRaised);
    EXPECT_EQ(c->invoiceNo, direct);
    EXPECT_EQ(invoiceCount(), 1);
    EXPECT_EQ(f.number("SELECT Invoice_No FROM despatch WHERE Despatch_No = ?", {despatchNo}), direct);
    EXPECT_EQ(c->debited.toString2(), "180.00");
    EXPECT_EQ(f.balance("C001").toString2(), "760.00");
    EXPECT_EQ(Money::fromVariant(f.value("SELECT Billed FROM invoice WHERE Invoice_No = ?", {direct})).toString2(), "240.00");
}

// A unit that cannot leave stock halfway through: nothing of the completion stays.
TEST_F(Completion, AFailureHalfwayLeavesStockInvoicesAndBalanceAsBefore)
{
    f.unitOn(line, order, despatchNo, "U1", true);
    f.unitOn(line, order, despatchNo, "U2", true);
    const qint64 broken = f.unitOn(line, order, despatchNo, "U3", true);
    t->selectRaw("UPDATE stock_items SET Category = NULL WHERE id = ?", {broken});
    const qint64 allocatedBefore = f.number("SELECT Allocated FROM stock_batch WHERE Batch_Code = ?", {line});

    auto c = complete(despatchNo, CompletionMode::AllPicked, anna);
    ASSERT_FALSE(c.ok());
    EXPECT_NE(c.error().kind, DbError::Kind::Refused);

    EXPECT_EQ(f.number("SELECT COUNT(*) FROM stock_items WHERE Status = 'Picked' AND Despatch_No = ?", {despatchNo}), 3);
    EXPECT_EQ(count("released_items"), 0);
    EXPECT_EQ(count("invoice_items"), 0);
    EXPECT_EQ(count("invoice"), 0);
    EXPECT_EQ(despatchStatus(despatchNo), "Pending");
    EXPECT_EQ(f.balance("C001").toString2(), "1000.00");
    EXPECT_EQ(f.number("SELECT Allocated FROM stock_batch WHERE Batch_Code = ?", {line}), allocatedBefore);
}

// Four units, two picked: the picked go now, the rest wait on a remainder despatch that already
// carries the invoice, which lists all four and is debited for them (720.00); completing the
// remainder later raises nothing and debits nothing more.
TEST_F(Completion, PartDespatchThenRemainderInvoicesOnceAndDebitsWhatItBillsOnce)
{
    f.unitOn(line, order, despatchNo, "U1", true);
    f.unitOn(line, order, despatchNo, "U2", false);
    f.unitOn(line, order, despatchNo, "U3", true);
    f.unitOn(line, order, despatchNo, "U4", false);

    auto first = complete(despatchNo, CompletionMode::PartDespatch, anna);
    ASSERT_TRUE(first.ok()) << first.error().description.toStdString();
    const qint64 remainder = first->remainderDespatchNo;
    ASSERT_GT(remainder, 0);
    EXPECT_EQ(first->unitsSent, 2);
    EXPECT_EQ(f.number("SELECT COUNT(*) FROM invoice_items WHERE Sales_Order_No = ?", {order}), 4);
    EXPECT_EQ(f.number("SELECT COUNT(*) FROM stock_items WHERE Despatch_No = ?", {remainder}), 2);
    EXPECT_EQ(f.value("SELECT Despatcher FROM despatch WHERE Despatch_No = ?", {remainder}).toString(), "part despatch");
    EXPECT_EQ(despatchStatus(remainder), "Pending");
    EXPECT_EQ(f.value("SELECT Time FROM despatch WHERE Despatch_No = ?", {remainder}).toString(), "140509");
    EXPECT_EQ(f.number("SELECT Invoice_No FROM despatch WHERE Despatch_No = ?", {remainder}), first->invoiceNo);
    EXPECT_EQ(f.balance("C001").toString2(), "280.00");

    // An administrator opens and closes the remainder, which clears its mark; a user takes it.
    const Session boss = DespatchFixture::user("BOSS", true);
    ASSERT_TRUE(despatch::releaseClaim(t.db(), boss, remainder).ok());
    ASSERT_TRUE(despatch::openDespatch(t.db(), DespatchFixture::user("BOB"), remainder, DespatchFixture::now()).ok());
    t->selectRaw("UPDATE stock_items SET Status = 'Picked' WHERE Despatch_No = ?", {remainder});
    auto second = complete(remainder, CompletionMode::AllPicked, DespatchFixture::user("BOB"));
    ASSERT_TRUE(second.ok()) << second.error().description.toStdString();

    EXPECT_FALSE(second->invoiceRaised);
    EXPECT_EQ(second->invoiceNo, first->invoiceNo);
    EXPECT_TRUE(second->debited.isZero());
    EXPECT_EQ(invoiceCount(), 1);
    EXPECT_EQ(f.number("SELECT COUNT(*) FROM invoice_items WHERE Sales_Order_No = ?", {order}), 4);
    EXPECT_EQ(f.number("SELECT SUM(Quantity) FROM invoice_items WHERE Sales_Order_No = ?", {order}), 4);
    EXPECT_EQ(count("stock_items"), 0);
    EXPECT_EQ(f.balance("C001").toString2(), "280.00");
}

// The remainder is part despatched in its turn: an order line of a multi-item line it passes on
// to a remainder of its own is on the invoice from the first split already, and is billed once.
TEST_F(Completion, ARemainderOfARemainderBillsItsLinesOnce)
{
    const qint64 multi = f.rows().stockLine({{"Multi_Item", "TRUE"}, {"Allocated", 2}});
    f.unitOn(line, order, despatchNo, "U1", true);
    f.unitOn(multi, order, despatchNo, "M1", false, {{"Multi_Item", "TRUE"}, {"Quantity", 2}, {"Sales_Price", "10.00"}});
    f.unitOn(line, order, despatchNo, "U3", false);
    auto first = complete(despatchNo, CompletionMode::PartDespatch, anna);
    ASSERT_TRUE(first.ok()) << first.error().description.toStdString();
    EXPECT_EQ(first->debited.toString2(), "384.00");
    t->selectRaw("UPDATE stock_items SET Status = 'Picked' WHERE Barcode_No = 'U3'");

    auto second = complete(first->remainderDespatchNo, CompletionMode::PartDespatch, DespatchFixture::user("BOSS", true));
    ASSERT_TRUE(second.ok()) << second.error().description.toStdString();
    ASSERT_GT(second->remainderDespatchNo, 0);
    EXPECT_TRUE(second->debited.isZero());
    EXPECT_EQ(f.number("SELECT Quantity FROM invoice_items WHERE Barcode_No = 'M1'"), 2);
    EXPECT_EQ(f.balance("C001").toString2(), "616.00");
}

// Nothing picked: everything waits on the remainder and the empty despatch goes; the order is
// invoiced and debited once all the same, its invoice goes with the remainder, and the
// remainder later adds nothing.
TEST_F(Completion, PartDespatchWithNothingPickedDeletesTheDespatchAndDebitsOnce)
{
    f.unitOn(line, order, despatchNo, "U1", false);

    auto first = complete(despatchNo, CompletionMode::PartDespatch, anna);
    ASSERT_TRUE(first.ok()) << first.error().description.toStdString();
    EXPECT_TRUE(first->despatchDeleted);
    EXPECT_EQ(f.number("SELECT COUNT(*) FROM despatch WHERE Despatch_No = ?", {despatchNo}), 0);
    EXPECT_EQ(invoiceCount(), 1);
    EXPECT_EQ(f.number("SELECT Despatch_No FROM invoice WHERE Invoice_No = ?", {first->invoiceNo}),
              first->remainderDespatchNo);
    EXPECT_EQ(f.balance("C001").toString2(), "820.00");

    t->selectRaw("UPDATE stock_items SET Status = 'Picked'");
    auto second = complete(first->remainderDespatchNo, CompletionMode::AllPicked, DespatchFixture::user("BOSS", true));
    ASSERT_TRUE(second.ok()) << second.error().description.toStdString();
    EXPECT_EQ(invoiceCount(), 1);
    EXPECT_EQ(f.balance("C001").toString2(), "820.00");
}

// The hand-over's invoice named the despatch; when no unit is left on it the invoice follows the
// units to the remainder rather than point at a despatch that is gone.
TEST_F(Completion, AnInvoiceNamingAnEmptiedDespatchFollowsItsRemainder)
{
    const qint64 direct = f.rows().insert("invoice", {{"Sales_Order_No", order}, {"Status", "Complete"},
                                                      {"Customer_No", "C001"}, {"Despatch_No", despatchNo}});
    f.unitOn(line, order, despatchNo, "U1", false);

    auto first = complete(despatchNo, CompletionMode::PartDespatch, anna);
    ASSERT_TRUE(first.ok()) << first.error().description.toStdString();
    ASSERT_TRUE(first->despatchDeleted);
    EXPECT_EQ(first->invoiceNo, direct);
    EXPECT_EQ(f.number("SELECT Despatch_No FROM invoice WHERE Invoice_No = ?", {direct}), first->remainderDespatchNo);
}

// The remainder of a part despatch is cancelled back onto the order (its mark lifted by an
// administrator) and goes out later on another despatch: its units were put on the invoice when
// it was split off, and are not put there again, so the cables are billed once.
TEST_F(Completion, ARemainderCancelledBackOntoTheOrderIsInvoicedOnceWhenItGoesOut)
{
    const qint64 multi = f.rows().stockLine({{"Multi_Item", "TRUE"}, {"Allocated", 5}});
    f.unitOn(line, order, despatchNo, "U1", true);
    f.unitOn(multi, order, despatchNo, "M1", false, {{"Multi_Item", "TRUE"}, {"Quantity", 5}, {"Sales_Price", "2.00"}});
    auto first = complete(despatchNo, CompletionMode::PartDespatch, anna);
    ASSERT_TRUE(first.ok()) << first.error().description.toStdString();
    // 150.00 + 5 x 2.00 at 20 %.
    EXPECT_EQ(f.balance("C001").toString2(), "808.00");

    const qint64 remainder = first->remainderDespatchNo;
    ASSERT_TRUE(despatch::releaseClaim(t.db(), DespatchFixture::user("BOSS", true), remainder).ok());
    ASSERT_TRUE(despatch::cancelOrder(t.db(), anna, remainder).ok());
    const qint64 again = f.despatchOf(order, "C001", {{"Despatcher", "ANNA"}});
    t->selectRaw("UPDATE stock_items SET Despatch_No = ?, Status = 'Picked' WHERE Sales_Order_No = ?", {again, order});
    auto second = complete(again, CompletionMode::AllPicked, anna);
    ASSERT_TRUE(second.ok()) << second.error().description.toStdString();

    EXPECT_EQ(second->invoiceNo, first->invoiceNo);
    EXPECT_EQ(f.number("SELECT Quantity FROM invoice_items WHERE Barcode_No = 'M1'"), 5);
    EXPECT_TRUE(second->debited.isZero());
    EXPECT_EQ(f.balance("C001").toString2(), "808.00");
    EXPECT_EQ(f.number("SELECT Despatch_No FROM invoice WHERE Invoice_No = ?", {first->invoiceNo}), despatchNo);
}

// Two workstations complete the same despatch at once (an administrator beside the claimant):
// one completion, one invoice, one debit; the other is told it is complete already.
// The despatch is being completed while another despatcher opens it from a list that shows it
// pending: the opening waits for the completion, then finds it complete and claims nothing.
TEST_F(Completion, AnOpeningWaitingForTheCompletionIsRefused)
{
    f.unitOn(line, order, despatchNo, "U1", true);
    Transaction first(t.db());
    ASSERT_TRUE(first.ok());
    ASSERT_TRUE(complete(despatchNo, CompletionMode::AllPicked, anna).ok());

    Result<despatch::OpenedDespatch> theirs(DbError::make(0, "not run"));
    ASSERT_TRUE(whileHolding(t.target(), first, [&](Database& db) {
        theirs = despatch::openDespatch(db, DespatchFixture::user("BOSS", true), despatchNo, DespatchFixture::now(),
                                        QStringLiteral("Pending"));
    }));

    ASSERT_FALSE(theirs.ok());
    EXPECT_EQ(theirs.error().description,
              QStringLiteral("Despatch No %1 was completed on another workstation. It was not opened.").arg(despatchNo));
    EXPECT_EQ(despatchStatus(despatchNo), "Complete");
    EXPECT_EQ(f.value("SELECT Despatcher FROM despatch WHERE Despatch_No = ?", {despatchNo}).toString(), "ANNA");
}

TEST_F(Completion, TwoWorkstationsCompletingOneDespatchGetOneWinner)
{
    f.unitOn(line, order, despatchNo, "U1", true);
    f.unitOn(line, order, despatchNo, "U2", true);

    Transaction first(t.db());
    ASSERT_TRUE(first.ok());
    auto mine = complete(despatchNo, CompletionMode::AllPicked, anna);
    ASSERT_TRUE(mine.ok()) << mine.error().description.toStdString();

    Result<despatch::CompletionOutcome> theirs(DbError::make(0, "not run"));
    ASSERT_TRUE(whileHolding(t.target(), first, [&](Database& db) {
        theirs = complete(despatchNo, CompletionMode::Override, DespatchFixture::user("BOSS", true), &db);
    }));

    ASSERT_FALSE(theirs.ok());
    EXPECT_EQ(theirs.error().description, despatch::kAlreadyComplete);
    EXPECT_EQ(invoiceCount(), 1);
    EXPECT_EQ(count("released_items"), 2);
    EXPECT_EQ(f.balance("C001").toString2(), "640.00");
}

// One workstation marks the invoice paid while another's completion adds a unit to it: whichever
// commits first, the other waits for it and works from what it committed. The invoice was raised
// at the hand-over for a direct item (50.00, billed 60.00); the despatch adds 180.00; the order
// row's gross says 500.00, which neither of them takes.
struct PaymentRace {
    const char* name;
    bool paymentFirst;
    const char* balance;  // the customer's balance once both are done
    const char* paid;     // the invoice's Paid then
};
class PaymentBesideCompletion : public Completion, public ::testing::WithParamInterface<PaymentRace> {};

TEST_P(PaymentBesideCompletion, EachWorksFromWhatTheOtherCommitted)
{
    const qint64 invoice = f.rows().insert("invoice", {{"Sales_Order_No", order}, {"Status", "Complete"},
                                                       {"Customer_No", "C001"}, {"Despatch_No", despatchNo},
                                                       {"Billed", "60.00"}});
    f.rows().insert("invoice_items", {{"Sales_Order_No", order}, {"Barcode_No", "D1"}, {"Sales_Price", "50.00"},
                                      {"Quantity", 1}, {"Value", "50.00"}, {"Billed_Value", "50.00"}});
    f.rows().insert("invoice_billing", {{"Invoice_No", invoice}, {"Goods_Net", "50.00"}, {"Goods_Tax", "10.00"},
                                        {"Gross", "60.00"}, {"Exported", "FALSE"}});
    t->selectRaw("UPDATE contacts SET Balance = 940 WHERE Account_No = 'C001'");
    t->selectRaw("UPDATE sales_order SET Gross = 500 WHERE Sales_Order_No = ?", {order});
    f.unitOn(line, order, despatchNo, "U1", true);

    auto completion = [&](Database& db) { return complete(despatchNo, CompletionMode::AllPicked, anna, &db).ok(); };
    const Session boss = DespatchFixture::user("BOSS", true);
    auto payment = [&](Database& db) {
        auto r = invoices::markPaid(db, boss, invoice, QDate(2026, 3, 20));
        return r.ok() && r->result == invoices::Payment::Marked;
    };
    const bool paymentFirst = GetParam().paymentFirst;

    Transaction held(t.db());
    ASSERT_TRUE(held.ok());
    ASSERT_TRUE(paymentFirst ? payment(t.db()) : completion(t.db()));
    bool secondDone = false;
    ASSERT_TRUE(whileHolding(t.target(), held,
                             [&](Database& db) { secondDone = paymentFirst ? completion(db) : payment(db); }));

    EXPECT_TRUE(secondDone);
    // Paid stands only while nothing is outstanding: what the despatch billed after it is owed.
    EXPECT_EQ(f.value("SELECT Paid FROM invoice WHERE Invoice_No = ?", {invoice}).toString(), GetParam().paid);
    EXPECT_EQ(Money::fromVariant(f.value("SELECT Billed FROM invoice WHERE Invoice_No = ?", {invoice})).toString2(), "240.00");
    EXPECT_EQ(f.balance("C001").toString2(), GetParam().balance);
}

INSTANTIATE_TEST_SUITE_P(Orders, PaymentBesideCompletion,
                         ::testing::Values(PaymentRace{"CompletionFirstPaymentGivesBackTheWhole", false, "1000.00", "TRUE"},
                                           PaymentRace{"PaymentFirstTheDespatchIsStillOwed", true, "820.00", "FALSE"}),
                         [](const ::testing::TestParamInfo<PaymentRace>& i) { return std::string(i.param.name); });

// A return sent back: the units attached to its despatch leave stock without invoice or debit,
// and the return's picked units are recorded as sent back.
TEST_F(Completion, AReturnDespatchSendsItsUnitsWithoutInvoiceOrDebit)
{
    const qint64 ret = f.rows().insert("return_s", {{"Customer_No", "C001"}, {"Status", "Pending"}});
    const qint64 back = f.rows().insert("despatch", {{"Return_No", ret}, {"Return", "TRUE"}, {"Customer_No", "C001"},
                                                     {"Status", "Pending"}, {"Despatcher", "ANNA"}});
    f.rows().unit(line, {{"Barcode_No", "R1"}, {"Status", "Sold"}, {"Despatch_No", back}});
    f.rows().unit(line, {{"Barcode_No", "KEPT"}});
    f.rows().insert("returned_items", {{"Return_No", ret}, {"Barcode_No", "R1"}, {"Status", "Picked"}, {"Despatch_No", back}});
    f.rows().insert("returned_items", {{"Return_No", ret}, {"Barcode_No", "R2"}, {"Status", "Repaired"}});

    auto c = complete(back, CompletionMode::AllPicked, anna);
    ASSERT_TRUE(c.ok()) << c.error().description.toStdString();

    EXPECT_EQ(f.number("SELECT COUNT(*) FROM stock_items WHERE Barcode_No = 'R1'"), 0);
    EXPECT_EQ(f.number("SELECT COUNT(*) FROM released_items WHERE Barcode_No = 'R1'"), 1);
    EXPECT_EQ(f.number("SELECT COUNT(*) FROM stock_items WHERE Barcode_No = 'KEPT'"), 1);
    EXPECT_EQ(count("invoice_items"), 0);
    EXPECT_EQ(count("invoice"), 0);
    EXPECT_EQ(f.value("SELECT Status FROM returned_items WHERE Barcode_No = 'R1'").toString(), "Returned to Customer");
    EXPECT_EQ(f.value("SELECT Status FROM returned_items WHERE Barcode_No = 'R2'").toString(), "Repaired");
    EXPECT_EQ(despatchStatus(back), "Complete");
    EXPECT_EQ(f.balance("C001").toString2(), "1000.00");
}

// The export has collected what the invoice billed at the hand-over (60.00) and marks it sent
// while a completion on another workstation bills the despatched unit (180.00). Whichever commits
// first, the other waits for it and works from what it committed: the billing the export did not
// send keeps the invoice waiting, and the next export sends it.
struct ExportRace {
    const char* name;
    bool exportFirst;
};
class ExportBesideCompletion : public Completion, public ::testing::WithParamInterface<ExportRace> {};

TEST_P(ExportBesideCompletion, WhatTheExportDidNotSendWaitsForTheNextExport)
{
    const qint64 invoice = invoicedAtHandOver();
    f.unitOn(line, order, despatchNo, "U1", true);
    auto collected = sales::invoicesToExport(t.db());
    ASSERT_TRUE(collected.ok());
    ASSERT_EQ(collected->size(), 1);
    const sales::InvoiceToExport sent = collected->front();
    ASSERT_EQ(sent.billings.size(), 1);

    auto completion = [&](Database& db) { return complete(despatchNo, CompletionMode::AllPicked, anna, &db).ok(); };
    auto marking = [&](Database& db) { return recordExported(db, sent); };
    const bool exportFirst = GetParam().exportFirst;

    Transaction held(t.db());
    ASSERT_TRUE(held.ok());
    ASSERT_TRUE(exportFirst ? marking(t.db()) : completion(t.db()));
    bool secondDone = false;
    ASSERT_TRUE(whileHolding(t.target(), held,
                             [&](Database& db) { secondDone = exportFirst ? completion(db) : marking(db); }));
    EXPECT_TRUE(secondDone);

    EXPECT_EQ(invoiceStatus(invoice), "Complete");
    EXPECT_EQ(orderStatus(), "In Despatch");
    EXPECT_EQ(f.balance("C001").toString2(), "760.00");
    auto next = sales::invoicesToExport(t.db());
    ASSERT_TRUE(next.ok());
    ASSERT_EQ(next->size(), 1);
    const sales::InvoiceToExport& rest = next->front();
    EXPECT_EQ(rest.billings.size(), 1);
    EXPECT_EQ((MaybeMoney(rest.goodsNet) + rest.goodsTax)->toString2(), "180.00");

    // With that sent, nothing of the order is left to despatch or to export.
    ASSERT_TRUE(recordExported(t.db(), rest));
    EXPECT_EQ(invoiceStatus(invoice), "Uploaded");
    EXPECT_EQ(orderStatus(), "Uploaded");
    EXPECT_EQ(f.number("SELECT COUNT(*) FROM invoice_billing WHERE Exported = 'FALSE'"), 0);
}

INSTANTIATE_TEST_SUITE_P(Orders, ExportBesideCompletion,
                         ::testing::Values(ExportRace{"CompletionFirst", false}, ExportRace{"ExportFirst", true}),
                         [](const ::testing::TestParamInfo<ExportRace>& i) { return std::string(i.param.name); });

// The invoice went to the export while the order's remainder was still in despatch; the remainder
// leaves later and bills nothing more (its rows were billed when it was split off). Nothing of
// the order is left to despatch or to export, so the order is 'Uploaded' with its invoice.
TEST_F(Completion, TheLastOfAnExportedOrderLeavingWithoutBillingMoreUploadsTheOrder)
{
    f.unitOn(line, order, despatchNo, "U1", true);
    f.unitOn(line, order, despatchNo, "U2", false);
    auto first = complete(despatchNo, CompletionMode::PartDespatch, anna);
    ASSERT_TRUE(first.ok()) << first.error().description.toStdString();
    exportAll();
    EXPECT_EQ(invoiceStatus(first->invoiceNo), "Uploaded");
    EXPECT_EQ(orderStatus(), "In Despatch");

    auto rest = complete(first->remainderDespatchNo, CompletionMode::Override, DespatchFixture::user("BOSS", true));
    ASSERT_TRUE(rest.ok()) << rest.error().description.toStdString();
    EXPECT_TRUE(rest->debited.isZero());
    EXPECT_EQ(invoiceStatus(first->invoiceNo), "Uploaded");
    EXPECT_EQ(orderStatus(), "Uploaded");
}

// The last of the order bills more: its invoice waits for the export again, and so does the order.
TEST_F(Completion, TheLastOfAnExportedOrderBillingMoreWaitsForTheExport)
{
    const qint64 invoice = invoicedAtHandOver();
    f.unitOn(line, order, despatchNo, "U1", true);
    exportAll();
    EXPECT_EQ(invoiceStatus(invoice), "Uploaded");
    EXPECT_EQ(orderStatus(), "In Despatch");

    auto c = complete(despatchNo, CompletionMode::AllPicked, anna);
    ASSERT_TRUE(c.ok()) << c.error().description.toStdString();
    EXPECT_EQ(c->debited.toString2(), "180.00");
    EXPECT_EQ(invoiceStatus(invoice), "Complete");
    EXPECT_EQ(orderStatus(), "In Despatch");
    exportAll();
    EXPECT_EQ(orderStatus(), "Uploaded");
}

// The invoice billed a direct item at 10.03 before; the despatch adds a unit at 9.99, priced at
// 20 %. Over both, the VAT is 4.00 (20.02 at 20 %), so after 2.01 billed at 20 % the unit adds
// 1.99; a billing an earlier version made at 17.5 % is no part of that, and the unit's VAT is
// rounded alone.
struct EarlierBilling {
    const char* name;
    const char* rate;  // of the earlier billing
    const char* tax;   // its VAT on 10.03
    const char* gross;
    const char* debited;
};
class AfterAnEarlierBilling : public Completion, public ::testing::WithParamInterface<EarlierBilling> {};

TEST_P(AfterAnEarlierBilling, TheVatIsWorkedOutOverWhatWasBilledAtTheSameRate)
{
    const EarlierBilling& c = GetParam();
    const qint64 invoice = invoicedAtHandOver({{"Goods_Net", "10.03"}, {"Goods_Tax", c.tax}, {"Gross", c.gross}, {"Tax_Rate", c.rate},
                                               {"CarrTax_Rate", c.rate}, {"Surcharge_Percent", "0"}});
    t->selectRaw("UPDATE invoice SET Tax_Code = 'T1', Tax_Rate = 20, CarrTax_Code = 'T1', CarrTax_Rate = 20, "
                 "Payment_Type = 'Account', Surcharge_Percent = 0 WHERE Invoice_No = ?",
                 {invoice});
    t->selectRaw("UPDATE invoice_items SET Value = 10.03, Billed_Value = 10.03 WHERE Sales_Order_No = ?", {order});
    f.unitOn(line, order, despatchNo, "U1", true, {{"Sales_Price", "9.99"}});

    auto done = complete(despatchNo, CompletionMode::AllPicked, anna);
    ASSERT_TRUE(done.ok()) << done.error().description.toStdString();
    EXPECT_EQ(done->debited.toString2(), c.debited);
    EXPECT_EQ(Money::fromVariant(f.value("SELECT Tax_Rate FROM invoice_billing WHERE Invoice_No = ? ORDER BY id DESC",
                                         {invoice}))
                  .toString2(),
              "20.00");
}

INSTANTIATE_TEST_SUITE_P(Rates, AfterAnEarlierBilling,
                         ::testing::Values(EarlierBilling{"AtTheSameRate", "20", "2.01", "12.04", "11.98"},
                                           EarlierBilling{"AtAnotherRate", "17.5", "1.76", "11.79", "11.99"}),
                         [](const ::testing::TestParamInfo<EarlierBilling>& i) { return std::string(i.param.name); });

}  // namespace
