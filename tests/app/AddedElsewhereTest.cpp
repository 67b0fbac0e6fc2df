// Two workstations on one database: this one, with the program's windows and its lists read as
// start-up reads them, and another, a connection of its own, which adds a customer, a supplier, a
// purchase order and the records made with them after this one started. Every list of contacts
// or purchase orders that a window here offers for choice offers them, and every look-up that
// needs one of them finds it, without a restart.
#include "support/AppFixture.h"

#include "app/Registration.h"
#include "fulfilment/InvoiceRows.h"
#include "fulfilment/rules/InvoiceList.h"
#include "fulfilment/windows/InvoiceWindows.h"
#include "goodsin/windows/GoodsInWindows.h"
#include "purchasing/windows/PurchaseOrderEditor.h"
#include "purchasing/windows/PurchasingWindows.h"
#include "returns/windows/ReturnWindows.h"
#include "sage/windows/SageWindows.h"
#include "sales/windows/SalesOrderWindow.h"
#include "sales/windows/SalesWindows.h"
#include "stock/rules/StockLine.h"
#include "support/Child.h"
#include "support/ListPick.h"
#include "ui/RowSetModel.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <ostream>

namespace {

// Written to the other workstation's purchase order and also turned into the text that
// StockLineOfTheirOrderShowsItsDate expects, so both sides change together. It must stay above
// kRoads: namespace-scope objects are initialised in the order they stand in the file, and kRoads
// reads this one while it is being built.
const QDateTime kDelivery(QDate(2026, 5, 4), QTime(0, 0));
// Must differ from 7, the order SetUp inserts, or the two purchase order lists would offer the
// number before the other workstation had added anything.
constexpr qint64 kTheirPO = 31;

// Reads the items as they stand at the moment of the call. A null combo ends the loop at once and
// gives an empty list, so the test fails on its expectation instead of crashing.
QStringList entries(QComboBox* combo)
{
    QStringList out;
    for (int i = 0; combo && i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

// Does nothing when no button is found; the road then carries on and is judged by what it shows.
void click(QWidget* w, const char* name)
{
    if (auto* b = child<QPushButton>(w, name))
        QTest::mouseClick(b, Qt::LeftButton);
}

// Declared ahead because the two types need each other: Road's functions take an AddedElsewhere&,
// while AddedElsewhere derives from WithParamInterface<Road>.
class AddedElsewhere;

// One road: what this workstation opens before the other adds its records (nothing for a window
// that only opens afterwards), then what it opens afterwards and what that shows.
struct Road {
    // Becomes the last part of the test's name, so it has to be unique among the roads and hold
    // only letters, digits and underscores.
    const char* name;
    std::function<void(AddedElsewhere&)> before;
    std::function<QStringList(AddedElsewhere&)> shown;
    // Compared with whole entries, case included: "KUNDE MEIER" would not match an entry "KUNDE
    // MEIER KG".
    QString expected;  // among what is shown
};

// GoogleTest prints a parameter through this; without it a Road would appear as a dump of its
// bytes.
std::ostream& operator<<(std::ostream& os, const Road& r) { return os << r.name; }

// Carries the state that the roads work on. The using lines stand under public because the roads
// are free functions and lambdas, not members. The ids below are filled by theOtherAdds, so only a
// road's shown step may use them; in its before step they are still 0.
class AddedElsewhere : public AppFixture, public ::testing::WithParamInterface<Road> {
public:
    using AppFixture::ctx;
    using AppFixture::navigator;
    using AppFixture::rows;
    using AppFixture::windows;

    // What the other workstation made.
    qint64 line = 0;        // a multi-item line booked in on its purchase order
    qint64 meierOrder = 0;  // a pending order for its customer
    qint64 acmeOrder = 0;   // a pending order of this workstation's customer, with a unit of its supplier
    InvoiceRows::Raised meierSale;
    qint64 meierReturn = 0;

    // Looked up at each call instead of being kept, as a road may open the window between two
    // calls.
    SalesOrderWindow* salesOrder() { return windows.find<SalesOrderWindow>(kSalesOrderName); }
    QWidget* window(const QString& name) { return windows.find(name); }

protected:
    // The order matters: this workstation's own rows go in first, then the start-up steps read the
    // lists, and theOtherAdds runs only later from the test body. Were the other's records present
    // before the lists were read, the roads could pass without anything being refreshed.
    void SetUp() override
    {
        AppFixture::SetUp();
        ctx.session.currentUser = QStringLiteral("ANN");
        ctx.session.userInitials = QStringLiteral("AN");
        ctx.session.adminUser = true;
        ctx.session.heldRights = 0xFFF;
        ctx.session.toolbarValue = 0xFFF;
        ctx.session.salesRight = true;
        ctx.session.bookingInRight = true;
        rows.setting("Tax_Code", "T1", "20");
        rows.setting("Default_Tax_Code", "T1", "T1");
        rows.setting("Payment", "CASH");
        rows.setting("Currency", "GBP");
        rows.category("CABLES");
        rows.contact("C001", "Customer", {{"Account_Name", "ACME LTD"}});
        rows.contact("S001", "Supplier", {{"Account_Name", "PARTS CO"}});
        // The order that PurchaseOrderSupplierList opens with POView(7) before the other
        // workstation adds its supplier.
        rows.insert("purchase_order", {{"PO_No", 7}, {"Supplier_No", "S001"}, {"Status", "Pending"}});
        // This workstation starts: its lists are read as start-up reads them.
        for (auto& step : cache.startupSteps())
            ASSERT_TRUE(step.run().ok()) << step.caption.toStdString();
        // Reached only when each start-up step succeeded: a failed ASSERT above returns from
        // SetUp, and GoogleTest then skips the test body.
        registerAllWindows(ctx);
    }
    void TearDown() override
    {
        windows.unloadAll();
        // Objects given to deleteLater are destroyed only when their DeferredDelete event is
        // delivered, and no event loop is running here. Sending those events now destroys such
        // objects before the fixture's members go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The other workstation, on a connection of its own.
    void theOtherAdds()
    {
        auto other = t.openAnother();
        ASSERT_NE(other, nullptr);
        Rows theirs(*other);
        // Roads look for different parts of this contact: the account number MEIER, the account
        // name, or BREMEN as a line of the invoice address.
        theirs.contact("MEIER", "Customer",
                       {{"Account_Name", "KUNDE MEIER KG"}, {"Street", "Hafenstr. 1"}, {"Town", "BREMEN"}});
        theirs.contact("NEUSUP", "Supplier", {{"Account_Name", "NEU LIEFERANT GMBH"}});
        theirs.insert("purchase_order", {{"PO_No", kTheirPO},
                                         {"Delivery_Date", kDelivery},
                                         {"Supplier_No", "NEUSUP"},
                                         {"Status", "Pending"}});
        // The line's own Supplier is null, so the NEUSUP that
        // StockLineOfTheirOrderShowsItsSupplier expects cannot come from that column; purchase
        // order 31 carries it.
        line = theirs.stockLine({{"Category", "CABLES"}, {"Manufacturer", "BELKIN"}, {"Model_Name", "H2"},
                                 {"Multi_Item", "TRUE"}, {"PO_No", kTheirPO}, {"Supplier", QVariant()},
                                 {"Quantity_available", 10}});
        const QVariantMap pending{{"Sales_Person", "ANN"}, {"Status", "Pending"}, {"Tax_Code", "T1"},
                                  {"CarrTax_Code", "T1"}};
        QVariantMap order = pending;
        order.insert("Customer_No", "MEIER");
        meierOrder = theirs.insert("sales_order", order);
        // Inserting under an existing key replaces the value, so the same map now describes an
        // order for C001 that is otherwise equal to the one for MEIER.
        order.insert("Customer_No", "C001");
        acmeOrder = theirs.insert("sales_order", order);
        // Joins a customer known here to a supplier that is not: SalesOrderItemShowsTheirSupplier
        // opens this order and expects the supplier's name in the unit's combo box.
        theirs.unit(line, {{"Sales_Order_No", acmeOrder}, {"Allocated", "TRUE"}, {"Supplier_No", "NEUSUP"},
                           {"Barcode_No", "U-31"}});
        InvoiceRows sold{theirs};
        // Kept whole because opening the invoice takes both its invoice number and its order
        // number.
        meierSale = sold.sale("MEIER", QDateTime(QDate(2026, 5, 5), QTime(9, 0)));
        meierReturn = theirs.insert("return_s", {{"Customer_No", "MEIER"}, {"Status", "Pending"}, {"Engineer", "BEN"},
                                                 {"Return_Date", QDateTime(QDate(2026, 5, 6), QTime(9, 0))}});
    }
};

TEST_P(AddedElsewhere, WhatTheOtherWorkstationAddedIsOfferedAndFound)
{
    const Road& road = GetParam();
    // A road given nullptr has an empty function here, and calling that would throw
    // std::bad_function_call. The shown step has no such check, so each road must supply one.
    if (road.before)
        road.before(*this);
    theOtherAdds();
    const QStringList shown = road.shown(*this);
    EXPECT_TRUE(shown.contains(road.expected)) << "shown: " << shown.join(" | ").toStdString();
}

// ---------------------------------------------------------------- the roads

void newSalesOrder(AddedElsewhere& f)
{
    // The window has to be open first, since the click looks for its button inside whatever
    // salesOrder() finds.
    f.navigator.openSalesOrders();
    click(f.salesOrder(), "cbtNewSO");
}

// The customer pick list of the Order Details tab (0) or the Customer Details tab (1).
QStringList customerList(AddedElsewhere& f, int tab)
{
    // The button is clicked before the list is read, so the texts are those offered after the
    // click. Any tab other than 0 counts as 1.
    click(f.salesOrder(), tab == 0 ? "findCustCbt_0" : "findCustCbt_1");
    return shownTexts(child<QListView>(f.salesOrder(), tab == 0 ? "custLst_0" : "custLst_1"));
}

QString boxText(QWidget* w, const char* name)
{
    if (auto* box = child<QLineEdit>(w, name))
        return box->text();
    return {};
}

// The supplier list of the first unit of the item grid, as it drops down.
QStringList droppedSuppliers(SalesOrderWindow* w)
{
    auto* combo = child<QComboBox>(w, "CombSupplier_1");
    if (!combo)
        return {};
    // The entries are read while the popup is open, so that names filled in only as the list drops
    // down are included.
    combo->showPopup();
    const QStringList out = entries(combo);
    combo->hidePopup();
    return out;
}

// A road with a before step has its window open already when the records are added, so the window
// must pick them up while in use. A road with nullptr opens its window afterwards and tests the
// lists and look-ups held since start-up.
const Road kRoads[] = {
    {"SalesOrderCustomerListOfOrderDetails", newSalesOrder, [](AddedElsewhere& f) { return customerList(f, 0); },
     "KUNDE MEIER KG"},
    {"SalesOrderCustomerListOfCustomerDetails", newSalesOrder, [](AddedElsewhere& f) { return customerList(f, 1); },
     "KUNDE MEIER KG"},
    {"SalesOrderCustomerPickedFillsTheDetails", newSalesOrder,
     [](AddedElsewhere& f) {
         // Called for its click; the returned texts are not needed. Any result but 1 from
         // activateText then gives an empty list, which fails the road.
         customerList(f, 0);
         if (activateText(child<QListView>(f.salesOrder(), "custLst_0"), "KUNDE MEIER KG") != 1)
             return QStringList();
         // The account number and the invoice address's lines.
         return QStringList{boxText(f.salesOrder(), "txtCustomerNo1_0")}
                + child<QPlainTextEdit>(f.salesOrder(), "txtAddress")->toPlainText().split(QLatin1Char('\n'));
     },
     "BREMEN"},
    {"SalesOrderOfTheirCustomerShowsTheCustomer", nullptr,
     [](AddedElsewhere& f) {
         f.navigator.showSalesOrder(f.meierOrder);
         return QStringList{boxText(f.salesOrder(), "txtCustomer")};
     },
     "KUNDE MEIER KG"},
    {"SalesOrderItemSupplierListAsItDropsDown",
     [](AddedElsewhere& f) {
         newSalesOrder(f);
         const qint64 ours = f.rows.stockLine({{"Category", "CABLES"}, {"Quantity_available", 1}});
         f.rows.unit(ours, {{"Sales_Order_No", f.ctx.pick.currentSONum}, {"Allocated", "TRUE"}, {"Supplier_No", "S001"}});
         // The unit was written straight to the database after the order was opened, so the order
         // is viewed again to bring it into the item grid. Its supplier is S001, which leaves the
         // new supplier to be found among the combo's entries.
         f.salesOrder()->CallSOView(f.ctx.pick.currentSONum);
     },
     [](AddedElsewhere& f) { return droppedSuppliers(f.salesOrder()); }, "NEU LIEFERANT GMBH"},
    {"SalesOrderItemShowsTheirSupplier", nullptr,
     [](AddedElsewhere& f) {
         f.navigator.showSalesOrder(f.acmeOrder);
         auto* combo = child<QComboBox>(f.salesOrder(), "CombSupplier_1");
         return combo ? QStringList{combo->currentText()} : QStringList();
     },
     "NEU LIEFERANT GMBH"},
    {"InvoiceOfTheirCustomerShowsItsDetails", [](AddedElsewhere& f) { f.navigator.openInvoices(); },
     [](AddedElsewhere& f) {
         f.navigator.openInvoice(f.meierSale.invoiceNo, f.meierSale.orderNo, Right::Invoices);
         return QStringList{boxText(f.window(kInvoiceWindowName), "txtCustomerName")};
     },
     "KUNDE MEIER KG"},
    {"InvoiceListNamesTheirCustomer", nullptr,
     [](AddedElsewhere& f) {
         f.navigator.openInvoices();
         auto* grid = child<DataGrid>(f.window(kInvoiceWindowName), "InvoiceGrd");
         QStringList names;
         // The name is read from the row set behind the grid, not from painted cells; a missing
         // grid leaves the list empty.
         for (int r = 0; grid && r < grid->rows()->rowCount(); ++r)
             names << grid->rows()->value(r, invoices::ListCompanyName).toString();
         return names;
     },
     "KUNDE MEIER KG"},
    {"NewReturnCustomerList", nullptr,
     [](AddedElsewhere& f) {
         f.navigator.openNewReturn();
         return entries(child<QComboBox>(f.window(kReturnRecordName), "cboCust"));
     },
     "KUNDE MEIER KG"},
    {"ReturnOfTheirCustomerShowsItsName", nullptr,
     [](AddedElsewhere& f) {
         f.navigator.openReturnRecord(f.meierReturn);
         return QStringList{boxText(f.window(kReturnRecordName), "txtCustomer")};
     },
     "KUNDE MEIER KG"},
    {"MiscellaneousCreditCustomerList", nullptr,
     [](AddedElsewhere& f) {
         // This list is expected to hold the account number as a whole entry, where the one for a
         // new return holds the account name.
         f.navigator.openNewCredit();
         return entries(child<QComboBox>(f.window(kNewCreditName), "cboCust"));
     },
     "MEIER"},
    {"PurchaseOrderSupplierList",
     [](AddedElsewhere& f) {
         if (auto* e = qobject_cast<PurchaseOrderEditor*>(f.windows.open(kOrderEditorName)))
             e->POView(7);
     },
     [](AddedElsewhere& f) {
         click(f.window(kOrderEditorName), "cbtSupplier");
         return shownTexts(child<QListView>(f.window(kOrderEditorName), "lstSupplier"));
     },
     "NEU LIEFERANT GMBH"},
    {"ContactExportLists", nullptr,
     [](AddedElsewhere& f) {
         f.windows.open(kExportContactsName);
         return shownTexts(child<QListView>(f.window(kExportContactsName), "lstKeep"));
     },
     "MEIER"},
    {"BookInPurchaseOrderList",
     [](AddedElsewhere& f) { f.navigator.bookIn(ui::Navigator::BookIn::SingleItem, Right::BookingIn); },
     [](AddedElsewhere& f) {
         click(f.window(kBookInWindowName), "cbtPONum");
         return shownTexts(child<QListView>(f.window(kBookInWindowName), "lstPONum"));
     },
     QString::number(kTheirPO)},
    {"StockLineOfTheirOrderShowsItsDate", nullptr,
     [](AddedElsewhere& f) {
         f.navigator.openStockLine(f.line, Right::Stock);
         return QStringList{child<QLabel>(f.window(kStockLineWindowName), "lblPODateMulti")->text()};
     },
     stock::systemDateText(kDelivery)},
    {"StockLineOfTheirOrderShowsItsSupplier", nullptr,
     [](AddedElsewhere& f) {
         f.navigator.openStockLine(f.line, Right::Stock);
         return QStringList{child<QLabel>(f.window(kStockLineWindowName), "lblSupplierMulti")->text()};
     },
     "NEUSUP"},
    {"NewStockLinePurchaseOrderList", nullptr,
     [](AddedElsewhere& f) {
         f.navigator.bookIn(ui::Navigator::BookIn::MultipleItems, Right::BookingIn);
         return entries(child<QComboBox>(f.window(kStockLineWindowName), "cboPONo"));
     },
     QString::number(kTheirPO)},
};

// Makes one test per road, for example
// Roads/AddedElsewhere.WhatTheOtherWorkstationAddedIsOfferedAndFound/NewReturnCustomerList, each
// with a fixture of its own.
INSTANTIATE_TEST_SUITE_P(Roads, AddedElsewhere, ::testing::ValuesIn(kRoads),
                         [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

}  // namespace
