// Open list windows on one workstation while another commits: the rows the other's notice names
// are read in one statement and put in place in the open list, as the list was read (its tab, its
// filter), the user's selected row and the rows in view staying where they are; a notice that
// names no rows has the list read once, when its window next comes to the front.
#include "support/AppFixture.h"
#include "support/OtherWorkstation.h"

#include "app/Registration.h"
#include "contacts/rules/ContactQueries.h"
#include "contacts/windows/ContactWindows.h"
#include "fulfilment/windows/DespatchWindows.h"
#include "fulfilment/windows/InvoiceWindows.h"
#include "purchasing/windows/PurchasingWindows.h"
#include "returns/windows/ReturnWindows.h"
#include "sales/windows/SalesWindows.h"
#include "stock/rules/StockQueries.h"
#include "stock/windows/StockWindows.h"
#include "support/Child.h"
#include "support/KeptPictures.h"
#include "support/ListRead.h"
#include "ui/RowSetModel.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <algorithm>
#include <functional>
#include <iterator>
#include <ostream>
#include <vector>

namespace {

// Each list holds the rows of keys 10, 20, ... 600, more than its window shows at once.
constexpr int kListed = 60;
const QDateTime kWhen(QDate(2026, 3, 2), QTime(10, 0));

// One list window: the rows of its list, how its user opens it, and what another workstation
// commits to a row of it.
struct ListWindow {
    const char* name;
    const QString* window;
    const char* grid;
    const char* statement;  // the command of the list's statements
    int keyColumn;
    bool newestFirst;  // the list's order puts the highest key first
    // Row `k` of the list, as this workstation's books hold it.
    std::function<void(Rows&, int k)> add;
    const char* table;
    const char* keyName;
    const char* shownColumn;  // a column the list shows, at `shownAt`
    int shownAt;
    const char* leave;  // a statement, bound to a row's key, after which the list does not show it
    // The notice of a work on the row of `key`; with no key, of a work that names no rows.
    std::function<void(ChangeNotices&, const QVariant& key)> mark;
    std::function<void(AppNavigator&, WindowRegistry&)> open;
    bool textKeys = false;
    bool namesItsRowsAlways = false;  // no notice of its kind names no rows
    // Its whole list is read on a connection of its own (a large office's customers), shown once
    // read: its whole reads are seen by the grid's model being set anew, not on this connection.
    bool readsAside = false;
};

std::ostream& operator<<(std::ostream& os, const ListWindow& w) { return os << w.name; }

// A work that changed more documents than one notice names is heard as "some changed".
std::function<void(ChangeNotices&, const QVariant&)> documents(ChangeNotices::Document kind)
{
    return [kind](ChangeNotices& n, const QVariant& key) {
        if (key.isValid()) {
            n.documentChanged(kind, key.toLongLong());
            return;
        }
        for (int many = 0; many < 1500; ++many)
            n.documentChanged(kind, 9000000 + many);
    };
}

QString accountOf(int k) { return QStringLiteral("C%1").arg(k, 3, 10, QLatin1Char('0')); }

const ListWindow kWindows[] = {
    {"PurchaseOrders", &kOrderListName, "POGrd", "POListCmd", 0, true,
     [](Rows& r, int k) { r.insert("purchase_order", {{"PO_No", k}, {"Status", "Pending"}, {"Supplier_No", "S001"}}); },
     "purchase_order", "PO_No", "Supplier_No", 2, "UPDATE purchase_order SET Status = 'Complete' WHERE PO_No = ?",
     documents(ChangeNotices::Document::PurchaseOrder), [](AppNavigator& nav, WindowRegistry&) { nav.openPurchaseOrders(); },
     false, false, true},
    {"Invoices", &kInvoiceWindowName, "InvoiceGrd", "InvoiceCmd", 0, true,
     [](Rows& r, int k) {
         r.insert("sales_order", {{"Sales_Order_No", k}, {"Status", "Complete"}, {"Customer_No", "C001"}});
         r.insert("invoice", {{"Invoice_No", k}, {"Sales_Order_No", k}, {"Customer_No", "C001"},
                              {"Company_Name", "ACME LTD"}, {"Status", "Complete"}, {"Invoice_Date", kWhen}});
     },
     "invoice", "Invoice_No", "Company_Name", 3, "DELETE FROM invoice WHERE Invoice_No = ?",
     documents(ChangeNotices::Document::Invoice), [](AppNavigator& nav, WindowRegistry&) { nav.openInvoices(); },
     false, false, true},
    {"SalesOrders", &kSalesOrderName, "SalesOrderGrd", "SalesOrderListCmd", 0, false,
     [](Rows& r, int k) {
         r.insert("sales_order", {{"Sales_Order_No", k}, {"Status", "Pending"}, {"Customer_No", "C001"},
                                  {"Sales_Person", "ANN"}, {"Order_Date", kWhen}});
     },
     "sales_order", "Sales_Order_No", "Customer_No", 1,
     "UPDATE sales_order SET Status = 'Complete' WHERE Sales_Order_No = ?",
     documents(ChangeNotices::Document::SalesOrder), [](AppNavigator& nav, WindowRegistry&) { nav.openSalesOrders(); },
     false, false, true},
    {"Despatches", &kDespatchListName, "DespatchListGrd", "DespatchListCmd", 1, true,
     [](Rows& r, int k) {
         r.insert("despatch", {{"Despatch_No", k}, {"Sales_Order_No", k}, {"Status", "Pending"}, {"Customer_No", "C001"}});
     },
     "despatch", "Despatch_No", "Despatcher", 7, "UPDATE despatch SET Status = 'Complete' WHERE Despatch_No = ?",
     documents(ChangeNotices::Document::Despatch), [](AppNavigator& nav, WindowRegistry&) { nav.openDespatch(); },
     false, false, true},
    {"Returns", &kReturnsListName, "returnsListGrd", "ReturnsListCmd", 0, false,
     [](Rows& r, int k) { r.insert("return_s", {{"Return_No", k}, {"Status", "Pending"}, {"Customer_No", "C001"}}); },
     "return_s", "Return_No", "Engineer", 2, "UPDATE return_s SET Status = 'Complete' WHERE Return_No = ?",
     documents(ChangeNotices::Document::Return), [](AppNavigator& nav, WindowRegistry&) { nav.openReturns(); },
     false, false, true},
    {"Credits", &kCreditListName, "creditsListGrd", "CreditsListCmd", 0, false,
     [](Rows& r, int k) {
         r.insert("credits", {{"Credit_No", k}, {"Status", "Pending"}, {"Customer_No", "C001"}, {"Net", "10"}, {"Tax", "2"}});
     },
     "credits", "Credit_No", "Customer_No", 6, "UPDATE credits SET Status = 'Complete' WHERE Credit_No = ?",
     documents(ChangeNotices::Document::Credit), [](AppNavigator& nav, WindowRegistry&) { nav.openCredits(); },
     false, false, true},
    // The customers whose name begins with what the user typed: one renamed leaves the list.
    {"Customers", &kContactListName, "contactsGrd", "ContactsCmd", 0, false,
     [](Rows& r, int k) {
         r.contact(accountOf(k), QStringLiteral("Customer"), {{"Account_Name", QStringLiteral("ACME %1").arg(k)}});
     },
     "contacts", "Account_No", "Contact_Name", 2, "UPDATE contacts SET Account_Name = 'ZENITH TRADING' WHERE Account_No = ?",
     [](ChangeNotices& n, const QVariant& key) { n.contactChanged(QStringLiteral("Customer"), key.toString()); },
     [](AppNavigator& nav, WindowRegistry& windows) {
         nav.openContacts(QStringLiteral("Customer"));
         QLineEdit* filter = child<QComboBox>(windows.find(kContactListName), "cboCustomer")->lineEdit();
         filter->clear();
         QTest::keyClicks(filter, QStringLiteral("ACME"));
         QTest::keyClick(filter, Qt::Key_Return);
     },
     true, false, true},
    {"Stock", &kStockWindowName, "batchGrid", "StockBatchCmd", 0, false,
     [](Rows& r, int k) { r.stockLine({{"Batch_Code", k}, {"Quantity_available", 1}}); },
     "stock_batch", "Batch_Code", "Location", 10, "UPDATE stock_batch SET Category = 'TABLETS' WHERE Batch_Code = ?",
     [](ChangeNotices& n, const QVariant& key) { n.stockLineChanged(key.toLongLong()); },
     [](AppNavigator& nav, WindowRegistry&) { nav.openStockCategory(0, Right::Stock); }, false, true, true},
};

class OpenListsFollow : public AppFixture, public ::testing::WithParamInterface<ListWindow> {
protected:
    QMdiArea area;
    std::unique_ptr<Database> other;
    DataGrid* grid = nullptr;
    QVector<StatementSeen> opening;  // the list's statements its opening ran
    int resets = 0;
    int heard = 0;  // notices heard from the other workstation

