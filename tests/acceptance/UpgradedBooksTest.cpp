// An office's books kept by the previous version, upgraded by this one at its first start: each
// invoice keeps what it billed, split into goods, carriage and card surcharge with their VAT at
// the rate it was billed at, and the window, the printed invoice, the e-mail document and the
// transaction export show that; the next despatch of a half-billed order bills only what it adds.
// The books were made by the previous version's own code (support/PreviousBooks.h): a day that
// ends with T1 at 20 %, as it began, and a day of orders recoded after billing that ends with T1
// at 17.5 %. The figures below were worked out by hand from what it billed.
#include "RoadFixture.h"

#include "fulfilment/windows/InvoiceWindows.h"
#include "fulfilment/rules/InvoiceActions.h"
#include "returns/windows/ReturnWindows.h"
#include "sales/rules/InvoiceFigures.h"
#include "sales/windows/SalesWindows.h"
#include "returns/rules/ReturnBooking.h"
#include "returns/rules/ReturnCredit.h"
#include "returns/rules/ReturnRecord.h"
#include "support/LocaleText.h"
#include "support/PdfText.h"
#include "support/PreviousBooks.h"
#include "support/ServerWait.h"
#include "ui/Navigator.h"
#include "ui/RowSetModel.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

class UpgradedBooks : public RoadFixture {
protected:
    PreviousBooks books;
    QTemporaryDir out;

    // The day whose books are upgraded: tests/upgrade/<name>.json.
    virtual QString booksName() const { return kPreviousBooks; }
    static QString booksOfDay(const char* day)
    {
        return day ? kPreviousBooks + QLatin1Char('-') + QLatin1String(day) : kPreviousBooks;
    }

    void prepareHome(const AppPaths& paths) override
    {
        QDir().mkpath(paths.roaming);
        const auto target = server ? ConnectionTarget::parse(server->iniLine())
                                   : ConnectionTarget::sqliteFile(paths.roaming + QStringLiteral("Orvanta.db"));
        ASSERT_TRUE(target.has_value());
        DbError error;
        auto db = openWaitingForTheServer(*target, &error, true);
        ASSERT_TRUE(db) << error.description.toStdString();
        auto loaded = loadPreviousBooks(*db, booksName());
        ASSERT_TRUE(loaded.ok()) << loaded.error().description.toStdString();
        books = *loaded;
    }

    qint64 invoiceOf(const QString& order)
    {
        return number("SELECT Invoice_No FROM invoice WHERE Sales_Order_No = ?", {books.orders.value(order)});
    }
    QString balance() { return money("SELECT Balance FROM contacts WHERE Account_No = 'OBRIEN' AND Status = 'Customer'"); }

