// An office under German or French settings, through the program's windows: every printed
// document, the e-mailed documents and the lists show an amount as the totals boxes show it and
// the boxes read it back ("1.596,54" in German, "1 596,54" with a narrow no-break space in
// French), never in the English form.
#include "RoadFixture.h"

#include "contacts/windows/ContactWindows.h"
#include "fulfilment/windows/DespatchWindows.h"
#include "fulfilment/windows/InvoiceWindows.h"
#include "purchasing/windows/PurchasingWindows.h"
#include "returns/windows/ReturnDetailsWindow.h"
#include "returns/windows/ReturnWindows.h"
#include "sales/windows/SalesWindows.h"
#include "support/FaultBox.h"
#include "support/KeptPictures.h"
#include "support/LocaleText.h"
#include "support/PdfText.h"
#include "ui/RowSetModel.h"

#include <QRegularExpression>
#include <QTabBar>
#include <QTableWidget>

namespace {

struct OfficeLocale {
    const char* name;
    QLocale::Language language;
    QLocale::Territory territory;
};
void PrintTo(const OfficeLocale& c, std::ostream* os) { *os << c.name; }

class AmountsInTheLocale : public RoadFixture, public ::testing::WithParamInterface<OfficeLocale> {
protected:
    // The office's settings from before the program starts.
    LocaleScope office{QLocale(GetParam().language, GetParam().territory)};

    // Each amount, written as an English window shows it, is in `text` as a box shows it here,
    // and not in the English form.
    static void expectAmounts(const char* where, const QString& text, std::initializer_list<const char*> english)
    {
        for (const char* e : english) {
            EXPECT_TRUE(text.contains(inLocale(e))) << where << ": " << inLocale(e).toStdString() << " is not in\n"
                                                    << text.toStdString();
            EXPECT_FALSE(text.contains(QLatin1String(e))) << where << " shows " << e << " in the English form";
        }
    }

    // A printed document: its text as pdftotext reads it, and the file.
    struct Printed {
        QString text;
        QByteArray pdf;
    };
    static Printed printed(const QString& path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return {pdfText(path), f.readAll()};
    }

    // The one document the button prints (after the printer dialog, when it asks) or shows in the
    // report window.
    Printed document(QWidget* w, const char* button, bool asksPrinter = true)
    {
        ui.clear();
        ui.pdfFiles.clear();
        ui.reports.clear();
        if (asksPrinter)
            ui.answerPrint(true);
        click(w, button);
        QStringList pdfs = ui.pdfFiles;
        for (const auto& shown : ui.reports)
            pdfs << shown.pdf;
        EXPECT_FALSE(pdfs.isEmpty()) << button << ": " << ui.messages().join(QLatin1Char('\n')).toStdString();
        return pdfs.isEmpty() ? Printed{} : printed(pdfs.last());
    }

    // The amounts of a printed document. pdftotext reads a narrow no-break space as a blank: that
    // the page holds one is read from the characters its fonts' glyphs stand for.
    static void expectPrinted(const char* where, const Printed& p, std::initializer_list<const char*> english)
    {
        const QString narrow = QStringLiteral("\u202F");
        if (QLocale().groupSeparator() != narrow) {
            expectAmounts(where, p.text, english);
            return;
        }
        for (const char* e : english) {
            const QString shown = inLocale(e);
            EXPECT_TRUE(p.text.contains(QString(shown).replace(narrow, QStringLiteral(" "))))
                << where << ": " << shown.toStdString() << " is not in\n" << p.text.toStdString();
            EXPECT_FALSE(p.text.contains(QLatin1String(e))) << where << " shows " << e << " in the English form";
            if (shown.contains(narrow)) {
                EXPECT_TRUE(p.pdf.contains("<202F>")) << where << " draws no narrow no-break space";
            }
        }
    }

    // An HTML document's text with its numeric character references read.
    static QString withReferencesRead(QString html)
    {
        static const QRegularExpression reference(QStringLiteral("&#([0-9]+);"));
        QRegularExpressionMatch m;
        while ((m = reference.match(html)).hasMatch())
            html.replace(m.capturedStart(), m.capturedLength(), QString(QChar(char16_t(m.captured(1).toUInt()))));
        return html;
    }