    void SetUp() override
    {
        AppFixture::SetUp();
        const ListWindow& w = GetParam();
        area.resize(1280, 860);
        area.show();
        windows.setHost([this](QWidget* window) {
            // As the main window hosts it: a window that gave itself a size keeps it in its frame.
            const bool sized = window->testAttribute(Qt::WA_Resized);
            const QSize wanted = window->size();
            QMdiSubWindow* frame = area.addSubWindow(window);
            frame->setAttribute(Qt::WA_DeleteOnClose);
            QMargins margins = frame->contentsMargins();
            if (frame->layout())
                margins += frame->layout()->contentsMargins();
            if (sized)
                frame->resize(wanted.grownBy(margins));
        });
        ctx.session.currentUser = QStringLiteral("ANN");
        ctx.session.adminUser = true;
        ctx.session.toolbarValue = ctx.session.heldRights = 0xFFF;
        registerAllWindows(ctx);
        rows.category("LAPTOP");
        rows.contact("C001", "Customer", {{"Account_Name", "BETA LTD"}});
        for (int k = 10; k <= 10 * kListed; k += 10)
            w.add(rows, k);
        startBesideAnother(t, cache, other);
        if (HasFatalFailure())
            return;

        opening = listStatements(t.db().statementsRun([&] { w.open(navigator, windows); }));
        ASSERT_TRUE(w.readsAside || !opening.isEmpty());
        QWidget* window = windows.find(*w.window);
        ASSERT_NE(window, nullptr);
        untilListed(window);
        grid = child<DataGrid>(window, w.grid);
        ASSERT_NE(grid, nullptr);
        QCoreApplication::processEvents();
        ASSERT_EQ(grid->rows()->rowCount(), kListed);
        QObject::connect(grid->rows(), &QAbstractItemModel::modelReset, grid, [this] { ++resets; });
        countHeardFromElsewhere(t.db(), grid, heard);
    }
    void TearDown() override
    {
        windows.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        other.reset();
    }

