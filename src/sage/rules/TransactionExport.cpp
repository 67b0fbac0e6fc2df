/*
 * Turns completed invoices and credit notes into the text lines of one transactions file and marks
 * them as exported. collectTransactions reads the rows and builds a batch, exportTransactions
 * writes the batch to disk, and markUploaded then records exactly what that batch holds. The batch
 * links the steps: its lines and labels run in parallel, and its billed invoices and credit
 * numbers are what gets marked, so rows completed after the reading wait for the next run.
 */
#include "sage/rules/TransactionExport.h"

#include "core/TextHelpers.h"
#include "sage/rules/AnsiText.h"
#include "core/db/Database.h"
#include "core/db/Values.h"

#include <QFile>

namespace sage {

namespace {

// Ordered by id so that the units, and with them the details text, come out in the same order on
// each run.
const NamedQuery UnitsToExport{
    "ReleasedItemListCmd", "transaction export",
    "SELECT Manufacturer, Category, Quantity FROM released_items WHERE Sales_Order_No = ? ORDER BY id"};
const NamedQuery CreditsToExport{
    "CreditUploadCmd", "",
    "SELECT Credit_No, Customer_No, Credit_Date, Net, Tax, Carriage_Net, Carriage_Tax, Tax_Code FROM credits "
    "WHERE Status = 'Complete' ORDER BY Credit_No"};
// The status in the WHERE clause is the guard against a double export: if another workstation has
// marked the credit note already, no row is changed and markUploaded sees a count of 0.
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

}  // namespace

// The sign is written separately because the whole part of -0.05 is 0 and would lose it. The
// fraction is padded to four digits before its trailing zeros go: 0.05 gives 0500 and then 05,
// where an unpadded 500 would end up as 0.5.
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
    // A plain search through the list keeps the pairs in order of first occurrence, and that order
    // decides which entries survive when detailsText cuts the text.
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
    // The 44 characters kept and the 16 of the note make 60 again, so the text is never longer
    // than that. The tab after each entry counts too: 60 characters stay as they are, 61 are cut.
    if (out.size() > 60)
        out = out.left(44) + QStringLiteral(" + CHECK INVOICE");
    return out;
}

// Each line has a fixed order of fields, so a comma inside a value would shift all that follow.
// Account and tax code are cleaned of commas here, while the details arrive already cleaned by
// detailsText.
QStringList invoiceLines(const InvoiceValues& v)
{
    const QString head = QStringLiteral("SI,") + mended(v.account);
    const QString date = dateText(v.date);
    const QString no = QString::number(v.invoiceNo);
    const QString tax = mended(v.taxCode);
    QStringList lines;
    // Tested for not zero rather than above zero, so a negative goods amount still gets its line,
    // unlike carriage and surcharge.
    if (!v.goodsNet.isZero())
        lines << head + QStringLiteral(",4000,1,") + date + QStringLiteral(",'") + no + QStringLiteral("', '") +
                     v.details + QStringLiteral("',") + fileAmount(v.goodsNet) + QLatin1Char(',') + tax +
                     QLatin1Char(',') + fileAmount(v.goodsTax);
    if (v.carriageNet > Money{})
        lines << head + QStringLiteral(",4100,0,") + date + QLatin1Char(',') + no +
                     QStringLiteral(": Carriage Amount,,") + fileAmount(v.carriageNet) + QLatin1Char(',') + tax +
                     QLatin1Char(',') + fileAmount(v.carriageTax) + QStringLiteral(",,");
    // The surcharge is held with its VAT, so the tax is taken off for the net field: 12.00 with
    // 2.00 of VAT is written as 10 and 2. This line has the fixed tax code T1, not the invoice's
    // own.
    if (v.surcharge > Money{})
        lines << head + QStringLiteral(",4400,0,") + date + QLatin1Char(',') + no +
                     QStringLiteral(": Surcharge Amount,,") + fileAmount(sum(v.surcharge, -v.surchargeTax)) +
                     QStringLiteral(",T1,") + fileAmount(v.surchargeTax) + QStringLiteral(",,");
    return lines;
}