    QWidget* showInvoice(qint64 invoiceNo)
    {
        toolbar(QStringLiteral("Invoices"));
        QWidget* w = windows().find(kInvoiceWindowName);
        EXPECT_NE(w, nullptr);
        if (!w)
            return nullptr;
        click(w, "cbtRefresh");
        doubleClickRow(child<DataGrid>(w, "InvoiceGrd"), 0, QString::number(invoiceNo));
        EXPECT_EQ(text(w, "txtInvoiceNo").toLongLong(), invoiceNo);
        return w;
    }
    // The lines of one invoice in a transaction export run now from the main window.
    QStringList exported(qint64 invoiceNo, const QString& file)
    {
        ui.answerFile(out.filePath(file));
        ctx().navigator->runInterchange(ui::Navigator::Interchange::ExportTransactions);
        QFile f(out.filePath(file));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << ui.messages().join('\n').toStdString();
        QStringList mine;
        const QString goods = QStringLiteral(",'%1'").arg(invoiceNo), other = QStringLiteral(",%1: ").arg(invoiceNo);
        for (const QString& line : QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            if (line.contains(goods) || line.contains(other))
                mine << line;
        return mine;
    }
    // An order whose despatch was cancelled, handed over again from the sales order window. It was
    // saved with other tax codes after it billed: the hand-over refuses them, as its invoice stands
    // on the codes it billed at, and goes once they are set back.
    void handOverAtTheInvoicesCodes(qint64 order, qint64 invoiceNo)
    {
        toolbar(QStringLiteral("Sales"));
        QWidget* w = windows().find(kSalesOrderName);
        ASSERT_NE(w, nullptr);
        click(w, "cbtRefresh");
        doubleClickRow(child<DataGrid>(w, "SalesOrderGrd"), 0, QString::number(order));
        ui.clear();
        click(w, "cbtDespatch");
        EXPECT_TRUE(ui.saw(sales::kInvoicedMessage)) << ui.messages().join('\n').toStdString();
        choose(w, "cboSalesTax", value("SELECT Tax_Code FROM invoice WHERE Invoice_No = ?", {invoiceNo}).toString());
        choose(w, "cboCarrTax", value("SELECT CarrTax_Code FROM invoice WHERE Invoice_No = ?", {invoiceNo}).toString());
        ui.clear();
        click(w, "cbtDespatch");
        EXPECT_TRUE(ui.saw("This Order has been sent for Despatch!")) << ui.messages().join('\n').toStdString();
        windows().unload(w);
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
};

// ---------------------------------------------------------------- each invoice as it billed

struct Billed {
    const char* order;  // the generator's name of the order
    const char* goods;
    const char* vat;
    const char* carriage;
    const char* carriageVat;
    const char* surcharge;  // with its VAT
    const char* surchargeVat;
    const char* rate;  // goods and carriage
    const char* gross;
    const char* day = nullptr;  // the day's books, when not the first: previous-books-<day>.json
};
std::string caseName(const char* order, const char* day)
{
    return day ? std::string(order) + "_" + day : std::string(order);
}

QString m(const char* amount) { return Money::parse(QLatin1String(amount), QLocale::c())->toString2(); }
// Two places, a point, no trailing zeros: the export's form of an amount.
QString fileForm(QString t)
{
    while (t.endsWith(QLatin1Char('0')))
        t.chop(1);
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    return t;
}

class AnUpgradedInvoice : public UpgradedBooks, public ::testing::WithParamInterface<Billed> {
protected:
    QString booksName() const override { return booksOfDay(GetParam().day); }
};

TEST_P(AnUpgradedInvoice, ShowsPrintsMailsAndExportsWhatItBilledAtTheRateItBilled)
{
    const Billed& b = GetParam();
    const qint64 no = invoiceOf(QLatin1String(b.order));
    ASSERT_GT(no, 0);

    // One billing of what it billed, and the pricing it billed at for what it bills later.
    auto kept = db().selectRaw(QStringLiteral("SELECT Goods_Net, Goods_Tax, Carriage_Net, Carriage_Tax, Surcharge, "
                                              "Surcharge_Tax, Gross FROM invoice_billing WHERE Invoice_No = ?"),
                               {no});
    ASSERT_TRUE(kept.ok());
    ASSERT_EQ(kept->size(), 1);
    QStringList parts;
    for (const QVariant& v : kept->rows[0])
        parts << Money::fromVariant(v).toString2();
    const QStringList expected{m(b.goods), m(b.vat), m(b.carriage), m(b.carriageVat), m(b.surcharge),
                               m(b.surchargeVat), m(b.gross)};
    EXPECT_EQ(parts, expected);
    EXPECT_EQ(money("SELECT Billed FROM invoice WHERE Invoice_No = ?", {no}), m(b.gross));
    EXPECT_EQ(money("SELECT Tax_Rate FROM invoice WHERE Invoice_No = ?", {no}), m(b.rate));
    EXPECT_EQ(money("SELECT CarrTax_Rate FROM invoice WHERE Invoice_No = ?", {no}), m(b.rate));
    EXPECT_EQ(value("SELECT Tax_Code FROM invoice WHERE Invoice_No = ?", {no}).toString(), "T1");

    const Money goodsVat = *Money::parse(QLatin1String(b.vat), QLocale::c());
    const Money carriageVat = *Money::parse(QLatin1String(b.carriageVat), QLocale::c());
    const Money surchargeVat = *Money::parse(QLatin1String(b.surchargeVat), QLocale::c());
    const Money surcharge = *Money::parse(QLatin1String(b.surcharge), QLocale::c());
    const QString vatOnGoodsAndCarriage = (MaybeMoney(goodsVat) + carriageVat)->toString2();
    const QString allVat = (MaybeMoney(goodsVat) + carriageVat + surchargeVat)->toString2();

    QWidget* inv = showInvoice(no);
    ASSERT_NE(inv, nullptr);
    EXPECT_EQ(text(inv, "txtTotalsNet"), inLocale(m(b.goods)));
    EXPECT_EQ(text(inv, "txtTotalsVAT"), inLocale(m(b.vat)));
    EXPECT_EQ(text(inv, "txtCarriageNet"), inLocale(m(b.carriage)));
    EXPECT_EQ(text(inv, "txtCarriageVAT"), inLocale(m(b.carriageVat)));
    EXPECT_EQ(text(inv, "txtSurVat"), inLocale(m(b.surchargeVat)));
    EXPECT_EQ(text(inv, "txtTotalTax"), inLocale(allVat));
    EXPECT_EQ(child<QLabel>(inv, "lblTaxCode")->text(), "Tax Code: T1");

    ui.clear();
    ui.answerPrint(true);
    click(inv, "cbtPrint");
    ASSERT_EQ(ui.pdfFiles.size(), 1) << ui.messages().join('\n').toStdString();
    const QString printed = pdfText(ui.pdfFiles[0]);
    const auto e = [](const QString& amount) { return QRegularExpression::escape(amount); };
    // The documents show amounts as the totals boxes do in the user's locale.
    for (const QString& line : {QStringLiteral("Net:\\s+") + e(inLocale(m(b.goods))),
                                QStringLiteral("Carriage:\\s+") + e(inLocale(m(b.carriage))),
                                QStringLiteral("VAT:\\s+") + e(inLocale(vatOnGoodsAndCarriage)),
                                QStringLiteral("Total\\s+") + e(inLocale(m(b.gross)))})
        EXPECT_TRUE(printed.contains(QRegularExpression(line))) << line.toStdString() << "\n" << printed.toStdString();

    value("INSERT INTO company_details (Name) VALUES ('ACME Trading')");
    const QByteArray written = emailedInvoice(inv);
    ASSERT_FALSE(written.isEmpty());
    const QString document = QString::fromLatin1(written);
    const auto cell = [](const char* caption, const QString& amount) {
        return QStringLiteral("<B>%1</B></FONT></TD><TD width='14%'><FONT size=2>\u00A3%2</FONT>")
            .arg(QLatin1String(caption), amount);
    };
    const QString rate = Money::parse(QLatin1String(b.rate), QLocale::c())->toPlainText();
    for (const QString& c : {cell("Sub Total", inLocale(m(b.goods))), cell("Carriage", inLocale(m(b.carriage))),
                             cell(QStringLiteral("VAT @ %1 ").arg(rate).toLatin1().constData(), inLocale(allVat)),
                             cell("Total", inLocale(m(b.gross)))})
        EXPECT_TRUE(document.contains(c)) << c.toStdString();

    // The ledger is sent it again, part by part, at the code it billed.
    ASSERT_TRUE(invoices::markForUpload(db(), ctx().session, no).ok());
    const QStringList lines = exported(no, QStringLiteral("transactions.csv"));
    QStringList wanted{QStringLiteral(",4000,1,.*,%1,T1,%2$").arg(e(fileForm(m(b.goods))), e(fileForm(m(b.vat))))};
    if (QLatin1String(b.carriage) != QLatin1String("0"))
        wanted << QStringLiteral(",4100,0,.*,%1,T1,%2,,$").arg(e(fileForm(m(b.carriage))), e(fileForm(m(b.carriageVat))));
    if (!surcharge.isZero())
        wanted << QStringLiteral(",4400,0,.*,%1,T1,%2,,$")
                      .arg(e(fileForm((MaybeMoney(surcharge) - surchargeVat)->toString2())), e(fileForm(m(b.surchargeVat))));
    ASSERT_EQ(lines.size(), wanted.size()) << lines.join('\n').toStdString();
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i].contains(QRegularExpression(wanted[i]))) << lines[i].toStdString() << " is not " << wanted[i].toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    PreviousBooks, AnUpgradedInvoice,
    ::testing::Values(
        // Five cables and carriage despatched in one go; exported and paid.
        Billed{"ONEGO", "49.95", "9.99", "12.50", "2.50", "0", "0", "20", "74.94"},
        // Three cables and carriage paid by card: 2 % of 41.96 is 0.84, with 0.15 VAT at 17.5 %.
        Billed{"CARD", "29.97", "5.99", "5.00", "1.00", "0.99", "0.15", "20", "42.95"},
        // The lead and the carriage billed at the hand-over; the cables still in despatch.
        Billed{"DIRECT", "100.00", "20.00", "8.00", "1.60", "0", "0", "20", "129.60"},
        // The lead at the hand-over, the cable at its despatch: one billing of both.
        Billed{"BOTH", "109.99", "22.00", "0", "0", "0", "0", "20", "131.99"},
        // Two laptops: one despatched, the other on the remainder, both billed at the split.
        Billed{"PART", "499.98", "100.00", "0", "0", "0", "0", "20", "599.98"},
        // The lead, the despatch cancelled, the order handed over again with the cables.
        Billed{"AGAIN", "149.95", "29.99", "0", "0", "0", "0", "20", "179.94"},
        // Billed at T1 (20 %), saved with T0 since: it billed 20 % VAT.
        Billed{"RECODED", "100.00", "20.00", "6.00", "1.20", "0", "0", "20", "127.20"},
        // Handed over at 20 %, despatched after T1 became 17.5 % (T1 is 20 % again now).
        Billed{"RETAXED", "39.96", "6.99", "0", "0", "0", "0", "17.5", "46.95"},
        // Taken and despatched while T1 was 17.5 %.
        Billed{"LOWRATE", "19.98", "3.50", "0", "0", "0", "0", "17.5", "23.48"},
        // DIRECT by card, billed while T1 was 17.25 %: no rate the split tries reproduces its
        // 129.60, so it is the carriage at T1's 20 % and the rest goods, with no surcharge found.
        Billed{"CARDRATE", "100.00", "20.00", "8.00", "1.60", "0", "0", "20", "129.60"},
        // Billed at T1 (20 %); saved with the goods at T0 since, and T1 is 17.5 % now: 20 % is no
        // code's rate now, and T0 is never given beside VAT.
        Billed{"DIRECT", "100.00", "20.00", "8.00", "1.60", "0", "0", "20", "129.60", "recoded"},
        Billed{"RECODED", "100.00", "20.00", "6.00", "1.20", "0", "0", "20", "127.20", "recoded"}),
    [](const ::testing::TestParamInfo<Billed>& info) { return caseName(info.param.order, info.param.day); });