    QVariant keyOf(int k) const { return GetParam().textKeys ? QVariant(accountOf(k)) : QVariant(qint64(k)); }
    QString listedKey(int row) const { return grid->rows()->table().text(row, GetParam().keyColumn).trimmed(); }
    QStringList listed() const
    {
        QStringList keys;
        for (int r = 0; r < grid->rows()->rowCount(); ++r)
            keys << listedKey(r);
        return keys;
    }
    QStringList rowTexts(int row) const
    {
        QStringList texts;
        for (int c = 0; c < grid->rows()->columnCount(); ++c)
            texts << grid->rows()->table().text(row, c);
        return texts;
    }
    // The statements among `ran` that read the list's rows. Where the server orders a list, a row
    // is also put in place by the server's comparison of its key with the listed ones, a statement
    // of the same command that reads no table: it is not one of them.
    QVector<StatementSeen> listStatements(const QVector<StatementSeen>& ran) const
    {
        const QString command = QLatin1String(GetParam().statement);
        QVector<StatementSeen> out;
        for (const StatementSeen& r : ran)
            if ((r.key == command || r.key.startsWith(command + QLatin1Char('/')))
                && r.key != q::ContactListOrder.key() && r.key != q::StockListOrder.key())
                out << r;
        return out;
    }

    // The other workstation commits `sql` on the row of key `k` with the notice of it (none named
    // when `named` is false); answers the list's statements this workstation ran as it heard it.
    QVector<StatementSeen> elsewhere(const QString& sql, int k, bool named = true)
    {
        const int before = heard;
        {
            Transaction tx(*other);
            EXPECT_TRUE(other->selectRaw(sql, {keyOf(k)}).ok());
            GetParam().mark(other->notices(), named ? keyOf(k) : QVariant());
            EXPECT_TRUE(tx.commit().ok());
        }
        return listStatements(t.db().statementsRun([&] { untilHeard(t.db(), [&] { return heard > before; }); }));
    }
    QVector<StatementSeen> changeElsewhere(int k, bool named = true)
    {
        const ListWindow& w = GetParam();
        return elsewhere(QStringLiteral("UPDATE %1 SET %2 = 'CHANGED' WHERE %3 = ?")
                             .arg(QLatin1String(w.table), QLatin1String(w.shownColumn), QLatin1String(w.keyName)),
                         k, named);
    }

