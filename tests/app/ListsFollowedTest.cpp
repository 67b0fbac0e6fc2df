// Two workstations on one database, each following the other: what the other commits in a table
// this one keeps a copy of reaches this one's list without a restart and without this one reading
// the list again at every use.
#include "support/ServerWait.h"
#include "support/AppFixture.h"
#include "support/ContactCard.h"
#include "support/OtherWorkstation.h"
#include "support/UserHolding.h"

#include "app/Registration.h"
#include "contacts/rules/Contacts.h"
#include "contacts/windows/ContactListWindow.h"
#include "contacts/windows/ContactWindows.h"
#include "core/AsideRead.h"
#include "fulfilment/windows/InvoiceWindows.h"
#include "purchasing/rules/PurchaseOrder.h"
#include "purchasing/windows/PurchaseOrderEditor.h"
#include "purchasing/windows/PurchasingWindows.h"
#include "support/Child.h"
#include "support/KeptPictures.h"
#include "support/ListPick.h"
#include "support/ListRead.h"
#include "support/LocaleText.h"
#include "ui/RowSetModel.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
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

// What a test holds the read of the contacts a notice names by (kept::AsideHolds).
const QString kNamedRead = QStringLiteral("named contacts");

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
        startBesideAnother(t, cache, other);
    }
    void TearDown() override
    {
        windows.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        other.reset();
    }

    // How often the kept list `which` changes while `work` runs.
    int changesOf(List which, const std::function<void()>& work)
    {
        int changes = 0;
        const auto c = QObject::connect(&cache, &LookupCache::changed, [&](List changed) {
            if (changed == which)
                ++changes;
        });
        work();
        QObject::disconnect(c);
        return changes;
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
    auto* list = child<QListView>(editor, "lstSupplier");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(shownTexts(list).count(QStringLiteral("NEU LIEFERANT GMBH")), 1);
    EXPECT_EQ(reads, 0);
}

// How the supplier list of the purchase order's "..." is closed.
struct SupplierListClosing {
    const char* name;
    std::function<void(QWidget* editor, QListView* list)> close;
};

std::ostream& operator<<(std::ostream& os, const SupplierListClosing& c) { return os << c.name; }

class SupplierListClosed : public TwoWorkstations, public ::testing::WithParamInterface<SupplierListClosing> {
protected:
    static QStringList entries(const QListView* list) { return shownTexts(list); }
};

// The list of every supplier shows the kept suppliers' names, sorted where they were read: it is
// not filled as it opens nor touched as it closes, however it closes, and a supplier added
// elsewhere meanwhile is put in place in it, one row, and offered at the next opening.
TEST_P(SupplierListClosed, IsNotFilledAsItOpensOrClosesAndASupplierAddedMeanwhileIsPutInPlace)
{
    const LocaleScope germanUser(QLocale(QLocale::German, QLocale::Germany));
    registerAllWindows(ctx);
    rows.contact("S002", "Supplier", {{"Account_Name", "beta parts"}});
    rows.contact("S003", "Supplier", {{"Account_Name", "Alpha"}});
    rows.contact("S004", "Supplier", {{"Account_Name", "ALPHA"}});
    rows.contact("S005", "Supplier", {{"Account_Name", ""}});  // no name: offered by its number
    ASSERT_TRUE(cache.getContacts());
    navigator.openPurchaseOrders();
    auto* editor = qobject_cast<PurchaseOrderEditor*>(windows.open(kOrderEditorName));
    ASSERT_NE(editor, nullptr);
    auto* button = child<QPushButton>(editor, "cbtSupplier");
    auto* list = child<QListView>(editor, "lstSupplier");
    ASSERT_NE(list, nullptr);
    int fills = 0;
    QObject::connect(list->model(), &QAbstractItemModel::rowsInserted, list, [&] { ++fills; });
    QObject::connect(list->model(), &QAbstractItemModel::modelReset, list, [&] { fills += 100; });

    button->click();
    EXPECT_FALSE(list->isHidden());
    EXPECT_EQ(fills, 0);
    // Sorted as a sorting list box orders its texts in the user's language, not by letter codes;
    // customers are not offered.
    EXPECT_EQ(entries(list), (QStringList{"Alpha", "ALPHA", "beta parts", "PARTS CO", "S005"}));

    GetParam().close(editor, list);
    EXPECT_TRUE(list->isHidden());
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(fills, 0);

    ASSERT_TRUE(
        contacts::addContact(*other, office(), Right::Supplier, card("Supplier", "NEUSUP", "NEU LIEFERANT GMBH")).ok());
    untilHeard(t.db(), [&] { return holdsContact(cache, "NEUSUP"); });
    EXPECT_EQ(fills, 1);
    button->click();
    EXPECT_EQ(entries(list), (QStringList{"Alpha", "ALPHA", "beta parts", "NEU LIEFERANT GMBH", "PARTS CO", "S005"}));
    doubleClickRow(list, 3);
    EXPECT_EQ(child<QLineEdit>(editor, "supplierTxt")->text(), QStringLiteral("NEUSUP"));
    EXPECT_EQ(fills, 1);
}

