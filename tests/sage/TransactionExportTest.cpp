/*
 * Runs the transaction export against a test database: due invoices and credit notes are collected
 * into lines, the lines are written to a file, and the rows are then marked Uploaded. Some tests
 * call exportTransactions for the whole path, others call collectTransactions and markUploaded
 * apart to look at the state between them. Set-up leaves one billed invoice and one credit note
 * due. The failure tests check that rows stay unmarked when writing or marking fails.
 */
#include "sage/rules/TransactionExport.h"

#include "core/Money.h"
#include "support/Rows.h"
#include "support/TestDatabase.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace sage;

// Completed invoices and credit notes as the despatch and the credits leave them.
class TransactionExport : public testing::Test {
protected:
    TestDatabase t;
    // Built from t, so it has to be declared after it: members are initialised in the order they
    // are declared.
    Rows rows{t.db()};
    QTemporaryDir dir;
    // Fixed, and later than the invoice and credit dates, so a line that falls back on today can
    // be told apart.
    const QDate today{2015, 4, 11};

    void SetUp() override
    {
        // The order goes in first because invoice() reads its amounts back to fill the billing
        // row.
        order(32, {{"Net", "100"}, {"Tax", "17.5"}, {"Carriage_Net", "10"}, {"Carriage_Tax", "1.75"}, {"Surcharge", "4.7"}});
        invoice(1234, 32, QDateTime(QDate(2015, 4, 9), QTime(15, 20)));
        unit(32, "ALPHA", "LAPTOP", 2);
        unit(32, "BETA", "MONITOR", 1);
        // The credit's goods and carriage are summed for the file: 50 + 5 = 55 net, and 8.75 +
        // 0.875 = 9.625 of tax, written as 9.63. The customer number has a trailing space that
        // must not appear in the line.
        rows.insert(QStringLiteral("credits"),
                    {{QStringLiteral("Credit_No"), 57}, {QStringLiteral("Status"), QStringLiteral("Complete")},
                     {QStringLiteral("Customer_No"), QStringLiteral("ACME01 ")},
                     {QStringLiteral("Credit_Date"), QDateTime(QDate(2015, 4, 10), QTime(0, 0))},
                     {QStringLiteral("Net"), QStringLiteral("50")}, {QStringLiteral("Tax"), QStringLiteral("8.75")},
                     {QStringLiteral("Carriage_Net"), QStringLiteral("5")},
                     {QStringLiteral("Carriage_Tax"), QStringLiteral("0.875")}});
    }

