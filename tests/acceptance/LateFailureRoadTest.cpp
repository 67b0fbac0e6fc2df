// A hand-off to the desktop that fails late, through the program's windows: the desktop takes six
// seconds to say that it failed, and meanwhile the user scans a unit's barcode into the Item Check
// box. The failure comes in the middle of the scan. Every character and the Return of the scan
// reach the box (the unit's card opens), and the failure is still shown after the scan, naming
// the file it was about, until the user closes it. One road each of the windows that hand a file
// or an e-mail to the desktop; the program's own dialogs, the desktop's programs stand-ins.
#include "ProgramFixture.h"

#include "core/LookupCache.h"
#include "fulfilment/InvoiceRows.h"
#include "fulfilment/windows/InvoiceWindows.h"
#include "labels/windows/LabelWindows.h"
#include "purchasing/windows/PurchasingWindows.h"
#include "stock/windows/StockWindows.h"
#include "support/KeptPictures.h"
#include "support/ListPick.h"
#include "support/LocaleText.h"
#include "support/Rows.h"
#include "support/StandInDesktop.h"
#include "ui/ReportViewer.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMessageBox>
#include <QTimer>

namespace {

const QString kScan = QStringLiteral("LAP-7Q2X-0042");

// The window that shows a message beginning with `told`; nullptr while none does.
QWidget* windowShowing(const QString& told)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        for (const QLabel* label : w->findChildren<QLabel*>())
            if (label->isVisible() && label->text().startsWith(told))
                return label->window();
    return nullptr;
}

// Every text the window shows.
QString textOf(const QWidget* w)
{
    QStringList texts;
    for (const QLabel* label : w->findChildren<QLabel*>())
        texts << label->text();
    return texts.join(QLatin1Char('\n'));
}

// A barcode scanner at the Item Check box. Once the box is up it types the first half of the scan,
// a key a beat, into whatever has the keyboard; once the failure is shown (or the desktop has
// nothing more to say), the rest and Return, as a scanner does whatever the screen shows.
class Scanner {
public:
    Scanner(const StandInDesktop& desktop, QString told) : m_desktop(desktop), m_told(std::move(told))
    {
        QObject::connect(&m_beat, &QTimer::timeout, [this] { beat(); });
        m_beat.start(5);
    }

    QString heldAtReturn;          // what the box held when Return was typed
    bool returnClosedTheBox = false;
    bool failureShownMidScan = false;
    bool failureCoveredTheBox = false;  // the notice met the Item Check box when it came

private:
    void beat()
    {
        if (!m_box) {
            auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            if (box && box->windowTitle() == QLatin1String("Lookup Item"))
                m_box = box;
            return;
        }
        // On an X server the keyboard comes to the box a moment after it is shown: the scan
        // begins once the box has it, and a key goes only to something that holds it.
        const QWidget* keyboard = QApplication::focusWidget();
        if (!keyboard || (m_typed == 0 && keyboard->window() != m_box))
            return;
        const qsizetype half = kScan.size() / 2;
        if (m_typed < half || (m_typed < kScan.size() && m_failureSeen)) {
            QTest::keyClick(static_cast<QWidget*>(nullptr), kScan.at(m_typed++).toLatin1());
            return;
        }
        if (m_typed < kScan.size()) {
            // The scan goes on when the failure shows, or once the desktop has settled without it.
            const QWidget* failure = windowShowing(m_told);
            m_failureSeen = failure != nullptr;
            failureShownMidScan = m_failureSeen;
            if (failure) {
                const QWidget* focused = QApplication::focusWidget();
                failureCoveredTheBox = failure->frameGeometry().intersects(m_box->frameGeometry())
                    || (focused && failure->frameGeometry().intersects(
                            QRect(focused->mapToGlobal(QPoint(0, 0)), focused->size())));
            }
            if (!m_failureSeen && m_desktop.settled() && ++m_settledBeats > 20)
                m_failureSeen = true;
            return;
        }
        m_beat.stop();
        heldAtReturn = m_box->textValue();
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
        returnClosedTheBox = !m_box || !m_box->isVisible();
        if (m_box && m_box->isVisible())
            m_box->reject();
    }

    const StandInDesktop& m_desktop;
    QString m_told;
    QTimer m_beat;
    QPointer<QInputDialog> m_box;
    qsizetype m_typed = 0;
    bool m_failureSeen = false;
    int m_settledBeats = 0;
};

class LateFailureRoad;

struct LateRoad {
    const char* name;
    // Starts the road's hand-off through its window, the user answering its dialogs as they
    // come; the file the hand-off was for.
    QString (LateFailureRoad::*start)(StandInDesktop& desktop, DialogUser& user);
    const char* told;  // how the failure's message begins
};

void PrintTo(const LateRoad& r, std::ostream* os) { *os << r.name; }

