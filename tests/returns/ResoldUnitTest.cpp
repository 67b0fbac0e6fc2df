// One barcode sold to two customers in turn: sold to A, returned and credited (the unit stays
// among the released units, as a credit from a return leaves it), bought back, sold to B,
// returned and credited. Every way back takes the released row of its own return and sale, and
// the other sale's row stays where it is; the credit's margin and the unit card's Goods Out are
// those of the sale in question, and a unit bought back meanwhile is left alone.
#include "fulfilment/windows/DespatchWindows.h"
#include "returns/ReturnRows.h"
#include "returns/ReturnWindowsFixture.h"
#include "returns/rules/Credits.h"
#include "returns/rules/ReturnBooking.h"
#include "returns/rules/ReturnCredit.h"
#include "returns/rules/ReturnedUnit.h"
#include "returns/windows/CreditNoteWindow.h"
#include "returns/windows/ReturnWindows.h"
#include "returns/windows/ReturnedUnitWindow.h"
#include "stock/rules/StockMovements.h"
#include "stock/windows/StockWindows.h"
#include "stock/windows/UnitCard.h"
#include "support/SecondWorkstation.h"
#include "support/UserHolding.h"
#include "ui/RowSetModel.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <atomic>
#include <optional>
#include <thread>

namespace {

// The credit notes' user, who reached them through the credit list.
const Session kClerk = userHolding(QStringLiteral("CLERK"), Right::Credits);

const QString kBarcode = QStringLiteral("TWICE-1");

// What a released row holds, to tell which one moved: "<none>" once it has left.
QString releasedRow(TestDatabase& t, qint64 id)
{
    auto r = t->selectRaw("SELECT Sales_Order_No, Return_No, Status, Fault_Report FROM released_items WHERE id = ?",
                          {id});
    if (!r || r->isEmpty())
        return QStringLiteral("<none>");
    const auto& row = r->rows[0];
    return QStringLiteral("order %1, return %2, %3, %4")
        .arg(row[0].toString(), row[1].isNull() ? QStringLiteral("-") : row[1].toString(), row[2].toString(),
             row[3].toString().trimmed());
}

// The unit's row in stock: "<none>" when it is not there.
QString stockRow(TestDatabase& t)
{
    auto r = t->selectRaw("SELECT Sales_Order_No, Return_No, Status, Location FROM stock_items WHERE Barcode_No = ?",
                          {kBarcode});
    if (!r || r->isEmpty())
        return QStringLiteral("<none>");
    const auto& row = r->rows[0];
    return QStringLiteral("order %1, return %2, %3, %4")
        .arg(row[0].isNull() ? QStringLiteral("-") : row[0].toString(),
             row[1].isNull() ? QStringLiteral("-") : row[1].toString(), row[2].toString(), row[3].toString());
}

// ---------------------------------------------------------------- the rules

class ResoldUnit : public ::testing::Test {
protected:
    TestDatabase t;
    Rows rows{t.db()};
    ReturnRows r{rows};
    Session admin{0, "BOSS", "BO", true};
    sales::TaxTable taxes{{"T1", *Money::fromUnits(200000)}};
    qint64 line = 0;

    struct SaleOf {
        ReturnRows::Sale sale;
        qint64 released = 0;  // the sale's released row
        qint64 ret = 0;
        qint64 credit = 0;
    };
    SaleOf a, b;

    void SetUp() override
    {
        rows.contact("CA");
        rows.contact("CB");
        line = rows.stockLine();
        rows.insert("return_s", {{"Status", "Complete"}});  // return numbers apart from order numbers
    }

