// Every box and list over the kept names or the kept purchase orders holds the entry the user chose
// by its key while another workstation changes what it shows: a contact added, renamed or
// deleted, its kind changed, or the list read whole. The entry chosen stays chosen and shown
// wherever it now stands; once it has left, nothing is chosen, current or selected, and Return or
// the window's press picks nothing. The neighbour Qt would put in its place is never taken.
#include "support/AppFixture.h"
#include "support/Child.h"
#include "support/ContactCard.h"
#include "support/KeptPictures.h"
#include "support/ListPick.h"
#include "support/ListRead.h"
#include "support/OtherWorkstation.h"
#include "support/TypedKeys.h"

#include "app/Registration.h"
#include "contacts/rules/Contacts.h"
#include "contacts/windows/ContactCard.h"
#include "contacts/windows/ContactListWindow.h"
#include "contacts/windows/ContactWindows.h"
#include "core/KeptContacts.h"
#include "core/KeptLists.h"
#include "core/KeptNamesModel.h"
#include "core/TextHelpers.h"
#include "goodsin/windows/GoodsInWindows.h"
#include "purchasing/rules/PurchaseOrder.h"
#include "purchasing/windows/PurchaseOrderEditor.h"
#include "purchasing/windows/PurchasingWindows.h"
#include "returns/windows/ReturnWindows.h"
#include "sage/windows/SageWindows.h"
#include "sales/windows/SalesOrderWindow.h"
#include "sales/windows/SalesWindows.h"
#include "ui/ChoiceByKey.h"
#include "ui/DropDownCombo.h"
#include "ui/KeptNamesBox.h"
#include "ui/RowSetModel.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>
#include <ostream>
#include <random>

namespace {

using Kind = KeptContacts::Kind;

Session office()
{
    Session s;
    s.currentUser = QStringLiteral("BOSS");
    s.adminUser = true;
    return s;
}

QString typeOf(Kind kind) { return kind == Kind::Customer ? QStringLiteral("Customer") : QStringLiteral("Supplier"); }
// The account numbers of a kind: C010 for a customer, S010 for a supplier.
QString numberOf(Kind kind, int n)
{
    return (kind == Kind::Customer ? QStringLiteral("C%1") : QStringLiteral("S%1")).arg(n, 3, 10, QLatin1Char('0'));
}

// The names both kinds start from, by number: the entry chosen is MITTE GMBH, NORD OHG after it.
const std::pair<int, const char*> kNames[] = {
    {10, "AUST AG"}, {20, "MITTE GMBH"}, {30, "NORD OHG"}, {40, "OST KG"}, {50, "WEST SE"}};
constexpr int kChosen = 20;
constexpr int kNeighbour = 30;

// A box or list as the user holds it.
struct Held {
    QPointer<QWidget> widget;
    // The user makes the entry of this key the current one: a click, or the arrow keys in a list
    // dropped down.
    std::function<void(const QString& key)> choose;
    // The key of the entry the box holds as chosen; "" when it holds none. A list's current entry
    // that is not selected, or a selection without a current entry, says so.
    std::function<QString()> chosen;
    // What it shows for it.
    std::function<QString()> shown;
    // The user's press on it (Return, ">"), and what that picked: "" when nothing. Null where the
    // box has no press of its own.
    std::function<QString()> press;
    // The user makes the entry of this row the current one, as `choose` does.
    std::function<void(int row)> chooseAt;
    // The stored identity of the entry the box holds as chosen; invalid when it holds none.
    std::function<QVariant()> identity;
};

class HeldChoice;

struct Box {
    const char* name;
    Kind kind;
    bool numbers;  // a list of account numbers, not of names
    std::function<Held(HeldChoice&)> open;
};

QString keyOf(const QModelIndex& at) { return at.data(KeptNamesModel::NumberRole).toString(); }

// What a list view holds as chosen: its current entry, selected.
QString viewChosen(const QAbstractItemView* view)
{
    const QModelIndex current = view->currentIndex();
    const bool selected = view->selectionModel()->hasSelection();
    if (!current.isValid())
        return selected ? QStringLiteral("<a selection without a current entry>") : QString();
    if (!view->selectionModel()->isSelected(current))
        return keyOf(current) + QStringLiteral(" <current, not selected>");
    return keyOf(current);
}

void makeCurrent(QAbstractItemView* view, const QString& key)
{
    const int row = ui::rowOfKey(view->model(), key);
    ASSERT_GE(row, 0) << key.toStdString();
    view->setCurrentIndex(view->model()->index(row, 0));
}

// The user clicks the entry of this key.
void clickEntry(QAbstractItemView* view, const QString& key)
{
    makeCurrent(view, key);
    emit view->clicked(view->currentIndex());
}

// The identity of what a list view holds as chosen: its current entry's, where it is selected.
QVariant viewIdentity(const QAbstractItemView* view)
{
    const QModelIndex current = view->currentIndex();
    if (!current.isValid() || !view->selectionModel()->isSelected(current))
        return {};
    return current.data(KeyedRows::IdentityRole);
}

// A combo, closed: its current entry; or dropped down: the entry highlighted in its list, which
// Return picks.
Held comboHeld(QComboBox* combo, bool dropped)
{
    Held h;
    h.widget = combo;
    h.chooseAt = [combo, dropped](int row) {
        if (!dropped) {
            combo->setCurrentIndex(row);
            return;
        }
        combo->showPopup();
        combo->view()->setCurrentIndex(combo->model()->index(row, 0));
    };
    h.choose = [combo, dropped](const QString& key) {
        if (!dropped) {
            combo->setCurrentIndex(ui::rowOfNumber(combo, key));
            return;
        }
        combo->showPopup();
        makeCurrent(combo->view(), key);
    };
    h.identity = [combo, dropped] {
        if (dropped)
            return viewIdentity(combo->view());
        return combo->currentIndex() >= 0 ? combo->currentData(KeyedRows::IdentityRole) : QVariant();
    };
    h.chosen = [combo, dropped] {
        if (dropped)
            return viewChosen(combo->view());
        return combo->currentIndex() >= 0 ? combo->currentData(KeptNamesModel::NumberRole).toString() : QString();
    };
    h.shown = [combo, dropped] {
        return dropped ? combo->view()->currentIndex().data().toString() : combo->currentText();
    };
    if (dropped)
        h.press = [combo] {
            QSignalSpy picked(combo, &QComboBox::activated);
            QTest::keyClick(combo->view(), Qt::Key_Return);
            return picked.isEmpty() ? QString() : combo->itemData(picked.last().at(0).toInt(), KeptNamesModel::NumberRole).toString();
        };
    return h;
}

// A list: its current, selected entry; Return presses on it.
Held listHeld(QListView* list, std::function<QString()> press)
{
    Held h;
    h.widget = list;
    h.choose = [list](const QString& key) { clickEntry(list, key); };
    h.chooseAt = [list](int row) {
        list->setCurrentIndex(list->model()->index(row, 0));
        emit list->clicked(list->currentIndex());
    };
    h.chosen = [list] { return viewChosen(list); };
    h.identity = [list] { return viewIdentity(list); };
    h.shown = [list] { return list->currentIndex().data().toString(); };
    h.press = std::move(press);
    return h;
}

class HeldChoice : public AppFixture {
public:
    using AppFixture::cache;
    using AppFixture::t;
    using AppFixture::ctx;
    using AppFixture::navigator;
    using AppFixture::rows;
    using AppFixture::windows;
    std::unique_ptr<Database> other;
    std::vector<std::unique_ptr<QWidget>> ownWidgets;