    // Every cell of a list as the user reads it.
    static QString gridText(DataGrid* g)
    {
        QStringList cells;
        if (!g) {
            ADD_FAILURE() << "no grid";
            return {};
        }
        for (int r = 0; r < g->rows()->rowCount(); ++r)
            for (int c = 0; c < g->rows()->columnCount(); ++c)
                cells << g->rows()->data(g->rows()->index(r, c)).toString();
        return cells.join(QLatin1Char('\n'));
    }
};

// Five laptops at 249.99 and five cables at 9.99 paid by card: 1,299.90 net, 259.98 VAT, the
// card's 2 % on 1,559.88 is 31.20 with 5.46 VAT on it, 1,596.54 in all.
TEST_P(AmountsInTheLocale, TheSaleShowsThemOnItsDocumentsAndLists)
{
    const Stocked stock = stockUp(5);
    ASSERT_GT(stock.cables, 0);
    const qint64 order = takeOrder(stock.laptops, stock.cables);
    ASSERT_GT(order, 0);
    QWidget* sales = windows().find(kSalesOrderName);
    ui.clear();
    click(sales, "cbtSave");
    ASSERT_EQ(ui.messages(), QStringList{"Sales Order saved"});
    ASSERT_EQ(money("SELECT Gross FROM sales_order WHERE Sales_Order_No = ?", {order}), "1596.54");
    expectAmounts("the order's items", gridText(child<DataGrid>(sales, "salesItemsGrd")), {"249.99", "9.99"});
    expectPrinted("the pro-forma", document(sales, "cbtPrint", false),
                  {"249.99", "9.99", "1,299.90", "259.98", "36.66", "1,596.54"});
    ui.clear();
    click(sales, "cbtDespatch");
    windows().unload(sales);

    QWidget* items = openDespatchOf(order);
    ASSERT_NE(items, nullptr);
    const QString note = document(items, "cbtPrint").text;
    EXPECT_TRUE(note.contains(QLatin1String("LAP-0005"))) << note.toStdString();
    for (const char* price : {"249.99", "9.99"})
        EXPECT_FALSE(note.contains(QLatin1String(price))) << "the despatch note shows " << price;
    despatchEverything(items, 5);
    const qint64 invoice = number("SELECT Invoice_No FROM invoice WHERE Sales_Order_No = ?", {order});
    ASSERT_GT(invoice, 0);

    toolbar(QStringLiteral("Invoices"));
    QWidget* invoices = windows().find(kInvoiceWindowName);
    ASSERT_NE(invoices, nullptr);
    expectAmounts("the invoice list", gridText(child<DataGrid>(invoices, "InvoiceGrd")), {"1,596.54"});
    doubleClickRow(child<DataGrid>(invoices, "InvoiceGrd"), 0, QString::number(invoice));
    expectAmounts("the invoice's items", gridText(child<DataGrid>(invoices, "InvoiceItemsGrd")), {"249.99", "9.99"});
    keptPictures::keep(invoices, QStringLiteral("amounts-invoice-%1").arg(QLatin1String(GetParam().name)));
    expectPrinted("the invoice", document(invoices, "cbtPrint"),
                  {"249.99", "9.99", "1,299.90", "259.98", "36.66", "1,596.54"});
    value("INSERT INTO company_details (Name) VALUES ('ACME Trading')");
    const QByteArray html = emailedInvoice(invoices);
    expectAmounts("the invoice's e-mail", withReferencesRead(QString::fromLatin1(html)),
                  {"249.99", "9.99", "1,299.90", "31.20", "265.44", "1,596.54"});
    // A separator outside the document's code page is written as any such character is.
    if (QLocale().groupSeparator() == QStringLiteral("\u202F")) {
        EXPECT_TRUE(html.contains("1&#8239;596,54")) << html.toStdString();
    }
    windows().unloadAll();

    toolbar(QStringLiteral("Customer"));
    expectAmounts("the customer list", gridText(child<DataGrid>(windows().find(kContactListName), "contactsGrd")),
                  {"-1,596.54"});
}

// Four laptops come back and are credited: 999.96 net, 199.99 VAT, 1,199.95 in all. A
// miscellaneous credit of 1,234.50 net carries 216.04 VAT, 1,450.54 in all.
TEST_P(AmountsInTheLocale, TheCreditNotesShowThemOnBothLayoutsAndTheirLists)
{
    const Sold sold = sellEverything(4);
    ASSERT_GT(sold.invoice, 0);
    toolbar(QStringLiteral("Returns"));
    click(windows().find(kReturnsListName), "cbtNewReturn");
    auto* record = windows().find<ReturnDetailsWindow>(kReturnRecordName);
    ASSERT_NE(record, nullptr);
    const qint64 ret = record->currentReturnNum();
    for (int i = 1; i <= 4; ++i) {
        ui.answerInput(QStringLiteral("LAP-%1").arg(i, 4, 10, QLatin1Char('0')));
        answerFault(QStringLiteral("NO DISPLAY"));
        click(record, "cbtScan");
    }
    ASSERT_EQ(number("SELECT COUNT(*) FROM returned_items WHERE Return_No = ?", {ret}), 4)
        << ui.messages().join(QLatin1Char('\n')).toStdString();
    const QString details = document(record, "cmdPrint").text;
    EXPECT_TRUE(details.contains(QLatin1String("NO DISPLAY"))) << details.toStdString();
    EXPECT_FALSE(details.contains(QLatin1String("249.99"))) << "the return's details show a price";

    // Credited without carriage: its note, with the credited units, prints at once.
    const qint64 credit = creditWithoutCarriage(record, ret);
    ASSERT_GT(credit, 0) << ui.messages().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(money("SELECT Gross FROM credits WHERE Credit_No = ?", {credit}), "1199.95");
    ASSERT_FALSE(ui.pdfFiles.isEmpty());
    expectPrinted("the return's credit note", printed(ui.pdfFiles.last()), {"249.99", "999.96", "199.99", "1,199.95"});
    windows().unloadAll();

    const qint64 misc = enterMiscellaneousCredit(inLocale("1234.50"), QStringLiteral("Goodwill"));
    ASSERT_GT(misc, 0);
    ASSERT_EQ(money("SELECT Gross FROM credits WHERE Credit_No = ?", {misc}), "1450.54");
    windows().unloadAll();

    toolbar(QStringLiteral("Credits"));
    QWidget* list = windows().find(kCreditListName);
    ASSERT_NE(list, nullptr);
    child<QTabBar>(list, "TabStrip1")->setCurrentIndex(0);
    expectAmounts("the list of pending credits", gridText(child<DataGrid>(list, "creditsListGrd")),
                  {"1,234.50", "216.04"});
    child<QTabBar>(list, "TabStrip1")->setCurrentIndex(1);
    expectAmounts("the list of completed credits", gridText(child<DataGrid>(list, "creditsListGrd")),
                  {"999.96", "199.99"});
    doubleClickRow(child<DataGrid>(list, "creditsListGrd"), 0, QString::number(credit));
    QWidget* note = windows().find(kCreditNoteName);
    ASSERT_NE(note, nullptr);
    expectAmounts("the credit's items", gridText(child<DataGrid>(note, "ItemsGrd")), {"249.99"});
    expectPrinted("the credit note with its items", document(note, "cbtPrint"),
                  {"249.99", "999.96", "199.99", "1,199.95"});
    windows().unloadAll();

    toolbar(QStringLiteral("Credits"));
    list = windows().find(kCreditListName);
    ASSERT_NE(list, nullptr);
    child<QTabBar>(list, "TabStrip1")->setCurrentIndex(0);
    doubleClickRow(child<DataGrid>(list, "creditsListGrd"), 0, QString::number(misc));
    note = windows().find(kCreditNoteName);
    ASSERT_NE(note, nullptr);
    const Printed described = document(note, "cbtPrint");
    EXPECT_TRUE(described.text.contains(QLatin1String("Goodwill"))) << described.text.toStdString();
    expectPrinted("the miscellaneous credit note", described, {"1,234.50", "216.04", "1,450.54"});
}

// Two laptops at 1,234.50 ordered: 2,469.00 net, 493.80 VAT, 2,962.80 in all.
TEST_P(AmountsInTheLocale, ThePurchaseOrderShowsThemOnItsDocumentsAndLists)
{
    enterSettings();
    newContact(QStringLiteral("Supplier"), QStringLiteral("Parts Wholesale"), QStringLiteral("PARTS"));
    value("INSERT INTO company_details (Name) VALUES ('ACME Trading')");
    const qint64 po = raisePurchaseOrder({{"LAPTOP", "DELL", "XPS", "I7 16GB", "2", "1234.50"}});
    ASSERT_GT(po, 0);
    ASSERT_EQ(money("SELECT Gross FROM purchase_order WHERE PO_No = ?", {po}), "2962.80");

    toolbar(QStringLiteral("Purchases"));
    QWidget* list = windows().find(kOrderListName);
    ASSERT_NE(list, nullptr);
    expectAmounts("the purchase-order list", gridText(child<DataGrid>(list, "POGrd")), {"2,469.00", "493.80", "2,962.80"});
    doubleClickRow(child<DataGrid>(list, "POGrd"), 0, QString::number(po));
    QWidget* editor = windows().find(kOrderEditorName);
    ASSERT_NE(editor, nullptr);
    auto* lines = child<QTableWidget>(editor, "POItemsGrd");
    ASSERT_EQ(lines->rowCount(), 1);
    EXPECT_EQ(lines->item(0, 5)->text(), inLocale("1,234.50"));
    keptPictures::keep(editor, QStringLiteral("amounts-purchase-order-%1").arg(QLatin1String(GetParam().name)));
    expectPrinted("the purchase order", document(editor, "cbtPrint"), {"1,234.50", "2,469.00", "493.80", "2,962.80"});

    expectAmounts("the purchase order's e-mail", withReferencesRead(QString::fromUtf8(emailed(editor, "cmdEmail"))),
                  {"1,234.50", "2,469.00", "493.80", "2,962.80"});
}

INSTANTIATE_TEST_SUITE_P(Offices, AmountsInTheLocale,
                         ::testing::Values(OfficeLocale{"German", QLocale::German, QLocale::Germany},
                                           OfficeLocale{"French", QLocale::French, QLocale::France}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
