// An invoice owns its figures, on the roads a bookkeeper worries about: a rate changed in Options
// after the hand-over, Paid ticked before the last despatch, the order saved again with other
// pricing, the export run between two billings, another workstation at work on the same order or
// invoice. Everything through the windows an office uses; the customer is debited what the
// invoice billed when it billed it, and every place shows that.
#include "InvoiceRoad.h"

#include "core/Session.h"
#include "fulfilment/rules/DespatchCompletion.h"
#include "sales/rules/InvoiceFigures.h"
#include "sales/rules/SalesOrders.h"
#include "support/ListRead.h"
#include "support/PdfText.h"
#include "support/ServerWait.h"

#include <QDate>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

class InvoiceFiguresRoad : public InvoiceRoad {
protected:
    QTemporaryDir out;

    QString billed() { return money("SELECT Billed FROM invoice WHERE Sales_Order_No = ?", {order}); }

    // A new order of `lines` from the stock windows, handed over on account; the order window.
    void handedOver(const QVector<std::pair<qint64, const char*>>& lines, const char* carriage = nullptr)
    {
        QWidget* w = newOrder();
        ASSERT_NE(w, nullptr);
        order = text(w, "txtSalesOrderNo").toLongLong();
        pick(w, lines);
        if (carriage) {
            type(w, "txtCarriageNet", inLocale(carriage));
            QTest::keyClick(child<QLineEdit>(w, "txtCarriageNet"), Qt::Key_Return);
        }
        handOver(w);
    }
    // The order opened in its window as other windows open it, whatever its status.
    QWidget* showOrder()
    {
        ctx().navigator->showSalesOrder(order);
        QWidget* w = windows().find(kSalesOrderName);
        EXPECT_NE(w, nullptr);
        EXPECT_EQ(text(w, "txtSalesOrderNo").toLongLong(), order);
        return w;
    }
    static QString box(QWidget* w, const char* name) { return text(w, name); }
};

// ---------------------------------------------------------------- a rate changed in Options

struct RateCase {
    const char* name;
    const char* percent;  // T1's rate entered again after the hand-over; nullptr: taken out for good
};

class RateChangedAfterTheHandOver : public InvoiceFiguresRoad, public ::testing::WithParamInterface<RateCase> {};