    void order(qint64 no, std::initializer_list<std::pair<const char*, const char*>> amounts,
               const QString& status = QStringLiteral("In Despatch"))
    {
        QVariantMap v{{QStringLiteral("Sales_Order_No"), no}, {QStringLiteral("Customer_No"), QStringLiteral("ACME01")},
                      {QStringLiteral("Tax_Code"), QStringLiteral("T1")}, {QStringLiteral("Status"), status}};
        for (const auto& [column, value] : amounts)
            v.insert(QString::fromLatin1(column), QString::fromLatin1(value));
        rows.insert(QStringLiteral("sales_order"), v);
    }
    // The invoice of the order, as its billing left it: the order's figures billed in one go (the
    // surcharge holding its VAT as 7/47).
    void invoice(qint64 no, qint64 orderNo, const QVariant& date, const QString& status = QStringLiteral("Complete"))
    {
        auto o = [&](const char* c) { return rows.valueOf(QStringLiteral("sales_order"), QStringLiteral("Sales_Order_No"),
                                                         orderNo, QString::fromLatin1(c)); };
        rows.insert(QStringLiteral("invoice"), {{QStringLiteral("Invoice_No"), no},
                                                {QStringLiteral("Sales_Order_No"), orderNo},
                                                {QStringLiteral("Status"), status},
                                                {QStringLiteral("Invoice_Date"), date},
                                                {QStringLiteral("Customer_No"), QStringLiteral("ACME01")},
                                                {QStringLiteral("Tax_Code"), QStringLiteral("T1")}});
        const Money surcharge = Money::fromVariant(o("Surcharge"));
        // A surcharge that includes 17.5% VAT holds 7/47 of itself as tax. Adding half the divisor
        // rounds to whole hundredths: 4.7 is 47000 units, 329000 + 2350 = 331350, divided by 4700
        // gives 70, and times 100 gives 7000 units, or 0.70. This rounding suits amounts of zero
        // or more.
        const Money surchargeTax = *Money::fromUnits((surcharge.units() * 7 + 47 * 50) / (47 * 100) * 100);
        rows.insert(QStringLiteral("invoice_billing"),
                    {{QStringLiteral("Invoice_No"), no},
                     {QStringLiteral("Goods_Net"), Money::fromVariant(o("Net")).toSqlText()},
                     {QStringLiteral("Goods_Tax"), Money::fromVariant(o("Tax")).toSqlText()},
                     {QStringLiteral("Carriage_Net"), Money::fromVariant(o("Carriage_Net")).toSqlText()},
                     {QStringLiteral("Carriage_Tax"), Money::fromVariant(o("Carriage_Tax")).toSqlText()},
                     {QStringLiteral("Surcharge"), surcharge.toSqlText()},
                     {QStringLiteral("Surcharge_Tax"), surchargeTax.toSqlText()},
                     {QStringLiteral("Exported"), QStringLiteral("FALSE")}});
    }
    // Items hang on the order and not on the invoice, so a unit added for order 32 shows in the
    // details of invoice 1234.
    void unit(qint64 orderNo, const char* maker, const char* category, int quantity)
    {
        rows.insert(QStringLiteral("released_items"),
                    {{QStringLiteral("Sales_Order_No"), orderNo}, {QStringLiteral("Manufacturer"), QString::fromLatin1(maker)},
                     {QStringLiteral("Category"), QString::fromLatin1(category)}, {QStringLiteral("Quantity"), quantity}});
    }
    QString status(const char* table, const char* key, qint64 no)
    {
        return rows.valueOf(QString::fromLatin1(table), QString::fromLatin1(key), no, QStringLiteral("Status")).toString();
    }
    QByteArray fileText(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(TransactionExport, WritesTheWorkedExampleThenMarksEveryExportedRow)
{
    auto r = exportTransactions(t.db(), path("t.csv"), QStringLiteral("T1"), today);
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    EXPECT_EQ(fileText(path("t.csv")),
              QByteArray("SI,ACME01,4000,1,09/04/2015,'1234', '2 ALPHA LAPTOP\t1 BETA MONITOR\t',100,T1,17.5\r\n"
                         "SI,ACME01,4100,0,09/04/2015,1234: Carriage Amount,,10,T1,1.75,,\r\n"
                         "SI,ACME01,4400,0,09/04/2015,1234: Surcharge Amount,,4,T1,0.7,,\r\n"
                         "SC,ACME01,0020,1,10/04/2015,'57','Credit: 57',55,T1,9.63\r\n"));
    EXPECT_EQ(status("invoice", "Invoice_No", 1234), QStringLiteral("Uploaded"));
    EXPECT_EQ(status("sales_order", "Sales_Order_No", 32), QStringLiteral("Uploaded"));
    EXPECT_EQ(status("credits", "Credit_No", 57), QStringLiteral("Uploaded"));

    // A second run finds nothing due.
    auto again = exportTransactions(t.db(), path("again.csv"), QStringLiteral("T1"), today);
    ASSERT_TRUE(again.ok());
    EXPECT_TRUE(again->isEmpty());
    // With nothing due the run still succeeds and creates an empty file. A missing one would read
    // back as the marker text.
    EXPECT_EQ(fileText(path("again.csv")), QByteArray());
}

TEST_F(TransactionExport, AnInvoiceWithoutItsOrderStaysCompleteAndTheOthersGo)
{
    // No order 99 exists. The invoice must be left out of the result, or it would be marked
    // without ever having been written.
    invoice(1235, 99, QVariant());                     // its order is gone
    order(33, {{"Carriage_Net", "10"}, {"Carriage_Tax", "2"}});
    invoice(1236, 33, QVariant());                     // no date: today; goods 0: carriage only
    order(34, {});
    invoice(1237, 34, QDateTime(QDate(2015, 4, 9), QTime(9, 0)));  // nothing at all, still marked
    auto r = collectTransactions(t.db(), QStringLiteral("T1"), today);
    ASSERT_TRUE(r.ok());
    // 1237 is listed although it has no amounts to write, so marking goes by this list and not by
    // the lines.
    EXPECT_EQ(r->invoices, (QVector<qint64>{1234, 1236, 1237}));
    EXPECT_TRUE(r->lines.contains(QStringLiteral("SI,ACME01,4100,0,11/04/2015,1236: Carriage Amount,,10,T1,2,,")));
    ASSERT_TRUE(markUploaded(t.db(), *r).ok());
    EXPECT_EQ(status("invoice", "Invoice_No", 1235), QStringLiteral("Complete"));
    EXPECT_EQ(status("invoice", "Invoice_No", 1237), QStringLiteral("Uploaded"));
    EXPECT_EQ(status("sales_order", "Sales_Order_No", 34), QStringLiteral("Uploaded"));
}

TEST_F(TransactionExport, ACreditWithoutATaxCodeTakesTheDefault)
{
    ASSERT_TRUE(t->execRaw(QStringLiteral("UPDATE credits SET Tax_Code = NULL")).ok());
    // T9 differs from the T1 used elsewhere, so it can only come from this argument. Credit notes
    // follow the invoices, which makes this credit the last line.
    auto r = collectTransactions(t.db(), QStringLiteral("T9"), today);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->lines.last(), QStringLiteral("SC,ACME01,0020,1,10/04/2015,'57','Credit: 57',55,T9,9.63"));
}

TEST_F(TransactionExport, AFailureWhileMarkingRemovesTheFileAndMarksNothing)
{
    // Each branch makes the database refuse the change of the credit's status. The constraint can
    // be added because the row is still Complete. In SQLite, ABORT undoes just the failing
    // statement, so updates made before it go back only when the whole transaction is rolled back.
    if (t.isPostgres()) {
        ASSERT_TRUE(t->execRaw(QStringLiteral("ALTER TABLE credits ADD CONSTRAINT no_upload CHECK (Status <> 'Uploaded')")).ok());
    } else {
        ASSERT_TRUE(t->execRaw(QStringLiteral("CREATE TRIGGER no_upload BEFORE UPDATE ON credits "
                                              "BEGIN SELECT RAISE(ABORT, 'refused'); END"))
                        .ok());
    }
    auto r = exportTransactions(t.db(), path("t.csv"), QStringLiteral("T1"), today);
    ASSERT_FALSE(r.ok());
    EXPECT_FALSE(QFile::exists(path("t.csv")));
    // Invoice and order must read as before, so the marks are made together or not at all.
    EXPECT_EQ(status("invoice", "Invoice_No", 1234), QStringLiteral("Complete"));
    EXPECT_EQ(status("sales_order", "Sales_Order_No", 32), QStringLiteral("In Despatch"));
}

TEST_F(TransactionExport, AFileThatCannotBeWrittenMarksNothing)
{
    // The folders don't exist and are not created. The write fails first, so marking must not
    // happen.
    auto r = exportTransactions(t.db(), path("no/such/folder/t.csv"), QStringLiteral("T1"), today);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(status("invoice", "Invoice_No", 1234), QStringLiteral("Complete"));
    EXPECT_EQ(status("credits", "Credit_No", 57), QStringLiteral("Complete"));
}

TEST_F(TransactionExport, ACharacterOutsideTheCodePageIsNamedAndNothingIsWritten)
{
    unit(32, "\u0141\u00d3D\u0179", "LAPTOP", 1);
    auto r = exportTransactions(t.db(), path("t.csv"), QStringLiteral("T1"), today);
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().description.startsWith(QStringLiteral("Invoice 1234 holds the character")));
    EXPECT_FALSE(QFile::exists(path("t.csv")));
    EXPECT_EQ(status("invoice", "Invoice_No", 1234), QStringLiteral("Complete"));
}

// Two workstations export at once: both read the same completed rows, one marks them, and the
// other is refused, its file removed, so no transaction reaches the accounts twice.
TEST_F(TransactionExport, TwoWorkstationsExportingAtOnceHaveOneWinner)
{
    auto other = t.openAnother();
    ASSERT_TRUE(other);
    // Both collect before either marks, so both results list invoice 1234 and credit note 57.
    // Collecting alone reserves nothing.
    auto mine = collectTransactions(t.db(), QStringLiteral("T1"), today);
    auto theirs = collectTransactions(*other, QStringLiteral("T1"), today);
    ASSERT_TRUE(mine.ok() && theirs.ok());
    ASSERT_TRUE(markUploaded(*other, *theirs).ok());
    // The other connection has already marked these rows Uploaded, so this marking has to fail
    // instead of passing over them.
    auto lost = markUploaded(t.db(), *mine);
    ASSERT_FALSE(lost.ok());
    EXPECT_EQ(lost.error().kind, DbError::Kind::Refused);
    EXPECT_TRUE(lost.error().description.contains(QStringLiteral("another workstation")));
}
