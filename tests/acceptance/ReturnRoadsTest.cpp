// What a customer can send back, and what each credit gives back, on every road a returned unit
// takes through the program's windows: the returned-unit window's outcomes (repaired and kept,
// repaired and restocked, sent back with and without a despatch note, sent to the supplier), the
// credit, the credit note's Return to Stock and Return as Faulty, the returns list's Delete, a
// restocked unit re-priced on its card and sold again, the unit card's Restock before each outcome,
// a unit released on its card and booked onto a return, a unit sold to another customer meanwhile
// and lost there before it goes back to the first, a unit the customer had back sold on to another
// customer, who is given it back on its card and brings it back on a return naming nobody, the
// card's Restock of a unit waiting on its return's despatch, a second laptop refused under the
// barcode of the one sold, each with or without a fault typed when the unit was scanned, and at the
// end of every road a second return of what the customer holds. Each road is checked against a count kept by hand: what the customer holds, what each
// credit gave back (net, VAT, and each line's price and cost), the customer's balance (and the
// second customer's) and the stock lines' counters, which must also equal a recount after every
// step. Whether what comes back counts as faulty is its own return's to say: a fault typed on it,
// or Return as Faulty.
//
// Order A sells O'Brien the laptop LAP-0001 at 249.99 (it cost 120.00) and 5 of the 25 cables at
// 9.99 (cost 4.50), on account at 20 %: 299.94 + 59.99 VAT = 359.93 owed. Some roads sell them 3
// more cables on order B (29.97 + 5.99 VAT = 35.96 owed), or book in a spare laptop that no order
// ever sells, or sell the laptop to a second customer, ZED, on order C.
#include "support/ListPick.h"
#include "Integrity.h"
#include "RoadFixture.h"

#include "core/Money.h"
#include "returns/windows/ReturnDetailsWindow.h"
#include "returns/windows/ReturnWindows.h"
#include "fulfilment/windows/DespatchWindows.h"
#include "goodsin/windows/GoodsInWindows.h"
#include "sales/windows/SalesWindows.h"
#include "stock/windows/StockWindows.h"
#include "support/FaultBox.h"
#include "support/LocaleText.h"
#include "support/Utf8Text.h"
#include "ui/Navigator.h"
#include "ui/RowSetModel.h"

#include <QAction>
#include <QListView>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <vector>

namespace {

const QString kLaptop = QStringLiteral("LAP-0001");
const QString kSpare = QStringLiteral("LAP-0009");
const QString kZedName = QStringLiteral("Zed Traders");
// The booking's refusals of a unit the customer does not hold, or holds from another sale.
const char* const kMoreThanSold = "There are more items returned than items sold";
const char* const kNotSold = "This Unit was not found in the Sold items database!";
const char* const kOtherSale = "This item was sold on a different Invoice to existing items on this Return Note.\r\n"
                               "Please create a new Return Note for this item";

// The laptop, the customer's order line of cables of order A or of order B, or the spare laptop.
enum class Unit { Laptop, Cables, CablesOfB, Spare };

enum class Do {
    Scan,              // onto the road's return `ret` (a new return record for its first unit), with
                       // the fault typed in `text` when there is one
    Outcome,           // a button of the returned-unit window
    SendBack,          // Despatch to Customer, with or without a despatch note
    DespatchGoes,      // the return's despatch picked and completed in the despatch windows
    CompleteReturn,    // the return record's Complete
    Credit,            // the return record's Credit, no carriage
    ToStock,           // the credit note's Return to Stock
    AsFaulty,          // the credit note's Return as Faulty
    Delete,            // the returns list's Delete of the return
    Reprice,           // the unit card's new sale price for the laptop
    SellAgain,         // order B: the laptop sold again, on account, and despatched
    SellCables,        // order B: 3 cables, on account, and despatched
    SellToOther,       // order C: the laptop sold to ZED, on account, and despatched
    CardRestock,       // the unit card's Restock of the unit sold
    CardRestockRefused,  // the same while the unit waits on the despatch of the road's return `ret`
    CardRelease,       // the unit card's Release of the unit in stock, for the cause in `text`
    SpareBookedIn,     // the spare laptop booked in on the book-in window
    BookedInAgain,     // a new laptop booked in under the laptop's barcode: refused with `expect`
};

struct Step {
    Do what;
    int ret = 0;                    // the road's own numbering of its returns, from 1
    Unit unit = Unit::Laptop;
    int quantity = 0;               // Scan of cables
    const char* text = nullptr;     // Scan: the fault typed; Outcome: the button; Reprice: the price;
                                    // BookedInAgain: the barcode scanned (nullptr: the laptop's)
    bool note = false;              // SendBack: a despatch note is raised
    const char* expect = nullptr;   // Scan: the refusal (nullptr: booked); Credit: what it gives back
};

Step scan(int ret, Unit u, int quantity = 0, const char* fault = nullptr)
{
    return {Do::Scan, ret, u, quantity, fault};
}
Step refused(int ret, Unit u, int quantity, const char* message)
{
    Step s{Do::Scan, ret, u, quantity};
    s.expect = message;
    return s;
}
Step repaired(int ret, Unit u) { return {Do::Outcome, ret, u, 0, "cbtRepair"}; }
Step restocked(int ret, Unit u) { return {Do::Outcome, ret, u, 0, "cbtRestock"}; }
Step toSupplier(int ret, Unit u) { return {Do::Outcome, ret, u, 0, "cbtSupplier"}; }
Step sentBack(int ret, Unit u, bool note) { return {Do::SendBack, ret, u, 0, nullptr, note}; }
Step despatchGoes(int ret) { return {Do::DespatchGoes, ret}; }
Step completed(int ret) { return {Do::CompleteReturn, ret}; }
// `gives`: "net N, VAT V;" then each line "L|C price cost xQ", in the order the units were booked.
Step credit(int ret, const char* gives)
{
    Step s{Do::Credit, ret};
    s.expect = gives;
    return s;
}
Step toStock(int ret, Unit u) { return {Do::ToStock, ret, u}; }
Step asFaulty(int ret, Unit u) { return {Do::AsFaulty, ret, u}; }
Step deleted(int ret) { return {Do::Delete, ret}; }
Step repriced(const char* price) { return {Do::Reprice, 0, Unit::Laptop, 0, price}; }
Step soldAgain() { return {Do::SellAgain}; }
Step cablesSoldOnB() { return {Do::SellCables}; }
Step soldToZed() { return {Do::SellToOther}; }
Step cardRestocked(Unit u) { return {Do::CardRestock, 0, u}; }
Step cardRestockRefused(int ret, Unit u) { return {Do::CardRestockRefused, ret, u}; }
Step cardReleased(Unit u, const char* cause) { return {Do::CardRelease, 0, u, 0, cause}; }
Step spareBookedIn() { return {Do::SpareBookedIn, 0, Unit::Spare}; }
Step bookedInAgainRefused(const char* message, const char* scanned = nullptr)
{
    Step s{Do::BookedInAgain};
    s.text = scanned;
    s.expect = message;
    return s;
}

// What the customer holds at the end, kept by hand: a second return of it is booked whole, and
// one cable more is refused. A laptop they do not hold is refused with `laptopRefusal`.
struct Holds {
    int laptops = 0;
    int cables = 0;
    const char* laptopRefusal = nullptr;
};

struct Road {
    const char* name;
    std::vector<Step> steps;
    Holds holds;
    const char* balance;   // the customer's, hand-kept
    const char* laptops;   // the laptops' line: available/allocated/faulty
    const char* cables;    // the cables' line
    const char* zed = nullptr;  // the second customer's balance, hand-kept, on a road that sells to ZED
};

class ReturnRoads : public RoadFixture, public ::testing::WithParamInterface<Road> {
protected:
    Stocked stock;
    QString cableCode;             // the barcode of the customer's order line of cables
    QString cableCodeOfB;          // and of order B
    QMap<int, qint64> returnNo;    // the road's return -> its number
    qint64 orderA = 0;
    QString asSold;                // order A's sold rows as the sale left them