class LateFailureRoad : public ProgramFixture, public ::testing::WithParamInterface<LateRoad> {
public:
    // Help > Open Manual: the desktop has a PDF viewer that cannot run.
    QString openManual(StandInDesktop& desktop, DialogUser&)
    {
        const QString guide = ctx().paths.program + QStringLiteral("Orvanta_userguide.pdf");
        QDir().mkpath(ctx().paths.program);
        QFile f(guide);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n%%EOF\n");
        f.close();
        desktop.xdgMime(true, 0, QStringLiteral("application/pdf"));
        desktop.program(QStringLiteral("xdg-open"), 6, 4);
        menu("mnuHelpOpenManual");
        return guide;
    }

    // The stock window's Print List, opened in the report viewer chosen, which fails.
    QString printStockList(StandInDesktop& desktop, DialogUser& user)
    {
        ctx().reportViewer = desktop.program(home.filePath(QStringLiteral("viewer")), 6, 1);
        ctx().navigator->openStockCategory(0, Right::Stock);
        QWidget* stock = windows().find(kStockWindowName);
        EXPECT_NE(stock, nullptr);
        const QString csv = home.filePath(QStringLiteral("stock.csv"));
        user.answerFile(csv);
        click(stock, "cbtPrintList");
        return csv;
    }

    // The report builder's Run of a table report, opened in the report viewer chosen, which fails.
    QString runTableReport(StandInDesktop& desktop, DialogUser& user)
    {
        const QString viewer = desktop.program(home.filePath(QStringLiteral("viewer")), 6, 1);
        QDir().mkpath(ctx().paths.roaming);
        QFile ini(reports::reportsIniPath(ctx().paths));
        EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(viewer.toUtf8() + "\r\n");
        ini.close();
        toolbar(QStringLiteral("Reports"));
        QWidget* builder = windows().find(kReportBuilderName);
        EXPECT_NE(builder, nullptr);
        if (!builder)
            return {};
        choose(builder, "cboTables", QStringLiteral("STOCK_ITEMS"));
        auto* fields = child<QListWidget>(builder, "lstFields");
        for (int i = 0; i < fields->count(); ++i)
            if (fields->item(i)->text() == QLatin1String("Barcode_No"))
                fields->item(i)->setCheckState(Qt::Checked);
        child<QComboBox>(builder, "cboField1")->setCurrentText(QStringLiteral("Barcode_No"));
        child<QComboBox>(builder, "cboOperator1")->setCurrentText(QStringLiteral("LIKE"));
        type(builder, "txtCondition1", QStringLiteral("*"));
        const QString csv = home.filePath(QStringLiteral("units.csv"));
        user.answerFile(csv);
        click(builder, "cbtGenerate");
        return csv;
    }