    // The user has selected a row down the list and scrolled it into view below others.
    struct Place {
        QString selected;
        QString top;
    };
    Place placeTheUser()
    {
        grid->selectRowIndex(12);
        grid->scrollTo(grid->rows()->index(10, 0), QAbstractItemView::PositionAtTop);
        QCoreApplication::processEvents();
        const int top = grid->indexAt(QPoint(0, 0)).row();
        // Rows above the first in view, where the other workstation's new row goes.
        EXPECT_GE(top, 2);
        return {listedKey(12), listedKey(top)};
    }
    bool inView(int row) const
    {
        const QRect r = grid->visualRect(grid->rows()->index(row, GetParam().keyColumn));
        return r.height() > 0 && r.top() >= 0 && r.bottom() < grid->viewport()->height();
    }
    Place userPlace() const
    {
        QStringList selected;
        for (const QModelIndex& i : grid->selectionModel()->selectedRows())
            selected << listedKey(i.row());
        return {selected.join(QLatin1Char(',')), listedKey(grid->indexAt(QPoint(0, 0)).row())};
    }

    // The window comes to the front again after another window was in front.
    QVector<StatementSeen> bringToFront()
    {
        area.setActiveSubWindow(nullptr);
        return listStatements(t.db().statementsRun([&] {
            windows.open(*GetParam().window);
            QCoreApplication::processEvents();
            untilListed(windows.find(*GetParam().window));
        }));
    }
};

bool names(const StatementSeen& ran, const QString& key)
{
    return std::any_of(ran.params.begin(), ran.params.end(), [&](const QVariant& v) { return v.toString().contains(key); });
}

TEST_P(OpenListsFollow, ARowChangedElsewhereIsReadAloneAndChangesWhereItStands)
{
    const ListWindow& w = GetParam();
    const Place place = placeTheUser();
    const QStringList before = listed();
    const int row = int(before.indexOf(keyOf(300).toString()));
    ASSERT_GE(row, 0);
    QVector<QStringList> texts;
    for (int r = 0; r < before.size(); ++r)
        texts << rowTexts(r);

    const auto ran = changeElsewhere(300);

    ASSERT_EQ(ran.size(), 1);
    EXPECT_TRUE(names(ran[0], keyOf(300).toString())) << ran[0].key.toStdString();
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(listed(), before);
    for (int r = 0; r < before.size(); ++r) {
        if (r == row) {
            EXPECT_EQ(rowTexts(r).value(w.shownAt).trimmed(), QStringLiteral("CHANGED"));
            texts[r][w.shownAt] = rowTexts(r).value(w.shownAt);
        }
        EXPECT_EQ(rowTexts(r), texts[r]) << "row " << r;
    }
    const Place after = userPlace();
    EXPECT_EQ(after.selected, place.selected);
    EXPECT_EQ(after.top, place.top);
}

TEST_P(OpenListsFollow, ARowThatNoLongerMatchesLeavesTheList)
{
    const ListWindow& w = GetParam();
    const Place place = placeTheUser();
    QStringList expected = listed();
    expected.removeOne(keyOf(300).toString());

    const auto ran = elsewhere(QLatin1String(w.leave), 300);

    ASSERT_EQ(ran.size(), 1);
    EXPECT_TRUE(names(ran[0], keyOf(300).toString()));
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(listed(), expected);
    const Place after = userPlace();
    EXPECT_EQ(after.selected, place.selected);
    EXPECT_EQ(after.top, place.top);
}

// The record selected leaves the list: nothing is selected or current in its place, for the
// list's buttons to act on, and the rows in view stay.
TEST_P(OpenListsFollow, TheSelectedRecordLeavingTheListLeavesNothingSelected)
{
    const Place place = placeTheUser();
    QStringList expected = listed();
    expected.removeOne(place.selected);

    const int k = (GetParam().textKeys ? place.selected.mid(1) : place.selected).toInt();
    const auto ran = elsewhere(QLatin1String(GetParam().leave), k);

    ASSERT_EQ(ran.size(), 1);
    EXPECT_EQ(listed(), expected);
    EXPECT_TRUE(grid->selectionModel()->selectedRows().isEmpty());
    EXPECT_EQ(grid->currentRowIndex(), -1);
    EXPECT_EQ(userPlace().top, place.top);
}

TEST_P(OpenListsFollow, ANewRowThatMatchesTakesItsPlaceInTheListsOrder)
{
    const ListWindow& w = GetParam();
    const Place place = placeTheUser();
    // Second in the list's order, above the rows in view.
    const int k = w.newestFirst ? 10 * kListed - 5 : 15;
    QStringList expected = listed();
    expected.insert(1, keyOf(k).toString());
    const int before = heard;
    {
        Transaction tx(*other);
        Rows there(*other);
        w.add(there, k);
        w.mark(other->notices(), keyOf(k));
        ASSERT_TRUE(tx.commit().ok());
    }
    const auto ran = listStatements(t.db().statementsRun([&] { untilHeard(t.db(), [&] { return heard > before; }); }));

    ASSERT_EQ(ran.size(), 1);
    EXPECT_TRUE(names(ran[0], keyOf(k).toString()));
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(listed(), expected);
    const Place after = userPlace();
    EXPECT_EQ(after.selected, place.selected);
    EXPECT_EQ(after.top, place.top);
    keptPictures::keep(windows.find(*w.window)->parentWidget(), QStringLiteral("NewRowElsewhere-%1").arg(QLatin1String(w.name)));
}

// A header sort moves the rows under the user's selection: the record selected stays selected,
// current and in view, where the list's buttons act on it, whatever stands at its old row number.
TEST_P(OpenListsFollow, AHeaderSortKeepsTheSelectedRecordSelectedAndInView)
{
    const Place place = placeTheUser();
    QHeaderView* header = grid->horizontalHeader();
    const int x = header->sectionViewportPosition(GetParam().keyColumn) + 5;
    QList<int> rowsOfTheRecord;
    for (int click = 1; click <= 3; ++click) {  // ascending, descending, ascending again
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
        const int row = grid->currentRowIndex();
        ASSERT_GE(row, 0) << "click " << click;
        EXPECT_EQ(listedKey(row), place.selected) << "click " << click;
        EXPECT_EQ(userPlace().selected, place.selected) << "click " << click;
        EXPECT_TRUE(inView(row)) << "click " << click << ", row " << row;
        rowsOfTheRecord << row;
        if (click == 2)
            keptPictures::keep(windows.find(*GetParam().window)->parentWidget(),
                               QStringLiteral("SortedDescending-%1").arg(QLatin1String(GetParam().name)));
    }
    EXPECT_NE(rowsOfTheRecord[0], rowsOfTheRecord[1]);  // the sort did move it
    EXPECT_EQ(resets, 0);
}

// The lists whose notices may name no rows.
class OpenListsOwe : public OpenListsFollow {};

// A list read whole (a notice that names no rows, "all contacts" for the customers, read when the
// window comes to the front) selects again the record the user had selected, which now stands a
// row further down, and brings it into view from where the user had scrolled.
TEST_P(OpenListsOwe, AListReadWholeSelectsTheSameRecordAgainAndShowsIt)
{
    const ListWindow& w = GetParam();
    const Place place = placeTheUser();
    grid->scrollToBottom();
    ASSERT_FALSE(inView(12));
    // First in the list's order, told by a notice that names no rows.
    const int k = w.newestFirst ? 10 * kListed + 5 : 5;
    const int before = heard;
    {
        Transaction tx(*other);
        Rows there(*other);
        w.add(there, k);
        w.mark(other->notices(), QVariant());
        ASSERT_TRUE(tx.commit().ok());
    }
    untilHeard(t.db(), [&] { return heard > before; });

    const int resetsBefore = resets;
    const auto read = bringToFront();
    if (w.readsAside) {
        ASSERT_EQ(resets, resetsBefore + 1) << "read whole once, on a connection of its own";
    } else {
        ASSERT_EQ(read.size(), 1);
    }
    ASSERT_EQ(listedKey(0), keyOf(k).toString());
    EXPECT_EQ(userPlace().selected, place.selected);
    EXPECT_EQ(grid->currentRowIndex(), 13);
    EXPECT_TRUE(inView(13));
}

TEST_P(OpenListsOwe, ANoticeNamingNoRowsIsReadOnceWhenTheWindowComesToTheFront)
{
    const ListWindow& w = GetParam();
    const int row = int(listed().indexOf(keyOf(300).toString()));

    EXPECT_TRUE(changeElsewhere(300, false).isEmpty());
    EXPECT_NE(rowTexts(row).value(w.shownAt).trimmed(), QStringLiteral("CHANGED"));

    const int resetsBefore = resets;
    const auto read = bringToFront();
    if (w.readsAside) {
        EXPECT_EQ(resets, resetsBefore + 1) << "read whole once, on a connection of its own";
    } else {
        ASSERT_EQ(read.size(), 1);
        EXPECT_EQ(read[0].key, opening.last().key);
        EXPECT_EQ(read[0].params, opening.last().params);
    }
    EXPECT_EQ(rowTexts(int(listed().indexOf(keyOf(300).toString()))).value(w.shownAt).trimmed(), QStringLiteral("CHANGED"));

    EXPECT_TRUE(bringToFront().isEmpty());
    if (w.readsAside) {
        EXPECT_EQ(resets, resetsBefore + 1);
    }
}

// The stock list, where a changed line can move in the list's order and the user may sort by a
// column of its own.
class StockListFollows : public OpenListsFollow {};

TEST_P(StockListFollows, ALineThatMovesInTheOrderMovesAlone)
{
    const Place place = placeTheUser();
    QStringList expected = listed();
    expected.removeOne(QStringLiteral("300"));
    expected.prepend(QStringLiteral("300"));  // DELL AAA comes before every DELL LATITUDE

    const auto ran = elsewhere(QStringLiteral("UPDATE stock_batch SET Model_Name = 'AAA' WHERE Batch_Code = ?"), 300);

    ASSERT_EQ(ran.size(), 1);
    EXPECT_TRUE(names(ran[0], QStringLiteral("300")));
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(listed(), expected);
    const Place after = userPlace();
    EXPECT_EQ(after.selected, place.selected);
    EXPECT_EQ(after.top, place.top);
}

TEST_P(StockListFollows, ASortedListTakesANewLineWhereTheUsersSortPutsIt)
{
    // The user sorts by the batch code, highest first (a second click turns the order round).
    QHeaderView* header = grid->horizontalHeader();
    for (int click = 0; click < 2; ++click)
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(0) + 5, 5));
    QStringList expected = listed();
    ASSERT_EQ(expected.first(), QStringLiteral("600"));
    expected.insert(expected.size() - 1, QStringLiteral("15"));
    const int before = heard;
    {
        Transaction tx(*other);
        Rows there(*other);
        GetParam().add(there, 15);
        GetParam().mark(other->notices(), qint64(15));
        ASSERT_TRUE(tx.commit().ok());
    }
    const auto ran = listStatements(t.db().statementsRun([&] { untilHeard(t.db(), [&] { return heard > before; }); }));

    ASSERT_EQ(ran.size(), 1);
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(listed(), expected);
    EXPECT_TRUE(grid->rows()->headerData(0, Qt::Horizontal).toString().startsWith(QStringLiteral("< ")));
}

