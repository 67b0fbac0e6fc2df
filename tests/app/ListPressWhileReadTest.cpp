// A list read again stands under its note until the read is in; a row changed meanwhile, here or
// on another workstation, is put in place among the rows that stand as soon as the change is heard.
// A press on the list then acts on the row as it stands in the database: a row that left the list
// is no longer selected, nor there to be opened, and a row that changed shows what it holds now.
#include "support/AppFixture.h"
#include "support/Child.h"
#include "support/ListedCells.h"
#include "support/ListPick.h"
#include "support/ListRead.h"
#include "support/OtherWorkstation.h"
#include "support/ReadGate.h"

#include "app/AppNavigator.h"
#include "app/Registration.h"
#include "contacts/rules/Contacts.h"
#include "contacts/windows/ContactListWindow.h"
#include "contacts/windows/ContactWindows.h"
#include "fulfilment/rules/DespatchClaim.h"
#include "fulfilment/rules/InvoiceList.h"
#include "fulfilment/windows/DespatchWindows.h"
#include "fulfilment/windows/InvoiceWindows.h"
#include "purchasing/rules/PurchaseOrder.h"
#include "purchasing/windows/PurchaseOrderList.h"
#include "purchasing/windows/PurchasingWindows.h"
#include "returns/rules/Credits.h"
#include "returns/rules/ReturnsList.h"
#include "returns/windows/CreditListWindow.h"
#include "returns/windows/ReturnWindows.h"
#include "returns/windows/ReturnsListWindow.h"
#include "sales/rules/SalesOrders.h"
#include "sales/windows/SalesOrderWindow.h"
#include "sales/windows/SalesWindows.h"
#include "stock/rules/StockBrowser.h"
#include "stock/windows/StockMainWindow.h"
#include "stock/windows/StockWindows.h"
#include "ui/AsideList.h"
#include "ui/RowSetModel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <functional>
#include <ostream>

