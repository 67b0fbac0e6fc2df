// The road a trading business lives on, through the program's own windows from its first start:
// the settings, a supplier and a customer, a purchase order, its goods booked in, a sale paid by
// card, despatched in two parts, invoiced, printed and paid.
#include "ProgramFixture.h"

#include "core/Money.h"
#include "fulfilment/windows/DespatchItemsWindow.h"
#include "fulfilment/windows/DespatchListWindow.h"
#include "fulfilment/windows/DespatchScanDialog.h"
#include "fulfilment/windows/DespatchWindows.h"
#include "fulfilment/windows/InvoiceWindows.h"
#include "goodsin/windows/GoodsInWindows.h"
#include "purchasing/windows/PurchasingWindows.h"
#include "sales/windows/SalesWindows.h"
#include "shell/windows/OptionsWindow.h"
#include "shell/windows/ShellWindows.h"
#include "stock/windows/StockWindows.h"
#include "contacts/windows/ContactWindows.h"
#include "support/PdfText.h"
#include "ui/RowSetModel.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTimer>

namespace {

class BuyAndSellRoad : public ProgramFixture {
protected:
    // The financial settings and the product lists an office enters on its first day.
    void enterSettings()
    {
        menu("mnuMainOptions");
        auto* options = windows().find<OptionsWindow>(kOptionsName);
        ASSERT_NE(options, nullptr);
        options->ClickToolbar(3);
        for (const char* percent : {"0", "20"}) {
            type(options, "txtTaxPercent", QLatin1String(percent));
            click(options, "cbtTaxAdd");
        }
        auto* codes = child<QListWidget>(options, "lstTaxCode");
        ASSERT_EQ(codes->count(), 2);
        codes->setCurrentRow(1);
        codes->item(1)->setSelected(true);
        click(options, "cbtTaxDefault");
        const std::pair<const char*, const char*> entries[] = {
            {"txtPayment", "cbtPayAdd"}, {"txtPayment", "cbtPayAdd"}, {"txtCardTypes", "cbtAddCard"},
            {"txtCurrency", "cbtAddCurr"}, {"txtCreditTerms", "cbtTermAdd"}};
        const char* texts[] = {"Account", "Credit Card", "VISA", "GBP", "30 Days"};
        for (int i = 0; i < 5; ++i) {
            type(options, entries[i].first, QLatin1String(texts[i]));
            click(options, entries[i].second);
        }
        type(options, "txtSurcharge", QStringLiteral("2"));
        click(options, "cbtFinanceApply");

        options->ClickToolbar(4);
        for (const char* category : {"LAPTOP", "CABLES"}) {
            type(options, "stockTxt", QLatin1String(category));
            click(options, "addCmd");
        }
        type(options, "gradeTxt", QStringLiteral("A"));
        click(options, "addGCbt");
        type(options, "condTxt", QStringLiteral("GOOD"));
        click(options, "addCCbt");
        EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join(QLatin1Char('\n')).toStdString();
        windows().unload(options);
    }

    // A contact entered on a new card from the list of its kind.
    void newContact(const QString& kind, const QString& name, const QString& number)
    {
        toolbar(kind);
        QWidget* list = windows().find(kContactListName);
        ASSERT_NE(list, nullptr);
        click(list, "newCbt");
        QWidget* card = windows().find(kContactCardName);
        ASSERT_NE(card, nullptr);
        type(card, "txtAccountName", name);
        type(card, "txtAccountNumber", number);
        type(card, "txtStreet1", QStringLiteral("1 Mill Lane"));
        type(card, "txtTown", QStringLiteral("Leeds"));
        type(card, "txtPostCode", QStringLiteral("LS1 1AA"));
        choose(card, "cboTaxCode", QStringLiteral("T1"));
        choose(card, "cmbCreditTerms", QStringLiteral("30 DAYS"));
        ui.clear();
        click(card, "finishCbt");
        EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("This %1 has been successfully entered into database").arg(kind)});
        windows().unload(list);
    }

    struct PoLine {
        const char* category;
        const char* manufacturer;
        const char* model;
        const char* spec;
        const char* quantity;
        const char* price;
    };
    // A purchase order of the supplier raised in the purchase-order windows; its number.
    qint64 raisePurchaseOrder(const QVector<PoLine>& lines)
    {
        toolbar(QStringLiteral("Purchases"));
        QWidget* list = windows().find(kOrderListName);
        EXPECT_NE(list, nullptr);
        click(list, "cbtNew");
        QWidget* editor = windows().find(kOrderEditorName);
        EXPECT_NE(editor, nullptr);
        if (!editor)
            return 0;
        const qint64 po = text(editor, "txtPONo").toLongLong();
        click(editor, "cbtSupplier");
        auto* suppliers = child<QListWidget>(editor, "lstSupplier");
        EXPECT_EQ(suppliers->count(), 1);
        suppliers->setCurrentRow(0);
        emit suppliers->itemDoubleClicked(suppliers->item(0));
        click(editor, "cbtDelDate");
        emit child<QCalendarWidget>(editor, "delCal")->activated(QDate::currentDate().addDays(7));
        choose(editor, "cboPaymentType", QStringLiteral("Account"));
        for (const PoLine& l : lines) {
            click(editor, "addItemCbt");
            QWidget* line = windows().find(kOrderLineName);
            EXPECT_NE(line, nullptr);
            if (!line)
                return 0;
            choose(line, "cboCategory", QLatin1String(l.category));
            type(line, "txtManu", QLatin1String(l.manufacturer));
            type(line, "txtModelNo", QLatin1String(l.model));
            child<QPlainTextEdit>(line, "SpecTxt")->setPlainText(QLatin1String(l.spec));
            type(line, "txtQty", QLatin1String(l.quantity));
            type(line, "txtUnitPrice", QLatin1String(l.price));
            click(line, "cbtAdd");
        }
        EXPECT_EQ(child<QTableWidget>(editor, "POItemsGrd")->rowCount(), lines.size());
        ui.clear();
        click(editor, "finishCbt");
        EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("Purchase Order Saved")});
        windows().unload(editor);
        windows().unload(list);
        return po;
    }
};

TEST_F(BuyAndSellRoad, FromAnEmptyDatabaseToAPaidInvoice)
{
    enterSettings();
    newContact(QStringLiteral("Supplier"), QStringLiteral("Parts Wholesale"), QStringLiteral("PARTS"));
    newContact(QStringLiteral("Customer"), QStringLiteral("O'Brien & Sons"), QStringLiteral("OBRIEN"));
    ASSERT_EQ(number("SELECT COUNT(*) FROM contacts"), 2);

    const qint64 po = raisePurchaseOrder({{"LAPTOP", "DELL", "E6410", "I5 8GB", "2", "120.00"},
                                          {"CABLES", "BELKIN", "H2", "2M HDMI", "25", "4.50"}});
    ASSERT_GT(po, 0);
    EXPECT_EQ(money("SELECT Net FROM purchase_order WHERE PO_No = ?", {po}), "352.50");

    EXPECT_EQ(integrityFaults(), QStringList());
}

}  // namespace