// The customer list, whose contacts the workstation also keeps, each with its number indexed.
class ContactListFollows : public OpenListsFollow {};

TEST_P(ContactListFollows, AContactDeletedElsewhereLeavesTheListAloneAndNoOtherRowChanges)
{
    const Place place = placeTheUser();
    QStringList expected = listed();
    QVector<QStringList> texts;
    for (int r = 0; r < expected.size(); ++r)
        if (listedKey(r) != accountOf(300))
            texts << rowTexts(r);
    expected.removeOne(accountOf(300));
    int removed = 0;
    QObject::connect(grid->rows(), &QAbstractItemModel::rowsRemoved, grid,
                     [&](const QModelIndex&, int first, int last) { removed += last - first + 1; });

    const auto ran = elsewhere(QStringLiteral("DELETE FROM contacts WHERE Account_No = ?"), 300);

    ASSERT_EQ(ran.size(), 1);
    EXPECT_TRUE(names(ran[0], accountOf(300)));
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(listed(), expected);
    for (int r = 0; r < expected.size(); ++r)
        EXPECT_EQ(rowTexts(r), texts[r]) << "row " << r;
    const Place after = userPlace();
    EXPECT_EQ(after.selected, place.selected);
    EXPECT_EQ(after.top, place.top);
    // The kept contacts read what the notice named on a connection of their own.
    cache.awaitWholeReads();
    EXPECT_TRUE(cache.contactsNumbered(accountOf(300)).isEmpty());
    EXPECT_EQ(cache.contactsNumbered(accountOf(310)).value(0).accountName, QStringLiteral("ACME 310"));
}

std::vector<ListWindow> owingWindows()
{
    std::vector<ListWindow> out;
    std::copy_if(std::begin(kWindows), std::end(kWindows), std::back_inserter(out),
                 [](const ListWindow& w) { return !w.namesItsRowsAlways; });
    return out;
}

INSTANTIATE_TEST_SUITE_P(Windows, OpenListsFollow, ::testing::ValuesIn(kWindows),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Windows, OpenListsOwe, ::testing::ValuesIn(owingWindows()),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Windows, ContactListFollows, ::testing::Values(kWindows[std::size(kWindows) - 2]),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Windows, StockListFollows, ::testing::Values(kWindows[std::size(kWindows) - 1]),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