namespace {

// Each row's date is this one shifted by its key in days, so no two rows share a date: the row of
// key 50 falls on 21 April 2026 where the days are added, and on 11 January 2026 where they are
// taken away.
const QDateTime kWhen(QDate(2026, 3, 2), QTime(10, 0));
// It must be one of the keys SetUp adds, 10 to 80 in tens. At 50 it has rows on both sides, so a
// row taken out or put in at the wrong place shows up in the comparison.
constexpr qint64 kChosen = 50;  // the row the user selected, and another workstation changes
// The contact of key 50, written as the contacts' add writes it: a C and the number padded to
// three digits. The two must stay in step, or the chosen row is not found.
const QString kChosenAccount = QStringLiteral("C050");

// What a press left behind, looked at once it is done.
struct After {
    // This workstation's database, even where the change was made through the other one's.
    Database& db;
    ScriptedUi& ui;
    WindowRegistry& windows;
    QWidget* list;
};

// One list and the press on its chosen row: the list's rows, the read again its user asks for,
// the change made to the chosen row elsewhere (with its notice), and what the press did.
struct Press {
    const char* name;
    // Held by address, since the table of presses is built at static initialisation, when a string
    // defined in another source file may not be constructed yet. It is read only once a test runs.
    const QString* window;
    const char* grid;
    // These words also name the list's reader object and the gate that holds its read, so they
    // must match the list's own exactly.
    const char* words;  // the list's words in the note over it
    const char* key;    // the column of the row's key
    QString chosen;     // the chosen row's key
    std::function<void(Rows&, qint64 k)> add;
    std::function<void(QWidget*)> readAgain;
    // Runs inside a transaction the test opens and commits. It has to raise the notice itself,
    // because the test then waits until one is heard.
    std::function<void(Database&)> change;  // the chosen row's change and its notice
    // The rows the list ought to show, read straight from the database. They are compared with the
    // grid's cells, so this must ask for the same selection and order as the window does.
    std::function<Result<RowTable>(Database&)> fresh;
    std::function<void(QWidget*, DataGrid*, ScriptedUi&)> press;
    // Runs while the list's read is still held, so it judges what the press did before the new
    // rows came in.
    std::function<void(const After&)> acted;
    // The presses are filled in by position, so one that gives its own opening has to spell out
    // this false first.
    bool onThisWorkstation = false;  // the change is made by this workstation, not another
    // Opens the list's window, where the registry's own opening is not how its user opens it.
    std::function<QWidget*(WindowRegistry&, AppNavigator&)> open = {};
};

// GoogleTest prints a failing parameter with this; without it the report would show the raw bytes
// of the struct.
std::ostream& operator<<(std::ostream& os, const Press& p) { return os << p.name; }

// Presses the button in code, with no need for the mouse or an active window. Qt ignores such a
// click on a disabled button.
void click(QWidget* w, const char* button) { child<QPushButton>(w, button)->click(); }

// Finds a row by its key as text, trimmed so that a padded key still matches. The answer is the
// first match, or -1 when the table has no such row, which callers read as the row having left the
// list.
int rowOf(const RowTable& t, const char* key, const QString& chosen)
{
    const int column = t.column(QLatin1String(key));
    for (int r = 0; r < t.size(); ++r)
        if (t.text(r, column).trimmed() == chosen)
            return r;
    return -1;
}

// The user double-clicks the chosen row where the list shows it; a list that no longer shows it
// leaves nothing to double-click.
std::function<void(QWidget*, DataGrid*, ScriptedUi&)> doubleClickChosen(const char* key, QString chosen = {})
{
    // With no key given, the numeric one is meant, "50". Contacts pass theirs, as it is not a
    // plain number.
    if (chosen.isEmpty())
        chosen = QString::number(kChosen);
    // The row is looked up when the press is made, not when the press is built, since the change
    // may have moved or removed it by then. The key column is kept as a bare pointer, so it must
    // be a string literal or live as long.
    return [key, chosen](QWidget*, DataGrid* grid, ScriptedUi&) {
        if (const int row = rowOf(grid->rows()->table(), key, chosen); row >= 0)
            doubleClickRow(grid, row);
    };
}

void notify(Database& db, ChangeNotices::Document kind) { db.notices().documentChanged(kind, kChosen); }

// Writes through whichever database it is given, so the same change can come from this workstation
// or from the other, and then names the row in a notice.
void setStatus(Database& db, const char* table, const char* key, const char* status, ChangeNotices::Document kind)
{
    Rows(db).update(QLatin1String(table), QLatin1String(key), kChosen, {{"Status", status}});
    notify(db, kind);
}

std::function<void(Database&)> completed(const char* table, const char* key, ChangeNotices::Document kind)
{
    // Captures by copy, because the function outlives this call. The table and column names are
    // only pointers and must be literals.
    return [=](Database& db) { setStatus(db, table, key, "Complete", kind); };
}

qint64 countOf(Database& db, const char* table, const char* key)
{
    auto r = db.selectRaw(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(QLatin1String(table), QLatin1String(key)),
                          {kChosen});
    // A failed query gives -1, which can be mistaken neither for a deleted row, 0, nor for a kept
    // one, 1.
    return r ? r->rows[0][0].toLongLong() : -1;
}

void addReturn(Rows& r, qint64 k)
{
    r.insert("return_s", {{"Return_No", k}, {"Status", "Pending"}, {"Customer_No", "C1"}, {"Return_Date", kWhen.addDays(k)}});
}

// The same press for both origins of the change. Completing return 50 takes it out of the pending
// list, so nothing is left selected when Delete is clicked, and the list asks for a selection
// instead of deleting.
Press deleteOfAReturnCompleted(const char* name, bool onThisWorkstation)
{
    return {name, &kReturnsListName, "returnsListGrd", "returns", "Return_No", QStringLiteral("50"), addReturn,
            [](QWidget* w) { static_cast<ReturnsListWindow*>(w)->RefreshList(); },
            completed("return_s", "Return_No", ChangeNotices::Document::Return),
            [](Database& db) { return returns::listReturns(db, QStringLiteral("Pending")); },
            [](QWidget* w, DataGrid*, ScriptedUi& ui) {
                // The answer is given before the click, so if the press did ask its question, it
                // would be confirmed and the deletion would show in the count below.
                ui.answer(ui::Answer::Yes);
                click(w, "cbtDelete");
            },
            [](const After& a) {
                EXPECT_EQ(countOf(a.db, "return_s", "Return_No"), 1) << "the completed return is kept";
                // The whole list of messages is compared, so a question put to the user, or a
                // second message, fails the test too.
                EXPECT_EQ(a.ui.messages(), QStringList{"Please select a return to delete."});
            },
            onThisWorkstation};
}

const Press kPresses[] = {
    deleteOfAReturnCompleted("ReturnsDeleteOfAReturnCompletedElsewhere", false),
    deleteOfAReturnCompleted("ReturnsDeleteOfAReturnCompletedOnThisWorkstation", true),
    {"DespatchesEnterOnADespatchCompletedElsewhere", &kDespatchListName, "DespatchListGrd", "despatches", "Despatch_No", QStringLiteral("50"),
     [](Rows& r, qint64 k) {
         r.insert("despatch", {{"Despatch_No", k}, {"Sales_Order_No", k}, {"Status", "Pending"}, {"Customer_No", "C1"}});
     },
     [](QWidget* w) { click(w, "cbtRefresh"); },
     completed("despatch", "Despatch_No", ChangeNotices::Document::Despatch),
     [](Database& db) { return despatch::listDespatches(db, QStringLiteral("Pending")); },
     [](QWidget*, DataGrid* grid, ScriptedUi&) { QTest::keyClick(grid, Qt::Key_Return); },
     [](const After& a) {
         // The window may be loaded without being shown, so a hidden one also counts as not
         // opened.
         QWidget* items = a.windows.find(kDespatchItemsName);
         EXPECT_TRUE(!items || !items->isVisible()) << "nothing is opened as pending";
         // The row was added without a despatch date, so a value here could only have been written
         // since.
         EXPECT_TRUE(Rows(a.db).valueOf("despatch", "Despatch_No", kChosen, "Despatch_Date").isNull())
             << "the completed despatch is not stamped";
         EXPECT_TRUE(a.ui.messages().isEmpty()) << a.ui.messages().join('\n').toStdString();
     }},
    {"CreditsOpenOfANoteDeletedElsewhere", &kCreditListName, "creditsListGrd", "credit notes", "Credit_No", QStringLiteral("50"),
     [](Rows& r, qint64 k) {
         r.insert("credits", {{"Credit_No", k}, {"Status", "Pending"}, {"Customer_No", "C1"}, {"Net", "12.5"}, {"Tax", "2"}});
     },
     [](QWidget* w) { static_cast<CreditListWindow*>(w)->refreshList(); },
     [](Database& db) {
         // If the delete fails, the assertion leaves this function at once and no notice goes out
         // for a row that is still there.
         ASSERT_TRUE(db.execRaw(QStringLiteral("DELETE FROM credits WHERE Credit_No = %1").arg(kChosen)).ok());
         notify(db, ChangeNotices::Document::Credit);
     },
     [](Database& db) { return credit::creditsWithStatus(db, QStringLiteral("Pending")); }, doubleClickChosen("Credit_No"),
     [](const After& a) {
         EXPECT_EQ(a.windows.find(kCreditNoteName), nullptr);
         EXPECT_NE(a.windows.find(kCreditListName), nullptr);
         EXPECT_TRUE(a.ui.messages().isEmpty()) << a.ui.messages().join('\n').toStdString();
     }},
    {"InvoicesOpenOfAnInvoicePaidElsewhere", &kInvoiceWindowName, "InvoiceGrd", "invoices", "Invoice_No", QStringLiteral("50"),
     [](Rows& r, qint64 k) {
         r.insert("sales_order", {{"Sales_Order_No", k}, {"Status", "Complete"}, {"Customer_No", "C1"}});
         r.insert("invoice", {{"Invoice_No", k}, {"Sales_Order_No", k}, {"Customer_No", "C1"}, {"Company_Name", "ACME LTD"},
                              {"Status", "Pending"}, {"Invoice_Date", kWhen.addDays(k)}});
     },
     [](QWidget* w) { click(w, "cbtRefresh"); },
     completed("invoice", "Invoice_No", ChangeNotices::Document::Invoice),
     [](Database& db) { return invoices::allInvoices(db); }, doubleClickChosen("Invoice_No"),
     [](const After& a) {
         // Here the changed row stays, because the list holds invoices of every status. The
         // double-click therefore does open it, and the fields must show Complete, not the Pending
         // it was added with.
         EXPECT_EQ(child<QLineEdit>(a.list, "txtInvoiceStatus")->text(), QStringLiteral("Complete"));
         EXPECT_EQ(child<QLineEdit>(a.list, "txtInvoiceNo")->text(), QString::number(kChosen));
     }},
    {"PurchaseOrdersOpenOfAnOrderCompletedElsewhere", &kOrderListName, "POGrd", "purchase orders", "PO_No", QStringLiteral("50"),
     [](Rows& r, qint64 k) {
         // The days are taken away here, so a higher order number has an earlier date and the
         // order by date is the reverse of the order by number.
         r.insert("purchase_order", {{"PO_No", k}, {"Status", "Pending"}, {"Supplier_No", "S1"}, {"PO_Date", kWhen.addDays(-k)}});
     },
     [](QWidget* w) { static_cast<PurchaseOrderList*>(w)->RefreshList(); },
     completed("purchase_order", "PO_No", ChangeNotices::Document::PurchaseOrder),
     [](Database& db) { return purchasing::listOrders(db, QStringLiteral("Pending")); }, doubleClickChosen("PO_No"),
     [](const After& a) {
         EXPECT_EQ(a.windows.find(kOrderEditorName), nullptr);
         EXPECT_TRUE(a.ui.messages().isEmpty()) << a.ui.messages().join('\n').toStdString();
     }},
    {"SalesOrdersOpenOfAnOrderCompletedElsewhere", &kSalesOrderName, "SalesOrderGrd", "sales orders", "Sales_Order_No", QStringLiteral("50"),
     [](Rows& r, qint64 k) {
         r.insert("sales_order", {{"Sales_Order_No", k}, {"Status", "Pending"}, {"Customer_No", "C1"}, {"Sales_Person", "ANN"},
                                  {"Order_Date", kWhen.addDays(k)}, {"Gross", "1234.5"}});
     },
     [](QWidget* w) { click(w, "cbtRefresh"); },
     completed("sales_order", "Sales_Order_No", ChangeNotices::Document::SalesOrder),
     [](Database& db) { return sales::orderList(db, listsAdministrator(), QStringLiteral("ALL")); }, doubleClickChosen("Sales_Order_No"),
     [](const After& a) {
         // The list and the order share one window, so there is no second window to look for; the
         // number of the order it holds tells whether one was opened.
         EXPECT_NE(static_cast<SalesOrderWindow*>(a.list)->currentSONum(), kChosen) << "the completed order is not opened";
         EXPECT_TRUE(a.ui.messages().isEmpty()) << a.ui.messages().join('\n').toStdString();
     }},
    {"ContactsOpenOfAContactDeletedElsewhere", &kContactListName, "contactsGrd", "contacts", "Account_No", kChosenAccount,
     [](Rows& r, qint64 k) {
         // Pads the number to three digits, so 10 becomes C010 and 50 becomes C050. The customer
         // C1 that SetUp adds stays a separate account.
         r.contact(QStringLiteral("C%1").arg(k, 3, 10, QLatin1Char('0')), "Customer",
                   {{"Account_Name", QStringLiteral("CUSTOMER %1").arg(k)}});
     },
     [](QWidget* w) { static_cast<ContactListWindow*>(w)->RefreshList(); },
     [](Database& db) {
         ASSERT_TRUE(db.execRaw(QStringLiteral("DELETE FROM contacts WHERE Account_No = '%1'").arg(kChosenAccount)).ok());
         db.notices().contactChanged(QStringLiteral("Customer"), kChosenAccount);
     },
     [](Database& db) -> Result<RowTable> {
         // The contacts come back in a type of their own and are turned into a plain table, with
         // an error passed on as it is. The two returns differ in type, hence the return type
         // written out.
         auto r = contacts::listContacts(db, QStringLiteral("Customer"), QString());
         if (!r)
             return r.error();
         return RowTable(*r);
     },
     doubleClickChosen("Account_No", kChosenAccount),
     [](const After& a) {
         EXPECT_EQ(a.windows.find(kContactCardName), nullptr);
         EXPECT_TRUE(a.ui.messages().isEmpty()) << a.ui.messages().join('\n').toStdString();
     },
     false,
     [](WindowRegistry& windows, AppNavigator& navigator) {
         navigator.openContacts(QStringLiteral("Customer"));
         return windows.find(kContactListName);
     }},
    {"StockOpenOfALineDeletedElsewhere", &kStockWindowName, "batchGrid", "stock lines", "Batchcode", QStringLiteral("50"),
     [](Rows& r, qint64 k) {
         // The stored column is Batch_Code, while the list shows it as Batchcode, the name this
         // press looks its row up by.
         r.stockLine({{"Batch_Code", k}, {"Model_Name", QStringLiteral("M%1").arg(k)}, {"Quantity_available", 1}});
     },
     [](QWidget* w) { static_cast<StockMainWindow*>(w)->RefreshList(); },
     [](Database& db) {
         ASSERT_TRUE(db.execRaw(QStringLiteral("DELETE FROM stock_batch WHERE Batch_Code = %1").arg(kChosen)).ok());
         db.notices().stockLineChanged(kChosen);
     },
     [](Database& db) {
         // The list is chosen for the same administrator SetUp puts in the session, so that both
         // reads see the same columns and rows.
         return stock::loadList(db, stock::chooseList(listsAdministrator(), SalesPickContext{}, false), QStringLiteral("LAPTOP"));
     },
     doubleClickChosen("Batchcode"),
     [](const After& a) {
         EXPECT_EQ(a.windows.find(kUnitListName), nullptr);
         EXPECT_TRUE(a.ui.messages().isEmpty()) << a.ui.messages().join('\n').toStdString();
     },
     false,
     [](WindowRegistry& windows, AppNavigator&) {
         // A window that could not be opened gives null here, which the test's first assertion
         // catches. The first category tab is brought up to match the LAPTOP lines the fresh read
         // asks for.
         auto* w = qobject_cast<StockMainWindow*>(windows.open(kStockWindowName));
         if (w)
             w->selectCategoryTab(0);
         return w;
     }},
};

class ListPressWhileRead : public AppFixture, public ::testing::WithParamInterface<Press> {
protected:
    std::unique_ptr<Database> other;

