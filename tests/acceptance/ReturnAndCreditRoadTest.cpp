// The road back from a sale, through the program's windows: three units of an invoice returned on
// one return record, one restocked, one sent to the supplier, one repaired and despatched back to
// the customer; the return credited with carriage and its credit note printed; a miscellaneous
// credit entered and completed. The balance, the stock lines and the printed notes agree.
#include "RoadFixture.h"

#include "core/Money.h"
#include "fulfilment/windows/DespatchWindows.h"
#include "returns/windows/ReturnWindows.h"
#include "returns/windows/ReturnDetailsWindow.h"
#include "support/PdfText.h"
#include "ui/RowSetModel.h"
#include "support/LocaleText.h"
#include "support/FaultBox.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>

namespace {

class ReturnAndCreditRoad : public RoadFixture {
protected:
    QString returnedStatus(qint64 ret, const QString& barcode)
    {
        const QVariant v = value("SELECT Status FROM returned_items WHERE Return_No = ? AND Barcode_No = ?", {ret, barcode});
        return v.isNull() ? QString() : v.toString();
    }
    QString balance() { return money("SELECT Balance FROM contacts WHERE Account_No = 'OBRIEN' AND Status = 'Customer'"); }
    // The line's stored counters: available, allocated, faulty.
    QString counters(qint64 line)
    {
        auto r = db().selectRaw(QStringLiteral("SELECT Quantity_available, Allocated, Faulty FROM stock_batch "
                                               "WHERE Batch_Code = ?"),
                                {line});
        if (!r.ok() || r->isEmpty())
            return QStringLiteral("<no line>");
        return QStringLiteral("%1/%2/%3").arg(r->rows[0][0].toLongLong()).arg(r->rows[0][1].toLongLong()).arg(r->rows[0][2].toLongLong());
    }
    // The one PDF the next print makes, as text.
    QString printed(QWidget* w, const char* button)
    {
        ui.pdfFiles.clear();
        ui.answerPrint(true);
        click(w, button);
        EXPECT_EQ(ui.pdfFiles.size(), 1) << ui.messages().join(QLatin1Char('\n')).toStdString();
        return ui.pdfFiles.isEmpty() ? QString() : pdfText(ui.pdfFiles.last());
    }
    // Each text as an English document shows it; its amounts as the totals boxes show them in the
    // user's locale.
    static void expectShows(const QString& text, const QStringList& expected)
    {
        for (const QString& e : expected)
            EXPECT_TRUE(text.contains(amountsInLocale(e))) << e.toStdString() << " is not in\n" << text.toStdString();
    }
};

TEST_F(ReturnAndCreditRoad, ThreeReturnedUnitsGoTheirWaysAndTheCreditsMeetTheBalance)
{
    const Sold sold = sellEverything(3);
    ASSERT_GT(sold.invoice, 0);
    const qint64 laptops = sold.stock.laptops;
    // 3 x 249.99 + 5 x 9.99 = 799.92 net, 159.98 VAT; the card's 2 % on 959.90 is 19.20 with
    // its VAT: the order's gross is what the customer owes.
    const QString orderGross = money("SELECT Gross FROM sales_order WHERE Sales_Order_No = ?", {sold.order});
    EXPECT_EQ(balance(), (-Money::fromVariant(orderGross)).toString2());
    EXPECT_EQ(counters(laptops), "0/0/0");
    EXPECT_EQ(integrityFaults(), QStringList());

    // ---- the return: three units of the invoice scanned onto a new return record
    auto* record = newReturn();
    ASSERT_NE(record, nullptr);
    const qint64 ret = record->currentReturnNum();
    ASSERT_GT(ret, 0);
    ui.clear();
    // The first comes back unopened (no fault: it is not marked faulty), the others with faults.
    scanOntoReturn(record, QStringLiteral("LAP-0001"), QString());
    scanOntoReturn(record, QStringLiteral("LAP-0002"), QStringLiteral("DEAD ON ARRIVAL"));
    scanOntoReturn(record, QStringLiteral("LAP-0003"), QStringLiteral("CRACKED HINGE"));
    EXPECT_EQ(ui.messages(), QStringList{"This machine will not be marked as Faulty"});
    EXPECT_EQ(child<DataGrid>(record, "ItemsGrd")->rows()->rowCount(), 3);
    EXPECT_EQ(text(record, "txtCustomerNo"), "OBRIEN");
    EXPECT_EQ(text(record, "txtInvoiceNo"), QString::number(sold.invoice));
    EXPECT_EQ(number("SELECT COUNT(*) FROM released_items WHERE Return_No = ?", {ret}), 3);
    EXPECT_EQ(integrityFaults(), QStringList());

    // ---- what becomes of each unit, from the returned-unit window
    QWidget* unit = openReturnedUnit(record, QStringLiteral("LAP-0001"));
    ASSERT_NE(unit, nullptr);
    ui.clear();
    ui.answer(ui::Answer::Yes);
    click(unit, "cbtRestock");
    EXPECT_FALSE(windows().isLoaded(kReturnedUnitName)) << ui.messages().join(QLatin1Char('\n')).toStdString();
    // Booked units have no costs yet: the unit goes back all the same, and the user hears why no
    // repair log was kept.
    EXPECT_EQ(ui.messages().value(1), "Cost of time is numeric");
    EXPECT_EQ(returnedStatus(ret, QStringLiteral("LAP-0001")), "Restocked");
    EXPECT_EQ(value("SELECT Status FROM stock_items WHERE Barcode_No = 'LAP-0001'").toString(), "In Stock");
    EXPECT_EQ(counters(laptops), "1/0/0");
    EXPECT_EQ(integrityFaults(), QStringList());

    unit = openReturnedUnit(record, QStringLiteral("LAP-0002"));
    ASSERT_NE(unit, nullptr);
    ui.answer(ui::Answer::Yes);
    click(unit, "cbtSupplier");
    EXPECT_FALSE(windows().isLoaded(kReturnedUnitName)) << ui.messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(returnedStatus(ret, QStringLiteral("LAP-0002")), "Returned to Supplier");
    EXPECT_EQ(value("SELECT Location FROM stock_items WHERE Barcode_No = 'LAP-0002'").toString(), "SUPPLIER");
    EXPECT_EQ(counters(laptops), "1/0/1") << "the faulty unit on its way to the supplier is not for sale";
    EXPECT_EQ(integrityFaults(), QStringList());

    unit = openReturnedUnit(record, QStringLiteral("LAP-0003"));
    ASSERT_NE(unit, nullptr);
    type(unit, "txtLenofTime", QStringLiteral("2H"));
    type(unit, "txtCostofTime", QStringLiteral("60"));
    type(unit, "txtCostofParts", inLocale("12.50"));
    ui.clear();
    click(unit, "cbtRepair");
    EXPECT_EQ(ui.messages(), QStringList{"This Unit has been set as Repaired."});
    EXPECT_EQ(returnedStatus(ret, QStringLiteral("LAP-0003")), "Repaired");
    EXPECT_EQ(money("SELECT Cost_Of_Parts FROM returned_items WHERE Barcode_No = 'LAP-0003'"), "12.50");
    unit = openReturnedUnit(record, QStringLiteral("LAP-0003"));
    ASSERT_NE(unit, nullptr);
    ui.answer(ui::Answer::Yes).answerInput(QStringLiteral("BAY 1"));
    click(unit, "cbtReturnCustomer");
    EXPECT_FALSE(windows().isLoaded(kReturnedUnitName)) << ui.messages().join(QLatin1Char('\n')).toStdString();
    const qint64 despatchBack = number("SELECT Despatch_No FROM despatch WHERE Return_No = ? AND Status = 'Pending'", {ret});
    ASSERT_GT(despatchBack, 0);
    EXPECT_EQ(integrityFaults(), QStringList());

    // ---- the repaired unit goes back on the return's despatch
    QWidget* items = openDespatch(despatchBack);
    ASSERT_NE(items, nullptr);
    ui.clear();
    scanInDialog(items, {QStringLiteral("LAP-0003")});
    ui.answerInput(QStringLiteral("PARCEL 3"));
    click(items, "cbtComplete");
    EXPECT_TRUE(ui.saw("This Order has been successfully fulfilled.")) << ui.messages().join(QLatin1Char('\n')).toStdString();
    windows().unloadForm(kDespatchListName);
    EXPECT_EQ(value("SELECT Status FROM despatch WHERE Despatch_No = ?", {despatchBack}).toString(), "Complete");
    EXPECT_EQ(returnedStatus(ret, QStringLiteral("LAP-0003")), "Returned to Customer");
    EXPECT_EQ(number("SELECT COUNT(*) FROM stock_items WHERE Barcode_No = 'LAP-0003'"), 0);
    EXPECT_EQ(number("SELECT COUNT(*) FROM invoice WHERE Despatch_No = ?", {despatchBack}), 0) << "nothing is invoiced";
    EXPECT_EQ(balance(), (-Money::fromVariant(orderGross)).toString2());
    EXPECT_EQ(counters(laptops), "1/0/1");
    EXPECT_EQ(integrityFaults(), QStringList());

    // ---- the credit note of the return, with 10.00 carriage: 749.97 net, 20 % VAT on the units
    // (149.99) and on the carriage (2.00), 911.96 in all
    toolbar(QStringLiteral("Returns"));
    QWidget* list = windows().find(kReturnsListName);
    ASSERT_NE(list, nullptr);
    doubleClickRow(child<DataGrid>(list, "returnsListGrd"), 0, QString::number(ret));
    record = windows().find<ReturnDetailsWindow>(kReturnRecordName);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->currentReturnNum(), ret);
    ui.clear();
    ui.answer(ui::Answer::Yes).answerInput(QStringLiteral("10")).answerPrint(true);
    click(record, "cbtCredit");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(number("SELECT COUNT(*) FROM credits WHERE Return_No = ?", {ret}), 1) << ui.messages().join(QLatin1Char('\n')).toStdString();
    const qint64 credit = number("SELECT Credit_No FROM credits WHERE Return_No = ?", {ret});
    EXPECT_EQ(money("SELECT Net FROM credits WHERE Credit_No = ?", {credit}), "749.97");
    EXPECT_EQ(money("SELECT Tax FROM credits WHERE Credit_No = ?", {credit}), "149.99");
    EXPECT_EQ(money("SELECT Carriage_Tax FROM credits WHERE Credit_No = ?", {credit}), "2.00");
    EXPECT_EQ(money("SELECT Gross FROM credits WHERE Credit_No = ?", {credit}), "911.96");
    EXPECT_EQ(value("SELECT Status FROM return_s WHERE Return_No = ?", {ret}).toString(), "Complete");
    EXPECT_EQ(number("SELECT COUNT(*) FROM credit_items WHERE credit_no = ?", {credit}), 3);
    ASSERT_EQ(ui.pdfFiles.size(), 1) << ui.messages().join(QLatin1Char('\n')).toStdString();
    expectShows(pdfText(ui.pdfFiles[0]), {QString::number(credit), "O'BRIEN & SONS", "749.97", "911.96"});
    // The note states the carriage at its net and the VAT given back on the units and the carriage.
    const QString totals = pdfText(ui.pdfFiles[0]).simplified();
    EXPECT_TRUE(totals.contains(inLocalePattern(
        QStringLiteral("Goods Total 749\\.97 Carriage 10\\.00 VAT Total 151\\.99 Credit Note Total:?( -)? 911\\.96"))))
        << totals.toStdString();
    const MaybeMoney afterReturn = MaybeMoney(*Money::fromUnits(9119600)) - Money::fromVariant(orderGross);
    ASSERT_TRUE(afterReturn.has_value());
    EXPECT_EQ(balance(), afterReturn->toString2());
    EXPECT_EQ(integrityFaults(), QStringList());

