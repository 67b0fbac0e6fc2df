// An office of two workstations. The program runs on this one; the other, started after it with
// a connection, lists and a user of its own, adds a customer, raises a purchase order and books a
// line in on it. Without a restart, this one's sales order offers the customer and shows its
// details, and its stock-line window shows the order's date and supplier on a Stock View of the
// line.
#include "support/ListPick.h"
#include "RoadFixture.h"
#include "support/OtherWorkstation.h"
#include "support/ServerWait.h"

#include "contacts/rules/Contacts.h"
#include "core/LookupCache.h"
#include "goodsin/rules/StockLineActions.h"
#include "goodsin/windows/GoodsInWindows.h"
#include "purchasing/rules/PoLines.h"
#include "purchasing/rules/PurchaseOrder.h"
#include "sales/windows/SalesWindows.h"
#include "stock/rules/StockLine.h"
#include "stock/windows/StockWindows.h"
#include "ui/RowSetModel.h"

#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>

#include <algorithm>

namespace {

const QDate kDelivery(2026, 5, 4);

class OtherWorkstationsAdditions : public RoadFixture {
protected:
    // The other workstation's connection, lists and user.
    std::unique_ptr<Database> theirs;
    std::unique_ptr<LookupCache> theirLists;
    Session ben;

    void startTheOther()
    {
        DbError err;
        theirs = openWaitingForTheServer(db().target(), &err);
        ASSERT_NE(theirs, nullptr) << err.description.toStdString();
        // As the program starts: following the other workstations, and so telling them.
        ASSERT_TRUE(followWaitingForTheServer(*theirs).ok());
        theirLists = std::make_unique<LookupCache>(*theirs);
        for (auto& step : theirLists->startupSteps())
            ASSERT_TRUE(step.run().ok()) << step.caption.toStdString();
        ben.currentUser = QStringLiteral("BEN");
        ben.userInitials = QStringLiteral("BE");
        ben.adminUser = true;
        ben.bookingInRight = true;
    }

    // A customer as the other's contact card adds it.
    void theyAddACustomer()
    {
        contacts::CardInput card;
        card.type = QStringLiteral("Customer");
        card.accountNo = QStringLiteral("MEIER");
        card.accountName = QStringLiteral("Kunde Meier KG");
        card.street = QStringLiteral("Hafenstr. 1");
        card.town = QStringLiteral("Bremen");
        card.postCode = QStringLiteral("28195");
        card.taxCode = QStringLiteral("T1");
        auto added = contacts::addContact(*theirs, ben, Right::Customer, card);
        ASSERT_TRUE(added.ok()) << added.error().description.toStdString();
        ASSERT_EQ(*added, contacts::SaveOutcome::Saved);
    }

    // A purchase order of PARTS for ten cables, as the other's purchase-order windows raise it;
    // its number.
    qint64 theyRaiseAPurchaseOrder()
    {
        auto po = purchasing::createOrder(*theirs, ben, Right::Purchases, QDateTime::currentDateTime());
        EXPECT_TRUE(po.ok());
        if (!po)
            return 0;
        const purchasing::LineForm line{QStringLiteral("CABLES"), {}, {}, QStringLiteral("BELKIN"), QStringLiteral("H2"),
                                        QStringLiteral("2M"), QStringLiteral("10"), QStringLiteral("1.50")};
        EXPECT_TRUE(purchasing::addLine(*theirs, ben, Right::Purchases, *po, line,
                                        {10, *Money::parse("1.50", QLocale::c()), *Money::parse("15.00", QLocale::c())})
                        .ok());
        purchasing::OrderForm form;
        form.poDate = QDateTime::currentDateTime();
        form.deliveryDate = kDelivery;
        form.supplierNo = QStringLiteral("PARTS");
        form.paymentType = QStringLiteral("Account");
        form.currency = QStringLiteral("GBP");
        form.orderedBy = ben.currentUser;
        form.taxCode = form.carrTaxCode = QStringLiteral("T1");
        form.salesRatePercent = form.carriageRatePercent = 20;
        auto saved = purchasing::saveOrder(*theirs, ben, Right::Purchases, *po, form);
        EXPECT_TRUE(saved.ok() && !saved->refusal) << (saved ? saved->refusal->message : saved.error().description).toStdString();
        return *po;
    }

