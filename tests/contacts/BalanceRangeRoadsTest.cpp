// Every road that moves a customer's balance keeps it within the range of amounts: a despatch's
// completion and a hand-over of direct items that bill, Paid, a credit note's completion and a
// return's credit are each refused naming the customer and the range when their move would take
// the balance beyond it, and the work writes nothing. A balance stored beyond the range could be
// read by nobody, nor typed back into it on the card. A balance an earlier version left beyond the
// range is brought back by a move that takes it within, and a move that leaves it beyond is refused
// naming it once.
#include "contacts/rules/CustomerBalance.h"
#include "support/UserHolding.h"
#include "fulfilment/DespatchFixture.h"
#include "fulfilment/rules/DespatchCompletion.h"
#include "fulfilment/rules/InvoiceActions.h"
#include "returns/ReturnRows.h"
#include "returns/rules/Credits.h"
#include "returns/rules/ReturnCredit.h"
#include "sales/rules/SalesOrders.h"

#include <functional>

namespace {

const QDate kToday(2026, 3, 20);

class BalanceRange : public ::testing::Test {
public:
    TestDatabase t;
    DespatchFixture f{t.db()};
    ReturnRows r{f.rows()};
    Session admin = DespatchFixture::user("ANNA", true);
    sales::TaxTable taxes{{"T1", *Money::fromInt(20)}};
    qint64 line = 0;
    qint64 subject = 0;  // the despatch, order, invoice, note or return the refused step acts on

    void SetUp() override { line = f.rows().stockLine(); }

    void setBalance(const char* balance)
    {
        t->selectRaw("UPDATE contacts SET Balance = ?", {QString::fromLatin1(balance)});
    }

    // A despatch of one unit at `price` to C1, picked and ready to complete; its number.
    qint64 despatchOfOneUnit(const QString& barcode, const QString& price = QStringLiteral("150.00"))
    {
        const qint64 order = f.order("C1");
        const qint64 despatch = f.despatchOf(order, "C1", {{"Despatcher", "ANNA"}});
        f.unitOn(line, order, despatch, barcode, true, {{"Sales_Price", price}});
        return despatch;
    }
    Result<despatch::CompletionOutcome> complete(qint64 despatchNo)
    {
        despatch::CompletionRequest req;
        req.despatchNo = despatchNo;
        req.mode = despatch::CompletionMode::AllPicked;
        req.salesPerson = QStringLiteral("ANNA");
        req.clock = [] { return DespatchFixture::now(); };
        return despatch::completeDespatch(t.db(), admin, req);
    }

    // Every row a billing, a payment or a credit could write.
    QVector<QVector<QVector<QVariant>>> books()
    {
        QVector<QVector<QVector<QVariant>>> out;
        for (const char* table : {"sales_order", "despatch", "stock_items", "released_items", "stock_batch", "contacts",
                                  "invoice", "invoice_items", "invoice_billing", "purchase_order",
                                  "purchase_order_items", "credits", "credit_items", "return_s", "returned_items"}) {
            auto rows = t->selectRaw(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(table)));
            out.append(rows ? rows->rows : QVector<QVector<QVariant>>{{QStringLiteral("unreadable")}});
        }
        return out;
    }
};

struct Road {
    const char* name;
    const char* opening;                           // C1's balance before the road's first step
    std::function<DbError(BalanceRange&)> ready;   // the rows and steps before the one refused (an error stops
                                                   // the test); `subject` set
    std::function<DbError(BalanceRange&)> move;    // the step that would take the balance beyond the range
    const char* told;                              // the balance and the move, as the refusal names them
};

class BalanceMovedOnARoad : public BalanceRange, public ::testing::WithParamInterface<Road> {};

TEST_P(BalanceMovedOnARoad, IsRefusedBeyondTheRangeNamingTheCustomerAndWritesNothing)
{
    f.customer("C1", QString::fromLatin1(GetParam().opening));
    const DbError ready = GetParam().ready(*this);
    ASSERT_FALSE(ready.isError()) << ready.description.toStdString();
    const auto before = books();

    const DbError e = GetParam().move(*this);
    EXPECT_EQ(e.kind, DbError::Kind::Refused) << e.description.toStdString();
    EXPECT_EQ(e.description, QStringLiteral("The balance of the customer C1 would go beyond the range of amounts "
                                            "(\u00B199,999,999,999.9999): %1. Nothing was written.")
                                 .arg(QLatin1String(GetParam().told)));
    EXPECT_EQ(books(), before);
}

template <class T>
DbError errorOf(const Result<T>& r)
{
    return r.ok() ? DbError{} : r.error();
}

