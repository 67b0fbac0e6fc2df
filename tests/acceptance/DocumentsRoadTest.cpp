// The roads of the office's documents through the program's windows: a stock line's label sheet
// designed and printed, every label read back by a barcode reader; a table report written as CSV
// and read back by a CSV reader; the accounting interchange, whose menu entries stay hidden,
// importing both ledgers and exporting transactions (once only) and customer records.
#include "ProgramFixture.h"

#include "core/LookupCache.h"
#include "fulfilment/InvoiceRows.h"
#include "goodsin/windows/GoodsInWindows.h"
#include "labels/rules/LabelTemplates.h"
#include "labels/windows/LabelWindows.h"
#include "sage/LedgerFixture.h"
#include "sage/windows/SageWindows.h"
#include "support/ListPick.h"
#include "support/PdfText.h"
#include "support/Rows.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QListView>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QMenu>

namespace {

// Both helpers hand the program's output to a separate reader, so the tests compare what an
// outsider would get from the file and not what the program believes it wrote. The scripted
// answers in ui are set before the click or call that needs them, because the question comes up
// while that call is still running.
class DocumentsRoad : public ProgramFixture {
protected:
    // Every barcode of a sheet cut from the page and read on its own (the reader names a code it
    // sees several times in one picture only once): the bands of rows that hold ink, and in each
    // band the runs of ink that lie far enough apart to be separate labels.
    QStringList readEveryBarcode(const QString& pdf)
    {
        const QString png = pdfPagePng(pdf, 1, home.filePath(QStringLiteral("sheet")), 300);
        const QImage page = QImage(png).convertToFormat(QImage::Format_Grayscale8);
        // A fatal ASSERT cannot stand in a function that returns a value. A page that failed to
        // load has zero height and width, so the loops below do nothing and the caller gets an
        // empty list.
        EXPECT_FALSE(page.isNull());
        auto inked = [&](int x, int y) { return page.constScanLine(y)[x] < 128; };
        // Turns a row of ink flags into inclusive from/last pairs, in rising order. Blank
        // stretches within the gap are bridged, so the bars of a barcode stay in one run.
        auto runs = [](const QVector<bool>& ink, int gap) {
            QVector<QPair<int, int>> out;
            int from = -1, last = -1;
            for (int i = 0; i < ink.size(); ++i) {
                if (!ink[i])
                    continue;
                // With a gap of 60, ink at 100 and next at 160 stays one run, while ink at 100 and
                // next at 161 starts a second. The first ink found opens a run without closing
                // one, since from is still -1.
                if (from < 0 || i - last > gap) {
                    if (from >= 0)
                        out.append({from, last});
                    from = i;
                }
                last = i;
            }
            // The last run has no later ink to close it, so it is added here; a blank line of
            // flags adds nothing.
            if (from >= 0)
                out.append({from, last});
            return out;
        };
        QVector<bool> rowInk(page.height());
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width() && !rowInk[y]; ++x)
                rowInk[y] = inked(x, y);
        QStringList read;
        const int pad = 40;
        for (const auto& band : runs(rowInk, 20)) {
            // Columns are judged on this band's rows alone, so labels in other bands cannot fill
            // the space between two labels here.
            QVector<bool> colInk(page.width());
            for (int x = 0; x < page.width(); ++x)
                for (int y = band.first; y <= band.second && !colInk[x]; ++y)
                    colInk[x] = inked(x, y);
            for (const auto& label : runs(colInk, 60)) {
                // Labels in a band lie at least 61 pixels apart, so a margin of 40 never reaches
                // the next one sideways. A label spanning columns 100 to 300 is cut from 60 to
                // 340, 281 pixels wide as both ends count. Near the page edge the cut is clipped,
                // which keeps the copy below inside the image.
                const QRect cell = QRect(QPoint(label.first - pad, band.first - pad), QPoint(label.second + pad, band.second + pad))
                                       .intersected(page.rect());
                const QString file = home.filePath(QStringLiteral("label-%1.png").arg(read.size()));
                // A further white border of 40 pixels on each side gives the reader blank space
                // around the bars even where the page edge clipped the cut.
                QImage framed(cell.width() + 2 * pad, cell.height() + 2 * pad, QImage::Format_Grayscale8);
                framed.fill(255);
                // Copied row by row because scan lines may be padded at their end. Grayscale8
                // holds one byte to a pixel, so the width in pixels is also the byte count.
                for (int y = 0; y < cell.height(); ++y)
                    memcpy(framed.scanLine(y + pad) + pad, page.constScanLine(cell.top() + y) + cell.left(), cell.width());
                framed.save(file);
                // One entry is added for each label, even an empty one when nothing was decoded,
                // so the size counts labels, a failed read shows up in the comparison, and the
                // file names stay distinct.
                read << decodedBarcodes(file).join(QLatin1Char('|'));
            }
        }
        return read;
    }