// ---------------------------------------------------------------- the next billing

struct NextBilling {
    const char* order;
    const char* debited;  // the cables' billing
    const char* billed;   // the invoice's Billed after it
    const char* goods;    // the invoice's figures after it
    const char* vat;
    const char* carriage;
    const char* carriageVat;
    const char* printedVat;  // goods and carriage
    QVector<const char*> exported;  // what the export sends of the invoice then, a pattern a line
    const char* day = nullptr;
};

class AHalfBilledOrder : public UpgradedBooks, public ::testing::WithParamInterface<NextBilling> {
protected:
    QString booksName() const override { return booksOfDay(GetParam().day); }
};

// The lead and the carriage were billed at the hand-over (129.60); the cables' despatch bills the
// two cables and their VAT at the rate the hand-over billed, and nothing of the carriage again;
// the ledger gets what it has not been sent, at the code the invoice was given. An order whose
// despatch was cancelled since is handed over again first.
TEST_P(AHalfBilledOrder, DespatchesItsCablesBillingThemAloneAtTheRateItBilledAt)
{
    const NextBilling& n = GetParam();
    const qint64 order = books.orders.value(QLatin1String(n.order));
    const qint64 no = invoiceOf(QLatin1String(n.order));
    const QString before = balance();
    if (value("SELECT Status FROM sales_order WHERE Sales_Order_No = ?", {order}).toString() == QLatin1String("Pending"))
        handOverAtTheInvoicesCodes(order, no);
    completeDespatch(order);
    EXPECT_EQ(money("SELECT ? - Balance FROM contacts WHERE Account_No = 'OBRIEN' AND Status = 'Customer'", {before}),
              n.debited);
    EXPECT_EQ(money("SELECT Billed FROM invoice WHERE Invoice_No = ?", {no}), n.billed);

    QWidget* inv = showInvoice(no);
    ASSERT_NE(inv, nullptr);
    EXPECT_EQ(text(inv, "txtTotalsNet"), inLocale(n.goods));
    EXPECT_EQ(text(inv, "txtTotalsVAT"), inLocale(n.vat));
    EXPECT_EQ(text(inv, "txtCarriageNet"), inLocale(n.carriage));
    EXPECT_EQ(text(inv, "txtCarriageVAT"), inLocale(n.carriageVat));
    ui.clear();
    ui.answerPrint(true);
    click(inv, "cbtPrint");
    ASSERT_EQ(ui.pdfFiles.size(), 1) << ui.messages().join('\n').toStdString();
    const QString printed = pdfText(ui.pdfFiles[0]);
    // The printed invoice shows amounts as the totals boxes do in the user's locale.
    const auto e = [](const char* amount) { return QRegularExpression::escape(inLocale(amount)); };
    for (const QString& line : {QStringLiteral("Net:\\s+") + e(n.goods), QStringLiteral("Carriage:\\s+") + e(n.carriage),
                                QStringLiteral("VAT:\\s+") + e(n.printedVat), QStringLiteral("Total\\s+") + e(n.billed)})
        EXPECT_TRUE(printed.contains(QRegularExpression(line))) << line.toStdString() << "\n" << printed.toStdString();

    const QStringList lines = exported(no, QStringLiteral("next.csv"));
    ASSERT_EQ(lines.size(), n.exported.size()) << lines.join('\n').toStdString();
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i].contains(QRegularExpression(QLatin1String(n.exported[i])))) << lines[i].toStdString();
    EXPECT_EQ(integrityFaults(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    PreviousBooks, AHalfBilledOrder,
    ::testing::Values(
        NextBilling{"DIRECT", "23.98", "153.58", "119.98", "24.00", "8.00", "1.60", "25.60", {",4000,1,.*,19.98,T1,4$"}},
        // Recoded and T1 changed since: the cables are billed at the 20 % the lead was, and all of
        // it, never exported, is sent as T1.
        NextBilling{"DIRECT", "23.98", "153.58", "119.98", "24.00", "8.00", "1.60", "25.60",
                    {",4000,1,.*,119.98,T1,24$", ",4100,0,.*,8,T1,1.6,,$"}, "recoded"},
        // By card: the cables' own 2 % surcharge, 0.48 and 0.08 VAT, and none again on the 129.60
        // the hand-over billed, in which no surcharge was found. Never exported: all of it is sent.
        NextBilling{"CARDRATE", "24.54", "154.14", "119.98", "24.00", "8.00", "1.60", "25.60",
                    {",4000,1,.*,119.98,T1,24$", ",4100,0,.*,8,T1,1.6,,$", ",4400,0,.*,0.48,T1,0.08,,$"}}),
    [](const ::testing::TestParamInfo<NextBilling>& info) { return caseName(info.param.order, info.param.day); });

// The remainder of a part despatch was billed when it was split off: its despatch bills nothing.
TEST_F(UpgradedBooks, TheRemainderOfAPartDespatchLeavesWithoutBillingAgain)
{
    const qint64 no = invoiceOf(QStringLiteral("PART"));
    const QString before = balance();
    completeDespatch(books.orders.value(QStringLiteral("PART")));
    EXPECT_EQ(balance(), before);
    EXPECT_EQ(money("SELECT Billed FROM invoice WHERE Invoice_No = ?", {no}), "599.98");
    EXPECT_EQ(number("SELECT COUNT(*) FROM invoice_billing WHERE Invoice_No = ?", {no}), 1);
}

// ---------------------------------------------------------------- returns put back before

// The returns of a sale, credited by the previous version, which put some of them back from the
// credit note without recording it on the return (tests/upgrade/previous-returns.json). Upgraded,
// what it put back is recorded as restocked and the note refuses it, what it did not put back
// goes back once, and a unit it put back and sold again stays with its new customer.
class UpgradedReturns : public UpgradedBooks {
protected:
    QString booksName() const override { return kPreviousReturns; }

    // Return to Stock on the only item of the credit note, opened from the credit list; what the
    // user was told.
    QStringList returnedToStock(qint64 credit)
    {
        toolbar(QStringLiteral("Credits"));
        QWidget* list = windows().find(kCreditListName);
        EXPECT_NE(list, nullptr);
        if (!list)
            return {QStringLiteral("<no list>")};
        child<QTabBar>(list, "TabStrip1")->setCurrentIndex(1);
        doubleClickRow(child<DataGrid>(list, "creditsListGrd"), 0, QString::number(credit));
        QWidget* note = windows().find(kCreditNoteName);
        EXPECT_NE(note, nullptr);
        if (!note)
            return {QStringLiteral("<no note>")};
        auto* grid = child<DataGrid>(note, "ItemsGrd");
        EXPECT_EQ(grid->rows()->rowCount(), 1);
        grid->selectRowIndex(0);
        ui.clear();
        child<QMenu>(note, "mnuCreditsPop")->findChild<QAction*>("mnuReturnStock")->trigger();
        return ui.messages();
    }
};

struct PutBackBefore {
    const char* name;      // the generator's return
    const char* recorded;  // its returned unit's status once upgraded
    qint64 back;           // what the note's Return to Stock adds to the line's available count now
    qint64 moved;          // released rows it moves into stock
};

class AnUpgradedReturn : public UpgradedReturns, public ::testing::WithParamInterface<PutBackBefore> {};

TEST_P(AnUpgradedReturn, GoesBackIntoStockOnceInAll)
{
    const PutBackBefore& c = GetParam();
    const qint64 ret = books.returns.value(QLatin1String(c.name));
    ASSERT_GT(ret, 0);
    const QVariant status = value("SELECT Status FROM returned_items WHERE Return_No = ?", {ret});
    EXPECT_EQ(status.isNull() ? QString() : status.toString(), QString::fromLatin1(c.recorded));
    const QString barcode = value("SELECT Barcode_No FROM returned_items WHERE Return_No = ?", {ret}).toString();
    const qint64 line = number("SELECT Batch_Code FROM returned_items WHERE Return_No = ?", {ret});
    const qint64 credit = number("SELECT Credit_No FROM credits WHERE Return_No = ?", {ret});
    const auto available = [&] { return number("SELECT Quantity_available FROM stock_batch WHERE Batch_Code = ?", {line}); };
    const auto released = [&] { return number("SELECT COUNT(*) FROM released_items WHERE Barcode_No = ?", {barcode}); };
    const qint64 before = available(), soldRows = released();

    const QStringList refused{"Item could not be found in Sold Items database"};
    EXPECT_EQ(returnedToStock(credit), c.back > 0 ? QStringList() : refused);
    EXPECT_EQ(returnedToStock(credit), refused);
    EXPECT_EQ(available(), before + c.back);
    EXPECT_EQ(released(), soldRows - c.moved);
    EXPECT_EQ(integrityFaults(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Credited, AnUpgradedReturn,
    ::testing::Values(
        // 2 of an order line of 5, put back from the note: the sold line was cut to 3.
        PutBackBefore{"LINEBACK", "Restocked", 0, 0},
        // 1 more of that line, restocked in the returned-unit window, which recorded it.
        PutBackBefore{"LINERESTOCKED", "Restocked", 0, 0},
        // A laptop put back from the note and sold again since: its new sale stays.
        PutBackBefore{"UNITBACK", "Restocked", 0, 0},
        // Credited and never put back.
        PutBackBefore{"UNITOPEN", "", 1, 1}, PutBackBefore{"LINEOPEN", "", 2, 0}),
    [](const ::testing::TestParamInfo<PutBackBefore>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- everything coming back

// An invoice the previous version billed in two steps, each rounded alone (the lead at the
// hand-over, the cables at their despatch), comes back whole on one return: the credit gives
// back what it billed, goods and VAT, and the customer's balance moves by its gross.
struct FullReturn {
    const char* order;
    const char* net;
    const char* vat;
};

class AnUpgradedInvoiceComingBack : public UpgradedBooks, public ::testing::WithParamInterface<FullReturn> {};

TEST_P(AnUpgradedInvoiceComingBack, IsCreditedWhatItBilled)
{
    const FullReturn& c = GetParam();
    const qint64 order = books.orders.value(QLatin1String(c.order));
    const qint64 no = invoiceOf(QLatin1String(c.order));
    auto ret = returns::createReturn(db(), ctx().session, QDateTime(QDate(2027, 1, 4), QTime(9, 0)));
    ASSERT_TRUE(ret.ok());
    returns::HeaderInput header;
    header.customerNo = QStringLiteral("OBRIEN");
    header.salesOrderNo = order;
    ASSERT_TRUE(returns::saveHeader(db(), ctx().session, *ret, header).ok());
    auto sold = db().selectRaw(QStringLiteral("SELECT Barcode_No, Quantity FROM released_items WHERE Sales_Order_No = ?"),
                               {order});
    ASSERT_TRUE(sold.ok());
    ASSERT_GE(sold->size(), 2);
    for (const auto& row : sold->rows) {
        returns::BookingRequest booking;
        booking.returnNo = *ret;
        booking.barcode = row.value(0).toString();
        booking.quantity = row.value(1).toLongLong();
        auto booked = returns::bookUnit(db(), ctx().session, booking);
        ASSERT_TRUE(booked.ok() && booked->ok()) << booking.barcode.toStdString();
    }
    const QString before = balance();
    auto taxes = sales::TaxTable{{"T0", Money()}, {"T1", *Money::fromInt(20)}};
    auto credit = returns::creditReturn(db(), ctx().session, taxes, *ret, std::nullopt, QDate(2027, 1, 4));
    ASSERT_TRUE(credit.ok() && credit->ok()) << credit.error().description.toStdString();
    EXPECT_EQ(credit->net.toString2(), c.net);
    EXPECT_EQ(credit->tax.toString2(), c.vat);
    EXPECT_EQ(credit->gross.toString2(), money("SELECT Billed FROM invoice WHERE Invoice_No = ?", {no}));
    EXPECT_EQ(money("SELECT Balance - ? FROM contacts WHERE Account_No = 'OBRIEN' AND Status = 'Customer'", {before}),
              credit->gross.toString2());
    EXPECT_EQ(integrityFaults(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(PreviousBooks, AnUpgradedInvoiceComingBack,
                         ::testing::Values(FullReturn{"BOTH", "109.99", "22.00"}, FullReturn{"AGAIN", "149.95", "29.99"}),
                         [](const auto& info) { return std::string(info.param.order); });

}  // namespace