    // The note as the credit list opens it, printed with its units.
    QWidget* note = openCreditNote(1, credit);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(text(note, "txtGross"), inLocale("911.96"));
    expectShows(printed(note, "cbtPrint"),
                {QString::number(credit), "LAP-0001", "LAP-0002", "LAP-0003", "249.99", "749.97", "911.96"});
    windows().unloadAll();

    // ---- a miscellaneous credit of 50.00 net, entered, then completed in the credit note window
    const qint64 misc = enterMiscellaneousCredit(QStringLiteral("50"), QStringLiteral("Goodwill for the late delivery"));
    ASSERT_GT(misc, 0);
    EXPECT_EQ(balance(), afterReturn->toString2()) << "a pending note moves no balance";
    EXPECT_EQ(integrityFaults(), QStringList());

    note = openCreditNote(0, misc);
    ASSERT_NE(note, nullptr);
    ui.clear();
    click(note, "cbtComplete");
    EXPECT_EQ(ui.messages(), QStringList{"This Credit Note is now complete and can be Uploaded to Accounting.\r\n"
                                         "All Stock Items for this Credit will now be returned to Stock"});
    const QString miscGross = money("SELECT Gross FROM credits WHERE Credit_No = ?", {misc});
    EXPECT_EQ(value("SELECT Status FROM credits WHERE Credit_No = ?", {misc}).toString(), "Complete");
    const MaybeMoney afterMisc = afterReturn + Money::fromVariant(miscGross);
    ASSERT_TRUE(afterMisc.has_value());
    EXPECT_EQ(balance(), afterMisc->toString2());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    note = openCreditNote(1, misc);
    ASSERT_NE(note, nullptr);
    expectShows(printed(note, "cbtPrint"), {QString::number(misc), "O'BRIEN & SONS", "Goodwill", "50.00", miscGross});

