// The books of small offices kept by the previous version of the program (schema 12, before
// invoices kept their own figures), made by that version's own windows and written out as the
// rows of every table, one file a day. scripts/make-previous-books.sh builds this file against
// that version and runs it; it is not part of this version's build.
//
// previous-books.json, a day that ends with T1 at 20 %, as it began:
//   ONEGO     five cables, carriage 12.50, despatched in one go; exported; paid
//   CARD      three cables, carriage 5.00, paid by card (2 % surcharge); exported
//   DIRECT    a lead (direct) and two cables, carriage 8.00: the lead billed at the hand-over, the
//             cables still in despatch at the upgrade
//   BOTH      a lead and a cable, the lead at the hand-over and the cable at its despatch; paid
//   PART      two laptops, one despatched and the other left on a part despatch's remainder
//   AGAIN     a lead and five cables, the despatch cancelled, handed over again and completed
//   RECODED   a lead and two cables, carriage 6.00, billed at T1; the despatch cancelled and the
//             order saved with T0
//   RETAXED   four cables handed over at T1 = 20 %, completed after T1 became 17.5 %
//   LOWRATE   two cables taken and despatched while T1 was 17.5 %
//   CARDRATE  DIRECT paid by card (2 %), handed over while T1 was 17.25 %
// T1 is back at 20 % at the end of the day.
//
// previous-books-recoded.json, a day that ends with T1 at 17.5 %:
//   DIRECT    DIRECT's lead and carriage billed at the hand-over at T1 = 20 %; the despatch
//             cancelled and the order saved with the goods at T0, the cables left on it
//   RECODED   RECODED, billed at T1 = 20 % and saved with T0
//
// previous-returns.json (ReturnsOfASale), the returns of a sale: each
// credited from its return record, some of it put back from the credit note's popup.
//   LINEBACK       2 of the 5 cables of SOLD, credited, then returned to stock from the note
//   LINERESTOCKED  1 more of those cables, restocked in the returned-unit window, then credited
//   UNITBACK       LAP-0001 of SOLD, credited, returned to stock from the note, and sold again (RESOLD)
//   UNITOPEN       LAP-0002 of SOLD, credited, not put back
//   LINEOPEN       2 of the 5 cables of REST, credited, not put back
#include "BooksFile.h"
#include "RoadFixture.h"

#include "fulfilment/windows/DespatchWindows.h"
#include "fulfilment/windows/InvoiceWindows.h"
#include "purchasing/windows/PurchasingWindows.h"
#include "returns/windows/ReturnDetailsWindow.h"
#include "returns/windows/ReturnWindows.h"
#include "sage/rules/TransactionExport.h"
#include "sales/windows/SalesWindows.h"
#include "shell/windows/OptionsWindow.h"
#include "shell/windows/ShellWindows.h"
#include "support/LocaleText.h"
#include "ui/RowSetModel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QDate>
#include <QListWidget>
#include <QTemporaryDir>

namespace {

class PreviousBooks : public RoadFixture {
protected:
    Stocked stock;
    qint64 leads = 0;
    QMap<QString, qint64> orders;
    QMap<QString, qint64> returnsMade;