    // RFC 4180 read by Python's own csv module, however long it takes to start on a busy machine.
    static QVector<QStringList> csvRows(const QString& path)
    {
        QProcess p;
        // Fields come back joined by the 0x1f character, so commas and quotes inside a field
        // survive the trip. A record is taken as one output line, so this suits data without line
        // breaks in its fields.
        p.start(QStringLiteral("python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import csv,sys\nfor r in csv.reader(open(sys.argv[1], newline='', encoding='utf-8')):\n"
                                "    print('\\x1f'.join(r))"),
                 path});
        EXPECT_TRUE(p.waitForFinished(-1)) << "python3 did not run";
        QVector<QStringList> rows;
        for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            rows << line.split(QChar(0x1f));
        return rows;
    }
};

TEST_F(DocumentsRoad, ALinesLabelsArePrintedAndEveryBarcodeReadsBack)
{
    Rows rows(db());
    rows.category(QStringLiteral("CABLES"));
    ctx().cache->getStockCategories();
    const qint64 line = rows.stockLine({{"Category", "CABLES"}, {"Manufacturer", "BELKIN"}, {"Model_Name", "H2"},
                                        {"Multi_Item", "TRUE"}, {"Quantity_available", 25}});

    // The template, designed and saved by the administrator.
    menu("mnuLabelDesigner");
    QWidget* designer = windows().find(kLabelDesignerName);
    ASSERT_NE(designer, nullptr);
    auto* sizes = child<QComboBox>(designer, "cboLabelSize");
    sizes->setCurrentIndex(0);
    // Setting the index from code does not emit activated, which Qt keeps for a user's choice, so
    // it is emitted by hand.
    emit sizes->activated(0);
    choose(designer, "cboField", labels::barcodeCaption());
    click(designer, "cbtAdd");
    type(designer, "txtDown", QStringLiteral("3"));
    ui.answerInput(QStringLiteral("Shelf"));
    click(designer, "cbtSave");
    click(designer, "cbtClose");

    // The line opened from the stock window prints a sheet by it.
    toolbar(QStringLiteral("Stock"));
    menu("stockCategoryMnu_0");
    QWidget* stock = windows().find(QStringLiteral("stockMainFrm"));
    ASSERT_NE(stock, nullptr);
    ctx().navigator->openStockLine(line, Right::Stock);
    QWidget* w = windows().find(kStockLineWindowName);
    ASSERT_NE(w, nullptr);
    choose(w, "cboTemplate", QStringLiteral("Shelf"));
    ui.clear();
    ui.answer(ui::Answer::No).answerPrint(true);  // the batch code as the barcode
    click(w, "cbtPrint");
    // Fatal, because the first file is indexed next.
    ASSERT_EQ(ui.pdfFiles.size(), 1) << ui.messages().join(QLatin1Char('\n')).toStdString();
    const QStringList read = readEveryBarcode(ui.pdfFiles[0]);
    // The line has 25 available yet nine labels are expected, so the count does not follow the
    // quantity.
    EXPECT_EQ(read.size(), 9);
    // The expected list takes its length from what was read, so this checks content alone; an
    // empty sheet would pass here and is caught by the count above.
    EXPECT_EQ(read, QStringList(read.size(), QStringLiteral("CODE-39:%1").arg(line)));
    EXPECT_EQ(value("SELECT Template FROM stock_batch WHERE Batch_Code = ?", {line}).toString(), "Shelf");
}

TEST_F(DocumentsRoad, ATableReportIsWrittenAsCsvWithTheRightRows)
{
    Rows rows(db());
    // The names try the characters CSV must quote, a text that looks like a formula, and letters
    // outside ASCII.
    const char* names[] = {"O'Brien, \"Bob\" & Sons", "=SUM(A1)", "\u00C9cran \u03A9"};
    for (int i = 0; i < 3; ++i)
        rows.contact(QStringLiteral("C%1").arg(i), QStringLiteral("Customer"), {{"Account_Name", QString::fromUtf8(names[i])}});
    rows.contact(QStringLiteral("S1"), QStringLiteral("Supplier"), {{"Account_Name", "NOT ME"}});

    toolbar(QStringLiteral("Reports"));
    QWidget* builder = windows().find(kReportBuilderName);
    ASSERT_NE(builder, nullptr);
    choose(builder, "cboTables", QStringLiteral("CONTACTS"));
    auto* fields = child<QListWidget>(builder, "lstFields");
    for (int i = 0; i < fields->count(); ++i)
        if (fields->item(i)->text() == QLatin1String("Account_No") || fields->item(i)->text() == QLatin1String("Account_Name"))
            fields->item(i)->setCheckState(Qt::Checked);
    child<QComboBox>(builder, "cboField1")->setCurrentText(QStringLiteral("Status"));
    child<QComboBox>(builder, "cboOperator1")->setCurrentText(QStringLiteral("="));
    type(builder, "txtCondition1", QStringLiteral("Customer"));
    const QString csv = home.filePath(QStringLiteral("customers.csv"));
    ui.answerFile(csv);
    click(builder, "cbtGenerate");
    const QVector<QStringList> got = csvRows(csv);
    // One header and the three customers; the supplier S1 must be kept out by the Status
    // condition.
    ASSERT_EQ(got.size(), 4) << ui.messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(got[0], (QStringList{"Account_No", "Account_Name"}));
    QVector<QStringList> body = got.mid(1);
    // The report's row order is not relied on. Rows sort by their first field, the account number,
    // so C0, C1 and C2 line up with names[0] to names[2].
    std::sort(body.begin(), body.end());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(body[i].value(0), QStringLiteral("C%1").arg(i));
        // Comparing the end accepts a field that carries something in front of the stored name,
        // but nothing lost or changed within it.
        EXPECT_TRUE(body[i].value(1).endsWith(QString::fromUtf8(names[i]))) << body[i].value(1).toStdString();
    }
}