// Five cables at 9.99 handed over at T1 = 20 %: the order's gross is 59.94. Whatever Options says
// of T1 by the time the despatch is completed, the customer is debited 59.94, the invoice's
// figures are 49.95 and 9.99 everywhere, and the ledger gets the same.
TEST_P(RateChangedAfterTheHandOver, TheDespatchBillsTheOrdersGrossAtItsOwnRate)
{
    handedOver({{stock.cables, "5"}});
    ASSERT_EQ(money("SELECT Gross FROM sales_order WHERE Sales_Order_No = ?", {order}), "59.94");
    retaxT1(GetParam().percent);

    completeDespatch();
    EXPECT_EQ(balance(), "-59.94");
    EXPECT_EQ(billed(), "59.94");

    QWidget* inv = showInvoice();
    ASSERT_NE(inv, nullptr);
    EXPECT_EQ(box(inv, "txtTotalsNet"), inLocale("49.95"));
    EXPECT_EQ(box(inv, "txtTotalsVAT"), inLocale("9.99"));
    EXPECT_EQ(box(inv, "txtGross"), inLocale("59.94"));
    EXPECT_EQ(child<QLabel>(inv, "lblTaxCode")->text(), "Tax Code: T1");

    const QStringList lines = exportTransactions(out.filePath(QStringLiteral("t.csv")));
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("SI,OBRIEN,4000,1,")));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(",49.95,T1,9.99"))) << lines[0].toStdString();
    EXPECT_EQ(integrityFaults(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Options, RateChangedAfterTheHandOver,
                         ::testing::Values(RateCase{"LoweredTo17Point5", "17.5"}, RateCase{"TakenOut", nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- billed and paid stays billed

// The lead (100.00) and 10.00 carriage are billed at the hand-over (132.00) and paid; T1 goes to
// 17.5 % in Options. The order, in despatch, cannot be saved with T0 or without its carriage: the
// paid invoice stands on them. The cables' despatch then bills 59.94 at the order's 20 %, and the
// order, now complete, still refuses T0; its printout shows what the invoice billed.
TEST_F(InvoiceFiguresRoad, WhatWasBilledAndPaidStaysAsItWasWhenTheOrderChanges)
{
    handedOver({{leads, "1"}, {stock.cables, "5"}}, "10.00");
    ASSERT_EQ(billed(), "132.00");
    markPaid();
    ASSERT_EQ(balance(), "0.00");
    retaxT1("17.5");

    QWidget* o = showOrder();
    ASSERT_NE(o, nullptr);
    choose(o, "cboSalesTax", QStringLiteral("T0"));
    ui.clear();
    click(o, "cbtSave");
    EXPECT_EQ(ui.lastMessage()->text, sales::kInvoicedMessage);
    o = showOrder();
    type(o, "txtCarriageNet", inLocale("0.00"));
    ui.clear();
    click(o, "cbtSave");
    EXPECT_EQ(ui.lastMessage()->text, sales::kInvoicedMessage);
    EXPECT_EQ(value("SELECT Tax_Code FROM sales_order WHERE Sales_Order_No = ?", {order}).toString(), "T1");
    EXPECT_EQ(money("SELECT Carriage_Net FROM sales_order WHERE Sales_Order_No = ?", {order}), "10.00");

    completeDespatch();
    EXPECT_EQ(balance(), "-59.94");
    EXPECT_EQ(billed(), "191.94");

    o = showOrder();
    choose(o, "cboSalesTax", QStringLiteral("T0"));
    ui.clear();
    click(o, "cbtSave");
    EXPECT_EQ(ui.lastMessage()->text, sales::kInvoicedMessage);

    QWidget* inv = showInvoice();
    ASSERT_NE(inv, nullptr);
    ui.clear();
    ui.answerPrint(true);
    click(inv, "cbtPrint");
    ASSERT_EQ(ui.pdfFiles.size(), 1) << ui.messages().join('\n').toStdString();
    const QString printed = pdfText(ui.pdfFiles[0]);
    for (const char* line : {"Net:\\s+149\\.95", "Carriage:\\s+10\\.00", "VAT:\\s+31\\.99", "Total\\s+191\\.94"})
        EXPECT_TRUE(printed.contains(inLocalePattern(QLatin1String(line)))) << line << "\n" << printed.toStdString();
    EXPECT_EQ(integrityFaults(), QStringList());
}

// ---------------------------------------------------------------- Paid, then billed more

// The lead is billed at the hand-over (120.00) and paid; the cables' despatch bills 59.94 more on
// the same invoice. The invoice window shows what is outstanding and offers Paid again; the list
// shows it too; a second tick settles it.
TEST_F(InvoiceFiguresRoad, AnInvoicePaidBeforeItBillsMoreIsOfferedPaidAgain)
{
    handedOver({{leads, "1"}, {stock.cables, "5"}});
    markPaid();
    ASSERT_EQ(balance(), "0.00");
    completeDespatch();
    ASSERT_EQ(balance(), "-59.94");

    QWidget* inv = showInvoice();
    ASSERT_NE(inv, nullptr);
    auto* paid = child<QCheckBox>(inv, "chkPaid");
    EXPECT_FALSE(paid->isChecked());
    EXPECT_TRUE(paid->isEnabled());
    auto* outstanding = child<QLabel>(inv, "lblOutstanding");
    EXPECT_FALSE(outstanding->isHidden());
    EXPECT_EQ(outstanding->text(), QStringLiteral("Outstanding: ") + inLocale("59.94"));
    RowSetModel* list = child<DataGrid>(inv, "InvoiceGrd")->rows();
    EXPECT_EQ(Money::fromVariant(list->value(0, QStringLiteral("Outstanding"))).toString2(), "59.94");

    QTest::mouseClick(paid, Qt::LeftButton);
    EXPECT_TRUE(paid->isChecked());
    EXPECT_FALSE(paid->isEnabled());
    EXPECT_EQ(balance(), "0.00");
    untilListed(inv);
    EXPECT_EQ(Money::fromVariant(list->value(0, QStringLiteral("Outstanding"))).toString2(), "0.00");
    EXPECT_EQ(integrityFaults(), QStringList());
}

// The invoice (the lead, 120.00) is on screen unpaid when another workstation completes the
// cables' despatch, which bills 59.94 more. Paid then settles nothing the user has not seen: it
// says so and shows the invoice again; the next tick settles all of it.
TEST_F(InvoiceFiguresRoad, PaidTickedWhileAnotherWorkstationBillsMoreSettlesOnlyWhatWasShown)
{
    handedOver({{leads, "1"}, {stock.cables, "5"}});
    QWidget* inv = showInvoice();
    ASSERT_NE(inv, nullptr);

    {
        DbError err;
        auto other = openWaitingForTheServer(db().target(), &err);
        ASSERT_TRUE(other) << err.description.toStdString();
        Session despatcher = ctx().session;
        despatch::CompletionRequest req;
        req.despatchNo = number("SELECT Despatch_No FROM despatch WHERE Sales_Order_No = ?", {order});
        req.mode = despatch::CompletionMode::Override;
        ASSERT_TRUE(despatch::completeDespatch(*other, despatcher, req).ok());
    }
    ASSERT_EQ(balance(), "-179.94");

    auto* paid = child<QCheckBox>(inv, "chkPaid");
    ui.clear();
    QTest::mouseClick(paid, Qt::LeftButton);
    EXPECT_TRUE(ui.lastMessage()->text.contains(inLocale("179.94"))) << ui.messages().join('\n').toStdString();
    EXPECT_EQ(balance(), "-179.94");
    EXPECT_FALSE(paid->isChecked());
    EXPECT_EQ(box(inv, "txtGross"), inLocale("179.94"));

    QTest::mouseClick(paid, Qt::LeftButton);
    EXPECT_EQ(balance(), "0.00");
    EXPECT_EQ(integrityFaults(), QStringList());
}

// The invoice (the lead, 120.00) is on screen unpaid when this workstation's despatch window
// completes the cables' despatch, which bills 59.94 more. The invoice window shows what it billed
// then, so Paid settles all of it at the first tick, with nothing refused.
TEST_F(InvoiceFiguresRoad, PaidTickedAfterThisWorkstationsDespatchBilledMoreSettlesAll)
{
    handedOver({{leads, "1"}, {stock.cables, "5"}});
    QWidget* inv = showInvoice();
    ASSERT_NE(inv, nullptr);
    ASSERT_EQ(box(inv, "txtGross"), inLocale("120"));

    completeDespatch();
    ASSERT_EQ(balance(), "-179.94");
    EXPECT_EQ(box(inv, "txtGross"), inLocale("179.94"));

    auto* paid = child<QCheckBox>(inv, "chkPaid");
    ui.clear();
    QTest::mouseClick(paid, Qt::LeftButton);
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('\n').toStdString();
    EXPECT_TRUE(paid->isChecked());
    EXPECT_EQ(balance(), "0.00");
    EXPECT_EQ(integrityFaults(), QStringList());
}

// ---------------------------------------------------------------- the export between two billings

// The lead is invoiced at the hand-over and the despatch cancelled: the export sends the lead
// (100.00 and 20.00) and leaves the order pending, so it is handed over again; its despatch bills
// the cables, and the next export sends just those. Over both files the ledger gets what the
// customer was debited.
TEST_F(InvoiceFiguresRoad, EachExportSendsWhatWasBilledSinceTheLast)
{
    ASSERT_NE(handedOverAndCancelled(), nullptr);
    const QStringList first = exportTransactions(out.filePath(QStringLiteral("first.csv")));
    ASSERT_EQ(first.size(), 1) << first.join('\n').toStdString();
    EXPECT_TRUE(first[0].endsWith(QStringLiteral(",100,T1,20"))) << first[0].toStdString();
    EXPECT_EQ(value("SELECT Status FROM sales_order WHERE Sales_Order_No = ?", {order}).toString(), "Pending");

    handOver(reopen());
    completeDespatch();
    EXPECT_EQ(value("SELECT Status FROM invoice WHERE Sales_Order_No = ?", {order}).toString(), "Complete");
    const QStringList second = exportTransactions(out.filePath(QStringLiteral("second.csv")));
    ASSERT_EQ(second.size(), 1) << second.join('\n').toStdString();
    EXPECT_TRUE(second[0].endsWith(QStringLiteral(",49.95,T1,9.99"))) << second[0].toStdString();
    EXPECT_EQ(billed(), "179.94");
    EXPECT_EQ(balance(), "-179.94");
    EXPECT_EQ(integrityFaults(), QStringList());
}

// ---------------------------------------------------------------- saving a partly invoiced order

// Paid by credit card (2 %): the lead is invoiced at the hand-over, the despatch of the cables is
// cancelled. Saving the order again with new notes, and nothing else changed, is a plain save.
TEST_F(InvoiceFiguresRoad, ACardOrderPartlyInvoicedSavesItsNotes)
{
    QWidget* w = newOrder();
    ASSERT_NE(w, nullptr);
    order = text(w, "txtSalesOrderNo").toLongLong();
    pick(w, {{leads, "1"}, {stock.cables, "5"}});
    payByCard(w);
    ui.clear();
    click(w, "cbtDespatch");
    ASSERT_EQ(ui.lastMessage()->text, "This Order has been sent for Despatch!") << ui.messages().join('\n').toStdString();
    windows().unloadForm(kOrderEditorName);
    cancelDespatch();

    QWidget* o = reopen();
    child<QPlainTextEdit>(o, "txtNotes")->setPlainText(QStringLiteral("Leave at the gate"));
    ui.clear();
    click(o, "cbtSave");
    // The confirmation alone: no refusal came before it.
    EXPECT_EQ(ui.messages(), QStringList{"Sales Order saved"});
    EXPECT_EQ(value("SELECT Notes FROM sales_order WHERE Sales_Order_No = ?", {order}).toString(), "Leave at the gate");
    EXPECT_EQ(integrityFaults(), QStringList());
}

// ---------------------------------------------------------------- a stale order window

// The order is open here when another workstation sets its carriage to 15.00 and saves. A note
// saved here would write the carriage of 0.00 back: the save is refused and the carriage stays.
TEST_F(InvoiceFiguresRoad, ASaveOverWhatAnotherWorkstationSavedMeanwhileIsRefused)
{
    QWidget* w = newOrder();
    ASSERT_NE(w, nullptr);
    order = text(w, "txtSalesOrderNo").toLongLong();
    pick(w, {{stock.cables, "5"}});
    choose(w, "cboPaymentType", QStringLiteral("Account"));
    click(w, "cbtSave");

    {
        DbError err;
        auto other = openWaitingForTheServer(db().target(), &err);
        ASSERT_TRUE(other) << err.description.toStdString();
        auto pricing = sales::storedPricing(*other, order);
        ASSERT_TRUE(pricing.ok());
        pricing->carriage = *Money::fromInt(15);
        ASSERT_TRUE(sales::storeTotals(*other, ctx().session, order, *pricing, sales::taxTableOf(*ctx().cache)).ok());
    }

    child<QPlainTextEdit>(w, "txtNotes")->setPlainText(QStringLiteral("Ring first"));
    ui.clear();
    click(w, "cbtSave");
    EXPECT_EQ(ui.lastMessage()->text, sales::kChangedElsewhereMessage);
    EXPECT_EQ(money("SELECT Carriage_Net FROM sales_order WHERE Sales_Order_No = ?", {order}), "15.00");
    EXPECT_TRUE(value("SELECT Notes FROM sales_order WHERE Sales_Order_No = ?", {order}).isNull());
}

}  // namespace