    QWidget* window(const QString& name) { return windows.find(name); }
    void click(QWidget* w, const char* name)
    {
        auto* b = child<QPushButton>(w, name);
        ASSERT_NE(b, nullptr) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }

protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ctx.session.currentUser = QStringLiteral("ANN");
        ctx.session.userInitials = QStringLiteral("AN");
        ctx.session.adminUser = true;
        ctx.session.toolbarValue = ctx.session.heldRights = 0xFFF;
        ctx.session.salesRight = ctx.session.bookingInRight = true;
        rows.setting("Tax_Code", "T0", "0");
        rows.setting("Default_Tax_Code", "T0", "T0");
        for (Kind kind : {Kind::Customer, Kind::Supplier})
            for (const auto& [n, name] : kNames)
                rows.contact(numberOf(kind, n), typeOf(kind), {{"Account_Name", name}});
        for (int po = 47; po <= 50; ++po)
            rows.insert("purchase_order", {{"PO_No", po}, {"Supplier_No", "S010"}, {"Status", "Pending"}});
        startBesideAnother(t, cache, other);
        registerAllWindows(ctx);
    }
    void TearDown() override
    {
        ownWidgets.clear();
        windows.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        other.reset();
    }
};

// ---------------------------------------------------------------- what the other workstation does

struct Event {
    const char* name;
    // Done on the other workstation; this one has heard it when it returns.
    std::function<void(HeldChoice&, Kind)> happen;
    bool chosenLeaves;
    const char* chosenNameAfter;  // what a box of names shows for the entry chosen afterwards
};

void add(HeldChoice& f, Kind kind, int n, const char* name)
{
    const QString number = numberOf(kind, n);
    auto added = contacts::addContact(*f.other, office(), contacts::rightOfKind(typeOf(kind)),
                                      card(typeOf(kind).toLatin1().constData(), number.toLatin1().constData(), name));
    ASSERT_TRUE(added.ok());
    untilHeard(f.t.db(), [&] { return f.cache.contactsNumbered(number).size() == 1; });
}

// The contact of this number as this workstation keeps it.
ContactRow keptContact(HeldChoice& f, const QString& number) { return f.cache.contactsNumbered(number).value(0); }

void rename(HeldChoice& f, const QString& number, const QString& name)
{
    const QString type = keptContact(f, number).status;
    {
        Transaction tx(*f.other);
        ASSERT_TRUE(f.other->selectRaw(QStringLiteral("UPDATE contacts SET Account_Name = ? WHERE Account_No = ?"),
                                       {name, number}).ok());
        f.other->notices().contactChanged(type, number);
        ASSERT_TRUE(tx.commit().ok());
    }
    untilHeard(f.t.db(), [&] { return keptContact(f, number).accountName == name; });
}

void remove(HeldChoice& f, const QString& number)
{
    const QString type = keptContact(f, number).status;
    ASSERT_TRUE(contacts::deleteContact(*f.other, office(), contacts::rightOfKind(type), number, type).ok());
    untilHeard(f.t.db(), [&] { return f.cache.contactsNumbered(number).isEmpty(); });
}

// The contact deleted and another of its number and kind added in its stead, in one piece of work.
void replace(HeldChoice& f, const QString& number)
{
    const QString type = keptContact(f, number).status;
    {
        Transaction tx(*f.other);
        ASSERT_TRUE(f.other->selectRaw(QStringLiteral("DELETE FROM contacts WHERE Account_No = ?"), {number}).ok());
        Rows(*f.other).contact(number, type, {{"Account_Name", "NEU GMBH"}});
        f.other->notices().contactChanged(type, number);
        ASSERT_TRUE(tx.commit().ok());
    }
    untilHeard(f.t.db(), [&] { return keptContact(f, number).accountName == QLatin1String("NEU GMBH"); });
}

// A customer made a supplier, or a supplier a customer.
void changeKind(HeldChoice& f, const QString& number)
{
    const QString was = keptContact(f, number).status;
    const QString now = was == typeOf(Kind::Customer) ? typeOf(Kind::Supplier) : typeOf(Kind::Customer);
    {
        Transaction tx(*f.other);
        ASSERT_TRUE(f.other->selectRaw(QStringLiteral("UPDATE contacts SET Status = ?, IDREF = ? WHERE Account_No = ?"),
                                       {now, number + now.toUpper(), number}).ok());
        f.other->notices().contactChanged(was, number);
        f.other->notices().contactChanged(now, number);
        ASSERT_TRUE(tx.commit().ok());
    }
    untilHeard(f.t.db(), [&] { return keptContact(f, number).status == now; });
}

// A change announced for every contact of the kind, not row by row: the kept contacts are read
// whole.
void readWhole(HeldChoice& f, Kind kind)
{
    QSignalSpy whole(&f.cache, &LookupCache::contactsReadWhole);
    {
        Transaction tx(*f.other);
        f.other->notices().contactChanged(typeOf(kind));
        ASSERT_TRUE(tx.commit().ok());
    }
    untilHeard(f.t.db(), [&] { return !whole.isEmpty(); });
}

