// Documents changed by the work of one window reach the other open windows that list them, and
// work that is refused or rolled back tells nobody anything.
#include "support/ListRead.h"
#include "support/AppFixture.h"

#include "app/Registration.h"
#include "fulfilment/DespatchFixture.h"
#include "fulfilment/rules/DespatchClaim.h"
#include "fulfilment/rules/DespatchCompletion.h"
#include "fulfilment/rules/InvoiceActions.h"
#include "fulfilment/windows/DespatchWindows.h"
#include "fulfilment/windows/InvoiceWindows.h"
#include "purchasing/rules/PoLines.h"
#include "purchasing/rules/PurchaseOrder.h"
#include "purchasing/windows/PurchaseOrderEditor.h"
#include "purchasing/windows/PurchasingWindows.h"
#include "returns/rules/Credits.h"
#include "returns/rules/ReturnRecord.h"
#include "returns/windows/ReturnWindows.h"
#include "sales/rules/SalesOrders.h"
#include "sales/windows/SalesWindows.h"
#include "stock/rules/StockLine.h"
#include "stock/rules/UnitActions.h"
#include "support/HeardDocuments.h"
#include "support/UserHolding.h"
#include "ui/RowSetModel.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

namespace {

// The credit notes' user, who reached them through the credit list.
const Session kClerk = userHolding(QStringLiteral("CLERK"), Right::Credits);

// The purchase orders' user, who reached them through the order list.
const Session kBuyer = userHolding(QStringLiteral("ANNA"), Right::Purchases);

using Doc = ChangeNotices::Document;

// The program's windows on a database with a customer, a stock line and an administrator.
class DocumentWindows : public AppFixture {
public:
    using AppFixture::navigator;
    using AppFixture::rows;
    using AppFixture::t;
    using AppFixture::windows;
    DespatchFixture f{t.db()};
    Session boss = DespatchFixture::user("BOSS", true);
    qint64 line = 0, order = 0, unit = 0, number = 0;

    void SetUp() override
    {
        AppFixture::SetUp();
        ctx.session = boss;
        ctx.session.heldRights = 0xFFF;
        ctx.session.salesRight = true;
        cache.taxCodeList = {{QVariant("T1"), QVariant("20")}};
        cache.defaultTaxCode = "T1";
        cache.paymentTypeList = {"CASH"};
        cache.currencyList = {"GBP"};
        f.customer("C001");
        cache.getContacts();
        line = rows.stockLine({{"Sales_Price", "50"}});
        registerAllWindows(ctx);
    }
    void TearDown() override { closeAll(); }

