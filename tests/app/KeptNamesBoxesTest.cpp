// The boxes of contacts over the one list of kept names: what they offer, in which order, and how
// another workstation's notice reaches every open box where it stands.
#include "support/AppFixture.h"
#include "support/Child.h"
#include "support/ContactCard.h"
#include "support/ListPick.h"
#include "support/OtherWorkstation.h"

#include "app/Registration.h"
#include "contacts/rules/Contacts.h"
#include "contacts/windows/ContactListWindow.h"
#include "contacts/windows/ContactWindows.h"
#include "core/KeptLists.h"
#include "core/KeptNamesModel.h"
#include "core/TextHelpers.h"
#include "returns/windows/ReturnWindows.h"
#include "sage/windows/ExportContactsWindow.h"
#include "sage/windows/SageWindows.h"
#include "sales/windows/SalesOrderWindow.h"
#include "sales/windows/SalesWindows.h"

#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QCollator>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <functional>

namespace {

using Kind = KeptContacts::Kind;

Session office()
{
    Session s;
    s.currentUser = QStringLiteral("BOSS");
    s.adminUser = true;
    return s;
}

class KeptNamesBoxes : public AppFixture {
protected:
    std::unique_ptr<Database> other;

    void SetUp() override
    {
        AppFixture::SetUp();
        ctx.session.currentUser = QStringLiteral("ANN");
        ctx.session.adminUser = true;
        ctx.session.toolbarValue = ctx.session.heldRights = 0xFFF;
        rows.setting("Tax_Code", "T0", "0");
        // Names whose order differs between letter codes, letter case and the user's language.
        rows.contact("C001", "Customer", {{"Account_Name", "beta ltd"}});
        rows.contact("C002", "Customer", {{"Account_Name", "ACME LTD"}});
        rows.contact("C003", "Customer", {{"Account_Name", "Ärger GmbH"}});
        rows.contact("C004", "Customer", {{"Account_Name", "ZETA LTD"}});
        rows.contact("C005", "Customer", {{"Account_Name", "acme ltd"}});
        rows.contact("C006", "Customer", {{"Account_Name", "Emile & Co"}});
        rows.contact("S001", "Supplier", {{"Account_Name", "PARTS CO"}});
        rows.contact("S002", "Supplier", {{"Account_Name", "alpha parts"}});
        startBesideAnother(t, cache, other);
        registerAllWindows(ctx);
    }
    void TearDown() override
    {
        windows.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        other.reset();
    }

    // The names of a kind as a fresh read of the books gives them, in the user's language, two
    // contacts of one name by their numbers (letter case aside, then letter for letter).
    QStringList freshNames(const QString& status)
    {
        auto all = kept::readAllContacts(t.db(), 0);
        EXPECT_TRUE(all.ok());
        QVector<ContactRow> of;
        for (const ContactRow& c : all ? *all : QVector<ContactRow>())
            if (c.status.compare(status, Qt::CaseInsensitive) == 0)
                of << c;
        const QCollator collator;
        std::stable_sort(of.begin(), of.end(), [&](const ContactRow& a, const ContactRow& b) {
            if (const int c = collator.compare(KeptContacts::shownName(a), KeptContacts::shownName(b)); c != 0)
                return c < 0;
            if (const int c = text::compareLowered(a.accountNo, b.accountNo); c != 0)
                return c < 0;
            return a.accountNo.compare(b.accountNo) < 0;
        });
        QStringList out;
        for (const ContactRow& c : of)
            out << KeptContacts::shownName(c);
        return out;
    }