    // The credited units stay where their ways took them.
    EXPECT_EQ(counters(laptops), "1/0/1");
    EXPECT_EQ(number("SELECT COUNT(*) FROM stock_items WHERE Batch_Code = ?", {laptops}), 2);
    EXPECT_EQ(integrityFaults(), QStringList());
}

// Part of an order line comes back: 2 of the 5 cables sold from the multi-item line of 25. What
// came back goes into stock once, whichever window puts it there first (the returned-unit window
// before the credit, or the credit note's popup after it), the other window's try is refused,
// and the sale of the 5 stays recorded, so the customer can still send back the other 3, and no
// more.
struct LinePartCase {
    const char* name;
    const char* unitButton;   // the returned-unit window's button
    const char* creditEntry;  // the credit note's popup entry
    bool unitFirst;           // the returned-unit window acts before the credit; else it tries after the note
    const char* afterBack;    // the cables' counters once the 2 are back
    const char* afterRest;    // once the other 3 came back too, returned to stock from their credit note
};

// Returns of what was sold, through the windows a user presses them in.
class ReturnsOfASale : public ReturnAndCreditRoad {
protected:
    // `quantity` of the order line `code` scanned onto the record, with no fault.
    void scanPart(QWidget* record, const QString& code, const QString& quantity)
    {
        ui.answerInput(code).answerInput(quantity);
        answerFault(QString());
        click(record, "cbtScan");
    }
    // The open return record credited (no carriage, the note printed); its credit note, opened.
    QWidget* credited(qint64 ret)
    {
        ui.clear();
        ui.answer(ui::Answer::No).answerPrint(true);
        click(windows().find(kReturnRecordName), "cbtCredit");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const qint64 credit = number("SELECT Credit_No FROM credits WHERE Return_No = ?", {ret});
        EXPECT_GT(credit, 0) << ui.messages().join(QLatin1Char('\n')).toStdString();
        return credit > 0 ? openCreditNote(1, credit) : nullptr;
    }
    // The popup entry chosen on the only item of the credit note `credit`, opened from the list;
    // what the user was told.
    QStringList putBackFromNote(qint64 credit, const char* entryName)
    {
        QWidget* note = openCreditNote(1, credit);
        EXPECT_NE(note, nullptr);
        if (!note)
            return {QStringLiteral("<no credit note>")};
        ui.clear();
        creditStockAction(note, entryName);
        return ui.messages();
    }
    // The returned-unit window's button pressed on `barcode` of the open return record, every
    // question answered Yes (and a location given when one is asked for).
    void unitOutcome(QWidget* record, const QString& barcode, const char* button)
    {
        QWidget* unit = openReturnedUnit(record, barcode);
        ASSERT_NE(unit, nullptr);
        ui.clear();
        ui.answer(ui::Answer::Yes).answerInput(QStringLiteral("BAY 1"));
        click(unit, button);
        EXPECT_FALSE(windows().isLoaded(kReturnedUnitName)) << ui.messages().join(QLatin1Char('\n')).toStdString();
    }
    qint64 creditOf(qint64 ret) { return number("SELECT Credit_No FROM credits WHERE Return_No = ?", {ret}); }
};