const Event kEvents[] = {
    {"AContactAddedBefore", [](HeldChoice& f, Kind k) { add(f, k, 15, "BAHN AG"); }, false, "MITTE GMBH"},
    {"AnotherRenamedAcross", [](HeldChoice& f, Kind k) { rename(f, numberOf(k, 10), QStringLiteral("PARK AG")); },
     false, "MITTE GMBH"},
    {"TheChosenRenamedAcross",
     [](HeldChoice& f, Kind k) { rename(f, numberOf(k, kChosen), QStringLiteral("ZENTRAL AG")); }, false,
     "ZENTRAL AG"},
    {"TheChosenRenamedInPlace",
     [](HeldChoice& f, Kind k) { rename(f, numberOf(k, kChosen), QStringLiteral("MITTE GMBH & CO")); }, false,
     "MITTE GMBH & CO"},
    {"TheNeighbourDeleted", [](HeldChoice& f, Kind k) { remove(f, numberOf(k, kNeighbour)); }, false, "MITTE GMBH"},
    {"TheChosenDeleted", [](HeldChoice& f, Kind k) { remove(f, numberOf(k, kChosen)); }, true, ""},
    {"TheChosensKindChanged", [](HeldChoice& f, Kind k) { changeKind(f, numberOf(k, kChosen)); }, true, ""},
    {"TheChosenReplacedByAnotherOfItsNumber", [](HeldChoice& f, Kind k) { replace(f, numberOf(k, kChosen)); }, true,
     ""},
    {"AWholeRead", [](HeldChoice& f, Kind k) { readWhole(f, k); }, false, "MITTE GMBH"},
    {"ASecondContactOfTheSameName", [](HeldChoice& f, Kind k) { add(f, k, 5, "MITTE GMBH"); }, false, "MITTE GMBH"},
};

// ---------------------------------------------------------------- the boxes

// A box made by the call every box of kept names is made by, on its own.
Held ownCombo(HeldChoice& f, Kind kind, const QStringList& after, bool dropped)
{
    auto* combo = new DropDownCombo;
    f.ownWidgets.emplace_back(combo);
    ui::showKeptNames(combo, *f.ctx.cache, kind, KeptNamesModel::Shown::Names, after);
    combo->show();
    return comboHeld(combo, dropped);
}

// The order's customer list of the Order Details tab (0) or the Customer Details tab (1) on a new
// order: Return stores the customer on the order.
Held orderCustomerList(HeldChoice& f, int tab)
{
    f.navigator.openSalesOrders();
    auto* order = f.windows.find<SalesOrderWindow>(kSalesOrderName);
    if (!order)
        return {};
    f.click(order, "cbtNewSO");
    f.click(order, tab == 0 ? "findCustCbt_0" : "findCustCbt_1");
    auto* list = child<QListView>(order, tab == 0 ? "custLst_0" : "custLst_1");
    const qint64 orderNo = f.ctx.pick.currentSONum;
    return listHeld(list, [&f, list, orderNo] {
        QTest::keyClick(list, Qt::Key_Return);
        auto stored = f.t.db().selectRaw(QStringLiteral("SELECT Customer_No FROM sales_order WHERE Sales_Order_No = ?"), {orderNo});
        return stored.ok() && stored->size() == 1 ? text::str(stored->rows[0][0]).trimmed() : QStringLiteral("<not read>");
    });
}

// The supplier box of a unit on an order's item grid, closed or dropped down: an entry picked in
// it is stored as the unit's supplier.
Held orderItemSupplierBox(HeldChoice& f, bool dropped)
{
    f.navigator.openSalesOrders();
    auto* order = f.windows.find<SalesOrderWindow>(kSalesOrderName);
    if (!order)
        return {};
    f.click(order, "cbtNewSO");
    const qint64 orderNo = f.ctx.pick.currentSONum;
    f.rows.category("CABLES");
    const qint64 line = f.rows.stockLine({{"Category", "CABLES"}, {"Quantity_available", 1}});
    const qint64 unit = f.rows.unit(line, {{"Sales_Order_No", orderNo}, {"Allocated", "TRUE"}, {"Supplier_No", "S010"}});
    order->CallSOView(orderNo);
    auto* box = child<QComboBox>(order, "CombSupplier_1");
    if (!box)
        return {};
    // The kept suppliers, as the box's list drops down.
    box->showPopup();
    box->hidePopup();
    Held h = comboHeld(box, dropped);
    if (dropped)
        h.press = [&f, box, unit] {
            QTest::keyClick(box->view(), Qt::Key_Return);
            auto stored = f.t.db().selectRaw(QStringLiteral("SELECT Supplier_No FROM stock_items WHERE id = ?"), {unit});
            const QString supplier = stored.ok() && stored->size() == 1 ? text::str(stored->rows[0][0]).trimmed() : QString();
            return supplier == QLatin1String("S010") ? QString() : supplier;  // S010: as it was
        };
    return h;
}

// Return Details' customer box on a new return, dropped down: Return puts the customer's number in
// the return's number box.
Held returnCustomerBox(HeldChoice& f)
{
    f.navigator.openNewReturn();
    QWidget* w = f.window(kReturnRecordName);
    auto* box = w ? child<QComboBox>(w, "cboCust") : nullptr;
    if (!box)
        return {};
    Held h = comboHeld(box, true);
    h.press = [box, w] {
        auto* number = child<QLineEdit>(w, "txtCustomerNo");
        number->clear();
        QTest::keyClick(box->view(), Qt::Key_Return);
        return number->text();
    };
    return h;
}

Held contactCardNameBox(HeldChoice& f)
{
    auto* card = f.windows.window<ContactCard>(kContactCardName);
    card->openExisting(QStringLiteral("Customer"), numberOf(Kind::Customer, kChosen));
    f.windows.open(kContactCardName);
    return comboHeld(child<QComboBox>(card, "cboAccountName"), false);
}

// An editable box: the customer list's name box, an entry picked in it.
Held customerListNameBox(HeldChoice& f)
{
    f.navigator.openContacts(QStringLiteral("Customer"));
    QWidget* w = f.window(kContactListName);
    return comboHeld(w ? child<QComboBox>(w, "cboCustomer") : nullptr, false);
}