    QListView* customerListOfANewOrder()
    {
        navigator.openSalesOrders();
        auto* order = windows.find<SalesOrderWindow>(kSalesOrderName);
        EXPECT_NE(order, nullptr);
        if (!order)
            return nullptr;
        child<QPushButton>(order, "cbtNewSO")->click();
        child<QPushButton>(order, "findCustCbt_0")->click();
        return child<QListView>(order, "custLst_0");
    }
    QComboBox* nameBoxOf(const QString& kind)
    {
        navigator.openContacts(kind);
        QWidget* list = windows.find(kContactListName);
        EXPECT_NE(list, nullptr);
        return list ? child<QComboBox>(list, "cboCustomer") : nullptr;
    }
    static QStringList entries(const QComboBox* box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
};

TEST_F(KeptNamesBoxes, EveryBoxOfAKindOffersItsNamesInTheOrderOfAFreshReadOverOneList)
{
    QListView* orderList = customerListOfANewOrder();
    ASSERT_NE(orderList, nullptr);
    auto* order = windows.find<SalesOrderWindow>(kSalesOrderName);
    auto* otherTab = child<QListView>(order, "custLst_1");
    QComboBox* customers = nameBoxOf(QStringLiteral("Customer"));
    ASSERT_NE(customers, nullptr);

    const QStringList expected = freshNames(QStringLiteral("Customer"));
    ASSERT_EQ(expected.size(), 6);
    EXPECT_EQ(shownTexts(orderList), expected);
    EXPECT_EQ(shownTexts(otherTab), expected);
    EXPECT_EQ(entries(customers), expected);
    // One list of names behind them all, none copied into a box.
    EXPECT_EQ(orderList->model(), customers->model());
    EXPECT_EQ(otherTab->model(), customers->model());

    windows.unloadAll();
    QComboBox* suppliers = nameBoxOf(QStringLiteral("Supplier"));
    ASSERT_NE(suppliers, nullptr);
    EXPECT_EQ(entries(suppliers), freshNames(QStringLiteral("Supplier")));
}

// Another workstation adds a customer, renames one and deletes one while the sales order's list
// stands open on a customer and the customers' name box holds typed text: each box shows the
// change where a fresh read puts it, told row by row, never filled again, and the list keeps its
// customer chosen and the box its text.
TEST_F(KeptNamesBoxes, ANoticePutsEachChangedContactInPlaceInEveryOpenBox)
{
    QListView* orderList = customerListOfANewOrder();
    ASSERT_NE(orderList, nullptr);
    ASSERT_EQ(chooseText(orderList, QStringLiteral("ZETA LTD")), 1);
    QComboBox* box = nameBoxOf(QStringLiteral("Customer"));
    ASSERT_NE(box, nullptr);
    box->lineEdit()->clear();
    QTest::keyClicks(box->lineEdit(), QStringLiteral("ZE"));

    QAbstractItemModel* names = orderList->model();
    QAbstractItemModelTester tester(names, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy inserted(names, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(names, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(names, &QAbstractItemModel::rowsMoved);
    QSignalSpy reset(names, &QAbstractItemModel::modelReset);

    ASSERT_TRUE(contacts::addContact(*other, office(), Right::Customer, card("Customer", "C007", "MEIER KG")).ok());
    {
        Transaction tx(*other);
        ASSERT_TRUE(other->selectRaw("UPDATE contacts SET Account_Name = 'YANKEE LTD' WHERE Account_No = 'C001'").ok());
        other->notices().contactChanged(QStringLiteral("Customer"), QStringLiteral("C001"));
        ASSERT_TRUE(tx.commit().ok());
    }
    ASSERT_TRUE(contacts::deleteContact(*other, office(), Right::Customer, "C005", "Customer").ok());
    untilHeard(t.db(), [&] {
        return cache.contactsNumbered(QStringLiteral("C007")).size() == 1
               && cache.contactsNumbered(QStringLiteral("C005")).isEmpty()
               && cache.contactsNumbered(QStringLiteral("C001")).value(0).accountName == QLatin1String("YANKEE LTD");
    });

    const QStringList expected = freshNames(QStringLiteral("Customer"));
    EXPECT_TRUE(expected.contains(QStringLiteral("MEIER KG")) && expected.contains(QStringLiteral("YANKEE LTD")));
    EXPECT_EQ(shownTexts(orderList), expected);
    EXPECT_EQ(entries(box), expected);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(orderList->currentIndex().data(KeptNamesModel::NumberRole).toString(), QStringLiteral("C004"));
    EXPECT_EQ(box->lineEdit()->text(), QStringLiteral("ZE"));
}

// Typing in the customer list's name box completes the text, as Qt's completer does, to the first
// name in the box that begins with it, letter case aside; the rest is selected, so that the next
// key replaces it, and Backspace takes it away.
TEST_F(KeptNamesBoxes, TypingInTheNameBoxCompletesToTheFirstNameThatBeginsWithIt)
{
    QComboBox* box = nameBoxOf(QStringLiteral("Customer"));
    ASSERT_NE(box, nullptr);
    QLineEdit* edit = box->lineEdit();
    // The user works in the box: its window active, the keyboard in it.
    box->window()->show();
    box->window()->activateWindow();
    QApplication::setActiveWindow(box->window());
    box->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(box->window()));
    ASSERT_TRUE(edit->hasFocus());
    const QStringList offered = entries(box);
    for (const QString& typed : {QStringLiteral("a"), QStringLiteral("AC"), QStringLiteral("acme l"), QStringLiteral("Ä"),
                                 QStringLiteral("är"), QStringLiteral("e"), QStringLiteral("ZETA LTD"), QStringLiteral("x"),
                                 QStringLiteral("beta  ")}) {
        edit->clear();
        // Each character as its key types it, the letters beyond ASCII among them.
        for (const QChar ch : typed)
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key(ch.toUpper().unicode()), QString(ch), Qt::NoModifier);
        QString first;
        for (const QString& name : offered)
            if (name.startsWith(typed, Qt::CaseInsensitive)) {
                first = name;
                break;
            }
        const QString completed = first.isEmpty() ? typed : typed + first.mid(typed.size());
        EXPECT_EQ(edit->text(), completed) << typed.toStdString();
        EXPECT_EQ(edit->selectedText(), completed.mid(typed.size())) << typed.toStdString();
        if (completed != typed) {
            QTest::keyClick(edit, Qt::Key_Backspace);
            EXPECT_EQ(edit->text(), typed) << "Backspace takes the completion away";
        }
    }
}

// ---- the lists of customers' numbers: New Credit's box and the ledger export's two lists

// A list of the kept customers' numbers as a window offers it: the widget, and what it shows.
struct NumberList {
    const char* name;
    std::function<QWidget*(AppContext&)> open;
};

class NumberLists : public KeptNamesBoxes, public ::testing::WithParamInterface<NumberList> {
protected:
    void SetUp() override
    {
        KeptNamesBoxes::SetUp();
        if (HasFatalFailure())
            return;
        // Numbers whose order differs between letter codes and the user's language, a customer
        // of another letter case in its status, and one without a number.
        rows.contact(QStringLiteral("c010"), QStringLiteral("Customer"));
        rows.contact(QStringLiteral("\u00C401"), QStringLiteral("Customer"));
        rows.contact(QStringLiteral("B007"), QStringLiteral("customer"));
        rows.contact(QString(), QStringLiteral("Customer"));
        ASSERT_TRUE(cache.getContacts());
    }

    // The customers' numbers as a fresh read of the books gives them: every customer that has
    // one, letter for letter in the order of the numbers.
    QStringList freshNumbers()
    {
        auto all = kept::readAllContacts(t.db(), 0);
        EXPECT_TRUE(all.ok());
        QStringList out;
        for (const ContactRow& c : all ? *all : QVector<ContactRow>())
            if (c.status.compare(QLatin1String("Customer"), Qt::CaseInsensitive) == 0 && !c.accountNo.isEmpty())
                out << c.accountNo;
        std::sort(out.begin(), out.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
        return out;
    }
    static QStringList shown(QWidget* w)
    {
        if (auto* box = qobject_cast<QComboBox*>(w))
            return entries(box);
        return shownTexts(qobject_cast<QAbstractItemView*>(w));
    }
    static QAbstractItemModel* modelOf(QWidget* w)
    {
        if (auto* box = qobject_cast<QComboBox*>(w))
            return box->model();
        return qobject_cast<QAbstractItemView*>(w)->model();
    }
};

TEST_P(NumberLists, OfferEveryCustomersNumberInTheOrderOfAFreshRead)
{
    QWidget* list = GetParam().open(ctx);
    ASSERT_NE(list, nullptr);
    const QStringList expected = freshNumbers();
    ASSERT_EQ(expected.size(), 9);
    EXPECT_EQ(expected.value(7), QStringLiteral("c010")) << "letter for letter: after every capital";
    EXPECT_EQ(shown(list), expected);
}

// Another workstation adds a customer, renames one and deletes one while the list stands open on
// a number: the list shows the change where a fresh read puts it, told row by row, never filled
// again, and keeps its number chosen or its text typed.
TEST_P(NumberLists, ANoticePutsEachChangedCustomerInPlace)
{
    QWidget* list = GetParam().open(ctx);
    ASSERT_NE(list, nullptr);
    auto* box = qobject_cast<QComboBox*>(list);
    auto* view = qobject_cast<QAbstractItemView*>(list);
    if (box) {
        box->lineEdit()->clear();
        QTest::keyClicks(box->lineEdit(), QStringLiteral("C00"));
    } else {
        ASSERT_EQ(chooseText(view, QStringLiteral("C004")), 1);
    }
    QAbstractItemModel* numbers = modelOf(list);
    QAbstractItemModelTester tester(numbers, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy inserted(numbers, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(numbers, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(numbers, &QAbstractItemModel::modelReset);

    ASSERT_TRUE(contacts::addContact(*other, office(), Right::Customer, card("Customer", "C0035", "MEIER KG")).ok());
    {
        Transaction tx(*other);
        ASSERT_TRUE(other->selectRaw("UPDATE contacts SET Account_Name = 'YANKEE LTD' WHERE Account_No = 'C001'").ok());
        other->notices().contactChanged(QStringLiteral("Customer"), QStringLiteral("C001"));
        ASSERT_TRUE(tx.commit().ok());
    }
    ASSERT_TRUE(contacts::deleteContact(*other, office(), Right::Customer, "C005", "Customer").ok());
    untilHeard(t.db(), [&] {
        return cache.contactsNumbered(QStringLiteral("C0035")).size() == 1
               && cache.contactsNumbered(QStringLiteral("C005")).isEmpty()
               && cache.contactsNumbered(QStringLiteral("C001")).value(0).accountName == QLatin1String("YANKEE LTD");
    });

    const QStringList expected = freshNumbers();
    EXPECT_TRUE(expected.contains(QStringLiteral("C0035")) && !expected.contains(QStringLiteral("C005")));
    EXPECT_EQ(shown(list), expected);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(reset.count(), 0);
    if (box) {
        EXPECT_EQ(box->lineEdit()->text(), QStringLiteral("C00"));
    } else {
        EXPECT_EQ(view->currentIndex().data().toString(), QStringLiteral("C004"));
    }
}

// New Credit's box offers in its popup every customer's number that begins with the text typed,
// letter case aside, in the numbers' order, and Return takes the entry highlighted, as Qt's own
// popup over the whole list did.
TEST_F(KeptNamesBoxes, NewCreditsPopupOffersEveryNumberThatBeginsWithTheTextTyped)
{
    rows.contact(QStringLiteral("c010"), QStringLiteral("Customer"));
    rows.contact(QStringLiteral("\u00C401"), QStringLiteral("Customer"));
    ASSERT_TRUE(cache.getContacts());
    navigator.openNewCredit();
    QWidget* w = windows.find(kNewCreditName);
    ASSERT_NE(w, nullptr);
    auto* box = child<QComboBox>(w, "cboCust");
    w->show();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    box->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    QAbstractItemView* popup = box->completer()->popup();
    auto offered = [&] {
        QStringList out;
        for (int r = 0; r < popup->model()->rowCount(); ++r)
            out << popup->model()->index(r, 0).data().toString();
        return out;
    };
    for (const auto& [typed, expected] :
         {std::pair{QStringLiteral("c0"), QStringList{"C001", "C002", "C003", "C004", "C005", "C006", "c010"}},
          std::pair{QStringLiteral("\u00E4"), QStringList{"\u00C401"}}, std::pair{QStringLiteral("x"), QStringList{}}}) {
        box->lineEdit()->clear();
        // Each character as its key types it, the letters beyond ASCII among them.
        for (const QChar ch : typed)
            QTest::sendKeyEvent(QTest::Click, box->lineEdit(), Qt::Key(ch.toUpper().unicode()), QString(ch),
                                Qt::NoModifier);
        EXPECT_EQ(popup->isVisible(), !expected.isEmpty()) << typed.toStdString();
        if (popup->isVisible()) {
            EXPECT_EQ(offered(), expected) << typed.toStdString();
        }
    }
    box->lineEdit()->clear();
    QTest::keyClicks(box->lineEdit(), QStringLiteral("c0"));
    ASSERT_TRUE(popup->isVisible());
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(box->lineEdit()->text(), QStringLiteral("C002"));
    EXPECT_EQ(box->currentData(KeptNamesModel::NumberRole).toString(), QStringLiteral("C002"));
}

// New Credit's popup up, scrolled down to a customer highlighted in it, and a change made on
// another workstation heard: the highlight stays on that customer where it stood on the screen,
// and Return takes that customer. Where the customer highlighted was deleted, the highlight goes
// where a list view puts a current row taken out: to the entry above it, which Return takes.
struct PopupChange {
    const char* name;
    std::function<void(KeptNamesBoxes&)> happen;
    const char* highlightedAfter;
    bool heldInPlace;  // highlighted still, and where it stood
};
void PrintTo(const PopupChange& c, std::ostream* os) { *os << c.name; }

class NewCreditPopupHeld : public KeptNamesBoxes, public ::testing::WithParamInterface<PopupChange> {
public:
    void add(const char* number)
    {
        ASSERT_TRUE(contacts::addContact(*other, office(), Right::Customer, card("Customer", number, "NEU KG")).ok());
        untilHeard(t.db(), [&] { return cache.contactsNumbered(QString::fromLatin1(number)).size() == 1; });
    }
    void renameHighlighted()
    {
        {
            Transaction tx(*other);
            ASSERT_TRUE(other->selectRaw("UPDATE contacts SET Account_Name = 'UMBENANNT AG' WHERE Account_No = 'C0120'").ok());
            other->notices().contactChanged(QStringLiteral("Customer"), QStringLiteral("C0120"));
            ASSERT_TRUE(tx.commit().ok());
        }
        untilHeard(t.db(), [&] {
            return cache.contactsNumbered(QStringLiteral("C0120")).value(0).accountName == QLatin1String("UMBENANNT AG");
        });
    }
    void removeHighlighted()
    {
        ASSERT_TRUE(contacts::deleteContact(*other, office(), Right::Customer, "C0120", "Customer").ok());
        untilHeard(t.db(), [&] { return cache.contactsNumbered(QStringLiteral("C0120")).isEmpty(); });
    }
    void readWhole()
    {
        QSignalSpy whole(&cache, &LookupCache::contactsReadWhole);
        {
            Transaction tx(*other);
            other->notices().contactChanged(QStringLiteral("Customer"));
            ASSERT_TRUE(tx.commit().ok());
        }
        untilHeard(t.db(), [&] { return !whole.isEmpty(); });
    }
};

TEST_P(NewCreditPopupHeld, TheHighlightStaysOnTheSameCustomerAndReturnTakesIt)
{
    for (int i = 101; i <= 140; ++i)
        rows.contact(QStringLiteral("C0%1").arg(i), QStringLiteral("Customer"));
    ASSERT_TRUE(cache.getContacts());
    navigator.openNewCredit();
    QWidget* w = windows.find(kNewCreditName);
    ASSERT_NE(w, nullptr);
    auto* box = child<QComboBox>(w, "cboCust");
    w->show();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    box->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    QTest::keyClicks(box->lineEdit(), QStringLiteral("c0"));
    QAbstractItemView* popup = box->completer()->popup();
    ASSERT_TRUE(popup->isVisible());
    for (int i = 0; i < 60 && popup->currentIndex().data().toString() != QLatin1String("C0120"); ++i)
        QTest::keyClick(popup, Qt::Key_Down);
    ASSERT_EQ(popup->currentIndex().data().toString(), QStringLiteral("C0120"));
    ASSERT_EQ(box->lineEdit()->text(), QStringLiteral("C0120"));
    const int stoodAt = popup->visualRect(popup->currentIndex()).top();
    ASSERT_GT(popup->indexAt(QPoint(0, 0)).row(), 0) << "the popup was scrolled down to it";

    GetParam().happen(*this);
    ASSERT_FALSE(HasFatalFailure());

    ASSERT_TRUE(popup->isVisible());
    const QString after = QString::fromLatin1(GetParam().highlightedAfter);
    EXPECT_EQ(popup->currentIndex().data().toString(), after);
    EXPECT_EQ(popup->selectionModel()->isSelected(popup->currentIndex()), GetParam().heldInPlace);
    if (GetParam().heldInPlace) {
        EXPECT_EQ(popup->visualRect(popup->currentIndex()).top(), stoodAt);
        EXPECT_EQ(box->lineEdit()->text(), after);
    } else {
        EXPECT_EQ(box->lineEdit()->text(), QStringLiteral("c0")) << "the line shows what was typed again";
    }
    // Return takes the customer highlighted, and none where the highlighted one was deleted.
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(box->lineEdit()->text(), after.isEmpty() ? QStringLiteral("c0") : after);
    EXPECT_EQ(box->currentData(KeptNamesModel::NumberRole).toString(), after);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, NewCreditPopupHeld,
    ::testing::Values(PopupChange{"AddedBefore", [](KeptNamesBoxes& f) { static_cast<NewCreditPopupHeld&>(f).add("C0115X"); },
                                  "C0120", true},
                      PopupChange{"AddedAfter", [](KeptNamesBoxes& f) { static_cast<NewCreditPopupHeld&>(f).add("C0125X"); },
                                  "C0120", true},
                      PopupChange{"RenamedInPlace",
                                  [](KeptNamesBoxes& f) { static_cast<NewCreditPopupHeld&>(f).renameHighlighted(); },
                                  "C0120", true},
                      PopupChange{"Deleted",
                                  [](KeptNamesBoxes& f) { static_cast<NewCreditPopupHeld&>(f).removeHighlighted(); },
                                  "", false},
                      PopupChange{"ReadWhole", [](KeptNamesBoxes& f) { static_cast<NewCreditPopupHeld&>(f).readWhole(); },
                                  "C0120", true}),
    [](const ::testing::TestParamInfo<PopupChange>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Lists, NumberLists,
    ::testing::Values(NumberList{"NewCreditCustomers",
                                 [](AppContext& c) -> QWidget* {
                                     c.navigator->openNewCredit();
                                     QWidget* w = c.windows->find(kNewCreditName);
                                     return w ? child<QComboBox>(w, "cboCust") : nullptr;
                                 }},
                      NumberList{"LedgerExportExcludeList",
                                 [](AppContext& c) -> QWidget* {
                                     QWidget* w = c.windows->open(kExportContactsName);
                                     return w ? child<QListView>(w, "lstKeep") : nullptr;
                                 }}),
    [](const ::testing::TestParamInfo<NumberList>& info) { return std::string(info.param.name); });

// The export's two lists split the kept numbers by the user's choice: a number moved out stays
// out through the notices, a customer added elsewhere joins the Exclude list, and one deleted
// elsewhere leaves the list it stood in.
TEST_F(KeptNamesBoxes, TheExportsListsFollowTheNoticesAndKeepWhatWasMovedOut)
{
    auto* w = qobject_cast<ExportContactsWindow*>(windows.open(kExportContactsName));
    ASSERT_NE(w, nullptr);
    auto* keep = child<QListView>(w, "lstKeep");
    auto* out = child<QListView>(w, "lstOut");
    for (const char* number : {"C004", "C002"}) {
        ASSERT_EQ(chooseText(keep, QString::fromLatin1(number)), 1);
        w->moveOut();
    }
    ASSERT_EQ(shownTexts(out), (QStringList{"C002", "C004"}));
    QAbstractItemModelTester keepTester(keep->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester outTester(out->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);

    ASSERT_TRUE(contacts::addContact(*other, office(), Right::Customer, card("Customer", "C0035", "MEIER KG")).ok());
    ASSERT_TRUE(contacts::deleteContact(*other, office(), Right::Customer, "C004", "Customer").ok());
    untilHeard(t.db(), [&] {
        return cache.contactsNumbered(QStringLiteral("C0035")).size() == 1
               && cache.contactsNumbered(QStringLiteral("C004")).isEmpty();
    });
    EXPECT_EQ(shownTexts(keep), (QStringList{"C001", "C003", "C0035", "C005", "C006"}));
    EXPECT_EQ(shownTexts(out), QStringList{"C002"});

    // Put back, it stands where its number goes.
    ASSERT_EQ(chooseText(out, QStringLiteral("C002")), 1);
    w->moveIn();
    EXPECT_EQ(shownTexts(keep), (QStringList{"C001", "C002", "C003", "C0035", "C005", "C006"}));
    EXPECT_TRUE(shownTexts(out).isEmpty());
}

}  // namespace