    void pick(QWidget* w, const QVector<std::pair<qint64, const char*>>& lines)
    {
        QWidget* s = addItem(w);
        ASSERT_NE(s, nullptr);
        for (const auto& [line, quantity] : lines)
            pickQuantity(s, QStringLiteral("CABLES"), line, QLatin1String(quantity));
        closeStockWindows();
        DataGrid* items = child<DataGrid>(w, "salesItemsGrd");
        for (int r = 0; r < items->rows()->rowCount(); ++r)
            if (items->rows()->value(r, QStringLiteral("Direct")).toString() == QLatin1String("TRUE"))
                choose(w, QStringLiteral("CombSupplier_%1").arg(r + 1).toLatin1().constData(),
                       QStringLiteral("Parts Wholesale"));
    }
    // A new order for `name` of `lines`, with carriage and paid by card when asked; its window.
    QWidget* take(const QString& name, const QVector<std::pair<qint64, const char*>>& lines,
                  const char* carriage = nullptr, bool card = false)
    {
        QWidget* w = newOrder();
        EXPECT_NE(w, nullptr);
        if (!w)
            return nullptr;
        orders[name] = text(w, "txtSalesOrderNo").toLongLong();
        if (!lines.isEmpty())
            pick(w, lines);
        if (carriage) {
            type(w, "txtCarriageNet", inLocale(carriage));
            QTest::keyClick(child<QLineEdit>(w, "txtCarriageNet"), Qt::Key_Return);
        }
        if (card)
            payByCard(w);
        else
            choose(w, "cboPaymentType", QStringLiteral("Account"));
        return w;
    }
    void handOver(QWidget* w)
    {
        ui.clear();
        click(w, "cbtDespatch");
        EXPECT_EQ(ui.lastMessage()->text, "This Order has been sent for Despatch!") << ui.messages().join('\n').toStdString();
        windows().unloadForm(kOrderEditorName);
    }
    // A new order for `name` of every laptop in stock (`count`), on account, handed over.
    void handOverLaptops(const QString& name, int count)
    {
        QWidget* w = take(name, {});
        QWidget* s = addItem(w);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(pickAllUnits(s, QStringLiteral("LAPTOP"), stock.laptops), count);
        closeStockWindows();
        choose(w, "cboPaymentType", QStringLiteral("Account"));
        handOver(w);
    }
    QWidget* reopen(qint64 order)
    {
        toolbar(QStringLiteral("Sales"));
        QWidget* w = windows().find(kSalesOrderName);
        EXPECT_NE(w, nullptr);
        click(w, "cbtRefresh");
        doubleClickRow(child<DataGrid>(w, "SalesOrderGrd"), 0, QString::number(order));
        EXPECT_EQ(text(w, "txtSalesOrderNo").toLongLong(), order);
        return w;
    }
    void cancelDespatch(qint64 order)
    {
        QWidget* items = openDespatchOf(order);
        ASSERT_NE(items, nullptr);
        ui.clear();
        click(items, "cbtCancel");
        EXPECT_TRUE(ui.saw("This Order has been returned to Sales Pending")) << ui.messages().join('\n').toStdString();
    }
    void completeDespatch(qint64 order)
    {
        QWidget* items = openDespatchOf(order);
        ASSERT_NE(items, nullptr);
        ui.clear();
        ui.answerInput(QString());
        click(items, "cbtOverride");
        EXPECT_TRUE(ui.saw("This Order has been successfully fulfilled.")) << ui.messages().join('\n').toStdString();
    }
    // The first laptop scanned and the despatch completed as a part despatch.
    void partDespatch(qint64 order)
    {
        QWidget* items = openDespatchOf(order);
        ASSERT_NE(items, nullptr);
        ui.clear();
        scanInDialog(items, {QStringLiteral("LAP-0001")});
        ui.answer(ui::Answer::Yes).answer(ui::Answer::Ok).answerInput(QString());
        click(items, "cbtComplete");
        EXPECT_TRUE(ui.saw("This Order has been successfully fulfilled.")) << ui.messages().join('\n').toStdString();
    }
    void markPaid(qint64 order)
    {
        toolbar(QStringLiteral("Invoices"));
        QWidget* w = windows().find(kInvoiceWindowName);
        ASSERT_NE(w, nullptr);
        click(w, "cbtRefresh");
        const qint64 invoice = number("SELECT Invoice_No FROM invoice WHERE Sales_Order_No = ?", {order});
        doubleClickRow(child<DataGrid>(w, "InvoiceGrd"), 0, QString::number(invoice));
        auto* paid = child<QCheckBox>(w, "chkPaid");
        ASSERT_TRUE(paid->isEnabled());
        QTest::mouseClick(paid, Qt::LeftButton);
        EXPECT_EQ(value("SELECT Paid FROM invoice WHERE Invoice_No = ?", {invoice}).toString(), "TRUE");
    }
    // T1 taken out on the Financial page and entered again at `percent`.
    void retaxT1(const char* percent)
    {
        menu("mnuMainOptions");
        auto* options = windows().find<OptionsWindow>(kOptionsName);
        ASSERT_NE(options, nullptr);
        options->ClickToolbar(3);
        auto* codes = child<QListWidget>(options, "lstTaxCode");
        const auto found = codes->findItems(QStringLiteral("T1"), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        codes->setCurrentItem(found[0]);
        found[0]->setSelected(true);
        click(options, "cbtRemove");
        ASSERT_EQ(text(options, "txtTaxCode"), "T1");
        type(options, "txtTaxPercent", inLocale(percent));
        click(options, "cbtTaxAdd");
        windows().unloadForm(kOptionsName);
        EXPECT_EQ(value("SELECT Value FROM settings WHERE Type = 'Tax_Code' AND Name = 'T1'").toString(),
                  QLatin1String(percent));
    }

    // ---- returns, as an office makes them in the return record and the credit note

    // `quantity` of `barcode` (none for a single unit) booked onto a new return, with no fault;
    // the return's number.
    qint64 returned(const QString& barcode, const char* quantity = nullptr)
    {
        toolbar(QStringLiteral("Returns"));
        click(windows().find(kReturnsListName), "cbtNewReturn");
        auto* record = windows().find<ReturnDetailsWindow>(kReturnRecordName);
        EXPECT_NE(record, nullptr);
        if (!record)
            return 0;
        ui.clear();
        ui.answerInput(barcode);
        if (quantity)
            ui.answerInput(QLatin1String(quantity));
        auto* timer = new QTimer;
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [timer] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!box || box->objectName() != QLatin1String("frmFault"))
                return;
            timer->stop();
            timer->deleteLater();
            box->findChild<QPushButton*>(QStringLiteral("OKButton"))->click();
        });
        timer->start();
        click(record, "cbtScan");
        const qint64 ret = record->currentReturnNum();
        EXPECT_EQ(number("SELECT COUNT(*) FROM returned_items WHERE Return_No = ?", {ret}), 1)
            << ui.messages().join('\n').toStdString();
        return ret;
    }
    // The returned-unit window's Repair and Restock on the open return record's only unit.
    void restockedFromTheReturn(const QString& barcode)
    {
        auto* record = windows().find(kReturnRecordName);
        ASSERT_NE(record, nullptr);
        DataGrid* grid = child<DataGrid>(record, "ItemsGrd");
        doubleClickRow(grid, grid->rows()->columnIndex(QStringLiteral("Barcode_No")), barcode);
        QWidget* unit = windows().find(kReturnedUnitName);
        ASSERT_NE(unit, nullptr);
        ui.clear();
        ui.answer(ui::Answer::Yes);
        click(unit, "cbtRestock");
        EXPECT_FALSE(windows().isLoaded(kReturnedUnitName)) << ui.messages().join('\n').toStdString();
    }
    // The open return record credited, no carriage, its note printed; the credit note's number.
    qint64 credited(qint64 ret)
    {
        ui.clear();
        ui.answer(ui::Answer::No).answerPrint(true);
        click(windows().find(kReturnRecordName), "cbtCredit");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const qint64 credit = number("SELECT Credit_No FROM credits WHERE Return_No = ?", {ret});
        EXPECT_GT(credit, 0) << ui.messages().join('\n').toStdString();
        return credit;
    }
    // Return to Stock on the only item of the credit note, opened from the credit list.
    void returnedToStockFromTheNote(qint64 credit)
    {
        toolbar(QStringLiteral("Credits"));
        QWidget* list = windows().find(kCreditListName);
        ASSERT_NE(list, nullptr);
        child<QTabBar>(list, "TabStrip1")->setCurrentIndex(1);
        doubleClickRow(child<DataGrid>(list, "creditsListGrd"), 0, QString::number(credit));
        QWidget* note = windows().find(kCreditNoteName);
        ASSERT_NE(note, nullptr);
        auto* grid = child<DataGrid>(note, "ItemsGrd");
        ASSERT_EQ(grid->rows()->rowCount(), 1);
        grid->selectRowIndex(0);
        ui.clear();
        child<QMenu>(note, "mnuCreditsPop")->findChild<QAction*>("mnuReturnStock")->trigger();
        EXPECT_EQ(ui.messages(), QStringList());
        windows().unloadForm(kCreditNoteName);
    }

    // Another multi-item line of cables, booked in from a purchase order of its own; its batch code.
    qint64 moreCables()
    {
        const qint64 po = raisePurchaseOrder({{"CABLES", "BELKIN", "H2", "2M HDMI", "25", "4.50"}});
        bookInMultiItemLine(po);
        return number("SELECT MAX(Batch_Code) FROM stock_batch WHERE Multi_Item = 'TRUE'");
    }
    // The order saved with other tax codes for its goods and its carriage.
    void recode(qint64 order, const QString& goods, const QString& carriage)
    {
        QWidget* w = reopen(order);
        choose(w, "cboSalesTax", goods);
        choose(w, "cboCarrTax", carriage);
        ui.clear();
        click(w, "cbtSave");
        windows().unloadForm(kOrderEditorName);
        EXPECT_EQ(value("SELECT Tax_Code FROM sales_order WHERE Sales_Order_No = ?", {order}).toString(), goods)
            << ui.messages().join('\n').toStdString();
        EXPECT_EQ(value("SELECT CarrTax_Code FROM sales_order WHERE Sales_Order_No = ?", {order}).toString(), carriage)
            << ui.messages().join('\n').toStdString();
    }

    void writeBooks(const QString& name) { writeBooksFile(db(), name, 12, orders, returnsMade); }
};

