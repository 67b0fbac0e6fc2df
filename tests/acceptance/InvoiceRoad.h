#pragma once

// The road of an order whose invoice is billed more than once: a direct lead (100.00, sent by
// PARTS) invoiced at the hand-over, cables (9.99, counted) at their despatch, the despatch
// cancelled and the order handed over again, the invoice paid in between, all through the
// windows an office uses.
#include "RoadFixture.h"

#include "fulfilment/windows/DespatchWindows.h"
#include "fulfilment/windows/InvoiceWindows.h"
#include "purchasing/windows/PurchasingWindows.h"
#include "sales/windows/SalesWindows.h"
#include "shell/windows/OptionsWindow.h"
#include "shell/windows/ShellWindows.h"
#include "support/LocaleText.h"
#include "ui/Navigator.h"
#include "ui/RowSetModel.h"

#include <QCheckBox>
#include <QFile>
#include <QListWidget>

class InvoiceRoad : public RoadFixture {
protected:
    Stocked stock;
    qint64 leads = 0;
    qint64 order = 0;

    QString balance() { return money("SELECT Balance FROM contacts WHERE Account_No = 'OBRIEN' AND Status = 'Customer'"); }
    qint64 invoice() { return number("SELECT Invoice_No FROM invoice WHERE Sales_Order_No = ?", {order}); }
    qint64 invoiceDespatch() { return number("SELECT Despatch_No FROM invoice WHERE Sales_Order_No = ?", {order}); }

    // Cables (9.99, counted) and a direct line of leads at 100.00 sent by PARTS.
    void SetUp() override
    {
        RoadFixture::SetUp();
        if (HasFatalFailure())
            return;
        stock = stockUp(1);
        bookInDirectLine(QStringLiteral("LEAD"), QStringLiteral("100.00"));
        leads = number("SELECT Batch_Code FROM stock_batch WHERE Model_Name = 'LEAD'");
    }

    // Lines of the stock window picked onto the open order, each direct one sent by PARTS.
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
    void handOver(QWidget* w)
    {
        choose(w, "cboPaymentType", QStringLiteral("Account"));
        ui.clear();
        click(w, "cbtDespatch");
        EXPECT_EQ(ui.lastMessage()->text, "This Order has been sent for Despatch!") << ui.messages().join('\n').toStdString();
        windows().unloadForm(kOrderEditorName);
    }
    // The order opened again from the All Orders list.
    QWidget* reopen()
    {
        toolbar(QStringLiteral("Sales"));
        QWidget* w = windows().find(kSalesOrderName);
        EXPECT_NE(w, nullptr);
        click(w, "cbtRefresh");
        doubleClickRow(child<DataGrid>(w, "SalesOrderGrd"), 0, QString::number(order));
        EXPECT_EQ(text(w, "txtSalesOrderNo").toLongLong(), order);
        return w;
    }
    void cancelDespatch()
    {
        QWidget* items = openDespatchOf(order);
        ASSERT_NE(items, nullptr);
        ui.clear();
        click(items, "cbtCancel");
        EXPECT_TRUE(ui.saw("This Order has been returned to Sales Pending")) << ui.messages().join('\n').toStdString();
    }
    void completeDespatch()
    {
        QWidget* items = openDespatchOf(order);
        ASSERT_NE(items, nullptr);
        ui.clear();
        ui.answerInput(QString());
        click(items, "cbtOverride");
        EXPECT_TRUE(ui.saw("This Order has been successfully fulfilled.")) << ui.messages().join('\n').toStdString();
    }
    void markPaid()
    {
        toolbar(QStringLiteral("Invoices"));
        QWidget* w = windows().find(kInvoiceWindowName);
        ASSERT_NE(w, nullptr);
        doubleClickRow(child<DataGrid>(w, "InvoiceGrd"), 0, QString::number(invoice()));
        auto* paid = child<QCheckBox>(w, "chkPaid");
        ASSERT_TRUE(paid->isEnabled());
        QTest::mouseClick(paid, Qt::LeftButton);
        EXPECT_EQ(value("SELECT Paid FROM invoice WHERE Sales_Order_No = ?", {order}).toString(), "TRUE");
    }

    // The invoice window showing the order's invoice.
    QWidget* showInvoice()
    {
        toolbar(QStringLiteral("Invoices"));
        QWidget* w = windows().find(kInvoiceWindowName);
        EXPECT_NE(w, nullptr);
        if (!w)
            return nullptr;
        click(w, "cbtRefresh");
        doubleClickRow(child<DataGrid>(w, "InvoiceGrd"), 0, QString::number(invoice()));
        return w;
    }
    // Options, Financial page: the VAT code T1 taken out and, unless `percent` is null, entered again
    // at `percent` (a code's rate is changed so: the page proposes the code it took out).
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
        if (percent) {
            ASSERT_EQ(text(options, "txtTaxCode"), "T1");
            type(options, "txtTaxPercent", inLocale(percent));
            click(options, "cbtTaxAdd");
        }
        windows().unloadForm(kOptionsName);
    }
    // The transaction export from the main window into a file; the file's lines.
    QStringList exportTransactions(const QString& path)
    {
        ui.answerFile(path);
        ctx().navigator->runInterchange(ui::Navigator::Interchange::ExportTransactions);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << ui.messages().join('\n').toStdString();
        return QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    // A lead and five cables handed over (the lead invoiced at once), then the despatch cancelled.
    QWidget* handedOverAndCancelled()
    {
        QWidget* w = newOrder();
        EXPECT_NE(w, nullptr);
        if (!w)
            return nullptr;
        order = text(w, "txtSalesOrderNo").toLongLong();
        pick(w, {{leads, "1"}, {stock.cables, "5"}});
        handOver(w);
        // The invoice bills the lead: 100.00 and 20.00 VAT.
        EXPECT_EQ(number("SELECT COUNT(*) FROM invoice_items WHERE Sales_Order_No = ?", {order}), 1);
        EXPECT_EQ(balance(), "-120.00");
        const qint64 despatch = number("SELECT Despatch_No FROM despatch WHERE Sales_Order_No = ?", {order});
        EXPECT_EQ(invoiceDespatch(), despatch);

        cancelDespatch();
        EXPECT_EQ(number("SELECT COUNT(*) FROM despatch WHERE Sales_Order_No = ?", {order}), 0);
        EXPECT_EQ(invoiceDespatch(), 0);
        EXPECT_EQ(balance(), "-120.00");
        EXPECT_EQ(integrityFaults(), QStringList());
        return reopen();
    }
};

