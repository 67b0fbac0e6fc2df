#include "sage/rules/TransactionExport.h"

#include "core/TextHelpers.h"
#include "sage/rules/AnsiText.h"
#include "core/db/Database.h"
#include "core/db/Values.h"

#include <QFile>

namespace sage {

namespace {

const NamedQuery InvoicesToExport{
    "AnotherInvoiceCmd", "transaction export",
    "SELECT Invoice_No, Sales_Order_No, Invoice_Date FROM invoice WHERE Status = 'Complete' ORDER BY Invoice_No"};
const NamedQuery OrderToExport{
    "GetInvSOCmd", "transaction export",
    "SELECT Customer_No, Net, Tax, Carriage_Net, Carriage_Tax, Surcharge, Tax_Code FROM sales_order "
    "WHERE Sales_Order_No = ?"};
const NamedQuery UnitsToExport{
    "ReleasedItemListCmd", "transaction export",
    "SELECT Manufacturer, Category, Quantity FROM released_items WHERE Sales_Order_No = ? ORDER BY id"};
const NamedQuery CreditsToExport{
    "CreditUploadCmd", "",
    "SELECT Credit_No, Customer_No, Credit_Date, Net, Tax, Carriage_Net, Carriage_Tax, Tax_Code FROM credits "
    "WHERE Status = 'Complete' ORDER BY Credit_No"};
const NamedQuery OrderUploaded{"GetInvSOCmd", "uploaded",
                               "UPDATE sales_order SET Status = 'Uploaded' WHERE Sales_Order_No = ?"};
const NamedQuery InvoiceUploaded{"AnotherInvoiceCmd", "uploaded",
                                 "UPDATE invoice SET Status = 'Uploaded' WHERE Invoice_No = ? AND Status = 'Complete'"};
const NamedQuery CreditUploaded{"CreditUploadCmd", "uploaded",
                                "UPDATE credits SET Status = 'Uploaded' WHERE Credit_No = ? AND Status = 'Complete'"};

QString dateText(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

// Commas and line breaks would split the line: they are left out of the texts of the file.
QString mended(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (const QChar c : s)
        if (c != QLatin1Char(',') && c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            out += c;
    return out;
}

Money rounded2(const QVariant& v) { return roundCurrency(Money::fromVariant(v), 2).value_or(Money{}); }

Money sum(const Money& a, const Money& b) { return (MaybeMoney(a) + MaybeMoney(b)).value_or(Money{}); }

Money share(const Money& surcharge, int parts)
{
    const MaybeMoney exact = Money::fromDouble(surcharge.toDouble() / 47.0 * parts);
    return roundCurrency(exact, 2).value_or(Money{});
}

}  // namespace

QString fileAmount(const Money& m)
{
    const qint64 units = m.units();
    const qint64 whole = (units < 0 ? -units : units) / Money::kScale;
    qint64 fraction = (units < 0 ? -units : units) % Money::kScale;
    QString out = units < 0 ? QStringLiteral("-") : QString();
    out += QString::number(whole);
    if (fraction != 0) {
        QString digits = QStringLiteral("%1").arg(fraction, 4, 10, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        out += QLatin1Char('.') + digits;
    }
    return out;
}

void addUnit(QVector<DetailEntry>& entries, const QString& manufacturer, const QString& category, qint64 quantity)
{
    for (DetailEntry& e : entries) {
        if (e.manufacturer == manufacturer && e.category == category) {
            e.quantity += quantity;
            return;
        }
    }
    entries.append({manufacturer, category, quantity});
}

QString detailsText(const QVector<DetailEntry>& entries)
{
    QString out;
    for (const DetailEntry& e : entries)
        out += QString::number(e.quantity) + QLatin1Char(' ') + mended(e.manufacturer) + QLatin1Char(' ') +
               mended(e.category) + QLatin1Char('\t');
    if (out.size() > 60)
        out = out.left(44) + QStringLiteral(" + CHECK INVOICE");
    return out;
}

Money surchargeNet(const Money& surcharge) { return share(surcharge, 40); }
Money surchargeTax(const Money& surcharge) { return share(surcharge, 7); }

QStringList invoiceLines(const InvoiceValues& v)
{
    const QString head = QStringLiteral("SI,") + mended(v.account);
    const QString date = dateText(v.date);
    const QString no = QString::number(v.invoiceNo);
    const QString tax = mended(v.taxCode);
    QStringList lines;
    if (!v.goodsNet.isZero())
        lines << head + QStringLiteral(",4000,1,") + date + QStringLiteral(",'") + no + QStringLiteral("', '") +
                     v.details + QStringLiteral("',") + fileAmount(v.goodsNet) + QLatin1Char(',') + tax +
                     QLatin1Char(',') + fileAmount(v.goodsTax);
    if (v.carriageNet > Money{})
        lines << head + QStringLiteral(",4100,0,") + date + QLatin1Char(',') + no +
                     QStringLiteral(": Carriage Amount,,") + fileAmount(v.carriageNet) + QLatin1Char(',') + tax +
                     QLatin1Char(',') + fileAmount(v.carriageTax) + QStringLiteral(",,");
    if (v.surcharge > Money{})
        lines << head + QStringLiteral(",4400,0,") + date + QLatin1Char(',') + no +
                     QStringLiteral(": Surcharge Amount,,") + fileAmount(surchargeNet(v.surcharge)) +
                     QStringLiteral(",T1,") + fileAmount(surchargeTax(v.surcharge)) + QStringLiteral(",,");
    return lines;
}

QString creditLine(const CreditValues& v)
{
    const QString no = QString::number(v.creditNo);
    return QStringLiteral("SC,") + mended(v.account) + QStringLiteral(",0020,1,") + dateText(v.date) +
           QStringLiteral(",'") + no + QStringLiteral("','Credit: ") + no + QStringLiteral("',") + fileAmount(v.net) +
           QLatin1Char(',') + mended(v.taxCode) + QLatin1Char(',') + fileAmount(v.tax);
}

Result<TransactionBatch> collectTransactions(Database& db, const QString& defaultTaxCode, const QDate& today)
{
    TransactionBatch batch;
    auto invoices = db.select(InvoicesToExport);
    if (!invoices)
        return invoices.error();
    for (const auto& inv : invoices->rows) {
        const qint64 invoiceNo = text::num(inv[0]);
        const qint64 orderNo = text::num(inv[1]);
        auto order = db.select(OrderToExport, {orderNo});
        if (!order)
            return order.error();
        if (order->isEmpty())
            continue;  // its order is gone: nothing to write, and it stays 'Complete'
        InvoiceValues v;
        v.invoiceNo = invoiceNo;
        v.account = text::trimBlanks(order->text(0, QStringLiteral("Customer_No")));
        if (v.account.isEmpty()) {
            batch.skipped << QStringLiteral("invoice %1 (its order has no account)").arg(invoiceNo);
            continue;
        }
        const QDate date = sqlvalue::toDate(inv[2]);
        v.date = date.isValid() ? date : today;
        v.goodsNet = rounded2(order->value(0, QStringLiteral("Net")));
        v.goodsTax = rounded2(order->value(0, QStringLiteral("Tax")));
        v.carriageNet = rounded2(order->value(0, QStringLiteral("Carriage_Net")));
        v.carriageTax = rounded2(order->value(0, QStringLiteral("Carriage_Tax")));
        v.surcharge = Money::fromVariant(order->value(0, QStringLiteral("Surcharge")));
        v.taxCode = text::trimBlanks(order->text(0, QStringLiteral("Tax_Code")));
        auto units = db.select(UnitsToExport, {orderNo});
        if (!units)
            return units.error();
        QVector<DetailEntry> entries;
        for (const auto& u : units->rows)
            addUnit(entries, text::str(u[0]), text::str(u[1]), text::num(u[2]));
        v.details = detailsText(entries);
        for (const QString& line : invoiceLines(v)) {
            batch.lines << line;
            batch.labels << QStringLiteral("Invoice %1").arg(invoiceNo);
        }
        batch.invoices << invoiceNo;
        batch.orders << orderNo;
    }

    auto credits = db.select(CreditsToExport);
    if (!credits)
        return credits.error();
    for (int i = 0; i < credits->size(); ++i) {
        auto col = [&](const char* c) { return credits->value(i, QString::fromLatin1(c)); };
        CreditValues v;
        v.creditNo = text::num(col("Credit_No"));
        v.account = text::trimBlanks(text::str(col("Customer_No")));
        const QDate date = sqlvalue::toDate(col("Credit_Date"));
        if (v.account.isEmpty() || !date.isValid()) {
            batch.skipped << QStringLiteral("credit note %1 (no %2)")
                                 .arg(v.creditNo)
                                 .arg(v.account.isEmpty() ? QStringLiteral("account") : QStringLiteral("date"));
            continue;
        }
        v.date = date;
        v.net = sum(Money::fromVariant(col("Net")), rounded2(col("Carriage_Net")));
        v.tax = sum(Money::fromVariant(col("Tax")), rounded2(col("Carriage_Tax")));
        v.taxCode = text::trimBlanks(text::str(col("Tax_Code")));
        if (v.taxCode.isEmpty())
            v.taxCode = defaultTaxCode;
        batch.lines << creditLine(v);
        batch.labels << QStringLiteral("Credit note %1").arg(v.creditNo);
        batch.credits << v.creditNo;
    }
    return batch;
}

Status markUploaded(Database& db, const TransactionBatch& batch)
{
    auto taken = [](const QString& what, qint64 no) {
        return DbError::make(0,
                             QStringLiteral("%1 %2 was exported meanwhile on another workstation; nothing was "
                                            "marked. Run the export again.")
                                 .arg(what)
                                 .arg(no),
                             DbError::Kind::Refused);
    };
    return inTransaction(db, [&]() -> Status {
        for (int i = 0; i < batch.invoices.size(); ++i) {
            if (auto r = db.exec(OrderUploaded, {batch.orders[i]}); !r)
                return r.error();
            auto r = db.exec(InvoiceUploaded, {batch.invoices[i]});
            if (!r)
                return r.error();
            if (*r == 0)
                return taken(QStringLiteral("Invoice"), batch.invoices[i]);
            db.notices().documentChanged(ChangeNotices::Document::SalesOrder, batch.orders[i]);
            db.notices().documentChanged(ChangeNotices::Document::Invoice, batch.invoices[i]);
        }
        for (qint64 credit : batch.credits) {
            auto r = db.exec(CreditUploaded, {credit});
            if (!r)
                return r.error();
            if (*r == 0)
                return taken(QStringLiteral("Credit note"), credit);
            db.notices().documentChanged(ChangeNotices::Document::Credit, credit);
        }
        return okStatus();
    });
}

Result<TransactionBatch> exportTransactions(Database& db, const QString& path, const QString& defaultTaxCode,
                                            const QDate& today)
{
    auto batch = collectTransactions(db, defaultTaxCode, today);
    if (!batch)
        return batch.error();
    QString why;
    const auto bytes = ansiFile(batch->lines, batch->labels, &why);
    if (!bytes)
        return DbError::make(0, why, DbError::Kind::Refused);
    if (const QString failed = writeWholeFile(path, *bytes); !failed.isEmpty())
        return DbError::make(0, QStringLiteral("%1: %2").arg(path, failed), DbError::Kind::Other);
    if (auto marked = markUploaded(db, *batch); !marked) {
        QFile::remove(path);
        return marked.error();
    }
    return batch;
}

}  // namespace sage