    QString barcode(Unit u) const
    {
        switch (u) {
        case Unit::Laptop: return kLaptop;
        case Unit::Cables: return cableCode;
        case Unit::CablesOfB: return cableCodeOfB;
        case Unit::Spare: return kSpare;
        }
        return {};
    }
    static bool multiItem(Unit u) { return u == Unit::Cables || u == Unit::CablesOfB; }
    QString token(const QString& code) const
    {
        if (code == kLaptop)
            return QStringLiteral("L");
        return code == kSpare ? QStringLiteral("S") : QStringLiteral("C");
    }

    // ---- the sale

    // The customer's order (ZED's with `toZed`) of the laptops' line and, when asked, `cables`
    // cables, on account, saved, handed to despatch and despatched whole. Its number; the barcode
    // of its line of cables in `cablesCode`.
    qint64 sellOnAccount(bool laptop, int cables = 0, QString* cablesCode = nullptr, bool toZed = false)
    {
        QWidget* w = newOrder();
        if (!w)
            return 0;
        if (toZed) {
            click(w, "findCustCbt_0");
            const int zed = activateText(child<QListView>(w, "custLst_0"), kZedName, Qt::MatchFixedString);
            EXPECT_EQ(zed, 1);
            if (zed != 1)
                return 0;
            EXPECT_EQ(text(w, "txtCustomerNo1_0"), "ZED");
        }
        const qint64 order = text(w, "txtSalesOrderNo").toLongLong();
        QWidget* stockWindow = addItem(w);
        if (!stockWindow)
            return 0;
        if (laptop) {
            EXPECT_EQ(pickAllUnits(stockWindow, QStringLiteral("LAPTOP"), stock.laptops), 1);
        }
        const bool withCables = cables > 0;
        if (withCables)
            pickQuantity(stockWindow, QStringLiteral("CABLES"), stock.cables, QString::number(cables));
        closeStockWindows();
        choose(w, "cboPaymentType", QStringLiteral("Account"));
        ui.clear();
        click(w, "cbtSave");
        EXPECT_EQ(ui.messages(), QStringList{"Sales Order saved"});
        click(w, "cbtDespatch");
        windows().unload(w);

        QWidget* items = openDespatchOf(order);
        if (!items)
            return 0;
        // The laptop the order took: the laptop, or the spare where the laptop is out of stock.
        QStringList codes;
        if (laptop)
            codes << value("SELECT Barcode_No FROM stock_items WHERE Sales_Order_No = ? AND Multi_Item = 'FALSE'",
                           {order})
                         .toString();
        if (withCables) {
            const QString code = multiItemCode(items, QStringLiteral("LAP"));
            if (cablesCode)
                *cablesCode = code;
            codes << code;
            ui.answerInput(QString::number(cables));
        }
        scanInDialog(items, codes);
        ui.answerInput(QStringLiteral("PARCEL"));
        click(items, "cbtComplete");
        EXPECT_TRUE(ui.saw("This Order has been successfully fulfilled.")) << ui.messages().join('\n').toStdString();
        windows().unloadForm(kDespatchListName);
        return order;
    }

    void SetUp() override
    {
        RoadFixture::SetUp();
        if (HasFatalFailure())
            return;
        stock = stockUp(1);
        ASSERT_GT(stock.laptops, 0);
        ASSERT_GT(stock.cables, 0);
        orderA = sellOnAccount(true, 5, &cableCode);
        ASSERT_GT(orderA, 0);
        ASSERT_FALSE(cableCode.isEmpty());
        ASSERT_EQ(balance(), "-359.93");
        ASSERT_EQ(integrityFaults(), QStringList());
        asSold = soldRows();
    }

    // Order A's sold rows: each unit's condition, fault report and the return it is on.
    QString soldRows()
    {
        auto rows = db().selectRaw(QStringLiteral("SELECT Barcode_No, Condition, Fault_Report, Return_No FROM released_items "
                                                  "WHERE Sales_Order_No = ? ORDER BY Barcode_No"),
                                   {orderA});
        if (!rows.ok())
            return rows.error().description;
        QStringList out;
        for (const auto& r : rows->rows)
            out << QStringLiteral("%1 %2 '%3' %4")
                       .arg(token(r[0].toString()), r[1].toString(), r[2].toString(),
                            r[3].isNull() ? QStringLiteral("-") : r[3].toString());
        return out.join(QLatin1String("; "));
    }

    QString balance()
    {
        return money("SELECT Balance FROM contacts WHERE Account_No = 'OBRIEN' AND Status = 'Customer'");
    }
    QString zedBalance()
    {
        return money("SELECT Balance FROM contacts WHERE Account_No = 'ZED' AND Status = 'Customer'");
    }

    // ---- the return record

    // The record of the road's return `ret`: a new one from the returns list the first time, else
    // opened from the list's Pending tab.
    ReturnDetailsWindow* record(int ret)
    {
        auto* open = windows().find<ReturnDetailsWindow>(kReturnRecordName);
        if (open && returnNo.contains(ret) && open->currentReturnNum() == returnNo[ret])
            return open;
        windows().unloadForm(kReturnRecordName);
        toolbar(QStringLiteral("Returns"));
        QWidget* list = windows().find(kReturnsListName);
        EXPECT_NE(list, nullptr);
        if (!list)
            return nullptr;
        if (!returnNo.contains(ret)) {
            click(list, "cbtNewReturn");
            auto* made = windows().find<ReturnDetailsWindow>(kReturnRecordName);
            if (made)
                returnNo[ret] = made->currentReturnNum();
            return made;
        }
        child<QTabBar>(list, "returnsTab")->setCurrentIndex(0);
        doubleClickRow(child<DataGrid>(list, "returnsListGrd"), 0, QString::number(returnNo[ret]));
        auto* shown = windows().find<ReturnDetailsWindow>(kReturnRecordName);
        EXPECT_TRUE(shown && shown->currentReturnNum() == returnNo[ret]) << "return " << ret << " did not open";
        return shown;
    }