// New Credit's box of customers' numbers, editable, an entry picked in it.
Held newCreditCustomerBox(HeldChoice& f)
{
    f.navigator.openNewCredit();
    QWidget* w = f.window(kNewCreditName);
    return comboHeld(w ? child<QComboBox>(w, "cboCust") : nullptr, false);
}

Held orderSupplierList(HeldChoice& f)
{
    auto po = purchasing::createOrder(f.t.db(), f.ctx.session, Right::Purchases, QDateTime::currentDateTime());
    if (!po.ok())
        return {};
    auto* editor = qobject_cast<PurchaseOrderEditor*>(f.windows.open(kOrderEditorName));
    if (!editor)
        return {};
    editor->POView(*po);
    f.click(editor, "cbtSupplier");
    return listHeld(child<QListView>(editor, "lstSupplier"), nullptr);
}

// One of the ledger export's lists: its arrow moves the number chosen across.
Held exportList(HeldChoice& f, bool keep)
{
    QWidget* w = f.windows.open(kExportContactsName);
    auto* from = child<QListView>(w, keep ? "lstKeep" : "lstOut");
    auto* to = child<QListView>(w, keep ? "lstOut" : "lstKeep");
    if (!keep) {
        // Every customer moved out first, so the Export list offers them all.
        auto* rest = child<QListView>(w, "lstKeep");
        for (const QString& number : shownTexts(rest)) {
            clickEntry(rest, number);
            f.click(w, "cbtOut");
        }
    }
    return listHeld(from, [&f, w, to, keep] {
        const QStringList before = shownTexts(to);
        f.click(w, keep ? "cbtOut" : "cbtIn");
        QStringList moved;
        for (const QString& number : shownTexts(to))
            if (!before.contains(number))
                moved << number;
        return moved.join(QLatin1Char(','));
    });
}

const Box kBoxes[] = {
    {"APlainBox", Kind::Customer, false, [](HeldChoice& f) { return ownCombo(f, Kind::Customer, {}, false); }},
    {"APlainBoxDroppedDown", Kind::Customer, false,
     [](HeldChoice& f) { return ownCombo(f, Kind::Customer, {}, true); }},
    {"ABoxWithDirectAfterTheNames", Kind::Supplier, false,
     [](HeldChoice& f) { return ownCombo(f, Kind::Supplier, {QStringLiteral("DIRECT")}, false); }},
    {"ABoxWithDirectAfterTheNamesDroppedDown", Kind::Supplier, false,
     [](HeldChoice& f) { return ownCombo(f, Kind::Supplier, {QStringLiteral("DIRECT")}, true); }},
    {"TheOrdersItemSupplierBox", Kind::Supplier, false, [](HeldChoice& f) { return orderItemSupplierBox(f, false); }},
    {"TheOrdersItemSupplierBoxDroppedDown", Kind::Supplier, false,
     [](HeldChoice& f) { return orderItemSupplierBox(f, true); }},
    {"TheOrdersCustomerListOfOrderDetails", Kind::Customer, false,
     [](HeldChoice& f) { return orderCustomerList(f, 0); }},
    {"TheOrdersCustomerListOfCustomerDetails", Kind::Customer, false,
     [](HeldChoice& f) { return orderCustomerList(f, 1); }},
    {"ReturnDetailsCustomerBox", Kind::Customer, false, [](HeldChoice& f) { return returnCustomerBox(f); }},
    {"TheContactCardsNameBox", Kind::Customer, false, [](HeldChoice& f) { return contactCardNameBox(f); }},
    {"TheCustomerListsNameBox", Kind::Customer, false, [](HeldChoice& f) { return customerListNameBox(f); }},
    {"NewCreditsCustomerBox", Kind::Customer, true, [](HeldChoice& f) { return newCreditCustomerBox(f); }},
    {"ThePurchaseOrdersSupplierList", Kind::Supplier, false, [](HeldChoice& f) { return orderSupplierList(f); }},
    {"TheExportsExcludeList", Kind::Customer, true, [](HeldChoice& f) { return exportList(f, true); }},
    {"TheExportsExportList", Kind::Customer, true, [](HeldChoice& f) { return exportList(f, false); }},
};

struct Case {
    Box box;
    Event event;
};
std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.box.name << '/' << c.event.name; }

class ChoiceHeld : public HeldChoice, public ::testing::WithParamInterface<Case> {};

TEST_P(ChoiceHeld, ThroughAChangeElsewhereTheBoxHoldsTheEntryChosenOrNothing)
{
    const Box& box = GetParam().box;
    const Event& event = GetParam().event;
    Held held = box.open(*this);
    ASSERT_TRUE(held.widget) << "the box did not open";
    const QString chosen = numberOf(box.kind, kChosen);
    held.choose(chosen);
    ASSERT_EQ(held.chosen(), chosen);

    event.happen(*this, box.kind);
    ASSERT_FALSE(HasFatalFailure());
    if (held.widget)
        keptPictures::keep(held.widget->window(), QStringLiteral("%1_%2").arg(box.name, event.name));

    if (event.chosenLeaves) {
        EXPECT_EQ(held.chosen(), QString()) << "the neighbour is never made current or selected";
        if (held.press) {
            EXPECT_EQ(held.press(), QString()) << "a press picks nothing";
        }
        return;
    }
    EXPECT_EQ(held.chosen(), chosen);
    EXPECT_EQ(held.shown(), box.numbers ? chosen : QString::fromUtf8(event.chosenNameAfter));
    if (held.press) {
        EXPECT_EQ(held.press(), chosen);
    }
}

std::vector<Case> allCases()
{
    std::vector<Case> out;
    for (const Box& b : kBoxes)
        for (const Event& e : kEvents)
            out.push_back({b, e});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Boxes, ChoiceHeld, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.box.name) + "_" + info.param.event.name;
                         });

// Two contacts of one name stand in the box where a fresh read of the books puts them, whichever
// was added last.
TEST_F(HeldChoice, TwoContactsOfOneNameStandWhereAFreshReadPutsThem)
{
    Held held = ownCombo(*this, Kind::Customer, {}, false);
    auto* combo = qobject_cast<QComboBox*>(held.widget.data());
    add(*this, Kind::Customer, 5, "MITTE GMBH");
    add(*this, Kind::Customer, 25, "MITTE GMBH");
    auto read = kept::readAllContacts(t.db(), 0);
    ASSERT_TRUE(read.ok());
    const KeptContacts fresh(std::move(*read));
    QStringList expected, shown;
    for (int row = 0; row < fresh.nameCount(Kind::Customer); ++row)
        expected << fresh.named(Kind::Customer, row).accountNo;
    for (int row = 0; row < combo->count(); ++row)
        shown << combo->itemData(row, KeptNamesModel::NumberRole).toString();
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(shown.mid(1, 3), (QStringList{"C005", "C020", "C025"}));
}