const SupplierListClosing kSupplierListClosings[] = {
    {"ByItsButton", [](QWidget* editor, QListView*) { child<QPushButton>(editor, "cbtSupplier")->click(); }},
    {"ByAPick", [](QWidget*, QListView* list) { doubleClickRow(list, 1); }},
    {"ByTheCalendarsButton", [](QWidget* editor, QListView*) { child<QPushButton>(editor, "cbtDelDate")->click(); }},
    {"ByAClickOnTheWindow",
     [](QWidget* editor, QListView*) {
         // A spot of the window's own surface, where no control lies.
         QPoint spot;
         for (int y = 2; y < editor->height() && spot.isNull(); y += 4)
             for (int x = 2; x < editor->width() && spot.isNull(); x += 4)
                 if (!editor->childAt(x, y))
                     spot = QPoint(x, y);
         ASSERT_FALSE(spot.isNull());
         QTest::mouseClick(editor, Qt::LeftButton, {}, spot);
     }},
};

INSTANTIATE_TEST_SUITE_P(Supplier, SupplierListClosed, ::testing::ValuesIn(kSupplierListClosings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TwoWorkstations, OpeningTheInvoicesReadsNoContactsForAnInvoiceWhoseCustomerIsGone)
{
    registerAllWindows(ctx);
    // An invoice of a customer since deleted keeps no name: it used to have every opening of the
    // window read the whole contacts list again, to find a customer no longer there.
    rows.insert("invoice", {{"Invoice_No", 5}, {"Sales_Order_No", 5}, {"Customer_No", "GONE"}, {"Status", "Complete"},
                            {"Paid", "FALSE"}});
    rows.insert("invoice", {{"Invoice_No", 6}, {"Sales_Order_No", 6}, {"Customer_No", "C001"}, {"Status", "Complete"},
                            {"Paid", "FALSE"}});
    const int reads = wholeContactReads([&] {
        navigator.openInvoices();
        untilListed(windows.find(kInvoiceWindowName));  // the invoices without a name are looked for aside
    });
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
    untilListed(list);
    ASSERT_EQ(listed(), QStringList{QStringLiteral("C001")});

    ASSERT_TRUE(contacts::addContact(*other, office(), Right::Customer, card("Customer", "C003", "ACME TWO")).ok());
    untilHeard(t.db(), [&] { return holdsContact(cache, "C003"); });
    EXPECT_EQ(filter->text(), QStringLiteral("ACME"));
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("C001"), QStringLiteral("C003")}));
}

// ---------------------------------------------------------------- at an office's scale

// The statements of `seen` that read the table `table`.
QVector<StatementSeen> reading(const QVector<StatementSeen>& seen, const char* table)
{
    const QRegularExpression reads(QStringLiteral("\\b(FROM|JOIN)\\s+%1\\b").arg(QLatin1String(table)),
                                   QRegularExpression::CaseInsensitiveOption);
    QVector<StatementSeen> out;
    for (const StatementSeen& s : seen)
        if (reads.match(s.sql).hasMatch())
            out << s;
    return out;
}

// The kept contacts as number, kind, name and town, in the order of their numbers.
QStringList keptContacts(const LookupCache& c)
{
    QStringList out;
    for (const ContactRow& r : c.contactList)
        out << r.accountNo + '/' + r.status + '/' + r.accountName + '/' + r.town;
    out.sort();
    return out;
}