TEST_F(DocumentsRoad, TheInterchangeImportsBothLedgersAndExportsEachTransactionOnce)
{
    LedgerFile ledgers;
    ledgers.add(sage::Ledger::Sales, QStringLiteral("ACME01"), {{QStringLiteral("NAME"), QStringLiteral("ACME LTD")}});
    ledgers.add(sage::Ledger::Purchase, QStringLiteral("PARTS"), {{QStringLiteral("NAME"), QStringLiteral("PARTS LTD")}});
    Rows rows(db());
    rows.setting(QStringLiteral("SageODBC"), LedgerFile::kDataSource);

    // The menu entries exist but are hidden: the interchange runs through the navigator.
    EXPECT_FALSE(main()->findChild<QMenu*>(QStringLiteral("mnuImportSage"))->menuAction()->isVisible());
    ctx().navigator->runInterchange(ui::Navigator::Interchange::ImportCustomers);
    ctx().navigator->runInterchange(ui::Navigator::Interchange::ImportSuppliers);
    // The IDREF looked up is the account number followed by the contact's kind, here ACME01 and
    // CUSTOMER.
    EXPECT_EQ(value("SELECT Account_Name FROM contacts WHERE IDREF = 'ACME01CUSTOMER'").toString(), "ACME LTD");
    EXPECT_EQ(value("SELECT Account_Name FROM contacts WHERE IDREF = 'PARTSSUPPLIER'").toString(), "PARTS LTD");

    InvoiceRows inv{rows};
    const auto sale = inv.sale(QStringLiteral("ACME01"), QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
    // The sale is put in place as its despatch leaves it, the customer debited by its gross.
    ASSERT_TRUE(db().execRaw(QStringLiteral("UPDATE contacts SET Balance = COALESCE(Balance, 0) - "
                                            "(SELECT Gross FROM sales_order WHERE Sales_Order_No = %1) "
                                            "WHERE IDREF = 'ACME01CUSTOMER'")
                                 .arg(sale.orderNo))
                    .ok());
    const QString first = home.filePath(QStringLiteral("first.csv"));
    ui.answerFile(first);
    ctx().navigator->runInterchange(ui::Navigator::Interchange::ExportTransactions);
    QFile f(first);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    EXPECT_TRUE(lines.value(0).startsWith("SI,ACME01,")) << lines.value(0).toStdString();
    // The first export leaves the invoice marked Uploaded; the second run below must then find
    // nothing to send.
    EXPECT_EQ(value("SELECT Status FROM invoice WHERE Invoice_No = ?", {sale.invoiceNo}).toString(), "Uploaded");

    // A separate file, so that the first export's lines cannot be mistaken for a second posting.
    const QString second = home.filePath(QStringLiteral("second.csv"));
    ui.answerFile(second);
    ctx().navigator->runInterchange(ui::Navigator::Interchange::ExportTransactions);
    QFile g(second);
    // Either outcome passes: no file written at all, or one that is empty.
    EXPECT_TRUE(!g.exists() || (g.open(QIODevice::ReadOnly) && g.readAll().isEmpty())) << "nothing is posted twice";

    // The customer records, from the Export Contacts window the registry opens.
    QWidget* w = windows().open(kExportContactsName);
    ASSERT_NE(w, nullptr);
    auto* keep = child<QListView>(w, "lstKeep");
    // Two contacts were imported but one is listed. Fatal, because the click below needs a first
    // row to aim at.
    ASSERT_EQ(shownCount(keep), 1);
    // The click goes to the viewport, which receives an item view's mouse events and whose
    // coordinates visualRect uses.
    QTest::mouseClick(keep->viewport(), Qt::LeftButton, {}, keep->visualRect(keep->model()->index(0, 0)).center());
    click(w, "cbtOut");
    const QString records = home.filePath(QStringLiteral("records.csv"));
    ui.answerFile(records);
    click(w, "cbtExport");
    QFile r(records);
    ASSERT_TRUE(r.open(QIODevice::ReadOnly));
    EXPECT_TRUE(r.readAll().startsWith("ACME01,ACME LTD,"));
    EXPECT_EQ(integrityFaults(), QStringList());
}

}  // namespace