class LinePartBack : public ReturnsOfASale, public ::testing::WithParamInterface<LinePartCase> {};

TEST_P(LinePartBack, GoesBackIntoStockOnceAndTheRestOfTheLineCanStillComeBack)
{
    const LinePartCase& c = GetParam();
    const Sold sold = sellEverything(1);
    ASSERT_GT(sold.invoice, 0);
    const qint64 cables = sold.stock.cables;
    const QString code = value("SELECT Barcode_No FROM released_items WHERE Batch_Code = ?", {cables}).toString();
    ASSERT_FALSE(code.isEmpty());
    EXPECT_EQ(counters(cables), "20/0/0");

    ReturnDetailsWindow* record = newReturn();
    ASSERT_NE(record, nullptr);
    const qint64 ret = record->currentReturnNum();
    scanPart(record, code, QStringLiteral("2"));
    ASSERT_EQ(number("SELECT Quantity FROM returned_items WHERE Return_No = ?", {ret}), 2)
        << ui.messages().join(QLatin1Char('\n')).toStdString();
    // The returned-unit window is opened while the return is open; when the credit note acts
    // first, it is still open on another workstation's screen when its button is pressed.
    QWidget* unit = openReturnedUnit(record, code);
    ASSERT_NE(unit, nullptr);
    if (c.unitFirst) {
        ui.clear();
        ui.answer(ui::Answer::Yes);
        click(unit, c.unitButton);
        EXPECT_FALSE(windows().isLoaded(kReturnedUnitName)) << ui.messages().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(counters(cables), c.afterBack);
    }

    QWidget* note = credited(ret);
    ASSERT_NE(note, nullptr);
    ui.clear();
    creditStockAction(note, c.creditEntry);
    EXPECT_EQ(ui.messages(), c.unitFirst ? QStringList{"Item could not be found in Sold Items database"} : QStringList());
    EXPECT_EQ(counters(cables), c.afterBack);

    // The second try of either window is refused, and changes nothing.
    ui.clear();
    creditStockAction(note, c.creditEntry);
    EXPECT_EQ(ui.messages(), QStringList{"Item could not be found in Sold Items database"});
    if (!c.unitFirst) {
        ASSERT_TRUE(windows().isLoaded(kReturnedUnitName));
        ui.clear();
        ui.answer(ui::Answer::Yes);
        click(unit, c.unitButton);
        EXPECT_EQ(ui.messages().value(1), QStringLiteral("Return No %1 is complete.").arg(ret));
        windows().unloadForm(kReturnedUnitName);
    }
    EXPECT_EQ(counters(cables), c.afterBack);

    // The rest of the line: 3 the customer still holds come back, 4 would be more than was sold.
    record = newReturn();
    ASSERT_NE(record, nullptr);
    const qint64 rest = record->currentReturnNum();
    ui.clear();
    ui.answerInput(code).answerInput(QStringLiteral("4"));
    click(record, "cbtScan");
    EXPECT_EQ(ui.messages(), QStringList{"There are more items returned than items sold"});
    ui.clear();
    scanPart(record, code, QStringLiteral("3"));
    ASSERT_EQ(number("SELECT Quantity FROM returned_items WHERE Return_No = ?", {rest}), 3)
        << ui.messages().join(QLatin1Char('\n')).toStdString();
    note = credited(rest);
    ASSERT_NE(note, nullptr);
    ui.clear();
    creditStockAction(note, "mnuReturnStock");
    EXPECT_EQ(ui.messages(), QStringList());
    EXPECT_EQ(counters(cables), c.afterRest);

    // The sale of the 5 stays on record against the order, no longer on a return.
    auto kept = db().selectRaw(QStringLiteral("SELECT Quantity, Sales_Order_No, Return_No FROM released_items "
                                              "WHERE Batch_Code = ?"),
                               {cables});
    ASSERT_TRUE(kept.ok());
    ASSERT_EQ(kept->size(), 1);
    EXPECT_EQ(kept->value(0, "Quantity").toLongLong(), 5);
    EXPECT_EQ(kept->value(0, "Sales_Order_No").toLongLong(), sold.order);
    EXPECT_TRUE(kept->value(0, "Return_No").isNull());
    EXPECT_EQ(integrityFaults(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Cables, LinePartBack,
    ::testing::Values(
        LinePartCase{"RestockedThenReturnedToStock", "cbtRestock", "mnuReturnStock", true, "22/0/0", "25/0/0"},
        LinePartCase{"RestockedThenReturnedAsFaulty", "cbtRestock", "mnuFaultyStock", true, "22/0/0", "25/0/0"},
        LinePartCase{"SentToSupplierThenReturnedToStock", "cbtSupplier", "mnuReturnStock", true, "20/0/0", "23/0/0"},
        LinePartCase{"SentToSupplierThenReturnedAsFaulty", "cbtSupplier", "mnuFaultyStock", true, "20/0/0", "23/0/0"},
        LinePartCase{"ReturnedToStockThenRestocked", "cbtRestock", "mnuReturnStock", false, "22/0/0", "25/0/0"},
        LinePartCase{"ReturnedToStockThenSentToSupplier", "cbtSupplier", "mnuReturnStock", false, "22/0/0", "25/0/0"},
        LinePartCase{"ReturnedAsFaultyThenRestocked", "cbtRestock", "mnuFaultyStock", false, "20/0/2", "23/0/2"},
        LinePartCase{"ReturnedAsFaultyThenSentToSupplier", "cbtSupplier", "mnuFaultyStock", false, "20/0/2",
                     "23/0/2"}),
    [](const auto& info) { return std::string(info.param.name); });

// The customer sends the other 3 cables back on a second return before anyone put back the 2 of
// the first, already credited: the second booking marks the sold line as its own. Each return
// still puts back what it took, once, whichever goes first and by whichever window.
struct TwoReturnsCase {
    const char* name;
    const char* firstEntry;  // the first return's credit note entry
    const char* restButton;  // the returned-unit window's button for the 3, or none: their note's Return to Stock
    bool firstLast;          // the first return's 2 are put back after the 3
    const char* after;       // the cables' counters once both are back
};

class TwoReturnsOfALine : public ReturnsOfASale, public ::testing::WithParamInterface<TwoReturnsCase> {};

TEST_P(TwoReturnsOfALine, EachPutsBackWhatItTookOnce)
{
    const TwoReturnsCase& c = GetParam();
    const Sold sold = sellEverything(1);
    const qint64 cables = sold.stock.cables;
    const QString code = value("SELECT Barcode_No FROM released_items WHERE Batch_Code = ?", {cables}).toString();
    ASSERT_FALSE(code.isEmpty());

    ReturnDetailsWindow* record = newReturn();
    ASSERT_NE(record, nullptr);
    const qint64 first = record->currentReturnNum();
    scanPart(record, code, QStringLiteral("2"));
    ASSERT_NE(credited(first), nullptr);
    const qint64 firstCredit = creditOf(first);

    record = newReturn();
    ASSERT_NE(record, nullptr);
    const qint64 rest = record->currentReturnNum();
    ui.clear();
    scanPart(record, code, QStringLiteral("3"));
    ASSERT_EQ(number("SELECT Quantity FROM returned_items WHERE Return_No = ?", {rest}), 3)
        << ui.messages().join(QLatin1Char('\n')).toStdString();
    if (c.restButton)
        unitOutcome(record, code, c.restButton);
    if (!c.firstLast) {
        EXPECT_EQ(putBackFromNote(firstCredit, c.firstEntry), QStringList());
    }
    ASSERT_NE(credited(rest), nullptr);
    const qint64 restCredit = creditOf(rest);
    if (!c.restButton) {
        EXPECT_EQ(putBackFromNote(restCredit, "mnuReturnStock"), QStringList());
    }
    if (c.firstLast) {
        EXPECT_EQ(putBackFromNote(firstCredit, c.firstEntry), QStringList());
    }
    EXPECT_EQ(counters(cables), QString::fromLatin1(c.after));

    // Neither note puts its cables back a second time.
    const QStringList again{"Item could not be found in Sold Items database"};
    EXPECT_EQ(putBackFromNote(firstCredit, c.firstEntry), again);
    EXPECT_EQ(putBackFromNote(restCredit, "mnuReturnStock"), again);
    EXPECT_EQ(counters(cables), QString::fromLatin1(c.after));
    EXPECT_EQ(returnedStatus(first, code), "Restocked");
    auto kept = db().selectRaw(QStringLiteral("SELECT Quantity, Sales_Order_No FROM released_items WHERE Batch_Code = ?"),
                               {cables});
    ASSERT_TRUE(kept.ok());
    ASSERT_EQ(kept->size(), 1);
    EXPECT_EQ(kept->value(0, "Quantity").toLongLong(), 5);
    EXPECT_EQ(kept->value(0, "Sales_Order_No").toLongLong(), sold.order);
    EXPECT_EQ(integrityFaults(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Cables, TwoReturnsOfALine,
    ::testing::Values(
        TwoReturnsCase{"FirstReturnedToStockWhileTheRestIsOpen", "mnuReturnStock", nullptr, false, "25/0/0"},
        TwoReturnsCase{"FirstReturnedAsFaultyWhileTheRestIsOpen", "mnuFaultyStock", nullptr, false, "23/0/2"},
        TwoReturnsCase{"FirstReturnedToStockAfterTheRest", "mnuReturnStock", nullptr, true, "25/0/0"},
        TwoReturnsCase{"FirstReturnedAsFaultyAfterTheRestWasRestocked", "mnuFaultyStock", "cbtRestock", true,
                       "23/0/2"},
        TwoReturnsCase{"FirstReturnedToStockAfterTheRestWentToTheSupplier", "mnuReturnStock", "cbtSupplier", true,
                       "22/0/0"}),
    [](const auto& info) { return std::string(info.param.name); });

// What the returned-unit window sent back to the customer, or recorded as repaired for the
// customer to keep, is theirs: after Credit, the note's Return to Stock and Return as Faulty put
// none of it into stock, and say why.
struct KeptCase {
    const char* name;
    bool orderLine;          // 2 of the 5 cables, else the laptop
    const char* unitButton;  // what the returned-unit window did before Credit
    const char* creditEntry;
    const char* recorded;    // the returned unit's status
};

class KeptByTheCustomer : public ReturnsOfASale, public ::testing::WithParamInterface<KeptCase> {};

TEST_P(KeptByTheCustomer, IsNotPutIntoStockByTheCreditNote)
{
    const KeptCase& c = GetParam();
    const Sold sold = sellEverything(1);
    const qint64 line = c.orderLine ? sold.stock.cables : sold.stock.laptops;
    const QString code = value("SELECT Barcode_No FROM released_items WHERE Batch_Code = ?", {line}).toString();
    ASSERT_FALSE(code.isEmpty());
    const QString before = counters(line);

    ReturnDetailsWindow* record = newReturn();
    ASSERT_NE(record, nullptr);
    const qint64 ret = record->currentReturnNum();
    ui.clear();
    if (c.orderLine) {
        scanPart(record, code, QStringLiteral("2"));
    } else {
        ui.answerInput(code);
        answerFault(QString());
        click(record, "cbtScan");
    }
    ASSERT_EQ(number("SELECT COUNT(*) FROM returned_items WHERE Return_No = ?", {ret}), 1)
        << ui.messages().join(QLatin1Char('\n')).toStdString();
    unitOutcome(record, code, c.unitButton);
    ASSERT_EQ(returnedStatus(ret, code), c.recorded);
    ASSERT_NE(credited(ret), nullptr);

    EXPECT_EQ(putBackFromNote(creditOf(ret), c.creditEntry),
              QStringList{QStringLiteral("Item %1 has already been recorded as %2 on its return, so it cannot be "
                                         "returned to stock.")
                              .arg(code, c.recorded)});
    EXPECT_EQ(counters(line), before);
    EXPECT_EQ(number("SELECT COUNT(*) FROM released_items WHERE Barcode_No = ?", {code}), 1);
    EXPECT_EQ(number("SELECT COUNT(*) FROM stock_items WHERE Barcode_No = ?", {code}), 0);
    EXPECT_EQ(returnedStatus(ret, code), c.recorded);
    EXPECT_EQ(integrityFaults(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Returned, KeptByTheCustomer,
    ::testing::Values(
        KeptCase{"CablesSentBackThenReturnedToStock", true, "cbtReturnCustomer", "mnuReturnStock", "Returned to Customer"},
        KeptCase{"CablesRepairedThenReturnedAsFaulty", true, "cbtRepair", "mnuFaultyStock", "Repaired"},
        KeptCase{"LaptopSentBackThenReturnedToStock", false, "cbtReturnCustomer", "mnuReturnStock",
                 "Returned to Customer"},
        KeptCase{"LaptopRepairedThenReturnedAsFaulty", false, "cbtRepair", "mnuFaultyStock", "Repaired"}),
    [](const auto& info) { return std::string(info.param.name); });

// Send to Supplier moves only the 2 that came back: a stock row of its own at SUPPLIER, while the
// order's line keeps the sale of the other 3.
TEST_F(ReturnAndCreditRoad, SendingPartOfAnOrderLineToTheSupplierMovesOnlyWhatCameBack)
{
    const Sold sold = sellEverything(1);
    const qint64 cables = sold.stock.cables;
    const QString code = value("SELECT Barcode_No FROM released_items WHERE Batch_Code = ?", {cables}).toString();
    auto* record = newReturn();
    ASSERT_NE(record, nullptr);
    const qint64 ret = record->currentReturnNum();
    ui.answerInput(code).answerInput(QStringLiteral("2"));
    answerFault(QString());
    click(record, "cbtScan");
    QWidget* unit = openReturnedUnit(record, code);
    ASSERT_NE(unit, nullptr);
    ui.answer(ui::Answer::Yes);
    click(unit, "cbtSupplier");
    EXPECT_EQ(returnedStatus(ret, code), "Returned to Supplier");

    auto atSupplier = db().selectRaw(QStringLiteral("SELECT Quantity, Location, Status, Sales_Order_No, Return_No "
                                                    "FROM stock_items WHERE Batch_Code = ?"),
                                     {cables});
    ASSERT_TRUE(atSupplier.ok());
    ASSERT_EQ(atSupplier->size(), 1);
    EXPECT_EQ(atSupplier->value(0, "Quantity").toLongLong(), 2);
    EXPECT_EQ(atSupplier->text(0, "Location"), "SUPPLIER");
    EXPECT_EQ(atSupplier->text(0, "Status"), "In Stock");
    EXPECT_TRUE(atSupplier->value(0, "Sales_Order_No").isNull());
    EXPECT_EQ(atSupplier->value(0, "Return_No").toLongLong(), ret);
    auto kept = db().selectRaw(QStringLiteral("SELECT Status, Sales_Order_No, Invoice_No FROM released_items "
                                              "WHERE Batch_Code = ?"),
                               {cables});
    ASSERT_EQ(kept->size(), 1);
    EXPECT_EQ(kept->text(0, "Status"), "Sold");
    EXPECT_EQ(kept->value(0, "Sales_Order_No").toLongLong(), sold.order);
    EXPECT_EQ(counters(cables), "20/0/0") << "what went to the supplier is not for sale";
    EXPECT_EQ(integrityFaults(), QStringList());
}

}  // namespace
