// Invoices of the previous version that nothing changed since they billed, over a grid of goods
// and carriage amounts, each brought up by the upgrade: every one is split at its order's own
// codes and rates, whichever other rate happens to reproduce what it billed.
//
// The previous version billed an invoice the value of its rows and the order's carriage, with
// their VAT at the order's codes' rates as the settings then held them, each rounded to the penny
// as the program always has (moneyAtRate: 5 % of 20.50 is 1.02), and kept the sum as Billed; the
// order kept the same figures. The grid's
// invoices are made so, with the carriage on the goods' code, on a code of no tax and on one of
// 5 %. CI sweeps a coarse grid; ORVANTA_UPGRADE_GRID=full sweeps the goods from 1.00 to 300.00
// in steps of 0.37 and the carriage from 0.50 to 30.00 in steps of 0.50, 48,540 invoices a code.
#include "core/Money.h"
#include "core/db/Schema.h"
#include "support/Rows.h"
#include "support/TestDatabase.h"

#include <QDateTime>
#include <QHash>
#include <gtest/gtest.h>

namespace {

struct CarriageCode {
    const char* code;
    qint64 percent;
};
// The goods are on T1 at 20 %.
constexpr qint64 kGoodsPercent = 20;
constexpr CarriageCode kCarriageCodes[] = {{"T1", 20}, {"T0", 0}, {"T5", 5}};

struct Grid {
    qint64 goodsStep, carriageStep;  // pence
};
Grid grid()
{
    if (qEnvironmentVariable("ORVANTA_UPGRADE_GRID") == QLatin1String("full"))
        return {37, 50};
    return {777, 250};
}

Money pounds(qint64 pence) { return *Money::fromUnits(pence * (Money::kScale / 100)); }
qint64 vatPence(qint64 pence, qint64 percent)
{
    return moneyAtRate(pounds(pence), *Money::fromInt(percent))->units() / (Money::kScale / 100);
}

// What the upgrade should make of one invoice: its codes and rates, then its parts.
QString split(const QString& carriageCode, const QString& carriageRate, qint64 goods, qint64 carriage,
              qint64 carriagePercent)
{
    return QStringLiteral("T1 20 %1 %2 | %3 %4 %5 %6")
        .arg(carriageCode, carriageRate, pounds(goods).toString2(), pounds(vatPence(goods, kGoodsPercent)).toString2(),
             pounds(carriage).toString2(), pounds(vatPence(carriage, carriagePercent)).toString2());
}

}  // namespace

TEST(EarlierInvoiceGrid, EveryInvoiceNothingChangedSinceItBilledIsSplitAtItsOrdersOwnCodesAndRates)
{
    TestDatabase t(false);
    ASSERT_TRUE(schema::migrateTo(t.db(), 12).ok());
    Rows rows(t.db());
    rows.setting("Tax_Code", "T0", "0");
    rows.setting("Tax_Code", "T1", "20");
    rows.setting("Tax_Code", "T5", "5");

    const Grid g = grid();
    QHash<qint64, QString> expected;  // by order
    QHash<qint64, const char*> codeOf;
    {
        Transaction tx(t.db());
        ASSERT_TRUE(tx.ok());
        BulkInsert order(t.db(), "sales_order",
                         {"Sales_Order_No", "Order_Date", "Status", "Customer_No", "Payment_Type", "Tax_Code",
                          "CarrTax_Code", "Net", "Tax", "Carriage_Net", "Carriage_Tax", "Gross", "Surcharge"});
        BulkInsert billedRow(t.db(), "invoice_items", {"Sales_Order_No", "Barcode_No", "Quantity", "Sales_Price", "Value"});
        BulkInsert invoice(t.db(), "invoice",
                           {"Invoice_No", "Sales_Order_No", "Status", "Invoice_Date", "Customer_No", "Paid", "Billed"});
        const QDateTime billedAt(QDate(2026, 11, 2), QTime(10, 0));
        qint64 no = 0;
        for (const CarriageCode& code : kCarriageCodes)
            for (qint64 goods = 100; goods <= 30000; goods += g.goodsStep)
                for (qint64 carriage = 50; carriage <= 3000; carriage += g.carriageStep) {
                    ++no;
                    const qint64 tax = vatPence(goods, kGoodsPercent), carriageTax = vatPence(carriage, code.percent);
                    const QVariant gross = pounds(goods + tax + carriage + carriageTax).toSql();
                    ASSERT_TRUE(order
                                    .add({no, billedAt, "Complete", "C1", "Account", "T1", code.code, pounds(goods).toSql(),
                                          pounds(tax).toSql(), pounds(carriage).toSql(), pounds(carriageTax).toSql(),
                                          gross, "0"})
                                    .ok());
                    ASSERT_TRUE(billedRow.add({no, QStringLiteral("B%1").arg(no), 1, pounds(goods).toSql(),
                                               pounds(goods).toSql()})
                                    .ok());
                    ASSERT_TRUE(invoice.add({no, no, "Complete", billedAt, "C1", "FALSE", gross}).ok());
                    expected.insert(no, split(QLatin1String(code.code), QString::number(code.percent), goods, carriage,
                                              code.percent));
                    codeOf.insert(no, code.code);
                }
        for (BulkInsert* b : {&order, &billedRow, &invoice})
            ASSERT_TRUE(b->finish().ok());
        ASSERT_TRUE(tx.commit().ok());
    }

    const Status s = schema::migrate(t.db());
    ASSERT_TRUE(s.ok()) << s.error().description.toStdString();
    auto split = t->selectRaw(QStringLiteral(
        "SELECT i.Sales_Order_No, i.Tax_Code, i.Tax_Rate, i.CarrTax_Code, i.CarrTax_Rate, b.Goods_Net, b.Goods_Tax, "
        "b.Carriage_Net, b.Carriage_Tax FROM invoice i JOIN invoice_billing b ON b.Invoice_No = i.Invoice_No"));
    ASSERT_TRUE(split.ok()) << split.error().description.toStdString();
    ASSERT_EQ(split->size(), expected.size());
    QHash<QString, int> wrong;  // by carriage code
    QStringList examples;
    for (const auto& r : split->rows) {
        const qint64 no = r.value(0).toLongLong();
        const auto m = [&](int i) { return Money::fromVariant(r.value(i)); };
        const QString got = QStringLiteral("%1 %2 %3 %4 | %5 %6 %7 %8")
                                .arg(r.value(1).toString(), m(2).toPlainText(), r.value(3).toString(), m(4).toPlainText(),
                                     m(5).toString2(), m(6).toString2(), m(7).toString2(), m(8).toString2());
        if (got == expected.value(no))
            continue;
        ++wrong[QLatin1String(codeOf.value(no))];
        if (examples.size() < 10)
            examples << QStringLiteral("%1 split as %2").arg(expected.value(no), got);
    }
    EXPECT_TRUE(wrong.isEmpty()) << "of " << expected.size() << " invoices, split wrongly with the carriage on T1: "
                                 << wrong.value("T1") << ", on T0: " << wrong.value("T0") << ", on T5: " << wrong.value("T5")
                                 << "\n"
                                 << examples.join('\n').toStdString();
}