TEST_F(PreviousBooks, ADayOfAnOffice)
{
    ASSERT_FALSE(server) << "the books are made on SQLite";
    stock = stockUp(2);
    bookInDirectLine(QStringLiteral("LEAD"), QStringLiteral("100.00"));
    leads = number("SELECT Batch_Code FROM stock_batch WHERE Model_Name = 'LEAD'");

    handOver(take("ONEGO", {{stock.cables, "5"}}, "12.50"));
    completeDespatch(orders["ONEGO"]);
    handOver(take("CARD", {{stock.cables, "3"}}, "5.00", true));
    completeDespatch(orders["CARD"]);
    handOver(take("DIRECT", {{leads, "1"}, {stock.cables, "2"}}, "8.00"));
    handOver(take("BOTH", {{leads, "1"}, {stock.cables, "1"}}));
    completeDespatch(orders["BOTH"]);
    markPaid(orders["ONEGO"]);
    markPaid(orders["BOTH"]);
    QTemporaryDir exports;
    auto sent = sage::exportTransactions(db(), exports.filePath("transactions.csv"), QStringLiteral("T1"),
                                         QDate::currentDate());
    ASSERT_TRUE(sent.ok());

    handOverLaptops("PART", 2);
    partDespatch(orders["PART"]);

    handOver(take("AGAIN", {{leads, "1"}, {stock.cables, "5"}}));
    cancelDespatch(orders["AGAIN"]);
    handOver(reopen(orders["AGAIN"]));
    completeDespatch(orders["AGAIN"]);

    handOver(take("RECODED", {{leads, "1"}, {stock.cables, "2"}}, "6.00"));
    cancelDespatch(orders["RECODED"]);
    recode(orders["RECODED"], QStringLiteral("T0"), QStringLiteral("T0"));

    handOver(take("RETAXED", {{stock.cables, "4"}}));
    retaxT1("17.5");
    completeDespatch(orders["RETAXED"]);
    handOver(take("LOWRATE", {{stock.cables, "2"}}));
    completeDespatch(orders["LOWRATE"]);
    retaxT1("17.25");
    handOver(take("CARDRATE", {{leads, "1"}, {moreCables(), "2"}}, "8.00", true));
    retaxT1("20");

    writeBooks(QStringLiteral("previous-books.json"));
}