// The kept purchase orders as number and supplier, in list order.
QStringList keptOrders(const LookupCache& c)
{
    QStringList out;
    for (const auto& po : c.poNumList)
        out << po[0].toString() + '/' + po[2].toString();
    return out;
}

// What a second look at the database gives, read whole.
QStringList readWhole(Database& db, QStringList (*kept)(const LookupCache&))
{
    LookupCache fresh(db);
    EXPECT_TRUE(fresh.getContacts());
    EXPECT_TRUE(fresh.getPONums());
    return kept(fresh);
}

// A ledger's import of `count` customers in one work: more than one notice can name, so it names
// none of them.
void importCustomers(Database& db, int count)
{
    Transaction tx(db);
    for (int i = 0; i < count; ++i) {
        const QString account = QStringLiteral("IMPORT%1").arg(i, 4, 10, QLatin1Char('0'));
        Rows(db).contact(account, QStringLiteral("Customer"), {{"Account_Name", QStringLiteral("IMPORTED %1").arg(account)}});
        db.notices().contactChanged(QStringLiteral("Customer"), account);
    }
    ASSERT_TRUE(tx.commit().ok());
}

TEST_F(TwoWorkstations, ContactsNamedTogetherAreReadInOneStatementAndTheListChangesOnce)
{
    // Heard together: forty customers added in one work, a customer of the number a supplier
    // has, a customer deleted and a supplier changed.
    {
        Transaction tx(*other);
        for (int i = 0; i < 40; ++i) {
            const QByteArray account = QStringLiteral("K%1").arg(i, 2, 10, QLatin1Char('0')).toLatin1();
            ASSERT_TRUE(contacts::addContact(*other, office(), Right::Customer, card("Customer", account.constData(), "NEW CUSTOMER")).ok());
        }
        ASSERT_TRUE(tx.commit().ok());
    }
    ASSERT_TRUE(contacts::addContact(*other, office(), Right::Customer, card("Customer", "S001", "PARTS CO RETAIL")).ok());
    ASSERT_TRUE(contacts::deleteContact(*other, office(), Right::Customer, "C001", "Customer").ok());
    {
        Transaction tx(*other);
        ASSERT_TRUE(other->selectRaw("UPDATE contacts SET Town = 'YORK' WHERE Account_No = 'S001' AND Status = 'Supplier'").ok());
        other->notices().contactChanged(QStringLiteral("Supplier"), QStringLiteral("S001"));
        ASSERT_TRUE(tx.commit().ok());
    }
    t.db().awaitNotices(4);
    kept::AsideHolds::hold(kNamedRead, kept::AsideHolds::At::Start);
    QVector<StatementSeen> seen;
    int changes = changesOf(List::Contacts, [&] { seen = t.db().statementsRun([&] { t.db().catchUp(); }); });
    EXPECT_TRUE(reading(seen, "contacts").isEmpty()) << "no contact is read on the window's connection";
    EXPECT_EQ(changes, 0) << "nothing is put in place before it is read";

    untilHeard(t.db(), [&] {
        return kept::AsideHolds::cameTo(kNamedRead, kept::AsideHolds::At::Start) == 1 || holdsContact(cache, "K39");
    });
    kept::AsideHolds::letGo(kNamedRead);
    changes = changesOf(List::Contacts, [&] { untilHeard(t.db(), [&] { return holdsContact(cache, "K39"); }); });
    EXPECT_EQ(kept::AsideHolds::cameTo(kNamedRead, kept::AsideHolds::At::Start), 1) << "one read names them all";
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(holdsContact(cache, "C001"));
    EXPECT_EQ(keptContacts(cache), readWhole(t.db(), keptContacts));
}

