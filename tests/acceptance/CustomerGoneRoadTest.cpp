// A customer's contact deleted (the contact card's Delete) while the customer still has an order
// on the way: the despatch that would bill it and Paid that would settle it are refused naming
// the customer, and write nothing, until the customer is entered again. Nobody is billed without
// being debited, and no payment is credited to nobody.
#include "InvoiceRoad.h"

#include "contacts/windows/ContactWindows.h"
#include "ui/RowSetModel.h"

#include <QCheckBox>

namespace {

class CustomerGoneRoad : public InvoiceRoad {
protected:
    // Five cables (9.99 each, 59.94 with VAT) handed over on account.
    void orderFiveCables()
    {
        QWidget* w = newOrder();
        ASSERT_NE(w, nullptr);
        order = text(w, "txtSalesOrderNo").toLongLong();
        pick(w, {{stock.cables, "5"}});
        handOver(w);
    }
    // OBRIEN's card opened from the customer list and deleted.
    void deleteTheCustomer()
    {
        toolbar(QStringLiteral("Customer"));
        QWidget* list = windows().find(kContactListName);
        ASSERT_NE(list, nullptr);
        doubleClickRow(child<DataGrid>(list, "contactsGrd"), 0, QStringLiteral("OBRIEN"));
        QWidget* card = windows().find(kContactCardName);
        ASSERT_NE(card, nullptr);
        ui.clear();
        ui.answer(ui::Answer::Yes);
        click(card, "deleteCbt");
        ASSERT_TRUE(ui.saw("This entry has been deleted")) << ui.messages().join('\n').toStdString();
        windows().unloadForm(kContactListName);
        ASSERT_EQ(number("SELECT COUNT(*) FROM contacts WHERE Account_No = 'OBRIEN'"), 0);
    }
    // The despatch completed by the administrator's Override; what the user was told.
    QStringList overrideDespatch()
    {
        QWidget* items = openDespatchOf(order);
        EXPECT_NE(items, nullptr);
        if (!items)
            return {};
        ui.clear();
        ui.answerInput(QString());
        click(items, "cbtOverride");
        windows().unloadForm(kDespatchItemsName);
        return ui.messages();
    }
    QString despatchStatus() { return value("SELECT Status FROM despatch WHERE Sales_Order_No = ?", {order}).toString(); }
};

TEST_F(CustomerGoneRoad, ADespatchWhoseCustomerWasDeletedBillsNothingUntilTheCustomerIsBack)
{
    orderFiveCables();
    deleteTheCustomer();

    EXPECT_EQ(overrideDespatch(), QStringList{QStringLiteral("The customer OBRIEN was not found.")});
    EXPECT_EQ(despatchStatus(), "Pending");
    EXPECT_EQ(number("SELECT COUNT(*) FROM invoice WHERE Sales_Order_No = ?", {order}), 0);
    EXPECT_EQ(number("SELECT COUNT(*) FROM released_items WHERE Sales_Order_No = ?", {order}), 0);
    EXPECT_EQ(number("SELECT COUNT(*) FROM stock_items WHERE Sales_Order_No = ?", {order}), 1);

    // Entered again, the customer is billed by the same despatch and settles it with Paid.
    newContact(QStringLiteral("Customer"), QStringLiteral("O'Brien & Sons"), QStringLiteral("OBRIEN"));
    ASSERT_EQ(balance(), "0.00");
    EXPECT_TRUE(overrideDespatch().contains(QStringLiteral("This Order has been successfully fulfilled.")));
    EXPECT_EQ(despatchStatus(), "Complete");
    EXPECT_EQ(balance(), "-59.94");
    markPaid();
    EXPECT_EQ(balance(), "0.00");
    EXPECT_EQ(integrityFaults(), QStringList());
}

TEST_F(CustomerGoneRoad, PaidForACustomerDeletedSinceTheDespatchIsRefusedAndTheInvoiceStaysUnpaid)
{
    orderFiveCables();
    EXPECT_TRUE(overrideDespatch().contains(QStringLiteral("This Order has been successfully fulfilled.")));
    ASSERT_EQ(balance(), "-59.94");
    deleteTheCustomer();

    QWidget* w = showInvoice();
    ASSERT_NE(w, nullptr);
    auto* paid = child<QCheckBox>(w, "chkPaid");
    ASSERT_TRUE(paid->isEnabled());
    ui.clear();
    QTest::mouseClick(paid, Qt::LeftButton);
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("The customer OBRIEN was not found.")});
    EXPECT_FALSE(paid->isChecked());
    EXPECT_TRUE(paid->isEnabled());
    EXPECT_NE(value("SELECT Paid FROM invoice WHERE Sales_Order_No = ?", {order}).toString(), "TRUE");
    EXPECT_EQ(money("SELECT COALESCE(Settled, 0) FROM invoice WHERE Sales_Order_No = ?", {order}), "0.00");
}

}  // namespace
