// Two workstations on one database, each following the other: what the other commits in a table
// this one keeps a copy of reaches this one's list without a restart and without this one reading
// the list again at every use.
#include "support/AppFixture.h"
#include "support/OtherWorkstation.h"

#include "app/Registration.h"
#include "contacts/rules/Contacts.h"
#include "contacts/windows/ContactListWindow.h"
#include "contacts/windows/ContactWindows.h"
#include "fulfilment/windows/InvoiceWindows.h"
#include "purchasing/windows/PurchaseOrderEditor.h"
#include "purchasing/windows/PurchasingWindows.h"
#include "support/Child.h"
#include "ui/RowSetModel.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <functional>
#include <ostream>

namespace {

// The office that adds contacts on the other workstation: an administrator with no user row of
// its own, whose rights are taken as they stand.
Session office()
{
    Session s;
    s.currentUser = QStringLiteral("BOSS");
    s.adminUser = true;
    return s;
}


using List = LookupCache::List;

bool holds(const QVariantList& list, const char* value) { return list.contains(QVariant(QString::fromLatin1(value))); }

bool holdsContact(const LookupCache& c, const char* accountNo)
{
    return std::any_of(c.contactList.begin(), c.contactList.end(),
                       [&](const ContactRow& r) { return r.accountNo == QLatin1String(accountNo); });
}

// One kept list: what the other workstation commits, and whether this one's list shows it.
struct Followed {
    const char* name;
    std::function<void(Database& other)> change;
    std::function<bool(const LookupCache&)> shows;
};

std::ostream& operator<<(std::ostream& os, const Followed& f) { return os << f.name; }

class TwoWorkstations : public AppFixture {
protected:
    std::unique_ptr<Database> other;

    void SetUp() override
    {
        AppFixture::SetUp();
        ctx.session.currentUser = QStringLiteral("ANN");
        ctx.session.adminUser = true;
        ctx.session.toolbarValue = ctx.session.heldRights = 0xFFF;
        rows.setting("Tax_Code", "T0", "0");
        rows.setting("Payment", "CASH");
        rows.setting("Currency", "GBP");
        rows.category("CABLES");
        rows.contact("C001", "Customer", {{"Account_Name", "ACME LTD"}});
        rows.contact("S001", "Supplier", {{"Account_Name", "PARTS CO"}});
        // This workstation follows the others from before its lists are read, as the program starts.
        ASSERT_TRUE(t.db().followOtherWorkstations().ok());
        for (auto& step : cache.startupSteps())
            ASSERT_TRUE(step.run().ok()) << step.caption.toStdString();
        other = t.openAnother();
        ASSERT_NE(other, nullptr);
        ASSERT_TRUE(other->followOtherWorkstations().ok());
    }
    void TearDown() override
    {
        windows.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        other.reset();
    }