// The contacts a notice names are read on a connection of their own: while that read is under
// way the window's thread goes on (a queued call runs, a key reaches a box), and the contact is
// put in place once the read is in.
TEST_F(TwoWorkstations, TheWindowAnswersWhileTheContactsANoticeNamesAreRead)
{
    QStringList happened;
    const QString added = QStringLiteral("C009");
    QObject here;
    QObject::connect(&t.db().notices(), &ChangeNotices::contactRowsChanged, &here,
                     [&](const QStringList& accounts, bool) {
                         if (accounts.contains(added))
                             happened << QStringLiteral("heard");
                     });
    QObject::connect(&cache, &LookupCache::contactRowsRead, &here, [&](const QStringList& accounts) {
        if (accounts.contains(added))
            happened << QStringLiteral("in place");
    });
    QLineEdit box;
    QObject::connect(&box, &QLineEdit::textChanged, &here, [&] { happened << QStringLiteral("typed"); });
    struct LetGo {
        ~LetGo() { kept::AsideHolds::letGo(kNamedRead); }
    } letGo;
    kept::AsideHolds::hold(kNamedRead, kept::AsideHolds::At::Read);

    ASSERT_TRUE(contacts::addContact(*other, office(), Right::Customer, card("Customer", "C009", "NEU KUNDE")).ok());
    untilHeard(t.db(), [&] { return happened.contains(QStringLiteral("heard")); });
    // The read has read and is held before it hands over; the user acts meanwhile, through the
    // event loop.
    untilHeard(t.db(), [&] {
        return kept::AsideHolds::cameTo(kNamedRead, kept::AsideHolds::At::Read) == 1
            || happened.contains(QStringLiteral("in place"));
    });
    QMetaObject::invokeMethod(&here, [&] { happened << QStringLiteral("answered"); }, Qt::QueuedConnection);
    QCoreApplication::postEvent(&box, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
    untilHeard(t.db(), [&] { return happened.contains(QStringLiteral("typed")); });
    EXPECT_FALSE(holdsContact(cache, "C009"));

    kept::AsideHolds::letGo(kNamedRead);
    untilHeard(t.db(), [&] { return holdsContact(cache, "C009"); });
    EXPECT_EQ(happened, QStringList({QStringLiteral("heard"), QStringLiteral("answered"), QStringLiteral("typed"),
                                     QStringLiteral("in place")}));
    EXPECT_EQ(box.text(), QStringLiteral("a"));
    EXPECT_EQ(keptContacts(cache), readWhole(t.db(), keptContacts));
}

// Contacts deleted and changed elsewhere, over several notices, more of them deleted than a
// quarter of the list: the kept contacts stay in the order they were read, with those taken on
// since at the end, and each number finds in the index what a fresh read holds of it.
TEST_F(TwoWorkstations, KeptContactsAndTheirIndexAgreeWithAFreshReadAfterDeletesAndChanges)
{
    auto number = [](int i) { return QStringLiteral("K%1").arg(i, 2, 10, QLatin1Char('0')); };
    for (int i = 0; i < 30; ++i)
        rows.contact(number(i), QStringLiteral("Customer"), {{"Account_Name", QStringLiteral("KUNDE %1").arg(i)}});
    rows.contact(number(7), QStringLiteral("Supplier"), {{"Account_Name", "LIEFERANT 7"}});
    ASSERT_TRUE(cache.getContacts());
    auto inOrder = [](const LookupCache& c) {
        QStringList out;
        for (const ContactRow& r : c.contactList)
            out << r.accountNo + '/' + r.status;
        return out;
    };
    const QStringList before = inOrder(cache);
    auto elsewhere = [&](const QString& sql, const QString& type, const QString& account) {
        Transaction tx(*other);
        ASSERT_TRUE(other->selectRaw(sql, {account}).ok());
        other->notices().contactChanged(type, account);
        ASSERT_TRUE(tx.commit().ok());
        t.db().awaitNotices(1);
        t.db().catchUp();
        cache.awaitWholeReads();  // each notice's contacts in place before the next is heard
    };
    const QString gone = QStringLiteral("DELETE FROM contacts WHERE Account_No = ? AND Status = 'Customer'");
    QStringList deleted;
    for (int i : {3, 4, 11, 12, 13, 20, 21, 22, 29}) {
        elsewhere(gone, QStringLiteral("Customer"), number(i));
        deleted << number(i) + QStringLiteral("/Customer");
    }
    elsewhere(QStringLiteral("UPDATE contacts SET Town = 'KIEL' WHERE Account_No = ?"), QStringLiteral("Customer"), number(5));
    elsewhere(gone, QStringLiteral("Customer"), number(7));  // its supplier stays
    deleted << number(7) + QStringLiteral("/Customer");
    ASSERT_TRUE(contacts::addContact(*other, office(), Right::Customer, card("Customer", "K03", "KUNDE DREI NEU")).ok());
    t.db().awaitNotices(1);
    t.db().catchUp();
    cache.awaitWholeReads();
    elsewhere(QStringLiteral("UPDATE contacts SET Status = 'Prospect', IDREF = 'K25PROSPECT' WHERE Account_No = ?"),
              QStringLiteral("Prospect"), number(25));
    ASSERT_TRUE(contacts::deleteContact(*other, office(), Right::Customer, "C001", "Customer").ok());
    t.db().awaitNotices(1);
    t.db().catchUp();
    cache.awaitWholeReads();
    elsewhere(gone, QStringLiteral("Customer"), number(6));
    deleted << number(6) + QStringLiteral("/Customer") << QStringLiteral("C001/Customer");

    EXPECT_EQ(keptContacts(cache), readWhole(t.db(), keptContacts));
    QStringList expected = before;
    for (const QString& d : deleted)
        expected.removeOne(d);
    // K25 keeps its place as a prospect; K03 comes back at the end.
    expected.replace(expected.indexOf(number(25) + QStringLiteral("/Customer")), QStringLiteral("K25/Prospect"));
    expected << QStringLiteral("K03/Customer");
    EXPECT_EQ(inOrder(cache), expected);
    LookupCache fresh(t.db());
    ASSERT_TRUE(fresh.getContacts());
    QStringList numbers = {QStringLiteral("C001"), number(29)};
    for (const ContactRow& r : fresh.contactList)
        numbers << r.accountNo;
    for (const QString& n : numbers) {
        QStringList kept, read;
        for (const ContactRow& r : cache.contactsNumbered(n))
            kept << r.status + '/' + r.accountName + '/' + r.town;
        for (const ContactRow& r : fresh.contactsNumbered(n))
            read << r.status + '/' + r.accountName + '/' + r.town;
        EXPECT_EQ(kept, read) << n.toStdString();
    }
}

TEST_F(TwoWorkstations, ContactsANoticeDoesNotNameAreReadOnAConnectionOfTheirOwn)
{
    importCustomers(*other, 1000);
    t.db().awaitNotices(1);
    QVector<StatementSeen> seen;
    const int changes = changesOf(List::Contacts, [&] { seen = t.db().statementsRun([&] { t.db().catchUp(); }); });
    EXPECT_TRUE(reading(seen, "contacts").isEmpty()) << "no contact is read on the window's connection";
    EXPECT_EQ(changes, 0) << "nothing is put in place before it is read";

    // A contact deleted while the list is read aside stays deleted, whenever the read began.
    ASSERT_TRUE(contacts::deleteContact(*other, office(), Right::Customer, "C001", "Customer").ok());
    t.db().awaitNotices(1);
    t.db().catchUp();
    cache.awaitWholeReads();
    // A window about to offer the contacts waits for what is being read, through the event loop.
    ASSERT_TRUE(cache.awaitWholeReads());
    EXPECT_TRUE(holdsContact(cache, "IMPORT0000"));
    EXPECT_TRUE(holdsContact(cache, "IMPORT0999"));
    EXPECT_FALSE(holdsContact(cache, "C001"));
    EXPECT_EQ(keptContacts(cache), readWhole(t.db(), keptContacts));
}

TEST_F(TwoWorkstations, TenPurchaseOrdersSavedElsewhereAreReadInOneStatementNamingThem)
{
    QList<qint64> mine;
    for (int i = 0; i < 2; ++i) {
        auto po = purchasing::createOrder(t.db(), userHolding(QStringLiteral("ANN"), Right::Purchases), Right::Purchases, QDateTime::currentDateTime());
        ASSERT_TRUE(po.ok());
        mine << *po;
    }
    ASSERT_TRUE(cache.getPONums());
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(purchasing::createOrder(*other, office(), Right::Purchases, QDateTime::currentDateTime()).ok());
    ASSERT_TRUE(purchasing::deleteOrder(*other, office(), Right::Purchases, mine[0]).ok());
    t.db().awaitNotices(11);
    QVector<StatementSeen> seen;
    const int changes = changesOf(List::PONums, [&] { seen = t.db().statementsRun([&] { t.db().catchUp(); }); });

    const auto reads = reading(seen, "purchase_order");
    ASSERT_EQ(reads.size(), 1);
    EXPECT_EQ(reads[0].rows, 10);  // the order deleted is not found
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(cache.poNumList.size(), 11);
    EXPECT_EQ(keptOrders(cache), readWhole(t.db(), keptOrders));
}

TEST_F(TwoWorkstations, AnOrderWrittenWithoutItsNumberHasTheOrdersReadWholeOnceOnAConnectionOfTheirOwn)
{
    ASSERT_TRUE(cache.getPONums());
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(purchasing::createOrder(*other, office(), Right::Purchases, QDateTime::currentDateTime()).ok());
    Rows(*other).insert("purchase_order", {{"Supplier_No", "S001"}, {"Status", "Pending"}});
    t.db().awaitNotices(4);
    QVector<StatementSeen> seen;
    const int changes = changesOf(List::PONums, [&] {
        seen = t.db().statementsRun([&] { t.db().catchUp(); });
        EXPECT_TRUE(reading(seen, "purchase_order").isEmpty()) << "no order is read on the window's connection";
        untilHeard(t.db(), [&] { return cache.poNumList.size() == 4; });
    });
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(keptOrders(cache), readWhole(t.db(), keptOrders));
}

// ---------------------------------------------------------------- at start-up

// Start-up begins reading the contacts on a connection of their own and goes on: the main window
// takes keys meanwhile. A window opened before they are in waits for them, and shows them all;
// they are read once, and never on the window's connection.
TEST_F(AppFixture, AWindowOpenedBeforeTheContactsAreInFillsOnceTheyAreInAndTheyAreReadOnce)
{
    ctx.session.currentUser = QStringLiteral("ANN");
    ctx.session.adminUser = true;
    ctx.session.toolbarValue = ctx.session.heldRights = 0xFFF;
    QStringList customers;
    for (int i = 0; i < 25; ++i) {
        customers << QStringLiteral("KUNDE %1").arg(i, 2, 10, QLatin1Char('0'));
        rows.contact(QStringLiteral("K%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Customer"),
                     {{"Account_Name", customers.last()}});
    }
    rows.contact("S001", "Supplier", {{"Account_Name", "PARTS CO"}});
    ASSERT_TRUE(followWaitingForTheServer(t.db()).ok());
    registerAllWindows(ctx);
    int wholeReads = 0;
    QObject::connect(&cache, &LookupCache::contactsReadWhole, [&] { ++wholeReads; });

    // No turn of the event loop between the start-up loads and the window: the contacts are not
    // in when it opens.
    const auto seen = t.db().statementsRun([&] {
        for (auto& step : cache.startupSteps())
            ASSERT_TRUE(step.run().ok()) << step.caption.toStdString();
        navigator.openContacts(QStringLiteral("Customer"));
    });
    // The window fills once the contacts are in, and shows its own list once read.
    ASSERT_TRUE(cache.awaitWholeReads());
    untilListed(windows.find(kContactListName));

    for (const StatementSeen& s : reading(seen, "contacts"))
        EXPECT_TRUE(s.key.startsWith(QLatin1String("ContactsCmd")))
            << "only the list's own statement reads contacts on the window's connection: " << s.key.toStdString();
    EXPECT_EQ(wholeReads, 1);
    auto* list = qobject_cast<ContactListWindow*>(windows.find(kContactListName));
    ASSERT_NE(list, nullptr);
    auto* box = child<QComboBox>(list, "cboCustomer");
    QStringList names;
    for (int i = 0; i < box->count(); ++i)
        names << box->itemText(i);
    EXPECT_EQ(names, customers);
    EXPECT_EQ(child<DataGrid>(list, "contactsGrd")->rows()->rowCount(), 25);
    EXPECT_EQ(cache.contactList.size(), 26);
}

// ---------------------------------------------------------------- the contact list's name box

class NameBox : public TwoWorkstations {
protected:
    ContactListWindow* list = nullptr;
    QComboBox* box = nullptr;

    void SetUp() override
    {
        TwoWorkstations::SetUp();
        rows.contact("C002", "Customer", {{"Account_Name", "BETA LTD"}});
        rows.contact("C003", "Customer", {{"Account_Name", "ZETA LTD"}});
        ASSERT_TRUE(cache.getContacts());
        registerAllWindows(ctx);
        navigator.openContacts(QStringLiteral("Customer"));
        list = qobject_cast<ContactListWindow*>(windows.find(kContactListName));
        ASSERT_NE(list, nullptr);
        box = child<QComboBox>(list, "cboCustomer");
        ASSERT_NE(box, nullptr);
        box->lineEdit()->clear();
        QTest::keyClicks(box->lineEdit(), QStringLiteral("AL"));
    }
    QStringList names() const
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
};

TEST_F(NameBox, ContactsAddedAndDeletedElsewhereArePutInPlaceAndNoOtherNameIsTouched)
{
    ASSERT_EQ(names(), (QStringList{"ACME LTD", "BETA LTD", "ZETA LTD"}));
    QSignalSpy removed(box->model(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(box->model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(box->model(), &QAbstractItemModel::modelReset);
    ASSERT_TRUE(contacts::addContact(*other, office(), Right::Customer, card("Customer", "C004", "ALPHA LTD")).ok());
    ASSERT_TRUE(contacts::addContact(*other, office(), Right::Supplier, card("Supplier", "S002", "ALPHA PARTS")).ok());
    ASSERT_TRUE(contacts::deleteContact(*other, office(), Right::Customer, "C002", "Customer").ok());
    untilHeard(t.db(), [&] { return holdsContact(cache, "C004") && !holdsContact(cache, "C002"); });

    EXPECT_EQ(names(), (QStringList{"ACME LTD", "ALPHA LTD", "ZETA LTD"}));
    EXPECT_EQ(box->lineEdit()->text(), QStringLiteral("AL"));
    auto rowsOf = [](const QSignalSpy& spy) {
        int n = 0;
        for (const auto& args : spy)
            n += args[2].toInt() - args[1].toInt() + 1;
        return n;
    };
    EXPECT_EQ(rowsOf(removed), 1);
    EXPECT_EQ(rowsOf(inserted), 1);
    EXPECT_EQ(reset.count(), 0);
    keptPictures::keep(list, QStringLiteral("contact-list-after-notices"));
    box->showPopup();
    keptPictures::keep(box->view()->window(), QStringLiteral("contact-list-names-after-notices"));
    box->hidePopup();
}

// A contact changed elsewhere in other columns than its name (a payment, its contact's name, a
// ledger import) leaves its entry in the box as it is: a box of 200,000 names copies its whole
// list to take one out.
TEST_F(NameBox, ContactsChangedElsewhereWithTheirNamesKeepTheirEntries)
{
    QSignalSpy removed(box->model(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(box->model(), &QAbstractItemModel::rowsInserted);
    {
        Transaction tx(*other);
        ASSERT_TRUE(other->selectRaw("UPDATE contacts SET Town = 'YORK', Contact_Name = 'ANNA' WHERE Status = 'Customer'").ok());
        for (const char* account : {"C001", "C002", "C003"})
            other->notices().contactChanged(QStringLiteral("Customer"), QLatin1String(account));
        ASSERT_TRUE(tx.commit().ok());
    }
    untilHeard(t.db(), [&] { return cache.contactsNumbered(QStringLiteral("C003")).value(0).town == QLatin1String("YORK"); });

    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(names(), (QStringList{"ACME LTD", "BETA LTD", "ZETA LTD"}));
}

// The names are sorted where the contacts are read, aside: the box offers them as they come in,
// and what the user typed stays.
TEST_F(NameBox, ContactsANoticeDoesNotNameAreOfferedAsTheyComeInKeepingWhatIsTyped)
{
    importCustomers(*other, 1000);
    untilHeard(t.db(), [&] { return holdsContact(cache, "IMPORT0999"); });
    EXPECT_EQ(box->count(), 1003);
    EXPECT_TRUE(names().contains(QStringLiteral("IMPORTED IMPORT0999")));
    EXPECT_EQ(box->lineEdit()->text(), QStringLiteral("AL"));
}

}  // namespace