    // The order's cables booked in as a multi-item line, as the other's stock-line window saves
    // it; the line's code.
    qint64 theyBookIn(qint64 po)
    {
        goodsin::NewLineEntry entry;
        entry.model = QStringLiteral("H2");
        entry.manufacturer = QStringLiteral("BELKIN");
        entry.specification = QStringLiteral("2M");
        entry.category = QStringLiteral("CABLES");
        entry.categoryChosen = true;
        entry.quantity = QStringLiteral("10");
        entry.supplier = QStringLiteral("PARTS");
        entry.poNo = QString::number(po);
        entry.poChosen = true;
        entry.location = QStringLiteral("BAY 1");
        entry.cost = QStringLiteral("1.50");
        entry.sell = QStringLiteral("2.99");
        entry.condition = QStringLiteral("GOOD");
        auto code = goodsin::saveNewLine(*theirs, ben, Right::BookingIn, entry);
        EXPECT_TRUE(code.ok() && code->has_value()) << (code ? std::string("not saved") : code.error().description.toStdString());
        return code && code->has_value() ? **code : 0;
    }
};

TEST_F(OtherWorkstationsAdditions, ItsCustomerAndPurchaseOrderReachThisWorkstationWithoutARestart)
{
    enterSettings();
    newContact(QStringLiteral("Supplier"), QStringLiteral("Parts Wholesale"), QStringLiteral("PARTS"));
    // This workstation has its sales order window open already.
    toolbar(QStringLiteral("Sales"));
    QWidget* order = windows().find(kSalesOrderName);
    ASSERT_NE(order, nullptr);

    startTheOther();
    theyAddACustomer();
    const qint64 po = theyRaiseAPurchaseOrder();
    ASSERT_GT(po, 0);
    const qint64 line = theyBookIn(po);
    ASSERT_GT(line, 0);
    // What they committed reaches this workstation as the server's notices arrive.
    const LookupCache& lists = *ctx().cache;
    untilHeard(db(), [&] {
        const bool customer = std::any_of(lists.contactList.begin(), lists.contactList.end(),
                                          [](const ContactRow& c) { return c.accountNo == QLatin1String("MEIER"); });
        const bool order = std::any_of(lists.poNumList.begin(), lists.poNumList.end(),
                                       [&](const auto& o) { return o[0].toLongLong() == po; });
        return customer && order;
    });

    ui.clear();
    // The stock browser's double-click on the line: its Stock View shows the order's date and supplier.
    menu("stockCategoryMnu_0");
    QWidget* browser = windows().find(kStockWindowName);
    ASSERT_NE(browser, nullptr);
    showCategory(browser, QStringLiteral("CABLES"));
    doubleClickRow(child<DataGrid>(browser, "batchGrid"), 0, QString::number(line));
    QWidget* view = windows().find(kStockLineWindowName);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->windowTitle(), "Stock View");
    EXPECT_EQ(child<QLabel>(view, "lblPONo")->text(), QString::number(po));
    EXPECT_EQ(child<QLabel>(view, "lblPODateMulti")->text(), stock::systemDateText(QDateTime(kDelivery, QTime(0, 0))));
    EXPECT_EQ(child<QLabel>(view, "lblSupplierMulti")->text(), "PARTS");

    // Sales > New Order > "..." beside Customer A/C No: the customer is offered and, picked, shown.
    click(order, "cbtNewSO");
    click(order, "findCustCbt_0");
    ASSERT_EQ(activateText(child<QListView>(order, "custLst_0"), QStringLiteral("KUNDE MEIER KG")), 1);
    EXPECT_EQ(text(order, "txtCustomerNo1_0"), "MEIER");
    EXPECT_EQ(text(order, "txtCustomer"), "KUNDE MEIER KG");
    EXPECT_EQ(child<QPlainTextEdit>(order, "txtAddress")->toPlainText().split(QLatin1Char('\n')),
              (QStringList{"Hafenstr. 1", "Bremen", "28195"}));
    EXPECT_EQ(number("SELECT COUNT(*) FROM sales_order WHERE Customer_No = 'MEIER'"), 1);

    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join(QLatin1Char('\n')).toStdString();
}

}  // namespace