    // The contacts read again whole while `work` runs.
    int wholeContactReads(const std::function<void()>& work)
    {
        int reads = 0;
        const auto c = QObject::connect(&cache, &LookupCache::changed, [&](List which) {
            if (which == List::Contacts)
                ++reads;
        });
        work();
        QObject::disconnect(c);
        return reads;
    }
};

class ListsFollowed : public TwoWorkstations, public ::testing::WithParamInterface<Followed> {};

TEST_P(ListsFollowed, WhatTheOtherCommitsReachesTheList)
{
    const Followed& f = GetParam();
    ASSERT_FALSE(f.shows(cache));
    f.change(*other);
    untilHeard(t.db(), [&] { return f.shows(cache); });
    EXPECT_TRUE(f.shows(cache));
}

contacts::CardInput card(const char* type, const char* accountNo, const char* name)
{
    contacts::CardInput c;
    c.type = QLatin1String(type);
    c.accountNo = QLatin1String(accountNo);
    c.accountName = QLatin1String(name);
    c.creditLimit = c.balance = QStringLiteral("0");
    return c;
}

const Followed kLists[] = {
    {"VatCodes", [](Database& o) { Rows(o).setting("Tax_Code", "T9", "7"); },
     [](const LookupCache& c) { return c.taxRate(QStringLiteral("T9")) == std::optional<double>(7.0); }},
    {"DefaultVatCode", [](Database& o) { Rows(o).setting("Default_Tax_Code", "T0", "T0"); },
     [](const LookupCache& c) { return c.defaultTaxCode == QLatin1String("T0"); }},
    {"PaymentTypes", [](Database& o) { Rows(o).setting("Payment", "VOUCHER"); },
     [](const LookupCache& c) { return holds(c.paymentTypeList, "VOUCHER"); }},
    {"CardTypes", [](Database& o) { Rows(o).setting("Card", "AMEX"); },
     [](const LookupCache& c) { return holds(c.cardTypeList, "AMEX"); }},
    {"Currencies", [](Database& o) { Rows(o).setting("Currency", "CHF"); },
     [](const LookupCache& c) { return holds(c.currencyList, "CHF"); }},
    {"CreditTerms", [](Database& o) { Rows(o).setting("Credit_Term", "60 Days"); },
     [](const LookupCache& c) { return holds(c.creditTermList, "60 Days"); }},
    {"Categories", [](Database& o) { Rows(o).category("TABLETS"); },
     [](const LookupCache& c) { return c.categoryList.contains(QStringLiteral("TABLETS")); }},
    {"SubCategories",
     [](Database& o) { Rows(o).insert("sub_cat", {{"Category", "CABLES"}, {"Sub_Category", "HDMI"}}); },
     [](const LookupCache& c) { return c.subCategoriesOf(QStringLiteral("CABLES")).contains(QStringLiteral("HDMI")); }},
    {"Grades", [](Database& o) { Rows(o).insert("grade", {{"grade", "B"}}); },
     [](const LookupCache& c) { return c.gradeList.contains(QStringLiteral("B")); }},
    {"Conditions", [](Database& o) { Rows(o).insert("condition", {{"condition", "BOXED"}}); },
     [](const LookupCache& c) { return c.conditionList.contains(QStringLiteral("BOXED")); }},
    {"StockAttributes", [](Database& o) { Rows(o).insert("stock_attributes", {{"category", "CABLES"}, {"attribute", "LENGTH"}}); },
     [](const LookupCache& c) {
         return std::any_of(c.stockAttribList.begin(), c.stockAttribList.end(),
                            [](const auto& a) { return a[1] == QLatin1String("LENGTH"); });
     }},
    {"CategoryAttributes",
     [](Database& o) {
         Rows(o).insert("category_attributes", {{"category", "CABLES"}, {"attribute", "LENGTH"}, {"value", "2M"}});
     },
     [](const LookupCache& c) { return c.categoryAttribList && !c.categoryAttribList->isEmpty(); }},
    {"PurchaseOrders",
     [](Database& o) { Rows(o).insert("purchase_order", {{"PO_No", 31}, {"Supplier_No", "S001"}, {"Status", "Pending"}}); },
     [](const LookupCache& c) {
         return std::any_of(c.poNumList.begin(), c.poNumList.end(), [](const auto& po) { return po[0].toLongLong() == 31; });
     }},
    {"ContactAdded",
     [](Database& o) {
         ASSERT_TRUE(
             contacts::addContact(o, office(), Right::Customer, card("Customer", "MEIER", "KUNDE MEIER KG")).ok());
     },
     [](const LookupCache& c) { return holdsContact(c, "MEIER"); }},
    {"ContactDeleted",
     [](Database& o) { ASSERT_TRUE(contacts::deleteContact(o, office(), Right::Customer, "C001", "Customer").ok()); },
     [](const LookupCache& c) { return !holdsContact(c, "C001"); }},
};

INSTANTIATE_TEST_SUITE_P(Kept, ListsFollowed, ::testing::ValuesIn(kLists),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the lists in use

TEST_F(TwoWorkstations, TheSupplierButtonOffersASupplierAddedElsewhereFromTheListKept)
{
    registerAllWindows(ctx);
    navigator.openPurchaseOrders();
    ASSERT_TRUE(
        contacts::addContact(*other, office(), Right::Supplier, card("Supplier", "NEUSUP", "NEU LIEFERANT GMBH")).ok());
    untilHeard(t.db(), [&] { return holdsContact(cache, "NEUSUP"); });
    auto* editor = qobject_cast<PurchaseOrderEditor*>(windows.open(kOrderEditorName));
    ASSERT_NE(editor, nullptr);
    const int reads = wholeContactReads([&] { child<QPushButton>(editor, "cbtSupplier")->click(); });
    auto* list = child<QListWidget>(editor, "lstSupplier");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->findItems(QStringLiteral("NEU LIEFERANT GMBH"), Qt::MatchExactly).size(), 1);
    EXPECT_EQ(reads, 0);
}

TEST_F(TwoWorkstations, OpeningTheInvoicesReadsNoContactsForAnInvoiceWhoseCustomerIsGone)
{
    registerAllWindows(ctx);
    // An invoice of a customer since deleted keeps no name: it used to have every opening of the
    // window read the whole contacts list again, to find a customer no longer there.
    rows.insert("invoice", {{"Invoice_No", 5}, {"Sales_Order_No", 5}, {"Customer_No", "GONE"}, {"Status", "Complete"},
                            {"Paid", "FALSE"}});
    rows.insert("invoice", {{"Invoice_No", 6}, {"Sales_Order_No", 6}, {"Customer_No", "C001"}, {"Status", "Complete"},
                            {"Paid", "FALSE"}});
    const int reads = wholeContactReads([&] { navigator.openInvoices(); });
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(rows.valueOf("invoice", "Invoice_No", 6, "Company_Name").toString(), QStringLiteral("ACME LTD"));
    EXPECT_TRUE(rows.valueOf("invoice", "Invoice_No", 5, "Company_Name").isNull());
}

TEST_F(TwoWorkstations, AContactAddedElsewhereKeepsTheFilterTheUserTypedInTheContactList)
{
    registerAllWindows(ctx);
    rows.contact("C002", "Customer", {{"Account_Name", "BETA LTD"}});
    navigator.openContacts(QStringLiteral("Customer"));
    auto* list = qobject_cast<ContactListWindow*>(windows.find(kContactListName));
    ASSERT_NE(list, nullptr);
    auto listed = [&] {
        QStringList out;
        auto* grid = child<DataGrid>(list, "contactsGrd");
        for (int r = 0; r < grid->rows()->rowCount(); ++r)
            out << grid->rows()->value(r, 0).toString();
        return out;
    };
    QLineEdit* filter = child<QComboBox>(list, "cboCustomer")->lineEdit();
    filter->clear();
    QTest::keyClicks(filter, QStringLiteral("ACME"));
    QTest::keyClick(filter, Qt::Key_Return);
    ASSERT_EQ(listed(), QStringList{QStringLiteral("C001")});

    ASSERT_TRUE(contacts::addContact(*other, office(), Right::Customer, card("Customer", "C003", "ACME TWO")).ok());
    untilHeard(t.db(), [&] { return holdsContact(cache, "C003"); });
    EXPECT_EQ(filter->text(), QStringLiteral("ACME"));
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("C001"), QStringLiteral("C003")}));
}

}  // namespace