    // The invoice window's Email, handed to the desktop's mail program, which fails.
    QString emailInvoice(StandInDesktop& desktop, DialogUser& user)
    {
        Rows rows(db());
        rows.insert("company_details", {{"Name", "Brackwell Trading"}, {"Tel", "0113"}});
        rows.contact(QStringLiteral("C1"), QStringLiteral("Customer"), {{"Email", "buyer@example.com"}});
        InvoiceRows invoices{rows};
        const InvoiceRows::Raised sale = invoices.sale(QStringLiteral("C1"), QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
        ctx().cache->getContacts();
        desktop.xdgMime(true, 0, QStringLiteral("text/html"));
        desktop.program(QStringLiteral("xdg-open"), 6, 4);
        ctx().navigator->openInvoice(sale.invoiceNo, sale.orderNo, Right::Invoices);
        QWidget* invoice = windows().find(kInvoiceWindowName);
        EXPECT_NE(invoice, nullptr);
        return email(invoice, "cbtEmail", QStringLiteral("invoice.html"), user);
    }

    // The purchase-order editor's Email: xdg-email fails, and so does the desktop's handler of
    // the link it then hands on.
    QString emailPurchaseOrder(StandInDesktop& desktop, DialogUser& user)
    {
        Rows rows(db());
        rows.setting(QStringLiteral("Tax_Code"), QStringLiteral("T1"), QStringLiteral("20"));
        rows.setting(QStringLiteral("Payment"), QStringLiteral("Account"));
        rows.setting(QStringLiteral("Currency"), QStringLiteral("GBP"));
        rows.insert("company_details", {{"Name", "Brackwell Trading"}, {"Street_1", "1 High St"}});
        rows.contact(QStringLiteral("SUP1"), QStringLiteral("Supplier"),
                     {{"Account_Name", "Parts Ltd"}, {"Email", "sales@parts.example"}});
        LookupCache& cache = *ctx().cache;
        EXPECT_TRUE(cache.getTaxCodes().ok() && cache.getPaymentTypes().ok() && cache.getCurrencies().ok() &&
                    cache.getStockCategories() && cache.getContacts());
        desktop.xdgMime(true, 0, QStringLiteral("text/html"));
        desktop.program(QStringLiteral("xdg-email"), 6, 3);
        desktop.program(QStringLiteral("xdg-open"), 0, 4);
        toolbar(QStringLiteral("Purchases"));
        QWidget* list = windows().find(kOrderListName);
        EXPECT_NE(list, nullptr);
        if (!list)
            return {};
        click(list, "cbtNew");
        QWidget* editor = windows().find(kOrderEditorName);
        EXPECT_NE(editor, nullptr);
        if (!editor)
            return {};
        click(editor, "cbtSupplier");
        doubleClickRow(child<QListView>(editor, "lstSupplier"), 0);
        click(editor, "cbtDelDate");
        emit child<QCalendarWidget>(editor, "delCal")->activated(QDate::currentDate().addDays(7));
        choose(editor, "cboPaymentType", QStringLiteral("Account"));
        click(editor, "addItemCbt");
        QWidget* line = windows().find(kOrderLineName);
        EXPECT_NE(line, nullptr);
        if (!line)
            return {};
        choose(line, "cboCategory", QStringLiteral("LAPTOP"));
        type(line, "txtManu", QStringLiteral("DELL"));
        type(line, "txtQty", inLocale("2"));
        type(line, "txtUnitPrice", inLocale("12.50"));
        click(line, "cbtAdd");
        return email(editor, "cmdEmail", QStringLiteral("order.html"), user);
    }

private:
    // A document's Email: written to `name`, not previewed, sent to the address the window has.
    QString email(QWidget* window, const char* button, const QString& name, DialogUser& user)
    {
        const QString html = home.filePath(name);
        user.answerFile(html)
            .answer(QMessageBox::No)    // no preview
            .answer(QMessageBox::Yes)   // send
            .answer(QMessageBox::No)    // keep the address
            .answerInput(QStringLiteral("Documents"));
        click(window, button);
        return html;
    }
};

TEST_P(LateFailureRoad, ComesWithoutTakingTheScanFromTheItemCheckBoxAndStaysUntilClosed)
{
    const LateRoad& road = GetParam();
    Rows rows(db());
    rows.category(QStringLiteral("LAPTOP"));
    ctx().cache->getStockCategories();
    const qint64 line = rows.stockLine({{"Quantity_available", 1}});
    rows.unit(line, {{"Barcode_No", kScan}});

    StandInDesktop desktop(home.filePath(QStringLiteral("desktop")));
    RealUiServices services;
    QString file;
    {
        DialogUser user;
        file = (this->*road.start)(desktop, user);
    }
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(windowShowing(QLatin1String(road.told)), nullptr) << "the failure came before the scan";

    Scanner scanner(desktop, QLatin1String(road.told));
    toolbar(QStringLiteral("Item Check"));

    EXPECT_TRUE(scanner.failureShownMidScan) << "the failure was not shown while the scan was typed";
    EXPECT_FALSE(scanner.failureCoveredTheBox) << "the failure came over the Item Check box";
    EXPECT_EQ(scanner.heldAtReturn, kScan) << "the box did not hold the whole scan";
    EXPECT_TRUE(scanner.returnClosedTheBox) << "the scan's Return went elsewhere";
    QWidget* card = windows().find(kUnitCardName);
    ASSERT_NE(card, nullptr) << "the scanned unit's card did not open";
    EXPECT_EQ(text(card, "barcodeTxt"), kScan);

    QWidget* failure = windowShowing(QLatin1String(road.told));
    ASSERT_NE(failure, nullptr) << "the failure is no longer shown";
    EXPECT_TRUE(textOf(failure).contains(QDir::toNativeSeparators(file))) << textOf(failure).toStdString();
    keptPictures::keep(failure, QStringLiteral("late-failure-") + QLatin1String(road.name));
    // The user closes it.
    auto* close = failure->findChild<QAbstractButton*>();
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_EQ(windowShowing(QLatin1String(road.told)), nullptr);
    waitForTheDesktop(desktop);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, LateFailureRoad,
    ::testing::Values(
        LateRoad{"OpenManual", &LateFailureRoad::openManual, "No program on this desktop opens\n"},
        LateRoad{"StockList", &LateFailureRoad::printStockList,
                 "Report Viewing program could not be found. Please open manually."},
        LateRoad{"TableReport", &LateFailureRoad::runTableReport, "Unable to call '"},
        LateRoad{"InvoiceEmail", &LateFailureRoad::emailInvoice, "No mail program could be started"},
        LateRoad{"PurchaseOrderEmail", &LateFailureRoad::emailPurchaseOrder, "No mail program could be started"}),
    [](const ::testing::TestParamInfo<LateRoad>& i) { return std::string(i.param.name); });

}  // namespace