    qint64 booked(qint64 ret, Unit u)
    {
        return number("SELECT COALESCE(SUM(Quantity), 0) FROM returned_items WHERE Return_No = ? AND Barcode_No = ?",
                      {ret, barcode(u)});
    }

    void scanOnto(const Step& s)
    {
        ReturnDetailsWindow* w = record(s.ret);
        ASSERT_NE(w, nullptr);
        ui.clear();
        ui.answerInput(barcode(s.unit));
        if (multiItem(s.unit))
            ui.answerInput(QString::number(s.quantity));
        if (!s.expect)
            answerFault(QString::fromLatin1(s.text ? s.text : ""));
        click(w, "cbtScan");
        const qint64 now = booked(returnNo[s.ret], s.unit);
        if (s.expect) {
            EXPECT_EQ(ui.messages(), QStringList{QString::fromUtf8(s.expect)});
            EXPECT_EQ(now, 0);
        } else {
            EXPECT_EQ(now, multiItem(s.unit) ? s.quantity : 1) << ui.messages().join('\n').toStdString();
        }
    }

    // The returned-unit window of the unit, opened from its return record by a double-click, with
    // both repair costs filled in as the guide says.
    QWidget* returnedUnit(const Step& s)
    {
        ReturnDetailsWindow* w = record(s.ret);
        if (!w)
            return nullptr;
        DataGrid* grid = child<DataGrid>(w, "ItemsGrd");
        doubleClickRow(grid, grid->rows()->columnIndex(QStringLiteral("Barcode_No")), barcode(s.unit));
        QWidget* unit = windows().find(kReturnedUnitName);
        EXPECT_NE(unit, nullptr);
        if (unit) {
            type(unit, "txtCostofTime", QStringLiteral("0"));
            type(unit, "txtCostofParts", QStringLiteral("0"));
        }
        return unit;
    }

    void outcome(const Step& s)
    {
        QWidget* unit = returnedUnit(s);
        ASSERT_NE(unit, nullptr);
        ui.clear();
        const bool repair = qstrcmp(s.text, "cbtRepair") == 0;
        if (!repair)
            ui.answer(ui::Answer::Yes);
        click(unit, s.text);
        EXPECT_FALSE(windows().isLoaded(kReturnedUnitName)) << ui.messages().join('\n').toStdString();
        if (repair) {
            EXPECT_EQ(ui.messages(), QStringList{"This Unit has been set as Repaired."});
        }
    }

    void sendBack(const Step& s)
    {
        QWidget* unit = returnedUnit(s);
        ASSERT_NE(unit, nullptr);
        ui.clear();
        ui.answer(s.note ? ui::Answer::Yes : ui::Answer::No).answerInput(QStringLiteral("COUNTER"));
        click(unit, "cbtReturnCustomer");
        EXPECT_FALSE(windows().isLoaded(kReturnedUnitName)) << ui.messages().join('\n').toStdString();
    }

    // The return's despatch, every unit on it scanned, completed.
    void despatchGoes(const Step& s)
    {
        const qint64 ret = returnNo.value(s.ret);
        const qint64 despatchNo =
            number("SELECT Despatch_No FROM despatch WHERE Return_No = ? AND Status = 'Pending'", {ret});
        ASSERT_GT(despatchNo, 0);
        QStringList codes;
        auto onIt = db().selectRaw(
            QStringLiteral("SELECT Barcode_No FROM returned_items WHERE Despatch_No = ? ORDER BY id"), {despatchNo});
        ASSERT_TRUE(onIt.ok());
        for (const auto& row : onIt->rows)
            codes << row[0].toString();
        QWidget* items = openDespatch(despatchNo);
        ASSERT_NE(items, nullptr);
        ui.clear();
        scanInDialog(items, codes);
        ui.answerInput(QStringLiteral("PARCEL"));
        click(items, "cbtComplete");
        EXPECT_TRUE(ui.saw("This Order has been successfully fulfilled.")) << ui.messages().join('\n').toStdString();
        windows().unloadForm(kDespatchListName);
        EXPECT_EQ(value("SELECT Status FROM despatch WHERE Despatch_No = ?", {despatchNo}).toString(), "Complete");
    }

    void completeReturn(const Step& s)
    {
        ReturnDetailsWindow* w = record(s.ret);
        ASSERT_NE(w, nullptr);
        click(w, "cbtComplete");
        windows().unloadForm(kReturnRecordName);
        EXPECT_EQ(value("SELECT Status FROM return_s WHERE Return_No = ?", {returnNo[s.ret]}).toString(), "Complete");
    }

    // What the credit of the return gave back, as the road's table writes it.
    QString givenBack(qint64 ret)
    {
        auto c = db().selectRaw(QStringLiteral("SELECT Credit_No, Net, Tax FROM credits WHERE Return_No = ?"), {ret});
        if (!c.ok() || c->isEmpty())
            return QStringLiteral("<no credit>");
        QString out = QStringLiteral("net %1, VAT %2;")
                          .arg(Money::fromVariant(c->rows[0][1]).toString2(),
                               Money::fromVariant(c->rows[0][2]).toString2());
        auto lines = db().selectRaw(QStringLiteral("SELECT barcode_no, sales_price, unit_price, quantity "
                                                   "FROM credit_items WHERE credit_no = ? ORDER BY id"),
                                    {c->rows[0][0]});
        if (lines.ok())
            for (const auto& l : lines->rows)
                out += QStringLiteral(" %1 %2 %3 x%4")
                           .arg(token(l[0].toString()), Money::fromVariant(l[1]).toString2(),
                                Money::fromVariant(l[2]).toString2())
                           .arg(l[3].toLongLong());
        return out;
    }

    void creditIt(const Step& s)
    {
        ReturnDetailsWindow* w = record(s.ret);
        ASSERT_NE(w, nullptr);
        ui.clear();
        ui.answer(ui::Answer::No).answerPrint(true);
        click(w, "cbtCredit");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(givenBack(returnNo[s.ret]), QString::fromUtf8(s.expect)) << ui.messages().join('\n').toStdString();
    }

    // The credit note of the return, opened from the credit list's Complete tab, its unit's
    // popup entry chosen.
    void fromCreditNote(const Step& s, const char* entry)
    {
        const qint64 creditNo = number("SELECT Credit_No FROM credits WHERE Return_No = ?", {returnNo.value(s.ret)});
        ASSERT_GT(creditNo, 0);
        toolbar(QStringLiteral("Credits"));
        QWidget* list = windows().find(kCreditListName);
        ASSERT_NE(list, nullptr);
        child<QTabBar>(list, "TabStrip1")->setCurrentIndex(1);
        doubleClickRow(child<DataGrid>(list, "creditsListGrd"), 0, QString::number(creditNo));
        QWidget* note = windows().find(kCreditNoteName);
        ASSERT_NE(note, nullptr);
        auto* grid = child<DataGrid>(note, "ItemsGrd");
        int row = -1;
        for (int r = 0; r < grid->rows()->rowCount(); ++r)
            if (grid->rows()->value(r, QStringLiteral("Barcode_No")).toString().trimmed() == barcode(s.unit))
                row = r;
        ASSERT_GE(row, 0);
        grid->selectRowIndex(row);
        ui.clear();
        child<QMenu>(note, "mnuCreditsPop")->findChild<QAction*>(QLatin1String(entry))->trigger();
        EXPECT_EQ(ui.messages(), QStringList());
        windows().unloadAll();
    }