    void closeAll()
    {
        windows.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The rows a grid of the window shows, cell by cell.
    static QStringList shown(QWidget* w, const char* grid)
    {
        QStringList out;
        auto* g = w ? w->findChild<QAbstractItemView*>(QLatin1String(grid)) : nullptr;
        EXPECT_NE(g, nullptr) << grid;
        if (!g)
            return out;
        untilListed(g);
        const QAbstractItemModel* m = g->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c)
                cells << m->data(m->index(r, c)).toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
};

struct ListCase {
    const char* name;
    void (*prepare)(DocumentWindows&);    // the rows there before the window opens
    QWidget* (*open)(DocumentWindows&);   // the window as the user opens it
    const char* grid;
    void (*change)(DocumentWindows&);     // another window's work, committed
};

class DocumentLists : public DocumentWindows, public ::testing::WithParamInterface<ListCase> {};

// The open window shows what committed elsewhere as a fresh opening would show it.
TEST_P(DocumentLists, WorkCommittedElsewhereIsShownByTheOpenWindowAsAFreshOpeningShowsIt)
{
    GetParam().prepare(*this);
    QWidget* w = GetParam().open(*this);
    ASSERT_NE(w, nullptr);
    const char* grid = GetParam().grid;
    const QStringList before = shown(w, grid);
    GetParam().change(*this);
    const QStringList heard = shown(w, grid);
    EXPECT_NE(heard, before) << "the change is one the list shows";
    closeAll();
    EXPECT_EQ(heard, shown(GetParam().open(*this), grid));
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, DocumentLists,
    ::testing::Values(
        // Stock put on the order open in the sales order window, by the unit card.
        ListCase{"SalesOrder",
                 [](DocumentWindows& f) {
                     f.order = f.rows.insert("sales_order", {{"Sales_Person", "BOSS"}, {"Status", "Pending"},
                                                             {"Tax_Code", "T1"}, {"CarrTax_Code", "T1"},
                                                             {"Customer_No", "C001"}, {"Payment_Type", "CASH"}});
                     f.unit = f.rows.unit(f.line, {{"Barcode_No", "U1"}, {"Sales_Price", "50"}});
                 },
                 [](DocumentWindows& f) -> QWidget* {
                     f.navigator.showSalesOrder(f.order);
                     return f.windows.find(kSalesOrderName);
                 },
                 "salesItemsGrd",
                 [](DocumentWindows& f) {
                     auto r = stock::allocateToOrder(f.t.db(), f.boss, Right::Sales, f.unit, f.order,
                                                     Money::fromInt(50), stock::recountLine);
                     ASSERT_TRUE(r && r->outcome == stock::UnitChange::Done);
                 }},
        // An order's despatch cancelled in the despatch items window: the order is pending again.
        ListCase{"SalesOrderList",
                 [](DocumentWindows& f) {
                     f.order = f.f.order("C001");
                     f.number = f.f.despatchOf(f.order, "C001");
                     f.f.unitOn(f.line, f.order, f.number, "U1", false);
                 },
                 [](DocumentWindows& f) { return f.windows.open(kSalesOrderName); }, "SalesOrderGrd",
                 [](DocumentWindows& f) { ASSERT_TRUE(despatch::cancelOrder(f.t.db(), f.boss, f.number).ok()); }},
        // A claim given back when the items window of another despatcher closes.
        ListCase{"Despatch",
                 [](DocumentWindows& f) {
                     f.order = f.f.order("C001");
                     f.number = f.f.despatchOf(f.order, "C001", {{"Despatcher", "ANNA"}});
                 },
                 [](DocumentWindows& f) { return f.windows.open(kDespatchListName); }, "DespatchListGrd",
                 [](DocumentWindows& f) {
                     ASSERT_TRUE(despatch::releaseClaim(f.t.db(), DespatchFixture::user("ANNA"), f.number).ok());
                 }},
        // An invoice's date corrected in the invoice window of the order's details.
        ListCase{"Invoice",
                 [](DocumentWindows& f) {
                     f.order = f.f.order("C001");
                     f.number = f.rows.insert("invoice", {{"Sales_Order_No", f.order}, {"Customer_No", "C001"},
                                                          {"Status", "Complete"},
                                                          {"Invoice_Date", QDateTime(QDate(2026, 3, 2), QTime(0, 0))}});
                 },
                 [](DocumentWindows& f) { return f.windows.open(kInvoiceWindowName); }, "InvoiceGrd",
                 [](DocumentWindows& f) {
                     auto r = invoices::changeInvoiceDate(f.t.db(), f.boss, f.number,
                                                          QDateTime(QDate(2026, 4, 9), QTime(0, 0)));
                     ASSERT_TRUE(r && *r == invoices::Marking::Done);
                 }},
        // A new return opened in the return record window.
        ListCase{"Return", [](DocumentWindows&) {},
                 [](DocumentWindows& f) { return f.windows.open(kReturnsListName); }, "returnsListGrd",
                 [](DocumentWindows& f) {
                     ASSERT_TRUE(returns::createReturn(f.t.db(), f.boss, QDateTime(QDate(2026, 3, 3), QTime(9, 0))));
                 }},
        // A pending credit note deleted in the credit note window.
        ListCase{"Credit",
                 [](DocumentWindows& f) {
                     f.number = f.rows.insert("credits", {{"Status", "Pending"}, {"Customer_No", "C001"},
                                                          {"Credit_Date", QDateTime(QDate(2026, 3, 2), QTime(0, 0))},
                                                          {"Net", "10.00"}, {"Tax", "2.00"}, {"Gross", "12.00"}});
                 },
                 [](DocumentWindows& f) { return f.windows.open(kCreditListName); }, "creditsListGrd",
                 [](DocumentWindows& f) {
                     auto r = credit::deleteCreditNote(f.t.db(), kClerk, f.number);
                     ASSERT_TRUE(r && *r == credit::Change::Done);
                 }},
        // A purchase order raised by the editor's New.
        ListCase{"PurchaseOrder", [](DocumentWindows&) {},
                 [](DocumentWindows& f) { return f.windows.open(kOrderListName); }, "POGrd",
                 [](DocumentWindows& f) {
                     ASSERT_TRUE(purchasing::createOrder(f.t.db(), kBuyer, Right::Purchases,
                                                         QDateTime(QDate(2026, 3, 3), QTime(9, 0))));
                 }}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- typing not yet saved

struct TypingCase {
    const char* name;
    void (*prepare)(DocumentWindows&);
    QWidget* (*open)(DocumentWindows&);
    const char* grid;
    void (*change)(DocumentWindows&);  // another window's work on the document shown
};

class UnsavedTyping : public DocumentWindows, public ::testing::WithParamInterface<TypingCase> {};

// The carriage typed and not yet entered stays as typed while the items it is priced with are
// listed again from another window's work.
TEST_P(UnsavedTyping, IsKeptWhenTheDocumentShownIsChangedElsewhere)
{
    const TypingCase& c = GetParam();
    c.prepare(*this);
    QWidget* w = c.open(*this);
    ASSERT_NE(w, nullptr);
    auto* box = w->findChild<QLineEdit*>(QStringLiteral("txtCarriageNet"));
    ASSERT_NE(box, nullptr);
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("12"));
    ASSERT_EQ(box->text(), QStringLiteral("12"));
    const QStringList before = shown(w, c.grid);
    c.change(*this);
    EXPECT_NE(shown(w, c.grid), before) << "the window heard of the change";
    EXPECT_EQ(box->text(), QStringLiteral("12"));
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('\n').toStdString();
}

const TypingCase kSalesOrderTyping{
    "SalesOrder",
    [](DocumentWindows& f) {
        f.order = f.rows.insert("sales_order", {{"Sales_Person", "BOSS"}, {"Status", "Pending"}, {"Tax_Code", "T1"},
                                                {"CarrTax_Code", "T1"}, {"Customer_No", "C001"}, {"Payment_Type", "CASH"}});
        f.unit = f.rows.unit(f.line, {{"Barcode_No", "U1"}, {"Sales_Price", "50"}});
    },
    [](DocumentWindows& f) -> QWidget* {
        f.navigator.showSalesOrder(f.order);
        return f.windows.find(kSalesOrderName);
    },
    "salesItemsGrd",
    [](DocumentWindows& f) {
        auto r = stock::allocateToOrder(f.t.db(), f.boss, Right::Sales, f.unit, f.order, Money::fromInt(50),
                                        stock::recountLine);
        ASSERT_TRUE(r && r->outcome == stock::UnitChange::Done);
    }};

const TypingCase kPurchaseOrderTyping{
    "PurchaseOrder",
    [](DocumentWindows& f) {
        f.order = f.rows.insert("purchase_order", {{"Status", "Pending"}, {"Ordered_By", "BOSS"}, {"Tax_Code", "T1"},
                                                   {"CarrTax_Code", "T1"}, {"PO_Date", QDateTime(QDate(2026, 3, 2), QTime(0, 0))}});
        f.rows.insert("purchase_order_items", {{"PO_No", f.order}, {"Quantity", 1}, {"Unit_Price", "5"}, {"Total_Price", "5"}});
        f.number = f.rows.insert("purchase_order_items",
                                 {{"PO_No", f.order}, {"Quantity", 2}, {"Unit_Price", "7"}, {"Total_Price", "14"}});
    },
    [](DocumentWindows& f) -> QWidget* {
        auto* editor = qobject_cast<PurchaseOrderEditor*>(f.windows.open(kOrderEditorName));
        if (editor)
            editor->POView(f.order);
        return editor;
    },
    "POItemsGrd",
    [](DocumentWindows& f) {
        auto r = purchasing::deleteLine(f.t.db(), kBuyer, Right::Purchases, f.number);
        ASSERT_TRUE(r && *r);
    }};

INSTANTIATE_TEST_SUITE_P(Windows, UnsavedTyping, ::testing::Values(kSalesOrderTyping, kPurchaseOrderTyping),
                         [](const ::testing::TestParamInfo<TypingCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- work that does not commit

struct RefusedCase {
    const char* name;
    // Sets up work that marks its document and is then refused; returns the document's number.
    qint64 (*prepare)(DespatchFixture&);
    Status (*work)(Database&, qint64);
    void (*mend)(Database&, qint64);  // what lets the same work through afterwards
    Doc kind;
};

class RefusedWork : public ::testing::TestWithParam<RefusedCase> {
protected:
    TestDatabase t;
    DespatchFixture f{t.db()};
};

// The refused work rolls back and announces nothing; the same work let through announces its
// document once it commits. On both engines.
TEST_P(RefusedWork, AnnouncesNothingAndTheSameWorkCommittedAnnouncesItsDocument)
{
    f.customer("C001");
    const qint64 number = GetParam().prepare(f);
    {
        HeardDocuments heard(t.db());
        const Status s = GetParam().work(t.db(), number);
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.error().kind, DbError::Kind::Refused) << s.error().description.toStdString();
        EXPECT_TRUE(heard.nothing());
    }
    GetParam().mend(t.db(), number);
    HeardDocuments heard(t.db());
    const Status s = GetParam().work(t.db(), number);
    ASSERT_TRUE(s.ok()) << s.error().description.toStdString();
    EXPECT_EQ(heard.of(GetParam().kind), QList<QList<qint64>>{{number}});
}

INSTANTIATE_TEST_SUITE_P(
    Rules, RefusedWork,
    ::testing::Values(
        // An order with a despatch is locked for the change, then refused.
        RefusedCase{"DeletingAnOrderThatHasADespatch",
                    [](DespatchFixture& f) {
                        const qint64 order = f.rows().insert("sales_order", {{"Sales_Person", "ANN"}, {"Status", "Pending"}});
                        f.despatchOf(order, "C001");
                        return order;
                    },
                    [](Database& db, qint64 order) {
                        return sales::deleteOrder(db, userHolding(QStringLiteral("ANN"), Right::Sales), order);
                    },
                    [](Database& db, qint64 order) {
                        ASSERT_TRUE(db.selectRaw("DELETE FROM despatch WHERE Sales_Order_No = ?", {order}));
                    },
                    Doc::SalesOrder},
        // A despatch is taken for completion, then refused while a unit is not picked.
        RefusedCase{"CompletingADespatchWithAUnitNotPicked",
                    [](DespatchFixture& f) {
                        const qint64 order = f.order("C001");
                        const qint64 despatchNo = f.despatchOf(order, "C001");
                        f.unitOn(f.rows().stockLine(), order, despatchNo, "U1", false);
                        return despatchNo;
                    },
                    [](Database& db, qint64 despatchNo) -> Status {
                        despatch::CompletionRequest request;
                        request.despatchNo = despatchNo;
                        request.clock = [] { return DespatchFixture::now(); };
                        auto r = despatch::completeDespatch(db, DespatchFixture::user("ANNA"), request);
                        return r ? okStatus() : Status(r.error());
                    },
                    [](Database& db, qint64 despatchNo) {
                        ASSERT_TRUE(db.selectRaw("UPDATE stock_items SET Status = 'Picked' WHERE Despatch_No = ?", {despatchNo}));
                    },
                    Doc::Despatch}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

}  // namespace