    // The unit booked in (again, at `cost`) and sold on a new order of the customer at `price`:
    // allocated, then released onto the order's invoice as the despatch's completion does.
    SaleOf sell(const QString& customer, const char* cost = "80.00", const char* price = "100.00")
    {
        SaleOf s;
        s.sale = r.sale(customer);
        const qint64 unit = rows.unit(line, {{"Barcode_No", kBarcode}, {"Status", "Sold"}, {"Allocated", "TRUE"},
                                             {"Sales_Order_No", s.sale.order}, {"Despatch_No", s.sale.despatch},
                                             {"Unit_Price", cost}, {"Sales_Price", price}, {"Fault_Report", "OK"}});
        const movements::Outcome out = movements::releaseStockItem(t.db(), unit, true);
        EXPECT_TRUE(out.ok()) << movements::releaseMessage(out, kBarcode).toStdString();
        auto released = t->selectRaw("SELECT MAX(id) FROM released_items WHERE Barcode_No = ?", {kBarcode});
        s.released = released && !released->isEmpty() ? released->rows[0][0].toLongLong() : 0;
        return s;
    }
    // The unit scanned onto a new return of the customer.
    void bookReturn(SaleOf& s, const QString& customer)
    {
        s.ret = r.pendingReturn({{"Customer_No", customer}});
        returns::BookingRequest req;
        req.returnNo = s.ret;
        req.barcode = kBarcode;
        auto booked = returns::bookUnit(t.db(), admin, req);
        ASSERT_TRUE(booked.ok()) << booked.error().description.toStdString();
        ASSERT_TRUE(booked->ok()) << int(booked->refusal);
    }
    void creditReturn(SaleOf& s)
    {
        auto c = returns::creditReturn(t.db(), admin, taxes, s.ret, std::nullopt, QDate(2026, 3, 20));
        ASSERT_TRUE(c.ok()) << c.error().description.toStdString();
        ASSERT_TRUE(c->ok()) << int(c->refusal);
        s.credit = c->creditNo;
    }
    returns::OutcomeRequest outcome(const SaleOf& s, returns::Outcome o)
    {
        returns::OutcomeRequest req;
        req.returnNo = s.ret;
        req.barcode = kBarcode;
        req.outcome = o;
        req.despatchNote = false;
        req.location = QStringLiteral("BAY 4");
        return req;
    }
    // The sale's released row as its return left it.
    QString saleRow(const SaleOf& s, const char* status, const QString& report)
    {
        return QStringLiteral("order %1, return %2, %3, %4").arg(s.sale.order).arg(s.ret).arg(QLatin1String(status), report);
    }