// ---------------------------------------------------------------- the kept purchase orders

struct OrderEvent {
    const char* name;
    std::function<void(HeldChoice&)> happen;
    bool chosenLeaves;
};

void untilOrders(HeldChoice& f, const std::function<bool(const QStringList&)>& done)
{
    untilHeard(f.t.db(), [&] {
        QStringList numbers;
        for (qsizetype i = 0; i < f.cache.poNumList.size(); ++i)
            if (const auto n = f.cache.poNumList.numberAt(i))
                numbers << QString::number(*n);
        return done(numbers);
    });
}

void deleteOrder(HeldChoice& f, qint64 poNo)
{
    ASSERT_TRUE(purchasing::deleteOrder(*f.other, office(), Right::Purchases, poNo).ok());
    untilOrders(f, [poNo](const QStringList& n) { return !n.contains(QString::number(poNo)); });
}

constexpr qint64 kChosenOrder = 49;

const OrderEvent kOrderEvents[] = {
    {"AnOrderAdded",
     [](HeldChoice& f) {
         auto po = purchasing::createOrder(*f.other, office(), Right::Purchases, QDateTime::currentDateTime());
         ASSERT_TRUE(po.ok());
         untilOrders(f, [n = QString::number(*po)](const QStringList& numbers) { return numbers.contains(n); });
     },
     false},
    {"TheNeighbourDeleted", [](HeldChoice& f) { deleteOrder(f, 48); }, false},
    {"TheOrderBeforeDeleted", [](HeldChoice& f) { deleteOrder(f, 50); }, false},
    {"TheChosenDeleted", [](HeldChoice& f) { deleteOrder(f, kChosenOrder); }, true},
    {"AWholeRead",
     [](HeldChoice& f) {
         // An order written by a statement that names no order: every workstation reads them whole.
         Rows(*f.other).insert("purchase_order", {{"Supplier_No", "S010"}, {"Status", "Pending"}});
         untilOrders(f, [](const QStringList& numbers) { return numbers.size() == 5; });
     },
     false},
};

struct OrderBox {
    const char* name;
    std::function<Held(HeldChoice&)> open;
};

Held stockLinePoBox(HeldChoice& f, bool dropped)
{
    f.navigator.bookIn(ui::Navigator::BookIn::MultipleItems, Right::BookingIn);
    QWidget* w = f.window(kStockLineWindowName);
    auto* box = w ? child<QComboBox>(w, "cboPONo") : nullptr;
    if (!box)
        return {};
    untilHeard(f.t.db(), [box] { return box->count() == 4; });
    return comboHeld(box, dropped);
}

const OrderBox kOrderBoxes[] = {
    {"TheStockLinesPoBox", [](HeldChoice& f) { return stockLinePoBox(f, false); }},
    {"TheStockLinesPoBoxDroppedDown", [](HeldChoice& f) { return stockLinePoBox(f, true); }},
    {"TheBookInPoList",
     [](HeldChoice& f) {
         f.navigator.bookIn(ui::Navigator::BookIn::SingleItem, Right::BookingIn);
         QWidget* w = f.window(kBookInWindowName);
         if (!w)
             return Held{};
         f.click(w, "cbtPONum");
         return listHeld(child<QListView>(w, "lstPONum"), nullptr);
     }},
};

struct OrderCase {
    OrderBox box;
    OrderEvent event;
};
std::ostream& operator<<(std::ostream& os, const OrderCase& c) { return os << c.box.name << '/' << c.event.name; }

class OrderHeld : public HeldChoice, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(OrderHeld, ThroughAChangeElsewhereTheBoxHoldsTheOrderChosenOrNothing)
{
    Held held = GetParam().box.open(*this);
    ASSERT_TRUE(held.widget) << "the box did not open";
    const QString chosen = QString::number(kChosenOrder);
    held.choose(chosen);
    ASSERT_EQ(held.chosen(), chosen);

    GetParam().event.happen(*this);
    ASSERT_FALSE(HasFatalFailure());

    const QString expected = GetParam().event.chosenLeaves ? QString() : chosen;
    EXPECT_EQ(held.chosen(), expected);
    if (!expected.isEmpty()) {
        EXPECT_EQ(held.shown(), chosen);
    }
    if (held.press) {
        EXPECT_EQ(held.press(), expected);
    }
}

std::vector<OrderCase> allOrderCases()
{
    std::vector<OrderCase> out;
    for (const OrderBox& b : kOrderBoxes)
        for (const OrderEvent& e : kOrderEvents)
            out.push_back({b, e});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Boxes, OrderHeld, ::testing::ValuesIn(allOrderCases()),
                         [](const ::testing::TestParamInfo<OrderCase>& info) {
                             return std::string(info.param.box.name) + "_" + info.param.event.name;
                         });

// ---------------------------------------------------------------- one height for every row

// Every view of a box or list over a kept list (its list, the combo's own list, the popup of its
// completions) lays out one row's height for all: a view that measured each row would lay out
// every one of 200,000 entries at each change another workstation makes.
struct ViewedBox {
    const char* name;
    std::function<Held(HeldChoice&)> open;
};
std::ostream& operator<<(std::ostream& os, const ViewedBox& b) { return os << b.name; }

std::vector<ViewedBox> allViewedBoxes()
{
    std::vector<ViewedBox> out;
    for (const Box& b : kBoxes)
        out.push_back({b.name, b.open});
    for (const OrderBox& b : kOrderBoxes)
        out.push_back({b.name, b.open});
    return out;
}

class OneHeight : public HeldChoice, public ::testing::WithParamInterface<ViewedBox> {};