    // The returns list's Delete of the return, confirmed: the sold rows are as the sale left them.
    void deleteReturn(const Step& s)
    {
        windows().unloadForm(kReturnRecordName);
        toolbar(QStringLiteral("Returns"));
        QWidget* list = windows().find(kReturnsListName);
        ASSERT_NE(list, nullptr);
        child<QTabBar>(list, "returnsTab")->setCurrentIndex(0);
        auto* grid = child<DataGrid>(list, "returnsListGrd");
        int row = -1;
        for (int r = 0; r < grid->rows()->rowCount(); ++r)
            if (grid->rows()->value(r, QStringLiteral("Return_No")).toLongLong() == returnNo.value(s.ret))
                row = r;
        ASSERT_GE(row, 0);
        grid->selectRowIndex(row);
        ui.clear();
        ui.answer(ui::Answer::Yes);
        click(list, "cbtDelete");
        windows().unloadForm(kReturnsListName);
        EXPECT_EQ(number("SELECT COUNT(*) FROM return_s WHERE Return_No = ?", {returnNo.value(s.ret)}), 0)
            << ui.messages().join('\n').toStdString();
        EXPECT_EQ(soldRows(), asSold) << "the return's marks go with it";
    }

    // The unit card: Unlock, the new sale price, Update.
    void reprice(const Step& s)
    {
        ASSERT_TRUE(ctx().navigator->openUnitCard(kLaptop, false, Right::Stock).ok());
        QWidget* card = windows().find(kUnitCardName);
        ASSERT_NE(card, nullptr);
        click(card, "cbtUpdate");
        type(card, "sellTxt", inLocale(s.text));
        ui.clear();
        click(card, "cbtUpdate");
        EXPECT_EQ(ui.messages(), QStringList{"Update successful!"});
        windows().unloadForm(kUnitCardName);
        EXPECT_EQ(money("SELECT Sales_Price FROM stock_items WHERE Barcode_No = ?", {kLaptop}), QLatin1String(s.text));
    }

    // The unit card of the unit sold, opened as the item look-up opens it: Restock, confirmed.
    // Back in stock it is on no order.
    void cardRestock(const Step& s)
    {
        ASSERT_TRUE(ctx().navigator->openUnitCard(barcode(s.unit), true, Right::Stock).ok());
        QWidget* card = windows().find(kUnitCardName);
        ASSERT_NE(card, nullptr);
        ASSERT_EQ(child<QPushButton>(card, "cbtRelease")->text(), "Restock");
        ui.clear();
        ui.answer(ui::Answer::Yes);
        click(card, "cbtRelease");
        EXPECT_FALSE(windows().isLoaded(kUnitCardName)) << ui.messages().join('\n').toStdString();
        EXPECT_EQ(number("SELECT COUNT(*) FROM stock_items WHERE Barcode_No = ? AND Sales_Order_No IS NULL",
                         {barcode(s.unit)}),
                  1);
    }

    // The same while the unit waits on the despatch of its return: refused in words naming the
    // despatch and the return, the card left open on it and the unit still sold on order A.
    void cardRestockRefused(const Step& s)
    {
        const qint64 ret = returnNo.value(s.ret);
        const qint64 despatchNo =
            number("SELECT Despatch_No FROM despatch WHERE Return_No = ? AND Status = 'Pending'", {ret});
        ASSERT_GT(despatchNo, 0);
        ASSERT_TRUE(ctx().navigator->openUnitCard(barcode(s.unit), true, Right::Stock).ok());
        QWidget* card = windows().find(kUnitCardName);
        ASSERT_NE(card, nullptr);
        ASSERT_EQ(child<QPushButton>(card, "cbtRelease")->text(), "Restock");
        ui.clear();
        ui.answer(ui::Answer::Yes);
        click(card, "cbtRelease");
        ASSERT_NE(ui.lastMessage(), nullptr);
        EXPECT_EQ(ui.lastMessage()->text,
                  QStringLiteral("Item %1 waits on Despatch No %2 to go back to its customer on Return No %3, so it "
                                 "cannot come back into stock.")
                      .arg(barcode(s.unit))
                      .arg(despatchNo)
                      .arg(ret))
            << ui.messages().join('\n').toStdString();
        EXPECT_EQ(ui.lastMessage()->title, "Invalid Request");
        EXPECT_TRUE(windows().isLoaded(kUnitCardName));
        windows().unloadForm(kUnitCardName);
        EXPECT_EQ(number("SELECT COUNT(*) FROM stock_items WHERE Barcode_No = ?", {barcode(s.unit)}), 0);
        EXPECT_EQ(number("SELECT Sales_Order_No FROM released_items WHERE Barcode_No = ?", {barcode(s.unit)}), orderA);
    }

    // The unit card of the unit in stock: Release, confirmed, for the cause given.
    void cardRelease(const Step& s)
    {
        windows().unloadAll();
        ASSERT_TRUE(ctx().navigator->openUnitCard(barcode(s.unit), false, Right::Stock).ok());
        QWidget* card = windows().find(kUnitCardName);
        ASSERT_NE(card, nullptr);
        ASSERT_EQ(child<QPushButton>(card, "cbtRelease")->text(), "Release");
        ui.clear();
        ui.answer(ui::Answer::Yes).answerInput(QString::fromLatin1(s.text));
        click(card, "cbtRelease");
        ASSERT_NE(ui.lastMessage(), nullptr);
        EXPECT_EQ(ui.lastMessage()->text, "This item has been Released from current stock")
            << ui.messages().join('\n').toStdString();
        windows().unloadAll();
        EXPECT_EQ(number("SELECT COUNT(*) FROM stock_items WHERE Barcode_No = ?", {barcode(s.unit)}), 0);
    }

    // A second laptop booked in on the book-in window under the laptop's barcode, as its label
    // reads or as the step scans it: refused in the words that say where the laptop is, nothing
    // written and the window left open.
    void bookInAgain(const Step& s)
    {
        const qint64 units = number("SELECT COUNT(*) FROM stock_items");
        QWidget* w = bookInWindowFor(stock.po, QStringLiteral("SN-2001"));
        ASSERT_NE(w, nullptr);
        ui.clear();
        ui.answerInput(s.text ? utf8Text(s.text) : kLaptop);
        click(w, "finCbt");
        EXPECT_EQ(ui.messages(), QStringList{QString::fromUtf8(s.expect)});
        EXPECT_EQ(number("SELECT COUNT(*) FROM stock_items"), units);
        EXPECT_TRUE(windows().isLoaded(kBookInWindowName));
        windows().unloadForm(kBookInWindowName);
    }