TEST_F(PreviousBooks, ADayOfRecodedOrders)
{
    ASSERT_FALSE(server) << "the books are made on SQLite";
    stock = stockUp(1);
    bookInDirectLine(QStringLiteral("LEAD"), QStringLiteral("100.00"));
    leads = number("SELECT Batch_Code FROM stock_batch WHERE Model_Name = 'LEAD'");

    handOver(take("DIRECT", {{leads, "1"}, {stock.cables, "2"}}, "8.00"));
    cancelDespatch(orders["DIRECT"]);
    recode(orders["DIRECT"], QStringLiteral("T0"), QStringLiteral("T1"));
    handOver(take("RECODED", {{leads, "1"}, {stock.cables, "2"}}, "6.00"));
    cancelDespatch(orders["RECODED"]);
    recode(orders["RECODED"], QStringLiteral("T0"), QStringLiteral("T0"));
    retaxT1("17.5");

    writeBooks(QStringLiteral("previous-books-recoded.json"));
}

TEST_F(PreviousBooks, ReturnsOfASale)
{
    ASSERT_FALSE(server) << "the books are made on SQLite";
    const Sold sold = sellEverything(2);
    ASSERT_GT(sold.invoice, 0);
    stock = sold.stock;
    orders["SOLD"] = sold.order;
    handOver(take("REST", {{stock.cables, "5"}}));
    completeDespatch(orders["REST"]);
    const auto cablesOf = [&](qint64 order) {
        return value("SELECT Barcode_No FROM released_items WHERE Sales_Order_No = ? AND Multi_Item = 'TRUE'", {order})
            .toString();
    };
    const QString soldCables = cablesOf(orders["SOLD"]), restCables = cablesOf(orders["REST"]);
    ASSERT_FALSE(soldCables.isEmpty() || restCables.isEmpty());

    returnsMade["LINEBACK"] = returned(soldCables, "2");
    returnedToStockFromTheNote(credited(returnsMade["LINEBACK"]));
    returnsMade["LINERESTOCKED"] = returned(soldCables, "1");
    restockedFromTheReturn(soldCables);
    credited(returnsMade["LINERESTOCKED"]);

    returnsMade["UNITBACK"] = returned(QStringLiteral("LAP-0001"));
    returnedToStockFromTheNote(credited(returnsMade["UNITBACK"]));
    handOverLaptops("RESOLD", 1);
    completeDespatch(orders["RESOLD"]);
    returnsMade["UNITOPEN"] = returned(QStringLiteral("LAP-0002"));
    credited(returnsMade["UNITOPEN"]);
    returnsMade["LINEOPEN"] = returned(restCables, "2");
    credited(returnsMade["LINEOPEN"]);
    EXPECT_EQ(integrityFaults(), QStringList());

    writeBooks(QStringLiteral("previous-returns.json"));
}

}  // namespace