INSTANTIATE_TEST_SUITE_P(
    Roads, BalanceMovedOnARoad,
    ::testing::Values(
        Road{"DespatchCompletion", "-99999999900.00",
             [](BalanceRange& c) {
                 c.subject = c.despatchOfOneUnit("U1");
                 return DbError{};
             },
             [](BalanceRange& c) { return errorOf(c.complete(c.subject)); }, "-99,999,999,900.00 less 180.00"},
        // Each unit bills 59,999,999,999.99 with its VAT, within the range; the second despatch
        // would take the balance to -119,999,999,999.98.
        Road{"SecondDespatchOfAUnitAtFiftyBillion", "0.00",
             [](BalanceRange& c) {
                 const DbError first = errorOf(c.complete(c.despatchOfOneUnit("U1", "49999999999.99")));
                 c.subject = c.despatchOfOneUnit("U2", "49999999999.99");
                 return first;
             },
             [](BalanceRange& c) { return errorOf(c.complete(c.subject)); },
             "-59,999,999,999.99 less 59,999,999,999.99"},
        Road{"HandOverOfADirectItem", "-99999999900.00",
             [](BalanceRange& c) {
                 c.f.rows().contact("SUPA", "Supplier", {{"Tax_Code", "T1"}});
                 c.subject = c.f.rows().insert(
                     "sales_order", {{"Customer_No", "C1"}, {"Sales_Person", "ANNA"}, {"Status", "Pending"},
                                     {"Tax_Code", "T1"}, {"CarrTax_Code", "T1"},
                                     {"Order_Date", QDateTime(QDate(2026, 3, 2), QTime(10, 15))}});
                 const qint64 direct = c.f.rows().stockLine({{"Direct", "TRUE"}, {"Cost_Price", "70.00"}});
                 c.f.rows().unit(direct, {{"Sales_Order_No", c.subject}, {"Allocated", "TRUE"}, {"Direct", "TRUE"},
                                          {"Supplier_No", "SUPA"}, {"Unit_Price", "70.00"}, {"Sales_Price", "150.00"}});
                 return DbError{};
             },
             [](BalanceRange& c) {
                 sales::HandOverInput in;
                 in.pricing.taxCode = in.pricing.carriageTaxCode = QStringLiteral("T1");
                 in.pricing.paymentType = QStringLiteral("CASH");
                 in.pricing.surchargePercent = Money();
                 in.customerNo = QStringLiteral("C1");
                 in.paymentType = QStringLiteral("CASH");
                 in.currency = QStringLiteral("GBP");
                 in.salesPerson = QStringLiteral("ANNA");
                 in.defaultTaxCode = QStringLiteral("T1");
                 return errorOf(sales::handOver(c.t.db(), c.admin, c.subject, in, c.taxes, DespatchFixture::now()));
             },
             "-99,999,999,900.00 less 180.00"},
        // The invoice billed 180.00; the balance was typed on the card since.
        Road{"Paid", "0.00",
             [](BalanceRange& c) {
                 const DbError e = errorOf(c.complete(c.despatchOfOneUnit("U1")));
                 c.setBalance("99999999900.00");
                 c.subject = c.f.number("SELECT Invoice_No FROM invoice");
                 return e;
             },
             [](BalanceRange& c) { return errorOf(invoices::markPaid(c.t.db(), c.admin, c.subject, kToday)); },
             "99,999,999,900.00 plus 180.00"},
        Road{"CreditNoteCompletion", "99999999900.00",
             [](BalanceRange& c) {
                 c.subject = c.f.rows().insert(
                     "credits", {{"Status", "Pending"}, {"Customer_No", "C1"}, {"Net", "100.00"}, {"Tax", "17.50"},
                                 {"Gross", "117.50"}, {"Currency", "GBP"}, {"Tax_Code", "T1"},
                                 {"Description", "GOODWILL"}});
                 return DbError{};
             },
             [](BalanceRange& c) { return errorOf(credit::completeCreditNote(c.t.db(), userHolding(QStringLiteral("CLERK"), int(Right::Credits)), c.subject)); },
             "99,999,999,900.00 plus 117.50"},
        Road{"CreditOfAReturn", "99999999900.00",
             [](BalanceRange& c) {
                 const ReturnRows::Sale sale = c.r.sale("C1");
                 c.r.sold(sale, "U1");
                 c.r.billed(sale, "U1", "100.00");
                 c.subject = c.r.pendingReturn(
                     {{"Sales_Order_No", sale.order}, {"Despatch_No", sale.despatch}, {"Customer_No", "C1"}});
                 c.f.rows().insert("returned_items", {{"Return_No", c.subject}, {"Barcode_No", "U1"},
                                                      {"Manufacturer", "DELL"}, {"Model_Name", "LATITUDE"},
                                                      {"Sales_Price", "100.00"}, {"Quantity", 1},
                                                      {"Customer_No", "C1"}});
                 return DbError{};
             },
             [](BalanceRange& c) {
                 return errorOf(returns::creditReturn(c.t.db(), c.admin, c.taxes, c.subject, std::nullopt, kToday));
             },
             "99,999,999,900.00 plus 120.00"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- a balance left beyond the range

// What an earlier version stored: two bills of 59,999,999,999.99 each.
constexpr const char* kLeftBeyond = "-119999999999.98";

class BalanceLeftBeyondTheRange;

struct Return {
    const char* name;
    std::function<DbError(BalanceLeftBeyondTheRange&)> ready;  // the rows and steps before the move; `subject` set
    std::function<DbError(BalanceLeftBeyondTheRange&)> move;
    const char* balanceAfter;  // the balance the move leaves, whole; "" when it is refused
    const char* told;          // the refusal's balance and move; "" when the move is taken
};

class BalanceLeftBeyondTheRange : public BalanceRange, public ::testing::WithParamInterface<Return> {
public:
    QString exactBalance()
    {
        auto rows = t->selectRaw("SELECT Balance FROM contacts WHERE Account_No = 'C1' AND Status = 'Customer'");
        return rows && !rows->isEmpty() ? Money::fromVariant(rows->rows[0][0]).toSqlText() : QStringLiteral("<none>");
    }
    // A despatch of one unit billing 59,999,999,999.99 with its VAT, completed; then the balance as
    // the earlier version left it.
    DbError billedThenLeftBeyond(const char* barcode)
    {
        const DbError e = errorOf(complete(despatchOfOneUnit(QString::fromLatin1(barcode), "49999999999.99")));
        setBalance(kLeftBeyond);
        return e;
    }
    qint64 invoiceNo() { return f.number("SELECT MAX(Invoice_No) FROM invoice"); }
    qint64 creditNote(const char* net, const char* tax, const char* gross)
    {
        return f.rows().insert("credits", {{"Status", "Pending"}, {"Customer_No", "C1"}, {"Net", net}, {"Tax", tax},
                                           {"Gross", gross}, {"Currency", "GBP"}, {"Tax_Code", "T1"},
                                           {"Description", "GOODWILL"}});
    }
};

TEST_P(BalanceLeftBeyondTheRange, IsBroughtBackByAMoveIntoTheRangeAndOtherwiseKept)
{
    const Return& c = GetParam();
    f.customer("C1", QStringLiteral("0.00"));
    const DbError ready = c.ready(*this);
    ASSERT_FALSE(ready.isError()) << ready.description.toStdString();
    const auto before = books();

    const DbError e = c.move(*this);
    if (*c.balanceAfter) {
        EXPECT_FALSE(e.isError()) << e.description.toStdString();
        EXPECT_EQ(exactBalance(), QLatin1String(c.balanceAfter));
        return;
    }
    EXPECT_EQ(e.kind, DbError::Kind::Refused) << e.description.toStdString();
    EXPECT_EQ(e.description, QStringLiteral("The balance of the customer C1 would stay beyond the range of amounts "
                                            "(\u00B199,999,999,999.9999): %1. Nothing was written.")
                                 .arg(QLatin1String(c.told)));
    EXPECT_EQ(books(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, BalanceLeftBeyondTheRange,
    ::testing::Values(
        Return{"PaidOfTheBillThatTookItBeyond",
               [](BalanceLeftBeyondTheRange& c) {
                   const DbError e = c.billedThenLeftBeyond("U1");
                   c.subject = c.invoiceNo();
                   return e;
               },
               [](BalanceLeftBeyondTheRange& c) {
                   return errorOf(invoices::markPaid(c.t.db(), c.admin, c.subject, kToday));
               },
               "-59999999999.9900", ""},
        Return{"CreditNoteIntoTheRange",
               [](BalanceLeftBeyondTheRange& c) {
                   const DbError e = c.billedThenLeftBeyond("U1");
                   c.subject = c.creditNote("49999999999.99", "10000000000.00", "59999999999.99");
                   return e;
               },
               [](BalanceLeftBeyondTheRange& c) { return errorOf(credit::completeCreditNote(c.t.db(), userHolding(QStringLiteral("CLERK"), int(Right::Credits)), c.subject)); },
               "-59999999999.9900", ""},
        Return{"PaidThatLeavesItBeyond",
               [](BalanceLeftBeyondTheRange& c) {
                   const DbError e = errorOf(c.complete(c.despatchOfOneUnit("U1")));
                   c.setBalance(kLeftBeyond);
                   c.subject = c.invoiceNo();
                   return e;
               },
               [](BalanceLeftBeyondTheRange& c) {
                   return errorOf(invoices::markPaid(c.t.db(), c.admin, c.subject, kToday));
               },
               "", "-119,999,999,999.98 plus 180.00"},
        Return{"BillThatTakesItFurther",
               [](BalanceLeftBeyondTheRange& c) {
                   c.setBalance(kLeftBeyond);
                   c.subject = c.despatchOfOneUnit("U1");
                   return DbError{};
               },
               [](BalanceLeftBeyondTheRange& c) { return errorOf(c.complete(c.subject)); }, "",
               "-119,999,999,999.98 less 180.00"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