    static QString describe(const Step& s)
    {
        const QString unit = s.unit == Unit::Laptop  ? QStringLiteral("the laptop")
                             : s.unit == Unit::Spare ? QStringLiteral("the spare laptop")
                             : s.unit == Unit::Cables ? QStringLiteral("the cables")
                                                      : QStringLiteral("the cables of order B");
        const QString ret = QStringLiteral("return %1").arg(s.ret);
        switch (s.what) {
        case Do::Scan:
            return QStringLiteral("%1 scanned onto %2%3")
                .arg(unit, ret, s.text ? QStringLiteral(", fault ") + QLatin1String(s.text) : QString());
        case Do::Outcome: return QStringLiteral("%1 of %2 on %3").arg(QLatin1String(s.text), unit, ret);
        case Do::SendBack:
            return QStringLiteral("%1 of %2 sent back with%3 a despatch note").arg(unit, ret, s.note ? "" : "out");
        case Do::DespatchGoes: return QStringLiteral("the despatch of %1 completed").arg(ret);
        case Do::CompleteReturn: return ret + QStringLiteral(" completed");
        case Do::Credit: return ret + QStringLiteral(" credited");
        case Do::ToStock: return QStringLiteral("%1 of %2 returned to stock").arg(unit, ret);
        case Do::AsFaulty: return QStringLiteral("%1 of %2 returned as faulty").arg(unit, ret);
        case Do::Delete: return ret + QStringLiteral(" deleted");
        case Do::Reprice: return QStringLiteral("the laptop re-priced at %1").arg(QLatin1String(s.text));
        case Do::SellAgain: return QStringLiteral("the laptop sold again");
        case Do::SellCables: return QStringLiteral("3 cables sold on order B");
        case Do::SellToOther: return QStringLiteral("the laptop sold to ZED on order C");
        case Do::CardRestock: return QStringLiteral("%1 restocked on its card").arg(unit);
        case Do::CardRestockRefused:
            return QStringLiteral("%1 restocked on its card while it waits on the despatch of %2").arg(unit, ret);
        case Do::CardRelease: return QStringLiteral("%1 released on its card").arg(unit);
        case Do::SpareBookedIn: return QStringLiteral("the spare laptop booked in");
        case Do::BookedInAgain: return QStringLiteral("a new laptop booked in under the laptop's barcode");
        }
        return {};
    }

    void take(const Step& s)
    {
        switch (s.what) {
        case Do::Scan: scanOnto(s); break;
        case Do::Outcome: outcome(s); break;
        case Do::SendBack: sendBack(s); break;
        case Do::DespatchGoes: despatchGoes(s); break;
        case Do::CompleteReturn: completeReturn(s); break;
        case Do::Credit: creditIt(s); break;
        case Do::ToStock: fromCreditNote(s, "mnuReturnStock"); break;
        case Do::AsFaulty: fromCreditNote(s, "mnuFaultyStock"); break;
        case Do::Delete: deleteReturn(s); break;
        case Do::Reprice: reprice(s); break;
        case Do::SellAgain: EXPECT_GT(sellOnAccount(true), 0); break;
        case Do::SellCables: EXPECT_GT(sellOnAccount(false, 3, &cableCodeOfB), 0); break;
        case Do::SellToOther:
            newContact(QStringLiteral("Customer"), kZedName, QStringLiteral("ZED"));
            EXPECT_GT(sellOnAccount(true, 0, nullptr, true), 0);
            break;
        case Do::CardRestock: cardRestock(s); break;
        case Do::CardRestockRefused: cardRestockRefused(s); break;
        case Do::CardRelease: cardRelease(s); break;
        case Do::SpareBookedIn: bookInUnit(stock.po, QStringLiteral("SN-1009"), kSpare); break;
        case Do::BookedInAgain: bookInAgain(s); break;
        }
    }