    void SetUp() override
    {
        AppFixture::SetUp();
        ctx.session = listsAdministrator();
        ctx.session.toolbarValue = ctx.session.heldRights = 0xFFF;
        registerAllWindows(ctx);
        rows.contact("C1", "Customer", {{"Account_Name", "ACME LTD"}});
        rows.contact("S1", "Supplier", {{"Account_Name", "PARTS LTD"}});
        rows.category("LAPTOP");
        // Eight rows, added after the contacts and the category they refer to.
        for (qint64 k = 10; k <= 80; k += 10)
            GetParam().add(rows, k);
        startBesideAnother(t, cache, other);
    }
    void TearDown() override
    {
        // The windows go first, and their deferred deletion is carried out here since no event
        // loop runs to do it. Only then is the other workstation's database closed.
        windows.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        other.reset();
    }

    // A function that returns a value cannot use a fatal assertion, so a failed read is reported
    // and an empty table returned.
    RowTable freshRead()
    {
        auto fresh = GetParam().fresh(t.db());
        EXPECT_TRUE(fresh.ok());
        return fresh ? *fresh : RowTable();
    }
};

TEST_P(ListPressWhileRead, ActsOnTheChosenRowAsItStandsWhileTheListIsReadAgain)
{
    const Press& p = GetParam();
    QWidget* w = p.open ? p.open(windows, navigator) : windows.open(*p.window);
    ASSERT_NE(w, nullptr);
    w->show();
    // The first read has to be in before a row can be found and selected.
    untilListed(w);
    auto* grid = w->findChild<DataGrid*>(QLatin1String(p.grid));
    ASSERT_NE(grid, nullptr);
    const int chosen = rowOf(grid->rows()->table(), p.key, p.chosen);
    ASSERT_GE(chosen, 0);
    // Enter is sent to the grid as a key press, so the grid takes the focus as it would under a
    // user's hands.
    grid->setFocus();
    grid->selectRowIndex(chosen);
    auto* read = w->findChild<ui::AsideListBase*>(QStringLiteral("asideList-") + QLatin1String(p.words));
    ASSERT_NE(read, nullptr);

    // The list is read again, and its read held once read, before it is handed over.
    ReadGate gate(QLatin1String(p.words));
    p.readAgain(w);
    // Waits until the gate holds one read. That read was taken before the change, so it still
    // carries the chosen row as it was.
    gate.until(1);
    ASSERT_TRUE(read->reading());

    int heard = 0;
    auto count = [&heard] { ++heard; };
    // Presses raise different kinds of notice, for documents, contacts or stock, so all three
    // signals feed one counter. They are connected on this workstation's side, which is where the
    // change has to be heard.
    QObject::connect(&t.db().notices(), &ChangeNotices::documentsChanged, grid, count);
    QObject::connect(&t.db().notices(), &ChangeNotices::contactRowsChanged, grid, count);
    QObject::connect(&t.db().notices(), &ChangeNotices::stockChanged, grid, count);
    Database& by = p.onThisWorkstation ? t.db() : *other;
    {
        Transaction tx(by);
        p.change(by);
        ASSERT_TRUE(tx.commit().ok());
    }
    // The transaction's block has closed by now, so the change is committed before the wait
    // begins.
    untilHeard(t.db(), [&] { return heard > 0; });

    // Still under its note, the list shows the chosen row as it stands.
    ASSERT_TRUE(read->reading());
    const RowTable fresh = freshRead();
    EXPECT_EQ(cells(grid->rows()->table()), cells(fresh));
    // For a row that left the list, such as a completed return, this is -1: the grid must then
    // have no current row and nothing selected. A paid invoice still has its row, which must be
    // the current one and the only one selected.
    const int standing = rowOf(fresh, p.key, p.chosen);
    EXPECT_EQ(grid->currentRowIndex(), standing);
    EXPECT_EQ(grid->selectionModel()->selectedRows().size(), standing >= 0 ? 1 : 0);

    p.press(w, grid, ui);
    p.acted({t.db(), ui, windows, w});

    // Lets the held read through. Its rows are older than the change, so the comparison below
    // checks that they do not bring the old row back.
    gate.open();
    // The press may have closed the list's window, so it is looked up again and compared by
    // address before it is used.
    if (windows.find(*p.window) == w) {
        untilListed(w);
        EXPECT_EQ(cells(grid->rows()->table()), cells(freshRead()));
    }
}

// GoogleTest builds the test names from these, so each press needs a name of its own made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Lists, ListPressWhileRead, ::testing::ValuesIn(kPresses),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