// A credit note is a single line with carriage already inside its net and tax, where an invoice
// has a line for each.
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
    auto invoices = sales::invoicesToExport(db);
    if (!invoices)
        return invoices.error();
    for (const sales::InvoiceToExport& inv : *invoices) {
        InvoiceValues v;
        v.invoiceNo = inv.invoiceNo;
        v.account = text::trimKey(inv.account);
        // A skipped invoice goes into neither the lines nor the lists to be marked, so it stays
        // due and is met again on the next run.
        if (v.account.isEmpty()) {
            batch.skipped << QStringLiteral("invoice %1 (it has no account)").arg(inv.invoiceNo);
            continue;
        }
        const QDate date = sqlvalue::toDate(inv.invoiceDate);
        // An invoice without a usable date takes today's. A credit note in the same state is
        // skipped instead, further down.
        v.date = date.isValid() ? date : today;
        v.goodsNet = inv.goodsNet;
        v.goodsTax = inv.goodsTax;
        v.carriageNet = inv.carriageNet;
        v.carriageTax = inv.carriageTax;
        v.surcharge = inv.surcharge;
        v.surchargeTax = inv.surchargeTax;
        v.taxCode = text::trimBlanks(inv.taxCode);
        auto units = db.select(UnitsToExport, {inv.orderNo});
        if (!units)
            return units.error();
        QVector<DetailEntry> entries;
        for (const auto& u : units->rows)
            addUnit(entries, text::str(u[0]), text::str(u[1]), text::num(u[2]));
        v.details = detailsText(entries);
        for (const QString& line : invoiceLines(v)) {
            batch.lines << line;
            // One label goes in for each line, not for each invoice, because ansiFile is given
            // both lists. An invoice with goods, carriage and surcharge adds its label three
            // times.
            batch.labels << QStringLiteral("Invoice %1").arg(inv.invoiceNo);
        }
        batch.invoices << inv.invoiceNo;
        // The figures themselves are kept, not only the number, so that markUploaded records the
        // amounts that went into the file even if the invoice has billed more since.
        batch.billed << inv;
    }

    auto credits = db.select(CreditsToExport);
    if (!credits)
        return credits.error();
    for (int i = 0; i < credits->size(); ++i) {
        auto col = [&](const char* c) { return credits->value(i, QString::fromLatin1(c)); };
        CreditValues v;
        v.creditNo = text::num(col("Credit_No"));
        v.account = text::trimKey(text::str(col("Customer_No")));
        const QDate date = sqlvalue::toDate(col("Credit_Date"));
        if (v.account.isEmpty() || !date.isValid()) {
            batch.skipped << QStringLiteral("credit note %1 (no %2)")
                                 .arg(v.creditNo)
                                 .arg(v.account.isEmpty() ? QStringLiteral("account") : QStringLiteral("date"));
            continue;
        }
        v.date = date;
        // Carriage is rounded to two places before it is added, and the tax is treated the same
        // way: a net of 40.00 with 5.00 carriage goes out as 45.
        v.net = sum(Money::fromVariant(col("Net")), rounded2(col("Carriage_Net")));
        v.tax = sum(Money::fromVariant(col("Tax")), rounded2(col("Carriage_Tax")));
        v.taxCode = text::trimBlanks(text::str(col("Tax_Code")));
        // The caller's default stands in only when the credit note has no tax code after trimming.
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
    // An error returned from inside the lambda undoes the marks already made, so one document
    // taken by another workstation leaves the whole batch unmarked.
    return inTransaction(db, [&]() -> Status {
        for (const sales::InvoiceToExport& sent : batch.billed) {
            auto r = sales::recordExported(db, sent);
            if (!r)
                return r.error();
            // A false answer is not a database failure: it means the invoice no longer stood as it
            // was read, and it is turned into a refusal here.
            if (!*r)
                return taken(QStringLiteral("Invoice"), sent.invoiceNo);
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
    // The text is converted in full before the file is touched, so a line that cannot be converted
    // ends the run with nothing written and nothing marked; why then holds the reason for the
    // user.
    const auto bytes = ansiFile(batch->lines, batch->labels, &why);
    if (!bytes)
        return DbError::make(0, why, DbError::Kind::Refused);
    if (const QString failed = writeWholeFile(path, *bytes); !failed.isEmpty())
        return DbError::make(0, QStringLiteral("%1: %2").arg(path, failed), DbError::Kind::Other);
    // Marking comes last because a file can be taken back and a committed mark cannot. In the
    // other order, a full disk would leave documents marked as sent that are in no file.
    if (auto marked = markUploaded(db, *batch); !marked) {
        QFile::remove(path);
        return marked.error();
    }
    return batch;
}

}  // namespace sage