    // A second return of what the customer holds, each unit on a return of its own (a laptop
    // sold again belongs to another invoice than the cables): one cable more than they hold is
    // refused, all they hold is booked, and so is the laptop when they hold it.
    void sendsBackWhatTheyHold(const Holds& h)
    {
        const int laptops = returnNo.isEmpty() ? 1 : returnNo.lastKey() + 1;
        if (h.laptops > 0)
            scanOnto(scan(laptops, Unit::Laptop));
        else
            scanOnto(refused(laptops, Unit::Laptop, 0, h.laptopRefusal));
        windows().unloadForm(kReturnRecordName);
        const int cables = laptops + 1;
        scanOnto(refused(cables, Unit::Cables, h.cables + 1, kMoreThanSold));
        if (h.cables > 0)
            scanOnto(scan(cables, Unit::Cables, h.cables));
    }
};

TEST_P(ReturnRoads, EndWithWhatTheCustomerHoldsAndWhatTheCreditsGaveBack)
{
    const Road& road = GetParam();
    for (const Step& s : road.steps) {
        SCOPED_TRACE(describe(s).toStdString());
        take(s);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(integrityFaults(), QStringList());
    }
    windows().unloadAll();
    EXPECT_EQ(balance(), QLatin1String(road.balance));
    if (road.zed) {
        EXPECT_EQ(zedBalance(), QLatin1String(road.zed));
    }
    EXPECT_EQ(acceptance::countersOf(db(), stock.laptops), QLatin1String(road.laptops));
    EXPECT_EQ(acceptance::countersOf(db(), stock.cables), QLatin1String(road.cables));
    SCOPED_TRACE("a second return of what the customer holds");
    sendsBackWhatTheyHold(road.holds);
    EXPECT_EQ(integrityFaults(), QStringList());
}

// The credits of the roads, as the hand-kept count has them: 20 % on the goods given back, rounded
// over all the credits of the invoice (249.99 -> 50.00; 249.99 + 2 x 9.99 -> 53.99).
const char* const kLaptopAndTwoCables = "net 269.97, VAT 53.99; L 249.99 120.00 x1 C 9.99 4.50 x2";
const char* const kLaptopAlone = "net 249.99, VAT 50.00; L 249.99 120.00 x1";
// Order B: the laptop sold again at 199.99, 40.00 VAT, 239.99 owed.
const char* const kLaptopOfOrderB = "net 199.99, VAT 40.00; L 199.99 120.00 x1";
// ZED's order C: the laptop at 199.99, 40.00 VAT, 239.99 owed by ZED.
const char* const kLaptopOfOrderC = "net 199.99, VAT 40.00; L 199.99 120.00 x1";
// Cables alone: 2 (19.98 x 20 % = 4.00 VAT), the other 3 after them (20 % of the 5 is 9.99, less
// the 4.00 given back), and all 5 at once.
const char* const kTwoCables = "net 19.98, VAT 4.00; C 9.99 4.50 x2";
const char* const kTheOtherThreeCables = "net 29.97, VAT 5.99; C 9.99 4.50 x3";
const char* const kFiveCables = "net 49.95, VAT 9.99; C 9.99 4.50 x5";
// One of order B's cables: 9.99 + 2.00 VAT.
const char* const kOneCableOfB = "net 9.99, VAT 2.00; C 9.99 4.50 x1";
// Two of A's cables and the spare laptop, which order A never billed: nothing is given back for it.
const char* const kTwoCablesAndTheSpare = "net 19.98, VAT 4.00; C 9.99 4.50 x2 S 0.00 120.00 x1";

using U = Unit;

INSTANTIATE_TEST_SUITE_P(
    Roads, ReturnRoads,
    ::testing::Values(
        // Repaired for the customer to keep, the return completed: they hold all they bought.
        Road{"RepairedAndKept",
             {scan(1, U::Laptop), scan(1, U::Cables, 2), repaired(1, U::Laptop), repaired(1, U::Cables), completed(1)},
             {1, 5},
             "-359.93", "0/0/0", "20/0/0"},
        // Repaired, sent back on the return's despatch, which goes; the return completed.
        Road{"RepairedAndDespatchedBack",
             {scan(1, U::Laptop), scan(1, U::Cables, 2), repaired(1, U::Laptop), sentBack(1, U::Laptop, true),
              sentBack(1, U::Cables, true), despatchGoes(1), completed(1)},
             {1, 5},
             "-359.93", "0/0/0", "20/0/0"},
        // The despatch back has not gone: the units are still ours.
        Road{"DespatchBackNotGoneYet",
             {scan(1, U::Laptop), scan(1, U::Cables, 2), sentBack(1, U::Laptop, true), sentBack(1, U::Cables, true),
              completed(1)},
             {0, 3, kMoreThanSold},
             "-359.93", "0/0/0", "20/0/0"},
        // Sent back without a despatch note, the return records nothing of it: still returned.
        Road{"SentBackWithoutANote",
             {scan(1, U::Laptop), scan(1, U::Cables, 2), sentBack(1, U::Laptop, false), sentBack(1, U::Cables, false),
              completed(1)},
             {0, 3, kMoreThanSold},
             "-359.93", "0/0/0", "20/0/0"},
        // The guide's order: Repair and Restock, then Credit; the credit line carries the cost.
        Road{"RestockedThenCredited",
             {scan(1, U::Laptop), scan(1, U::Cables, 2), restocked(1, U::Laptop), restocked(1, U::Cables),
              credit(1, kLaptopAndTwoCables)},
             {0, 3, kNotSold},
             "-35.97", "1/0/0", "22/0/0"},
        // At the supplier without a fault the laptop counts as available on its line.
        Road{"SentToTheSupplierThenCredited",
             {scan(1, U::Laptop), scan(1, U::Cables, 2), toSupplier(1, U::Laptop), toSupplier(1, U::Cables),
              credit(1, kLaptopAndTwoCables)},
             {0, 3, kNotSold},
             "-35.97", "1/0/0", "20/0/0"},
        Road{"CreditedThenReturnedToStock",
             {scan(1, U::Laptop), scan(1, U::Cables, 2), credit(1, kLaptopAndTwoCables), toStock(1, U::Laptop),
              toStock(1, U::Cables)},
             {0, 3, kNotSold},
             "-35.97", "1/0/0", "22/0/0"},
        Road{"CreditedThenReturnedAsFaulty",
             {scan(1, U::Laptop), scan(1, U::Cables, 2), credit(1, kLaptopAndTwoCables), asFaulty(1, U::Laptop),
              asFaulty(1, U::Cables)},
             {0, 3, kNotSold},
             "-35.97", "0/0/1", "20/0/2"},
        // Credited and then sent back: the customer holds them again, but the credit gave them
        // back once already, so they count as returned.
        Road{"RepairedDespatchedBackAndCredited",
             {scan(1, U::Laptop), scan(1, U::Cables, 2), repaired(1, U::Laptop), sentBack(1, U::Laptop, true),
              sentBack(1, U::Cables, true), despatchGoes(1), credit(1, kLaptopAndTwoCables)},
             {0, 3, kMoreThanSold},
             "-35.97", "0/0/0", "20/0/0"},
        // Restocked, re-priced and sold again before the return is credited: the credit gives
        // back what order A billed; the laptop comes back again from order B at what B billed.
        // -359.93 - 239.99 (B) + 299.99 + 239.99.
        Road{"RestockedRepricedAndSoldAgainBeforeTheCredit",
             {scan(1, U::Laptop), restocked(1, U::Laptop), repriced("199.99"), soldAgain(), credit(1, kLaptopAlone),
              scan(2, U::Laptop), credit(2, kLaptopOfOrderB)},
             {0, 5, kMoreThanSold},
             "-59.94", "0/0/0", "20/0/0"},
        // The same from the supplier: -359.93 - 239.99 + 299.99. The laptop of order B is theirs.
        Road{"SentToTheSupplierAndSoldAgainBeforeTheCredit",
             {scan(1, U::Laptop), toSupplier(1, U::Laptop), repriced("199.99"), soldAgain(), credit(1, kLaptopAlone)},
             {1, 5},
             "-299.93", "0/0/0", "20/0/0"},
        // Two cables come back frayed and go to the faulty count; the three good ones after them
        // are available again, whichever window puts them back. -359.93 + 23.98 + 35.96.
        Road{"FrayedCablesFromTheCreditNoteThenTheGoodRest",
             {scan(1, U::Cables, 2, "FRAYED"), credit(1, kTwoCables), toStock(1, U::Cables), scan(2, U::Cables, 3),
              credit(2, kTheOtherThreeCables), toStock(2, U::Cables)},
             {1, 0},
             "-299.99", "0/0/0", "23/0/2"},
        Road{"FrayedCablesFromTheCreditNoteThenTheGoodRestRestocked",
             {scan(1, U::Cables, 2, "FRAYED"), credit(1, kTwoCables), toStock(1, U::Cables), scan(2, U::Cables, 3),
              restocked(2, U::Cables), credit(2, kTheOtherThreeCables)},
             {1, 0},
             "-299.99", "0/0/0", "23/0/2"},
        Road{"FrayedCablesRestockedThenTheGoodRestFromTheCreditNote",
             {scan(1, U::Cables, 2, "FRAYED"), restocked(1, U::Cables), credit(1, kTwoCables), scan(2, U::Cables, 3),
              credit(2, kTheOtherThreeCables), toStock(2, U::Cables)},
             {1, 0},
             "-299.99", "0/0/0", "23/0/2"},
        Road{"GoodCablesReturnedAsFaultyThenTheGoodRest",
             {scan(1, U::Cables, 2), credit(1, kTwoCables), asFaulty(1, U::Cables), scan(2, U::Cables, 3),
              credit(2, kTheOtherThreeCables), toStock(2, U::Cables)},
             {1, 0},
             "-299.99", "0/0/0", "23/0/2"},
        // A return booked with a fault and deleted leaves nothing behind: all 5 come back good.
        Road{"FrayedReturnDeletedThenAllTheCablesGood",
             {scan(1, U::Cables, 5, "FRAYED"), deleted(1), scan(2, U::Cables, 5), credit(2, kFiveCables),
              toStock(2, U::Cables)},
             {1, 0},
             "-299.99", "0/0/0", "25/0/0"},
        // The laptop found dead goes to the faulty count from either window. -359.93 + 299.99.
        Road{"DeadLaptopFromTheCreditNote",
             {scan(1, U::Laptop, 0, "DEAD"), credit(1, kLaptopAlone), toStock(1, U::Laptop)},
             {0, 5, kNotSold},
             "-59.94", "0/0/1", "20/0/0"},
        Road{"DeadLaptopRestocked",
             {scan(1, U::Laptop, 0, "DEAD"), restocked(1, U::Laptop), credit(1, kLaptopAlone)},
             {0, 5, kNotSold},
             "-59.94", "0/0/1", "20/0/0"},
        Road{"DeadLaptopsReturnDeletedThenItComesBackGood",
             {scan(1, U::Laptop, 0, "DEAD"), deleted(1), scan(2, U::Laptop), credit(2, kLaptopAlone),
              toStock(2, U::Laptop)},
             {0, 5, kNotSold},
             "-59.94", "1/0/0", "20/0/0"},
        // Found dead, sent back on the return's despatch without a credit; sent back again later
        // with nothing wrong, it goes back into stock as it was sold, from every window that puts
        // it back, and faulty only when Return as Faulty says so.
        Road{"DeadLaptopDespatchedBackThenReturnedGoodFromTheCreditNote",
             {scan(1, U::Laptop, 0, "DEAD"), sentBack(1, U::Laptop, true), despatchGoes(1), completed(1),
              scan(2, U::Laptop), credit(2, kLaptopAlone), toStock(2, U::Laptop)},
             {0, 5, kNotSold},
             "-59.94", "1/0/0", "20/0/0"},
        Road{"DeadLaptopDespatchedBackThenReturnedGoodAndRestocked",
             {scan(1, U::Laptop, 0, "DEAD"), sentBack(1, U::Laptop, true), despatchGoes(1), completed(1),
              scan(2, U::Laptop), restocked(2, U::Laptop), credit(2, kLaptopAlone)},
             {0, 5, kNotSold},
             "-59.94", "1/0/0", "20/0/0"},
        Road{"DeadLaptopDespatchedBackThenReturnedGoodToTheSupplier",
             {scan(1, U::Laptop, 0, "DEAD"), sentBack(1, U::Laptop, true), despatchGoes(1), completed(1),
              scan(2, U::Laptop), toSupplier(2, U::Laptop), credit(2, kLaptopAlone)},
             {0, 5, kNotSold},
             "-59.94", "1/0/0", "20/0/0"},
        Road{"DeadLaptopDespatchedBackThenReturnedAsFaulty",
             {scan(1, U::Laptop, 0, "DEAD"), sentBack(1, U::Laptop, true), despatchGoes(1), completed(1),
              scan(2, U::Laptop), credit(2, kLaptopAlone), asFaulty(2, U::Laptop)},
             {0, 5, kNotSold},
             "-59.94", "0/0/1", "20/0/0"},
        // The unit card's Restock before each outcome: back in stock the laptop is on no order, and
        // what goes back to the customer from there goes back as sold on order A. Repaired for them
        // to keep, or despatched back, the return completed: they hold it, and return it on its own.
        Road{"CardRestockedThenRepairedAndKept",
             {scan(1, U::Laptop), cardRestocked(U::Laptop), repaired(1, U::Laptop), completed(1)},
             {1, 5},
             "-359.93", "0/0/0", "20/0/0"},
        Road{"CardRestockedThenDespatchedBack",
             {scan(1, U::Laptop), cardRestocked(U::Laptop), sentBack(1, U::Laptop, true), despatchGoes(1),
              completed(1)},
             {1, 5},
             "-359.93", "0/0/0", "20/0/0"},
        // Credited after it went back to them, the laptop counts as returned; order B's return takes
        // one of B's cables and refuses the laptop, which order A sold them.
        // -359.93 + 299.99 - 35.96 (B) + 11.99.
        Road{"CardRestockedDespatchedBackCreditedThenScannedOnOrderBsReturn",
             {scan(1, U::Laptop), cardRestocked(U::Laptop), sentBack(1, U::Laptop, true), despatchGoes(1),
              credit(1, kLaptopAlone), cablesSoldOnB(), scan(2, U::CablesOfB, 1), refused(2, U::Laptop, 0, kOtherSale),
              credit(2, kOneCableOfB)},
             {0, 5, kMoreThanSold},
             "-83.91", "0/0/0", "17/0/0"},
        Road{"CardRestockedRepairedCreditedThenScannedOnOrderBsReturn",
             {scan(1, U::Laptop), cardRestocked(U::Laptop), repaired(1, U::Laptop), credit(1, kLaptopAlone),
              cablesSoldOnB(), scan(2, U::CablesOfB, 1), refused(2, U::Laptop, 0, kOtherSale), credit(2, kOneCableOfB)},
             {0, 5, kMoreThanSold},
             "-83.91", "0/0/0", "17/0/0"},
        // Without a despatch note nothing is recorded and the laptop stays in stock, free; released
        // on its card to the customer, it is still returned on return 1 (nothing recorded there).
        Road{"CardRestockedThenSentBackWithoutANote",
             {scan(1, U::Laptop), cardRestocked(U::Laptop), sentBack(1, U::Laptop, false), completed(1)},
             {0, 5, kNotSold},
             "-359.93", "1/0/0", "20/0/0"},
        Road{"CardRestockedSentBackWithoutANoteThenReleasedOnItsCard",
             {scan(1, U::Laptop), cardRestocked(U::Laptop), sentBack(1, U::Laptop, false),
              cardReleased(U::Laptop, "GIVEN BACK"), completed(1)},
             {0, 5, kMoreThanSold},
             "-359.93", "0/0/0", "20/0/0"},
        // Waiting on the return's despatch, the laptop is handed over by a Release on its card: it
        // leaves as sold on order A, and the despatch goes without it.
        Road{"CardRestockedSentBackWithANoteThenReleasedOnItsCard",
             {scan(1, U::Laptop), cardRestocked(U::Laptop), sentBack(1, U::Laptop, true),
              cardReleased(U::Laptop, "HANDED OVER"), despatchGoes(1), completed(1)},
             {1, 5},
             "-359.93", "0/0/0", "20/0/0"},
        Road{"CardRestockedThenRestockedAndCredited",
             {scan(1, U::Laptop), cardRestocked(U::Laptop), restocked(1, U::Laptop), credit(1, kLaptopAlone)},
             {0, 5, kNotSold},
             "-59.94", "1/0/0", "20/0/0"},
        Road{"CardRestockedThenToTheSupplierAndCredited",
             {scan(1, U::Laptop), cardRestocked(U::Laptop), toSupplier(1, U::Laptop), credit(1, kLaptopAlone)},
             {0, 5, kNotSold},
             "-59.94", "1/0/0", "20/0/0"},
        // A spare laptop no order sold, released on its card, scanned onto order A's return after two
        // of A's cables: it is booked (so a unit of no sale comes back for repair or to be sent
        // back), but order A never billed it, so its credit gives nothing back for it.
        // -359.93 + 23.98.
        Road{"SpareReleasedOnItsCardAndBookedOnOrderAsReturn",
             {spareBookedIn(), cardReleased(U::Spare, "LOST"), scan(1, U::Cables, 2), scan(1, U::Spare),
              credit(1, kTwoCablesAndTheSpare)},
             {1, 3},
             "-335.95", "0/0/0", "20/0/0"},
        // Restocked on its card, re-priced, sold to ZED on order C, and ZED's row restocked on its
        // card and released LOST (a row of no sale that still carries return 1's number): repaired
        // on return 1 for O'Brien to keep, or despatched back to them, it is theirs again as sold on
        // order A, and brought back alone on a new return naming nobody it is O'Brien's, credited at
        // what A billed, not ZED's because order C is newer. -359.93 + 299.99.
        Road{"SoldToAnotherAndLostThenRepairedForTheCustomer",
             {scan(1, U::Laptop), cardRestocked(U::Laptop), repriced("199.99"), soldToZed(), cardRestocked(U::Laptop),
              cardReleased(U::Laptop, "LOST"), repaired(1, U::Laptop), completed(1), scan(2, U::Laptop),
              credit(2, kLaptopAlone)},
             {0, 5, kMoreThanSold},
             "-59.94", "0/0/0", "20/0/0"},
        Road{"SoldToAnotherAndLostThenDespatchedBackToTheCustomer",
             {scan(1, U::Laptop), cardRestocked(U::Laptop), repriced("199.99"), soldToZed(), cardRestocked(U::Laptop),
              cardReleased(U::Laptop, "LOST"), sentBack(1, U::Laptop, true), despatchGoes(1), completed(1),
              scan(2, U::Laptop), credit(2, kLaptopAlone)},
             {0, 5, kMoreThanSold},
             "-59.94", "0/0/0", "20/0/0"},
        // O'Brien has the laptop back from return 1 (repaired for them to keep, or despatched back);
        // later their sold row is restocked on its card, re-priced and sold to ZED on order C, and
        // ZED's row is restocked and released BACK TO ZED on its card, on no sale. ZED brings it
        // back alone on a new return naming nobody: it is booked on order C, the newest sale that
        // billed it after return 1, and ZED is credited what C billed. O'Brien's balance stays as
        // order A left it; ZED's is -239.99 + 239.99.
        Road{"HadBackThenRepairedSoldToAnotherWhoBringsItBackOnNoSale",
             {scan(1, U::Laptop), repaired(1, U::Laptop), completed(1), cardRestocked(U::Laptop), repriced("199.99"),
              soldToZed(), cardRestocked(U::Laptop), cardReleased(U::Laptop, "BACK TO ZED"), scan(2, U::Laptop),
              credit(2, kLaptopOfOrderC)},
             {0, 5, kMoreThanSold},
             "-359.93", "0/0/0", "20/0/0", "0.00"},
        Road{"HadBackThenDespatchedSoldToAnotherWhoBringsItBackOnNoSale",
             {scan(1, U::Laptop), sentBack(1, U::Laptop, true), despatchGoes(1), completed(1), cardRestocked(U::Laptop),
              repriced("199.99"), soldToZed(), cardRestocked(U::Laptop), cardReleased(U::Laptop, "BACK TO ZED"),
              scan(2, U::Laptop), credit(2, kLaptopOfOrderC)},
             {0, 5, kMoreThanSold},
             "-359.93", "0/0/0", "20/0/0", "0.00"},
        // Credited to O'Brien and put back into stock from the credit note, then sold to ZED the
        // same way: booked on order A it would be more than A sold, and ZED is credited instead.
        // O'Brien -359.93 + 299.99; ZED -239.99 + 239.99.
        Road{"CreditedAndPutBackThenSoldToAnotherWhoBringsItBackOnNoSale",
             {scan(1, U::Laptop), credit(1, kLaptopAlone), toStock(1, U::Laptop), repriced("199.99"), soldToZed(),
              cardRestocked(U::Laptop), cardReleased(U::Laptop, "BACK TO ZED"), scan(2, U::Laptop),
              credit(2, kLaptopOfOrderC)},
             {0, 5, kMoreThanSold},
             "-59.94", "0/0/0", "20/0/0", "0.00"},
        // Sent back with a despatch note, the laptop waits on return 1's despatch: the card's Restock
        // is refused, the despatch takes it to O'Brien, and they hold it again.
        Road{"WaitingOnTheReturnsDespatchThenRestockedOnItsCard",
             {scan(1, U::Laptop), sentBack(1, U::Laptop, true), cardRestockRefused(1, U::Laptop), despatchGoes(1),
              completed(1)},
             {1, 5},
             "-359.93", "0/0/0", "20/0/0"},
        // A second laptop cannot be booked in under the barcode of the one O'Brien bought: the spare
        // goes to ZED on order C, and O'Brien's laptop, brought back alone on a return naming
        // nobody, is booked on their own sale and credited to them. O'Brien -359.93 + 299.99; ZED
        // -249.99 - 50.00.
        Road{"BookedInAgainUnderItsBarcodeThenAnotherSoldToZed",
             {bookedInAgainRefused("LAP-0001 was sold on order 1 to OBRIEN: a unit that comes back is taken in "
                                   "through a return."),
              spareBookedIn(), soldToZed(), scan(1, U::Laptop), credit(1, kLaptopAlone)},
             {0, 5, kMoreThanSold},
             "-59.94", "0/0/0", "20/0/0", "-299.99"},
        // The same with the laptop's barcode scanned with a byte-order mark in front of it (a paste
        // out of a UTF-8 file), or a zero-width space after it: its label reads the same, so it is
        // the laptop's barcode, and O'Brien's laptop is still theirs to bring back and be credited.
        Road{"BookedInAgainUnderItsBarcodeWithAByteOrderMarkThenAnotherSoldToZed",
             {bookedInAgainRefused("LAP-0001 was sold on order 1 to OBRIEN: a unit that comes back is taken in "
                                   "through a return.",
                                   "\uFEFFLAP-0001"),
              spareBookedIn(), soldToZed(), scan(1, U::Laptop), credit(1, kLaptopAlone)},
             {0, 5, kMoreThanSold},
             "-59.94", "0/0/0", "20/0/0", "-299.99"},
        Road{"BookedInAgainUnderItsBarcodeWithAZeroWidthSpaceThenAnotherSoldToZed",
             {bookedInAgainRefused("LAP-0001 was sold on order 1 to OBRIEN: a unit that comes back is taken in "
                                   "through a return.",
                                   "LAP-0001\u200B"),
              spareBookedIn(), soldToZed(), scan(1, U::Laptop), credit(1, kLaptopAlone)},
             {0, 5, kMoreThanSold},
             "-59.94", "0/0/0", "20/0/0", "-299.99"},
        // Part of the order line sent back on the return's despatch: its sold row never left the
        // sold units, and the customer returns it again. -359.93 + 23.98.
        Road{"PartOfTheCablesDespatchedBackThenReturnedAgain",
             {scan(1, U::Cables, 2), sentBack(1, U::Cables, true), despatchGoes(1), completed(1),
              scan(2, U::Cables, 2), credit(2, kTwoCables)},
             {1, 3},
             "-335.95", "0/0/0", "20/0/0"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