TEST_P(OneHeight, EveryViewOfTheBoxLaysOutOneRowsHeightForAll)
{
    Held held = GetParam().open(*this);
    ASSERT_TRUE(held.widget) << "the box did not open";
    QList<QAbstractItemView*> views;
    if (auto* combo = qobject_cast<QComboBox*>(held.widget.data())) {
        views << combo->view();
        if (combo->completer() && combo->completer()->popup())
            views << combo->completer()->popup();
    } else if (auto* view = qobject_cast<QAbstractItemView*>(held.widget.data())) {
        views << view;
    }
    ASSERT_FALSE(views.isEmpty()) << "no view of the box was found";
    EXPECT_GT(views.first()->model()->rowCount(), 1) << "the box shows the kept list";
    for (QAbstractItemView* view : views) {
        auto* list = qobject_cast<QListView*>(view);
        ASSERT_NE(list, nullptr) << view->metaObject()->className();
        EXPECT_TRUE(list->uniformItemSizes()) << "the view " << view->objectName().toStdString() << " of "
                                              << view->model()->metaObject()->className();
    }
}

INSTANTIATE_TEST_SUITE_P(Boxes, OneHeight, ::testing::ValuesIn(allViewedBoxes()),
                         [](const ::testing::TestParamInfo<ViewedBox>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- a long run

// Boxes of both kinds stand open while another workstation adds, renames, deletes and changes the
// kind of contacts at random and has the list read whole now and then; each box is chosen again
// from time to time. After every step each box holds the contact last chosen in it, or nothing
// once that contact has left, and every model keeps Qt's contract.
TEST_F(HeldChoice, ARandomRunOfChangesNeverMovesAChoiceOntoAnotherContact)
{
    struct Open {
        Kind kind;
        Held held;
        QString expected;  // the key it must hold
    };
    std::vector<Open> open;
    open.push_back({Kind::Customer, ownCombo(*this, Kind::Customer, {}, false), {}});
    open.push_back({Kind::Customer, ownCombo(*this, Kind::Customer, {}, true), {}});
    open.push_back({Kind::Supplier, ownCombo(*this, Kind::Supplier, {QStringLiteral("DIRECT")}, false), {}});
    open.push_back({Kind::Supplier, ownCombo(*this, Kind::Supplier, {QStringLiteral("DIRECT")}, true), {}});
    open.push_back({Kind::Customer, orderCustomerList(*this, 0), {}});
    for (const Open& o : open)
        ASSERT_TRUE(o.held.widget);
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
    for (const Open& o : open) {
        auto* view = qobject_cast<QAbstractItemView*>(o.held.widget.data());
        auto* combo = qobject_cast<QComboBox*>(o.held.widget.data());
        testers.push_back(std::make_unique<QAbstractItemModelTester>(
            view ? view->model() : combo->model(), QAbstractItemModelTester::FailureReportingMode::Fatal));
    }

    std::mt19937 draw(92);
    auto below = [&](int n) { return int(draw() % unsigned(n)); };
    // The numbers of each kind as the books hold them now.
    auto listed = [&](Kind kind) {
        QStringList numbers;
        for (int row = 0; row < cache.contactList.nameCount(kind); ++row)
            numbers << cache.contactList.named(kind, row).accountNo;
        return numbers;
    };
    const char* const names[] = {"AUST AG", "BAHN AG", "MITTE GMBH", "NORD OHG", "OST KG", "PARK AG", "ZENTRAL AG"};
    int next = 100;
    for (int step = 0; step < 60; ++step) {
        // Now and then the user chooses again in a box.
        for (Open& o : open) {
            const QStringList numbers = listed(o.kind);
            if ((o.expected.isEmpty() || below(4) == 0) && !numbers.isEmpty()) {
                o.expected = numbers[below(int(numbers.size()))];
                o.held.choose(o.expected);
                ASSERT_EQ(o.held.chosen(), o.expected) << "step " << step;
            }
        }
        const Kind kind = below(2) == 0 ? Kind::Customer : Kind::Supplier;
        const QStringList numbers = listed(kind);
        const QString someone = numbers.value(below(int(numbers.size())));
        switch (below(numbers.size() > 3 ? 5 : 1)) {
        case 0: add(*this, kind, next++, names[below(7)]); break;
        case 1: rename(*this, someone, QString::fromLatin1(names[below(7)]) + QString::number(below(3))); break;
        case 2: remove(*this, someone); break;
        case 3: changeKind(*this, someone); break;
        default: readWhole(*this, kind); break;
        }
        ASSERT_FALSE(HasFatalFailure()) << "step " << step;
        for (Open& o : open) {
            if (!o.expected.isEmpty() && !listed(o.kind).contains(o.expected))
                o.expected.clear();  // it left: nothing chosen until the user chooses again
            ASSERT_EQ(o.held.chosen(), o.expected) << "step " << step << ", box " << &o - open.data();
        }
    }
}

// ---------------------------------------------------------------- what the user typed

// What stands in a box's line: its text, the cursor, and the selection, whose direction the
// cursor tells (before the selected text, as an inline completion leaves it, or after it).
struct LineSeen {
    QString text;
    int cursor = 0;
    int selectionStart = -1;
    QString selected;
    static LineSeen of(const QLineEdit* edit)
    {
        return {edit->text(), edit->cursorPosition(), edit->selectionStart(), edit->selectedText()};
    }
    bool operator==(const LineSeen& o) const
    {
        return text == o.text && cursor == o.cursor && selectionStart == o.selectionStart && selected == o.selected;
    }
};
std::ostream& operator<<(std::ostream& os, const LineSeen& l)
{
    return os << '"' << l.text.toStdString() << "\" cursor " << l.cursor << ", \"" << l.selected.toStdString()
              << "\" selected from " << l.selectionStart;
}

// An editable box as its window offers it, the keyboard in it, and its press.
struct TypedIn {
    QPointer<QComboBox> box;
    // What the window's press takes from the box: the customer a credit note is stored for, the
    // customers a list shows, the entry picked; "" when nothing.
    std::function<QString()> press;
};

struct TypedBox {
    const char* name;
    Kind kind;
    bool numbers;
    std::function<TypedIn(HeldChoice&)> open;
};

void keyboardIn(QComboBox* box)
{
    QWidget* w = box->window();
    w->show();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    box->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    ASSERT_TRUE(box->lineEdit()->hasFocus());
}

TypedIn newCreditTyped(HeldChoice& f)
{
    f.navigator.openNewCredit();
    QWidget* w = f.window(kNewCreditName);
    if (!w)
        return {};
    return {child<QComboBox>(w, "cboCust"), [&f, w] {
                child<QLineEdit>(w, "txtAmount")->setText(QStringLiteral("10"));
                child<QLineEdit>(w, "txtDescrip")->setText(QStringLiteral("Goodwill"));
                f.click(w, "cbtAdd");
                auto stored = f.t.db().selectRaw(QStringLiteral("SELECT Customer_No FROM credits ORDER BY Credit_No"));
                QStringList customers;
                for (const auto& row : stored ? stored->rows : decltype(stored->rows)())
                    customers << text::str(row[0]).trimmed();
                return customers.join(QLatin1Char(','));
            }};
}

TypedIn customerListTyped(HeldChoice& f)
{
    f.navigator.openContacts(QStringLiteral("Customer"));
    QWidget* w = f.window(kContactListName);
    if (!w)
        return {};
    auto* box = child<QComboBox>(w, "cboCustomer");
    return {box, [w, box] {
                QTest::keyClick(box->lineEdit(), Qt::Key_Return);
                untilListed(w);
                auto* grid = child<DataGrid>(w, "contactsGrd");
                QStringList listed;
                for (int r = 0; r < grid->rows()->rowCount(); ++r)
                    listed << grid->rows()->value(r, 0).toString().trimmed();
                return listed.join(QLatin1Char(','));
            }};
}

TypedIn directBoxTyped(HeldChoice& f)
{
    auto* combo = new DropDownCombo;
    f.ownWidgets.emplace_back(combo);
    combo->setEditable(true);
    ui::showKeptNames(combo, *f.ctx.cache, Kind::Supplier, KeptNamesModel::Shown::Names, {QStringLiteral("DIRECT")});
    return {combo, [combo] {
                QSignalSpy picked(combo, &QComboBox::activated);
                QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
                return picked.isEmpty() ? QString()
                                        : combo->itemData(picked.last().at(0).toInt(), KeptNamesModel::NumberRole).toString();
            }};
}

const TypedBox kTypedBoxes[] = {
    {"NewCreditsCustomerBox", Kind::Customer, true, newCreditTyped},
    {"TheCustomerListsNameBox", Kind::Customer, false, customerListTyped},
    {"ABoxWithDirectAfterTheNames", Kind::Supplier, false, directBoxTyped},
};

// What an entry is typed as: its number in a box of numbers, its name in a box of names.
QString typedAs(bool numbers, Kind kind, int n)
{
    if (numbers)
        return numberOf(kind, n);
    for (const auto& [number, name] : kNames)
        if (number == n)
            return QString::fromLatin1(name);
    return {};
}

// A completion list of the box's own, dropped as the user types, closed: the line is what counts.
void closeCompletionList()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->hide();
}

struct Typing {
    const char* name;
    int meant;  // the entry the user means, by number
    // Done in the line after the entry chosen was picked.
    std::function<void(QLineEdit*, bool numbers, Kind)> type;
    bool completes;  // the text typed is completed to the entry meant
};

void typeOver(QLineEdit* edit, bool numbers, Kind kind, int n)
{
    edit->selectAll();
    typeKeys(edit, typedAs(numbers, kind, n));
    closeCompletionList();
}

const Typing kTypings[] = {
    {"TypedOverTheChoice", 40, [](QLineEdit* e, bool numbers, Kind k) { typeOver(e, numbers, k, 40); }, false},
    // Typed, then gone back into: the cursor and a selection made forwards inside the text.
    {"TypedHalfway", 40,
     [](QLineEdit* e, bool numbers, Kind k) {
         typeOver(e, numbers, k, 40);
         QTest::keyClick(e, Qt::Key_Home);
         QTest::keyClick(e, Qt::Key_Right);
         QTest::keyClick(e, Qt::Key_Right, Qt::ShiftModifier);
         QTest::keyClick(e, Qt::Key_Right, Qt::ShiftModifier);
     },
     false},
    // The first letters typed, the rest completed and selected backwards, the cursor before it. A
    // box that completes in a list of its own is left as an inline completion leaves a line.
    {"AnInlineCompletion", 30,
     [](QLineEdit* e, bool numbers, Kind k) {
         const QString meant = typedAs(numbers, k, 30);
         const QString typed = meant.left(numbers ? 3 : 2);
         e->selectAll();
         typeKeys(e, typed);
         closeCompletionList();
         if (e->text() == typed) {
             e->setText(meant);
             e->setSelection(int(meant.size()), -int(meant.size() - typed.size()));
         }
     },
     true},
};

struct LineEvent {
    const char* name;
    std::function<void(HeldChoice&, Kind)> happen;
};

const LineEvent kLineEvents[] = {
    {"TheChosenRenamedInPlace",
     [](HeldChoice& f, Kind k) { rename(f, numberOf(k, kChosen), QStringLiteral("MITTE GMBH & CO")); }},
    {"TheChosenRenamedAcross",
     [](HeldChoice& f, Kind k) { rename(f, numberOf(k, kChosen), QStringLiteral("ZENTRAL AG")); }},
    {"TheChosenDeleted", [](HeldChoice& f, Kind k) { remove(f, numberOf(k, kChosen)); }},
    {"AWholeRead", [](HeldChoice& f, Kind k) { readWhole(f, k); }},
};

struct TypedCase {
    TypedBox box;
    Typing typing;
    LineEvent event;
};
std::ostream& operator<<(std::ostream& os, const TypedCase& c)
{
    return os << c.box.name << '/' << c.typing.name << '/' << c.event.name;
}

class TypedHeld : public HeldChoice, public ::testing::WithParamInterface<TypedCase> {};

// The user picks an entry, then types in the line; another workstation changes the entry picked.
// The line stands as the user left it, the next key goes where it would have gone, and the
// window's press takes what the line shows.
TEST_P(TypedHeld, WhatTheUserTypedStandsThroughAChangeElsewhereAndThePressTakesIt)
{
    const TypedBox& b = GetParam().box;
    const Typing& typing = GetParam().typing;
    TypedIn in = b.open(*this);
    ASSERT_TRUE(in.box) << "the box did not open";
    keyboardIn(in.box);
    ASSERT_FALSE(HasFatalFailure());
    QLineEdit* edit = in.box->lineEdit();
    in.box->setCurrentIndex(ui::rowOfNumber(in.box, numberOf(b.kind, kChosen)));
    ASSERT_EQ(edit->text(), typedAs(b.numbers, b.kind, kChosen));
    typing.type(edit, b.numbers, b.kind);
    const LineSeen typed = LineSeen::of(edit);
    const QString meant = typedAs(b.numbers, b.kind, typing.meant);
    ASSERT_EQ(typed.text, meant) << typed;

    GetParam().event.happen(*this, b.kind);
    ASSERT_FALSE(HasFatalFailure());

    EXPECT_EQ(LineSeen::of(edit), typed);
    if (typing.completes) {
        // The next key replaces the completed rest, as it would have.
        typeKeys(edit, meant.mid(typed.cursor, 1));
        closeCompletionList();
        EXPECT_EQ(edit->text(), meant);
        EXPECT_EQ(edit->cursorPosition() + edit->selectedText().size(), meant.size());
    }
    EXPECT_EQ(in.press(), numberOf(b.kind, typing.meant));
}

std::vector<TypedCase> allTypedCases()
{
    std::vector<TypedCase> out;
    for (const TypedBox& b : kTypedBoxes)
        for (const Typing& t : kTypings)
            for (const LineEvent& e : kLineEvents)
                out.push_back({b, t, e});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Boxes, TypedHeld, ::testing::ValuesIn(allTypedCases()),
                         [](const ::testing::TestParamInfo<TypedCase>& info) {
                             return std::string(info.param.box.name) + "_" + info.param.typing.name + "_"
                                    + info.param.event.name;
                         });

// ---------------------------------------------------------------- contacts a key cannot tell apart

// Contacts books from before the key rule may hold: two whose numbers read the same once trimmed,
// two of one number, and one without a number. The one the user chooses is the last made.
struct Alike {
    const char* name;
    // Puts them in the books; the id of the one chosen.
    std::function<qint64(HeldChoice&)> make;
    const char* chosenName;
};

const Alike kAlike[] = {
    {"TheSecondOfTwoThatReadAlikeTrimmed",
     [](HeldChoice& f) {
         f.rows.contact(QStringLiteral("C001"), QStringLiteral("Customer"), {{"Account_Name", "TWIN ONE"}});
         return f.rows.contact(QStringLiteral("C001\u200B"), QStringLiteral("Customer"), {{"Account_Name", "TWIN TWO"}});
     },
     "TWIN TWO"},
    {"TheSecondOfTwoOfOneNumber",
     [](HeldChoice& f) {
         f.rows.contact(QStringLiteral("C002"), QStringLiteral("Customer"), {{"Account_Name", "TWIN ONE"}});
         return f.rows.contact(QStringLiteral("C002"), QStringLiteral("Customer"),
                               {{"Account_Name", "TWIN TWO"}, {"IDREF", "C002CUSTOMER2"}});
     },
     "TWIN TWO"},
    {"OneWithoutANumber",
     [](HeldChoice& f) {
         return f.rows.contact(QString(), QStringLiteral("Customer"),
                               {{"Account_Name", "NAMELESS KG"}, {"IDREF", "NONUMBERCUSTOMER"}});
     },
     "NAMELESS KG"},
};

const LineEvent kUnrelated[] = {
    {"AWholeRead", [](HeldChoice& f, Kind k) { readWhole(f, k); }},
    {"AnUnrelatedInsert", [](HeldChoice& f, Kind k) { add(f, k, 15, "BAHN AG"); }},
    {"AnUnrelatedRename", [](HeldChoice& f, Kind k) { rename(f, numberOf(k, 10), QStringLiteral("PARK AG")); }},
};

const Box kAlikeBoxes[] = {
    {"APlainBox", Kind::Customer, false, [](HeldChoice& f) { return ownCombo(f, Kind::Customer, {}, false); }},
    {"APlainBoxDroppedDown", Kind::Customer, false,
     [](HeldChoice& f) { return ownCombo(f, Kind::Customer, {}, true); }},
    {"TheOrdersCustomerList", Kind::Customer, false, [](HeldChoice& f) { return orderCustomerList(f, 0); }},
};

struct AlikeCase {
    Box box;
    Alike alike;
    LineEvent event;
};
std::ostream& operator<<(std::ostream& os, const AlikeCase& c)
{
    return os << c.box.name << '/' << c.alike.name << '/' << c.event.name;
}

class AlikeHeld : public HeldChoice, public ::testing::WithParamInterface<AlikeCase> {};

TEST_P(AlikeHeld, TheContactChosenStaysChosenThroughAnUnrelatedChange)
{
    const qint64 id = GetParam().alike.make(*this);
    readWhole(*this, Kind::Customer);
    ASSERT_FALSE(HasFatalFailure());
    Held held = GetParam().box.open(*this);
    ASSERT_TRUE(held.widget) << "the box did not open";
    auto* view = qobject_cast<QAbstractItemView*>(held.widget.data());
    auto* combo = qobject_cast<QComboBox*>(held.widget.data());
    QAbstractItemModel* model = view ? view->model() : combo->model();
    int row = 0;
    while (row < model->rowCount() && model->index(row, 0).data(KeyedRows::IdentityRole).toLongLong() != id)
        ++row;
    ASSERT_LT(row, model->rowCount()) << "the contact is not offered";
    held.chooseAt(row);
    ASSERT_EQ(held.identity().toLongLong(), id);

    GetParam().event.happen(*this, Kind::Customer);
    ASSERT_FALSE(HasFatalFailure());

    EXPECT_EQ(held.identity().toLongLong(), id) << "now holds " << held.shown().toStdString();
    EXPECT_EQ(held.shown(), QString::fromLatin1(GetParam().alike.chosenName));
}

std::vector<AlikeCase> allAlikeCases()
{
    std::vector<AlikeCase> out;
    for (const Box& b : kAlikeBoxes)
        for (const Alike& a : kAlike)
            for (const LineEvent& e : kUnrelated)
                out.push_back({b, a, e});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Boxes, AlikeHeld, ::testing::ValuesIn(allAlikeCases()),
                         [](const ::testing::TestParamInfo<AlikeCase>& info) {
                             return std::string(info.param.box.name) + "_" + info.param.alike.name + "_"
                                    + info.param.event.name;
                         });

}  // namespace