    // A sold to and credited, the unit bought back and sold to B, who returns it.
    void upToTheSecondReturn()
    {
        a = sell("CA");
        bookReturn(a, "CA");
        creditReturn(a);
        b = sell("CB");
        bookReturn(b, "CB");
    }
};

TEST_F(ResoldUnit, EachSaleIsReturnedAndCreditedOnItsOwnRow)
{
    a = sell("CA");
    EXPECT_EQ(stockRow(t), "<none>");
    bookReturn(a, "CA");
    creditReturn(a);
    const QString aCredited = saleRow(a, "Sold", "OK");
    EXPECT_EQ(releasedRow(t, a.released), aCredited);

    b = sell("CB");
    EXPECT_EQ(releasedRow(t, a.released), aCredited) << "selling the unit again leaves the first sale alone";
    EXPECT_EQ(releasedRow(t, b.released), QStringLiteral("order %1, return -, Sold, OK").arg(b.sale.order));

    bookReturn(b, "CB");
    EXPECT_EQ(releasedRow(t, b.released), saleRow(b, "Sold", "OK"));
    EXPECT_EQ(releasedRow(t, a.released), aCredited);
    creditReturn(b);

    auto back = credit::returnCreditItem(t.db(), kClerk, b.credit, kBarcode, false);
    ASSERT_TRUE(back.ok()) << back.error().description.toStdString();
    EXPECT_EQ(int(back->outcome), int(credit::StockAction::Done));
    EXPECT_EQ(releasedRow(t, b.released), "<none>");
    EXPECT_EQ(stockRow(t), QStringLiteral("order -, return %1, In Stock, SHELF 1").arg(b.ret));
    EXPECT_EQ(releasedRow(t, a.released), aCredited);
    EXPECT_EQ(rows.valueOf("stock_batch", "Batch_Code", line, "Quantity_available").toLongLong(), 1);
}

// Two workstations put B's credited unit back at the same moment: the second waits for the
// first, finds the row gone and is told so; the unit is in stock once and A's row stays.
TEST_F(ResoldUnit, TwoWorkstationsPuttingBackOneCreditedUnitGetOneWinner)
{
    upToTheSecondReturn();
    creditReturn(b);
    const QString aBefore = releasedRow(t, a.released);

    Transaction mine(t.db());
    ASSERT_TRUE(mine.ok());
    auto won = credit::returnCreditItem(t.db(), kClerk, b.credit, kBarcode, false);
    ASSERT_TRUE(won.ok()) << won.error().description.toStdString();
    ASSERT_EQ(int(won->outcome), int(credit::StockAction::Done));

    std::optional<Result<credit::StockActionResult>> lost;
    ASSERT_TRUE(whileHolding(t.target(), mine,
                             [&](Database& db) {
                                 lost = credit::returnCreditItem(db, kClerk, b.credit, kBarcode, false);
                             }));

    ASSERT_TRUE(lost.has_value());
    ASSERT_TRUE(lost->ok()) << lost->error().description.toStdString();
    EXPECT_EQ(int((*lost)->outcome), int(credit::StockAction::NotReleased));
    EXPECT_EQ(releasedRow(t, b.released), "<none>");
    EXPECT_EQ(stockRow(t), QStringLiteral("order -, return %1, In Stock, SHELF 1").arg(b.ret));
    EXPECT_EQ(releasedRow(t, a.released), aBefore);
    EXPECT_EQ(rows.valueOf("stock_batch", "Batch_Code", line, "Quantity_available").toLongLong(), 1);
}

// Each way back of B's unit, from the returned-unit window's outcomes and the credit note's
// stock actions (after the return is credited).
struct WayBack {
    const char* name;
    std::optional<returns::Outcome> outcome;  // none: the credit note's Return to Stock
    bool asFaulty;                            // the credit note's Return as Faulty
    const char* bRow;                         // B's released row afterwards, "<none>" once it moved
    const char* inStock;                      // the unit in stock afterwards
};

class ResoldUnitWayBack : public ResoldUnit, public ::testing::WithParamInterface<WayBack> {};

TEST_P(ResoldUnitWayBack, TakesOnlyTheSecondSalesRow)
{
    const WayBack& w = GetParam();
    upToTheSecondReturn();
    if (!w.outcome)
        creditReturn(b);
    const QString aBefore = releasedRow(t, a.released);

    if (w.outcome) {
        auto done = returns::recordOutcome(t.db(), admin, outcome(b, *w.outcome));
        ASSERT_TRUE(done.ok()) << done.error().description.toStdString();
    } else {
        auto done = credit::returnCreditItem(t.db(), kClerk, b.credit, kBarcode, w.asFaulty);
        ASSERT_TRUE(done.ok()) << done.error().description.toStdString();
        EXPECT_EQ(int(done->outcome), int(credit::StockAction::Done));
    }

    const auto filled = [&](const char* text) {
        return QString::fromUtf8(text)
            .replace(QLatin1String("{order}"), QString::number(b.sale.order))
            .replace(QLatin1String("{return}"), QString::number(b.ret));
    };
    EXPECT_EQ(releasedRow(t, b.released), filled(w.bRow));
    EXPECT_EQ(stockRow(t), filled(w.inStock));
    EXPECT_EQ(releasedRow(t, a.released), aBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Returns, ResoldUnitWayBack,
    ::testing::Values(
        WayBack{"Restocked", returns::Outcome::Restocked, false, "<none>",
                "order -, return {return}, In Stock, SHELF 1"},
        WayBack{"ToSupplier", returns::Outcome::ToSupplier, false, "<none>",
                "order -, return {return}, In Stock, SUPPLIER"},
        WayBack{"Repaired", returns::Outcome::Repaired, false, "order {order}, return -, Sold, OK - UNIT REPAIRED",
                "<none>"},
        WayBack{"ToCustomer", returns::Outcome::ToCustomer, false,
                "order {order}, return {return}, Sold, OK - ITEM RETURNED TO CUSTOMER", "<none>"},
        WayBack{"CreditReturnToStock", std::nullopt, false, "<none>", "order -, return {return}, In Stock, SHELF 1"},
        WayBack{"CreditReturnAsFaulty", std::nullopt, true, "<none>", "order -, return {return}, In Stock, SHELF 1"}),
    [](const auto& info) { return std::string(info.param.name); });

// B's credit is worked out from B's sale (bought back at 90.00, sold at 150.00), not from A's
// (80.00 and 100.00), wherever B's unit is when the return is credited: still as returned, repaired
// (the return's mark taken off), or back in stock by the return's outcome.
struct MarginCase {
    const char* name;
    std::optional<returns::Outcome> before;  // recorded on B's return before it is credited
};

class ResoldUnitMargin : public ResoldUnit, public ::testing::WithParamInterface<MarginCase> {};

TEST_P(ResoldUnitMargin, TheCreditsMarginIsThatOfItsOwnSale)
{
    a = sell("CA");
    bookReturn(a, "CA");
    creditReturn(a);
    EXPECT_EQ(Money::fromVariant(rows.valueOf("credits", "Credit_No", a.credit, "Margin")).toString2(), "-20.00");
    b = sell("CB", "90.00", "150.00");
    bookReturn(b, "CB");
    if (const auto& o = GetParam().before) {
        ASSERT_TRUE(returns::recordOutcome(t.db(), admin, outcome(b, *o)).ok());
    }
    creditReturn(b);
    EXPECT_EQ(Money::fromVariant(rows.valueOf("credits", "Credit_No", b.credit, "Margin")).toString2(), "-60.00");
    EXPECT_EQ(Money::fromVariant(rows.valueOf("credits", "Credit_No", a.credit, "Margin")).toString2(), "-20.00");
}

INSTANTIATE_TEST_SUITE_P(Returns, ResoldUnitMargin,
                         ::testing::Values(MarginCase{"AsReturned", std::nullopt},
                                           MarginCase{"Repaired", returns::Outcome::Repaired},
                                           MarginCase{"Restocked", returns::Outcome::Restocked},
                                           MarginCase{"SentToSupplier", returns::Outcome::ToSupplier}),
                         [](const auto& info) { return std::string(info.param.name); });

// A repair takes the return's mark off the unit: what follows still finds the unit of the
// return's own sale.
TEST_F(ResoldUnit, ARepairedUnitIsRestockedFromItsOwnSale)
{
    upToTheSecondReturn();
    ASSERT_TRUE(returns::recordOutcome(t.db(), admin, outcome(b, returns::Outcome::Repaired)).ok());
    // A's unit repaired on its return too: neither released row carries a return any more.
    ASSERT_TRUE(t->selectRaw("UPDATE released_items SET Return_No = NULL WHERE id = ?", {a.released}).ok());
    const QString aBefore = releasedRow(t, a.released);

    auto done = returns::recordOutcome(t.db(), admin, outcome(b, returns::Outcome::Restocked));
    ASSERT_TRUE(done.ok()) << done.error().description.toStdString();
    EXPECT_EQ(releasedRow(t, b.released), "<none>");
    EXPECT_EQ(stockRow(t), QStringLiteral("order -, return %1, In Stock, SHELF 1").arg(b.ret));
    EXPECT_EQ(releasedRow(t, a.released), aBefore);
}

// ---------------------------------------------------------------- through the windows

// The state the rules above leave before B's unit comes back: A's sale credited, B's return
// booked and, for the credit note, credited.
class ResoldUnitWindows : public ReturnWindowsFixture {
protected:
    qint64 line = 0;
    qint64 retA = 0, retB = 0;
    qint64 rowA = 0, rowB = 0;

    void SetUp() override
    {
        ReturnWindowsFixture::SetUp();
        rows.contact("CA");
        rows.contact("CB");
        line = rows.stockLine();
        retA = rows.insert("return_s", {{"Status", "Complete"}, {"Customer_No", "CA"}, {"Sales_Order_No", 11}});
        retB = rows.insert("return_s", {{"Status", "Pending"}, {"Customer_No", "CB"}, {"Sales_Order_No", 22}});
        // A paid 100.00 for a unit that cost 80.00; bought back, it cost 90.00 and B paid 150.00.
        rowA = rows.releasedUnit(line, {{"Barcode_No", kBarcode}, {"Status", "Sold"}, {"Sales_Order_No", 11},
                                        {"Return_No", retA}, {"Fault_Report", "OK"}, {"Unit_Price", "80.00"},
                                        {"Sales_Price", "100.00"}});
        rowB = rows.releasedUnit(line, {{"Barcode_No", kBarcode}, {"Status", "Sold"}, {"Sales_Order_No", 22},
                                        {"Return_No", retB}, {"Fault_Report", "OK"}, {"Unit_Price", "90.00"},
                                        {"Sales_Price", "150.00"}});
        for (qint64 ret : {retA, retB})
            rows.insert("returned_items", {{"Return_No", ret}, {"Barcode_No", kBarcode}, {"Quantity", 1},
                                           {"Cost_Of_Time", "0"}, {"Cost_Of_Parts", "0"}});
    }
};

TEST_F(ResoldUnitWindows, RepairAndRestockBringsBackTheUnitOfItsOwnReturn)
{
    ctx.navigator->openReturnedUnit(retB, kBarcode);
    auto* w = windows.find<ReturnedUnitWindow>(kReturnedUnitName);
    ASSERT_NE(w, nullptr);
    ui.answer(ui::Answer::Yes);
    QTest::mouseClick(child<QPushButton>(w, "cbtRestock"), Qt::LeftButton);
    EXPECT_FALSE(windows.isLoaded(kReturnedUnitName)) << ui.messages().join('\n').toStdString();

    EXPECT_EQ(releasedRow(t, rowB), "<none>");
    EXPECT_EQ(stockRow(t), QStringLiteral("order -, return %1, In Stock, SHELF 1").arg(retB));
    EXPECT_EQ(releasedRow(t, rowA), QStringLiteral("order 11, return %1, Sold, OK").arg(retA));
}

TEST_F(ResoldUnitWindows, TheCreditNotesReturnToStockBringsBackTheUnitOfItsOwnReturn)
{
    ASSERT_TRUE(t->selectRaw("UPDATE return_s SET Status = 'Complete' WHERE Return_No = ?", {retB}).ok());
    const qint64 creditB = rows.insert("credits", {{"Status", "Complete"}, {"Return_No", retB}, {"Customer_No", "CB"}});
    rows.insert("credit_items", {{"credit_no", creditB}, {"barcode_no", kBarcode}, {"manufacturer", "DELL"},
                                 {"sales_price", "100"}, {"quantity", 1}, {"value", "100"}});
    ctx.navigator->openCreditNote(creditB);
    auto* w = windows.find<CreditNoteWindow>(kCreditNoteName);
    ASSERT_NE(w, nullptr);
    child<DataGrid>(w, "ItemsGrd")->selectRowIndex(0);
    child<QMenu>(w, "mnuCreditsPop")->findChild<QAction*>("mnuReturnStock")->trigger();
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('\n').toStdString();

    EXPECT_EQ(releasedRow(t, rowB), "<none>");
    EXPECT_EQ(stockRow(t), QStringLiteral("order -, return %1, In Stock, SHELF 1").arg(retB));
    EXPECT_EQ(releasedRow(t, rowA), QStringLiteral("order 11, return %1, Sold, OK").arg(retA));
    EXPECT_EQ(rows.valueOf("stock_batch", "Batch_Code", line, "Quantity_available").toLongLong(), 1);
}

// B's return credited from its window: the margin is B's sale's, 90.00 - 150.00, as each sale's
// invoice billed the unit.
TEST_F(ResoldUnitWindows, TheCreditOfTheSecondReturnTakesTheMarginOfTheSecondSale)
{
    for (const auto& [order, price] : {std::pair{11, "100.00"}, std::pair{22, "150.00"}})
        rows.insert("invoice_items", {{"Sales_Order_No", order}, {"Barcode_No", kBarcode}, {"Sales_Price", price},
                                      {"Quantity", 1}, {"Value", price}});
    ctx.navigator->openReturnRecord(retB);
    QWidget* w = windows.find(kReturnRecordName);
    ASSERT_NE(w, nullptr);
    ui.answer(ui::Answer::No);  // no carriage
    QTest::mouseClick(child<QPushButton>(w, "cbtCredit"), Qt::LeftButton);
    auto credit = t->selectRaw("SELECT Margin FROM credits WHERE Return_No = ?", {retB});
    ASSERT_TRUE(credit && credit->size() == 1) << ui.messages().join('\n').toStdString();
    EXPECT_EQ(Money::fromVariant(credit->value(0, "Margin")).toString2(), "-60.00");
}

// The unit card on the unit that left stock shows its latest sale, B's; Goods Out tells where that
// sale went, also while the barcode is in stock again as a unit bought back for another order.
struct ShownSaleCase {
    const char* name;
    bool boughtBack;
};

class ResoldUnitGoodsOut : public ResoldUnitWindows, public ::testing::WithParamInterface<ShownSaleCase> {};

TEST_P(ResoldUnitGoodsOut, GoodsOutTellsTheSaleTheCardShows)
{
    registerStockWindows(ctx);
    registerDespatchWindows(ctx);
    // Each released row on an order of its own customer's.
    const auto soldTo = [&](const char* customer, qint64 row) {
        const qint64 order = rows.insert("sales_order", {{"Customer_No", customer}});
        EXPECT_TRUE(t->selectRaw("UPDATE released_items SET Sales_Order_No = ? WHERE id = ?", {order, row}).ok());
        return order;
    };
    soldTo("CA", rowA);
    const qint64 orderB = soldTo("CB", rowB);
    if (GetParam().boughtBack) {
        rows.contact("CC");
        const qint64 orderC = rows.insert("sales_order", {{"Customer_No", "CC"}});
        rows.unit(line, {{"Barcode_No", kBarcode}, {"Status", "In Stock"}, {"Allocated", "TRUE"},
                         {"Sales_Order_No", orderC}});
    }

    ASSERT_TRUE(ctx.navigator->openUnitCard(kBarcode, true, Right::Stock).ok());
    auto* card = windows.find<UnitCard>(kUnitCardName);
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->unitId(), rowB);
    QTest::mouseClick(child<QPushButton>(card, "cbtDespatch"), Qt::LeftButton);
    QWidget* details = windows.find(kDespatchDetailsName);
    ASSERT_NE(details, nullptr) << ui.messages().join('\n').toStdString();
    EXPECT_EQ(child<QLineEdit>(details, "txtSalesOrderNo")->text(), QString::number(orderB));
    EXPECT_EQ(child<QLineEdit>(details, "txtCustomer")->text(), "CB");
}

INSTANTIATE_TEST_SUITE_P(Card, ResoldUnitGoodsOut,
                         ::testing::Values(ShownSaleCase{"SoldTwice", false}, ShownSaleCase{"BoughtBackSince", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// B's unit bought back into stock while B's return is still open: the bought-back unit sits in
// stock under the same barcode, held for another order. Every outcome of B's return acts on B's
// released row and leaves the bought-back unit as it is; the two that would put B's unit into
// stock beside it are refused with the reason.
struct BoughtBackCase {
    const char* name;
    const char* button;
    bool confirm;           // the outcome's question answered Yes
    const char* rowB;       // B's released row afterwards
    const char* recorded;   // the returned unit's status afterwards
    const char* lastMessage;  // the last message the user sees
};

class ResoldUnitBoughtBack : public ResoldUnitWindows, public ::testing::WithParamInterface<BoughtBackCase> {};

TEST_P(ResoldUnitBoughtBack, TheOutcomeActsOnTheReturnsOwnRow)
{
    const BoughtBackCase& c = GetParam();
    rows.unit(line, {{"Barcode_No", kBarcode}, {"Status", "In Stock"}, {"Allocated", "TRUE"}, {"Sales_Order_No", 33},
                     {"Location", "SHELF 9"}});
    const QString boughtBack = stockRow(t);
    ASSERT_EQ(boughtBack, "order 33, return -, In Stock, SHELF 9");

    ctx.navigator->openReturnedUnit(retB, kBarcode);
    auto* w = windows.find<ReturnedUnitWindow>(kReturnedUnitName);
    ASSERT_NE(w, nullptr);
    if (c.confirm)
        ui.answer(ui::Answer::Yes);
    ui.answerInput(QString());
    QTest::mouseClick(child<QPushButton>(w, c.button), Qt::LeftButton);

    const auto filled = [&](const char* text) {
        return QString::fromUtf8(text)
            .replace(QLatin1String("{return}"), QString::number(retB))
            .replace(QLatin1String("{barcode}"), kBarcode);
    };
    ASSERT_NE(ui.lastMessage(), nullptr);
    EXPECT_EQ(ui.lastMessage()->text, filled(c.lastMessage)) << ui.messages().join('\n').toStdString();
    EXPECT_EQ(releasedRow(t, rowB), filled(c.rowB));
    EXPECT_EQ(stockRow(t), boughtBack);
    EXPECT_EQ(releasedRow(t, rowA), QStringLiteral("order 11, return %1, Sold, OK").arg(retA));
    auto status = t->selectRaw("SELECT Status FROM returned_items WHERE Return_No = ?", {retB});
    ASSERT_TRUE(status && !status->isEmpty());
    EXPECT_EQ(status->rows[0][0].toString(), QLatin1String(c.recorded));
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, ResoldUnitBoughtBack,
    ::testing::Values(
        BoughtBackCase{"Repaired", "cbtRepair", false, "order 22, return -, Sold, OK - UNIT REPAIRED", "Repaired",
                       "This Unit has been set as Repaired."},
        BoughtBackCase{"ToCustomer", "cbtReturnCustomer", true,
                       "order 22, return {return}, Sold, OK - ITEM RETURNED TO CUSTOMER", "Returned to Customer",
                       "This item will be sent back to the customer.\r\nDo you wish to raise a Despatch note?"},
        BoughtBackCase{"Restocked", "cbtRestock", true, "order 22, return {return}, Sold, OK", "",
                       "A unit with the barcode {barcode} is in stock already."},
        BoughtBackCase{"ToSupplier", "cbtSupplier", true, "order 22, return {return}, Sold, OK", "",
                       "A unit with the barcode {barcode} is in stock already."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
